// The pre-wall's geometry: corner points, vertices and face planes of the five forms from their
// measures and back, rounding, ceiling flags, plan transforms and the geometric queries.
#include "tests/TestAngles.h"
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/LayerTableRecord.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Drives CVorwand through its two ways into computeGeometry: true builds the vertex net, face
// planes and slopes from the measures, false reads the measures back out of a finished net. Most
// tests fill a wall with setMeasures, override a field or two, then compute and compare with
// points worked out by hand. Inputs such as roomHeight or a turned frame must be in place before
// that call, because flags, planes and plan frame are results of it. The queries that follow then
// ask the computed wall about sides and heights. The tolerance is in drawing units for points and
// in radians for angles.
constexpr double kTol = 1e-6;

// Compares the axes one by one, so that a failure names the coordinate that is off rather than
// just reporting two unequal points.
void expectWallPoint(const Point3d& actual, const Point3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

void expectVector(const Vector3d& actual, const Vector3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

// The measures of one wall; the wall stands on world (1000, 500, 0) and runs along world Y with
// the room towards world +X, so local (x, y, z) is world (1000 + x, 500 + y, z).
struct Measures {
    // The rows fill these members by position, twelve values in the order declared. In {0, 2000,
    // 200, 1200, 1500, 0, 0, 0, 0, 0, 0, 50} the 1500 is h2 and the closing 50 is endExt;
    // inserting a member in between would shift the numbers of the rows without a compile error.
    int type = 0;
    double length = 0, depth = 0, h1 = 0, h2 = 0, h3 = 0, h4 = 0, k1 = 0, k2 = 0;
    // crossSlope is in radians, hence the kDeg factors in the rows; the two extensions are lengths
    // along the wall by which the front corner is shifted against the back corner.
    double crossSlope = 0, startExt = 0, endExt = 0;
};

// Writes inputs only and computes nothing. The end point, room height and wall kind are left as
// they were, so a test that needs others sets them itself, and a changed start point or axis has
// to be assigned after this call or it is overwritten.
void setMeasures(CVorwand& wall, const Measures& m)
{
    wall.wallType = m.type;
    wall.startPoint = Point3d(1000.0, 500.0, 0.0);
    wall.xAxis = Vector3d(1.0, 0.0, 0.0);
    wall.yAxis = Vector3d(0.0, 1.0, 0.0);
    wall.zAxis = Vector3d(0.0, 0.0, 1.0);
    wall.length = m.length;
    wall.depth = m.depth;
    wall.height1 = m.h1;
    wall.height2 = m.h2;
    wall.height3 = m.h3;
    wall.height4 = m.h4;
    wall.kink1Position = m.k1;
    wall.kink2Position = m.k2;
    wall.crossSlope = m.crossSlope;
    wall.startExtension = m.startExt;
    wall.endExtension = m.endExt;
}

// Adding the start point is enough because the local axes coincide with the world's; it does not
// hold for the tests that turn the wall.
Point3d world(const Point3d& local)
{
    return Point3d(1000.0 + local.x, 500.0 + local.y, local.z);
}

class PreWallGeometry : public WallTestDrawing {
protected:
    PreWallGeometry() : WallTestDrawing("bathsuite_prewall_geometry") {}
};

TEST_F(PreWallGeometry, NewWallIsUnplacedPartitionOfTypeZero)
{
    CVorwand wall;
    // DBL_MAX in the points marks a wall that has not been placed yet.
    EXPECT_EQ(wall.startPoint.x, DBL_MAX);
    EXPECT_EQ(wall.endPoint.z, DBL_MAX);
    EXPECT_EQ(wall.wallType, 0);
    EXPECT_EQ(wall.wallKind, InstWall::TRENNWAND);
    // With flags of 0 or 1, a sum of 3 means that all three start out set.
    EXPECT_EQ(wall.topBounded[0] + wall.topBounded[1] + wall.topBounded[2], 3);
    EXPECT_EQ(wall.startCompare[2], -2);
    // Nothing placed, nothing to compute.
    EXPECT_EQ(wall.computeGeometry(true), 0);
    // Reading back is refused as well, since the net of a new wall holds no vertices.
    EXPECT_EQ(wall.computeGeometry(false), 0);
}

// A 4000 x 200 wall 1000 high at both ends with kinks at 1000 and 3000 of the height given.
std::vector<Point3d> twoKinkPoints(double kinkHeight)
{
    // Shows the vertex order: back (x = 0) and front (x = depth) alternate, 1 to 4 are the floor
    // at start and end, 5 to 8 the top above them, 9 to 12 the two kinks. Type 3 departs from this
    // at 9 and 10, which both lie on the slope's upper edge, one at each end.
    return {{0, 0, 0},
            {200, 0, 0},
            {0, 4000, 0},
            {200, 4000, 0},
            {0, 0, 1000},
            {200, 0, 1000},
            {0, 4000, 1000},
            {200, 4000, 1000},
            {0, 1000, kinkHeight},
            {200, 1000, kinkHeight},
            {0, 3000, kinkHeight},
            {200, 3000, kinkHeight}};
}

TEST_F(PreWallGeometry, CornerPointsOfTheFiveForms)
{
    // The type 3 wall is 300 deep: its top climbs at 60 degrees over the first 170 from the back
    // and is level over the remaining 130. The climb is 170 * 1.732 = 294.45, so the front top
    // stands at 2294.45.
    const double rise3 = 170.0 * std::tan(60.0 * kDeg);
    const struct {
        const char* name;
        Measures m;
        std::vector<Point3d> local; // vertices 1.. in local coordinates
        // Expected topBounded. The rows show the rule: a sloping part of the top is flagged
        // whatever the room height, a level part only when it reaches the ceiling. So the type 2
        // middle gives 1 at 2500 and 0 at 2400, and the level strip of type 3, at 2294, gives 0.
        int bounded[3];
    } rows[] = {
        {"type 0, rising top, mitred end",
         {0, 2000, 200, 1200, 1500, 0, 0, 0, 0, 0, 0, 50},
         {{0, 0, 0},
          {200, 0, 0},
          {0, 2000, 0},
          {200, 2050, 0},
          {0, 0, 1200},
          {200, 0, 1200},
          {0, 2000, 1500},
          {200, 2050, 1500}},
         {1, 1, 1}},
        {"type 0, 45 degree cross slope",
         {0, 1000, 200, 1000, 1000, 0, 0, 0, 0, 45 * kDeg, 0, 0},
         {{0, 0, 0},
          {200, 0, 0},
          {0, 1000, 0},
          {200, 1000, 0},
          {0, 0, 1000},
          {200, 0, 1200},
          {0, 1000, 1000},
          {200, 1000, 1200}},
         {1, 1, 1}},
        {"type 1, kink at 1000",
         {1, 3000, 150, 1000, 1200, 2000, 0, 1000, 0, 0, 0, 0},
         {{0, 0, 0},
          {150, 0, 0},
          {0, 3000, 0},
          {150, 3000, 0},
          {0, 0, 1000},
          {150, 0, 1000},
          {0, 3000, 1200},
          {150, 3000, 1200},
          {0, 1000, 2000},
          {150, 1000, 2000}},
         {1, 1, 1}},
        {"type 2, level middle at the room height",
         {2, 4000, 200, 1000, 1000, 2500, 2500, 1000, 3000, 0, 0, 0},
         twoKinkPoints(2500),
         {1, 1, 1}},
        {"type 2, level middle below the room height",
         {2, 4000, 200, 1000, 1000, 2400, 2400, 1000, 3000, 0, 0, 0},
         twoKinkPoints(2400),
         {1, 0, 1}},
        {"type 3, steep top of 60 degrees",
         {3, 1500, 300, 2000, 2000, 0, 0, 0, 0, 60 * kDeg, 0, 0},
         {{0, 0, 0},
          {300, 0, 0},
          {0, 1500, 0},
          {300, 1500, 0},
          {0, 0, 2000},
          {300, 0, 2000 + rise3},
          {0, 1500, 2000},
          {300, 1500, 2000 + rise3},
          {170, 0, 2000 + rise3},
          {170, 1500, 2000 + rise3}},
         {1, 0, 1}},
        {"type 4, plain box below the room height",
         {4, 1200, 150, 1100, 1100, 0, 0, 0, 0, 0, 0, 0},
         {{0, 0, 0},
          {150, 0, 0},
          {0, 1200, 0},
          {150, 1200, 0},
          {0, 0, 1100},
          {150, 0, 1100},
          {0, 1200, 1100},
          {150, 1200, 1100}},
         {0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        // Has to precede computeGeometry, which compares level tops with it. 2500 is the middle
        // height of the first type 2 row, so that row touches the ceiling.
        wall.roomHeight = 2500.0;
        setMeasures(wall, row.m);
        ASSERT_EQ(wall.computeGeometry(true), 1);
        // An assertion that stops the test, because the loop below indexes row.local by the net's
        // own count and would run past its end if the net had more vertices.
        ASSERT_EQ(wall.net.vertexCount(), static_cast<int>(row.local.size()));
        for (int n = 1; n <= wall.net.vertexCount(); ++n) {
            SCOPED_TRACE(n);
            // Vertices are numbered from 1, the expected list from 0.
            expectWallPoint(wall.net.vertex(n), world(row.local[n - 1]));
            // The same vertex taken back into the wall's frame must give the hand-written local
            // point, which checks the inverse of the placement too.
            expectWallPoint(wall.localPoint(n), row.local[n - 1]);
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(wall.topBounded[k], row.bounded[k]) << k;
        // The front face lies at local X = depth, the back face at X = 0, the floor at Z = 0.
        EXPECT_NEAR(wall.frontPlane.distanceTo(Point3d(row.m.depth, 700.0, 0.0)), 0.0, kTol);
        // The planes are kept in local coordinates: the probe points carry no offset of 1000 and
        // 500.
        EXPECT_TRUE(wall.frontPlane.normal().isParallelTo(Vector3d(1, 0, 0)));
        EXPECT_NEAR(wall.backPlane.distanceTo(Point3d(0.0, 300.0, 900.0)), 0.0, kTol);
        EXPECT_TRUE(wall.floorPlane.normal().isParallelTo(Vector3d(0, 0, 1)));
        // The end point was not set by the test; it results as vertex 3, the back corner at the
        // floor. A mitre therefore leaves it alone: in the first row it is local (0, 2000, 0), not
        // the front's 2050.
        expectWallPoint(wall.endPoint, world(row.local[2]));
        // The direction is the angle of the wall's run in the world plan, a right angle for a run
        // along world Y.
        EXPECT_NEAR(wall.direction, std::numbers::pi / 2.0, kTol);
    }
}

TEST_F(PreWallGeometry, FacePlanesAndSlopesOfEachForm)
{
    {
        SCOPED_TRACE("type 0 with a mitre");
        CVorwand wall;
        setMeasures(wall, {0, 2000, 200, 1200, 1500, 0, 0, 0, 0, 0, 0, 50});
        ASSERT_EQ(wall.computeGeometry(true), 1);
        // Rise over run between the two end heights: 1500 - 1200 = 300 over the length of 2000.
        EXPECT_NEAR(wall.slope1, std::atan2(300.0, 2000.0), kTol);
        // The end angle follows from the extension over the depth, 50 over 200, or about 14
        // degrees.
        EXPECT_NEAR(wall.endAngle, std::atan2(50.0, 200.0), kTol);
        // The end face runs from (0, 2000) to (200, 2050) in plan: normal (-50, 200).
        EXPECT_TRUE(wall.endPlane.normal().isParallelTo(Vector3d(-50, 200, 0).normal()));
        // The top plane through 5, 6 and 7 rises 0.15 per mm along the wall only.
        EXPECT_NEAR(wall.topPlanes[0].distanceTo(Point3d(200, 2000, 1500)), 0.0, kTol);
    }
    {
        SCOPED_TRACE("type 1");
        CVorwand wall;
        setMeasures(wall, {1, 3000, 150, 1000, 1200, 2000, 0, 1000, 0, 0, 0, 0});
        ASSERT_EQ(wall.computeGeometry(true), 1);
        // The first segment climbs from 1000 to the kink's 2000 over 1000 mm, hence 45 degrees.
        EXPECT_NEAR(wall.slope1, 45.0 * kDeg, kTol);
        // Falling segments have a negative slope: from 2000 down to 1200 over the 2000 mm left
        // after the kink, about -21.8 degrees.
        EXPECT_NEAR(wall.slope2, std::atan2(-800.0, 2000.0), kTol);
        EXPECT_NEAR(wall.kink1Position, 1000.0, kTol);
        // The kink plane stands across the wall at y = 1000, so the probe's x and z are free to
        // choose.
        EXPECT_NEAR(wall.kinkPlanes[0].distanceTo(Point3d(75, 1000, 300)), 0.0, kTol);
        // Index 1 is the segment after the kink; the probe is the front top corner at the end,
        // vertex 8.
        EXPECT_NEAR(wall.topPlanes[1].distanceTo(Point3d(150, 3000, 1200)), 0.0, kTol);
        EXPECT_NEAR(wall.crossSlope, 0.0, kTol);
    }
    {
        SCOPED_TRACE("type 3");
        CVorwand wall;
        setMeasures(wall, {3, 1500, 300, 2000, 2000, 0, 0, 0, 0, 60 * kDeg, 0, 0});
        ASSERT_EQ(wall.computeGeometry(true), 1);
        EXPECT_NEAR(wall.topRise, 170.0 * std::tan(60.0 * kDeg), kTol);
        // What is left of the depth beyond the sloping part: 300 - 170.
        EXPECT_NEAR(wall.flatTopDepth, 130.0, kTol);
        EXPECT_NEAR(wall.crossSlope, 60.0 * kDeg, kTol);
        // The flat strip is level at the front top's height.
        EXPECT_TRUE(wall.topPlanes[1].normal().isParallelTo(Vector3d(0, 0, 1)));
        // The probe's x of 250 lies within the level strip, which spans 170 to 300.
        EXPECT_NEAR(wall.topPlanes[1].distanceTo(Point3d(250, 700, 2000 + wall.topRise)), 0.0,
                    kTol);
    }
}

// Builds a wall from its measures, hands the bare net to a second wall and expects the same
// measures from it, so the two directions of computeGeometry must remain inverses of each other.
TEST_F(PreWallGeometry, MeasuresComeBackFromTheVertices)
{
    const Measures rows[] = {
        {0, 2000, 200, 1200, 1500, 0, 0, 0, 0, 0, -30, 50},
        {0, 1000, 200, 1000, 1000, 0, 0, 0, 0, 20 * kDeg, 0, 0},
        {1, 3000, 150, 1000, 1200, 2000, 0, 1000, 0, 0, 0, 0},
        {2, 4000, 200, 1000, 1100, 2400, 2300, 1000, 3000, 0, 0, 0},
        {3, 1500, 300, 2000, 2000, 0, 0, 0, 0, 60 * kDeg, 40, 40},
        {4, 1200, 150, 1100, 1100, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& m : rows) {
        SCOPED_TRACE(m.type);
        CVorwand built;
        built.roomHeight = 2500.0;
        setMeasures(built, m);
        ASSERT_EQ(built.computeGeometry(true), 1);

        CVorwand loaded;
        // The net holds neither the room height nor the form. Without the first the ceiling flags
        // could not match, without the second the vertices could not be assigned to kinks or
        // slopes.
        loaded.roomHeight = 2500.0;
        loaded.wallType = m.type;
        // Start point and axes are deliberately not copied; the axes checked at the end of the
        // loop can come only from the vertices.
        loaded.net = built.net;
        ASSERT_EQ(loaded.computeGeometry(false), 1);
        EXPECT_NEAR(loaded.length, m.length, kTol);
        // The depth is measured square to the wall: 200 in the first row, although its mitred end
        // edge is about 206 long.
        EXPECT_NEAR(loaded.depth, m.depth, kTol);
        EXPECT_NEAR(loaded.height1, m.h1, kTol);
        EXPECT_NEAR(loaded.height2, m.h2, kTol);
        EXPECT_NEAR(loaded.startExtension, m.startExt, kTol);
        EXPECT_NEAR(loaded.endExtension, m.endExt, kTol);
        EXPECT_NEAR(loaded.crossSlope, m.crossSlope, kTol);
        // Height 3 and the first kink have a meaning for the kinked forms alone, height 4 and the
        // second kink for type 2 alone.
        if (m.type == 1 || m.type == 2) {
            EXPECT_NEAR(loaded.height3, m.h3, kTol);
            EXPECT_NEAR(loaded.kink1Position, m.k1, kTol);
        }
        if (m.type == 2) {
            EXPECT_NEAR(loaded.height4, m.h4, kTol);
            EXPECT_NEAR(loaded.kink2Position, m.k2, kTol);
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(loaded.topBounded[k], built.topBounded[k]);
        expectVector(loaded.xAxis, Vector3d(1, 0, 0));
        expectVector(loaded.yAxis, Vector3d(0, 1, 0));
    }
}

TEST_F(PreWallGeometry, RoundingAndCeilingFlagOfALevelTop)
{
    const struct {
        const char* name;
        double length, height, roomHeight;
        double expectedLength;
        int bounded;
    } rows[] = {
        {"half a millimetre rounds up", 1999.5, 1200, 2500, 2000, 0},
        {"just under half rounds down", 1999.4, 1200, 2500, 1999, 0},
        {"more than 1 mm below the ceiling is free", 2000, 1200, 1201.5, 2000, 0},
        {"within 1 mm of the ceiling is bounded", 2000, 1200, 1200.9, 2000, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        wall.roomHeight = row.roomHeight;
        setMeasures(wall, {0, row.length, 200, row.height, row.height, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_EQ(wall.computeGeometry(true), 1);
        // An exact comparison is right here, since the rounded length is a whole number.
        EXPECT_EQ(wall.length, row.expectedLength);
        EXPECT_NEAR(wall.fullLength, row.length, kTol);
        EXPECT_EQ(wall.topBounded[0], row.bounded);
        EXPECT_EQ(wall.topBounded[2], row.bounded);
    }
}

TEST_F(PreWallGeometry, BrokenVerticesAreRefused)
{
    CVorwand wall;
    wall.wallType = 1;
    // A box body has 8 vertices; a one-kink top needs 10.
    wall.net = boxNet(0.0);
    EXPECT_EQ(wall.computeGeometry(false), 0);

    // Front on the back line: no depth.
    CVorwand flat;
    flat.wallType = 0;
    for (int n = 0; n < 8; ++n)
        flat.net.addVertex(Point3d(n % 2 == 0 ? 0.0 : 1000.0, 0.0, n < 4 ? 0.0 : 1000.0));
    EXPECT_EQ(flat.computeGeometry(false), 0);
}

TEST_F(PreWallGeometry, PlanTransformsAndAnUnsetDrawingUnit)
{
    TARVEXVARS* store = vars();
    Point3d out;
    store->set(kDrawingUnitKey, 10.0, kSaveDrawing);
    // With true the point is multiplied by the unit, then turned, then shifted: (1, 2, 3) becomes
    // (10, 20, 30), turned by 90 degrees (-20, 10, 30), and plus (100, 200) gives (80, 210, 30).
    // The origin is not scaled and its z of 300 is not added.
    transformPlanPoint(out, Point3d(100, 200, 300), std::numbers::pi / 2.0, Point3d(1, 2, 3), true);
    expectWallPoint(out, Point3d(80, 210, 30));
    // With false the point is divided by the unit instead: (10, 20, 30) becomes (1, 2, 3), turned
    // (-2, 1, 3), shifted (98, 201, 3).
    transformPlanPoint(out, Point3d(100, 200, 300), std::numbers::pi / 2.0, Point3d(10, 20, 30),
                       false);
    expectWallPoint(out, Point3d(98, 201, 3));

    // A missing or broken unit counts as 1 rather than dividing by the store's maximum.
    for (const double unit : {0.0, -5.0, DBL_MAX}) {
        SCOPED_TRACE(unit);
        store->set(kDrawingUnitKey, unit, kSaveDrawing);
        transformPlanPoint(out, Point3d(0, 0, 0), 0.0, Point3d(7, 8, 9), false);
        expectWallPoint(out, Point3d(7, 8, 9));
    }
    // Back to 1 before the walls below are mapped, as their expected points are given unscaled.
    store->set(kDrawingUnitKey, 1.0, kSaveDrawing);

    // A point in one wall's plan frame lands where the same world point lies in the other's.
    CVorwand a;
    setMeasures(a, {0, 2000, 200, 1000, 1000, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(a.computeGeometry(true), 1);
    CVorwand b;
    setMeasures(b, {0, 2000, 200, 1000, 1000, 0, 0, 0, 0, 0, 0, 0});
    // Start and axes are replaced after setMeasures and before computeGeometry, so that the plan
    // offset belongs to the turned wall.
    b.startPoint = Point3d(0, 0, 0);
    b.yAxis = Vector3d(1, 0, 0);
    b.xAxis = Vector3d(0, -1, 0);
    ASSERT_EQ(b.computeGeometry(true), 1);
    Point3d there;
    mapPlanPoint(a, Point3d(0, 0, 0), b, there);
    Point3d back;
    mapPlanPoint(b, there, a, back);
    // The round trip alone would also pass with a wrong but invertible mapping; the fixed point
    // (-500, 1000) checked below rules that out.
    expectWallPoint(back, Point3d(0, 0, 0));
    // a's plan origin is world (1000, 500); b's plan frame turns the world by a right angle
    // about b's start (the origin): (1000, 500) becomes (-500, 1000).
    Point3d expected;
    transformPlanPoint(expected, b.planOffset, std::numbers::pi / 2.0, Point3d(1000, 500, 0),
                       false);
    expectWallPoint(expected, Point3d(-500, 1000, 0));
    expectWallPoint(there, expected);
}

class PreWallQueries : public WallTestDrawing {
protected:
    PreWallQueries() : WallTestDrawing("bathsuite_prewall_queries") {}
};

// The nearest face decides the direction, and a point midway between front and back counts as the
// front. A pre-wall has no usable back side, so a point behind it gets the front's direction,
// while a partition answers there with the reverse.
TEST_F(PreWallQueries, SideAxesOfTheNearestSide)
{
    // Along world X from the origin, front at world y = -200.
    const struct {
        const char* name;
        InstWall::EWallType kind;
        Point3d point;
        Vector3d direction;
    } rows[] = {
        {"front", InstWall::VORWAND, {1000, -250, 0}, {1, 0, 0}},
        {"middle of a pre-wall", InstWall::VORWAND, {1000, -100, 0}, {1, 0, 0}},
        {"middle of a partition", InstWall::TRENNWAND, {1000, -100, 0}, {1, 0, 0}},
        {"back of a pre-wall answers as the front", InstWall::VORWAND, {1000, 50, 0}, {1, 0, 0}},
        {"back of a partition", InstWall::TRENNWAND, {1000, 50, 0}, {-1, 0, 0}},
        {"start face", InstWall::VORWAND, {-30, -100, 0}, {0, -1, 0}},
        {"end face", InstWall::VORWAND, {2040, -100, 0}, {0, 1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        setMeasures(wall, {0, 2000, 200, 1000, 1000, 0, 0, 0, 0, 0, 0, 0});
        wall.startPoint = Point3d(0, 0, 0);
        wall.yAxis = Vector3d(1, 0, 0);
        wall.xAxis = Vector3d(0, -1, 0);
        // A new wall is a partition, so the kind has to be set for the pre-wall rows.
        wall.wallKind = row.kind;
        ASSERT_EQ(wall.computeGeometry(true), 1);
        Vector3d direction, normal, up;
        ASSERT_TRUE(wall.getSideAxesAt(row.point, direction, normal, up));
        expectVector(direction, row.direction);
        expectVector(up, Vector3d(0, 0, 1));
        // Up crossed with the direction points from the chosen face into the wall. At the front
        // (0, 0, 1) x (1, 0, 0) is (0, 1, 0), from y = -200 towards the back line at y = 0.
        expectVector(normal, Vector3d(0, 0, 1).crossProduct(row.direction));
        double angle = 0.0;
        ASSERT_TRUE(wall.getSideAngle(row.point, angle));
        EXPECT_NEAR(angle, std::atan2(row.direction.y, row.direction.x), kTol);
    }
}

// The size is the full side of the square, so 200 reaches 100 to either side of the point, and 0
// asks for the point itself.
TEST_F(PreWallQueries, HeightAtAPointIsTheLowestTopOverTheSquare)
{
    CVorwand wall;
    setMeasures(wall, {1, 3000, 150, 1000, 1200, 2000, 0, 1000, 0, 0, 0, 0});
    ASSERT_EQ(wall.computeGeometry(true), 1);
    // Local (75, 500): halfway up the first segment.
    EXPECT_NEAR(wall.getHeightAt(world(Point3d(75, 500, 0)), 0.0), 1500.0, kTol);
    // A 200 square over the kink: the first segment at y 900 is lowest (1900); the second
    // segment falls 0.4 per mm, 1960 at y 1100.
    EXPECT_NEAR(wall.getHeightAt(world(Point3d(75, 1000, 0)), 200.0), 1900.0, kTol);
    // 1000 mm past the kink at a fall of 0.4 per mm: 2000 - 400.
    EXPECT_NEAR(wall.getHeightAt(world(Point3d(75, 2000, 0)), 0.0), 1600.0, kTol);
}

// These queries work on the plain fields, so no geometry is computed first.
TEST_F(PreWallQueries, FlatTopInnerDepthStiffenersAndEndFlags)
{
    const struct {
        const char* name;
        int type;
        double h2, crossSlope;
        // Goes into xdataFlags; a 1 there denies a type 4 wall its flat top although its heights
        // are level.
        int flags;
        bool flat;
    } flatRows[] = {
        {"level type 0", 0, 1000, 0, 0, true},
        {"half a degree across", 0, 1000, 0.5 * kDeg, 0, false},
        {"rising type 0", 0, 1100, 0, 0, false},
        {"type 4", 4, 1000, 0, 0, true},
        {"type 4 marked not flat", 4, 1000, 0, 1, false},
        {"type 1", 1, 1000, 0, 0, false},
    };
    for (const auto& row : flatRows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        wall.wallType = row.type;
        wall.height1 = 1000.0;
        wall.height2 = row.h2;
        wall.crossSlope = row.crossSlope;
        wall.xdataFlags = row.flags;
        EXPECT_EQ(wall.hasFlatTop(), row.flat);
    }

    CVorwand wall;
    // Set by hand because the constructor takes the thickness from the drawing's setting.
    wall.claddingThickness = 12.5;
    wall.depth = 150.0;
    wall.wallKind = InstWall::TRENNWAND;
    // A partition is clad on both faces: 150 - 2 * 12.5.
    EXPECT_DOUBLE_EQ(wall.getInnerDepth(), 125.0);
    EXPECT_TRUE(wall.canHaveZwAussteifung(1, 1));
    wall.wallKind = InstWall::VORWAND;
    // A pre-wall is clad on the front only, so one thickness comes off: 150 - 12.5.
    EXPECT_DOUBLE_EQ(wall.getInnerDepth(), 137.5);
    EXPECT_TRUE(wall.canHaveZwAussteifung(0, 1));
    EXPECT_TRUE(wall.canHaveZwAussteifung(1, 0));
    // On a pre-wall either argument alone is accepted, both together are not; the partition above
    // accepts both.
    EXPECT_FALSE(wall.canHaveZwAussteifung(1, 1));
    wall.depth = 92.0;
    // At a depth of 92 the wall is too shallow whatever the arguments.
    EXPECT_FALSE(wall.canHaveZwAussteifung(0, 0));
    wall.wallKind = InstWall::STAENDERWAND;
    EXPECT_DOUBLE_EQ(wall.getInnerDepth(), 0.0);

    wall.topBounded[0] = 1;
    wall.topBounded[1] = 0;
    wall.topBounded[2] = 0;
    EXPECT_EQ(wall.getEndFlag(0), 1);
    EXPECT_EQ(wall.getEndFlag(1), 0);
    EXPECT_EQ(wall.getEndFlag(2), 0);
    EXPECT_EQ(wall.getEndFlag(-1), 0);
}

// A refusal must come before anything is written: the measures are compared exactly, as nothing
// may have touched them.
TEST_F(PreWallQueries, SetHeightLeavesAWallWithoutFlatTopAlone)
{
    CVorwand wall;
    setMeasures(wall, {1, 3000, 150, 1000, 1200, 2000, 0, 1000, 0, 0, 0, 0});
    EXPECT_FALSE(wall.setHeight(1500.0));
    EXPECT_EQ(wall.height1, 1000.0);
    EXPECT_EQ(wall.height3, 2000.0);
}

} // namespace

TEST_F(PreWallQueries, LayerColourAndCladdingThicknessOfTheDrawing)
{
    const host::db::ObjectId layer = tvxLayerUtil::getLayerId("Wandlayer", 3);
    {
        // The block ends the write access before getLayerColor reads the layer.
        host::db::ObjectPtr<host::db::LayerTableRecord> record(layer, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(record.ok());
        record->setTrueColor(0x123456);
    }
    // The index stays 3 beside the true colour; the two are reported separately.
    EXPECT_EQ(getLayerColor("Wandlayer").colorIndex, 3);
    EXPECT_EQ(getLayerColor("Wandlayer").trueColor, 0x123456);
    EXPECT_EQ(getLayerColor("kein Layer").colorIndex, 256) << "unknown: by layer";
    EXPECT_EQ(getLayerColor("kein Layer").trueColor, -1);

    vars()->set("IW_VERKLEIDUNGSDICKE", 18.0, kSaveAnyLevel);
    EXPECT_EQ(getCladdingThickness(), 18.0);
    // Constructed after the setting was written, since the constructor is where the wall picks it
    // up.
    CVorwand wall;
    EXPECT_EQ(wall.claddingThickness, 18.0);
}

TEST_F(PreWallQueries, IndexOfANetPointInANeighbourList)
{
    CNet net;
    CNetPoint* a = net.add(Point3d(0, 0, 0));
    CNetPoint* b = net.add(Point3d(1, 0, 0));
    CNetPoint* c = net.add(Point3d(2, 0, 0));
    CNetPoint* d = net.add(Point3d(3, 0, 0));
    // b is listed twice to show which position wins; d belongs to the net but not to the list.
    const std::vector<CNetPoint*> list{b, c, b};
    EXPECT_EQ(CVorwand::indexOfNetPoint(b, list), 0) << "the first from the front";
    EXPECT_EQ(CVorwand::indexOfNetPoint(c, list), 1);
    EXPECT_EQ(CVorwand::indexOfNetPoint(d, list), -1);
    EXPECT_EQ(CVorwand::indexOfNetPoint(a, {}), -1);
}

TEST_F(PreWallQueries, MaterialPointIsTheAttributeOrTheInsertionPoint)
{
    host::db::ObjectId block;
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("Befestigung"));
    }
    // Places a reference and, unless the tag is null, gives it one attribute at its own position.
    // The reference is added to the drawing first and reopened by its id to receive the attribute.
    auto reference = [&](const Point3d& at, const char* tag, const Point3d& attributeAt) {
        const host::db::ObjectId id =
            *db().appendToModelSpace(std::make_unique<host::db::BlockReference>(at, block));
        if (tag != nullptr) {
            host::db::ObjectPtr<host::db::BlockReference> ref(id, host::db::OpenMode::ForWrite);
            ref->appendAttribute(std::make_unique<host::db::Attribute>(attributeAt, "", tag));
        }
        return id;
    };
    // The attribute's position is taken as it stands, not relative to the insertion point;
    // otherwise the result would be (25, 140, 30).
    const Point3d withPoint =
        getMaterialPoint(reference(Point3d(10, 20, 0), "MATERIAL_POINT", Point3d(15, 120, 30)));
    EXPECT_TRUE(withPoint.isEqualTo(Point3d(15, 120, 30)));
    // An attribute with another tag is passed over and the insertion point answers.
    const Point3d otherTag =
        getMaterialPoint(reference(Point3d(10, 20, 0), "SWP1", Point3d(15, 120, 30)));
    EXPECT_TRUE(otherTag.isEqualTo(Point3d(10, 20, 0)));
    const Point3d none = getMaterialPoint(reference(Point3d(7, 8, 9), nullptr, Point3d()));
    EXPECT_TRUE(none.isEqualTo(Point3d(7, 8, 9)));
}
