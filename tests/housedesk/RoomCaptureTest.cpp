// The automatic room capture on small drawings: tolerances of the drawing checks, storeys and
// building sections from storey outlines, contours corrected in height and layer, the walls along
// contour segments, rooms that reach into further storeys, label candidates and room names.
#include "housedesk/rooms/RoomCapture.h"
#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"
#include "housedesk/building/Contour.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/RoomAnalysis.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/win/WinInput.h"

#include "tests/housedesk/HousedeskTestDrawing.h"
#include "tests/housedesk/RoomCaptureFixture.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace housedesk::rooms {
namespace {

using building::CContour;
using building::tKonturSegment;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using Loop = tvxFlaecheMitPunkten::Loop;
using test::HousedeskRoomCapture;
using test::roomCaptureRect;

// Draws small plans, runs a CRoomAnalysis over them and compares the storeys, rooms, contours,
// labels and reports it leaves. The usual path is to draw with the fixture's helpers, let
// checkDrawing take over unit, tolerance and mode, call FindRooms and, where names matter,
// findLabels after it. Some cases fill the context's contours or walls by hand instead and run a
// single step. The results refer to each other by index: sections to storeys, storeys to rooms,
// rooms to contours and contour segments to walls, so the checks follow these indices from list to
// list.
TEST_F(HousedeskRoomCapture, DrawingChecksSetToleranceFromTheDrawingUnitAndEraseEarlierReports)
{
    const struct {
        double unit;
        // The point tolerance is five times the unit: 0.1 gives 0.5 and 10 gives 50. The angle
        // tolerance is 5 degrees in radians for each unit.
        double point;
    } rows[] = {{1.0, 5.0}, {0.1, 0.5}, {10.0, 50.0}};
    for (const auto& row : rows) {
        app::vars()->make_set("ZEICHNUNGSEINHEIT", row.unit, 2);
        CRoomAnalysis context;
        // This report is there to be erased: without it the last check of the row would pass even
        // if checkDrawing left old reports in place.
        context.report("alt", 1, ObjectId());
        EXPECT_EQ(context.checkDrawing(), 1);
        EXPECT_DOUBLE_EQ(context.drawingUnit, row.unit);
        EXPECT_DOUBLE_EQ(context.tolerance.equalPoint(), row.point);
        EXPECT_DOUBLE_EQ(context.tolerance.equalVector(), 0.08726646259971647) << "5 degrees";
        EXPECT_EQ(context.drawingMode, 1);
        EXPECT_TRUE(reports().empty()) << "a run starts without the reports of the one before";
    }
}

TEST_F(HousedeskRoomCapture, StoreysOfStackedOutlinesSortByNumberInTheirSection)
{
    // The storey height of 3000 expected below comes from the storey manager, not from the
    // outlines, so it has to be set before the run.
    setStoreys(3000);
    // Outlines entered in the order OG1, EG, OG2 (by area, largest first).
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 10000, 8000, 3000), "OG1");
    // The areas are 80, 72 and 64 million square units for OG1, EG and OG2, so `storeys` holds OG1
    // at index 0, EG at 1 and OG2 at 2.
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 9000, 8000, 0), "EG");
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 8000, 8000, 6000), "OG2");
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    ASSERT_EQ(context.sections.size(), 1u) << "stacked outlines over each other: one section";
    ASSERT_EQ(context.storeys.size(), 3u);
    std::vector<CString> order;
    // A section holds indices into `storeys`. Sorted by storey number they read 1, 0, 2 here,
    // while `storeys` itself keeps the order by area.
    for (int s : context.sections[0])
        order.push_back(context.storeys[static_cast<std::size_t>(s)].storeyKey);
    EXPECT_EQ(order, (std::vector<CString>{"EG", "OG1", "OG2"}));
    const tGeschossInfo& og1 = context.storeys[0];
    EXPECT_EQ(og1.name, CString("1. Obergeschoss"));
    EXPECT_DOUBLE_EQ(og1.storeyHeight, 3000.0);
    EXPECT_DOUBLE_EQ(og1.slabThickness, 200.0);
    // The clear height is the storey height less the slab: 3000 - 200 = 2800.
    EXPECT_DOUBLE_EQ(og1.clearHeight, 2800.0);
    EXPECT_EQ(og1.level, 1);
    EXPECT_EQ(og1.ground, 1) << "ERDGESCHOSSHOEHE unset: every storey lies below it";
    EXPECT_FALSE(og1.hasRefPoint());

    // A storey outline beside the others starts a second section.
    area(tvxDbContourArea::kStorey, roomCaptureRect(20000, 0, 25000, 5000, 3000), "OG1");
    // The same context runs a second time. Exactly two sections also shows that the section of the
    // first run is not counted again.
    ASSERT_TRUE(context.FindRooms());
    EXPECT_EQ(context.sections.size(), 2u);
}

