// Tests of collecting connection points, the free-point rules and the nearest searches.
#include "plantools/connect/engine/CConnEngine.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include <gtest/gtest.h>

using ConnTypes::AttrArray;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Tests how an engine collects the connection points of a component placed in a test drawing,
// decides which of them are free and finds the nearest one. The tests add components and pipes to
// drawing, then question engine, which is given services built on the same database. Whether a
// point is free depends on the mode chosen by reset, on the engine's record of used attributes
// and, in a run, on pipes ending at the point. Members are built in declaration order, so drawing
// must stay ahead of services.
struct ConnectionPointsTest : ::testing::Test {
    ConnectionPointsTest() : services(drawing.database) { engine.setServices(&services); }

    // Reduces points to their media, so that one comparison checks values, count and order
    // together.
    std::vector<ConnTypes::EPipeType> media(const AttrArray& points)
    {
        std::vector<ConnTypes::EPipeType> out;
        for (const auto& p : points)
            out.push_back(p.medium);
        return out;
    }

    ConnTestDrawing drawing;
    FakeConnServices services;
    // The engine is given the address of services; declared last, it is destroyed first, so that
    // address stays valid for its whole life.
    CConnEngine engine;
};

} // namespace

// KW comes back as 0x8, WW as 0x10, SW as 0x80 and, with generic points allowed, P1 as 0x400. NAME
// has medium 0 and appears for mask 0 but not for 0xFFFFF. The result {0x400, 0} shows that the
// order is that of the attributes, not of the numbers.
TEST_F(ConnectionPointsTest, CollectedByMediumInAttributeOrder)
{
    const ObjectId sink = drawing.addComponent("WT", {{"KW", "", {0, 0, 0}},
                                                      {"WW", "", {10, 0, 0}},
                                                      {"SW", "", {5, -5, 0}},
                                                      {"P1", "", {5, 5, 0}},
                                                      {"NAME", "Waschtisch", {0, 20, 0}}});
    struct Case {
        const char* name;
        // The bits are combined: 0x18 is 0x8 plus 0x10 and yields both points. 0x4 matches no
        // attribute of this sink directly and yields the 0x8 point.
        int mask;
        bool allowGeneric;
        std::vector<ConnTypes::EPipeType> expected;
    };
    const Case cases[] = {
        {"cold", 0x8, false, {0x8}},
        {"ring line takes cold", 0x4, false, {0x8}},
        {"water", 0x18, false, {0x8, 0x10}},
        {"with generic", 0x80, true, {0x80, 0x400}},
        {"no medium and generic", 0, true, {0x400, 0}},
        {"every point", 0xFFFFF, true, {0x8, 0x10, 0x80, 0x400}},
        {"gas", 0x2000, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttrArray points(3); // emptied first
        // The return value must equal the array size. A component without a matching point gives
        // 0; -1 is kept for objects that are neither a component nor connected.
        EXPECT_EQ(engine.getConnections(sink, c.mask, c.allowGeneric, points),
                  static_cast<int>(c.expected.size()));
        EXPECT_EQ(media(points), c.expected);
    }
}

TEST_F(ConnectionPointsTest, FrameworkPointsAtTheOriginAreNeverCollected)
{
    const ObjectId object = drawing.addLine({0, 0, 0}, {1, 0, 0});
    // Of these three points only the one at (5, 0, 0) survives. The first lies at the origin, and
    // the UDF entry is left out even with the widest mask and generic points allowed.
    services.connected[object] = {{{0, 0, 0}, "VL", "", nullptr},
                                  {{5, 0, 0}, "RL", "", nullptr},
                                  {{6, 0, 0}, "UDF", "SWP", nullptr}};
    AttrArray points;
    EXPECT_EQ(engine.getConnections(object, 0xFFFFF, true, points), 1);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].medium, 0x2);
    // This point comes from services.connected and not from a block attribute, so it has no id
    // under which its use could be recorded.
    EXPECT_TRUE(points[0].attributeId.isNull());
}

