// The area library: booleans of L-shapes and rectangles with holes, point tests on edges and in
// holes, centres and areas, validity and cleaning, all against results worked out by hand.
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"

#include "platform/host/geom/Matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using host::geom::Point3d;
using Loop = tvxFlaecheMitPunkten::Loop;

Loop areaRect(double x0, double y0, double x1, double y1, double z = 0.0)
{
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// 6 wide along X, 6 high along Y, both legs 2 thick: 12 + 8 = 20.
tvxFlaecheMitPunkten areaLShape()
{
    return tvxFlaecheMitPunkten(
        Loop{{0, 0, 0}, {6, 0, 0}, {6, 2, 0}, {2, 2, 0}, {2, 6, 0}, {0, 6, 0}});
}

// 10 x 10 with a 2 x 2 hole in the middle: 96.
tvxFlaecheMitPunkten areaSquareWithHole()
{
    tvxFlaecheMitPunkten a(areaRect(0, 0, 10, 10));
    a.addLoch(areaRect(4, 4, 6, 6));
    return a;
}

struct AreaBooleanCase {
    std::string name;
    tvxFlaecheMitPunkten a;
    tvxFlaecheMitPunkten b;
    int oper;
    int pieces;
    double area; // of all pieces together
    int holes;   // of all pieces together
};

TEST(tvxFlaechenUtil, BooleansOfLShapesAndRectanglesWithHoles)
{
    using U = tvxFlaechenUtil;
    const tvxFlaecheMitPunkten square(areaRect(1, 1, 4, 4)); // 9, of which 5 lie in the L
    const std::vector<AreaBooleanCase> cases = {
        {"L and square", areaLShape(), square, U::kUnion, 1, 24.0, 0},
        {"L with square", areaLShape(), square, U::kIntersection, 1, 5.0, 0},
        {"L less square", areaLShape(), square, U::kDifference, 1, 15.0, 0},
        {"square less L", square, areaLShape(), U::kDifference, 1, 4.0, 0},
        {"rectangles sharing an edge", tvxFlaecheMitPunkten(areaRect(0, 0, 4, 5)),
         tvxFlaecheMitPunkten(areaRect(4, 0, 8, 5)), U::kUnion, 1, 40.0, 0},
        {"apart", tvxFlaecheMitPunkten(areaRect(0, 0, 1, 1)),
         tvxFlaecheMitPunkten(areaRect(3, 0, 4, 1)), U::kUnion, 2, 2.0, 0},
        {"apart, nothing shared", tvxFlaecheMitPunkten(areaRect(0, 0, 1, 1)),
         tvxFlaecheMitPunkten(areaRect(3, 0, 4, 1)), U::kIntersection, 0, 0.0, 0},
        // The neighbour covers the right half of the hole: half of it stays a hole.
        {"holed and neighbour", areaSquareWithHole(), tvxFlaecheMitPunkten(areaRect(5, 0, 15, 10)),
         U::kUnion, 1, 148.0, 1},
        // The cut runs through the hole: the hole becomes a notch of the piece.
        {"holed with neighbour", areaSquareWithHole(), tvxFlaecheMitPunkten(areaRect(5, 0, 15, 10)),
         U::kIntersection, 1, 48.0, 0},
        {"holed less what lies in its hole", areaSquareWithHole(),
         tvxFlaecheMitPunkten(areaRect(4.5, 4.5, 5.5, 5.5)), U::kDifference, 1, 96.0, 1},
        // A strip across the hole parts the square into two notched halves of 45 - 1.
        {"holed less a strip", areaSquareWithHole(),
         tvxFlaecheMitPunkten(areaRect(-1, 4.5, 11, 5.5)), U::kDifference, 2, 88.0, 0},
        {"invalid operand", tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {1, 0, 0}}), square, U::kUnion, 0,
         0.0, 0},
    };
    for (const AreaBooleanCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tvxFlaecheMitPunkten> out;
        ASSERT_EQ(tvxFlaechenUtil::booleanOper(c.a, c.b, c.oper, out), c.pieces);
        ASSERT_EQ(static_cast<int>(out.size()), c.pieces);
        double area = 0.0;
        int holes = 0;
        for (const tvxFlaecheMitPunkten& piece : out) {
            EXPECT_TRUE(piece.isValid());
            area += piece.getArea(true);
            holes += piece.numLoops() - 1;
        }
        EXPECT_NEAR(area, c.area, 1e-9);
        EXPECT_EQ(holes, c.holes);
    }
}

