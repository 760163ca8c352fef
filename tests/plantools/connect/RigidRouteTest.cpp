// Tests of the rigid route drawn from a connection point to its pipe.
#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/tConnection.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/Circle.h"
#include "platform/host/db/LayerTableRecord.h"

#include <gtest/gtest.h>

#include <cmath>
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

constexpr double kPi = std::numbers::pi;

struct Segment {
    Point3d start;
    Point3d end;
};

void expectPoint(const Point3d& actual, const Point3d& expected)
{
    EXPECT_NEAR(actual.distanceTo(expected), 0.0, 1e-9)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

struct RigidRouteTest : ::testing::Test {
    RigidRouteTest() : services(drawing.database)
    {
        services.folder = std::string(TVX_SOURCE_DIR) + "/data/Data/";
        setSetting("FR3D_ZEICHNUNGSTYP", 2);
        setSetting("ZEICHNUNGSEINHEIT", 1.0);
        setSetting("FITSCALE", 20.0);
        setSetting("MASSSTAB", 50.0);
        setSetting("KNOTENDURCHMESSER", 0.8);
        setSetting("ANBINDEN_KNOTENSETZEN", 1);
        setSetting("ANBINDEN_SPRUNGSYMBOL", 0);
        setSetting("ANBINDEN_TOLERANZ", 10.0);
        setSetting("ANBINDEN_UEBERSPRUNG", 0);
        setSetting("ANBINDEN_NACHHINTEN", 0);
        setSetting("ANBINDEN_RICHTUNGSMODUS", 0);
        setSetting("VXD_FASENFAKTOR", 1.5);
        engine.setServices(&services);
        {
            ObjectPtr<host::db::SymbolTable> layers(drawing.database.layerTableId(),
                                                    OpenMode::ForWrite);
            layer = *layers->add(std::make_unique<host::db::LayerTableRecord>("H-VL"));
        }
        clearPendingBreakPoints();
    }
    ~RigidRouteTest() override { clearPendingBreakPoints(); }

    template <typename T> void setSetting(const char* name, T value)
    {
        services.store.make_set(name, value, 2);
    }

    ObjectId addPipe(const Point3d& start, const Point3d& end)
    {
        const ObjectId pipe = drawing.addLine(start, end);
        ObjectPtr<Line>(pipe, OpenMode::ForWrite)->setLayer(layer);
        return pipe;
    }

    // One connection point on a component of the block "WT" at the origin, rotated by angle.
    ConnTypes::tAttrData addPoint(const std::string& tag, const Point3d& position,
                                  double angle = 0.0)
    {
        std::vector<ObjectId> attributes;
        component = drawing.addComponent("WT", {{tag, "", position}}, &attributes);
        if (angle != 0.0)
            ObjectPtr<BlockReference>(component, OpenMode::ForWrite)->setRotation(angle);
        return *engine.readAttributePoint(attributes[0]);
    }

    RigidConn::tConnection targetOf(ObjectId pipe, const Point3d& targetPoint,
                                    ConnTypes::EPipeType medium = ConnTypes::kFlow)
    {
        RigidConn::tConnection target;
        target.m_medium = medium;
        target.m_pipe = pipe;
        target.m_layer = layer;
        target.m_targetPoint = targetPoint;
        return target;
    }

    std::vector<ObjectId> created() { return engine.takeCreatedIds(false); }

    // The created entities of one kind, in the order they were created.
    template <typename T> std::vector<ObjectId> createdOf()
    {
        std::vector<ObjectId> out;
        for (ObjectId id : created())
            if (ObjectPtr<T>(id))
                out.push_back(id);
        return out;
    }

    void expectLines(const std::vector<Segment>& expected)
    {
        const std::vector<ObjectId> lines = createdOf<Line>();
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            ObjectPtr<Line> line(lines[i]);
            expectPoint(line->start(), expected[i].start);
            expectPoint(line->end(), expected[i].end);
            EXPECT_EQ(line->layerId(), layer);
        }
    }

    void expectPipe(ObjectId pipe, const Point3d& start, const Point3d& end)
    {
        ObjectPtr<Line> line(pipe);
        ASSERT_TRUE(line);
        expectPoint(line->start(), start);
        expectPoint(line->end(), end);
    }

    // A node dot of the diameter: two vertices half a radius either side of the centre with
    // a width of the radius, so that the filled ring reaches the full diameter.
    void expectDot(ObjectId id, const Point3d& centre, double diameter)
    {
        ObjectPtr<LwPolyline> dot(id);
        ASSERT_TRUE(dot);
        ASSERT_EQ(dot->numVerts(), 2u);
        expectPoint(dot->getPoint3dAt(0), {centre.x - diameter / 4, centre.y, centre.z});
        expectPoint(dot->getPoint3dAt(1), {centre.x + diameter / 4, centre.y, centre.z});
        EXPECT_DOUBLE_EQ(dot->constantWidth(), diameter / 2);
        EXPECT_EQ(dot->layerId(), layer);
    }

    ConnTestDrawing drawing;
    FakeConnServices services;
    CConnEngine engine;
    ObjectId layer;
    ObjectId component;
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
        expectPoint(box->position(), {0, 0, 0});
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
        Segment pipeAfter;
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
        Segment pipeAfter;
    };
    const Case cases[] = {
        {"kept", 0, {{-200, -100, 0}, {200, -100, 0}}},
        {"trimmed at the chamfer end", 1, {{30, -100, 0}, {200, -100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset(0, 1);
        const ConnTypes::tAttrData point = addPoint("VLA1.00F", {0, 0, 0});
        const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
        RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});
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
