// The geometry of a captured room: its segments along the walls, its gross outline and floor
// areas; room or shaft; label candidates; the room-number layer key; layer and ceiling helpers.
#include "housedesk/rooms/RoomGeometry.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/CaptureGeometry.h"
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Line3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace housedesk::rooms {

using building::CContour;
using building::tKonturSegment;
using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;
using Loop = tvxFlaecheMitPunkten::Loop;

namespace {

// Where the two lines cross in plan, at the height `z`; nothing for lines (nearly) parallel.
std::optional<Point3d> roomGeomPlanCrossing(const LineSeg3d& a, const LineSeg3d& b, double z)
{
    const double ax = a.endPoint().x - a.startPoint().x;
    const double ay = a.endPoint().y - a.startPoint().y;
    const double bx = b.endPoint().x - b.startPoint().x;
    const double by = b.endPoint().y - b.startPoint().y;
    // The denominator is the product of both plan lengths and the sine of the angle between the
    // lines, so the test against scale limits the angle alone, whatever the lengths. A segment
    // with no length in plan gives scale 0 and no crossing.
    const double denom = ax * by - ay * bx;
    const double scale = std::hypot(ax, ay) * std::hypot(bx, by);
    if (scale <= 0.0 || std::abs(denom) <= 1e-12 * scale)
        return std::nullopt;
    const double rx = b.startPoint().x - a.startPoint().x;
    const double ry = b.startPoint().y - a.startPoint().y;
    // t runs along a from its start and is not held to 0 to 1, so the crossing may lie beyond
    // either segment; callers that need it inside test for that. With a from (0,0) to (10,0) and b
    // from (4,-5) to (4,5), t is 40 / 100 = 0.4 and the point is (4,0).
    const double t = (rx * by - ry * bx) / denom;
    return Point3d(a.startPoint().x + ax * t, a.startPoint().y + ay * t, z);
}

LineSeg3d roomGeomAtLevel(const LineSeg3d& s, double z)
{
    return LineSeg3d(Point3d(s.startPoint().x, s.startPoint().y, z),
                     Point3d(s.endPoint().x, s.endPoint().y, z));
}

Vector3d roomGeomPlanDirection(const LineSeg3d& s)
{
    return Vector3d(s.endPoint().x - s.startPoint().x, s.endPoint().y - s.startPoint().y, 0.0);
}

// The angle between the two lines, ignoring their sense (0 to π/2).
double roomGeomLineAngle(const Vector3d& a, const Vector3d& b)
{
    const double la = a.length();
    const double lb = b.length();
    if (la <= 0.0 || lb <= 0.0)
        return 0.0;
    // The absolute value makes opposite directions give 0, and the clamp keeps a rounded quotient
    // slightly above 1 out of acos, which would return NaN.
    return std::acos(std::clamp(std::abs(a.dotProduct(b)) / (la * lb), 0.0, 1.0));
}

constexpr int kRoomGeomMaxSplits = 100000;

} // namespace

int tKantenPaar::connectionPoints(const LineSeg3d& segment, std::vector<Point3d>& points) const
{
    points.clear();
    AecDbWall wall;
    if (!wall.open(id))
        return 0;
    // Junctions along a curved wall are not split.
    if (wall.wallType() != AecDbWall::kStraight)
        return 0;
    const double tol = host::geom::Tol::global().equalPoint();
    WallConnectionQuery query(wall);
    for (int i = query.count(); i-- > 0;) {
        if (query.referingType(i) != WallConnectionQuery::MID)
            continue;
        AecDbWall other;
        if (!other.open(query.referedId(i)))
            continue;
        const LineSeg3d line = wallCentreLine(other);
        if (std::abs(line.startPoint().z - axis.startPoint().z) > 1e-10)
            continue;
        auto crossing = roomGeomPlanCrossing(segment, line, 0.0);
        if (!crossing)
            continue;
        // At the segment's own height where it crosses.
        const Point3d onSegment = segment.line().closestPointTo(
            Point3d(crossing->x, crossing->y, segment.startPoint().z));
        // Points at the ends are left out: a split there would make a piece without length, and
        // the piece after a split begins at its junction, which must not be found again.
        if (isStrictlyInside(segment, onSegment, tol))
            points.push_back(onSegment);
    }
    // Nearest first, because computeRoomGeometry splits at the front point only and asks again for
    // the rest.
    sortByDistance(points, segment.startPoint());
    return static_cast<int>(points.size());
}

void CRoomAnalysis::computeRoomGeometry(tRaumInfo& room)
{
    // Cleared before any exit, so a room without a usable contour does not keep the previous
    // room's outline.
    m_grossOutline.clear();
    if (room.contourIndex < 0 || static_cast<std::size_t>(room.contourIndex) >= contours.size())
        return;
    CContour& contour = contours[static_cast<std::size_t>(room.contourIndex)];
    // A reference, not a copy: the merges and splits below go through the contour and change this
    // list, hence the access by index and the size read anew in each pass.
    std::vector<tKonturSegment>& segs = contour.segments();
    const host::geom::Tol& global = host::geom::Tol::global();
    const auto wallOf = [this](int key) -> const tKantenPaar* {
        return key >= 0 && static_cast<std::size_t>(key) < walls.size()
                   ? &walls[static_cast<std::size_t>(key)]
                   : nullptr;
    };

    // 1. Segments of one wall element that run on in the same direction become one.
    for (std::size_t i = 0; i + 1 < segs.size();) {
        const Vector3d da = segs[i].edge.endPoint() - segs[i].edge.startPoint();
        const Vector3d db = segs[i + 1].edge.endPoint() - segs[i + 1].edge.startPoint();
        if (segs[i].key == segs[i + 1].key && !da.isZeroLength(global) &&
            !db.isZeroLength(global) && da.isCodirectionalTo(db, global)) {
            // i stays where it is after a merge, so a run of three or more pieces collapses into
            // the first one by one.
            contour.setSegment(static_cast<int>(i), segs[i].edge.startPoint(),
                               segs[i + 1].edge.endPoint());
            contour.removeSegment(static_cast<int>(i) + 1);
        } else {
            ++i;
        }
    }

    // 2. A wall joining in the middle splits the segment, so each side of it can have its own
    // neighbour; the piece after the point is examined next and may be split again.
    int splits = 0;
    for (std::size_t i = 0; i < segs.size() && splits < kRoomGeomMaxSplits; ++i) {
        const tKantenPaar* wall = wallOf(segs[i].key);
        if (!wall)
            continue;
        std::vector<Point3d> points;
        if (junctionPoints(segs[i].key, segs[i].edge, points) == 0)
            continue;
        // Copied first because the split changes the list the key is read from. The new piece gets
        // the same key, so the next pass looks for further junctions on the same wall.
        const int key = segs[i].key;
        contour.splitSegment(static_cast<int>(i), points.front(), false);
        contour.setSegmentFlags(static_cast<int>(i) + 1, false, key);
        ++splits;
    }

    // The count is fixed from here on: curves, widths, exterior, guess and startCorner are indexed
    // like the segments, so no segment may be added or removed below.
    const std::size_t n = segs.size();
    if (n == 0)
        return;
    const double z = segs.front().edge.startPoint().z;
    const double u = drawingUnit > 0.0 ? drawingUnit : 1.0;

    // 3. The line each segment stands for in the gross outline: the wall's axis along the
    // segment, or the segment itself where no wall is.
    std::vector<LineSeg3d> curves(n);
    std::vector<double> widths(n, 0.0);
    std::vector<bool> exterior(n, false);
    for (std::size_t j = 0; j < n; ++j) {
        const tKonturSegment& s = segs[j];
        const tKantenPaar* wall = wallOf(s.key);
        const LineSeg3d axis = wall ? roomGeomAtLevel(wall->axis, z) : LineSeg3d();
        const bool axisUsable = wall && axis.length() > global.equalPoint();
        if (axisUsable && wall->kind == 0) {
            // The axis is used as an endless line: both segment ends are projected onto it, which
            // gives the stretch of axis beside this segment even when the wall runs on past the
            // room.
            const host::geom::Line3d line = axis.line();
            curves[j] = LineSeg3d(line.closestPointTo(roomGeomAtLevel(s.edge, z).startPoint()),
                                  line.closestPointTo(roomGeomAtLevel(s.edge, z).endPoint()));
        } else if (axisUsable && wall->kind == 1) {
            // Here the whole axis is taken, at its own length and in its own sense; step 5 turns
            // it round if it runs against the contour.
            curves[j] = axis;
        } else {
            curves[j] = roomGeomAtLevel(s.edge, z);
            continue;
        }
        widths[j] = wall->width;
        exterior[j] = wall->exterior != 0;
    }

    // Corner guesses: the point of each curve nearest to the one before.
    std::vector<Point3d> guess(n);
    for (std::size_t j = 0; j < n; ++j) {
        Point3d p;
        closestPointsOfSegments(curves[(j + n - 1) % n], curves[j], p, guess[j]);
    }

    // 4. The direction of the contour from its turning angles.
    if (room.orientation == -1 && n >= 3) {
        // The turning angles add up to about 2π for a counter-clockwise contour and -2π for a
        // clockwise one: a square gives four times +90° or four times -90°. Corners next to a side
        // without length are skipped, as they have no direction to turn from or to.
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            const Vector3d in = guess[j] - guess[(j + n - 1) % n];
            const Vector3d out = guess[(j + 1) % n] - guess[j];
            if (in.isZeroLength(global) || out.isZeroLength(global))
                continue;
            const double cross = in.x * out.y - in.y * out.x;
            const double dot = in.x * out.x + in.y * out.y;
            sum += std::atan2(cross, dot);
        }
        room.orientation = sum < 0.0 ? 1 : 0;
    }
    const bool clockwise = room.orientation == 1;

    // 5. Each curve runs with the contour; exterior walls count to their outer face.
    for (std::size_t j = 0; j < n; ++j) {
        const Vector3d along = guess[(j + 1) % n] - guess[j];
        if (roomGeomPlanDirection(curves[j]).dotProduct(along) < 0.0)
            curves[j] = LineSeg3d(curves[j].endPoint(), curves[j].startPoint());
        if (!exterior[j])
            continue;
        const Vector3d d = roomGeomPlanDirection(curves[j]).normal();
        // A counter-clockwise contour has the room on its left, so outside is to the right: the
        // direction (1,0) gives (0,-1). This holds only because the curve has been turned to run
        // with the contour just above.
        const Vector3d outward = clockwise ? Vector3d(-d.y, d.x, 0.0) : Vector3d(d.y, -d.x, 0.0);
        // The axis counts as the middle of the wall, so half the width reaches the outer face: a
        // wall 300 wide moves by 150.
        const Vector3d shift = outward * (widths[j] / 2.0);
        curves[j] = LineSeg3d(curves[j].startPoint() + shift, curves[j].endPoint() + shift);
    }

    // 6. The corners of the gross outline between each curve and the one before.
    const double onLineTol = 3.0 * u;
    std::vector<Point3d> corners;
    // A step in the outline adds two corners, so the index of a segment and that of its corner can
    // drift apart; this list keeps the link.
    std::vector<std::size_t> startCorner(n, 0);
    for (std::size_t j = 0; j < n; ++j) {
        const LineSeg3d& prev = curves[(j + n - 1) % n];
        const LineSeg3d& cur = curves[j];
        std::optional<Point3d> corner;
        // 0.26 rad is about 15°. Below it the crossing of two nearly parallel lines could lie far
        // away from the room, so their nearest points decide instead.
        if (roomGeomLineAngle(roomGeomPlanDirection(prev), roomGeomPlanDirection(cur)) >= 0.26)
            corner = roomGeomPlanCrossing(prev, cur, z);
        if (corner) {
            corners.push_back(*corner);
        } else {
            Point3d p;
            Point3d q;
            closestPointsOfSegments(prev, cur, p, q);
            if (prev.distanceTo(q) <= 1e-10) {
                corners.push_back(q);
            } else if (cur.line().distanceTo(p) <= onLineTol) {
                corners.push_back(midPoint(p, q));
            } else {
                // Two walls of different width in line: the outline steps from one face to
                // the other.
                corners.push_back(p);
                corners.push_back(q);
            }
        }
        // After a step this is the second of its two corners, so the step's own length counts for
        // neither neighbour. With a step before segment 2 of four, the five corners give the start
        // indices 0, 1, 3 and 4, and segment 1 ends at corner 2.
        startCorner[j] = corners.size() - 1;
    }

    // 7. Gross lengths along the outline.
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t a = startCorner[j];
        segs[j].value = corners[a].distanceTo(corners[(a + 1) % corners.size()]);
    }

    // 8. Floor areas.
    // A column or a shaft standing in the room is no floor of it.
    room.netFloorArea = contour.getNetArea();
    room.grossFloorArea = building::getPolygonArea(corners);
    m_grossOutline = corners;
}

