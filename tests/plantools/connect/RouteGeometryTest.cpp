// Tests of connection tag reading, route sizes, the connector box angle and the node dot.
#include "plantools/connect/engine/RouteGeometry.h"
#include "tests/TestAngles.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using host::geom::LineSeg3d;
using host::geom::Point3d;

namespace {

// Settings for a drawing unit. Only fitScale already contains the unit; fitScaleRead and the other
// values are the same for every unit, and computeRouteQuantities multiplies what it needs. With
// unit 10 fitScale is 200.
ConnectionSettingsSnapshot settingsInUnit(double unit)
{
    ConnectionSettingsSnapshot s;
    s.drawingUnit = unit;
    s.fitScaleRead = 20.0;
    s.fitScale = 20.0 * unit;
    s.scale = 50.0;
    s.nodeDiameter = 0.8;
    s.chamferFactor = 1.5;
    s.jump = 30;
    s.back = -4;
    s.tolerance = 10.0;
    return s;
}

// Compares the points of a plan and its jump corner. The rotation is checked only where a corner
// is expected, since it belongs to that corner. The meeting point is not compared here; a test
// that needs it does so itself.
void expectPlan(const tRoutePlan& plan, const std::vector<Point3d>& points,
                const std::optional<Point3d>& jumpCorner, double jumpRotation)
{
    ASSERT_EQ(plan.points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(plan.points[i].distanceTo(points[i]), 0.0, 1e-9) << "point " << i;
    // Both must have a corner or both none, otherwise the plan's empty corner would be read below.
    ASSERT_EQ(plan.jumpCorner.has_value(), jumpCorner.has_value());
    if (jumpCorner) {
        EXPECT_NEAR(plan.jumpCorner->distanceTo(*jumpCorner), 0.0, 1e-9);
        EXPECT_NEAR(plan.jumpRotation, jumpRotation, 1e-12);
    }
}

} // namespace

// The factor stands behind the third character, and the last letter chooses the end: K a node, F a
// chamfer, in capitals or not. Without a readable factor, as in "VL_____K" or the short "VL", it
// is 1.0. Another letter, as in "VLA3.00X", gives neither end but keeps the factor.
TEST(RouteTag, BoxFactorNodeAndChamfer)
{
    struct Case {
        const char* tag;
        double boxFactor;
        bool node;
        bool chamfer;
    };
    const std::vector<Case> cases = {
        {"VLA1.00K", 1.0, true, false},  {"RLA2.50k", 2.5, true, false},
        {"VLA0.75F", 0.75, false, true}, {"VLA1.25f", 1.25, false, true},
        {"VL_____K", 1.0, true, false},  {"VLA2.50", 1.0, false, false},
        {"VLA3.00X", 3.0, false, false}, {"VL", 1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const tRouteTag tag = readRouteTag(c.tag);
        EXPECT_DOUBLE_EQ(tag.boxFactor, c.boxFactor);
        EXPECT_EQ(tag.node, c.node);
        EXPECT_EQ(tag.chamfer, c.chamfer);
    }
}

TEST(RouteTag, SizesOfOneRoute)
{
    struct Case {
        const char* tag;
        // With 0 the route does not go by way of a box, and the box size is 0 whatever the factor
        // in the tag.
        int viaBox;
        double unit;
        // In the order box, chamfer, node, jump, back, tolerance, fitting. For "VLA2.50K" in unit
        // 10 the box is 2.5 x 200 = 500 and the node 50 x 0.8 x 10 = 400. Chamfer and node exclude
        // each other: the tag with F has a node of 0, those with K a chamfer of 0.
        tRouteQuantities expected;
    };
    // box = factor x 20 x unit; chamfer = 8 x 1.5 x unit; node = 50 x 0.8 x unit;
    // jump 30, back -4, tolerance 10 and fitting length 3 x 20, each times the unit.
    const std::vector<Case> cases = {
        {"VLA1.00K", 1, 1.0, {20.0, 0.0, 40.0, 30.0, -4.0, 10.0, 60.0}},
        {"VLA2.50K", 1, 10.0, {500.0, 0.0, 400.0, 300.0, -40.0, 100.0, 600.0}},
        {"VL_____K", 0, 1.0, {0.0, 0.0, 40.0, 30.0, -4.0, 10.0, 60.0}},
        {"VLA1.00F", 1, 0.001, {0.02, 0.012, 0.0, 0.03, -0.004, 0.01, 0.06}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const tRouteQuantities q =
            computeRouteQuantities(settingsInUnit(c.unit), c.tag, c.viaBox, 8);
        EXPECT_NEAR(q.boxSize, c.expected.boxSize, 1e-12);
        EXPECT_NEAR(q.chamferLength, c.expected.chamferLength, 1e-12);
        EXPECT_NEAR(q.nodeDiameter, c.expected.nodeDiameter, 1e-12);
        EXPECT_NEAR(q.jumpHeight, c.expected.jumpHeight, 1e-12);
        EXPECT_NEAR(q.backOffset, c.expected.backOffset, 1e-12);
        EXPECT_NEAR(q.toleranceLength, c.expected.toleranceLength, 1e-12);
        EXPECT_NEAR(q.fittingLength, c.expected.fittingLength, 1e-12);
    }
}

// With a back the box turns a quarter to the left or right of the route, by the sign of the back.
// Without one, or when the route goes vertically first, it turns towards the point in plan. The
// tolerance of 10 is measured in space: (6,7,0) is 9.2 away and (3,4,5) is 7.1, so neither takes a
// box, while (0,0,-500) does.
TEST(ConnectorBoxAngle, BackSideOrTowardsThePoint)
{
    struct Case {
        const char* name;
        Point3d point;
        int back;
        int directionMode;
        int result;
        double angle;
    };
    // Not a multiple of a quarter turn, so an angle taken from the route cannot be mistaken for
    // one taken towards a point.
    const double route = 0.3;
    const std::vector<Case> cases = {
        {"back to one side", {0, 100, 0}, 2, 0, 1, route + kPi / 2},
        {"back to the other side", {0, 100, 0}, -2, 0, 1, route - kPi / 2},
        {"no back: towards the point", {-100, 0, 0}, 0, 0, 1, kPi},
        {"vertical first: towards the point", {0, -100, 50}, 2, 1, 1, -kPi / 2},
        {"point within the tolerance", {6, 7, 0}, 2, 0, 0, 0.0},
        // A point straight below still takes a box: turned along the route without back.
        {"point straight below", {0, 0, -500}, 0, 1, 1, route},
        {"point straight below, back", {0, 0, -500}, 2, 0, 1, route + kPi / 2},
        {"point within the tolerance above", {3, 4, 5}, 0, 1, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 0 because a refused box is expected to leave 0 here.
        double angle = 0.0;
        EXPECT_EQ(
            getConnectorBoxAngle({0, 0, 0}, c.point, route, c.back, c.directionMode, 10.0, angle),
            c.result);
        EXPECT_NEAR(angle, c.angle, 1e-12);
    }
}

// Two half circles (bulge 1) join the points at x 8 and 12 into a ring of diameter 4. Drawn with a
// width of 4, the ring reaches from its centre out to a radius of 4, so it has no hole and the
// disc measures 8.
TEST(NodeDot, FilledDiscOfTwiceTheWidth)
{
    const std::unique_ptr<host::db::LwPolyline> dot = createNodeDot({10, 20, 3}, 4.0);
    ASSERT_EQ(dot->numVerts(), 2u);
    EXPECT_TRUE(dot->isClosed());
    EXPECT_EQ(dot->getPoint2dAt(0).x, 8.0);
    EXPECT_EQ(dot->getPoint2dAt(1).x, 12.0);
    EXPECT_EQ(dot->getPoint2dAt(0).y, 20.0);
    EXPECT_EQ(dot->getBulgeAt(0), 1.0);
    EXPECT_EQ(dot->getBulgeAt(1), 1.0);
    EXPECT_EQ(dot->constantWidth(), 4.0);
    // A flat polyline has only x and y in its points, so the height of the centre is kept as its
    // elevation.
    EXPECT_EQ(dot->elevation(), 3.0);
}

// Two cuts compete: one reached from the connection at a right angle to the route, one reached
// along it. The nearer wins, and a tie goes to the cut across. For the pipe through (50,100) the
// cut along lies 60 away and the cut across 120, so the isometric case, which allows only the
// latter, has to take (60,120,0). That is beyond the pipe's end: the pipe counts as an unlimited
// line.
TEST(RouteMeeting, CutsAcrossAndAlongTheRoute)
{
    struct Case {
        const char* name;
        Point3d connection;
        LineSeg3d pipe;
        double routeAngle;
        bool isometric;
        bool pressurePipe;
        // Used for pressure pipes only. From (50,20) at 45 degrees the cuts lie at x 30 and x 70,
        // both equally far, and the one nearer to this point is taken.
        Point3d target;
        // Takes the foot of the perpendicular on the pipe instead of the cuts, whatever the route
        // angle; 1.0 in its case is an arbitrary direction. The same foot serves when the pipe
        // runs parallel to the plane of the cut, as in the last case.
        bool perpendicular;
        Point3d meeting;
        // Positive when the connection lies above the meeting point: 20 - 0 = 20 in the first
        // case, -15 - 5 = -20 for the perpendicular foot.
        double heightDifference;
    };
    const LineSeg3d alongX({0, 0, 0}, {100, 0, 0});
    const LineSeg3d steep({0, 0, 0}, {50, 100, 0});
    const std::vector<Case> cases = {
        {"across the route",
         {10, 0, 20},
         LineSeg3d({-100, 50, 0}, {100, 50, 0}),
         0,
         false,
         false,
         {},
         false,
         {10, 50, 0},
         20},
        {"along the route is nearer", {60, 0, 0}, steep, 0, false, false, {}, false, {0, 0, 0}, 0},
        {"isometric: across only", {60, 0, 0}, steep, 0, true, false, {}, false, {60, 120, 0}, 0},
        {"equal distances keep the cut across",
         {50, 20, 0},
         alongX,
         kPi / 4,
         false,
         false,
         {},
         false,
         {70, 0, 0},
         0},
        {"pressure pipe: nearer to the target",
         {50, 20, 0},
         alongX,
         kPi / 4,
         false,
         true,
         {0, 0, 0},
         false,
         {30, 0, 0},
         0},
        {"pressure pipe: the other target",
         {50, 20, 0},
         alongX,
         kPi / 4,
         false,
         true,
         {100, 0, 0},
         false,
         {70, 0, 0},
         0},
        {"perpendicular foot below the pipe",
         {50, 30, -15},
         LineSeg3d({0, 0, 5}, {100, 0, 5}),
         1.0,
         false,
         false,
         {},
         true,
         {50, 0, 5},
         -20},
        {"pipe parallel to every plane",
         {30, 0, 7},
         LineSeg3d({0, 10, 0}, {100, 10, 0}),
         kPi / 2,
         true,
         false,
         {},
         false,
         {30, 10, 0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tMeeting meeting = findMeetingPoint(c.connection, c.pipe, c.routeAngle, c.isometric,
                                                  c.pressurePipe, c.target, c.perpendicular);
        EXPECT_NEAR(meeting.point.distanceTo(c.meeting), 0.0, 1e-9)
            << meeting.point.x << " " << meeting.point.y << " " << meeting.point.z;
        EXPECT_NEAR(meeting.heightDifference, c.heightDifference, 1e-9);
    }
}

// The result is 0 for the pipe's start, 1 for its end and -1 for none. With trim the pipe keeps
// the part towards the target, so the end on the other side moves to the point. Without trim an
// end moves only to lengthen the pipe to a point outside it.
TEST(RouteMeeting, PipeEndThatMoves)
{
    const LineSeg3d pipe({0, 0, 0}, {100, 0, 0});
    struct Case {
        const char* name;
        Point3d endPoint;
        Point3d target;
        // When both ends lie in the target's direction, as seen from (-50,0,0), no side is left
        // over to cut. The nearer end is then taken, here the start, 50 away instead of 150.
        bool trim;
        int edge;
    };
    const std::vector<Case> cases = {
        {"target on the end side: the start is cut back", {40, 0, 0}, {100, 20, 0}, true, 0},
        {"target on the start side: the end is cut back", {40, 0, 0}, {-10, 5, 0}, true, 1},
        // The start lies at 180 degrees and the target just below -180; they are neighbours.
        {"target just across the negative X axis", {40, 0, 0}, {-10, -0.001, 0}, true, 1},
        {"both ends towards the target: the nearer", {-50, 0, 0}, {200, 0, 0}, true, 0},
        {"inside without trim: no end", {40, 0, 0}, {}, false, -1},
        {"beyond the end without trim", {120, 0, 0}, {}, false, 1},
        {"before the start without trim", {-5, 0, 0}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pipeEndToMove(pipe, c.endPoint, c.target, c.trim), c.edge);
    }
}

// The part of the riser towards the target stays, so the end on the other side moves. Which index
// that is depends on the direction in which the riser was drawn: with the target above, the lower
// end moves, which is 0 for a rising and 1 for a falling line. A target level with the connection
// counts as below.
TEST(RouteMeeting, RiserEndThatMoves)
{
    const LineSeg3d upwards({0, 0, 0}, {0, 0, 300});
    const LineSeg3d downwards({0, 0, 300}, {0, 0, 0});
    const Point3d connection(50, 0, 100);
    struct Case {
        const char* name;
        // Only a reference, so the two lines above have to outlive the table of cases.
        const LineSeg3d& riser;
        double targetHeight;
        int edge;
    };
    const std::vector<Case> cases = {
        {"target above, riser rising", upwards, 200, 0},
        {"target above, riser falling", downwards, 200, 1},
        {"target below, riser rising", upwards, 50, 1},
        {"target below, riser falling", downwards, 50, 0},
        {"target level with the point", downwards, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(riserEndToMove(c.riser, connection, {0, 0, c.targetHeight}), c.edge);
    }
}

// With a jump the level leg runs 30 above the pipe and drops to it at the meeting point. Without
// one, vertical first (mode 1) crosses at the connection's own height and comes down at the end,
// while a back goes down to the pipe's height beside the start.
TEST(RoutePlan, LinesToAHorizontalPipe)
{
    // Route angle 0: the back offset runs along Y. Jump 30, tolerance 10, back offset 10 x back.
    const Point3d c(0, 0, 100);
    const Point3d pipeMeeting(0, 200, 0);
    struct Case {
        const char* name;
        // A point within the tolerance of 10 in plan gets no level leg. In mode 1 the line goes
        // straight down and the meeting point moves below the start, from (5,3,0) to (0,0,0). In
        // mode 0 the point stays, and the line runs slightly askew to (3,4,0).
        Point3d meeting;
        int directionMode;
        double jump;
        // The sign picks the side, but the side also depends on the jump: back 2 starts out to y
        // 20, towards the pipe, with a jump and to y -20, away from it, without one.
        int back;
        std::vector<Point3d> points;
        Point3d finalMeeting;
        // Set with a back only, where the route comes down beside the start. It is kept even when
        // no point of the route lies there: with the meeting at (0,25,0) the line goes directly
        // from (0,20,100) to it, and the corner is still (0,20,30).
        std::optional<Point3d> jumpCorner;
        // Follows the sign of the back and not the side the route goes to: -90 degrees for 2 and
        // +90 degrees for -2, with or without a jump.
        double jumpRotation;
    };
    const std::vector<Case> cases = {
        {"same height: one line",
         {0, 200, 100},
         1,
         30,
         0,
         {c, {0, 200, 100}},
         {0, 200, 100},
         std::nullopt,
         0},
        {"vertical first, straight below",
         {5, 3, 0},
         1,
         30,
         0,
         {c, {0, 0, 0}},
         {0, 0, 0},
         std::nullopt,
         0},
        {"vertical first with a jump",
         pipeMeeting,
         1,
         30,
         0,
         {c, {0, 0, 30}, {0, 200, 30}, pipeMeeting},
         pipeMeeting,
         std::nullopt,
         0},
        {"vertical first without a jump",
         pipeMeeting,
         1,
         0,
         0,
         {c, {0, 200, 100}, pipeMeeting},
         pipeMeeting,
         std::nullopt,
         0},
        {"jump without back",
         pipeMeeting,
         0,
         30,
         0,
         {c, {0, 0, 30}, {0, 200, 30}, pipeMeeting},
         pipeMeeting,
         std::nullopt,
         0},
        {"jump with back 2",
         pipeMeeting,
         0,
         30,
         2,
         {c, {0, 20, 100}, {0, 20, 30}, {0, 200, 30}, pipeMeeting},
         pipeMeeting,
         Point3d(0, 20, 30),
         -kPi / 2},
        {"jump with back -2",
         pipeMeeting,
         0,
         30,
         -2,
         {c, {0, -20, 100}, {0, -20, 30}, {0, 200, 30}, pipeMeeting},
         pipeMeeting,
         Point3d(0, -20, 30),
         kPi / 2},
        {"back 2 without jump: the far side",
         pipeMeeting,
         0,
         0,
         2,
         {c, {0, -20, 100}, {0, -20, 0}, pipeMeeting},
         pipeMeeting,
         Point3d(0, -20, 0),
         -kPi / 2},
        {"back -2 without jump: the near side",
         pipeMeeting,
         0,
         0,
         -2,
         {c, {0, 20, 100}, {0, 20, 0}, pipeMeeting},
         pipeMeeting,
         Point3d(0, 20, 0),
         kPi / 2},
        {"meeting below the back corner",
         {0, 25, 0},
         0,
         30,
         2,
         {c, {0, 20, 100}, {0, 25, 0}},
         {0, 25, 0},
         Point3d(0, 20, 30),
         -kPi / 2},
        {"meeting below the start",
         {3, 4, 0},
         0,
         30,
         0,
         {c, {3, 4, 0}},
         {3, 4, 0},
         std::nullopt,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tRouteQuantities q;
        q.jumpHeight = k.jump;
        q.toleranceLength = 10;
        // The planner gets the back both as a length and as the plain number, so the two have to
        // agree in sign.
        q.backOffset = 10.0 * k.back;
        // The difference has to follow the same sign as in findMeetingPoint, connection minus
        // meeting point. At 0 the plan is a single line.
        const tMeeting meeting{k.meeting, c.z - k.meeting.z};
        const tRoutePlan plan = planHorizontalRoute(c, c, meeting, q, k.directionMode, 0.0, k.back);
        expectPlan(plan, k.points, k.jumpCorner, k.jumpRotation);
        // Compared with the expected final point rather than the one passed in, since the planner
        // may move it.
        EXPECT_EQ(plan.meeting, k.finalMeeting);
    }
}

// The meeting point is where the riser passes the connection's height. A slanted riser is followed
// to that height: halfway up from (0,0,0) to (10,0,100) gives x 5. A level line never passes it at
// a single point and gives no result.
TEST(RoutePlan, MeetingARiser)
{
    const Point3d c(0, 0, 50);
    EXPECT_EQ(findRiserMeeting(c, LineSeg3d({100, 40, 0}, {100, 40, 300})), Point3d(100, 40, 50));
    EXPECT_EQ(findRiserMeeting(c, LineSeg3d({0, 0, 0}, {10, 0, 100})), Point3d(5, 0, 50));
    EXPECT_FALSE(findRiserMeeting(c, LineSeg3d({0, 0, 10}, {10, 0, 10})));
}

// The direct line to the riser is the way out whenever a corner does not fit. Without back the
// corner at (100,0) is 40 from the riser: enough for a fitting length of 30, too little for 60. A
// box of 120 would reach past that corner, 100 from the start, so there too the line goes straight
// across.
TEST(RoutePlan, LinesToARiser)
{
    // Route angle 0: across is +Y. The riser stands at (100, 40); unit 1.
    const Point3d c(0, 0, 50);
    const Point3d m(100, 40, 50);
    struct Case {
        const char* name;
        // An offset is pushed until a fitting fits beside the point and beside the riser's line at
        // y 40. 20 leaves only 20 to that line and becomes 40 + 30 = 70. 10 is too near the point
        // and becomes 30, and from there the line goes directly to the riser. -20 becomes -30, and
        // 40 lies on the riser's line itself, so one corner is enough.
        double back;
        double fitting;
        double box;
        std::vector<Point3d> points;
    };
    const std::vector<Case> cases = {
        {"without back: corner on the route", 0, 30, 0, {c, {100, 0, 50}, m}},
        {"without back: corner too near the riser", 0, 60, 0, {c, m}},
        {"without back: box beyond the corner", 0, 30, 120, {c, m}},
        {"back 20: second corner pushed off the riser",
         20,
         30,
         0,
         {c, {0, 70, 50}, {100, 70, 50}, m}},
        {"back 10: first corner pushed off the point", 10, 30, 0, {c, {0, 30, 50}, m}},
        {"back -20: to the other side", -20, 30, 0, {c, {0, -30, 50}, {100, -30, 50}, m}},
        {"back onto the riser's line", 40, 30, 0, {c, {0, 40, 50}, m}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tRouteQuantities q;
        q.backOffset = k.back;
        q.fittingLength = k.fitting;
        q.boxSize = k.box;
        const std::vector<Point3d> points = planRiserRoute(c, c, m, q, 0.0, 1.0);
        // The points are read by index below, so a different number of them has to stop the test
        // here.
        ASSERT_EQ(points.size(), k.points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i].distanceTo(k.points[i]), 0.0, 1e-9) << "point " << i;
    }
}

// The X axis of the turned point is tried first, and the Y axis serves only if the X axis runs
// parallel to the pipe or both are asked for. From (60,0,0) the X axis meets the oblique pipe at
// the origin, 60 away, the Y axis at (60,30,0), 30 away. The height comes from the pipe, not from
// the point.
TEST(LoopThrough, CrossingOfTheRouteWithThePipe)
{
    struct Case {
        const char* name;
        Point3d point;
        double rotation;
        LineSeg3d pipe;
        bool bothAxes;
        int result;
        Point3d crossing;
    };
    const LineSeg3d level({-100, 50, 0}, {100, 50, 0});
    const LineSeg3d oblique({0, 0, 0}, {100, 50, 0});
    const std::vector<Case> cases = {
        {"X axis parallel: the Y axis serves", {10, 0, 20}, 0, level, false, 1, {10, 50, 0}},
        {"turned X axis", {10, 0, 20}, kPi / 2, level, false, 1, {10, 50, 0}},
        {"X axis only", {60, 0, 0}, 0, oblique, false, 1, {0, 0, 0}},
        {"both axes: the nearer", {60, 0, 0}, 0, oblique, true, 1, {60, 30, 0}},
        {"a riser is crossed by neither",
         {60, 0, 0},
         0,
         LineSeg3d({0, 0, 0}, {0, 0, 100}),
         true,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the riser the result is 0 and the point is expected to be still at the origin, as it
        // was made here.
        Point3d crossing;
        EXPECT_EQ(intersectRouteWithPipe(c.point, c.rotation, c.pipe, crossing, c.bothAxes),
                  c.result);
        EXPECT_NEAR(crossing.distanceTo(c.crossing), 0.0, 1e-9);
    }
}

// A back of 2 leads to y -20 even with a jump, where planHorizontalRoute goes to y 20; the
// rotation of the jump corner has the same sign in both. Without back and jump the route goes down
// first in mode 0, and crosses at its own height first in mode 1, where the back of 2 has no
// effect.
TEST(LoopThrough, LinesFromABoxPointToThePipe)
{
    const Point3d p(0, 0, 100);
    const Point3d x(0, 200, 0);
    struct Case {
        const char* name;
        Point3d point;
        Point3d crossing;
        // This flag decides and not the coordinates: when false, the route is one line, although
        // the two points of that case lie 100 apart in height.
        bool heightsDiffer;
        int directionMode;
        // Measured from the pipe towards the point, so for a point below the pipe the level leg
        // runs at z -30.
        double jump;
        int back;
        std::vector<Point3d> points;
        std::optional<Point3d> jumpCorner;
        double jumpRotation;
    };
    const std::vector<Case> cases = {
        {"same height", p, x, false, 0, 30, 2, {p, x}, std::nullopt, 0},
        {"back 2 with a jump",
         p,
         x,
         true,
         0,
         30,
         2,
         {p, {0, -20, 100}, {0, -20, 30}, {0, 200, 30}, x},
         Point3d(0, -20, 30),
         -kPi / 2},
        {"back -2 without a jump",
         p,
         x,
         true,
         0,
         0,
         -2,
         {p, {0, 20, 100}, {0, 20, 0}, x},
         Point3d(0, 20, 0),
         kPi / 2},
        {"no back, jump", p, x, true, 0, 30, 0, {p, {0, 0, 30}, {0, 200, 30}, x}, std::nullopt, 0},
        {"no back, no jump, down first", p, x, true, 0, 0, 0, {p, {0, 0, 0}, x}, std::nullopt, 0},
        {"vertical last", p, x, true, 1, 0, 2, {p, {0, 200, 100}, x}, std::nullopt, 0},
        {"crossing below the point", p, {3, 4, 0}, true, 1, 30, 0, {p, {3, 4, 0}}, std::nullopt, 0},
        {"point below the pipe",
         {0, 0, -100},
         x,
         true,
         1,
         30,
         0,
         {{0, 0, -100}, {0, 0, -30}, {0, 200, -30}, x},
         std::nullopt,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tRouteQuantities q;
        q.jumpHeight = k.jump;
        q.toleranceLength = 10;
        q.backOffset = 10.0 * k.back;
        const tRoutePlan plan =
            planLoopRoute(k.point, k.crossing, k.heightsDiffer, q, k.directionMode, k.back, 0.0);
        expectPlan(plan, k.points, k.jumpCorner, k.jumpRotation);
    }
}

// The first call meets all four conditions, and each of the others breaks just one: no dot asked
// for, a tag without K, a diameter of 0, and a trimmed pipe.
TEST(NodeDot, OnlyWhereAskedAndNotOnTrimmedPipes)
{
    const tRouteTag node = readRouteTag("VLA1.00K");
    const tRouteTag none = readRouteTag("VLA1.00_");
    EXPECT_TRUE(wantsNodeDot(true, node, 40, false));
    EXPECT_FALSE(wantsNodeDot(false, node, 40, false));
    EXPECT_FALSE(wantsNodeDot(true, none, 40, false));
    EXPECT_FALSE(wantsNodeDot(true, node, 0, false));
    EXPECT_FALSE(wantsNodeDot(true, node, 40, true));
}

TEST(NodeDot, AddedOnThePipeLayer)
{
    ConnTestDrawing drawing;
    const host::db::ObjectId layer = drawing.database.layerZeroId();
    // Takes the diameter of the finished disc, whereas createNodeDot takes the width of the line,
    // which is half of it.
    const host::db::ObjectId id = addNodeDot({10, 20, 3}, 40.0, layer);
    host::db::ObjectPtr<host::db::LwPolyline> dot(id);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->layerId(), layer);
    EXPECT_EQ(dot->lineWeight(), 25);
    EXPECT_EQ(dot->linetypeId(), drawing.database.continuousLinetypeId());
    // A node diameter of 40 gives a width of 20 and a disc of 40.
    EXPECT_EQ(dot->constantWidth(), 20.0);
    // The centre at x 10 plus and minus half the width of 20 puts the two points at 0 and 20.
    EXPECT_EQ(dot->getPoint2dAt(0).x, 0.0);
    EXPECT_EQ(dot->getPoint2dAt(1).x, 20.0);
}
