// The workbook behind the spreadsheet stand-in: sheets of cells held in memory, read from an
// .xlsx/.xltx file (a zip of SpreadsheetML parts) and written back as .xlsx.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace basekit::excel {

// A fill colour as 0xRRGGBB; kNoFill for a cell without a fill.
inline constexpr std::uint32_t kNoFill = 0xFFFFFFFFu;

struct XlsxCell {
    enum class Kind { Number, Text };
    Kind kind = Kind::Text;
    double number = 0.0;
    std::string text;
    std::uint32_t fill = kNoFill;
};

struct XlsxSheet {
    std::string name;
    // Keyed by (row, column), both 0-based.
    std::map<std::pair<int, int>, XlsxCell> cells;
    // Column widths in characters by 0-based column.
    std::map<int, double> widths;
};

// Sheets are held by pointer so that a handle to one stays valid while others are added.
struct XlsxBook {
    std::vector<std::unique_ptr<XlsxSheet>> sheets;
    // When the workbook was made (seconds since 1970, UTC), written into its properties and its
    // parts' dates; 0 is the time it is written. A fixed time makes the same book the same bytes.
    std::int64_t created = 0;
};

// Excel's limits on a sheet.
inline constexpr int kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxColumns = 16384;

// Reads a workbook from the bytes of its file. A file that is no zip, lacks the workbook part or
// holds XML that cannot be parsed is refused with the reason; `book` is then unchanged.
tvx::Status readXlsx(const std::string& bytes, XlsxBook& book);
tvx::Status readXlsxFile(const std::string& path, XlsxBook& book);
// The same from parts already unpacked, by part name ("xl/workbook.xml").
tvx::Status readXlsxParts(const std::map<std::string, std::string>& parts, XlsxBook& book);

// Writes the workbook as an .xlsx file at the path. A workbook without sheets gets one empty
// sheet, as Excel needs one.
tvx::Status writeXlsxFile(const std::string& path, const XlsxBook& book);

// Whether Excel takes the text as a sheet name: 1 to 31 characters, none of []:*?/\ and no
// apostrophe at either end.
bool xlsxSheetNameValid(const std::string& name);

// Excel's standard palette of 56 colours (colour index 1 to 56): the colour of an index
// (kNoFill outside), and the first index of a colour (-1 for none; 0 for kNoFill).
std::uint32_t xlsxPaletteColour(int colourIndex);
int xlsxPaletteIndex(std::uint32_t colour);

// "A1" notation: column 0 is A, row 0 is row 1; parsing gives false for anything else.
std::string xlsxCellName(int column, int row);
bool xlsxParseCellName(const std::string& name, int& column, int& row);

} // namespace basekit::excel
