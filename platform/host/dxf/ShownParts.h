// How a file shows objects a library draws itself (a wall cut at its openings, a door with its
// swing): plain entities written beside the object's own, which other programs show. They are
// marked with extended data of `kShownPartApp` and left out when the file is read back, since the
// library draws them anew from the objects whenever the drawing is saved.
#pragma once

#include "platform/host/db/Entity.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host::db {
class Database;
}

namespace host::dxf {

inline constexpr const char* kShownPartApp = "TVX_SHOWN";

// For a drawing about to be saved, a source gives the function that answers for one entity: the
// plain entities (in the coordinates of the space that holds it) that show it; none when it is
// not the library's or shows as it is. For an architecture wall ("AecDbWall") the first part,
// a closed outline, takes the place of the wall's own outline in the file.
using ShownParts = std::vector<std::unique_ptr<db::Entity>>;
using ShownPartsOf = std::function<ShownParts(const db::Entity&)>;
using ShownPartsSource = std::function<ShownPartsOf(const db::Database&)>;

// Sets (or, with an empty source, removes) the source for the entities of one class name.
void setShownPartsSource(const std::string& className, ShownPartsSource source);

// The functions for one save, by class name; empty when no library has a source.
std::vector<std::pair<std::string, ShownPartsOf>> shownPartsFor(const db::Database& db);

namespace detail {

// The key under which the drawing keeps the handle of the `index`th part written for the entity
// of handle `shown`: read back and saved again, each part gets the handle it had.
inline std::string shownPartKey(std::uint64_t shown, std::size_t index)
{
    return "SHOWN*" + std::to_string(shown) + "*" + std::to_string(index);
}

} // namespace detail

} // namespace host::dxf
