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

    ConnTestDrawing drawing;
    FakeConnServices services;
};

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
