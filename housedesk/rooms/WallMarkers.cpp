// Wall components of the captured rooms: one per wall face along a room's contour, with its face
// polygon cut under sloped ceilings, its compass orientation, the room across it and its
// openings (windows, doors, plain openings) on the face.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/rooms/CaptureGeometry.h"
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/RoomSearchOptions.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace housedesk::rooms {

using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;
using Loop = tvxFlaecheMitPunkten::Loop;

namespace {

constexpr double kWallMarkersPi = std::numbers::pi;

// Position of `p` on the face over `segment`: along the segment and up.
struct tFacePoint {
    // Measured in the plan from the segment's start; negative for a point that lies before it.
    double s;
    // The point's own elevation, not its height above the segment.
    double z;
};

// The distance of `p` from the face is dropped, so points on the wall axis or on its far side can
// be used directly. For a segment from (0,0) to (4000,0), the point (1500,200,2500) gives s = 1500
// and z = 2500.
tFacePoint wallMarkersOnFace(const LineSeg3d& segment, const Point3d& p)
{
    Vector3d dir = segment.endPoint() - segment.startPoint();
    dir.z = 0.0;
    // A segment without length in the plan has no direction to normalise; the X axis stands in for
    // it.
    dir = dir.isZeroLength() ? Vector3d(1, 0, 0) : dir.normal();
    const Vector3d d = p - segment.startPoint();
    return {d.x * dir.x + d.y * dir.y, p.z};
}

// Whether `p` lies inside the face outline (points on an edge count as outside).
bool wallMarkersInsideFace(const Loop& outline, const LineSeg3d& segment, const Point3d& p)
{
    const tFacePoint q = wallMarkersOnFace(segment, p);
    bool inside = false;
    const std::size_t n = outline.size();
    // Even-odd count of the outline's edges crossed by a level ray from `p` towards growing s. `j`
    // trails `i` by one and starts at the last point, which closes the outline; an empty outline
    // never enters the loop and gives false.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const tFacePoint a = wallMarkersOnFace(segment, outline[i]);
        const tFacePoint b = wallMarkersOnFace(segment, outline[j]);
        // The first half holds only when the edge's ends lie on different sides of the ray's
        // height, so the division by b.z - a.z cannot meet zero. Taking one side as strictly above
        // also counts a corner shared by two edges once.
        if ((a.z > q.z) != (b.z > q.z) && q.s < (b.s - a.s) * (q.z - a.z) / (b.z - a.z) + a.s)
            inside = !inside;
    }
    return inside;
}

Loop wallMarkersPoints(const tvxFlaecheMitPunkten& area)
{
    // Only the first loop is read, as a wall face is a single outline; an area without loops gives
    // an empty loop, which callers recognise by its size.
    return area.numLoops() > 0 ? area.loops()[0] : Loop();
}

// The face outline kept as it is: the area operations take level areas only, so a wall face is
// set point by point.
void wallMarkersSetFace(tFlaecheInfo& info, const Loop& points)
{
    info.outline.setKontur(points);
}

// A horizontal anchor of the roof line: its place along the wall and its height.
struct tRoofAnchor {
    double position;
    double height;
};

// Straight interpolation between neighbouring anchors, with the end heights held beyond the first
// and last one. The anchors must be sorted by position. With anchors (0, 2500) and (4000, 4500),
// position 1000 gives 2500 + 2000 * 1000 / 4000 = 3000.
double wallMarkersHeightAt(const std::vector<tRoofAnchor>& anchors, double position)
{
    if (anchors.empty())
        return 0.0;
    if (position <= anchors.front().position)
        return anchors.front().height;
    for (std::size_t i = 0; i + 1 < anchors.size(); ++i) {
        const tRoofAnchor& a = anchors[i];
        const tRoofAnchor& b = anchors[i + 1];
        if (position <= b.position) {
            const double span = b.position - a.position;
            // Two anchors at practically the same place form a step; the later one's height is
            // taken instead of dividing by nearly nothing.
            return span <= 1e-12
                       ? b.height
                       : a.height + (b.height - a.height) * (position - a.position) / span;
        }
    }
    return anchors.back().height;
}

// The anchors of a floor or roof line as the host places them on the wall, along the wall.
std::vector<tRoofAnchor> wallMarkersAnchors(const AecWallCutLine& line, int type,
                                            const AecDbWall& wall)
{
    std::vector<tRoofAnchor> anchors;
    for (int i = 0; i < line.numAnchors(); ++i) {
        double pos = 0.0;
        double h = 0.0;
        // Anchors the host cannot place are left out, so the result may be shorter than
        // numAnchors().
        if (line.calculateAnchorPositionAt(i, type, wall, pos, h))
            anchors.push_back({pos, h});
    }
    // wallMarkersHeightAt stops at the first interval that reaches the position, which is right
    // only for ascending anchors.
    std::sort(anchors.begin(), anchors.end(),
              [](const tRoofAnchor& x, const tRoofAnchor& y) { return x.position < y.position; });
    return anchors;
}

// An index past the end is ignored, so an empty or shortened outline passes through unchanged.
void wallMarkersMoveZ(Loop& points, std::size_t i, double z)
{
    if (i < points.size())
        points[i].z = z;
}

} // namespace

