// Circle geometry: transformation, extents and the curve operations.
#include "platform/host/db/Circle.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/internal/EntityGeometry.h"

#include <cmath>

namespace host::db {

using internal::kTwoPi;

tvx::Status Circle::subTransformBy(const geom::Matrix3d& m)
{
    // The test comes before anything is touched, so a refused transform leaves the circle as it
    // was and notes nothing for undo.
    if (!m.isUniScaledOrtho())
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "a circle cannot be scaled non-uniformly");
    assertWriteEnabled();
    m_center.transformBy(m);
    m_radius *= internal::uniformScale(m);
    m_normal = internal::transformNormal(m, m_normal);
    return tvx::success();
}

tvx::Result<geom::Extents3d> Circle::getGeomExtents() const
{
    return internal::circleExtents(m_center, m_normal, m_radius);
}

double Circle::endParam() const
{
    return kTwoPi;
}

tvx::Result<geom::Point3d> Circle::getPointAtParam(double param) const
{
    return m_center + internal::directionInPlane(param, m_normal) * m_radius;
}

tvx::Result<double> Circle::getParamAtPoint(const geom::Point3d& point) const
{
    geom::Vector3d v = point - m_center;
    // The normal has unit length, so off is the signed distance from the circle's plane. Taking it
    // out of v leaves the in-plane part, whose length must match the radius. With centre (0,0,0),
    // normal Z and radius 5, the point (3,4,0) gives off 0 and length 5 and passes, while (3,4,1)
    // gives off 1 and fails.
    double off = v.dotProduct(m_normal);
    double tol = internal::onCurveTolerance(point);
    v -= m_normal * off;
    if (std::fabs(off) > tol || std::fabs(v.length() - m_radius) > tol)
        return dbError(ErrorStatus::InvalidInput, "point is not on the circle");
    return internal::angleInPlane(v, m_normal);
}

geom::Point3d Circle::getClosestPointTo(const geom::Point3d& point, bool) const
{
    geom::Vector3d v = point - m_center;
    v -= m_normal * v.dotProduct(m_normal);
    // A point on the circle's axis is equally far from the whole circle and gives no direction to
    // follow, so the point at parameter 0 is chosen.
    if (v.isZeroLength())
        return *getPointAtParam(0.0);
    return m_center + v.normal() * m_radius;
}

tvx::Result<EntityList> Circle::getSplitCurves(const std::vector<double>& params) const
{
    std::vector<double> cuts;
    for (double p : params)
        cuts.push_back(internal::normalizeAngle(p));
    // The bounds are exclusive: -1 as the lower one keeps a cut at angle 0, which a bound of 0
    // would drop.
    cuts = innerParams(cuts, -1.0, kTwoPi);
    // One cut leaves the circle whole: there is no arc of a full turn.
    if (cuts.size() < 2)
        return dbError(ErrorStatus::InvalidInput, "a circle needs two split points");
    // n cuts give n arcs, the last one running across angle 0.
    EntityList out;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        double from = cuts[i];
        // The modulo leads from the last cut back to the first: cuts at 1 and 2 give the arcs 1 to
        // 2 and 2 to 1.
        double to = cuts[(i + 1) % cuts.size()];
        auto arc = std::make_unique<Arc>(m_center, m_normal, m_radius, from, to);
        arc->setPropertiesFrom(*this);
        arc->setThickness(m_thickness);
        arc->copyXDataFrom(*this);
        out.push_back(std::move(arc));
    }
    return out;
}

} // namespace host::db
