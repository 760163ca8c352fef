// The geometry operations of the room capture's marker stages: openings along a contour segment,
// wall descriptions, area unions, splits, projections and cuts, surface tests and the
// bookkeeping of wall pairs.
#include "housedesk/rooms/CaptureGeometry.h"
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/RoomSearchOptions.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/host/db/Database.h"

#include "tests/housedesk/HousedeskTestDrawing.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace housedesk::rooms {
namespace {

using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;
using Loop = tvxFlaecheMitPunkten::Loop;

// The corners run counter-clockwise seen from above as long as x0 < x1 and y0 < y1, which each
// caller here keeps, so the area is simply (x1 - x0) * (y1 - y0).
tvxFlaecheMitPunkten captureRect(double x0, double y0, double x1, double y1, double z = 0.0)
{
    return tvxFlaecheMitPunkten(Loop{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
}

// The outline's points as a set, for comparing pieces whatever their first point and turn.
std::vector<Point3d> captureSortedPoints(const tvxFlaecheMitPunkten& area)
{
    Loop pts;
    area.getKonturPoints(pts, false, 0);
    // Rounding to thousandths has to come before the sort. With x values of 4000 and 4000.0000001
    // on one edge, the noise would decide the order instead of y, and equal outlines would compare
    // unequal.
    for (Point3d& p : pts)
        p = Point3d(std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000,
                    std::round(p.z * 1000) / 1000);
    // Lexicographic by x, y, z. Duplicates stay in the list, so an outline with a leftover point
    // on a straight edge still differs from a plain rectangle.
    std::sort(pts.begin(), pts.end(), [](const Point3d& a, const Point3d& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    return pts;
}

// Needed by the tests that append walls, styles and openings to a drawing; the purely geometric
// ones further down use plain TEST and run without a host.
class HousedeskCaptureGeometry : public PrivateHostFixture {
protected:
    HousedeskCaptureGeometry() : PrivateHostFixture("housedesk_capture_geometry") {}
    void TearDown() override
    {
        // The width settings are shared state that outlives a test. Putting the defaults back
        // keeps the mode and width list set for the wall descriptions from reaching whichever test
        // runs next.
        widthSettings() = tWidthSettings();
        PrivateHostFixture::TearDown();
    }

    // The checks are EXPECT because ASSERT returns without a value and would not compile in a
    // function that returns an id. After a failed check the wall is still appended. Leaving out
    // the style gives a wall with a null style id.
    static ObjectId wall(const Point3d& from, const Point3d& to, double width,
                         ObjectId style = ObjectId())
    {
        AecDbWall w;
        EXPECT_TRUE(w.set(from, to, {0, 0, 1}));
        EXPECT_TRUE(w.setInstanceWidth(width));
        EXPECT_TRUE(w.setBaseHeight(2600));
        w.setStyleId(style);
        return w.append();
    }
    template <typename Opening>
    static ObjectId opening(ObjectId wallId, const Point3d& at, double width, double height)
    {
        return housedesk::test::housedeskTestOpening<Opening>(wallId, at, width, height);
    }
};

TEST_F(HousedeskCaptureGeometry, OpeningsOnASegmentAreThoseNearItsStretch)
{
    const ObjectId w = wall({0, 0, 0}, {8000, 0, 0}, 240);
    const ObjectId other = wall({0, 5000, 0}, {8000, 5000, 0}, 240);
    // Door midpoint (2450, 0): 1450 from the start and 1550 from the end of a 3000 segment.
    const ObjectId door = opening<AecDbDoor>(w, {2000, 0, 0}, 900, 2000);
    // Window midpoint (7000, 0): 6000 from the segment's start.
    opening<AecDbWindow>(w, {6500, 0, 900}, 1000, 1200);
    // Lies in the same stretch along X as the door, but in the other wall, so it would be counted
    // only if the wall id were ignored.
    opening<AecDbWindow>(other, {2000, 5000, 900}, 1000, 1200);

    // Runs parallel to the wall's line at y = 120, half the width of 240 away from it, so the
    // openings at y = 0 have to be found across that offset.
    const LineSeg3d segment({1000, 120, 0}, {4000, 120, 0});
    // Starts with a stale null id: the search must replace the list's contents, not append to
    // them, and its return value matches the new size.
    std::vector<ObjectId> ids{ObjectId()};
    EXPECT_EQ(getOpeningsOnSegment(w, segment, ids), 1);
    EXPECT_EQ(ids, std::vector<ObjectId>{door});
    // A null wall id gives 0 and also empties the list, so the door found before does not linger.
    EXPECT_EQ(getOpeningsOnSegment(ObjectId(), segment, ids), 0);
    EXPECT_TRUE(ids.empty());

    CRoomAnalysis context;
    context.walls.items.push_back({});
    context.walls[0].kind = 0;
    context.walls[0].id = w;
    building::CContour contour;
    building::tKonturSegment s;
    s.edge = LineSeg3d({5000, 120, 0}, {5600, 120, 0});
    // The key is the index into context.walls, here the only entry, and leads from a contour
    // segment to the wall whose openings are searched.
    s.key = 0;
    contour.segments().push_back(s);
    // 600 long, the window's midpoint 2000 and 1400 away: none.
    EXPECT_FALSE(context.segmentsHaveOpenings(contour));
    // Only the edge changes. The key still names the same wall, so the result turns on the door
    // lying within this longer stretch.
    contour.segments()[0].edge = segment;
    EXPECT_TRUE(context.segmentsHaveOpenings(contour));
    // The edge stays on the door from here on, so a false result can come only from the key. Keys
    // outside the list must be rejected before they are used as an index.
    contour.segments()[0].key = -1;
    EXPECT_FALSE(context.segmentsHaveOpenings(contour)) << "a segment without wall element";
    contour.segments()[0].key = 3;
    EXPECT_FALSE(context.segmentsHaveOpenings(contour)) << "a key beyond the wall list";
}

TEST_F(HousedeskCaptureGeometry, WallDescriptionNamesStyleSideAndRoundedThickness)
{
    AecDbWallStyle style;
    style.setName("Standard");
    const ObjectId styleId = style.save(host::db::workingDatabase());
    // Stops here on a null id, because a wall without a style gets the short description and each
    // comparison below would then fail for the wrong reason.
    ASSERT_FALSE(styleId.isNull());
    widthSettings().mode = 0;
    // The thickness shown is taken from this list and not from the element: 250 lies 10 from 240
    // and 50 from 300 and is described as 240.
    widthSettings().wallWidths = {115, 175, 240, 300, 360};

    CRoomAnalysis context;
    tKantenPaar element;
    element.kind = 0;
    element.id = wall({0, 0, 0}, {4000, 0, 0}, 240, styleId);
    element.width = 240;
    element.exterior = 1;
    EXPECT_EQ(context.describeWallElement(element), CString("Standard, AW (d=240)"));
    element.exterior = 0;
    element.width = 250;
    EXPECT_EQ(context.describeWallElement(element), CString("Standard, IW (d=240)"));
    // Drawing units of 10 per millimetre: the thickness is rounded in millimetres.
    context.drawingUnit = 10.0;
    // 2480 / 10 = 248 mm, which becomes 240 from the list and is written back in drawing units as
    // 2400. Compared without the conversion, 2480 would lie far beyond the list's largest entry,
    // 360.
    element.width = 2480;
    EXPECT_EQ(context.describeWallElement(element), CString("Standard, IW (d=2400)"));

    // Width and side are still set on the element, so the missing suffix comes from the missing
    // style alone. The fallback text equals the name of the style above; only the suffix tells the
    // two cases apart.
    element.id = wall({0, 1000, 0}, {4000, 1000, 0}, 240);
    EXPECT_EQ(context.describeWallElement(element), CString("Standard")) << "no style";
    element.id = ObjectId();
    EXPECT_EQ(context.describeWallElement(element), CString("Standard")) << "no wall";
    element.kind = 2;
    EXPECT_EQ(context.describeWallElement(element), CString("Standard"));
}

TEST(HousedeskCaptureAreas, UnitingRoomsKeepsAHoleOfARoomSizeOnly)
{
    CRoomAnalysis context;
    tvxFlaecheMitPunkten a = captureRect(0, 0, 4000, 3000);
    tvxFlaecheMitPunkten b = captureRect(4000, 0, 8000, 3000);
    // The union replaces the first area. The rooms share the edge x = 4000, and the comparison
    // with a four-point rectangle also requires that the seam's points (4000, 0) and (4000, 3000)
    // are gone.
    ASSERT_TRUE(context.uniteAreas(a, b));
    EXPECT_EQ(a.numLoops(), 1);
    EXPECT_EQ(captureSortedPoints(a), captureSortedPoints(captureRect(0, 0, 8000, 3000)));

    tvxFlaecheMitPunkten far = captureRect(20000, 0, 21000, 1000);
    // A gap of 12000 separates the two areas. The failed union must leave the first one exactly as
    // it was, down to the order of its points, hence the copy.
    const tvxFlaecheMitPunkten before = a;
    EXPECT_FALSE(context.uniteAreas(a, far));
    EXPECT_EQ(a.loops(), before.loops());

    // A U of rooms closed by a bar leaves a courtyard of h x 3000 between them.
    const auto courtyard = [&](double h) {
        // The U opens at y = 4000 between x = 1000 and x = 1000 + h, where the bar lies against
        // it. U and bar together cover 20e6 - h * 3000.
        tvxFlaecheMitPunkten u(Loop{{0, 0, 0},
                                    {4000, 0, 0},
                                    {4000, 4000, 0},
                                    {1000 + h, 4000, 0},
                                    {1000 + h, 1000, 0},
                                    {1000, 1000, 0},
                                    {1000, 4000, 0},
                                    {0, 4000, 0}});
        tvxFlaecheMitPunkten bar = captureRect(0, 4000, 4000, 5000);
        EXPECT_TRUE(context.uniteAreas(u, bar)) << h;
        return u;
    };
    // The gap of 200 * 3000 = 0.6e6 is filled: one loop remains and the area is the full 4000 *
    // 5000 = 20e6.
    const tvxFlaecheMitPunkten small = courtyard(200); // 0.6 m²
    EXPECT_EQ(small.numLoops(), 1);
    EXPECT_DOUBLE_EQ(small.getArea(true), 20e6);
    // 700 * 3000 = 2.1e6 is kept as a second loop and taken off the area. The limit for keeping a
    // hole therefore lies between these two sizes.
    const tvxFlaecheMitPunkten large = courtyard(700); // 2.1 m²
    ASSERT_EQ(large.numLoops(), 2);
    EXPECT_DOUBLE_EQ(large.getArea(true), 20e6 - 2.1e6);
}

TEST(HousedeskCaptureAreas, SplitByBandCutsAcrossTheWayToTheOtherCentre)
{
    const tvxFlaecheMitPunkten a = captureRect(0, 0, 6000, 3000);
    // B's centre (4000, 1500) lies along X from A's: the band runs along X through it.
    const tvxFlaecheMitPunkten b = captureRect(3880, 1000, 4120, 2000);
    std::vector<tvxFlaecheMitPunkten> pieces;
    ASSERT_TRUE(splitAreaByBand(a, b, pieces, 240));
    ASSERT_EQ(pieces.size(), 2u);
    // The order in which the pieces come back is not part of the contract, so both lists are
    // sorted by their first point before they are compared.
    std::vector<std::vector<Point3d>> got{captureSortedPoints(pieces[0]),
                                          captureSortedPoints(pieces[1])};
    const auto byFirstPoint = [](const std::vector<Point3d>& a, const std::vector<Point3d>& b) {
        return std::tie(a.front().y, a.front().x) < std::tie(b.front().y, b.front().x);
    };
    std::sort(got.begin(), got.end(), byFirstPoint);
    std::vector<std::vector<Point3d>> want{
        captureSortedPoints(captureRect(0, 0, 6000, 1500)),
        // The far edge of the band is moved back onto its near edge: the pieces meet again.
        captureSortedPoints(captureRect(0, 1500, 6000, 3000))};
    std::sort(want.begin(), want.end(), byFirstPoint);
    EXPECT_EQ(got, want);

    // B's centre farther along Y: the band runs along Y.
    ASSERT_TRUE(splitAreaByBand(a, captureRect(1900, 2500, 2100, 2900), pieces, 100));
    ASSERT_EQ(pieces.size(), 2u);
    // The pieces add up to the whole 6000 * 3000. A band left open would take 100 * 3000 = 0.3e6
    // away.
    EXPECT_DOUBLE_EQ(pieces[0].getArea(false) + pieces[1].getArea(false), 18e6);

    EXPECT_FALSE(splitAreaByBand(a, captureRect(0, 9000, 100, 9100), pieces, 240))
        << "a band outside A";
    EXPECT_FALSE(splitAreaByBand(
        a, tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}), pieces, 240))
        << "B with three points";
}

TEST(HousedeskCaptureAreas, ProjectionOntoAnotherPlaneAndCutOfTheHigherArea)
{
    const tvxFlaecheMitPunkten floor = captureRect(0, 0, 4000, 3000, 0);
    const tvxFlaecheMitPunkten ceiling = captureRect(2000, 1000, 6000, 5000, 2600);
    tvxFlaecheMitPunkten c;
    // The result lies in the plane of the second area, at z = 2600, and covers the common plan
    // range x 2000 to 4000, y 1000 to 3000.
    ASSERT_TRUE(projectAndIntersect(floor, ceiling, c));
    EXPECT_EQ(captureSortedPoints(c),
              captureSortedPoints(captureRect(2000, 1000, 4000, 3000, 2600)));

    // On failure the output is still written: it holds the whole floor moved to z = 2600, not an
    // intersection. Callers have to look at the return value before using it.
    EXPECT_FALSE(projectAndIntersect(floor, captureRect(9000, 0, 9500, 500, 2600), c));
    EXPECT_EQ(captureSortedPoints(c), captureSortedPoints(captureRect(0, 0, 4000, 3000, 2600)))
        << "the projected points stay";

    // A sloped ceiling rising from 2000 to 3000 over a level one at 2500 (the two extents
    // overlap): the sloped one loses the part above the level one.
    tvxFlaecheMitPunkten level = captureRect(0, 0, 4000, 3000, 2500);
    tvxFlaecheMitPunkten sloped(
        Loop{{2000, 0, 2000}, {6000, 0, 3000}, {6000, 3000, 3000}, {2000, 3000, 2000}});
    cutOverlapFromHigher(level, sloped);
    // In plan the two share x 2000 to 4000. That strip is taken from the sloped area, which now
    // begins where the level one ends.
    EXPECT_DOUBLE_EQ(sloped.extents().minPoint().x, 4000);
    EXPECT_DOUBLE_EQ(sloped.extents().maxPoint().x, 6000);
    EXPECT_DOUBLE_EQ(level.getArea(false), 12e6) << "the lower one stays";

    // Extents apart: nothing changes.
    tvxFlaecheMitPunkten apart = captureRect(0, 0, 1000, 1000, 5000);
    tvxFlaecheMitPunkten other = captureRect(0, 0, 1000, 1000, 0);
    cutOverlapFromHigher(apart, other);
    EXPECT_DOUBLE_EQ(apart.getArea(false), 1e6);
    EXPECT_DOUBLE_EQ(other.getArea(false), 1e6);
}

TEST(HousedeskCaptureAreas, SurfaceTests)
{
    tFlaecheInfo ceiling;
    ceiling.outline = captureRect(0, 0, 4000, 3000, 2600);
    tFlaecheInfo floor;
    floor.outline = captureRect(0, 0, 4000, 3000, 0);
    EXPECT_TRUE(ceiling.isAbove(floor, 1.0));
    EXPECT_FALSE(floor.isAbove(ceiling, 1.0));
    tFlaecheInfo beside;
    // Lower than the ceiling but away from it in plan, so height alone does not make one surface
    // lie above another.
    beside.outline = captureRect(20000, 15000, 24000, 18000, 0);
    EXPECT_FALSE(ceiling.isAbove(beside, 1.0));

    EXPECT_TRUE(projectsOntoSurface({2000, 1500, 0}, ceiling, 1.0));
    EXPECT_TRUE(projectsOntoSurface({4000, 1500, 0}, ceiling, 1.0)) << "on an edge";
    EXPECT_FALSE(projectsOntoSurface({4100, 1500, 0}, ceiling, 1.0));
    tFlaecheInfo wall;
    wall.outline =
        tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2600}, {0, 0, 2600}});
    // The point even lies on the wall's lower edge. A vertical plane is refused all the same,
    // since a vertical projection has no single hit on it.
    EXPECT_FALSE(projectsOntoSurface({2000, 0, 0}, wall, 1.0)) << "a vertical plane";
    // Unlike the projection test, the point is given at the outline's own height of 2600. The
    // second point is 10 off the edge, well beyond the tolerance of 1.
    EXPECT_TRUE(isOnEdge(ceiling.outline, {2000, 0, 2600}, 1.0));
    EXPECT_FALSE(isOnEdge(ceiling.outline, {2000, 10, 2600}, 1.0));

