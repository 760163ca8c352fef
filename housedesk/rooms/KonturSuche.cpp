// The room-contour search: wall graph, walk round the picked point and the contour along the
// inner wall faces.
#include "housedesk/rooms/KonturSuche.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/rooms/CaptureGeometry.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace housedesk::rooms {

using host::db::ObjectId;
using host::geom::Line3d;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Tol;
using host::geom::Vector3d;

namespace {

// The signed angle from `from` to `to` about +Z, in (-pi, pi].
double ksSignedAngle(const Vector3d& from, const Vector3d& to)
{
    // Only x and y count. A turn to the left comes out positive: from (1, 0) to (0, 1) is atan2(1,
    // 0), +pi/2, and from (1, 0) to (0, -1) is -pi/2. If either vector has no length in plan, the
    // result is 0 or a multiple without meaning, so callers that may meet such vectors have to
    // test for them.
    return std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
}

// Two straight walls side by side: parallel, and neither lies across the other's body (a
// narrower wall in line with a wider one, their faces flush or not, does). Where one only
// touches the other's face or corner with its end, they are not joined: the walk round a room
// would turn from one into the other there and miss the corner the room has.
bool ksSideBySide(const tKsSegment& a, const tKsSegment& b, double widthA, double widthB,
                  double unit)
{
    // Heights are dropped before comparing, so two walls standing at different elevations are
    // judged by their plan alone.
    Vector3d da = a.line.endPoint() - a.line.startPoint();
    Vector3d db = b.line.endPoint() - b.line.startPoint();
    da.z = 0.0;
    db.z = 0.0;
    if (da.isZeroLength() || db.isZeroLength() ||
        !da.isParallelTo(db, Tol(Tol::global().equalPoint(), 0.0174524)))
        return false;
    // The point gets the height of the first wall's line, which makes the distance below a
    // distance in plan.
    const Point3d p(b.line.startPoint().x, b.line.startPoint().y, a.line.startPoint().z);
    const double apart = Line3d(a.line.startPoint(), da).distanceTo(p);
    // Half the difference of the widths is how far the centre lines lie apart when one pair of
    // faces is flush. With widths 240 and 115 and a unit of 1 the limit is 62.5 + 1 = 63.5: walls
    // flush on one side (62.5 apart) may still be joined, walls touching face to face (120 + 57.5
    // = 177.5 apart) count as side by side.
    return apart > std::abs(widthA - widthB) / 2.0 + unit;
}

Point3d ksAtZ(const Point3d& p, double z)
{
    return Point3d(p.x, p.y, z);
}

// The arc's angle at the point nearest to `p`, kept within the arc: a point beyond it counts at
// the nearer end.
double ksArcParam(const host::geom::CircArc3d& arc, const Point3d& p)
{
    // The comparison takes the angle as counted on from the arc's start. On an arc from 0 to pi/2
    // an angle of 2 is 0.43 past the end and 4.28 short of a full turn, so the end is returned; an
    // angle of 6 is 4.43 past the end but 0.28 short of the start, so the start is returned.
    const double t = arc.paramOf(p);
    if (t <= arc.endAng())
        return t;
    return t - arc.endAng() <= arc.startAng() + 2.0 * std::numbers::pi - t ? arc.endAng()
                                                                           : arc.startAng();
}

} // namespace

// The drawing unit read here scales every length limit of the search. A value that is not finite
// or not above zero would make those limits useless, so 1 stands in for it.
CKonturSuche::CKonturSuche(const std::vector<tKantenPaar>& elements) : m_elements(elements)
{
    m_segments.reserve(std::max<std::size_t>(20, 2 * elements.size()));
    m_wallMap.reserve(113);
    if (TARVEXVARS* store = app::vars())
        m_unit = store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0);
    if (!std::isfinite(m_unit) || m_unit <= 0.0)
        m_unit = 1.0;
}

// End 0 of a segment is its line's start point and end 1 its end point; all links and junctions
// use this numbering.
Point3d CKonturSuche::endPoint(const tKsLink& at) const
{
    const LineSeg3d& line = m_segments[static_cast<std::size_t>(at.segment)].line;
    return at.end == 0 ? line.startPoint() : line.endPoint();
}

// Null means a straight wall, an element that is no wall, or an index outside the list, such as
// the -1 of a piece that was merged away. The pointer leads into m_arcs, which buildGraph fills
// anew, so it must not be kept beyond the current graph.
const host::geom::CircArc3d* CKonturSuche::centreArcOf(int element) const
{
    if (element < 0 || static_cast<std::size_t>(element) >= m_arcs.size())
        return nullptr;
    const auto& arc = m_arcs[static_cast<std::size_t>(element)];
    return arc ? &*arc : nullptr;
}

// A piece without an element has no width and gives 0.
double CKonturSuche::halfWidthOf(int segment) const
{
    const int element = m_segments[static_cast<std::size_t>(segment)].element;
    if (element < 0 || static_cast<std::size_t>(element) >= m_elements.size())
        return 0.0;
    return m_elements[static_cast<std::size_t>(element)].width / 2.0;
}

// The map is filled before any wall is cut and is not changed afterwards. For a wall that has been
// split or turned into chords, the number found is therefore that of its first piece, which keeps
// the wall's start. When the same wall id occurs in several elements, the last of them is the one
// found.
int CKonturSuche::segmentOfWall(ObjectId id) const
{
    const auto found = m_wallMap.find(id);
    return found == m_wallMap.end() ? -1 : found->second;
}

