// CTvxGridCtrl: the maker's grid control as a headless model that asks its owner for cells.
#pragma once

#include "platform/Result.h"
#include "platform/mfc/CWnd.h"

#include <functional>
#include <string>
#include <vector>

// What the grid asks of its owner, in the notification's code. A cell or row the owner does
// not know leaves the answer at 0.
enum GridNotifyCode : int {
    GN_GETCELL = -900,     // give the text of (row, column): answer 1 and set text
    GN_SETCELL = -901,     // take the edited text of (row, column)
    GN_CANEDIT = -902,     // may (row, column) be edited
    GN_CANLEAVEROW = -903, // may the current row be left
    GN_INSERTROW = -904,   // F5: insert a row at row
    GN_CONTEXTMENU = -906, // right click on (row, column)
    GN_DELETEROW = -911,   // F6: delete row
    GN_CELLBUTTON = -918,  // the button of (row, column) was pressed
};

struct GridNotification {
    int code = 0;
    int row = 0;
    int column = 0;
    CString text;   // the cell's text, both ways
    int answer = 0; // the owner's answer
};

// The colour block of a grid; all zero means the grid's own colours.
struct GridColors {
    unsigned long values[8] = {};
};

// Column flag of a column with choices: its cells take only one of their choices; without it a
// typed text is taken as well.
constexpr unsigned long kGridChoicesOnly = 0x8000000;

class CTvxGridCtrl : public CWnd {
public:
    struct Column {
        CString title;
        int kind = 0;  // 0 text, 3 text with choices: its cell text is "value|choice|choice..."
        int width = 0; // characters
        unsigned long flags = 0;
    };

    CTvxGridCtrl() = default;

    void SetColors(const GridColors& colors, int value);
    int InsertColumn(const CString& title, int kind, int width, unsigned long flags);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Removes every column (and so every cell) before a page sets up columns of its own.
    void DeleteAllColumns();
    const Column& GetColumn(int index) const { return m_columns.at(index); }
    void DisableVScroolbar() { m_vScroll = false; }
    bool HasVScrollbar() const { return m_vScroll; }

    // Asks the owner for every cell again; rows run until the owner knows no first cell.
    void RedrawAll();
    void RedrawCell(int column, int row);
    void SetCurrentCell(int column, int row);
    int GetCurrentRow() const { return m_row; }
    int GetCurrentColumn() const { return m_column; }

    int GetRowCount() const { return static_cast<int>(m_cells.size()); }
    // The text shown in a cell: a drop-down cell shows its value without the choices.
    CString GetCellText(int column, int row) const;
    // The choices of a drop-down cell; empty for other cells.
    std::vector<CString> GetCellChoices(int column, int row) const;

    // The owner's side of the notifications.
    void SetNotifyHandler(std::function<void(GridNotification&)> handler);

    // What a user does, as a script writes it: "ROW,COLUMN=TEXT" edits a cell (a cell whose
    // column has kGridChoicesOnly takes one of its choices), "F5 ROW" inserts a row, "F6 ROW"
    // deletes one, "MENU ROW,COLUMN" opens the context menu of a cell, "BUTTON ROW,COLUMN" presses
    // its button. Rows and columns count from 0. Fails with the reason when the grid or its owner
    // refuses.
    tvx::Status applyInput(const std::string& input);
    // Every row as "cell | cell | cell", one per line.
    std::string describe() const;

private:
    int notify(int code, int row, int column, CString* text = nullptr);
    tvx::Status moveTo(int column, int row);
    void publish();

    std::vector<Column> m_columns;
    std::vector<std::vector<CString>> m_cells; // raw cell texts by row
    GridColors m_colors;
    int m_colorValue = 0;
    bool m_vScroll = true;
    int m_row = 0;
    int m_column = 0;
    std::function<void(GridNotification&)> m_notify;
};
