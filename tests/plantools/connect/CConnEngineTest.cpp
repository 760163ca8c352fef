// Tests of the engine's lifetime, reset, medium caches and point index.
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/PointKey.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"

#include <gtest/gtest.h>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// The order of the members matters. The services are built on the drawing's database and the
// engine holds a pointer to the services, so the drawing is declared first and the engine last.
// Destruction runs the other way round and removes the engine while both are still there.
struct CConnEngineTest : ::testing::Test {
    CConnEngineTest() : services(drawing.database)
    {
        engine.setServices(&services);
        // Starting values of the settings the tests override: drawing type 2, unit and fitting
        // scale 1, and both flags off.
        services.store.make_set("FR3D_ZEICHNUNGSTYP", 2, 2);
        services.store.make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        services.store.make_set("FITSCALE", 1.0, 2);
        services.store.make_set("ANBINDEN_DURCHSCHLEIFEN", 0, 1);
        services.store.make_set("ANBINDEN_PRESELECT_MEDIUM", 0, 1);
    }
    ~CConnEngineTest() override
    {
        services.store.set("ANBINDEN_DURCHSCHLEIFEN", 0, 1);
        services.store.set("ANBINDEN_PRESELECT_MEDIUM", 0, 1);
        // The point tolerance is set through a free function and is not part of the engine, so a
        // test that resets with another drawing unit would pass its tolerance on to later tests.
        setPointTolerance(1.0);
    }

    ConnTestDrawing drawing;
    FakeConnServices services;
    CConnEngine engine;
};

} // namespace

TEST(CConnEngineInstance, OneEngineUntilUnload)
{
    // The value in m_hose marks this instance. A new engine is recognised by the field being 0
    // again, because its address proves nothing: the allocator may hand out the same memory twice.
    CConnEngine* first = CConnEngine::getInstance();
    first->m_hose = 1;
    EXPECT_EQ(CConnEngine::getInstance(), first);
    CConnEngine::destroyInstance();
    CConnEngine* fresh = CConnEngine::getInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_hose, 0);
    // Leaves no engine behind, so the next test that asks for one gets a newly made instance.
    CConnEngine::destroyInstance();
}

// An engine made on first use starts with the services the module set when it was mapped; after
// the module's end a new engine has none.
TEST(CConnEngineInstance, FirstUseTakesTheModuleServices)
{
    ConnTestDrawing drawing;
    FakeConnServices services(drawing.database);
    CConnEngine::setModuleServices(&services);
    EXPECT_EQ(CConnEngine::getInstance()->services(), &services);
    CConnEngine::destroyInstance();
    // The module services are kept apart from the engine and survive its destruction. They are set
    // back to null here, before the local services object goes out of scope.
    CConnEngine::setModuleServices(nullptr);
    EXPECT_EQ(CConnEngine::getInstance()->services(), nullptr);
    CConnEngine::destroyInstance();
}

TEST(CConnEngineInstance, ConstructedDefaults)
{
    // Built directly, without services and without a reset, so these are the values an engine has
    // before any setting is read.
    CConnEngine engine;
    EXPECT_EQ(engine.mode(), 0);
    EXPECT_DOUBLE_EQ(engine.fittingScale(), 20.0);
    EXPECT_DOUBLE_EQ(engine.drawingUnit(), 1.0);
    EXPECT_TRUE(engine.m_presetPipe.pipeId.isNull());
    EXPECT_EQ(engine.m_firstPoint.free, 1);
    EXPECT_TRUE(engine.takeCreatedIds(false).empty());
}

// The isometric flag needs both the mode and the drawing type. With type 3 it stays 0 in mode 0
// and becomes 1 in mode 1, and with type 2 it falls back to 0 in mode 1. The installation type is
// likewise taken over in mode 1 but left empty in mode 0.
TEST_F(CConnEngineTest, ResetModesInAnIsometricDrawing)
{
    services.store.set("FR3D_ZEICHNUNGSTYP", 3, 2);
    services.installationType = "UP";
    engine.reset(0, 1);
    EXPECT_EQ(engine.m_isometric, 0);
    EXPECT_EQ(engine.installationType(), "");
    EXPECT_EQ(engine.drawingType(), 3);

    engine.reset(1, 1);
    EXPECT_EQ(engine.mode(), 1);
    EXPECT_EQ(engine.m_isometric, 1);
    EXPECT_EQ(engine.installationType(), "UP");

    services.store.set("FR3D_ZEICHNUNGSTYP", 2, 2);
    engine.reset(1, 1);
    EXPECT_EQ(engine.m_isometric, 0);
}

