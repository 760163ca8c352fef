// The entities of a drawing's model space by the boxes they cover in the plan, kept current with
// the drawing's changes, so that a pick or a search at a point looks at the entities near it
// instead of at every entity of the drawing.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <vector>

namespace host::db {
class Database;
}

namespace host::editor {

// The live model-space entities whose plan box meets the box from `min` to `max` (x and y only),
// bottom first in draw order. An entity's plan box holds its extents, the chains a pick measures,
// its insertion point or position and an arc's centre: every entity that a pick, an object snap,
// a window test or a search for the entities at a point accepts within the box is among them
// (others near it may be too).
std::vector<host::db::ObjectId> modelSpaceEntitiesMeeting(const host::db::Database& db,
                                                          const host::geom::Point3d& min,
                                                          const host::geom::Point3d& max);

} // namespace host::editor