// Sets height and length only when it returns true. A face cut to a trapezoid or to more than four
// corners gives false, and CalcWallMarkers then takes the area of the outline instead.
bool tBauteilInfo::takeRectangleSize(double tol)
{
    const Loop pts = wallMarkersPoints(outline);
    if (pts.size() != 4)
        return false;
    const auto side = [&](std::size_t i) { return pts[(i + 1) % 4] - pts[i]; };
    const host::geom::Tol t(tol, 1e-6);
    if (!side(0).isParallelTo(side(2), t) || !side(1).isParallelTo(side(3), t))
        return false;
    // The outline may begin with a level or an upright side, so the steeper of the first two
    // counts as the height. For (0,0,0), (4000,0,0), (4000,0,2500), (0,0,2500) side 1 is the
    // upright one: height 2500, length 4000.
    const bool firstVertical = std::abs(side(0).normal().z) > std::abs(side(1).normal().z);
    height = firstVertical ? side(0).length() : side(1).length();
    length = firstVertical ? side(1).length() : side(0).length();
    return true;
}

// Gives a code from 1 to 8 for the 45 degree sector the direction falls into in the plan, and in
// `remainder` the signed angle from that sector's middle. With north at pi/2, the direction (0,1)
// gives code 1, and (1,0) gives code 3, both with remainder 0.
int CRoomAnalysis::orientationCode(const Vector3d& direction, double northAngle, double& remainder)
{
    // atan2 lies between -pi and pi, so for a north angle from 0 to pi a single added turn brings
    // the difference into 0 to 2 pi.
    double a = std::atan2(direction.y, direction.x) - northAngle;
    if (a < 0.0)
        a += 2.0 * kWallMarkersPi;
    // Counted in steps of pi/8, a full turn is 16 and a sector is two steps wide. The sector
    // around north straddles the zero angle and therefore appears twice in the table, as 0 to 1
    // and as 15 to 16; `c` is the middle of each sector in the same steps.
    const double b = a / (kWallMarkersPi / 8.0);
    constexpr double eps = 1e-10;
    static const struct {
        double from, to;
        int code, c;
    } kSectors[] = {{0, 1, 1, 0},   {1, 3, 8, 2},    {3, 5, 7, 4},    {5, 7, 6, 6},   {7, 9, 5, 8},
                    {9, 11, 4, 10}, {11, 13, 3, 12}, {13, 15, 2, 14}, {15, 16, 1, 16}};
    for (const auto& sector : kSectors) {
        // The slack keeps rounding from dropping an angle between two sectors. On a shared border
        // the earlier row wins: b = 1 gives code 1 with a remainder of pi/8.
        if (b >= sector.from - eps && b <= sector.to + eps) {
            remainder = a - sector.c * kWallMarkersPi / 8.0;
            return sector.code;
        }
    }
    // An angle outside the table has no sector: code 0, with the whole angle handed back.
    remainder = a;
    return 0;
}

