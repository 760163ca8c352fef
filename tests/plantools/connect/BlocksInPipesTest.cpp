// Tests of breaking the lines under a placed block between its paired connection points.
#include "plantools/connect/engine/PipeRuns.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using host::db::Line;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// Plain values copied out of a line, so the checks after a break do not hold a drawing entity
// open.
struct BlockSegment {
    Point3d start;
    Point3d end;
    std::string layer;
};

class BlocksInPipesTest : public StoreHostFixture {
protected:
    // The string passed to StoreHostFixture belongs to this suite. The database and the settings
    // store that the tests use, m_db and m_store, come from that base.
    BlocksInPipesTest() : StoreHostFixture("tvx_blocksinpipes") {}

    // A block with generic points at the given places (block units) and a body line.
    void defineBlock(const char* name, const std::vector<std::pair<const char*, Point3d>>& points)
    {
        // The new record is added to the block table first and then opened by its id, because the
        // body line and the attribute definitions are appended to a record that already belongs to
        // the drawing.
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        const ObjectId block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        (void)record->appendEntity(std::make_unique<Line>(Point3d(-2, -1, 0), Point3d(2, 1, 0)));
        for (const auto& [tag, at] : points) {
            auto definition = std::make_unique<host::db::AttributeDefinition>();
            definition->setTag(tag);
            definition->setPosition(at);
            (void)record->appendEntity(std::move(definition));
        }
    }

    // Makes the layer on first use, because the line is then put on it by name and the result of
    // setLayer is dropped. The returned id is dereferenced straight away, so a failed append is
    // not handled here.
    ObjectId addLine(const Point3d& a, const Point3d& b, const char* layer)
    {
        if (m_db->findLayer(layer).isNull()) {
            ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>(layer));
        }
        auto line = std::make_unique<Line>(a, b);
        (void)line->setLayer(layer);
        return *m_db->appendToModelSpace(std::move(line));
    }

    // Returns the lines of model space ordered by the y and then the x of their start, so that a
    // test can address pieces by index whatever order the break appended them in. Other entities,
    // such as the placed block, do not open as a Line and are passed over.
    std::vector<BlockSegment> lines() const
    {
        std::vector<BlockSegment> out;
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<Line> line(id); line)
                out.push_back({line->start(), line->end(), line->layer()});
        std::sort(out.begin(), out.end(), [](const BlockSegment& a, const BlockSegment& b) {
            return a.start.y != b.start.y ? a.start.y < b.start.y : a.start.x < b.start.x;
        });
        return out;
    }
};

} // namespace

// The second point's pick finds the piece that only touches the gap the first break made: it is
// left whole, so no piece of no length is cut off it.
TEST_F(BlocksInPipesTest, ValveOnALineBreaksItBetweenItsPoints)
{
    // The points lie at -2 and 2 block units. Placed at x = 500 with scale 25 they land at 500 -
    // 50 = 450 and 500 + 50 = 550, which are the ends expected below. P2 is defined before P1,
    // against the direction of the line.
    defineBlock("VENTIL", {{"P2", {2, 0, 0}}, {"P1", {-2, 0, 0}}});
    addLine({0, 0, 0}, {1000, 0, 0}, "HZ_VL");
    addLine({0, 300, 0}, {1000, 300, 0}, "HZ_RL");
    const ObjectId valve = TarvexInsert("VENTIL", {500, 0, 0}, 0.0, {25, 25, 25});
    // The preset text shows that the call writes the layer itself and does not merely leave the
    // argument as it was.
    std::string layer = "stale";
    EXPECT_EQ(breakPipesAtBlock(valve, ObjectId(), layer), 1);
    EXPECT_EQ(layer, "HZ_VL");
    const auto after = lines();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(after[0].start.isEqualTo({0, 0, 0}));
    EXPECT_TRUE(after[0].end.isEqualTo({450, 0, 0}));
    EXPECT_TRUE(after[1].start.isEqualTo({550, 0, 0}));
    EXPECT_TRUE(after[1].end.isEqualTo({1000, 0, 0}));
    EXPECT_EQ(after[1].layer, "HZ_VL");
    EXPECT_TRUE(after[2].end.isEqualTo({1000, 300, 0})) << "the other pipe stays whole";
    ObjectPtr<host::db::Entity> block(valve);
    EXPECT_TRUE(block) << "the block is back in the drawing";
}

