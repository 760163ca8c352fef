// The variant search of the automatic line connection: line ends and frames, the straight first
// variant, routes in a plane and through a height plane, opposed lines and the variant filters.
#include "plantools/connect/lines/AutoConnect.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plantools::connect;
using host::geom::Plane;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

using Route = std::vector<Point3d>;

tAutoConnectData linesData(const Point3d& a1, const Point3d& a2, const Point3d& pick1,
                           const Point3d& b1, const Point3d& b2, const Point3d& pick2)
{
    tAutoConnectData data;
    data.setEnds(makeConnectEnd(a1, a2, pick1), makeConnectEnd(b1, b2, pick2));
    return data;
}

// First line along X ending at (1000,0); second line rising in Y from (2000,500).
tAutoConnectData cornerLines()
{
    return linesData({0, 0, 0}, {1000, 0, 0}, {900, 0, 0}, {2000, 500, 0}, {2000, 1500, 0},
                     {2000, 600, 0});
}

bool sameRoute(const Route& a, const Route& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].isEqualTo(b[i]))
            return false;
    return true;
}

bool hasRoute(const tAutoConnectData& data, const Route& route)
{
    for (const auto& variant : data.variants)
        if (sameRoute(variant->points, route))
            return true;
    return false;
}

// What every variant must be: from S, onto the second line, no repeated point, none twice.
void expectWellFormed(const tAutoConnectData& data)
{
    for (std::size_t i = 0; i < data.variants.size(); ++i) {
        const Route& points = data.variants[i]->points;
        SCOPED_TRACE(i);
        ASSERT_GE(points.size(), 2u);
        EXPECT_TRUE(points.front().isEqualTo(data.start));
        EXPECT_TRUE(data.secondEnd->segment.isOn(points.back()));
        for (std::size_t k = 1; k < points.size(); ++k)
            EXPECT_FALSE(points[k].isEqualTo(points[k - 1]));
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(sameRoute(points, data.variants[j]->points)) << "equal to " << j;
    }
}

} // namespace

TEST(AutoConnect, LineEndsTakeTheNearestEndAndTheLinesOwnDirection)
{
    const auto end = makeConnectEnd({0, 0, 0}, {1000, 0, 0}, {50, 10, 0});
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->point.isEqualTo({0, 0, 0}));
    EXPECT_TRUE(end->direction.isEqualTo(Vector3d(1, 0, 0)));
    EXPECT_TRUE(end->perpendicular.isPerpendicularTo(end->direction));
    EXPECT_TRUE(end->thirdAxis.isEqualTo(end->direction.crossProduct(end->perpendicular)));
    EXPECT_EQ(makeConnectEnd({5, 5, 5}, {5, 5, 5}, {5, 5, 5}), nullptr);
}

TEST(AutoConnect, TheLevelledFrameFollowsThePlanAndASteepSecondLineItsRise)
{
    // Rising at 53 degrees: its share along the plan, 0.6, is shorter than 1/sqrt(2).
    const auto steep = makeConnectEnd({0, 0, 0}, {600, 0, 800}, {0, 0, 0});
    EXPECT_TRUE(levelledFrame(*steep, false).direction.isEqualTo(Vector3d(1, 0, 0)));
    EXPECT_TRUE(levelledFrame(*steep, true).direction.isEqualTo(Vector3d(0, 0, 1)));
    // Rising at 37 degrees: the second line is levelled too.
    const auto flat = makeConnectEnd({0, 0, 0}, {800, 0, 600}, {0, 0, 0});
    EXPECT_TRUE(levelledFrame(*flat, true).direction.isEqualTo(Vector3d(1, 0, 0)));
    // A vertical line keeps its own frame.
    const auto vertical = makeConnectEnd({0, 0, 0}, {0, 0, 500}, {0, 0, 0});
    EXPECT_TRUE(levelledFrame(*vertical, true).direction.isEqualTo(Vector3d(0, 0, 1)));
    EXPECT_TRUE(levelledFrame(*vertical, false).perpendicular.isEqualTo(vertical->perpendicular));
}

