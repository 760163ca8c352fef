// Saving a drawing database as DXF and reading one back.
#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host::db {
class Database;
}

namespace host::dxf {

// An entity kind the reader builds as an object of the drawing: its DXF type and, where one type
// holds several kinds, which one ("2D", "polyface mesh", "label" ...). Any other type is kept as
// the file wrote it.
struct EntityKind {
    std::string_view type;
    std::string_view kind;
};
std::span<const EntityKind> entityKindsRead();

// Writes the drawing as AC1015 (R2000) DXF. The file is replaced atomically: a failed save
// leaves the previous file as it was.
tvx::Status writeDxfFile(const host::db::Database& db, const std::filesystem::path& path);
std::string writeDxfString(const host::db::Database& db);

// Reads a DXF file into a new database. Broken input fails with the line where reading stopped;
// repairs (undefined layers, unregistered applications, duplicate handles, handles pointing
// nowhere, unknown types kept as proxies) succeed and are described in `warnings`.
tvx::Result<std::unique_ptr<host::db::Database>>
readDxfFile(const std::filesystem::path& path, std::vector<std::string>* warnings = nullptr);
tvx::Result<std::unique_ptr<host::db::Database>>
readDxfString(std::string_view text, std::vector<std::string>* warnings = nullptr);

} // namespace host::dxf
