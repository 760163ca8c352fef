// Connection line shapes: bevelled corners, U-lines and double U-lines, and the two jigs driven
// by typed points and cursor samples.
#include "plantools/connect/engine/ConnectionShapes.h"
#include "plantools/connect/engine/ConnectionJigs.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/app/StoreHostFixture.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using host::db::LwVertex;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

// Checks the geometry of connection lines, first as pure functions and then through the jigs that
// draw them. The function tests compare computed points and bulges with values worked out by hand.
// The jig tests paste typed answers into the command line, let a drawing function consume them,
// and read the resulting polyline back from the database. They also count the entities in model
// space, so that a cancelled or finished jig leaves nothing extra behind.
const double kBulge = std::sqrt(2.0) - 1.0;

void expectPoints(const std::vector<Point3d>& actual, const std::vector<Point3d>& expected)
{
    // The size is asserted first because the loop indexes actual by the length of expected. A
    // failure leaves only this helper, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6);
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-6);
    }
}

struct V {
    double x;
    double y;
    double bulge;
};

void expectVertices(const std::vector<LwVertex>& actual, const std::vector<V>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].point.x, expected[i].x, 1e-6);
        EXPECT_NEAR(actual[i].point.y, expected[i].y, 1e-6);
        // The bulge tolerance is much tighter than that of the coordinates: a root of 2 cut to
        // 1.4142135 would be off by about 6e-8 and fail.
        EXPECT_NEAR(actual[i].bulge, expected[i].bulge, 1e-12);
    }
}

// M = Q + (P - Q) / 1.4142135 with Q = P + c a1 + c a2.
Point3d bevelMiddle(const Point3d& p, const host::geom::Vector3d& a1,
                    const host::geom::Vector3d& a2, double c)
{
    // q is the centre of the rounding for legs at right angles, and the result lies c from it
    // towards the corner. For p = (200, 0), left, up and c = 50, q is (150, 50) and the middle
    // about (185.36, 14.64). Keep the shortened divisor: with the exact root each coordinate would
    // move by about 1.6e-6, more than expectPoints allows.
    const Point3d q = p + a1 * c + a2 * c;
    return q + (p - q) / 1.4142135;
}