TEST_F(HousedeskRoomCapture, SideBySideOutlinesNeedReferencePointsThatAgreeWithinAStorey)
{
    // checkDrawing copies the mode into the context, so the mode is set before ready. In mode 0
    // the storeys lie side by side and each storey outline needs a reference point.
    setMode(0);
    // The two points lie 500 apart, far beyond the point tolerance of 5, so they cannot pass as
    // equal.
    const Point3d ref1(0, 0, 0), ref2(500, 0, 0);
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 10000, 8000), "EG", &ref1);
    // An annex that overlaps the main outline.
    area(tvxDbContourArea::kStorey, roomCaptureRect(8000, 0, 12000, 3000), "EG", &ref1);
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    ASSERT_EQ(context.storeys.size(), 1u);
    EXPECT_EQ(context.storeys[0].outlines.size(), 2u) << "equal points: one storey, two outlines";

    // One outline of EG now contradicts the others, and the outline of OG1 has no reference point
    // at all: one run has to report both mistakes.
    area(tvxDbContourArea::kStorey, roomCaptureRect(5000, 5000, 9000, 9000), "EG", &ref2);
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 30000, 2000, 32000), "OG1");
    // A new context starts without the storey found above, and its checkDrawing erases earlier
    // reports, so the counts below belong to this run alone.
    CRoomAnalysis second;
    ready(second);
    EXPECT_FALSE(second.FindRooms());
    const std::vector<tvxReport> found = reports();
    // Only reports of type 0 are counted, the type that goes with a failed run here; a warning
    // with the same text would not satisfy the check.
    const auto count = [&](const char* text) {
        return std::count_if(found.begin(), found.end(), [&](const tvxReport& r) {
            return r.text == CString(text) && r.type == 0;
        });
    };
    // One differing outline among three gives two reports of this kind, not one.
    EXPECT_EQ(count("Unterschiedliche Referenzpunkte innerhalb eines Geschosses."), 2);
    EXPECT_EQ(count("Geschossumriss erfordert einen Referenzpunkt, wenn \"Geschosse "
                    "nebeneinander\" eingestellt ist."),
              1);
    ASSERT_EQ(second.storeys.size(), 1u) << "the outline without a point makes no storey";
    // The outline with the other point is reported but still joins the storey, which therefore
    // holds three outlines and not two.
    EXPECT_EQ(second.storeys[0].outlines.size(), 3u);
    EXPECT_EQ(second.storeys[0].refPoint, ref1) << "the first outline's point stays";
}

TEST_F(HousedeskRoomCapture, AContourBelongsToTheStoreyWhoseOutlineItStartsInWithinTenUnits)
{
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 10000, 8000), "EG");
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    // A contour starts at its lower left corner (x, 1000, z). A start at x = 10000 lies on the
    // edge of the outline and counts as inside, although the rest of the contour reaches out to
    // 12000; 10100 is outside. In height 10 units either way still belong to the storey and 11 do
    // not.
    const struct {
        double x;
        double z;
        int storey;
    } rows[] = {{1000, 0, 0},    {1000, 10, 0}, {1000, -10, 0}, {1000, 11, -1},
                {1000, -11, -1}, {10000, 0, 0}, {10100, 0, -1}};
    for (const auto& row : rows) {
        tvxDbContourArea a;
        a.setContour(roomCaptureRect(row.x, 1000, row.x + 2000, 3000, row.z));
        a.setType(tvxDbContourArea::kRoom);
        // No storey layer is passed for this contour, and it is drawn after FindRooms, so the
        // storey can be found only by comparing its geometry with the outline already in the
        // context.
        const CContour c = loaded(a.append());
        EXPECT_EQ(context.findStoreyOfContour(c), row.storey) << row.x << " " << row.z;
    }
    EXPECT_EQ(context.findStoreyOfContour(CContour()), -1) << "no segments";
}

TEST_F(HousedeskRoomCapture, StackedContoursAreLoweredOrMovedToTheStoreyAtTheirHeight)
{
    setStoreys(3000);
    // The lift is the height of an EG contour above its floor at 0. A lift of 1 stays as it is
    // without a report, 50 and 99 are lowered to 0, and from 100 on the contour keeps its height.
    // The type -1 of the first row is never compared with a report; it only has to differ from 0.
    const struct {
        double lift;
        const char* report;
        int type;
        double zAfter;
        const char* storeyAfter;
    } rows[] = {
        {1, nullptr, -1, 1, "EG"},
        {50, "Z-Koordinate der Kontur wurde korrigiert.", 1, 0, "EG"},
        {99, "Z-Koordinate der Kontur wurde korrigiert.", 1, 0, "EG"},
        // 100 above is too far to lower; no storey was seen at that height.
        {100, "Kontur liegt in der falschen Höhe", 0, 100, "EG"},
        // At the height of OG1, whose layer was seen first: moved to it.
        {3000, "Layer der Kontur wurde korrigiert.", 1, 3000, "OG1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lift);
        // Each row gets a new drawing, so the contours and reports of the row before cannot count.
        // The components, the mode and the storey heights are set up again for it.
        ASSERT_TRUE(host::app::documentManager().newDocument().ok());
        app::defineFrameworkComponents();
        setMode(1);
        setStoreys(3000);
        area(tvxDbContourArea::kRoom, roomCaptureRect(0, 0, 100, 100, 3000), "OG1");
        const ObjectId id =
            area(tvxDbContourArea::kRoom, roomCaptureRect(0, 0, 4000, 3000, row.lift), "EG");
        CRoomAnalysis context;
        ready(context);
        // The list is filled by hand so that correctContours runs alone. The OG1 contour has to
        // stand first: the row with a lift of 3000 needs its storey and height to be known when
        // the EG contour is looked at.
        context.contours = {
            loaded(area(tvxDbContourArea::kRoom, roomCaptureRect(0, 0, 100, 100, 3000), "OG1")),
            loaded(id)};
        const bool ok = context.correctContours();
        // Only the report of type 0 makes the step fail; contours that were corrected with a
        // report of type 1 still let the run go on.
        EXPECT_EQ(ok, row.type != 0);
        const std::vector<tvxReport> found = reports();
        if (row.report) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].text, CString(row.report));
            EXPECT_EQ(found[0].type, row.type);
            // The report points to the contour that was corrected or rejected, not to the OG1
            // contour beside it.
            EXPECT_EQ(found[0].id, id);
        } else {
            EXPECT_TRUE(found.empty());
        }
        // The area is opened anew from the drawing, so these checks see what correctContours wrote
        // there and not the copy in the context.
        tvxDbContourArea after;
        ASSERT_TRUE(after.open(id));
        for (const Point3d& p : after.outline())
            EXPECT_DOUBLE_EQ(p.z, row.zAfter);
        ObjectPtr<host::db::Entity> entity(id, OpenMode::ForRead);
        // The storey is read from the layer name of the entity; a contour moves to another storey
        // by changing its layer, while its height stays at 3000.
        EXPECT_EQ(building::getStoreyIdFromLayer(CString(entity->layer().c_str())),
                  CString(row.storeyAfter));
        // The copy in memory has to follow the change of layer as well, or later steps would still
        // take the contour for one of EG.
        EXPECT_EQ(context.contours[1].storeyKey(), CString(row.storeyAfter));
    }
}