TEST(tvxFlaechenUtil, UnionOfTwoRoomsKeepsOnlyTheRealCornersAtTheFirstHeight)
{
    std::vector<tvxFlaecheMitPunkten> out;
    ASSERT_EQ(tvxFlaechenUtil::booleanOper(tvxFlaecheMitPunkten(areaRect(0, 0, 4, 5, 2600)),
                                           tvxFlaecheMitPunkten(areaRect(4, 0, 8, 5, 0)),
                                           tvxFlaechenUtil::kUnion, out),
              1);
    Loop points;
    out[0].getKonturPoints(points, false);
    ASSERT_EQ(points.size(), 4u); // the corners on the shared edge are gone
    for (const Point3d& p : points)
        EXPECT_DOUBLE_EQ(p.z, 2600.0);
}

TEST(tvxFlaecheMitPunkten, PointInsideOnEdgesInHolesAndOffTheHeight)
{
    const tvxFlaecheMitPunkten l = areaLShape();
    const tvxFlaecheMitPunkten holed = areaSquareWithHole();
    struct PointCase {
        const char* name;
        const tvxFlaecheMitPunkten* area;
        Point3d p;
        bool edgeCounts, ignoreHoles, planOnly, inside;
    };
    const PointCase cases[] = {
        {"in the L", &l, {1, 1, 0}, false, false, true, true},
        {"in the L's notch", &l, {4, 4, 0}, true, false, true, false},
        {"on the outer edge, counted", &l, {6, 1, 0}, true, false, true, true},
        {"on the outer edge, not counted", &l, {6, 1, 0}, false, false, true, false},
        {"on the inner corner's edge", &l, {3, 2, 0}, true, false, true, true},
        {"on a corner", &l, {2, 2, 0}, false, false, true, false},
        {"in the hole", &holed, {5, 5, 0}, true, false, true, false},
        {"in the hole, holes ignored", &holed, {5, 5, 0}, false, true, true, true},
        {"on the hole's edge", &holed, {4, 5, 0}, true, false, true, true},
        {"on the hole's edge, not counted", &holed, {4, 5, 0}, false, false, true, false},
        {"above the area, in plan", &l, {1, 1, 500}, false, false, true, true},
        {"above the area", &l, {1, 1, 500}, false, false, false, false},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.area->isPointInside(c.p, c.edgeCounts, c.ignoreHoles, c.planOnly), c.inside);
    }
}

TEST(tvxFlaecheMitPunkten, AreaAndCentre)
{
    // A room of 4 m by 5 m drawn in millimetres: 20 square metres.
    const tvxFlaecheMitPunkten room(areaRect(2000, 3000, 6000, 8000, 100));
    EXPECT_DOUBLE_EQ(room.getArea(true) / 1e6, 20.0);
    const Point3d c = room.getCenterPoint(true);
    EXPECT_NEAR(c.x, 4000.0, 1e-6);
    EXPECT_NEAR(c.y, 5500.0, 1e-6);
    EXPECT_DOUBLE_EQ(c.z, 100.0);

    // The L's centre of gravity: (12 * (3, 1) + 8 * (1, 4)) / 20, in its notch corner region.
    const tvxFlaecheMitPunkten l = areaLShape();
    EXPECT_NEAR(l.getCenterPoint(true).x, 2.2, 1e-9);
    EXPECT_NEAR(l.getCenterPoint(true).y, 2.2, 1e-9);
    // It lies outside the L; the point for a label lies inside.
    EXPECT_FALSE(l.isPointInside(l.getCenterPoint(true), true, false, true));
    Point3d inside;
    ASSERT_TRUE(l.getPointInFlaeche(inside));
    EXPECT_TRUE(l.isPointInside(inside, false, false, true));

    // A hole off the middle moves the net centre away from it: (100 * 5 - 4 * 2) / 96.
    tvxFlaecheMitPunkten holed(areaRect(0, 0, 10, 10));
    holed.addLoch(areaRect(1, 1, 3, 3));
    EXPECT_DOUBLE_EQ(holed.getArea(false), 100.0);
    EXPECT_DOUBLE_EQ(holed.getArea(true), 96.0);
    EXPECT_NEAR(holed.getCenterPoint(true).x, 492.0 / 96.0, 1e-9);
    EXPECT_NEAR(holed.getCenterPoint(false).x, 5.0, 1e-9);
    // Clockwise input measures the same.
    Loop clockwise = areaRect(0, 0, 4, 5);
    std::reverse(clockwise.begin(), clockwise.end());
    EXPECT_DOUBLE_EQ(tvxFlaecheMitPunkten(clockwise).getArea(true), 20.0);
}

