// CSgSymbolButton: a cell of the scheme generator's canvas or symbol palette. It shows a symbol's
// slide, marks the pipe media of its cell with thin coloured lines, and lets the user drag a
// symbol onto another cell; the dialogs get the drop as a message.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/planlib/CSymbolButton.h"

class CSgSymbolButton : public CSymbolButton {
public:
    // Messages to the dialogs. A drag query's wParam is the dragged button's occupied state; a
    // drop's wParam is (target's control id << 16) | dragged button's control id, its lParam 1
    // for a copy and 0 for a move.
    enum : UINT { kDragQuery = 2524, kDropOccupied = 2525, kDropEmpty = 2526 };
    // Cursor resources: no drop target, copy, move, drop onto the button's own parent.
    enum : int {
        kCursorNoTarget = 2100,
        kCursorCopy = 2101,
        kCursorMove = 2102,
        kCursorOwnParent = 2103
    };

    CSgSymbolButton();
    ~CSgSymbolButton() override;

    // Puts the colours before the ones held.
    void setLines(const CArray<COLORREF>& colours);
    void clearLines();
    int lineCount() const { return m_lines.GetSize(); }

    void setOccupied(int occupied) { m_occupied = occupied; }
    void setNoDrag(int noDrag) { m_noDrag = noDrag; }
    void setNoDrop(int noDrop) { m_noDrop = noDrop; }
    void setAlwaysCopy(int alwaysCopy) { m_alwaysCopy = alwaysCopy; }
    bool isDragging() const { return m_dragging != 0; }

    // Cancels a drag in progress (the dialog closes).
    void endDrag();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shared by all buttons: with Shift-moves a drop copies unless Shift is held; otherwise with
    // Ctrl-copies it copies only while Ctrl is held. Both off at first.
    static bool& shiftMoves();
    static bool& ctrlCopies();

private:
    void paintLines();
    void mouseMove();
    void buttonUp();
    bool copies() const;
    // The copy or the move cursor, as the keys held now decide.
    void showCopyOrMoveCursor();
    HWND handle() { return reinterpret_cast<HWND>(static_cast<CWnd*>(this)); }

    CArray<COLORREF> m_lines;
    int m_dragging = 0;
    int m_pressed = 0;
    int m_occupied = 0;
    int m_noDrag = 0;
    int m_noDrop = 0;
    int m_alwaysCopy = 0;
    POINT m_pressPoint;
    HCURSOR m_savedCursor = nullptr;
};
