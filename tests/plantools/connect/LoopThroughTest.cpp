// Tests of the loop-through route that leads a pipe through the points of a connector box.
#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/tConnection.h"
#include "plantools/connect/fittings/ConnectorBoxes.h"
#include "tests/TestAngles.h"
#include "tests/plantools/connect/RouteTestFixture.h"

#include <gtest/gtest.h>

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

struct LoopThroughTest : RouteTestFixture {
    // The engine of a run that loops through.
    void startRun(int mode)
    {
        engine.reset(mode, 1);
        engine.m_loopThrough = 1;
    }

    RigidConn::tConnection targetOf(ObjectId pipe, const Point3d& targetPoint)
    {
        return RouteTestFixture::targetOf(pipe, targetPoint, ConnTypes::kColdWater);
    }

    void expectPending(const std::vector<tBreakPair>& expected)
    {
        const std::vector<tBreakPair>& pending = pendingBreakPoints();
        ASSERT_EQ(pending.size(), expected.size());
        for (std::size_t i = 0; i < pending.size(); ++i) {
            expectRoutePoint(pending[i].first, expected[i].first);
            expectRoutePoint(pending[i].second, expected[i].second);
        }
    }
};

} // namespace

TEST_F(LoopThroughTest, BoxWithTwoPointsLeavesThePairOfFeetPending)
{
    startRun(0);
    const ConnTypes::tAttrData point = addPoint("KWA1.00K", {0, 0, 0});
    // A box of two points linked to the connection point; the pipe runs below it.
    const ObjectId box =
        drawing.addComponent("Dose", {{"XW1", "", {-13, 30, 0}}, {"XW2", "", {13, 30, 0}}});
    engine.connectorBoxLinks()[point.attributeId] = box;
    const ObjectId pipe = addPipe({200, -100, 0}, {-200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {-150, -100, 0});

    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    expectLines({{{-13, 30, 0}, {-13, -100, 0}}, {{13, 30, 0}, {13, -100, 0}}});
    // The gap runs in the pipe's direction, from right to left; the pipe is split later.
    expectPending({{{13, -100, 0}, {-13, -100, 0}}});
    expectRoutePoint(target.m_restorePointA, {13, -100, 0});
    expectRoutePoint(target.m_restorePointB, {-13, -100, 0});
    expectPipe(pipe, {200, -100, 0}, {-200, -100, 0});
    EXPECT_EQ(engine.usedConnections().at(point.attributeId), 1);

    std::vector<ObjectId> pieces;
    ASSERT_EQ(splitLineAtBreakPoints(pipe, pieces), 2);
    expectPipe(pieces[0], {200, -100, 0}, {13, -100, 0});
    expectPipe(pieces[1], {-13, -100, 0}, {-200, -100, 0});
}

TEST_F(LoopThroughTest, TrimmedLoopKeepsThePointNearerTheTarget)
{
    startRun(0);
    const ConnTypes::tAttrData point = addPoint("KWA1.00K", {0, 0, 0});
    const ObjectId box =
        drawing.addComponent("Dose", {{"XW1", "", {-13, 30, 0}}, {"XW2", "", {13, 30, 0}}});
    engine.connectorBoxLinks()[point.attributeId] = box;
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});

    ASSERT_EQ(engine.drawRigidConnection(point, target, 1, 0), 1);
    expectLines({{{13, 30, 0}, {13, -100, 0}}});
    // The pipe goes on towards the target: its start moves to the one foot.
    expectPipe(pipe, {13, -100, 0}, {200, -100, 0});
    expectPending({{{13, -100, 0}, {13, -100, 0}}});
}

TEST_F(LoopThroughTest, BoxWithoutExactlyTwoPointsIsNotLoopedThrough)
{
    startRun(0);
    const ConnTypes::tAttrData point = addPoint("KWA1.00K", {0, 0, 0});
    const ObjectId box = drawing.addComponent("Dose", {{"XW1", "", {-13, 30, 0}}});
    engine.connectorBoxLinks()[point.attributeId] = box;
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});
    EXPECT_EQ(engine.planRigidRoute(point, target, 0), 0);
    EXPECT_TRUE(pendingBreakPoints().empty());
    EXPECT_TRUE(createdOf<Line>().empty());
}

