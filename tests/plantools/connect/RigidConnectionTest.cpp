// Tests of the rigid connection run: the search rules, the preparation of a component's points,
// the run over pick-first sets and picks, its records and its unconnected marks.
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/CConnSettings.h"
#include "plantools/connect/engine/RigidPreparation.h"
#include "plantools/connect/engine/RigidRun.h"
#include "plantools/connect/engine/RigidSearch.h"
#include "plantools/connect/engine/tConnection.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/cadkitdb/tLineSeg.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ConnTypes;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::connect::RigidRun;

namespace {

tAttrData pointOf(EPipeType medium)
{
    tAttrData point;
    point.medium = medium;
    return point;
}

AttrArray pointsOf(std::initializer_list<EPipeType> media)
{
    AttrArray points;
    for (const EPipeType medium : media)
        points.push_back(pointOf(medium));
    return points;
}

} // namespace

TEST(RigidSearch, ExcludedDirectionByDrawingTypeAndComponent)
{
    // The drawing type picks the excluded axis: Y for 1, Z for 0 and 2, none for 3. The points can
    // lift the exclusion: three generic points do and two do not, while cooling media do with four
    // points and not yet with three.
    struct Case {
        const char* name;
        int drawingType;
        AttrArray points;
        std::optional<Vector3d> expected;
    };
    const std::vector<Case> cases = {
        {"scheme: no pipes along Y", 1, pointsOf({kFlow, kReturn}), Vector3d::kYAxis},
        {"plan: no risers", 0, pointsOf({kFlow, kReturn}), Vector3d::kZAxis},
        {"3D: no risers", 2, pointsOf({kFlow, kReturn}), Vector3d::kZAxis},
        {"isometric: every direction", 3, pointsOf({kFlow, kReturn}), std::nullopt},
        {"two generic points keep the rule", 0, pointsOf({kGenericPoint, kGenericPoint}),
         Vector3d::kZAxis},
        {"three generic points: every direction", 0,
         pointsOf({kGenericPoint, kGenericPoint, kGenericPoint}), std::nullopt},
        {"three points with cooling keep the rule", 1,
         pointsOf({kCoolingFlow, kCoolingReturn, kFlow}), Vector3d::kYAxis},
        {"four points with cooling flow: every direction", 1,
         pointsOf({kCoolingFlow, kCoolingReturn, kFlow, kReturn}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(excludedSearchDirection(c.drawingType, c.points), c.expected);
    }
}

TEST(RigidSearch, LimitsOfOnePoint)
{
    // 2000 units, or the highest storey (its whole millimetres) when that is more.
    EXPECT_DOUBLE_EQ(rigidSearchDistance(1.0, {}), 2000.0);
    // The storey height is cut to 2750 before it is compared with 2000 times the unit. With unit
    // 10 the floor is 20000, which the storey of 1500 does not raise.
    EXPECT_DOUBLE_EQ(rigidSearchDistance(1.0, {2750.9, 1000.0}), 2750.0);
    EXPECT_DOUBLE_EQ(rigidSearchDistance(10.0, {1500.0}), 20000.0);

    // An ordinary point takes over the run's distance. The flag in the third argument replaces it
    // by 5000 times the unit for a generic point, and rain water has no limit at all, whatever the
    // run's distance.
    EXPECT_DOUBLE_EQ(pointSearchDistance(2750.0, 1.0, false, kFlow), 2750.0);
    EXPECT_DOUBLE_EQ(pointSearchDistance(2750.0, 1.0, true, kGenericPoint), 5000.0);
    EXPECT_DOUBLE_EQ(pointSearchDistance(2750.0, 10.0, true, kGenericPoint), 50000.0);
    EXPECT_EQ(pointSearchDistance(2750.0, 1.0, false, kRainWater),
              std::numeric_limits<double>::infinity());

    // 20 x 1.4142135 x 1.1 = 31.112697; without a dimension the tolerance setting.
    EXPECT_NEAR(shortestPipeLength(20, 1.0, 5.0), 31.112697, 1e-6);
    // The dimension is scaled by the unit as well: 1 x 10 x 1.4142135 x 1.1 = 15.5563485. With
    // dimension 0 the tolerance of 5 takes its place, times the unit, without the two factors: 50.
    EXPECT_NEAR(shortestPipeLength(1, 10.0, 5.0), 15.5563485, 1e-6);
    EXPECT_DOUBLE_EQ(shortestPipeLength(0, 10.0, 5.0), 50.0);
}

TEST(RigidSearch, ChoiceMaskAndReportedMedia)
{
    struct MaskCase {
        EPipeType medium;
        bool single;
        int expected;
    };
    // For all water the single flag adds the bit 0x400, turning 0x7F into 0x47F. A generic point
    // gives 0x400 alone, but with the flag the same 0x47F, which is 1151 in decimal. A plain flow
    // point stays at 1 even when single.
    for (const MaskCase& c :
         {MaskCase{kAllWater, true, 0x47F}, MaskCase{kAllWater, false, 0x7F},
          MaskCase{kHeatingCoolingAll, true, 0x30403}, MaskCase{kGenericPoint, true, 1151},
          MaskCase{kGenericPoint, false, 0x400}, MaskCase{kFlow, true, 1}}) {
        SCOPED_TRACE(c.medium);
        EXPECT_EQ(chooseMaskFor(c.medium, c.single), c.expected);
    }
    struct TradeCase {
        const char* trade;
        const char* medium;
        bool expected;
    };
    // A medium foreign to the trade is not reported, such as warm water under H. Under S rain
    // water is left out too, although cold water is reported. An empty trade does not filter: RW
    // is reported there.
    for (const TradeCase& c :
         {TradeCase{"S", "TWK", true}, TradeCase{"S", "RW", false}, TradeCase{"H", "RL", true},
          TradeCase{"H", "TWW", false}, TradeCase{"K", "VLK", true}, TradeCase{"G", "GAS", true},
          TradeCase{"G", "VL", false}, TradeCase{"L", "SWL", true}, TradeCase{"", "RW", true}}) {
        SCOPED_TRACE(std::string(c.trade) + " " + c.medium);
        EXPECT_EQ(isReportedInTrade(c.trade, c.medium), c.expected);
    }
}

namespace {

// A drawing with framework layers, pipes and components, and a run whose route is a straight
// line from the point to its foot on the pipe.
struct RigidRunTest : ::testing::Test {
    RigidRunTest() : services(drawing.database)
    {
        // The engine gets a pointer, not a copy, so services must outlive it; the declaration
        // order of the members sees to that.
        engine.setServices(&services);
        // Type 2 excludes pipes along Z, so the pipes in the XY plane used by most tests stay
        // eligible. A unit of 1 keeps all distances in the tests equal to the limits in units.
        // Tests that need other values overwrite these before their run.
        services.store.make_set("FR3D_ZEICHNUNGSTYP", 2, 2);
        services.store.make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        services.store.make_set("ANBINDEN_TOLERANZ", 5.0, 2);
        // The command line transcript and the pick-first set belong to the editor, not to the
        // fixture. Without clearing them a test could find prompts of an earlier one or connect
        // its selection.
        commandLine().clear();
        host::editor::acedSSSetFirst(nullptr, nullptr);
        // A host started by an earlier test leaves its answer source behind, which would let
        // the run's message boxes take the script's directives.
        host::app::uiDriver().setAnswerSource(nullptr);
        defineErrorBlock();
    }
    ~RigidRunTest() override
    {
        commandLine().clear();
        host::editor::acedSSSetFirst(nullptr, nullptr);
    }

    static host::editor::CommandLine& commandLine() { return host::editor::editor().commandLine(); }

    // Adds an empty block under the name that the run's markers refer to. liveMarkers() recognises
    // a marker by that block name alone, so the block needs no geometry.
    void defineErrorBlock()
    {
        ObjectPtr<host::db::SymbolTable> blocks(drawing.database.blockTableId(),
                                                OpenMode::ForWrite);
        (void)blocks->add(std::make_unique<host::db::BlockTableRecord>("Error"));
    }

    std::string layer(const char* trade, const char* component, const char* medium)
    {
        return FrameworkHelpers::GetLayerNameFor(trade, component, medium, true, &drawing.database)
            .str();
    }

    // The medium is carried by the layer, not by the line itself, so the trade and medium passed
    // here decide which points may take the pipe. The check is an EXPECT because the fatal ASSERT
    // forms cannot be used in a function that returns a value.
    ObjectId pipe(const char* medium, const Point3d& a, const Point3d& b, const char* trade = "H")
    {
        const ObjectId id = drawing.addLine(a, b);
        ObjectPtr<host::db::Entity> line(id, OpenMode::ForWrite);
        EXPECT_TRUE(line->setLayer(layer(trade, "ZEICHNEN", medium)).ok());
        return id;
    }

    // A block reference at the position with one attribute per point, at the position plus
    // the point's offset.
    ObjectId component(const std::string& blockName, const Point3d& at,
                       const std::vector<ConnTestDrawing::Point>& points,
                       const std::string& onLayer = std::string())
    {
        // The offsets are made absolute in a copy before the block reference is created. A return
        // point with offset (400, 0, 0) on a component at (1000, 0, 0) ends up at (1400, 0, 0).
        std::vector<ConnTestDrawing::Point> placed = points;
        for (auto& point : placed)
            point.position = at + (point.position - Point3d());
        const ObjectId id = drawing.addComponent(blockName, placed);
        ObjectPtr<host::db::BlockReference> reference(id, OpenMode::ForWrite);
        reference->setPosition(at);
        if (!onLayer.empty()) {
            EXPECT_TRUE(reference->setLayer(onLayer).ok());
        }
        return id;
    }

    // A radiator body, so that the radiator can be picked.
    void defineRadiatorBody()
    {
        ObjectPtr<host::db::SymbolTable> blocks(drawing.database.blockTableId(),
                                                OpenMode::ForWrite);
        const ObjectId body = *blocks->add(std::make_unique<host::db::BlockTableRecord>("HK_22"));
        // The table is closed before the new record is opened for writing.
        blocks.close();
        ObjectPtr<host::db::BlockTableRecord> block(body, OpenMode::ForWrite);
        block->appendEntity(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(400, 0, 0)));
    }

    ObjectId radiator(const Point3d& at)
    {
        // The flow point sits at the insertion point and the return point 400 to the right. Their
        // order fixes the order of the attributes, so attributesOf() gives flow at index 0 and
        // return at index 1.
        return component("HK_22", at, {{"VL", "", {0, 0, 0}}, {"RL", "", {400, 0, 0}}});
    }

    void preselect(const std::vector<ObjectId>& ids)
    {
        host::db::ads_name set = {0, 0};
        for (const ObjectId id : ids) {
            host::db::ads_name name = {0, 0};
            host::db::acdbGetAdsName(name, id);
            // The first entity is added without a set, which creates one and returns its name in
            // set. Each later entity is added to that same set. Passing null again would start a
            // new set and lose the earlier entities.
            if (set[0] == 0 && set[1] == 0)
                host::editor::acedSSAdd(name, nullptr, set);
            else
                host::editor::acedSSAdd(name, set, set);
        }
        // From here on the ids are the pick-first set, which the next run takes instead of asking
        // for a component.
        host::editor::acedSSSetFirst(set, nullptr);
    }

    void run(const std::vector<std::string>& answers = {})
    {
        RigidRun rigid(engine, [this](const tAttrData& point, RigidConn::tConnection& target,
                                      int trim, int perpendicular) {
            // Counts each request for a route, also one that fails below because the pipe cannot
            // be read. targets grows only when a line was drawn, so the two can differ.
            ++drawn;
            lastTrim = trim;
            lastPerpendicular = perpendicular;
            // This is the point the run aims at, which may be a pipe end or midpoint. The line
            // drawn below ignores it and goes to the foot of the point instead.
            lastTarget = target.m_targetPoint;
            tLineSeg pipeLine;
            if (!pipeLine.Read(target.m_pipe))
                return 0;
            // The foot is taken on the infinite line, so it may lie beyond the pipe's ends. For a
            // pipe starting at x = 500 and a point at the origin, the line still goes straight
            // down to x = 0.
            const Point3d foot = pipeLine.GetLine3d().closestPointTo(point.position);
            const ObjectId line = drawing.addLine(point.position, foot);
            ObjectPtr<host::db::Entity> entity(line, OpenMode::ForWrite);
            // The route takes the layer the run chose for the target, so it carries the pipe's
            // medium and later runs can recognise it.
            entity->setLayer(target.m_layer);
            entity.close();
            // Reports the line to the engine after it has been closed. The tests expect it as the
            // single entity of the point's record, and a later re-connection erases what the
            // record lists.
            engine.recordCreated(line);
            targets.push_back(target.m_pipe);
            return 1;
        });
        runAsCommand([&] { rigid.run(); }, answers);
    }

    void clearModelSpace()
    {
        ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
        // The ids are copied and the space is closed before the first entity is opened for
        // writing, so the erasing does not work on a container that is still being read.
        const std::vector<ObjectId> ids = space->entityIds();
        space.close();
        for (const ObjectId id : ids) {
            ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
            if (entity)
                (void)entity->erase();
        }
        // The old prompts go too, so that asked() in the next case of a loop sees that case's
        // prompts alone. Block definitions, layers and settings stay.
        commandLine().clear();
    }

    // Searches the whole transcript for a part of a line. The transcript grows over several runs,
    // so a test that checks for a missing prompt after a second run must clear it in between.
    bool asked(const std::string& prompt) const
    {
        for (const std::string& line : commandLine().transcript())
            if (line.find(prompt) != std::string::npos)
                return true;
        return false;
    }

    std::vector<ObjectId> attributesOf(ObjectId id)
    {
        ObjectPtr<host::db::BlockReference> reference(id);
        // The attributes come in the order in which the points were passed to component(). An id
        // that cannot be opened as a block reference gives an empty list.
        return reference ? reference->attributeIds() : std::vector<ObjectId>();
    }

    RigidConn::tConnection connectionOf(ObjectId attribute)
    {
        RigidConn::tConnection record;
        // The result of load is ignored on purpose of the callers: a point without a stored record
        // yields a default one, whose empty m_entities the tests read as "not connected".
        record.load(services.store, attribute);
        return record;
    }

    int colourOf(ObjectId id)
    {
        ObjectPtr<host::db::Entity> entity(id);
        return entity ? entity->colorIndex() : -1;
    }

    std::size_t liveMarkers()
    {
        std::size_t count = 0;
        ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
        for (const ObjectId id : space->entityIds()) {
            // Opening an entity of another kind as a block reference gives a null pointer, so
            // lines are passed over. Erased markers no longer count.
            ObjectPtr<host::db::BlockReference> reference(id);
            if (reference && reference->blockName() == "Error")
                ++count;
        }
        return count;
    }

    // Declared first because services is built from its database and the engine points to
    // services. Members are destroyed in reverse order, so the engine goes first and the drawing
    // last.
    ConnTestDrawing drawing;
    FakeConnServices services;
    CConnEngine engine;
    int drawn = 0;
    // -1 is never passed for a zero-or-one flag, so it shows that no route was asked for yet.
    int lastTrim = -1;
    int lastPerpendicular = -1;
    Point3d lastTarget;
    // The pipes of the routes drawn, in drawing order and with repetitions. It is not reset
    // between runs, so tests that run twice either clear it or expect the pipes of both runs.
    std::vector<ObjectId> targets;
};

} // namespace

TEST_F(RigidRunTest, PickFirstRadiatorsAreConnectedWithoutQuestionsAndRecorded)
{
    const ObjectId flow = pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    const ObjectId ret = pipe("RL", {-5000, -500, 0}, {8000, -500, 0});
    const std::vector<ObjectId> radiators = {radiator({0, 0, 0}), radiator({1000, 0, 0}),
                                             radiator({2000, 0, 0})};
    preselect(radiators);
    run();

    // Three radiators with a flow and a return point each give six routes. The pipes lie 300 and
    // 500 below the points, well within the search distance.
    EXPECT_EQ(drawn, 6);
    EXPECT_FALSE(asked("Nicht anbinden"));
    EXPECT_FALSE(asked("Bauteil oder Leitung wählen"));
    for (const ObjectId id : radiators) {
        const std::vector<ObjectId> attributes = attributesOf(id);
        ASSERT_EQ(attributes.size(), 2u);
        const RigidConn::tConnection flowRecord = connectionOf(attributes[0]);
        const RigidConn::tConnection returnRecord = connectionOf(attributes[1]);
        ASSERT_EQ(flowRecord.m_entities.size(), 1u);
        ASSERT_EQ(returnRecord.m_entities.size(), 1u);
        EXPECT_EQ(flowRecord.m_pipe, flow);
        EXPECT_EQ(returnRecord.m_pipe, ret);
        CConnSettings settings;
        // A non-zero result means that the options were found with the component. The drawing type
        // 2 is the value the fixture put into the store, so the run copied its settings to each
        // radiator.
        EXPECT_NE(settings.load(services.store, id), 0);
        EXPECT_EQ(settings.m_drawingType, 2);
    }
    EXPECT_EQ(lastTrim, 0); // the pipes' ends lie far beyond the radiators

    // A second run finds every point connected already.
    drawn = 0;
    preselect(radiators);
    run();
    EXPECT_EQ(drawn, 0);
}

TEST_F(RigidRunTest, PipesOnHiddenLayersAreNotConnectedTo)
{
    // A flow main of another storey 200 below the radiators' points, its layers switched off,
    // and the storey's own flow main 600 below: the radiators take the one the planner sees.
    // Switched on again, the nearer one is taken.
    const auto name = tvxFrameworkManager::instance().getLayername(
        {"OG1", "1", "H", "GR", "ZEICHNEN", "VL"}, true, &drawing.database);
    ASSERT_TRUE(name.ok());
    const ObjectId hidden = pipe("VL", {-5000, -200, 0}, {8000, -200, 0});
    {
        // The helper first put the line on the ordinary flow layer; here it moves to the layer of
        // storey OG1. The block scope closes the line before the layer is switched off.
        ObjectPtr<host::db::Entity> line(hidden, OpenMode::ForWrite);
        ASSERT_TRUE(line->setLayer(name->str()).ok());
    }
    // The temporary pointer closes the layer record at the end of the statement, so the change is
    // in place when the run starts.
    ObjectPtr<host::db::LayerTableRecord>(drawing.database.findLayer(name->str()),
                                          OpenMode::ForWrite)
        ->setIsOff(true);
    const ObjectId seen = pipe("VL", {-5000, -600, 0}, {8000, -600, 0});
    pipe("RL", {-5000, -800, 0}, {8000, -800, 0});
    preselect({radiator({0, 0, 0}), radiator({1000, 0, 0})});
    run();
    EXPECT_EQ(drawn, 4);
    // Four routes are drawn, two per radiator, and both flow routes take the pipe at 600 although
    // the hidden one is only 200 away.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), seen), 2);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), hidden), 0);

    ObjectPtr<host::db::LayerTableRecord>(drawing.database.findLayer(name->str()),
                                          OpenMode::ForWrite)
        ->setIsOff(false);
    targets.clear();
    // New radiators are needed because the first two are occupied by now. With the layer on again,
    // 200 beats 600.
    preselect({radiator({3000, 0, 0}), radiator({4000, 0, 0})});
    run();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), hidden), 2);
}

