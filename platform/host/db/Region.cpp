// Regions: closed loops of lines and arcs chained from curves, kept as text lines of their data.
#include "platform/host/db/Region.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/geom/Angle.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Matrix3d.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace host::db {

namespace {

constexpr double kPi = 3.14159265358979323846;
// First data line of our own loops; region data of other makers does not begin so.
constexpr const char* kMagic = "tvx-region 1";

struct Edge {
    geom::Point2d from;
    geom::Point2d to;
    double bulge = 0.0;
};

std::string formatNumber(double v)
{
    // 17 significant digits bring a double back unchanged when regionLoops() reads the line; sign,
    // digits, point and exponent take about 24 characters, well within the buffer.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Accepts a normal pointing straight up or straight down, so callers must still look at the sign
// of z to get the turning direction of arcs right. A zero vector is refused.
bool isFlat(const geom::Vector3d& normal)
{
    return std::fabs(normal.x) < 1e-9 && std::fabs(normal.y) < 1e-9 && normal.z != 0.0;
}

// The edges of one curve in world XY; nothing when it does not lie flat.
std::optional<std::vector<Edge>> edgesOf(const Curve& curve, double& z)
{
    if (const auto* arc = dynamic_cast<const Arc*>(&curve)) {
        if (!isFlat(arc->normal()))
            return std::nullopt;
        // The bulge is the tangent of a quarter of the sweep: a half circle sweeps pi and gives
        // tan(pi / 4) = 1. Seen from above, an arc whose normal points down runs clockwise, hence
        // the sign.
        const double sweep = geom::ccwSweep(arc->startAngle(), arc->endAngle());
        const geom::Point3d a = arc->startPoint();
        const geom::Point3d b = arc->endPoint();
        z = a.z;
        const double bulge = std::tan(sweep / 4) * (arc->normal().z > 0 ? 1.0 : -1.0);
        return std::vector<Edge>{{{a.x, a.y}, {b.x, b.y}, bulge}};
    }
    if (const auto* circle = dynamic_cast<const Circle*>(&curve)) {
        if (!isFlat(circle->normal()))
            return std::nullopt;
        const geom::Point3d c = circle->center();
        const double r = circle->radius();
        z = c.z;
        // A circle becomes two half circles, because one edge from a point to itself would have no
        // length and be dropped when chaining. Centre (0, 0) and radius 2 give (2, 0) to (-2, 0)
        // and back, each with bulge 1 or, with the normal down, -1.
        const double bulge = circle->normal().z > 0 ? 1.0 : -1.0;
        return std::vector<Edge>{{{c.x + r, c.y}, {c.x - r, c.y}, bulge},
                                 {{c.x - r, c.y}, {c.x + r, c.y}, bulge}};
    }
    if (const auto* pl = dynamic_cast<const LwPolyline*>(&curve)) {
        if (!isFlat(pl->normal()) || pl->numVerts() < 2)
            return std::nullopt;
        // Seen from below, an arc that turns one way in the polyline's plane turns the other.
        const double turn = pl->normal().z > 0 ? 1.0 : -1.0;
        std::vector<Edge> edges;
        const unsigned n = pl->numVerts();
        // A closed polyline has one more segment, from the last vertex to the first, which the
        // modulo below provides: with 4 vertices, i = 3 joins vertex 3 to vertex 0.
        const unsigned segments = pl->isClosed() ? n : n - 1;
        for (unsigned i = 0; i < segments; ++i) {
            const geom::Point3d a = pl->getPoint3dAt(i), b = pl->getPoint3dAt((i + 1) % n);
            z = a.z;
            edges.push_back({{a.x, a.y}, {b.x, b.y}, pl->getBulgeAt(i) * turn});
        }
        return edges;
    }
    if (const auto* line = dynamic_cast<const Line*>(&curve)) {
        if (std::fabs(line->start().z - line->end().z) > 1e-9)
            return std::nullopt;
        z = line->start().z;
        return std::vector<Edge>{
            {{line->start().x, line->start().y}, {line->end().x, line->end().y}, 0.0}};
    }
    return std::nullopt;
}

} // namespace

// Flattens the curves into edges, then starts a loop at the first unused edge and keeps adding an
// unused edge that touches the current end until the start is reached again. Each step uses up an
// edge or fails, so the search ends. Edges may come in any order and direction; where several fit,
// the earliest in the list is taken.
tvx::Result<std::vector<RegionLoop>> chainCurvesToLoops(const std::vector<const Curve*>& curves,
                                                        double tolerance, double* elevation)
{
    std::vector<Edge> edges;
    bool first = true;
    for (const Curve* curve : curves) {
        double z = 0.0;
        auto part = curve ? edgesOf(*curve, z) : std::nullopt;
        if (!part)
            return tvx::Error{
                1, "A boundary curve is no line, arc, circle or polyline in the XY plane."};
        if (first && elevation)
            *elevation = z;
        first = false;
        // Edges no longer than the tolerance are left out: both their ends would match the same
        // point. Every edge kept is longer, so the walk below runs at least once and a loop has
        // two or more edges.
        for (const Edge& e : *part)
            if (e.from.distanceTo(e.to) > tolerance)
                edges.push_back(e);
    }
    std::vector<RegionLoop> loops;
    std::vector<bool> used(edges.size(), false);
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (used[start])
            continue;
        used[start] = true;
        RegionLoop loop;
        loop.vertices.push_back(edges[start].from);
        loop.bulges.push_back(edges[start].bulge);
        // Each vertex is stored with the bulge of the edge leaving it, so the end point of the
        // last edge is not stored: it is the origin again, within the tolerance.
        const geom::Point2d origin = edges[start].from;
        geom::Point2d at = edges[start].to;
        while (at.distanceTo(origin) > tolerance) {
            bool found = false;
            for (std::size_t i = 0; i < edges.size() && !found; ++i) {
                if (used[i])
                    continue;
                // With edges (0,0)-(1,0), (1,1)-(1,0) and (1,1)-(0,0), the walk stands at (1,0)
                // after the first, takes the second backwards to (1,1) and the third forwards to
                // (0,0). The vertices are then (0,0), (1,0), (1,1).
                if (edges[i].from.distanceTo(at) <= tolerance) {
                    loop.vertices.push_back(edges[i].from);
                    loop.bulges.push_back(edges[i].bulge);
                    at = edges[i].to;
                    found = true;
                } else if (edges[i].to.distanceTo(at) <= tolerance) {
                    // Walked backwards, an arc turns the other way.
                    loop.vertices.push_back(edges[i].to);
                    loop.bulges.push_back(-edges[i].bulge);
                    at = edges[i].from;
                    found = true;
                }
                if (found)
                    used[i] = true;
            }
            if (!found)
                return tvx::Error{2, "The boundary curves do not close."};
        }
        loops.push_back(std::move(loop));
    }
    // Reached with an empty curve list, and also when every edge was too short to keep.
    if (loops.empty())
        return tvx::Error{3, "No boundary curves."};
    return loops;
}