TEST_F(HousedeskRoomCapture, ALoweredContourStandsAtItsStoreyInMemoryToo)
{
    // The drawing's contour is lowered from 50 to 0; the capture's copy must follow, or it lies
    // more than 10 units above the storey outline and belongs to no storey.
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 10000, 8000), "EG");
    const ObjectId room =
        area(tvxDbContourArea::kRoom, roomCaptureRect(1000, 1000, 5000, 4000, 50), "EG");
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    ASSERT_EQ(context.rooms.size(), 1u);
    // A room does not hold its contour but the index of it in `contours`, so the lookup goes
    // through contourIndex.
    const CContour& contour =
        context.contours[static_cast<std::size_t>(context.rooms[0].contourIndex)];
    EXPECT_EQ(contour.areaId(), room);
    // Segments, outline and extents each carry a height of their own, so all three are checked:
    // lowering one and leaving another at 50 would make the contour contradict itself.
    EXPECT_DOUBLE_EQ(contour.segments()[0].edge.startPoint().z, 0.0);
    EXPECT_DOUBLE_EQ(contour.outline().getKonturPoint(0, 0).z, 0.0);
    EXPECT_DOUBLE_EQ(contour.extMax().z, 0.0);
    // The storey lists the room by its index, which shows that the lowered contour was matched
    // with the outline at 0.
    EXPECT_EQ(context.storeys[0].roomIndices.items, std::vector<int>{0});
    // Only this one text is ruled out, because the lowering from 50 to 0 leaves a report of its
    // own.
    for (const tvxReport& r : reports())
        EXPECT_NE(r.text, CString("Raumkontur befindet sich nicht innerhalb eines "
                                  "Geschossumrisses."));
}

