// Plane geometry of 2D pipes, computed without the host.
#include "plantools/pipes2d/PipeGeometry.h"

#include "plantools/app/PointOps.h"
#include "platform/host/geom/Angle.h"
#include "platform/host/geom/Tol.h"

#include <cmath>

namespace plantools::pipes2d {

using host::geom::Point3d;

// The turn from a to b with its sign, positive counter-clockwise, taken the short way over the
// zero direction: from 350 to 10 degrees is +20, not -340.
double angleDelta(double a, double b)
{
    return host::geom::wrapSigned(b - a, 2 * kPi);
}

// The direction in radians from 0 up to a full turn, with z ignored. Coincident points give 0, so
// callers get the x direction instead of an error.
double planeAngle(const Point3d& a, const Point3d& b)
{
    double angle = std::atan2(b.y - a.y, b.x - a.x);
    if (angle < 0)
        angle += 2 * kPi;
    return angle;
}

// Keeps the z of the starting point. A negative distance goes the opposite way, which teeFootprint
// relies on.
Point3d polarPoint(const Point3d& from, double angle, double distance)
{
    return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle), from.z};
}

// The distance is not limited to the gap between the points, so a larger one overshoots the
// target.
Point3d movedTowards(const Point3d& from, const Point3d& to, double distance)
{
    return polarPoint(from, planeAngle(from, to), distance);
}

// Returns the direction from q that halves the corner p-q-r, with half of its inner angle in half.
// For (0,0), (10,0), (10,10) the turn t is 90 degrees, half is 45 and the result 135, which points
// into the corner.
double cornerBisector(const Point3d& p, const Point3d& q, const Point3d& r, double& half)
{
    const double a = planeAngle(p, q);
    double t = planeAngle(q, r) - a;
    while (t < 0)
        t += 2 * kPi;
    while (t > 2 * kPi)
        t -= 2 * kPi;
    const double back = planeAngle(q, p);
    // A left turn. A straight run has t at 0 and falls to the other branch, where half becomes -90
    // degrees; cornerBendGeometry recognises that by its vanishing cosine.
    if (t > 0 && t <= kPi) {
        half = (kPi - t) / 2;
        return back - half;
    }
    half = (t - kPi) / 2;
    return back + half;
}

// The ends themselves, within the host's tolerance, do not count as inside, and a segment no
// longer than the tolerance contains nothing.
bool isInsideSegment(const Point3d& a, const Point3d& b, const Point3d& point)
{
    const host::geom::Tol& tol = host::geom::Tol::global();
    if (point.isEqualTo(a, tol) || point.isEqualTo(b, tol))
        return false;
    const double length = a.distanceTo(b);
    if (length <= tol.equalPoint())
        return false;
    // On the line within the tolerance, and between the ends.
    const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length, uz = (b.z - a.z) / length;
    const double vx = point.x - a.x, vy = point.y - a.y, vz = point.z - a.z;
    // Splits the offset from a into the part along the segment and the rest, whose length is the
    // distance from the line.
    const double along = vx * ux + vy * uy + vz * uz;
    const double ox = vx - along * ux, oy = vy - along * uy, oz = vz - along * uz;
    if (std::sqrt(ox * ox + oy * oy + oz * oz) > tol.equalPoint())
        return false;
    return along > 0 && along < length;
}

// Gives no bend for a straight run or a reversal, where the tangent length is useless or
// unbounded. Whether the legs are long enough for the tangent is not tested here.
std::optional<CornerBend> cornerBendGeometry(const Point3d& a, const Point3d& b, const Point3d& c,
                                             double bendRadius, double unit)
{
    double half = 0.0;
    const double bisector = cornerBisector(a, b, c, half);
    if (std::fabs(std::cos(half)) <= 1e-10 || std::fabs(std::tan(half)) <= 1e-10)
        return std::nullopt;
    CornerBend bend;
    // A right angle with radius 150 has half at 45 degrees: the tangent is 150 and the centre lies
    // about 212 from b, both times the unit.
    bend.tangent = bendRadius / std::tan(half) * unit;
    bend.entry = movedTowards(b, a, bend.tangent);
    bend.exit = movedTowards(b, c, bend.tangent);
    bend.centre = polarPoint(b, bisector, bendRadius / std::sin(half) * unit);
    const double s = planeAngle(bend.centre, bend.entry);
    const double u = planeAngle(bend.centre, bend.exit);
    if (std::fabs(s - u) <= 1e-10)
        return std::nullopt;
    // Brought to 0 up to a full turn to compare with half a turn. Entry at 90 and exit at 0
    // degrees give 270, so the two are swapped and the arc runs from 0 to 90.
    double d = angleDelta(s, u);
    if (d < 0)
        d += 2 * kPi;
    // The arcs run counter-clockwise the shorter way.
    bend.startAngle = d < kPi ? s : u;
    bend.endAngle = d < kPi ? u : s;
    return bend;
}