TEST(tvxFlaecheMitPunkten, Validity)
{
    tvxFlaecheMitPunkten holeOutside(areaRect(0, 0, 4, 4));
    holeOutside.addLoch(areaRect(5, 5, 6, 6));
    const std::pair<const char*, tvxFlaecheMitPunkten> cases[] = {
        {"bow tie", tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}})},
        {"two points", tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {4, 0, 0}})},
        {"in a line", tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}})},
        {"hole outside", holeOutside},
        {"nothing", tvxFlaecheMitPunkten()},
    };
    for (const auto& [name, area] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(area.isValid());
    }
    EXPECT_TRUE(areaLShape().isValid());
    EXPECT_TRUE(areaSquareWithHole().isValid());
}

// A room whose corner was typed 1e20 out lies beyond the 64-bit integers the exact intersection
// tests scale coordinates to: it is no valid area and takes part in no boolean, and the tests on
// it answer instead of throwing out of the command that asked.
TEST(tvxFlaecheMitPunkten, AnAreaBeyondTheExactArithmeticIsRefusedNotThrown)
{
    const tvxFlaecheMitPunkten near(areaRect(0, 0, 8000, 6000));
    for (const double far : {1e20, -1e20, 1e300}) {
        SCOPED_TRACE(far);
        const tvxFlaecheMitPunkten room(
            Loop{{0, 0, 0}, {8000, 0, 0}, {far, 4000, 0}, {8000, 6000, 0}, {0, 6000, 0}});
        EXPECT_FALSE(room.isValid());
        std::vector<tvxFlaecheMitPunkten> pieces;
        EXPECT_EQ(tvxFlaechenUtil::booleanOper(near, room, tvxFlaechenUtil::kUnion, pieces), 0);
        EXPECT_TRUE(pieces.empty());
        tvxFlaecheMitPunkten kept = near;
        EXPECT_FALSE(kept.unite(room, true));
        EXPECT_DOUBLE_EQ(kept.getArea(true), 48e6);
        EXPECT_NO_THROW(room.isPointInside(Point3d(100, 100, 0), true, false, true));
        EXPECT_NO_THROW(room.isAdjacentTo(near, 1.0));
    }
    // Within that range an area as wide as a country is still an area.
    EXPECT_TRUE(tvxFlaecheMitPunkten(areaRect(0, 0, 1e12, 1e12)).isValid());
}

