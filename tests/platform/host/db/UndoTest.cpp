// The undo journal takes back additions, changes and erasures exactly, by groups and marks.
#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

using namespace host::db;
using host::geom::Point3d;

namespace {

// Checks that undo returns a drawing to its exact earlier state after additions, changes, renames
// and erasures. The fixture makes its own database the working one and starts with an empty
// journal. Tests bracket edits with beginUndoGroup and endUndoGroup; undoLast then takes back one
// group and tells whether there was one, while undoBack goes to the latest mark and returns the
// number of groups taken back. Results are read through freshly opened objects.
class UndoTest : public ::testing::Test {
protected:
    UndoTest()
    {
        setWorkingDatabase(&db);
        db.registerApp("TARVEX");
        // The journal is emptied last, so that the registration above cannot count as a step to
        // undo.
        db.clearUndo();
    }
    // This body runs before the member db is destroyed, so the working database never points at a
    // dead object.
    ~UndoTest() override { setWorkingDatabase(nullptr); }

    ObjectId addLine(Point3d a, Point3d b)
    {
        tvx::Result<ObjectId> id = db.appendToModelSpace(std::make_unique<Line>(a, b));
        EXPECT_TRUE(id.ok());
        return *id;
    }
    // Counts through entityIds, which leaves out erased entities; allEntityIds, used further down,
    // keeps them.
    std::size_t liveEntities()
    {
        return ObjectPtr<BlockTableRecord>(db.modelSpaceId())->entityIds().size();
    }

    Database db;
};

} // namespace

TEST_F(UndoTest, TakesBackAddModifyAndEraseIncludingXData)
{
    db.beginUndoGroup();
    ObjectId line = addLine({0, 0, 0}, {10, 0, 0});
    ObjectPtr<Line>(line, OpenMode::ForWrite)
        ->setXData({TypedValue(1001, "TARVEX"), TypedValue(1000, "alt")});
    db.endUndoGroup();

    db.beginUndoGroup();
    {
        // Three changes in one group form a single step, so one undoLast must revert the end
        // point, the colour and the extended data together.
        ObjectPtr<Line> open(line, OpenMode::ForWrite);
        open->setEndPoint({20, 5, 0});
        open->setColorIndex(1);
        open->setXData({TypedValue(1001, "TARVEX"), TypedValue(1000, "neu"), TypedValue(1070, 7)});
    }
    db.endUndoGroup();

    db.beginUndoGroup();
    ObjectPtr<Line>(line, OpenMode::ForWrite)->erase();
    db.endUndoGroup();
    EXPECT_EQ(liveEntities(), 0u);

    ASSERT_TRUE(db.undoLast()); // the erase
    {
        ObjectPtr<Line> open(line);
        ASSERT_TRUE(open.ok());
        // Undoing the erase brings back the line as last changed, not as first drawn.
        EXPECT_EQ(open->end(), Point3d(20, 5, 0));
    }
    ASSERT_TRUE(db.undoLast()); // the change
    {
        ObjectPtr<Line> open(line);
        ASSERT_TRUE(open.ok());
        EXPECT_EQ(open->end(), Point3d(10, 0, 0));
        EXPECT_EQ(open->colorIndex(), kColorByLayer);
        EXPECT_EQ(open->xData("TARVEX"),
                  (ResultBuffer{TypedValue(1001, "TARVEX"), TypedValue(1000, "alt")}));
    }
    ASSERT_TRUE(db.undoLast()); // the addition
    // An undone addition leaves its id behind, marked as erased.
    EXPECT_TRUE(line.isErased());
    EXPECT_EQ(liveEntities(), 0u);
    EXPECT_FALSE(db.undoLast());
}

TEST_F(UndoTest, NestedGroupsCountAsOne)
{
    ObjectId keep = addLine({0, 0, 0}, {1, 0, 0});
    db.clearUndo();
    db.beginUndoGroup();
    addLine({0, 1, 0}, {1, 1, 0});
    db.beginUndoGroup();
    addLine({0, 2, 0}, {1, 2, 0});
    ObjectPtr<Line>(keep, OpenMode::ForWrite)->setEndPoint({9, 9, 0});
    // This ends only the inner level. The line added next still belongs to the outer group, and
    // the whole makes one step.
    db.endUndoGroup();
    addLine({0, 3, 0}, {1, 3, 0});
    db.endUndoGroup();
    // The kept line and three new ones make four; the single undo below leaves one and also
    // reverts the kept line's end point.
    EXPECT_EQ(liveEntities(), 4u);

    ASSERT_TRUE(db.undoLast());
    EXPECT_EQ(liveEntities(), 1u);
    EXPECT_EQ(ObjectPtr<Line>(keep)->end(), Point3d(1, 0, 0));
    EXPECT_FALSE(db.hasUndo());
}

