// Tests of pipe runs traced through bends and fittings, open pipe ends and blocks cut into pipes.
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/CConnSettings.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

using host::db::BlockReference;
using host::db::Line;
using host::db::LwPolyline;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

// A radiator whose flow leaves downwards to a bend, a straight pipe through a two-way fitting to
// an open end; its return has a pipe of its own.
struct RunDrawing {
    ConnTestDrawing drawing;
    CConnEngine engine;
    ObjectId flowPipe, returnPipe, afterBend, afterFitting;
    ObjectId fitting;

    explicit RunDrawing(const char* fittingName = "Absperrventil")
    {
        drawing.addComponent("Heizkoerper", {{"VL", "", {0, 0, 0}}, {"RL", "", {100, 0, 0}}});
        flowPipe = drawing.addLine({0, 0, 0}, {0, -500, 0});
        returnPipe = drawing.addLine({100, 0, 0}, {100, -300, 0});
        drawing.addComponent("FIT_R90", {{"P1", "", {0, -500, 0}}, {"P2", "", {50, -550, 0}}});
        afterBend = drawing.addLine({50, -550, 0}, {1000, -550, 0});
        fitting = drawing.addComponent(fittingName,
                                       {{"P1", "", {1000, -550, 0}}, {"P2", "", {1100, -550, 0}}});
        afterFitting = drawing.addLine({1100, -550, 0}, {2000, -550, 0});
        engine.reset(0, 1);
        engine.indexDrawingPoints();
    }

    std::vector<ObjectId> trace(ObjectId start, unsigned kind)
    {
        tPipeRun run;
        run.kind = kind;
        run.startPipe = start;
        EXPECT_EQ(engine.tracePipeRun(run), 1);
        return run.ids;
    }
};

} // namespace

TEST(PipeRuns, RunFromARadiatorPassesTheBendAndTheFittingToTheOpenEnd)
{
    RunDrawing d;
    EXPECT_EQ(d.trace(d.flowPipe, 0),
              (std::vector<ObjectId>{d.flowPipe, d.afterBend, d.afterFitting}));
    // A run of kind 1 also crosses the radiator from its flow to its return point, in front.
    EXPECT_EQ(d.trace(d.flowPipe, 1),
              (std::vector<ObjectId>{d.returnPipe, d.flowPipe, d.afterBend, d.afterFitting}));
    // Traced from the far pipe the run is the same, reversed.
    EXPECT_EQ(d.trace(d.afterFitting, 0),
              (std::vector<ObjectId>{d.flowPipe, d.afterBend, d.afterFitting}));
}

// Four pipes joined into a ring by four bends: the trace goes round once and stops where it
// began instead of following the ring for ever.
TEST(PipeRuns, ARingOfPipesIsTracedOnceRound)
{
    ConnTestDrawing drawing;
    const ObjectId bottom = drawing.addLine({10, 0, 0}, {990, 0, 0});
    drawing.addComponent("FIT_R90", {{"P1", "", {990, 0, 0}}, {"P2", "", {1000, 10, 0}}});
    const ObjectId right = drawing.addLine({1000, 10, 0}, {1000, 990, 0});
    drawing.addComponent("FIT_R90", {{"P1", "", {1000, 990, 0}}, {"P2", "", {990, 1000, 0}}});
    const ObjectId top = drawing.addLine({990, 1000, 0}, {10, 1000, 0});
    drawing.addComponent("FIT_R90", {{"P1", "", {10, 1000, 0}}, {"P2", "", {0, 990, 0}}});
    const ObjectId left = drawing.addLine({0, 990, 0}, {0, 10, 0});
    drawing.addComponent("FIT_R90", {{"P1", "", {0, 10, 0}}, {"P2", "", {10, 0, 0}}});
    CConnEngine engine;
    engine.reset(0, 1);
    engine.indexDrawingPoints();
    tPipeRun run;
    run.startPipe = bottom;
    ASSERT_EQ(engine.tracePipeRun(run), 1);
    std::vector<ObjectId> traced = run.ids;
    std::sort(traced.begin(), traced.end());
    std::vector<ObjectId> ring{bottom, right, top, left};
    std::sort(ring.begin(), ring.end());
    EXPECT_EQ(traced, ring);
}