// Links are kept on both sides: whenever a's end lists b, b's end lists a. moveLinks and the walk
// depend on that symmetry. An end is not linked to itself, and a link that exists already is not
// entered twice, so callers may join the same ends repeatedly.
void CKonturSuche::link(const tKsLink& a, const tKsLink& b)
{
    if (a == b)
        return;
    auto add = [](std::vector<tKsLink>& list, const tKsLink& l) {
        if (std::find(list.begin(), list.end(), l) == list.end())
            list.push_back(l);
    };
    add(m_segments[static_cast<std::size_t>(a.segment)].links[a.end], b);
    add(m_segments[static_cast<std::size_t>(b.segment)].links[b.end], a);
}

// Hands everything joined at one end over to another and leaves the first end without links. Each
// neighbour's entry is rewritten as well, which keeps the links symmetric.
void CKonturSuche::moveLinks(const tKsLink& from, const tKsLink& to)
{
    if (from == to)
        return;
    // The list is taken out first, so the loop does not run over a list that it changes itself.
    std::vector<tKsLink> moved;
    moved.swap(m_segments[static_cast<std::size_t>(from.segment)].links[from.end]);
    std::vector<tKsLink>& target = m_segments[static_cast<std::size_t>(to.segment)].links[to.end];
    for (const tKsLink& l : moved) {
        std::vector<tKsLink>& theirs = m_segments[static_cast<std::size_t>(l.segment)].links[l.end];
        theirs.erase(std::remove(theirs.begin(), theirs.end(), from), theirs.end());
        // The two ends may have been linked to each other; carrying that link over would join the
        // target to itself.
        if (l == to)
            continue;
        if (std::find(theirs.begin(), theirs.end(), to) == theirs.end())
            theirs.push_back(to);
        if (std::find(target.begin(), target.end(), l) == target.end())
            target.push_back(l);
    }
}

// Lists where other walls meet this one. Types 1, 2 and 3 stand for a wall's start, its middle and
// its end, once for this wall and once for the other. The result is empty for elements that are
// not walls or cannot be opened. Lines are read as buildGraph first entered them, so the call has
// to come before any trimming or splitting.
std::vector<tKsJunction> CKonturSuche::junctionsOf(int segment) const
{
    std::vector<tKsJunction> junctions;
    const tKsSegment& seg = m_segments[static_cast<std::size_t>(segment)];
    const tKantenPaar& element = m_elements[static_cast<std::size_t>(seg.element)];
    AecDbWall wall;
    if (element.kind != 0 || !wall.open(element.id))
        return junctions;
    std::vector<ObjectId> candidates;
    candidates.reserve(m_wallMap.size());
    for (const tKantenPaar& other : m_elements)
        if (other.kind == 0 && other.id != element.id)
            candidates.push_back(other.id);
    const WallConnectionQuery query(wall, candidates);
    bool middle = false;
    for (int i = 0; i < query.count(); ++i) {
        const int other = segmentOfWall(query.referedId(i));
        if (other < 0)
            continue;
        tKsJunction j;
        j.other = query.referedId(i);
        j.typeHere = query.referingType(i);
        j.typeThere = query.referedType(i);
        const tKsSegment& there = m_segments[static_cast<std::size_t>(other)];
        // The parallel test looks at straight lines, so it is left out as soon as one of the two
        // walls is curved.
        if (!centreArcOf(seg.element) && !centreArcOf(there.element) &&
            ksSideBySide(seg, there, 2.0 * halfWidthOf(segment), 2.0 * halfWidthOf(other), m_unit))
            continue;
        if (j.typeHere == 2 && centreArcOf(seg.element)) {
            middle = true;
            // The point of this wall's centre arc nearest to the connected piece.
            const host::geom::CircArc3d& arc = *centreArcOf(seg.element);
            const LineSeg3d& there = m_segments[static_cast<std::size_t>(other)].line;
            const Point3d a = arc.closestPointTo(there.startPoint());
            const Point3d b = arc.closestPointTo(there.endPoint());
            j.point = a.distanceTo(there.startPoint()) <= b.distanceTo(there.endPoint()) ? a : b;
        } else if (j.typeHere == 2) {
            // The point of this wall's line nearest to the connected piece.
            const Line3d here = seg.line.line();
            const LineSeg3d& there = m_segments[static_cast<std::size_t>(other)].line;
            const double da = here.distanceTo(there.startPoint());
            const double db = here.distanceTo(there.endPoint());
            // The crossing of the two axes counts only if it lies on the other piece itself. A
            // wall that stops at this wall's face, 120 short of its centre line, does not reach
            // the crossing; there the foot of its nearer end is taken instead.
            std::optional<Point3d> cross;
            const Vector3d along = there.endPoint() - there.startPoint();
            if (!along.isZeroLength() && !along.isParallelTo(here.direction()))
                cross = here.intersectWith(Line3d(there.startPoint(), along));
            if (cross && there.distanceTo(*cross) <= Tol::global().equalPoint())
                j.point = *cross;
            else
                j.point = here.closestPointTo(da <= db ? there.startPoint() : there.endPoint());
            // Within the other wall's body from this wall's end: the wall runs over the corner
            // (architects draw the outer walls so), and the junction is its end.
            const double reach = halfWidthOf(other) + Tol::global().equalPoint();
            // Example: the other wall is 240 wide, so the reach is 120 plus the tolerance. If this
            // wall runs 115 past the crossing, the junction counts as its start or end and not as
            // its middle, no stub of 115 is cut off, and buildGraph later shortens the line to the
            // junction.
            if (seg.line.startPoint().distanceTo(j.point) <= reach) {
                j.typeHere = 1;
                j.overhang = true;
            } else if (seg.line.endPoint().distanceTo(j.point) <= reach) {
                j.typeHere = 3;
                j.overhang = true;
            } else {
                middle = true;
            }
        }
        if (j.typeThere == 2 && (j.typeHere == 1 || j.typeHere == 3) &&
            !centreArcOf(m_segments[static_cast<std::size_t>(other)].element)) {
            // The same seen from this wall: its end lies where the other wall runs over a corner.
            const LineSeg3d& there = m_segments[static_cast<std::size_t>(other)].line;
            const Point3d end = j.typeHere == 1 ? seg.line.startPoint() : seg.line.endPoint();
            const Point3d foot = there.line().closestPointTo(end);
            // Here this wall's half width is the measure, because the other wall overruns this
            // wall's body. Both walls then describe the corner as end to end, which buildGraph
            // needs to link their ends.
            const double reach = halfWidthOf(segment) + Tol::global().equalPoint();
            if (there.startPoint().distanceTo(foot) <= reach)
                j.typeThere = 1;
            else if (there.endPoint().distanceTo(foot) <= reach)
                j.typeThere = 3;
        }
        junctions.push_back(j);
    }
    // splitAtJunctions cuts from the start towards the end, so the junctions must come in that
    // order. With cuts at 4000 and 1500 taken unsorted, the first would leave 4000 to the end as
    // the remaining piece, 1500 would lie outside it, and the second wall would be joined at 4000.
    // Without a junction in the middle nothing is cut and the order does not matter.
    if (middle) {
        const Point3d origin = seg.line.startPoint();
        auto rank = [&](const tKsJunction& j) {
            return j.typeHere == 1 ? -1.0 : j.typeHere == 3 ? 1e300 : origin.distanceTo(j.point);
        };
        std::stable_sort(
            junctions.begin(), junctions.end(),
            [&](const tKsJunction& a, const tKsJunction& b) { return rank(a) < rank(b); });
    }
    return junctions;
}