TEST_F(LoopThroughTest, RunPlacesTheBoxAlongThePipeAndLoopsThroughItsInletAndOutlet)
{
    startRun(1);
    const ConnTypes::tAttrData point = addPoint("KWA1.00K", {0, 0, 0});
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});

    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    // The box lies along the pipe: its angle is the way to the crossing (-90 degrees) plus 90.
    // Its inlet stays at the point, its outlet lies 26.25 x 20 / 26.25 = 20 along the pipe.
    const std::vector<ObjectId> boxes = createdOf<BlockReference>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(engine.takeCreatedIds(false).front(), boxes[0]);
    EXPECT_NEAR(ObjectPtr<BlockReference>(boxes[0])->rotation(), 0.0, 1e-12);
    expectLines({{{0, 0, 0}, {0, -100, 0}}, {{20, 0, 0}, {20, -100, 0}}});
    // A node dot at each crossing, 40 across.
    const std::vector<ObjectId> dots = createdOf<LwPolyline>();
    ASSERT_EQ(dots.size(), 2u);
    expectRoutePoint(ObjectPtr<LwPolyline>(dots[0])->getPoint3dAt(0), {-10, -100, 0});
    expectRoutePoint(ObjectPtr<LwPolyline>(dots[1])->getPoint3dAt(1), {30, -100, 0});
    expectPending({{{0, -100, 0}, {20, -100, 0}}});
    expectPipe(pipe, {-200, -100, 0}, {200, -100, 0});
}

TEST_F(LoopThroughTest, BoxStandingTurnedIsTurnedAlongThePipe)
{
    startRun(1);
    // The component is turned by 90 degrees: its Y axis leads to the pipe. The box is turned
    // like a new box, to the way to the pipe plus 90 degrees, not to the component.
    const ConnTypes::tAttrData point = addPoint("KWA1.00K", {0, 0, 0}, kPi / 2);
    const ObjectId box = insertConnectorBoxBlock(services, {0, 0, 0}, kPi / 2, 20.0, layer);
    ASSERT_FALSE(box.isNull());
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});

    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    EXPECT_NEAR(ObjectPtr<BlockReference>(box)->rotation(), 0.0, 1e-12);
    EXPECT_TRUE(createdOf<BlockReference>().empty());
    expectLines({{{0, 0, 0}, {0, -100, 0}}, {{20, 0, 0}, {20, -100, 0}}});
    expectPending({{{0, -100, 0}, {20, -100, 0}}});
}

TEST_F(LoopThroughTest, LoopOverAHeightDifferenceGoesDownFirst)
{
    services.store.set("ANBINDEN_KNOTENSETZEN", 0, 2);
    startRun(1);
    const ConnTypes::tAttrData point = addPoint("KWA1.00K", {0, 0, 100});
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});

    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    // Direction mode 0 without jump: down to the pipe's height, then across to the crossing.
    expectLines({{{0, 0, 100}, {0, 0, 0}},
                 {{0, 0, 0}, {0, -100, 0}},
                 {{20, 0, 100}, {20, 0, 0}},
                 {{20, 0, 0}, {20, -100, 0}}});
    expectPending({{{0, -100, 0}, {20, -100, 0}}});
}

TEST_F(LoopThroughTest, BoxOnARiserIsLeftToTheOrdinaryRoute)
{
    startRun(1);
    const ConnTypes::tAttrData point = addPoint("KWA1.00K", {0, 0, 0});
    const ObjectId riser = addPipe({0, -100, -500}, {0, -100, 500});
    RigidConn::tConnection target = targetOf(riser, {0, -100, 400});
    EXPECT_EQ(engine.planRigidRoute(point, target, 0), 0);
    EXPECT_TRUE(engine.takeCreatedIds(false).empty());

    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    EXPECT_TRUE(pendingBreakPoints().empty());
    // The ordinary route: the box turned to the riser, the line from its edge to the riser.
    const std::vector<ObjectId> boxes = createdOf<BlockReference>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(ObjectPtr<BlockReference>(boxes[0])->rotation(), -kPi / 2, 1e-12);
    expectLines({{{0, -20, 0}, {0, -100, 0}}});
    expectPipe(riser, {0, -100, -500}, {0, -100, 500});
}

TEST_F(LoopThroughTest, TargetWithMediumDimensionIsNotLoopedThrough)
{
    startRun(1);
    const ConnTypes::tAttrData point = addPoint("KWA1.00K", {0, 0, 0});
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});
    target.m_mediumDimension = 15;
    ASSERT_EQ(engine.drawRigidConnection(point, target, 0, 0), 1);
    EXPECT_TRUE(pendingBreakPoints().empty());
    expectLines({{{0, -20, 0}, {0, -100, 0}}});
}

TEST_F(LoopThroughTest, TrimmedRunUsesTheBoxPointNearerTheTarget)
{
    startRun(1);
    const ConnTypes::tAttrData point = addPoint("KWA1.00K", {0, 0, 0});
    const ObjectId pipe = addPipe({-200, -100, 0}, {200, -100, 0});
    RigidConn::tConnection target = targetOf(pipe, {150, -100, 0});

    ASSERT_EQ(engine.drawRigidConnection(point, target, 1, 0), 1);
    // Of the box's points (0, 0) and (20, 0) the outlet is nearer the target; the pipe goes
    // on to the right, so its start moves to the crossing. A trimmed pipe gets no dot.
    expectLines({{{20, 0, 0}, {20, -100, 0}}});
    EXPECT_TRUE(createdOf<LwPolyline>().empty());
    expectPipe(pipe, {20, -100, 0}, {200, -100, 0});
    expectPending({{{20, -100, 0}, {20, -100, 0}}});
}
