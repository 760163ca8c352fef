/*
 * Lets callers open, change and save .xlsx workbooks through small handles over one in-memory
 * book. Workbooks reads a file into a shared state, and the handles obtained from it copy that
 * shared pointer, so a change through one is seen by the others. Sheet, range and interior handles
 * also hold a raw pointer to their sheet, valid while the book keeps it. Cells lie in a sparse map
 * keyed by 0-based row, then column. Handles without a sheet read as empty and take no changes,
 * and nothing reaches the disk before SaveAs, called directly or by Close.
 */
#include "platform/basekit/excel/CMSExcel2k.h"

#include "platform/basekit/FilePaths.h"
#include "platform/basekit/excel/XlsxBook.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <strings.h>

namespace basekit {

namespace excel {
// One workbook as its handles share it. `path` stays empty after Add and is set by Open and by a
// successful SaveAs.
struct ExcelBookState {
    XlsxBook book;
    std::string path;
};
} // namespace excel

namespace {

using excel::XlsxCell;
using excel::XlsxSheet;

std::string excelPath(const CString& path)
{
    return basekit::toSlashes(path).str();
}

// Numbers are rounded to whole ones, so 2.6 reads as "3"; snprintf cuts a huge number to the
// buffer instead of overrunning it.
CString excelCellText(const XlsxCell& cell)
{
    if (cell.kind == XlsxCell::Kind::Number) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", cell.number);
        return CString(text);
    }
    return CString(cell.text);
}

// `except` lets a sheet change just the case of its own name; Copy passes null, so every sheet
// counts.
bool excelNameTaken(const excel::XlsxBook& book, const std::string& name, const XlsxSheet* except)
{
    return std::any_of(book.sheets.begin(), book.sheets.end(), [&](const auto& s) {
        return s.get() != except && strcasecmp(s->name.c_str(), name.c_str()) == 0;
    });
}

} // namespace

long Interior::GetColorIndex() const
{
    if (!m_sheet)
        return 0;
    const auto it = m_sheet->cells.find({m_row1, m_col1});
    return it == m_sheet->cells.end() ? 0 : excel::xlsxPaletteIndex(it->second.fill);
}

void Interior::SetColorIndex(long index)
{
    if (!m_sheet)
        return;
    const std::uint32_t fill = excel::xlsxPaletteColour(static_cast<int>(index));
    for (int r = m_row1; r <= m_row2; ++r)
        for (int c = m_col1; c <= m_col2; ++c) {
            // A missing cell is created only for a real colour, so removing the fill from a large
            // empty area adds nothing to the map.
            auto it = m_sheet->cells.find({r, c});
            if (it != m_sheet->cells.end())
                it->second.fill = fill;
            else if (fill != excel::kNoFill)
                m_sheet->cells[{r, c}].fill = fill;
        }
}

CString Range::GetText() const
{
    if (!m_sheet)
        return {};
    const auto it = m_sheet->cells.find({m_row1, m_col1});
    return it == m_sheet->cells.end() ? CString() : excelCellText(it->second);
}

Range::ValueKind Range::GetValueKind() const
{
    if (!m_sheet)
        return ValueKind::Empty;
    const auto it = m_sheet->cells.find({m_row1, m_col1});
    if (it == m_sheet->cells.end())
        return ValueKind::Empty;
    if (it->second.kind == XlsxCell::Kind::Number)
        return ValueKind::Number;
    // A cell kept for its fill after its text was cleared counts as empty.
    return it->second.text.empty() ? ValueKind::Empty : ValueKind::Text;
}

void Range::SetValue(const CString& text)
{
    if (!m_sheet)
        return;
    for (int r = m_row1; r <= m_row2; ++r)
        for (int c = m_col1; c <= m_col2; ++c) {
            XlsxCell& cell = m_sheet->cells[{r, c}];
            cell.kind = XlsxCell::Kind::Text;
            cell.text = text.str();
            // A cell with neither text nor fill is erased, even one that operator[] has just
            // created, so clearing does not enlarge the used range. `cell` must not be used after
            // this.
            if (cell.text.empty() && cell.fill == excel::kNoFill)
                m_sheet->cells.erase({r, c});
        }
}

void Range::SetNumber(double value)
{
    if (!m_sheet)
        return;
    for (int r = m_row1; r <= m_row2; ++r)
        for (int c = m_col1; c <= m_col2; ++c) {
            XlsxCell& cell = m_sheet->cells[{r, c}];
            cell.kind = XlsxCell::Kind::Number;
            cell.number = value;
            cell.text.clear();
        }
}

