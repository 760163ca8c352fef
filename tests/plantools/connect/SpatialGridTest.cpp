// Tests of the plan grid by which the connection runs find lines and blocks near a point.
#include "plantools/connect/engine/SpatialGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using host::geom::Point3d;
using plantools::connect::PlanBox;
using plantools::connect::SpatialGrid;

namespace {

std::vector<std::size_t> meeting(const std::vector<PlanBox>& boxes, const std::vector<bool>& in,
                                 const PlanBox& query)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (in[i] && boxes[i].meets(query))
            found.push_back(i);
    return found;
}

} // namespace

TEST(SpatialGrid, AnswersWhatAWalkOverEveryBoxAnswers)
{
    // Segments of all lengths and directions, some moved and some taken out again; every query
    // must give exactly the boxes that meet it, ascending.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-500.0, 500.0);
    std::uniform_real_distribution<double> reach(0.0, 120.0);
    SpatialGrid grid(25.0);
    std::vector<PlanBox> boxes;
    std::vector<bool> in;
    for (std::size_t i = 0; i < 400; ++i) {
        const Point3d a(place(random), place(random), 0.0);
        const Point3d b = a + host::geom::Vector3d(reach(random) - 60.0, reach(random) - 60.0, 0);
        boxes.push_back(PlanBox::of(a, b));
        in.push_back(true);
        grid.insert(i, boxes.back());
    }
    for (std::size_t i = 0; i < 400; i += 7) {
        boxes[i] = PlanBox::around(Point3d(place(random), place(random), 0.0), 3.0);
        grid.insert(i, boxes[i]);
    }
    for (std::size_t i = 3; i < 400; i += 11) {
        in[i] = false;
        grid.erase(i);
    }
    for (int q = 0; q < 300; ++q) {
        const PlanBox query = PlanBox::around(Point3d(place(random), place(random), 0.0),
                                              q % 10 == 0 ? 400.0 : reach(random) / 4.0);
        EXPECT_EQ(grid.query(query), meeting(boxes, in, query)) << "query " << q;
    }
}

TEST(SpatialGrid, CrowdedCellsStayRightThroughMovesAndErases)
{
    // Hundreds of small boxes in a few cells, so that a cell holds many items; then rounds of
    // moves (within a cell and across cells), erases and re-entries in random order.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(0.0, 30.0);
    std::uniform_int_distribution<int> pick(0, 299);
    SpatialGrid grid(10.0);
    std::vector<PlanBox> boxes(300);
    std::vector<bool> in(300, false);
    auto somewhere = [&] { return PlanBox::around(Point3d(place(random), place(random), 0), 0.5); };
    for (int round = 0; round < 2000; ++round) {
        const auto item = static_cast<std::size_t>(pick(random));
        if (in[item] && round % 3 == 0) {
            grid.erase(item);
            in[item] = false;
        } else {
            boxes[item] =
                round % 2 ? somewhere() : PlanBox::around(Point3d(5, 5, 0), 0.1 * (round % 7));
            grid.insert(item, boxes[item]);
            in[item] = true;
        }
        if (round % 50 != 0)
            continue;
        for (const PlanBox& query :
             {somewhere(), PlanBox::around(Point3d(5, 5, 0), 1.0), PlanBox{0, 0, 30, 30}})
            ASSERT_EQ(grid.query(query), meeting(boxes, in, query)) << "round " << round;
    }
}

TEST(SpatialGrid, PointsAreFoundWithinTheDistanceFarFromTheOrigin)
{
    // Far out, cells as small as the distance would number beyond the grid; the points must
    // still be told apart and found.
    const std::vector<Point3d> points = {
        {1e12, 1e12, 0}, {1e12 + 1, 1e12, 0}, {0.5, 0, 0}, {0, 0, 0}};
    const SpatialGrid grid = SpatialGrid::ofPoints(points, 0.01);
    EXPECT_EQ(grid.query(PlanBox::around(Point3d(1e12, 1e12, 0), 0.1)),
              std::vector<std::size_t>{0});
    EXPECT_EQ(grid.query(PlanBox::around(Point3d(0.2, 0, 0), 0.4)),
              (std::vector<std::size_t>{2, 3}));
}

TEST(SpatialGrid, BoxesBeyondTheCellsAreFoundByEveryQueryThatMeetsThem)
{
    const double infinity = std::numeric_limits<double>::infinity();
    SpatialGrid grid(1.0);
    grid.insert(0, PlanBox::of(Point3d(-1e12, 0, 0), Point3d(1e12, 0, 0))); // too many cells
    grid.insert(1, PlanBox::around(Point3d(5e15, 5e15, 0), 1.0));           // too far out
    grid.insert(2, PlanBox::around(Point3d(3, 3, 0), 0.5));
    EXPECT_EQ(grid.query(PlanBox::around(Point3d(3, 0, 0), 0.1)), std::vector<std::size_t>{0});
    EXPECT_EQ(grid.query(PlanBox::around(Point3d(5e15, 5e15, 0), 2.0)),
              std::vector<std::size_t>{1});
    // An unlimited search meets everything.
    EXPECT_EQ(grid.query(PlanBox{-infinity, -infinity, infinity, infinity}),
              (std::vector<std::size_t>{0, 1, 2}));
    // A box with a coordinate that is not a number meets nothing, nor breaks the grid.
    grid.insert(3, PlanBox::around(Point3d(std::nan(""), 0, 0), 1.0));
    EXPECT_EQ(grid.query(PlanBox::around(Point3d(3, 3, 0), 0.1)), std::vector<std::size_t>{2});
}

TEST(SpatialGrid, VersionTellsEveryChange)
{
    SpatialGrid grid(10.0);
    const auto start = grid.version();
    grid.insert(4, PlanBox::around(Point3d(0, 0, 0), 1.0));
    EXPECT_NE(grid.version(), start);
    const auto inserted = grid.version();
    grid.erase(5); // not entered: no change
    EXPECT_EQ(grid.version(), inserted);
    grid.erase(4);
    EXPECT_NE(grid.version(), inserted);
    EXPECT_FALSE(grid.contains(4));
    EXPECT_TRUE(grid.query(PlanBox::around(Point3d(0, 0, 0), 5.0)).empty());
}