TEST_F(RigidRunTest, ComponentWithoutPipeInReachIsMarkedUntilTheRunEnds)
{
    pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    pipe("RL", {-5000, -500, 0}, {8000, -500, 0});
    const ObjectId near1 = radiator({0, 0, 0});
    const ObjectId near2 = radiator({1000, 0, 0});
    // Beyond the highest storey (2750) from every pipe.
    const ObjectId far = radiator({0, 4000, 0});
    {
        ObjectPtr<host::db::Entity> entity(far, OpenMode::ForWrite);
        // An own colour is set so that the test can tell the component's restored colour from a
        // default one.
        ASSERT_TRUE(entity->setColorIndex(2));
    }
    std::vector<int> colourWhileAsked;
    std::vector<std::size_t> markersWhileAsked;
    // The directive is run as an answer while the command waits for a pick. This is the moment
    // when the marks are visible; after the run they are gone and could not be checked any more.
    commandLine().registerDirective("rigidcheck", [&](std::string_view) {
        colourWhileAsked.push_back(colourOf(far));
        markersWhileAsked.push_back(liveMarkers());
        return tvx::success();
    });
    // The far radiator stands between the two near ones, so the test also shows that a failure
    // does not stop the components after it. Four routes are drawn for the near ones.
    preselect({near1, far, near2});
    run({"#rigidcheck"});
    commandLine().unregisterDirective("rigidcheck");

    EXPECT_EQ(drawn, 4);
    EXPECT_TRUE(asked("Bauteil oder Leitung wählen"));
    // Colour 4 is the mark. It replaces the component's own colour 2 while the command asks, and
    // the run's end puts 2 back.
    ASSERT_EQ(colourWhileAsked, std::vector<int>{4});
    // One marker per unconnected point.
    EXPECT_EQ(markersWhileAsked, std::vector<std::size_t>{2});
    EXPECT_EQ(colourOf(far), 2);
    EXPECT_EQ(liveMarkers(), 0u);
    // The failed search leaves no route in the records, so a later run will treat both points as
    // unconnected.
    for (const ObjectId attribute : attributesOf(far))
        EXPECT_TRUE(connectionOf(attribute).m_entities.empty());
}

