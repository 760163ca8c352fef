// Circular arcs: construction, evaluation and nearest points.
#include "platform/host/geom/CircArc3d.h"
#include "platform/host/geom/Angle.h"

#include <cmath>

namespace host::geom {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

} // namespace

CircArc3d::CircArc3d(const Point3d& center, const Vector3d& normal, double radius)
    : m_center(center), m_normal(normal.normal()), m_refVec(m_normal.perpVector()), m_radius(radius)
{
}

CircArc3d::CircArc3d(const Point3d& center, const Vector3d& normal, const Vector3d& refVec,
                     double radius, double startAngle, double endAngle)
    : m_center(center), m_normal(normal.normal()), m_refVec(refVec.normal()), m_radius(radius),
      m_startAngle(startAngle), m_endAngle(endAngle)
{
    if (m_endAngle < m_startAngle)
        m_endAngle = liftInto(m_endAngle, m_startAngle, kTwoPi);
}

std::optional<CircArc3d> CircArc3d::fromThreePoints(const Point3d& start, const Point3d& mid,
                                                    const Point3d& end, const Tol& tol)
{
    Vector3d a = mid - start;
    Vector3d b = end - start;
    Vector3d n = a.crossProduct(b);
    if (n.isZeroLength(tol))
        return std::nullopt;
    // Circumcentre: start + (|a|^2 (b x n) + |b|^2 (n x a)) / (2 |n|^2).
    Point3d center =
        start + (b.crossProduct(n) * a.lengthSqrd() + n.crossProduct(a) * b.lengthSqrd()) /
                    (2.0 * n.lengthSqrd());
    Vector3d ref = (start - center).normal();
    double sweep = ref.angleTo((end - center).normal(), n);
    return CircArc3d(center, n, ref, center.distanceTo(start), 0.0, sweep);
}

bool CircArc3d::isClosed(const Tol& tol) const
{
    return std::fabs(sweep() - kTwoPi) <= tol.equalVector();
}

Point3d CircArc3d::evalPoint(double angle) const
{
    Vector3d y = m_normal.crossProduct(m_refVec);
    return m_center + (m_refVec * std::cos(angle) + y * std::sin(angle)) * m_radius;
}

double CircArc3d::paramOf(const Point3d& p) const
{
    Vector3d v = p - m_center;
    v -= m_normal * v.dotProduct(m_normal);
    double a = m_refVec.angleTo(v, m_normal);
    return liftInto(a, m_startAngle, kTwoPi);
}

bool CircArc3d::isOn(const Point3d& p, const Tol& tol) const
{
    if (!plane().isOn(p, tol) || std::fabs(p.distanceTo(m_center) - m_radius) > tol.equalPoint())
        return false;
    if (isClosed(tol))
        return true;
    double a = paramOf(p);
    return a <= m_endAngle || evalPoint(m_startAngle).isEqualTo(p, tol) ||
           evalPoint(m_endAngle).isEqualTo(p, tol);
}

Point3d CircArc3d::closestPointTo(const Point3d& p) const
{
    Vector3d v = p - m_center;
    v -= m_normal * v.dotProduct(m_normal);
    if (v.lengthSqrd() == 0.0)
        return startPoint();
    double a = paramOf(p);
    if (isClosed() || a <= m_endAngle)
        return evalPoint(a);
    Point3d s = startPoint();
    Point3d e = endPoint();
    return p.distanceTo(s) <= p.distanceTo(e) ? s : e;
}

} // namespace host::geom