// With a single point there is no pair to open a gap between. The call still returns 1, but it
// empties the layer text, and the pipe stays one line.
TEST_F(BlocksInPipesTest, BlockWithOnePointBreaksNothing)
{
    defineBlock("EINER", {{"P1", {0, 0, 0}}});
    addLine({0, 0, 0}, {1000, 0, 0}, "HZ_VL");
    const ObjectId block = TarvexInsert("EINER", {500, 0, 0}, 0.0, {25, 25, 25});
    std::string layer = "stale";
    EXPECT_EQ(breakPipesAtBlock(block, ObjectId(), layer), 1);
    EXPECT_EQ(layer, "");
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(BlocksInPipesTest, BreakWidthCutsEveryLineCrossingTheBand)
{
    // With a width of 2 set, a line is cut although it misses the points: the pipe at y = 0.5
    // loses the stretch from 450 to 550 and keeps its own y, while the one at y = 5 is left alone.
    m_store->make_set("SYMBOLE_BRUCHBREITE", 2.0, 2);
    defineBlock("VENTIL", {{"P1", {-2, 0, 0}}, {"P2", {2, 0, 0}}});
    addLine({0, 0.5, 0}, {1000, 0.5, 0}, "HZ_VL"); // beside the points, inside the 2 u band
    addLine({0, 5, 0}, {1000, 5, 0}, "HZ_RL");     // outside it
    const ObjectId valve = TarvexInsert("VENTIL", {500, 0, 0}, 0.0, {25, 25, 25});
    std::string layer;
    breakPipesAtBlock(valve, ObjectId(), layer);
    EXPECT_EQ(layer, "HZ_VL");
    const auto after = lines();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(after[0].end.isEqualTo({450, 0.5, 0}));
    EXPECT_TRUE(after[1].start.isEqualTo({550, 0.5, 0}));
    EXPECT_TRUE(after[2].start.isEqualTo({0, 5, 0}));
    EXPECT_TRUE(after[2].end.isEqualTo({1000, 5, 0}));
}

// Here the pipe's id is handed in, where the tests above pass a null id. At scale 20 the run
// points land at 480 and 520 and the branch point at (500,20).
TEST_F(BlocksInPipesTest, TeeOnAKnownPipeOpensTheRunAndTheBranch)
{
    // A tee with its run along x and its branch up; the branch line ends at the tee's centre.
    defineBlock("FIT_T", {{"P1", {-1, 0, 0}}, {"P2", {0, 1, 0}}, {"P3", {1, 0, 0}}});
    const ObjectId pipe = addLine({0, 0, 0}, {1000, 0, 0}, "HZ_VL");
    addLine({500, 0, 0}, {500, 600, 0}, "HZ_VL");
    const ObjectId tee = TarvexInsert("FIT_T", {500, 0, 0}, 0.0, {20, 20, 20});
    std::string layer;
    EXPECT_EQ(breakPipesAtBlock(tee, pipe, layer), 1);
    // Both run pieces start at y = 0 and sort first by x. The branch starts at y = 20 or y = 600,
    // depending on which end was kept as its start, so it is last either way.
    const auto after = lines();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(after[0].end.isEqualTo({480, 0, 0}));
    EXPECT_TRUE(after[1].start.isEqualTo({520, 0, 0}));
    EXPECT_TRUE(after[2].start.isEqualTo({500, 20, 0}) || after[2].end.isEqualTo({500, 20, 0}));
}
