// The module's point key and point tolerance.
#include "plantools/connect/engine/PointKey.h"

#include <cmath>

namespace {

struct PointGrid {
    host::geom::Tol tolerance = host::geom::Tol::global();
    double unit = 1.0;
};

PointGrid& grid()
{
    static PointGrid instance;
    return instance;
}

} // namespace

std::uint32_t hashPointKey(const host::geom::Point3d& point)
{
    const double s = point.x * 11.11 + point.y * 73.79 + point.z * 107.17;
    double v = s * 100.0 / grid().unit;
    v = std::floor(v * 100.0 + 0.5) / 100.0;
    // Keys of far-away points wrap around; they only pick a bucket.
    const double truncated = std::trunc(v);
    if (!std::isfinite(truncated) || std::fabs(truncated) >= 9.2e18)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(truncated));
}

void setPointTolerance(double length)
{
    // A drawing unit that was never set or is broken would divide every key by zero.
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    grid().tolerance.setEqualPoint(0.5 * length);
    grid().unit = length;
}

const host::geom::Tol& pointTolerance()
{
    return grid().tolerance;
}

double pointGridUnit()
{
    return grid().unit;
}