int CRoomAnalysis::junctionPoints(int key, const LineSeg3d& segment, std::vector<Point3d>& points)
{
    points.clear();
    if (key < 0 || static_cast<std::size_t>(key) >= walls.size())
        return 0;
    const tKantenPaar& element = walls[static_cast<std::size_t>(key)];
    // The cached lines serve only while m_wallGridCount equals the number of walls; otherwise the
    // element opens its wall and asks for the connections anew.
    if (m_wallGridCount != walls.size())
        return element.connectionPoints(segment, points);
    auto found = m_junctionLines.find(key);
    if (found == m_junctionLines.end())
        found = m_junctionLines.emplace(key, junctionLinesOf(key)).first;
    const double tol = host::geom::Tol::global().equalPoint();
    for (const LineSeg3d& line : found->second) {
        if (std::abs(line.startPoint().z - element.axis.startPoint().z) > 1e-10)
            continue;
        auto crossing = roomGeomPlanCrossing(segment, line, 0.0);
        if (!crossing)
            continue;
        const Point3d onSegment = segment.line().closestPointTo(
            Point3d(crossing->x, crossing->y, segment.startPoint().z));
        if (isStrictlyInside(segment, onSegment, tol))
            points.push_back(onSegment);
    }
    sortByDistance(points, segment.startPoint());
    return static_cast<int>(points.size());
}

