// OFFSET, MEASURE and FILLET's polyline mode on the current drawing.
#include "platform/host/editor/CurveCommands.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/SelectionPrompt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace host::editor {

using host::db::Database;
using host::db::Entity;
using host::db::LwPolyline;
using host::db::LwVertex;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr double kCurvePi = std::numbers::pi;
// Lengths below this count as zero, so no direction is ever taken from them.
constexpr double kCurveEps = 1e-9;

// Positive when b points to the left of a, negative when it points to the right, zero when they
// are parallel: (1,0) with (0,1) gives 1.
double cross2(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

Point2d along2(const Point2d& p, double angle, double distance)
{
    return Point2d(p.x + distance * std::cos(angle), p.y + distance * std::sin(angle));
}

double distance2(const Point2d& a, const Point2d& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// One segment of a polyline moved sideways: its ends and its bulge.
struct OffsetSegment {
    Point2d a, b;
    double bulge = 0.0;
};

// The crossing of the unbounded lines through a-b and c-d; none when they are parallel.
std::optional<Point2d> lineCrossing(const Point2d& a, const Point2d& b, const Point2d& c,
                                    const Point2d& d)
{
    // Solves a + t*r on the line c + u*s. t is not limited to 0..1, so the crossing may lie beyond
    // either segment: a=(0,0), b=(10,0), c=(12,5), d=(12,9) give denom 40, t = 48/40 = 1.2 and the
    // point (12,0).
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double denom = cross2(rx, ry, sx, sy);
    // denom grows with both lengths; dividing them out makes this a test on the sine of the angle,
    // the same for short and long segments. The lower bound keeps the limit above zero when a
    // segment has no length.
    const double scale = std::max(std::hypot(rx, ry) * std::hypot(sx, sy), kCurveEps);
    if (std::fabs(denom) <= 1e-12 * scale)
        return std::nullopt;
    const double t = cross2(c.x - a.x, c.y - a.y, sx, sy) / denom;
    return Point2d(a.x + t * rx, a.y + t * ry);
}

} // namespace

// Walks the corners of a growing copy, replacing each roundable one by two tangent points with an
// arc between them. With radius 2, the corner (10,0) of (0,0), (10,0), (10,10) has theta 90
// degrees and t = 2, so it becomes (8,0) with bulge tan(22.5°) = 0.414, then (10,2).
std::vector<LwVertex> filletVertices(const std::vector<LwVertex>& vertices, double radius,
                                     int& rounded)
{
    rounded = 0;
    std::vector<LwVertex> out = vertices;
    // Written as a negation so that a radius that is not a number is turned away along with zero
    // and negative ones.
    if (!(radius > 0.0))
        return out;
    for (std::size_t i = 1; i + 1 < out.size(); ++i) {
        // Copies, not references: out[i] is overwritten and the insert may move the whole vector
        // while these values are still needed.
        const LwVertex prev = out[i - 1], cur = out[i], next = out[i + 1];
        // A vertex holds the bulge of the segment that starts at it, so prev has the one coming
        // into the corner and cur the one leaving it.
        if (prev.bulge != 0.0 || cur.bulge != 0.0)
            continue;
        const double ax = prev.point.x - cur.point.x, ay = prev.point.y - cur.point.y;
        const double bx = next.point.x - cur.point.x, by = next.point.y - cur.point.y;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (la < kCurveEps || lb < kCurveEps)
            continue;
        // Rounding can push the quotient just past 1 or -1, where acos gives no number.
        const double cosTheta = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
        const double theta = std::acos(cosTheta); // the angle between the two legs
        // A straight pass needs no rounding; a reversal has none.
        if (kCurvePi - theta < 1e-9 || theta < 1e-9)
            continue;
        // Distance from the corner to each tangent point; it grows as the angle between the legs
        // gets sharper.
        const double t = radius / std::tan(theta / 2);
        // Both tangent points must lie on what is left of the two segments.
        if (t > la + kCurveEps || t > lb + kCurveEps)
            continue;
        const Point2d from(cur.point.x + ax / la * t, cur.point.y + ay / la * t);
        const Point2d to(cur.point.x + bx / lb * t, cur.point.y + by / lb * t);
        // The first leg is reversed to give the direction of travel, so a positive value is a left
        // turn and needs a counter-clockwise arc, which has a positive bulge.
        const double turn = cross2(-ax, -ay, bx, by);
        // The arc turns through pi - theta, and a bulge is the tangent of a quarter of the arc's
        // angle.
        const double bulge = std::tan((kCurvePi - theta) / 4) * (turn > 0 ? 1.0 : -1.0);
        out[i] = LwVertex{from, bulge, cur.startWidth, cur.endWidth};
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                   LwVertex{to, 0.0, cur.startWidth, cur.endWidth});
        ++rounded;
        // Steps over the inserted tangent point. The next corner then sees that point as prev, so
        // its length test measures only what this fillet left of the shared segment.
        ++i;
    }
    return out;
}

