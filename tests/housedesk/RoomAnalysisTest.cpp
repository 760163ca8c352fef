// The room-capture context and the shared wall and roof geometry: records and their lists, run
// reports, segment overlaps, wall lines, elevations, roofs cut at a room and at storey levels.
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"

#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace housedesk::rooms {
namespace {

using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using Loop = tvxFlaecheMitPunkten::Loop;

// Tests the capture's records and geometry on inputs small enough to work out by hand. The segment
// checks, the copying and moving of record lists and the cut of a roof by a room need no drawing;
// reports, walls and storeys use a private host drawing, from which the functions under test read
// them back. The two roof functions deliver differently: intersectRoofWithContour returns a count
// and fills a list of pieces, while splitRoofContours changes the list it is given, appends the
// new pieces and records their storeys in a map.
TEST(HousedeskRoomAnalysis, SegmentsOverlapOnlyAlongAStretch)
{
    // The shared stretch must be longer than the tolerance of 1.0: from 9.5 to 10 is only 0.5 and
    // does not count. It is measured along the segments and their distance is ignored, so faces 3
    // apart share the stretch from 2 to 8. The sense of a segment does not matter either, as the
    // reversed equal pair shows.
    const struct {
        const char* what;
        LineSeg3d a, b;
        bool overlap;
    } rows[] = {
        {"touch at an end", {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, false},
        {"share 5", {{0, 0, 0}, {10, 0, 0}}, {{5, 0, 0}, {20, 0, 0}}, true},
        {"share less than the tolerance",
         {{0, 0, 0}, {10, 0, 0}},
         {{9.5, 0, 0}, {20, 0, 0}},
         false},
        {"one inside the other", {{0, 0, 0}, {10, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}, true},
        {"equal", {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {0, 0, 0}}, true},
        {"apart", {{0, 0, 0}, {10, 0, 0}}, {{12, 0, 0}, {20, 0, 0}}, false},
        {"parallel faces of a wall", {{0, 0, 0}, {10, 0, 0}}, {{2, 3, 0}, {8, 3, 0}}, true},
    };
    // Each pair is asked both ways round, because the answer must not depend on which segment
    // comes first.
    for (const auto& row : rows) {
        EXPECT_EQ(segmentsOverlap(row.a, row.b, 1.0), row.overlap) << row.what;
        EXPECT_EQ(segmentsOverlap(row.b, row.a, 1.0), row.overlap) << row.what;
    }
    // Strictly inside means on the line within 0.1 and clear of both ends. (5, 1, 0) lies beside
    // the line, (11, 0, 0) on its extension; both are refused.
    const LineSeg3d s({0, 0, 0}, {10, 0, 0});
    EXPECT_FALSE(isStrictlyInside(s, {0, 0, 0}, 0.1));
    EXPECT_FALSE(isStrictlyInside(s, {10, 0, 0}, 0.1));
    EXPECT_TRUE(isStrictlyInside(s, {5, 0, 0}, 0.1));
    EXPECT_FALSE(isStrictlyInside(s, {5, 1, 0}, 0.1));
    EXPECT_FALSE(isStrictlyInside(s, {11, 0, 0}, 0.1));
}

TEST(HousedeskRoomAnalysis, RecordsAppendCopyAndMove)
{
    // The first argument of appendFlaeche chooses the list, 0 for floors and 1 for ceilings. The
    // second is a grow length that takes effect only when positive: 0 and -3 leave the 20 set
    // here, 4 is taken over for the ceilings.
    tRaumInfo room;
    room.floors.growLength = 20;
    room.appendFlaeche(0, 0).area = 1.0;
    room.appendFlaeche(0, -3).area = 2.0;
    EXPECT_EQ(room.floors.growLength, 20);
    EXPECT_DOUBLE_EQ(room.floors.items.back().area, 2.0);
    room.appendFlaeche(1, 4);
    EXPECT_EQ(room.ceilings.growLength, 4);
    EXPECT_EQ(room.floors.size(), 2u);
    tBauteilInfo& wall = room.appendBauteil(0);
    EXPECT_EQ(room.walls.growLength, 0);
    wall.outline.setKontur({{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2600}});
    wall.appendSubbauteil(2).width = 900;
    // The glazing and the room type below were not set by the test; they are the values a new
    // record starts with.
    EXPECT_DOUBLE_EQ(room.walls[0].openings[0].glazing, 1.0);
    EXPECT_EQ(room.roomData.m_roomTypeCode, 36);

    // A copy is independent of its source, outlines included.
    tRaumInfo copy = room;
    // Changes are made two levels down, in a wall's outline and in one of its openings, so a copy
    // sharing either with its source would show up in the checks that follow.
    copy.walls[0].outline.setKontur({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    copy.walls[0].openings[0].width = 1200;
    EXPECT_EQ(room.walls[0].outline.loops()[0][1], Point3d(4000, 0, 0));
    EXPECT_DOUBLE_EQ(room.walls[0].openings[0].width, 900);

    // A move hands the lists over and leaves the source empty with grow length 8.
    tRaumInfo moved = std::move(copy);
    EXPECT_EQ(moved.walls.size(), 1u);
    EXPECT_EQ(copy.walls.size(), 0u); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(copy.walls.growLength, 8);

    tGeschossInfo storey;
    // A new storey has no reference point, and the origin counts as a real one: being unset cannot
    // be recognised by zero coordinates.
    EXPECT_FALSE(storey.hasRefPoint());
    storey.refPoint = Point3d(0, 0, 0);
    EXPECT_TRUE(storey.hasRefPoint());
    storey.appendOutline(0);
    // -1 marks an outline that is nested in no other; 0 would already be a valid index.
    EXPECT_EQ(storey.outlines[0].nested, -1);
    EXPECT_EQ(storey.outlines.growLength, 8);
}

// Adds only its own name to the private host; the tests using it need a working drawing for
// reports, walls or storeys.
class HousedeskCaptureContext : public PrivateHostFixture {
protected:
    HousedeskCaptureContext() : PrivateHostFixture("housedesk_capture") {}
};

TEST_F(HousedeskCaptureContext, ReportsGoToTheDrawingAndSetTheFlags)
{
    // The second argument of report is the type, 1 for a warning and 0 for an error. Each sets its
    // own flag, so the error flag is still 0 after the first report.
    CRoomAnalysis run;
    EXPECT_EQ(run.reportCategory, CString("Automatische Erfassung"));
    run.report("Raum ohne Beschriftung", 1, ObjectId(), Point3d(10, 20, 0));
    EXPECT_EQ(run.warningFlag, 1);
    EXPECT_EQ(run.errorFlag, 0);
    run.report("Kontur nicht lesbar", 0, ObjectId());
    EXPECT_EQ(run.errorFlag, 1);
    auto dict = TvxReportDict::getInstance(nullptr, false);
    ASSERT_TRUE(dict);
    // The run files its reports under its reportCategory, and they come back in the order they
    // were made.
    const auto reports = dict->reports("Automatische Erfassung");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].text, CString("Raum ohne Beschriftung"));
    EXPECT_EQ(reports[0].point, Point3d(10, 20, 0));
    EXPECT_EQ(reports[1].type, 0);
    // A report given without a point holds the largest double as its x, so a reader has to test
    // for that before using the position.
    EXPECT_EQ(reports[1].point.x, 1.7976931348623157e308);
    EXPECT_EQ(dict->eraseReports("Automatische Erfassung"), 2);
    EXPECT_TRUE(dict->reports().empty());

    // Without a drawing there is no dictionary, and the flags are still set.
    host::db::Database* db = host::db::workingDatabase();
    // The drawing is taken away just for the two reports and put back before the checks. No ASSERT
    // may stand in between: its early return would leave the rest of the program without a working
    // drawing.
    host::db::setWorkingDatabase(nullptr);
    CRoomAnalysis alone;
    alone.report("Fehler", 0, ObjectId());
    alone.report("Warnung", 1, ObjectId());
    host::db::setWorkingDatabase(db);
    EXPECT_EQ(alone.errorFlag, 1);
    EXPECT_EQ(alone.warningFlag, 1);
    EXPECT_TRUE(dict->reports().empty());
}

TEST_F(HousedeskCaptureContext, WallLinesAndElevations)
{
    AecDbWall wall;
    ASSERT_TRUE(wall.set({0, 0, 0}, {5000, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(wall.setInstanceWidth(240));
    ASSERT_TRUE(wall.setBaseHeight(2600));
    const ObjectId id = wall.append();
    ASSERT_FALSE(id.isNull());
    // This reads the wall back from the drawing by its id, whereas wallCentreLine works on the
    // object in memory; the wall therefore has to be appended first.
    const LineSeg3d base = wallBaselineOfId(id);
    EXPECT_EQ(base.startPoint(), Point3d(0, 0, 0));
    EXPECT_EQ(base.endPoint(), Point3d(5000, 0, 0));
    EXPECT_EQ(wallCentreLine(wall).length(), 5000.0);
    // A null id gives a default segment instead of an error.
    EXPECT_EQ(wallBaselineOfId(ObjectId()).length(), LineSeg3d().length());

    // Without points the elevation is 0.0, the same answer an unknown storey key gets below. A
    // caller cannot tell either case from something that really lies at height 0.
    EXPECT_EQ(outlineElevation(tvxFlaecheMitPunkten()), 0.0);
    EXPECT_EQ(
        outlineElevation(tvxFlaecheMitPunkten(Loop{{0, 0, 2800}, {1, 0, 2800}, {1, 1, 2800}})),
        2800.0);
    EXPECT_EQ(storeyElevation("kein Geschoss"), 0.0);
    const auto storeys = frame3d::tvxGeschossManager::instance().getAll();
    ASSERT_FALSE(storeys.empty());
    // A storey's elevation is the z of its first point. The points are optional, hence the ASSERT
    // before they are used.
    for (const auto& storey : storeys) {
        const auto points =
            frame3d::tvxGeschossManager::instance().getGeschossPunkte(storey.getDictkuerzel());
        ASSERT_TRUE(points);
        EXPECT_EQ(storeyElevation(storey.getDictkuerzel()), (*points)[0].z);
    }
}

TEST(HousedeskRoofGeometry, SlopedRoofOverARoomIsCutToTheRoom)
{
    // A roof sloping 45 degrees over x from 0 to 6000, a room from 2000 to 4000 under it.
    const tvxFlaecheMitPunkten roof(
        Loop{{0, 0, 3000}, {6000, 0, 9000}, {6000, 4000, 9000}, {0, 4000, 3000}});
    const tvxFlaecheMitPunkten room(
        Loop{{2000, 1000, 0}, {4000, 1000, 0}, {4000, 5000, 0}, {2000, 5000, 0}});
    std::vector<tvxFlaecheMitPunkten> out;
    // The room limits x to 2000 to 4000 and y from 1000, the roof ends y at 4000 although the room
    // goes on to 5000. That leaves one piece of 2000 x 3000.
    ASSERT_EQ(intersectRoofWithContour(roof, room, out, 1.0), 1);
    ASSERT_EQ(out.size(), 1u);
    // The piece is laid flat at z = 0, so the area is the one in plan; on the 45-degree slope it
    // would be larger by the root of 2.
    EXPECT_DOUBLE_EQ(out[0].getArea(false), 2000.0 * 3000.0);
    EXPECT_EQ(out[0].extents().minPoint(), Point3d(2000, 1000, 0));
    EXPECT_EQ(out[0].extents().maxPoint(), Point3d(4000, 4000, 0));
    // A room beside the roof gets nothing.
    const tvxFlaecheMitPunkten beside(
        Loop{{7000, 0, 0}, {8000, 0, 0}, {8000, 1000, 0}, {7000, 1000, 0}});
    // Only the count is checked here, on the same list the first call filled.
    EXPECT_EQ(intersectRoofWithContour(roof, beside, out, 1.0), 0);
}

TEST_F(HousedeskCaptureContext, SteepRoofReachingIntoTheStoreyAboveIsSplitAtItsFloor)
{
    std::vector<tvxGeschossRecord> storeys = frame3d::tvxGeschossManager::instance().getAll();
    ASSERT_GE(storeys.size(), 2u);
    // Sorting by number makes the first two entries neighbours from below. The references taken
    // next point into this vector, so it must not change afterwards.
    std::sort(storeys.begin(), storeys.end(),
              [](const auto& a, const auto& b) { return a.number < b.number; });
    const auto& lower = storeys[0];
    const auto& upper = storeys[1];
    const auto lowerPts =
        frame3d::tvxGeschossManager::instance().getGeschossPunkte(lower.getDictkuerzel());
    const auto upperPts =
        frame3d::tvxGeschossManager::instance().getGeschossPunkte(upper.getDictkuerzel());
    ASSERT_TRUE(lowerPts && upperPts);
    const double floorAbove = (*upperPts)[0].z;

    // A 45-degree roof of the lower storey from 1000 below the upper storey's floor to 3000
    // above it; and a roof of 20 degrees the same way, which is never split.
    const double zb = floorAbove - 1000.0;
    // Rising 4000 over 4000 from 1000 below the floor, this roof passes the floor above at x =
    // 1000, which is where the cut is expected.
    building::tKonturInfo steep;
    steep.storeyKey = lower.getDictkuerzel();
    steep.outline.setKontur(
        {{0, 0, zb}, {4000, 0, zb + 4000}, {4000, 5000, zb + 4000}, {0, 5000, zb}});
    // The rise is about 1456, so this roof also gets some 456 above the floor. Its height alone
    // would call for a split; the slope is what keeps it whole.
    const double rise = 4000.0 * std::tan(20.0 * 3.141592653589793 / 180.0);
    building::tKonturInfo flat;
    flat.storeyKey = lower.getDictkuerzel();
    flat.outline.setKontur(
        {{0, 0, zb}, {4000, 0, zb + rise}, {4000, 5000, zb + rise}, {0, 5000, zb}});
    std::vector<building::tKonturInfo> roofs{steep, flat};
    std::map<std::string, int> storeyMap;
    // The list is changed in place: a split roof keeps its index with the lower part, and the
    // upper part goes to the end. Two roofs with one split therefore make three.
    splitRoofContours(roofs, storeyMap, 1.0);

    ASSERT_EQ(roofs.size(), 3u);
    EXPECT_EQ(storeyMap.at(upper.getDictkuerzel().str()), upper.number);
    // The roof keeps the part below the floor above; the part above is the upper storey's.
    EXPECT_NEAR(roofs[0].outline.extents().maxPoint().z, floorAbove - 0.1, 0.01);
    // The lower part stops 0.1 below the floor above, and at 45 degrees that shortens it by the
    // same 0.1 in plan, to x = 999.9.
    EXPECT_NEAR(roofs[0].outline.extents().maxPoint().x, 1000.0 - 0.1, 0.01);
    EXPECT_EQ(roofs[1].outline.loops()[0].size(), 4u);
    EXPECT_DOUBLE_EQ(roofs[1].outline.extents().maxPoint().z, zb + rise);
    EXPECT_EQ(roofs[2].storeyKey, upper.getDictkuerzel());
    // The new piece does not inherit an area id.
    EXPECT_TRUE(roofs[2].areaId.isNull());
    EXPECT_NEAR(roofs[2].outline.extents().minPoint().z, floorAbove, 0.01);
    EXPECT_NEAR(roofs[2].outline.extents().maxPoint().z, zb + 4000.0, 0.01);
    // The stored extents belong to the piece itself: they begin at the cut, x = 1000, not at the
    // whole roof's 0.
    EXPECT_NEAR(roofs[2].extMin.x, 1000.0, 0.01);
}

} // namespace
} // namespace housedesk::rooms
