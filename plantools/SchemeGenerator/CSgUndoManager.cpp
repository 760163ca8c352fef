/*
 * Keeps earlier and undone states of the live document in two stacks, newest at the back. An edit
 * starts with prepare(), changes the live document, and ends with commitSnapshot(), which files
 * the state from before the edit, or with revert(). Undo and redo replace the live content from
 * one stack after saving it to the other, except that undo can skip the saving.
 */
#include "plantools/SchemeGenerator/CSgUndoManager.h"

#include "platform/mfc/CWnd.h"

#include <algorithm>

CSgUndoManager::CSgUndoManager(CSgFiler* live, int depth)
    : m_live(live), m_depth(std::max(depth, 1))
{
    clearStacks();
}

void CSgUndoManager::setButtons(CWnd* undoButton, CWnd* redoButton)
{
    m_undoButton = undoButton;
    m_redoButton = redoButton;
}

void CSgUndoManager::updateButtons()
{
    if (m_undoButton)
        m_undoButton->EnableWindow(!m_undo.empty());
    if (m_redoButton)
        m_redoButton->EnableWindow(!m_redo.empty());
}

void CSgUndoManager::prepare()
{
    m_working = *m_live;
}

void CSgUndoManager::commitSnapshot()
{
    push(m_undo, m_working);
    m_redo.clear();
    updateButtons();
}

void CSgUndoManager::pushCurrentState()
{
    push(m_undo, *m_live);
    m_redo.clear();
    updateButtons();
}

void CSgUndoManager::revert()
{
    *m_live = m_working;
}

int CSgUndoManager::undo(bool keepRedo)
{
    if (m_undo.empty())
        return 0;
    if (keepRedo)
        push(m_redo, *m_live);
    restoreFrom(m_undo);
    updateButtons();
    return 1;
}

int CSgUndoManager::redo()
{
    if (m_redo.empty())
        return 0;
    // Saved first, because restoreFrom() overwrites the live document.
    push(m_undo, *m_live);
    restoreFrom(m_redo);
    updateButtons();
    return 1;
}

// Button states are left alone; updateButtons() brings them in line.
void CSgUndoManager::clearStacks()
{
    m_undo.clear();
    m_redo.clear();
}

void CSgUndoManager::push(Stack& stack, const CSgFiler& state)
{
    auto copy = std::make_unique<CSgFiler>();
    *copy = state;
    stack.push_back(std::move(copy));
    // The oldest step goes first.
    while (static_cast<int>(stack.size()) > m_depth)
        stack.pop_front();
}

void CSgUndoManager::restoreFrom(Stack& stack)
{
    // Assignment keeps the live document's drawing object: the drawing goes on working with the
    // restored content.
    *m_live = *stack.back();
    stack.pop_back();
}
