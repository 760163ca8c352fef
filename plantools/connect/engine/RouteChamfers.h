// Chamfered bends of a rigid route where it meets a horizontal pipe.
#pragma once

#include "plantools/connect/engine/RouteGeometry.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <vector>

// The route's points with its bends at the pipe cut, and the point on the pipe where the route
// ends: the chamfer end, or the meeting point when nothing was cut.
struct tChamferedRoute {
    std::vector<host::geom::Point3d> points;
    host::geom::Point3d end;
};

// Cuts the bends of a planned route: the last bend before the pipe by the chamfer length (cut
// to the line before it), and the route goes on along the pipe to the chamfer end. A route
// that goes across first and then down (direction mode 1 without a jump) has both its corners
// cut; a route over a jump has the corners above and at the meeting point cut by a length kept
// below a third of the jump height. towardsTarget is the unit direction along the pipe towards
// the target point. A chamfer length of 0 leaves the plan as it is.
tChamferedRoute chamferRoute(const tRoutePlan& plan, bool heightsDiffer, int directionMode,
                             double jumpHeight, double chamferLength,
                             const host::geom::Vector3d& towardsTarget);
