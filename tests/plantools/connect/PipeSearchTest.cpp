// Tests of the choice of the nearest pipe line for a connection.
#include "plantools/connect/engine/PipeSearch.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Tol;
using host::geom::Vector3d;

namespace {

using Lines = std::vector<std::optional<LineSeg3d>>;

// A horizontal pipe at the height y across the to point's projection, x from -50 to 50.
LineSeg3d across(double y)
{
    // Both search points have their foot on such a pipe, the origin at (0, y) and (0, 300)
    // likewise, so it counts as projecting at a distance of |y| from the origin.
    return LineSeg3d({-50, y, 0}, {50, y, 0});
}

// A pipe beside the connection at x, running along y from -50 to 50.
LineSeg3d beside(double x)
{
    // The origin's foot (x, 0) lies on this pipe, but the foot of (0, 300) would be at y = 300,
    // past the end at 50. So the to point does not project onto it, which is what mode 1 weighs
    // against across().
    return LineSeg3d({x, -50, 0}, {x, 50, 0});
}

tPipeSearch searchFromOrigin(int mode)
{
    tPipeSearch search;
    search.from = {0, 0, 0};
    search.to = {0, 300, 0};
    search.largestDistance = 1000;
    search.tolerance = Tol(0.001, 0.001);
    search.mode = mode;
    return search;
}

struct SearchCase {
    const char* name;
    Lines lines;
    int mode;
    int expected;
};

} // namespace

TEST(PipeSearch, ProjectingPipeWinsUnlessTwiceAsFar)
{
    // In mode 1 a projecting line yields only when it is more than twice as far as the best other
    // line: 150 and exactly 200 still win against 100, 250 loses. In mode 0 the twofold rule is
    // gone and the nearest line onto which the from point projects wins, so 100 beats 150.
    const std::vector<SearchCase> cases = {
        {"projecting at 150, beside at 100", {across(150), beside(100)}, 1, 0},
        {"projecting at exactly twice", {across(200), beside(100)}, 1, 0},
        {"projecting at 250, beside at 100", {across(250), beside(100)}, 1, 1},
        {"only beside lines: the nearest", {beside(300), beside(-120)}, 1, 1},
        {"of projecting lines the nearest line", {across(400), across(-200)}, 1, 1},
        // Measured to its infinite line this short pipe would be nearer (100 against 150), but
        // the to point does not project onto it, so its segment distance (109.7) counts.
        {"pipe ending before the to point's foot",
         {LineSeg3d({-50, 100, 0}, {-45, 100, 0}), across(150)},
         1,
         1},
        {"mode 0: only lines the from point projects onto", {across(150), beside(100)}, 0, 1},
        {"mode 0: a nearer line beside the foot takes no part",
         {LineSeg3d({20, 10, 0}, {80, 10, 0}), across(150)},
         0,
         1},
        {"mode 0: no line qualifies", {LineSeg3d({20, 10, 0}, {80, 10, 0})}, 0, -1},
        {"nothing readable", {std::nullopt, std::nullopt}, 1, -1},
        {"unreadable lines are passed over", {std::nullopt, beside(100)}, 1, 1},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is an index into the list as passed, with unreadable entries still counted,
        // and -1 when no line qualifies.
        EXPECT_EQ(findNearestPipe(c.lines, searchFromOrigin(c.mode)), c.expected);
    }
}

TEST(PipeSearch, FiltersBeforeTheChoice)
{
    // The lengths are 100, 10 and 100. Unfiltered, the short pipe at 100 wins because 250 is more
    // than twice 100. A shortest length of 20 drops it, and 250 is still more than twice 120, so
    // index 2 wins. Excluding Y drops both beside pipes whatever the vector's sign or length. A
    // limit of 110 leaves none of the remaining lines.
    const Lines lines = {across(250), LineSeg3d({100, -5, 0}, {100, 5, 0}), beside(120)};
    struct FilterCase {
        const char* name;
        double largestDistance;
        double shortestLength;
        std::optional<Vector3d> excluded;
        int expected;
    };
    const std::vector<FilterCase> cases = {
        {"no filter: the short pipe beside", 1000, 0, std::nullopt, 1},
        {"too short", 1000, 20, std::nullopt, 2},
        {"parallel to the excluded direction", 1000, 0, Vector3d(0, -3, 0), 0},
        {"farther than the largest distance", 110, 20, std::nullopt, -1},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        tPipeSearch search = searchFromOrigin(1);
        search.largestDistance = c.largestDistance;
        search.shortestLength = c.shortestLength;
        search.excludedDirection = c.excluded;
        EXPECT_EQ(findNearestPipe(lines, search), c.expected);
    }
}

