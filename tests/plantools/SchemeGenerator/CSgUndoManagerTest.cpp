// Undo and redo of scheme edits: the sequences of the generator's two buttons, the edge of the
// stacks, and the bound on the number of steps kept.
#include "plantools/SchemeGenerator/CSgUndoManager.h"

#include "platform/mfc/CWnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CSgUndoManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_doc.newScheme(CSgFiler::kSanitary);
        m_undo.setButtons(&m_undoButton, &m_redoButton);
        m_undo.updateButtons();
    }

    // One edit as the dialog makes it: a strand more, named after the step.
    void edit(const char* name)
    {
        m_undo.prepare();
        const int i = m_doc.getStrangCount();
        m_doc.insertStrang(i);
        m_doc.getStrangData(i).Name = name;
        m_undo.commitSnapshot();
    }

    // The strand names of the live document, joined.
    std::string state() const
    {
        std::string out;
        for (int i = 0; i < m_doc.getStrangCount(); ++i) {
            if (i > 0)
                out += ',';
            out += m_doc.strangData(i).Name.str();
        }
        return out;
    }

    std::string buttons() const
    {
        return std::string(m_undoButton.IsWindowEnabled() ? "U" : "-") +
               (m_redoButton.IsWindowEnabled() ? "R" : "-");
    }

    CSgFiler m_doc;
    CSgUndoManager m_undo{&m_doc};
    CWnd m_undoButton;
    CWnd m_redoButton;
};

} // namespace

TEST_F(CSgUndoManagerTest, UndoAndRedoWalkThroughTheEdits)
{
    EXPECT_EQ(buttons(), "--");
    edit("a");
    edit("b");
    edit("c");
    EXPECT_EQ(state(), "a,b,c");
    EXPECT_EQ(buttons(), "U-");

    struct Step {
        char action; // 'u' undo keeping redo, 'r' redo
        int result;
        const char* state;
        const char* buttons;
    } steps[] = {
        {'u', 1, "a,b", "UR"},   {'u', 1, "a", "UR"},     {'u', 1, "", "-R"},
        {'u', 0, "", "-R"},      {'r', 1, "a", "UR"},     {'r', 1, "a,b", "UR"},
        {'r', 1, "a,b,c", "U-"}, {'r', 0, "a,b,c", "U-"}, {'u', 1, "a,b", "UR"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.action << " to " << s.state);
        EXPECT_EQ(s.action == 'u' ? m_undo.undo(true) : m_undo.redo(), s.result);
        EXPECT_EQ(state(), s.state);
        EXPECT_EQ(buttons(), s.buttons);
    }
    // A new edit after undos discards what could have been redone.
    edit("d");
    EXPECT_EQ(state(), "a,b,d");
    EXPECT_EQ(buttons(), "U-");
    EXPECT_EQ(m_undo.redo(), 0);
    EXPECT_EQ(m_undo.undo(true), 1);
    EXPECT_EQ(state(), "a,b");
}

TEST_F(CSgUndoManagerTest, EmptyStacksChangeNothingAndLeaveTheButtonsAlone)
{
    // Buttons the dialog set by hand stay as they are when nothing happens.
    m_undoButton.EnableWindow(TRUE);
    m_redoButton.EnableWindow(TRUE);
    EXPECT_EQ(m_undo.undo(true), 0);
    EXPECT_EQ(m_undo.redo(), 0);
    EXPECT_EQ(buttons(), "UR");
    EXPECT_EQ(state(), "");
}

TEST_F(CSgUndoManagerTest, UndoWithoutKeepingRedoAndARevertedEdit)
{
    edit("a");
    edit("b");
    EXPECT_EQ(m_undo.undo(false), 1);
    EXPECT_EQ(state(), "a");
    EXPECT_EQ(buttons(), "U-");
    EXPECT_EQ(m_undo.redoCount(), 0);

    // An edit begun and taken back leaves no step.
    m_undo.prepare();
    m_doc.insertStrang(1);
    m_undo.revert();
    EXPECT_EQ(state(), "a");
    EXPECT_EQ(m_undo.undoCount(), 1);

    // The live state itself can become a step.
    m_doc.getStrangData(0).Name = "x";
    m_undo.pushCurrentState();
    m_doc.getStrangData(0).Name = "y";
    EXPECT_EQ(m_undo.undo(true), 1);
    EXPECT_EQ(state(), "x");
    EXPECT_EQ(m_undo.redo(), 1);
    EXPECT_EQ(state(), "y");
}

TEST_F(CSgUndoManagerTest, OnlyTheNewestStepsAreKept)
{
    CSgUndoManager small(&m_doc, 2);
    for (const char* name : {"a", "b", "c", "d"}) {
        small.prepare();
        m_doc.getStrangData(0).Name = name;
        small.commitSnapshot();
    }
    EXPECT_EQ(small.undoCount(), 2);
    EXPECT_EQ(small.undo(true), 1);
    EXPECT_EQ(state(), "c");
    EXPECT_EQ(small.undo(true), 1);
    EXPECT_EQ(state(), "b");
    EXPECT_EQ(small.undo(true), 0) << "the oldest step was dropped";
    EXPECT_EQ(small.redoCount(), 2);
    EXPECT_EQ(CSgUndoManager(&m_doc, 0).depth(), 1);
    EXPECT_EQ(CSgUndoManager(&m_doc).depth(), CSgUndoManager::kDefaultDepth);
}

TEST_F(CSgUndoManagerTest, TheLiveDrawingObjectSurvivesUndoAndRedo)
{
    m_doc.newScheme(CSgFiler::kHeating);
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_NE(drawing, nullptr);
    edit("a");
    ASSERT_EQ(m_undo.undo(true), 1);
    EXPECT_EQ(m_doc.getDrawing(), drawing);
    ASSERT_EQ(m_undo.redo(), 1);
    EXPECT_EQ(m_doc.getDrawing(), drawing);
    EXPECT_EQ(state(), "a");
}