void CRoomAnalysis::classifyRoomOrShaft(CContour& contour, bool keepUntyped)
{
    const double area = contour.getArea();
    const double m = 1000.0 * drawingUnit;
    // Type 1 is a room and 2 a shaft. Only a small contour that has an area and no openings can
    // become a shaft: at drawingUnit 1 the limit is 3,000,000, so 1500 x 1500 qualifies and 2000 x
    // 2000 does not.
    int type = 1;
    if (area <= 3.0 * m * m && std::abs(area) > 1e-10 && !segmentsHaveOpenings(contour)) {
        const ObjectId label = contour.getLabelId();
        if (!label.isNull()) {
            // The label's name decides for a small contour: an empty one or "Raum 3" makes it a
            // shaft, "Küche" keeps it a room.
            building::CRoomData data;
            data.readFromLabel(label);
            // "Raum " begins the name the label step gives a room it knows nothing of.
            type = data.m_roomName.IsEmpty() || data.m_roomName.Left(5) == CString("Raum ") ? 2 : 1;
        } else {
            if (keepUntyped)
                return;
            type = 2;
        }
    }
    tvxDbContourArea record;
    if (!record.open(contour.areaId()))
        return;
    record.setType(static_cast<tvxDbContourArea::EType>(type));
    record.write();
    // The contour in memory follows the record, and findLabels reads this type right after the
    // call. When the record cannot be opened, both stay as they were.
    contour.setType(type);
    if (type != 2)
        return;
    report(app::translate("Diese Raumkontur wurde jetzt wegen der kleinen Fläche als Schacht "
                          "markiert. Bitte prüfen."),
           1, contour.areaId());
    host::db::ObjectPtr<host::db::Entity> entity(contour.areaId(), host::db::OpenMode::ForWrite);
    if (entity)
        entity->setColorIndex(14);
}

