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

void LineSeg3d::closestPointsTo(const LineSeg3d& b, Point3d& p, Point3d& q) const
{
    const Vector3d d1 = m_end - m_start;
    const Vector3d d2 = b.endPoint() - b.startPoint();
    const Vector3d r = m_start - b.startPoint();
    const double aa = d1.dotProduct(d1);
    const double ee = d2.dotProduct(d2);
    const double f = d2.dotProduct(r);
    double s = 0.0;
    double t = 0.0;
    if (aa <= 1e-24 && ee <= 1e-24) {
        p = m_start;
        q = b.startPoint();
        return;
    }
    if (aa <= 1e-24) {
        t = std::clamp(f / ee, 0.0, 1.0);
    } else {
        const double c = d1.dotProduct(r);
        if (ee <= 1e-24) {
            s = std::clamp(-c / aa, 0.0, 1.0);
        } else {
            const double bb = d1.dotProduct(d2);
            const double denom = aa * ee - bb * bb;
            s = denom > 1e-18 * aa * ee ? std::clamp((bb * f - c * ee) / denom, 0.0, 1.0) : 0.0;
            t = (bb * s + f) / ee;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / aa, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((bb - c) / aa, 0.0, 1.0);
            }
        }
    }
    p = m_start + d1 * s;
    q = b.startPoint() + d2 * t;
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