TEST(PipeRuns, RunEndBlocksStopTheRun)
{
    for (const char* name : {"FIT_TF", "H_PUMPE", "vv_a05", "Dose", "S_VALVE_HAE"}) {
        SCOPED_TRACE(name);
        RunDrawing d(name);
        EXPECT_TRUE(d.engine.isRunEndBlock(d.fitting));
        EXPECT_EQ(d.trace(d.flowPipe, 0), (std::vector<ObjectId>{d.flowPipe, d.afterBend}));
    }
    // Case matters for the exact names and the first prefixes; "H_701" ends a run only when it
    // carries the suite's own data.
    for (const char* name : {"h_pumpe", "fit_t", "H_701", "FIT_R90"}) {
        SCOPED_TRACE(name);
        RunDrawing d(name);
        EXPECT_FALSE(d.engine.isRunEndBlock(d.fitting));
    }
}

TEST(PipeRuns, StartPipeBetweenPlainPipesIsARunOfItsOwn)
{
    ConnTestDrawing drawing;
    const ObjectId a = drawing.addLine({0, 0, 0}, {100, 0, 0});
    drawing.addLine({100, 0, 0}, {200, 0, 0});
    CConnEngine engine;
    engine.indexDrawingPoints();
    tPipeRun run;
    run.startPipe = a;
    ASSERT_EQ(engine.tracePipeRun(run), 1);
    EXPECT_EQ(run.ids, std::vector<ObjectId>{a});
    tPipeRun unreadable;
    EXPECT_EQ(engine.tracePipeRun(unreadable), 0);
}

TEST(PipeRuns, PassThroughPointsByKindOfComponent)
{
    ConnTestDrawing drawing;
    std::vector<ObjectId> twoWay;
    const ObjectId bend = drawing.addComponent(
        "B", {{"P1", "", {0, 0, 0}}, {"P2", "", {10, 0, 0}}, {"VL", "", {5, 5, 0}}}, &twoWay);
    std::vector<ObjectId> branchPoints;
    const ObjectId branch = drawing.addComponent(
        "T", {{"P1", "", {0, 100, 0}}, {"P2", "", {10, 100, 0}}, {"P3", "", {5, 110, 0}}},
        &branchPoints);
    drawing.addLine({5, 110, 0}, {5, 200, 0}); // only the third point has a pipe
    CConnEngine engine;
    engine.indexDrawingPoints();
    tPipeRun run;
    Point3d out;
    ASSERT_TRUE(engine.findPassThroughConnection(bend, twoWay[0], run, out));
    EXPECT_TRUE(out.isEqualTo({10, 0, 0}));
    // Arriving at neither generic point of a two-way block ends the run.
    EXPECT_FALSE(engine.findPassThroughConnection(bend, twoWay[2], run, out));
    ASSERT_TRUE(engine.findPassThroughConnection(branch, branchPoints[0], run, out));
    EXPECT_TRUE(out.isEqualTo({5, 110, 0}));
}