void CRoomAnalysis::readRoomNumberLayerKey()
{
    using frame3d::tvxFrameworkManager;
    const CString name = FrameworkHelpers::GetLayerNameFor("A", "RAUMNR", "$OHNE$", false);
    if (name.IsEmpty())
        return;
    const tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    frame3d::LayerNameParts parts;
    if (!framework.deComposeLayername(name, parts) || framework.getAllMatchingLayers(parts).empty())
        return;
    const auto record = frame3d::tvxKomponentenManager::instance().getAtDictkuerzel("RAUMNR");
    if (record)
        roomNumberLayerKey = record->getLayerkuerzel();
}

int CRoomAnalysis::labelCandidatesInRoom(const tRaumInfo& room, std::vector<ObjectId>& ids) const
{
    ids.clear();
    if (room.contourIndex < 0 || static_cast<std::size_t>(room.contourIndex) >= contours.size())
        return 0;
    tvxDbContourArea area;
    if (!area.open(contours[static_cast<std::size_t>(room.contourIndex)].areaId()))
        return 0;
    const tvxFlaecheMitPunkten outline = area.flaeche();
    const double e = outline.getKonturPoint(0, 0).z;
    // Points well beyond the outline's extents are passed over before the exact test, so that a
    // room does not test every text of a large drawing in full.
    const host::geom::Extents3d ext = outline.extents();
    const double margin = 10.0 * drawingUnit + 1.0;
    const std::size_t count = std::min(labelCandidatePoints.size(), labelCandidateIds.size());
    for (std::size_t i = 0; i < count; ++i) {
        Point3d p = labelCandidatePoints[i];
        // This height limit is only a coarse sieve; findLabelText later keeps just what lies
        // within 10 times drawingUnit of the first segment's height.
        if (std::abs(p.z - e) >= 20.0 * drawingUnit)
            continue;
        if (p.x < ext.minPoint().x - margin || p.x > ext.maxPoint().x + margin ||
            p.y < ext.minPoint().y - margin || p.y > ext.maxPoint().y + margin)
            continue;
        p.z = e;
        if (outline.isPointInside(p, true, false, true))
            ids.push_back(labelCandidateIds[i]);
    }
    return static_cast<int>(ids.size());
}

