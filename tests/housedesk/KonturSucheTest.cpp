// The room-contour search on small wall plans: the ring round the picked point along the walls'
// inner faces, partitions joined in the middle of a wall, open ends within and beyond reach,
// points outside every wall, the contour's elevation, a plan that lets the walk go round, and an
// arced wall followed as chords.
#include "housedesk/rooms/KonturSuche.h"

#include "tests/housedesk/RoomCaptureFixture.h"

#include "platform/cadkitdb/DbUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace housedesk::rooms::test {
namespace {

class KonturSucheTest : public HousedeskRoomCapture {
protected:
    KonturSucheTest() : HousedeskRoomCapture("housedesk_kontur_suche") {}

    // The contour round `p` from the walls of the drawing; empty when none was found.
    std::vector<Point3d> search(const Point3d& p, ObjectId* wallId = nullptr)
    {
        CRoomAnalysis context;
        ready(context);
        context.collectWallElements();
        CKonturSuche search(context.walls.items);
        std::vector<Point3d> points;
        ObjectId id;
        if (!search.find(p, points, id))
            points.clear();
        if (wallId)
            *wallId = id;
        return points;
    }
    static void rectangleWalls(double x0, double y0, double x1, double y1, double width,
                               double z = 0.0)
    {
        wall({x0, y0, z}, {x1, y0, z}, width);
        wall({x1, y0, z}, {x1, y1, z}, width);
        wall({x1, y1, z}, {x0, y1, z}, width);
        wall({x0, y1, z}, {x0, y0, z}, width);
    }
};

// The corners as "x,y,z" texts, sorted: the ring's start and sense do not matter.
std::vector<std::string> corners(const std::vector<Point3d>& points)
{
    std::vector<std::string> out;
    for (const Point3d& p : points) {
        char text[96];
        std::snprintf(text, sizeof text, "%.3f,%.3f,%.3f", p.x, p.y, p.z);
        out.emplace_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> corners(std::initializer_list<Point3d> points)
{
    return corners(std::vector<Point3d>(points));
}

TEST_F(KonturSucheTest, FourWallsGiveTheRectangleOfTheirInnerFaces)
{
    rectangleWalls(0, 0, 4000, 3000, 240);
    ObjectId startWall;
    const auto points = search({1000, 1000, 0}, &startWall);
    EXPECT_EQ(corners(points),
              corners({{120, 120, 0}, {3880, 120, 0}, {3880, 2880, 0}, {120, 2880, 0}}));
    EXPECT_FALSE(startWall.isNull());
    // Walls drawn the other way round give the same room.
    clearDrawing();
    wall({0, 0, 0}, {0, 3000, 0}, 240);
    wall({0, 3000, 0}, {4000, 3000, 0}, 240);
    wall({4000, 0, 0}, {4000, 3000, 0}, 240);
    wall({4000, 0, 0}, {0, 0, 0}, 240);
    EXPECT_EQ(corners(search({3000, 2000, 0})),
              corners({{120, 120, 0}, {3880, 120, 0}, {3880, 2880, 0}, {120, 2880, 0}}));
}

TEST_F(KonturSucheTest, APartitionInTheMiddleOfTheLongWallsGivesOnlyTheClickedSide)
{
    rectangleWalls(0, 0, 8000, 4000, 240);
    wall({4000, 0, 0}, {4000, 4000, 0}, 115);
    const struct {
        Point3d pick;
        std::vector<std::string> expected;
    } cases[] = {
        {{1000, 2000, 0},
         corners({{120, 120, 0}, {3942.5, 120, 0}, {3942.5, 3880, 0}, {120, 3880, 0}})},
        {{7000, 1000, 0},
         corners({{4057.5, 120, 0}, {7880, 120, 0}, {7880, 3880, 0}, {4057.5, 3880, 0}})},
        {{4100, 3000, 0},
         corners({{4057.5, 120, 0}, {7880, 120, 0}, {7880, 3880, 0}, {4057.5, 3880, 0}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick.x);
        EXPECT_EQ(corners(search(c.pick)), c.expected);
    }
}

TEST_F(KonturSucheTest, AnOpenEndIsJoinedWithinThreeWallWidthsAndNotBeyond)
{
    // The left wall stops short of the top wall: 500 below it is within 3 x 240.
    wall({0, 0, 0}, {4000, 0, 0}, 240);
    wall({4000, 0, 0}, {4000, 3000, 0}, 240);
    wall({4000, 3000, 0}, {0, 3000, 0}, 240);
    wall({0, 0, 0}, {0, 2500, 0}, 240);
    const auto joined = search({2000, 1500, 0});
    EXPECT_EQ(corners(joined),
              corners({{120, 120, 0}, {3880, 120, 0}, {3880, 2880, 0}, {120, 2880, 0}}));

    // 1000 below it is beyond: the ring is open and nothing is found.
    clearDrawing();
    wall({0, 0, 0}, {4000, 0, 0}, 240);
    wall({4000, 0, 0}, {4000, 3000, 0}, 240);
    wall({4000, 3000, 0}, {0, 3000, 0}, 240);
    wall({0, 0, 0}, {0, 2000, 0}, 240);
    EXPECT_TRUE(search({2000, 1500, 0}).empty());
}

TEST_F(KonturSucheTest, NothingIsFoundOutsideEveryWallOrWithoutWalls)
{
    EXPECT_TRUE(search({0, 0, 0}).empty());
    wall({0, 0, 0}, {4000, 0, 0}, 240);
    EXPECT_TRUE(search({5000, 1000, 0}).empty());
    EXPECT_TRUE(search({2000, 1000, 0}).empty());
}

TEST_F(KonturSucheTest, TheElevationIsTheFirstHeightMetThreeTimes)
{
    // The wall the walk starts at stands 30 higher than the three others.
    wall({0, 0, 30}, {4000, 0, 30}, 240);
    wall({4000, 0, 0}, {4000, 3000, 0}, 240);
    wall({4000, 3000, 0}, {0, 3000, 0}, 240);
    wall({0, 3000, 0}, {0, 0, 0}, 240);
    const auto points = search({2000, 200, 0});
    ASSERT_EQ(points.size(), 4u);
    for (const Point3d& p : points)
        EXPECT_DOUBLE_EQ(p.z, 0.0);
}

TEST_F(KonturSucheTest, ARowOfRoomsEndsWithTheSameRoomEveryTime)
{
    // Ten rooms side by side: many junctions in the middle of the two long walls, and rings that
    // share walls; every walk ends, and each room is found on its own.
    wall({0, 0, 0}, {20000, 0, 0}, 240);
    wall({20000, 0, 0}, {20000, 3000, 0}, 240);
    wall({20000, 3000, 0}, {0, 3000, 0}, 240);
    wall({0, 3000, 0}, {0, 0, 0}, 240);
    for (int i = 1; i < 10; ++i)
        wall({2000.0 * i, 0, 0}, {2000.0 * i, 3000, 0}, 100);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const double left = i == 0 ? 120 : 2000.0 * i + 50;
        const double right = i == 9 ? 19880 : 2000.0 * (i + 1) - 50;
        const auto first = search({2000.0 * i + 700, 1000, 0});
        EXPECT_EQ(corners(first),
                  corners({{left, 120, 0}, {right, 120, 0}, {right, 2880, 0}, {left, 2880, 0}}));
        EXPECT_EQ(corners(search({2000.0 * i + 700, 1000, 0})), corners(first));
    }
}

TEST_F(KonturSucheTest, RoomsAtTheInnerCornerOfAnLAreClosedWhereItsOuterWallsMeetEndToEnd)
{
    // The walls CreateWalls makes for an L-shaped flat (outline 11000 x 5000 with a wing of
    // 3000 x 7000 on its west end): outer walls 240 on axes 120 inside the outline, the two at
    // the L's inner corner meeting end to end at (2880, 4880); partitions 115 on x = 3000 and
    // y = 5000 running into the corner walls' bodies. The partition along y = 5000 ends on the
    // west wing's wall axis, or runs on to the outline's corner, as CreateWalls makes it
    // depending on the rooms next to it.
    for (const double partitionEnd : {2880.0, 3000.0}) {
        SCOPED_TRACE(partitionEnd);
        clearDrawing();
        wall({120, 120, 0}, {10880, 120, 0}, 240);
        wall({10880, 120, 0}, {10880, 4880, 0}, 240);
        wall({10880, 4880, 0}, {2880, 4880, 0}, 240);
        wall({2880, 4880, 0}, {2880, 11880, 0}, 240);
        wall({2880, 11880, 0}, {120, 11880, 0}, 240);
        wall({120, 11880, 0}, {120, 120, 0}, 240);
        wall({3000, 120, 0}, {3000, 5000, 0}, 115);
        wall({120, 5000, 0}, {partitionEnd, 5000, 0}, 115);
        const struct {
            Point3d pick;
            std::vector<std::string> expected;
        } cases[] = {
            // The corner room: its corner lies where the outer walls' bodies meet (their
            // cleaned corner reaches to (2760, 4760)); the partitions' faces end on them.
            {{1500, 2500, 0},
             corners({{240, 240, 0},
                      {2942.5, 240, 0},
                      {2942.5, 4760, 0},
                      {2760, 4760, 0},
                      {2760, 4942.5, 0},
                      {240, 4942.5, 0}})},
            {{2850, 4700, 0},
             corners({{240, 240, 0},
                      {2942.5, 240, 0},
                      {2942.5, 4760, 0},
                      {2760, 4760, 0},
                      {2760, 4942.5, 0},
                      {240, 4942.5, 0}})},
            {{7000, 2500, 0},
             corners({{3057.5, 240, 0}, {10760, 240, 0}, {10760, 4760, 0}, {3057.5, 4760, 0}})},
            {{1500, 9000, 0},
             corners({{240, 5057.5, 0}, {2760, 5057.5, 0}, {2760, 11760, 0}, {240, 11760, 0}})},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.pick.x);
            SCOPED_TRACE(c.pick.y);
            EXPECT_EQ(corners(search(c.pick)), c.expected);
        }
    }
}

TEST_F(KonturSucheTest, AWallEndingWhereTwoWallsMeetEndToEndTurnsIntoEitherOfThem)
{
    // A hall under a stair (an architect's house): its side walls are two walls each, meeting
    // end to end 100 below the north wall's axis; the north wall (200) ends in the upper side
    // walls' bodies, within its half width of their ends. The ring runs from each lower side
    // wall into the north wall at that joint.
    wall({850, 1000, 0}, {850, -500, 0}, 300);
    wall({850, -3600, 0}, {850, -500, 0}, 300);
    wall({5400, 1000, 0}, {5400, -500, 0}, 400);
    wall({5400, -3600, 0}, {5400, -500, 0}, 400);
    wall({1000, -400, 0}, {5200, -400, 0}, 200);
    wall({1000, -3500, 0}, {5200, -3500, 0}, 200);
    for (const Point3d& pick : {Point3d(3000, -2000, 0), Point3d(3000, -3200, 0)}) {
        SCOPED_TRACE(pick.y);
        EXPECT_EQ(corners(search(pick)),
                  corners({{1000, -3400, 0}, {5200, -3400, 0}, {5200, -500, 0}, {1000, -500, 0}}));
    }
}

TEST_F(KonturSucheTest, AnArcedWallIsFollowedAsChordsWithin20Units)
{
    // A room of 4000 x 3000 whose north wall is a half circle of radius 2000 about (2000, 3000),
    // 240 wide. By hand: a chord over the angle a deviates 2000 (1 - cos(a / 2)) from the centre
    // arc, at most 20 for a <= 2 acos(0.99) = 16.22 degrees, so the half circle takes 12 chords
    // of 15 degrees deviating 2000 (1 - cos 7.5) = 17.11. Moved 120 inwards, a chord's line lies
    // 2000 cos 7.5 - 120 = 1862.890 from the centre; two such lines meet 1862.890 / cos 7.5 =
    // 1878.965 from it, and the east face x = 3880 meets the first at y = 3000 - 7.866.
    const Point3d centre(2000, 3000, 0);
    const struct {
        const char* name;
        double normalZ;
        Vector3d ref;
    } cases[] = {
        {"counter-clockwise from the east wall", 1.0, {1, 0, 0}},
        {"clockwise from the west wall", -1.0, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearDrawing();
        wall({0, 0, 0}, {4000, 0, 0}, 240);
        wall({4000, 0, 0}, {4000, 3000, 0}, 240);
        wall({0, 3000, 0}, {0, 0, 0}, 240);
        AecDbWall arced;
        ASSERT_TRUE(arced.set(
            host::geom::CircArc3d(centre, {0, 0, c.normalZ}, c.ref, 2000, 0, std::numbers::pi),
            {0, 0, 1}));
        ASSERT_TRUE(arced.setInstanceWidth(240));
        ASSERT_TRUE(arced.setBaseHeight(2600));
        ASSERT_FALSE(arced.append().isNull());

        CRoomAnalysis context;
        ready(context);
        context.collectWallElements();
        CKonturSuche search(context.walls.items);
        std::vector<Point3d> points;
        ObjectId id;
        ASSERT_TRUE(search.find({2000, 1500, 0}, points, id));

        int chords = 0;
        for (const tKsSegment& s : search.segments()) {
            if (s.element < 0 ||
                context.walls.items[static_cast<std::size_t>(s.element)].id != arced.id())
                continue;
            ++chords;
            const Point3d middle =
                s.line.startPoint() + (s.line.endPoint() - s.line.startPoint()) * 0.5;
            EXPECT_NEAR(s.line.startPoint().distanceTo(centre), 2000.0, 1e-6);
            EXPECT_NEAR(2000.0 - middle.distanceTo(centre), 17.11, 0.01);
        }
        EXPECT_EQ(chords, 12);

        // South, east, twelve chords and west: fifteen corners.
        ASSERT_EQ(points.size(), 15u);
        const auto has = [&](const Point3d& p) {
            return std::any_of(points.begin(), points.end(),
                               [&](const Point3d& q) { return q.distanceTo(p) < 0.01; });
        };
        EXPECT_TRUE(has({120, 120, 0}));
        EXPECT_TRUE(has({3880, 120, 0}));
        EXPECT_TRUE(has({3880, 2992.134, 0}));
        EXPECT_TRUE(has({120, 2992.134, 0}));
        for (int k = 1; k < 12; ++k) {
            const double a = k * std::numbers::pi / 12.0;
            EXPECT_TRUE(has({2000 + 1878.965 * std::cos(a), 3000 + 1878.965 * std::sin(a), 0}))
                << k;
        }
        // Every edge of the contour stays within 20 of the wall's inner face (radius 1880).
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point3d& p = points[i];
            const Point3d& q = points[(i + 1) % points.size()];
            if (p.y < 2990 || q.y < 2990)
                continue;
            const Point3d middle = p + (q - p) * 0.5;
            EXPECT_LE(1880.0 - middle.distanceTo(centre), 20.0);
            EXPECT_LE(std::abs(p.distanceTo(centre) - 1880.0), 20.0);
        }
    }
}

} // namespace
} // namespace housedesk::rooms::test
