// Tests of the plane geometry of 2D pipes: angles, bisectors, corner bends, saddles, straights.
#include "plantools/pipes2d/PipeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