// The room across is found through the wall key: both faces of a wall carry the same key in their
// contours. Returns the first room of the storey that matches, or -1.
int CRoomAnalysis::findRoomAcrossSegment(const tGeschossInfo& storey, int roomIndex,
                                         int segmentIndex) const
{
    const tRaumInfo& room = rooms[static_cast<std::size_t>(roomIndex)];
    const building::CContour& own = contours[static_cast<std::size_t>(room.contourIndex)];
    const building::tKonturSegment& g = own.segments()[static_cast<std::size_t>(segmentIndex)];
    for (int q : storey.roomIndices.items) {
        const tRaumInfo& other = rooms[static_cast<std::size_t>(q)];
        if (other.contourIndex < 0)
            continue;
        const building::CContour& c = contours[static_cast<std::size_t>(other.contourIndex)];
        for (std::size_t k = 0; k < c.segments().size(); ++k) {
            // Only the segment itself is passed over, not its room. A wall standing free inside a
            // room has both faces in one contour, and the result is then `roomIndex` itself, which
            // CalcWallMarkers handles as a case of its own.
            if (q == roomIndex && static_cast<int>(k) == segmentIndex)
                continue;
            const building::tKonturSegment& s = c.segments()[k];
            // The key alone is not enough, because a long wall can border several rooms; the
            // overlap picks the one opposite this segment.
            if (s.key == g.key && segmentsOverlap(g.edge, s.edge, tolerance.equalPoint()))
                return q;
        }
    }
    return -1;
}

