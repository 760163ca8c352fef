// Tests of connector boxes and manifolds, the component record, reference points and substitutes
// of placed components, and the linetype highlight.
#include "plantools/connect/fittings/ConnectorBoxes.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnectedObjects.h"
#include "plantools/connect/fittings/CLinetypeMarker.h"
#include "tests/plantools/connect/ConnTestDrawing.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

using namespace host::db;
using host::geom::Point3d;

// Most tests act on a fresh ConnTestDrawing, call one function, then reopen the entities by id
// through ObjectPtr, so that what is compared is the state of the drawing and not only a return
// value. The plain tests build their components by hand from a block name and attributes, while
// the ShippedFittingsTest ones insert block files from the source tree and depend on the names,
// sizes and outlets of those files. Where CConnEngine is used it keeps links, created ids and used
// points from one call to the next, so the order of calls within a test matters and reset begins a
// new run.
TEST(ConnectorBoxes, ComponentTypeNeedsTheTypeAttribute)
{
    ConnTestDrawing drawing;
    // Extended data is kept under a registered application name, so the name is registered before
    // any record is written.
    ASSERT_TRUE(drawing.database.registerApp("TARVEX").ok());
    // Without a TYP attribute the call returns 0 and leaves no record behind, so a component is
    // never half marked.
    const ObjectId plain = drawing.addComponent("Dose", {{"XW1", "", {0, 0, 0}}});
    EXPECT_EQ(writeComponentType(plain, "UP"), 0);
    EXPECT_FALSE(ObjectPtr<BlockReference>(plain)->hasXData("TARVEX"));

    const ObjectId box = drawing.addComponent("Dose", {{"TYP", "", {0, 0, 0}}});
    ASSERT_EQ(writeComponentType(box, "UP"), 1);
    // The whole buffer is compared, so order and group codes count: the application name, a braced
    // list of three strings with the type as the third, then a null handle and a zero integer.
    const ResultBuffer expected = {
        {1001, "TARVEX"}, {1002, "{"}, {1000, ""},       {1000, "Tarvex"},
        {1000, "UP"},     {1002, "}"}, {1005, Handle()}, {1070, 0},
    };
    EXPECT_EQ(ObjectPtr<BlockReference>(box)->xData("TARVEX"), expected);
    // The same call also puts the type into the attribute's text, so the record and the visible
    // text agree.
    EXPECT_EQ(ObjectPtr<Attribute>(findAttributeByTag(box, "TYP"))->textString(), "UP");
}

