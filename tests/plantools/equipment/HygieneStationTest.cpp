// The hygiene station: the order of its picks and sensors, its cable labels, the tests on pipe
// pieces, and its removal with the pipes of its sensors joined again.
#include "plantools/equipment/HygieneStation.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/equipment/StationPipes.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using HygieneStation::PlacementStep;

namespace {

HA::SENSORDATAS sensorsNumbered(const std::vector<int>& numbers)
{
    HA::SENSORDATAS sensors;
    for (int number : numbers) {
        HA::SENSORDATA sensor;
        sensor.number = number;
        sensors.push_back(sensor);
    }
    return sensors;
}

struct HygieneStationTest : ::testing::Test {
    HygieneStationTest() : services(drawing.database)
    {
        plantools::app::settingsStore() = &services.store;
        CConnEngine::getInstance()->setServices(&services);
        services.store.make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        services.store.make_set("FR3D_ZEICHNUNGSTYP", 2, 2);
        host::editor::editor().commandLine().clear();
        host::app::uiDriver().reset();
    }
    ~HygieneStationTest() override
    {
        host::editor::editor().commandLine().clear();
        host::app::uiDriver().reset();
        CConnEngine::getInstance()->setServices(nullptr);
        CConnEngine::destroyInstance();
        plantools::app::settingsStore() = nullptr;
    }

    static bool alive(ObjectId id) { return static_cast<bool>(ObjectPtr<host::db::Entity>(id)); }

    static void expectLine(ObjectId id, const Point3d& a, const Point3d& b)
    {
        ObjectPtr<host::db::Line> line(id);
        ASSERT_TRUE(line);
        EXPECT_TRUE((line->start().isEqualTo(a) && line->end().isEqualTo(b)) ||
                    (line->start().isEqualTo(b) && line->end().isEqualTo(a)))
            << line->start().x << "," << line->start().y << " - " << line->end().x << ","
            << line->end().y;
    }

    // A sensor at the point with its pipe points 50 to either side.
    ObjectId sensorAt(const Point3d& at)
    {
        const ObjectId sensor =
            drawing.addComponent("HS_SENSOR_T", {{"P1", "", at + host::geom::Vector3d(-50, 0, 0)},
                                                 {"P2", "", at + host::geom::Vector3d(50, 0, 0)}});
        ObjectPtr<host::db::BlockReference>(sensor, OpenMode::ForWrite)->setPosition(at);
        return sensor;
    }

    void record(const char* key, const std::vector<ObjectId>& ids, ObjectId owner)
    {
        plantools::app::IdArray list;
        for (const ObjectId& id : ids)
            list.Add(id);
        CString text;
        plantools::app::idsToHandleList(list, text);
        services.store.make_set(key, text, 4, owner);
    }

    // The entity on the layer, made when missing.
    ObjectId onLayer(ObjectId id, const char* layer)
    {
        {
            ObjectPtr<host::db::SymbolTable> layers(drawing.database.layerTableId(),
                                                    OpenMode::ForWrite);
            if (!layers->has(layer)) {
                EXPECT_TRUE(layers->add(std::make_unique<host::db::LayerTableRecord>(layer)).ok());
            }
        }
        EXPECT_TRUE(ObjectPtr<host::db::Entity>(id, OpenMode::ForWrite)->setLayer(layer).ok());
        return id;
    }

    // A connector box standing at the point, its second point 26.25 to the right.
    ObjectId boxAt(const Point3d& at)
    {
        const ObjectId box = drawing.addComponent(
            "Dose", {{"XW1", "", at}, {"XW2", "", at + host::geom::Vector3d(26.25, 0, 0)}});
        ObjectPtr<host::db::BlockReference>(box, OpenMode::ForWrite)->setPosition(at);
        return box;
    }

    ConnTestDrawing drawing;
    FakeConnServices services;
};

const char* const kRingLayer = "EG_1_S_GR_ZEICHNEN_TWR";
const char* const kColdLayer = "EG_1_S_GR_ZEICHNEN_TWK";

} // namespace