namespace {

// The vertical plane a wall stands in, as a level frame of its own: x along the segment, y up.
// The booleans of the area library work in plan, so a wall outline is cut in this frame.
struct tWallFrame {
    Point3d origin;
    Vector3d along;
    Vector3d across;
    // Distance of the wall outline from the segment's vertical plane, measured along `across`.
    // toLocal drops it and toWorld adds it back.
    double offset = 0.0;

    Point3d toLocal(const Point3d& p) const
    {
        // With origin (100,0,0) and along (1,0,0), the point (400,0,2500) becomes (300,2500,0):
        // the distance along the wall, then the height.
        const Vector3d v(p.x - origin.x, p.y - origin.y, 0.0);
        return Point3d(v.dotProduct(along), p.z, 0.0);
    }
    Point3d toWorld(const Point3d& q) const
    {
        const Point3d plan = origin + along * q.x + across * offset;
        return Point3d(plan.x, plan.y, q.y);
    }
    tvxFlaecheMitPunkten map(const tvxFlaecheMitPunkten& area, bool local) const
    {
        std::vector<Loop> loops = area.loops();
        for (Loop& loop : loops)
            for (Point3d& p : loop)
                p = local ? toLocal(p) : toWorld(p);
        if (loops.empty())
            return {};
        tvxFlaecheMitPunkten out(loops[0]);
        for (std::size_t i = 1; i < loops.size(); ++i)
            out.addLoch(loops[i]);
        return out;
    }
};

bool roomGeomHorizontal(const LineSeg3d& g, double tol)
{
    return std::abs(g.endPoint().z - g.startPoint().z) <= tol;
}

} // namespace

