// Hatch pattern, loops and their edges, and their placement in the hatch's plane.
#include "platform/host/db/Hatch.h"

#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/db/internal/KeptGeometry.h"

#include <cmath>
#include <string>
#include <utility>

namespace host::db {
namespace {

// The kept gradient turns with the hatch: its angle (460, radians) is one about the normal. The
// pixel size (47) is a length.
internal::KeptKind hatchKeptKind(int code, bool)
{
    if (code == 460)
        return internal::KeptKind::Radians;
    return code == 47 ? internal::KeptKind::Length : internal::KeptKind::Other;
}

constexpr double kDegrees = 180.0 / M_PI;

bool finite(const geom::Point2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Why an edge cannot bound a hatch; empty when it can.
std::string edgeFault(const HatchEdge& e)
{
    switch (e.kind) {
    case HatchEdgeKind::Line:
        return finite(e.start) && finite(e.end) ? "" : "a line edge needs finite ends";
    case HatchEdgeKind::Arc:
        return finite(e.center) && std::isfinite(e.radius) && e.radius > 0.0 &&
                       std::isfinite(e.startAngle) && std::isfinite(e.endAngle)
                   ? ""
                   : "an arc edge needs a centre, a radius above zero and its angles";
    case HatchEdgeKind::Ellipse:
        // The ratio has no upper limit here, so a "minor" axis longer than the major one is
        // accepted.
        return finite(e.center) && finite(geom::Point2d(e.majorAxis.x, e.majorAxis.y)) &&
                       e.majorAxis.length() > 0.0 && std::isfinite(e.ratio) && e.ratio > 0.0 &&
                       std::isfinite(e.startAngle) && std::isfinite(e.endAngle)
                   ? ""
                   : "an elliptic edge needs a centre, a major axis, a ratio above zero and its "
                     "parameters";
    case HatchEdgeKind::Spline: {
        const HatchSpline& s = e.spline;
        if (s.degree < 1 || s.controlPoints.size() < 2)
            return "a spline edge needs a degree and two control points";
        if (!s.weights.empty() && s.weights.size() != s.controlPoints.size())
            return "a spline edge needs one weight per control point or none";
        return "";
    }
    }
    // Reached only when kind holds a number outside the enumeration, as a cast can give it.
    return "an edge of an unknown kind";
}

} // namespace

// Undoes the mirrored storage of clockwise edges. A clockwise edge stored as 270 to 360 gives a =
// -360 and b = -270, a sweep of 90, so the result is -360 to -270 degrees in radians: the quarter
// from 0 to 90. The result is not brought into 0 to 2 pi.
std::pair<double, double> hatchEdgeSweep(const HatchEdge& e)
{
    double a = e.startAngle, b = e.endAngle;
    if (!e.counterClockwise) {
        // Mirrored angles: the edge runs clockwise from -start to -end.
        a = -e.endAngle;
        b = -e.startAngle;
    }
    // Must come before fmod, which would turn a full circle of 0 to 360 into a sweep of zero.
    // Equal angles do give an empty sweep.
    if (std::fabs(b - a) >= 360.0)
        return {0.0, 2.0 * M_PI};
    // fmod keeps the sign of its first argument: 350 to 10 gives -340, which becomes 20, so the
    // edge runs from 350 to 370.
    double sweep = std::fmod(b - a, 360.0);
    if (sweep < 0.0)
        sweep += 360.0;
    return {a / kDegrees, (a + sweep) / kDegrees};
}

void Hatch::setPattern(PatternType type, std::string name)
{
    assertWriteEnabled();
    m_patternType = type;
    // The solid flag has to be worked out before the name is moved away in the next line.
    m_solid = upperKey(name) == "SOLID";
    m_pattern = std::move(name);
}

tvx::Status Hatch::appendLoop(HatchLoop loop)
{
    // The type flag alone decides which half of the loop is checked. All checks come before the
    // first change, so a refused loop leaves the hatch as it was.
    if (loop.isPolyline()) {
        if (loop.vertices.size() < 2)
            return dbError(ErrorStatus::InvalidInput, "a polyline loop needs two vertices");
        if (!loop.bulges.empty() && loop.bulges.size() != loop.vertices.size())
            return dbError(ErrorStatus::InvalidInput, "one bulge per vertex or none");
    } else if (loop.edges.empty()) {
        return dbError(ErrorStatus::InvalidInput, "a loop needs edges");
    } else {
        for (const HatchEdge& edge : loop.edges)
            if (std::string fault = edgeFault(edge); !fault.empty())
                return dbError(ErrorStatus::InvalidInput, fault);
    }
    assertWriteEnabled();
    m_loops.push_back(std::move(loop));
    return tvx::success();
}

tvx::Status Hatch::removeLoopAt(unsigned index)
{
    // The index is unsigned, so only the upper end needs a test. Removing a loop lowers the index
    // of those behind it by one.
    if (index >= m_loops.size())
        return dbError(ErrorStatus::InvalidIndex, "no loop " + std::to_string(index));
    assertWriteEnabled();
    m_loops.erase(m_loops.begin() + index);
    return tvx::success();
}

tvx::Status Hatch::subTransformBy(const geom::Matrix3d& m)
{
    // Refused before anything changes: under unequal scales arcs and bulges would no longer be
    // circular, and one radius could not describe them.
    if (!m.isUniScaledOrtho())
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "a hatch cannot be scaled non-uniformly");
    geom::Vector3d normal = internal::transformNormal(m, m_normal);
    geom::Matrix3d toWorld = geom::Matrix3d::planeToWorld(m_normal);
    geom::Matrix3d toPlane = geom::Matrix3d::worldToPlane(normal);
    // Plane coordinates of the old plane to those of the new one.
    geom::Matrix3d inPlane = toPlane * m * toWorld;
    // The whole hatch lies at one depth, so the image of a single point gives the new elevation.
    // If inPlane moves by (10, 0, 5), elevation 2 becomes 7 and the point (1, 1) becomes (11, 1).
    double elevation = geom::Point3d(0, 0, m_elevation).transformedBy(inPlane).z;
    // Reads m_elevation at each call, so the member must keep its old value until the last point,
    // seeds included, has moved.
    auto move = [&](geom::Point2d& p) {
        p = geom::Point3d(p.x, p.y, m_elevation).transformedBy(inPlane).convert2d();
    };
    bool mirrored = internal::mirrors(m);
    // The map within the plane of directions: a turn by `turn` degrees, mirrored or not.
    const geom::Point3d origin = geom::Point3d(0, 0, m_elevation).transformedBy(inPlane);
    // Subtracting the image of the origin takes the translation out, so directions and axes turn
    // and scale but do not shift.
    auto turnVector = [&](const geom::Vector2d& v) {
        const geom::Point3d p = geom::Point3d(v.x, v.y, m_elevation).transformedBy(inPlane);
        return geom::Vector2d(p.x - origin.x, p.y - origin.y);
    };
    // The images of the two axes describe the map in the plane: the length of xImage is the scale,
    // its angle the turn, and a negative cross product a mirror. A quarter turn with scale 2 gives
    // (0, 2) and (-2, 0): turn 90, cross product 4, not flipped.
    const geom::Vector2d xImage = turnVector({1.0, 0.0});
    const bool flipped = xImage.crossProduct(turnVector({0.0, 1.0})) < 0.0;
    const double turn = std::atan2(xImage.y, xImage.x) * kDegrees;
    assertWriteEnabled();
    for (HatchLoop& loop : m_loops) {
        for (geom::Point2d& p : loop.vertices)
            move(p);
        // A bulge's sign says to which side its arc turns, which a mirror reverses. Its size is a
        // ratio and stays the same under a uniform scale.
        if (mirrored)
            for (double& b : loop.bulges)
                b = -b;
        for (HatchEdge& edge : loop.edges)
            switch (edge.kind) {
            case HatchEdgeKind::Line:
                move(edge.start);
                move(edge.end);
                break;
            case HatchEdgeKind::Arc: {
                move(edge.center);
                edge.radius *= xImage.length();
                // Angles from the x axis turn with it; a clockwise edge holds them mirrored, and
                // in a mirror the edge runs the other way round.
                const double sign = (edge.counterClockwise ? 1.0 : -1.0) * (flipped ? -1.0 : 1.0);
                edge.startAngle += sign * turn;
                edge.endAngle += sign * turn;
                edge.counterClockwise = edge.counterClockwise != flipped;
                break;
            }
            case HatchEdgeKind::Ellipse:
                // The parameters count from the major axis, which turns along; in a mirror the
                // arc runs the other way, which its parameters, read as mirrored, then say.
                move(edge.center);
                // The ratio needs no change, since a uniform scale stretches both axes alike.
                edge.majorAxis = turnVector(edge.majorAxis);
                edge.counterClockwise = edge.counterClockwise != flipped;
                break;
            case HatchEdgeKind::Spline: {
                // Degree, knots and weights stay: moving the control points moves the whole curve
                // with them.
                HatchSpline& spline = edge.spline;
                for (geom::Point2d& p : spline.controlPoints)
                    move(p);
                for (geom::Point2d& p : spline.fitPoints)
                    move(p);
                // Tangents are directions, so they go through turnVector; move would add the
                // translation to them.
                for (std::optional<geom::Vector2d>* t : {&spline.startTangent, &spline.endTangent})
                    if (*t)
                        **t = turnVector(**t);
                break;
            }
            }
    }
    for (geom::Point2d& p : m_seeds)
        move(p);
    double scale = internal::uniformScale(m);
    // The pattern angle is relative to the plane, so it is turned into a world direction with the
    // old normal, transformed, and measured again in the new plane. This must happen before
    // m_normal is replaced.
    geom::Vector3d patternDirection =
        internal::directionInPlane(m_angle, m_normal).transformedBy(m);
    // The kept groups are converted from the old plane to the new one, so the old normal is saved
    // before it is overwritten.
    const geom::Vector3d oldNormal = m_normal;
    m_normal = normal;
    m_elevation = elevation;
    m_angle = internal::angleInPlane(patternDirection, m_normal);
    internal::transformKeptGroups(*this, m, hatchKeptKind, oldNormal, m_normal);
    // A solid fill keeps its stored pattern scale whatever the size of the transform.
    if (!m_solid)
        m_scale *= scale;
    return tvx::success();
}

tvx::Result<geom::Extents3d> Hatch::getGeomExtents() const
{
    geom::Matrix3d toWorld = geom::Matrix3d::planeToWorld(m_normal);
    geom::Extents3d e;
    auto add = [&](const geom::Point2d& p) {
        e.addPoint(geom::Point3d(p.x, p.y, m_elevation).transformedBy(toWorld));
    };
    for (const HatchLoop& loop : m_loops) {
        for (const geom::Point2d& p : loop.vertices)
            add(p);
        // The vertices alone would miss the part of an arc that swells beyond its chord, so each
        // bulged segment adds its arc too.
        for (std::size_t i = 0; i < loop.bulges.size() && i < loop.vertices.size(); ++i) {
            double b = loop.bulges[i];
            // A bulge this small counts as straight, and its ends are already in the box. In an
            // open loop the last vertex starts no segment, so its bulge is passed over; in a
            // closed one the modulo below leads back to the first vertex.
            if (std::fabs(b) < 1e-12 || (!loop.closed && i + 1 == loop.vertices.size()))
                continue;
            internal::BulgeArc arc = internal::bulgeArc(
                loop.vertices[i], loop.vertices[(i + 1) % loop.vertices.size()], b);
            geom::Point3d c =
                geom::Point3d(arc.center.x, arc.center.y, m_elevation).transformedBy(toWorld);
            // Makes the range ascending for a clockwise arc: a start of 90 degrees with a sweep of
            // -90 gives 0 to 90.
            double t0 = arc.sweep > 0 ? arc.startAngle : arc.startAngle + arc.sweep;
            internal::addArcExtents(e, c, geom::Vector3d(arc.radius, 0, 0).transformedBy(toWorld),
                                    geom::Vector3d(0, arc.radius, 0).transformedBy(toWorld), t0,
                                    t0 + std::fabs(arc.sweep));
        }
        for (const HatchEdge& edge : loop.edges) {
            switch (edge.kind) {
            case HatchEdgeKind::Line:
                add(edge.start);
                add(edge.end);
                break;
            case HatchEdgeKind::Arc:
            case HatchEdgeKind::Ellipse: {
                // A circle is handled as an ellipse with two equal axes along the plane's x and y,
                // so its angles serve as ellipse parameters.
                const geom::Vector2d major = edge.kind == HatchEdgeKind::Arc
                                                 ? geom::Vector2d(edge.radius, 0.0)
                                                 : edge.majorAxis;
                const geom::Vector2d minor = edge.kind == HatchEdgeKind::Arc
                                                 ? geom::Vector2d(0.0, edge.radius)
                                                 : major.perpVector() * edge.ratio;
                const geom::Point3d c =
                    geom::Point3d(edge.center.x, edge.center.y, m_elevation).transformedBy(toWorld);
                // Transforms the tip of the axis and subtracts the transformed centre, which
                // leaves a world vector free of any offset.
                auto world = [&](const geom::Vector2d& v) {
                    return geom::Point3d(edge.center.x + v.x, edge.center.y + v.y, m_elevation)
                               .transformedBy(toWorld) -
                           c;
                };
                // Only the swept range matters for the box, not the direction in which the edge
                // runs through it.
                const auto [t0, t1] = hatchEdgeSweep(edge);
                internal::addArcExtents(e, c, world(major), world(minor), t0, t1);
                break;
            }
            case HatchEdgeKind::Spline:
                // The curve lies within the hull of its control points.
                for (const geom::Point2d& p : edge.spline.controlPoints)
                    add(p);
                break;
            }
        }
    }
    // Seed points are not measured, so a hatch that has only those fails here as well.
    if (e.isEmpty())
        return dbError(ErrorStatus::NullExtents, "hatch without loops");
    return e;
}

} // namespace host::db
