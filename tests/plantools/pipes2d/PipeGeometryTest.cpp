// Tests of the plane geometry of 2D pipes: angles, bisectors, corner bends, saddles, straights.
#include "plantools/pipes2d/PipeGeometry.h"
#include "plantools/pipes2d/PipeRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using host::geom::Point3d;
using namespace plantools::pipes2d;

namespace {

constexpr double kEps = 1e-9;

TEST(PipeGeometry, AngleDeltaComesIntoMinusPiToPi)
{
    struct Row {
        double a, b, expected;
    } rows[] = {
        {0, 3 * kPi / 2, -kPi / 2},
        {0, kPi, kPi},
        {0, -kPi, kPi},
        {0, kPi / 2, kPi / 2},
        {kPi, -kPi / 2, kPi / 2},
        {0.1, 0.1 + 2 * kPi, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " -> " << r.b);
        EXPECT_NEAR(angleDelta(r.a, r.b), r.expected, kEps);
    }
}

TEST(PipeGeometry, AngleDeltaOfHugeOrNonFiniteAnglesEndsInRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double a, b;
    } rows[] = {{0, 1e300}, {-1e300, 0}, {1e20, -1e20}, {0, inf}, {-inf, 0}, {nan, 1}, {inf, inf}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " -> " << r.b);
        const double d = angleDelta(r.a, r.b);
        EXPECT_TRUE(d > -kPi && d <= kPi) << d;
        if (!std::isfinite(r.b - r.a)) {
            EXPECT_EQ(d, 0.0);
        }
    }
}

TEST(PipeGeometry, CornerBisectorOfLeftRightStraightAndReversal)
{
    struct Row {
        Point3d r;
        double direction, half;
    } rows[] = {
        {{10, 10, 0}, 3 * kPi / 4, kPi / 4},   // left turn at (10,0)
        {{10, -10, 0}, 5 * kPi / 4, kPi / 4},  // right turn
        {{20, 0, 0}, kPi + kPi / 2, -kPi / 2}, // straight on
        {{0, 0, 0}, kPi, 0.0},                 // reversal
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.r.x << "," << row.r.y);
        double half = 99;
        const double w = cornerBisector({0, 0, 0}, {10, 0, 0}, row.r, half);
        EXPECT_NEAR(half, row.half, kEps);
        if (row.half != -kPi / 2) {
            EXPECT_NEAR(std::remainder(w - row.direction, 2 * kPi), 0.0, kEps);
        }
    }
}

TEST(PipeGeometry, NinetyDegreeBendLiesRbFromTheCorner)
{
    // Rb 150, u 1: tangent 150, centre 150 * sqrt 2 from the corner on the bisector.
    const auto bend = cornerBendGeometry({0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, 150, 1.0);
    ASSERT_TRUE(bend);
    EXPECT_NEAR(bend->tangent, 150.0, kEps);
    EXPECT_TRUE(bend->entry.isEqualTo({850, 0, 0}));
    EXPECT_TRUE(bend->exit.isEqualTo({1000, 150, 0}));
    EXPECT_TRUE(bend->centre.isEqualTo({850, 150, 0}));
    EXPECT_NEAR(bend->centre.distanceTo({1000, 0, 0}), 150 * std::sqrt(2.0), 1e-9);
    // Counter-clockwise from the entry (straight below the centre) to the exit (to its right).
    EXPECT_NEAR(bend->startAngle, 3 * kPi / 2, kEps);
    EXPECT_NEAR(bend->endAngle, 0.0, kEps);
}

TEST(PipeGeometry, BendRadiusAndDrawingUnitScaleTheTangent)
{
    struct Row {
        Point3d c;
        double radius, unit, tangent;
    } rows[] = {
        // A 135-degree change of direction: half angle 22.5 degrees, 150 / tan 22.5 = 362.13.
        {{-10, 10, 0}, 150, 1.0, 362.132034},
        {{0, 10, 0}, 150, 0.001, 0.150},                                   // 90 degrees in metres
        {{20, 20 * std::sqrt(3.0), 0}, 100, 1.0, 100 / std::tan(kPi / 3)}, // turn of 60 degrees
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.c.x << "," << r.c.y << " u " << r.unit);
        const auto bend = cornerBendGeometry({-10, 0, 0}, {0, 0, 0}, r.c, r.radius, r.unit);
        ASSERT_TRUE(bend);
        EXPECT_NEAR(bend->tangent, r.tangent, 1e-6);
    }
}