// The loop-through flag takes effect for the trade "S" in mode 1, and the comparison respects
// case, so "s" does not count. The preselect flag does not depend on the trade.
TEST_F(CConnEngineTest, LoopThroughOnlyInTheSanitaryTrade)
{
    services.store.set("ANBINDEN_DURCHSCHLEIFEN", 1, 1);
    services.store.set("ANBINDEN_PRESELECT_MEDIUM", 1, 1);
    struct Case {
        const char* trade;
        int mode;
        int expectedLoopThrough;
        int expectedPreselect;
    };
    const Case cases[] = {
        {"H", 1, 0, 1},
        {"S", 1, 1, 1},
        {"s", 1, 0, 1},
        {"S", 0, 0, 0}, // plain use reads neither flag
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.trade << " mode " << c.mode);
        // A new engine for each row keeps a flag set by one row from showing up in the next. The
        // trade has to be in place before the reset, which reads it.
        CConnEngine fresh;
        fresh.setServices(&services);
        services.trade = c.trade;
        fresh.reset(c.mode, 1);
        EXPECT_EQ(fresh.m_loopThrough, c.expectedLoopThrough);
        EXPECT_EQ(fresh.m_preselectMedium, c.expectedPreselect);
    }
}

// The second argument of reset decides. With 1 the settings are read and the stored points stay as
// they are; with 0 the points go back to medium 0 and free 1, and flags that come from settings
// keep their value.
TEST_F(CConnEngineTest, StoredPointsClearedOnlyWithoutReadingSettings)
{
    engine.m_firstPoint.medium = 0x8;
    engine.m_secondPoint.free = 0;
    engine.reset(1, 1);
    EXPECT_EQ(engine.m_firstPoint.medium, 0x8);
    EXPECT_EQ(engine.m_secondPoint.free, 0);
    engine.m_loopThrough = 1;
    engine.reset(1, 0);
    EXPECT_EQ(engine.m_firstPoint.medium, 0);
    EXPECT_EQ(engine.m_secondPoint.free, 1);
    EXPECT_EQ(engine.m_loopThrough, 1); // kept without reading settings
}

TEST_F(CConnEngineTest, ResetEmptiesCachesLinksAndCreatedIds)
{
    services.store.set("ZEICHNUNGSEINHEIT", 10.0, 2);
    services.store.set("FITSCALE", 2.0, 2);
    const ObjectId component = drawing.addComponent("HK", {{"VL", "", {0, 0, 0}}});
    // Called to fill the cache. Without an entry here, the check after the reset would pass on a
    // cache that was empty all along.
    engine.getObjectMediumMask(component);
    engine.connectorBoxLinks()[component] = component;
    engine.usedConnections()[component] = 1;
    engine.recordCreated(component);
    engine.reset(0, 1);
    EXPECT_FALSE(engine.cachedObjectMask(component));
    EXPECT_TRUE(engine.connectorBoxLinks().empty());
    EXPECT_TRUE(engine.usedConnections().empty());
    EXPECT_TRUE(engine.takeCreatedIds(false).empty());
    EXPECT_DOUBLE_EQ(engine.drawingUnit(), 10.0);
    EXPECT_DOUBLE_EQ(engine.fittingScale(), 20.0);
}

// With false the call shows the list and leaves it in the engine. With true it hands the ids over
// in the order they were recorded and the engine's own list is empty afterwards.
TEST_F(CConnEngineTest, TakingCreatedIdsEmptiesTheEngineList)
{
    const ObjectId a = drawing.addLine({0, 0, 0}, {1, 0, 0});
    const ObjectId b = drawing.addLine({1, 0, 0}, {2, 0, 0});
    engine.recordCreated(a);
    engine.recordCreated(b);
    EXPECT_EQ(engine.takeCreatedIds(false).size(), 2u);
    // This is a reference and not a copy, so its content is checked before the list is taken
    // again.
    std::vector<ObjectId>& taken = engine.takeCreatedIds(true);
    EXPECT_EQ(taken, (std::vector<ObjectId>{a, b}));
    EXPECT_TRUE(engine.takeCreatedIds(false).empty());
    EXPECT_TRUE(engine.takeCreatedIds(true).empty());
}

