// Tests of the fitting rules: angle classes, leg lengths, the overlap clean-up and media joins.
#include "plantools/connect/fittings/FittingRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using host::geom::Point3d;
using namespace FittingRules;

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

TEST(FittingRules, BendAnglesSnapToFifteenDegreeBlocks)
{
    struct Case {
        double degrees;
        int expected;
        const char* name;
    };
    const Case cases[] = {
        {90.0, 90, "FIT_R90"},    {134.2, 135, "FIT_R135"}, {142.5, 135, "FIT_R135"},
        {142.6, 150, "FIT_R150"}, {170.0, 165, "FIT_R165"}, {10.0, 15, "FIT_R15"},
        {22.5, 15, "FIT_R15"},    {22.6, 30, "FIT_R30"},    {157.5, 150, "FIT_R150"},
        {179.9, 165, "FIT_R165"}, {1e-9, 15, "FIT_R15"},    {37.5, 30, "FIT_R30"},
    };
    for (const Case& c : cases) {
        const auto bend = bendClass(c.degrees);
        ASSERT_TRUE(bend) << c.degrees;
        EXPECT_EQ(bend->degrees, c.expected) << c.degrees;
        EXPECT_EQ(bend->blockName, c.name) << c.degrees;
    }
    for (double none : {0.0, 1e-10, -5.0, 180.0, 200.0})
        EXPECT_FALSE(bendClass(none)) << none;
}