TEST_F(RigidRunTest, ComponentMarkedTwiceAndConnectedByPicksGetsItsColourBack)
{
    pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    pipe("RL", {-5000, -500, 0}, {8000, -500, 0});
    defineRadiatorBody();
    const ObjectId near1 = radiator({0, 0, 0});
    // Beyond the search distance with both points: marked once for each.
    const ObjectId far = radiator({0, 4000, 0});
    {
        ObjectPtr<host::db::Entity> entity(far, OpenMode::ForWrite);
        ASSERT_TRUE(entity->setColorIndex(2));
    }
    std::vector<std::size_t> markersWhileAsked;
    commandLine().registerDirective("rigidcheck", [&](std::string_view) {
        markersWhileAsked.push_back(liveMarkers());
        return tvx::success();
    });
    preselect({near1, far});
    // The far radiator is picked, then its flow pipe and its return pipe.
    run({"#rigidcheck", "200,4000", "100,-300", "100,-500"});
    commandLine().unregisterDirective("rigidcheck");

    ASSERT_EQ(markersWhileAsked, std::vector<std::size_t>{2});
    // Two routes come from the near radiator and two from the picked pipes. A picked pipe is taken
    // beyond the search distance as well: the far radiator's pipes are 4300 and 4500 away.
    EXPECT_EQ(drawn, 4);
    for (const ObjectId attribute : attributesOf(far))
        EXPECT_EQ(connectionOf(attribute).m_entities.size(), 1u);
    // The component was marked once for each of its two points. If the second marking had noted
    // the current colour as the original, 4 would come back here instead of 2.
    EXPECT_EQ(colourOf(far), 2);
    EXPECT_EQ(liveMarkers(), 0u);
}

