// The draw order of a block: moves relative to an entity and to the ends, erased entities,
// saving and reading it back (own and foreign tables), and point picks taking the topmost.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/Selection.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace host::db;
using host::geom::Point3d;
namespace fs = std::filesystem;

namespace {

// Gives each test a working database with four lines in model space, ids[i] lying at y = i. The
// height thus tells which line it is, even in a database read back from a file, where the ids are
// different ones.
class SortentsTableTest : public ::testing::Test {
protected:
    SortentsTableTest()
    {
        setWorkingDatabase(&db);
        for (int i = 0; i < 4; ++i)
            ids.push_back(addLine({0, double(i), 0}, {10, double(i), 0}));
    }
    // The body of a destructor runs before the members are destroyed, so the working database is
    // unset while db still exists.
    ~SortentsTableTest() override { setWorkingDatabase(nullptr); }

    ObjectId addLine(Point3d a, Point3d b)
    {
        tvx::Result<ObjectId> id = db.appendToModelSpace(std::make_unique<Line>(a, b));
        EXPECT_TRUE(id.ok());
        return *id;
    }
    // Makes the model space's table if there is none yet. It hands out an id and not an open
    // pointer, so each caller decides how long the table stays open; a failure gives a null id,
    // which the callers catch by checking the pointer they open.
    ObjectId table()
    {
        tvx::Result<ObjectId> id = sortentsTableOf(db.modelSpaceId(), true);
        EXPECT_TRUE(id.ok());
        return id ? *id : ObjectId();
    }
    // Takes the database as an argument so that it serves the reopened drawings as well as the
    // fixture's own.
    static std::vector<ObjectId> order(const Database& of)
    {
        return entitiesInDrawOrder(*ObjectPtr<BlockTableRecord>(of.modelSpaceId()));
    }
    // The order as indices into ids (lines 0 to 3, by the y they were drawn at).
    std::vector<int> orderAsIndices(const Database& of)
    {
        std::vector<int> out;
        for (ObjectId id : order(of)) {
            ObjectPtr<Line> line(id);
            // Anything that does not open as a line becomes -1, so it shows up as a wrong order
            // instead of a crash.
            out.push_back(line ? int(line->start().y) : -1);
        }
        return out;
    }

    Database db;
    std::vector<ObjectId> ids;
};

// The process id keeps test processes running at the same time from writing to the same file.
fs::path tempPath(const std::string& name)
{
    return fs::temp_directory_path() /
           ("tvx_sortents_" + std::to_string(::getpid()) + "_" + name + ".dxf");
}

} // namespace