TEST(HygieneStationOrder, EachPointIsFollowedByItsSensors)
{
    struct Case {
        const char* name;
        int points;
        std::vector<int> numbers;
        std::vector<PlacementStep> steps;
    };
    const Case cases[] = {
        {"two points, sensors 0 0 1",
         2,
         {0, 0, 1},
         {{true, 0}, {false, 0}, {false, 1}, {true, 1}, {false, 2}}},
        {"no points: every sensor at once", 0, {1, 0, -1}, {{false, 0}, {false, 1}, {false, 2}}},
        {"sensors of no point are not asked for",
         3,
         {-1, 2, 5},
         {{true, 0}, {true, 1}, {true, 2}, {false, 1}}},
        {"no sensors", 2, {}, {{true, 0}, {true, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HygieneStation::placementOrder(c.points, sensorsNumbered(c.numbers)), c.steps);
    }
}

TEST(HygieneStationLabels, TheFirstFreeLabelIsTakenAndExhaustionIsReported)
{
    bool exhausted = true;
    EXPECT_EQ(HygieneStation::firstFreeCableLabel({"A0", "A1", "A3"}, exhausted), "A2");
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(HygieneStation::firstFreeCableLabel({}, exhausted), "A0");
    std::vector<CString> taken;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        for (char digit = '0'; digit <= '9'; ++digit)
            taken.push_back(CString(std::string{letter, digit}.c_str()));
    // "A9" is followed by "B0"; with every label taken "A0" comes again, and that is said.
    EXPECT_EQ(HygieneStation::firstFreeCableLabel(
                  std::vector<CString>(taken.begin(), taken.begin() + 10), exhausted),
              "B0");
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(HygieneStation::firstFreeCableLabel(taken, exhausted), "A0");
    EXPECT_TRUE(exhausted);
}

TEST(HygieneStationSegments, OverlapNeedsAPointInsideTheOtherPiece)
{
    using host::geom::LineSeg3d;
    struct Case {
        const char* name;
        LineSeg3d a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"gap between", {{0, 0, 0}, {400, 0, 0}}, {{500, 0, 0}, {900, 0, 0}}, false},
        {"touching ends", {{0, 0, 0}, {400, 0, 0}}, {{400, 0, 0}, {900, 0, 0}}, false},
        {"lapping", {{0, 0, 0}, {500, 0, 0}}, {{400, 0, 0}, {900, 0, 0}}, true},
        {"one inside the other", {{100, 0, 0}, {200, 0, 0}}, {{0, 0, 0}, {900, 0, 0}}, true},
        {"the other inside", {{0, 0, 0}, {900, 0, 0}}, {{100, 0, 0}, {200, 0, 0}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StationPipes::segmentsOverlap(c.a, c.b, 1e-6), c.overlap) << c.name;
    const LineSeg3d s({0, 0, 0}, {100, 0, 0});
    EXPECT_TRUE(StationPipes::isInsideSegment(s, {50, 0, 0}, 1e-6));
    EXPECT_FALSE(StationPipes::isInsideSegment(s, {100, 0, 0}, 1e-6));
    EXPECT_FALSE(StationPipes::isInsideSegment(s, {0.5, 0, 0}, 1.0));
    EXPECT_FALSE(StationPipes::isInsideSegment(s, {50, 1, 0}, 1e-6));
}

TEST_F(HygieneStationTest, ASensorsPipePartsBecomeOneLineAgain)
{
    CHygieneStationPlacer placer(nullptr, 0);
    // Either part given first, and either way round: the far ends stay.
    struct Case {
        Point3d a0, a1, b0, b1;
    };
    const Case cases[] = {
        {{-1000, 0, 0}, {-50, 0, 0}, {50, 0, 0}, {1000, 0, 0}},
        {{50, 0, 0}, {1000, 0, 0}, {-1000, 0, 0}, {-50, 0, 0}},
    };
    for (const Case& c : cases) {
        const ObjectId sensor = sensorAt({0, 0, 0});
        const ObjectId first = drawing.addLine(c.a0, c.a1);
        const ObjectId second = drawing.addLine(c.b0, c.b1);
        EXPECT_TRUE(placer.rejoinPipe(sensor, {first, second}));
        expectLine(first, {-1000, 0, 0}, {1000, 0, 0});
        EXPECT_FALSE(alive(second));
    }
    // Without recorded parts the lines at the sensor's points are taken.
    const ObjectId sensor = sensorAt({0, 500, 0});
    const ObjectId left = drawing.addLine({-1000, 500, 0}, {-50, 500, 0});
    const ObjectId right = drawing.addLine({50, 500, 0}, {1000, 500, 0});
    EXPECT_TRUE(placer.rejoinPipe(sensor, {}));
    expectLine(left, {-1000, 500, 0}, {1000, 500, 0});
    EXPECT_FALSE(alive(right));
    // Overlapping parts: the shorter goes.
    const ObjectId longer = drawing.addLine({-1000, 900, 0}, {100, 900, 0});
    const ObjectId shorter = drawing.addLine({0, 900, 0}, {500, 900, 0});
    EXPECT_TRUE(placer.rejoinPipe(sensorAt({0, 900, 0}), {longer, shorter}));
    EXPECT_TRUE(alive(longer));
    EXPECT_FALSE(alive(shorter));
    // A single part and nothing at the points: nothing changes.
    const ObjectId alone = drawing.addLine({-1000, 2000, 0}, {-50, 2000, 0});
    EXPECT_FALSE(placer.rejoinPipe(sensorAt({0, 3000, 0}), {alone}));
    expectLine(alone, {-1000, 2000, 0}, {-50, 2000, 0});
}

TEST_F(HygieneStationTest, PolylinePartsBothEndAtTheSensor)
{
    CHygieneStationPlacer placer(nullptr, 0);
    const ObjectId sensor = sensorAt({0, 0, 0});
    const ObjectId first = drawing.addPolyline({{-1000, 300}, {-1000, 0}, {-50, 0}});
    const ObjectId second = drawing.addPolyline({{50, 0}, {1000, 0}, {1000, 300}});
    EXPECT_TRUE(placer.rejoinPipe(sensor, {first, second}));
    ObjectPtr<host::db::LwPolyline> a(first);
    ObjectPtr<host::db::LwPolyline> b(second);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->getPoint3dAt(2).isEqualTo({0, 0, 0}));
    EXPECT_TRUE(b->getPoint3dAt(0).isEqualTo({0, 0, 0}));
    EXPECT_TRUE(a->getPoint3dAt(0).isEqualTo({-1000, 300, 0}));
}

TEST_F(HygieneStationTest, RemovalErasesWhatWasDrawnAndGivesThePipesBack)
{
    CHygieneStationPlacer placer(nullptr, 0);
    // The station's block shows its foot, so that a pick finds it.
    {
        ObjectPtr<host::db::SymbolTable> blocks(drawing.database.blockTableId(),
                                                OpenMode::ForWrite);
        const ObjectId block =
            *blocks->add(std::make_unique<host::db::BlockTableRecord>("HS_WAND_2D"));
        ObjectPtr<host::db::BlockTableRecord>(block, OpenMode::ForWrite)
            ->appendEntity(
                std::make_unique<host::db::Line>(Point3d(-200, 0, 0), Point3d(200, 0, 0)))
            .ok();
    }
    const ObjectId station = drawing.addComponent("HS_WAND_2D", {{"KW1", "", {-100, 0, 0}}});
    // What a placement left: a connection line, a sensor in a pipe that existed before, a
    // piece of a line the placement drew itself, and the two pieces of a pipe led through it.
    const ObjectId connection = drawing.addLine({-100, 0, 0}, {-100, -300, 0});
    const ObjectId pipe = drawing.addLine({-1000, -300, 0}, {-650, -300, 0});
    const ObjectId piece = drawing.addLine({-550, -300, 0}, {-300, -300, 0});
    const ObjectId sensor = sensorAt({-600, -300, 0});
    record("PipeIds", {pipe, piece}, sensor);
    const ObjectId through = drawing.addLine({-1000, -800, 0}, {-150, -800, 0});
    const ObjectId behind = drawing.addLine({-50, -800, 0}, {1000, -800, 0});
    const ObjectId gone = drawing.addLine({0, 0, 0}, {1, 1, 0});
    record("ObjIds", {connection, sensor, gone}, station);
    record("BrkLineIds", {through, behind}, station);
    ASSERT_EQ(ElementLoeschen(gone), 0);
    const ObjectId untouched = drawing.addLine({-1000, 2000, 0}, {1000, 2000, 0});

    placer.deleteStation(station);
    for (const ObjectId& id : {station, connection, sensor, piece, behind})
        EXPECT_FALSE(alive(id));
    expectLine(pipe, {-1000, -300, 0}, {-300, -300, 0});
    expectLine(through, {-1000, -800, 0}, {1000, -800, 0});
    expectLine(untouched, {-1000, 2000, 0}, {1000, 2000, 0});

    // A station without records goes alone; a second pick finds nothing there.
    const ObjectId bare = drawing.addComponent("HS_WAND_2D", {{"KW1", "", {-100, 0, 0}}});
    runAsCommand([&] { placer.pickAndDeleteStation(); }, {"150,0"});
    EXPECT_FALSE(alive(bare));
    EXPECT_TRUE(alive(pipe));
}

TEST_F(HygieneStationTest, AConnectorBoxIsUsableWithAFreePointOrARingLine)
{
    CHygieneStationPlacer placer(nullptr, 0);
    // A box with both points free; one with a line at its second point; one taken by two lines;
    // one whose first point carries a ring polyline and whose second a line.
    const ObjectId free = boxAt({0, 0, 0});
    const ObjectId half = boxAt({0, 1000, 0});
    onLayer(drawing.addLine({26.25, 1000, 0}, {500, 1000, 0}), kColdLayer);
    const ObjectId full = boxAt({0, 2000, 0});
    onLayer(drawing.addLine({0, 2000, 0}, {0, 2500, 0}), kColdLayer);
    onLayer(drawing.addLine({26.25, 2000, 0}, {500, 2000, 0}), kColdLayer);
    const ObjectId ringed = boxAt({0, 3000, 0});
    const ObjectId ring =
        onLayer(drawing.addPolyline({{0, 3000}, {0, 3500}, {600, 3500}}), kRingLayer);
    onLayer(drawing.addLine({26.25, 3000, 0}, {500, 3000, 0}), kColdLayer);
    // The cold line's polyline twin is no ring line.
    const ObjectId coldPolyBox = boxAt({0, 4000, 0});
    onLayer(drawing.addPolyline({{0, 4000}, {0, 4500}}), kColdLayer);
    onLayer(drawing.addLine({26.25, 4000, 0}, {500, 4000, 0}), kColdLayer);

    CConnEngine::getInstance()->reset(1, 0);
    struct Case {
        const char* name;
        ObjectId box;
        bool usable;
        ObjectId circulation;
    };
    const Case cases[] = {{"free", free, true, {}},
                          {"one point left", half, true, {}},
                          {"full", full, false, {}},
                          {"ring line", ringed, true, ring},
                          {"cold polyline", coldPolyBox, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int kind = -1;
        ObjectId circulation;
        EXPECT_EQ(placer.checkConnectorBox(c.box, kind, circulation), c.usable);
        EXPECT_EQ(circulation, c.circulation);
    }
}

TEST_F(HygieneStationTest, ARingLineAtTheBoxGoesOnlyOnceItIsLedOnFromTheStation)
{
    const ObjectId station = drawing.addComponent("HS_WAND_3D", {{"ZK1", "", {100, 0, 0}}});
    // The box at 600,-700 is full: a ring polyline down to a second box, a cold line at its
    // other point. The second box's other point is taken by a ring line of its own, or not.
    for (const bool farFree : {true, false}) {
        SCOPED_TRACE(farFree ? "the far box has its point" : "the far box is full");
        const double dx = farFree ? 0.0 : 5000.0;
        const ObjectId box = boxAt({600 + dx, -700, 0});
        onLayer(drawing.addLine({626.25 + dx, -700, 0}, {1000 + dx, -700, 0}), kColdLayer);
        const ObjectId far = boxAt({600 + dx, -1200, 0});
        onLayer(drawing.addLine({626.25 + dx, -1200, 0}, {1000 + dx, -1200, 0}), kRingLayer);
        if (!farFree)
            onLayer(drawing.addLine({600 + dx, -1200, 0}, {600 + dx, -1500, 0}), kRingLayer);
        const ObjectId ring =
            onLayer(drawing.addPolyline({{600 + dx, -700}, {600 + dx, -1200}}), kRingLayer);
        (void)far;

        CHygieneStationPlacer placer(nullptr, 0);
        ConnTypes::AttrArray points;
        CConnEngine::getInstance()->getConnections(station, ConnTypes::kAllWater, false, points);
        ASSERT_EQ(points.size(), 1u);
        const ConnTypes::tAttrData point = points.front();
        bool connected = false;
        // Each connection line is dragged and taken as it is.
        runAsCommand([&] { connected = placer.connectToBox(point, box); }, {"", ""});
        EXPECT_TRUE(connected);
        // The station reaches the box's first point, in lines since a line meets the box.
        bool toBox = false;
        for (const ObjectId& id : placer.createdObjects())
            if (ObjectPtr<host::db::Line> line(id); line)
                toBox |= line->end().isEqualTo({600 + dx, -700, 0}) ||
                         line->start().isEqualTo({600 + dx, -700, 0});
        EXPECT_TRUE(toBox);
        // Led on: the ring runs from the station's point to the far box and the old polyline
        // is gone; otherwise it stays as it was.
        bool ledOn = false;
        for (const ObjectId& id : placer.createdObjects()) {
            ObjectPtr<host::db::Polyline3d> line(id);
            if (!line)
                continue;
            const std::vector<ObjectId> vertices = line->vertexIds();
            ObjectPtr<host::db::Vertex> first(vertices.front());
            ObjectPtr<host::db::Vertex> last(vertices.back());
            ledOn |= first->position().isEqualTo({100, 0, 0}) &&
                     last->position().isEqualTo({600 + dx, -1200, 0});
        }
        EXPECT_EQ(ledOn, farFree);
        EXPECT_EQ(alive(ring), !farFree);
        if (!farFree) {
            EXPECT_EQ(lwPolylinePoints(ring),
                      (std::vector<Point3d>{{600 + dx, -700, 0}, {600 + dx, -1200, 0}}));
        }
    }
}

TEST_F(HygieneStationTest, ControlLinesLeaveTheStationSideBySideInAScheme)
{
    services.store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
    const ObjectId station = drawing.addComponent(
        "HS_WAND_2D", {{"ST1", "", {-200, 450, 0}}, {"ST2", "", {200, 450, 0}}});
    const auto sensorAbove = [this](const Point3d& at) {
        const ObjectId sensor =
            drawing.addComponent("HS_SENSOR_T", {{"P3", "", at + host::geom::Vector3d(0, 50, 0)}});
        ObjectPtr<host::db::BlockReference>(sensor, OpenMode::ForWrite)->setPosition(at);
        return sensor;
    };
    const ObjectId left = sensorAbove({-700, -800, 0});
    const ObjectId further = sensorAbove({-900, -800, 0});
    const ObjectId right = sensorAbove({900, -800, 0});
    CHygieneStationPlacer placer(nullptr, 2);
    HA::SENSORDATA kind1;
    kind1.kind = 1;
    HA::SENSORDATA kind2;
    kind2.kind = 2;

    // The nearest side to the sensor, a stub of 100 for a kind-1 sensor away from the station;
    // the next line from the same point starts at the stub's end, 50 for kind 2. A new point
    // is found for the sensor on the right.
    struct Case {
        const char* name;
        ObjectId sensor;
        const HA::SENSORDATA* record;
        int point;
        Point3d stubFrom, stubTo, routeEnd;
    };
    const Case cases[] = {
        {"first", left, &kind1, -1, {-200, 450, 0}, {-300, 450, 0}, {-700, -750, 0}},
        {"same point", further, &kind2, 0, {-300, 450, 0}, {-350, 450, 0}, {-900, -750, 0}},
        {"other side", right, &kind1, -1, {200, 450, 0}, {300, 450, 0}, {900, -750, 0}},
    };
    int stationPoint = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.point < 0)
            stationPoint = -1;
        const std::size_t before = placer.createdObjects().size();
        bool drawn = false;
        runAsCommand(
            [&] { drawn = placer.drawControlLine(station, c.sensor, *c.record, stationPoint); },
            {"0,600"});
        ASSERT_TRUE(drawn);
        ASSERT_EQ(placer.createdObjects().size(), before + 2);
        const ObjectId stub = placer.createdObjects()[before];
        const ObjectId route = placer.createdObjects()[before + 1];
        expectLine(stub, c.stubFrom, c.stubTo);
        const std::vector<Point3d> points = lwPolylinePoints(route);
        ASSERT_GE(points.size(), 2u);
        EXPECT_TRUE(points.front().isEqualTo(c.stubTo));
        EXPECT_TRUE(points.back().isEqualTo(c.routeEnd));
        for (const ObjectId& id : {stub, route})
            EXPECT_EQ(ObjectPtr<host::db::Entity>(id)->colorIndex(), 40);
    }
    // A station without control points draws nothing.
    const ObjectId bare = drawing.addComponent("HS_WAND_2D", {});
    stationPoint = -1;
    EXPECT_FALSE(placer.drawControlLine(bare, left, kind1, stationPoint));
}

TEST_F(HygieneStationTest, InASchemeALineRunningPastThePointIsLoopedThroughItsBox)
{
    services.store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
    services.folder = std::string(TVX_STAGE_DIR) + "/Data/";
    const ObjectId station = drawing.addComponent("HS_WAND_2D", {{"KW1", "", {-100, 0, 0}}});
    ConnTypes::AttrArray points;
    CConnEngine::getInstance()->getConnections(station, ConnTypes::kAllWater, false, points);
    ASSERT_EQ(points.size(), 1u);
    // A valve at either end of the line, its point at the line's end. A third valve at an end
    // finds no point of the box left: then nothing is tied in.
    const auto valveAt = [this](const Point3d& at) {
        const ObjectId valve = drawing.addComponent("VENTIL", {{"XW1", "", at}});
        ObjectPtr<host::db::BlockReference>(valve, OpenMode::ForWrite)->setPosition(at);
        return valve;
    };
    for (const bool bothFree : {true, false}) {
        SCOPED_TRACE(bothFree ? "both ends tied in" : "three valves");
        const double y = bothFree ? -300.0 : -2300.0;
        valveAt({-1000, y, 0});
        valveAt({1000, y, 0});
        if (!bothFree)
            valveAt({1000, y, 0});
        const ObjectId line = onLayer(drawing.addPolyline({{-1000, y}, {1000, y}}), kColdLayer);
        const std::size_t entities = modelSpaceEntityCount(drawing.database);

        CHygieneStationPlacer placer(nullptr, 0);
        CConnEngine::getInstance()->reset(1, 0);
        const bool done = placer.connectToPolyline(points.front(), line, {-500, y, 0});
        if (!bothFree) {
            EXPECT_FALSE(done);
            EXPECT_TRUE(alive(line));
            EXPECT_TRUE(placer.createdObjects().empty());
            EXPECT_EQ(modelSpaceEntityCount(drawing.database), entities);
            continue;
        }
        ASSERT_TRUE(done);
        EXPECT_FALSE(alive(line));
        // The point's box and a line from each valve to it, along the line's height y.
        ASSERT_EQ(placer.createdObjects().size(), 3u);
        ObjectPtr<host::db::BlockReference> box(placer.createdObjects()[0]);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->blockName(), "Dose");
        EXPECT_TRUE(box->position().isEqualTo({-100, 0, 0}));
        for (std::size_t i = 1; i < 3; ++i) {
            const std::vector<Point3d> route = lwPolylinePoints(placer.createdObjects()[i]);
            ASSERT_GE(route.size(), 2u);
            EXPECT_TRUE(route.front().isEqualTo({i == 1 ? -1000.0 : 1000.0, y, 0}));
            EXPECT_DOUBLE_EQ(route.back().y, 0.0);
            EXPECT_GE(route.back().x, -100.0);
            for (const Point3d& at : route)
                EXPECT_TRUE(std::abs(at.y - y) < 1e-6 || std::abs(at.x - route.back().x) < 1e-6);
        }
    }
}