TEST_F(CConnEngineTest, PointIndexOfPipeEndsAndAttributes)
{
    const ObjectId line = drawing.addLine({0, 0, 0}, {100, 0, 0});
    const ObjectId polyline = drawing.addPolyline({{100, 0}, {100, 50}, {200, 50}});
    // Drawn after the polyline whose end it shares at (200,50). The polyline is still the one
    // found there, so the kind of entity decides and not the order of drawing.
    const ObjectId lateLine = drawing.addLine({200, 50, 0}, {300, 50, 0});
    auto poly3d = std::make_unique<host::db::Polyline3d>();
    const ObjectId poly3dId = *drawing.database.appendToModelSpace(std::move(poly3d));
    {
        host::db::ObjectPtr<host::db::Polyline3d> open(poly3dId, host::db::OpenMode::ForWrite);
        open->appendVertex(std::make_unique<host::db::Vertex>(Point3d(500, 0, 0)));
        open->appendVertex(std::make_unique<host::db::Vertex>(Point3d(600, 0, 0)));
    }
    std::vector<ObjectId> attributes;
    const ObjectId component =
        drawing.addComponent("HK", {{"VL", "", {0, 10, 0}}, {"RL", "", {0, 20, 0}}}, &attributes);

    // The reset comes first because it sets the unit and the point tolerance that the index works
    // with.
    engine.reset(0, 1);
    engine.indexDrawingPoints();

    struct Case {
        Point3d point;
        int found;
        ObjectId expected;
    };
    const Case pipeCases[] = {
        {{0, 0, 0}, 1, line},
        {{100, 0, 0}, 1, polyline}, // both end here: polylines are entered after lines
        {{100, 50, 0}, 0, {}},      // a middle vertex
        {{200, 50, 0}, 1, polyline},
        {{300, 50, 0}, 1, lateLine},
        {{500, 0, 0}, 0, {}}, // 3D polylines are not indexed
        {{0, 10, 0}, 0, {}},
    };
    for (const auto& c : pipeCases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        ObjectId found;
        EXPECT_EQ(engine.findPipeEndAtPoint(c.point, found), c.found);
        // The id is compared only for a hit; for a miss the test makes no statement about it.
        if (c.found) {
            EXPECT_EQ(found, c.expected);
        }
    }

    // Attributes and pipe ends are looked up separately. The point (0,10,0) holds an attribute but
    // gives no pipe end, and (0,0,0) ends a pipe but gives no attribute.
    ObjectId attribute, owner;
    ASSERT_EQ(engine.findAttributeAtPoint({0, 20, 0}, attribute, owner), 1);
    EXPECT_EQ(attribute, attributes[1]);
    EXPECT_EQ(owner, component);
    EXPECT_EQ(engine.findAttributeAtPoint({0, 0, 0}, attribute, owner), 0);
    EXPECT_EQ(engine.indexedBlockName(component), "HK");
}

TEST_F(CConnEngineTest, IndexToleranceFollowsTheDrawingUnit)
{
    // The unit has to be stored before the reset. With 10 the point tolerance becomes 5.
    services.store.set("ZEICHNUNGSEINHEIT", 10.0, 2);
    const ObjectId line = drawing.addLine({0, 0, 0}, {1000, 0, 0});
    engine.reset(0, 1);
    engine.indexDrawingPoints();
    EXPECT_DOUBLE_EQ(pointTolerance().equalPoint(), 5.0);
    ObjectId found;
    // Same key (1000 * 11.11 * 100 / 10 = 111100 and 111100.11), within 5: found.
    EXPECT_EQ(engine.findPipeEndAtPoint({1000.0001, 0, 0}, found), 1);
    EXPECT_EQ(found, line);
}

TEST_F(CConnEngineTest, ObjectMasksAreCachedPerObjectAndAttribute)
{
    std::vector<ObjectId> attributes;
    const ObjectId heater = drawing.addComponent(
        "HK", {{"VL", "", {0, 0, 0}}, {"RL", "", {10, 0, 0}}, {"P1", "", {20, 0, 0}}}, &attributes);
    const ObjectId line = drawing.addLine({0, 0, 0}, {10, 0, 0});
    const ObjectId framework = drawing.addLine({50, 0, 0}, {60, 0, 0});
    // The services report these two points for this line. The first is recognised by its tag and
    // the second, which has no tag, by its text.
    services.connected[framework] = {{{50, 0, 0}, "KW", "", nullptr},
                                     {{60, 0, 0}, "", "Ausgang", nullptr}};

    // Each point adds its bit: VL 0x1, RL 0x2 and the generic P1 0x400 make 0x403. The line with
    // connected points gives 0x8 for KW and 0x2 for its second point, which makes 0xA.
    EXPECT_EQ(engine.getObjectMediumMask(heater), 0x403);
    EXPECT_EQ(engine.cachedAttributeMedium(attributes[0]), 0x1);
    EXPECT_EQ(engine.cachedAttributeMedium(attributes[2]), 0x400);
    EXPECT_EQ(engine.cachedObjectMask(heater), 0x403);
    EXPECT_FALSE(engine.hasOnlyGenericPoints(heater));
    EXPECT_EQ(engine.getObjectMediumMask(framework), 0xA);
    EXPECT_EQ(engine.getObjectMediumMask(line), 0);
    EXPECT_FALSE(engine.cachedObjectMask(line)); // anything else is not cached

    // The cached value answers even after the drawing changed.
    {
        host::db::ObjectPtr<host::db::Attribute> open(attributes[2], host::db::OpenMode::ForWrite);
        // Read afresh, this tag would replace the 0x400 bit by 0x8. The unchanged 0x403 below
        // therefore has to come from the cache.
        open->setTag("KW");
    }
    EXPECT_EQ(engine.getObjectMediumMask(heater), 0x403);
    // Simply joined, 0x403 and 0xA would make 0x40B. The expected 0xB shows that the heater's
    // generic point, which names no medium, does not reach the collected mask.
    EXPECT_EQ(engine.collectMediumMask({heater, framework}), 0xB);
}

