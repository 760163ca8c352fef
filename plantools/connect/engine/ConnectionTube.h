// ConnectionTube: the hose that replaces the first bend of a connection.
#pragma once

#include "platform/host/db/ObjectId.h"

#include "platform/host/geom/Point3d.h"

#include <string>
#include <vector>

namespace host::db {
class Database;
} // namespace host::db

struct tPipeRun;

// The block name of a tube with the two leg lengths truncated to whole numbers.
std::string connectionTubeBlockName(double firstLeg, double secondLeg);

// Defines the block of a tube: the curve as a 3D polyline and the invisible tags "P1" at its
// start and "P2" at its end, all on layer "0", in the block's own coordinates. Null when the
// block cannot be added (a block of that name exists already, say).
host::db::ObjectId defineConnectionTubeBlock(host::db::Database& database, const std::string& name,
                                             const std::vector<host::geom::Point3d>& curve,
                                             const host::geom::Point3d& start,
                                             const host::geom::Point3d& end);

// Replaces the corner between the first two lines of the run by a tube: a reference of the block
// "S_TUBE_<o>_<t>" (defined once per name) in the plane of the corner. The first line and the
// lines, circles and fittings at the near ends go; the second line is shortened to the tube's
// end. Null when nothing was placed.
host::db::ObjectId insertConnectionTube(const tPipeRun& run);