TEST(ConnectorBoxes, ManifoldsAndTheirVariants)
{
    ConnTestDrawing drawing;
    // The name alone decides: this component has no attributes and still counts as a manifold,
    // while a line, which has no block name, gives false instead of failing.
    EXPECT_TRUE(isManifoldBlock(drawing.addComponent("VV_A05", {})));
    EXPECT_FALSE(isManifoldBlock(drawing.addComponent("Dose", {})));
    EXPECT_FALSE(isManifoldBlock(drawing.addLine({0, 0, 0}, {1, 0, 0})));

    struct Case {
        const char* name;
        int added;
        const char* expected;
    };
    // The digits at the end are raised by the number added and padded to two places: 05 + 1 gives
    // 06, and a lone 5 gives 06 as well. 99 + 1 grows to 100, no digits at all count as 0 and give
    // 01, and the 3 before the underscore in V3_X99 stays. A name without an underscore, or
    // nothing added, gives no file name.
    const Case cases[] = {
        {"VV_A05", 1, "VV_A06.dwg"},  {"VV_A05", 2, "VV_A07.dwg"}, {"VDVH_B09", 1, "VDVH_B10.dwg"},
        {"V3_X99", 1, "V3_X100.dwg"}, {"VV_A5", 1, "VV_A06.dwg"},  {"VV_A05", 0, nullptr},
        {"VVA05", 1, nullptr},        {"VV_", 1, "VV_01.dwg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " +" << c.added);
        const auto file = manifoldVariantFileName(c.name, c.added);
        // A null expectation means that no name may come back at all, not an empty one.
        if (c.expected) {
            ASSERT_TRUE(file);
            EXPECT_EQ(*file, c.expected);
        } else {
            EXPECT_FALSE(file);
        }
    }
}

TEST(ConnectedObjects, ReferencePoints)
{
    ConnTestDrawing drawing;
    const ObjectId line = drawing.addLine({0, 0, 0}, {1, 0, 0});
    // A line asked about without services has no reference point, which is told by DBL_MAX in all
    // three coordinates. A caller has to test for that value before reckoning with the point.
    EXPECT_EQ(getConnectedObjectPoint(line), Point3d(DBL_MAX, DBL_MAX, DBL_MAX));
    Point3d point;
    // The return value of 1 tells that a position was found; the point itself comes back through
    // the second argument.
    EXPECT_EQ(getConnectedObjectPosition(drawing.addComponent("HK", {}), point), 1);
    EXPECT_EQ(point, Point3d(0, 0, 0));
}

TEST(CLinetypeMarker, HighlightAndRestore)
{
    ConnTestDrawing drawing;
    ASSERT_FALSE(drawing.database.findLinetype("Continuous").isNull());
    const ObjectId line = drawing.addLine({0, 0, 0}, {1, 0, 0});
    // Taken before the marker touches the line, as it is the value restore has to bring back.
    const ObjectId original = ObjectPtr<Entity>(line)->linetypeId();
    CLinetypeMarker marker;
    // The line has to be remembered before its linetype is set: setLinetype is given no entity,
    // and restore puts back what was noted here.
    marker.remember(line);
    marker.setLinetype("Continuous");
    EXPECT_EQ(ObjectPtr<Entity>(line)->linetypeId(), drawing.database.continuousLinetypeId());
    marker.restore();
    EXPECT_EQ(ObjectPtr<Entity>(line)->linetypeId(), original);
    // After restoring, both ids are null, so the marker no longer refers to the line.
    EXPECT_TRUE(marker.m_entityId.isNull());
    EXPECT_TRUE(marker.m_linetypeId.isNull());
}

namespace {

// A drawing whose services find the shipped fittings.
struct ShippedFittingsTest : ::testing::Test {
    // The services are built on the drawing's database, which therefore has to exist first.
    ShippedFittingsTest() : services(drawing.database)
    {
        // The folder ends in a slash because the tests append the name of the subfolder to it
        // directly.
        services.folder = std::string(TVX_SOURCE_DIR) + "/data/Data/";
        services.store.make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        services.store.make_set("FITSCALE", 20.0, 2);
    }

    // Gathers the positions by tag, so a test need not know the order of the attributes. Should a
    // tag occur twice, the later attribute wins.
    std::map<std::string, Point3d> attributePositions(ObjectId reference)
    {
        std::map<std::string, Point3d> out;
        for (ObjectId id : ObjectPtr<BlockReference>(reference)->attributeIds()) {
            ObjectPtr<Attribute> attribute(id);
            out[attribute->tag()] = attribute->position();
        }
        return out;
    }

    // Declared ahead of the services, since members are constructed in the order of their
    // declaration and destroyed in reverse: the database outlives the services that were given it.
    ConnTestDrawing drawing;
    FakeConnServices services;
};

} // namespace

TEST_F(ShippedFittingsTest, ConnectorBoxScaledToSizeAndTurnedWithoutItsType)
{
    // The size asked for is divided by 26.25 to get the scale, so this box stands at scale 1 and
    // the one of 52.5 below at scale 2, alike on all three axes.
    const ObjectId plain =
        insertConnectorBoxBlock(services, {100, 0, 0}, 0.0, 26.25, drawing.database.layerZeroId());
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(ObjectPtr<BlockReference>(plain)->scaleFactors(), (host::geom::Scale3d{1, 1, 1}));

    const ObjectId turned = insertConnectorBoxBlock(services, {0, 0, 0}, M_PI / 2, 52.5,
                                                    drawing.database.layerZeroId());
    ASSERT_FALSE(turned.isNull());
    EXPECT_EQ(ObjectPtr<BlockReference>(turned)->scaleFactors(), (host::geom::Scale3d{2, 2, 2}));
    EXPECT_NEAR(ObjectPtr<BlockReference>(turned)->rotation(), M_PI / 2, 1e-12);
    auto positions = attributePositions(turned);
    // The tags are counted before they are looked up, because operator[] on a map would add a
    // default point for a missing tag and hide that it is missing.
    ASSERT_EQ(positions.count("TYP"), 1u);
    ASSERT_EQ(positions.count("XW2"), 1u);
    expectNearPoint(positions["TYP"], {0, 0, 0});
    // The outlet at 26.25 * 2 ends up above the box's point after a quarter turn.
    expectNearPoint(positions["XW2"], {0, 52.5, 0});
}

TEST_F(ShippedFittingsTest, OnlyTheFirstBoxNearThePointIsExamined)
{
    // The order of insertion matters here: this box is the one the search meets first when two
    // stand close together.
    const ObjectId first = insertConnectorBoxBlock(services, {0, 0, 0}, 0.0, 26.25, {});
    const ObjectId second = insertConnectorBoxBlock(services, {5, 0, 0}, 0.0, 26.25, {});
    const ObjectId far = insertConnectorBoxBlock(services, {500, 0, 0}, 0.0, 26.25, {});
    EXPECT_EQ(findConnectorBoxAt(services, {0, 0, 0}), first);
    EXPECT_EQ(findConnectorBoxAt(services, {0.9, 0, 0}), first);   // within one drawing unit
    EXPECT_TRUE(findConnectorBoxAt(services, {5, 0, 0}).isNull()); // the first box is met first
    // The two boxes near the origin are 500 and 495 away from this point and do not get in the
    // way, unlike the first box in the search at 5.
    EXPECT_EQ(findConnectorBoxAt(services, {500, 0, 0}), far);
    EXPECT_TRUE(findConnectorBoxAt(services, {300, 0, 0}).isNull());
    (void)second;
}

TEST_F(ShippedFittingsTest, ManifoldReplacedByItsVariantWithMoreOutlets)
{
    const std::string fittings = services.folder + "Fittings\\";
    ObjectId manifold = TarvexInsert(CString((fittings + "VV_A05").c_str()), {10, 20, 0}, 0.5);
    ASSERT_FALSE(manifold.isNull());
    // The call overwrites the id it is given, so the old one is kept to show that the former
    // manifold is erased and not left lying under the new one.
    const ObjectId old = manifold;
    ASSERT_TRUE(extendManifoldOutlets(services, manifold, 1, false));
    EXPECT_NE(manifold, old);
    EXPECT_TRUE(old.isErased());
    ObjectPtr<BlockReference> replaced(manifold);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->blockName(), "VV_A06");
    // The variant takes over place and rotation, so the new manifold sits where the old one did.
    EXPECT_EQ(replaced->position(), Point3d(10, 20, 0));
    EXPECT_DOUBLE_EQ(replaced->rotation(), 0.5);
    EXPECT_TRUE(services.messages.empty());
    // Releases the open reference before the drawing is changed again.
    replaced.close();

    // VV_A12 cannot be extended by one more outlet. The call then returns false and leaves both
    // the id and the manifold as they were.
    ObjectId largest = TarvexInsert(CString((fittings + "VV_A12").c_str()), {0, 0, 0});
    const ObjectId kept = largest;
    // With true as the last argument the refusal is silent; the same call with false reports it,
    // which is why exactly one message is there afterwards.
    EXPECT_FALSE(extendManifoldOutlets(services, largest, 1, true));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(extendManifoldOutlets(services, largest, 1, false));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].first,
              "An diesem Verteiler sind keine weiteren Anschlüsse möglich!");
    EXPECT_EQ(services.messages[0].second, 48);
    EXPECT_EQ(largest, kept);
    EXPECT_FALSE(kept.isErased());
    // Adding nothing is refused too, in line with manifoldVariantFileName, which gives no name for
    // 0.
    EXPECT_FALSE(extendManifoldOutlets(services, largest, 0, false));
}

