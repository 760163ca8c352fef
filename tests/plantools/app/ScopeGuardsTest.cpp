// Tests of the scope guards on a drawing: modified state, undo group, temporary entities.
#include "plantools/app/ScopeGuards.h"

#include "tests/platform/host/editor/HostFixture.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/editor/CommandUndo.h"
#include "platform/mfc/CWnd.h"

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

// The guard works through the host's own UNDO command, so it runs in the in-process host.
class UndoGroupGuardTest : public HostFixture {
protected:
    int lineCount() { return static_cast<int>(CollectObjectsOfClass("AcDbLine").size()); }
    void addLine() { ObjektEinfuegen(new host::db::Line({0, 0, 0}, {1, 0, 0})); }
};

TEST_F(UndoGroupGuardTest, OpensTheHostsGroupWithAutoModeOffAndClosesIt)
{
    host::editor::CommandUndo& undo = host::editor::commandUndo();
    {
        UndoGroupGuard guard;
        EXPECT_TRUE(undo.userGroupOpen());
        EXPECT_FALSE(undo.autoMode());
        addLine();
        addLine();
    }
    EXPECT_FALSE(undo.userGroupOpen());
    EXPECT_TRUE(undo.autoMode());
    ASSERT_EQ(lineCount(), 2);
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_EQ(lineCount(), 0) << "both lines are one step";
}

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
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_EQ(lineCount(), 2);
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_EQ(lineCount(), 0);
}

TEST_F(UndoGroupGuardTest, AGroupInsideACommandStaysPartOfTheCommandsStep)
{
    ed().commandStack().addCommand("TVXTEST", "GUARDED", "GUARDED", 0, [this] {
        addLine();
        {
            UndoGroupGuard guard;
            addLine();
            addLine();
        }
        addLine();
    });
    ASSERT_EQ(run({"GUARDED", "GUARDED"}), 0);
    ed().commandStack().removeGroup("TVXTEST");
    ASSERT_EQ(lineCount(), 8);
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_EQ(lineCount(), 4) << "U takes back the last command whole";
    ASSERT_EQ(run({"U"}), 0);
    EXPECT_EQ(lineCount(), 0);
}

TEST(SwitchToAcadGuard, TheDialogHandsTheFocusToTheDrawingForItsScope)
{
    CWnd dialog;
    {
        SwitchToAcadGuard guard(&dialog, 1);
        EXPECT_EQ(GetWindowSwitchedToACAD(), &dialog);
    }
    EXPECT_EQ(GetWindowSwitchedToACAD(), nullptr);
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
