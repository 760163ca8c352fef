// Tests of the rigid route drawn from a connection point to its pipe.
#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/tConnection.h"
#include "plantools/connect/fittings/ConnectorBoxes.h"
#include "tests/TestAngles.h"
#include "tests/plantools/connect/RouteTestFixture.h"

#include "platform/host/db/Circle.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using host::db::BlockReference;
using host::db::Line;
using host::db::LwPolyline;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

using RigidSegment = RouteSegment;

struct RigidRouteTest : RouteTestFixture {
    // A node dot of the diameter: two vertices half a radius either side of the centre with
    // a width of the radius, so that the filled ring reaches the full diameter.
    void expectDot(ObjectId id, const Point3d& centre, double diameter)
    {
        ObjectPtr<LwPolyline> dot(id);
        ASSERT_TRUE(dot);
        ASSERT_EQ(dot->numVerts(), 2u);
        expectRoutePoint(dot->getPoint3dAt(0), {centre.x - diameter / 4, centre.y, centre.z});
        expectRoutePoint(dot->getPoint3dAt(1), {centre.x + diameter / 4, centre.y, centre.z});
        EXPECT_DOUBLE_EQ(dot->constantWidth(), diameter / 2);
        EXPECT_EQ(dot->layerId(), layer);
    }
};

} // namespace

TEST_F(RigidRouteTest, PipeShorterThanTheToleranceIsNotConnected)
{
    engine.reset(0, 1);
    const ConnTypes::tAttrData point = addPoint("VL_____K", {0, 0, 0});
    // The tolerance length is 10 drawing units.
    const ObjectId pipe = addPipe({0, -100, 0}, {9.9, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {9, -100, 0});
    EXPECT_EQ(engine.drawRigidConnection(point, target, 0, 0), 0);
    EXPECT_TRUE(created().empty());
    expectPipe(pipe, {0, -100, 0}, {9.9, -100, 0});
    EXPECT_EQ(engine.usedConnections().count(point.attributeId), 0u);
}

TEST_F(RigidRouteTest, PlainRouteWithNodeIsNotDrawnTwice)
{
    engine.reset(0, 1);
    const ConnTypes::tAttrData point = addPoint("VL_____K", {0, 0, 0});
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});
    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    expectLines({{{0, 0, 0}, {0, -100, 0}}});
    // Node diameter: scale 50 x 0.8 x unit 1.
    const std::vector<ObjectId> dots = createdOf<LwPolyline>();
    ASSERT_EQ(dots.size(), 1u);
    expectDot(dots[0], {0, -100, 0}, 40.0);
    EXPECT_EQ(ObjectPtr<LwPolyline>(dots[0])->lineWeight(), 25);
    EXPECT_EQ(created().size(), 2u);
    expectPipe(pipe, {-200, -100, 0}, {200, -100, 0});
    EXPECT_EQ(engine.usedConnections().at(point.attributeId), 1);

    // The point is used now: nothing is drawn again.
    EXPECT_EQ(engine.drawRigidConnection(point, target, 0, 0), 0);
    EXPECT_TRUE(created().empty());
}

TEST_F(RigidRouteTest, ConnectorBoxOfTheFittingScaleAndNodeOnThePipeLayer)
{
    // In drawing units of 2 every length doubles: box 1.00 x 20 x 2, node 50 x 0.8 x 2.
    setSetting("ZEICHNUNGSEINHEIT", 2.0);
    engine.reset(0, 1);
    const ConnTypes::tAttrData point = addPoint("VLA1.00K", {0, 0, 0});
    ASSERT_EQ(point.viaBox, 1);
    const ObjectId pipe = addPipe({-400, -200, 0}, {400, -200, 0});
    RigidConn::tConnection target = targetOf(pipe, {300, -200, 0});
    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);

    const std::vector<ObjectId> boxes = createdOf<BlockReference>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(created().front(), boxes[0]);
    {
        ObjectPtr<BlockReference> box(boxes[0]);
        EXPECT_EQ(box->blockName(), "Dose");
        expectRoutePoint(box->position(), {0, 0, 0});
        // The box is drawn 26.25 units wide and made 40 units wide.
        EXPECT_NEAR(box->scaleFactors().sx, 40.0 / 26.25, 1e-12);
        EXPECT_NEAR(box->rotation(), -kPi / 2, 1e-12);
        EXPECT_EQ(box->layerId(), layer);
    }
    EXPECT_EQ(engine.connectorBoxLinks().at(point.attributeId), boxes[0]);
    // The route leaves the box on its side towards the pipe.
    expectLines({{{0, -40, 0}, {0, -200, 0}}});
    const std::vector<ObjectId> dots = createdOf<LwPolyline>();
    ASSERT_EQ(dots.size(), 1u);
    expectDot(dots[0], {0, -200, 0}, 80.0);
}

