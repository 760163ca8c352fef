// Block files: drawings named as ".dwg" by the suite, kept as DXF of the same base name.
#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::db {
class Database;
}

namespace host::dxf {

// Finds the file of a block: `name` may be a bare name ("Dose"), a relative path with "\" or "/"
// ("Fittings\Dose.dwg") or an absolute path. A ".dwg" name (or none) is looked for as ".dxf";
// names compare case-insensitively, as on the system the suite comes from. An absolute path is
// taken as it stands; a relative one is looked for in each search folder in order.
std::optional<std::filesystem::path>
findBlockFile(std::string_view name, const std::vector<std::filesystem::path>& searchFolders);

// Reads a block file; its model space becomes the block definition when inserted. What the
// reader left out or mended goes to `warnings`, for the caller to say.
tvx::Result<std::unique_ptr<host::db::Database>>
readBlockFile(const std::filesystem::path& path, std::vector<std::string>* warnings = nullptr);

} // namespace host::dxf