TEST(PipeRuns, AppendObjectIdAddsAtEitherEndAndIgnoresNull)
{
    tPipeRun run;
    ConnTestDrawing drawing;
    const ObjectId a = drawing.addLine({0, 0, 0}, {1, 0, 0});
    const ObjectId b = drawing.addLine({1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(run.appendObjectId(ObjectId(), true), nullptr);
    EXPECT_EQ(run.appendObjectId(a, true), &run.ids);
    run.appendObjectId(b, false);
    EXPECT_EQ(run.ids, (std::vector<ObjectId>{b, a}));
}

TEST(PipeRuns, OpenPipeEndsLeaveOutJointsAndConnectionPoints)
{
    RunDrawing d;
    ObjectId layer;
    {
        ObjectPtr<Line> line(d.flowPipe);
        layer = line->layerId();
    }
    // A pipe that joins another end to end is no open end at the joint.
    d.drawing.addLine({2000, -550, 0}, {2000, 0, 0});
    d.engine.indexDrawingPoints();
    std::vector<Point3d> ends;
    d.engine.findOpenPipeEnds({layer}, ends);
    auto has = [&](const Point3d& p) {
        return std::any_of(ends.begin(), ends.end(),
                           [&](const Point3d& e) { return e.isEqualTo(p); });
    };
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_TRUE(has({100, -300, 0}));
    EXPECT_TRUE(has({2000, 0, 0}));
    std::vector<Point3d> none;
    d.engine.findOpenPipeEnds({}, none);
    EXPECT_TRUE(none.empty()) << "no layer of the list";
}

namespace {

// The open pipe ends on the layer of the line, with the points of the drawing indexed afresh,
// in the order reported.
std::vector<Point3d> openEndsOnLayerOf(ObjectId line)
{
    CConnEngine engine;
    engine.indexDrawingPoints();
    ObjectId layer;
    {
        ObjectPtr<Line> opened(line);
        layer = opened->layerId();
    }
    std::vector<Point3d> ends;
    engine.findOpenPipeEnds({layer}, ends);
    return ends;
}

// The open pipe ends on the layer of the line are the expected points in any order.
void expectOpenEndsOnLayerOf(ObjectId line, std::vector<Point3d> expected)
{
    std::vector<Point3d> ends = openEndsOnLayerOf(line);
    auto byPlace = [](const Point3d& a, const Point3d& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    };
    std::sort(ends.begin(), ends.end(), byPlace);
    std::sort(expected.begin(), expected.end(), byPlace);
    ASSERT_EQ(ends.size(), expected.size());
    for (std::size_t k = 0; k < ends.size(); ++k)
        EXPECT_TRUE(ends[k].isEqualTo(expected[k])) << k;
}

} // namespace

TEST(PipeRuns, OpenPipeEndsMeetNeighboursWithinThePointTolerance)
{
    // The point tolerance is half a drawing unit: an end 0.3 from another line's end or from a
    // connection point is no open end, one 10 away is, also where the two points round to
    // different point keys.
    ConnTestDrawing drawing;
    const ObjectId first = drawing.addLine({0, 0, 0}, {1000, 0, 0});
    drawing.addLine({0, 10, 0}, {0, 5000, 0});
    drawing.addLine({3000, 0, 0}, {4000, 0, 0});
    drawing.addLine({4000, 0, 0}, {4000, 1000, 0});
    drawing.addLine({6000, 0, 0}, {7000, 0, 0});
    drawing.addLine({7000.3, 0, 0}, {7000.3, 500, 0});
    drawing.addLine({9000, 0, 0}, {9000, 1000, 0});
    drawing.addComponent("V", {{"P1", "", {9000.2, 1000, 0}}});
    expectOpenEndsOnLayerOf(first, {{0, 0, 0},
                                    {1000, 0, 0},
                                    {0, 10, 0},
                                    {0, 5000, 0},
                                    {3000, 0, 0},
                                    {4000, 1000, 0},
                                    {6000, 0, 0},
                                    {7000.3, 500, 0},
                                    {9000, 0, 0}});
}

TEST(PipeRuns, OpenPipeEndsFoundOnEitherSideOfCellBordersInEveryQuadrant)
{
    // Joints whose two ends lie 0.3 apart (within the tolerance of half a unit) in every
    // direction, next to whole and half units where the search's cells meet, on both sides of
    // the axes; beside each, two lines whose ends lie 10 apart. Only the far ends of the
    // joints are open, and all four ends of the pairs 10 apart.
    ConnTestDrawing drawing;
    const ObjectId first = drawing.addLine({-90000, -90000, 0}, {-89000, -90000, 0});
    std::vector<Point3d> expected = {{-90000, -90000, 0}, {-89000, -90000, 0}};
    const Point3d places[] = {{-5000.98, -3000.02, 0}, {-0.02, 0.98, 0}, {2000.99, -0.49, 0},
                              {0.49, -1999.51, 0},     {7.5, 7.5, 0},    {-1.01, -0.99, 0}};
    const Vector3d steps[] = {{0.3, 0, 0},     {-0.3, 0, 0},     {0, 0.3, 0},     {0, -0.3, 0},
                              {0.21, 0.21, 0}, {-0.21, 0.21, 0}, {0.21, -0.21, 0}};
    const Vector3d up(0, 200, 0), along(300, 0, 0);
    double shift = 0;
    for (const Point3d& place : places)
        for (const Vector3d& step : steps) {
            const Point3d at = place + Vector3d(shift, 0, 0);
            shift += 1000;
            drawing.addLine(at - up, at);
            drawing.addLine(at + step, at + step + up);
            expected.push_back(at - up);
            expected.push_back(at + step + up);
            const Point3d apart = at + Vector3d(0, 5000, 0);
            drawing.addLine(apart - along, apart);
            drawing.addLine(apart + step * (10 / step.length()), apart + along);
            expected.insert(expected.end(), {apart - along, apart,
                                             apart + step * (10 / step.length()), apart + along});
        }
    expectOpenEndsOnLayerOf(first, expected);
}

TEST(PipeRuns, OpenPipeEndsComeInTheDrawingsOrder)
{
    // Lines in the order they were drawn, each start before its end, then the polylines: the
    // polyline drawn first comes last. The joint of the third and fourth line is left out.
    ConnTestDrawing drawing;
    drawing.addPolyline({{500, 500}, {600, 500}, {600, 600}});
    const ObjectId first = drawing.addLine({300, 0, 0}, {200, 0, 0});
    drawing.addLine({-7000, 40, 0}, {0, 0, 0});
    drawing.addLine({100, 0.2, 0}, {100, 300, 0});
    drawing.addLine({9000, -3000, 0}, {100, 0, 0});
    drawing.addLine({-50, 20, 0}, {-50, -20, 0});
    const std::vector<Point3d> expected = {
        {300, 0, 0},      {200, 0, 0},  {-7000, 40, 0}, {0, 0, 0},     {100, 300, 0},
        {9000, -3000, 0}, {-50, 20, 0}, {-50, -20, 0},  {500, 500, 0}, {600, 600, 0}};
    EXPECT_EQ(openEndsOnLayerOf(first), expected);
}

TEST(PipeRuns, BlockCutIntoALineLeavesPipeOnBothSides)
{
    ConnTestDrawing drawing;
    const ObjectId pipe = drawing.addLine({0, 0, 0}, {1000, 0, 0});
    const ObjectId valve =
        drawing.addComponent("V", {{"P1", "", {450, 0, 0}}, {"P2", "", {550, 0, 0}}});
    CConnEngine engine;
    ObjectId piece;
    ASSERT_EQ(engine.insertBlockIntoPipe(valve, pipe, piece), 1);
    ObjectPtr<Line> first(pipe);
    ObjectPtr<Line> second(piece);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->start().isEqualTo({0, 0, 0}));
    EXPECT_TRUE(first->end().isEqualTo({450, 0, 0}));
    EXPECT_TRUE(second->start().isEqualTo({550, 0, 0}));
    EXPECT_TRUE(second->end().isEqualTo({1000, 0, 0}));
    EXPECT_EQ(second->layerId(), first->layerId());
}

TEST(PipeRuns, BlockNearlyAsLongAsThePipeShrinksBeforeTheCut)
{
    ConnTestDrawing drawing;
    // e / d = 120 / 100 = 1.2 < 1.25: the block shrinks to 0.65 x 1.2 = 0.78 about its origin.
    const ObjectId pipe = drawing.addLine({-60, 0, 0}, {60, 0, 0});
    const ObjectId valve =
        drawing.addComponent("V", {{"P1", "", {-50, 0, 0}}, {"P2", "", {50, 0, 0}}});
    CConnEngine engine;
    ObjectId piece;
    ASSERT_EQ(engine.insertBlockIntoPipe(valve, pipe, piece), 1);
    {
        ObjectPtr<BlockReference> block(valve);
        EXPECT_NEAR(block->scaleFactors().sx, 0.78, 1e-12);
    }
    ObjectPtr<Line> first(pipe);
    ObjectPtr<Line> second(piece);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->end().isEqualTo({-39, 0, 0}));
    EXPECT_TRUE(second->start().isEqualTo({39, 0, 0}));
    EXPECT_TRUE(second->end().isEqualTo({60, 0, 0}));
}

