// Ellipse geometry: point(t) = centre + major cos t + minor sin t.
#include "platform/host/db/Ellipse.h"

#include "platform/host/db/internal/EntityGeometry.h"

#include <cmath>

namespace host::db {

using internal::kTwoPi;

// Works out points, extents, pieces and transforms of an elliptical arc from its centre, major
// axis, normal, ratio and two parameters. The end is stored as given, and endParam() places it
// within one turn after the start, so the geometry here reads that method and not the member.
// getClosestPointTo searches numerically over getPointAtParam, and getParamAtPoint relies on it to
// turn a point back into a parameter.
void Ellipse::set(const geom::Point3d& center, const geom::Vector3d& normal,
                  const geom::Vector3d& majorAxis, double radiusRatio, double startParam,
                  double endParam)
{
    assertWriteEnabled();
    m_center = center;
    // minorAxis() takes its length from a cross product with the normal, so a normal that is not
    // of unit length would stretch the minor axis.
    m_normal = normal.normal();
    m_majorAxis = majorAxis;
    m_radiusRatio = radiusRatio;
    m_startParam = startParam;
    m_endParam = endParam;
}

bool Ellipse::isClosed() const
{
    return std::fabs(endParam() - m_startParam - kTwoPi) < 1e-12;
}

double Ellipse::endParam() const
{
    // A start of 3π/2 and an end of π/2 differ by -π, which becomes a sweep of π and an end of
    // 5π/2. Equal angles mean a full turn, not an empty arc.
    double sweep = internal::normalizeAngle(m_endParam - m_startParam);
    return m_startParam + (sweep == 0.0 ? kTwoPi : sweep);
}

tvx::Status Ellipse::subTransformBy(const geom::Matrix3d& m)
{
    // A uniform scale keeps the axes perpendicular and their ratio unchanged, which is why
    // m_radiusRatio is not touched below.
    if (!m.isUniScaledOrtho())
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "an ellipse cannot be scaled non-uniformly here");
    assertWriteEnabled();
    m_center.transformBy(m);
    m_majorAxis.transformBy(m);
    m_normal = internal::transformNormal(m, m_normal);
    // Under a reflection the minor axis turns round, so t becomes -t.
    if (internal::mirrors(m)) {
        double s = m_startParam;
        // Read before m_startParam changes, as endParam() depends on it. An arc from 0 to π/2 ends
        // up from 3π/2 to 2π.
        double e = endParam();
        m_startParam = internal::normalizeAngle(-e);
        m_endParam = internal::normalizeAngle(-s);
    }
    return tvx::success();
}

tvx::Result<geom::Extents3d> Ellipse::getGeomExtents() const
{
    geom::Extents3d e;
    internal::addArcExtents(e, m_center, m_majorAxis, minorAxis(), m_startParam, endParam());
    return e;
}

tvx::Result<geom::Point3d> Ellipse::getPointAtParam(double param) const
{
    return m_center + m_majorAxis * std::cos(param) + minorAxis() * std::sin(param);
}

tvx::Result<double> Ellipse::getParamAtPoint(const geom::Point3d& point) const
{
    geom::Point3d near = getClosestPointTo(point);
    if (near.distanceTo(point) > internal::onCurveTolerance(point) * 1e3)
        return dbError(ErrorStatus::InvalidInput, "point is not on the ellipse");
    geom::Vector3d v = near - m_center;
    double a = m_majorAxis.length();
    double b = a * m_radiusRatio;
    // Dividing by each radius gives the parameter, not the geometric angle: with radii 2 and 1,
    // the point (1.414, 0.707) gives 45 degrees, though it is seen at about 27.
    double t =
        std::atan2(v.dotProduct(minorAxis().normal()) / b, v.dotProduct(m_majorAxis.normal()) / a);
    return m_startParam + internal::normalizeAngle(t - m_startParam);
}

geom::Point3d Ellipse::getClosestPointTo(const geom::Point3d& point, bool) const
{
    // Coarse search, then a few rounds of golden-section refinement around the best sample.
    constexpr int kSamples = 360;
    double lo = m_startParam;
    double hi = endParam();
    auto dist = [&](double t) { return getPointAtParam(t)->distanceTo(point); };
    double best = lo;
    double bestDist = dist(lo);
    for (int i = 1; i <= kSamples; ++i) {
        double t = lo + (hi - lo) * i / kSamples;
        double d = dist(t);
        if (d < bestDist) {
            bestDist = d;
            best = t;
        }
    }
    double step = (hi - lo) / kSamples;
    // The bracket is one sample to each side, cut off at the ends so that the result stays on the
    // arc.
    double a = std::max(lo, best - step);
    double b = std::min(hi, best + step);
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    // Each round keeps about 0.618 of the bracket, so 80 rounds bring it down to the limit of
    // double precision.
    for (int i = 0; i < 80; ++i) {
        double c = b - g * (b - a);
        double d = a + g * (b - a);
        if (dist(c) < dist(d))
            b = d;
        else
            a = c;
    }
    return *getPointAtParam((a + b) / 2.0);
}

tvx::Result<EntityList> Ellipse::getSplitCurves(const std::vector<double>& params) const
{
    EntityList out;
    std::vector<double> cuts = innerParams(params, startParam(), endParam());
    // The arc's own end closes the last piece, so two inner cuts give three pieces and none gives
    // one whole copy.
    cuts.push_back(endParam());
    double from = startParam();
    for (double to : cuts) {
        auto piece = std::unique_ptr<Ellipse>(static_cast<Ellipse*>(clone().release()));
        piece->m_startParam = from;
        piece->m_endParam = to;
        out.push_back(std::move(piece));
        from = to;
    }
    return out;
}

} // namespace host::db
