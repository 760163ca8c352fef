// The corner of two lines and the sampled Hermite curve.
#include "plantools/app/BendGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Checks the sampling of a Hermite curve through given points and tangents, and the corner found
// where two lines meet. The curve tests pin the parameter steps, the number of samples and the
// formula, each against values worked out by hand. The corner test runs a table of segment pairs
// and compares three results: the found flag, the corner points and the near ends that lie apart
// from the corner.
TEST(BendGeometry, HermiteSamplesTwentyPerSegmentAtTruncatedSteps)
{
    // A straight curve from 0 to 100 along X with tangents 100 is sampled at x = 100 t.
    std::vector<Point3d> out;
    sampleHermiteCurve({{0, 0, 0}, {100, 0, 0}}, {{100, 0, 0}, {100, 0, 0}}, out);
    ASSERT_EQ(out.size(), 21u);
    // Apart from the first, each step lies one hundredth below i / 20: sample 10 is taken at t =
    // 0.49, not 0.50, and sample 19 at 0.94. Evenly spaced steps would fail here.
    const int expected[] = {0,  4,  9,  14, 19, 24, 29, 34, 39, 44,
                            49, 54, 59, 64, 69, 74, 79, 84, 89, 94};
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(out[static_cast<std::size_t>(i)].x, expected[i], 1e-9);
    }
    EXPECT_EQ(out.back(), Point3d(100, 0, 0));

    // Each of the n - 1 segments gives 20 samples and the last point is added once: 20 (n - 1) + 1
    // = 20 n - 19, so 1, 21, 41 and 81. The same vector is passed each time, so old samples must
    // be replaced, not appended to.
    for (std::size_t n : {1u, 2u, 3u, 5u}) {
        std::vector<Point3d> points(n, Point3d(1, 2, 3));
        sampleHermiteCurve(points, std::vector<Vector3d>(n), out);
        EXPECT_EQ(out.size(), 20 * n - 19) << n;
    }
    sampleHermiteCurve({}, {}, out);
    EXPECT_TRUE(out.empty());
}

TEST(BendGeometry, HermiteFollowsItsTangents)
{
    // From (0,0) leaving along +Y with length 100 to (100,100) arriving along +X: at t = 0.49
    // the basis gives h00 = 0.514998, h01 = 0.485002, h10 = 0.127351, h11 = -0.122451.
    std::vector<Point3d> out;
    sampleHermiteCurve({{0, 0, 0}, {100, 100, 0}}, {{0, 100, 0}, {100, 0, 0}}, out);
    ASSERT_EQ(out.size(), 21u);
    const double t = 0.49;
    const double h01 = 3 * t * t - 2 * t * t * t;
    const double h10 = t * t * t - 2 * t * t + t;
    const double h11 = t * t * t - t * t;
    // The start tangent has no X part and the end tangent no Y part, so each coordinate tests one
    // tangent term: x = 36.2551 and y = 61.2451.
    EXPECT_NEAR(out[10].x, 100 * h01 + 100 * h11, 1e-9);
    EXPECT_NEAR(out[10].y, 100 * h01 + 100 * h10, 1e-9);
}

TEST(BendGeometry, CornerOfTwoSegments)
{
    struct Case {
        const char* name;
        Point3d a1, a2, b1, b2;
        bool found;
        std::vector<Point3d> corner;
        std::vector<Point3d> nearEnds;
    };
    // The corner runs from the far end of the first segment over the crossing to the far end of
    // the second, whichever way the segments were given. In the reversed case the near ends lie 10
    // and 20 units from (0, 100), so both are reported; a gap of 0.5 reports none.
    const Case cases[] = {
        {"meeting at a shared end",
         {0, 0, 0},
         {0, 100, 0},
         {0, 100, 0},
         {250, 100, 0},
         true,
         {{0, 0, 0}, {0, 100, 0}, {250, 100, 0}},
         {}},
        {"ends reversed, a gap before the corner",
         {0, 90, 0},
         {0, 0, 0},
         {300, 100, 0},
         {20, 100, 0},
         true,
         {{0, 0, 0}, {0, 100, 0}, {300, 100, 0}},
         {{0, 90, 0}, {20, 100, 0}}},
        {"within one unit counts as meeting",
         {0, 0, 0},
         {0, 99.5, 0},
         {0, 100, 0},
         {250, 100, 0},
         true,
         {{0, 0, 0}, {0, 100, 0}, {250, 100, 0}},
         {}},
        {"parallel lines never cross",
         {0, 0, 0},
         {0, 100, 0},
         {10, 0, 0},
         {10, 100, 0},
         false,
         {},
         {}},
        {"skew lines never cross",
         {0, 0, 0},
         {0, 100, 0},
         {10, 50, 10},
         {100, 50, 10},
         false,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point3d> corner;
        std::vector<Point3d> nearEnds;
        EXPECT_EQ(cornerPointsOfTwoSegments(c.a1, c.a2, c.b1, c.b2, 1.0, corner, nearEnds),
                  c.found);
        // The sizes must agree before the loop, which indexes the expected points by the found
        // ones.
        ASSERT_EQ(corner.size(), c.corner.size());
        for (std::size_t i = 0; i < corner.size(); ++i)
            EXPECT_LT(corner[i].distanceTo(c.corner[i]), 1e-9) << i;
        ASSERT_EQ(nearEnds.size(), c.nearEnds.size());
        for (std::size_t i = 0; i < nearEnds.size(); ++i)
            EXPECT_LT(nearEnds[i].distanceTo(c.nearEnds[i]), 1e-9) << i;
    }
}

} // namespace