TEST(PipeGeometry, BendRefusesStraightOnAndReversal)
{
    // |cos h| <= 1e-10 (straight on) and |tan h| <= 1e-10 (reversal) are refused; a corner
    // just off straight is not.
    EXPECT_FALSE(cornerBendGeometry({0, 0, 0}, {10, 0, 0}, {20, 0, 0}, 150, 1));
    EXPECT_FALSE(cornerBendGeometry({0, 0, 0}, {10, 0, 0}, {0, 0, 0}, 150, 1));
    EXPECT_TRUE(cornerBendGeometry({0, 0, 0}, {10, 0, 0}, {20, 0.001, 0}, 150, 1));
    EXPECT_TRUE(cornerBendGeometry({0, 0, 0}, {10, 0, 0}, {0, 0.001, 0}, 150, 1));
}

TEST(PipeGeometry, SaddleDepthOfANozzle)
{
    struct Row {
        double saddle;
        int dn;
        double unit, depth;
    } rows[] = {
        {114.3, 50, 1.0, 5.76},   // rn 25 on Rm 57.15
        {114.3, 100, 1.0, 29.47}, // rn 50
        {100.0, 100, 1.0, 50.0},  // equal radii: depth Rm
        {100.0, 150, 1.0, 50.0},  // nozzle wider than the pipe
        {114.3, 51, 1.0, 5.76},   // DN halved as whole numbers: 51 / 2 = 25
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "DN" << r.dn << " on " << r.saddle);
        EXPECT_NEAR(saddleDepth(r.saddle, r.dn, r.unit), r.depth, 0.005);
    }
}

TEST(PipeGeometry, InsideSegmentExcludesEndsAndBeyond)
{
    const Point3d a(0, 0, 0), b(10, 0, 0);
    EXPECT_TRUE(isInsideSegment(a, b, {5, 0, 0}));
    EXPECT_FALSE(isInsideSegment(a, b, a));
    EXPECT_FALSE(isInsideSegment(a, b, b));
    EXPECT_FALSE(isInsideSegment(a, b, {12, 0, 0}));
    EXPECT_FALSE(isInsideSegment(a, b, {-1, 0, 0}));
    EXPECT_FALSE(isInsideSegment(a, b, {5, 0.001, 0}));
}

TEST(PipeGeometry, StraightTemplateTurnsOntoThePipe)
{
    // A straight upwards from (100,0) with r = 10: the right-hand side is +x.
    const auto pts = straightPoints({100, 0, 0}, {100, 50, 0}, 10);
    EXPECT_TRUE(pts[0].isEqualTo({90, 0, 0}, host::geom::Tol(1e-9, 1e-9)));
    EXPECT_TRUE(pts[1].isEqualTo({110, 0, 0}, host::geom::Tol(1e-9, 1e-9)));
    EXPECT_TRUE(pts[3].isEqualTo({110, 50, 0}, host::geom::Tol(1e-9, 1e-9)));
    EXPECT_TRUE(pts[5].isEqualTo({100, 50, 0}, host::geom::Tol(1e-9, 1e-9)));
    // Along +x the right-hand side is -y.
    const auto east = straightPoints({0, 0, 0}, {50, 0, 0}, 10);
    EXPECT_TRUE(east[1].isEqualTo({0, -10, 0}, host::geom::Tol(1e-9, 1e-9)));
    EXPECT_TRUE(east[10].isEqualTo({52.5, -5, 0}, host::geom::Tol(1e-9, 1e-9)));
}

