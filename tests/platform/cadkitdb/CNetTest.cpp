// Bounded lines, point links and melting of the wall tools' point nets.
#include "platform/cadkitdb/CNet.h"

#include <gtest/gtest.h>

#include <numbers>

using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Checks the geometry of bounded lines first and then the graph built on points. tvxLine3d finds
// crossings within tolerances and measures the angle at which a further point continues a line.
// CNet hands out pointers to the points it adds, and links between them are kept on both sides.
// Dividing a line or melting two points rewrites those links, so the last test follows one small
// net through each step in turn.
TEST(tvxLine3d, CrossingsWithinTheLinesAndTheirTolerances)
{
    const tvxLine3d vertical({0, 0, 0}, {0, 0, 100});
    const struct {
        const char* name;
        tvxLine3d other;
        // How far past a line's end a crossing may lie. At 100.5 on a line ending at 100, a
        // tolerance of 1 accepts it and reports 100.5, not the end point; 0.001 refuses it.
        double paramTol;
        bool crosses;
        double z;
    } rows[] = {
        {"across the middle", {{-50, 0, 40}, {50, 0, 40}}, 0.001, true, 40},
        {"at the end point", {{-50, 0, 100}, {50, 0, 100}}, 0.001, true, 100},
        {"half a mm past the end, tolerance 1",
         {{-50, 0, 100.5}, {50, 0, 100.5}},
         1.0,
         true,
         100.5},
        {"half a mm past the end, tolerance 0.001",
         {{-50, 0, 100.5}, {50, 0, 100.5}},
         0.001,
         false,
         0},
        {"misses the other's span", {{10, 0, 40}, {50, 0, 40}}, 0.001, false, 0},
        {"parallel", {{10, 0, 0}, {10, 0, 100}}, 0.001, false, 0},
        {"skew, 1 mm apart", {{-50, 1, 40}, {50, 1, 40}}, 0.001, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first tolerance limits the gap between the two lines, so the skew pair 1 mm apart
        // does not cross.
        const auto at = vertical.intersectWith(row.other, 0.001, row.paramTol);
        ASSERT_EQ(at.has_value(), row.crosses);
        if (at) {
            EXPECT_NEAR(at->z, row.z, 1e-9);
        }
    }
}

TEST(tvxLine3d, ConnectionAngleIsSmallestForTheSharpestLeftTurn)
{
    // Walking up the Z axis, seen from +X: -Y lies to the left.
    const tvxLine3d up({0, 0, 0}, {0, 0, 100});
    const Vector3d normal(1, 0, 0);
    const double pi = std::numbers::pi;
    // The turn is taken at the line's end (0,0,100): a point square to the left gives pi/2,
    // straight on pi and square to the right 3 pi/2.
    EXPECT_NEAR(up.getAnschlussWinkel({0, -50, 100}, normal), pi / 2, 1e-12);
    EXPECT_NEAR(up.getAnschlussWinkel({0, 0, 200}, normal), pi, 1e-12);
    EXPECT_NEAR(up.getAnschlussWinkel({0, 50, 100}, normal), 3 * pi / 2, 1e-12);
}

TEST(CNet, DivideAndMeltKeepTheLinksOfThePlanarGraph)
{
    CNet net;
    CNetPoint* a = net.add({0, 0, 0}, 1);
    CNetPoint* b = net.add({100, 0, 0}, 2);
    CNetPoint* m = net.add({40, 0, 0});
    CNetPoint* ray = net.add({40, 0, 50});
    a->link(b);
    // Linking the same pair again adds no second neighbour.
    a->link(b);
    EXPECT_EQ(a->neighbours.size(), 1u);

    CNetLine line(a, b);
    CNetLine rest;
    // line shrinks to a-m and rest receives m-b; the direct link from a to b gives way to the two
    // links over m.
    line.divide(m, rest);
    EXPECT_EQ(line.end, m);
    EXPECT_EQ(rest.start, m);
    EXPECT_EQ(rest.end, b);
    EXPECT_FALSE(a->isLinkedTo(b));
    EXPECT_TRUE(a->isLinkedTo(m) && m->isLinkedTo(b));

    CNetPoint* twin = net.add({40, 0, 0});
    twin->link(ray);
    // m takes over the twin's link to ray. The twin loses its neighbours and remembers m, but
    // keeps its place in the net: added fifth, it still has index 4.
    net.melt(m, twin);
    EXPECT_TRUE(m->isLinkedTo(ray));
    EXPECT_TRUE(twin->neighbours.empty());
    EXPECT_EQ(twin->meltedInto, m);
    EXPECT_EQ(net.indexOf(twin), 4);

    CNetFace face{{a, m, ray}};
    m->faces.push_back(face);
    // A face is known by its points whatever point it starts with: a, m, ray equals ray, a, m,
    // while b in place of a makes another face.
    EXPECT_TRUE(m->hasArea(CNetFace{{ray, a, m}}));
    EXPECT_FALSE(m->hasArea(CNetFace{{ray, b, m}}));
}

} // namespace
