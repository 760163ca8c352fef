// The arbitrary-axis rule and world/object coordinate conversions against hand-computed values.
#include "platform/host/geom/Ocs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host::geom;

namespace {

const double kS = 1.0 / std::sqrt(2.0);

void expectNear(const Point3d& actual, const Point3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

void expectNear(const Vector3d& actual, const Vector3d& expected)
{
    expectNear(Point3d(actual.x, actual.y, actual.z), Point3d(expected.x, expected.y, expected.z));
}

struct Row {
    const char* name;
    Vector3d normal;
    Vector3d ax, ay;
    Point3d world, ocs; // the world point (3, 4, 5) in the normal's system
};

// Ax = (near world Z ? Y : Z) x N, Ay = N x Ax, worked out by hand for each normal.
const Row kRows[] = {
    {"Z axis: identity", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {3, 4, 5}, {3, 4, 5}},
    {"minus Z: x and z mirrored", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {3, 4, 5}, {-3, 4, -5}},
    {"X axis", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 4, 5}, {4, 5, 3}},
    // Z x (0, s, s) = (-s, 0, 0) -> (-1, 0, 0); N x Ax = (0, -s, s).
    {"(0,1,1)/sqrt2", {0, 1, 1}, {-1, 0, 0}, {0, -kS, kS}, {3, 4, 5}, {-3, kS, 9 * kS}},
    // Not normalised on the way in: the same system as its unit vector.
    {"(0,0,-7) long", {0, 0, -7}, {-1, 0, 0}, {0, 1, 0}, {500, 0, 0}, {-500, 0, 0}},
};

} // namespace

TEST(Ocs, AxesAndPointsFollowTheArbitraryAxisRule)
{
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const OcsAxes a = ocsAxes(r.normal);
        expectNear(a.x, r.ax);
        expectNear(a.y, r.ay);
        expectNear(a.z, r.normal.normal());
        expectNear(wcsToOcs(r.world, r.normal), r.ocs);
        expectNear(ocsToWcs(r.ocs, r.normal), r.world);
    }
}

TEST(Ocs, SwitchesTheReferenceAxisAtOneSixtyFourth)
{
    // |Nx| = 0.01 / |N| < 1/64: Y x N = (c, 0, -a) for the unit normal (a, 0, c).
    const Vector3d nearZ = Vector3d(0.01, 0.0, 1.0).normal();
    expectNear(ocsAxes(nearZ).x, Vector3d(nearZ.z, 0.0, -nearZ.x));
    // |Nx| = 0.02 / |N| > 1/64: Z x N = (0, a, 0), normalised to the world Y axis.
    const Vector3d pastLimit = Vector3d(0.02, 0.0, 1.0).normal();
    expectNear(ocsAxes(pastLimit).x, Vector3d(0.0, 1.0, 0.0));
}

TEST(Ocs, ExactForAxisNormalsAndNoNegativeZero)
{
    // Values that are written to files must not pick up rounding or a sign on zero.
    const Point3d o = wcsToOcs({500.0, 0.0, 0.0}, {0.0, 0.0, -1.0});
    EXPECT_EQ(o, Point3d(-500.0, 0.0, 0.0));
    EXPECT_FALSE(std::signbit(o.y));
    EXPECT_FALSE(std::signbit(o.z));
    const Point3d w = ocsToWcs({0.0, 0.0, 0.0}, {0.0, 0.0, -1.0});
    EXPECT_FALSE(std::signbit(w.x) || std::signbit(w.y) || std::signbit(w.z));
    // A zero normal is taken as the Z axis rather than producing NaN.
    EXPECT_EQ(wcsToOcs({1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}), Point3d(1.0, 2.0, 3.0));
}
