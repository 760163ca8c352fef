// The drawing queries on their own: the storeys a riser segment spans, pipe runs read upwards
// and the maps keyed by grid position.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "tests/plantools/SchemeGenerator/drawing/SchemeStoreFixture.h"

#include <gtest/gtest.h>

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/SymbolTable.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// The scheme lives in m_doc, which the test framework creates anew for each test, while lines and
// blocks go straight into the database returned by db(). The tests therefore place entities by
// hand and tell the queries about them through setEntityValue and the connection index, without
// drawing a whole scheme.
class SgQueriesTest : public SchemeStoreFixture {
protected:
    // Builds the least the drawing gets here before it is prepared: a sanitary scheme with one
    // storey and one strand. The connection engine is a singleton, so it is reset before its
    // points are indexed. Entities added after this call are not in that index, so a test that
    // needs them found calls indexDrawingPoints() again.
    CSgDrawing& drawing()
    {
        m_doc.newScheme(CSgFiler::kSanitary);
        m_doc.insertStorey(0);
        m_doc.insertStrang(0);
        CSgDrawing* d = m_doc.getDrawing();
        EXPECT_TRUE(d->prepare());
        CConnEngine::getInstance()->reset(0, 1);
        CConnEngine::getInstance()->indexDrawingPoints();
        return *d;
    }
    // Three storeys of 2800 with a 200 ceiling between them.
    static CArrayEx<SG::tStorey> storeys()
    {
        // The levels come out as 0 to 2800, 3000 to 5800 and 6000 to 8800. Only the two runtime
        // levels are set, so a query using this list has nothing else to go by.
        CArrayEx<SG::tStorey> list;
        for (int i = 0; i < 3; ++i) {
            SG::tStorey storey;
            storey.runtime[kBaseLevel] = i * 3000.0;
            storey.runtime[kTopLevel] = i * 3000.0 + 2800.0;
            list.Add(storey);
        }
        return list;
    }
    // A block reference with one connection attribute per (tag, point).
    ObjectId addComponent(const std::vector<std::pair<std::string, Point3d>>& points)
    {
        // The definition is added once and found by name afterwards, so a second call in the same
        // test creates another reference to the same record.
        ObjectId block = db().findBlock("SG_TEST");
        if (block.isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("SG_TEST"));
        }
        const ObjectId id =
            *db().appendToModelSpace(std::make_unique<host::db::BlockReference>(Point3d(), block));
        // The reference itself sits at the origin whatever points are passed; the places where
        // pipes can meet it come from the positions of its attributes.
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        for (const auto& [tag, at] : points)
            (void)reference->appendAttribute(std::make_unique<host::db::Attribute>(at, "", tag));
        return id;
    }
    ObjectId addLine(const Point3d& a, const Point3d& b)
    {
        return *db().appendToModelSpace(std::make_unique<host::db::Line>(a, b));
    }

    CSgFiler m_doc;
};

} // namespace

TEST_F(SgQueriesTest, SegmentEndsWithoutDrawnEntitiesTakeTheStoreysWhoseLevelsSpanThem)
{
    CSgDrawing& d = drawing();
    const CArrayEx<SG::tStorey> list = storeys();
    // The expected pairs follow two strict comparisons: the lower storey is the first whose top
    // lies above the start, the upper one the last whose base lies below the end. For 2800..3000
    // the top of storey 0 is not above 2800, so the lower is 1, and the base of storey 1 is not
    // below 3000, so the upper is 0. A pair can thus come out in reverse order.
    struct Row {
        double startY;
        double endY;
        int lower;
        int upper;
    } rows[] = {
        {100, 2900, 0, 0},  // the upper end below the base of storey 1
        {2900, 6500, 1, 2}, // from the ceiling of storey 0 into storey 2
        {9000, 9500, 2, 2}, // above every top: the last storey
        {-500, -100, 0, 0}, // below every base: the first storey
        {2800, 3000, 1, 0}, // levels on the boundaries do not count as above or below
        {3100, 8000, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.startY << ".." << row.endY);
        // No row expects -1, so a result left unwritten fails the comparison.
        std::pair<int, int> result(-1, -1);
        d.findSegmentStoreys(list, tLineSeg(Point3d(0, row.startY, 0), Point3d(0, row.endY, 0)),
                             result);
        EXPECT_EQ(result, std::make_pair(row.lower, row.upper));
    }
}

