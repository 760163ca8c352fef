// Arc geometry: transformation, extents and the curve operations.
#include "platform/host/db/Arc.h"

#include "platform/host/db/internal/EntityGeometry.h"

#include <cmath>

namespace host::db {

using internal::kTwoPi;

// Takes the counter-clockwise sweep from start to end, so an arc over the zero direction works:
// 350 to 10 degrees gives 20. Equal angles count as a full turn, not an empty arc. The extents and
// the parameter range build on this value, which keeps the end parameter above the start.
double Arc::totalAngle() const
{
    double sweep = internal::normalizeAngle(m_endAngle - m_startAngle);
    return sweep == 0.0 ? kTwoPi : sweep;
}

tvx::Status Arc::subTransformBy(const geom::Matrix3d& m)
{
    if (!m.isUniScaledOrtho())
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "an arc cannot be scaled non-uniformly");
    assertWriteEnabled();
    // The end points are taken while centre, radius and normal still hold their old values; the
    // new angles are measured from their images further down.
    geom::Point3d start = startPoint().transformedBy(m);
    geom::Point3d end = endPoint().transformedBy(m);
    m_center.transformBy(m);
    m_radius *= internal::uniformScale(m);
    m_normal = internal::transformNormal(m, m_normal);
    // The plane's X direction follows the normal, so the old angles cannot be carried over and are
    // measured again in the new plane.
    double a = internal::angleInPlane(start - m_center, m_normal);
    double b = internal::angleInPlane(end - m_center, m_normal);
    // A reflection reverses the sense of travel: the arc now runs from the old end.
    if (internal::mirrors(m))
        std::swap(a, b);
    m_startAngle = a;
    m_endAngle = b;
    return tvx::success();
}

tvx::Result<geom::Extents3d> Arc::getGeomExtents() const
{
    geom::Extents3d e;
    // The end is passed as start plus sweep, not as m_endAngle, so the range runs forward: 270 to
    // 90 degrees goes in as 270 to 450.
    internal::addArcExtents(e, m_center, internal::directionInPlane(0.0, m_normal) * m_radius,
                            internal::directionInPlane(M_PI / 2, m_normal) * m_radius, m_startAngle,
                            m_startAngle + totalAngle());
    return e;
}

tvx::Result<geom::Point3d> Arc::getPointAtParam(double param) const
{
    constexpr double kEps = 1e-9;
    // Parameters are not wrapped by a full turn: an arc from 350 to 10 degrees takes 350 to 370
    // and refuses 5.
    if (param < startParam() - kEps || param > endParam() + kEps)
        return dbError(ErrorStatus::InvalidInput, "parameter outside the arc");
    return m_center + internal::directionInPlane(param, m_normal) * m_radius;
}

tvx::Result<double> Arc::getParamAtPoint(const geom::Point3d& point) const
{
    geom::Vector3d v = point - m_center;
    double off = v.dotProduct(m_normal);
    double tol = internal::onCurveTolerance(point);
    // Drops the part along the normal, so the length compared with the radius is measured in the
    // arc's plane.
    v -= m_normal * off;
    if (std::fabs(off) > tol || std::fabs(v.length() - m_radius) > tol)
        return dbError(ErrorStatus::InvalidInput, "point is not on the arc");
    // Brings the angle into the turn that begins at the start parameter: with a start of 350
    // degrees, a point at 5 becomes 365.
    double a =
        m_startAngle + internal::normalizeAngle(internal::angleInPlane(v, m_normal) - m_startAngle);
    // The end point may come out a full turn off when it equals the start angle numerically.
    double angTol = tol / std::max(m_radius, 1e-300);
    if (a > endParam() + angTol) {
        // A point a hair before the start comes out almost a full turn later, so it is taken back
        // to the start parameter.
        if (a - kTwoPi >= startParam() - angTol)
            return startParam();
        if (point.isEqualTo(endPoint(), geom::Tol(tol, tol)))
            return endParam();
        return dbError(ErrorStatus::InvalidInput, "point is not on the arc");
    }
    // An angle past the end but within the tolerance is cut back, so the result does not exceed
    // endParam().
    return std::min(a, endParam());
}

geom::Point3d Arc::getClosestPointTo(const geom::Point3d& point, bool extend) const
{
    geom::Vector3d v = point - m_center;
    v -= m_normal * v.dotProduct(m_normal);
    // On the axis through the centre every point of the arc is equally far, so the start point
    // stands for them all.
    if (v.isZeroLength())
        return startPoint();
    geom::Point3d onCircle = m_center + v.normal() * m_radius;
    if (extend)
        return onCircle;
    double a =
        m_startAngle + internal::normalizeAngle(internal::angleInPlane(v, m_normal) - m_startAngle);
    // Both sides count from m_startAngle, so the test also holds for arcs that pass the zero
    // direction.
    if (a <= endParam())
        return onCircle;
    geom::Point3d s = startPoint();
    geom::Point3d e = endPoint();
    return point.distanceTo(s) <= point.distanceTo(e) ? s : e;
}

tvx::Result<EntityList> Arc::getSplitCurves(const std::vector<double>& params) const
{
    EntityList out;
    // The end parameter closes the last piece, so without inner cuts the result is one piece
    // covering the whole arc.
    std::vector<double> cuts = innerParams(params, startParam(), endParam());
    cuts.push_back(endParam());
    double from = startParam();
    for (double to : cuts) {
        auto piece = std::unique_ptr<Arc>(static_cast<Arc*>(clone().release()));
        // Parameters may lie beyond a full turn and are brought back to plain angles: 350 to 370
        // degrees cut at 360 gives 350 to 0 and 0 to 10.
        piece->m_startAngle = internal::normalizeAngle(from);
        piece->m_endAngle = internal::normalizeAngle(to);
        out.push_back(std::move(piece));
        from = to;
    }
    return out;
}

// Arc length is radius times angle from the start. A parameter outside the arc is clamped instead
// of refused, giving 0 or the full length.
double Arc::getDistAtParam(double param) const
{
    return m_radius * (std::min(std::max(param, startParam()), endParam()) - startParam());
}

} // namespace host::db