// Compares each axis separately, so with a tolerance of 1 the points (0,0) and (1,1) match
// although they are 1.41 apart.
bool isPointWithinTol(const Point3d& a, const Point3d& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

std::optional<TeeFootprint> teeFootprint(const Point3d& hp, double edgeAngle, double branchAngle,
                                         double branchDiameter, double unit)
{
    // Angles beyond 90 degrees are folded back. Half the opening is the branch radius over the
    // sine: diameter 100 at 30 degrees gives 100. A branch on the other side has a negative k,
    // which swaps f1 and f2 along the edge.
    const double c = angleDelta(edgeAngle, branchAngle);
    const double cPrime = c > kPi / 2 ? kPi - c : c;
    const double sine = std::sin(cPrime);
    if (std::fabs(sine) <= 1e-10)
        return std::nullopt;
    TeeFootprint t;
    t.k = branchDiameter * unit * 0.5 / sine;
    t.f1 = polarPoint(hp, edgeAngle, t.k);
    t.f2 = polarPoint(hp, edgeAngle, -t.k);
    return t;
}

double teeSideOutletLength(double branchHeight, double mainDiameter, double halfWidth, double unit)
{
    // The height counts from the main pipe's axis, so its radius comes off: 105 and 114 leave 48
    // times the unit. Without a height, halfWidth is returned unscaled.
    if (branchHeight > 0)
        return (branchHeight - mainDiameter / 2) * unit;
    return halfWidth;
}

double saddleDepth(double saddleDiameter, int dn, double unit)
{
    const double rm = saddleDiameter / 2;
    const double rn = (dn / 2) * unit;
    // The rise of a circle over half a chord: radii of 50 and 30 give 50 - 40 = 10. From equal
    // radii on, the full radius is returned and the root is avoided.
    if (rn < rm)
        return rm - std::sqrt(rm * rm - rn * rn);
    return rm;
}

// The points are built along the y axis and then moved onto p-q. Callers depend on the order: 0 to
// 3 are the edge ends, 4 and 5 the axis ends, 6 to 8 belong to p's end and 9 to 11 to q's.
std::array<Point3d, 12> straightPoints(const Point3d& p, const Point3d& q, double r)
{
    const double length = p.distanceTo(q);
    std::array<Point3d, 12> pts = {Point3d(-r, 0, 0),
                                   Point3d(r, 0, 0),
                                   Point3d(-r, length, 0),
                                   Point3d(r, length, 0),
                                   Point3d(0, 0, 0),
                                   Point3d(0, length, 0),
                                   Point3d(-r / 2, -r / 4, 0),
                                   Point3d(r / 2, -r / 4, 0),
                                   Point3d(r / 2, r / 4, 0),
                                   Point3d(-r / 2, length - r / 4, 0),
                                   Point3d(r / 2, length + r / 4, 0),
                                   Point3d(-r / 2, length + r / 4, 0)};
    // The template's y axis turns onto the straight: by its direction less 90 degrees.
    const double degrees = planeAngle(p, q) * 180.0 / kPi - 90.0;
    // Turning about the origin has to come before the shift to p; the other way round, p itself
    // would be swung away.
    plantools::app::rotatePoints(pts.data(), static_cast<int>(pts.size()), Point3d(), degrees, 2);
    plantools::app::translatePoints(pts.data(), static_cast<int>(pts.size()),
                                    host::geom::Vector3d(p.x, p.y, p.z));
    return pts;
}

} // namespace plantools::pipes2d