// Builds the face of a wall over the stretch it shares with `segment`: foot at the near end, foot
// at the far end, then the top from the far end back to the near one. CalcWallMarkers relies on
// that order when it divides a face at the ground. On false the polygon is left empty.
bool CRoomAnalysis::facePolygonOfWall(ObjectId id, const LineSeg3d& segment, const Point3d& offset,
                                      double height, std::vector<Point3d>& polygon,
                                      Vector3d& normal) const
{
    polygon.clear();
    AecDbWall wall;
    if (!wall.open(id))
        return false;
    // Brings the wall's baseline into the coordinates of the contour before the two are compared.
    const Vector3d shift = offset - Point3d::kOrigin;
    const LineSeg3d base(wallBaseline(wall).startPoint() + shift,
                         wallBaseline(wall).endPoint() + shift);
    // The common part of the baseline and the segment, on the segment.
    const LineSeg3d projected = projectSegmentOnLine(segment, base);
    const tFacePoint p0 = wallMarkersOnFace(segment, projected.startPoint());
    const tFacePoint p1 = wallMarkersOnFace(segment, projected.endPoint());
    const double len = segment.length();
    // The wall may reach beyond the segment on either side, so the stretch is cut to the segment.
    // A wall covering -200 to 3000 of a 4000 long segment gives 0 to 3000.
    const double from = std::max(0.0, std::min(p0.s, p1.s));
    const double to = std::min(len, std::max(p0.s, p1.s));
    // Wall and segment that merely touch have no face in common.
    if (to - from <= tolerance.equalPoint())
        return false;
    const Vector3d dir = segment.direction();
    const Point3d a = segment.startPoint() + dir * from;
    const Point3d b = segment.startPoint() + dir * to;

    // Where along the wall the two ends lie, and whether the segment runs against the wall.
    const Vector3d wallDir = base.direction();
    // Anchors are positioned along the wall, the polygon along the segment; when the two run in
    // opposite directions the order of the anchors has to change with them.
    const bool against = dir.dotProduct(wallDir) < 0.0;
    const auto along = [&](const Point3d& p) {
        return (p - base.startPoint()).dotProduct(wallDir);
    };

    double liftA = 0.0;
    double liftB = 0.0;
    AecWallCutLine floorLine;
    // A floor line is followed only when it is one straight piece between two anchors; otherwise
    // the foot stays at the height of the segment.
    if (wall.floorLine(floorLine) && floorLine.numAnchors() == 2) {
        const std::vector<tRoofAnchor> anchors =
            wallMarkersAnchors(floorLine, AecWallCutLine::kFloorLine, wall);
        liftA = wallMarkersHeightAt(anchors, along(a));
        liftB = wallMarkersHeightAt(anchors, along(b));
    }
    polygon.push_back(a + Vector3d(0, 0, liftA));
    polygon.push_back(b + Vector3d(0, 0, liftB));

    AecWallCutLine roofLine;
    if (!wall.roofLine(roofLine)) {
        polygon.push_back(b + Vector3d(0, 0, height));
        polygon.push_back(a + Vector3d(0, 0, height));
    } else {
        std::vector<tRoofAnchor> anchors =
            wallMarkersAnchors(roofLine, AecWallCutLine::kRoofLine, wall);
        // A roof line that is level to within one drawing unit counts as a plain top and takes the
        // given height, so a room's deviating height also applies to walls that carry such a line.
        if (anchors.size() == 2 && std::abs(anchors[0].height - anchors[1].height) <= drawingUnit)
            anchors[0].height = anchors[1].height = height;
        // The profile between the ends of the common part, from the segment's end back to its
        // start.
        const double sa = along(a);
        const double sb = along(b);
        std::vector<tRoofAnchor> profile{{sb, wallMarkersHeightAt(anchors, sb)}};
        // The ends of the stretch are added separately, so anchors lying on them are kept out by a
        // small margin and no corner appears twice.
        const double lo = std::min(sa, sb);
        const double hi = std::max(sa, sb);
        std::vector<tRoofAnchor> inner;
        for (const tRoofAnchor& anchor : anchors)
            if (anchor.position > lo + 1e-9 && anchor.position < hi - 1e-9)
                inner.push_back(anchor);
        // The top runs from b back to a. When segment and wall run the same way, b has the larger
        // position and the ascending anchors must be turned round; when they run against each
        // other, ascending is already right. For a gable wall of 6000 with its ridge at 3000 this
        // gives 6000, 3000, 0.
        if (!against)
            std::reverse(inner.begin(), inner.end());
        profile.insert(profile.end(), inner.begin(), inner.end());
        profile.push_back({sa, wallMarkersHeightAt(anchors, sa)});
        for (const tRoofAnchor& point : profile) {
            const Point3d onWall = base.startPoint() + wallDir * point.position;
            // Roof points are found on the wall's baseline and projected back onto the segment, so
            // the whole polygon lies in one upright plane.
            const double s = wallMarkersOnFace(segment, onWall).s;
            polygon.push_back(segment.startPoint() + dir * s + Vector3d(0, 0, point.height));
        }
    }
    // The wall's own normal, not that of the face; the caller uses it as the axis for turning the
    // edge direction.
    normal = wall.normal();
    return true;
}

