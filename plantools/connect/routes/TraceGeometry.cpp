// The geometry rules of a route's parallel lines.
#include "plantools/connect/routes/TraceGeometry.h"

#include "platform/host/geom/Line3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using host::geom::Point3d;
using host::geom::Vector3d;

namespace plantools::connect::Trasse {

namespace {
constexpr double kTracePi = std::numbers::pi;
constexpr double kTraceDegree = kTracePi / 180.0;
} // namespace

std::optional<double> slopeAngleOfPercent(double percent)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused along with values beyond 100.
    if (!(percent >= -100.0 && percent <= 100.0))
        return std::nullopt;
    // The sign is turned round here: a fall of 100 percent gives atan(-1), that is -45 degrees.
    return std::atan(percent / -100.0) / kTraceDegree;
}

double slopePercentOfAngle(double degrees)
{
    const double percent = std::tan(degrees * kTraceDegree) * 100.0;
    // Undoes the sign of slopeAngleOfPercent, so -45 degrees gives about 100 again. Zero is
    // returned without negation, which would make it -0.0.
    return degrees != 0.0 ? -percent : percent;
}

double turnAngle(const Point3d& a, const Point3d& c, const Point3d& b)
{
    const Vector3d in = c - a;
    const Vector3d out = b - c;
    // The length of the cross product is not negative, so the result lies in 0 to pi and tells
    // nothing about left or right. The legs need not be unit vectors: (2,0,0) followed by (0,3,0)
    // gives atan2(6, 0), a right angle.
    return std::atan2(in.crossProduct(out).length(), in.dotProduct(out));
}

bool chamferAtCorner(double t, double c, double currentLength, double previousLength)
{
    const double turn = std::fabs(t);
    const bool square = turn > kTracePi / 2 || std::fabs(turn - kTracePi / 2) <= 0.1;
    return std::fabs(c) > 1e-10 && square && c < currentLength && c < previousLength;
}

bool joinAtCorner(host::geom::LineSeg3d& previous, host::geom::LineSeg3d& current, double chamfer,
                  const host::geom::Tol& tol)
{
    const host::geom::Line3d prevLine(previous.startPoint(), previous.endPoint());
    const host::geom::Line3d curLine(current.startPoint(), current.endPoint());
    Point3d corner = previous.endPoint();
    // A line without length has no direction to cross with, so the corner then stays at the
    // previous line's end.
    if (!prevLine.direction().isZeroLength() && !curLine.direction().isZeroLength())
        if (auto crossing = curLine.intersectWith(prevLine, tol))
            corner = *crossing;
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z))
        return false;
    // Measured from the far ends to the new corner, because the crossing may lie beyond either
    // line's old end. Both refusals come before the first set, which is what leaves the lines
    // untouched.
    const double t = turnAngle(previous.startPoint(), corner, current.endPoint());
    if (std::fabs(std::fabs(t) - kTracePi) <= 1e-10)
        return false;
    previous.set(previous.startPoint(), corner);
    current.set(corner, current.endPoint());
    // The legs are measured after both lines were brought to the corner, so the chamfer is
    // compared with their new lengths. With legs of 500 and 300, a chamfer of 300 is not cut.
    if (chamferAtCorner(t, chamfer, current.length(), previous.length())) {
        const Vector3d back = previous.direction();
        const Vector3d ahead = current.direction();
        previous.set(previous.startPoint(), corner - back * chamfer);
        current.set(corner + ahead * chamfer, current.endPoint());
    }
    return true;
}

double pickUpSearchWidth(double unit, const std::vector<double>& offsets)
{
    double widest = 0.0;
    for (std::size_t i = 1; i < offsets.size(); ++i)
        widest = std::max(widest, std::fabs(offsets[i] - offsets[i - 1]));
    // Only the minimum is scaled by the unit; the offsets must already be in the unit of the
    // result. With unit 1, offsets 0, 300, 700 give 404, while 0, 100 or a list of fewer than two
    // give 250.
    return std::max(kPickUpMinWidth * unit, 1.01 * widest);
}

} // namespace plantools::connect::Trasse