TEST_F(SortentsTableTest, MovesKeepTheMovedInTheirOrderAndLaterEntitiesComeOnTop)
{
    EXPECT_EQ(orderAsIndices(db), (std::vector<int>{0, 1, 2, 3})) << "no table: order of adding";
    // Has to come before the first call of table(), which makes one. Having no table is no error:
    // the result is good and holds a null id.
    EXPECT_TRUE(sortentsTableOf(db.modelSpaceId(), false)->isNull()) << "none made on looking";

    struct Case {
        const char* what;
        std::vector<int> moved;
        int target;
        int place; // 0 above, 1 below, 2 top, 3 bottom
        std::vector<int> expected;
    };
    // The moved are listed in any order but keep the one they have in the drawing: {1, 0} moved
    // above 3 gives 2, 3, 0, 1 and not 2, 3, 1, 0. Target -1 stands for the moves to an end, which
    // need none.
    const Case cases[] = {
        {"above", {0}, 2, 0, {1, 2, 0, 3}},
        {"above the topmost", {1, 0}, 3, 0, {2, 3, 0, 1}},
        {"below", {3}, 1, 1, {0, 3, 1, 2}},
        {"below the lowest", {2, 3}, 0, 1, {2, 3, 0, 1}},
        {"to the top", {0, 1}, -1, 2, {2, 3, 0, 1}},
        {"to the bottom", {3}, -1, 3, {3, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the order of adding.
        {
            ObjectPtr<SortentsTable> t(table(), OpenMode::ForWrite);
            ASSERT_TRUE(t);
            // A table without entries leaves the order of adding. The braces close this pointer
            // before the same table is opened again below.
            t->setEntriesAsRead({});
        }
        std::vector<ObjectId> moved;
        for (int i : c.moved)
            moved.push_back(ids[static_cast<size_t>(i)]);
        ObjectPtr<SortentsTable> t(table(), OpenMode::ForWrite);
        ASSERT_TRUE(t);
        // The target is turned into an index in the first two branches alone, so the -1 of the
        // others does not reach ids.
        tvx::Status s = c.place == 0   ? t->moveAbove(moved, ids[static_cast<size_t>(c.target)])
                        : c.place == 1 ? t->moveBelow(moved, ids[static_cast<size_t>(c.target)])
                        : c.place == 2 ? t->moveToTop(moved)
                                       : t->moveToBottom(moved);
        ASSERT_TRUE(s.ok()) << s.error().message;
        // The write access ends before the order is read through the block.
        t.close();
        EXPECT_EQ(orderAsIndices(db), c.expected);
    }

    // A line drawn after the moves lies above all of them.
    const ObjectId later = addLine({0, 9, 0}, {10, 9, 0});
    // The table still holds the entries of the last case, and the new line was not part of any
    // move.
    EXPECT_EQ(order(db).back(), later);
}

TEST_F(SortentsTableTest, RefusesMovesThatNameNoEntityOfTheBlockAndChangesNothing)
{
    ObjectPtr<SortentsTable> t(table(), OpenMode::ForWrite);
    ASSERT_TRUE(t);
    // Leaves the order 1, 2, 3, 0. As this differs from the order of adding, a refused move that
    // reset the table would be noticed too.
    ASSERT_TRUE(t->moveToTop({ids[0]}).ok());
    const std::vector<ObjectId> before = t->drawOrder();

    // A second block with a line of its own provides an id that is valid in this database but
    // belongs to another block.
    auto block = std::make_unique<BlockTableRecord>("B");
    ObjectPtr<SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
    tvx::Result<ObjectId> blockId = blocks->add(std::move(block));
    ASSERT_TRUE(blockId.ok());
    blocks.close();
    ObjectPtr<BlockTableRecord> def(*blockId, OpenMode::ForWrite);
    tvx::Result<ObjectId> foreign = def->appendEntity(std::make_unique<Line>());
    ASSERT_TRUE(foreign.ok());
    def.close();

    EXPECT_FALSE(t->moveAbove({ids[1]}, ids[1]).ok()) << "target among the moved";
    EXPECT_FALSE(t->moveAbove({*foreign}, ids[1]).ok()) << "entity of another block";
    EXPECT_FALSE(t->moveBelow({ids[1]}, *foreign).ok()) << "target of another block";
    // A null id among the moved is refused as well.
    EXPECT_FALSE(t->moveToTop({ObjectId()}).ok());
    // Compared once after all four refusals, so a change made by any of them would show.
    EXPECT_EQ(t->drawOrder(), before);
}

TEST_F(SortentsTableTest, SavedOrderComesBackWithoutErasedEntitiesAndSavesAlike)
{
    {
        ObjectPtr<SortentsTable> t(table(), OpenMode::ForWrite);
        ASSERT_TRUE(t);
        // The first move gives 2, 3, 0, 1; putting 3 below 2 then gives 3, 2, 0, 1.
        ASSERT_TRUE(t->moveToTop({ids[0], ids[1]}).ok());
        ASSERT_TRUE(t->moveBelow({ids[3]}, ids[2]).ok());
    }
    EXPECT_EQ(orderAsIndices(db), (std::vector<int>{3, 2, 0, 1}));
    ASSERT_TRUE(ObjectPtr<Line>(ids[0], OpenMode::ForWrite)->erase().ok());
    EXPECT_EQ(orderAsIndices(db), (std::vector<int>{3, 2, 1}));

    const fs::path path = tempPath("own");
    std::unique_ptr<Database> back = host::dxf::test::saveAndReopen(db, path);
    ASSERT_TRUE(back);
    EXPECT_EQ(orderAsIndices(*back), (std::vector<int>{3, 2, 1}));
    // The table is where other programs look for it, and names no erased entity.
    tvx::Result<ObjectId> t = sortentsTableOf(back->modelSpaceId(), false);
    ASSERT_TRUE(t.ok());
    ObjectPtr<SortentsTable> table(*t);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->blockId(), back->modelSpaceId());
    // Handles are compared, not ids: they are what the file keeps, while the ids of the two
    // drawings belong to different databases.
    for (const auto& [entity, sort] : table->entries())
        EXPECT_NE(entity.handle(), ids[0].handle());
    const std::string text = host::dxf::writeDxfString(*back);
    EXPECT_NE(text.find("SORTENTSTABLE"), std::string::npos);
    EXPECT_NE(text.find("AcDbSortentsTable"), std::string::npos);
    auto again = host::dxf::readDxfString(text);
    ASSERT_TRUE(again.ok());
    // The text comes from the reopened drawing, so this compares its save with that of a drawing
    // read from that very text.
    EXPECT_EQ(host::dxf::writeDxfString(**again), text) << "a second save is the same";
    fs::remove(path);
}

TEST_F(SortentsTableTest, ReferencesToMissingEntitiesAreDroppedOnSaving)
{
    ObjectPtr<SortentsTable> t(table(), OpenMode::ForWrite);
    ASSERT_TRUE(t);
    // As a damaged foreign file may have it: an entity that is not there, then a real one.
    const ObjectId missing = db.idForHandle(Handle(0x7777));
    t->setEntriesAsRead(
        {{missing, ids[3].handle()}, {ids[3], ids[0].handle()}, {ids[0], ids[3].handle()}});
    t.close();
    EXPECT_EQ(orderAsIndices(db), (std::vector<int>{3, 1, 2, 0}));
    std::vector<std::string> warnings;
    auto back = host::dxf::readDxfString(host::dxf::writeDxfString(db), &warnings);
    ASSERT_TRUE(back.ok());
    // The message is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(orderAsIndices(**back), (std::vector<int>{3, 1, 2, 0}));
}

TEST(SortentsTableForeign, TablesOfARealDrawingAreReadAsTheRealThing)
{
    const fs::path path = tvxtest::testdataDir() / "dxf-real" / "r2018_uncommon.dxf";
    if (!fs::exists(path))
        GTEST_SKIP() << "no " << path;
    auto db = host::dxf::readDxfFile(path);
    ASSERT_TRUE(db.ok());
    int tables = 0;
    // Goes through every object of the drawing; those of another kind cast to null and are passed
    // over.
    for (ObjectId id : (*db)->objectIds()) {
        const auto* t = cast<SortentsTable>(id.object());
        if (!t)
            continue;
        // Some are empty, as the file has them.
        tables += t->entries().empty() ? 0 : 1;
        const auto* block = cast<BlockTableRecord>(t->blockId().object());
        ASSERT_NE(block, nullptr);
        // The order is a permutation of the block's entities, as the table sorts them.
        std::vector<ObjectId> sorted = entitiesInDrawOrder(*block), plain = block->entityIds();
        std::vector<Handle> keys;
        for (ObjectId e : sorted)
            keys.push_back(t->sortHandle(e));
        // Equal neighbours would pass too: the keys may not decrease.
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        // From here on both lists are sorted by id to compare them as sets. This destroys the draw
        // order, so the keys had to be collected before.
        std::sort(sorted.begin(), sorted.end());
        std::sort(plain.begin(), plain.end());
        EXPECT_EQ(sorted, plain);
    }
    // Without this the test would also pass on a drawing that has no table with entries.
    EXPECT_GT(tables, 0);
    // The first entry of the file: entity 222 sorts by handle 250.
    const ObjectId first = (*db)->getObjectId(Handle(0x222));
    ASSERT_FALSE(first.isNull());
    ObjectPtr<Entity> e(first);
    ASSERT_TRUE(e);
    // The way leads from the entity to the block that owns it and on to that block's table; false
    // means that none is made if it is missing.
    tvx::Result<ObjectId> t = sortentsTableOf(e->ownerId(), false);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(ObjectPtr<SortentsTable>(*t)->sortHandle(first), Handle(0x250));
}

TEST_F(SortentsTableTest, APointPickTakesTheTopmostOfEquallyNearEntities)
{
    // A second line over line 1, drawn later: it is on top until line 1 is moved above it.
    const ObjectId over = addLine({0, 1, 0}, {10, 1, 0});
    const Point3d at(5, 1, 0);
    // Both lines run through the picked point at distance 0, so the draw order has to decide.
    EXPECT_EQ(host::editor::entityAtPoint(db, at, 0.1, nullptr), over);
    {
        ObjectPtr<SortentsTable> t(table(), OpenMode::ForWrite);
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->moveAbove({ids[1]}, over).ok());
    }
    EXPECT_EQ(host::editor::entityAtPoint(db, at, 0.1, nullptr), ids[1]);
    // A nearer entity still wins over a farther one on top.
    EXPECT_EQ(host::editor::entityAtPoint(db, {5, 1.95, 0}, 0.1, nullptr), ids[2]);
}