TEST_F(HousedeskRoomCapture, AWallBelongsToASegmentByDistanceAndOverlap)
{
    // The bottom side of a contour (length L) along a wall of width 240 at `offset` from it,
    // covering x = 0 .. `overlap`. Storey outlines need 201 units or 30 % of the side.
    const struct {
        const char* what;
        tvxDbContourArea::EType type;
        double length;
        double offset;
        double overlap;
        bool assigned;
    } rows[] = {
        {"storey outline, 150 of 1000", tvxDbContourArea::kStorey, 1000, 0, 150, false},
        {"room contour, 150 of 1000", tvxDbContourArea::kRoom, 1000, 0, 150, true},
        {"storey outline, 201 of 1000", tvxDbContourArea::kStorey, 1000, 0, 201, true},
        {"storey outline, 200 of 1000", tvxDbContourArea::kStorey, 1000, 0, 200, false},
        {"storey outline, 150 of 500 (30 %)", tvxDbContourArea::kStorey, 500, 0, 150, true},
        {"storey outline, 145 of 500", tvxDbContourArea::kStorey, 500, 0, 145, false},
        {"axis 167 away (< 0.7 x 240)", tvxDbContourArea::kRoom, 1000, 167, 1000, true},
        {"axis 169 away", tvxDbContourArea::kRoom, 1000, 169, 1000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CRoomAnalysis context;
        // checkDrawing is not called here, so the unit and the tolerance are set by hand to the
        // values it gives at one unit per millimetre.
        context.drawingUnit = 1.0;
        context.tolerance = host::geom::Tol(5.0, 0.08726646259971647);
        tKantenPaar e;
        e.kind = 0;
        e.width = 240;
        // The axis runs parallel to the bottom side, `offset` below it, and starts at the same
        // corner, so its length is the overlap.
        e.axis = LineSeg3d({0, -row.offset, 0}, {row.overlap, -row.offset, 0});
        context.walls.items = {e};
        tvxDbContourArea a;
        a.setContour(roomCaptureRect(0, 0, row.length, row.length));
        a.setType(row.type);
        CContour contour = loaded(a.append());
        // The contour passed in is changed itself: its sides may be split, and each piece gets the
        // key of its wall.
        context.assignWallsToSegments(contour);
        // The key of the piece of the bottom side at x = 75.
        int key = -2;
        // x = 75 lies within the shortest overlap of 145, so the piece found is the one beside the
        // wall even where the side was split. If no piece is found the key stays -2, which matches
        // neither expected value.
        for (const tKonturSegment& s : contour.segments())
            if (s.edge.isOn({75, 0, 0}) && std::abs(s.edge.startPoint().y) < 1e-9 &&
                std::abs(s.edge.endPoint().y) < 1e-9)
                key = s.key;
        // The key is the index in `walls`, here 0 for the only wall; -1 stands for no wall.
        EXPECT_EQ(key, row.assigned ? 0 : -1);
    }
}

TEST_F(HousedeskRoomCapture, AWallCountsByItsBodyWhateverFaceItsAxisFollowsAndWhereItStands)
{
    // A room of 4520 x 3520 inside a storey outline of 5000 x 4000, its four walls 240 wide: the
    // south and east walls drawn on their outer faces, the north wall on its inner face, the
    // west wall on its middle. They stand on the floor, or on a slab 150 above it (still in the
    // storey, which reaches up to OG1 at 3000), or on OG1's floor (no wall of this room).
    setStoreys(3000);
    // The net area is the contour itself, 4520 x 3520. Four walls add 240 on each side, so the
    // gross area is (4520 + 480) x (3520 + 480) = 5000 x 4000. Without a wall on any side the
    // gross area equals the net area.
    const struct {
        const char* what;
        double base;
        int walls;
        double gross;
    } rows[] = {
        // By hand: every wall is exterior, the gross outline runs round their outer faces.
        {"on the floor", 0, 4, 5000.0 * 4000},
        {"on a slab 150 above", 150, 4, 5000.0 * 4000},
        {"on the storey above", 3000, 0, 4520.0 * 3520},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one drawing, so the walls and outlines of the row before are erased;
        // otherwise the walls at 0 would still be there for the row at 3000.
        clearDrawing();
        const double z = row.base;
        // The wall is drawn first, then opened again to change its justification. Without write
        // the drawing would keep the wall as it was appended.
        const auto justified = [&](const Point3d& from, const Point3d& to, int justification) {
            AecDbWall w;
            ASSERT_TRUE(w.open(wall(from, to, 240)));
            ASSERT_TRUE(w.setJustificationType(justification));
            ASSERT_TRUE(w.write());
        };
        // This axis runs east on y = 0 and kRight puts it on the right face, so the body lies to
        // its left, from y = 0 to 240, where the room begins. The next wall runs north on x = 5000
        // and by the same rule fills x = 4760 to 5000.
        justified({0, 0, z}, {5000, 0, z}, AecDbWall::kRight);
        justified({5000, 0, z}, {5000, 4000, z}, AecDbWall::kRight);
        // Running west with the axis on the left face, the body lies to the north, from y = 3760
        // to 4000. The axis is on the edge of the room here, not on the outside.
        justified({5000, 3760, z}, {0, 3760, z}, AecDbWall::kLeft);
        // A centred axis at x = 120 has 120 on either side, so this body fills x = 0 to 240.
        justified({120, 4000, z}, {120, 0, z}, AecDbWall::kCenter);
        area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 5000, 4000), "EG");
        area(tvxDbContourArea::kRoom, roomCaptureRect(240, 240, 4760, 3760), "EG");
        CRoomAnalysis context;
        ready(context);
        ASSERT_TRUE(context.FindRooms());
        ASSERT_EQ(context.rooms.size(), 1u);
        const tRaumInfo& room = context.rooms[0];
        const CContour& contour = context.contours[static_cast<std::size_t>(room.contourIndex)];
        // A set counts a wall once even if several pieces of the contour lie along it; pieces with
        // a negative key have no wall and are left out.
        std::set<int> walls;
        for (const tKonturSegment& s : contour.segments())
            if (s.key >= 0)
                walls.insert(s.key);
        EXPECT_EQ(static_cast<int>(walls.size()), row.walls);
        // The net area is the same in each row, whether or not walls were found; only the gross
        // area depends on them.
        EXPECT_NEAR(room.netFloorArea, 4520.0 * 3520, 1e-3);
        EXPECT_NEAR(room.grossFloorArea, row.gross, 1e-3);
    }
}