// Cuts a segment at its middle junctions and returns one pair (piece before, piece after) for each
// of them, in the order of the list. The first piece keeps the segment's number, the others are
// appended. If segment 7 runs from 0 to 5000 and is cut at 1500 and 4000 while 12 is the next free
// number, the pieces are 7, 12 and 13 and the pairs (7, 12) and (12, 13).
std::vector<std::pair<int, int>>
CKonturSuche::splitAtJunctions(int segment, const std::vector<tKsJunction>& junctions)
{
    std::vector<std::pair<int, int>> pieces;
    // The links the end had before the split belong to the last piece's end.
    std::vector<tKsLink> endLinks;
    // The far end is freed before cutting, because after the first cut end 1 of this number is the
    // cut itself and no longer the wall's end.
    endLinks.swap(m_segments[static_cast<std::size_t>(segment)].links[1]);
    for (const tKsLink& l : endLinks) {
        auto& theirs = m_segments[static_cast<std::size_t>(l.segment)].links[l.end];
        theirs.erase(std::remove(theirs.begin(), theirs.end(), tKsLink{segment, 1}), theirs.end());
    }
    const double eps = Tol::global().equalPoint();
    int current = segment;
    int before = segment;
    for (const tKsJunction& j : junctions) {
        if (j.typeHere != 2)
            continue;
        // A copy, since appending the new piece can move the segments in memory.
        const LineSeg3d line = m_segments[static_cast<std::size_t>(current)].line;
        const double t = line.paramOf(j.point);
        // The tolerance is a length, while the parameter runs from 0 to 1 along the piece, so it
        // is divided by the length. A piece no longer than the tolerance gets a slack of 1 and is
        // therefore not cut at all.
        const double slack = eps / std::max(line.length(), eps);
        if (t <= slack || t >= 1.0 - slack) {
            // A second wall meeting at the same point (or a point outside the piece): it joins
            // where the last piece begins.
            pieces.emplace_back(before, current);
            continue;
        }
        tKsSegment piece;
        piece.element = m_segments[static_cast<std::size_t>(current)].element;
        piece.line = LineSeg3d(j.point, line.endPoint());
        m_segments.push_back(std::move(piece));
        const int next = static_cast<int>(m_segments.size()) - 1;
        m_segments[static_cast<std::size_t>(current)].line = LineSeg3d(line.startPoint(), j.point);
        link({current, 1}, {next, 0});
        pieces.emplace_back(current, next);
        before = current;
        current = next;
    }
    for (const tKsLink& l : endLinks)
        link({current, 1}, l);
    return pieces;
}

// Replaces a piece of an arced wall by a chain of chords whose corners lie on the centre arc. The
// segment itself becomes the first chord and keeps its number and the links at its start; the
// links at its end move to the last chord. Straight walls are left as they are.
void CKonturSuche::approximateCurvedWall(int segment)
{
    const host::geom::CircArc3d* arc =
        centreArcOf(m_segments[static_cast<std::size_t>(segment)].element);
    if (!arc)
        return;
    const LineSeg3d line = m_segments[static_cast<std::size_t>(segment)].line;
    const double t0 = ksArcParam(*arc, line.startPoint());
    const double t1 = ksArcParam(*arc, line.endPoint());
    // A chord over the angle a deviates r (1 - cos(a / 2)) from the arc.
    const double deviation = 20.0 * m_unit;
    // With a unit of 1 and a radius of 3000 the widest chord spans 2 acos(1 - 20/3000), about
    // 0.231. A quarter circle of 1.571 then needs 6.8, rounded up to 7 chords. Where the radius is
    // no larger than the permitted deviation, a chord may span half a circle.
    const double widest = deviation >= arc->radius()
                              ? std::numbers::pi
                              : 2.0 * std::acos(1.0 - deviation / arc->radius());
    const double sweep = std::abs(t1 - t0);
    // A huge radius makes the widest chord tiny: the count is held to a bound a drawing's arc
    // never needs; a count that is no number (no sweep) gives a single chord.
    constexpr double kMostChords = 4096;
    // The small deduction keeps a quotient that rounding has pushed just above a whole number from
    // costing one more chord.
    const double wanted = std::ceil(sweep / widest - 1e-9);
    const int chords =
        std::isnan(wanted) ? 1 : static_cast<int>(std::clamp(wanted, 1.0, kMostChords));
    std::vector<Point3d> samples;
    samples.reserve(static_cast<std::size_t>(chords) + 1);
    for (int k = 0; k <= chords; ++k)
        samples.push_back(arc->evalPoint(t0 + (t1 - t0) * k / chords));
    // The piece lies on the centre arc, where the contour is moved to the wall's face from.
    m_segments[static_cast<std::size_t>(segment)].line = LineSeg3d(samples[0], samples[1]);
    if (chords < 2)
        return;
    const int element = m_segments[static_cast<std::size_t>(segment)].element;
    const int first = static_cast<int>(m_segments.size());
    for (int k = 1; k < chords; ++k) {
        tKsSegment piece;
        piece.element = element;
        piece.line = LineSeg3d(samples[static_cast<std::size_t>(k)],
                               samples[static_cast<std::size_t>(k) + 1]);
        m_segments.push_back(std::move(piece));
    }
    const int last = static_cast<int>(m_segments.size()) - 1;
    // This must come before the chords are chained: afterwards end 1 of the first chord would also
    // hold the link to the second, and that would be carried off to the last chord.
    moveLinks({segment, 1}, {last, 1});
    int previous = segment;
    for (int piece = first; piece <= last; ++piece) {
        link({previous, 1}, {piece, 0});
        previous = piece;
    }
}

