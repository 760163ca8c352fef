// Wall dimension chains with hand-worked figures: which chains a view gets, how close axes are
// ordered and thinned, the corner wall's chains by side, and the dimensions a chain becomes.
#include "bathsuite/outputs/WallDimensions.h"

#include "bathsuite/construction/CIwKonsGeo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bathsuite::outputs;
using bathsuite::construction::CIwKonsProfil;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Profiles that live as long as the test; their axis points lie 20 along the normal.
struct Profiles {
    std::vector<std::unique_ptr<CIwKonsProfil>> kept;
    const CIwKonsProfil* add(const Point3d& start, const Point3d& end, const Vector3d& normal)
    {
        kept.push_back(std::make_unique<CIwKonsProfil>(0, start, end, normal));
        return kept.back().get();
    }
    // A vertical of the front at x, its axis 20 into the wall.
    const CIwKonsProfil* vertical(double x)
    {
        return add(Point3d(x, 0, 0), Point3d(x, 0, 1000), Vector3d(0, 1, 0));
    }
    // A rail along the wall at height z.
    const CIwKonsProfil* rail(double z)
    {
        return add(Point3d(0, 0, z), Point3d(1000, 0, z), Vector3d(0, 1, 0));
    }
};

// A pre-wall 1000 long along world X from the origin, 200 deep, its front towards -Y: end
// elements at x 20 and 980, one vertical in between.
PreWallFrame preWall(Profiles& p)
{
    PreWallFrame frame;
    frame.baseStart = Point3d(0, 0, 0);
    frame.baseEnd = Point3d(1000, 0, 0);
    frame.length = 1000.0;
    frame.depth = 200.0;
    frame.frontFirst = p.vertical(20);
    frame.frontLast = p.vertical(980);
    frame.frontVerticals = {p.vertical(500)};
    return frame;
}

std::vector<double> xs(const Chain& chain)
{
    std::vector<double> out;
    for (const Point3d& q : chain)
        out.push_back(q.x);
    return out;
}

std::vector<double> zs(const Chain& chain)
{
    std::vector<double> out;
    for (const Point3d& q : chain)
        out.push_back(q.z);
    return out;
}

} // namespace

TEST(WallDimensions, APreWallSeenFromAboveGetsItsFrontChainWithTheOverallOneAndNoHeights)
{
    Profiles p;
    const PreWallFrame frame = preWall(p);
    ChainList lengths;
    collectPreWallLengthChains(frame, Vector3d(0, 0, 1), lengths);
    ASSERT_EQ(lengths.size(), 2u);
    // 20 outside each end element, the end elements and the vertical, on the axis line y 20.
    EXPECT_EQ(xs(lengths[0]), (std::vector<double>{0, 20, 500, 980, 1000}));
    for (const Point3d& q : lengths[0]) {
        EXPECT_DOUBLE_EQ(q.y, 20.0);
        EXPECT_DOUBLE_EQ(q.z, 0.0);
    }
    EXPECT_EQ(xs(lengths[1]), (std::vector<double>{0, 1000}));

    // Looking down there are no height dimensions, whatever height chains there are; the front
    // chain's dimensions stand off towards the room (-Y), the overall one a row further.
    const ChainList heights{{Point3d(0, 0, 0), Point3d(0, 0, 1150)}};
    const auto planned =
        planDimensions(lengths, heights, Vector3d(0, 0, 1), Vector3d(1, 0, 0), 1010, false, 0, 0);
    ASSERT_EQ(planned.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(planned[i].offsetDirection.isEqualTo(Vector3d(0, -1, 0)));
        EXPECT_EQ(planned[i].row, 1);
    }
    EXPECT_EQ(planned[4].row, 2);
    EXPECT_TRUE(planned[4].second.isEqualTo(Point3d(1000, 20, 0)));
}

TEST(WallDimensions, SeenFromItsFarEndAPreWallGetsNoDimensionAtAll)
{
    Profiles p;
    const PreWallFrame frame = preWall(p);
    ChainList lengths;
    collectPreWallLengthChains(frame, Vector3d(1, 0, 0), lengths);
    EXPECT_TRUE(lengths.empty());
    ChainList heights;
    collectPreWallHeightChains(frame, Vector3d(1, 0, 0), heights);
    EXPECT_TRUE(
        planDimensions(lengths, heights, Vector3d(1, 0, 0), Vector3d(1, 0, 0), 1010, true, 0, 2500)
            .empty());
}