TEST_F(SgQueriesTest, ABlockAtASegmentEndGivesTheStoreyItOrAPipeAtItsOtherConnectionWasDrawnFor)
{
    CSgDrawing& d = drawing();
    const CArrayEx<SG::tStorey> list = storeys();
    // Bottom: a block drawn for storey 2. Top: a two-point block whose other point meets a pipe
    // of storey 1. Levels alone would give (0, 0).
    const ObjectId bottom = addComponent({{"KW", Point3d(0, 100, 0)}});
    // The segment ends at y 2000, on the first attribute. The second, at 2100, is where the pipe
    // starts, so the storey has to be reached through the block.
    const ObjectId top = addComponent({{"KW", Point3d(0, 2000, 0)}, {"WW", Point3d(0, 2100, 0)}});
    const ObjectId pipe = addLine(Point3d(0, 2100, 0), Point3d(500, 2100, 0));
    d.setEntityValue(bottom, 2);
    d.setEntityValue(pipe, 1);
    // The blocks and the pipe were added after drawing() had indexed the points, so the index is
    // brought up to date before the query.
    CConnEngine::getInstance()->indexDrawingPoints();
    const tLineSeg segment(Point3d(0, 100, 0), Point3d(0, 2000, 0));
    std::pair<int, int> result(-1, -1);
    d.findSegmentStoreys(list, segment, result);
    EXPECT_EQ(result, std::make_pair(2, 1));

    // The block kept the pipe's storey: it answers alone once the pipe is gone.
    {
        host::db::ObjectPtr<host::db::Entity> line(pipe, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(line);
        (void)line->erase();
    }
    // This time an entity has gone rather than been added, so the engine is reset first and the
    // index built again from what is left.
    CConnEngine::getInstance()->reset(0, 1);
    CConnEngine::getInstance()->indexDrawingPoints();
    // Cleared so that the second query cannot pass on the answer of the first.
    result = {-1, -1};
    d.findSegmentStoreys(list, segment, result);
    EXPECT_EQ(result, std::make_pair(2, 1));
    (void)top;
}

TEST_F(SgQueriesTest, AOnePointBlockWithoutStoreyFallsBackToTheLevels)
{
    CSgDrawing& d = drawing();
    const CArrayEx<SG::tStorey> list = storeys();
    addComponent({{"KW", Point3d(0, 3500, 0)}});
    const ObjectId pipe = addLine(Point3d(0, 3500, 0), Point3d(500, 3500, 0));
    // The pipe carries storey 2 but meets the block at the segment's own end, and the block has no
    // other connection to follow. The value 2 is thus not taken over: 3500 lies below the top 5800
    // and 3600 above the base 3000, which gives storey 1 twice.
    d.setEntityValue(pipe, 2);
    CConnEngine::getInstance()->indexDrawingPoints();
    std::pair<int, int> result(-1, -1);
    d.findSegmentStoreys(list, tLineSeg(Point3d(0, 3500, 0), Point3d(0, 3600, 0)), result);
    EXPECT_EQ(result, std::make_pair(1, 1));
}

TEST_F(SgQueriesTest, RunSegmentsAreReadUpwardsAndTheLastStartIsReturned)
{
    const ObjectId down = addLine(Point3d(0, 500, 0), Point3d(0, 100, 0));
    const ObjectId up = addLine(Point3d(0, 600, 0), Point3d(0, 900, 0));
    const ObjectId flat = addLine(Point3d(300, 900, 0), Point3d(0, 900, 0));
    tPipeRun run;
    // The null id in the middle must be skipped without ending the run: four ids give three
    // segments, still in the order of the run.
    run.ids = {down, ObjectId(), up, flat};
    std::vector<tLineSeg> lines;
    // The return value is the start height of the last segment after turning. Here that is 900
    // from the level line; the rising line before it starts at 600.
    EXPECT_DOUBLE_EQ(readRunSegmentsUpward(run, lines), 900.0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].m_start.isEqualTo(Point3d(0, 100, 0)));
    EXPECT_TRUE(lines[0].m_end.isEqualTo(Point3d(0, 500, 0)));
    EXPECT_EQ(lines[0].m_id, down);
    EXPECT_TRUE(lines[1].m_start.isEqualTo(Point3d(0, 600, 0)));
    // A level line keeps its direction.
    EXPECT_TRUE(lines[2].m_start.isEqualTo(Point3d(300, 900, 0)));

    std::vector<tLineSeg> none;
    // An empty run gives a height of 0 and adds no segments.
    EXPECT_DOUBLE_EQ(readRunSegmentsUpward(tPipeRun(), none), 0.0);
    EXPECT_TRUE(none.empty());
}

