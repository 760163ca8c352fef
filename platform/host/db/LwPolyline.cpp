// Lightweight polyline: vertices, segments as lines or bulge arcs, and the curve operations.
#include "platform/host/db/LwPolyline.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/geom/LineSeg3d.h"

#include <algorithm>
#include <cmath>

namespace host::db {

using internal::kTwoPi;

namespace {

constexpr double kStraight = 1e-12; // bulges below this are straight segments

geom::Point2d arcPoint(const internal::BulgeArc& arc, double angle)
{
    return {arc.center.x + arc.radius * std::cos(angle),
            arc.center.y + arc.radius * std::sin(angle)};
}

} // namespace

// An index past the end appends instead of failing: with 3 vertices, index 9 inserts at 3. The
// setters that take an index refuse one like that.
void LwPolyline::addVertexAt(unsigned index, const geom::Point2d& point, double bulge,
                             double startWidth, double endWidth)
{
    assertWriteEnabled();
    index = std::min<unsigned>(index, numVerts());
    m_vertices.insert(m_vertices.begin() + index, LwVertex{point, bulge, startWidth, endWidth});
}

void LwPolyline::appendVertex(const LwVertex& vertex)
{
    assertWriteEnabled();
    m_vertices.push_back(vertex);
}

void LwPolyline::setVertices(std::vector<LwVertex> vertices)
{
    assertWriteEnabled();
    m_vertices = std::move(vertices);
}

// The index is checked before anything is written, so a refused call changes nothing. Later
// vertices move down by one, and curve parameters taken earlier shift with them.
tvx::Status LwPolyline::removeVertexAt(unsigned index)
{
    if (index >= numVerts())
        return dbError(ErrorStatus::InvalidIndex, "no vertex " + std::to_string(index));
    assertWriteEnabled();
    m_vertices.erase(m_vertices.begin() + index);
    return tvx::success();
}

tvx::Status LwPolyline::setPointAt(unsigned index, const geom::Point2d& point)
{
    if (index >= numVerts())
        return dbError(ErrorStatus::InvalidIndex, "no vertex " + std::to_string(index));
    assertWriteEnabled();
    m_vertices[index].point = point;
    return tvx::success();
}

// The bulge shapes the segment that leaves this vertex. On the last vertex of an open polyline it
// is stored but shapes nothing until the polyline is closed or another vertex follows.
tvx::Status LwPolyline::setBulgeAt(unsigned index, double bulge)
{
    if (index >= numVerts())
        return dbError(ErrorStatus::InvalidIndex, "no vertex " + std::to_string(index));
    assertWriteEnabled();
    m_vertices[index].bulge = bulge;
    return tvx::success();
}

tvx::Status LwPolyline::setWidthsAt(unsigned index, double startWidth, double endWidth)
{
    if (index >= numVerts())
        return dbError(ErrorStatus::InvalidIndex, "no vertex " + std::to_string(index));
    if (startWidth < 0.0 || endWidth < 0.0)
        return dbError(ErrorStatus::InvalidInput, "widths cannot be negative");
    assertWriteEnabled();
    m_vertices[index].startWidth = startWidth;
    m_vertices[index].endWidth = endWidth;
    return tvx::success();
}

// Lifts a plane point to the elevation before turning it into world axes; toPlane goes the other
// way and drops the height.
geom::Point3d LwPolyline::toWorld(const geom::Point2d& p) const
{
    return geom::Point3d(p.x, p.y, m_elevation)
        .transformedBy(geom::Matrix3d::planeToWorld(m_normal));
}

geom::Point2d LwPolyline::toPlane(const geom::Point3d& p) const
{
    return p.transformedBy(geom::Matrix3d::worldToPlane(m_normal)).convert2d();
}

// Throws std::out_of_range for a bad index, through at(), where the setters return an error
// status.
geom::Point3d LwPolyline::getPoint3dAt(unsigned index) const
{
    return toWorld(m_vertices.at(index).point);
}

// Worked out from the vertices at each call, so a later setWidthsAt shows up here. The stored
// m_constantWidth answers only while there are no vertices. Widths are compared exactly, without a
// tolerance.
double LwPolyline::constantWidth() const
{
    if (m_vertices.empty())
        return m_constantWidth;
    double w = m_vertices.front().startWidth;
    for (unsigned i = 0; i < numVerts(); ++i) {
        const LwVertex& v = m_vertices[i];
        // No segment leaves the last vertex of an open polyline, so its end width is left out of
        // the comparison.
        bool lastOpen = !m_closed && i + 1 == numVerts();
        if (v.startWidth != w || (!lastOpen && v.endWidth != w))
            return -1.0;
    }
    return w;
}

// Writes the width into each present vertex as well as the stored value. Vertices added afterwards
// bring their own widths and do not take this one over.
tvx::Status LwPolyline::setConstantWidth(double width)
{
    if (width < 0.0)
        return dbError(ErrorStatus::InvalidInput, "widths cannot be negative");
    assertWriteEnabled();
    m_constantWidth = width;
    for (LwVertex& v : m_vertices)
        v.startWidth = v.endWidth = width;
    return tvx::success();
}

bool LwPolyline::hasWidth() const
{
    return std::any_of(m_vertices.begin(), m_vertices.end(),
                       [](const LwVertex& v) { return v.startWidth != 0.0 || v.endWidth != 0.0; });
}

// A closed polyline has one more segment, from the last vertex back to the first: 4 vertices make
// 4 segments closed and 3 open. Callers reach the far end of segment i with (i + 1) % numVerts().
unsigned LwPolyline::segmentCount() const
{
    unsigned n = numVerts();
    if (n < 2)
        return 0;
    return m_closed ? n : n - 1;
}

tvx::Status LwPolyline::subTransformBy(const geom::Matrix3d& m)
{
    bool uniform = m.isUniScaledOrtho();
    bool bulged = std::any_of(m_vertices.begin(), m_vertices.end(),
                              [](const LwVertex& v) { return std::fabs(v.bulge) > kStraight; });
    // A stretched arc is no longer circular and a stretched width would depend on direction, and a
    // vertex can hold neither. Straight segments without width may be stretched, since only their
    // end points matter.
    if (!uniform && (bulged || hasWidth()))
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "arcs and widths cannot be scaled non-uniformly");
    geom::Vector3d normal = internal::transformNormal(m, m_normal);
    if (normal.isZeroLength())
        return dbError(ErrorStatus::InvalidInput, "the transformation flattens the polyline");
    // World points are taken while m_normal and m_elevation still describe the old plane. Reading
    // them after the normal is replaced would place the vertices wrongly.
    std::vector<geom::Point3d> world;
    for (unsigned i = 0; i < numVerts(); ++i)
        world.push_back(getPoint3dAt(i).transformedBy(m));
    assertWriteEnabled();
    double scale = uniform ? internal::uniformScale(m) : 1.0;
    bool mirrored = internal::mirrors(m);
    m_normal = normal;
    geom::Matrix3d toPlane = geom::Matrix3d::worldToPlane(m_normal);
    for (unsigned i = 0; i < numVerts(); ++i) {
        geom::Point3d p = world[i].transformedBy(toPlane);
        m_vertices[i].point = p.convert2d();
        // The vertices share one plane, so the first one's height along the new normal serves as
        // elevation for them all.
        if (i == 0)
            m_elevation = p.z;
        // Mirroring reverses the sense in which an arc turns, and the sign of the bulge holds that
        // sense.
        if (mirrored)
            m_vertices[i].bulge = -m_vertices[i].bulge;
        m_vertices[i].startWidth *= scale;
        m_vertices[i].endWidth *= scale;
    }
    m_constantWidth *= scale;
    m_thickness *= scale;
    return tvx::success();
}

