// Tests of the scope guards on a drawing: modified state, undo group, temporary entities.
#include "plantools/app/ScopeGuards.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"

#include <gtest/gtest.h>

namespace plantools::app {
namespace {

TEST(DbmodGuard, CancelledKeepsStateReleasedKeepsChange)
{
    host::db::Database db;
    db.setDbmod(0);
    {
        DbmodGuard guard(&db);
        db.markModified(); // a dialog that touched the drawing but was cancelled
    }
    EXPECT_EQ(db.dbmod(), 0);
    {
        DbmodGuard guard(&db);
        db.markModified();
        guard.release(); // the holder's operation did change the drawing
    }
    EXPECT_NE(db.dbmod(), 0);
}

class WorkingDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_before = host::db::workingDatabase();
        host::db::setWorkingDatabase(&m_db);
        m_db.setUndoRecording(true);
    }
    void TearDown() override { host::db::setWorkingDatabase(m_before); }
    int lineCount() { return static_cast<int>(CollectObjectsOfClass("AcDbLine").size()); }
    void addLine() { ObjektEinfuegen(new host::db::Line({0, 0, 0}, {1, 0, 0})); }

    host::db::Database m_db;
    host::db::Database* m_before = nullptr;
};

using UndoGroupGuardTest = WorkingDrawing;

TEST_F(UndoGroupGuardTest, ClosesItsGroupWhenAnExceptionLeaves)
{
    try {
        UndoGroupGuard guard;
        addLine();
        addLine();
        throw 1;
    } catch (int) {
    }
    {
        UndoGroupGuard guard;
        addLine();
    }
    ASSERT_EQ(lineCount(), 3);
    // Had the first group stayed open, the second would be nested in it and one step would
    // take back all three lines.
    ASSERT_TRUE(m_db.undoLast());
    EXPECT_EQ(lineCount(), 2);
    ASSERT_TRUE(m_db.undoLast());
    EXPECT_EQ(lineCount(), 0);
}

using TempEntitiesGuardTest = WorkingDrawing;

TEST_F(TempEntitiesGuardTest, ErasesItsEntitiesAtTheEnd)
{
    addLine();
    {
        TempEntitiesGuard temp;
        temp.add(ObjektEinfuegen(new host::db::Line({0, 0, 0}, {0, 1, 0})));
        temp.add(ObjektEinfuegen(new host::db::Line({0, 0, 0}, {0, 2, 0})));
        EXPECT_EQ(lineCount(), 3);
    }
    EXPECT_EQ(lineCount(), 1) << "the drawing's own line stays";
}

} // namespace
} // namespace plantools::app
