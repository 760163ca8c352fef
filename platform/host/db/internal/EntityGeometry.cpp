// Geometry shared by the entity classes.
#include "platform/host/db/internal/EntityGeometry.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/PolygonMesh.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <typeinfo>

namespace host::db::internal {

namespace {

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The axes of the plane of the normal by the arbitrary-axis rule. Most entities lie in the
// plan: its axes are worked out once, not again for every point of every outline, and come
// out as the rule gives them.
void planeAxes(const geom::Vector3d& normal, geom::Vector3d& x, geom::Vector3d& y)
{
    static const geom::Vector3d planX = geom::Vector3d::kZAxis.perpVector();
    static const geom::Vector3d planY = geom::Vector3d::kZAxis.normal().crossProduct(planX);
    if (sameBits(normal.x, 0.0) && sameBits(normal.y, 0.0) && sameBits(normal.z, 1.0)) {
        x = planX;
        y = planY;
        return;
    }
    x = normal.perpVector();
    y = normal.normal().crossProduct(x);
}

} // namespace

geom::Vector3d transformNormal(const geom::Matrix3d& m, const geom::Vector3d& normal)
{
    geom::Vector3d x, y;
    planeAxes(normal, x, y);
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
    geom::Vector3d x, y;
    planeAxes(normal, x, y);
    return normalizeAngle(std::atan2(direction.dotProduct(y), direction.dotProduct(x)));
}

geom::Vector3d directionInPlane(double angle, const geom::Vector3d& normal)
{
    geom::Vector3d x, y;
    planeAxes(normal, x, y);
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

geom::Extents3d circleExtents(const geom::Point3d& center, const geom::Vector3d& normal,
                              double radius)
{
    geom::Extents3d e;
    addArcExtents(e, center, directionInPlane(0.0, normal) * radius,
                  directionInPlane(M_PI / 2, normal) * radius, 0.0, kTwoPi);
    return e;
}

bool textExtents(const Text& text, const geom::Point3d& position,
                 const geom::Point3d& alignmentPoint, double height, const geom::Vector3d& normal,
                 double rotation, geom::Extents3d& box)
{
    if (text.textString().empty())
        return false;
    // Without font metrics: each character as wide as the height times the width factor.
    const TextHorzMode horz = text.horizontalMode();
    const TextVertMode vert = text.verticalMode();
    double width = height * text.widthFactor() * static_cast<double>(text.textString().size());
    geom::Vector3d x = directionInPlane(rotation, normal);
    geom::Vector3d y = normal.crossProduct(x);
    geom::Point3d base = position;
    if (!text.isDefaultAlignment()) {
        // Shift from the alignment point back to the lower left corner.
        double dx = 0.0;
        if (horz == TextHorzMode::Center || horz == TextHorzMode::Mid)
            dx = width / 2.0;
        else if (horz == TextHorzMode::Right)
            dx = width;
        double dy = 0.0;
        if (vert == TextVertMode::Middle || horz == TextHorzMode::Mid)
            dy = height / 2.0;
        else if (vert == TextVertMode::Top)
            dy = height;
        if (horz != TextHorzMode::Aligned && horz != TextHorzMode::Fit)
            base = alignmentPoint - x * dx - y * dy;
    }
    geom::Extents3d e;
    e.addPoint(base);
    e.addPoint(base + x * width);
    e.addPoint(base + y * height);
    e.addPoint(base + x * width + y * height);
    box = e;
    return true;
}

MovedBox movedExtents(const Entity& entity, const geom::Matrix3d& m, geom::Extents3d& box)
{
    // Exact types only: a derived kind may move or measure itself differently.
    const std::type_info& type = typeid(entity);
    if (type == typeid(Line)) {
        const auto& line = static_cast<const Line&>(entity);
        box = geom::Extents3d(line.start().transformedBy(m), line.end().transformedBy(m));
        return MovedBox::Box;
    }
    if (type == typeid(Circle)) {
        if (!m.isUniScaledOrtho())
            return MovedBox::Refused;
        const auto& circle = static_cast<const Circle&>(entity);
        double radius = circle.radius();
        radius *= uniformScale(m);
        box = circleExtents(circle.center().transformedBy(m), transformNormal(m, circle.normal()),
                            radius);
        return MovedBox::Box;
    }
    if (type == typeid(Text) || type == typeid(Attribute)) {
        if (!m.isUniScaledOrtho())
            return MovedBox::Refused;
        const auto& text = static_cast<const Text&>(entity);
        const geom::Vector3d direction =
            directionInPlane(text.rotation(), text.normal()).transformedBy(m);
        double height = text.height();
        height *= uniformScale(m);
        const geom::Vector3d normal = transformNormal(m, text.normal());
        return textExtents(text, text.position().transformedBy(m),
                           text.alignmentPoint().transformedBy(m), height, normal,
                           angleInPlane(direction, normal), box)
                   ? MovedBox::Box
                   : MovedBox::None;
    }
    // Meshes and old-style polylines keep their vertices as entities of their own, which a
    // moved copy does not own: they are measured where they are and moved point by point.
    tvx::Result<geom::Extents3d> moved = dbError(ErrorStatus::NotApplicable, "not measured");
    if (type == typeid(PolyFaceMesh))
        moved = static_cast<const PolyFaceMesh&>(entity).extentsAfter(m);
    else if (type == typeid(PolygonMesh))
        moved = static_cast<const PolygonMesh&>(entity).extentsAfter(m);
    else if (type == typeid(Polyline3d))
        moved = static_cast<const Polyline3d&>(entity).extentsAfter(m);
    else if (type == typeid(Polyline2d))
        moved = static_cast<const Polyline2d&>(entity).extentsAfter(m);
    else
        return MovedBox::Unknown;
    if (moved) {
        box = *moved;
        return MovedBox::Box;
    }
    // A polyline that cannot follow m is boxed by its own box, as other such entities are.
    return failedWith(moved, ErrorStatus::NullExtents) ? MovedBox::None : MovedBox::Refused;
}

bool isMeasuredKind(const std::type_info& type)
{
    return type == typeid(Line) || type == typeid(Circle) || type == typeid(Text) ||
           type == typeid(Attribute);
}

} // namespace host::db::internal