TEST_F(RigidRunTest, SchemeAndPlanSkipPipesAlongTheExcludedDirection)
{
    struct Case {
        const char* name;
        int drawingType;
        Point3d nearStart;
        Point3d nearEnd;
    };
    // The excluded pipe lies 100 from the flow point, the allowed one 300.
    const std::vector<Case> cases = {
        {"scheme: a pipe along Y", 1, {-100, -2000, 0}, {-100, 2000, 0}},
        {"plan: a riser", 0, {-100, 0, -2000}, {-100, 0, 2000}},
        {"3D: a riser", 2, {-100, 0, -2000}, {-100, 0, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one drawing. Without the clearing, the component and route of the
        // previous case would still be there, and its pipes would take part in the search.
        clearModelSpace();
        services.store.set("FR3D_ZEICHNUNGSTYP", c.drawingType, 2);
        targets.clear();
        const ObjectId excluded = pipe("VL", c.nearStart, c.nearEnd);
        const ObjectId allowed = pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
        const ObjectId single = component("WT", {0, 0, 0}, {{"VL", "", {0, 0, 0}}});
        preselect({single});
        run();
        ASSERT_EQ(targets.size(), 1u);
        // If the excluded direction were not checked, the pipe at 100 would win over the one at
        // 300. The flow point projects onto both, so the direction alone decides.
        EXPECT_EQ(targets[0], allowed);
        EXPECT_NE(targets[0], excluded);
    }
}

TEST_F(RigidRunTest, RainWaterSearchesWithoutLimit)
{
    // The pipe is 100000 away, far beyond the distance of 2750 for other media. The tag RW1 shows
    // that a number after the medium does not prevent it from being recognised.
    const ObjectId rain = pipe("RW", {-5000, -100000, 0}, {5000, -100000, 0}, "S");
    const ObjectId gully = component("WT", {0, 0, 0}, {{"RW1", "", {0, 0, 0}}});
    preselect({gully});
    run();
    EXPECT_EQ(targets, std::vector<ObjectId>{rain});
}

TEST_F(RigidRunTest, EmergencyRoofDrainSearchesItsOwnRainWaterLines)
{
    // The ordinary rain-water pipe lies nearer; the emergency drain takes the emergency line.
    const ObjectId rain = pipe("RW", {-5000, -300, 0}, {5000, -300, 0}, "S");
    const ObjectId emergency = pipe("RWN", {-5000, -600, 0}, {5000, -600, 0}, "S");
    const ObjectId gully = component("GULLY", {0, 0, 0}, {{"RW1", "", {0, 0, 0}}});
    // The tag is the same RW1 as on the gully; the block name is what leads the point to the RWN
    // line. Both components have both pipes within reach, at 300 and 600, so the distance would
    // choose the ordinary pipe for each.
    const ObjectId drain = component("NOTDACHABLAUF_DN100", {2000, 0, 0}, {{"RW1", "", {0, 0, 0}}});
    preselect({gully, drain});
    run();
    EXPECT_EQ(targets, (std::vector<ObjectId>{rain, emergency}));
}

TEST_F(RigidRunTest, GenericPointsOfAFourPointHeaterStayOut)
{
    // Flow and return are connected; the two generic points of the same component are neither
    // offered, searched nor asked for while it has flow and return points.
    pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    pipe("RL", {-5000, -500, 0}, {8000, -500, 0});
    const ObjectId heater = component("HK_33", {0, 0, 0},
                                      {{"VL", "", {0, 0, 0}},
                                       {"RL", "", {400, 0, 0}},
                                       {"P1", "", {100, 0, 0}},
                                       {"P2", "", {300, 0, 0}}});
    preselect({heater});
    run();
    // Only the two points with a medium are routed. The generic points must not raise their own
    // question for a pipe either, although the command goes on to ask for the next component.
    EXPECT_EQ(drawn, 2);
    EXPECT_FALSE(asked("Nicht anbinden"));
    EXPECT_FALSE(asked("Anschlussleitung wählen"));
    EXPECT_TRUE(asked("Bauteil oder Leitung wählen"));
}

TEST_F(RigidRunTest, FlatStationAsksForThePipeOfAMediumItHasTwice)
{
    // Two cold-water points: the user takes one and picks its pipe, here the farther one; the
    // station's single warm-water point is searched as usual.
    pipe("TWK", {-5000, -300, 0}, {8000, -300, 0}, "S");
    const ObjectId farther = pipe("TWK", {-5000, -900, 0}, {8000, -900, 0}, "S");
    const ObjectId warm = pipe("TWW", {-5000, -500, 0}, {8000, -500, 0}, "S");
    const ObjectId station = component("S_WOHNSTATION_1", {0, 0, 0},
                                       {{"KW1", "", {0, 0, 0}},
                                        {"KW2", "", {100, 0, 0}},
                                        {"WW", "", {200, 0, 0}},
                                        {"VL", "", {300, 0, 0}},
                                        {"RL", "", {400, 0, 0}},
                                        {"ZW", "", {500, 0, 0}}});
    preselect({station});
    // The first answer accepts an offered cold-water point and the second picks its pipe at y =
    // -900. An automatic search would have taken the one at -300. The station's other media have
    // no pipe in the drawing apart from warm water.
    run({"Anbinden", "0,-900"});

    EXPECT_TRUE(asked("Kaltwasserleitung wählen"));
    EXPECT_EQ(targets, (std::vector<ObjectId>{farther, warm}));
    // Index 0 is KW1, the point offered first, so the accepted point and the picked pipe end up in
    // the same record.
    EXPECT_EQ(connectionOf(attributesOf(station)[0]).m_pipe, farther);
}

TEST_F(RigidRunTest, VentilationPointSearchesFurtherForItselfOnly)
{
    // The tag P1 alone says nothing about the medium. The component's ventilation layer is what
    // makes its generic point a ventilation point with the wider limit of 5000.
    const std::string ventilationLayer = layer("L", "SYMBOLE", "SWL");
    const ObjectId duct = pipe("SWL", {-5000, -4000, 0}, {30000, -4000, 0}, "L");
    pipe("VL", {-5000, -4000, 0}, {30000, -4000, 0});
    pipe("RL", {-5000, -4200, 0}, {30000, -4200, 0});
    // 4000 and 4900 from the duct: within 5000; 5500: beyond it.
    const ObjectId near =
        component("LU_AUSLASS", {0, 0, 0}, {{"P1", "", {0, 0, 0}}}, ventilationLayer);
    const ObjectId within =
        component("LU_AUSLASS", {10000, 900, 0}, {{"P1", "", {0, 0, 0}}}, ventilationLayer);
    const ObjectId beyond =
        component("LU_AUSLASS", {20000, 1500, 0}, {{"P1", "", {0, 0, 0}}}, ventilationLayer);
    // After the ventilation points the radiator searches the run's distance (2750) again, so
    // its pipes 4000 away stay out of reach.
    const ObjectId heating = radiator({5000, 0, 0});
    preselect({near, within, beyond, heating});
    run();

    // Two ducts and nothing else: the outlet at 5500 is beyond its limit, and the radiator, 4000
    // from the flow pipe, must not inherit the 5000 of the points before it.
    EXPECT_EQ(targets, (std::vector<ObjectId>{duct, duct}));
    // The last route drawn belongs to a ventilation point, and such routes are asked for with the
    // perpendicular flag set.
    EXPECT_EQ(lastPerpendicular, 1);
    EXPECT_FALSE(connectionOf(attributesOf(near)[0]).m_entities.empty());
    EXPECT_FALSE(connectionOf(attributesOf(within)[0]).m_entities.empty());
    EXPECT_TRUE(connectionOf(attributesOf(beyond)[0]).m_entities.empty());
    for (const ObjectId attribute : attributesOf(heating))
        EXPECT_TRUE(connectionOf(attribute).m_entities.empty());
    // The radiator's points are reported, the ventilation point outside its trade is not.
    EXPECT_TRUE(asked("Bauteil oder Leitung wählen"));
}

TEST_F(RigidRunTest, RefusingTheLastOfferedPointEndsTheCommand)
{
    pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    const ObjectId station =
        component("WT", {0, 0, 0}, {{"VL1", "", {0, 0, 0}}, {"VL2", "", {400, 0, 0}}});
    preselect({station});
    // The component has two flow points, so each is offered in turn. After both are refused the
    // command ends, and the third answer, which would serve as a pick, is not needed.
    run({"Nicht", "Nicht", "10,10"});
    EXPECT_EQ(drawn, 0);
    EXPECT_FALSE(asked("Bauteil oder Leitung wählen"));

    // Taking the second point connects it, and the command goes on with the next pick.
    drawn = 0;
    // Without clearing the transcript the last check could be met by a prompt of an earlier run
    // rather than this one.
    commandLine().clear();
    preselect({station});
    run({"Nicht", "Anbinden"});
    EXPECT_EQ(drawn, 1);
    // Index 1 is VL2, the point accepted after VL1 was refused.
    EXPECT_FALSE(connectionOf(attributesOf(station)[1]).m_entities.empty());
    EXPECT_TRUE(asked("Bauteil oder Leitung wählen"));
}

TEST_F(RigidRunTest, RefusingEveryPointForAPickedLineLeavesTheCommandRunning)
{
    // The radiator's pipes are out of reach; the picked line has no medium, so each point is
    // offered for it. Refusing both connects nothing and the command asks for the next pick.
    defineRadiatorBody();
    const ObjectId heater = radiator({0, 0, 0});
    // The line is added without a layer of its own medium, so the run cannot tell which of the
    // radiator's points it is meant for.
    drawing.addLine({-5000, -1500, 0}, {8000, -1500, 0});
    run({"0,0", "100,-1500", "Nicht", "Nicht"});

    EXPECT_EQ(drawn, 0);
    for (const ObjectId attribute : attributesOf(heater))
        EXPECT_TRUE(connectionOf(attribute).m_entities.empty());
    // The prompt must appear three times: for the radiator, for the line and once more after both
    // refusals. Two would mean that the refusals had ended the command, as they do for a
    // preselected component.
    std::size_t picks = 0;
    for (const std::string& line : commandLine().transcript())
        if (line.find("Bauteil oder Leitung wählen") != std::string::npos)
            ++picks;
    EXPECT_EQ(picks, 3u);
}

TEST_F(RigidRunTest, StoreySectionLineIsNoPipeToReconnectTo)
{
    // A storey section without medium is drawn with lines too; picking one after the radiator
    // offers nothing. A line of another component is offered, and the taken point is led to it.
    ASSERT_TRUE(FrameworkHelpers::appendKomponente("Geschossschnitt", "GSCHNITT", "GSCHNITT", 7, 25,
                                                   &drawing.database)
                    .ok());
    defineRadiatorBody();
    radiator({0, 0, 0});
    const ObjectId section = pipe("$OHNE$", {-5000, -1500, 0}, {8000, -1500, 0});
    {
        ObjectPtr<host::db::Entity> line(section, OpenMode::ForWrite);
        // The helper put the line on the drawing component ZEICHNEN; moving it to the GSCHNITT
        // layer leaves its medium as it was. So the component in the layer is the one difference
        // from the line tested below that matters for the offer.
        ASSERT_TRUE(line->setLayer(layer("H", "GSCHNITT", "$OHNE$")).ok());
    }
    // The answer "Anbinden" is ready in case a point is offered. Since nothing is drawn even so,
    // the section line was refused and not merely left without an answer.
    run({"0,0", "100,-1500", "Anbinden"});
    EXPECT_EQ(drawn, 0);

    const ObjectId other = pipe("$OHNE$", {-5000, -2500, 0}, {8000, -2500, 0});
    // The same radiator is still unconnected, so it can be picked again, now with a line at y =
    // -2500 that may be taken.
    run({"0,0", "100,-2500", "Anbinden"});
    EXPECT_EQ(targets, std::vector<ObjectId>{other});
}

TEST_F(RigidRunTest, PickedComponentIsConnectedAndPickedPipeReconnectsIt)
{
    const ObjectId first = pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    const ObjectId second = pipe("VL", {-5000, -1500, 0}, {8000, -1500, 0});
    pipe("RL", {-5000, -500, 0}, {8000, -500, 0});
    defineRadiatorBody();
    const ObjectId heater = radiator({0, 0, 0});
    // Pick the radiator at its flow point, then the farther flow pipe.
    run({"0,0", "100,-1500"});
    // Picking the radiator draws its flow and return routes first, which are the entries 0 and 1.
    // The third entry is the new flow route; the return point keeps its route because the picked
    // pipe carries VL.
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0], first);
    EXPECT_EQ(targets[2], second);
    const RigidConn::tConnection flow = connectionOf(attributesOf(heater)[0]);
    EXPECT_EQ(flow.m_pipe, second);
    ASSERT_EQ(flow.m_entities.size(), 1u);
    // The route to the first pipe is gone.
    std::size_t routesToFirst = 0;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Line> line(id);
        if (line && line->start() == Point3d(0, 0, 0) && line->end() == Point3d(0, -300, 0))
            ++routesToFirst;
    }
    EXPECT_EQ(routesToFirst, 0u);
}

