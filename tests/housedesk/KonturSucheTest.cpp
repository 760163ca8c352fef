// The room-contour search on small wall plans: the ring round the picked point along the walls'
// inner faces, partitions joined in the middle of a wall, open ends within and beyond reach,
// points outside every wall, the contour's elevation, and a plan that lets the walk go round.
#include "housedesk/rooms/KonturSuche.h"

#include "tests/housedesk/RoomCaptureFixture.h"

#include "platform/cadkitdb/DbUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
    static void clearDrawing()
    {
        ObjectPtr<host::db::BlockTableRecord> space(host::db::workingDatabase()->modelSpaceId());
        const std::vector<ObjectId> ids = space->entityIds();
        space.close();
        for (ObjectId id : ids)
            ElementLoeschen(id);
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

} // namespace
} // namespace housedesk::rooms::test