TEST_F(ConnectionPointsTest, NeitherComponentNorConnectedObject)
{
    const ObjectId line = drawing.addLine({0, 0, 0}, {1, 0, 0});
    AttrArray points(2);
    // getConnections reports such an object with -1, while getFreeConnections returns a plain 0.
    // Both leave the array empty, even when it held entries before the call.
    EXPECT_EQ(engine.getConnections(line, 0xFFFFF, true, points), -1);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(engine.getFreeConnections(line, 0xFFFFF, true, points), 0);
    EXPECT_TRUE(points.empty());
}

TEST_F(ConnectionPointsTest, RingLineAndCirculationFallBack)
{
    const ObjectId sink = drawing.addComponent(
        "WT", {{"KW", "", {0, 0, 0}}, {"WW", "", {10, 0, 0}}, {"SW", "", {5, -5, 0}}});
    AttrArray points;
    // The free search is wider than the plain one: mask 0x4 offers both 0x8 and 0x10 here, while
    // getConnections gives only the 0x8 point for it.
    EXPECT_EQ(engine.getFreeConnections(sink, 0x4, false, points), 2);
    EXPECT_EQ(media(points), (std::vector<ConnTypes::EPipeType>{0x8, 0x10}));
    EXPECT_EQ(engine.getFreeConnections(sink, 0x20, false, points), 1);
    EXPECT_EQ(media(points), (std::vector<ConnTypes::EPipeType>{0x10}));
    // Mask 0x1 has no substitute among the sink's media, so nothing is offered.
    EXPECT_EQ(engine.getFreeConnections(sink, 0x1, false, points), 0);
}

TEST_F(ConnectionPointsTest, FreePointsInPlainUseAndInARun)
{
    std::vector<ObjectId> attributes;
    const ObjectId heater =
        drawing.addComponent("HK", {{"VL", "", {0, 0, 0}}, {"RL", "", {10, 0, 0}}}, &attributes);
    // A pipe already ends at the flow point.
    drawing.addLine({0, 0, 0}, {0, -100, 0});
    AttrArray points;

    engine.reset(0, 0);
    // Both points are free although a pipe ends at (0, 0, 0): in plain use only the recorded
    // entries count, not the drawing.
    EXPECT_EQ(engine.getFreeConnections(heater, 0x3, false, points), 2);
    AttrArray all;
    engine.getConnections(heater, 0x3, false, all);
    engine.setConnectionUsed(all[1], 1);
    // Setting 1 and then 0 leaves an entry with value 0 behind, and that differs from having no
    // entry.
    engine.setConnectionUsed(all[1], 0);
    // Plain use: any entry, even a freed one, means not free.
    EXPECT_EQ(engine.getFreeConnections(heater, 0x3, false, points), 1);
    EXPECT_EQ(points[0].attributeId, attributes[0]);

    engine.reset(1, 0);
    engine.setConnectionUsed(all[1], 1);
    engine.setConnectionUsed(all[1], 0);
    // A run: the freed return point counts as free; the flow point has a pipe and is marked.
    EXPECT_EQ(engine.getFreeConnections(heater, 0x3, false, points), 1);
    EXPECT_EQ(points[0].attributeId, attributes[1]);
    // No setConnectionUsed call names the flow point, so the search itself wrote this 1 when it
    // met the pipe. The query therefore changes the engine's state.
    EXPECT_EQ(engine.usedConnections().at(attributes[0]), 1);
}