TEST(FittingRules, TeeBranchClasses)
{
    struct Case {
        double degrees;
        int expected; // 0: no tee
        const char* name;
    };
    const Case cases[] = {
        {1e-10, 0, ""},      {0.5, 45, "FIT_T45"}, {45.0, 45, "FIT_T45"}, {52.5, 45, "FIT_T45"},
        {52.6, 60, "FIT_T60"}, {60.0, 60, "FIT_T60"}, {75.0, 60, "FIT_T60"}, {75.1, 90, "FIT_T"},
        {90.0, 90, "FIT_T"}, {97.5, 90, "FIT_T"},   {97.6, 0, ""},          {120.0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto tee = teeClass(c.degrees);
        if (c.expected == 0) {
            EXPECT_FALSE(tee) << c.degrees;
            continue;
        }
        ASSERT_TRUE(tee) << c.degrees;
        EXPECT_EQ(tee->degrees, c.expected) << c.degrees;
        EXPECT_EQ(tee->blockName, c.name) << c.degrees;
    }
}

TEST(FittingRules, CrossClasses)
{
    struct Case {
        double degrees;
        CrossKind expected;
    };
    const Case cases[] = {
        {30.0, CrossKind::None},          {37.5, CrossKind::None},
        {37.6, CrossKind::DoubleBranch},  {45.0, CrossKind::DoubleBranch},
        {52.5, CrossKind::DoubleBranch},  {52.6, CrossKind::None},
        {82.5, CrossKind::None},          {82.6, CrossKind::CrossTee},
        {90.0, CrossKind::CrossTee},      {97.5, CrossKind::CrossTee},
        {97.6, CrossKind::None},          {127.5, CrossKind::None},
        {135.0, CrossKind::DoubleBranch}, {142.5, CrossKind::DoubleBranch},
        {142.6, CrossKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crossKind(c.degrees), c.expected) << c.degrees;
}

TEST(FittingRules, StraightOrFoldedBendAnglesAreDegenerate)
{
    for (double a : {0.0, 0.0009, kPi, kPi - 0.0009, kPi + 0.0009, -kPi, 2 * kPi + 0.0005})
        EXPECT_TRUE(isBendAngleDegenerate(a)) << a;
    for (double a : {0.0011, kPi / 2, kPi - 0.0011, kPi + 0.0011, 3 * kPi / 2})
        EXPECT_FALSE(isBendAngleDegenerate(a)) << a;
}

TEST(FittingRules, LegLengthOfShortLines)
{
    const double unit = 1.0;
    const double scale = 20.0;
    struct Case {
        double shortest;
        LegCheck check;
        double length;
    };
    const Case cases[] = {
        {100.0, LegCheck::Ok, 20.0}, // room for two legs and a unit
        {42.0, LegCheck::Ok, 20.0},  // exactly 2 (L + u)
        {41.0, LegCheck::Ok, 19.5},  // reduced but at least half the scale
        {22.0, LegCheck::Ok, 10.0},  // exactly half the scale: no warning
        {6.0, LegCheck::Warning, 2.0}, // (6 - 2) / 2
        {4.0, LegCheck::Warning, 1.0}, // the shortest line that still takes a fitting
        {3.0, LegCheck::Error, 0.0},   // shorter than four units
    };
    for (const Case& c : cases) {
        const LegLength leg = legLength(c.shortest, scale, unit);
        EXPECT_EQ(leg.check, c.check) << c.shortest;
        EXPECT_DOUBLE_EQ(leg.length, c.length) << c.shortest;
    }
}

TEST(FittingRules, ClosenessLimitFollowsTheSnapTolerance)
{
    EXPECT_DOUBLE_EQ(closenessLimit(2.0), 0.02);
    EXPECT_DOUBLE_EQ(closenessLimit(0.0), 1e-10);
    EXPECT_DOUBLE_EQ(closenessLimit(1e-9), 1e-10);
}

TEST(FittingRules, PointOnSegmentWithinTheLimit)
{
    const Segment segment{{0, 0, 0}, {10, 0, 0}};
    EXPECT_TRUE(pointOnSegment({5, 0.01, 0}, segment, 0.02));
    EXPECT_FALSE(pointOnSegment({5, 0.03, 0}, segment, 0.02));
    EXPECT_TRUE(pointOnSegment({10.01, 0, 0}, segment, 0.02));
    EXPECT_FALSE(pointOnSegment({10.03, 0, 0}, segment, 0.02));
    // A segment shorter than the limit takes only points on it within the default tolerance.
    const Segment tiny{{0, 0, 0}, {0.01, 0, 0}};
    EXPECT_TRUE(pointOnSegment({0.005, 0, 0}, tiny, 0.02));
    EXPECT_FALSE(pointOnSegment({0.005, 0.001, 0}, tiny, 0.02));
}

TEST(FittingRules, LongerSpanTakesTheFarthestPairAndKeepsTies)
{
    EXPECT_EQ(longerSpan({{0, 0, 0}, {10, 0, 0}}, {{12, 0, 0}, {4, 0, 0}}),
              (Segment{{0, 0, 0}, {12, 0, 0}}));
    EXPECT_EQ(longerSpan({{0, 0, 0}, {10, 0, 0}}, {{-3, 0, 0}, {5, 0, 0}}),
              (Segment{{10, 0, 0}, {-3, 0, 0}}));
    // Equal length: the first line stays as it is.
    EXPECT_EQ(longerSpan({{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {0, 0, 0}}),
              (Segment{{0, 0, 0}, {10, 0, 0}}));
    // The second contains the first: the second's span wins.
    EXPECT_EQ(longerSpan({{2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}),
              (Segment{{0, 0, 0}, {10, 0, 0}}));
}

TEST(FittingRules, OverlapMerges)
{
    const double d = 0.02;
    struct Case {
        const char* what;
        Segment first;
        Segment second;
        bool erase;
        Segment result;
    };
    const Case cases[] = {
        {"identical", {{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}, true,
         {{0, 0, 0}, {10, 0, 0}}},
        {"reversed duplicate", {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {0, 0, 0}}, true,
         {{0, 0, 0}, {10, 0, 0}}},
        {"inside", {{0, 0, 0}, {10, 0, 0}}, {{2, 0, 0}, {7, 0, 0}}, true, {{0, 0, 0}, {10, 0, 0}}},
        {"end to end", {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {15, 0, 0}}, true,
         {{0, 0, 0}, {15, 0, 0}}},
        {"end to end within the limit", {{0, 0, 0}, {10, 0, 0}}, {{10.01, 0, 0}, {15, 0, 0}}, true,
         {{0, 0, 0}, {15, 0, 0}}},
        {"before the start", {{0, 0, 0}, {10, 0, 0}}, {{-5, 0, 0}, {0, 0, 0}}, true,
         {{10, 0, 0}, {-5, 0, 0}}},
        {"partial overlap", {{0, 0, 0}, {10, 0, 0}}, {{6, 0, 0}, {14, 0, 0}}, true,
         {{0, 0, 0}, {14, 0, 0}}},
        {"gap", {{0, 0, 0}, {10, 0, 0}}, {{10.5, 0, 0}, {15, 0, 0}}, false,
         {{0, 0, 0}, {10, 0, 0}}},
        {"second contains first", {{2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}, false,
         {{2, 0, 0}, {3, 0, 0}}},
    };
    for (const Case& c : cases) {
        const OverlapResult merged = mergeOverlap(c.first, c.second, d);
        EXPECT_EQ(merged.eraseSecond, c.erase) << c.what;
        EXPECT_EQ(merged.first, c.result) << c.what;
        EXPECT_EQ(merged.firstChanged, !(c.result == c.first)) << c.what;
    }
}

TEST(FittingRules, OneStraightLine)
{
    EXPECT_TRUE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{12, 0, 0}, {20, 0, 0}}));
    EXPECT_TRUE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {12, 0, 0}}));
    EXPECT_TRUE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0.0005, 0}}));
    EXPECT_FALSE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0.01, 0}}));
    EXPECT_FALSE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 5, 0}}));
}