    EXPECT_TRUE(ceiling.isOpeningKind() == false);
    ceiling.kind = 5;
    EXPECT_TRUE(ceiling.isOpeningKind());
    ceiling.kind = 1;
    EXPECT_TRUE(ceiling.isOpeningKind());

    const tvxFlaecheMitPunkten a = captureRect(0, 0, 1000, 1000);
    const tvxFlaecheMitPunkten b = captureRect(2000, 0, 3000, 1000);
    EXPECT_FALSE(extentsOverlapShifted(a, b, Vector3d(0, 0, 0)));
    // The shift applies to the second area: b moves to x 500 to 1500 and meets a. Shifting a
    // instead would put it at -1500 to -500, farther from b.
    EXPECT_TRUE(extentsOverlapShifted(a, b, Vector3d(-1500, 0, 0)));
    EXPECT_FALSE(extentsOverlapShifted(a, tvxFlaecheMitPunkten(), Vector3d(-1500, 0, 0)));
    // A floor and the room one storey below it overlap in plan.
    EXPECT_TRUE(extentsOverlapShifted(captureRect(0, 0, 1000, 1000, 3000), a, Vector3d(0, 0, 0)));
}

TEST(HousedeskCaptureAreas, TopCornersAndSegmentsProjectedOntoALine)
{
    // Each row gives an outline and the indices expected for its two top corners, which depend on
    // where the outline starts. For three points the answer is still 2 and 3, so a caller must
    // know that there are four points before using both as indices.
    const struct {
        const char* what;
        std::vector<Point3d> points;
        int i, j;
    } rows[] = {
        {"upright rectangle", {{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2600}, {0, 0, 2600}}, 2, 3},
        {"three points", {{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2600}}, 2, 3},
        {"sloped top, point 0 higher",
         {{0, 0, 3000}, {0, 0, 0}, {4000, 0, 0}, {4000, 0, 2000}},
         0,
         3},
        {"sloped top, point 1 higher",
         {{0, 0, 0}, {0, 0, 3000}, {4000, 0, 2000}, {4000, 0, 0}},
         1,
         2},
    };
    for (const auto& row : rows) {
        // Starting from -1, which no row expects, makes an index that was never written show up as
        // a failure.
        int i = -1, j = -1;
        topCornerIndices(row.points, i, j, 1.0);
        EXPECT_EQ(i, row.i) << row.what;
        EXPECT_EQ(j, row.j) << row.what;
    }

    const LineSeg3d line({0, 0, 0}, {10000, 0, 0});
    // The segment runs against the line, from x = 3000 to 1000, yet the result runs from 1000 to
    // 3000: its ends follow the line's direction.
    const LineSeg3d r = projectSegmentOnLine(line, LineSeg3d({3000, 500, 0}, {1000, 200, 0}));
    EXPECT_EQ(r.startPoint(), Point3d(1000, 0, 0));
    EXPECT_EQ(r.endPoint(), Point3d(3000, 0, 0));
    EXPECT_EQ(midPoint({0, 0, 0}, {10, 20, 30}), Point3d(5, 10, 15));
}

