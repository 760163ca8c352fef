// Entities as point chains, and the plane tests selection and snaps are made of.
#include "platform/host/editor/EntityGeometry.h"

#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace host::editor {

using host::geom::Point3d;

namespace {

// Sets the chord size in addCurve: one chord of a bulge arc spans at most pi / 32.
constexpr double kGeometryPi = 3.14159265358979323846;

// Adds at most one chain for the curve. Lines and polylines are taken by their own vertices first;
// what is left is sampled evenly by parameter, which would round off a polyline's corners.
void addCurve(const host::db::Curve& curve, std::vector<PointChain>& out)
{
    PointChain chain;
    if (auto* line = dynamic_cast<const host::db::Line*>(&curve)) {
        out.push_back({line->start(), line->end()});
        return;
    }
    if (auto* pl = dynamic_cast<const host::db::LwPolyline*>(&curve)) {
        const unsigned n = pl->numVerts();
        if (n == 0)
            return;
        // A closed polyline has one more segment, from the last vertex back to vertex 0. n is
        // unsigned, so without the return on zero above, n - 1 would wrap to a huge count.
        const unsigned segments = pl->isClosed() ? n : n - 1;
        chain.push_back(pl->getPoint3dAt(0));
        for (unsigned i = 0; i < segments; ++i) {
            // A bulge of 1 is a half circle: 4 atan(1) is pi, and pi over pi / 32 gives 32 steps.
            // The minimum of 2 puts a point off the chord even on a very flat arc.
            const double bulge = pl->getBulgeAt(i);
            // A bulge of b spans 4 atan(b); 16 steps per quarter circle.
            // A bulge that is no finite number (a drawing built in code may hold one) is a
            // straight segment: converting its arc to a step count would be undefined.
            const int steps =
                bulge == 0.0 || !std::isfinite(bulge)
                    ? 1
                    : std::max(2, static_cast<int>(std::ceil(std::fabs(4.0 * std::atan(bulge)) /
                                                             (kGeometryPi / 32.0))));
            // Starts at 1 because the segment's first point is already in the chain. Segment i
            // covers parameters i to i + 1, so step 8 of 32 on segment 1 is parameter 1.25.
            for (int s = 1; s <= steps; ++s) {
                auto p = pl->getPointAtParam(i + static_cast<double>(s) / steps);
                if (p)
                    chain.push_back(*p);
            }
        }
        // A lone vertex is doubled into a segment of no length, so code that walks pairs of points
        // still meets it.
        if (n == 1)
            chain.push_back(chain.front());
        out.push_back(std::move(chain));
        return;
    }
    const double a = curve.startParam();
    const double b = curve.endParam();
    const int steps = 64;
    // Gives up to 65 points, evenly spaced in parameter and not in length. A point the curve can't
    // give is skipped, and its neighbours are joined straight across the gap.
    for (int s = 0; s <= steps; ++s) {
        auto p = curve.getPointAtParam(a + (b - a) * s / steps);
        if (p)
            chain.push_back(*p);
    }
    if (!chain.empty())
        out.push_back(std::move(chain));
}

// The outline of an entity's own box (at its lowest level), each corner moved by `m`.
PointChain placedOutline(const host::db::Entity& entity, const host::geom::Matrix3d& m)
{
    auto ext = entity.getGeomExtents();
    if (!ext)
        return {};
    const Point3d lo = ext->minPoint();
    const Point3d hi = ext->maxPoint();
    PointChain chain{lo, Point3d(hi.x, lo.y, lo.z), Point3d(hi.x, hi.y, lo.z),
                     Point3d(lo.x, hi.y, lo.z), lo};
    // The corners are moved after the box is built, so a turned block gives a turned rectangle and
    // not the larger upright box around it.
    for (Point3d& p : chain)
        p.transformBy(m);
    return chain;
}

// Places a block's entities singly, for explodedForPicking when the reference won't explode as a
// whole. Each entity ends up as a copy in `parts` or an outline in `boxes`; one that can't be
// copied and has no extents is dropped. False means nothing was gained.
bool placedPartsOneByOne(const host::db::BlockReference& reference, host::db::EntityList& parts,
                         std::vector<PointChain>& boxes)
{
    const auto* block =
        host::db::cast<host::db::BlockTableRecord>(reference.blockTableRecord().object());
    if (!block || !block->explodable())
        return false;
    const host::geom::Matrix3d t = reference.blockTransform();
    for (host::db::ObjectId id : block->entityIds()) {
        const auto* entity = host::db::cast<host::db::Entity>(id.object());
        if (!entity)
            continue;
        auto placed = entity->getTransformedCopy(t);
        if (placed && *placed) {
            parts.push_back(std::move(*placed));
            continue;
        }
        // The outline comes from the entity as it stands in the block, so it needs the block
        // transform that the failed copy would have had.
        PointChain box = placedOutline(*entity, t);
        if (!box.empty())
            boxes.push_back(std::move(box));
    }
    return !parts.empty() || !boxes.empty();
}

} // namespace

