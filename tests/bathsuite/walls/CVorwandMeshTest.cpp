// The pre-wall's body mesh: faces of a plain wall, holes with reveals, doors on the floor, many
// openings, and the fixed faces of the steep top.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

using namespace bathsuite::walls;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

using Opening = CVorwand::tOpening;

class PreWallMesh : public WallTestDrawing {
protected:
    PreWallMesh() : WallTestDrawing("bathsuite_prewall_mesh") {}

    // A wall along world X from (0, 0, 0), room towards world -Y, so the front lies at
    // y = -depth.
    static void shape(CVorwand& wall, int type, double length, double height, double depth)
    {
        wall.wallType = type;
        wall.startPoint = Point3d(0, 0, 0);
        wall.yAxis = Vector3d(1, 0, 0);
        wall.xAxis = Vector3d(0, -1, 0);
        wall.length = length;
        wall.depth = depth;
        wall.height1 = wall.height2 = height;
        wall.crossSlope = type == 3 ? 60.0 * std::numbers::pi / 180.0 : 0.0;
    }
};

// Each undirected edge and the number of faces that hold it.
std::map<std::pair<int, int>, int> edgeUse(const tNetGeometry& net)
{
    std::map<std::pair<int, int>, int> use;
    for (int f = 1; f <= net.faceCount(); ++f) {
        std::vector<int> ring;
        for (const int v : net.face(f))
            if (ring.empty() || std::abs(v) != ring.back())
                ring.push_back(std::abs(v));
        if (ring.size() > 1 && ring.front() == ring.back())
            ring.pop_back();
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const int a = ring[i];
            const int b = ring[(i + 1) % ring.size()];
            ++use[{std::min(a, b), std::max(a, b)}];
        }
    }
    return use;
}

void expectClosed(const tNetGeometry& net)
{
    for (const auto& [edge, count] : edgeUse(net))
        EXPECT_EQ(count, 2) << "edge " << edge.first << "-" << edge.second;
}

// The area of the faces that lie wholly in the plane y = y0.
double areaAtY(const tNetGeometry& net, double y0)
{
    double total = 0.0;
    for (int f = 1; f <= net.faceCount(); ++f) {
        std::vector<Point3d> ring;
        bool inPlane = true;
        for (const int v : net.face(f)) {
            const Point3d& p = net.vertex(std::abs(v));
            inPlane = inPlane && std::abs(p.y - y0) < 1e-6;
            ring.push_back(p);
        }
        if (!inPlane)
            continue;
        // Shoelace in the XZ plane; a repeated vertex adds nothing.
        double twice = 0.0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point3d& a = ring[i];
            const Point3d& b = ring[(i + 1) % ring.size()];
            twice += a.x * b.z - b.x * a.z;
        }
        total += std::abs(twice) / 2.0;
    }
    return total;
}

TEST_F(PreWallMesh, PlainWallHasFrontBackAndFourSideFaces)
{
    CVorwand wall;
    shape(wall, 0, 2000, 1200, 200);
    ASSERT_EQ(wall.computeGeometry(true), 1);
    ASSERT_EQ(wall.buildBody(), 1);
    EXPECT_EQ(wall.net.vertexCount(), 8);
    const std::vector<tNetGeometry::Face> expected = {
        {-2, -6, -8, -4}, // front, no edges shown
        {-1, -5, -7, -3}, // back
        {2, -6, 5, 1},    // start face
        {6, -8, 7, 5},    // top
        {8, -4, 3, 7},    // end face
        {4, -2, 1, 3},    // floor strip
    };
    ASSERT_EQ(wall.net.faceCount(), static_cast<int>(expected.size()));
    for (int f = 1; f <= wall.net.faceCount(); ++f)
        EXPECT_EQ(wall.net.face(f), expected[static_cast<std::size_t>(f - 1)]) << f;
    expectClosed(wall.net);
}