TEST(WallDimensions, AxesHalfAUnitApartKeepTheirOrderOneAndAHalfApartAreSorted)
{
    struct Case {
        double first, second;
        std::vector<double> expected;
    };
    for (const Case& c : {Case{500.0, 499.5, {0, 20, 500, 499.5, 980, 1000}},
                          Case{500.0, 498.5, {0, 20, 498.5, 500, 980, 1000}}}) {
        Profiles p;
        PreWallFrame frame = preWall(p);
        frame.frontVerticals = {p.vertical(c.first), p.vertical(c.second)};
        ChainList lengths;
        // From the front (the room side, -Y).
        collectPreWallLengthChains(frame, Vector3d(0, -1, 0), lengths);
        ASSERT_EQ(lengths.size(), 2u);
        EXPECT_EQ(xs(lengths[0]), c.expected) << c.second;
    }
}

TEST(WallDimensions, HeightPointsTenOrLessApartKeepTheFirst)
{
    Profiles p;
    PreWallFrame frame = preWall(p);
    frame.stiffeners = {p.rail(300), p.rail(308), p.rail(900)};
    ChainList heights;
    collectPreWallHeightChains(frame, Vector3d(0, -1, 0), heights);
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_EQ(zs(heights[0]), (std::vector<double>{0, 300, 900}));
    EXPECT_EQ(zs(heights[1]), (std::vector<double>{0, 900}));
    // Seen from the front the chain stands at the wall's depth, from the start's far side at 0.
    EXPECT_DOUBLE_EQ(heights[0][1].y, 200.0);
    EXPECT_DOUBLE_EQ(heights[0][1].x, 0.0);
}

TEST(WallDimensions, TheStoreyHeightJoinsAHeightChainOnlyWhereTheFrameReachesIt)
{
    // A frame whose roof rail's axis lies at 1460, its top at 1480, in storeys of several heights.
    struct Case {
        double storey;
        std::vector<double> chain;
    };
    for (const Case& c : {Case{2750, {0, 300, 1460, 1480}}, Case{1490, {0, 300, 1460, 1480}},
                          Case{1200, {0, 300, 1200, 1460, 1480}}, Case{0, {0, 300, 1460, 1480}}}) {
        Profiles p;
        PreWallFrame frame = preWall(p);
        frame.stiffeners = {p.rail(300)};
        frame.roofRails = {p.rail(1460)};
        frame.storeyHeight = c.storey;
        ChainList heights;
        collectPreWallHeightChains(frame, Vector3d(0.5, -1, 0), heights);
        ASSERT_EQ(heights.size(), 2u) << c.storey;
        EXPECT_EQ(zs(heights[0]), c.chain) << c.storey;
        EXPECT_EQ(zs(heights[1]), (std::vector<double>{0, c.chain.back()})) << c.storey;
        EXPECT_DOUBLE_EQ(heights[0][1].y, 0.0);
    }
}

TEST(WallDimensions, AChainOfThreePointsGivesTwoDimensionsTheOverallOneAndTheStoreyReference)
{
    // Seen from the front (-Y): lengths below the wall, heights to its left.
    const ChainList lengths{{Point3d(0, 0, 0), Point3d(400, 0, 0), Point3d(1000, 0, 0)},
                            {Point3d(0, 0, 0), Point3d(1000, 0, 0)}};
    const ChainList heights{{Point3d(0, 0, 0), Point3d(0, 0, 300), Point3d(0, 0, 1150)},
                            {Point3d(0, 0, 0), Point3d(0, 0, 1150)}};
    const auto planned = planDimensions(lengths, heights, Vector3d(0, -1, 0), Vector3d(1, 0, 0),
                                        1010, true, 0, 2500);
    ASSERT_EQ(planned.size(), 7u);
    EXPECT_TRUE(planned[0].offsetDirection.isEqualTo(Vector3d(0, 0, -1)));
    EXPECT_EQ(planned[0].row, 1);
    EXPECT_EQ(planned[1].row, 1);
    EXPECT_EQ(planned[2].row, 2);
    // Heights: a new direction starts at row 1 again, the overall one a row further out.
    EXPECT_TRUE(planned[3].offsetDirection.isEqualTo(Vector3d(-1, 0, 0)));
    EXPECT_EQ(planned[3].row, 1);
    EXPECT_EQ(planned[4].row, 1);
    // The storey reference after the first height chain: from the storey's height (2500) above
    // its first point to it, 1010 along the wall, on the other side.
    EXPECT_TRUE(planned[5].first.isEqualTo(Point3d(1010, 0, 2500)));
    EXPECT_TRUE(planned[5].second.isEqualTo(Point3d(1010, 0, 0)));
    EXPECT_TRUE(planned[5].offsetDirection.isEqualTo(Vector3d(1, 0, 0)));
    EXPECT_EQ(planned[6].row, 2);
    EXPECT_TRUE(planned[6].second.isEqualTo(Point3d(0, 0, 1150)));

    // A storey whose top lies below the chain gets no reference.
    EXPECT_EQ(planDimensions(lengths, heights, Vector3d(0, -1, 0), Vector3d(1, 0, 0), 1010, true,
                             -3000, -100)
                  .size(),
              6u);
}