namespace {

// Calls the preparation steps directly on points and lines, without a command, picks or route
// drawing. The fixture is reused for its drawing, its pipes and its components.
struct RigidPreparationTest : RigidRunTest {
    tRigidComponent componentAt(const std::string& blockName)
    {
        tRigidComponent component;
        component.blockName = blockName;
        component.excludedDirection = Vector3d::kZAxis;
        component.tolerance = host::geom::Tol(0.1, 0.017453292519943295);
        return component;
    }

    // Reads the points from the component's attributes each time, so a second call shows what a
    // preparation step has written back to the drawing. The name hides the free function above
    // that builds points from media.
    AttrArray pointsOf(ObjectId id)
    {
        AttrArray points;
        engine.getConnections(id, kAnyMedium, true, points);
        return points;
    }

    std::vector<ObjectId> modelSpaceLines()
    {
        std::vector<ObjectId> lines;
        ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
        // The candidate pipes are whatever opens as a line; component references are passed over.
        // The temporary pointer closes the entity before the next one is opened.
        for (const ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Line>(id))
                lines.push_back(id);
        return lines;
    }

    std::vector<std::string> tagsOf(const AttrArray& points)
    {
        std::vector<std::string> tags;
        for (const tAttrData& point : points)
            tags.push_back(point.GetTag());
        return tags;
    }
};

} // namespace