// Works in two passes: every segment is moved on its own, then neighbours are joined. For (0,0),
// (10,0), (10,10) at distance 1 the moved segments are (0,1)-(10,1) and (9,0)-(9,10); they cross
// at (9,1), giving (0,1), (9,1), (9,10).
std::vector<LwVertex> offsetVertices(const std::vector<LwVertex>& vertices, double distance)
{
    std::vector<OffsetSegment> segments;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const Point2d p0 = vertices[i].point, p1 = vertices[i + 1].point;
        const double chord = distance2(p0, p1);
        // A segment of no length has no direction to move across; leaving it out makes its
        // neighbours adjacent.
        if (chord < kCurveEps)
            continue;
        const double bulge = vertices[i].bulge;
        // The signed angle the arc turns through: bulge 1 is a counter-clockwise half circle, 0 a
        // straight segment.
        const double theta = 4 * std::atan(bulge);
        const double phi = std::atan2(p1.y - p0.y, p1.x - p0.x);
        // The tangents at the two ends; the copy lies along their left normals.
        const double startTangent = phi - theta / 2, endTangent = phi + theta / 2;
        // Both ends move along the arc's radii, so the copy is concentric and keeps its angle and
        // bulge. A half circle (0,0)-(10,0) with bulge 1 at distance 2 becomes (2,0)-(8,0), its
        // radius going from 5 to 3.
        OffsetSegment s{along2(p0, startTangent + kCurvePi / 2, distance),
                        along2(p1, endTangent + kCurvePi / 2, distance), bulge};
        if (bulge != 0.0) {
            const double r = chord / (2 * std::fabs(std::sin(theta / 2)));
            // The centre lies to the left of a counter-clockwise arc: a copy on that side
            // shrinks it. An arc that shrinks to nothing leaves a straight join.
            const double shrunk = r - distance * (bulge > 0 ? 1.0 : -1.0);
            if (shrunk <= kCurveEps * std::max(1.0, r))
                s.bulge = 0.0;
        }
        segments.push_back(s);
    }
    std::vector<LwVertex> out;
    if (segments.empty())
        return out;
    // From here on, the last vertex in out is the start of segment k and carries its bulge when
    // the loop reaches k; each joining branch keeps this up for the next one.
    out.push_back(LwVertex{segments[0].a, segments[0].bulge});
    for (std::size_t k = 0; k < segments.size(); ++k) {
        OffsetSegment& s = segments[k];
        if (k + 1 == segments.size()) {
            out.push_back(LwVertex{s.b, 0.0});
            break;
        }
        OffsetSegment& n = segments[k + 1];
        const double scale = std::max(1.0, std::fabs(distance));
        // Ends that already meet, as in a smooth or straight pass, share one vertex. This must
        // come before the crossing test, which finds nothing for parallel lines.
        if (distance2(s.b, n.a) <= 1e-9 * scale) {
            out.push_back(LwVertex{n.a, n.bulge});
            continue;
        }
        if (s.bulge == 0.0 && n.bulge == 0.0) {
            if (auto x = lineCrossing(s.a, s.b, n.a, n.b)) {
                // n refers into segments, so the next round sees this trimmed start as s.a.
                n.a = *x;
                out.push_back(LwVertex{*x, 0.0});
                continue;
            }
        }
        // The copies of a corner that is no tangent join by a straight line.
        out.push_back(LwVertex{s.b, 0.0});
        out.push_back(LwVertex{n.a, n.bulge});
    }
    return out;
}

