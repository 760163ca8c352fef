// Walls from contours on small plans: the pairing of facing edges with its distance and width
// rules, jogs straightened, the stub and midpoint rules, pieces left open, the height from the
// storey or the roof above, corners joined, crossing stubs deleted, aligned walls merged and
// their roof profiles joined.
#include "housedesk/rooms/WallGenerator.h"

#include "tests/housedesk/RoomCaptureFixture.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace housedesk::rooms::test {
namespace {

using building::tKonturSegment;
using host::geom::LineSeg3d;
using host::geom::Vector3d;

class WallGeneratorTest : public HousedeskRoomCapture {
protected:
    WallGeneratorTest() : HousedeskRoomCapture("housedesk_wall_generator") {}

    void SetUp() override
    {
        HousedeskRoomCapture::SetUp();
        setStoreys(2800);
        auto& manager = tvxGeschossManager::instance();
        for (tvxGeschossRecord record : manager.getAll()) {
            record.slabThickness = 200;
            ASSERT_TRUE(manager.updateRec(record).ok());
        }
    }

    static ObjectId room(double x0, double y0, double x1, double y1)
    {
        return area(tvxDbContourArea::kRoom, roomCaptureRect(x0, y0, x1, y1), "EG");
    }
    // The walls found for the rooms drawn, with the maximum width in millimetres.
    static std::vector<tKantenPaar> found(int maxWidth = 800)
    {
        CWallGenerator generator;
        generator.setMaxWallWidth(maxWidth);
        if (!generator.prepareContours())
            return {};
        generator.FindWalls();
        return generator.walls();
    }
    // A generator holding one contour on EG whose consecutive edges carry the walls' keys, the
    // walls made in the drawing.
    static void handMade(CWallGenerator& generator, const std::vector<tKantenPaar>& walls)
    {
        generator.setTolerance(host::geom::Tol(5.0, 0.08726646259971647));
        CContour contour;
        contour.setStoreyKey("EG");
        for (std::size_t i = 0; i < walls.size(); ++i) {
            tKonturSegment seg;
            seg.edge = seg.partner = walls[i].axis;
            seg.key = static_cast<int>(i);
            seg.flag = false;
            contour.segments().push_back(seg);
        }
        generator.contours().push_back(contour);
        for (tKantenPaar w : walls) {
            w.topLine = w.axis;
            w.firstContour = 0;
            w.partnerContour = 0;
            generator.walls().push_back(w);
        }
        generator.CreateWalls();
    }
    static tKantenPaar record(const Point3d& from, const Point3d& to, double width)
    {
        tKantenPaar w;
        w.axis = LineSeg3d(from, to);
        w.width = width;
        return w;
    }
    static std::vector<LineSeg3d> standing()
    {
        std::vector<LineSeg3d> out;
        ObjectPtr<host::db::BlockTableRecord> space(host::db::workingDatabase()->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (AecDbWall w; w.open(id))
                out.push_back(w.baseline());
        return out;
    }
};

TEST_F(WallGeneratorTest, FacingRoomEdgesMakeAWallBetweenTenUnitsAndTheMaximumWidth)
{
    // Two rooms of 4000 x 3000 side by side, the gap between them is the wall's thickness.
    const struct {
        double gap;
        int maxWidth;
        double width; // 0: no wall
    } cases[] = {
        {240, 800, 240},  {8, 800, 0},       {10, 800, 0},      {900, 800, 0},
        {900, 1000, 900}, {175.4, 800, 175}, {175.5, 800, 176}, {799, 800, 799},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " max " << c.maxWidth);
        clearDrawing();
        room(1000, 1000, 5000, 4000);
        room(5000 + c.gap, 1000, 9000 + c.gap, 4000);
        const std::vector<tKantenPaar> walls = found(c.maxWidth);
        if (c.width == 0) {
            EXPECT_TRUE(walls.empty());
        } else {
            ASSERT_EQ(walls.size(), 1u);
            EXPECT_DOUBLE_EQ(walls[0].width, c.width);
            // The axis halfway between the faces, along the part they share.
            EXPECT_NEAR(walls[0].axis.startPoint().x, 5000 + c.gap / 2, 1e-9);
            EXPECT_NEAR(walls[0].axis.length(), 3000, 1e-9);
            EXPECT_EQ(walls[0].exterior, 0);
        }
    }
}

TEST_F(WallGeneratorTest, OuterEdgesPairWithTheStoreyOutline)
{
    area(tvxDbContourArea::kStorey, roomCaptureRect(0, 0, 8240, 3240), "EG");
    room(240, 240, 4000, 3000);
    room(4115, 240, 8000, 3000);
    const std::vector<tKantenPaar> walls = found();
    // The partition and the seven pieces of outer wall round the two rooms.
    ASSERT_EQ(walls.size(), 7u);
    int exterior = 0;
    for (const tKantenPaar& w : walls) {
        exterior += w.exterior;
        EXPECT_DOUBLE_EQ(w.width, w.exterior ? 240 : 115);
    }
    EXPECT_EQ(exterior, 6);
}

TEST_F(WallGeneratorTest, StoreysDrawnOverOneAnotherPairTheirOwnRoomsOnly)
{
    // With the storeys side by side a planner may draw them over one another, every contour at 0:
    // the ground floor's rooms x 0 .. 4000 and 4240 .. 8000, the upper storey's one room x 0 ..
    // 4180. Its east edge lies 180 from the one ground-floor room's face and 60 from the
    // other's, nearer than they lie to each other; only the rooms of one storey make a wall.
    room(0, 0, 4000, 3000);
    room(4240, 0, 8000, 3000);
    area(tvxDbContourArea::kRoom, roomCaptureRect(0, 0, 4180, 3000), "OG1");
    CWallGenerator generator;
    ASSERT_TRUE(generator.prepareContours());
    generator.FindWalls();
    std::vector<std::string> walls;
    for (const tKantenPaar& w : generator.walls()) {
        const CContour& first = generator.contours()[static_cast<std::size_t>(w.firstContour)];
        const CContour& partner = generator.contours()[static_cast<std::size_t>(w.partnerContour)];
        walls.push_back(std::string(first.storeyKey().GetString()) + "|" +
                        partner.storeyKey().GetString() + " x " +
                        std::to_string(static_cast<int>(w.axis.startPoint().x)) + " w " +
                        std::to_string(static_cast<int>(w.width)));
    }
    EXPECT_EQ(walls, std::vector<std::string>{"EG|EG x 4120 w 240"});
}

TEST_F(WallGeneratorTest, JogsBelowFiftyUnitsAreStraightened)
{
    for (double jog : {30.0, 60.0}) {
        SCOPED_TRACE(jog);
        clearDrawing();
        area(tvxDbContourArea::kRoom,
             {{1000, 1000, 0},
              {3000, 1000, 0},
              {3000, 1000 + jog, 0},
              {6000, 1000 + jog, 0},
              {6000, 4000, 0},
              {1000, 4000, 0}},
             "EG");
        CWallGenerator generator;
        ASSERT_TRUE(generator.prepareContours());
        ASSERT_EQ(generator.contours().size(), 1u);
        const std::vector<tKonturSegment>& segs = generator.contours()[0].segments();
        if (jog < 50) {
            ASSERT_EQ(segs.size(), 4u);
            EXPECT_TRUE(segs[0].edge.startPoint().isEqualTo({1000, 1000 + jog, 0}));
            EXPECT_TRUE(segs[0].edge.endPoint().isEqualTo({6000, 1000 + jog, 0}));
        } else {
            EXPECT_EQ(segs.size(), 6u);
        }
    }
}

TEST_F(WallGeneratorTest, WideGapsNeedTheMidpointOutsideBothRooms)
{
    // 900 apart with a maximum of 1000: between two rooms a wall, but not between a room and
    // the room round it.
    room(0, 0, 10000, 8000);
    room(900, 900, 3000, 3000);
    EXPECT_TRUE(found(1000).empty());
}

TEST_F(WallGeneratorTest, AShaftInsideARoomPairsNoEdgeWithTheRoom)
{
    // The shaft's faces lie 760 from the room's south and west faces, within the largest wall
    // width, but what lies between them is the room: no wall, and the room's faces stay free.
    room(240, 240, 4480, 3480);
    area(tvxDbContourArea::kShaft, roomCaptureRect(1000, 1000, 1800, 1800), "EG");
    EXPECT_TRUE(found().empty());
    // Beside the room, 760 from its face, the same shaft stands behind a wall of 760.
    clearDrawing();
    room(240, 240, 4480, 3480);
    area(tvxDbContourArea::kShaft, roomCaptureRect(5240, 1000, 6040, 1800), "EG");
    const std::vector<tKantenPaar> walls = found();
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_DOUBLE_EQ(walls[0].width, 760);
}

TEST_F(WallGeneratorTest, AShortStubMakesNoWallWhenItsWidthExceedsThreeTimesItsLength)
{
    for (double overlap : {50.0, 100.0}) {
        SCOPED_TRACE(overlap);
        clearDrawing();
        room(0, 0, 4000, 3000);
        room(4240, 3000 - overlap, 6000, 6000);
        const std::vector<tKantenPaar> walls = found();
        // 240 > 3 x 50 makes none; 240 < 3 x 100 makes one.
        EXPECT_EQ(walls.size(), overlap < 80 ? 0u : 1u);
    }
}

TEST_F(WallGeneratorTest, APieceLeftOverLongerThan51UnitsPairsWithAnotherRoom)
{
    // A faces B's left edge along 3000; B's edge runs on by 60 (or 40), where C's edge faces
    // it at 115. A piece of 60 is cut off and pairs with C; 40 stays on the first wall.
    for (double rest : {60.0, 40.0}) {
        SCOPED_TRACE(rest);
        clearDrawing();
        room(0, 0, 4000, 3000);
        room(4240, 0, 9000, 3000 + rest);
        room(-1000, 3000, 4125, 6000);
        const std::vector<tKantenPaar> walls = found();
        ASSERT_EQ(walls.size(), rest > 51 ? 2u : 1u);
        if (rest > 51) {
            EXPECT_DOUBLE_EQ(walls[1].width, 115);
            EXPECT_NEAR(walls[1].axis.length(), 60, 1e-9);
        }
    }
}

TEST_F(WallGeneratorTest, WallsTakeTheStoreyHeightOrTheRoofAbove)
{
    const struct {
        const char* name;
        double roofAt0;  // roof height at x 0 (0: no roof)
        double roofAt10; // at x 10000
        double base;
        double anchors[2]; // 0: no roof line
    } cases[] = {
        {"storey of 2800 with a slab of 200", 0, 0, 2600, {0, 0}},
        {"flat roof 2400 above the base", 2400, 2400, 2400, {0, 0}},
        {"roof sloping from 1200 to 3200", 1200, 3200, 2600, {1200, 3200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearDrawing();
        room(0, 0, 10000, 3000);
        room(0, 3240, 10000, 6000);
        if (c.roofAt0 > 0) {
            const double slope = (c.roofAt10 - c.roofAt0) / 10000.0;
            tvxDbContourArea roof;
            roof.setContour({{-100, -100, c.roofAt0 - 100 * slope},
                             {10100, -100, c.roofAt0 + 10100 * slope},
                             {10100, 6100, c.roofAt0 + 10100 * slope},
                             {-100, 6100, c.roofAt0 - 100 * slope}});
            roof.setType(tvxDbContourArea::kRoof);
            ASSERT_FALSE(roof.append(nullptr, layerOf("EG", "DACHKONT")).isNull());
        }
        CWallGenerator generator;
        ASSERT_TRUE(generator.prepareContours());
        generator.FindWalls();
        generator.CreateWalls();
        ASSERT_EQ(generator.walls().size(), 1u);
        AecDbWall wall;
        ASSERT_TRUE(wall.open(generator.walls()[0].id));
        EXPECT_NEAR(wall.baseHeight(), c.base, 1e-6);
        EXPECT_NE(CString(ObjectPtr<host::db::Entity>(wall.id())->layer().c_str()).Find("WÄNDE"),
                  -1);
        AecWallCutLine line;
        if (c.anchors[0] == 0) {
            EXPECT_FALSE(wall.roofLine(line));
        } else {
            ASSERT_TRUE(wall.roofLine(line));
            ASSERT_EQ(line.numAnchors(), 2);
            // The wall runs along x; its start is whichever end the pairing began at.
            const bool forward = wall.startPoint().x < wall.endPoint().x;
            AecWallCutLineAnchor first;
            AecWallCutLineAnchor last;
            ASSERT_TRUE(line.getAnchorAt(0, first));
            ASSERT_TRUE(line.getAnchorAt(1, last));
            EXPECT_NEAR(first.heightOffset(), forward ? c.anchors[0] : c.anchors[1], 1e-6);
            EXPECT_NEAR(last.heightOffset(), forward ? c.anchors[1] : c.anchors[0], 1e-6);
        }
    }
}

TEST_F(WallGeneratorTest, CornersAreJoinedAndACrossingStubOfAboutItsWidthIsDeleted)
{
    {
        // An L whose axes stop 120 short of the corner: both reach it.
        CWallGenerator generator;
        handMade(generator, {record({0, 0, 0}, {3880, 0, 0}, 240),
                             record({4000, 120, 0}, {4000, 3000, 0}, 240)});
        generator.ConnectWalls();
        AecDbWall a;
        AecDbWall b;
        ASSERT_TRUE(a.open(generator.walls()[0].id));
        ASSERT_TRUE(b.open(generator.walls()[1].id));
        EXPECT_TRUE(a.endPoint().isEqualTo({4000, 0, 0}));
        EXPECT_TRUE(b.startPoint().isEqualTo({4000, 0, 0}));
    }
    // The stub is deleted when the other's width over its length, or its width over the
    // other's length, lies within 0.9 to 1.1; the wider of the two goes.
    const struct {
        double stubWidth;
        double stubLength;
        int deleted; // 0 none, 1 the long wall (240 wide), 2 the stub
    } cases[] = {{250, 250, 2}, {250, 220, 2}, {250, 300, 0}, {300, 260, 2}, {200, 250, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stubWidth << " wide, " << c.stubLength << " long");
        clearDrawing();
        CWallGenerator generator;
        handMade(generator,
                 {record({0, 0, 0}, {4000, 0, 0}, 240),
                  record({2000, -c.stubLength / 2, 0}, {2000, c.stubLength / 2, 0}, c.stubWidth)});
        generator.ConnectWalls();
        EXPECT_EQ(generator.walls()[0].id.isNull(), c.deleted == 1);
        EXPECT_EQ(generator.walls()[1].id.isNull(), c.deleted == 2);
        EXPECT_EQ(standing().size(), c.deleted ? 1u : 2u);
    }
}

TEST_F(WallGeneratorTest, AlignedWallsOfOneEdgeMergeWithinTheirLimits)
{
    const struct {
        const char* name;
        double widthB;
        double offset;  // of B across the line
        double degrees; // B turned about its start
        bool door;
        bool merged;
    } cases[] = {
        {"widths 240 and 243", 243, 0, 0, false, true},
        {"widths 240 and 250", 250, 0, 0, false, false},
        {"300 apart (less than W/2)", 240, 300, 0, false, true},
        {"500 apart", 240, 500, 0, false, false},
        {"turned by 2 degrees", 240, 0, 2, false, false},
        {"a door in the second", 240, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearDrawing();
        const double a = c.degrees * M_PI / 180.0;
        const Point3d startB(2000, c.offset, 0);
        const Point3d endB(2000 + 2000 * std::cos(a), c.offset + 2000 * std::sin(a), 0);
        CWallGenerator generator;
        handMade(generator, {record({0, 0, 0}, {2000, 0, 0}, 240), record(startB, endB, c.widthB)});
        if (c.door) {
            AecDbDoor door;
            door.setLocation({3000, 0, 0});
            ASSERT_TRUE(door.setWidth(885));
            ASSERT_TRUE(door.setHeight(2010));
            door.setAnchor(AecDbAnchorOpeningBaseToWall(generator.walls()[1].id));
            ASSERT_FALSE(door.append().isNull());
        }
        generator.ConnectWalls();
        const std::vector<LineSeg3d> walls = standing();
        ASSERT_EQ(walls.size(), c.merged ? 1u : 2u);
        if (c.merged) {
            EXPECT_TRUE(walls[0].startPoint().isEqualTo({0, 0, 0}));
            EXPECT_NEAR(walls[0].endPoint().x, 4000, 1e-9);
            // The second edge now carries the first wall's key.
            EXPECT_EQ(generator.contours()[0].segments().size(), 1u);
        }
    }
}

TEST_F(WallGeneratorTest, AlignedWallsThatOverlapMergeIntoTheStretchBothCover)
{
    // A wall stretched into a corner (0 to 4000) lies over the aligned wall that stands there
    // already (2800 to 4000), either way round: the two end at one point, and the merged wall
    // runs over both, not from the first's far end to the second's.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "second runs back" : "second runs on");
        clearDrawing();
        const Point3d a(2800, 0, 0);
        const Point3d b(4000, 0, 0);
        CWallGenerator generator;
        handMade(generator, {record({0, 0, 0}, {4000, 0, 0}, 240),
                             reversed ? record(b, a, 240) : record(a, b, 240)});
        generator.ConnectWalls();
        const std::vector<LineSeg3d> walls = standing();
        ASSERT_EQ(walls.size(), 1u);
        EXPECT_TRUE(walls[0].startPoint().isEqualTo({0, 0, 0}));
        EXPECT_TRUE(walls[0].endPoint().isEqualTo({4000, 0, 0}));
    }
}

TEST_F(WallGeneratorTest, MergingAFlatWallWithASlopedOneJoinsTheirRoofProfiles)
{
    CWallGenerator generator;
    tKantenPaar sloped = record({2000, 0, 0}, {4000, 0, 0}, 240);
    handMade(generator, {record({0, 0, 0}, {2000, 0, 0}, 240), sloped});
    ASSERT_NEAR(generator.walls()[0].height, 2600, 1e-9);
    {
        AecDbWall b;
        ASSERT_TRUE(b.open(generator.walls()[1].id));
        AecWallCutLine line(0);
        AecWallCutLineAnchor anchor;
        ASSERT_TRUE(line.getAnchorAt(1, anchor));
        ASSERT_TRUE(anchor.set(3600, AecWallCutLineAnchor::kFromWallBottom));
        ASSERT_TRUE(line.setAnchorAt(1, anchor));
        ASSERT_TRUE(line.getAnchorAt(0, anchor));
        ASSERT_TRUE(anchor.set(2600, AecWallCutLineAnchor::kFromWallBottom));
        ASSERT_TRUE(line.setAnchorAt(0, anchor));
        ASSERT_TRUE(b.setRoofLine(line));
        ASSERT_TRUE(b.write());
    }
    generator.ConnectWalls();
    ASSERT_EQ(standing().size(), 1u);
    tRoofProfile profile;
    ASSERT_GT(collectRoofProfile(generator.walls()[0].id, profile, false), 0);
    // Flat at 2600 to the joint, then up to 3600.
    const std::vector<double> positions{0, 2000, 4000};
    const std::vector<double> heights{2600, 2600, 3600};
    ASSERT_EQ(profile.positions.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(profile.positions[i], positions[i], 1e-6) << i;
        EXPECT_NEAR(profile.heights[i], heights[i], 1e-6) << i;
    }
}

// A dialog's progress, which nobody watches.
class WallGeneratorQuietProgress : public CWallGeneratorProgress {
public:
    void setStepRange(int) override {}
    void setDetailRange(int) override {}
    void stepDone() override {}
    void detailStep() override {}
};

TEST_F(WallGeneratorTest, ARunReplacesOnlyTheWallsOfTheChosenStoreys)
{
    room(0, 0, 4000, 3000);
    room(4240, 0, 8000, 3000);
    // An old wall on EG's wall layer where the new wall between the rooms goes, one on EG's
    // layer away from every room, one on OG1's and one on a layer of no storey.
    ASSERT_TRUE(FrameworkHelpers::appendKomponente("Wände", "WÄNDE", "WÄNDE", 7, 25).ok());
    const ObjectId onEg = wall({4120, 0, 0}, {4120, 3000, 0}, 240);
    const ObjectId apart = wall({0, 5000, 0}, {4000, 5000, 0}, 240);
    const ObjectId onOg1 = wall({0, 6000, 0}, {4000, 6000, 0}, 240);
    const ObjectId onNone = wall({0, 7000, 0}, {4000, 7000, 0}, 240);
    {
        AecDbWall w;
        for (const ObjectId id : {onEg, apart}) {
            ASSERT_TRUE(w.open(id));
            w.setLayer(layerOf("EG", "WÄNDE"));
            ASSERT_TRUE(w.write());
        }
        ASSERT_TRUE(w.open(onOg1));
        w.setLayer(layerOf("OG1", "WÄNDE"));
        ASSERT_TRUE(w.write());
    }
    WallGeneratorQuietProgress progress;
    {
        // No storey chosen: every contour lies on a storey that was not chosen; nothing changes.
        CWallGenerator generator;
        EXPECT_FALSE(generator.run(&progress));
        EXPECT_EQ(standing().size(), 4u);
    }
    CWallGenerator generator;
    generator.selectStorey("EG");
    EXPECT_TRUE(generator.run(&progress));
    // EG's old wall gave way to the new one; EG's wall no new one replaces, OG1's and the one of
    // no storey stand.
    EXPECT_TRUE(onEg.isErased());
    EXPECT_FALSE(apart.isErased());
    EXPECT_FALSE(onOg1.isErased());
    EXPECT_FALSE(onNone.isErased());
    EXPECT_EQ(standing().size(), 4u);
}

TEST_F(WallGeneratorTest, OpeningsOfTheReplacedWallsAreMadeAgainInTheNewOnes)
{
    room(0, 0, 4000, 3000);
    room(4240, 0, 8000, 3000);
    ASSERT_TRUE(FrameworkHelpers::appendKomponente("Wände", "WÄNDE", "WÄNDE", 7, 25).ok());
    // The old wall stands where the new one will, drawn the other way round.
    const ObjectId old = wall({4120, 3000, 0}, {4120, 0, 0}, 240);
    {
        AecDbWall w;
        ASSERT_TRUE(w.open(old));
        w.setLayer(layerOf("EG", "WÄNDE"));
        ASSERT_TRUE(w.write());
    }
    auto opening = [&](AecDbOpeningBase& o, const Point3d& at, double width, double height,
                       bool flipX) {
        o.setLocation(at);
        EXPECT_TRUE(o.setWidth(width));
        EXPECT_TRUE(o.setHeight(height));
        AecDbAnchorOpeningBaseToWall anchor(old);
        anchor.setFlipX(flipX);
        o.setAnchor(anchor);
        const ObjectId id = o.append();
        EXPECT_FALSE(id.isNull());
        return id;
    };
    AecDbWindow window;
    AecDbDoor door;
    AecDbWindowAssembly assembly;
    AecDbOpening beside;
    AecDbOpening high;
    opening(window, {4120, 2800, 900}, 800, 1200, false);
    opening(door, {4120, 1500, 0}, 885, 2010, true);
    opening(assembly, {4120, 700, 900}, 400, 1000, false);
    // 150 beside the axis of a 240 wall: more than 0.55 x 240, moved onto the axis.
    opening(beside, {4270, 400, 1000}, 200, 300, false);
    // Above the new wall's top (2600): made again nowhere.
    const ObjectId highId = opening(high, {4120, 2000, 3500}, 300, 300, false);

    WallGeneratorQuietProgress progress;
    CWallGenerator generator;
    generator.selectStorey("EG");
    ASSERT_TRUE(generator.run(&progress));
    ASSERT_EQ(generator.walls().size(), 1u);
    const ObjectId made = generator.walls()[0].id;
    AecDbWall fresh;
    ASSERT_TRUE(fresh.open(made));
    const bool reversed = fresh.direction().y > 0; // the old wall ran towards -Y
    EXPECT_TRUE(old.isErased());

    struct tSeen {
        AecDbOpeningBase::Kind kind;
        double width, height, x;
        bool flipX;
    };
    std::vector<tSeen> seen;
    ObjectPtr<host::db::BlockTableRecord> space(host::db::workingDatabase()->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        AecDbOpeningBase o;
        if (!o.open(id) || !o.anchor())
            continue;
        EXPECT_EQ(o.anchor()->referenceId(), made);
        seen.push_back({o.kind(), o.width(), o.height(), o.location().x, o.anchor()->flipX()});
    }
    ASSERT_EQ(seen.size(), 4u);
    for (const tSeen& o : seen) {
        EXPECT_NEAR(o.x, 4120, 1e-6);
        if (o.kind == AecDbOpeningBase::kDoor) {
            EXPECT_NEAR(o.width, 885, 1e-6);
            EXPECT_NEAR(o.height, 2010, 1e-6);
            // The door keeps the side it opened to.
            EXPECT_EQ(o.flipX, !reversed);
        }
        if (o.kind == AecDbOpeningBase::kWindow) {
            EXPECT_NEAR(o.width, 800, 1e-6);
            EXPECT_NEAR(o.height, 1200, 1e-6);
        }
    }
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const tSeen& o) {
        return o.kind == AecDbOpeningBase::kWindowAssembly;
    }));
    // The high one stays where it was, standing free.
    AecDbOpeningBase left;
    ASSERT_TRUE(left.open(highId));
    EXPECT_FALSE(left.anchor());
}