// Finds the piece that now holds the far end of a wall that was cut. Right after a cut the
// following piece is the first link at the cut end, so the walk goes along first links as long as
// the direction stays the same.
int CKonturSuche::lastStraightPiece(int segment) const
{
    int a = segment;
    // Each piece is visited once at most: a chain of pieces in one direction cannot come back.
    for (std::size_t guard = 0; guard < m_segments.size(); ++guard) {
        const tKsSegment& s = m_segments[static_cast<std::size_t>(a)];
        if (s.links[1].empty())
            break;
        const int next = s.links[1].front().segment;
        if (next == a || !s.line.direction().isCodirectionalTo(
                             m_segments[static_cast<std::size_t>(next)].line.direction()))
            break;
        a = next;
    }
    return a;
}

// Closes a gap in the drawing: an end without any link is joined to the nearest piece of another
// element within three times its own wall's width, for instance 720 for a wall 240 wide. With
// nothing in reach the end stays open. The distance is measured to the whole piece, but the join
// is made at whichever of its ends is nearer.
void CKonturSuche::linkNearestEnd(int segment, int end)
{
    const tKsSegment& s = m_segments[static_cast<std::size_t>(segment)];
    const Point3d q = endPoint({segment, end});
    const double reach = 3.0 * m_elements[static_cast<std::size_t>(s.element)].width;
    double best = 1.7976931348623157e308;
    int found = -1;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const tKsSegment& other = m_segments[i];
        // Pieces of the same wall are joined already where they meet.
        if (static_cast<int>(i) == segment || other.element < 0 || other.element == s.element)
            continue;
        // Walls of different storeys may lie above one another, so a height difference beyond ten
        // millimetres rules a piece out. Where the caller has already reduced the walls to one
        // storey, the test is dropped, since some of them may stand on a slab.
        if (!m_oneStorey &&
            std::abs(other.line.startPoint().z - s.line.startPoint().z) > 10.0 * m_unit)
            continue;
        const double d = other.line.distanceTo(q);
        if (d < best && d <= reach) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    if (found < 0)
        return;
    const LineSeg3d& line = m_segments[static_cast<std::size_t>(found)].line;
    const tKsLink target{found,
                         line.startPoint().distanceTo(q) < line.endPoint().distanceTo(q) ? 0 : 1};
    // The end joins everything that already meets at the target too, so that all ends of a joint
    // stay linked to one another and the walk can turn from any into any other.
    const std::vector<tKsLink> theirs =
        m_segments[static_cast<std::size_t>(found)].links[target.end];
    for (const tKsLink& l : theirs)
        link({segment, end}, l);
    link({segment, end}, target);
}

