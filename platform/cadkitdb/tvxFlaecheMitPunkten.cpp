// Areas with holes: measures, tests and cleaning here, the booleans on Boost.Geometry.
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"

#include "platform/host/geom/Length.h"
#include "platform/host/geom/Matrix3d.h"

#include <boost/geometry.hpp>
#include <boost/geometry/algorithms/point_on_surface.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/numeric/conversion/converter_policies.hpp>

#include <algorithm>
#include <cmath>

namespace {

namespace bg = boost::geometry;
using host::geom::Point3d;
using AreaBgPoint = bg::model::d2::point_xy<double>;
// Counter-clockwise outlines, closed rings: the forms every algorithm of the library takes.
using AreaBgPolygon = bg::model::polygon<AreaBgPoint, false, true>;
using AreaBgMulti = bg::model::multi_polygon<AreaBgPolygon>;
using AreaBgRing = AreaBgPolygon::ring_type;
using AreaBgLine = bg::model::linestring<AreaBgPoint>;

// Keeps an area as open point loops, outline first, and measures and tests it in plan. For areas,
// centroids and booleans the loops are copied into closed library polygons, and boolean results
// come back as new areas at one height. Calls that can throw run through guardedGeometry. This
// file-wide tolerance is read at the time of each call, so changing it also affects areas that
// already exist. Used as a length it is 0.001 at first; squared, it is the smallest surface that
// counts, 0.000001.
double g_areaTol = 0.001;

// Boost.Geometry scales coordinates to 64-bit integers for its exact intersection tests; the
// corners of an area typed some 1e18 units out lie beyond that range and make the scaling throw,
// as degenerate input makes the algorithms throw. Such an area cannot be checked or combined:
// the call answers `fallback`, which each caller chooses as the answer that refuses it.
template <class Call, class T> T guardedGeometry(Call call, T fallback)
{
    // Only these two kinds of exception become the fallback; others, such as running out of
    // memory, pass on to the caller.
    try {
        return call();
    } catch (const bg::exception&) {
        return fallback;
    } catch (const boost::numeric::bad_numeric_cast&) {
        return fallback;
    }
}

// Drops the heights and repeats the first point at the end, since the ring type is a closed one: a
// triangle gives four ring points. An empty loop gives an empty ring.
AreaBgRing areaRingOf(const tvxFlaecheMitPunkten::Loop& loop)
{
    AreaBgRing ring;
    for (const Point3d& p : loop)
        ring.emplace_back(p.x, p.y);
    if (!loop.empty())
        ring.emplace_back(loop.front().x, loop.front().y);
    return ring;
}

AreaBgPolygon areaPolygonOf(const tvxFlaecheMitPunkten& area, bool withHoles)
{
    AreaBgPolygon poly;
    const auto& loops = area.loops();
    if (loops.empty())
        return poly;
    poly.outer() = areaRingOf(loops[0]);
    if (withHoles)
        for (std::size_t i = 1; i < loops.size(); ++i)
            poly.inners().push_back(areaRingOf(loops[i]));
    // Loops keep the direction they were given in, so the copy is turned here: outline
    // counter-clockwise, holes clockwise. Without this, a clockwise outline would count as
    // negative surface in the library.
    bg::correct(poly);
    return poly;
}

tvxFlaecheMitPunkten::Loop areaLoopOf(const AreaBgRing& ring, double z)
{
    tvxFlaecheMitPunkten::Loop loop;
    for (const AreaBgPoint& p : ring)
        loop.emplace_back(p.x(), p.y(), z);
    // The reverse of areaRingOf. Exact comparison is enough because a closed ring ends with a copy
    // of its first point.
    if (loop.size() > 1 && loop.front().x == loop.back().x && loop.front().y == loop.back().y)
        loop.pop_back();
    return loop;
}

tvxFlaecheMitPunkten areaFromPolygon(const AreaBgPolygon& poly, double z)
{
    tvxFlaecheMitPunkten area(areaLoopOf(poly.outer(), z));
    for (const AreaBgRing& inner : poly.inners())
        area.addLoch(areaLoopOf(inner, z));
    return area;
}

double planDistance(const Point3d& a, const Point3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance of p from the line through a and b in plan, and where its foot lies (0 at a, 1 at b).
double lineDistanceInPlan(const Point3d& p, const Point3d& a, const Point3d& b, double& param)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (!std::isnormal(len2)) {
        // The square of the length overflows (or loses its digits): along the unit direction.
        const double len = host::geom::lengthOf(dx, dy);
        // The ends coincide or their distance is not finite, so there is no direction to measure
        // along; the distance to a stands in.
        if (len == 0.0 || !std::isfinite(len)) {
            param = 0.0;
            return planDistance(p, a);
        }
        const double ux = dx / len, uy = dy / len;
        // The product with the unit direction is a length along the line; dividing by len turns it
        // into the same 0 to 1 scale as below.
        param = ((p.x - a.x) * ux + (p.y - a.y) * uy) / len;
        return std::abs((p.x - a.x) * uy - (p.y - a.y) * ux);
    }
    // For a (0,0), b (10,0) and p (4,3), len2 is 100, the foot lies at 40 / 100 = 0.4 and the
    // distance is 30 / 10 = 3.
    param = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::sqrt(len2);
}

// A foot beyond an end makes that end the nearest point. For a (0,0), b (10,0) and p (13,4) the
// foot is at 1.3: the line is 4 away, but the segment is 5 away.
double segmentDistanceInPlan(const Point3d& p, const Point3d& a, const Point3d& b)
{
    double t = 0.0;
    const double d = lineDistanceInPlan(p, a, b, t);
    if (t < 0.0)
        return planDistance(p, a);
    if (t > 1.0)
        return planDistance(p, b);
    return d;
}

// One pass over a loop; `spikes` also drops points where the way turns back on itself.
bool cleanAreaLoop(tvxFlaecheMitPunkten::Loop& loop, double tol, bool spikes)
{
    bool changed = false;
    bool again = true;
    // Each drop gives the neighbours new neighbours, so the pass starts again from the first
    // point. It ends because every repeat has one point fewer.
    while (again && loop.size() >= 2) {
        again = false;
        const std::size_t n = loop.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The indices wrap round, so point 0 has the last point before it and a closing copy
            // is found like any other repeat.
            const Point3d& prev = loop[(i + n - 1) % n];
            const Point3d& cur = loop[i];
            const Point3d& next = loop[(i + 1) % n];
            bool drop = planDistance(cur, prev) <= tol;
            // The tip of a spike whose two sides run along each other.
            if (!drop && spikes && n >= 3 && planDistance(prev, next) <= tol)
                drop = true;
            if (!drop && n >= 3) {
                double t = 0.0;
                const double d = lineDistanceInPlan(cur, prev, next, t);
                // Without `spikes`, a point goes only when its foot lies between its neighbours.
                // With prev (0,0), cur (12,0) and next (10,0), t is 1.2: the point stays in the
                // plain cleaning and goes when spikes are dropped too.
                drop = d <= tol && (spikes || (t >= 0.0 && t <= 1.0));
            }
            if (drop) {
                // Erasing invalidates prev, cur and next, so the inner loop has to be left at
                // once.
                loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
                changed = again = true;
                break;
            }
        }
    }
    return changed;
}

} // namespace

