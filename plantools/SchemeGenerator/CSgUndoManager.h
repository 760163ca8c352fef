// CSgUndoManager: undo and redo of the scheme generator's edits as whole copies of the document.
#pragma once

#include "plantools/SchemeGenerator/CSgFiler.h"

#include <deque>
#include <memory>

class CWnd;

class CSgUndoManager {
public:
    // Every step is a whole copy of the scheme, so the stacks keep only the newest steps: a long
    // editing session would otherwise hold every state it ever passed through.
    static constexpr int kDefaultDepth = 50;

    // `depth` below 1 keeps one step.
    explicit CSgUndoManager(CSgFiler* live, int depth = kDefaultDepth);
    CSgUndoManager(const CSgUndoManager&) = delete;
    CSgUndoManager& operator=(const CSgUndoManager&) = delete;

    void setButtons(CWnd* undoButton, CWnd* redoButton);
    // Undo enabled exactly when there is a step to undo, redo when there is one to redo.
    void updateButtons();

    // Before an edit: the working copy takes the live document.
    void prepare();
    // After an edit: the working copy becomes an undo step; the redo steps go.
    void commitSnapshot();
    // The live document as it is becomes an undo step; the redo steps go.
    void pushCurrentState();
    // Takes back an edit that was begun but not committed.
    void revert();
    // 0 when there is nothing to undo; with `keepRedo` the live state can be redone afterwards.
    int undo(bool keepRedo);
    // 0 when there is nothing to redo.
    int redo();
    void clearStacks();

    int undoCount() const { return static_cast<int>(m_undo.size()); }
    int redoCount() const { return static_cast<int>(m_redo.size()); }
    int depth() const { return m_depth; }

private:
    using Stack = std::deque<std::unique_ptr<CSgFiler>>;
    void push(Stack& stack, const CSgFiler& state);
    // The live document takes the newest state of the stack, which goes.
    void restoreFrom(Stack& stack);

    CSgFiler* m_live;
    CSgFiler m_working;
    Stack m_undo;
    Stack m_redo;
    CWnd* m_undoButton = nullptr;
    CWnd* m_redoButton = nullptr;
    int m_depth;
};
