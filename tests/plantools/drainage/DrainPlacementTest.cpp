// How drains are shared out over a roof: grid rows and columns, the two parts of an L-shape,
// squaring up a nearly square roof, and the grid's cell centres.
#include "plantools/drainage/DrainPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using host::geom::Vector3d;

TEST(DrainPlacement, GridRowsAlongTheWidthAndColumnsAlongTheHeight)
{
    struct Case {
        double w, h, rowsGuess, columnsGuess;
        int count, rows, columns;
    };
    const Case cases[] = {
        {10, 10, 0, 0, 1, 1, 1},
        {10, 10, 0, 0, 2, 2, 1},     // w ≥ h: along the width
        {5, 20, 0, 0, 2, 1, 2},      //
        {10, 10, 0, 0, 4, 2, 2},     // a square roof sized for 3 (raised to 4)
        {20, 5, 0, 0, 4, 4, 1},      // w / h > 2
        {5, 20, 0, 0, 4, 1, 4},      // w / h < 0.5
        {30, 20, 1.2, 2.2, 6, 2, 3}, // the guesses fit (2 × 3), though 3 × 2 is nearer 30 : 20
        {30, 20, 1.0, 1.0, 6, 3, 2}, // they do not: the factor pair nearest 1.5
        {40, 50, 2.53, 3.16, 8, 2, 4},
        {70, 10, 0, 0, 7, 7, 1}, // a prime count: one row or one column
        {10, 70, 0, 0, 7, 1, 7},
    };
    for (const Case& c : cases) {
        int rows = -1;
        int columns = -1;
        splitGrid(c.w, c.h, c.rowsGuess, c.columnsGuess, c.count, rows, columns);
        EXPECT_EQ(rows, c.rows) << c.w << "x" << c.h << " " << c.count;
        EXPECT_EQ(columns, c.columns) << c.w << "x" << c.h << " " << c.count;
    }
    // Cell centres of a 20 × 5 roof with 4 × 1 drains, and of 10 × 10 with 2 × 2.
    const auto row = gridPoints(20, 5, 4, 1);
    ASSERT_EQ(row.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(row[i].x, 2.5 + 5.0 * i);
        EXPECT_DOUBLE_EQ(row[i].y, 2.5);
    }
    const auto square = gridPoints(10, 10, 2, 2);
    ASSERT_EQ(square.size(), 4u);
    EXPECT_DOUBLE_EQ(square[3].x, 7.5);
    EXPECT_DOUBLE_EQ(square[3].y, 7.5);
}

TEST(DrainPlacement, LShapeSharesGivePartAAnEvenCount)
{
    struct Case {
        double a, b;
        int count, countA, countB;
    };
    const Case cases[] = {
        {48, 24, 1, 1, 0},
        {60, 20, 2, 2, 0},
        {10, 30, 2, 0, 2},
        {48, 24, 2, 1, 1},
        {48, 24, 3, 2, 1},
        {60, 20, 4, 4, 0},
        {10, 30, 4, 0, 4},
        {48, 24, 4, 2, 2},
        // 6 · 3/4 + .9 = 5.4 → 5 is odd: the even share nearest 3 : 1 is 4 : 2.
        {75, 25, 6, 4, 2},
        // 8 · 3/4 + .9 → 6 and 8 · 1/4 + .9 → 2: kept.
        {75, 25, 8, 6, 2},
        // Equal parts with 6: 3 + 3 has an odd A; 2 : 4 and 4 : 2 are as far from 1, the first
        // wins.
        {40, 40, 6, 2, 4},
    };
    for (const Case& c : cases) {
        int a = -1;
        int b = -1;
        splitLShape(c.a, c.b, c.count, a, b);
        EXPECT_EQ(a, c.countA) << c.a << ":" << c.b << " " << c.count;
        EXPECT_EQ(b, c.countB) << c.a << ":" << c.b << " " << c.count;
    }
}

TEST(DrainPlacement, SquareUpTurnsTheShorterSideSquareOnItsOwnSide)
{
    const double off = 2.0 * std::numbers::pi / 180.0;
    struct Case {
        Vector3d side1, side2;
        Vector3d square1, square2;
    };
    const Case cases[] = {
        {{10, 0, 0}, {5 * std::sin(off), 5 * std::cos(off), 0}, {10, 0, 0}, {0, 5, 0}},
        {{10, 0, 0}, {5 * std::sin(off), -5 * std::cos(off), 0}, {10, 0, 0}, {0, -5, 0}},
        // The first side is the shorter one.
        {{0, 4, 0},
         {-10 * std::cos(off), 10 * std::sin(off), 0},
         {4 * std::sin(off), 4 * std::cos(off), 0},
         {-10 * std::cos(off), 10 * std::sin(off), 0}},
    };
    for (const Case& c : cases) {
        Vector3d a = c.side1;
        Vector3d b = c.side2;
        squareUp(a, b);
        EXPECT_TRUE(a.isPerpendicularTo(b));
        EXPECT_NEAR(a.x, c.square1.x, 1e-9);
        EXPECT_NEAR(a.y, c.square1.y, 1e-9);
        EXPECT_NEAR(b.x, c.square2.x, 1e-9);
        EXPECT_NEAR(b.y, c.square2.y, 1e-9);
    }
}