tvx::Result<geom::Extents3d> LwPolyline::getGeomExtents() const
{
    if (m_vertices.empty())
        return dbError(ErrorStatus::NullExtents, "polyline without vertices");
    geom::Extents3d e;
    // The vertices alone bound the straight segments; a bulged one can reach beyond its end points
    // and is added from its arc below.
    for (unsigned i = 0; i < numVerts(); ++i)
        e.addPoint(getPoint3dAt(i));
    geom::Matrix3d toWorld = geom::Matrix3d::planeToWorld(m_normal);
    for (unsigned i = 0; i < segmentCount(); ++i) {
        double b = m_vertices[i].bulge;
        if (std::fabs(b) <= kStraight)
            continue;
        internal::BulgeArc arc =
            internal::bulgeArc(m_vertices[i].point, m_vertices[(i + 1) % numVerts()].point, b);
        geom::Point3d c =
            geom::Point3d(arc.center.x, arc.center.y, m_elevation).transformedBy(toWorld);
        // The plane's axes scaled to the radius and turned into world directions; with the centre
        // they describe the arc's circle in space.
        geom::Vector3d u = geom::Vector3d(arc.radius, 0, 0).transformedBy(toWorld);
        geom::Vector3d v = geom::Vector3d(0, arc.radius, 0).transformedBy(toWorld);
        // The range has to rise, so a clockwise arc is taken from its far end: start 0 with sweep
        // -pi/2 becomes -pi/2 to 0.
        double t0 = arc.sweep > 0 ? arc.startAngle : arc.startAngle + arc.sweep;
        internal::addArcExtents(e, c, u, v, t0, t0 + std::fabs(arc.sweep));
    }
    return e;
}