// Builds the graph the walk runs on, and the order of its steps matters. Junctions are found on
// the untouched lines, ends are linked, overruns trimmed, walls cut at their middles, arced pieces
// turned into chords, open ends joined to their neighbours, and finally the links at each end
// sorted. Sorting comes last because it needs the final directions and the complete lists of
// links.
void CKonturSuche::buildGraph()
{
    m_segments.clear();
    m_wallMap.clear();
    // The arcs must be known before junctionsOf runs, which treats curved walls differently. The
    // list has one entry for each element, empty for everything that is not a curved wall.
    m_arcs.assign(m_elements.size(), std::nullopt);
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        AecDbWall wall;
        if (m_elements[i].kind != 0 || !wall.open(m_elements[i].id))
            continue;
        if (std::optional<host::geom::CircArc3d> arc = wallCentreArc(wall)) {
            // The element lies where its block is placed (an external reference's walls).
            const Vector3d shift = m_elements[i].axis.startPoint() - wall.startPoint();
            m_arcs[i] = host::geom::CircArc3d(arc->center() + shift, arc->normal(), arc->refVec(),
                                              arc->radius(), arc->startAng(), arc->endAng());
        }
    }
    // At this stage segment i is element i. The lists below that hold one entry per wall are
    // indexed by this number, which stays with a wall's first piece.
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        tKsSegment s;
        s.element = static_cast<int>(i);
        s.line = m_elements[i].axis;
        m_segments.push_back(std::move(s));
        m_wallMap[m_elements[i].id] = static_cast<int>(i);
    }
    const int count = static_cast<int>(m_segments.size());
    std::vector<std::vector<tKsJunction>> junctions(static_cast<std::size_t>(count));
    struct tThrough {
        int segment;
        int middles;
    };
    std::vector<tThrough> through;
    for (int i = 0; i < count; ++i) {
        junctions[static_cast<std::size_t>(i)] = junctionsOf(i);
        int middles = 0;
        for (const tKsJunction& j : junctions[static_cast<std::size_t>(i)]) {
            const int a = segmentOfWall(j.other);
            const bool endHere = j.typeHere == 1 || j.typeHere == 3;
            const bool endThere = j.typeThere == 1 || j.typeThere == 3;
            // Both walls report the junction; linking it from the lower number alone is enough,
            // because link enters it on both sides.
            if (endHere && endThere && i < a)
                link({i, j.typeHere == 1 ? 0 : 1}, {a, j.typeThere == 1 ? 0 : 1});
            if (j.typeHere == 2)
                ++middles;
        }
        if (middles > 0)
            through.push_back({i, middles});
    }
    // The ends joined at one joint all meet each other: a wall ending in the body of a second
    // where that one meets a third end to end turns into either of them there.
    for (bool grown = true; grown;) {
        // If A's end is linked to B's and B's to C's, A and C are linked as well. The passes
        // repeat until one adds nothing, which must happen because there is a finite number of
        // pairs of ends and no link is removed here.
        grown = false;
        for (int i = 0; i < count; ++i)
            for (int e = 0; e < 2; ++e) {
                const std::vector<tKsLink> joint = m_segments[static_cast<std::size_t>(i)].links[e];
                for (std::size_t a = 0; a < joint.size(); ++a)
                    for (std::size_t b = a + 1; b < joint.size(); ++b) {
                        const std::vector<tKsLink>& theirs =
                            m_segments[static_cast<std::size_t>(joint[a].segment)]
                                .links[joint[a].end];
                        if (std::find(theirs.begin(), theirs.end(), joint[b]) != theirs.end())
                            continue;
                        link(joint[a], joint[b]);
                        grown = true;
                    }
            }
    }
    // The walls running over corners end where they meet.
    for (int i = 0; i < count; ++i)
        for (const tKsJunction& j : junctions[static_cast<std::size_t>(i)]) {
            if (!j.overhang)
                continue;
            // Trimming waits until the junctions of all walls are known, since each was measured
            // on the full lines. It comes before the cutting, which works with positions along the
            // trimmed line. A wall from 0 to 5000 whose corner lies at 120 then runs from 120 to
            // 5000.
            LineSeg3d& line = m_segments[static_cast<std::size_t>(i)].line;
            line = j.typeHere == 1 ? LineSeg3d(j.point, line.endPoint())
                                   : LineSeg3d(line.startPoint(), j.point);
        }
    // Walls with the most junctions in their middle are cut first; walls with equal counts keep
    // their order.
    std::stable_sort(through.begin(), through.end(),
                     [](const tThrough& a, const tThrough& b) { return a.middles > b.middles; });

    std::vector<char> split(static_cast<std::size_t>(count), 0);
    std::vector<char> taken(static_cast<std::size_t>(count), 0);
    std::vector<std::vector<std::pair<int, int>>> piecesOf(static_cast<std::size_t>(count));
    for (const tThrough& t : through) {
        const int v = t.segment;
        if (taken[static_cast<std::size_t>(v)] != 0)
            continue;
        const std::vector<tKsJunction>& list = junctions[static_cast<std::size_t>(v)];
        std::vector<std::pair<int, int>> pieces = splitAtJunctions(v, list);
        split[static_cast<std::size_t>(v)] = 1;
        std::size_t k = 0;
        for (const tKsJunction& j : list) {
            if (j.typeHere != 2)
                continue;
            // The pairs run parallel to the middle junctions in the list, so k has to advance for
            // each of these, also when the junction is then passed over.
            auto [before, after] = pieces[k++];
            int a = segmentOfWall(j.other);
            if (a < 0)
                continue;
            if (j.typeThere == 2) {
                // Two walls crossing: the other is split as well and the four pieces meet.
                std::vector<std::pair<int, int>> across;
                if (split[static_cast<std::size_t>(a)] == 0) {
                    across = splitAtJunctions(a, junctions[static_cast<std::size_t>(a)]);
                    split[static_cast<std::size_t>(a)] = 1;
                    taken[static_cast<std::size_t>(a)] = 1;
                    piecesOf[static_cast<std::size_t>(a)] = across;
                } else {
                    across = piecesOf[static_cast<std::size_t>(a)];
                }
                if (across.empty())
                    continue;
                const tKsLink meet[4] = {
                    {before, 1}, {after, 0}, {across.front().first, 1}, {across.front().second, 0}};
                for (int x = 0; x < 4; ++x)
                    for (int y = x + 1; y < 4; ++y)
                        link(meet[x], meet[y]);
                continue;
            }
            // A wall's start stays with its own number even after a cut, but its far end has moved
            // to another piece, which has to be looked up first.
            int end = j.typeThere == 1 ? 0 : 1;
            if (end == 1 && split[static_cast<std::size_t>(a)] != 0)
                a = lastStraightPiece(a);
            link({before, 1}, {a, end});
            link({after, 0}, {a, end});
            // Example: junctions at 1500 and 1530 leave a piece of 30 between them, below the
            // limit of 50 at a unit of 1. The piece before is extended to 1530 and takes over the
            // links of both ends, and the short one loses its element.
            const LineSeg3d piece = m_segments[static_cast<std::size_t>(after)].line;
            if (after != before && piece.length() < 50.0 * m_unit) {
                // Too short to be a wall of a room: the piece before takes its place.
                moveLinks({after, 0}, {before, 1});
                moveLinks({after, 1}, {before, 1});
                m_segments[static_cast<std::size_t>(before)].line =
                    LineSeg3d(m_segments[static_cast<std::size_t>(before)].line.startPoint(),
                              piece.endPoint());
                // An element of -1 marks a piece as dropped. It stays in the list so that the
                // numbers of the other segments remain valid, and the later steps and the choice
                // of starting walls pass it over.
                m_segments[static_cast<std::size_t>(after)].element = -1;
                // Later junctions on this wall continue from the piece before.
                for (std::size_t later = k; later < pieces.size(); ++later) {
                    // With pairs (7, 12) and (12, 13) and piece 12 merged into 7, the second pair
                    // becomes (7, 13); otherwise the next wall would be linked to a dropped piece.
                    if (pieces[later].first == after)
                        pieces[later].first = before;
                    if (pieces[later].second == after)
                        pieces[later].second = before;
                }
            }
        }
        piecesOf[static_cast<std::size_t>(v)] = pieces;
    }

    // The count is taken before the loop, because the chords appended during it must not be
    // divided again.
    for (std::size_t s = 0, n = m_segments.size(); s < n; ++s)
        if (m_segments[s].element >= 0)
            approximateCurvedWall(static_cast<int>(s));

    // Runs after the cutting and the chords, when an end without links is really open and not
    // merely waiting to be joined.
    for (std::size_t s = 0; s < m_segments.size(); ++s)
        for (int e = 0; e < 2; ++e)
            if (m_segments[s].element >= 0 && m_segments[s].links[e].empty())
                linkNearestEnd(static_cast<int>(s), e);

    for (std::size_t s = 0; s < m_segments.size(); ++s) {
        for (int e = 0; e < 2; ++e) {
            std::vector<tKsLink>& list = m_segments[s].links[e];
            if (list.size() < 2)
                continue;
            // The arrival is the direction in which a walk comes into this end: along the line at
            // its end point, against it at its start point. The angle to each linked piece is
            // taken to the direction leading away from the joint, so positive means a turn to the
            // left.
            const Vector3d dir = m_segments[s].line.endPoint() - m_segments[s].line.startPoint();
            const Vector3d arrival = e == 1 ? dir : -dir;
            const Point3d node = endPoint({static_cast<int>(s), e});
            auto angleOf = [&](const tKsLink& l) {
                const LineSeg3d& other = m_segments[static_cast<std::size_t>(l.segment)].line;
                const Vector3d d = other.endPoint() - other.startPoint();
                return ksSignedAngle(arrival, l.end == 0 ? d : -d);
            };
            // Of two pieces leaving the same way (two walls of a corner running on side by side
            // from a wall's end standing in both), the one lying farther to the left is the
            // sharper left turn: the walk keeps to the inner one.
            auto leftOf = [&](const tKsLink& l) {
                const LineSeg3d& other = m_segments[static_cast<std::size_t>(l.segment)].line;
                Vector3d d = other.endPoint() - other.startPoint();
                if (l.end == 1)
                    d = -d;
                // How far the linked end lies to the left of this one, measured in plan across the
                // direction in which that piece leaves; a piece without length counts as 0.
                const Vector3d v = endPoint(l) - node;
                const double length = std::hypot(d.x, d.y);
                return length > 0.0 ? (d.x * v.y - d.y * v.x) / length : 0.0;
            };
            auto sharperLeft = [&](const tKsLink& a, const tKsLink& b) {
                const double da = angleOf(a);
                const double db = angleOf(b);
                // Angles this close count as equal, and then the sideways offset decides, but only
                // if it differs by more than one unit. Pieces equal in both respects keep their
                // places.
                if (std::abs(da - db) > 1e-9)
                    return da > db;
                return leftOf(a) > leftOf(b) + m_unit;
            };
            // Afterwards the first link is the sharpest left turn and the last the sharpest right
            // turn. For a walk arriving eastwards, with walls leaving north, east and south, north
            // (+pi/2) comes first and south (-pi/2) last. Nothing is promised about the order in
            // between when there are more than three links.
            std::size_t most = 0;
            for (std::size_t i = 1; i < list.size(); ++i)
                if (sharperLeft(list[i], list[most]))
                    most = i;
            std::swap(list[0], list[most]);
            std::size_t least = list.size() - 1;
            for (std::size_t i = 0; i + 1 < list.size(); ++i)
                if (sharperLeft(list[least], list[i]))
                    least = i;
            std::swap(list[list.size() - 1], list[least]);
        }
    }
}