// An empty outline is stored as well, making numLoops() 1. Code that uses the outline must
// therefore check the size of m_loops[0], not just that m_loops has an entry.
void tvxFlaecheMitPunkten::setKontur(const Loop& kontur)
{
    m_loops.clear();
    Loop outline = kontur;
    if (outline.size() > 1 && outline.front().isEqualTo(outline.back()))
        outline.pop_back();
    m_loops.push_back(std::move(outline));
}

void tvxFlaecheMitPunkten::addLoch(const Loop& loch)
{
    // Loop 0 is by definition the outline; a hole added first would take its place.
    if (m_loops.empty())
        return;
    Loop hole = loch;
    if (hole.size() > 1 && hole.front().isEqualTo(hole.back()))
        hole.pop_back();
    m_loops.push_back(std::move(hole));
}

void tvxFlaecheMitPunkten::getKonturPoints(Loop& points, bool closed, int loop) const
{
    points.clear();
    const int index = loop < 0 ? 0 : loop;
    if (index >= numLoops())
        return;
    points = m_loops[static_cast<std::size_t>(index)];
    if (closed && !points.empty())
        points.push_back(points.front());
}

Point3d tvxFlaecheMitPunkten::getKonturPoint(int loop, int index) const
{
    if (loop < 0 || loop >= numLoops())
        return {};
    const Loop& l = m_loops[static_cast<std::size_t>(loop)];
    if (index < 0 || index >= static_cast<int>(l.size()))
        return {};
    return l[static_cast<std::size_t>(index)];
}

double tvxFlaecheMitPunkten::getArea(bool net) const
{
    if (m_loops.empty() || m_loops[0].size() < 3)
        return 0.0;
    // The library's area is signed by direction and these rings are not turned, hence the absolute
    // values. A 10 by 10 outline with a 2 by 3 hole gives 94 net and 100 otherwise.
    double area = std::abs(bg::area(areaRingOf(m_loops[0])));
    if (net)
        for (std::size_t i = 1; i < m_loops.size(); ++i)
            if (m_loops[i].size() >= 3)
                area -= std::abs(bg::area(areaRingOf(m_loops[i])));
    // Holes are subtracted in full wherever they lie, so an area that is not valid could otherwise
    // go below zero.
    return std::max(area, 0.0);
}