TEST_F(ConnectionPointsTest, UsedAndFreedPointsAndTheirBoxes)
{
    std::vector<ObjectId> attributes;
    std::vector<ObjectId> boxAttributes;
    const ObjectId sink =
        drawing.addComponent("WT", {{"KWA", "", {0, 0, 0}}, {"WW", "", {10, 0, 0}}}, &attributes);
    const ObjectId box = drawing.addComponent(
        "Dose", {{"KW", "", {0, 30, 0}}, {"KW2", "", {0, 40, 0}}}, &boxAttributes);
    engine.reset(0, 0);
    // The link is keyed by the attribute of the sink's point, so only that point is replaced by
    // the box; the WW point still stands for itself.
    engine.connectorBoxLinks()[attributes[0]] = box;

    AttrArray points;
    // The boxed point offers its box's points in its place.
    EXPECT_EQ(engine.getFreeConnections(sink, 0x18, false, points), 3);
    EXPECT_EQ(points[0].attributeId, boxAttributes[0]);
    EXPECT_EQ(points[1].attributeId, boxAttributes[1]);
    EXPECT_EQ(points[2].attributeId, attributes[1]);

    AttrArray boxPoints;
    engine.getConnections(box, 0x8, false, boxPoints);
    engine.setConnectionUsed(boxPoints[0], 1);
    // Of the three points offered before, the used box point drops out, leaving the second box
    // point and the WW point.
    EXPECT_EQ(engine.getFreeConnections(sink, 0x18, false, points), 2);

    // Freeing the boxed point frees the box points that had entries.
    AttrArray own;
    engine.getConnections(sink, 0x8, false, own);
    // Freeing passes through the link to the box: the entry of 1 becomes 0, but no entry is
    // created for a point that had none.
    engine.setConnectionUsed(own[0], 0);
    EXPECT_EQ(engine.usedConnections().at(boxAttributes[0]), 0);
    EXPECT_FALSE(engine.usedConnections().count(boxAttributes[1]));
    EXPECT_FALSE(engine.usedConnections().count(own[0].attributeId)); // had no entry

    // A point without attribute is never recorded.
    engine.setConnectionUsed(ConnTypes::tAttrData(), 1);
    EXPECT_FALSE(engine.usedConnections().count(ObjectId()));
}

TEST_F(ConnectionPointsTest, FreeingAtAPipeRemovesTheEntry)
{
    std::vector<ObjectId> attributes;
    const ObjectId heater =
        drawing.addComponent("HK", {{"VL", "", {0, 0, 0}}, {"RL", "", {10, 0, 0}}}, &attributes);
    // This pipe ends exactly at the RL point (10, 0, 0), while the other line touches neither
    // point of the heater.
    const ObjectId pipe = drawing.addLine({10, -50, 0}, {10, 0, 0});
    const ObjectId elsewhere = drawing.addLine({50, 0, 0}, {60, 0, 0});
    engine.reset(0, 0);
    AttrArray all;
    engine.getConnections(heater, 0x3, false, all);
    engine.setConnectionUsed(all[0], 1);
    engine.setConnectionUsed(all[1], 1);
    // A pipe that meets no point of the component leaves both entries alone.
    engine.freeConnectionAtPipe(heater, elsewhere);
    EXPECT_EQ(engine.usedConnections().size(), 2u);
    engine.freeConnectionAtPipe(heater, pipe);
    // The entry is erased, not set to 0 as setConnectionUsed would do. In plain use that matters,
    // because a remaining 0 still blocks the point.
    EXPECT_FALSE(engine.usedConnections().count(attributes[1]));
    EXPECT_EQ(engine.usedConnections().at(attributes[0]), 1);
}

TEST_F(ConnectionPointsTest, FindByTagOnlyAmongPointsWithoutMedium)
{
    const ObjectId valve = drawing.addComponent(
        "V", {{"VL", "", {0, 0, 0}}, {"P1", "", {5, 0, 0}}, {"NAME", "x", {9, 0, 0}}});
    ConnTypes::tAttrData point;
    // VL exists on the valve but carries a medium, so the search by tag passes over it.
    EXPECT_EQ(engine.findConnectionByTag(valve, "VL", point), 0);
    EXPECT_EQ(engine.findConnectionByTag(valve, "p1", point), 0); // exact case
    ASSERT_EQ(engine.findConnectionByTag(valve, "P1", point), 1);
    EXPECT_EQ(point.position, Point3d(5, 0, 0));
    // An ordinary text attribute such as NAME qualifies too, since having no medium is the only
    // condition besides the tag.
    ASSERT_EQ(engine.findConnectionByTag(valve, "NAME", point), 1);
    EXPECT_EQ(point.position, Point3d(9, 0, 0));
}