Interior Range::GetInterior() const
{
    Interior interior;
    interior.m_book = m_book;
    interior.m_sheet = m_sheet;
    interior.m_col1 = m_col1;
    interior.m_row1 = m_row1;
    interior.m_col2 = m_col2;
    interior.m_row2 = m_row2;
    return interior;
}

void Range::SetColumnWidth(double width)
{
    // The negated range test also catches NaN. A width outside 0 to 255 is ignored, not clamped.
    if (!m_sheet || !(width >= 0.0 && width <= 255.0))
        return;
    for (int c = m_col1; c <= m_col2; ++c)
        m_sheet->widths[c] = width;
}

double Range::GetColumnWidth() const
{
    if (!m_sheet)
        return 0.0;
    const auto it = m_sheet->widths.find(m_col1);
    // Excel's standard width.
    return it == m_sheet->widths.end() ? 8.43 : it->second;
}

CString _Worksheet::GetName() const
{
    return m_sheet ? CString(m_sheet->name) : CString();
}

tvx::Status _Worksheet::SetName(const CString& name)
{
    if (!m_sheet)
        return tvx::Status::failure(1, "Keine Tabelle.");
    if (!excel::xlsxSheetNameValid(name.str()))
        return tvx::Status::failure(1, "\"" + name.str() +
                                           "\" ist als Name einer Tabelle nicht zulässig.");
    if (excelNameTaken(m_book->book, name.str(), m_sheet))
        return tvx::Status::failure(1, "Eine Tabelle \"" + name.str() + "\" gibt es schon.");
    m_sheet->name = name.str();
    return tvx::success();
}

// Cells with a fill but no value count too. A last cell in 0-based row 4 gives 5, whatever gaps
// lie above it.
long _Worksheet::GetUsedRowCount() const
{
    if (!m_sheet || m_sheet->cells.empty())
        return 0;
    // Cells are ordered by row first: the last one has the highest row.
    return static_cast<long>(m_sheet->cells.rbegin()->first.first) + 1;
}

// The corners may come in either order: "C4" and "A1" give columns 0 to 2 and rows 0 to 3. Book
// and sheet are set only after both names parse, which is what leaves the handle invalid for a bad
// one.
Range _Worksheet::GetRange(const CString& cell1, const CString& cell2) const
{
    Range range;
    if (!m_sheet)
        return range;
    int c1 = 0, r1 = 0;
    if (!excel::xlsxParseCellName(cell1.str(), c1, r1))
        return range;
    int c2 = c1, r2 = r1;
    if (!cell2.IsEmpty() && !excel::xlsxParseCellName(cell2.str(), c2, r2))
        return range;
    range.m_book = m_book;
    range.m_sheet = m_sheet;
    range.m_col1 = std::min(c1, c2);
    range.m_col2 = std::max(c1, c2);
    range.m_row1 = std::min(r1, r2);
    range.m_row2 = std::max(r1, r2);
    return range;
}

// Both sheets must belong to the same book, because the copy is inserted into this book's list at
// the place of `before`.
tvx::Result<_Worksheet> _Worksheet::Copy(const _Worksheet& before) const
{
    if (!m_sheet || !before.m_sheet || m_book != before.m_book)
        return tvx::Result<_Worksheet>::failure(1, "Die Tabelle kann nicht kopiert werden.");
    auto copy = std::make_unique<XlsxSheet>(*m_sheet);
    // Counts up from 2 until a name is free: with "Liste" and "Liste (2)" present, the copy of
    // "Liste" becomes "Liste (3)". Where the suffix makes the name invalid, "Tabelle (n)" is tried
    // with the same number.
    for (int n = 2;; ++n) {
        std::string name = m_sheet->name + " (" + std::to_string(n) + ")";
        if (!excel::xlsxSheetNameValid(name))
            name = "Tabelle (" + std::to_string(n) + ")";
        if (!excelNameTaken(m_book->book, name, nullptr)) {
            copy->name = name;
            break;
        }
    }
    auto& sheets = m_book->book.sheets;
    const auto at = std::find_if(sheets.begin(), sheets.end(),
                                 [&](const auto& s) { return s.get() == before.m_sheet; });
    _Worksheet result;
    result.m_book = m_book;
    // Taken before the move below empties `copy`. The insert shifts only the pointers, not the
    // sheets, so handles to other sheets stay valid.
    result.m_sheet = copy.get();
    sheets.insert(at, std::move(copy));
    return result;
}

