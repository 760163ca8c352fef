// Connecting connection points, objects and pipes: U-lines between objects, lines with tees on
// pipes, refusals that leave the drawing alone, and the bevelled branch of a drainage row.
#include "plantools/connect/engine/Connecting.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/ConnectorBoxes.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

using ConnTypes::AttrArray;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

struct ConnectingTest : ::testing::Test {
    ConnectingTest() : services(drawing.database)
    {
        engine.setServices(&services);
        plantools::app::settingsStore() = &services.store;
        services.store.make("ZEICHNUNGSEINHEIT", 1.0, 0);
        services.store.make("FITSCALE", 20.0, 0);
        services.store.make("KONSTRUKTIONSHOEHE", 0.0, 0);
        services.store.make("VXD_FASENFAKTOR", 0.0, 0);
        services.store.make("FR3D_ZEICHNUNGSTYP", 1, 0);
        services.folder = (std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data").string() + "/";
        host::editor::editor().commandLine().clear();
    }
    ~ConnectingTest() override
    {
        plantools::app::settingsStore() = nullptr;
        host::editor::editor().commandLine().clear();
    }

    void setDrawingType(int type) { services.store.set("FR3D_ZEICHNUNGSTYP", type, 2); }

    std::size_t entityCount() { return modelSpaceEntityCount(drawing.database); }
    static std::vector<Point3d> lwPoints(ObjectId id) { return lwPolylinePoints(id); }

    static void expectPoints(const std::vector<Point3d>& actual,
                             const std::vector<Point3d>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_LT(actual[i].distanceTo(expected[i]), 1e-6)
                << i << ": " << actual[i].x << "," << actual[i].y << "," << actual[i].z;
    }

    ConnTestDrawing drawing;
    FakeConnServices services;
    CConnEngine engine;
};

TEST_F(ConnectingTest, RefusalsDrawNothing)
{
    const ObjectId a = drawing.addComponent("HK", {{"VL", "", {0, 0, 0}}});
    const ObjectId b = drawing.addComponent("HK", {{"VL", "", {300, -200, 0}}});
    const std::size_t before = entityCount();

    engine.reset(1, 0);
    ObjectId out;
    // The same object twice: nothing, and no prompt either.
    runAsCommand([&] { engine.connectObjects(out, a, a, 1, 0.0, {}); }, {});
    EXPECT_TRUE(out.isNull());
    EXPECT_TRUE(host::editor::editor().commandLine().transcript().size() <= 2u);

    // Two points of framework objects both have null ids.
    ConnTypes::tAttrData first;
    first.position = {0, 0, 0};
    ConnTypes::tAttrData second;
    second.position = {100, 0, 0};
    EXPECT_TRUE(engine.connectTwoConnections(out, first, second, 0.0, {}, 0.0, 0.0).isNull());

    // A drawing of type 3 draws nothing in mode 1; the points stay free.
    setDrawingType(3);
    engine.reset(1, 0);
    EXPECT_TRUE(engine.connectObjects(out, a, b, 1, 0.0, {}).isNull());
    AttrArray free;
    EXPECT_EQ(engine.getFreeConnections(a, 1, false, free), 1);

    // In mode 0 the objects must carry the medium.
    engine.reset(0, 0);
    EXPECT_TRUE(engine.connectObjects(out, a, b, 2, 0.0, {}).isNull());
    EXPECT_EQ(entityCount(), before);
}

TEST_F(ConnectingTest, ObjectsInModeZeroGetAULineAtTheHeight)
{
    const ObjectId a = drawing.addComponent("HK", {{"VL", "", {0, 0, 0}}});
    const ObjectId b = drawing.addComponent("HK", {{"VL", "", {300, -200, 0}}});
    engine.reset(0, 0);
    ObjectId out;
    ASSERT_FALSE(engine.connectObjects(out, a, b, 1, 100.0, {}).isNull());
    expectPoints(
        lwPoints(out),
        {{0, 0, 0}, {0, 50, 0}, {50, 100, 0}, {250, 100, 0}, {300, 50, 0}, {300, -200, 0}});
    // Both points are used now: a second connection finds none.
    ObjectId again;
    EXPECT_TRUE(engine.connectObjects(again, a, b, 1, 100.0, {}).isNull());

    // With a second abscissa the line becomes a double U-line.
    const ObjectId c = drawing.addComponent("HK", {{"RL", "", {0, 0, 0}}});
    const ObjectId d = drawing.addComponent("HK", {{"RL", "", {400, -300, 0}}});
    ObjectId doubleU;
    AttrArray pc;
    AttrArray pd;
    engine.getConnections(c, 2, false, pc);
    engine.getConnections(d, 2, false, pd);
    ASSERT_FALSE(
        engine.connectTwoConnections(doubleU, pc[0], pd[0], 100.0, {}, 200.0, -200.0).isNull());
    EXPECT_EQ(lwPoints(doubleU).size(), 10u);
}

TEST_F(ConnectingTest, SchemeConnectionIsDraggedAsULine)
{
    const ObjectId a = drawing.addComponent("HK", {{"VL", "", {0, 0, 0}}});
    const ObjectId b = drawing.addComponent("HK", {{"VL", "", {200, 0, 0}}});
    engine.reset(1, 0);
    ObjectId out;
    runAsCommand([&] { engine.connectObjects(out, a, b, 1, 0.0, {}); },
                 {"#drag 100,40", "100,-100"});
    ASSERT_FALSE(out.isNull());
    expectPoints(
        lwPoints(out),
        {{0, 0, 0}, {0, -50, 0}, {50, -100, 0}, {150, -100, 0}, {200, -50, 0}, {200, 0, 0}});
    AttrArray free;
    EXPECT_EQ(engine.getFreeConnections(a, 1, false, free), 0);
}

TEST_F(ConnectingTest, SchemeConnectionToPipeIsStraightAndPlacesTheTee)
{
    const ObjectId pipe = drawing.addPolyline({{0, -100}, {500, -100}});
    const ObjectId component = drawing.addComponent("HK", {{"VL", "", {200, 0, 0}}});
    engine.reset(1, 0);
    ObjectId out;
    runAsCommand(
        [&] {
            engine.connectObjectToPipe(out, component, pipe, 1, {350, -100, 0}, {});
        },
        {});
    ASSERT_FALSE(out.isNull());
    // No jig: straight down to the closest pipe point, then led onto the tee's branch point
    // (fitting scale 20).
    expectPoints(lwPoints(out), {{200, 0, 0}, {200, -80, 0}});
    // The pipe is cut between the tee's outer points.
    expectPoints(lwPoints(pipe), {{0, -100, 0}, {180, -100, 0}});
    bool foundTee = false;
    bool foundPiece = false;
    host::db::ObjectPtr<host::db::BlockTableRecord> model(drawing.database.modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<host::db::BlockReference> tee(id); tee && tee->blockName() == "FIT_TF") {
            foundTee = true;
            EXPECT_LT(tee->position().distanceTo({200, -100, 0}), 1e-9);
        }
        if (id != pipe && id != out &&
            lwPoints(id) == std::vector<Point3d>{{220, -100, 0}, {500, -100, 0}})
            foundPiece = true;
    }
    EXPECT_TRUE(foundTee);
    EXPECT_TRUE(foundPiece);
}