// Walks from wall to wall until it comes back to m_start. An entry names a segment and the end it
// is entered by, and the walk leaves by the opposite end. On success m_path holds the ring in
// walking order. False means either that all choices were used up or that m_abort was set, which
// ends the search at once without trying further choices.
bool CKonturSuche::traceLoop(int segment, int end)
{
    // The walk as a depth-first search with its own stack: at each pair the sharpest turn
    // towards the point first, the second sharpest when that one leads nowhere.
    struct tFrame {
        tKsLink at;
        int tried = -1; // -1 nothing yet, 0 the first choice, 1 the alternative
    };
    std::vector<tFrame> stack;
    // Going back and trying alternatives could take very many steps in a tangled plan. The limit
    // grows with the graph: 40 segments allow 384 steps.
    const std::size_t budget = 8 * m_segments.size() + 64;
    std::size_t steps = 0;
    auto enter = [&](const tKsLink& pair) {
        if (m_abort || pair.segment < 0)
            return false;
        if (++steps > budget) {
            m_abort = true;
            return false;
        }
        // Short paths are not searched for repeats here; a small circle is followed until the path
        // holds more than 15 entries and is recognised then.
        if (m_path.size() > 15 && std::find(m_path.begin(), m_path.end(), pair) != m_path.end()) {
            m_abort = true; // the walk runs in a circle
            return false;
        }
        stack.push_back({pair, -1});
        m_path.push_back(pair);
        return true;
    };
    auto leave = [&]() {
        stack.pop_back();
        m_path.pop_back();
    };
    // With the point on the left the choices come from the front of the sorted list, with the
    // point on the right from its back. A single link has no alternative.
    auto choice = [&](const tKsLink& at, int which) -> std::optional<tKsLink> {
        const std::vector<tKsLink>& list =
            m_segments[static_cast<std::size_t>(at.segment)].links[1 - at.end];
        if (which == 0) {
            if (list.empty())
                return std::nullopt;
            return m_side ? list.front() : list.back();
        }
        if (list.size() <= 1)
            return std::nullopt;
        return m_side ? list[1] : list[list.size() - 2];
    };

    if (!enter({segment, end}))
        return false;
    while (!stack.empty()) {
        // The reference leads into the stack, and enter may move the stack in memory. That is why
        // the frame's state is set before enter is called and the frame is not touched afterwards.
        tFrame& f = stack.back();
        if (f.tried == -1) {
            f.tried = 0;
            const std::optional<tKsLink> next = choice(f.at, 0);
            if (!next) {
                leave();
                continue;
            }
            if (*next == m_start)
                return true;
            // Coming upon the starting wall from its other end would mean going back along it in
            // the opposite direction, which cannot close a ring around the point.
            if (next->segment == m_start.segment && next->end == 1 - m_start.end) {
                m_abort = true;
                return false;
            }
            // If enter refuses without aborting, the frame is still on top and the next pass takes
            // its alternative.
            if (!enter(*next) && m_abort)
                return false;
            continue;
        }
        if (f.tried == 0) {
            f.tried = 1;
            const std::optional<tKsLink> alternative = choice(f.at, 1);
            if (!alternative) {
                leave();
                continue;
            }
            // An alternative already on the path closes the ring if it is the start; any other
            // would lead into a loop that leaves the start out.
            if (std::find(m_path.begin(), m_path.end(), *alternative) != m_path.end()) {
                if (*alternative == m_start)
                    return true;
                m_abort = true;
                return false;
            }
            if (!enter(*alternative) && m_abort)
                return false;
            continue;
        }
        // Both choices have failed, so the walk steps back one wall, and the frame below goes on
        // with its own alternative.
        leave();
    }
    return false;
}

