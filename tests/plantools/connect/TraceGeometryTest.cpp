// The geometry rules of route lines: slope, corner chamfers and the pick-up search width.
#include "plantools/connect/routes/TraceGeometry.h"

#include "tests/TestAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using host::geom::LineSeg3d;
using host::geom::Point3d;
using namespace plantools::connect::Trasse;

namespace {

// Checks the calculations behind route lines on plain numbers and segments, without a drawing.
// Slope percentages are turned into angles and back, and a table settles when a corner is cut. The
// joining tests then run the same situations on real segments, where joinAtCorner changes both
// legs in place and reports whether they could be joined. This tolerance is shared by those
// joining tests.
const host::geom::Tol kTol(2.0, 0.017453292519943295);

// A positive percentage gives a negative angle: 2 becomes about -1.146 degrees. Both limits, 100
// and -100, still count as valid; anything beyond gives no angle at all.
TEST(TraceGeometry, SlopeAngleOnlyWithinPlusMinusHundredPercent)
{
    struct Row {
        double percent;
        bool valid;
        double degrees; // atan(v / -100)
    } rows[] = {
        {0.0, true, 0.0},
        {2.0, true, -1.1457628381751035},
        {-2.0, true, 1.1457628381751035},
        {100.0, true, -45.0},
        {-100.0, true, 45.0},
        {100.01, false, 0.0},
        {-150.0, false, 0.0},
        {150.0, false, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        const auto angle = slopeAngleOfPercent(row.percent);
        // Has to stop the test on a mismatch, because the optional is dereferenced below.
        ASSERT_EQ(angle.has_value(), row.valid);
        if (row.valid) {
            EXPECT_NEAR(*angle, row.degrees, 1e-12);
        }
    }
    // The next prompt offers the percentage last entered.
    EXPECT_NEAR(slopePercentOfAngle(*slopeAngleOfPercent(2.0)), 2.0, 1e-12);
    // Exact comparison works here even if the sign change yields a negative zero, which compares
    // equal to zero.
    EXPECT_EQ(slopePercentOfAngle(0.0), 0.0);
}

// Up to 0.1 radians short of a right angle the corner is cut, and the sharper turn of 2.5 is cut
// too, while 45 degrees is not. The cut must also be greater than zero and shorter than both legs:
// 100 on a leg of 100 is already too long.
TEST(TraceGeometry, ChamferOnlyNearRightAnglesAndSharperWithShortCut)
{
    struct Row {
        const char* name;
        double t, c, current, previous;
        bool cut;
    } rows[] = {
        {"right angle", kPi / 2, 10, 100, 100, true},
        {"right angle, other turn", -kPi / 2, 10, 100, 100, true},
        {"just inside the band", kPi / 2 - 0.0999, 10, 100, 100, true},
        {"just outside the band", kPi / 2 - 0.1001, 10, 100, 100, false},
        {"45 degrees", kPi / 4, 10, 100, 100, false},
        {"sharper than square", 2.5, 10, 100, 100, true},
        {"no chamfer distance", kPi / 2, 0, 100, 100, false},
        {"cut as long as the new leg", kPi / 2, 100, 100, 200, false},
        {"cut longer than the old leg", kPi / 2, 50, 200, 40, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(chamferAtCorner(row.t, row.c, row.current, row.previous), row.cut);
    }
}

// The first leg overshoots the second. Both are brought to their crossing at (400, 0) and then
// shortened by 10 each, giving (390, 0) and (400, 10); the far ends stay.
TEST(TraceGeometry, RightAngleCornerIsCutByChamfer)
{
    LineSeg3d prev(Point3d(0, 0, 0), Point3d(500, 0, 0));
    LineSeg3d cur(Point3d(400, 0, 0), Point3d(400, 300, 0));
    ASSERT_TRUE(joinAtCorner(prev, cur, 10.0, kTol));
    EXPECT_TRUE(prev.endPoint().isEqualTo(Point3d(390, 0, 0)));
    EXPECT_TRUE(cur.startPoint().isEqualTo(Point3d(400, 10, 0)));
    EXPECT_TRUE(cur.endPoint().isEqualTo(Point3d(400, 300, 0)));
}

TEST(TraceGeometry, FortyFiveDegreesMeetWithoutChamfer)
{
    LineSeg3d prev(Point3d(0, 0, 0), Point3d(100, 0, 0));
    LineSeg3d cur(Point3d(100, 0, 0), Point3d(200, 100, 0));
    ASSERT_TRUE(joinAtCorner(prev, cur, 10.0, kTol));
    EXPECT_TRUE(prev.endPoint().isEqualTo(Point3d(100, 0, 0)));
    EXPECT_TRUE(cur.startPoint().isEqualTo(Point3d(100, 0, 0)));
}

// The cut of 50 does not fit the second leg of 30, so it is dropped. The join still succeeds, with
// a plain corner.
TEST(TraceGeometry, ChamferLongerThanALegLeavesTheCorner)
{
    LineSeg3d prev(Point3d(0, 0, 0), Point3d(100, 0, 0));
    LineSeg3d cur(Point3d(100, 0, 0), Point3d(100, 30, 0));
    ASSERT_TRUE(joinAtCorner(prev, cur, 50.0, kTol));
    EXPECT_TRUE(prev.endPoint().isEqualTo(Point3d(100, 0, 0)));
    EXPECT_TRUE(cur.startPoint().isEqualTo(Point3d(100, 0, 0)));
}

// The legs lie on one line and have no single crossing point, so the join is refused and both keep
// their ends.
TEST(TraceGeometry, TurningStraightBackChangesNothing)
{
    LineSeg3d prev(Point3d(0, 0, 0), Point3d(100, 0, 0));
    LineSeg3d cur(Point3d(100, 0, 0), Point3d(20, 0, 0));
    EXPECT_FALSE(joinAtCorner(prev, cur, 10.0, kTol));
    EXPECT_TRUE(prev.endPoint().isEqualTo(Point3d(100, 0, 0)));
    EXPECT_TRUE(cur.startPoint().isEqualTo(Point3d(100, 0, 0)));
}

TEST(TraceGeometry, PickUpSearchWidth)
{
    // max(250u, 1.01 * widest step between neighbours)
    EXPECT_DOUBLE_EQ(pickUpSearchWidth(1.0, {0, 100, 200}), 250.0);
    // The widest step is 300, and 1.01 * 300 = 303 exceeds the minimum of 250. In the next case
    // the minimum grows to 2500 and wins over 1010.
    EXPECT_DOUBLE_EQ(pickUpSearchWidth(1.0, {0, 100, 400}), 303.0);
    EXPECT_DOUBLE_EQ(pickUpSearchWidth(10.0, {0, 1000}), 2500.0);
    EXPECT_DOUBLE_EQ(pickUpSearchWidth(1.0, {}), 250.0);
    EXPECT_DOUBLE_EQ(kPickUpShortest, 155.563485);
}

} // namespace
