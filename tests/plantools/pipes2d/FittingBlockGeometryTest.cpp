// Tests of the fitting block entities: flange views, bolt holes, cap crown, reducers, regions.
#include "plantools/pipes2d/FittingBlockGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using host::geom::Point3d;
using namespace plantools::pipes2d;

namespace {

constexpr double kPiD = 3.14159265358979323846;

// DN 100 PN 16 after EN 1092-1: D 114.3, Df 220, T 20, Dk 180, Lf 52, Dh 131, W 3.6,
// Ln 10, Dd 158, Hd 2, 8 bolts, holes 18.
tFlanschDaten flange100()
{
    tFlanschDaten f;
    f.dn = 100;
    f.pn = 16;
    f.pipeDiameter = 114.3;
    f.outerDiameter = 220;
    f.plateThickness = 20;
    f.boltCircle = 180;
    f.length = 52;
    f.hubDiameter = 131;
    f.wallThickness = 3.6;
    f.neckLength = 10;
    f.sealingDiameter = 158;
    f.sealingHeight = 2;
    f.boltCount = 8;
    f.boltHole = 18;
    return f;
}

bool same(const Point3d& a, const Point3d& b)
{
    return a.distanceTo(b) < 1e-9;
}

TEST(FittingBlockGeometry, FrontViewShowsAllBoltHolesAtHalfSteps)
{
    const std::vector<double> all = boltHoleAngles(flange100(), false);
    ASSERT_EQ(all.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(all[i], 22.5 + 45.0 * i, 1e-12);
    const BlockGeometry g = flangeFrontGeometry(flange100(), 5);
    ASSERT_EQ(g.entities.size(), 5u + 8u);
    // The first hole at 22.5 degrees on the bolt circle radius 90, radius 9.
    const BlockPrimitive& hole = g.entities[5];
    EXPECT_EQ(hole.kind, BlockPrimitive::Kind::Circle);
    EXPECT_TRUE(same(hole.centre, {90 * std::cos(kPiD / 8), 90 * std::sin(kPiD / 8), 0}));
    EXPECT_EQ(hole.radius, 9.0);
    // Bore = D/2 - W; the flange circle alone is the region.
    EXPECT_NEAR(g.entities[3].radius, 57.15 - 3.6, 1e-12);
    EXPECT_EQ(g.entities[4].radius, 79.0);
    EXPECT_EQ(g.regions, (std::vector<std::vector<int>>{{2}}));
}

TEST(FittingBlockGeometry, BackViewLeavesOutHolesBehindThePipe)
{
    // c = asin((57.15 + 9) / 90) = 47.3 degrees: the holes at 247.5 and 292.5 lie within
    // 270 +- c, the others do not.
    const std::vector<double> angles = boltHoleAngles(flange100(), true);
    EXPECT_EQ(angles, (std::vector<double>{22.5, 67.5, 112.5, 157.5, 202.5, 337.5}));
    // A bolt circle no wider than pipe and hole hides the whole lower half.
    tFlanschDaten narrow = flange100();
    narrow.boltCircle = 120;
    EXPECT_EQ(boltHoleAngles(narrow, true), (std::vector<double>{22.5, 67.5, 112.5, 157.5}));
}

TEST(FittingBlockGeometry, IntegerDimensionsAreHalvedAsWholeNumbers)
{
    // Df 165 gives 82, so the centre lines reach 82 + 5.
    tFlanschDaten f = flange100();
    f.outerDiameter = 165;
    const BlockGeometry g = flangeBackGeometry(f, 5);
    EXPECT_TRUE(same(g.entities[0].start, {-87, 0, 0}));
    EXPECT_TRUE(same(g.entities[0].end, {87, 0, 0}));
    EXPECT_TRUE(same(g.entities[1].end, {0, 87, 0}));
    EXPECT_EQ(g.entities[2].radius, 82.0);
    // The flange arc opens around the pipe at the bottom: a = asin(57.15 / 82).
    const double a = std::asin(57.15 / 82);
    EXPECT_NEAR(g.entities[2].startAngle, a - kPiD / 2, 1e-12);
    EXPECT_NEAR(g.entities[2].endAngle, 3 * kPiD / 2 - a, 1e-12);
    EXPECT_EQ(g.entities[5].style, BlockStyle::Hidden);
    EXPECT_EQ(g.regions, (std::vector<std::vector<int>>{{2, 6}}));
}

TEST(FittingBlockGeometry, WeldNeckSideViewReachesTheFlangeLength)
{
    const BlockGeometry g = flangeSideGeometry(flange100(), false);
    ASSERT_EQ(g.entities.size(), 16u);
    // Sealing face 158 wide and 2 high, plate from -2 to -20 over 220.
    EXPECT_TRUE(same(g.entities[0].start, {-79, 0, 0}));
    EXPECT_TRUE(same(g.entities[1].end, {79, -2, 0}));
    EXPECT_TRUE(same(g.entities[4].start, {-110, -2, 0}));
    EXPECT_TRUE(same(g.entities[6].end, {-110, -20, 0}));
    // Hub from the plate back (Dh/2 = 65) to the neck at Ln - Lf = -42, neck to -52.
    EXPECT_TRUE(same(g.entities[8].start, {-65, -20, 0}));
    EXPECT_TRUE(same(g.entities[8].end, {-57.15, -42, 0}));
    EXPECT_TRUE(same(g.entities[10].start, {-57.15, -52, 0}));
    EXPECT_EQ(g.entities[10].style, BlockStyle::Seam);
    EXPECT_TRUE(same(g.entities[15].end, {0, -52, 0}));
    EXPECT_EQ(g.entities[15].style, BlockStyle::Axis);
    EXPECT_EQ(g.regions.size(), 3u);
}

TEST(FittingBlockGeometry, FlatFlangeEndsAtThePlate)
{
    const BlockGeometry g = flangeSideGeometry(flange100(), true);
    ASSERT_EQ(g.entities.size(), 9u);
    EXPECT_TRUE(same(g.entities[8].end, {0, -20, 0}));
    EXPECT_EQ(g.entities[8].style, BlockStyle::AxisByBlock);
    EXPECT_EQ(g.regions.size(), 2u);
}

TEST(FittingBlockGeometry, CapCrownMeetsItsSides)
{
    // DN 100: Rc 114.3 (the pipe's diameter), Hc 64; the crown meets the sides at
    // Hc - Rc + Rc cos 30 = Hc - 0.134 Rc.
    const BlockGeometry g = capGeometry({100, 114.3, 3.6, 64, 0}, 5);
    const double crownX = 64 - 114.3 + 114.3 * std::cos(kPiD / 6);
    EXPECT_NEAR(crownX, 64 - 0.134 * 114.3, 0.01);
    EXPECT_TRUE(same(g.entities[0].end, {69, 0, 0}));
    EXPECT_TRUE(same(g.entities[3].end, {crownX, 57.15, 0}));
    EXPECT_TRUE(same(g.entities[4].end, {crownX, -57.15, 0}));
    EXPECT_TRUE(same(g.entities[2].centre, {64 - 114.3, 0, 0}));
    EXPECT_EQ(g.regions, (std::vector<std::vector<int>>{{1, 2, 3, 4}}));
}

TEST(FittingBlockGeometry, ReducersConcentricAndEccentric)
{
    // DN 100 x 80: D1 114.3, D2 88.9, L 102.
    const tReduzierungDaten r{100, 80, 114.3, 3.6, 88.9, 3.2, 102, 102, 0};
    const BlockGeometry k = reducerGeometry(r, 12);
    EXPECT_TRUE(same(k.entities[0].end, {0, 102, 0}));
    EXPECT_TRUE(same(k.entities[3].start, {-44.45, 102, 0}));
    EXPECT_TRUE(same(k.entities[5].end, {44.45, 102, 0}));
    const BlockGeometry e = reducerGeometry(r, 13);
    // The eccentric axis ends at -|D1 - D2| / 2 = -12.7; the side x = -D1/2 stays straight.
    EXPECT_NEAR(e.entities[0].end.x, -12.7, 1e-9);
    EXPECT_TRUE(same(e.entities[4].start, {-57.15, 0, 0}));
    EXPECT_TRUE(same(e.entities[4].end, {-57.15, 102, 0}));
    EXPECT_TRUE(same(e.entities[5].end, {-57.15 + 88.9, 102, 0}));
    EXPECT_EQ(e.regions, (std::vector<std::vector<int>>{{2, 3, 4, 5}}));
}

TEST(FittingBlockGeometry, BlockNamesCarryKindAndSizes)
{
    EXPECT_EQ(flangeSideBlockName(100, 16, false), "S_FL100_16");
    EXPECT_EQ(flangeSideBlockName(100, 16, true), "S_FLT100_16");
    EXPECT_EQ(flangeBackBlockName(50, 6), "H_FL50_6");
    EXPECT_EQ(flangeFrontBlockName(50, 6), "V_FL50_6");
    EXPECT_EQ(capBlockName(150), "S_KA150");
    EXPECT_EQ(reducerBlockName(100, 80, 12), "S_REDK100_80");
    EXPECT_EQ(reducerBlockName(100, 80, 13), "S_REDE100_80");
}

} // namespace