// Explodes a reference, or failing that places its entities one by one. `boxes` is filled only on
// the second way, and the result can then succeed with no parts at all, so callers must look at
// both. When both ways fail, the failed result of explode() is returned.
tvx::Result<host::db::EntityList> explodedForPicking(const host::db::BlockReference& reference,
                                                     std::vector<PointChain>& boxes)
{
    tvx::Result<host::db::EntityList> parts = reference.explode();
    if (parts)
        return parts;
    host::db::EntityList oneByOne;
    if (placedPartsOneByOne(reference, oneByOne, boxes))
        parts = std::move(oneByOne);
    return parts;
}

namespace {

// Appends the entity's chains to `out`, calling itself for the parts of a block reference. Each
// kind of entity that yields nothing drawable by its own rule falls through to the box at the end,
// except curves, which return at once.
void addEntityChains(const host::db::Entity& entity, std::vector<PointChain>& out, int depth,
                     host::db::ExpansionBudget& expansion)
{
    if (auto* curve = dynamic_cast<const host::db::Curve*>(&entity)) {
        addCurve(*curve, out);
        return;
    }
    // A mesh by its faces' edges: its box would cross a window only along the world's axes, and
    // miss a window on the edge of a mesh turned in plan.
    if (const auto* mesh = dynamic_cast<const host::db::PolyFaceMesh*>(&entity)) {
        const std::vector<Point3d> vertices = mesh->vertexPositions();
        bool anyFace = false;
        for (const auto& face : mesh->faces()) {
            PointChain chain;
            for (const std::int16_t index : face) {
                // Face indices count from 1 and may be negative, the polyface way of marking a
                // hidden edge. The sign is dropped, so -3 reads vertices[2] and hidden edges are
                // picked too; 0 and indices past the end are skipped.
                const std::size_t at = static_cast<std::size_t>(std::abs(index));
                if (at >= 1 && at <= vertices.size())
                    chain.push_back(vertices[at - 1]);
            }
            if (chain.empty())
                continue;
            // Repeats the first vertex so that the face's last edge is part of the chain.
            chain.push_back(chain.front());
            out.push_back(std::move(chain));
            anyFace = true;
        }
        if (anyFace)
            return;
    }
    // A reference the walk's share of the expansion bound does not take stands as its box (so
    // does any other entity without a curve).
    const auto* reference = dynamic_cast<const host::db::BlockReference*>(&entity);
    // Just the outermost reference is charged to the budget; nested ones open without asking. The
    // depth limit ends the recursion: levels 0 to 7 are opened, and a reference at level 8 stands
    // as its box.
    if (reference && depth < 8 && (depth > 0 || expansion.take(*reference))) {
        std::vector<PointChain> boxes;
        auto parts = explodedForPicking(*reference, boxes);
        if (parts && (!parts->empty() || !boxes.empty())) {
            for (const auto& part : *parts)
                if (part)
                    addEntityChains(*part, out, depth + 1, expansion);
            for (PointChain& chain : boxes)
                out.push_back(std::move(chain));
            return;
        }
    }
    auto ext = entity.getGeomExtents();
    if (!ext)
        return;
    const Point3d lo = ext->minPoint();
    const Point3d hi = ext->maxPoint();
    out.push_back({lo, Point3d(hi.x, lo.y, lo.z), hi, Point3d(lo.x, hi.y, lo.z), lo});
}

// Tells by its sign on which side of the line from o to a the point b lies: positive is left, zero
// is on the line. With o (0,0), a (1,0) and b (0,1) it gives 1. Z is ignored.
double cross(const Point3d& o, const Point3d& a, const Point3d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Calls fn on each segment until one returns true. A chain of one point is passed as a segment
// from the point to itself, so it isn't lost to the tests; an empty chain adds nothing.
template <typename Fn> bool anySegment(const std::vector<PointChain>& chains, Fn fn)
{
    for (const PointChain& c : chains) {
        if (c.size() == 1 && fn(c[0], c[0]))
            return true;
        for (size_t i = 1; i < c.size(); ++i)
            if (fn(c[i - 1], c[i]))
                return true;
    }
    return false;
}

// Tests the edges alone: a segment lying wholly inside the polygon gives false, so callers that
// want it must test its ends as well.
bool segmentCrossesPolygon(const Point3d& a, const Point3d& b, const std::vector<Point3d>& polygon,
                           bool closed)
{
    const size_t n = polygon.size();
    // With 4 points, closed gives edges 0-1, 1-2, 2-3 and 3-0, the last through the modulo below;
    // open stops at 2-3. The zero check keeps n - 1 from wrapping.
    const size_t edges = closed ? n : (n == 0 ? 0 : n - 1);
    for (size_t i = 0; i < edges; ++i)
        if (segmentsIntersect2d(a, b, polygon[i], polygon[(i + 1) % n]))
            return true;
    return false;
}

} // namespace

namespace {

std::vector<PointChain> outlineOf(const host::db::Entity& entity)
{
    auto ext = entity.getGeomExtents();
    if (!ext)
        return {};
    const Point3d lo = ext->minPoint();
    const Point3d hi = ext->maxPoint();
    return {{lo, Point3d(hi.x, lo.y, lo.z), hi, Point3d(lo.x, hi.y, lo.z), lo}};
}

// The parts of the reference (placed in the world), `depth` deep, into `out`, as addEntityChains
// gives them; false when the share runs out.
bool addChainsNear(const host::db::BlockReference& reference, const Box2& box, int depth,
                   host::db::ExpansionBudget& expansion, std::vector<PointChain>& out)
{
    const auto keep = [&](std::vector<PointChain> chains) {
        for (PointChain& chain : chains)
            out.push_back(std::move(chain));
    };
    // Standing as a box here is not running out of budget, so the walk goes on with the other
    // parts.
    if (depth >= 8) {
        keep(outlineOf(reference));
        return true;
    }
    // Unlike addEntityChains, this charges nested references too, each by its own object count and
    // before it is expanded. A false passes up through all levels.
    if (!expansion.takeObjects(host::db::explodedObjects(reference)))
        return false;
    std::vector<PointChain> boxes;
    auto parts = explodedForPicking(reference, boxes);
    if (!parts || parts->empty()) {
        if (!boxes.empty())
            keep(std::move(boxes));
        else
            keep(outlineOf(reference));
        return true;
    }
    keep(std::move(boxes));
    for (const auto& part : *parts) {
        if (!part)
            continue;
        const auto* nested = dynamic_cast<const host::db::BlockReference*>(part.get());
        if (!nested) {
            keep(entityChains(*part));
            continue;
        }
        // A nested reference clear of the box is skipped before it costs any budget, as is one
        // without extents. Touching counts as near: for a box ending at x = 10, a block starting
        // at 10 is opened and one starting at 10.5 is not.
        const auto ext = nested->getGeomExtents();
        if (!ext || ext->minPoint().x > box.maxX || ext->maxPoint().x < box.minX ||
            ext->minPoint().y > box.maxY || ext->maxPoint().y < box.minY)
            continue;
        if (!addChainsNear(*nested, box, depth + 1, expansion, out))
            return false;
    }
    return true;
}

} // namespace

// For a reference, the result may lack nested blocks that lie away from the box, so it can't tell
// whether the whole entity is inside. Other entities ignore the box.
std::vector<PointChain> entityChainsNear(const host::db::Entity& entity, const Box2& box,
                                         host::db::ExpansionBudget& expansion)
{
    const auto* reference = dynamic_cast<const host::db::BlockReference*>(&entity);
    if (!reference)
        return entityChains(entity, &expansion);
    std::vector<PointChain> out;
    // On a spent budget the chains gathered so far are thrown away, since a partial set would pass
    // for the complete entity.
    if (!addChainsNear(*reference, box, 0, expansion, out))
        return outlineOf(entity);
    return out;
}

std::vector<PointChain> entityChains(const host::db::Entity& entity,
                                     host::db::ExpansionBudget* expansion)
{
    std::vector<PointChain> out;
    // Supplies the budget when the caller passes none; it has to live until the walk returns,
    // because the walk holds a reference to it.
    host::db::WalkExpansion command;
    addEntityChains(entity, out, 0, expansion ? *expansion : command.budget());
    return out;
}

// Takes opposite corners in any order: (5,1) and (2,4) give 2, 1, 5, 4.
Box2 boxOf(const Point3d& a, const Point3d& b)
{
    return Box2{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool segmentsIntersect2d(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d)
{
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    // A true crossing: each segment has its ends strictly on opposite sides of the other. Touching
    // and collinear cases have a zero among the four values and are settled below.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Compares bounds only, so it proves r lies on the segment just when the matching cross
    // product is zero.
    auto onSegment = [](const Point3d& p, const Point3d& q, const Point3d& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) &&
               std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
           (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

std::optional<Point3d> segmentIntersection2d(const Point3d& a, const Point3d& b, const Point3d& c,
                                             const Point3d& d, bool bounded)
{
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double denom = rx * sy - ry * sx;
    const double scale =
        std::max({std::hypot(rx, ry) * std::hypot(sx, sy), std::numeric_limits<double>::min()});
    // The denominator is the product of both lengths and the sine of the angle between them, so
    // scaling makes the limit one of angle, whatever the lengths. Parallel, overlapping and
    // zero-length segments give nothing.
    if (std::fabs(denom) <= 1e-12 * scale)
        return std::nullopt;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denom;
    const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / denom;
    // The slack is a share of the segment's length: on a segment 1000 units long it is 1e-6 units.
    constexpr double kEps = 1e-9;
    if (bounded && (t < -kEps || t > 1 + kEps || u < -kEps || u > 1 + kEps))
        return std::nullopt;
    // Z is taken along a-b and c-d's is ignored, so swapping the segments can change the height
    // returned.
    return Point3d(a.x + t * rx, a.y + t * ry, a.z + t * (b.z - a.z));
}

bool pointInPolygon2d(const Point3d& p, const std::vector<Point3d>& polygon)
{
    bool inside = false;
    const size_t n = polygon.size();
    // For an empty polygon n - 1 wraps, but the loop doesn't run and the point counts as outside.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point3d& a = polygon[i];
        const Point3d& b = polygon[j];
        // Counts edges to the right of p; an odd count is inside. The first test takes one end of
        // an edge and not the other, so a shared vertex isn't counted twice, and it rules out
        // level edges before the division. On a square from 0 to 10, (0,5) is inside but (10,5) is
        // not.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

double distanceToSegment2d(const Point3d& p, const Point3d& a, const Point3d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 == 0.0 ? 0.0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    // Keeps the nearest point on the segment: for p (5,3) and a segment from (0,0) to (2,0), t is
    // 2.5, becomes 1, and the distance is measured to (2,0).
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Checking the points is enough because a box is convex. An entity without chains is not inside.
bool chainsInsideBox(const std::vector<PointChain>& chains, const Box2& box)
{
    if (chains.empty())
        return false;
    for (const PointChain& c : chains)
        for (const Point3d& p : c)
            if (!box.contains(p))
                return false;
    return true;
}

bool chainsCrossBox(const std::vector<PointChain>& chains, const Box2& box)
{
    // A window of both corners at one point takes what runs through that point; its outline
    // has no sides for a segment to cross.
    if (box.maxX <= box.minX && box.maxY <= box.minY)
        return chainsDistance2d(chains, Point3d(box.minX, box.minY, 0)) <=
               host::geom::Tol::global().equalPoint();
    const std::vector<Point3d> outline = {
        Point3d(box.minX, box.minY, 0), Point3d(box.maxX, box.minY, 0),
        Point3d(box.maxX, box.maxY, 0), Point3d(box.minX, box.maxY, 0)};
    // The ends catch segments within the box, the outline those that pass right through it.
    return anySegment(chains, [&](const Point3d& a, const Point3d& b) {
        return box.contains(a) || box.contains(b) || segmentCrossesPolygon(a, b, outline, true);
    });
}

// Takes what lies inside as well as what crosses. A closed curve that merely surrounds the polygon
// is not taken, as no segment of it meets the polygon.
bool chainsCrossPolygon(const std::vector<PointChain>& chains, const std::vector<Point3d>& polygon)
{
    return anySegment(chains, [&](const Point3d& a, const Point3d& b) {
        return pointInPolygon2d(a, polygon) || pointInPolygon2d(b, polygon) ||
               segmentCrossesPolygon(a, b, polygon, true);
    });
}

bool chainsInsidePolygon(const std::vector<PointChain>& chains, const std::vector<Point3d>& polygon)
{
    if (chains.empty())
        return false;
    // The edge test matters for a concave polygon: a segment between the two arms of a U has both
    // ends inside but leaves it midway. Touching an edge counts as crossing.
    return !anySegment(chains, [&](const Point3d& a, const Point3d& b) {
        return !pointInPolygon2d(a, polygon) || !pointInPolygon2d(b, polygon) ||
               segmentCrossesPolygon(a, b, polygon, true);
    });
}

// The fence is open, so nothing is tested between its last and first points.
bool chainsCrossFence(const std::vector<PointChain>& chains, const std::vector<Point3d>& fence)
{
    return anySegment(chains, [&](const Point3d& a, const Point3d& b) {
        return segmentCrossesPolygon(a, b, fence, false);
    });
}

double chainsDistance2d(const std::vector<PointChain>& chains, const Point3d& p)
{
    double best = std::numeric_limits<double>::infinity();
    // Returning false keeps anySegment going through all segments; its result isn't needed. With
    // no segments the distance stays infinite, which fails any finite tolerance.
    anySegment(chains, [&](const Point3d& a, const Point3d& b) {
        best = std::min(best, distanceToSegment2d(p, a, b));
        return false;
    });
    return best;
}

} // namespace host::editor
