// Closest points and intersections of infinite lines.
#include "platform/host/geom/Line3d.h"

#include <cmath>

namespace host::geom {

Line3d::Line3d(const Point3d& point, const Vector3d& direction)
    : m_point(point), m_direction(direction.normal())
{
}

std::optional<Line3d::ClosestPair> Line3d::closestParams(const Line3d& other, const Tol& tol) const
{
    // Minimise |p + s d - (q + t e)| for unit d and e: s - t (d.e) = d.w, s (d.e) - t = e.w.
    const Vector3d& d = m_direction;
    const Vector3d& e = other.m_direction;
    Vector3d w = other.m_point - m_point;
    double b = d.dotProduct(e);
    double denom = 1.0 - b * b;
    if (d.isParallelTo(e, tol) || std::fabs(denom) <= tol.equalVector())
        return std::nullopt;
    double dw = d.dotProduct(w);
    double ew = e.dotProduct(w);
    ClosestPair pair;
    pair.paramThis = (dw - b * ew) / denom;
    pair.paramOther = (b * dw - ew) / denom;
    return pair;
}

std::optional<Point3d> Line3d::intersectWith(const Line3d& other, const Tol& tol) const
{
    std::optional<ClosestPair> pair = closestParams(other, tol);
    if (!pair)
        return std::nullopt;
    Point3d a = evalPoint(pair->paramThis);
    Point3d b = other.evalPoint(pair->paramOther);
    if (!a.isEqualTo(b, tol))
        return std::nullopt;
    return a;
}

} // namespace host::geom