TEST_F(ConnectingTest, ABoxedPointIsConnectedFromItsBoxsFarSide)
{
    // Two flow points marked for a connector box ("A"), each above a pipe at y -100. The first
    // gets a new box turned towards the pipe: the line leaves from its far point 20 below the
    // point. The second has a box standing there already, turned the other way (its far point
    // 20 above): the line leaves from that far point, not from the component's own point.
    const ObjectId pipe = drawing.addPolyline({{0, -100}, {300, -100}});
    const ObjectId component = drawing.addComponent("HK", {{"VLA1.00K", "", {200, 0, 0}}});
    const ObjectId otherPipe = drawing.addPolyline({{350, -100}, {700, -100}});
    const ObjectId other = drawing.addComponent("HK", {{"VLA1.00K", "", {500, 0, 0}}});
    ASSERT_FALSE(
        insertConnectorBoxBlock(services, {500, 0, 0}, std::numbers::pi / 2, 20.0, {}).isNull());
    engine.reset(1, 0);
    ObjectId out;
    ObjectId otherOut;
    runAsCommand(
        [&] {
            engine.connectObjectToPipe(out, component, pipe, 1, {250, -100, 0}, {});
            engine.connectObjectToPipe(otherOut, other, otherPipe, 1, {600, -100, 0}, {});
        },
        {});
    ASSERT_FALSE(out.isNull());
    ASSERT_FALSE(otherOut.isNull());
    // Straight to the pipe, led onto the tee's branch point 20 above it.
    expectPoints(lwPoints(out), {{200, -20, 0}, {200, -80, 0}});
    expectPoints(lwPoints(otherOut), {{500, 20, 0}, {500, -80, 0}});
}

