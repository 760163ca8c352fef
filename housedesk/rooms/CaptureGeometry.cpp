// Geometry operations of the room capture's marker stages.
#include "housedesk/rooms/CaptureGeometry.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/RoomSearchOptions.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/host/geom/Line3d.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace housedesk::rooms {

using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;
using Loop = tvxFlaecheMitPunkten::Loop;

namespace {

// The plane of an outline: a point on it and its unit normal (Newell's method); nothing for an
// outline without surface.
struct tCapturePlane {
    Point3d origin;
    Vector3d normal;
};

std::optional<tCapturePlane> captureOutlinePlane(const tvxFlaecheMitPunkten& area)
{
    const auto plane = outlinePlane(area);
    if (!plane)
        return std::nullopt;
    return tCapturePlane{plane->pointOnPlane(), plane->normal()};
}

// Where the vertical line through `p` meets the plane; nothing for a vertical plane.
std::optional<Point3d> captureVerticalOnto(const tCapturePlane& plane, const Point3d& p)
{
    const Vector3d& n = plane.normal;
    // The normal has unit length, so this bare number is enough to spot a plane that stands
    // upright. It also keeps the division by n.z below from blowing up.
    if (std::abs(n.z) <= 1e-12)
        return std::nullopt;
    // Solves the plane equation for z at the plan position of `p`. With the origin at (0, 0, 0)
    // and the normal (0, -0.6, 0.8), a point at y = 4 gives 0 - (-0.6 * 4) / 0.8 = 3.
    const double z =
        plane.origin.z - (n.x * (p.x - plane.origin.x) + n.y * (p.y - plane.origin.y)) / n.z;
    return Point3d(p.x, p.y, z);
}

// The area's plane, or the level at its height when it has no surface.
tCapturePlane capturePlaneOrLevel(const tvxFlaecheMitPunkten& area)
{
    if (auto plane = captureOutlinePlane(area))
        return *plane;
    // The upright normal makes captureVerticalOnto succeed for every point and return the area's
    // elevation, so callers need no case of their own for a degenerate outline.
    return {Point3d(0.0, 0.0, area.elevation()), Vector3d(0.0, 0.0, 1.0)};
}

building::tvxExtents captureExtentsOf(const tvxFlaecheMitPunkten& area)
{
    const host::geom::Extents3d e = area.extents();
    return {e.minPoint(), e.maxPoint()};
}

// Tests the outer loop only. Callers ask this before they take extents or centres, because
// captureExtentsOf does not check for an empty area itself.
bool captureHasPoints(const tvxFlaecheMitPunkten& area)
{
    return area.numLoops() > 0 && !area.loops()[0].empty();
}

} // namespace