TEST_F(ConnectionPointsTest, NearestSearches)
{
    AttrArray points(3);
    points[0].position = Point3d(0, 0, 0);
    points[1].position = Point3d(10, 0, 0);
    points[2].position = Point3d(-10, 0, 0);
    EXPECT_EQ(CConnEngine::findNearestConnection({}, Point3d()), -1);
    // There is no distance limit: a single point is the nearest even from 1e6 away.
    EXPECT_EQ(CConnEngine::findNearestConnection(AttrArray(1), Point3d(1e6, 0, 0)), 0);
    EXPECT_EQ(CConnEngine::findNearestConnection(points, Point3d(9, 1, 0)), 1);
    EXPECT_EQ(CConnEngine::findNearestConnection(points, Point3d(5, 0, 0)), 0); // tie: lower
    // The origin and (-10, 0, 0) are both 5 away, and index 0 wins again.
    EXPECT_EQ(CConnEngine::findNearestConnection(points, Point3d(-5, 0, 0)), 0);

    AttrArray others(2);
    others[0].position = Point3d(20, 0, 0);
    others[1].position = Point3d(-12, 0, 0);
    int a = 0, b = 0;
    // The closest pair is (-10, 0, 0) and (-12, 0, 0) with a distance of 2; (10, 0, 0) and (20, 0,
    // 0) are 10 apart.
    ASSERT_TRUE(findNearestConnectionPair(points, others, a, b));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // With either list empty there is no pair, and the indices of the earlier success are
    // overwritten with -1.
    EXPECT_FALSE(findNearestConnectionPair(points, {}, a, b));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);

    // Against a pipe from (-20, 5) to (20, 5): every point is 5 away; the lower index wins.
    const ObjectId pipe = drawing.addLine({-20, 5, 0}, {20, 5, 0});
    int index = 7;
    Point3d onCurve;
    ASSERT_TRUE(CConnEngine::findConnectionNearestToCurve(points, pipe, index, onCurve));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(onCurve, Point3d(0, 5, 0));
    // Short pipe from (8, 3) to (30, 3): the curve is not extended, so (10, 0) is nearest.
    const ObjectId shortPipe = drawing.addLine({8, 3, 0}, {30, 3, 0});
    // If the curve were extended, all points would be 3 away and index 0 would win. On the real
    // pipe the origin's nearest spot is the end (8, 3), about 8.5 away.
    ASSERT_TRUE(CConnEngine::findConnectionNearestToCurve(points, shortPipe, index, onCurve));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(onCurve, Point3d(10, 3, 0));
    // On a null curve the index keeps its old value, unlike the pair search, which writes -1; the
    // 7 makes that visible.
    index = 7;
    EXPECT_FALSE(CConnEngine::findConnectionNearestToCurve(points, ObjectId(), index, onCurve));
    EXPECT_EQ(index, 7);
}

TEST_F(ConnectionPointsTest, OccupiedPoints)
{
    std::vector<ObjectId> boxAttributes;
    const ObjectId box = drawing.addComponent("Dose", {{"XW1", "", {-10, 50, 0}}}, &boxAttributes);
    {
        // The inner block ends the life of the write pointer before the engine is asked about the
        // box.
        host::db::ObjectPtr<host::db::BlockReference> open(box, host::db::OpenMode::ForWrite);
        open->setPosition(Point3d(0, 50, 0));
    }
    const ObjectId pipeAtPoint = drawing.addLine({0, 0, 0}, {0, -100, 0});
    const ObjectId pipeAtBox = drawing.addLine({-10, 50, 0}, {-100, 50, 0});
    const ObjectId other = drawing.addLine({200, 0, 0}, {300, 0, 0});
    ConnTypes::tAttrData plain;
    plain.position = Point3d(0, 0, 0);
    ConnTypes::tAttrData boxed;
    // This is the position of the box itself, 10 units from its attribute at (-10, 50, 0), where
    // pipeAtBox starts. With the tolerance of 0.01 the test can tell which of the two was
    // compared.
    boxed.position = Point3d(0, 50, 0);
    boxed.viaBox = 1;
    ConnTypes::tAttrData byOther;
    byOther.position = Point3d(200, 0, 0);
    byOther.viaBox = 1;
    struct Case {
        const char* name;
        ConnTypes::tAttrData point;
        std::vector<ObjectId> pipes;
        std::vector<ObjectId> boxes;
        int count;
        int expected;
    };
    const Case cases[] = {
        {"pipe at the point", plain, {pipeAtPoint}, {}, 0, 1},
        {"no pipe at the point", plain, {pipeAtBox}, {}, 0, 0},
        {"plain point ignores others", byOther, {}, {}, 0, 0},
        {"pipe at the box point", boxed, {pipeAtBox}, {box}, 0, 1},
        {"box without pipe", boxed, {pipeAtPoint}, {box}, 0, 0},
        {"no box: own position", boxed, {pipeAtBox}, {}, 0, 0},
        {"other object with count", byOther, {}, {}, 1, 1},
    };
    // Two rows use byOther with the same line starting at (200, 0, 0). They differ only in the
    // count, and the line makes the point occupied with 1 but not with 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine.isConnectionOccupied(c.point, c.pipes, c.boxes, {other}, c.count, 0.01),
                  c.expected);
    }
}