TEST_F(HousedeskRoomCapture, ASideAlongOverlappingWallsIsSplitIntoOnePiecePerWall)
{
    CRoomAnalysis context;
    // The context is filled by hand, as if checkDrawing had run at one unit per millimetre, so
    // only the assignment of walls is at work.
    context.drawingUnit = 1.0;
    context.tolerance = host::geom::Tol(5.0, 0.08726646259971647);
    // Each axis lies exactly on the bottom side, y = 0, so distance plays no part and the ranges
    // in x alone decide.
    const auto element = [](double x0, double x1) {
        tKantenPaar e;
        e.kind = 0;
        e.width = 240;
        e.axis = LineSeg3d({x0, 0, 0}, {x1, 0, 0});
        return e;
    };
    // The same wall drawn twice at the far end, one over the middle and one at the start.
    context.walls.items = {element(3000, 4000), element(3000, 4000), element(1500, 3000),
                           element(0, 1500)};
    tvxDbContourArea a;
    a.setContour(roomCaptureRect(0, 0, 4000, 3000));
    a.setType(tvxDbContourArea::kRoom);
    CContour contour = loaded(a.append());
    context.assignWallsToSegments(contour);
    std::vector<std::pair<double, int>> bottom;
    // Only pieces with both ends on y = 0 belong to the bottom side. They are kept as start x and
    // key and then sorted, so the order of the pieces inside the contour does not matter.
    for (const tKonturSegment& s : contour.segments())
        if (std::abs(s.edge.startPoint().y) < 1e-9 && std::abs(s.edge.endPoint().y) < 1e-9)
            bottom.emplace_back(s.edge.startPoint().x, s.key);
    std::sort(bottom.begin(), bottom.end());
    // The keys are positions in the list of walls, which was filled from the far end, so they fall
    // as x grows: 3 from 0, 2 from 1500, 0 from 3000. Of the two equal walls the first one, 0,
    // gets the piece and the second, 1, gets none.
    EXPECT_EQ(bottom, (std::vector<std::pair<double, int>>{{0, 3}, {1500, 2}, {3000, 0}}));
    // Three pieces of the bottom side and the three other sides, which stay whole, make six.
    EXPECT_EQ(contour.segments().size(), 6u);
}

TEST_F(HousedeskRoomCapture, APartitionJoiningFromTheOtherSideSplitsTheRoomSide)
{
    // The room's right side runs along the wall x = 5057.5; a partition joins that wall from
    // the other side at y = 3000, and one beyond the room's reach at y = 9000 does not count.
    area(tvxDbContourArea::kStorey, roomCaptureRect(-200, -200, 10000, 10000), "EG");
    area(tvxDbContourArea::kRoom, roomCaptureRect(0, 0, 5000, 8000), "EG");
    // Half the width is 57.5, so the face of this wall lies at 5057.5 - 57.5 = 5000, exactly on
    // the right side of the room.
    wall({5057.5, -120, 0}, {5057.5, 9500, 0}, 115);
    // The partition starts on the axis of that wall and runs away from the room, so it never
    // touches the contour itself.
    wall({5057.5, 3000, 0}, {9000, 3000, 0}, 115);
    wall({5057.5, 9000, 0}, {9000, 9000, 0}, 115);
    // This wall is 240 wide around x = -120, so its inner face lies on the left side of the room
    // at x = 0.
    wall({-120, -120, 0}, {-120, 8120, 0}, 240);
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    ASSERT_EQ(context.rooms.size(), 1u);
    // Each piece on x = 5000 is recorded by its lower end, whichever way it runs, and the sorted
    // list shows where the side was split.
    const auto rightSide = [](const CContour& contour) {
        std::vector<double> starts;
        for (const tKonturSegment& s : contour.segments())
            if (std::abs(s.edge.startPoint().x - 5000) < 1e-9 &&
                std::abs(s.edge.endPoint().x - 5000) < 1e-9)
                starts.push_back(std::min(s.edge.startPoint().y, s.edge.endPoint().y));
        std::sort(starts.begin(), starts.end());
        return starts;
    };
    const CContour& found =
        context.contours[static_cast<std::size_t>(context.rooms[0].contourIndex)];
    // Two pieces, 0 to 3000 and 3000 to 8000. A start at 9000 would be beyond the end of the side.
    EXPECT_EQ(rightSide(found), (std::vector<double>{0, 3000}));

    // The host's own connection query gives the same points as the grid of the run.
    int rightKey = -1;
    for (const tKonturSegment& s : found.segments())
        if (std::abs(s.edge.startPoint().x - 5000) < 1e-9 &&
            std::abs(s.edge.endPoint().x - 5000) < 1e-9)
            rightKey = s.key;
    // The key is used as an index below; a -1 cast to std::size_t would reach far outside the list
    // of walls, so the case ends here if no wall was found.
    ASSERT_GE(rightKey, 0);
    // The side is put together again as one line, because in the split contour the junction is
    // already the end of a piece.
    const LineSeg3d whole({5000, 0, 0}, {5000, 8000, 0});
    std::vector<Point3d> atGrid;
    std::vector<Point3d> atHost;
    EXPECT_EQ(context.junctionPoints(rightKey, whole, atGrid), 1);
    EXPECT_EQ(context.walls[static_cast<std::size_t>(rightKey)].connectionPoints(whole, atHost), 1);
    EXPECT_EQ(atGrid, atHost);
    // The junction is given on the side of the room at x = 5000, not on the axis at 5057.5 where
    // the partition meets the wall.
    EXPECT_EQ(atGrid, (std::vector<Point3d>{{5000, 3000, 0}}));
    // The comparison is repeated for each piece that has a wall, including those without a
    // junction, where both lists have to agree as well.
    for (const tKonturSegment& s : found.segments()) {
        if (s.key < 0)
            continue;
        std::vector<Point3d> byGrid;
        std::vector<Point3d> byHost;
        context.junctionPoints(s.key, s.edge, byGrid);
        context.walls[static_cast<std::size_t>(s.key)].connectionPoints(s.edge, byHost);
        EXPECT_EQ(byGrid, byHost);
    }
}