int getOpeningsOnSegment(ObjectId wall, const LineSeg3d& segment, std::vector<ObjectId>& ids)
{
    // Cleared before the wall is opened, so a wall that cannot be opened leaves an empty list and
    // not the result of the previous call.
    ids.clear();
    AecDbWall host;
    if (!host.open(wall))
        return 0;
    ids = host.getOpeningsFor(false);
    const double length = segment.length();
    // Runs from the back, so that erasing an entry shifts only entries already checked. The test
    // `i-- > 0` ends the loop without the unsigned index wrapping.
    for (std::size_t i = ids.size(); i-- > 0;) {
        AecDbOpeningBase opening;
        bool keep = opening.open(ids[i]);
        if (keep) {
            const host::geom::Extents3d e = opening.extents();
            Point3d m = e.minPoint() + (e.maxPoint() - e.minPoint()) * 0.5;
            // The middle of the opening is brought to the segment's level, otherwise the height of
            // a window above the floor would count as distance.
            m.z = segment.startPoint().z;
            // Both ends must be within reach, which bounds the opening along the segment and
            // loosely to its sides. For a segment from x = 0 to x = 4, a middle at x = 3 has
            // distances of about 3 and 1 and stays; one at x = 4.5 is 4.5 from the start and goes.
            keep = m.distanceTo(segment.startPoint()) <= length &&
                   m.distanceTo(segment.endPoint()) <= length;
        }
        if (!keep)
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return static_cast<int>(ids.size());
}

bool CRoomAnalysis::segmentsHaveOpenings(const building::CContour& contour) const
{
    std::vector<ObjectId> ids;
    for (const building::tKonturSegment& segment : contour.segments()) {
        // The key is an index into `walls`. Segments whose key is negative or past the end have no
        // wall to ask and are passed over.
        if (segment.key < 0 || static_cast<std::size_t>(segment.key) >= walls.size())
            continue;
        if (getOpeningsOnSegment(walls[static_cast<std::size_t>(segment.key)].id, segment.edge,
                                 ids) > 0)
            return true;
    }
    return false;
}

CString CRoomAnalysis::describeWallElement(const tKantenPaar& element) const
{
    const CString standard("Standard");
    if (element.kind == 0) {
        AecDbWall wall;
        if (!wall.open(element.id))
            return standard;
        AecDbWallStyle style;
        if (!style.open(wall.styleId()))
            return standard;
        // A unit that is not set counts as 1, which avoids a division by zero in the next step.
        const double u = drawingUnit > 0.0 ? drawingUnit : 1.0;
        // The width is divided by the drawing unit, rounded there and scaled back, so the rounding
        // step does not depend on the unit the drawing uses.
        const double thickness = roundWallWidth(element.width / u) * u;
        const CString side = app::translate(element.exterior ? "@Außenwand@AW" : "@Innenwand@IW");
        CString text;
        text.Format("%s, %s (%s=%.4g)", style.name().GetString(), side.GetString(),
                    app::translate("@Dicke@d").GetString(), thickness);
        return text;
    }
    // Curtain walls and columns keep no style record in this host, so their style never opens.
    return standard;
}

bool CRoomAnalysis::uniteAreas(tvxFlaecheMitPunkten& a, tvxFlaecheMitPunkten& b) const
{
    // The union keeps its holes here, so that a courtyard between the rooms stays and only a
    // hole too small to be a room is dropped.
    const bool first = a.unite(b, true);
    // The second attempt works on outlines cleaned of superfluous edges. Both arguments are
    // changed by that, even when the union fails again and the method returns false.
    if (!first) {
        a.cleanObsoleteKonturKanten(tolerance.equalPoint());
        b.cleanObsoleteKonturKanten(tolerance.equalPoint());
        if (!a.unite(b, true))
            return false;
    }
    if (first && a.hasLoecher()) {
        // The limit is the square of 1000 drawing units' worth of length: a `drawingUnit` of 1
        // gives 1,000,000, one of 0.001 gives 1. The area measured against it is that of loop 1,
        // the first hole.
        const double m = 1000.0 * drawingUnit;
        const tvxFlaecheMitPunkten hole(a.loops()[1]);
        if (hole.getArea(false) < m * m) {
            // The area is rebuilt from its outer loop and the holes from index 2 on, which leaves
            // out just the small one.
            tvxFlaecheMitPunkten kept(a.loops()[0]);
            for (std::size_t i = 2; i < a.loops().size(); ++i)
                kept.addLoch(a.loops()[i]);
            a = kept;
        }
    }
    a.cleanObsoleteKonturKanten(tolerance.equalPoint());
    return true;
}

// Reads the map that collectSpacesOf fills. `offset` stays untouched when the element has no
// entry.
bool CRoomAnalysis::getElementOffset(ObjectId id, Point3d& offset) const
{
    const auto it = offsetMap.find(id);
    if (it == offsetMap.end())
        return false;
    offset = it->second;
    return true;
}

bool splitAreaByBand(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b,
                     std::vector<tvxFlaecheMitPunkten>& pieces, double w)
{
    pieces.clear();
    Loop bPoints;
    b.getKonturPoints(bPoints, false, 0);
    if (bPoints.size() < 4 || !captureHasPoints(a))
        return false;
    const Point3d ca = a.getCenterPoint(false);
    const Point3d cb = b.getCenterPoint(false);
    // The band runs along the axis on which the centres lie farther apart, with a tie going to y.
    // For centres (0, 0) and (5, 1) the direction is x, so l1 is the line y = 1 and l2 the line y
    // = 1 + w.
    const Vector3d d =
        std::abs(cb.x - ca.x) > std::abs(cb.y - ca.y) ? Vector3d(1, 0, 0) : Vector3d(0, 1, 0);
    const Vector3d perp(-d.y, d.x, 0.0);
    const host::geom::Line3d l1(cb, d);
    const host::geom::Line3d l2(cb + perp * w, d);
    const host::geom::Extents3d e = a.extents();
    // Taken in the order min and max on l1, then max and min on l2, the four points go round the
    // band without crossing. Swapping two of them would give a bow-tie outline.
    Point3d p1 = l1.closestPointTo(e.minPoint());
    Point3d p2 = l1.closestPointTo(e.maxPoint());
    Point3d p3 = l2.closestPointTo(e.maxPoint());
    Point3d p4 = l2.closestPointTo(e.minPoint());
    // Each edge along the lines lengthened a hundredfold, so the band surely crosses the area.
    const auto lengthen = [](Point3d& p, Point3d& q) {
        const Point3d m = midPoint(p, q);
        p = m + (p - m) * 100.0;
        q = m + (q - m) * 100.0;
    };
    lengthen(p1, p2);
    lengthen(p3, p4);
    const double z = a.elevation();
    // The closest points carry the height of the centre of `b`; the band has to lie at the level
    // of the area it cuts.
    for (Point3d* p : {&p1, &p2, &p3, &p4})
        p->z = z;
    const tvxFlaecheMitPunkten band(Loop{p1, p2, p3, p4});
    std::vector<tvxFlaecheMitPunkten> rest;
    // One piece or none means the band did not divide the area. `pieces` was cleared at the start
    // and stays empty then.
    if (tvxFlaechenUtil::booleanOper(a, band, tvxFlaechenUtil::kDifference, rest) <= 1)
        return false;
    const double tol = tvxFlaechenUtil::getTol();
    for (tvxFlaecheMitPunkten& piece : rest) {
        std::vector<Loop> loops = piece.loops();
        for (Loop& loop : loops)
            for (Point3d& p : loop) {
                // Lifted to the level of l2, so that the distance test sees the plan position
                // only; the point's own height is put back when it is moved.
                const Point3d flat(p.x, p.y, l2.pointOnLine().z);
                if (l2.distanceTo(flat) <= tol) {
                    // Points on the far edge of the band move over to l1, which closes the gap the
                    // band has cut. With l1 at y = 1 and w = 0.2, a corner (3, 1.2) becomes (3,
                    // 1), while points on l1 already stay where they are.
                    const Point3d onL1 = l1.closestPointTo(flat);
                    p = Point3d(onL1.x, onL1.y, p.z);
                }
            }
        tvxFlaecheMitPunkten moved(loops[0]);
        for (std::size_t i = 1; i < loops.size(); ++i)
            moved.addLoch(loops[i]);
        pieces.push_back(moved);
    }
    return true;
}

bool projectAndIntersect(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b,
                         tvxFlaecheMitPunkten& c)
{
    const tCapturePlane plane = capturePlaneOrLevel(b);
    Loop points;
    a.getKonturPoints(points, false, 0);
    // On a vertical plane there is no projection, and the points keep their own heights.
    for (Point3d& p : points)
        if (auto q = captureVerticalOnto(plane, p))
            p = *q;
    // Assigned before the cut, so a caller that gets false still finds the projected outline here.
    c = tvxFlaecheMitPunkten(points);
    std::vector<tvxFlaecheMitPunkten> pieces;
    if (tvxFlaechenUtil::booleanOper(c, b, tvxFlaechenUtil::kIntersection, pieces) < 1)
        return false;
    // The boolean works in plan; its points go back onto the plane.
    std::vector<Loop> loops = pieces.front().loops();
    for (Loop& loop : loops)
        for (Point3d& p : loop)
            if (auto q = captureVerticalOnto(plane, p))
                p = *q;
    c = tvxFlaecheMitPunkten(loops[0]);
    for (std::size_t i = 1; i < loops.size(); ++i)
        c.addLoch(loops[i]);
    return true;
}

void cutOverlapFromHigher(tvxFlaecheMitPunkten& a, tvxFlaecheMitPunkten& b)
{
    if (!captureHasPoints(a) || !captureHasPoints(b))
        return;
    // This test includes the heights: areas whose extents are apart in z are left alone, even when
    // one lies over the other in plan. Every early return in this function leaves both areas
    // unchanged.
    if (!building::extentsOverlap3d(captureExtentsOf(a), captureExtentsOf(b)))
        return;
    // At equal top heights `a` counts as the upper one and is the one that gets cut.
    const bool bHigher = b.extents().maxPoint().z > a.extents().maxPoint().z;
    // References to the caller's areas, so the cut at the end changes whichever argument is
    // higher.
    tvxFlaecheMitPunkten& upper = bHigher ? b : a;
    const tvxFlaecheMitPunkten& lower = bHigher ? a : b;
    tvxFlaecheMitPunkten projected;
    if (!projectAndIntersect(lower, upper, projected))
        return;
    std::vector<tvxFlaecheMitPunkten> pieces;
    if (tvxFlaechenUtil::booleanOper(upper, projected, tvxFlaechenUtil::kIntersection, pieces) < 1)
        return;
    upper.substract(pieces.front(), upper.getCenterPoint(false));
}

bool tFlaecheInfo::isAbove(const tFlaecheInfo& other, double tol) const
{
    if (!captureHasPoints(outline) || !captureHasPoints(other.outline))
        return false;
    const host::geom::Extents3d s = outline.extents();
    const host::geom::Extents3d t = other.outline.extents();
    // The plan comparison uses the diagonals of the two extents, flattened to z = 0, and not the
    // outlines themselves.
    const auto flat = [](const Point3d& p) { return Point3d(p.x, p.y, 0.0); };
    const LineSeg3d ds(flat(s.minPoint()), flat(s.maxPoint()));
    const LineSeg3d dt(flat(t.minPoint()), flat(t.maxPoint()));
    return segmentsOverlap(ds, dt, tol) && s.minPoint().z > t.maxPoint().z;
}

bool isOnEdge(const tvxFlaecheMitPunkten& area, const Point3d& p, double tol)
{
    Loop pts;
    area.getKonturPoints(pts, true, 0);
    // Each point is joined to its successor and no edge from the last back to the first is added
    // here. Writing `i + 1 < size` also keeps an empty list from wrapping. The distance is
    // spatial, so `p` must already be at the height of the edge, as projectsOntoSurface arranges.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        if (LineSeg3d(pts[i], pts[i + 1]).distanceTo(p) <= tol)
            return true;
    return false;
}

bool projectsOntoSurface(const Point3d& p, const tFlaecheInfo& surface, double tol)
{
    // Unlike projectAndIntersect, this does not fall back to a level: an outline without surface,
    // or a vertical one, takes no projection and gives false.
    const auto plane = captureOutlinePlane(surface.outline);
    if (!plane)
        return false;
    const auto q = captureVerticalOnto(*plane, p);
    if (!q)
        return false;
    return surface.outline.isPointInside(*q, false, true, true) ||
           isOnEdge(surface.outline, *q, tol);
}

bool extentsOverlapShifted(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b,
                           const Vector3d& offset)
{
    if (!captureHasPoints(a) || !captureHasPoints(b))
        return false;
    building::tvxExtents eb = captureExtentsOf(b);
    // The z of the offset is added along with the rest, which has no effect because the comparison
    // below looks at the plan only.
    if (offset.x != 0.0 || offset.y != 0.0) {
        eb.min += offset;
        eb.max += offset;
    }
    // The floors and ceilings compared lie on neighbouring storeys: only their plans meet.
    return building::extentsOverlap2d(captureExtentsOf(a), eb);
}

void topCornerIndices(const std::vector<Point3d>& points, int& i, int& j, double tol)
{
    i = 2;
    j = 3;
    if (points.size() < 4)
        return;
    const auto vertical = [tol](const Point3d& p, const Point3d& q) {
        return std::hypot(q.x - p.x, q.y - p.y) <= tol;
    };
    // If edge 0-3 or edge 1-2 has no length in plan, the side is upright and the default corners 2
    // and 3 stand.
    if (vertical(points[0], points[3]) || vertical(points[1], points[2]))
        return;
    // In a sloped outline the top edge is either 0-3 or 1-2, and points 0 and 1 decide which.
    // Heights of 2.5, 0, 0, 2.5 give the corners 0 and 3.
    if (points[0].z > points[1].z) {
        i = 0;
        j = 3;
    } else {
        i = 1;
        j = 2;
    }
}

LineSeg3d projectSegmentOnLine(const LineSeg3d& line, const LineSeg3d& segment)
{
    const host::geom::Line3d infinite(line.startPoint(), line.endPoint());
    const Point3d p = infinite.closestPointTo(segment.startPoint());
    const Point3d q = infinite.closestPointTo(segment.endPoint());
    // A negative product means the segment runs against the line, so its ends are swapped. For a
    // line from (0, 0) to (10, 0), the segment (8, 1)-(3, 1) projects to 8 and 3, the product is
    // -50, and (3, 0)-(8, 0) is returned.
    if ((q - p).dotProduct(line.endPoint() - line.startPoint()) < 0.0)
        return LineSeg3d(q, p);
    return LineSeg3d(p, q);
}

void countValue(double a, std::vector<double>& values, std::vector<int>& counts, double b)
{
    // The first entry within `b` takes the count, not the nearest, and keeps its original value.
    // With b = 1, the inputs 24, 24.8 and 25.5 give the values 24 and 25.5 with counts 2 and 1.
    // Both lists must have the same length.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::abs(values[i] - a) <= b) {
            ++counts[i];
            return;
        }
    values.push_back(a);
    counts.push_back(1);
}