TEST_F(ShippedFittingsTest, EngineBoxesForWaterPoints)
{
    CConnEngine engine;
    engine.setServices(&services);
    // This value ends up in the TYP attribute of the box the engine makes.
    services.installationType = "UP";
    engine.reset(1, 0);
    std::vector<ObjectId> attributes;
    const ObjectId sink = drawing.addComponent("WT", {{"KWA", "", {0, 0, 0}}}, &attributes);
    ConnTypes::AttrArray points;
    engine.getConnections(sink, 0x8, false, points);
    ASSERT_EQ(points.size(), 1u);

    ObjectId box;
    // No box stands at the point yet, so one is made. It is linked to the attribute of the water
    // point and listed among the created ids.
    ASSERT_FALSE(engine.getConnectorBox(box, points[0], 0.0, {}).isNull());
    EXPECT_EQ(engine.connectorBoxLinks().at(attributes[0]), box);
    EXPECT_EQ(engine.takeCreatedIds(false), std::vector<ObjectId>{box});
    EXPECT_EQ(ObjectPtr<Attribute>(findAttributeByTag(box, "TYP"))->textString(), "UP");
    // Through the link: returned as it is, nothing written.
    setAttributeText(box, "TYP", "AP");
    // The text was changed by hand to AP just before, so a call that wrote the type again would
    // show up as UP.
    ObjectId again;
    EXPECT_EQ(engine.getConnectorBox(again, points[0], 0.0, {}), box);
    EXPECT_EQ(ObjectPtr<Attribute>(findAttributeByTag(box, "TYP"))->textString(), "AP");

    // A new run finds the box standing at the point and offers its free points.
    engine.reset(1, 0);
    ConnTypes::AttrArray free;
    // The link was not carried over by the caller: the box is found by its place, linked anew, and
    // its two free points are given in place of the sink's own.
    EXPECT_EQ(engine.getFreeConnections(sink, 0x8, false, free), 2);
    EXPECT_EQ(engine.connectorBoxLinks().at(attributes[0]), box);
    // The point belongs to the box and not to the sink, so a pipe would be joined to the box.
    EXPECT_EQ(getAttributeOwner(free[0].attributeId), box);
}