TEST_F(HousedeskRoomCapture, ATallRoomReachesTheStoreysItsOwnHeightSpans)
{
    setStoreys(3000);
    for (const char* storey : {"KG", "EG", "OG1", "OG2"}) {
        // The heights match setStoreys(3000), the storey number times 3000, so each outline lies
        // on the floor of its storey.
        const double z = std::string(storey) == "KG"    ? -3000
                         : std::string(storey) == "EG"  ? 0
                         : std::string(storey) == "OG1" ? 3000
                                                        : 6000;
        area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 10000, 8000, z), storey);
    }
    // The room stands at 0. A top at 5000 passes the floor of OG1 at 3000 but not that of OG2 at
    // 6000; 6500 passes both. A top at 3000 only touches the next floor and does not count, while
    // 3002 does. KG below is never reached.
    const struct {
        int height;
        std::vector<int> roomsPerStorey; // KG, EG, OG1, OG2
    } rows[] = {
        {5000, {0, 1, 1, 0}},
        {3000, {0, 1, 0, 0}}, // the storey above starts exactly at the room's top
        {3002, {0, 1, 1, 0}},
        {6500, {0, 1, 1, 1}},
    };
    const ObjectId hall =
        area(tvxDbContourArea::kRoom, roomCaptureRect(1000, 1000, 6000, 5000), "EG");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.height);
        building::CRoomData data;
        data.m_roomName = "Halle";
        // The room's own height is marked as deviating, so that m_roomHeight and not the height of
        // the storey decides how far it reaches.
        data.m_deviatingHeight = 1;
        data.m_roomHeight = row.height;
        const ObjectId label =
            housedesk::test::housedeskTestLabel({{"RNAME", "Halle"}}, {2000, 2000, 0});
        // The room data reach the run through the label: they are written to it, and the area is
        // then linked to it by its id. Each row makes a new label and links the same area to it
        // instead of the last one.
        ASSERT_TRUE(data.writeToLabel(label));
        tvxDbContourArea a;
        ASSERT_TRUE(a.open(hall));
        a.setLabelId(label);
        ASSERT_TRUE(a.write());
        CRoomAnalysis context;
        ready(context);
        ASSERT_TRUE(context.FindRooms());
        std::vector<int> counts;
        // The counts are gathered in the order KG, EG, OG1, OG2, whatever order the storeys have
        // in the context, so they can be compared with the row.
        for (const char* key : {"KG", "EG", "OG1", "OG2"})
            for (const tGeschossInfo& storey : context.storeys.items)
                if (storey.storeyKey == CString(key))
                    counts.push_back(static_cast<int>(storey.roomIndices.size()));
        EXPECT_EQ(counts, row.roomsPerStorey);
        for (const tRaumInfo& room : context.rooms.items) {
            const CContour& c = context.contours[static_cast<std::size_t>(room.contourIndex)];
            // The rooms in the storeys above are further entries in the context that point to the
            // same area of the drawing, and they keep its name.
            EXPECT_EQ(c.areaId(), hall);
            EXPECT_EQ(room.roomData.m_roomName, CString("Halle"));
        }
        // In the row with height 3000 there is only one room, so there is no copy to look at. In
        // the others index 1 is the copy in OG1.
        if (context.rooms.size() > 1) {
            // The copy does not carry the deviating height on; only the room in its own storey
            // keeps it.
            EXPECT_EQ(context.rooms[1].roomData.m_deviatingHeight, 0);
            const CContour& copy =
                context.contours[static_cast<std::size_t>(context.rooms[1].contourIndex)];
            // The copy stands on the floor of OG1 at 3000, although the area it refers to lies at
            // 0. Outline and segments both have to be raised.
            EXPECT_DOUBLE_EQ(copy.outline().getKonturPoint(0, 0).z, 3000.0);
            EXPECT_DOUBLE_EQ(copy.segments()[0].edge.startPoint().z, 3000.0);
        }
    }
}

TEST_F(HousedeskRoomCapture, ShaftsAndRoomsOutsideEveryStoreyOutline)
{
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 10000, 8000), "EG");
    area(tvxDbContourArea::kShaft, roomCaptureRect(100, 100, 900, 900), "EG");
    // This contour carries the EG layer but begins at x = 20000, beyond the outline that ends at
    // 10000; the layer alone does not give it a storey.
    const ObjectId outside =
        area(tvxDbContourArea::kRoom, roomCaptureRect(20000, 0, 24000, 3000), "EG");
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    // Only the shaft becomes a room. The contour outside is reported and left out, yet FindRooms
    // still succeeds.
    ASSERT_EQ(context.rooms.size(), 1u);
    const building::CRoomData& shaft = context.rooms[0].roomData;
    // A shaft gets its room data from its contour type alone, as no label or text was drawn: no
    // heating or cooling temperature and no part in the load calculation.
    EXPECT_EQ(shaft.m_heatingTemp, 0.0);
    EXPECT_EQ(shaft.m_coolingTemp, 0.0);
    EXPECT_EQ(shaft.m_notInLoadCalculation, 1);
    EXPECT_EQ(shaft.m_roomTypeCode, 8);
    const std::vector<tvxReport> found = reports();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text,
              CString("Raumkontur befindet sich nicht innerhalb eines Geschossumrisses."));
    EXPECT_EQ(found[0].type, 1);
    EXPECT_EQ(found[0].id, outside);
    // A report of type 1 sets the warning flag and leaves the error flag alone.
    EXPECT_EQ(context.warningFlag, 1);
    EXPECT_EQ(context.errorFlag, 0);
}

