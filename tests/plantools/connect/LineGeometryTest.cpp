// The geometry of the line commands, against hand-computed corners, turns and lengths.
#include "plantools/connect/lines/LineGeometry.h"

#include "tests/TestAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using host::geom::Point3d;
using host::geom::Vector3d;
using namespace plantools::connect;

namespace {

void expectNear(const Point3d& actual, const Point3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

TEST(LineGeometry, LLineCornerLiesOnTheLegSquareToTheCrossbar)
{
    struct Row {
        const char* name;
        Point3d first, cursor;
        double crossbarDegrees;
        Point3d corner;
    };
    const Row rows[] = {
        {"crossbar 0: up from the first point, across to the cursor",
         {0, 0, 0},
         {100, 50, 0},
         0.0,
         {0, 50, 0}},
        {"cursor below and left", {10, 10, 0}, {-40, -20, 0}, 0.0, {10, -20, 0}},
        // Crossbar 90°: the first leg runs along X, the second up through the cursor.
        {"crossbar 90", {0, 0, 0}, {100, 50, 0}, 90.0, {100, 0, 0}},
        // Crossbar 45°: the legs meet where (t,−t) = (100,50) + s(1,1), t = 25.
        {"crossbar 45", {0, 0, 0}, {100, 50, 0}, 45.0, {25, -25, 0}},
        {"keeps the first point's height", {0, 0, 7}, {100, 50, 0}, 0.0, {0, 50, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectNear(lLineCorner(row.first, row.cursor, row.crossbarDegrees * kDeg), row.corner);
    }
}

TEST(LineGeometry, ULineCornersLieOnTheCrossbarThroughTheCursor)
{
    const double down = -90.0 * kDeg;
    UCorners c = uLineCorners({0, 0, 0}, {100, 0, 0}, {50, -30, 0}, down, 0.0);
    expectNear(c.first, {0, -30, 0});
    expectNear(c.second, {100, -30, 0});
    // Points at different heights in Y: the crossbar still passes through the cursor.
    c = uLineCorners({0, 10, 0}, {100, -20, 0}, {30, 40, 0}, down, 0.0);
    expectNear(c.first, {0, 40, 0});
    expectNear(c.second, {100, 40, 0});
    // An isometric U: legs straight down, crossbar at 30° through the cursor (0,0):
    // x = 0 gives y = 0, x = 100 gives y = 100·tan 30°.
    c = uLineCorners({0, 50, 0}, {100, 80, 0}, {0, 0, 0}, down, 30.0 * kDeg);
    expectNear(c.first, {0, 0, 0});
    expectNear(c.second, {100, 100 * std::tan(30.0 * kDeg), 0});
    // Legs parallel to the crossbar meet it nowhere: the corners stay at the points.
    c = uLineCorners({0, 0, 0}, {100, 0, 0}, {50, -30, 0}, 0.0, 0.0);
    expectNear(c.first, {0, 0, 0});
    expectNear(c.second, {100, 0, 0});
}

TEST(LineGeometry, LinesPointingLeftAreTurnedAboveNinetyUpToTwoHundredSeventyDegrees)
{
    struct Row {
        double degrees;
        bool swapped;
    };
    const Row rows[] = {{0, false},   {45, false},    {90, false}, {90.01, true},
                        {180, true},  {269.99, true}, {270, true}, {270.01, false},
                        {315, false}, {359.9, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.degrees);
        const double a = row.degrees * kDeg;
        EXPECT_EQ(pointsLeft({5, 5, 0}, {5 + 10 * std::cos(a), 5 + 10 * std::sin(a), 0}),
                  row.swapped);
    }
    EXPECT_TRUE(pointsLeft({10, 0, 0}, {0, 0, 0}));
    EXPECT_TRUE(pointsLeft({0, 10, 0}, {0, 0, 0})) << "straight down is 270°";
    EXPECT_FALSE(pointsLeft({0, 0, 0}, {0, 10, 0})) << "straight up is 90°";
}

TEST(LineGeometry, OrthoRuleKeepsTheLargerMoveOrProjectsOntoTheSnapDirection)
{
    struct Row {
        const char* name;
        Point3d point;
        double snapDegrees;
        Point3d expected;
    };
    const Point3d current(10, 10, 0);
    const double r30 = std::cos(30.0 * kDeg), s30 = std::sin(30.0 * kDeg);
    const Row rows[] = {
        {"x moves more", {40, 20, 5}, 0.0, {40, 10, 5}},
        {"y moves more", {15, -30, 0}, 0.0, {10, -30, 0}},
        {"equal moves keep x", {20, 20, 0}, 0.0, {20, 10, 0}},
        // Along the snap direction of 30°: the point at 30° + 10° is projected onto 30°.
        {"near the snap direction",
         {10 + 100 * std::cos(40 * kDeg), 10 + 100 * std::sin(40 * kDeg), 0},
         30.0,
         {10 + 100 * std::cos(10 * kDeg) * r30, 10 + 100 * std::cos(10 * kDeg) * s30, 0}},
        // At 30° + 80° the normal of the snap direction (120°) is nearer.
        {"near its normal",
         {10 + 100 * std::cos(110 * kDeg), 10 + 100 * std::sin(110 * kDeg), 0},
         30.0,
         {10 + 100 * std::cos(10 * kDeg) * std::cos(120 * kDeg),
          10 + 100 * std::cos(10 * kDeg) * std::sin(120 * kDeg), 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectNear(orthoPoint(current, row.point, row.snapDegrees * kDeg), row.expected);
    }
}

TEST(LineGeometry, ChamferIsDistanceTimesDrawingUnitTimesFactor)
{
    struct Row {
        int distance;
        double unit, factor, length;
    };
    const Row rows[] = {{10, 1.0, 1.0, 10.0},   {10, 1000.0, 1.0, 10000.0}, {10, 1.0, 0.5, 5.0},
                        {25, 0.001, 2.0, 0.05}, {0, 1.0, 1.0, 0.0},         {-5, 1.0, 1.0, 0.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.distance);
        EXPECT_DOUBLE_EQ(pipeLineChamferLength(row.distance, row.unit, row.factor), row.length);
    }
}

TEST(LineGeometry, LineSymbolTurnsOntoTheLineWithWorldYUpForVerticalLines)
{
    const Point3d at(100, 200, 0);
    // Along +X nothing turns.
    auto m = lineSymbolAlignment(at, {5, 0, 0});
    expectNear(Point3d(101, 200, 0).transformedBy(m), {101, 200, 0});
    // Back along −X the symbol's X axis points left and its Y axis down.
    m = lineSymbolAlignment(at, {-1, 0, 0});
    expectNear(Point3d(101, 200, 0).transformedBy(m), {99, 200, 0});
    expectNear(Point3d(100, 201, 0).transformedBy(m), {100, 199, 0});
    // Straight up: X goes along Z, the symbol's Z axis is the world Y axis.
    m = lineSymbolAlignment(at, {0, 0, 3});
    expectNear(Point3d(101, 200, 0).transformedBy(m), {100, 200, 1});
    expectNear(Point3d(100, 200, 1).transformedBy(m), {100, 201, 0});
}

} // namespace