TEST(AutoConnect, LinesMeetingAtAnAngleStartWithTheStraightLegThenTheCorners)
{
    tAutoConnectData data = cornerLines();
    ASSERT_TRUE(computeVariants(data));
    const Point3d s(1000, 0, 0), e(2000, 500, 0);
    ASSERT_FALSE(data.variants.empty());
    EXPECT_TRUE(sameRoute(data.variants[0]->points, {s, e}));
    // Along the first line to below E, and across first then along.
    EXPECT_TRUE(hasRoute(data, {s, {2000, 0, 0}, e}));
    EXPECT_TRUE(hasRoute(data, {s, {1000, 500, 0}, e}));
    expectWellFormed(data);
    // Both lines lie in the plane z = 0: no route leaves it.
    for (const auto& variant : data.variants)
        for (const Point3d& p : variant->points)
            EXPECT_NEAR(p.z, 0.0, 1e-9);
}

TEST(AutoConnect, AHeightPlaneIsCrossedByEveryVariantAndBothOfItsAxesAreTried)
{
    tAutoConnectData data = cornerLines();
    data.constraintPlanes.push_back(Plane({0, 0, 300}, Vector3d::kZAxis));
    ASSERT_TRUE(computeVariants(data));
    const Point3d s(1000, 0, 0), e(2000, 500, 0);
    // No straight leg with planes: up from S, along X below E, across, down onto the line.
    EXPECT_TRUE(sameRoute(data.variants[0]->points,
                          {s, {1000, 0, 300}, {2000, 0, 300}, {2000, 500, 300}, e}));
    // The plane's second axis (Y) gives the route across first.
    EXPECT_TRUE(hasRoute(data, {s, {1000, 0, 300}, {1000, 500, 300}, {1000, 500, 0}, e}));
    for (const auto& variant : data.variants) {
        bool crosses = false;
        for (const Point3d& p : variant->points)
            crosses = crosses || std::abs(p.z - 300) < 1e-9;
        EXPECT_TRUE(crosses);
    }
    expectWellFormed(data);
}

TEST(AutoConnect, OpposedLinesMeetHalfWayOnlyWhenTheSecondLineReachesBackFarEnough)
{
    const Point3d s(1000, 0, 0), m1(1500, 0, 0), m2(1500, 600, 0);
    // The second line runs back from E = (2000,600) towards the first one: 1000 long.
    tAutoConnectData reaching = linesData({0, 0, 0}, {1000, 0, 0}, {990, 0, 0}, {2000, 600, 0},
                                          {1000, 600, 0}, {1990, 600, 0});
    ASSERT_TRUE(computeVariants(reaching));
    EXPECT_TRUE(hasRoute(reaching, {s, m1, m2}));
    expectWellFormed(reaching);

    // Only 400 long: the middle of the offset (500 back) is off the line.
    tAutoConnectData shortLine = linesData({0, 0, 0}, {1000, 0, 0}, {990, 0, 0}, {2000, 600, 0},
                                           {1600, 600, 0}, {1990, 600, 0});
    ASSERT_TRUE(computeVariants(shortLine));
    for (const auto& variant : shortLine.variants)
        EXPECT_FALSE(variant->points.back().isEqualTo(m2));
}

TEST(AutoConnect, VariantsAreRefusedOffTheLinesAndTakenOnceWithoutRepeatedPoints)
{
    tAutoConnectData data = cornerLines();
    const Point3d s(1000, 0, 0), e(2000, 500, 0);
    EXPECT_FALSE(addVariant(data, {}));
    EXPECT_FALSE(addVariant(data, {{0, 0, 0}, e}));      // not from S
    EXPECT_FALSE(addVariant(data, {s, {2000, 400, 0}})); // before the second line's start
    EXPECT_TRUE(addVariant(data, {s, s, {2000, 0, 0}, e, e}));
    EXPECT_TRUE(sameRoute(data.variants.back()->points, {s, {2000, 0, 0}, e}));
    EXPECT_FALSE(addVariant(data, {s, {2000, 0, 0}, {2000, 0, 0}, e}));
    EXPECT_TRUE(addVariant(data, {s, {2000, 1200, 0}})); // anywhere on the second line
    EXPECT_EQ(data.variants.size(), 2u);
}