TEST_F(ShippedFittingsTest, ManifoldSocketKeepsUsedOutletsUsed)
{
    CConnEngine engine;
    engine.setServices(&services);
    const std::string fittings = services.folder + "Fittings\\";
    ObjectId manifold = TarvexInsert(CString((fittings + "VV_A05").c_str()), {0, 0, 0});
    engine.reset(1, 0);
    ConnTypes::AttrArray points;
    // Five flow outlets and the supply point, a generic point naming the flow.
    engine.getConnections(manifold, 0x1, false, points);
    ASSERT_EQ(points.size(), 6u);
    engine.setConnectionUsed(points[1], 1);
    // The position is kept because the manifold is about to be replaced, and its attribute ids
    // with it. The place is what an outlet of the old block and one of the new have in common.
    const Point3d usedAt = points[1].position;

    ASSERT_TRUE(engine.addManifoldSocket(manifold));
    EXPECT_EQ(ObjectPtr<BlockReference>(manifold)->blockName(), "VV_A06");
    engine.getConnections(manifold, 0x1, false, points);
    // One more than the six before, as one socket was added.
    ASSERT_EQ(points.size(), 7u);
    for (const auto& point : points) {
        SCOPED_TRACE(point.GetTag());
        const bool used = engine.usedConnections().count(point.attributeId) > 0;
        // Checked both ways: the outlet at the old place has to be used, and no other may have
        // become so.
        EXPECT_EQ(used, point.position == usedAt);
    }
}

TEST_F(ShippedFittingsTest, PipesAtGenericPointsReachTheCentre)
{
    CConnEngine engine;
    engine.setServices(&services);
    // P1 and P2 are generic points that name the flow in their text, while the third point is
    // named by its own tag. Only a pipe at a generic point is drawn on to the centre, here the
    // origin.
    const ObjectId pump = drawing.addComponent(
        "PUMPE", {{"P1", "VL", {-50, 0, 0}}, {"P2", "VL", {50, 0, 0}}, {"VL", "", {0, 50, 0}}});
    const ObjectId pipe = drawing.addLine({-200, 0, 0}, {-50, 0, 0});
    const ObjectId untouched = drawing.addLine({0, 50, 0}, {0, 200, 0});
    // A short line across P2, handed over as a marker. It is erased although no pipe ends there.
    const ObjectId marker = addLineOnLayer({45, 0, 0}, {55, 0, 0}, {});
    // The result counts the pipes that were moved: the first is, the one at the VL point is not.
    EXPECT_EQ(engine.extendPipesToCentre(pump, {pipe, untouched}, {marker}), 1);
    EXPECT_EQ(ObjectPtr<Line>(pipe)->end(), Point3d(0, 0, 0));
    EXPECT_EQ(ObjectPtr<Line>(untouched)->start(), Point3d(0, 50, 0));
    EXPECT_TRUE(marker.isErased());
    // A line is no component and has no centre to reach, so nothing is moved.
    EXPECT_EQ(engine.extendPipesToCentre(pipe, {pipe}, {}), 0);
}