namespace {

// The parameter at the distance along the curve from its start.
double paramAtDistance(const host::db::Curve& curve, double distance)
{
    // Halves the parameter range until it is tiny, relying on the distance never falling as the
    // parameter grows. A distance past the end closes in on the end parameter.
    double lo = curve.startParam(), hi = curve.endParam();
    for (int i = 0; i < 80 && hi - lo > 1e-12 * std::max(1.0, std::fabs(hi)); ++i) {
        const double mid = (lo + hi) / 2;
        if (curve.getDistAtParam(mid) < distance)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// The direction of the curve at the parameter, in the plane (radians).
double tangentAngleAt(const host::db::Curve& curve, double param)
{
    const double span = curve.endParam() - curve.startParam();
    const double h = std::max(span * 1e-7, 1e-10);
    // The direction comes from two points close to either side of the parameter. Clamping makes it
    // one-sided at the ends of the curve instead of reaching past them.
    const double a = std::max(curve.startParam(), param - h);
    const double b = std::min(curve.endParam(), param + h);
    const auto p = curve.getPointAtParam(a), q = curve.getPointAtParam(b);
    if (!p || !q)
        return 0.0;
    return std::atan2(q->y - p->y, q->x - p->x);
}

// Asks for the distance once, then offsets one picked object after another until a prompt is left
// without an answer. Each round changes a clone and appends it, so the source stays as it was.
void offsetCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    const double last = ed.sysVars().getReal("OFFSETDIST").value_or(1.0);
    ed.initGet(kNoZero | kNoNegative, "");
    auto dist = ed.getDist("Specify offset distance <" + Editor::formatReal(last) + ">: ");
    double distance = last;
    if (dist.ok())
        distance = dist.value;
    else if (dist.status != PromptStatus::None)
        return;
    // Enter takes the stored OFFSETDIST, which has not passed the prompt's own limits, so the
    // value is checked again here.
    if (!(distance > 0.0)) {
        ed.failCommand("The offset distance must be greater than 0.");
        return;
    }
    (void)ed.sysVars().set("OFFSETDIST", distance);
    for (;;) {
        auto pick = selectEntity(ed, *db, "Select object to offset or <exit>: ");
        if (!pick.ok())
            return;
        auto side = ed.getPoint("Specify point on side to offset: ");
        if (!side.ok())
            return;
        const Point3d at = ed.ucsToWorld(side.value);
        ObjectPtr<Entity> source(pick.value.id);
        if (!source)
            return;
        std::unique_ptr<host::db::DbObject> copyObject = source->clone();
        // Ownership is released only after the cast succeeds; until then copyObject still frees
        // the clone.
        auto* copy = dynamic_cast<Entity*>(copyObject.get());
        if (!copy)
            return;
        (void)copyObject.release();
        std::unique_ptr<Entity> made(copy);
        if (auto* line = host::db::cast<host::db::Line>(made.get())) {
            const Point3d a = line->start(), b = line->end();
            const Vector3d d = b - a;
            if (d.length() < kCurveEps) {
                ed.failCommand("Cannot offset a line of no length.");
                return;
            }
            // Tells on which side of the line the point lies. For (0,0)-(10,0) and the point (3,5)
            // the product is 50, so s is 1 and a distance of 2 gives the copy (0,2)-(10,2).
            const double s = cross2(d.x, d.y, at.x - a.x, at.y - a.y) > 0 ? 1.0 : -1.0;
            const Vector3d n = Vector3d(-d.y, d.x, 0).normal() * (s * distance);
            line->setStartPoint(a + n);
            line->setEndPoint(b + n);
        } else if (auto* pl = host::db::cast<LwPolyline>(made.get())) {
            // offsetVertices reads an open run of plane points and knows no closing segment; the
            // normal must be +Z for those points to agree with the world point picked.
            if (pl->normal().z < 1.0 - 1e-9 || pl->isClosed()) {
                ed.failCommand("Only open polylines in the XY plane can be offset here.");
                return;
            }
            // The side of the segment nearest to the point decides.
            const auto& v = pl->vertices();
            const Point3d near = pl->getClosestPointTo(at);
            // Stays on the left side when the nearest point yields no parameter.
            double sign = 1.0;
            if (auto param = pl->getParamAtPoint(near)) {
                const double angle = tangentAngleAt(*pl, *param);
                sign = cross2(std::cos(angle), std::sin(angle), at.x - near.x, at.y - near.y) > 0
                           ? 1.0
                           : -1.0;
            }
            std::vector<LwVertex> moved = offsetVertices(v, sign * distance);
            if (moved.size() < 2) {
                ed.failCommand("Nothing of the polyline is left at that distance.");
                return;
            }
            pl->setVertices(std::move(moved));
        } else {
            // An unsuitable object costs only this pick; the loop goes on to the next.
            ed.commandLine().printLine("Cannot offset that object.");
            continue;
        }
        if (auto added = db->appendToModelSpace(std::move(made)); !added) {
            ed.failCommand("Cannot add the copy: " + added.error().message);
            return;
        }
    }
}

// Gathers the spacing and optional block first, then computes every mark while the curve is open,
// and appends the marks only after it is closed.
void measureCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto pick = selectEntity(ed, *db, "Select object to measure: ", [](const Entity& e) {
        return e.isKindOf<host::db::Curve>();
    });
    if (!pick.ok())
        return;
    ed.initGet(kNoZero | kNoNegative, "Block");
    auto first = ed.getDist("Specify length of segment or [Block]: ");
    std::string blockName;
    bool aligned = true;
    double spacing = 0.0;
    if (first.status == PromptStatus::Keyword) {
        auto name = ed.getString("Enter name of block to insert: ", false);
        if (!name.ok() || name.value.empty())
            return;
        blockName = name.value;
        if (db->findBlock(blockName).isNull()) {
            ed.failCommand("Block \"" + blockName + "\" does not exist.");
            return;
        }
        ed.initGet(0, "Yes No");
        auto align = ed.getKword("Align block with object? [Yes/No] <Y>: ");
        if (align.status != PromptStatus::None && !align.ok())
            return;
        // Enter leaves no value and means Yes, so only an explicit No turns alignment off.
        aligned = !align.ok() || align.value != "No";
        ed.initGet(kNoZero | kNoNegative, "");
        auto length = ed.getDist("Specify length of segment: ");
        if (!length.ok())
            return;
        spacing = length.value;
    } else if (first.ok()) {
        spacing = first.value;
    } else {
        return;
    }
    if (!(spacing > 0.0)) {
        ed.failCommand("The length of segment must be greater than 0.");
        return;
    }
    std::vector<std::pair<Point3d, double>> marks;
    Vector3d normal = Vector3d::kZAxis;
    {
        ObjectPtr<host::db::Curve> curve(pick.value.id);
        if (!curve)
            return;
        if (const auto* pl = host::db::cast<LwPolyline>(curve.get()))
            normal = pl->normal();
        const double total = curve->getDistAtParam(curve->endParam());
        // As many marks as fit before the end; a count too large for a drawing is refused.
        const double count = std::floor(total / spacing - 1e-9);
        // Compared while still a double, since a huge count would not fit the int it is cast to
        // below.
        if (count > 100000) {
            ed.failCommand("The length of segment is too small for this object.");
            return;
        }
        for (int k = 1; k <= static_cast<int>(count); ++k) {
            // Each distance is measured from the start, so rounding does not add up from mark to
            // mark.
            const double param = paramAtDistance(*curve, k * spacing);
            const auto point = curve->getPointAtParam(param);
            if (point)
                marks.emplace_back(*point, aligned ? tangentAngleAt(*curve, param) : 0.0);
        }
    }
    // A null id stands for the plain length answer and makes the loop below place points instead
    // of block references.
    const ObjectId block = blockName.empty() ? ObjectId() : db->findBlock(blockName);
    for (const auto& [point, angle] : marks) {
        std::unique_ptr<Entity> mark;
        if (block.isNull()) {
            mark = std::make_unique<host::db::PointEnt>(point);
        } else {
            auto ref = std::make_unique<host::db::BlockReference>(point, block);
            ref->setNormal(normal);
            ref->setRotation(angle);
            mark = std::move(ref);
        }
        if (!addEntityAsCurrent(ed, *db, std::move(mark)))
            return;
    }
}

} // namespace