Point3d tvxFlaecheMitPunkten::getCenterPoint(bool net) const
{
    if (m_loops.empty() || m_loops[0].empty())
        return {};
    // Next to no surface gives no meaningful centre, so such an area is answered before the
    // library is asked.
    if (getArea(net) <= g_areaTol * g_areaTol)
        return m_loops[0].front();
    AreaBgPoint c(0.0, 0.0);
    const bool found = guardedGeometry(
        [&] {
            bg::centroid(areaPolygonOf(*this, net), c);
            return true;
        },
        false);
    if (!found)
        return m_loops[0].front();
    return {c.x(), c.y(), elevation()};
}

bool tvxFlaecheMitPunkten::getPointInFlaeche(Point3d& point) const
{
    if (getArea(true) <= g_areaTol * g_areaTol)
        return false;
    AreaBgPoint p(0.0, 0.0);
    const bool found = guardedGeometry(
        [&] {
            // The holes go into the polygon, so the point found does not fall into one of them.
            // `point` is written only on success.
            p = bg::return_point_on_surface(areaPolygonOf(*this, true));
            return true;
        },
        false);
    if (!found)
        return false;
    point = Point3d(p.x(), p.y(), elevation());
    return true;
}

bool tvxFlaecheMitPunkten::isPointInside(const Point3d& p, bool edgeCounts, bool ignoreHoles,
                                         bool planOnly) const
{
    if (m_loops.empty() || m_loops[0].size() < 3)
        return false;
    if (!planOnly && std::abs(p.z - elevation()) > g_areaTol)
        return false;
    const std::size_t loopCount = ignoreHoles ? 1 : m_loops.size();
    for (std::size_t l = 0; l < loopCount; ++l) {
        // Edges are asked before the inside test, because the tolerance reaches to both sides of
        // them. At 0.001, a point 0.0005 outside the outline is decided by edgeCounts alone. Hole
        // edges count as edges too unless holes are ignored.
        const Loop& loop = m_loops[l];
        for (std::size_t i = 0; i < loop.size(); ++i)
            if (segmentDistanceInPlan(p, loop[i], loop[(i + 1) % loop.size()]) <= g_areaTol)
                return edgeCounts;
    }
    return guardedGeometry(
        [&] { return bg::within(AreaBgPoint(p.x, p.y), areaPolygonOf(*this, !ignoreHoles)); },
        false);
}

bool tvxFlaecheMitPunkten::isValid() const
{
    if (m_loops.empty() || m_loops[0].size() < 3)
        return false;
    if (getArea(false) <= g_areaTol * g_areaTol)
        return false;
    for (const Loop& loop : m_loops)
        if (loop.size() < 3)
            return false;
    // The check runs on the turned copy, so an area is not refused for the direction of its loops.
    return guardedGeometry([&] { return bg::is_valid(areaPolygonOf(*this, true)); }, false);
}

bool tvxFlaecheMitPunkten::cleanObsoleteKonturPoints(double tol)
{
    bool changed = false;
    // The call stands left of the ||, so every loop is cleaned; the other way round, cleaning
    // would stop after the first loop that changed.
    for (Loop& loop : m_loops)
        changed = cleanAreaLoop(loop, tol, false) || changed;
    return changed;
}

bool tvxFlaecheMitPunkten::cleanObsoleteKonturKanten(double tol)
{
    bool changed = false;
    for (Loop& loop : m_loops)
        changed = cleanAreaLoop(loop, tol, true) || changed;
    // This must come before the short loops are erased. Otherwise a lost outline would be removed
    // alone and the first hole would move up into slot 0 as the outline.
    if (!m_loops.empty() && m_loops[0].size() < 3) {
        m_loops.clear();
        return true;
    }
    const auto before = m_loops.size();
    std::erase_if(m_loops, [](const Loop& loop) { return loop.size() < 3; });
    return changed || m_loops.size() != before;
}

int tvxFlaecheMitPunkten::getClosestKonturSegTo(const Point3d& p, double* distance) const
{
    if (m_loops.empty() || m_loops[0].size() < 2)
        return -1;
    const Loop& loop = m_loops[0];
    int best = -1;
    double bestDistance = 0.0;
    // The last edge runs from the last point back to point 0 and has the index size - 1. On a tie
    // the lower index stays, since only a smaller distance replaces it.
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const double d = segmentDistanceInPlan(p, loop[i], loop[(i + 1) % loop.size()]);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    if (distance)
        *distance = bestDistance;
    return best;
}

double tvxFlaecheMitPunkten::elevation() const
{
    return m_loops.empty() || m_loops[0].empty() ? 0.0 : m_loops[0].front().z;
}