TEST_F(RigidRouteTest, NodeDotOnlyWithSetNodesAndWithoutTrim)
{
    struct Case {
        const char* name;
        int setNodes;
        const char* tag;
        int trim;
        std::size_t dots;
    };
    const Case cases[] = {
        {"nodes set", 1, "VL_____K", 0, 1},        {"small k", 1, "VL_____k", 0, 1},
        {"nodes not set", 0, "VL_____K", 0, 0},    {"trimmed", 1, "VL_____K", 1, 0},
        {"tag without node", 1, "VL_____X", 0, 0}, {"short tag", 1, "VL", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting("ANBINDEN_KNOTENSETZEN", c.setNodes);
        engine.reset(0, 1);
        const ConnTypes::tAttrData point = addPoint(c.tag, {0, 0, 0});
        const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
        RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});
        ASSERT_EQ(engine.drawRigidConnection(point, target, c.trim, 0), 1);
        EXPECT_EQ(createdOf<LwPolyline>().size(), c.dots);
    }
}

TEST_F(RigidRouteTest, TrimCutsThePipeBackOnTheSideAwayFromTheTarget)
{
    struct Case {
        const char* name;
        Point3d targetPoint;
        int trim;
        RigidSegment pipeAfter;
    };
    const Case cases[] = {
        // The pipe goes on to the right: its left part is cut off, the start moves.
        {"target right", {150, -100, 0}, 1, {{0, -100, 0}, {200, -100, 0}}},
        // The pipe goes on to the left: the right end moves to the meeting point.
        {"target left", {-150, -100, 0}, 1, {{-200, -100, 0}, {0, -100, 0}}},
        {"no trim", {-150, -100, 0}, 0, {{-200, -100, 0}, {200, -100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset(0, 1);
        const ConnTypes::tAttrData point = addPoint("VL_____K", {0, 0, 0});
        const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
        RigidConn::tConnection target = targetOf(pipe, c.targetPoint);
        ASSERT_EQ(engine.drawRigidConnection(point, target, c.trim, 0), 1);
        expectLines({{{0, 0, 0}, {0, -100, 0}}});
        expectPipe(pipe, c.pipeAfter.start, c.pipeAfter.end);
    }
}

TEST_F(RigidRouteTest, RouteBeyondThePipeEndExtendsIt)
{
    engine.reset(0, 1);
    const ConnTypes::tAttrData point = addPoint("VL_____K", {300, 0, 0});
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {0, -100, 0});
    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    expectLines({{{300, 0, 0}, {300, -100, 0}}});
    expectPipe(pipe, {-200, -100, 0}, {300, -100, 0});
}

TEST_F(RigidRouteTest, BackOffsetGoesToOppositeSidesForPositiveAndNegativeBack)
{
    // The point stands 100 above the pipe; the corner lies 2 units to one side of it at right
    // angles to the route, then the route goes down and across to the meeting point.
    struct Case {
        int back;
        Point3d corner;
    };
    // Back 1 or more: the side farther from the meeting point (y = -100); below 0 the nearer.
    const Case cases[] = {{2, {0, 2, 100}}, {-2, {0, -2, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        setSetting("ANBINDEN_NACHHINTEN", c.back);
        setSetting("ANBINDEN_KNOTENSETZEN", 0);
        engine.reset(0, 1);
        const ConnTypes::tAttrData point = addPoint("VL_____K", {0, 0, 100});
        const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
        RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});
        ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
        const Point3d down(c.corner.x, c.corner.y, 0);
        expectLines({{{0, 0, 100}, c.corner}, {c.corner, down}, {down, {0, -100, 0}}});
    }
}

TEST_F(RigidRouteTest, VerticalFirstOverTheJumpHeight)
{
    setSetting("ANBINDEN_RICHTUNGSMODUS", 1);
    setSetting("ANBINDEN_UEBERSPRUNG", 50);
    setSetting("ANBINDEN_KNOTENSETZEN", 0);
    engine.reset(0, 1);
    const ConnTypes::tAttrData point = addPoint("VL_____K", {0, 0, 100});
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});
    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    // Down to the jump height 50 above the pipe, across, down onto the pipe.
    expectLines(
        {{{0, 0, 100}, {0, 0, 50}}, {{0, 0, 50}, {0, -100, 50}}, {{0, -100, 50}, {0, -100, 0}}});
}