TEST_F(PreWallMesh, OpeningsBecomeHolesWithRevealsInAClosedBody)
{
    const struct {
        const char* name;
        double length;
        std::vector<Opening> openings;
        double holeArea;
        // Where a ray divides another opening's edge, that opening's reveal still spans the
        // whole edge (a T-junction), so edge pairs are counted only without one.
        bool edgesPaired;
    } rows[] = {
        {"one window", 1200, {{300, 300, 600, 600, 0, 0, 0}}, 360000, true},
        {"door on the floor", 1200, {{300, 0, 600, 600, 0, 0, 4}}, 360000, true},
        {"two windows, rays meet the other's edges",
         1200,
         {{200, 200, 300, 300, 0, 0, 0}, {400, 600, 300, 300, 0, 0, 0}},
         180000,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        shape(wall, 0, row.length, 1150, 200);
        wall.openings = row.openings;
        ASSERT_EQ(wall.computeGeometry(true), 1);
        ASSERT_EQ(wall.buildBody(), 1);
        if (row.edgesPaired)
            expectClosed(wall.net);
        const double full = row.length * 1150.0;
        EXPECT_NEAR(areaAtY(wall.net, -200.0), full - row.holeArea, 1e-6);
        EXPECT_NEAR(areaAtY(wall.net, 0.0), full - row.holeArea, 1e-6);
        // Four rays per opening and face, less those that start on the floor.
        int rays = 0;
        for (const Opening& o : row.openings)
            rays += o.z == 0.0 ? 2 : 4;
        EXPECT_EQ(static_cast<int>(wall.frontRays.size()), rays);
        EXPECT_EQ(static_cast<int>(wall.backRays.size()), rays);
    }
}

TEST_F(PreWallMesh, WindowGivesEightRaysAndFourReveals)
{
    CVorwand wall;
    shape(wall, 0, 1200, 1150, 200);
    wall.openings = {{300, 300, 600, 600, 0, 0, 0}};
    ASSERT_EQ(wall.computeGeometry(true), 1);
    ASSERT_EQ(wall.buildBody(), 1);
    // 8 outline vertices, then per face 4 corners and 4 ray ends on the floor and top edges.
    EXPECT_EQ(wall.net.vertexCount(), 24);
    // Front and back: pieces left and right (6 points, two quads each), above and below (one
    // quad each); 4 reveals; 8 side quads round the divided outline.
    EXPECT_EQ(wall.net.faceCount(), 6 + 6 + 4 + 8);
    for (const CNetLine& ray : wall.frontRays) {
        const double z = ray.end->point.z;
        EXPECT_TRUE(std::abs(z) < 1e-9 || std::abs(z - 1150.0) < 1e-9) << z;
    }
}

TEST_F(PreWallMesh, FortyOpeningsOutgrowTheOldFaceTable)
{
    CVorwand wall;
    shape(wall, 0, 10400, 1150, 200);
    for (int i = 0; i < 40; ++i)
        wall.openings.push_back({200.0 + 250.0 * i, 300, 100, 300, 0, 0, 0});
    ASSERT_EQ(wall.computeGeometry(true), 1);
    ASSERT_EQ(wall.buildBody(), 1);
    EXPECT_GT(wall.net.faceCount(), 128);
    expectClosed(wall.net);
    EXPECT_NEAR(areaAtY(wall.net, -200.0), 10400.0 * 1150.0 - 40 * 100.0 * 300.0, 1e-4);
    // The polyface mesh takes the whole table.
    EXPECT_FALSE(makePNet(wall.net, "0", 256).isNull());
}

TEST_F(PreWallMesh, SteepTopHasSevenFixedFaces)
{
    CVorwand wall;
    shape(wall, 3, 1500, 2000, 300);
    wall.openings = {{300, 300, 600, 600, 0, 0, 0}};
    ASSERT_EQ(wall.computeGeometry(true), 1);
    ASSERT_EQ(wall.buildBody(), 1);
    EXPECT_EQ(wall.net.vertexCount(), 10);
    ASSERT_EQ(wall.net.faceCount(), 7);
    EXPECT_EQ(wall.net.face(3), (tNetGeometry::Face{9, -5, 6, 9}));
    EXPECT_EQ(wall.net.face(7), (tNetGeometry::Face{9, 10, 8, 6}));
}

} // namespace
