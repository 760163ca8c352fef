// CTvxGridCtrl: cells fetched from the owner, edits and row keys handed back to it.
#include "platform/gridlib/CTvxGridCtrl.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace {

// Keeps a grid of cell texts supplied by an owner through a notification handler, and turns script
// lines into the questions a user's actions would raise. Columns and handler have to be in place
// before RedrawAll, which asks for the texts row by row; from then on GetCellText, GetCellChoices
// and describe read the cached m_cells. applyInput parses a line, asks the owner for permission
// where a step needs it, and hands over the change. Changed cells are then fetched again, and
// publish rewrites the window text from the cache.
std::string trimmed(std::string_view text)
{
    CString copy(text);
    return copy.Trim().str();
}

// The whole text has to be a number: from_chars stops at the first foreign character, so the check
// on end turns down "12x", while " 12 " passes after trimming. Empty text and a value too large
// for int fail as well.
bool parseNumber(std::string_view text, int& value)
{
    const std::string clean = trimmed(text);
    text = clean;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "ROW,COLUMN"
bool parseCell(std::string_view text, int& row, int& column)
{
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos && parseNumber(text.substr(0, comma), row) &&
           parseNumber(text.substr(comma + 1), column);
}

bool startsWithWord(std::string_view text, std::string_view word)
{
    // The space after the word is required, so "F5" alone and "F55 1" do not match. Only the text
    // is upper-cased below, so word must be given in capitals.
    if (text.size() <= word.size() || text[word.size()] != ' ')
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

tvx::Status refused(const std::string& what)
{
    return tvx::Status::failure(2, what);
}

} // namespace

void CTvxGridCtrl::SetColors(const GridColors& colors, int value)
{
    m_colors = colors;
    m_colorValue = value;
}

int CTvxGridCtrl::InsertColumn(const CString& title, int kind, int width, unsigned long flags)
{
    m_columns.push_back({title, kind, width, flags});
    return GetColumnCount() - 1;
}

void CTvxGridCtrl::DeleteAllColumns()
{
    m_columns.clear();
    m_cells.clear();
    m_row = 0;
    m_column = 0;
}

void CTvxGridCtrl::SetNotifyHandler(std::function<void(GridNotification&)> handler)
{
    m_notify = std::move(handler);
}

// Puts one question to the owner and waits for the answer. Without a handler the answer is 0,
// which callers read as "no" or "unknown". The text comes back as the owner left it, whatever the
// answer.
int CTvxGridCtrl::notify(int code, int row, int column, CString* text)
{
    if (!m_notify)
        return 0;
    GridNotification n;
    n.code = code;
    n.row = row;
    n.column = column;
    if (text)
        n.text = *text;
    m_notify(n);
    if (text)
        *text = n.text;
    return n.answer;
}

void CTvxGridCtrl::RedrawAll()
{
    m_cells.clear();
    if (!m_columns.empty()) {
        for (int row = 0;; ++row) {
            std::vector<CString> cells(m_columns.size());
            bool known = false;
            for (int column = 0; column < GetColumnCount(); ++column) {
                const int answer = notify(GN_GETCELL, row, column, &cells[column]);
                // Only the answer for column 0 decides whether the row exists; a 0 for a later
                // column does not end the row. The loop has no other bound, so the owner must
                // answer 0 for the first row past its data.
                if (column == 0)
                    known = answer != 0;
                if (!known)
                    break;
            }
            if (!known)
                break;
            m_cells.push_back(std::move(cells));
        }
    }
    publish();
}

void CTvxGridCtrl::RedrawCell(int column, int row)
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
        return;
    CString text;
    // An answer of 0 keeps the cached text instead of blanking the cell.
    if (notify(GN_GETCELL, row, column, &text) != 0)
        m_cells[row][column] = text;
    publish();
}

void CTvxGridCtrl::SetCurrentCell(int column, int row)
{
    m_column = column;
    m_row = row;
}

CString CTvxGridCtrl::GetCellText(int column, int row) const
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
        return {};
    const CString& raw = m_cells[row][column];
    if (m_columns[column].kind != 3)
        return raw;
    const int bar = raw.Find('|');
    return bar < 0 ? raw : raw.Left(bar);
}