double areaOfOutline(const tvxFlaecheMitPunkten& area)
{
    return area.getArea(true);
}

// The first index fills the upper half and the second the lower, so order matters: (1, 2) gives
// 4294967298 and (2, 1) gives 8589934593. Going through the unsigned type keeps a negative `b`
// from spilling its sign bits into the upper half.
tPairKey pairKey(int a, int b)
{
    // Each index gets 32 bits of its own: a pair of a large index with any other never meets
    // the key of another pair.
    return static_cast<tPairKey>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                                 static_cast<std::uint32_t>(b));
}

int getPairValue(const tPairMap& map, int a, int b)
{
    // Looked up with find, because operator[] would add an entry for every pair merely asked
    // about.
    const auto it = map.find(pairKey(a, b));
    return it == map.end() ? -1 : it->second;
}

void raisePairValue(tPairMap& map, int a, int b, int c)
{
    // Only (a, b) is compared; as both directions are written together here, they stay equal. A
    // missing pair reads as -1, so a value of 0 is still stored.
    if (getPairValue(map, a, b) < c) {
        map[pairKey(a, b)] = c;
        map[pairKey(b, a)] = c;
    }
}

void sortByDistance(std::vector<Point3d>& points, const Point3d& reference)
{
    std::stable_sort(points.begin(), points.end(), tByDistanceFrom{reference});
}

Point3d midPoint(const Point3d& p, const Point3d& q)
{
    return p + (q - p) * 0.5;
}

void closestPointsOfSegments(const LineSeg3d& a, const LineSeg3d& b, Point3d& p, Point3d& q)
{
    a.closestPointsTo(b, p, q);
}

} // namespace housedesk::rooms