TEST(WallDimensions, ACornerWallOfTypeSixShowsTheChainsOfTheSidesItsViewFaces)
{
    Profiles p;
    CornerFrame frame;
    frame.type = 6;
    frame.sideDirection = {Vector3d(0, 1, 0), Vector3d(1, 0, 0), Vector3d(-1, -1, 0).normal()};
    frame.sideNormal = {Vector3d(-1, 0, 0), Vector3d(0, 1, 0), Vector3d(1, -1, 0).normal()};
    frame.sideUp = {Vector3d(0, 0, 1), Vector3d(0, 0, 1), Vector3d(0, 0, 1)};
    // Side 1 along X from (0,0) to (1000,0), side 0 along Y.
    frame.meetingOfSides01 = p.add(Point3d(0, 0, 0), Point3d(0, 0, 1000), Vector3d(0, 1, 0));
    frame.farEndOfSide1 = p.add(Point3d(1000, 0, 0), Point3d(1000, 0, 1000), Vector3d(0, 1, 0));
    frame.farEndOfSide0 = p.add(Point3d(0, 1000, 0), Point3d(0, 1000, 1000), Vector3d(1, 0, 0));
    frame.elementProfiles[1] = {
        p.add(Point3d(400, 0, 0), Point3d(400, 0, 1000), Vector3d(0, 1, 0))};
    frame.elementProfiles[0] = {
        p.add(Point3d(0, 600, 0), Point3d(0, 600, 1000), Vector3d(1, 0, 0))};

    ChainList along;
    collectCornerLengthChains(frame, Vector3d(1, 0, 0), along);
    // Six places, always: A, overall of A, B or C, overall of C, D, overall of D.
    ASSERT_EQ(along.size(), 6u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(along[i].empty()) << i;
    EXPECT_EQ(xs(along[4]), (std::vector<double>{1000, 400, 0}));
    EXPECT_EQ(xs(along[5]), (std::vector<double>{1000, 0}));

    ChainList across;
    collectCornerLengthChains(frame, Vector3d(0, -1, 0), across);
    ASSERT_EQ(across.size(), 6u);
    for (const Chain& c : across)
        EXPECT_TRUE(c.empty());

    ChainList top;
    collectCornerLengthChains(frame, Vector3d(0, 0, 1), top);
    EXPECT_EQ(top[2].size(), 3u);
    EXPECT_EQ(top[4].size(), 3u);
}

TEST(WallDimensions, ACornerWallGetsHeightChainsOnlyWhereItsViewIsNotAlongTheDiagonal)
{
    Profiles p;
    CornerFrame frame;
    frame.type = 6;
    frame.cornerPoints[2] = Point3d(300, 200, 0);
    frame.storeyHeight = 2500.0;
    frame.firstRoofRail = p.rail(1380);
    struct Case {
        Vector3d view;
        bool chains;
    };
    for (const Case& c : {Case{Vector3d(1, -1, 1), false}, Case{Vector3d(-1, 1, 1), false},
                          Case{Vector3d(-1, -1, 1), true}, Case{Vector3d(1, 1, 1), true}}) {
        ChainList heights;
        collectCornerHeightChains(frame, c.view, heights);
        EXPECT_EQ(!heights.empty(), c.chains) << c.view.x << "," << c.view.y;
        if (!heights.empty()) {
            // The storey's 2500 lies above the frame's top (1400): the chain ends there.
            EXPECT_EQ(zs(heights[0]), (std::vector<double>{0, 1380, 1400}));
            EXPECT_TRUE(heights[0][0].isEqualTo(Point3d(300, 200, 0)));
        }
    }
}