std::vector<CString> CTvxGridCtrl::GetCellChoices(int column, int row) const
{
    std::vector<CString> choices;
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount() ||
        m_columns[column].kind != 3)
        return choices;
    // The part before the first bar is the value and is skipped. For "b|a|b" the first pass cuts
    // to "a|b" and adds "a", the second cuts to "b", finds no further bar, adds "b" and ends the
    // loop.
    std::string_view rest = m_cells[row][column].str();
    std::size_t bar = rest.find('|');
    while (bar != std::string_view::npos) {
        rest.remove_prefix(bar + 1);
        bar = rest.find('|');
        choices.emplace_back(rest.substr(0, bar));
    }
    return choices;
}

tvx::Status CTvxGridCtrl::moveTo(int column, int row)
{
    // Leaving a row needs the owner's consent, moving within it does not. A current row past the
    // last one, as in an empty grid, has nothing to complete and is not asked about.
    if (row != m_row && m_row < GetRowCount() && notify(GN_CANLEAVEROW, m_row, m_column) == 0)
        return refused("Die Zeile " + std::to_string(m_row) + " ist unvollständig.");
    SetCurrentCell(column, row);
    return tvx::success();
}

tvx::Status CTvxGridCtrl::applyInput(const std::string& input)
{
    const std::string clean = trimmed(input);
    const std::string_view text = clean;
    int row = 0;
    int column = 0;
    if (startsWithWord(text, "F5") || startsWithWord(text, "F6")) {
        if (!parseNumber(text.substr(3), row))
            return refused("grid: \"" + input + "\" needs a row");
        const bool insert = text[1] == '5';
        if (notify(insert ? GN_INSERTROW : GN_DELETEROW, row, m_column) == 0)
            return refused("grid: row " + std::to_string(row) + " refused");
        RedrawAll();
        // A deletion can leave the row number past the end: with three rows, "F6 2" leaves two,
        // and min(2, 1) selects row 1. The inner max keeps the result at 0 when no row is left.
        SetCurrentCell(m_column, insert ? row : std::min(row, std::max(GetRowCount() - 1, 0)));
        return tvx::success();
    }
    const bool menu = startsWithWord(text, "MENU");
    if (menu || startsWithWord(text, "BUTTON")) {
        // The address starts after the word and its space: offset 5 for "MENU ", 7 for "BUTTON ".
        if (!parseCell(text.substr(menu ? 5 : 7), row, column))
            return refused("grid: \"" + input + "\" needs ROW,COLUMN");
        if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
            return refused("grid: no cell " + std::to_string(row) + "," + std::to_string(column));
        if (tvx::Status st = moveTo(column, row); !st)
            return st;
        notify(menu ? GN_CONTEXTMENU : GN_CELLBUTTON, row, column);
        return tvx::success();
    }
    const std::size_t eq = text.find('=');
    // Splitting at the first '=' lets the text hold more of them: "1,2=a=b" puts "a=b" into row 1,
    // column 2.
    if (eq == std::string_view::npos || !parseCell(text.substr(0, eq), row, column))
        return refused("grid: \"" + input +
                       "\" is none of ROW,COLUMN=TEXT, F5 ROW, F6 ROW, MENU ROW,COLUMN");
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
        return refused("grid: no cell " + std::to_string(row) + "," + std::to_string(column));
    CString value(trimmed(text.substr(eq + 1)));
    // Checked before moveTo, so a text that is not offered leaves the current cell where it was
    // and the owner unasked.
    if (m_columns[column].kind == 3 && (m_columns[column].flags & kGridChoicesOnly) != 0) {
        bool offered = false;
        for (const CString& choice : GetCellChoices(column, row))
            offered = offered || choice == value;
        if (!offered)
            return refused("grid: \"" + value.str() + "\" is no choice of cell " +
                           std::to_string(row) + "," + std::to_string(column));
    }
    if (tvx::Status st = moveTo(column, row); !st)
        return st;
    // The move above stands even when the owner refuses the edit here or the text below.
    if (notify(GN_CANEDIT, row, column) == 0)
        return refused("grid: cell " + std::to_string(row) + "," + std::to_string(column) +
                       " cannot be edited");
    if (notify(GN_SETCELL, row, column, &value) == 0)
        return refused("grid: \"" + value.str() + "\" refused");
    // Asks for the text again rather than storing the typed one, so the cache shows what the owner
    // made of it.
    RedrawCell(column, row);
    return tvx::success();
}

std::string CTvxGridCtrl::describe() const
{
    std::string text;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (row > 0)
            text += "\n";
        for (int column = 0; column < GetColumnCount(); ++column)
            text += (column ? " | " : "") + GetCellText(column, row).str();
    }
    return text;
}

void CTvxGridCtrl::publish()
{
    // The grid's window text shows the rows, so that a page's controls list them.
    state().text = describe();
}