TEST(SgGridMapsTest, PositionsAreFoundByTheirDecimalHash)
{
    std::unordered_map<int, CString> map;
    // The four fields are weighted 1000, 100, 10 and 1, so {2, 3, 1, 4} is stored under 2314. The
    // two missing rows differ from it in a single field and give 2304 and 2414. Key 0 is a real
    // entry, not a mark for "nothing found".
    map[2 * 1000 + 3 * 100 + 1 * 10 + 4] = "a";
    map[0] = "origin";
    struct Row {
        SG::tSymbolPos pos;
        const char* value;
    } rows[] = {
        {{2, 3, 1, 4}, "a"},
        {{0, 0, 0, 0}, "origin"},
        {{2, 3, 0, 4}, nullptr},
        {{2, 4, 1, 4}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(gridPositionHash(row.pos));
        const CString* found = findByGridPosition(map, row.pos);
        if (row.value) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, row.value);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
    EXPECT_EQ(gridPositionHash(SG::tSymbolPos(1, 2, 1, 3)), 1213);

    // Both parts have to agree in their own places; the same numbers swapped are a different key.
    EXPECT_TRUE(comparePositionKey({1, 2}, {1, 2}));
    EXPECT_FALSE(comparePositionKey({1, 2}, {2, 1}));
    EXPECT_FALSE(comparePositionKey({1, 2}, {1, 3}));
}

TEST_F(SgQueriesTest, EntityIndicesAreLookedUpWithoutTouchingTheOutputWhenMissing)
{
    const ObjectId a = addLine(Point3d(0, 0, 0), Point3d(1, 0, 0));
    const ObjectId b = addLine(Point3d(0, 1, 0), Point3d(1, 1, 0));
    const std::map<ObjectId, int> map{{a, 4}};
    // The value -7 is not in the map, so it shows whether a failed lookup, for an unknown id or a
    // null one, has written to the output.
    int index = -7;
    EXPECT_TRUE(lookupEntityIndex(map, a, index));
    EXPECT_EQ(index, 4);
    index = -7;
    EXPECT_FALSE(lookupEntityIndex(map, b, index));
    EXPECT_FALSE(lookupEntityIndex(map, ObjectId(), index));
    EXPECT_EQ(index, -7);
}

TEST_F(SgQueriesTest, AHeaterSlotGivesItsPointWithOrWithoutItsLine)
{
    CSgDrawing& d = drawing();
    SG::tSymbol symbol;
    // The test fills the heater's draw data by hand, as nothing is drawn here. The slots written
    // are 0 for medium 8 and 5 for medium 8192.
    auto* heater = SgDraw::getDrawData<SgDraw::tHeaterConn>(symbol);
    ASSERT_NE(heater, nullptr);
    // Cold water with its connection line, gas with a point from its tag alone, warm water
    // with nothing.
    heater->lines[0] = addLine(Point3d(0, 0, 0), Point3d(0, -100, 0));
    // This is the far end of the line in slot 0. Slot 5 gets a point but no line, and both must
    // still give exactly one connection.
    heater->points[0] = Point3d(0, -100, 0);
    heater->points[5] = Point3d(50, -100, 0);
    SG::tSymbolEntity entity;
    entity.kind = SG::tSymbolEntity::kSymbol;
    // The entity holds a plain pointer, so the symbol has to outlive it.
    entity.symbol = &symbol;
    const std::pair<int, Point3d> found[] = {{8, Point3d(0, -100, 0)},
                                             {8192, Point3d(50, -100, 0)}};
    for (const auto& [medium, at] : found) {
        SCOPED_TRACE(medium);
        std::vector<std::unique_ptr<SG::tAttrConn>> list;
        ASSERT_EQ(d.getElementConnections(entity, medium, 0, list), 1);
        EXPECT_EQ(list[0]->data.position, at);
        EXPECT_EQ(static_cast<int>(list[0]->data.medium), medium);
    }
    // Medium 16 has neither a line nor a point in the draw data, so the count is 0 and the list
    // stays empty, rather than holding a connection at the origin.
    std::vector<std::unique_ptr<SG::tAttrConn>> none;
    EXPECT_EQ(d.getElementConnections(entity, 16, 0, none), 0);
    EXPECT_TRUE(none.empty());
}