TEST(tvxFlaecheMitPunkten, CleaningDropsRepeatsStraightPointsAndSpikes)
{
    // A repeated point and a point half-way along the bottom edge.
    tvxFlaecheMitPunkten a(
        Loop{{0, 0, 0}, {2, 0, 0}, {2, 0.0001, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    EXPECT_TRUE(a.cleanObsoleteKonturPoints(0.001));
    Loop points;
    a.getKonturPoints(points, false);
    EXPECT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(a.getArea(true), 16.0);
    EXPECT_FALSE(a.cleanObsoleteKonturPoints(0.001));

    // A spike up from the top edge: the points clean leaves it, the edges clean takes it.
    const Loop spiked{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}, {2, 7, 0}, {2, 4, 0}, {0, 4, 0}};
    tvxFlaecheMitPunkten b(spiked);
    EXPECT_FALSE(b.isValid());
    b.cleanObsoleteKonturPoints(0.001);
    b.getKonturPoints(points, false);
    EXPECT_GT(points.size(), 4u);
    tvxFlaecheMitPunkten c(spiked);
    EXPECT_TRUE(c.cleanObsoleteKonturKanten(0.001));
    c.getKonturPoints(points, false);
    EXPECT_EQ(points.size(), 4u);
    EXPECT_TRUE(c.isValid());

    // An outline that collapses to a line leaves no area.
    tvxFlaecheMitPunkten flat(Loop{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {2, 0, 0}});
    flat.cleanObsoleteKonturKanten(0.001);
    EXPECT_EQ(flat.numLoops(), 0);
}

TEST(tvxFlaecheMitPunkten, UniteSubstractAndAdjacency)
{
    tvxFlaecheMitPunkten left(areaRect(0, 0, 4, 5));
    const tvxFlaecheMitPunkten right(areaRect(4, 0, 8, 5));
    const tvxFlaecheMitPunkten far(areaRect(10, 0, 12, 5));
    EXPECT_TRUE(left.isAdjacentTo(right, 0.001));
    EXPECT_FALSE(left.isAdjacentTo(far, 1.0));
    EXPECT_TRUE(left.isAdjacentTo(far, 6.0));

    tvxFlaecheMitPunkten unchanged = left;
    EXPECT_FALSE(unchanged.unite(far, true));
    EXPECT_DOUBLE_EQ(unchanged.getArea(true), 20.0);
    EXPECT_TRUE(left.unite(right, true));
    EXPECT_DOUBLE_EQ(left.getArea(true), 40.0);

    // A ring around a hole united without holes: the hole goes.
    tvxFlaecheMitPunkten ring = areaSquareWithHole();
    EXPECT_TRUE(ring.unite(tvxFlaecheMitPunkten(areaRect(10, 0, 12, 10)), false));
    EXPECT_FALSE(ring.hasLoecher());
    EXPECT_DOUBLE_EQ(ring.getArea(true), 120.0);

    // A wall across a room leaves two parts; the reference point chooses.
    tvxFlaecheMitPunkten room(areaRect(0, 0, 10, 4));
    const tvxFlaecheMitPunkten wall(areaRect(6, -1, 7, 5));
    ASSERT_TRUE(room.substract(wall, Point3d(8, 2, 0)));
    EXPECT_DOUBLE_EQ(room.getArea(true), 12.0);
    tvxFlaecheMitPunkten other(areaRect(0, 0, 10, 4));
    ASSERT_TRUE(other.substract(wall, Point3d(50, 50, 0))); // no piece holds it: the largest
    EXPECT_DOUBLE_EQ(other.getArea(true), 24.0);
    tvxFlaecheMitPunkten covered(areaRect(6.2, 0, 6.8, 4));
    EXPECT_FALSE(covered.substract(wall, Point3d(6.5, 2, 0)));
    EXPECT_DOUBLE_EQ(covered.getArea(true), 2.4);
}

TEST(tvxFlaecheMitPunkten, ClosestEdgeAndAccessorsOutOfRange)
{
    const tvxFlaecheMitPunkten l = areaLShape();
    double distance = 0.0;
    EXPECT_EQ(l.getClosestKonturSegTo(Point3d(3, 2.5, 0), &distance), 2); // (6,2) -> (2,2)
    EXPECT_DOUBLE_EQ(distance, 0.5);
    EXPECT_EQ(tvxFlaecheMitPunkten().getClosestKonturSegTo(Point3d()), -1);
    EXPECT_EQ(l.getKonturPoint(0, 6).x, 0.0);
    EXPECT_EQ(l.getKonturPoint(3, 0).x, 0.0);
    Loop closed;
    l.getKonturPoints(closed, true);
    ASSERT_EQ(closed.size(), 7u);
    EXPECT_TRUE(closed.front().isEqualTo(closed.back()));
    // A closing point given with the outline is not kept twice.
    EXPECT_EQ(tvxFlaecheMitPunkten(closed).loops()[0].size(), 6u);
}

} // namespace
