// The spreadsheet automation of the base library (CMSExcel2k and the type-library classes
// _Application, Workbooks, _Workbook, Worksheets, _Worksheet, Range, Interior) over real .xlsx
// files: a workbook is read into memory, changed through these handles and written back.
// Where Excel raises an automation error, these give a failed status with its message.
#pragma once

#include "platform/Result.h"
#include "platform/mfc/CString.h"

#include <memory>

namespace basekit {

namespace excel {
struct XlsxSheet;
struct ExcelBookState;
} // namespace excel

// A cell rectangle of one sheet; every handle keeps its workbook alive.
class Range;

class Interior {
public:
    // The colour index of the range's first cell: 0 for no fill, 1 to 56 for the standard
    // palette, -1 for a colour outside it.
    long GetColorIndex() const;
    // 0 (or any index outside 1 to 56) removes the fill; 15 is the light grey.
    void SetColorIndex(long index);

private:
    friend class Range;
    std::shared_ptr<excel::ExcelBookState> m_book;
    excel::XlsxSheet* m_sheet = nullptr;
    int m_col1 = 0, m_row1 = 0, m_col2 = 0, m_row2 = 0;
};

class Range {
public:
    // The first cell's value as text: a number as "%.0f", text as it is, empty for none.
    CString GetText() const;
    // What the first cell holds, as the value's variant type tells it.
    enum class ValueKind { Empty, Number, Text };
    ValueKind GetValueKind() const;
    // Every cell of the range; an empty text clears the value and keeps the fill.
    void SetValue(const CString& text);
    void SetNumber(double value);
    Interior GetInterior() const;
    // The width of the range's columns in characters.
    void SetColumnWidth(double width);
    double GetColumnWidth() const;
    bool IsValid() const { return m_sheet != nullptr; }

private:
    friend class _Worksheet;
    std::shared_ptr<excel::ExcelBookState> m_book;
    excel::XlsxSheet* m_sheet = nullptr;
    int m_col1 = 0, m_row1 = 0, m_col2 = 0, m_row2 = 0;
};

class _Worksheet {
public:
    bool IsValid() const { return m_sheet != nullptr; }
    CString GetName() const;
    // Refused for a name Excel does not take or that another sheet has (case ignored).
    tvx::Status SetName(const CString& name);
    // The number of rows of the sheet's used range, counted from row 1 (GetRows of UsedRange).
    long GetUsedRowCount() const;
    // "A1" or "A1:C4"; the second cell closes the rectangle. An invalid handle for a bad name.
    Range GetRange(const CString& cell1, const CString& cell2 = CString()) const;
    // Puts a copy of this sheet in front of `before` and returns it, named as Excel names a
    // copy ("Name (2)").
    tvx::Result<_Worksheet> Copy(const _Worksheet& before) const;

private:
    friend class Worksheets;
    std::shared_ptr<excel::ExcelBookState> m_book;
    excel::XlsxSheet* m_sheet = nullptr;
};

class Worksheets {
public:
    long GetCount() const;
    // By 1-based position, or by name (exact); an invalid handle when there is none.
    _Worksheet GetItem(long index) const;
    _Worksheet GetItem(const CString& name) const;

private:
    friend class _Workbook;
    std::shared_ptr<excel::ExcelBookState> m_book;
};

class _Workbook {
public:
    bool IsValid() const { return m_book != nullptr; }
    Worksheets GetWorksheets() const;
    // The file the workbook was opened from or saved as; empty for a new one.
    CString GetFullName() const;
    // Writes the workbook to a temporary file beside the path and then puts it in place, so a
    // failed save leaves the file that was there.
    tvx::Status SaveAs(const CString& path);
    // Saves first when asked (as `path` when given, else under its own name), then closes.
    tvx::Status Close(bool saveChanges, const CString& path = CString());

private:
    friend class Workbooks;
    std::shared_ptr<excel::ExcelBookState> m_book;
};

class Workbooks {
public:
    // A new, unnamed workbook based on the file (a template or a workbook).
    tvx::Result<_Workbook> Add(const CString& templatePath) const;
    // The workbook of the file, saved back under its name.
    tvx::Result<_Workbook> Open(const CString& path) const;
};

class _Application {
public:
    Workbooks GetWorkbooks() const { return {}; }
    void Quit() {}
};

class CMSExcel2k {
public:
    // The spreadsheet engine is built in: it always starts.
    BOOL RunMSExcel();
    void QuitMSExcel();
    bool IsRunning() const { return m_running; }
    _Application& GetApplication() { return m_application; }

private:
    bool m_running = false;
    _Application m_application;
};

// The base library's workbook helper is the workbook handle itself here.
using CWorkbook = _Workbook;

// The base library's helpers on one sheet, by 0-based column and row.
class CWorksheet {
public:
    explicit CWorksheet(_Worksheet sheet) : m_sheet(std::move(sheet)) {}
    // Column 0 is A, row 0 is row 1: (2, 4) gives "C5".
    static CString IndexToString(int column, int row);
    CString GetValueAt(int column, int row) const;
    void SetValueAt(int column, int row, const CString& value);
    void SetColorIndexAt(int column, int row1, int row2, long index);
    long GetColorIndexAt(int column, int row) const;
    _Worksheet& sheet() { return m_sheet; }

private:
    _Worksheet m_sheet;
};

} // namespace basekit