// Builds the new vertices apart from the polyline and sets them in one go. With FILLETRAD at 0
// nothing is rounded and the count printed is 0.
void filletPolylineCommand(Editor& ed, Database& db)
{
    auto pick = selectEntity(
        ed, db, "Select 2D polyline: ", [](const Entity& e) { return e.isKindOf<LwPolyline>(); });
    if (!pick.ok())
        return;
    const double radius = ed.sysVars().getReal("FILLETRAD").value_or(0.0);
    ObjectPtr<LwPolyline> pl(pick.value.id, OpenMode::ForWrite);
    if (!pl)
        return;
    int rounded = 0;
    std::vector<LwVertex> vertices = filletVertices(pl->vertices(), radius, rounded);
    pl->setVertices(std::move(vertices));
    ed.commandLine().printLine(std::to_string(rounded) +
                               (rounded == 1 ? " line was filleted" : " lines were filleted"));
}

void registerCurveCommands(Editor& editor)
{
    Editor* ed = &editor;
    // Registered without kCmdUsePickSet, so the commandStarting hook clears objects picked
    // beforehand; both commands ask for their own.
    editor.commandStack().addCommand(kHostCommandGroup, "OFFSET", "OFFSET", kCmdModal,
                                     [ed] { offsetCommand(*ed); });
    editor.commandStack().addCommand(kHostCommandGroup, "MEASURE", "MEASURE", kCmdModal,
                                     [ed] { measureCommand(*ed); });
}

} // namespace host::editor