tvx::Result<EntityList> LwPolyline::explode() const
{
    if (segmentCount() == 0)
        return dbError(ErrorStatus::NotApplicable, "a polyline needs two vertices to explode");
    EntityList out;
    for (unsigned i = 0; i < segmentCount(); ++i) {
        const LwVertex& a = m_vertices[i];
        // The modulo leads the closing segment back to vertex 0; in an open polyline i + 1 stays
        // within the vertices.
        const LwVertex& b = m_vertices[(i + 1) % numVerts()];
        std::unique_ptr<Entity> piece;
        if (std::fabs(a.bulge) <= kStraight) {
            auto line = std::make_unique<Line>(toWorld(a.point), toWorld(b.point));
            line->setNormal(m_normal);
            line->setThickness(m_thickness);
            piece = std::move(line);
        } else {
            internal::BulgeArc ba = internal::bulgeArc(a.point, b.point, a.bulge);
            // Arcs run counter-clockwise about the normal: a clockwise segment runs from b to a.
            double start = ba.sweep > 0 ? ba.startAngle : ba.startAngle + ba.sweep;
            double end = start + std::fabs(ba.sweep);
            geom::Point3d c = toWorld(ba.center);
            auto arc =
                std::make_unique<Arc>(c, m_normal, ba.radius, internal::normalizeAngle(start),
                                      internal::normalizeAngle(end));
            arc->setThickness(m_thickness);
            piece = std::move(arc);
        }
        // Each piece takes over the general entity properties; geometry, normal and thickness were
        // set above.
        piece->setPropertiesFrom(*this);
        out.push_back(std::move(piece));
    }
    return out;
}

double LwPolyline::endParam() const
{
    return static_cast<double>(segmentCount());
}

// The whole part of the parameter picks the segment and the fraction the place on it, so 2.25 lies
// a quarter of the way from vertex 2 to the next. On an arc the fraction applies to the sweep,
// which is also a fraction of its length.
tvx::Result<geom::Point3d> LwPolyline::getPointAtParam(double param) const
{
    constexpr double kEps = 1e-9;
    unsigned segs = segmentCount();
    // Written so a parameter that is no number is refused too: it would pick no segment.
    if (m_vertices.empty() || !(param >= -kEps && param <= segs + kEps))
        return dbError(ErrorStatus::InvalidInput, "parameter outside the polyline");
    // A single vertex has no segment to interpolate, so the parameter 0 stands for that vertex.
    if (segs == 0)
        return getPoint3dAt(0);
    // Takes back the slack allowed above, so a parameter such as -1e-10 does not reach the
    // conversion to unsigned as a negative number.
    param = std::clamp(param, 0.0, static_cast<double>(segs));
    // The end parameter belongs to the last segment: with 3 segments, 3.0 gives i = 2 and f = 1,
    // not a segment 3 that does not exist.
    unsigned i = std::min(static_cast<unsigned>(param), segs - 1);
    double f = param - i;
    const LwVertex& a = m_vertices[i];
    const LwVertex& b = m_vertices[(i + 1) % numVerts()];
    if (std::fabs(a.bulge) <= kStraight)
        return toWorld(a.point + (b.point - a.point) * f);
    internal::BulgeArc arc = internal::bulgeArc(a.point, b.point, a.bulge);
    return toWorld(arcPoint(arc, arc.startAngle + arc.sweep * f));
}