TEST(PipeRuns, OnlyATwoWayBlockAlongAShortLineThatKeepsItsShrunkPointsGoesInShrunk)
{
    // A valve at the origin with its points 100 apart; shrunk by 0.65 x e / 100 about the
    // origin, its points stand 0.325 e either side of it.
    struct Row {
        const char* name;
        Point3d start, end;
        std::vector<ComponentTestDrawing::Point> points;
        bool fits;
    };
    const std::vector<ComponentTestDrawing::Point> along = {{"P1", "", {-50, 0, 0}},
                                                            {"P2", "", {50, 0, 0}}};
    const Row rows[] = {
        {"120 long, the valve in its middle: points at -39 and 39",
         {-60, 0, 0},
         {60, 0, 0},
         along,
         true},
        {"124 long, just under 1.25 times the spacing", {-62, 0, 0}, {62, 0, 0}, along, true},
        {"125 long, 1.25 times the spacing: cut at full size",
         {-62.5, 0, 0},
         {62.5, 0, 0},
         along,
         false},
        {"a long pipe", {-500, 0, 0}, {500, 0, 0}, along, false},
        {"120 long but 20 from its start: the shrunk point -39 hangs over",
         {-20, 0, 0},
         {100, 0, 0},
         along,
         false},
        {"turned across the pipe",
         {-60, 0, 0},
         {60, 0, 0},
         {{"P1", "", {0, -50, 0}}, {"P2", "", {0, 50, 0}}},
         false},
        {"one point only", {-60, 0, 0}, {60, 0, 0}, {{"P1", "", {-50, 0, 0}}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConnTestDrawing drawing;
        const ObjectId pipe = drawing.addLine(row.start, row.end);
        const ObjectId valve = drawing.addComponent("V", row.points);
        CConnEngine engine;
        EXPECT_EQ(engine.fitsShrunkIntoLine(valve, pipe), row.fits);
        ObjectPtr<BlockReference> block(valve);
        EXPECT_DOUBLE_EQ(block->scaleFactors().sx, 1.0) << "asking changes nothing";
    }
}

TEST(PipeRuns, BlockCutIntoAPolylineSegment)
{
    ConnTestDrawing drawing;
    const ObjectId pipe = drawing.addPolyline({{0, 0}, {1000, 0}, {1000, 1000}});
    const ObjectId valve =
        drawing.addComponent("V", {{"P1", "", {450, 0, 0}}, {"P2", "", {550, 0, 0}}});
    CConnEngine engine;
    ObjectId piece;
    ASSERT_EQ(engine.insertBlockIntoPipe(valve, pipe, piece), 1);
    ObjectPtr<LwPolyline> first(pipe);
    ObjectPtr<LwPolyline> rest(piece);
    ASSERT_TRUE(first && rest);
    ASSERT_EQ(first->numVerts(), 2u);
    EXPECT_TRUE(first->getPoint3dAt(1).isEqualTo({450, 0, 0}));
    ASSERT_EQ(rest->numVerts(), 3u);
    EXPECT_TRUE(rest->getPoint3dAt(0).isEqualTo({550, 0, 0}));
    EXPECT_TRUE(rest->getPoint3dAt(2).isEqualTo({1000, 1000, 0}));
}

TEST(PipeRuns, BlockWhoseNearestPointsCoincideAndHoldNeitherEndIsNotCut)
{
    ConnTestDrawing drawing;
    const ObjectId pipe = drawing.addLine({0, 0, 0}, {1000, 0, 0});
    const ObjectId block =
        drawing.addComponent("V", {{"P1", "", {500, 0, 0}}, {"P2", "", {500, 10, 0}}});
    const ObjectId single = drawing.addComponent("W", {{"P1", "", {500, 0, 0}}});
    CConnEngine engine;
    ObjectId piece;
    EXPECT_EQ(engine.insertBlockIntoPipe(block, pipe, piece), 0);
    EXPECT_EQ(engine.insertBlockIntoPipe(single, pipe, piece), 0) << "fewer than two points";
    ObjectPtr<Line> line(pipe);
    EXPECT_TRUE(line->end().isEqualTo({1000, 0, 0}));
}

TEST(PipeRuns, PointsInsideExtentsAlsoForFlatExtents)
{
    struct Row {
        const char* name;
        host::geom::Extents3d extents;
        Point3d point;
        bool inside;
    };
    const host::geom::Extents3d flat({0, 0, 0}, {10, 10, 0});
    const host::geom::Extents3d box({0, 0, 0}, {10, 10, 5});
    const Row rows[] = {
        {"flat, in its plane", flat, {5, 5, 0}, true},
        {"flat, above", flat, {5, 5, 1}, false},
        {"flat, on the x border", flat, {0, 5, 0}, false},
        {"box, at the bottom", box, {5, 5, 0}, true},
        {"box, inside", box, {5, 5, 2.5}, true},
        {"box, above", box, {5, 5, 6}, false},
        {"box, beside in y", box, {5, 10.5, 1}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isPointInsideExtents(row.extents, row.point), row.inside);
    }
}

TEST(PipeRuns, SegmentOfAPolylineNearestToThePoint)
{
    ConnTestDrawing drawing;
    const ObjectId polyline = drawing.addPolyline({{0, 0}, {0, 0}, {100, 0}, {100, 100}});
    tPipeSegment segment;
    ASSERT_TRUE(getPipeSegmentAtPoint(polyline, {90, 60, 0}, segment));
    EXPECT_TRUE(segment.start.isEqualTo({100, 0, 0}));
    EXPECT_TRUE(segment.end.isEqualTo({100, 100, 0}));
    ASSERT_TRUE(getPipeSegmentAtPoint(polyline, {50, 1, 0}, segment));
    EXPECT_TRUE(segment.start.isEqualTo({0, 0, 0})) << "the zero-length segment is skipped";
    const ObjectId block = drawing.addComponent("V", {});
    EXPECT_FALSE(getPipeSegmentAtPoint(block, {0, 0, 0}, segment));
}

TEST(PipeRuns, RetracingADeviceTakesItsRoutesAwayAndNamesThePipesTheyMet)
{
    ConnTestDrawing drawing;
    FakeConnServices services(drawing.database);
    CConnEngine engine;
    engine.setServices(&services);
    const ObjectId radiator =
        drawing.addComponent("HK", {{"VL", "", {0, 0, 0}}, {"RL", "", {100, 0, 0}}});
    const ObjectId flowRoute = drawing.addLine({0, 0, 0}, {0, -100, 0});
    const ObjectId flowMain = drawing.addLine({-500, -100, 0}, {500, -100, 0});
    const ObjectId returnRoute = drawing.addLine({100, 0, 0}, {100, -200, 0});
    // The return pipe is the piece of a straight pipe that the route had split.
    const ObjectId returnPiece = drawing.addLine({100, -200, 0}, {500, -200, 0});
    const ObjectId bare = drawing.addComponent("NICHTS", {{"XX", "", {900, 0, 0}}});

    std::vector<ConnTypes::tPipeData> pipes;
    std::vector<int> joined;
    EXPECT_FALSE(engine.tracePipesFromObject(radiator, pipes, joined))
        << "no connection settings on the device";
    CConnSettings settings;
    settings.m_drawingType = 0;
    ASSERT_TRUE(settings.store(services.store, radiator));

    ASSERT_TRUE(engine.tracePipesFromObject(radiator, pipes, joined));
    ASSERT_EQ(pipes.size(), 2u);
    EXPECT_EQ(pipes[0].pipeId, flowMain);
    EXPECT_TRUE(pipes[0].point.isEqualTo({0, -100, 0}));
    EXPECT_EQ(joined[0], 0);
    EXPECT_EQ(pipes[1].pipeId, returnPiece);
    EXPECT_TRUE(pipes[1].point.isEqualTo({100, -200, 0}));
    EXPECT_EQ(joined[1], 1);
    EXPECT_FALSE(ObjectPtr<Line>(flowRoute));
    EXPECT_FALSE(ObjectPtr<Line>(returnRoute));
    EXPECT_TRUE(ObjectPtr<Line>(flowMain));

    EXPECT_FALSE(engine.tracePipesFromObject(bare, pipes, joined)) << "no point of its media";
    EXPECT_TRUE(ObjectPtr<BlockReference>(bare));
    EXPECT_TRUE(engine.tracePipesFromObject(flowMain, pipes, joined)) << "no component";
    EXPECT_TRUE(pipes.empty());
}

TEST(PipeRuns, RetracingThroughConnectorBoxesBesideTheDevicesInsertionPoint)
{
    // A radiator drawn from its body's corner: its connections ("A": met through a connector
    // box) stand 110 and 40 left of it and 50 below, away from its insertion point. Each box
    // stands on its connection and hands on 20 lower, where the route runs down to its main.
    ConnTestDrawing drawing;
    FakeConnServices services(drawing.database);
    CConnEngine engine;
    engine.setServices(&services);
    const ObjectId radiator = drawing.addComponent(
        "O_HK", {{"VLA1.00K", "", {-110, -50, 0}}, {"RLA1.00K", "", {-40, -50, 0}}});
    CConnSettings settings;
    settings.m_drawingType = 0;
    ASSERT_TRUE(settings.store(services.store, radiator));
    std::vector<ObjectId> boxes;
    for (const auto& [tag, x] : {std::pair("VL", -110.0), std::pair("RL", -40.0)}) {
        const ObjectId box = drawing.addComponent("Dose", {{tag, "", {x, -70, 0}}});
        ObjectPtr<BlockReference>(box, host::db::OpenMode::ForWrite)->setPosition({x, -50, 0});
        boxes.push_back(box);
    }
    const ObjectId flowRoute = drawing.addLine({-110, -70, 0}, {-110, -500, 0});
    const ObjectId returnRoute = drawing.addLine({-40, -70, 0}, {-40, -650, 0});
    const ObjectId flowMain = drawing.addLine({-1000, -500, 0}, {1000, -500, 0});
    const ObjectId returnMain = drawing.addLine({-1000, -650, 0}, {1000, -650, 0});

    std::vector<ConnTypes::tPipeData> pipes;
    std::vector<int> joined;
    ASSERT_TRUE(engine.tracePipesFromObject(radiator, pipes, joined));
    ASSERT_EQ(pipes.size(), 2u);
    EXPECT_EQ(pipes[0].pipeId, flowMain);
    EXPECT_TRUE(pipes[0].point.isEqualTo({-110, -500, 0}));
    EXPECT_EQ(pipes[1].pipeId, returnMain);
    EXPECT_TRUE(pipes[1].point.isEqualTo({-40, -650, 0}));
    EXPECT_EQ(joined, (std::vector<int>{0, 0})) << "the mains run on through the points met";
    // Boxes and routes go; the device and the mains stay.
    for (const ObjectId gone : {boxes[0], boxes[1], flowRoute, returnRoute})
        EXPECT_FALSE(ObjectPtr<host::db::Entity>(gone));
    EXPECT_TRUE(ObjectPtr<BlockReference>(radiator));
    EXPECT_TRUE(ObjectPtr<Line>(flowMain));
    EXPECT_TRUE(ObjectPtr<Line>(returnMain));
}

TEST(PipeRuns, AJointIsNoOpenEndWhenLaterLinesTookBothEndsOfALine)
{
    // The middle of a chain drawn first, then the lines at its two ends, and a tee whose stem is
    // drawn before the run it meets: the index names the later line at each joint, and the
    // earlier line still ends there.
    ConnTestDrawing drawing;
    const ObjectId first = drawing.addLine({0, 0, 0}, {1000, 0, 0});
    drawing.addLine({0, 0, 0}, {0, 1000, 0});
    drawing.addLine({1000, 0, 0}, {1000, 1000, 0});
    drawing.addLine({5000, 0, 0}, {5000, 500, 0});
    drawing.addLine({4000, 0, 0}, {5000, 0, 0});
    drawing.addLine({5000, 0, 0}, {6000, 0, 0});
    expectOpenEndsOnLayerOf(
        first, {{0, 1000, 0}, {1000, 1000, 0}, {5000, 500, 0}, {4000, 0, 0}, {6000, 0, 0}});
}

TEST(PipeRuns, OpenPipeEndsWhereAPolylineTookALinesEndOrALineHasNoLength)
{
    // A polyline that ends where a line ends takes the point over in the index, and the line
    // still ends there: neither end is open. Where a polyline ends at both ends of a line, or a
    // line at a polyline's end, the same. A line of no length has one open end, its only point.
    ConnTestDrawing drawing;
    const ObjectId first = drawing.addLine({0, 0, 0}, {1000, 0, 0});
    drawing.addPolyline({{1000, 0}, {1000, 500}, {2000, 500}});
    drawing.addLine({3000, 0, 0}, {4000, 0, 0});
    drawing.addPolyline({{3000, 0}, {3500, 800}, {4000, 0}});
    drawing.addLine({5000, 0, 0}, {5000, 0, 0});
    drawing.addPolyline({{6000, 0}, {6000, 900}});
    drawing.addLine({6000, 900, 0}, {6500, 900, 0});
    EXPECT_EQ(openEndsOnLayerOf(first),
              (std::vector<Point3d>{
                  {0, 0, 0}, {5000, 0, 0}, {6500, 900, 0}, {2000, 500, 0}, {6000, 0, 0}}));
}

TEST(PipeRuns, OpenPipeEndsOfManyLinesAreThoseNoOtherLineEndsNear)
{
    // Thousands of lines, a third of them starting at an end of an earlier one (on it, or 0.3
    // beside it): the ends reported are those that no other line ends within half a unit of, in
    // the order they were drawn, as comparing every pair finds. The lines are strewn over all
    // four quadrants, or start in one column, as a riser scheme's do, where thousands of points
    // share a column of the search's cells. Thousands of polylines beyond the lines, to either
    // side, end where no line ends: every polyline end is open, reported after the lines'.
    enum Layout { kStrewn, kColumn, kPolylinesBeyond };
    for (const Layout layout : {kStrewn, kColumn, kPolylinesBeyond}) {
        SCOPED_TRACE(layout);
        const bool column = layout == kColumn;
        ConnTestDrawing drawing;
        std::mt19937 random(20261216);
        std::uniform_real_distribution<double> coordinate(-2.0e6, 2.0e6);
        std::uniform_real_distribution<double> step(50.0, 3000.0);
        std::vector<std::pair<Point3d, Point3d>> lines;
        ObjectId first;
        for (int k = 0; k < 3000; ++k) {
            const double x = coordinate(random);
            Point3d start(column ? 0.0 : x, coordinate(random), 0);
            if (k % 3 == 2) {
                const auto& earlier = lines[random() % lines.size()];
                start = (random() % 2 ? earlier.first : earlier.second) +
                        Vector3d(random() % 2 ? 0.3 : 0.0, 0, 0);
            }
            const Point3d end = start + Vector3d(step(random), step(random) - 1500.0, 0);
            const ObjectId id = drawing.addLine(start, end);
            if (k == 0)
                first = id;
            lines.emplace_back(start, end);
        }
        std::vector<Point3d> expected;
        for (std::size_t k = 0; k < lines.size(); ++k)
            for (const Point3d& end : {lines[k].first, lines[k].second}) {
                bool near = false;
                for (std::size_t other = 0; other < lines.size() && !near; ++other)
                    near = other != k && (end.distanceTo(lines[other].first) < 0.5 ||
                                          end.distanceTo(lines[other].second) < 0.5);
                if (!near)
                    expected.push_back(end);
            }
        if (layout == kPolylinesBeyond)
            for (int k = 0; k < 2500; ++k) {
                const double x = (k % 2 ? 3.0e6 : -5.0e6) + 700.0 * (k / 2);
                const double y = -1.0e5 + 80.0 * k;
                drawing.addPolyline({{x, y}, {x + 300.0, y + 10.0}, {x + 600.0, y}});
                expected.push_back({x, y, 0});
                expected.push_back({x + 600.0, y, 0});
            }
        EXPECT_EQ(openEndsOnLayerOf(first), expected);
    }
}