TEST(FittingRules, ProblemPointsAreListedOnce)
{
    std::vector<Point3d> points;
    EXPECT_TRUE(addProblemPoint(points, {1, 2, 0}));
    EXPECT_FALSE(addProblemPoint(points, {1, 2, 0}));
    EXPECT_TRUE(addProblemPoint(points, {1, 2.001, 0}));
    EXPECT_EQ(points.size(), 2u);
}

TEST(FittingRules, MixedMediaJoins)
{
    struct Case {
        const char* a;
        const char* b;
        const char* waterA;
        const char* waterB;
        bool join;
    };
    const Case cases[] = {
        {"G", "H", "", "", false},       {"H", "G", "", "", false},
        {"H", "K", "", "", true},        {"WW", "WZ", "TWW", "TWZ", true},
        {"WZ", "WW", "TWZ", "TWW", true}, {"WK", "WW", "TWK", "TWW", false},
        {"SW", "WK", "SW", "TWK", false}, {"WK", "H", "TWK", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixedMediaJoin(c.a, c.b, "G", c.waterA, c.waterB), c.join) << c.a << c.b;
}

namespace {

host::geom::Vector3d planar(double degrees)
{
    const double a = degrees * kPi / 180.0;
    return {std::cos(a), std::sin(a), 0.0};
}

void expectPoint(const Point3d& actual, const Point3d& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

void expectVector(const host::geom::Vector3d& actual, const host::geom::Vector3d& expected,
                  const char* what)
{
    expectPoint({actual.x, actual.y, actual.z}, {expected.x, expected.y, expected.z}, what);
}

} // namespace

TEST(FittingRules, BendLegsReAimedToTheSnappedAngle)
{
    const Point3d corner{100, 50, 0};
    const double leg = 20.0;
    struct Case {
        const char* what;
        double secondLeg; // direction of leg 2 in degrees, leg 1 along +X
        const char* block;
        double aimed; // leg 2's new direction in degrees
        double zSign;
    };
    const Case cases[] = {
        {"right angle", 90.0, "FIT_R90", 90.0, 1.0},
        {"134.2 counter-clockwise", 134.2, "FIT_R135", 135.0, 1.0},
        {"142.6 clockwise", -142.6, "FIT_R150", -150.0, -1.0},
        {"narrow", 10.0, "FIT_R15", 15.0, 1.0},
    };
    for (const Case& c : cases) {
        const auto bend = placeBend(corner, planar(0.0), planar(c.secondLeg), leg,
                                    std::fabs(c.secondLeg));
        ASSERT_TRUE(bend) << c.what;
        EXPECT_EQ(bend->blockName, c.block) << c.what;
        ASSERT_EQ(bend->joints.size(), 2u) << c.what;
        expectPoint(bend->joints[0], {120, 50, 0}, c.what);
        expectPoint(bend->joints[1], corner + planar(c.aimed) * leg, c.what);
        expectVector(bend->xAxis, {1, 0, 0}, c.what);
        expectVector(bend->zAxis, {0, 0, c.zSign}, c.what);
        expectVector(bend->yAxis, {0, c.zSign, 0}, c.what);
    }
    EXPECT_FALSE(placeBend(corner, planar(0.0), planar(180.0), leg, 180.0));
    EXPECT_FALSE(placeBend(corner, planar(0.0), planar(0.0), leg, 15.0));
}

TEST(FittingRules, TeeBranchReAimedAndBlockTurnedAwayFromTheBranch)
{
    const Point3d junction{0, 0, 0};
    const double leg = 10.0;
    // Run from +X to -X, branch leaning 62 degrees from +X: a 60-degree tee whose block X axis
    // is the run leg the branch leans away from.
    const auto t60 = placeTee(junction, planar(0.0), planar(180.0), planar(62.0), leg, 62.0);
    ASSERT_TRUE(t60);
    EXPECT_EQ(t60->blockName, "FIT_T60");
    ASSERT_EQ(t60->joints.size(), 3u);
    expectPoint(t60->joints[0], {10, 0, 0}, "run 1");
    expectPoint(t60->joints[1], {-10, 0, 0}, "run 2");
    expectPoint(t60->joints[2], junction + planar(60.0) * leg, "branch");
    expectVector(t60->xAxis, {-1, 0, 0}, "x");
    expectVector(t60->zAxis, {0, 0, -1}, "z");
    expectVector(t60->yAxis, {0, 1, 0}, "y");

    // A square branch below the run.
    const auto t90 = placeTee(junction, planar(0.0), planar(180.0), planar(-88.0), leg, 88.0);
    ASSERT_TRUE(t90);
    EXPECT_EQ(t90->blockName, "FIT_T");
    expectPoint(t90->joints[2], {0, -10, 0}, "square branch");

    EXPECT_FALSE(placeTee(junction, planar(0.0), planar(180.0), planar(120.0), leg, 120.0));
}