void tBauteilInfo::clipWallUnderRoof(const tRaList<tFlaecheInfo>& ceilings,
                                     const LineSeg3d& segment, double tol)
{
    const Vector3d plan = roomGeomPlanDirection(segment);
    if (plan.length() <= tol || outline.numLoops() == 0 || outline.loops()[0].empty())
        return;
    tWallFrame frame;
    frame.origin = Point3d(segment.startPoint().x, segment.startPoint().y, 0.0);
    frame.along = plan.normal();
    frame.across = Vector3d(-frame.along.y, frame.along.x, 0.0);
    const Point3d first = outline.getKonturPoint(0, 0);
    frame.offset =
        Vector3d(first.x - frame.origin.x, first.y - frame.origin.y, 0.0).dotProduct(frame.across);

    // Each roof works on the outline the roofs before it have left, so the points and extents are
    // read anew in every pass.
    for (const tFlaecheInfo& roof : ceilings.items) {
        if (roof.roofContour < 0)
            continue;
        LineSeg3d g;
        if (!ceilingLineOnWall(roof, *this, segment, tol, g))
            continue;
        Loop points;
        outline.getKonturPoints(points, false, 0);
        const host::geom::Extents3d ext = outline.extents();
        const bool horizontal = roomGeomHorizontal(g, tol);
        if (horizontal && std::min(g.startPoint().z, g.endPoint().z) > ext.maxPoint().z) {
            // A roof above the wall: its top corners go up to the roof.
            const auto roofPlane = outlinePlane(roof.outline);
            const bool levelRoof = roofPlane && std::abs(roofPlane->normal().z) >= 1.0 - 1e-9;
            // Only a wall with four corners has two plain top corners to raise. A level roof
            // raises them only when the list holds no other ceiling.
            if (points.size() != 4 || (ceilings.size() >= 2 && levelRoof))
                continue;
            int i = 0, j = 0;
            topCornerIndices(points, i, j, tol);
            if (!projectsOntoSurface(points[static_cast<std::size_t>(i)], roof, tol) ||
                !projectsOntoSurface(points[static_cast<std::size_t>(j)], roof, tol))
                continue;
            const host::geom::Line3d line = g.line();
            // Both corners move to the nearest point of the level roof line: a top at 2500 goes up
            // to 2800 when the line lies there.
            for (int k : {i, j})
                points[static_cast<std::size_t>(k)] =
                    line.closestPointTo(points[static_cast<std::size_t>(k)]);
            tvxFlaecheMitPunkten raised(points);
            for (std::size_t h = 1; h < outline.loops().size(); ++h)
                raised.addLoch(outline.loops()[h]);
            outline = raised;
            continue;
        }
        Loop roofPoints;
        roof.outline.getKonturPoints(roofPoints, false, 0);
        if (roofPoints.size() >= 5 && horizontal)
            continue;
        if (points.size() == 4) {
            // The line grows by the factor 1.00001 about its middle, so that the cut's sides pass
            // just outside the sides of a wall exactly as long; 5000 becomes 5000.05.
            const Point3d m = midPoint(g.startPoint(), g.endPoint());
            g = LineSeg3d(m + (g.startPoint() - m) * 1.00001, m + (g.endPoint() - m) * 1.00001);
        }
        // Everything of the wall above the roof line goes: the cut reaches a whole wall height
        // above the line's higher end.
        Point3d a = frame.toLocal(g.startPoint());
        Point3d b = frame.toLocal(g.endPoint());
        // a has to be the left end, so that the cut's corners run counter-clockwise whichever way
        // the line was given.
        if (a.x > b.x)
            std::swap(a, b);
        // For a line rising from 2000 to 2600 on a wall from 0 to 3000 the cut reaches 5600. The
        // tolerance keeps a wall without height from giving a cut without height.
        const double top = std::max(a.y, b.y) + std::max(ext.maxPoint().z - ext.minPoint().z, tol);
        const tvxFlaecheMitPunkten cut(Loop{a, b, Point3d(b.x, top, 0.0), Point3d(a.x, top, 0.0)});
        tvxFlaecheMitPunkten local = frame.map(outline, true);
        std::vector<tvxFlaecheMitPunkten> meet;
        if (tvxFlaechenUtil::booleanOper(local, cut, tvxFlaechenUtil::kIntersection, meet) < 1)
            continue;
        // The cut is made on a copy; the outline is replaced only after it has succeeded.
        if (!local.substract(cut, frame.toLocal(first)))
            continue;
        local.cleanObsoleteKonturKanten(tol);
        outline = frame.map(local, false);
    }
}