TEST_F(HousedeskRoomCapture, RoomsThatOverlapOnOneStoreyAreReported)
{
    setStoreys(3000);
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 12000, 8000), "EG");
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 12000, 8000, 3000), "OG1");
    // Living room and kitchen overlap by 1 m x 4 m; the bath only touches the kitchen; a study
    // lies 1 mm into the bath, a sliver of 0.004 m²; the bedroom upstairs lies above the living
    // room, on another storey.
    const ObjectId living = area(tvxDbContourArea::kRoom, roomCaptureRect(0, 0, 5000, 8000), "EG");
    const ObjectId kitchen =
        area(tvxDbContourArea::kRoom, roomCaptureRect(4000, 4000, 10000, 8000), "EG");
    area(tvxDbContourArea::kRoom, roomCaptureRect(5000, 0, 10000, 4000), "EG");
    // The sliver is 1 x 4000 = 4000 square units, or 0.004 m², too small to be reported; the
    // overlap of living room and kitchen is 1000 x 4000, or 4 m².
    area(tvxDbContourArea::kRoom, roomCaptureRect(9999, 0, 12000, 4000), "EG");
    area(tvxDbContourArea::kRoom, roomCaptureRect(0, 0, 5000, 8000, 3000), "OG1");
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    // Overlapping rooms are reported but not dropped, so all five stay in the list.
    EXPECT_EQ(context.rooms.size(), 5u);
    std::vector<ObjectId> reported;
    // The loop looks at each report, so one with another text or of another type also fails the
    // case.
    for (const tvxReport& r : reports()) {
        EXPECT_EQ(r.text, CString("Raumkontur überschneidet sich mit einer anderen Raumkontur "
                                  "desselben Geschosses."));
        EXPECT_EQ(r.type, 1);
        reported.push_back(r.id);
    }
    // Both rooms of the pair are reported, once each. Bath, study and bedroom must not appear.
    EXPECT_EQ(reported, (std::vector<ObjectId>{living, kitchen}));
    EXPECT_EQ(context.warningFlag, 1);
    EXPECT_EQ(context.errorFlag, 0);
}

// This suite needs no drawing and so no fixture. It has a name of its own because GoogleTest does
// not allow TEST and TEST_F in the same suite.
TEST(HousedeskRoomCapturePlain, RoomNamesFollowTheRulesInTheirOrder)
{
    EXPECT_TRUE(isRoomKeyword("Küche"));
    EXPECT_TRUE(isRoomKeyword("WOHNEN/ESSEN"));
    EXPECT_TRUE(isRoomKeyword("Flur 1"));
    // A number after the word does not stop it from being a keyword.
    EXPECT_TRUE(isRoomKeyword("Kinderzimmer 2"));
    // "Bad" is a usable room name but no keyword. The table of the next case builds on this when
    // it sets "Bad" against other texts.
    EXPECT_FALSE(isRoomKeyword("Bad"));
    EXPECT_FALSE(isRoomKeyword(""));
}

TEST_F(HousedeskRoomCapture, RoomNamesComeFromTheTextsInTheRoomAtItsHeight)
{
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 50000, 8000), "EG");
    // Texts on this layer are room numbers and are preferred to texts on layer 0, even when the
    // text on layer 0 would be a good name.
    const CString numbers = layerOf("EG", "RAUMNR");
    struct tText {
        const char* text;
        double z; // above the room
        bool numberLayer;
    };
    // Rooms without a usable text are numbered by their place: the fifth row becomes "Raum 5" and
    // the tenth "Raum 10". "Sechzehn Zeichen" has 16 characters, one more than the limit of 15,
    // and "ab" one fewer than 3. A short text still names the room if it is the only one, as "WC"
    // shows. In height 9 above the room counts and 10 does not.
    const struct {
        const char* what;
        std::vector<tText> texts;
        const char* name;
    } rows[] = {
        {"keyword before area", {{"12,5 m²", 0, false}, {"Küche", 0, false}}, "Küche"},
        {"no degree sign", {{"20°C", 0, false}, {"Bad", 0, false}}, "Bad"},
        {"one short text", {{"WC", 0, false}}, "WC"},
        {"keyword over a short one", {{"WC", 0, false}, {"Flur 1", 0, false}}, "Flur 1"},
        {"too long and too short", {{"ab", 0, false}, {"Sechzehn Zeichen", 0, false}}, "Raum 5"},
        {"one room-number text first", {{"Bad", 0, false}, {"0.12", 0, true}}, "0.12"},
        {"room-number keyword first",
         {{"Küche", 0, false}, {"Bad", 0, false}, {"Abstellraum", 0, true}, {"0.13", 0, true}},
         "Abstellraum"},
        {"room-number text of 3 to 15 first",
         {{"Bad", 0, false}, {"Diele", 0, false}, {"0.14", 0, true}, {"HWR", 0, true}},
         "0.14"},
        {"9 above counts", {{"Bad", 9, false}, {"Nebenraum", 30, false}}, "Bad"},
        {"10 above does not", {{"Bad", 10, false}}, "Raum 10"},
    };
    const std::size_t n = std::size(rows);
    std::vector<ObjectId> contours;
    for (std::size_t i = 0; i < n; ++i) {
        // Each room is 3500 wide in a step of 4000, so 500 stay free between neighbours and no
        // text falls into two rooms. The tenth room ends at 36500 + 3500 = 40000, inside the
        // outline of 50000.
        const double x = 500.0 + 4000.0 * static_cast<double>(i);
        contours.push_back(
            area(tvxDbContourArea::kRoom, roomCaptureRect(x, 1000, x + 3500, 5000), "EG"));
        double y = 2000;
        // The texts start at y = 2000 and go up by 500, so up to four of them end at 3500, well
        // inside the room, which reaches from 1000 to 5000.
        for (const tText& t : rows[i].texts) {
            text({x + 500, y, t.z}, t.text, t.numberLayer ? numbers : CString("0"));
            y += 500;
        }
    }
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    // The names are set only here; FindRooms has to come first because it makes the rooms that
    // findLabels goes through.
    context.findLabels();
    ASSERT_EQ(context.rooms.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].what);
        const tRaumInfo& room = context.rooms[i];
        EXPECT_EQ(room.roomData.m_roomName, CString(rows[i].name));
        const CContour& c = context.contours[static_cast<std::size_t>(room.contourIndex)];
        // This confirms that the rooms come in the order they were drawn, which the comparison of
        // room i with row i relies on.
        EXPECT_EQ(c.areaId(), contours[i]);
        const ObjectId label = c.getLabelId();
        ASSERT_FALSE(label.isNull()) << "a new room label";
        ObjectPtr<host::db::BlockReference> ref(label, OpenMode::ForRead);
        ASSERT_TRUE(ref);
        // The new label goes to the room-number layer of the storey, also where the text that gave
        // the name lies on layer 0.
        EXPECT_EQ(CString(ref->layer().c_str()), layerOf("EG", "RAUMNR"));
        EXPECT_DOUBLE_EQ(ref->position().z, 5.0) << "raised by 5 units";
        EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, 100.0);
    }
}