TEST(ConnectedObjects, SubstituteBlocksForFrameworkObjects)
{
    ConnTestDrawing drawing;
    FakeConnServices services(drawing.database);
    CConnEngine engine;
    using Connections = std::vector<FrameworkConnection>;
    struct Case {
        const char* name;
        Connections connections;
        std::vector<std::string> expectedTags;
    };
    // One generic connection becomes P1, but two generic ones give no substitute. Otherwise the
    // tag comes from the usage or the type: HeizungEingang gives VL_____K, Ausgang gives RL_____K,
    // and KW_15 is kept as it is. A connection with neither is left out, as is one whose last
    // field is false. The tags follow the order of the connections.
    const Case cases[] = {
        {"one generic", {{{1, 0, 0}, "UDF", "", nullptr, true}}, {"P1"}},
        {"two generic",
         {{{1, 0, 0}, "UDF", "", nullptr, true}, {{2, 0, 0}, "UDF", "", nullptr, true}},
         {}},
        {"by usage and type",
         {{{1, 0, 0}, "", "HeizungEingang", nullptr, true},
          {{2, 0, 0}, "ZZ", "Ausgang", nullptr, true},
          {{3, 0, 0}, "KW_15", "", nullptr, true},
          {{4, 0, 0}, "", "", nullptr, true}},
         {"VL_____K", "RL_____K", "KW_15"}},
        {"unusable left out",
         {{{1, 0, 0}, "VL", "", nullptr, false}, {{2, 0, 0}, "RL", "", nullptr, true}},
         {"RL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId object = drawing.addLine({0, 0, 0}, {1, 0, 0});
        // A plain line stands in for the framework object; the connections come from the services,
        // looked up by its id.
        services.connected[object] = c.connections;
        const ObjectId substitute = makeConnectionSubstitute(engine, services, object);
        if (c.expectedTags.empty()) {
            EXPECT_TRUE(substitute.isNull());
            continue;
        }
        ObjectPtr<BlockReference> reference(substitute);
        ASSERT_TRUE(reference);
        // Names beginning with *U belong to anonymous blocks, so the substitute takes no name a
        // user could have given.
        EXPECT_EQ(reference->blockName().substr(0, 2), "*U");
        // Without a known centre the block sits at the first connection, even one that is left
        // out: in the last case that is (1, 0, 0), although only the connection at (2, 0, 0) gets
        // a tag.
        EXPECT_EQ(reference->position(), c.connections.front().position);
        std::vector<std::string> tags;
        for (ObjectId id : reference->attributeIds())
            tags.push_back(ObjectPtr<Attribute>(id)->tag());
        EXPECT_EQ(tags, c.expectedTags);
    }
    const ObjectId centred = drawing.addLine({0, 0, 0}, {1, 0, 0});
    services.connected[centred] = {{{5, 5, 0}, "VL", "", nullptr, true}};
    // A centre known to the services goes before the first connection, so the block sits at (2, 3,
    // 0) and not at (5, 5, 0).
    services.centres[centred] = Point3d(2, 3, 0);
    EXPECT_EQ(
        ObjectPtr<BlockReference>(makeConnectionSubstitute(engine, services, centred))->position(),
        Point3d(2, 3, 0));
    // With the services passed, a line too has a reference point, where without them it gave
    // DBL_MAX.
    EXPECT_EQ(getConnectedObjectPoint(centred, &services), Point3d(2, 3, 0));
    // An object the services know no connections for gets no substitute.
    EXPECT_TRUE(
        makeConnectionSubstitute(engine, services, drawing.addLine({0, 0, 0}, {1, 0, 0})).isNull());
}

TEST(ConnectedObjects, PointsSortByTagInPlainCharacterOrder)
{
    ConnTestDrawing drawing;
    std::vector<ObjectId> attributes;
    drawing.addComponent("VV", {{"P2", "", {}}, {"P10", "", {}}, {"VL", "", {}}, {"p1", "", {}}},
                         &attributes);
    // One point more than there are attributes, to show that a point without an attribute has an
    // empty tag and sorts to the front.
    ConnTypes::AttrArray points(attributes.size() + 1); // the last has no attribute
    for (std::size_t i = 0; i < attributes.size(); ++i)
        points[i].attributeId = attributes[i];
    std::sort(points.begin(), points.end(), compareAttributeTags);
    std::vector<std::string> tags;
    for (const auto& point : points)
        tags.push_back(point.GetTag());
    // Tags are compared character by character and not as numbers, so P10 comes before P2, and
    // capitals come before small letters, which puts p1 last.
    EXPECT_EQ(tags, (std::vector<std::string>{"", "P10", "P2", "VL", "p1"}));
}
