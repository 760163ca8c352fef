// The wall plane a route follows: on the face, in front of it towards the base point, or behind.
#include "platform/frame3dui/WallPlane.h"

#include <gtest/gtest.h>

using frame3dui::WallSide;
using host::geom::Point3d;
using host::geom::Vector3d;

TEST(WallPlane, SidesAreSeenFromTheBasePoint)
{
    struct Row {
        const char* name;
        Point3d base;
        WallSide side;
        double y; // where the plane cuts the Y axis
    };
    const Row rows[] = {
        {"in front, base above", {500, 800, 0}, WallSide::InFront, 100},
        {"behind, base above", {500, 800, 0}, WallSide::Behind, -100},
        {"on the face", {500, 800, 0}, WallSide::On, 0},
        {"in front, base below", {500, -800, 0}, WallSide::InFront, -100},
        {"behind, base below", {500, -800, 0}, WallSide::Behind, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto plane = frame3dui::wallPlane({0, 0, 0}, {1000, 0, 250}, row.base, row.side, 100);
        ASSERT_TRUE(plane);
        // Vertical along the face, whatever the face's own rise.
        EXPECT_TRUE(plane->normal().isParallelTo(Vector3d::kYAxis));
        EXPECT_TRUE(plane->isOn({0, row.y, 0}));
        EXPECT_TRUE(plane->isOn({730, row.y, 900}));
    }
    EXPECT_FALSE(frame3dui::wallPlane({5, 5, 0}, {5, 5, 300}, {0, 0, 0}, WallSide::On, 0));
}