// For each contour edge that carries a wall key, one component is appended to the room, and the
// steps build on each other: face polygon, cut under the ceilings, size, room across, adjacency,
// then the openings, which copy the wall's results. A component that turns out to be unusable is
// taken off the end of the list again. Last, a face crossing the ground level is divided in two.
void CRoomAnalysis::CalcWallMarkers()
{
    readWidthSettings();
    auto* store = app::vars();
    const int oppositeFlatHeated = store ? store->getInt("GM_OPP_APPARTMENT_HEATED", 0, 0) : 0;
    // A drawing that never had the north angle set gets the module's own quarter turn, so that
    // its walls still get their compass codes.
    double north = store ? store->getDouble("NORDWINKEL", 2, DBL_MAX) : DBL_MAX;
    // DBL_MAX is the default asked for above, so it marks an angle that was never stored. With a
    // quarter turn the drawing's Y axis is north.
    if (north == DBL_MAX)
        north = kWallMarkersPi / 2.0;
    const double u = drawingUnit;
    const double tol = tolerance.equalPoint();

    for (const std::vector<int>& section : sections) {
        for (int s : section) {
            const tGeschossInfo& storey = storeys[static_cast<std::size_t>(s)];
            for (int r : storey.roomIndices.items) {
                tRaumInfo& room = rooms[static_cast<std::size_t>(r)];
                if (room.contourIndex < 0)
                    continue;
                const building::CContour& contour =
                    contours[static_cast<std::size_t>(room.contourIndex)];
                const auto& segments = contour.segments();
                for (std::size_t gi = 0; gi < segments.size(); ++gi) {
                    const building::tKonturSegment& g = segments[gi];
                    // Leaves out short edges, edges no wall was assigned to, and keys beyond the
                    // wall list, which is indexed with the key below.
                    if (g.edge.length() < 100.0 * u || g.key < 0 ||
                        static_cast<std::size_t>(g.key) >= walls.size())
                        continue;
                    const tKantenPaar& w = walls[static_cast<std::size_t>(g.key)];
                    const std::size_t ci = room.walls.size();
                    room.appendBauteil(static_cast<int>(segments.size()));
                    // This reference holds only while room.walls does not grow. Within the loop
                    // body the list grows again only at the very end, when the part above the
                    // ground is added.
                    tBauteilInfo& c = room.walls[ci];
                    c.wallId = w.id;
                    c.exposure = w.exterior;
                    Point3d offset = Point3d::kOrigin;
                    getElementOffset(w.id, offset);
                    double h = w.height;

                    Loop polygon;
                    Vector3d axis(0, 0, 1);
                    const Vector3d up(0, 0, 1);
                    if (w.kind == 0) {
                        // A room with its own height overrides the height of the wall record, but
                        // only for walls of this kind.
                        if (room.roomData.m_deviatingHeight != 0)
                            h = room.roomData.m_roomHeight * u;
                        Vector3d wallNormal;
                        if (facePolygonOfWall(w.id, g.edge, offset, h, polygon, wallNormal))
                            axis = wallNormal;
                    } else if (w.kind == 1) {
                        // The face stands on the record's axis here, not on the contour edge.
                        polygon = {w.axis.startPoint(), w.axis.endPoint(),
                                   w.axis.endPoint() + up * h, w.axis.startPoint() + up * h};
                    } else if (w.kind == 2 && w.width <= g.edge.length() + 1e-10) {
                        // The full edge serves as the face. An edge shorter than the record's
                        // width leaves the polygon empty, and the component is dropped below.
                        polygon = {g.edge.startPoint(), g.edge.endPoint(),
                                   g.edge.endPoint() + up * h, g.edge.startPoint() + up * h};
                        c.area = g.edge.length() * h;
                    }
                    // No common stretch or no usable kind: the component appended above is
                    // removed, so the list holds no entries without a face.
                    if (polygon.empty()) {
                        room.walls.items.pop_back();
                        continue;
                    }
                    wallMarkersSetFace(c, polygon);
                    // Has to come before the measuring: a face cut by a sloped ceiling is usually
                    // no longer a rectangle and must then be measured by its area.
                    c.clipWallUnderRoof(room.ceilings, g.edge, tol);
                    if (c.takeRectangleSize(tol)) {
                        // A positive value on the segment takes precedence over the length
                        // measured from the polygon.
                        if (g.value > 0.0)
                            c.length = g.value;
                    } else {
                        c.area = areaOfOutline(c.outline);
                    }
                    if (w.exterior == 0)
                        c.neighbourRoom = findRoomAcrossSegment(storey, r, static_cast<int>(gi));

                    const double turn =
                        room.orientation == 1 ? -kWallMarkersPi / 2.0 : kWallMarkersPi / 2.0;
                    // The edge direction is turned a quarter to one side or the other according to
                    // the contour's orientation, and the compass code is taken for the opposite
                    // direction. For an edge along +X with an orientation other than 1, the normal
                    // is +Y and -Y is looked up: with north at pi/2 that is code 5.
                    c.normal = g.edge.direction().rotatedBy(turn, axis);
                    c.orientation = orientationCode(-c.normal, north, c.sectorRemainder);

                    const int n = c.neighbourRoom;
                    if (n < 0) {
                        // Without a room across: 1 for an interior wall, 2 for an exterior wall of
                        // a storey below level 0, 0 for other exterior walls.
                        c.adjacency = w.exterior == 0 ? 1 : (storey.level < 0 ? 2 : 0);
                    } else if (n == r && ci > 0 && room.walls[ci - 1].neighbourRoom == r) {
                        // The room lies on both sides of one wall: one face is enough.
                        room.walls[ci - 1].adjacency = 21;
                        room.walls.items.pop_back();
                        continue;
                    } else {
                        const tRaumInfo& across = rooms[static_cast<std::size_t>(n)];
                        c.neighbourHeatingTemp = across.roomData.m_heatingTemp;
                        c.neighbourCoolingTemp = across.roomData.m_coolingTemp;
                        // The order of these tests matters, as later ones override earlier ones: 3
                        // or 1 by the type of the room across, then 8 for another flat unless the
                        // setting counts it as heated, and last 1 for a room left out of the load
                        // calculation.
                        c.adjacency = across.roomData.m_roomTypeCode == 8 ? 1 : 3;
                        if (across.roomData.m_flatName != room.roomData.m_flatName &&
                            oppositeFlatHeated == 0)
                            c.adjacency = 8;
                        if (across.roomData.m_notInLoadCalculation != 0)
                            c.adjacency = 1;
                    }
                    c.kind = w.exterior != 0 ? 3 : 7;
                    c.name = describeWallElement(w);

                    // Openings of the wall along this face.
                    std::vector<ObjectId> ids;
                    getOpeningsOnSegment(w.id, g.edge, ids);
                    // Taken after the cut under the ceilings, so the openings are tested against
                    // the face that is really left.
                    const Loop face = wallMarkersPoints(c.outline);
                    for (ObjectId id : ids) {
                        AecDbOpeningBase opening;
                        if (!opening.open(id))
                            continue;
                        tSubbauteilInfo& e = c.appendSubbauteil(static_cast<int>(ids.size()));
                        e.openingId = id;
                        e.normal = c.normal;
                        const AecOpeningProfile profile = opening.flatProfile();
                        if (profile.isRectangle) {
                            // The width is rounded in units independent of the drawing and then
                            // scaled back; the area below uses the rounded width.
                            e.width = roundOpeningWidth(opening.roughWidth() / u) * u;
                            e.height = opening.roughHeight();
                            e.area = e.width * e.height;
                        } else {
                            // Other shapes have only the area of their profile; they stay in the
                            // list but get no outline further down.
                            e.area = profile.area;
                        }
                        // Copied from the wall, which is why the room across must be settled
                        // before the openings are read.
                        e.adjacency = c.adjacency;
                        e.neighbourHeatingTemp = c.neighbourHeatingTemp;
                        e.neighbourCoolingTemp = c.neighbourCoolingTemp;
                        const bool exterior = w.exterior != 0;
                        const auto styleName = [&](AecDbOpeningStyle::Kind kind, double& frame) {
                            AecDbOpeningStyle style(kind);
                            frame = 0.0;
                            // A style that does not open leaves an empty name and a frame width of
                            // 0, so a window with some area then counts as fully glazed.
                            if (!style.open(opening.styleId()))
                                return CString();
                            frame = style.frameWidth();
                            return style.alternateName();
                        };
                        double frame = 0.0;
                        switch (opening.kind()) {
                        case AecDbOpeningBase::kWindow: {
                            e.kind = exterior ? 1 : 5;
                            e.name = styleName(AecDbOpeningStyle::kWindow, frame);
                            double perimeter = profile.perimeter;
                            // A profile without a perimeter is measured as a rectangle of the
                            // rough size.
                            if (perimeter == 0.0)
                                perimeter = 2.0 * (opening.roughWidth() + opening.roughHeight());
                            // The frame is taken as a strip along the perimeter. A window of 1000
                            // by 1000 with a frame of 50 gives 1 - 50 * 4000 / 1000000 = 0.8; the
                            // test on the area avoids a division by zero.
                            if (e.area > 0.0)
                                e.glazing = 1.0 - frame * perimeter / e.area;
                            break;
                        }
                        case AecDbOpeningBase::kDoor:
                            e.kind = exterior ? 2 : 6;
                            e.name = styleName(AecDbOpeningStyle::kDoor, frame);
                            break;
                        case AecDbOpeningBase::kWindowAssembly:
                            e.kind = exterior ? 1 : 5;
                            break;
                        default:
                            e.kind = 13;
                            break;
                        }
                        e.orientation = 10;

                        Point3d first;
                        Point3d second;
                        // The opening has already been appended and keeps its area and kind; only
                        // the outline and the sill height are missing.
                        if (!profile.isRectangle || !opening.getEndPoints(first, second))
                            continue;
                        // The sill ends projected onto the face, then raised by the height.
                        const Vector3d shift = offset - Point3d::kOrigin;
                        const auto onFace = [&](const Point3d& p) {
                            const tFacePoint f = wallMarkersOnFace(g.edge, p + shift);
                            // The start point already brings its own elevation, so it is taken off
                            // f.z; on a level edge the result has exactly the elevation of `p`.
                            return g.edge.startPoint() + g.edge.direction() * f.s +
                                   Vector3d(0, 0, f.z - g.edge.startPoint().z);
                        };
                        const double top = opening.shapeHeight();
                        Loop outline{onFace(first), onFace(second),
                                     onFace(second) + Vector3d(0, 0, top),
                                     onFace(first) + Vector3d(0, 0, top)};
                        // Taken before the corners are shifted below, so the sill height stays the
                        // true one.
                        const double d = outline[0].z - g.edge.startPoint().z;
                        if (std::abs(d) <= tol) {
                            // A sill on the wall's foot is raised by one drawing unit, which keeps
                            // the opening's lower edge from coinciding with the edge of the face.
                            outline[0].z += u;
                            outline[1].z += u;
                        }
                        if (!wallMarkersInsideFace(face, g.edge, outline[2])) {
                            // The top is lowered by one unit only if the opening ends below the
                            // wall's top or within a unit of it. In a wall of 2500 with a unit of
                            // 1, a door of 2500 from the floor gets its top at 2499, while one of
                            // 2600 keeps its outline.
                            if (!(d + e.height > c.height) ||
                                std::abs(d + e.height - c.height) <= u) {
                                outline[2].z -= u;
                                outline[3].z -= u;
                            }
                        }
                        if (e.kind == 1 || e.kind == 5)
                            e.sillHeight = d;
                        wallMarkersSetFace(e, outline);
                    }

                    for (tSubbauteilInfo& window : c.openings.items) {
                        if (!window.isOpeningKind())
                            continue;
                        // Needs a pass of its own, because an opening can lie above one that was
                        // appended after it. The flag stays 1 until some other opening is found
                        // below.
                        window.noOpeningBelow = 1;
                        for (const tSubbauteilInfo& other : c.openings.items)
                            if (&other != &window && window.isAbove(other, tol))
                                window.noOpeningBelow = 0;
                    }
                    c.topElevation = c.height + storey.slabThickness;

                    // A ground storey's exterior wall that reaches below the ground: the part
                    // below and the part above become two components.
                    const Loop pts = wallMarkersPoints(c.outline);
                    // Elevation 0 is the ground. Only faces with four corners are divided, since
                    // the steps below rely on corners 0 and 1 being the foot and 2 and 3 the top.
                    if (w.exterior != 0 && storey.ground == 1 && pts.size() == 4 &&
                        pts[0].z < 0.0 && pts[2].z > 0.0) {
                        // Copied before `c` is changed, so both parts keep the wall's name,
                        // orientation and length.
                        tBauteilInfo above = c;
                        Loop below = pts;
                        wallMarkersMoveZ(below, 2, 0.0);
                        wallMarkersMoveZ(below, 3, 0.0);
                        wallMarkersSetFace(c, below);
                        // A face from -1000 to 1500 with a length of 4000 becomes a lower part
                        // 1000 high with an area of 4000000 and an upper part 1500 high with an
                        // area of 6000000.
                        c.height = -pts[0].z;
                        c.topElevation = c.height;
                        c.area = c.length * c.height;
                        c.adjacency = 2;
                        Loop upper = pts;
                        wallMarkersMoveZ(upper, 0, 0.0);
                        wallMarkersMoveZ(upper, 1, 0.0);
                        wallMarkersSetFace(above, upper);
                        above.height = pts[2].z;
                        above.topElevation = above.height + storey.slabThickness;
                        above.area = above.length * above.height;
                        above.adjacency = 0;
                        tRaList<tSubbauteilInfo> lower;
                        tRaList<tSubbauteilInfo> higher;
                        lower.growLength = c.openings.growLength;
                        higher.growLength = c.openings.growLength;
                        // Walking from the back and inserting at the front keeps the openings in
                        // their original order in both lists.
                        for (std::size_t k = c.openings.size(); k-- > 0;) {
                            tSubbauteilInfo e = c.openings[k];
                            const Loop ep = wallMarkersPoints(e.outline);
                            double lo = 0.0;
                            double hi = 0.0;
                            if (!ep.empty()) {
                                lo = hi = ep[0].z;
                                for (const Point3d& p : ep) {
                                    lo = std::min(lo, p.z);
                                    hi = std::max(hi, p.z);
                                }
                            }
                            // Openings without an outline have no known height and go to the upper
                            // part, together with those that start at or above the ground.
                            if (ep.empty() || lo >= 0.0) {
                                e.adjacency = 0;
                                higher.items.insert(higher.items.begin(), e);
                            } else if (hi <= 0.0) {
                                e.adjacency = 2;
                                lower.items.insert(lower.items.begin(), e);
                            } else if (ep.size() == 4) {
                                // An opening across the ground level is divided like the wall. One
                                // from -500 to 700 with a width of 1000 leaves 500 of height below
                                // and 700 above, each with its own outline and area.
                                tSubbauteilInfo top = e;
                                Loop b = ep;
                                wallMarkersMoveZ(b, 2, 0.0);
                                wallMarkersMoveZ(b, 3, 0.0);
                                wallMarkersSetFace(e, b);
                                e.height = -lo;
                                e.area = e.width * e.height;
                                e.adjacency = 2;
                                lower.items.insert(lower.items.begin(), e);
                                Loop t = ep;
                                wallMarkersMoveZ(t, 0, 0.0);
                                wallMarkersMoveZ(t, 1, 0.0);
                                wallMarkersSetFace(top, t);
                                top.height = hi;
                                top.area = top.width * top.height;
                                top.adjacency = 0;
                                higher.items.insert(higher.items.begin(), top);
                            } else {
                                // Outlines with another number of corners cannot be cut by moving
                                // two corners, so the opening stays whole in the upper part.
                                e.adjacency = 0;
                                higher.items.insert(higher.items.begin(), e);
                            }
                        }
                        // Replaced only now, because the loop above still reads c.openings.
                        c.openings = std::move(lower);
                        above.openings = std::move(higher);
                        // Must stay the last step for this edge: adding to the list may move its
                        // elements, and `c` must not be used afterwards.
                        room.walls.items.push_back(std::move(above));
                    }
                }
            }
        }
    }
}

} // namespace housedesk::rooms