ObjectId findLayerByElevation(const std::map<ObjectId, double>& layers, double elevation,
                              double tol)
{
    // The map runs in the order of the layer ids, so of two layers within the tolerance the one
    // with the lower id is returned, even if the other is nearer.
    for (const auto& [layer, z] : layers)
        if (std::abs(z - elevation) <= tol)
            return layer;
    return {};
}

bool ceilingLineOnWall(const tFlaecheInfo& ceiling, const tFlaecheInfo& wall,
                       const LineSeg3d& segment, double tol, LineSeg3d& line)
{
    const auto ceilingPlane = outlinePlane(ceiling.outline);
    const auto wallPlane = outlinePlane(wall.outline);
    if (!ceilingPlane || !wallPlane)
        return false;
    const Vector3d nc = ceilingPlane->normal();
    const Vector3d nw = wallPlane->normal();
    const Point3d ow = wallPlane->pointOnPlane();
    const Vector3d dir = nc.crossProduct(nw);
    if (dir.length() <= 1e-9)
        return false;
    const Vector3d d = dir.normal();
    Loop pts;
    ceiling.outline.getKonturPoints(pts, true, 0);
    bool any = false;
    double lo = 0.0, hi = 0.0;
    Point3d pLo, pHi;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const double da = nw.dotProduct(pts[i] - ow);
        const double db = nw.dotProduct(pts[i + 1] - ow);
        // Both ends on one side of the wall's plane mean no crossing. Equal distances mean an edge
        // parallel to the plane, which would divide by zero below.
        if ((da > 0.0 && db > 0.0) || (da < 0.0 && db < 0.0) || da == db)
            continue;
        // The crossing is interpolated: da = 300 and db = -100 put it at 300 / 400 = 0.75 of the
        // edge.
        const Point3d x = pts[i] + (pts[i + 1] - pts[i]) * (da / (da - db));
        const double t = d.dotProduct(x.asVector());
        // Only the outermost crossings along the meeting line are kept, so a ceiling whose edges
        // cross four times still gives one line, gaps included.
        if (!any || t < lo) {
            lo = t;
            pLo = x;
        }
        if (!any || t > hi) {
            hi = t;
            pHi = x;
        }
        any = true;
    }
    if (!any)
        return false;
    line = LineSeg3d(pLo, pHi);
    return segmentsOverlap(roomGeomAtLevel(line, 0.0), roomGeomAtLevel(segment, 0.0), tol);
}

} // namespace housedesk::rooms