TEST_F(HousedeskRoomCapture, ALabelBlockInTheRoomBecomesItsLabel)
{
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 10000, 8000), "EG");
    const ObjectId room =
        area(tvxDbContourArea::kRoom, roomCaptureRect(1000, 1000, 5000, 4000), "EG");
    const ObjectId label = housedesk::test::housedeskTestLabel(
        {{"RNAME", "Archiv"}, {"RNR", "0.07"}}, {2000, 2000, 0}, "GMRoomLabel");
    // The candidates reach 500 units above the contours' extents: a text 400 above is one
    // (though too high to name the room), one 600 above is none.
    text({2000, 3000, 600}, "Lager");
    // Of the texts only this one becomes a candidate, and with the label block that makes the two
    // expected below.
    text({2000, 3500, 400}, "Keller");
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    // The candidates are collected here only to count them; findLabels is called without this step
    // in the other cases.
    EXPECT_EQ(context.collectLabelCandidates(), 2);
    context.findLabels();
    // The area is loaded again from the drawing, so the link to the label must have been written
    // there and not only into the context.
    EXPECT_EQ(loaded(room).getLabelId(), label);
    // Name and number come from the attributes RNAME and RNR of the block, and the text "Keller"
    // does not replace them.
    EXPECT_EQ(context.rooms[0].roomData.m_roomName, CString("Archiv"));
    EXPECT_EQ(context.rooms[0].roomData.m_roomNumber, CString("0.07"));
}

TEST_F(HousedeskRoomCapture, UnnamedRoomsAreNumberedByTheirPlaceInTheStorey)
{
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 20000, 8000), "EG");
    // The rooms are 4000 wide and 1000 apart, from x = 1000, 6000 and 11000, and hold no text or
    // label, so only the numbering can name them.
    for (int i = 0; i < 3; ++i)
        area(tvxDbContourArea::kRoom, roomCaptureRect(1000 + 5000 * i, 1000, 5000 + 5000 * i, 4000),
             "EG");
    CRoomAnalysis context;
    ready(context);
    ASSERT_TRUE(context.FindRooms());
    context.findLabels();
    ASSERT_EQ(context.rooms.size(), 3u);
    // The numbers start at 1, so the room at index 0 is "Raum 1".
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(context.rooms[static_cast<std::size_t>(i)].roomData.m_roomName,
                  CString(("Raum " + std::to_string(i + 1)).c_str()));
}

TEST_F(HousedeskRoomCapture, EscapeStopsTheRoomFinding)
{
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 10000, 8000), "EG");
    area(tvxDbContourArea::kRoom, roomCaptureRect(1000, 1000, 5000, 4000), "EG");
    CRoomAnalysis context;
    ready(context);
    // Escape is pressed only after ready, so it meets FindRooms and not the drawing checks. It is
    // released before the first check, so the key does not stay down for whatever runs next.
    win::setKeyDown(27, true);
    const bool found = context.FindRooms();
    win::setKeyDown(27, false);
    EXPECT_FALSE(found);
    // FindRooms also returns false after errors in the drawing; this flag shows that the user
    // stopped it.
    EXPECT_TRUE(context.cancelled);
    // The drawing holds a valid room, so the empty list shows that a stopped run leaves no rooms
    // behind.
    EXPECT_TRUE(context.rooms.items.empty());
}

} // namespace
} // namespace housedesk::rooms
