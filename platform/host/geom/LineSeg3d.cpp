// Closest points and intersections of line segments.
#include "platform/host/geom/LineSeg3d.h"

#include <algorithm>

namespace host::geom {

double LineSeg3d::paramOf(const Point3d& p) const
{
    Vector3d d = m_end - m_start;
    double len2 = d.lengthSqrd();
    return len2 == 0.0 ? 0.0 : (p - m_start).dotProduct(d) / len2;
}

Point3d LineSeg3d::closestPointTo(const Point3d& p) const
{
    return evalPoint(std::clamp(paramOf(p), 0.0, 1.0));
}

std::optional<Point3d> LineSeg3d::intersectWith(const Line3d& other, const Tol& tol) const
{
    if (length() <= tol.equalPoint())
        return other.isOn(m_start, tol) ? std::optional<Point3d>(m_start) : std::nullopt;
    std::optional<Point3d> p = line().intersectWith(other, tol);
    if (!p || !isOn(*p, tol))
        return std::nullopt;
    return p;
}

std::optional<Point3d> LineSeg3d::intersectWith(const LineSeg3d& other, const Tol& tol) const
{
    std::optional<Point3d> p = intersectWith(other.line(), tol);
    if (!p || !other.isOn(*p, tol))
        return std::nullopt;
    return p;
}

} // namespace host::geom
