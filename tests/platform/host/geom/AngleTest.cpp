// Angle normalisations: ordinary angles keep their value, angles of any size end in range at once,
// and a value that is not finite gives a defined angle instead of a loop that never ends.
#include "platform/host/geom/Angle.h"
#include "platform/host/geom/CircArc3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace host::geom {
namespace {

constexpr double kAngPi = std::numbers::pi;
constexpr double kAngNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kAngInf = std::numeric_limits<double>::infinity();

// Ordinary angles: the exact value a loop of whole turns gave.
TEST(Angle, OrdinaryAnglesComeIntoRangeAsWholeTurnsWouldBringThem)
{
    const struct {
        double in, radians, signedRadians;
    } rows[] = {
        {0.0, 0.0, 0.0},
        {1.0, 1.0, 1.0},
        {-1.0, -1.0 + 2 * kAngPi, -1.0},
        {kAngPi, kAngPi, kAngPi},
        {-kAngPi, kAngPi, kAngPi},
        {3 * kAngPi / 2, 3 * kAngPi / 2, -kAngPi / 2},
        {2 * kAngPi, 0.0, 0.0},
        {-2 * kAngPi, 0.0, 0.0},
        {2 * kAngPi + 0.5, 0.5, 0.5},
        {-4 * kAngPi - 0.5, 2 * kAngPi - 0.5, -0.5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_NEAR(normalizeRadians(r.in), r.radians, 1e-12);
        EXPECT_NEAR(normalizeRadiansSigned(r.in), r.signedRadians, 1e-12);
    }
    EXPECT_EQ(normalizeRadians(-1.0), -1.0 + 2 * kAngPi) << "one step, as the loop took";
    EXPECT_EQ(normalizeRadiansSigned(-3.0), -3.0);
    EXPECT_EQ(liftInto(-1.0, 0.0, 2 * kAngPi), -1.0 + 2 * kAngPi);
    EXPECT_EQ(liftInto(7.0, 0.0, 2 * kAngPi), 7.0 - 2 * kAngPi);
    EXPECT_EQ(liftInto(1.0, 3.0, 2 * kAngPi), 1.0 + 2 * kAngPi);
    EXPECT_EQ(normalizeDegrees(370.0), 10.0);
    EXPECT_EQ(normalizeDegrees(-10.0), 350.0);
    EXPECT_EQ(normalizeDegrees(720.0), 0.0);
}

// Angles of any size end in range; one that is not finite gives 0 (or the lower bound).
TEST(Angle, HugeAndNonFiniteAnglesEndInRange)
{
    const double kinds[] = {1e300,
                            -1e300,
                            1e20,
                            -1e20,
                            1e15,
                            -1e15,
                            kAngNan,
                            kAngInf,
                            -kAngInf,
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min()};
    for (const double a : kinds) {
        SCOPED_TRACE(a);
        const double r = normalizeRadians(a);
        EXPECT_TRUE(r >= 0.0 && r < 2 * kAngPi) << r;
        const double s = normalizeRadiansSigned(a);
        EXPECT_TRUE(s > -kAngPi && s <= kAngPi) << s;
        const double d = normalizeDegrees(a);
        EXPECT_TRUE(d >= 0.0 && d < 360.0) << d;
        const double lifted = liftInto(a, 3.0, 2 * kAngPi);
        EXPECT_TRUE(lifted >= 3.0 && lifted <= 3.0 + 2 * kAngPi) << lifted;
        const double sweep = ccwSweep(a, 1.0);
        EXPECT_TRUE(sweep > 0.0 && sweep <= 2 * kAngPi) << sweep;
        const double back = ccwSweep(1.0, a);
        EXPECT_TRUE(back > 0.0 && back <= 2 * kAngPi) << back;
        if (!std::isfinite(a)) {
            EXPECT_EQ(r, 0.0);
            EXPECT_EQ(s, 0.0);
            EXPECT_EQ(d, 0.0);
            EXPECT_EQ(lifted, 3.0);
            EXPECT_EQ(sweep, 2 * kAngPi);
        }
    }
    // A bound that is not finite leaves the angle as it is rather than loop on it.
    EXPECT_EQ(liftInto(1.0, kAngInf, 2 * kAngPi), 1.0);
    EXPECT_EQ(liftInto(1.0, 0.0, kAngNan), 1.0);
    EXPECT_EQ(normalizeDegrees(1e300), std::fmod(1e300, 360.0));
}

// The counterclockwise sweep of an arc: ends that meet make a full turn.
TEST(Angle, SweepOfAnArcRunsCounterclockwiseAndEndsThatMeetMakeAFullTurn)
{
    const struct {
        double start, end, sweep;
    } rows[] = {
        {0.0, kAngPi / 2, kAngPi / 2}, {kAngPi / 2, 0.0, 3 * kAngPi / 2},
        {1.0, 1.0, 2 * kAngPi},        {0.0, 2 * kAngPi, 2 * kAngPi},
        {-kAngPi, kAngPi, 2 * kAngPi}, {3.0, 3.0 + 5 * kAngPi, kAngPi},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.start << " -> " << r.end);
        EXPECT_NEAR(ccwSweep(r.start, r.end), r.sweep, 1e-12);
    }
}

// An arc built from angles of any size or not finite: built and asked for a parameter at once.
TEST(Angle, ArcsOfHugeOrNonFiniteAnglesAreBuiltAndAnswerAtOnce)
{
    const CircArc3d ordinary(Point3d(0, 0, 0), Vector3d::kZAxis, Vector3d::kXAxis, 1.0, 1.0, 0.5);
    EXPECT_EQ(ordinary.endAng(), 0.5 + 2 * kAngPi) << "one turn added, as before";
    EXPECT_NEAR(ordinary.paramOf(Point3d(0, 1, 0)), kAngPi / 2, 1e-12);
    EXPECT_NEAR(ordinary.paramOf(Point3d(std::cos(0.5), std::sin(0.5), 0)), 0.5 + 2 * kAngPi,
                1e-12);
    const struct {
        double start, end;
    } rows[] = {{1e15, 0.0},    {1e300, -1e300}, {0.0, -1e20},       {kAngNan, 1.0},
                {kAngInf, 1.0}, {1.0, -kAngInf}, {-kAngInf, kAngInf}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.start << " -> " << r.end);
        const CircArc3d arc(Point3d(0, 0, 0), Vector3d::kZAxis, Vector3d::kXAxis, 1.0, r.start,
                            r.end);
        if (std::isfinite(r.start)) {
            EXPECT_GE(arc.endAng(), arc.startAng());
        }
        (void)arc.paramOf(Point3d(0, 1, 0));
    }
}

} // namespace
} // namespace host::geom