// Turns the ring of segments into the room's outline: each wall's line is moved by half its width
// to the inside, and neighbouring faces are then brought to common corners. Fewer than three
// entries give no points, which find takes as no room.
void CKonturSuche::buildPolygon(const std::vector<tKsLink>& path,
                                std::vector<Point3d>& points) const
{
    points.clear();
    const std::size_t n = path.size();
    if (n < 3)
        return;
    struct tCurve {
        LineSeg3d line;
        double width = 0.0;
    };
    std::vector<tCurve> curves;
    curves.reserve(n);
    for (const tKsLink& entry : path) {
        const tKsSegment& s = m_segments[static_cast<std::size_t>(entry.segment)];
        const tKantenPaar& element = m_elements[static_cast<std::size_t>(s.element)];
        tCurve c;
        c.width = element.width;
        if (element.kind == 0 && centreArcOf(s.element)) {
            // A chord of an arced wall lies on its centre arc already.
            c.line = s.line;
        } else if (element.kind == 0) {
            // The faces lie half a width either side of the wall's centre line.
            AecDbWall wall;
            const LineSeg3d centre = wall.open(element.id) ? wallCentreLine(wall) : element.axis;
            const Line3d axis = centre.line();
            c.line = LineSeg3d(axis.closestPointTo(s.line.startPoint()),
                               axis.closestPointTo(s.line.endPoint()));
        } else if (element.kind == 1) {
            c.line = element.axis;
        } else {
            // Elements of other kinds are used as they are drawn: without a width their line is
            // itself the edge of the room.
            c.line = s.line;
            c.width = 0.0;
        }
        curves.push_back(c);
    }

    // A guess is the point of each line closest to the line before it, a rough corner between the
    // two. It serves to find the ring's direction and height, not as a point of the contour.
    std::vector<Point3d> guesses(n);
    for (std::size_t i = 0; i < n; ++i) {
        Point3d onThis;
        Point3d onPrevious;
        closestPointsOfSegments(curves[i].line, curves[(i + n - 1) % n].line, onThis, onPrevious);
        guesses[i] = onThis;
    }
    // Around a simple ring the turns add up to +2 pi counter-clockwise and -2 pi clockwise; a
    // rectangle gives four times pi/2 with the sign of its direction. Sides without length have no
    // direction and are left out.
    double turning = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3d in = guesses[i] - guesses[(i + n - 1) % n];
        const Vector3d out = guesses[(i + 1) % n] - guesses[i];
        if (!in.isZeroLength() && !out.isZeroLength())
            turning += ksSignedAngle(in, out);
    }
    const bool clockwise = turning < 0.0;

    // The contour is flat, so one height has to be chosen. It is the first that three corners
    // share within one unit, otherwise that of the first corner. Corners at 150, 0, 0 and 0 give
    // 0, although the first one lies higher.
    double elevation = guesses[0].z;
    {
        std::vector<std::pair<double, int>> seen;
        for (const Point3d& g : guesses) {
            auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& v) {
                return std::abs(v.first - g.z) <= m_unit;
            });
            if (it == seen.end()) {
                seen.emplace_back(g.z, 1);
                continue;
            }
            if (++it->second == 3) {
                elevation = it->first;
                break;
            }
        }
    }

    for (std::size_t i = 0; i < n; ++i) {
        tCurve& c = curves[i];
        const Vector3d towards = guesses[(i + 1) % n] - guesses[i];
        Vector3d dir = c.line.endPoint() - c.line.startPoint();
        // Lines are drawn in either direction; here each is turned to run with the ring, since the
        // inner side follows from the direction.
        if (!towards.isZeroLength() && !dir.isZeroLength() && dir.dotProduct(towards) < 0.0) {
            c.line = LineSeg3d(c.line.endPoint(), c.line.startPoint());
            dir = -dir;
        }
        Vector3d inward(0, 0, 0);
        if (!dir.isZeroLength()) {
            const Vector3d d = Vector3d(dir.x, dir.y, 0.0).normal();
            // The inside lies on the right of a clockwise ring and on the left of any other. Going
            // counter-clockwise along (1, 0), the inward direction is (0, 1), and a wall 240 wide
            // moves its line by 120 that way.
            inward = clockwise ? Vector3d(d.y, -d.x, 0.0) : Vector3d(-d.y, d.x, 0.0);
        }
        const Vector3d shift = inward * (0.5 * c.width);
        c.line = LineSeg3d(ksAtZ(c.line.startPoint() + shift, elevation),
                           ksAtZ(c.line.endPoint() + shift, elevation));
    }

    // Faces less than three degrees apart are treated as parallel, because their crossing could
    // lie far from the room: two faces 60 apart at an angle of one degree meet only about 3400
    // further on.
    const Tol tol(3.0 * m_unit, std::tan(3.0 * std::numbers::pi / 180.0));
    for (std::size_t i = 0; i < n; ++i) {
        const LineSeg3d& p = curves[(i + n - 1) % n].line;
        const LineSeg3d& q = curves[i].line;
        const Vector3d dp = p.endPoint() - p.startPoint();
        const Vector3d dq = q.endPoint() - q.startPoint();
        if (!dp.isZeroLength() && !dq.isZeroLength() && !dp.isParallelTo(dq, tol)) {
            if (const auto at =
                    Line3d(p.startPoint(), dp).intersectWith(Line3d(q.startPoint(), dq), tol)) {
                points.push_back(*at);
                continue;
            }
        }
        // Faces in line with each other have no usable crossing. If they touch, the touching point
        // is the corner; if the offset is at most three units, the midpoint evens it out. A larger
        // offset is a real step and gets both points, in walking order: walls 240 and 115 wide on
        // one centre line have faces at 120 and 57.5, a step of 62.5.
        Point3d onP;
        Point3d onQ;
        closestPointsOfSegments(p, q, onP, onQ);
        if (p.distanceTo(onQ) <= 1e-10)
            points.push_back(onQ);
        else if (!dq.isZeroLength() &&
                 Line3d(q.startPoint(), dq).distanceTo(onP) <= tol.equalPoint())
            points.push_back(onP + (onQ - onP) * 0.5);
        else {
            points.push_back(onP);
            points.push_back(onQ);
        }
    }
}