TEST(PipeGeometry, TeeFootprintLiesAroundTheEdgePointRightThenLeft)
{
    // A branch of 60.3 leaving a pipe whose edge line runs either way; F1 on the right of the
    // branch, F2 on the left, each D / 2 / |sin c'| from the edge point.
    const double s45 = std::sqrt(0.5);
    struct Row {
        const char* name;
        double edge, branch, unit;
        double k;
        Point3d f1, f2;
    } rows[] = {
        {"edge north, branch east", kPi / 2, 0, 1, -30.15, {100, -30.15, 0}, {100, 30.15, 0}},
        {"edge south, branch east", 3 * kPi / 2, 0, 1, 30.15, {100, -30.15, 0}, {100, 30.15, 0}},
        {"edge north, branch west", kPi / 2, kPi, 1, 30.15, {100, 30.15, 0}, {100, -30.15, 0}},
        {"unit 0.001", kPi / 2, 0, 0.001, -0.03015, {100, -0.03015, 0}, {100, 0.03015, 0}},
        // 45 degrees: 30.15 / sin 45 = 42.64 along the edge.
        {"branch at 45 degrees",
         3 * kPi / 4,
         0,
         1,
         -30.15 / s45,
         {100 + 30.15, -30.15, 0},
         {100 - 30.15, 30.15, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto t = teeFootprint({100, 0, 0}, r.edge, r.branch, 60.3, r.unit);
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->k, r.k, 1e-9);
        EXPECT_NEAR(t->f1.x, r.f1.x, 1e-9);
        EXPECT_NEAR(t->f1.y, r.f1.y, 1e-9);
        EXPECT_NEAR(t->f2.x, r.f2.x, 1e-9);
        EXPECT_NEAR(t->f2.y, r.f2.y, 1e-9);
    }
    EXPECT_NEAR(std::fabs(teeFootprint({}, 3 * kPi / 4, 0, 60.3, 1)->k), 42.64, 0.005);
    // A branch along the edge never leaves it.
    EXPECT_FALSE(teeFootprint({}, 0, 0, 60.3, 1));
    EXPECT_FALSE(teeFootprint({}, 0, kPi, 60.3, 1));
}

TEST(PipeGeometry, TeeOutletInThePlanReachesToTheBranchHeight)
{
    struct Row {
        double height, mainDiameter, halfWidth, unit, expected;
    } rows[] = {
        {100, 114.3, 57.15, 1, 42.85},
        {100, 114.3, 57.15, 0.001, 0.04285},
        {0, 114.3, 57.15, 1, 57.15}, // no height given: the pipe's half width
        {0, 0, 30.15, 1, 30.15},     // no tee record at all
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.height << " " << r.unit);
        EXPECT_NEAR(teeSideOutletLength(r.height, r.mainDiameter, r.halfWidth, r.unit), r.expected,
                    1e-9);
    }
}

TEST(PipeGeometry, PointsWithinToleranceCompareEachCoordinate)
{
    struct Row {
        Point3d a, b;
        double tolerance;
        bool expected;
    } rows[] = {
        {{0, 0, 0}, {0, 0, 0}, 0, true},
        {{0, 0, 0}, {1e-10, -1e-10, 1e-10}, 1e-10, true},
        {{0, 0, 0}, {0, 2e-10, 0}, 1e-10, false},
        {{0, 0, 0}, {0.9, 0.9, 0.9}, 1, true}, // a box: 1.56 apart, yet each within 1
        {{5, 5, 5}, {5, 5, 6.5}, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.b.x << "," << r.b.y << "," << r.b.z);
        EXPECT_EQ(isPointWithinTol(r.a, r.b, r.tolerance), r.expected);
    }
}

TEST(PipeRunPrompt, RemovesOneKeywordDefinitionAndKeepsTheShownText)
{
    struct Row {
        const char* prompt;
        const char* keyword;
        const char* expected;
    } rows[] = {
        {"A/B: |CMD|<A|A|a><B|B|b>", "B", "A/B: |CMD|<A|A|a>"},
        {"A/B: |CMD|<A|A|a><B|B|b>", "A", "A/B: |CMD|<B|B|b>"},
        {"A/B: |CMD|<A|A|a>", "C", "A/B: |CMD|<A|A|a>"},
        {"A/B: |CMD|<A|A|a", "A", "A/B: |CMD|<A|A|a"}, // no closing bracket: unchanged
        // The first definition that begins with the text goes.
        {"x |CMD|<TSeite|TSeite|t><TOben|TOben|o>", "TOben", "x |CMD|<TSeite|TSeite|t>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.prompt);
        std::string prompt = r.prompt;
        removePromptKeyword(prompt, r.keyword);
        EXPECT_EQ(prompt, r.expected);
    }
}

} // namespace