namespace {

// Nearest point of one segment (in plane coordinates) and its fraction along it.
std::pair<geom::Point2d, double> nearestOnSegment(const LwVertex& a, const LwVertex& b,
                                                  const geom::Point2d& p)
{
    if (std::fabs(a.bulge) <= kStraight) {
        geom::LineSeg3d seg({a.point.x, a.point.y, 0}, {b.point.x, b.point.y, 0});
        // The clamp keeps the foot of the perpendicular on the segment; beyond either end the end
        // point is nearest.
        double f = std::clamp(seg.paramOf({p.x, p.y, 0}), 0.0, 1.0);
        return {a.point + (b.point - a.point) * f, f};
    }
    internal::BulgeArc arc = internal::bulgeArc(a.point, b.point, a.bulge);
    double angle = std::atan2(p.y - arc.center.y, p.x - arc.center.x);
    // Angle travelled from the start in the segment's own sense.
    double travelled = arc.sweep > 0 ? internal::normalizeAngle(angle - arc.startAngle)
                                     : internal::normalizeAngle(arc.startAngle - angle);
    double sweep = std::fabs(arc.sweep);
    // Within the sweep the nearest point lies on the ray from the centre through p. For start 0,
    // sweep -pi/2 and a point at -pi/4, the travelled angle is pi/4 and f is 0.5.
    if (travelled <= sweep) {
        double f = travelled / sweep;
        return {arcPoint(arc, arc.startAngle + arc.sweep * f), f};
    }
    // Outside the sweep the nearer end point wins, and a tie goes to the start.
    return p.distanceTo(a.point) <= p.distanceTo(b.point) ? std::pair{a.point, 0.0}
                                                          : std::pair{b.point, 1.0};
}

} // namespace

// Segments are tried in order and the first within tolerance decides. A closed polyline's start
// point therefore gives 0, not endParam(), and a point where the polyline crosses itself gives the
// lower parameter.
tvx::Result<double> LwPolyline::getParamAtPoint(const geom::Point3d& point) const
{
    if (m_vertices.empty())
        return dbError(ErrorStatus::InvalidInput, "polyline without vertices");
    geom::Point3d local = point.transformedBy(geom::Matrix3d::worldToPlane(m_normal));
    double tol = internal::onCurveTolerance(point);
    // The later distances are measured in the plane only, so a point above or below it has to be
    // refused here.
    if (std::fabs(local.z - m_elevation) > tol)
        return dbError(ErrorStatus::InvalidInput, "point is not in the polyline's plane");
    geom::Point2d p = local.convert2d();
    if (segmentCount() == 0 && p.distanceTo(m_vertices[0].point) <= tol)
        return 0.0;
    for (unsigned i = 0; i < segmentCount(); ++i) {
        auto [near, f] = nearestOnSegment(m_vertices[i], m_vertices[(i + 1) % numVerts()], p);
        if (near.distanceTo(p) <= tol)
            return i + f;
    }
    return dbError(ErrorStatus::InvalidInput, "point is not on the polyline");
}

// Works in plane coordinates, which projects the point along the normal first. Distances compared
// are therefore those within the plane. Without vertices the given point comes back, as there is
// no error to return; the extend flag has no effect.
geom::Point3d LwPolyline::getClosestPointTo(const geom::Point3d& point, bool) const
{
    if (m_vertices.empty())
        return point;
    geom::Point2d p = toPlane(point);
    geom::Point2d best = m_vertices[0].point;
    for (unsigned i = 0; i < segmentCount(); ++i) {
        geom::Point2d near =
            nearestOnSegment(m_vertices[i], m_vertices[(i + 1) % numVerts()], p).first;
        // The strict comparison keeps the earlier segment's point when two are equally near.
        if (near.distanceTo(p) < best.distanceTo(p))
            best = near;
    }
    return toWorld(best);
}

