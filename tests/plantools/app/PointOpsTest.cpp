// Tests of the point operations: translation and rotation in the three coordinate planes.
#include "plantools/app/PointOps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plantools::app {
namespace {

using host::geom::Point3d;
using host::geom::Vector3d;

TEST(PointOps, DistanceAndTranslation)
{
    EXPECT_DOUBLE_EQ(pointDistance({1, 2, 3}, {4, 6, 3}), 5.0);
    Point3d pts[2] = {{0, 0, 0}, {1, 1, 1}};
    Point3d copies[2];
    copyTranslatedPoints(pts, 2, Vector3d(1, -1, 2), copies);
    EXPECT_EQ(pts[1].x, 1.0) << "the source stays";
    EXPECT_EQ(copies[1].y, 0.0);
    EXPECT_EQ(copies[1].z, 3.0);
    translatePoints(pts, 2, Vector3d(0, 0, -1));
    EXPECT_EQ(pts[0].z, -1.0);
    EXPECT_EQ(pts[1].z, 0.0);
}

TEST(PointOps, RotationByPlane)
{
    struct Row {
        const char* name;
        Point3d point, centre;
        double angle;
        int plane;
        Point3d expected;
    };
    const Row rows[] = {
        {"x towards y by 90", {1, 0, 0}, {0, 0, 0}, 90, 2, {0, 1, 0}},
        {"-270 is +90", {1, 0, 0}, {0, 0, 0}, -270, 2, {0, 1, 0}},
        {"x towards z", {1, 4, 0}, {0, 0, 0}, 90, 1, {0, 4, 1}},
        {"z towards y", {7, 0, 1}, {0, 0, 0}, 90, 0, {7, 1, 0}},
        {"about a centre", {3, 1, 0}, {2, 1, 0}, 180, 2, {1, 1, 0}},
        {"unknown plane", {1, 2, 3}, {0, 0, 0}, 90, 3, {1, 2, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Point3d p = r.point;
        rotatePointInPlane(p, r.centre, r.angle, r.plane);
        EXPECT_NEAR(p.x, r.expected.x, 1e-12);
        EXPECT_NEAR(p.y, r.expected.y, 1e-12);
        EXPECT_NEAR(p.z, r.expected.z, 1e-12);
    }
}

TEST(PointOps, ExactZeroComesOutPositive)
{
    // 180 degrees about the point itself: both results are 0 * cos - 0 * sin, which can be -0.
    Point3d p(0, 0, 0);
    rotatePointInPlane(p, {0, 0, 0}, 180, 2);
    EXPECT_FALSE(std::signbit(p.x));
    EXPECT_FALSE(std::signbit(p.y));

    Point3d q(-0.0, 0, 0);
    rotatePointInPlane(q, {0, 0, 0}, 90, 2);
    EXPECT_FALSE(std::signbit(q.x));
    EXPECT_FALSE(std::signbit(q.y));

    Point3d pts[2] = {{1, 0, 0}, {0, 1, 0}};
    rotatePoints(pts, 2, {0, 0, 0}, 90, 2);
    EXPECT_NEAR(pts[1].x, -1.0, 1e-12);
}

} // namespace
} // namespace plantools::app