TEST_F(RigidRouteTest, ChamferedBendAtThePipeWithCircleInsteadOfBox)
{
    // Chamfer length: medium dimension 20 x factor 1.5 x unit 1 = 30, towards the target.
    struct Case {
        const char* name;
        int trim;
        Point3d targetPoint;
        RigidSegment pipeAfter;
    };
    const Case cases[] = {
        {"kept", 0, {150, -100, 0}, {{-200, -100, 0}, {200, -100, 0}}},
        {"trimmed at the chamfer end", 1, {150, -100, 0}, {{30, -100, 0}, {200, -100, 0}}},
        // The side to keep is seen from the meeting point: a target nearer to it than the
        // chamfer end still keeps the pipe's part beyond the chamfer end.
        {"target within the chamfer", 1, {10, -100, 0}, {{30, -100, 0}, {200, -100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset(0, 1);
        const ConnTypes::tAttrData point = addPoint("VLA1.00F", {0, 0, 0});
        const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
        RigidConn::tConnection target = targetOf(pipe, c.targetPoint);
        target.m_mediumDimension = 20;
        ASSERT_EQ(engine.drawRigidConnection(point, target, c.trim, 0), 1);
        // The circle of the box size 20 marks the point; the route starts at its edge.
        const std::vector<ObjectId> circles = createdOf<host::db::Circle>();
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_DOUBLE_EQ(ObjectPtr<host::db::Circle>(circles[0])->radius(), 20.0);
        EXPECT_TRUE(createdOf<BlockReference>().empty());
        expectLines({{{0, -20, 0}, {0, -70, 0}}, {{0, -70, 0}, {30, -100, 0}}});
        expectPipe(pipe, c.pipeAfter.start, c.pipeAfter.end);
    }
}

TEST_F(RigidRouteTest, RiserRouteAcrossAndAlongWithTrimmedStart)
{
    engine.reset(0, 1);
    // The component is turned by 90 degrees: the route runs along +y first, then across.
    const ConnTypes::tAttrData point = addPoint("VL_____K", {0, 0, 0}, kPi / 2);
    const ObjectId riser = addPipe({-100, 100, -500}, {-100, 100, 500});
    RigidConn::tConnection target = targetOf(riser, {-100, 100, 400});
    ASSERT_EQ(engine.drawRigidConnection(point, target, 1, 0), 1);
    // Corner on the route axis level with the riser: (0, 100, 0).
    expectLines({{{0, 0, 0}, {0, 100, 0}}, {{0, 100, 0}, {-100, 100, 0}}});
    // The target lies above the point and above the riser's start: the start moves up.
    expectPipe(riser, {-100, 100, 0}, {-100, 100, 500});
    EXPECT_TRUE(createdOf<LwPolyline>().empty());
}

TEST_F(RigidRouteTest, RiserNearerThanAFittingLengthIsMetStraight)
{
    engine.reset(0, 1);
    const ConnTypes::tAttrData point = addPoint("VL_____K", {0, 0, 0});
    // The corner (100, 0, 0) lies 50 from the riser, less than the fitting length 3 x 20.
    const ObjectId riser = addPipe({100, -50, -500}, {100, -50, 500});
    RigidConn::tConnection target = targetOf(riser, {100, -50, -400});
    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    expectLines({{{0, 0, 0}, {100, -50, 0}}});
    expectPipe(riser, {100, -50, -500}, {100, -50, 500});
}

TEST_F(RigidRouteTest, StartPointOfAnObjectForTheTargetMedium)
{
    engine.reset(0, 1);
    std::vector<ObjectId> attributes;
    const ObjectId radiator = drawing.addComponent(
        "HK", {{"VL_____K", "", {0, 0, 0}}, {"RL_____K", "", {50, 0, 0}}}, &attributes);
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});

    RigidConn::tConnection ret = targetOf(pipe, {150, -100, 0}, ConnTypes::kReturn);
    ConnTypes::tAttrData start;
    ASSERT_EQ(engine.findStartConnection(radiator, ret, start), 1);
    EXPECT_EQ(start.attributeId, attributes[1]);
    ASSERT_EQ(engine.connectRigidFromObject(radiator, ret, 0), 1);
    expectLines({{{50, 0, 0}, {50, -100, 0}}});

    // No point of cold water on the radiator.
    RigidConn::tConnection cold = targetOf(pipe, {150, -100, 0}, ConnTypes::kColdWater);
    EXPECT_EQ(engine.findStartConnection(radiator, cold, start), 0);
    EXPECT_EQ(engine.connectRigidFromObject(radiator, cold, 0), 0);
}

TEST_F(RigidRouteTest, ChamferedCornersOfRoutesOverAHeightDifference)
{
    // The point stands 100 above the pipe; chamfer length 20 x 1.5 = 30 towards the target.
    struct Case {
        const char* name;
        int directionMode;
        int jump;
        std::vector<Point3d> points;
    };
    const double third = 50.0 / 3.0;
    const Case cases[] = {
        // Across at the point's height, then down: both corners cut by 30.
        {"across first",
         1,
         0,
         {{0, 0, 100}, {0, -70, 100}, {0, -100, 70}, {0, -100, 30}, {30, -100, 0}}},
        // Down to the jump height 50, across, and from 30 short of above the meeting point
        // straight to the chamfer end.
        {"across over the jump", 1, 50, {{0, 0, 100}, {0, 0, 50}, {0, -70, 50}, {30, -100, 0}}},
        // Over a jump of 50, below three chamfer lengths: both corners cut by a third of it.
        {"down first over the jump",
         0,
         50,
         {{0, 0, 100},
          {0, 0, 50},
          {0, -100 + third, 50},
          {0, -100, 50 - third},
          {0, -100, third},
          {third, -100, 0}}},
        // Down to the pipe's height, then across: the bend at the pipe cut by 30.
        {"down first", 0, 0, {{0, 0, 100}, {0, 0, 0}, {0, -70, 0}, {30, -100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting("ANBINDEN_RICHTUNGSMODUS", c.directionMode);
        setSetting("ANBINDEN_UEBERSPRUNG", c.jump);
        engine.reset(0, 1);
        const ConnTypes::tAttrData point = addPoint("VL_____F", {0, 0, 100});
        const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
        RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});
        target.m_mediumDimension = 20;
        ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
        std::vector<RigidSegment> expected;
        for (std::size_t i = 1; i < c.points.size(); ++i)
            expected.push_back({c.points[i - 1], c.points[i]});
        expectLines(expected);
    }
}

TEST_F(RigidRouteTest, ExistingBoxTurnedAnotherWayLeadsTheRouteFromItsPoint)
{
    engine.reset(1, 1);
    const ConnTypes::tAttrData point = addPoint("VLA1.00K", {0, 0, 0});
    // A box of size 20 stands at the point turned to 0 degrees; the pipe lies below.
    const ObjectId box = insertConnectorBoxBlock(services, {0, 0, 0}, 0.0, 20.0, layer);
    ASSERT_FALSE(box.isNull());
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {20, -100, 0});
    ASSERT_EQ(engine.drawRigidConnection(point, target, 1, 0), 1);

    // Turned to -90 degrees, its inlet stays at the point and its outlet comes to (0, -20):
    // the outlet is the nearer to the target point and leads straight down to the pipe.
    EXPECT_NEAR(ObjectPtr<BlockReference>(box)->rotation(), -kPi / 2, 1e-12);
    expectLines({{{0, -20, 0}, {0, -100, 0}}});
    // Trimmed from that point: the pipe goes on towards the target, its start moves.
    expectPipe(pipe, {0, -100, 0}, {200, -100, 0});
    EXPECT_TRUE(createdOf<BlockReference>().empty());
    EXPECT_EQ(engine.usedConnections().at(point.attributeId), 1);
}

namespace {

// A data folder holding a jump symbol block file of one line.
struct JumpSymbolFolder {
    JumpSymbolFolder()
    {
        path = std::filesystem::temp_directory_path() /
               ("plantools_jump_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "Leitung");
        host::db::Database symbol;
        (void)symbol.appendToModelSpace(
            std::make_unique<Line>(Point3d(-1, 0, 0), Point3d(1, 0, 0)));
        ok = host::dxf::writeDxfFile(symbol, path / "Leitung" / "Sprung.dxf").ok();
    }
    ~JumpSymbolFolder() { std::filesystem::remove_all(path); }

    std::filesystem::path path;
    bool ok = false;
};

} // namespace

TEST_F(RigidRouteTest, JumpSymbolAtTheBackCornerAtJumpHeight)
{
    JumpSymbolFolder folder;
    ASSERT_TRUE(folder.ok);
    services.folder = folder.path.string() + "/";
    setSetting("ANBINDEN_NACHHINTEN", 2);
    setSetting("ANBINDEN_UEBERSPRUNG", 50);
    setSetting("ANBINDEN_SPRUNGSYMBOL", 1);
    setSetting("ANBINDEN_KNOTENSETZEN", 0);
    setSetting("LEITUNGSSYMBOLGROESSE", 2.5);
    engine.reset(0, 1);
    const ConnTypes::tAttrData point = addPoint("VL_____K", {0, 0, 100});
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});
    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);

    // With a jump the sign of back picks the side: 2 to the left of the route angle 0.
    expectLines({{{0, 0, 100}, {0, 2, 100}},
                 {{0, 2, 100}, {0, 2, 50}},
                 {{0, 2, 50}, {0, -100, 50}},
                 {{0, -100, 50}, {0, -100, 0}}});
    const std::vector<ObjectId> symbols = createdOf<BlockReference>();
    ASSERT_EQ(symbols.size(), 1u);
    ObjectPtr<BlockReference> symbol(symbols[0]);
    EXPECT_EQ(symbol->blockName(), "Sprung");
    expectRoutePoint(symbol->position(), {0, 2, 50});
    // Back 1 or more turns the symbol to the route angle minus 90 degrees.
    EXPECT_NEAR(symbol->rotation(), -kPi / 2, 1e-12);
    EXPECT_EQ(symbol->scaleFactors(), (host::geom::Scale3d{2.5, 2.5, 1.0}));
    EXPECT_EQ(symbol->layerId(), layer);
}