TEST_F(ConnectionPointsTest, PointsOrderedForTheirTarget)
{
    std::vector<ObjectId> attributes;
    const ObjectId heater = drawing.addComponent(
        "HK", {{"VL", "", {0, 0, 0}}, {"RL", "", {10, 0, 0}}, {"VL2", "", {100, 0, 0}}},
        &attributes);
    ConnTypes::tPipeData target;
    target.medium = 0x1;
    // From here RL is about 50.0 away, VL about 51.4 and VL2 about 101.2, so the nearest point has
    // the wrong medium for target.medium 0x1.
    target.point = Point3d(12, -50, 0);

    engine.reset(0, 0);
    AttrArray points;
    engine.getConnections(heater, 0x3, false, points);
    engine.orderConnectionsForTarget(heater, target, points);
    // Plain use: the nearest point of any medium comes first.
    EXPECT_EQ(points[0].attributeId, attributes[1]);

    engine.reset(1, 0);
    engine.getConnections(heater, 0x3, false, points);
    engine.orderConnectionsForTarget(heater, target, points);
    // A run: only the free flow points come forward, the nearer one in front.
    EXPECT_EQ(points[0].attributeId, attributes[0]);
    EXPECT_EQ(points[1].attributeId, attributes[2]);
    EXPECT_EQ(points[2].attributeId, attributes[1]);

    // A flow point with a pipe at it is no longer free.
    drawing.addLine({0, 0, 0}, {0, -100, 0});
    engine.reset(1, 0);
    // The points are collected afresh because ordering rearranges the array in place. VL2 now
    // leads, although VL is nearer.
    engine.getConnections(heater, 0x3, false, points);
    engine.orderConnectionsForTarget(heater, target, points);
    EXPECT_EQ(points[0].attributeId, attributes[2]);
}

TEST_F(ConnectionPointsTest, AnArrayFindsAPointByItsAttributeAlone)
{
    const ObjectId sink = drawing.addComponent(
        "WT", {{"KW", "", {0, 0, 0}}, {"WW", "", {10, 0, 0}}, {"SW", "", {5, -5, 0}}});
    AttrArray collected;
    // The assertion guards the accesses to collected[1] and collected[2] below.
    ASSERT_EQ(engine.getConnections(sink, 0xFFFFF, true, collected), 3);
    CArrayEx<ConnTypes::tAttrData> points;
    for (const ConnTypes::tAttrData& point : collected)
        points.Add(point);

    // A copy of the warm-water point that has moved, lost its medium and been used.
    ConnTypes::tAttrData changed = collected[1];
    changed.position = Point3d(99, 99, 0);
    changed.medium = ConnTypes::kNoMedium;
    changed.free = 0;
    // Position, medium and free state all differ, yet the copy is found at its old index, because
    // its attribute is unchanged.
    EXPECT_EQ(points.Find(changed), 1);
    // Another point standing where the warm-water point stands is not that point.
    ConnTypes::tAttrData other = collected[2];
    other.position = collected[1].position;
    other.medium = collected[1].medium;
    EXPECT_EQ(points.Find(other, nullptr, 0, 0), 2);
    // The entry at index 1 has the same position and medium as other but a different attribute, so
    // it does not match.
    EXPECT_EQ(points.Find(other, nullptr, 1, 1), -1);
}
