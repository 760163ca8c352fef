// The building manager's small shared operations that need no drawing: joining, extents and point
// tests, polygon areas, the compass angle and the comparisons.
#include "housedesk/building/SharedOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace housedesk::building {
namespace {

using host::geom::Point3d;

// Separators stand between items only, and empty items count: two empty strings with "," give ",",
// and "a", "", "c" give "a;;c". No items give an empty text, not a lone separator.
TEST(HousedeskShared, JoinStrings)
{
    const struct {
        std::vector<CString> items;
        const char* separator;
        const char* joined;
    } rows[] = {
        {{"Bad"}, "||", "Bad"}, {{"", ""}, ",", ","}, {{"a", "", "c"}, ";", "a;;c"},
        {{"a", "b"}, "", "ab"}, {{}, ";", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(joinStrings(row.items, row.separator), CString(row.joined)) << row.joined;
}

// Boxes that merely touch do overlap, but a point on the border in x or y is outside. In z the
// lower bound belongs to the box and the upper does not: z = 0 is inside, z = 3 is not.
TEST(HousedeskShared, ExtentsAndPointTestsOnTheirBounds)
{
    const tvxExtents box{{0, 0, 0}, {10, 10, 3}};
    const tvxExtents sharingAnEdge{{10, 0, 0}, {20, 10, 3}};
    // Same plan as the box, but z runs from 5 to 8 against 0 to 3, so only the 3d test tells them
    // apart.
    const tvxExtents above{{0, 0, 5}, {10, 10, 8}};
    EXPECT_TRUE(extentsOverlap2d(box, sharingAnEdge));
    EXPECT_TRUE(extentsOverlap3d(box, sharingAnEdge));
    EXPECT_TRUE(extentsOverlap2d(box, above));
    EXPECT_FALSE(extentsOverlap3d(box, above));
    EXPECT_FALSE(extentsOverlap2d(box, {{10.5, 0, 0}, {20, 10, 3}}));

    const struct {
        Point3d p;
        bool inside;
    } points[] = {
        {{5, 5, 1}, true}, {{0, 5, 1}, false}, {{10, 5, 1}, false}, {{5, 0, 1}, false},
        {{5, 5, 0}, true}, {{5, 5, 3}, false}, {{5, 5, -1}, false},
    };
    for (const auto& row : points)
        EXPECT_EQ(pointInExtents(box, row.p), row.inside)
            << row.p.x << "," << row.p.y << "," << row.p.z;
}

// The area comes out positive for either direction of the outline, and z plays no part.
TEST(HousedeskShared, PolygonAreaInPlanWhateverTheTurnAndHeight)
{
    // A room of 4 m by 5 m in millimetres.
    const std::vector<Point3d> room{{0, 0, 0}, {4000, 0, 0}, {4000, 5000, 0}, {0, 5000, 0}};
    EXPECT_DOUBLE_EQ(getPolygonArea(room) / 1e6, 20.0);
    const std::vector<Point3d> clockwise(room.rbegin(), room.rend());
    EXPECT_DOUBLE_EQ(getPolygonArea(clockwise) / 1e6, 20.0);
    // An L with an inward corner at (2, 2): 6 x 2 below plus 2 x 4 above gives 20.
    const std::vector<Point3d> l{{0, 0, 2800}, {6, 0, 2800}, {6, 2, 2800},
                                 {2, 2, 2800}, {2, 6, 2800}, {0, 6, 2800}};
    EXPECT_DOUBLE_EQ(getPolygonArea(l), 20.0);
    // Two points enclose nothing; the result is 0, not an error.
    EXPECT_DOUBLE_EQ(getPolygonArea({{0, 0, 0}, {4, 0, 0}}), 0.0);
}

// The compass angle is pi/2 minus the angle, with a full turn added when that is negative: pi
// gives -pi/2, hence 3 pi/2. The same formula leads back, so applying it twice returns the start,
// up to the rounding error that the tolerance allows.
TEST(HousedeskShared, CompassAngleBothWaysAndComparisons)
{
    const double pi = std::numbers::pi;
    EXPECT_DOUBLE_EQ(toCompassAngle(pi / 2), 0.0);
    EXPECT_DOUBLE_EQ(toCompassAngle(0.0), pi / 2);
    EXPECT_DOUBLE_EQ(toCompassAngle(pi), 3 * pi / 2);
    for (double a : {0.3, 1.0, 2.5, 4.0, 6.0})
        EXPECT_NEAR(toCompassAngle(toCompassAngle(a)), a, 1e-12) << a;

    EXPECT_EQ(compareInts(3, 3), 0);
    EXPECT_EQ(compareInts(-5, 3), -1);
    EXPECT_EQ(compareInts(7, 3), 1);
    // NaN is neither equal to nor less than a number, so the result is 1 on whichever side it
    // stands; swapping the arguments does not swap the sign.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(compareDoubles(1.5, 1.5), 0);
    EXPECT_EQ(compareDoubles(1.0, 1.5), -1);
    EXPECT_EQ(compareDoubles(nan, 1.5), 1);
    EXPECT_EQ(compareDoubles(1.5, nan), 1);
}

} // namespace
} // namespace housedesk::building