long Worksheets::GetCount() const
{
    return m_book ? static_cast<long>(m_book->book.sheets.size()) : 0;
}

_Worksheet Worksheets::GetItem(long index) const
{
    _Worksheet sheet;
    if (m_book && index >= 1 && index <= GetCount()) {
        sheet.m_book = m_book;
        sheet.m_sheet = m_book->book.sheets[static_cast<std::size_t>(index - 1)].get();
    }
    return sheet;
}

// Case counts here, although SetName treats names that differ only in case as the same.
_Worksheet Worksheets::GetItem(const CString& name) const
{
    _Worksheet sheet;
    if (!m_book)
        return sheet;
    for (const auto& s : m_book->book.sheets)
        if (s->name == name.str()) {
            sheet.m_book = m_book;
            sheet.m_sheet = s.get();
            break;
        }
    return sheet;
}

Worksheets _Workbook::GetWorksheets() const
{
    Worksheets sheets;
    sheets.m_book = m_book;
    return sheets;
}

CString _Workbook::GetFullName() const
{
    return m_book ? CString(m_book->path) : CString();
}

tvx::Status _Workbook::SaveAs(const CString& path)
{
    if (!m_book)
        return tvx::Status::failure(1, "Die Arbeitsmappe ist geschlossen.");
    const std::string target = excelPath(path);
    if (target.empty())
        return tvx::Status::failure(1, "Kein Dateiname.");
    // The workbook writer puts the file in place atomically itself; a staging name of our own
    // beside it could be a planted link, and a rename of ours would replace a pipe or a link.
    if (tvx::Status st = excel::writeXlsxFile(target, m_book->book); !st)
        return st;
    // Changed only after a successful write, so a failed save leaves GetFullName as it was.
    m_book->path = target;
    return tvx::success();
}

// A failed save returns before the reset, so the workbook stays open and can be saved elsewhere.
// Closing twice succeeds.
tvx::Status _Workbook::Close(bool saveChanges, const CString& path)
{
    if (!m_book)
        return tvx::success();
    if (saveChanges) {
        const CString target = path.IsEmpty() ? CString(m_book->path) : path;
        if (tvx::Status st = SaveAs(target); !st)
            return st;
    }
    // Drops this handle's share only; the book lives on while other handles hold it.
    m_book.reset();
    return tvx::success();
}

tvx::Result<_Workbook> Workbooks::Add(const CString& templatePath) const
{
    auto state = std::make_shared<excel::ExcelBookState>();
    const std::string path = excelPath(templatePath);
    if (tvx::Status st = excel::readXlsxFile(path, state->book); !st)
        return tvx::Result<_Workbook>::failure(1, "\"" + path + "\": " + st.error().message);
    _Workbook workbook;
    workbook.m_book = std::move(state);
    return workbook;
}

// Reads through Add and then names the workbook, so that Close can save to the same file.
tvx::Result<_Workbook> Workbooks::Open(const CString& path) const
{
    tvx::Result<_Workbook> workbook = Add(path);
    if (workbook.ok())
        workbook->m_book->path = excelPath(path);
    return workbook;
}

BOOL CMSExcel2k::RunMSExcel()
{
    m_running = true;
    return TRUE;
}

void CMSExcel2k::QuitMSExcel()
{
    m_running = false;
    m_application.Quit();
}

CString CWorksheet::IndexToString(int column, int row)
{
    if (column < 0 || row < 0)
        return {};
    return CString(excel::xlsxCellName(column, row));
}

CString CWorksheet::GetValueAt(int column, int row) const
{
    return m_sheet.GetRange(IndexToString(column, row)).GetText();
}

void CWorksheet::SetValueAt(int column, int row, const CString& value)
{
    m_sheet.GetRange(IndexToString(column, row)).SetValue(value);
}

// Colours one column from `row1` to `row2`, both included.
void CWorksheet::SetColorIndexAt(int column, int row1, int row2, long index)
{
    m_sheet.GetRange(IndexToString(column, row1), IndexToString(column, row2))
        .GetInterior()
        .SetColorIndex(index);
}

long CWorksheet::GetColorIndexAt(int column, int row) const
{
    return m_sheet.GetRange(IndexToString(column, row)).GetInterior().GetColorIndex();
}

} // namespace basekit
