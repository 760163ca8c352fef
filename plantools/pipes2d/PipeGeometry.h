// Plane geometry of 2D pipes: angles, corner bisectors, corner bends, saddles and straights.
#pragma once

#include "platform/host/geom/Point3d.h"

#include <array>
#include <optional>
#include <vector>

namespace plantools::pipes2d {

inline constexpr double kPi = 3.14159265358979323846;

// b - a brought into (-pi, pi].
double angleDelta(double a, double b);

// The direction of the bisector of the corner p-q-r at q, and in `half` half of the angle
// between the legs; a straight continuation gives the half angle -pi/2, a reversal 0.
double cornerBisector(const host::geom::Point3d& p, const host::geom::Point3d& q,
                      const host::geom::Point3d& r, double& half);

// True when the point lies on the segment a-b (global tolerance) and is neither end.
bool isInsideSegment(const host::geom::Point3d& a, const host::geom::Point3d& b,
                     const host::geom::Point3d& point);

// A corner bend between the straights a-b and b-c: where it leaves a-b (entry) and meets b-c
// (exit), the centre of its arcs and their angles (counter-clockwise, the shorter way).
struct CornerBend {
    host::geom::Point3d entry;
    host::geom::Point3d exit;
    host::geom::Point3d centre;
    double tangent = 0.0; // T = Rb / tan h, drawing units
    double startAngle = 0.0;
    double endAngle = 0.0;
};

// Nothing when the corner continues the straight (|cos h| <= 1e-10), reverses it
// (|tan h| <= 1e-10) or the arc degenerates. Rb in millimetres, u the drawing unit.
std::optional<CornerBend> cornerBendGeometry(const host::geom::Point3d& a,
                                             const host::geom::Point3d& b,
                                             const host::geom::Point3d& c, double bendRadius,
                                             double unit);

// How deep a nozzle of the DN sits into a pipe of the saddle diameter: Rm - sqrt(Rm^2 - rn^2)
// with Rm = Ds / 2 and rn = (DN / 2, whole numbers) x u; Rm when the nozzle is as wide or wider.
double saddleDepth(double saddleDiameter, int dn, double unit);

// The twelve template points of a straight from p to q with half width r (edges' ends P0-P3,
// axis' ends P4-P5, break symbol points P6-P8 at p and P9-P11 at q), placed along the straight.
std::array<host::geom::Point3d, 12> straightPoints(const host::geom::Point3d& p,
                                                   const host::geom::Point3d& q, double r);

// Whether each coordinate of the two points differs by at most the tolerance (a box, not a
// sphere: the duct tools and the pipe run compare picked points this way).
bool isPointWithinTol(const host::geom::Point3d& a, const host::geom::Point3d& b, double tolerance);

// Where a branch leaves the edge of the pipe it starts on: the edge meets the branch axis at hp,
// the edge line runs in the direction edgeAngle and the branch in branchAngle (radians). k is
// D u / 2 / sin c' (c the turn from the edge to the branch, c' = pi - c beyond a right angle),
// negative when c' is, so that f1 = hp moved along the edge by k always lies on the right of the
// branch and f2 = hp moved against it on the left. Nothing when the branch runs along the edge.
struct TeeFootprint {
    double k = 0.0;
    host::geom::Point3d f1;
    host::geom::Point3d f2;
};
std::optional<TeeFootprint> teeFootprint(const host::geom::Point3d& hp, double edgeAngle,
                                         double branchAngle, double branchDiameter, double unit);

// How far a T-piece outlet in the plan reaches beyond the edge of the pipe it leaves:
// (Hb - Dm / 2) u with the tee's branch height Hb and main diameter Dm, else (no height given)
// the pipe's half width h, which is in drawing units already.
double teeSideOutletLength(double branchHeight, double mainDiameter, double halfWidth, double unit);

// A point moved from `from` towards `to` by a distance.
host::geom::Point3d movedTowards(const host::geom::Point3d& from, const host::geom::Point3d& to,
                                 double distance);
// A point moved by a distance in a direction (radians in the XY plane).
host::geom::Point3d polarPoint(const host::geom::Point3d& from, double angle, double distance);
// The angle of the direction from a to b in the XY plane.
double planeAngle(const host::geom::Point3d& a, const host::geom::Point3d& b);

} // namespace plantools::pipes2d