TEST(WallGeneratorProfiles, SimplifyingMergesHeightsDropsPointsInLineAndReplacesVerticalSteps)
{
    const host::geom::Tol tol(5.0, 0.1);
    const struct {
        const char* name;
        tRoofProfile in;
        tRoofProfile out;
    } cases[] = {
        {"heights within the tolerance",
         {{0, 1000, 2000}, {2600, 2603, 2600}},
         {{0, 2000}, {2600, 2600}}},
        {"points on one slope", {{0, 1000, 2000, 3000}, {0, 100, 200, 300}}, {{0, 3000}, {0, 300}}},
        // Up at 0.5 to (2000, 2000), a step to 3000, down at 0.5: the slopes meet at 3000.
        {"a vertical step",
         {{0, 2000, 2000, 4000}, {1000, 2000, 3000, 2000}},
         {{0, 3000, 4000}, {1000, 2500, 2000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tRoofProfile p = c.in;
        simplifyRoofProfile(p, tol);
        ASSERT_EQ(p.positions.size(), c.out.positions.size());
        for (std::size_t i = 0; i < p.positions.size(); ++i) {
            EXPECT_NEAR(p.positions[i], c.out.positions[i], 1e-9) << i;
            EXPECT_NEAR(p.heights[i], c.out.heights[i], 1e-9) << i;
        }
    }
}

TEST(WallGeneratorGeometry, WidthsRoundToWholeUnitsAndCrossesStandAtRightAngles)
{
    EXPECT_DOUBLE_EQ(roundedWallWidth(175.4, 175.4, 1.0), 175);
    EXPECT_DOUBLE_EQ(roundedWallWidth(175.5, 175.5, 1.0), 176);
    EXPECT_DOUBLE_EQ(roundedWallWidth(17.54, 17.54, 0.1), 17.5);
    const LineSeg3d cross = perpendicularThroughMid(LineSeg3d({0, 0, 0}, {1000, 0, 0}), 240);
    EXPECT_TRUE(cross.startPoint().isEqualTo({500, -120, 0}));
    EXPECT_TRUE(cross.endPoint().isEqualTo({500, 120, 0}));
    // A partner line above the edge gives the part above; an equal one the part itself.
    tKonturSegment seg;
    seg.edge = LineSeg3d({0, 0, 0}, {1000, 0, 0});
    seg.partner = LineSeg3d({0, 0, 1000}, {1000, 0, 2000});
    const LineSeg3d lifted = liftOntoPartner(seg, LineSeg3d({250, 0, 0}, {500, 0, 0}));
    EXPECT_TRUE(lifted.startPoint().isEqualTo({250, 0, 1250}));
    EXPECT_TRUE(lifted.endPoint().isEqualTo({500, 0, 1500}));
}

} // namespace
} // namespace housedesk::rooms::test
