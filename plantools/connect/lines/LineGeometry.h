// The geometry of the line commands: corners of L- and U-lines, the ortho rule, the direction
// rule of aligned lines, chamfer lengths and the turn of line-end symbols.
#pragma once

#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <optional>

namespace plantools::connect {

// Where the unbounded line through a at angle `angleA` meets the one through b at `angleB`
// (radians, in the XY plane; the result takes a's z); nothing for parallel lines.
std::optional<host::geom::Point3d> intersectRays(const host::geom::Point3d& a, double angleA,
                                                 const host::geom::Point3d& b, double angleB);

// The corner of an L from `first` to `cursor`: the leg through the first point runs at
// (crossbar angle − 90°), the leg through the cursor at the crossbar angle.
host::geom::Point3d lLineCorner(const host::geom::Point3d& first, const host::geom::Point3d& cursor,
                                double crossbarAngle);

// The two corners of a U between p1 and p2 whose crossbar passes through the cursor at the
// crossbar angle; the legs through p1 and p2 run at `legAngle` (radians).
struct UCorners {
    host::geom::Point3d first;
    host::geom::Point3d second;
};
UCorners uLineCorners(const host::geom::Point3d& p1, const host::geom::Point3d& p2,
                      const host::geom::Point3d& cursor, double legAngle, double crossbarAngle);

// Whether a line from start to end points to the left, so that aligning it swaps its ends: its
// angle in the XY plane, 0° to 360°, is above 90° and at most 270°.
bool pointsLeft(const host::geom::Point3d& start, const host::geom::Point3d& end);

// The ortho rule of the vertex input: with a snap angle c ≠ 0 the point is projected onto the
// direction c or its normal, whichever is nearer to the direction from `current`; with c = 0
// the point keeps the coordinate (x or y) that differs more from `current` and takes the other
// one from it.
host::geom::Point3d orthoPoint(const host::geom::Point3d& current, const host::geom::Point3d& point,
                               double snapAngle);

// The chamfer at the bends of a pipe line: the medium's chamfer distance times the drawing unit
// times the chamfer factor; 0 (no chamfer) when the distance is not positive.
double pipeLineChamferLength(int chamferDistance, double drawingUnit, double chamferFactor);

// The turn that makes a line-end symbol at `position` point along `direction`: the world axes
// at the position go onto (d, p, up), up being the world Z axis (the world Y axis for a
// vertical direction) and p the direction turned by 90° about up.
host::geom::Matrix3d lineSymbolAlignment(const host::geom::Point3d& position,
                                         const host::geom::Vector3d& direction);

} // namespace plantools::connect