Region::Region(std::vector<RegionLoop> loops, double elevation)
    : ProxyEntity("REGION", {}), m_loops(std::move(loops)), m_elevation(elevation)
{
    // The base starts with no groups. They are a second form of m_loops and m_elevation, so
    // whatever changes those two must call writeGroups() afterwards.
    writeGroups();
}

// Builds the whole text form anew. A circle of radius 2 about the origin at height 0 gives, after
// the mark, the lines "elevation 0", "loop 2", "v 2 0 1" and "v -2 0 1". regionLoops() parses
// exactly these words, so the two must change together.
void Region::writeGroups()
{
    RawGroups groups{{100, "AcDbModelerGeometry"}, {70, "1"}, {1, kMagic}};
    // GroupRef only views the temporary string; that is enough, as push_back() copies the bytes
    // before the statement ends.
    groups.push_back({1, "elevation " + formatNumber(m_elevation)});
    for (const RegionLoop& loop : m_loops) {
        groups.push_back({1, "loop " + std::to_string(loop.vertices.size())});
        for (std::size_t i = 0; i < loop.vertices.size(); ++i)
            groups.push_back({1, "v " + formatNumber(loop.vertices[i].x) + " " +
                                     formatNumber(loop.vertices[i].y) + " " +
                                     formatNumber(i < loop.bulges.size() ? loop.bulges[i] : 0.0)});
    }
    setGroups(std::move(groups));
}

tvx::Status Region::subTransformBy(const geom::Matrix3d& m)
{
    // The images of the three axes tell what the matrix does. X and Y must stay level and Z
    // upright, or the loops would leave their plane or slide with height; X and Y must also stay
    // equally long and at right angles, or arcs would no longer be circular. The check comes
    // before any change, so a refused matrix leaves the region as it was.
    const geom::Vector3d x = geom::Vector3d::kXAxis.transformedBy(m);
    const geom::Vector3d y = geom::Vector3d::kYAxis.transformedBy(m);
    const geom::Vector3d z = geom::Vector3d::kZAxis.transformedBy(m);
    const double sx = x.length(), sy = y.length();
    if (std::fabs(x.z) > 1e-9 || std::fabs(y.z) > 1e-9 || std::fabs(z.x) > 1e-9 ||
        std::fabs(z.y) > 1e-9 || std::fabs(sx - sy) > 1e-9 * std::max(1.0, sx) ||
        std::fabs(x.dotProduct(y)) > 1e-9 * std::max(1.0, sx * sy))
        return tvx::Error{1, "A region can only be moved, turned, mirrored and scaled alike."};
    // A negative determinant in the plane means a mirror: X to (-1, 0) and Y to (0, 1) gives -1.
    // Arcs then turn the other way, so the bulges change sign; moving, turning and scaling leave a
    // bulge alone, as it is a ratio.
    const bool mirrored = x.x * y.y - x.y * y.x < 0;
    assertWriteEnabled();
    for (RegionLoop& loop : m_loops) {
        for (geom::Point2d& v : loop.vertices) {
            const geom::Point3d p = geom::Point3d(v.x, v.y, m_elevation).transformedBy(m);
            v = {p.x, p.y};
        }
        if (mirrored)
            for (double& b : loop.bulges)
                b = -b;
    }
    // Must follow the loop, which needs the old height. Any point of the plane would do, since X
    // and Y add nothing to z.
    m_elevation = geom::Point3d(0, 0, m_elevation).transformedBy(m).z;
    writeGroups();
    return tvx::success();
}