TEST(HousedeskCaptureAreas, ValueCountsAndPairValues)
{
    std::vector<double> values;
    // values and counts run in parallel by index. 240.4 and 239.8 lie within 0.5 of 240.0 and
    // raise its count to 3; the first value seen stays as it is and is not averaged.
    std::vector<int> counts;
    for (double v : {240.0, 240.4, 365.0, 239.8, 500.0, 365.2})
        countValue(v, values, counts, 0.5);
    EXPECT_EQ(values, (std::vector<double>{240.0, 365.0, 500.0}));
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 1}));
    EXPECT_DOUBLE_EQ(areaOfOutline(captureRect(0, 0, 2000, 1000)), 2e6);

    tPairMap map;
    EXPECT_EQ(getPairValue(map, 3, 5), -1);
    raisePairValue(map, 3, 5, 2);
    // The pair is the same in either order, and a value can only go up: raising it to 1 leaves the
    // 2 in place. A pair never entered reads as -1.
    raisePairValue(map, 5, 3, 1);
    EXPECT_EQ(getPairValue(map, 3, 5), 2);
    EXPECT_EQ(getPairValue(map, 5, 3), 2);

    // With 65536 walls and more, no two pairs share a key.
    EXPECT_NE(pairKey(1, 0), pairKey(0, 65536));
    // A key built as first * 65536 + second would give 131075 for both: 2 * 65536 + 3 and 1 *
    // 65536 + 65539.
    EXPECT_NE(pairKey(2, 3), pairKey(1, 65539));
    raisePairValue(map, 1, 0, 7);
    EXPECT_EQ(getPairValue(map, 0, 65536), -1);
    raisePairValue(map, 70000, 70001, 4);
    EXPECT_EQ(getPairValue(map, 70001, 70000), 4);
    EXPECT_EQ(getPairValue(map, 70000, 70002), -1);
}

TEST(HousedeskCaptureAreas, SortByDistanceKeepsTheOrderOfEqualDistances)
{
    // The distances are 5, 3, 5, 3, 5, 1. Points at equal distance must keep their input order,
    // (3, 0) before (0, -3) for instance, which needs a stable sort; std::sort does not promise
    // it.
    std::vector<Point3d> points{{0, 5, 0}, {3, 0, 0}, {5, 0, 0}, {0, -3, 0}, {-5, 0, 0}, {1, 0, 0}};
    sortByDistance(points, {0, 0, 0});
    EXPECT_EQ(points, (std::vector<Point3d>{
                          {1, 0, 0}, {3, 0, 0}, {0, -3, 0}, {0, 5, 0}, {5, 0, 0}, {-5, 0, 0}}));
}

} // namespace
} // namespace housedesk::rooms