TEST_F(RigidPreparationTest, ConsumerPointsTakeFlowAndReturnFromTheNearestPipes)
{
    struct Case {
        const char* name;
        const char* block;
        const char* flowMedium;
        double flowX;
        const char* returnMedium;
        double returnX;
        std::vector<std::string> texts;
        std::vector<EPipeType> media;
    };
    // The points are at x = -200 and 200, in two pairs. With pipes at -500 and 500 each side's
    // point is 300 from its pipe, so P1 takes flow and P2 return. With both pipes to the left the
    // second pair is used instead. In the cooling case the sides are swapped, so P1 becomes
    // return, and the texts are RK and VK rather than the layers' RLK and VLK.
    const std::vector<Case> cases = {
        {"pipes on both sides",
         "H_1105",
         "VL",
         -500,
         "RL",
         500,
         {"VL", "RL", "", ""},
         {kFlow, kReturn, kGenericPoint, kGenericPoint}},
        {"both pipes on one side: the other pair",
         "H_1105",
         "VL",
         -500,
         "RL",
         -700,
         {"", "", "VL", "RL"},
         {kGenericPoint, kGenericPoint, kFlow, kReturn}},
        {"cooling consumer",
         "K_CONSUMER",
         "VLK",
         500,
         "RLK",
         -500,
         {"RK", "VK", "", ""},
         {kCoolingReturn, kCoolingFlow, kGenericPoint, kGenericPoint}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the pipes and the consumer of the previous case, which would otherwise be among
        // the lines searched.
        clearModelSpace();
        pipe(c.flowMedium, {c.flowX, -3000, 0}, {c.flowX, 3000, 0});
        pipe(c.returnMedium, {c.returnX, -3000, 0}, {c.returnX, 3000, 0});
        const ObjectId consumer = component(c.block, {0, 0, 0},
                                            {{"P1", "", {-200, 0, 0}},
                                             {"P2", "", {200, 0, 0}},
                                             {"P3", "", {-200, 100, 0}},
                                             {"P4", "", {200, 100, 0}}});
        AttrArray points = pointsOf(consumer);
        // The result 1 says that texts were assigned. The points are changed in place, and the two
        // vectors below compare them in their original order.
        ASSERT_EQ(assignConsumerPoints(engine, componentAt(c.block), points, modelSpaceLines()), 1);
        std::vector<std::string> texts;
        std::vector<EPipeType> media;
        for (const tAttrData& point : points) {
            texts.push_back(point.GetText());
            media.push_back(point.medium);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(media, c.media);
        // Read again, the points carry their new texts (a generic point naming its medium).
        AttrArray again = pointsOf(consumer);
        // The tag is still P1, so the reading adds the generic bit to the medium named by the
        // text. For a point that got no medium both sides are just the generic bit.
        EXPECT_EQ(again[0].medium, c.media[0] | kGenericPoint);
    }

    // Other blocks, and consumers with a flow point already, stay as they are.
    AttrArray points = pointsOf(component("H_1105", {0, 0, 0}, {{"VL", "", {0, 0, 0}}}));
    // The last case's pipes are still in the drawing, so a result of 0 is due to the existing flow
    // point here and to the block name in the next check, not to a lack of pipes.
    EXPECT_EQ(assignConsumerPoints(engine, componentAt("H_1105"), points, modelSpaceLines()), 0);
    points = pointsOf(component("HK_22", {0, 0, 0}, {{"P1", "", {0, 0, 0}}}));
    EXPECT_EQ(assignConsumerPoints(engine, componentAt("HK_22"), points, modelSpaceLines()), 0);
}

TEST_F(RigidPreparationTest, ConnectedPointsOfLargeComponentsLeaveTheRun)
{
    // The line starts exactly at KW2, which makes that point occupied. No other point of the
    // component lies on it.
    drawing.addLine({100, 0, 0}, {100, -500, 0});
    const std::vector<ConnTestDrawing::Point> five = {{"KW1", "", {0, 0, 0}},
                                                      {"KW2", "", {100, 0, 0}},
                                                      {"WW1", "", {200, 0, 0}},
                                                      {"WW2", "", {300, 0, 0}},
                                                      {"SW1", "", {400, 0, 0}}};
    AttrArray points = pointsOf(component("WT_GRUPPE", {0, 0, 0}, five));
    EXPECT_EQ(markOccupiedPoints(engine, points, modelSpaceLines(), {}, 0.1), 1);
    std::vector<int> free;
    for (const tAttrData& point : points)
        free.push_back(point.free);
    // The point is not removed from the list; its free value goes from 1 to 0 and the order is
    // kept.
    EXPECT_EQ(free, (std::vector<int>{1, 0, 1, 1, 1}));

    // Four points or fewer are left to the occupancy check of each point.
    AttrArray four = pointsOf(component(
        "WT", {0, 0, 0}, std::vector<ConnTestDrawing::Point>(five.begin(), five.begin() + 4)));
    // The first four points include the occupied KW2, and the line is still there. The result is 0
    // because the check starts with the fifth point.
    EXPECT_EQ(markOccupiedPoints(engine, four, modelSpaceLines(), {}, 0.1), 0);
}

TEST_F(RigidPreparationTest, PickedPointsAreReordered)
{
    // Cold and warm water: the cold point nearest to a pipe leads, its warm point follows.
    drawing.addLine({-1000, -1000, 0}, {1000, -1000, 0});
    AttrArray sink = pointsOf(component("WT", {0, 0, 0},
                                        {{"KW1", "", {0, 0, 0}},
                                         {"WW1", "", {50, 0, 0}},
                                         {"KW2", "", {0, -900, 0}},
                                         {"WW2", "", {50, -900, 0}}}));
    // The pipe is at y = -1000. KW2 is 100 from it and KW1 1000, so KW2 leads. WW2 comes next as
    // the warm point beside it, and the other pair follows.
    reorderPickedPoints(engine, componentAt("WT"), sink, modelSpaceLines(), {});
    EXPECT_EQ(tagsOf(sink), (std::vector<std::string>{"KW2", "WW2", "KW1", "WW1"}));

    // Repeated generic points: the one nearest to a pipe not along the line between them.
    clearModelSpace();
    // This line is only 50 from both points but parallel to the line between them, so it must not
    // decide. The upright line at x = 1100 does: P2 is 100 from it and P1 1100, which puts P2
    // first.
    drawing.addLine({-1000, -50, 0}, {1000, -50, 0});
    drawing.addLine({1100, -1000, 0}, {1100, 1000, 0});
    AttrArray generic =
        pointsOf(component("GERAET", {0, 0, 0}, {{"P1", "", {0, 0, 0}}, {"P2", "", {1000, 0, 0}}}));
    reorderPickedPoints(engine, componentAt("GERAET"), generic, modelSpaceLines(), {});
    EXPECT_EQ(tagsOf(generic), (std::vector<std::string>{"P2", "P1"}));

    // A manifold's combined water point goes last; a connector box loses its generic point.
    AttrArray manifold = pointsOf(
        component("VV_3", {0, 0, 0},
                  {{"XW", "", {0, 0, 0}}, {"VL1", "", {100, 0, 0}}, {"RL1", "", {200, 0, 0}}}));
    // No lines are passed, so the tags and the block name alone decide the order here and in the
    // box below. XW moves behind VL1 and RL1, which keep their order.
    reorderPickedPoints(engine, componentAt("VV_3"), manifold, {}, {});
    EXPECT_EQ(tagsOf(manifold), (std::vector<std::string>{"VL1", "RL1", "XW"}));
    AttrArray box =
        pointsOf(component("Dose", {0, 0, 0}, {{"P1", "", {0, 0, 0}}, {"KW1", "", {100, 0, 0}}}));
    reorderPickedPoints(engine, componentAt("Dose"), box, {}, {});
    // The generic point is removed from the list rather than moved to the end.
    EXPECT_EQ(tagsOf(box), (std::vector<std::string>{"KW1"}));
}

TEST_F(RigidRunTest, PointWithoutMediumAsksForItsPipe)
{
    const ObjectId line = drawing.addLine({-1000, -300, 0}, {1000, -300, 0});
    const ObjectId device = component("GERAET", {0, 0, 0}, {{"P1", "", {0, 0, 0}}});
    preselect({device});
    run({"100,-300"});
    // The transcript holds the prompt together with its answer in one line, so this also shows
    // that the pick was given to this prompt and not to the one for the next component.
    EXPECT_TRUE(asked("Anschlussleitung wählen: 100,-300"));
    EXPECT_EQ(targets, std::vector<ObjectId>{line});
    const RigidConn::tConnection record = connectionOf(attributesOf(device)[0]);
    EXPECT_EQ(record.m_pipe, line);
    EXPECT_EQ(record.m_entities.size(), 1u);
}

namespace {

// The whole run with the engine's own route drawing.
struct RigidCommandTest : RigidRunTest {
    RigidCommandTest()
    {
        // The engine's own route drawing is used here, so the services are pointed to the data
        // folder of the source tree.
        services.folder = std::string(TVX_SOURCE_DIR) + "/data/Data/";
        for (const auto& [name, value] :
             std::vector<std::pair<const char*, double>>{{"FITSCALE", 20.0},
                                                         {"MASSSTAB", 50.0},
                                                         {"KNOTENDURCHMESSER", 0.8},
                                                         {"ANBINDEN_TOLERANZ", 10.0},
                                                         {"VXD_FASENFAKTOR", 1.5}})
            services.store.make_set(name, value, 2);
        for (const char* name :
             {"ANBINDEN_KNOTENSETZEN", "ANBINDEN_SPRUNGSYMBOL", "ANBINDEN_UEBERSPRUNG",
              "ANBINDEN_NACHHINTEN", "ANBINDEN_RICHTUNGSMODUS"})
            services.store.make_set(name, 0, 2);
    }

    void connect(const std::vector<std::string>& answers = {})
    {
        runAsCommand([this] { engine.connectRigid(); }, answers);
    }

    // The number of entities serves as a simple proof that a second run has neither added nor
    // removed anything on balance.
    std::size_t modelSpaceCount()
    {
        ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
        return space->entityIds().size();
    }
};

} // namespace

TEST_F(RigidCommandTest, RadiatorsAreConnectedOnceWithTheirRoutesRecorded)
{
    const ObjectId flow = pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    const ObjectId ret = pipe("RL", {-5000, -500, 0}, {8000, -500, 0});
    const std::vector<ObjectId> radiators = {radiator({0, 0, 0}), radiator({1000, 0, 0})};
    preselect(radiators);
    connect();

    for (const ObjectId id : radiators) {
        const std::vector<ObjectId> attributes = attributesOf(id);
        ASSERT_EQ(attributes.size(), 2u);
        const std::pair<ObjectId, ObjectId> expected[] = {{attributes[0], flow},
                                                          {attributes[1], ret}};
        for (const auto& [attribute, pipeId] : expected) {
            const RigidConn::tConnection record = connectionOf(attribute);
            EXPECT_EQ(record.m_pipe, pipeId);
            ASSERT_FALSE(record.m_entities.empty());
            ObjectPtr<host::db::Entity> pipeEntity(pipeId);
            tLineSeg pipeLine;
            ASSERT_TRUE(pipeLine.Read(pipeId));
            // A real route may consist of several entities, and its lines may run in either
            // direction. It is enough that one end of one line lies on the pipe segment.
            bool meetsPipe = false;
            for (const ObjectId part : record.m_entities) {
                ObjectPtr<host::db::Entity> entity(part);
                ASSERT_TRUE(entity);
                // Each part must be on the layer of its own pipe, so that the route carries the
                // same medium.
                EXPECT_EQ(entity->layerId(), pipeEntity->layerId());
                tLineSeg routeLine;
                // Parts that are not lines cannot be read here and are passed over; they have had
                // their layer checked above.
                if (routeLine.Read(part))
                    meetsPipe = meetsPipe || pipeLine.GetLineSeg3d().isOn(routeLine.m_end) ||
                                pipeLine.GetLineSeg3d().isOn(routeLine.m_start);
            }
            EXPECT_TRUE(meetsPipe);
        }
        CConnSettings settings;
        EXPECT_NE(settings.load(services.store, id), 0);
    }
    EXPECT_FALSE(asked("Bauteil oder Leitung wählen"));

    // Counted after the first run, routes included. The same selection must then leave the count
    // as it is, because all points are connected.
    const std::size_t drawnOnce = modelSpaceCount();
    preselect(radiators);
    connect();
    EXPECT_EQ(modelSpaceCount(), drawnOnce);
}

TEST_F(RigidRunTest, WithoutLayerManagementOnlyTheMessageIsShown)
{
    pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    const ObjectId heater = radiator({0, 0, 0});
    // Switched off only after the pipe and the radiator have been placed, so that the setup still
    // works with the layer management on.
    ASSERT_TRUE(tvxFrameworkManager::instance().setLayerMgrActive(false, &drawing.database).ok());
    std::vector<std::string> shown;
    // The printer receives the text of the message box. It refers to the local vector, so it has
    // to be taken out again before the test returns.
    host::app::uiDriver().setPrinter([&](std::string_view line) { shown.emplace_back(line); });
    preselect({heater});
    run({"0,0"});
    host::app::uiDriver().setPrinter(nullptr);

    EXPECT_EQ(drawn, 0);
    // Neither the preselected radiator nor the scripted pick leads to a prompt: the command stops
    // at the message.
    EXPECT_FALSE(asked("Bauteil oder Leitung wählen"));
    bool told = false;
    for (const std::string& line : shown)
        told = told || line.find("Die Layerverwaltung ist deaktiviert") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST_F(RigidRunTest, ReconnectingAStoredLoopThroughClosesTheGapItCut)
{
    // A flow point looped into its pipe before: the pipe cut at 100 on both sides of x = 0, the
    // old route from the point to the gap.
    const ObjectId left = pipe("VL", {-5000, -300, 0}, {-100, -300, 0});
    const ObjectId right = pipe("VL", {100, -300, 0}, {8000, -300, 0});
    const ObjectId oldRoute = pipe("VL", {0, 0, 0}, {0, -300, 0});
    const ObjectId farther = pipe("VL", {-5000, -1500, 0}, {8000, -1500, 0});
    const ObjectId heater = component("HK_22", {0, 0, 0}, {{"VL", "", {0, 0, 0}}});
    {
        // A body at the side to pick the radiator by.
        ObjectPtr<host::db::BlockReference> reference(heater);
        ObjectPtr<host::db::BlockTableRecord> block(reference->blockTableRecord(),
                                                    OpenMode::ForWrite);
        block->appendEntity(
            std::make_unique<host::db::Line>(Point3d(200, 0, 0), Point3d(400, 0, 0)));
    }
    // The stored record names the left half as the pipe and the two edges of the gap, x = -100 and
    // 100, as restore points. From these the run can rebuild the uncut pipe when the connection is
    // given up.
    RigidConn::tConnection stored;
    stored.m_entities = {oldRoute};
    stored.m_pipe = left;
    stored.m_restorePointA = {-100, -300, 0};
    stored.m_restorePointB = {100, -300, 0};
    ASSERT_NE(stored.store(services.store, attributesOf(heater)[0]), 0);

    // The first pick hits the body at x = 200 to 400, away from the flow point and its old route
    // at x = 0. The second picks the farther pipe.
    run({"300,0", "2000,-1500"});

    // The point counted as connected, so only the picked pipe drew a route.
    EXPECT_EQ(targets, std::vector<ObjectId>{farther});
    // The left half keeps its id and is lengthened to the end of the right half, x = 8000. The
    // right half and the old route are erased.
    ObjectPtr<host::db::Line> joined(left);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->start(), Point3d(-5000, -300, 0));
    EXPECT_EQ(joined->end(), Point3d(8000, -300, 0));
    joined.close();
    EXPECT_FALSE(ObjectPtr<host::db::Line>(right));
    EXPECT_FALSE(ObjectPtr<host::db::Line>(oldRoute));
    const RigidConn::tConnection now = connectionOf(attributesOf(heater)[0]);
    EXPECT_EQ(now.m_pipe, farther);
    // The new connection cuts nothing, so the restore points must be back at their defaults. Old
    // ones left in the record would describe a gap that is closed already.
    EXPECT_EQ(now.m_restorePointA, Point3d());
    EXPECT_EQ(now.m_restorePointB, Point3d());
}

namespace {

// A component at the origin with its flow point there and a body along X to pick it by.
ObjectId componentWithBody(RigidRunTest& test, const std::string& blockName, double fromX,
                           double toX)
{
    const ObjectId id = test.component(blockName, {0, 0, 0}, {{"VL", "", {0, 0, 0}}});
    ObjectPtr<host::db::BlockReference> reference(id);
    ObjectPtr<host::db::BlockTableRecord> block(reference->blockTableRecord(), OpenMode::ForWrite);
    // The block definition outlives clearModelSpace(), which erases only the entities placed in
    // the drawing. Without this test each case of a loop would add the same line to the block
    // again.
    if (block->entityIds().empty())
        block->appendEntity(
            std::make_unique<host::db::Line>(Point3d(fromX, 0, 0), Point3d(toX, 0, 0)));
    return id;
}

// A radiator whose body lies at the side of its flow point.
ObjectId pickableRadiator(RigidRunTest& test)
{
    // The body from 200 to 400 leaves the flow point at 0 free, so a pick at "300,0" hits the
    // radiator and not a route that starts at its point.
    return componentWithBody(test, "HK_22", 200, 400);
}

// A component whose extents have their centre at its flow point.
ObjectId wideComponent(RigidRunTest& test)
{
    // The body from -400 to 400 is symmetric about the flow point, so a pick left or right of 0
    // has a clear side, and the extents end at x = 400.
    return componentWithBody(test, "HK_WIDE", -400, 400);
}

} // namespace

TEST_F(RigidRunTest, PipeEndingNearTheComponentIsLedOnToIt)
{
    struct Case {
        const char* name;
        double pipeStart; // the pipe runs from here to x = 8000 at y = -300
        bool lineGoesOn;  // another flow line ends at the pipe's start
        bool blockThere;  // a block stands at the pipe's start
        Point3d target;
        int trim;
    };
    // The start is 100 beyond the component's extents: near. At 1500 it is 1100 beyond, and
    // the end at 8000 is far as well: the pipe's midpoint is the target then.
    const std::vector<Case> cases = {
        {"free end near the component", 500, false, false, {8000, -300, 0}, 1},
        {"a line goes on there", 500, true, false, {4250, -300, 0}, 0},
        {"a block stands there", 500, false, true, {4250, -300, 0}, 0},
        {"both ends far", 1500, false, false, {4750, -300, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearModelSpace();
        pipe("VL", {c.pipeStart, -300, 0}, {8000, -300, 0});
        // This line starts where the pipe does and leads away from it, so the pipe's start is no
        // longer a free end.
        if (c.lineGoesOn)
            pipe("VL", {c.pipeStart, -300, 0}, {c.pipeStart, -3000, 0});
        if (c.blockThere)
            component("FIT_T", {c.pipeStart, -300, 0}, {});
        const ObjectId id = wideComponent(*this);
        preselect({id});
        drawn = 0;
        run();
        ASSERT_EQ(drawn, 1);
        EXPECT_EQ(lastTarget, c.target);
        EXPECT_EQ(lastTrim, c.trim);
    }
}

TEST_F(RigidRunTest, PickedComponentAimsAtThePipeEndOnTheSideOfThePick)
{
    // The flow medium has a dimension; the pipe's ends both lie far from the component.
    for (const auto& [pick, target] : {std::pair{"-300,0", Point3d(-5000, -300, 0)},
                                       std::pair{"300,0", Point3d(8000, -300, 0)}}) {
        SCOPED_TRACE(pick);
        clearModelSpace();
        pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
        wideComponent(*this);
        drawn = 0;
        // Here the component is picked instead of preselected, so the run knows a side. The pick
        // at -300 leads to the left end, the one at 300 to the right end, and not to the midpoint
        // as for a preselected component with both ends far.
        run({pick});
        ASSERT_EQ(drawn, 1);
        EXPECT_EQ(lastTarget, target);
        EXPECT_EQ(lastTrim, 0);
    }
}

TEST_F(RigidRunTest, OwnPipePickedPastTheRouteLeadsToTheOppositeEnd)
{
    struct Case {
        const char* name;
        const char* pick;
        Point3d target;
        int trim;
    };
    // Another line goes on at the pipe's end at x = 3000, none at x = -5000.
    const std::vector<Case> cases = {
        {"towards the end where a line goes on", "2000,-300", {-5000, -300, 0}, 1},
        {"towards the free end", "-2000,-300", {-2000, -300, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearModelSpace();
        const ObjectId flow = pipe("VL", {-5000, -300, 0}, {3000, -300, 0});
        pipe("VL", {3000, -300, 0}, {3000, -3000, 0});
        pickableRadiator(*this);
        targets.clear();
        run({"300,0", c.pick});
        // The same pipe appears twice: once from the automatic connection when the radiator is
        // picked, and once from the pick on the pipe. The target and trim below belong to the
        // second.
        ASSERT_EQ(targets, (std::vector<ObjectId>{flow, flow}));
        EXPECT_EQ(lastTarget, c.target);
        EXPECT_EQ(lastTrim, c.trim);
    }
}

TEST_F(RigidRunTest, PickedChamferPieceLeadsTheRouteToThePipesOtherSide)
{
    const ObjectId flow = pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    // The stored route: down to 20 short of the pipe, then the chamfer piece of the flow's
    // dimension 20 (20 x 1.4142135 long) to the pipe.
    const ObjectId down = pipe("VL", {0, 0, 0}, {0, -280, 0});
    const ObjectId chamfer = pipe("VL", {0, -280, 0}, {20, -300, 0});
    const ObjectId heater = pickableRadiator(*this);
    // Both pieces are stored as one connection, so picking either can be traced to the flow point,
    // and both are erased when the route is drawn anew.
    RigidConn::tConnection stored;
    stored.m_entities = {down, chamfer};
    stored.m_pipe = flow;
    ASSERT_NE(stored.store(services.store, attributesOf(heater)[0]), 0);

    // The second pick is the middle of the chamfer piece, which runs from (0, -280) to (20, -300).
    // Picking the radiator before draws nothing, since its point is connected already; the single
    // target comes from the piece.
    run({"300,0", "10,-290"});
    ASSERT_EQ(targets, std::vector<ObjectId>{flow});
    // The foot of the piece's start (0) mirrored at the foot of its end (20).
    EXPECT_EQ(lastTarget, Point3d(40, -300, 0));
    EXPECT_FALSE(ObjectPtr<host::db::Line>(down));
    EXPECT_FALSE(ObjectPtr<host::db::Line>(chamfer));
}

TEST_F(RigidCommandTest, SecondRunKeepsTheRecordOfAPointThroughAConnectorBox)
{
    // The trade is set to S to suit the cold-water pipe and point of this test.
    services.trade = "S";
    pipe("TWK", {-5000, -300, 0}, {8000, -300, 0}, "S");
    const ObjectId basin = component("WT", {0, 0, 0}, {{"KWA", "", {0, 0, 0}}});
    preselect({basin});
    connect();
    const RigidConn::tConnection first = connectionOf(attributesOf(basin)[0]);
    ASSERT_FALSE(first.m_entities.empty());
    const std::size_t drawnOnce = modelSpaceCount();

    preselect({basin});
    connect();
    EXPECT_EQ(modelSpaceCount(), drawnOnce);
    const RigidConn::tConnection second = connectionOf(attributesOf(basin)[0]);
    // An equal entity count alone could hide a route that was erased and drawn again. The same ids
    // in the record show that the first route was left in place.
    EXPECT_EQ(second.m_entities, first.m_entities);
    EXPECT_EQ(second.m_pipe, first.m_pipe);
}

TEST_F(RigidRunTest, PreselectedMediumLimitsTheRunToIt)
{
    services.store.make_set("ANBINDEN_PRESELECT_MEDIUM", 1, 1);
    // The setting switches the filter on, and the active selection says which medium passes. Both
    // are needed before the run starts.
    ASSERT_TRUE(tvxMedienManager::instance().setActSelection("VL", &drawing.database).ok());
    const ObjectId flow = pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    pipe("RL", {-5000, -500, 0}, {8000, -500, 0});
    preselect({radiator({0, 0, 0}), radiator({1000, 0, 0})});
    run();
    services.store.set("ANBINDEN_PRESELECT_MEDIUM", 0, 1);
    // Without the filter there would be four routes, since the return pipe at y = -500 is within
    // reach as well.
    EXPECT_EQ(targets, (std::vector<ObjectId>{flow, flow}));
}

TEST_F(RigidRunTest, PressurePointIsLedToWasteWaterAndPassesTheWasteWaterFilter)
{
    struct Case {
        const char* activeMedium; // nothing: no preselected medium
        bool connected;
    };
    // The pump's point is tagged DL, and the only pipe in the drawing is waste water. It is
    // connected without a filter and with SW active, but not with VL active, where the same pipe
    // at 300 is left alone.
    for (const Case& c : {Case{nullptr, true}, Case{"SW", true}, Case{"VL", false}}) {
        SCOPED_TRACE(c.activeMedium ? c.activeMedium : "none");
        clearModelSpace();
        services.store.make_set("ANBINDEN_PRESELECT_MEDIUM", c.activeMedium ? 1 : 0, 1);
        if (c.activeMedium) {
            ASSERT_TRUE(tvxMedienManager::instance()
                            .setActSelection(c.activeMedium, &drawing.database)
                            .ok());
        }
        const ObjectId waste = pipe("SW", {-5000, -300, 0}, {8000, -300, 0}, "S");
        const ObjectId pump = component("PUMPE", {0, 0, 0}, {{"DL", "", {0, 0, 0}}});
        targets.clear();
        preselect({pump});
        run();
        EXPECT_EQ(targets, c.connected ? std::vector<ObjectId>{waste} : std::vector<ObjectId>{});
    }
    services.store.set("ANBINDEN_PRESELECT_MEDIUM", 0, 1);
}

TEST_F(RigidRunTest, WasteWaterPointAlsoTakesTheGroundPipe)
{
    // The medium is added before the pipe is drawn, since the pipe's layer is made up from it.
    // There is no SW pipe in the drawing, so the point SW1 can only be connected through SWG.
    ASSERT_TRUE(FrameworkHelpers::appendMedium("Grundleitung", "SWG", "SWG", 7, 25, "CONTINUOUS",
                                               &drawing.database)
                    .ok());
    const ObjectId ground = pipe("SWG", {-5000, -300, 0}, {8000, -300, 0}, "S");
    const ObjectId toilet = component("WC", {0, 0, 0}, {{"SW1", "", {0, 0, 0}}});
    preselect({toilet});
    run();
    EXPECT_EQ(targets, std::vector<ObjectId>{ground});
}

TEST_F(RigidRunTest, FrameworkObjectIsConnectedThroughATemporarySubstitute)
{
    const ObjectId flow = pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    const ObjectId object = *drawing.database.appendToModelSpace(
        std::make_unique<host::db::Circle>(Point3d(0, 0, 0), Vector3d::kZAxis, 100.0));
    // The circle has no attributes to read points from. The fake services report this connection
    // for it, with the medium taken from "VL", at the lowest point of the circle.
    FrameworkConnection connection;
    connection.position = {0, -100, 0};
    connection.calculationType = "VL";
    services.connected[object] = {connection};
    services.centres[object] = Point3d(0, 0, 0);
    // The count is taken inside a function called on the spot, so that the model space is closed
    // again before the run opens it.
    const std::size_t before = [&] {
        ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
        return space->entityIds().size();
    }();

    // The pick hits the circle at its right edge, 100 from the centre.
    run({"100,0"});
    EXPECT_EQ(targets, std::vector<ObjectId>{flow});
    // Only the route is left: the substitute went with the end of the run.
    ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
    std::size_t references = 0;
    for (const ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference>(id))
            ++references;
    EXPECT_EQ(references, 0u);
    // One entity more than before is the route alone. A substitute left behind would show both
    // here and in the count of block references.
    EXPECT_EQ(space->entityIds().size(), before + 1);
    space.close();

    // The records stay with the object itself: the options of the run, and the route of its
    // first connection, which a later re-connection takes away.
    CConnSettings settings;
    EXPECT_NE(settings.load(services.store, object), 0);
    RigidConn::tConnection record;
    // The key holds the number of the connection, counted from 1, and the record is stored with
    // the circle. A record kept with the substitute would be lost together with it.
    ASSERT_NE(services.store.get("Connection1", record, 4, object), 0);
    ASSERT_EQ(record.m_entities.size(), 1u);
    EXPECT_EQ(record.m_pipe, flow);
    ObjectPtr<host::db::Line> route(record.m_entities.front());
    ASSERT_TRUE(route);
    EXPECT_EQ(route->start(), Point3d(0, -100, 0));
}

TEST_F(RigidRunTest, FrameworkObjectReconnectedToAnotherPipeLosesItsOldRoute)
{
    pipe("VL", {-5000, -300, 0}, {8000, -300, 0});
    const ObjectId farther = pipe("VL", {-5000, -900, 0}, {8000, -900, 0});
    const ObjectId object = *drawing.database.appendToModelSpace(
        std::make_unique<host::db::Circle>(Point3d(0, 0, 0), Vector3d::kZAxis, 100.0));
    FrameworkConnection unusable;
    unusable.position = {50, 50, 0};
    // An unusable connection at the first place checks the numbering: it is passed over but still
    // counted, so the usable one is stored as Connection2 and not as Connection1.
    unusable.usable = false;
    FrameworkConnection connection;
    connection.position = {0, -100, 0};
    connection.calculationType = "VL";
    services.connected[object] = {unusable, connection};
    services.centres[object] = Point3d(0, 0, 0);

    run({"100,0"});
    RigidConn::tConnection first;
    ASSERT_NE(services.store.get("Connection2", first, 4, object), 0);
    ASSERT_EQ(first.m_entities.size(), 1u);
    // Remembered before the second run, because that run replaces the record and with it the only
    // list of the old route's entities.
    const ObjectId oldRoute = first.m_entities.front();

    // A later run: the object, then the farther pipe.
    run({"100,0", "100,-900"});
    RigidConn::tConnection second;
    ASSERT_NE(services.store.get("Connection2", second, 4, object), 0);
    EXPECT_EQ(second.m_pipe, farther);
    // Opened with erased objects allowed, so both outcomes count as gone: the id no longer opens,
    // or it opens and reports that it is erased.
    ObjectPtr<host::db::Entity> gone(oldRoute, OpenMode::ForRead, true);
    EXPECT_TRUE(!gone || gone->isErased()) << "the first run's route was taken away";
}

TEST_F(RigidCommandTest, LoopThroughCutsThePipeAfterTheRun)
{
    services.trade = "S";
    services.store.make_set("ANBINDEN_DURCHSCHLEIFEN", 1, 1);
    // The route loops through only where the medium gives no chamfer dimension.
    auto medium = tvxMedienManager::instance().getAtDictkuerzel("TWK", &drawing.database);
    ASSERT_TRUE(medium);
    medium->dimension = 0.0;
    // The changed copy has to be written back; setting the dimension on the returned record alone
    // would not reach the run.
    ASSERT_TRUE(tvxMedienManager::instance().updateRec(*medium, &drawing.database).ok());
    const ObjectId cold = pipe("TWK", {-5000, -300, 0}, {8000, -300, 0}, "S");
    const ObjectId basin = component("WT", {0, 0, 0}, {{"KWA", "", {0, 0, 0}}});
    preselect({basin});
    connect();
    services.store.set("ANBINDEN_DURCHSCHLEIFEN", 0, 1);

    const RigidConn::tConnection record = connectionOf(attributesOf(basin)[0]);
    ASSERT_FALSE(record.m_entities.empty());
    // The gap the box's two points leave in the pipe, kept to close it again.
    EXPECT_NE(record.m_restorePointA, record.m_restorePointB);
    ObjectPtr<host::db::Line> kept(cold);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->start(), Point3d(-5000, -300, 0));
    // The original line keeps its id and its start and now ends at point A. The piece from point B
    // to the old end at x = 8000 is a new line, which the loop below looks for by its two ends.
    EXPECT_EQ(kept->end(), record.m_restorePointA);
    std::size_t pipes = 0;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Line> line(id);
        if (line && line->start() == record.m_restorePointB &&
            line->end() == Point3d(8000, -300, 0))
            ++pipes;
    }
    // Exactly one such line: none would mean that the rest of the pipe was lost, two that it was
    // cut more than once.
    EXPECT_EQ(pipes, 1u);
    // The cuts are collected during the run and made at its end. The list must be empty
    // afterwards, or the next run would find cuts that have been made already.
    EXPECT_TRUE(pendingBreakPoints().empty());
}