// A generic point whose text names a medium can take on that medium. In the first block both
// points do so, and its mask becomes 0x1 | 0x2 = 0x3. The second block also has a real WW point,
// so its own mask keeps the generic bit: 0x400 | 0x10 | 0x8 = 0x418.
TEST_F(CConnEngineTest, GenericPointsNamingMediaResolveToThoseMedia)
{
    std::vector<ObjectId> namedAttributes;
    const ObjectId named = drawing.addComponent(
        "PUMPE", {{"P1", "VL", {0, 0, 0}}, {"P2", "RL", {10, 0, 0}}}, &namedAttributes);
    const ObjectId mixed =
        drawing.addComponent("MIX", {{"P1", "KW", {0, 10, 0}}, {"WW", "", {10, 10, 0}}});
    const ObjectId generic = drawing.addComponent("GEN", {{"P1", "", {0, 20, 0}}});

    // Collecting comes before resolving, which works on the masks gathered here. The collected
    // 0x41B then loses its generic bit and becomes 0x1B, although the second block keeps that bit
    // in its own mask.
    EXPECT_EQ(engine.collectMediumMask({named, mixed}), 0x41B);
    engine.resolveGenericMedia({named, mixed});
    EXPECT_EQ(engine.cachedObjectMask(named), 0x3);
    EXPECT_EQ(engine.cachedAttributeMedium(namedAttributes[0]), 0x1);
    EXPECT_EQ(engine.cachedAttributeMedium(namedAttributes[1]), 0x2);
    EXPECT_EQ(engine.cachedObjectMask(mixed), 0x418); // a real medium point: left alone
    EXPECT_EQ(engine.collectedMediumMask(), 0x1B);

    // A block of nothing but plain generic points keeps them.
    EXPECT_EQ(engine.collectMediumMask({generic}), 0x400);
    engine.resolveGenericMedia({generic});
    EXPECT_EQ(engine.cachedObjectMask(generic), 0x400);
    EXPECT_TRUE(engine.hasOnlyGenericPoints(generic));
}

TEST_F(CConnEngineTest, ReadingPoints)
{
    std::vector<ObjectId> attributes;
    // The two tags differ in the case of the last letter alone. The capital A makes the point one
    // that goes via a box, the small a does not.
    drawing.addComponent("WT", {{"KWA", "", {5, 6, 0}}, {"KWa", "", {7, 8, 0}}}, &attributes);
    auto boxed = engine.readAttributePoint(attributes[0]);
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->medium, 0x8);
    EXPECT_EQ(boxed->viaBox, 1);
    EXPECT_EQ(boxed->free, 1);
    EXPECT_EQ(boxed->position, Point3d(5, 6, 0));
    EXPECT_EQ(boxed->GetTag(), "KWA");
    auto plain = engine.readAttributePoint(attributes[1]);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->viaBox, 0);
    EXPECT_FALSE(engine.readAttributePoint(ObjectId()));
    EXPECT_EQ(ConnTypes::tAttrData().GetTag(), "");

    // Such a point is not read from an attribute, so its attribute id stays null. Neither its tag
    // nor its text gives a medium here, which leaves the mask at 0.
    const ConnTypes::tAttrData framework =
        engine.readFrameworkPoint({{1, 2, 3}, "UDF", "SWP", nullptr});
    EXPECT_EQ(framework.medium, 0);
    EXPECT_TRUE(framework.attributeId.isNull());
    EXPECT_EQ(framework.position, Point3d(1, 2, 3));
}

TEST_F(CConnEngineTest, FindConnectionIndexByTagIgnoresCase)
{
    std::vector<ObjectId> attributes;
    drawing.addComponent("WT", {{"KW", "", {0, 0, 0}}, {"WWA", "", {1, 0, 0}}}, &attributes);
    // The entry that cannot be opened still counts as a position, so the tags are found at 1 and
    // 2. An empty tag is answered with -1 and not with the first entry.
    ConnTypes::AttrArray points(3);
    points[0].attributeId = ObjectId(); // cannot be opened: passed over
    points[1].attributeId = attributes[0];
    points[2].attributeId = attributes[1];
    EXPECT_EQ(findConnectionIndexByTag(points, "wwa"), 2);
    EXPECT_EQ(findConnectionIndexByTag(points, "KW"), 1);
    EXPECT_EQ(findConnectionIndexByTag(points, ""), -1);
    EXPECT_EQ(findConnectionIndexByTag(points, "VL"), -1);
}
