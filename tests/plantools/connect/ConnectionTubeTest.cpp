// The connection tube: its block named after the two legs, its ends, and what it replaces.
#include "plantools/connect/engine/ConnectionTube.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/Circle.h"

#include <gtest/gtest.h>

#include <cmath>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

struct ConnectionTubeTest : ::testing::Test {
    ConnectionTubeTest() : services(drawing.database)
    {
        plantools::app::settingsStore() = &services.store;
        services.store.make("ZEICHNUNGSEINHEIT", 1.0, 0);
    }
    ~ConnectionTubeTest() override { plantools::app::settingsStore() = nullptr; }

    std::string blockName(ObjectId id)
    {
        ObjectPtr<host::db::BlockReference> reference(id);
        return reference ? reference->blockName() : std::string();
    }
    Point3d attributeAt(ObjectId id, const std::string& tag)
    {
        ObjectPtr<host::db::BlockReference> reference(id);
        for (ObjectId attributeId : reference->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(attributeId);
                attribute && attribute->tag() == tag)
                return attribute->position();
        return {-1e9, -1e9, -1e9};
    }

    ConnTestDrawing drawing;
    FakeConnServices services;
};

TEST_F(ConnectionTubeTest, SecondLegIsCutToTheFirstOrHalved)
{
    struct Case {
        Point3d a;
        Point3d c;
        const char* name;
        Point3d tubeEnd;
    };
    const Case cases[] = {
        {{0, 0, 0}, {250, 100, 0}, "S_TUBE_100_100", {100, 100, 0}},
        {{0, -150, 0}, {100, 100, 0}, "S_TUBE_250_50", {50, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point3d b(0, 100, 0);
        tPipeRun run;
        run.ids = {drawing.addLine(c.a, b), drawing.addLine(b, c.c)};
        const ObjectId tube = insertConnectionTube(run);
        ASSERT_FALSE(tube.isNull());
        EXPECT_EQ(blockName(tube), c.name);
        EXPECT_LT(attributeAt(tube, "P1").distanceTo(c.a), 1e-6);
        EXPECT_LT(attributeAt(tube, "P2").distanceTo(c.tubeEnd), 1e-6);
        EXPECT_FALSE(ObjectPtr<host::db::Line>(run.ids[0]));
        ObjectPtr<host::db::Line> second(run.ids[1]);
        ASSERT_TRUE(second);
        EXPECT_LT(second->start().distanceTo(c.tubeEnd), 1e-9);
        EXPECT_EQ(second->end(), c.c);
    }
}

TEST_F(ConnectionTubeTest, LegsAreNamedByTheirWholeLengthsThoughReckonedAHairShort)
{
    // A leg reckoned a hair short or long of its length, as on lines turned in the drawing, is
    // named by that length; a fraction is cut off; the tube of the same corner turned and moved
    // is the same block.
    EXPECT_EQ(connectionTubeBlockName(899.9999999999, 900.0000000001), "S_TUBE_900_900");
    EXPECT_EQ(connectionTubeBlockName(100.6, 250.4), "S_TUBE_100_250");
    EXPECT_EQ(connectionTubeBlockName(std::nan(""), 1e300), "S_TUBE_0_2147483647");

    const auto turned = [](double x, double y) {
        const double c = std::cos(-M_PI / 6), s = std::sin(-M_PI / 6);
        return Point3d(20000 + c * x - s * y, 6000 + s * x + c * y, 0);
    };
    for (double step : {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}) {
        tPipeRun run;
        const Point3d b = turned(step, 1000 + step);
        run.ids = {drawing.addLine(turned(step, 100 + step), b),
                   drawing.addLine(b, turned(900 + step, 1000 + step))};
        EXPECT_EQ(blockName(insertConnectionTube(run)), "S_TUBE_900_900") << step;
    }
}

TEST_F(ConnectionTubeTest, SameLegsReuseTheBlockAndNearEndsAreCleared)
{
    // A tilted corner in the XZ plane with a gap: the marker circle and the line at the first
    // line's near end go with the tube.
    tPipeRun first;
    first.ids = {drawing.addLine({0, 0, 0}, {0, 100, 0}),
                 drawing.addLine({0, 100, 0}, {300, 100, 0})};
    const ObjectId one = insertConnectionTube(first);

    const Point3d b(1000, 0, 100);
    tPipeRun second;
    second.ids = {drawing.addLine({1000, 0, 0}, {1000, 0, 90}), drawing.addLine(b, {1300, 0, 100})};
    const ObjectId marker = *drawing.database.appendToModelSpace(std::make_unique<host::db::Circle>(
        Point3d(1000, 0, 90), host::geom::Vector3d::kZAxis, 5.0));
    const ObjectId two = insertConnectionTube(second);
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    EXPECT_EQ(blockName(one), "S_TUBE_100_100");
    EXPECT_EQ(blockName(two), "S_TUBE_100_100");
    EXPECT_EQ(ObjectPtr<host::db::BlockReference>(one)->blockTableRecord(),
              ObjectPtr<host::db::BlockReference>(two)->blockTableRecord());
    EXPECT_LT(attributeAt(two, "P1").distanceTo({1000, 0, 0}), 1e-6);
    EXPECT_LT(attributeAt(two, "P2").distanceTo({1100, 0, 100}), 1e-6);
    EXPECT_FALSE(ObjectPtr<host::db::Circle>(marker));
}

TEST_F(ConnectionTubeTest, ARunOfOneLinePlacesNothing)
{
    tPipeRun run;
    run.ids = {drawing.addLine({0, 0, 0}, {0, 100, 0})};
    EXPECT_TRUE(insertConnectionTube(run).isNull());
    tPipeRun parallel;
    parallel.ids = {drawing.addLine({10, 0, 0}, {10, 100, 0}),
                    drawing.addLine({20, 0, 0}, {20, 100, 0})};
    EXPECT_TRUE(insertConnectionTube(parallel).isNull());
    EXPECT_TRUE(ObjectPtr<host::db::Line>(parallel.ids[0]));
}

// A tube that cannot be placed leaves both lines as they were: the second keeps its corner end
// and no gap opens.
TEST_F(ConnectionTubeTest, ATubeThatCannotBePlacedLeavesThePipeWhole)
{
    const Point3d a(0, 0, 0), b(0, 100, 0), c(250, 100, 0);
    tPipeRun run;
    run.ids = {drawing.addLine(a, b), drawing.addLine(b, c)};
    // With no drawing to work in, the tube's block cannot be made.
    host::db::setWorkingDatabase(nullptr);
    const bool placed = !insertConnectionTube(run).isNull();
    host::db::setWorkingDatabase(&drawing.database);
    EXPECT_FALSE(placed);
    ObjectPtr<host::db::Line> first(run.ids[0]);
    ObjectPtr<host::db::Line> second(run.ids[1]);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->end(), b);
    EXPECT_EQ(second->start(), b);
    EXPECT_EQ(second->end(), c);
}

} // namespace
