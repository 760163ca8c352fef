// Tests of the point key and the module's point tolerance.
#include "plantools/connect/engine/PointKey.h"

#include <gtest/gtest.h>

using host::geom::Point3d;

namespace {

// Every test starts on the module's initial grid.
struct PointKeyTest : ::testing::Test {
    PointKeyTest() { setPointTolerance(1.0); }
    ~PointKeyTest() override { setPointTolerance(1.0); }
};

} // namespace

TEST_F(PointKeyTest, KeysByHand)
{
    struct Case {
        Point3d point;
        double grid;
        std::uint32_t expected;
    };
    // s = 11.11 x + 73.79 y + 107.17 z; v = s * 100 / grid rounded to 2 decimals; key = trunc.
    const Case cases[] = {
        {{0, 0, 0}, 1.0, 0u},
        {{1, 0, 0}, 1.0, 1111u},
        {{0, 1, 0}, 1.0, 7379u},
        {{0, 0, 1}, 1.0, 10717u},
        {{1, 1, 1}, 1.0, 19207u},
        {{1, 0, 0}, 10.0, 111u},         // 111.1
        {{0.001, 0, 0}, 1.0, 1u},        // 1.111 -> 1.11
        {{0.0009, 0, 0}, 1.0, 1u},       // 0.9999 rounds up to 1.00 before the cut
        {{0.0008, 0, 0}, 1.0, 0u},       // 0.8888 -> 0.89
        {{-1, 0, 0}, 1.0, 4294966185u},  // -1111 as an unsigned 32-bit number
        {{0.00899, 0, 0}, 1.0, 9u},      // 9.98789 -> 9.99
        {{0.008999955, 0, 0}, 1.0, 10u}, // 9.99895 -> 10.00 after rounding
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.point.x << "," << c.point.y << "," << c.point.z << " grid " << c.grid);
        setPointTolerance(c.grid);
        EXPECT_EQ(hashPointKey(c.point), c.expected);
    }
}

TEST_F(PointKeyTest, ToleranceIsHalfTheLength)
{
    EXPECT_DOUBLE_EQ(pointGridUnit(), 1.0);
    setPointTolerance(10.0);
    EXPECT_DOUBLE_EQ(pointTolerance().equalPoint(), 5.0);
    EXPECT_DOUBLE_EQ(pointGridUnit(), 10.0);
    EXPECT_TRUE(Point3d(0, 0, 0).isEqualTo(Point3d(5, 0, 0), pointTolerance()));
    EXPECT_FALSE(Point3d(0, 0, 0).isEqualTo(Point3d(5.01, 0, 0), pointTolerance()));
    // On one key (0.011 rounds to 0.01) the points are one.
    EXPECT_TRUE(PointKeyEqual()(Point3d(0, 0, 0), Point3d(0.0001, 0, 0)));
}

TEST_F(PointKeyTest, NonPositiveLengthsKeepTheGrid)
{
    setPointTolerance(10.0);
    for (double bad : {0.0, -1.0}) {
        SCOPED_TRACE(bad);
        setPointTolerance(bad);
        EXPECT_DOUBLE_EQ(pointGridUnit(), 10.0);
        EXPECT_DOUBLE_EQ(pointTolerance().equalPoint(), 5.0);
    }
}

TEST_F(PointKeyTest, ClosePointsOnDifferentKeysStayApart)
{
    PointMap<int> map(43);
    map[Point3d(0, 0, 0)] = 1;
    // 0.2 apart, within the tolerance 0.5, but on key 222 instead of 0.
    ASSERT_NE(hashPointKey(Point3d(0.2, 0, 0)), hashPointKey(Point3d(0, 0, 0)));
    EXPECT_EQ(map.find(Point3d(0.2, 0, 0)), map.end());
    map[Point3d(0.2, 0, 0)] = 2;
    EXPECT_EQ(map.size(), 2u);
    // Key 43 falls into the bucket of key 0, and still is another entry.
    ASSERT_EQ(hashPointKey(Point3d(0.0387, 0, 0)), 43u);
    EXPECT_EQ(map.find(Point3d(0.0387, 0, 0)), map.end());
    // Points on the same key within the tolerance are one entry; the later value wins.
    ASSERT_EQ(hashPointKey(Point3d(1e-5, 0, 0)), hashPointKey(Point3d(0, 0, 0)));
    map[Point3d(1e-5, 0, 0)] = 3;
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(Point3d(0, 0, 0)), 3);
    EXPECT_EQ(map.at(Point3d(0.2, 0, 0)), 2);
}