// Adds whole segments up to the parameter and a fraction of the one it falls in: with segments of
// length 4 and 2, parameter 1.5 gives 4 + 1 = 5. Parameters outside the range count as the nearer
// end.
double LwPolyline::getDistAtParam(double param) const
{
    double dist = 0.0;
    param = std::clamp(param, 0.0, endParam());
    for (unsigned i = 0; i < segmentCount() && i < param; ++i) {
        double f = std::min(1.0, param - i);
        const LwVertex& a = m_vertices[i];
        const LwVertex& b = m_vertices[(i + 1) % numVerts()];
        if (std::fabs(a.bulge) <= kStraight) {
            dist += a.point.distanceTo(b.point) * f;
        } else {
            internal::BulgeArc arc = internal::bulgeArc(a.point, b.point, a.bulge);
            dist += arc.radius * std::fabs(arc.sweep) * f;
        }
    }
    return dist;
}

// Cuts the parameter range into runs and builds one open polyline for each. An open polyline gives
// one piece more than it has cuts, a closed one as many as it has cuts; without cuts a closed one
// gives a single open piece from its start.
tvx::Result<EntityList> LwPolyline::getSplitCurves(const std::vector<double>& params) const
{
    if (segmentCount() == 0)
        return dbError(ErrorStatus::InvalidInput, "polyline without segments");
    double end = endParam();
    std::vector<double> cuts = innerParams(params, 0.0, end);
    // Runs of parameters [from, to]; a closed polyline's last run wraps through its start.
    std::vector<std::pair<double, double>> runs;
    if (m_closed && !cuts.empty()) {
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
            runs.emplace_back(cuts[i], cuts[i + 1]);
        // The wrapping run ends beyond endParam(): with 4 segments and cuts at 1.5 and 3, the runs
        // are 1.5 to 3 and 3 to 5.5. A single cut gives one run around the whole loop.
        runs.emplace_back(cuts.back(), cuts.front() + end);
    } else {
        double from = 0.0;
        cuts.push_back(end);
        for (double to : cuts) {
            runs.emplace_back(from, to);
            from = to;
        }
    }

    // Folds a wrapped parameter back into range, so 5.5 of 4 segments becomes 1.5. The result is
    // dereferenced unchecked, which relies on the runs staying within the curve.
    auto planePointAt = [&](double t) { return toPlane(*getPointAtParam(t > end ? t - end : t)); };
    EntityList out;
    for (auto [from, to] : runs) {
        // Starting from a clone keeps the normal and elevation that the plane points below refer
        // to; only the vertices and the closed flag are replaced.
        auto piece = std::unique_ptr<LwPolyline>(static_cast<LwPolyline*>(clone().release()));
        piece->m_vertices.clear();
        piece->m_closed = false;
        // Each segment the run touches contributes its part, with the bulge of that part.
        double t = from;
        while (t < to - 1e-12) {
            // The small addition makes a parameter a hair below a whole number start the next
            // segment, instead of leaving a sliver of the previous one.
            double segStart = std::floor(t + 1e-12);
            double segEnd = std::min(segStart + 1.0, to);
            unsigned i = static_cast<unsigned>(segStart) % segmentCount();
            const LwVertex& a = m_vertices[i];
            double f0 = t - segStart;
            double f1 = segEnd - segStart;
            // A bulge is the tangent of a quarter of the arc's angle, so the angle is divided and
            // not the bulge. Half of a semicircle with bulge 1 spans pi/2 and gets tan(pi/8),
            // about 0.414.
            double sweepPart = 4.0 * std::atan(a.bulge) * (f1 - f0);
            LwVertex v;
            v.point = planePointAt(t);
            v.bulge = std::fabs(a.bulge) <= kStraight ? 0.0 : std::tan(sweepPart / 4.0);
            // Widths taper linearly along the segment: from 2 to 4, the part between 0.25 and 0.5
            // starts at 2.5 and ends at 3.
            v.startWidth = a.startWidth + (a.endWidth - a.startWidth) * f0;
            v.endWidth = a.startWidth + (a.endWidth - a.startWidth) * f1;
            piece->m_vertices.push_back(v);
            t = segEnd;
        }
        // The loop stores only the start of each part, so the run's end point has to be added to
        // close off its last segment.
        LwVertex last;
        last.point = planePointAt(to);
        piece->m_vertices.push_back(last);
        out.push_back(std::move(piece));
    }
    return out;
}

} // namespace host::db