TEST_F(UndoTest, BackGoesToTheLastMark)
{
    db.beginUndoGroup();
    addLine({0, 0, 0}, {1, 0, 0});
    db.endUndoGroup();
    db.undoMark();
    for (int i = 0; i < 3; ++i) {
        db.beginUndoGroup();
        addLine({0, double(i), 0}, {1, double(i), 0});
        db.endUndoGroup();
    }
    // Three groups follow the mark. Going back uses the mark up, so the second call reaches the
    // one group made before it.
    EXPECT_EQ(db.undoBack(), 3);
    EXPECT_EQ(liveEntities(), 1u);
    // Without a mark, back takes everything.
    EXPECT_EQ(db.undoBack(), 1);
    EXPECT_EQ(liveEntities(), 0u);
}

TEST_F(UndoTest, RestoresTableRecordsAndNames)
{
    db.beginUndoGroup();
    {
        ObjectPtr<SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
        ASSERT_TRUE(layers->add(std::make_unique<LayerTableRecord>("ROHR")).ok());
    }
    db.endUndoGroup();
    db.beginUndoGroup();
    ObjectPtr<LayerTableRecord>(db.findLayer("ROHR"), OpenMode::ForWrite)->setName("LEITUNG");
    db.endUndoGroup();
    EXPECT_TRUE(db.findLayer("ROHR").isNull());

    // Lookup by name must follow the undone rename in both directions: the old name is found again
    // and the new one is not.
    db.undoLast();
    EXPECT_FALSE(db.findLayer("ROHR").isNull());
    EXPECT_TRUE(db.findLayer("LEITUNG").isNull());
    db.undoLast();
    EXPECT_TRUE(db.findLayer("ROHR").isNull());
}

TEST_F(UndoTest, NothingIsRecordedWhileOff)
{
    db.setUndoRecording(false);
    addLine({0, 0, 0}, {1, 0, 0});
    // The line was added but no step was recorded, so there is nothing to take back and it stays.
    EXPECT_FALSE(db.undoLast());
    EXPECT_EQ(liveEntities(), 1u);
    db.setUndoRecording(true);
}

// Taking back additions leaves the block's entity list exactly as it was, erased entities
// included, whether or not the block itself was changed in the same group before or after.
TEST_F(UndoTest, TakingBackAdditionsRestoresTheBlocksEntityList)
{
    auto allIds = [&] { return ObjectPtr<BlockTableRecord>(db.modelSpaceId())->allEntityIds(); };
    // Changes the block record itself, so that its own change and the additions to its list meet
    // in one group.
    auto setComments = [&](const char* text) {
        ObjectPtr<BlockTableRecord>(db.modelSpaceId(), OpenMode::ForWrite)->setComments(text);
    };
    ObjectId first = addLine({0, 0, 0}, {1, 0, 0});
    ObjectId gone = addLine({0, 1, 0}, {1, 1, 0});
    ObjectPtr<Line>(gone, OpenMode::ForWrite)->erase();
    db.clearUndo();
    const std::vector<ObjectId> before = allIds();
    ASSERT_EQ(before, (std::vector<ObjectId>{first, gone}));

    // Passes 0 and 3 only add lines, pass 1 changes the block before adding and pass 2 after. Each
    // pass sets its own mark, so undoBack takes back just one.
    for (int pass = 0; pass < 4; ++pass) {
        db.undoMark();
        db.beginUndoGroup();
        if (pass == 1)
            setComments("vorher");
        addLine({0, 2.0 + pass, 0}, {1, 2.0 + pass, 0});
        addLine({0, 3.0 + pass, 0}, {1, 3.0 + pass, 0});
        if (pass == 2)
            setComments("nachher");
        db.endUndoGroup();
    }
    // Two lines from the start, one of them erased, plus two for each of four passes.
    EXPECT_EQ(allIds().size(), 10u);

    EXPECT_EQ(db.undoBack(), 1); // the last pass
    EXPECT_EQ(allIds().size(), 8u);
    EXPECT_EQ(db.undoBack(), 1); // the pass that changed the block after adding
    EXPECT_EQ(ObjectPtr<BlockTableRecord>(db.modelSpaceId())->comments(), "vorher");
    EXPECT_EQ(allIds().size(), 6u);
    // undoLast is not stopped by the marks that remain, so the loop takes back passes 1 and 0 and
    // empties the journal.
    while (db.undoLast()) {
    }
    EXPECT_EQ(allIds(), before);
    EXPECT_EQ(ObjectPtr<BlockTableRecord>(db.modelSpaceId())->comments(), "");
    EXPECT_TRUE(ObjectPtr<Line>(first).ok());
}
