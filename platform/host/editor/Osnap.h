// Object snaps: the points of entities near a pick that the snap modes find.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <optional>
#include <vector>

namespace host::db {
class Database;
}

namespace host::editor {

// The snap point of the given mode (OsnapMode bits; the first that finds one wins, in the order
// end, mid, centre, insertion, intersection, perpendicular, nearest) nearest to the pick among the
// entities within the aperture; world coordinates. Perpendicular needs the base point.
std::optional<host::geom::Point3d> osnapPoint(const host::db::Database& db, int modes,
                                              const host::geom::Point3d& pick,
                                              const std::optional<host::geom::Point3d>& base,
                                              double aperture);

// The same among the given entities only, taken in the order given (erased ones are passed
// over); `osnapPoint` hands it the entities of model space near the pick, in model-space order.
std::optional<host::geom::Point3d> osnapPointAmong(const std::vector<host::db::ObjectId>& entities,
                                                   int modes, const host::geom::Point3d& pick,
                                                   const std::optional<host::geom::Point3d>& base,
                                                   double aperture);

} // namespace host::editor