TEST(PipeSearch, NewBestMustBeNearerByMoreThanTheTolerance)
{
    // With a tolerance of 0.001 a gain of 0.0005 keeps the first line, while a gain of 0.01
    // replaces it. The last check applies the same rule among projecting lines, so the order of
    // the list decides near ties.
    const tPipeSearch search = searchFromOrigin(1);
    EXPECT_EQ(findNearestPipe({beside(100), beside(-99.9995)}, search), 0);
    EXPECT_EQ(findNearestPipe({beside(100), beside(-99.99)}, search), 1);
    EXPECT_EQ(findNearestPipe({across(150), across(-149.9995)}, search), 0);
}

TEST(PipeSearch, OverLineEntitiesWithExclusions)
{
    ConnTestDrawing drawing;
    const ObjectId projecting = drawing.addLine({-50, 150, 0}, {50, 150, 0});
    // At 90 the polyline would be the nearest of the three, but it is not a line entity and must
    // be skipped without shifting the returned index.
    const ObjectId polyline = drawing.addPolyline({{90, -50}, {90, 50}});
    const ObjectId besideLine = drawing.addLine({100, -50, 0}, {100, 50, 0});
    const std::vector<ObjectId> ids = {polyline, projecting, besideLine};
    const Tol tolerance(0.001, 0.001);

    // The beside line at 100 wins over the projecting one at 150, which the twofold rule of mode 1
    // would have chosen instead.
    EXPECT_EQ(findNearestPipe(ids, {0, 0, 0}, {0, 300, 0}, 1000, 0, nullptr, tolerance, 0, nullptr),
              2);
    const std::vector<ObjectId> exclusion = {besideLine};
    EXPECT_EQ(
        findNearestPipe(ids, {0, 0, 0}, {0, 300, 0}, 1000, 0, nullptr, tolerance, 0, &exclusion),
        1);
}

TEST(PipeSearch, OtherLineAtAPoint)
{
    ConnTestDrawing drawing;
    const ObjectId own = drawing.addLine({0, 0, 0}, {10, 0, 0});
    const ObjectId endingThere = drawing.addLine({10, 0, 0}, {10, 10, 0});
    // Its nearer end is 1 short of (10, 0, 0), so it must not count as ending there.
    const ObjectId stoppingShort = drawing.addLine({10, -5, 0}, {10, -1, 0});
    const ObjectId crossing = drawing.addLine({5, -5, 0}, {5, 5, 0});
    const ObjectId polyline = drawing.addPolyline({{10, 0}, {20, 0}});
    const Point3d end(10, 0, 0);

    struct Case {
        const char* name;
        Point3d point;
        std::vector<ObjectId> lines;
        int endsOnly;
        ObjectId expected;
        // Stays 1 when several lines end at the point, although the returned id is null then; the
        // two results together tell "none" from "more than one".
        int found;
    };
    const std::vector<Case> cases = {
        {"one line ends there",
         end,
         {own, endingThere, polyline, stoppingShort},
         1,
         endingThere,
         1},
        {"the own line does not count", end, {own}, 1, ObjectId(), 0},
        {"two lines end there",
         end,
         {own, endingThere, drawing.addLine({10, 0, 0}, {20, 5, 0})},
         1,
         ObjectId(),
         1},
        {"a line through the point only without endsOnly",
         {5, 0, 0},
         {own, crossing},
         0,
         crossing,
         1},
        {"a line through the point with endsOnly", {5, 0, 0}, {own, crossing}, 1, ObjectId(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int found = -1;
        EXPECT_EQ(findOtherLineAtPoint(c.point, own, c.lines, found, c.endsOnly), c.expected);
        EXPECT_EQ(found, c.found);
    }
}

TEST(PipeSearch, CountsPointsOfAMedium)
{
    using namespace ConnTypes;
    AttrArray points(5);
    points[0].medium = kFlow;
    // Points 0, 1, 3 and 4 keep the default free state, which the table expects to match key 1.
    // Point 2 carries both media and is occupied, so it counts for flow and for return, but under
    // key 0 or -1 only.
    points[1].medium = kReturn;
    points[2].medium = kFlow | kReturn;
    points[2].free = 0;
    points[3].medium = kGenericPoint;
    points[4].medium = kFlow;

    struct Case {
        EPipeType medium;
        int freeKey;
        int count;
        int lastIndex;
    };
    const std::vector<Case> cases = {
        {kFlow, -1, 3, 4},  {kFlow, 0, 1, 2},          {kFlow, 1, 2, 4},
        {kReturn, 1, 1, 1}, {kGenericPoint, -1, 1, 3}, {0x8, -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.medium << " free " << c.freeKey);
        // A start value that no case expects shows that the index is written even when nothing
        // matches, as -1.
        int lastIndex = 99;
        EXPECT_EQ(countConnectionsOfMedium(points, c.medium, c.freeKey, &lastIndex), c.count);
        EXPECT_EQ(lastIndex, c.lastIndex);
    }
}
