// The generated heating and sprinkler manifold blocks, measured against the points worked out by
// hand, and their dialog with its kept values.
#include "plantools/equipment/ManifoldGenerators.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What one block holds, sorted by entity type and kept in the order the block lists its entities.
// An attribute definition becomes a point under its tag; layers gets an entry for every entity,
// even one of a type that is not sorted.
struct ManifoldGenContent {
    std::vector<std::pair<host::geom::Point3d, host::geom::Point3d>> lines;
    std::vector<std::pair<std::string, host::geom::Point3d>> points;
    std::vector<std::pair<host::geom::Point3d, double>> arcs; // centre, start angle
    std::vector<std::string> layers;
};

// An id that does not open gives empty content, so check the id first where an empty result is
// what the test expects.
ManifoldGenContent manifoldGenContent(host::db::ObjectId block)
{
    ManifoldGenContent out;
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block);
    if (!record)
        return out;
    for (host::db::ObjectId id : record->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        out.layers.push_back(entity->layer());
        // The same id is opened as one concrete type after another; a type that does not match
        // gives a null pointer and the chain moves on.
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            out.lines.emplace_back(line->startPoint(), line->endPoint());
        else if (host::db::ObjectPtr<host::db::AttributeDefinition> def(id); def)
            out.points.emplace_back(def->tag(), def->position());
        else if (host::db::ObjectPtr<host::db::Arc> arc(id); arc)
            out.arcs.emplace_back(arc->center(), arc->startAngle());
    }
    return out;
}

// Direction counts: a line drawn from b to a is not found.
bool manifoldGenHasLine(const ManifoldGenContent& c, host::geom::Point3d a, host::geom::Point3d b)
{
    for (const auto& [from, to] : c.lines)
        if (from.isEqualTo(a) && to.isEqualTo(b))
            return true;
    return false;
}

// The database must be the working one before a block is built or looked up. The destructor body
// runs before the member is destroyed, so the global pointer is cleared while its target still
// exists. Each test gets a new fixture and thus its own database.
class ManifoldGeneratorTest : public ::testing::Test {
protected:
    ManifoldGeneratorTest() { host::db::setWorkingDatabase(&database); }
    ~ManifoldGeneratorTest() override { host::db::setWorkingDatabase(nullptr); }
    host::db::Database database;
};

} // namespace