host::geom::Plane tvxFlaecheMitPunkten::getPlane() const
{
    return host::geom::Plane(Point3d(0.0, 0.0, elevation()), host::geom::Vector3d(0.0, 0.0, 1.0));
}

// Holes are left out, as they lie inside the outline of a valid area and cannot widen the box.
host::geom::Extents3d tvxFlaecheMitPunkten::extents() const
{
    host::geom::Extents3d ext;
    if (!m_loops.empty())
        for (const Point3d& p : m_loops[0])
            ext.addPoint(p);
    return ext;
}

void tvxFlaecheMitPunkten::transformBy(const host::geom::Matrix3d& m)
{
    for (Loop& loop : m_loops)
        for (Point3d& p : loop)
            p.transformBy(m);
}

bool tvxFlaecheMitPunkten::unite(const tvxFlaecheMitPunkten& other, bool keepHoles)
{
    // A cheap refusal of areas that lie apart. Passing it is not enough, as the union must also
    // come out as exactly one piece. The work is done on `pieces`, so this area stays as it was
    // until the final move.
    if (!isAdjacentTo(other, g_areaTol))
        return false;
    std::vector<tvxFlaecheMitPunkten> pieces;
    if (tvxFlaechenUtil::booleanOper(*this, other, tvxFlaechenUtil::kUnion, pieces) != 1)
        return false;
    if (!keepHoles && pieces[0].hasLoecher())
        pieces[0].m_loops.resize(1);
    *this = std::move(pieces[0]);
    return true;
}

bool tvxFlaecheMitPunkten::substract(const tvxFlaecheMitPunkten& other, const Point3d& refPoint)
{
    std::vector<tvxFlaecheMitPunkten> pieces;
    if (tvxFlaechenUtil::booleanOper(*this, other, tvxFlaechenUtil::kDifference, pieces) == 0)
        return false;
    // Tested in plan with edges counting as inside, so a reference point on a border still selects
    // a piece; the first match wins.
    auto kept = std::find_if(pieces.begin(), pieces.end(), [&](const tvxFlaecheMitPunkten& a) {
        return a.isPointInside(refPoint, true, false, true);
    });
    // The list is not empty here, since a count of 0 has already returned, so max_element yields a
    // real piece.
    if (kept == pieces.end())
        kept = std::max_element(pieces.begin(), pieces.end(),
                                [](const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b) {
                                    return a.getArea(true) < b.getArea(true);
                                });
    *this = std::move(*kept);
    return true;
}

// Compares the filled outlines without holes, so an area lying in a hole of the other has distance
// 0 and counts as adjacent.
bool tvxFlaecheMitPunkten::isAdjacentTo(const tvxFlaecheMitPunkten& other, double tol) const
{
    if (m_loops.empty() || other.m_loops.empty())
        return false;
    return guardedGeometry(
        [&] {
            return bg::distance(areaPolygonOf(*this, false), areaPolygonOf(other, false)) <= tol;
        },
        false);
}

int tvxFlaechenUtil::booleanOper(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b,
                                 int oper, std::vector<tvxFlaecheMitPunkten>& out)
{
    out.clear();
    // `out` has been emptied by now, so a caller finds no old pieces when the operands are
    // refused.
    if (!a.isValid() || !b.isValid() || oper < kUnion || oper > kDifference)
        return 0;
    const AreaBgPolygon pa = areaPolygonOf(a, true);
    const AreaBgPolygon pb = areaPolygonOf(b, true);
    AreaBgMulti result;
    const bool combined = guardedGeometry(
        [&] {
            if (oper == kUnion)
                bg::union_(pa, pb, result);
            else if (oper == kIntersection)
                bg::intersection(pa, pb, result);
            else
                bg::difference(pa, pb, result);
            return true;
        },
        false);
    // A failed operation gives the same 0 as an empty result; callers cannot tell the two apart.
    if (!combined)
        return 0;
    const double z = a.elevation();
    const double minArea = g_areaTol * g_areaTol;
    for (const AreaBgPolygon& poly : result) {
        tvxFlaecheMitPunkten piece = areaFromPolygon(poly, z);
        // Cleaning can collapse a thin piece until no loop is left, which is why numLoops() is
        // asked before the area is compared.
        piece.cleanObsoleteKonturKanten(g_areaTol);
        if (piece.numLoops() > 0 && piece.getArea(true) > minArea)
            out.push_back(std::move(piece));
    }
    return static_cast<int>(out.size());
}

double tvxFlaechenUtil::getTol()
{
    return g_areaTol;
}

void tvxFlaechenUtil::setTol(double tol)
{
    // Zero, negative, infinite and NaN values are ignored and the previous tolerance stays, so the
    // tests can rely on a positive number.
    if (std::isfinite(tol) && tol > 0.0)
        g_areaTol = tol;
}
