// The geometry of the line commands.
#include "plantools/connect/lines/LineGeometry.h"

#include <cmath>
#include <numbers>

using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace plantools::connect {
namespace {

constexpr double kGeometryPi = std::numbers::pi;

} // namespace

// The directions have length 1, so the determinant is the sine of the angle between them and the
// limit 1e-12 does not depend on the drawing's size. s may be negative, as the lines run both
// ways. From a (0, 0) at -90° and b (10, -5) at 0°, det is -1 and s is 5, which gives (0, -5).
std::optional<Point3d> intersectRays(const Point3d& a, double angleA, const Point3d& b,
                                     double angleB)
{
    // a + s·da = b + t·db, solved for s by Cramer's rule in the XY plane.
    const double dax = std::cos(angleA), day = std::sin(angleA);
    const double dbx = std::cos(angleB), dby = std::sin(angleB);
    const double det = dax * (-dby) - day * (-dbx);
    if (std::fabs(det) < 1e-12)
        return std::nullopt;
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double s = (rx * (-dby) - ry * (-dbx)) / det;
    return Point3d(a.x + s * dax, a.y + s * day, a.z);
}

Point3d lLineCorner(const Point3d& first, const Point3d& cursor, double crossbarAngle)
{
    // The two legs are square to each other, so they always meet.
    return *intersectRays(first, crossbarAngle - kGeometryPi / 2, cursor, crossbarAngle);
}

UCorners uLineCorners(const Point3d& p1, const Point3d& p2, const Point3d& cursor, double legAngle,
                      double crossbarAngle)
{
    // Legs parallel to the crossbar (an isometric snap of 90°) give no corner: the corner then
    // stays at the leg's own point.
    return {intersectRays(p1, legAngle, cursor, crossbarAngle).value_or(p1),
            intersectRays(p2, legAngle, cursor, crossbarAngle).value_or(p2)};
}

bool pointsLeft(const Point3d& start, const Point3d& end)
{
    double degrees = std::atan2(end.y - start.y, end.x - start.x) * 180.0 / kGeometryPi;
    // atan2 gives -180° to 180°; the shift brings it to 0° to 360°. A line straight down changes
    // from -90° to 270° and counts as left, one straight up stays at 90° and does not. Coinciding
    // points give 0°, hence false.
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees > 90.0 && degrees <= 270.0;
}

Point3d orthoPoint(const Point3d& current, const Point3d& point, double snapAngle)
{
    if (snapAngle != 0.0) {
        const double angle = std::atan2(point.y - current.y, point.x - current.x);
        const double distance = std::hypot(point.x - current.x, point.y - current.y);
        double c = snapAngle;
        const double d = std::fabs(angle - c);
        // From 45° up to 135° away, and again from 225° up to 315°, the normal is the nearer axis.
        // With snap angle 30° and a direction of 100°, d is 70°, so c becomes 120°.
        if (d >= kGeometryPi / 4 &&
            (d < 3 * kGeometryPi / 4 || (d >= 5 * kGeometryPi / 4 && d < 7 * kGeometryPi / 4)))
            c += kGeometryPi / 2;
        // The cosine is negative for a point behind `current`, so one axis serves both of its
        // directions. In the case of 100° at distance 10, the result lies 9.4 along 120°.
        const double along = std::cos(angle - c) * distance;
        return Point3d(current.x + along * std::cos(c), current.y + along * std::sin(c), point.z);
    }
    if (std::fabs(point.x - current.x) >= std::fabs(point.y - current.y))
        return Point3d(point.x, current.y, point.z);
    return Point3d(current.x, point.y, point.z);
}

double pipeLineChamferLength(int chamferDistance, double drawingUnit, double chamferFactor)
{
    if (chamferDistance <= 0)
        return 0.0;
    return chamferDistance * drawingUnit * chamferFactor;
}

Matrix3d lineSymbolAlignment(const Point3d& position, const Vector3d& direction)
{
    const Vector3d d = direction.normal();
    // Turning a vertical direction about Z would leave it unchanged, p would equal d and the axes
    // would no longer span space; hence the change to Y.
    const Vector3d up = d.isParallelTo(Vector3d::kZAxis) ? Vector3d::kYAxis : Vector3d::kZAxis;
    const Vector3d p = Vector3d(d).rotateBy(kGeometryPi / 2, up);
    // Both systems have their origin at the position, so the symbol turns in place. The direction
    // must not have zero length; alignSymbolToLine rejects that beforehand.
    return Matrix3d().setToAlignCoordSys(position, Vector3d::kXAxis, Vector3d::kYAxis,
                                         Vector3d::kZAxis, position, d, p, up);
}

} // namespace plantools::connect