// The shorter leg decides the bevel length c: from 100 units on it is 50, from 20 up to 100 it is
// 0.333 of the leg, and below 20 the corner stays sharp. Each bevelled corner is replaced by three
// points, so three points become five.
TEST(ConnectionShapes, BevelsCornersByLegLengths)
{
    const host::geom::Vector3d left(-1, 0, 0);
    const host::geom::Vector3d up(0, 1, 0);
    struct Case {
        const char* name;
        std::vector<Point3d> points;
        // Scales the limits. With 2.0 a corner needs a leg of 40, so the leg of 39 stays sharp,
        // although unit 1 would bevel it.
        double unit;
        std::vector<Point3d> expected;
    };
    const Case cases[] = {
        {"both legs long: c = 50",
         {{0, 0, 0}, {200, 0, 0}, {200, 200, 0}},
         1.0,
         {{0, 0, 0},
          {150, 0, 0},
          bevelMiddle({200, 0, 0}, left, up, 50),
          {200, 50, 0},
          {200, 200, 0}}},
        {"leg 100 exactly: c = 50",
         {{0, 0, 0}, {100, 0, 0}, {100, 200, 0}},
         1.0,
         {{0, 0, 0},
          {50, 0, 0},
          bevelMiddle({100, 0, 0}, left, up, 50),
          {100, 50, 0},
          {100, 200, 0}}},
        {"leg below 100: c = 0.333 * 60",
         {{0, 0, 0}, {60, 0, 0}, {60, 200, 0}},
         1.0,
         {{0, 0, 0},
          {60 - 19.98, 0, 0},
          bevelMiddle({60, 0, 0}, left, up, 19.98),
          {60, 19.98, 0},
          {60, 200, 0}}},
        {"leg of 20 exactly is bevelled",
         {{0, 0, 0}, {20, 0, 0}, {20, 200, 0}},
         1.0,
         {{0, 0, 0},
          {20 - 6.66, 0, 0},
          bevelMiddle({20, 0, 0}, left, up, 6.66),
          {20, 6.66, 0},
          {20, 200, 0}}},
        {"leg below 20 stays sharp",
         {{0, 0, 0}, {19.9, 0, 0}, {19.9, 200, 0}},
         1.0,
         {{0, 0, 0}, {19.9, 0, 0}, {19.9, 200, 0}}},
        {"unit 2 doubles the thresholds",
         {{0, 0, 0}, {39, 0, 0}, {39, 400, 0}},
         2.0,
         {{0, 0, 0}, {39, 0, 0}, {39, 400, 0}}},
        {"two points stay", {{0, 0, 0}, {10, 0, 0}}, 1.0, {{0, 0, 0}, {10, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The corners are bevelled in place, so each const row is copied first.
        std::vector<Point3d> points = c.points;
        bevelPolylineCorners(points, 1.0 * c.unit);
        expectPoints(points, c.expected);
    }
}

TEST(ConnectionShapes, ReducedBevelLengthStaysForLaterCorners)
{
    // The first corner has a leg of 60: c = 19.98; the second corner's legs are both 200 long
    // and still get 19.98, so that one line carries bevels of one size.
    std::vector<Point3d> points{{0, 0, 0}, {60, 0, 0}, {60, 200, 0}, {260, 200, 0}};
    bevelPolylineCorners(points, 1.0);
    // Start, three points for each of the two corners, and the end make 8. Index 4 is where the
    // second bevel begins and index 6 where it ends.
    ASSERT_EQ(points.size(), 8u);
    EXPECT_NEAR(points[4].y, 200 - 19.98, 1e-9);
    EXPECT_NEAR(points[6].x, 60 + 19.98, 1e-9);
}

TEST(ConnectionShapes, ULineBendsAndBulges)
{
    struct Case {
        const char* name;
        Point3d start;
        Point3d end;
        // The y of the middle leg. From (0, 0) with 100 the line climbs to y = 100, crosses to the
        // x of the end and runs to the end point.
        double middle;
        bool isometric;
        std::vector<V> expected;
    };
    // A rounding of 30 on a 45 degree leg covers this much in x and in y. The isometric bend at
    // (0, 30) therefore ends at (r, 30 + r), and it begins at (0, 0), on top of the start point.
    const double r = 21.213203435596427; // 30 / sqrt(2)
    // In the isometric rows the middle leg rises at 45 degrees and passes the given height
    // halfway. Width 200 and height 300 put its ends at y = 200 and y = 400; width 60 and height
    // 60 put them at 30 and 90.
    const Case cases[] = {
        {"all legs at least 50: six vertices, clockwise bends",
         {0, 0, 0},
         {200, 0, 0},
         100,
         false,
         {{0, 0, 0},
          {0, 50, -kBulge},
          {50, 100, 0},
          {150, 100, -kBulge},
          {200, 50, 0},
          {200, 0, 0}}},
        {"to the left: counter-clockwise bends",
         {0, 0, 0},
         {-200, 0, 0},
         100,
         false,
         {{0, 0, 0},
          {0, 50, kBulge},
          {-50, 100, 0},
          {-150, 100, kBulge},
          {-200, 50, 0},
          {-200, 0, 0}}},
        {"first leg of 5: sharp first bend, five vertices",
         {0, 0, 0},
         {200, -100, 0},
         5,
         false,
         {{0, 0, 0}, {0, 5, 0}, {150, 5, -kBulge}, {200, -45, 0}, {200, -100, 0}}},
        {"short middle leg of 30 rounds with 30",
         {0, 0, 0},
         {30, 0, 0},
         100,
         false,
         {{0, 0, 0}, {0, 70, -kBulge}, {30, 100, 0}, {0, 100, -kBulge}, {30, 70, 0}, {30, 0, 0}}},
        {"isometric with long legs: both bends sharp",
         {0, 0, 0},
         {200, 0, 0},
         300,
         true,
         {{0, 0, 0}, {0, 200, 0}, {200, 400, 0}, {200, 0, 0}}},
        {"isometric with a first leg of 30: that bend is rounded",
         {0, 0, 0},
         {60, 0, 0},
         60,
         true,
         {{0, 0, 0}, {0, 0, -kBulge}, {r, 30 + r, 0}, {60, 90, 0}, {60, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectVertices(uLineVertices(c.start, c.end, c.middle, 1.0, c.isometric), c.expected);
    }
}

TEST(ConnectionShapes, DoubleULineHasTenVertices)
{
    // Four bends with two vertices each, plus start and end, make ten. All legs are at least 100
    // long, so each bend takes 50 off both of its legs.
    expectVertices(doubleULineVertices({0, 0, 0}, {400, -300, 0}, 100, 200, -200, 1.0),
                   {{0, 0, 0},
                    {0, 50, kBulge},
                    {50, 100, 0},
                    {150, 100, kBulge},
                    {200, 50, 0},
                    {200, -150, -kBulge},
                    {250, -200, 0},
                    {350, -200, -kBulge},
                    {400, -250, 0},
                    {400, -300, 0}});
    // A last leg shorter than 50 rounds its bend with its own length; right to left turns the
    // bulges round.
    expectVertices(doubleULineVertices({400, 0, 0}, {0, -230, 0}, 100, 200, -200, 1.0),
                   {{0, 0, 0},
                    {0, 50, -kBulge},
                    {-50, 100, 0},
                    {-150, 100, -kBulge},
                    {-200, 50, 0},
                    {-200, -150, kBulge},
                    {-250, -200, 0},
                    {-370, -200, kBulge},
                    {-400, -230, 0},
                    {-400, -230, 0}});
}

TEST(ConnectionShapes, FirstSegmentOfPoints)
{
    // A single point serves as both ends of the segment, giving one of zero length.
    EXPECT_EQ(firstSegmentOfPoints({{1, 2, 3}}),
              std::make_pair(Point3d(1, 2, 3), Point3d(1, 2, 3)));
    EXPECT_EQ(firstSegmentOfPoints({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}),
              std::make_pair(Point3d(1, 2, 3), Point3d(4, 5, 6)));
}

class ConnectionJigs : public StoreHostFixture {
protected:
    ConnectionJigs() : StoreHostFixture("connection_jigs") {}
    void SetUp() override
    {
        // Without this check a failed base set-up would only return here, and the lines below
        // would still use m_store.
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        ASSERT_NE(m_store->make("ZEICHNUNGSEINHEIT", 1.0, 0), 0);
        ASSERT_NE(m_store->make("KONSTRUKTIONSHOEHE", 1000.0, 0), 0);
        ASSERT_NE(m_store->make("FR3D_ZEICHNUNGSTYP", 0, 0), 0);
    }
    // The tests use 0 for a flat 3D polyline, 1 for a lightweight polyline and 2 for a line that
    // rises to the height of 1000 set above.
    void setDrawingType(int type) { ASSERT_NE(m_store->set("FR3D_ZEICHNUNGSTYP", type, 2), 0); }

    // Runs the body with the typed answers, one per line; a missing answer cancels.
    void run(const std::function<void()>& body, const std::string& input)
    {
        auto& commandLine = host::editor::editor().commandLine();
        // Input left from an earlier run must go before the new answers are pasted, and the last
        // flush drops whatever body did not read. Otherwise a stray line would answer the next
        // prompt.
        commandLine.flush();
        commandLine.paste(input);
        body();
        commandLine.flush();
    }
    std::size_t entityCount() { return modelSpaceEntityCount(*m_db); }
    static std::vector<Point3d> lwPoints(ObjectId id) { return lwPolylinePoints(id); }
};

TEST_F(ConnectionJigs, CancelledPolylineLeavesNothing)
{
    ObjectId out;
    // The input ends after one cursor sample, so the prompt is cancelled. Neither the result id
    // nor anything drawn for the sample may remain.
    run([&] { drawConnectionPolyline(out, {0, 0, 0}, {500, 0, 0}, {}, 1); }, "#drag 10,10\n");
    EXPECT_TRUE(out.isNull());
    EXPECT_EQ(entityCount(), 0u);
}

TEST_F(ConnectionJigs, EnterAtFirstPointGivesStraightLineInPlan)
{
    ObjectId out;
    run([&] { drawConnectionPolyline(out, {0, 0, 0}, {500, 0, 0}, {}, 1); }, "\n");
    ASSERT_FALSE(out.isNull());
    EXPECT_TRUE(ObjectPtr<host::db::Polyline3d>(out));
    expectPoints(polyline3dPoints(out), {{0, 0, 0}, {500, 0, 0}});
    EXPECT_EQ(entityCount(), 1u);
}

TEST_F(ConnectionJigs, EnterAtFirstPointRisesToConstructionHeightIn3d)
{
    setDrawingType(2);
    ObjectId out;
    run([&] { drawConnectionPolyline(out, {0, 0, 0}, {500, 0, 0}, {}, 1); }, "\n");
    ASSERT_FALSE(out.isNull());
    const host::geom::Vector3d down(0, 0, -1);
    const host::geom::Vector3d right(1, 0, 0);
    // The raw path is (0, 0, 0), up to z = 1000, across to x = 500 and down again. Its legs are
    // all at least 100 long, so both upper corners are bevelled with 50, giving 950, 50 and 450.
    expectPoints(polyline3dPoints(out), {{0, 0, 0},
                                         {0, 0, 950},
                                         bevelMiddle({0, 0, 1000}, down, right, 50),
                                         {50, 0, 1000},
                                         {450, 0, 1000},
                                         bevelMiddle({500, 0, 1000}, -right, down, 50),
                                         {500, 0, 950},
                                         {500, 0, 0}});
    EXPECT_EQ(entityCount(), 1u);
}

TEST_F(ConnectionJigs, DraggedVerticesAreKeptAtTheHeight)
{
    ObjectId out;
    run(
        [&] {
            drawConnectionPolyline(out, {0, 0, 0}, {400, 0, 0}, {}, 1);
        },
        "#drag 50,50\n#drag 100,90\n200,200,75\n\n");
    ASSERT_FALSE(out.isNull());
    // The typed z of 75 is dropped: the vertex lies at z = 0 like the start. The two cursor
    // samples add no vertices, and the empty answer ends the line.
    const Point3d corner(200, 200, 0);
    const host::geom::Vector3d back = (Point3d(0, 0, 0) - corner).normal();
    const host::geom::Vector3d on = (Point3d(400, 0, 0) - corner).normal();
    expectPoints(polyline3dPoints(out), {{0, 0, 0},
                                         corner + back * 50,
                                         bevelMiddle(corner, back, on, 50),
                                         corner + on * 50,
                                         {400, 0, 0}});
}

TEST_F(ConnectionJigs, SchemeDrawingGetsALightweightPolyline)
{
    setDrawingType(1);
    ObjectId out;
    run([&] { drawConnectionPolyline(out, {0, 0, 0}, {300, 0, 0}, {}, 1); }, "150,10\n\n");
    ASSERT_TRUE(ObjectPtr<host::db::LwPolyline>(out));
    // Both legs are about 150 long, so the one corner becomes three points between start and end.
    EXPECT_EQ(lwPoints(out).size(), 5u);
    EXPECT_EQ(entityCount(), 1u);
}

TEST_F(ConnectionJigs, ULineFollowsTheDraggedHeight)
{
    ObjectId out;
    // Only the y of the typed point counts: 200 sets the middle leg, and x = 180 appears nowhere
    // in the result. The legs of 100 are rounded with 50.
    run([&] { runULineJig(out, {100, 100, 0}, {300, 100, 0}, {}, 0); }, "#drag 150,130\n180,200\n");
    ASSERT_FALSE(out.isNull());
    expectPoints(
        lwPoints(out),
        {{100, 100, 0}, {100, 150, 0}, {150, 200, 0}, {250, 200, 0}, {300, 150, 0}, {300, 100, 0}});

    ObjectId cancelled;
    run([&] { runULineJig(cancelled, {100, 100, 0}, {300, 100, 0}, {}, 0); }, "#drag 150,130\n");
    EXPECT_TRUE(cancelled.isNull());
    // The one entity is the line from the first run; the cancelled jig adds none.
    EXPECT_EQ(entityCount(), 1u);
}

TEST_F(ConnectionJigs, AddedULinesTakeTheStyleOverride)
{
    ObjectId red;
    setLineColorOverride({}, 1);
    addULine(red, {10, 20, 5}, {210, 20, 5}, 120, {});
    // The override is shared state that reaches addULine without being passed to it, so it must be
    // cleared before the second line is drawn. The assertions come afterwards, so a failing one
    // cannot leave it set for later tests.
    clearLineColorOverride();
    ObjectId plain;
    addULine(plain, {10, 20, 0}, {210, 20, 0}, 120, {});
    ASSERT_FALSE(red.isNull());
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(ObjectPtr<host::db::Entity>(red)->colorIndex(), 1);
    EXPECT_EQ(ObjectPtr<host::db::Entity>(plain)->colorIndex(), host::db::kColorByLayer);
    // The 120 is an absolute y, not a height above the start at y = 20. The legs are thus 100 long
    // and the bends begin at y = 70; the start's z of 5 is kept.
    expectPoints(
        lwPoints(red),
        {{10, 20, 5}, {10, 70, 5}, {60, 120, 5}, {160, 120, 5}, {210, 70, 5}, {210, 20, 5}});

    ObjectId doubleU;
    drawDoubleULine(doubleU, {0, 0, 0}, {400, -300, 0}, 100, 200, -200, {});
    EXPECT_EQ(lwPoints(doubleU).size(), 10u);
}

} // namespace