// Rebuilds the graph on each call and then tries to walk a ring from the walls nearest the point.
// On success the points are the contour and wallId names the wall the walk started from; on
// failure the points are empty and wallId is left as it was.
bool CKonturSuche::find(const Point3d& point, std::vector<Point3d>& points, ObjectId& wallId)
{
    points.clear();
    buildGraph();
    if (m_segments.empty())
        return false;
    const double eps = Tol::global().equalPoint();
    // The segments whose perpendicular foot from the point lies inside them, nearest first.
    std::vector<std::pair<double, int>> starts;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const tKsSegment& s = m_segments[i];
        const double length = s.line.length();
        if (s.element < 0 || length <= eps)
            continue;
        // Walls that the point does not face squarely are no starting walls, since it would be
        // unclear on which side of them the point lies.
        const double t = s.line.paramOf(point);
        if (t <= eps / length || t >= 1.0 - eps / length)
            continue;
        starts.emplace_back(s.line.distanceTo(point), static_cast<int>(i));
    }
    std::sort(starts.begin(), starts.end());
    // A ring is the room only when it encloses the point: a walk from the nearest wall may lead
    // round the building instead (from outside it, or where a wall ends open). The next walls
    // are tried, a few of them, before the click finds nothing.
    constexpr std::size_t kTries = 4;
    for (std::size_t k = 0; k < starts.size() && k < kTries; ++k) {
        const int start = starts[k].second;
        const LineSeg3d& line = m_segments[static_cast<std::size_t>(start)].line;
        // The angle tells the side: for a wall from (0, 0) to (4000, 0) the point (1000, 1500)
        // gives about 56 degrees, so it is on the left; (1000, -1500) gives 304 and is on the
        // right. The walk enters at end 0 and so follows the wall's direction, which makes left of
        // the wall also left of the walk.
        double angle =
            ksSignedAngle(line.endPoint() - line.startPoint(), point - line.startPoint());
        if (angle < 0.0)
            angle += 2.0 * std::numbers::pi;
        m_side = angle < std::numbers::pi;
        // An attempt that failed leaves its path and its abort flag behind, so both are reset for
        // each starting wall.
        m_abort = false;
        m_path.clear();
        m_start = {start, 0};
        if (!traceLoop(start, 0))
            continue;
        // Pieces no longer than one unit have no dependable direction and would spoil the corners.
        // Removing from the back leaves the positions still to be checked unchanged.
        for (std::size_t i = m_path.size(); i-- > 0;)
            if (m_segments[static_cast<std::size_t>(m_path[i].segment)].line.length() <= m_unit)
                m_path.erase(m_path.begin() + static_cast<std::ptrdiff_t>(i));
        points.clear();
        buildPolygon(m_path, points);
        if (points.size() < 3 ||
            !tvxFlaecheMitPunkten(points).isPointInside(point, false, true, true))
            continue;
        wallId = m_elements[static_cast<std::size_t>(
                                m_segments[static_cast<std::size_t>(start)].element)]
                     .id;
        return true;
    }
    points.clear();
    return false;
}

} // namespace housedesk::rooms