tvx::Result<geom::Extents3d> Region::getGeomExtents() const
{
    geom::Extents3d e;
    for (const RegionLoop& loop : m_loops) {
        const std::size_t n = loop.vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const geom::Point2d a = loop.vertices[i], b = loop.vertices[(i + 1) % n];
            e.addPoint({a.x, a.y, m_elevation});
            const double bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
            if (bulge == 0.0)
                continue;
            // An arc edge can reach beyond its ends: add the circle's box, bounded loosely.
            const double chord = a.distanceTo(b);
            // Chord 4 and bulge 1 give sagitta 2 and radius (4 + 4) / 4 = 2. The centre lies at
            // most r from the chord's middle, so the whole arc lies within 2r of it; the box may
            // therefore be larger than the region.
            const double sagitta = std::fabs(bulge) * chord / 2;
            const double r = (chord * chord / 4 + sagitta * sagitta) / (2 * sagitta);
            const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
            e.addPoint({mx - 2 * r, my - 2 * r, m_elevation});
            e.addPoint({mx + 2 * r, my + 2 * r, m_elevation});
        }
    }
    if (m_loops.empty())
        return tvx::Error{312, "The region is empty."};
    return e;
}

tvx::Status Region::createFromCurves(const std::vector<const Curve*>& curves,
                                     std::vector<std::unique_ptr<Region>>& regions)
{
    double elevation = 0.0;
    // The loops are complete before the first region is appended, so a failure leaves the caller's
    // list unchanged. Regions already in the list are kept.
    auto loops = chainCurvesToLoops(curves, 1e-6, &elevation);
    if (!loops)
        return loops.error();
    for (RegionLoop& loop : *loops)
        regions.push_back(
            std::make_unique<Region>(std::vector<RegionLoop>{std::move(loop)}, elevation));
    return tvx::success();
}

std::optional<std::vector<RegionLoop>> regionLoops(const Entity& entity, double* elevation)
{
    if (const auto* region = dynamic_cast<const Region*>(&entity)) {
        if (elevation)
            *elevation = region->elevation();
        return region->loops();
    }
    const auto* proxy = dynamic_cast<const ProxyEntity*>(&entity);
    if (!proxy || proxy->originalDxfName() != "REGION")
        return std::nullopt;
    std::vector<std::string> lines;
    // Drops the 100 and 70 groups that writeGroups() puts first, so that the mark becomes the
    // first line.
    for (const GroupRef g : proxy->groups())
        if (g.code == 1 || g.code == 3)
            lines.emplace_back(g.text);
    if (lines.empty() || lines.front() != kMagic)
        return std::nullopt;
    std::vector<RegionLoop> loops;
    double z = 0.0;
    // Vertices the current loop still lacks: "loop 3" sets it to 3 and each "v" line takes one
    // off. A new loop may begin, and the data may end, only at 0.
    std::size_t pending = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::string word;
        in >> word;
        if (word == "elevation") {
            if (!(in >> z))
                return std::nullopt;
        } else if (word == "loop") {
            // The upper limit also catches a negative count, which the stream wraps to a huge
            // unsigned number.
            if (pending != 0 || !(in >> pending) || pending == 0 || pending > 100000)
                return std::nullopt;
            loops.emplace_back();
        } else if (word == "v") {
            double x = 0, y = 0, b = 0;
            if (pending == 0 || !(in >> x >> y >> b) || !std::isfinite(x) || !std::isfinite(y) ||
                !std::isfinite(b))
                return std::nullopt;
            loops.back().vertices.push_back({x, y});
            loops.back().bulges.push_back(b);
            --pending;
        } else {
            return std::nullopt;
        }
    }
    if (pending != 0 || loops.empty())
        return std::nullopt;
    // Given out only once all lines have passed, so a refusal leaves the caller's value alone.
    if (elevation)
        *elevation = z;
    return loops;
}

} // namespace host::db
