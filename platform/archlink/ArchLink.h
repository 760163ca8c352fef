// archlink: queries of the building's wall lines in the plan. The building's walls are either
// architecture walls ("AEC_WALL", each with its two faces) or plan lines ("LINE") on wall layers,
// one line per wall face; a wall's two faces are parallel lines at most `kMaxWallThickness`
// apart.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <optional>
#include <vector>

namespace host::db {
struct resbuf;
}

namespace archlink {

inline constexpr double kMaxWallThickness = 1000.0;

// A line of a section and the entity it comes from.
struct EntityLine {
    host::geom::LineSeg3d line;
    host::db::ObjectId id;
};

// The entities passing the selection filter (an "_X" selection) cut by a level plane, less the
// excluded ones: a plan line laid into the plane, an architecture wall by the outline of its
// section at the plane's height (nothing when the plane passes above or below it). Other
// entities, and planes that are not level, give no lines.
std::vector<EntityLine> getLineSetInPlane(const host::geom::Plane& plane,
                                          const host::db::resbuf* filter,
                                          const std::vector<host::db::ObjectId>& excluded);
// The same for the given entities, in their order, for a caller that finds them otherwise than
// by a selection of the whole drawing. With `cleanupLayers`, only the architecture walls on the
// layers of those masks count: each is cleaned up against the others (a storey's, so that the
// walls above and below break none of its faces), and one given off those layers gives no lines;
// without, a wall is cleaned up against every wall of its block.
std::vector<EntityLine> getLineSetInPlane(const host::geom::Plane& plane,
                                          const std::vector<host::db::ObjectId>& entities,
                                          const std::vector<host::db::ObjectId>& excluded,
                                          const std::vector<CString>& cleanupLayers = {});

// The queries below look at the wall lines on the layers of `layerMasks` alone: an architecture
// wall among them is cleaned up against the others only, so a face is broken by the walls those
// layers hold (a storey's own, when the masks name a storey) and by no wall above or below.

// The wall line under the picked point (within the pick distance): its end nearer to the pick as
// start, its other end as end; false when no wall line lies there. Architecture objects are not
// kept by this host, so `useArchObjects` adds nothing.
bool getConnPoints(const host::geom::Point3d& pick, const std::vector<CString>& layerMasks,
                   bool useArchObjects, host::geom::Point3d& start, host::geom::Point3d& end);

// The first crossing of the way from `from` to `far` with a wall line not parallel to it and not
// among `skip`, beyond the start itself; `far` when the way crosses none.
host::geom::Point3d getNextConn(const host::geom::Point3d& from, const host::geom::Point3d& far,
                                const std::vector<CString>& layerMasks,
                                const std::vector<host::db::ObjectId>& skip);

// The wall line lying along the line from `start` to `end`; null when none. `wallPoint` becomes
// a point of the same wall off that line (the middle of the wall's other face) when the wall has
// one, and stays empty otherwise.
host::db::ObjectId FindWallLines(const host::geom::Point3d& start, const host::geom::Point3d& end,
                                 const std::vector<CString>& layerMasks,
                                 std::optional<host::geom::Point3d>& wallPoint);

// The wall face under the picked point (carried by `transform` first), within the pick distance:
// `faceStart` its end nearer to the pick, `faceEnd` its other end (a wall drawn face by face ends
// its faces where the connecting walls meet them), `thickness` the distance to the wall's other
// face (0 when the wall has none), `facePlane` the vertical plane of the face with its normal
// pointing away from the wall's other face (without one: left of the way from start to end).
// Only `wall`'s lines are looked at when it is given. False when no face lies there.
bool getWallFaceWithConnectingWalls(host::db::ObjectId wall, const host::geom::Point3d& pick,
                                    const host::geom::Matrix3d& transform,
                                    const std::vector<CString>& layerMasks, bool useArchObjects,
                                    host::geom::Point3d& faceStart, host::geom::Point3d& faceEnd,
                                    double& thickness, host::geom::Plane& facePlane);

} // namespace archlink
