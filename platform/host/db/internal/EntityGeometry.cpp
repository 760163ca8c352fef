// Geometry shared by the entity classes.
#include "platform/host/db/internal/EntityGeometry.h"

#include <algorithm>
#include <cmath>

namespace host::db::internal {

geom::Vector3d transformNormal(const geom::Matrix3d& m, const geom::Vector3d& normal)
{
    geom::Vector3d x = normal.perpVector();
    geom::Vector3d y = normal.normal().crossProduct(x);
    geom::Vector3d n = x.transformedBy(m).crossProduct(y.transformedBy(m)).normal();
    return m.det() < 0.0 ? -n : n;
}

double uniformScale(const geom::Matrix3d& m)
{
    return geom::Vector3d::kXAxis.transformedBy(m).length();
}

double normalizeAngle(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0)
        angle += kTwoPi;
    if (angle >= kTwoPi)
        angle = 0.0;
    return angle;
}

double angleInPlane(const geom::Vector3d& direction, const geom::Vector3d& normal)
{
    geom::Vector3d x = normal.perpVector();
    geom::Vector3d y = normal.normal().crossProduct(x);
    return normalizeAngle(std::atan2(direction.dotProduct(y), direction.dotProduct(x)));
}

geom::Vector3d directionInPlane(double angle, const geom::Vector3d& normal)
{
    geom::Vector3d x = normal.perpVector();
    geom::Vector3d y = normal.normal().crossProduct(x);
    return x * std::cos(angle) + y * std::sin(angle);
}

void addArcExtents(geom::Extents3d& e, const geom::Point3d& c, const geom::Vector3d& u,
                   const geom::Vector3d& v, double t0, double t1)
{
    auto at = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
    e.addPoint(at(t0));
    e.addPoint(at(t1));
    const double us[3] = {u.x, u.y, u.z};
    const double vs[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
        if (us[k] == 0.0 && vs[k] == 0.0)
            continue;
        // d/dt (u cos t + v sin t) = 0 at t = atan2(v, u) and half a turn later.
        double base = std::atan2(vs[k], us[k]);
        for (double t : {base, base + M_PI}) {
            double shifted = t0 + normalizeAngle(t - t0);
            if (shifted <= t1)
                e.addPoint(at(shifted));
        }
    }
}

double onCurveTolerance(const geom::Point3d& p)
{
    double size = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0});
    return std::max(geom::Tol::global().equalPoint(), size * 1e-12);
}

BulgeArc bulgeArc(const geom::Point2d& a, const geom::Point2d& b, double bulge)
{
    // The sweep is 4 atan(bulge); the centre lies off the chord's midpoint along its left
    // normal by (1 - bulge^2) / (4 bulge) times the chord vector's length.
    geom::Vector2d d = b - a;
    geom::Vector2d left(-d.y, d.x);
    geom::Point2d mid(a.x + d.x / 2.0, a.y + d.y / 2.0);
    BulgeArc arc;
    arc.center = mid + left * ((1.0 - bulge * bulge) / (4.0 * bulge));
    arc.radius = arc.center.distanceTo(a);
    arc.startAngle = normalizeAngle(std::atan2(a.y - arc.center.y, a.x - arc.center.x));
    arc.sweep = 4.0 * std::atan(bulge);
    return arc;
}

} // namespace host::db::internal