TEST_F(RigidRouteTest, PressurePipeConnectionsLeaveAt45DegreesTowardsTheTarget)
{
    // The route angle is 45 degrees minus the pipe's angle 0; of the two crossings at 45 and
    // 135 degrees from the point the one nearer to the target point is met.
    struct Case {
        const char* name;
        Point3d targetPoint;
        Point3d meeting;
    };
    const Case cases[] = {
        {"target right", {150, -100, 0}, {100, -100, 0}},
        {"target left", {-150, -100, 0}, {-100, -100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset(0, 1);
        engine.m_pressurePipe = 1;
        const ConnTypes::tAttrData point = addPoint("VL_____K", {0, 0, 0});
        const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
        RigidConn::tConnection target = targetOf(pipe, c.targetPoint);
        ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
        expectLines({{{0, 0, 0}, c.meeting}});
    }
    engine.m_pressurePipe = 0;
}

TEST_F(RigidRouteTest, RiserRouteLeavesTheBoxTowardsTheCorner)
{
    engine.reset(0, 1);
    const ConnTypes::tAttrData point = addPoint("VLA1.00K", {0, 0, 0});
    const ObjectId riser = addPipe({100, -100, -500}, {100, -100, 500});
    RigidConn::tConnection target = targetOf(riser, {100, -100, 400});
    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    // The corner (100, 0, 0) lies at angle 0: the box turns there, the route leaves it 20 on.
    const std::vector<ObjectId> boxes = createdOf<BlockReference>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(ObjectPtr<BlockReference>(boxes[0])->rotation(), 0.0, 1e-12);
    expectLines({{{20, 0, 0}, {100, 0, 0}}, {{100, 0, 0}, {100, -100, 0}}});
    expectPipe(riser, {100, -100, -500}, {100, -100, 500});
}

TEST_F(RigidRouteTest, StartPointByTheMediumRulesOfTheTarget)
{
    // In plain use the point nearest to the target point is taken.
    struct Case {
        const char* name;
        ConnTypes::EPipeType medium;
        int found;
        const char* tag;
    };
    const Case cases[] = {
        // The ring line is served by cold water.
        {"ring line", ConnTypes::kRingLine, 1, "KW_____K"},
        // Heating and cooling flow and return: the free point nearest the target (x = 60).
        {"flow and return", ConnTypes::kHeatingCoolingAll, 1, "RL_____K"},
        // Generic points serve other media only in a run.
        {"generic point", ConnTypes::kWarmWater, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset(0, 1);
        const ObjectId object = drawing.addComponent("HK", {{"VL_____K", "", {0, 0, 0}},
                                                            {"RL_____K", "", {50, 0, 0}},
                                                            {"KW_____K", "", {100, 0, 0}},
                                                            {"P1", "", {150, 0, 0}}});
        const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
        RigidConn::tConnection target = targetOf(pipe, {60, -100, 0}, c.medium);
        ConnTypes::tAttrData start;
        ASSERT_EQ(engine.findStartConnection(object, target, start), c.found);
        if (c.found) {
            EXPECT_EQ(start.GetTag(), c.tag);
        }
    }
}

TEST_F(RigidRouteTest, PointStraightAboveThePipeDropsOntoItBesideItsBox)
{
    // The pipe runs right below the connection point, 300 lower. The box stands beside the
    // point, and the route goes down to the pipe there, never along the pipe to its end. Each
    // case has its own place in the drawing, 1000 apart.
    struct Case {
        const char* name;
        int back;
        double x;
        double boxRotation;
        std::vector<RouteSegment> lines;
    };
    const std::vector<Case> cases = {
        // Without back the box keeps the component's direction (+X, 20 long); the route goes
        // down beside it and along the pipe to the meeting point below the connection point.
        {"no back", 0, 0.0, 0.0, {{{20, 0, 300}, {20, 0, 0}}, {{20, 0, 0}, {0, 0, 0}}}},
        // Back 2: the box turns to the back side (+Y); the corner 2 to that side lies near the
        // meeting point, so the route goes from the box to the corner and down.
        {"back 2",
         2,
         1000.0,
         kPi / 2,
         {{{1000, 20, 300}, {1000, 2, 300}}, {{1000, 2, 300}, {1000, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting("ANBINDEN_NACHHINTEN", c.back);
        engine.reset(0, 1);
        const ConnTypes::tAttrData point = addPoint("VLA1.00K", {c.x, 0, 300});
        const ObjectId pipe = addPipe({c.x - 400, 0, 0}, {c.x + 400, 0, 0});
        RigidConn::tConnection target = targetOf(pipe, {c.x + 300, 0, 0});
        ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
        const std::vector<ObjectId> boxes = createdOf<BlockReference>();
        ASSERT_EQ(boxes.size(), 1u);
        expectRoutePoint(ObjectPtr<BlockReference>(boxes[0])->position(), {c.x, 0, 300});
        EXPECT_NEAR(ObjectPtr<BlockReference>(boxes[0])->rotation(), c.boxRotation, 1e-12);
        expectLines(c.lines);
        expectPipe(pipe, {c.x - 400, 0, 0}, {c.x + 400, 0, 0});
    }
}