TEST_F(ManifoldGeneratorTest, HeatingAndSprinklerBlocksStandWhereTheirCountAndSpacingPutThem)
{
    using host::geom::Point3d;
    // Heating, 1 strand 200 apart: the body ends at X = 545 + 1 x 200 = 745, two sockets.
    const host::db::ObjectId heating = ManifoldGen::buildHeatingManifoldBlock(1, 200, false);
    ASSERT_FALSE(heating.isNull());
    EXPECT_EQ(getBlockDefId("H_VERTEILER_1_200"), heating);
    ManifoldGenContent c = manifoldGenContent(heating);
    // Six of the eight lines are checked by position below; the count catches a missing or extra
    // one.
    EXPECT_EQ(c.lines.size(), 8u);
    EXPECT_TRUE(manifoldGenHasLine(c, {0, 0, 0}, {120, 0, 0}));
    EXPECT_TRUE(manifoldGenHasLine(c, {245, 125, 0}, {745, 125, 0}));
    EXPECT_TRUE(manifoldGenHasLine(c, {745, 125, 0}, {745, -125, 0}));
    // The right end moves with the body: 745 + 125 = 870, and 870 + 120 = 990.
    EXPECT_TRUE(manifoldGenHasLine(c, {870, 0, 0}, {990, 0, 0}));
    // The first socket stands 150 after the body's start at 245, the next one spacing further: 395
    // + 200 = 595. Another 150 ends the body at 745.
    EXPECT_TRUE(manifoldGenHasLine(c, {395, 125, 0}, {395, 260, 0}));
    EXPECT_TRUE(manifoldGenHasLine(c, {595, 125, 0}, {595, 260, 0}));
    // Both ends come first, then the sockets from left to right. The loop compares by index, so
    // the order of creation is checked too.
    const std::vector<std::pair<std::string, Point3d>> points = {
        {"P1", {0, 0, 0}}, {"P2", {990, 0, 0}}, {"P3", {395, 260, 0}}, {"P4", {595, 260, 0}}};
    ASSERT_EQ(c.points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(c.points[i].first, points[i].first);
        EXPECT_TRUE(c.points[i].second.isEqualTo(points[i].second)) << points[i].first;
    }
    ASSERT_EQ(c.arcs.size(), 2u);
    EXPECT_TRUE(c.arcs[0].first.isEqualTo({245, 0, 0}));
    EXPECT_TRUE(c.arcs[1].first.isEqualTo({745, 0, 0}));
    for (const std::string& layer : c.layers)
        EXPECT_EQ(layer, "0");

    // Sprinkler, 3 sockets 150 apart: X = 545 + 2 x 150 = 845, sockets at 395, 545, 695.
    c = manifoldGenContent(ManifoldGen::buildSprinklerManifoldBlock(3, 150));
    EXPECT_FALSE(getBlockDefId("B_VERTEILER_3_150").isNull());
    EXPECT_EQ(c.points.size(), 5u);
    for (double x : {395.0, 545.0, 695.0})
        EXPECT_TRUE(manifoldGenHasLine(c, {x, 125, 0}, {x, 260, 0})) << x;
    EXPECT_TRUE(manifoldGenHasLine(c, {845, 125, 0}, {845, -125, 0}));

    // Open heating, 2 strands 100 apart: X = 545 + 3 x 100 = 845, the arrow round M = 545.
    c = manifoldGenContent(ManifoldGen::buildHeatingManifoldBlock(2, 100, true));
    EXPECT_FALSE(getBlockDefId("H_OFFENER_VERTEILER_2_100").isNull());
    // Two strands give four sockets, and the two ends make six points.
    EXPECT_EQ(c.points.size(), 6u);
    EXPECT_TRUE(manifoldGenHasLine(c, {395, 0, 0}, {695, 0, 0}));
    // The shaft runs 150 to either side of M, from 395 to 695. Each barb goes 49.5 back towards M,
    // 17.2 up at the left tip and 17.2 down at the right, so the arrow is symmetric about the
    // point M.
    EXPECT_TRUE(manifoldGenHasLine(c, {395, 0, 0}, {444.5, 17.2, 0}));
    EXPECT_TRUE(manifoldGenHasLine(c, {695, 0, 0}, {645.5, -17.2, 0}));
    EXPECT_TRUE(manifoldGenHasLine(c, {845, 125, 0}, {845, -125, 0}));
}

TEST_F(ManifoldGeneratorTest, ABlockOfTheNameIsTakenAsItIs)
{
    // A block of that name drawn by other means is used unchanged.
    const host::db::ObjectId own =
        BlockDefEinfuegen(new host::db::BlockTableRecord("H_VERTEILER_5_200"));
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(ManifoldGen::buildHeatingManifoldBlock(5, 200, false), own);
    // Still no lines: the generator returned the existing empty block without drawing into it.
    EXPECT_TRUE(manifoldGenContent(own).lines.empty());
    // The same holds for a block the generator drew itself: the second call returns the first id.
    const host::db::ObjectId made = ManifoldGen::buildSprinklerManifoldBlock(8, 150);
    EXPECT_EQ(ManifoldGen::buildSprinklerManifoldBlock(8, 150), made);
}

TEST_F(ManifoldGeneratorTest, TheDialogRefusesCountsAndSpacingsOutOfRange)
{
    host::app::uiDriver().reset();
    // Both limits are inclusive, 1 to 1000 for the count and 10 to 10000 for the spacing. Each
    // refused case breaks just one limit, so the other value cannot be the cause.
    struct Case {
        const char* count;
        const char* spacing;
        bool accepted;
    } cases[] = {{"1", "10", true},      {"1000", "10000", true}, {"0", "200", false},
                 {"1001", "200", false}, {"5", "9", false},       {"5", "10001", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + "/" + c.spacing);
        ManifoldGen::CDlgSprinklerManifoldGenerator dialog;
        host::app::uiDriver().queueDialogAnswer(
            {"DlgSprinklerManifoldGenerator", {{"Anzahl", c.count}, {"Abstand", c.spacing}}, "OK"});
        // A refused OK leaves the dialog open and waiting for another answer, so Cancel is queued
        // to end it. In an accepted case it would stay in the queue.
        if (!c.accepted)
            host::app::uiDriver().queueDialogAnswer(
                {"DlgSprinklerManifoldGenerator", {}, "Cancel"});
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL);
        // An empty queue shows that a refused case used both answers, the OK first and then the
        // Cancel.
        EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 0u);
    }
    host::app::uiDriver().reset();
}