TEST_F(ConnectingTest, ModeZeroNeedsALightweightPolylinePipe)
{
    const ObjectId line = drawing.addLine({0, -100, 0}, {500, -100, 0});
    const ObjectId component = drawing.addComponent("HK", {{"VL", "", {200, 0, 0}}});
    engine.reset(0, 0);
    ObjectId out;
    EXPECT_TRUE(engine.connectObjectToPipe(out, component, line, 1, {350, -100, 0}, {}).isNull());
    Point3d at;
    const ObjectId polyline = drawing.addPolyline({{0, 0}, {100, 100}, {300, 100}});
    ASSERT_TRUE(getPolylinePointAtX(polyline, {200, 0, 0}, at));
    EXPECT_LT(at.distanceTo({200, 100, 0}), 1e-9);
    EXPECT_FALSE(getPolylinePointAtX(polyline, {400, 0, 0}, at));
}

TEST_F(ConnectingTest, DrainageRowGetsABranch)
{
    const ObjectId pipe = drawing.addLine({0, 0, 0}, {1000, 0, 0});
    std::vector<ObjectId> row{drawing.addComponent("WC", {{"SW", "", {100, 300, 0}}}),
                              drawing.addComponent("WC", {{"SW", "", {100, 200, 0}}})};
    engine.reset(1, 0);
    ConnTypes::tPipeData target;
    target.medium = ConnTypes::kWasteWater;
    target.pipeId = pipe;
    target.point = {800, 0, 0};
    target.mediumDimension = 100;
    // A bevel factor of 0: P1 = P2 = F, and the branch runs from F to the last row point.
    ASSERT_TRUE(engine.connectRowToPipe(target, row));
    EXPECT_NE(target.pipeId, pipe);
    EXPECT_LT(target.point.distanceTo({100, 0, 0}), 1e-9);
    ObjectPtr<host::db::Line> branch(target.pipeId);
    ASSERT_TRUE(branch);
    EXPECT_LT(branch->start().distanceTo({100, 0, 0}), 1e-9);
    EXPECT_LT(branch->end().distanceTo({100, 200, 0}), 1e-9);
    branch.close();

    // With a bevel factor of 1 the bevel runs from 100 before the pipe to 100 along it.
    services.store.set("VXD_FASENFAKTOR", 1.0, 2);
    target.pipeId = pipe;
    target.point = {800, 0, 0};
    ASSERT_TRUE(engine.connectRowToPipe(target, row));
    ObjectPtr<host::db::Line> bevelled(target.pipeId);
    ASSERT_TRUE(bevelled);
    EXPECT_LT(bevelled->start().distanceTo({100, 100, 0}), 1e-9);
    bevelled.close();

    // Not in one line, or a row of one: nothing.
    const ObjectId aside = drawing.addComponent("WC", {{"SW", "", {150, 250, 0}}});
    target.pipeId = pipe;
    const std::size_t before = entityCount();
    EXPECT_FALSE(engine.connectRowToPipe(target, {row[0], aside, row[1]}));
    EXPECT_FALSE(engine.connectRowToPipe(target, {row[0]}));
    target.medium = ConnTypes::kFlow;
    EXPECT_FALSE(engine.connectRowToPipe(target, row));
    EXPECT_EQ(entityCount(), before);
}

} // namespace
