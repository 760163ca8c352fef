// Plane construction, distances and projections.
#include "platform/host/geom/Plane.h"

#include "platform/host/geom/Line3d.h"

#include <cmath>

namespace host::geom {

Plane::Plane(const Point3d& origin, const Vector3d& normal)
    : m_origin(origin), m_normal(normal.normal())
{
}

Plane::Plane(const Point3d& p1, const Point3d& p2, const Point3d& p3)
    : m_origin(p1), m_normal((p2 - p1).crossProduct(p3 - p1).normal())
{
}

std::optional<Plane> Plane::fromPoints(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                                       const Tol& tol)
{
    Vector3d n = (p2 - p1).crossProduct(p3 - p1);
    if (n.isZeroLength(tol))
        return std::nullopt;
    return Plane(p1, n);
}

double Plane::distanceTo(const Point3d& p) const
{
    return std::fabs(signedDistanceTo(p));
}

std::optional<Point3d> Plane::projectAlong(const Point3d& p, const Vector3d& direction,
                                           const Tol& tol) const
{
    Vector3d d = direction.normal();
    double denom = d.dotProduct(m_normal);
    if (std::fabs(denom) <= tol.equalVector())
        return std::nullopt;
    return p - d * (signedDistanceTo(p) / denom);
}

std::optional<Point3d> Plane::intersectWith(const Line3d& line, const Tol& tol) const
{
    return projectAlong(line.pointOnLine(), line.direction(), tol);
}

} // namespace host::geom
