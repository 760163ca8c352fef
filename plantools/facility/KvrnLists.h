// The batch composer's workbooks and texts: the structure workbook's sheets, the bubble numbers
// and text blocks gathered per item folder, and the parts lists and text files written from them.
#pragma once

#include "platform/Result.h"
#include "platform/basekit/excel/XlsxBook.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plantools::facility::kvrn {

using basekit::excel::XlsxBook;
using basekit::excel::XlsxSheet;

// A cell as the composer reads it (0-based column and row): a number as "%.0f", text as it is,
// empty for none or outside the sheet.
std::string cellText(const XlsxSheet& sheet, int column, int row);

// The whole number a text starts with ("1", "1 ja"); 0 when it starts with no digit.
long leadingNumber(const std::string& text);

// Inserts the number after the numbers equal to it or less, compared character by character.
void insertSorted(std::vector<std::string>& numbers, const std::string& number);

// Whether a catalogue sheet named "A1-A99" covers the part number ("A7"): same letter as the
// first part of the name, number between the two parts' numbers, both included.
bool sheetCovers(const std::string& sheetName, const std::string& partNumber);

// One column of a structure sheet from D on: the module drawing (row 2) and the tag (row 3).
struct StructureColumn {
    std::string module;
    std::string tag;
};

struct StructureItem {
    int row = 0;
    std::string nr;
    std::string name;
};

// Row 2 from column D up to and including the first empty cell: one module per column.
std::vector<std::string> structureModules(const XlsxSheet& sheet);
// The columns from D while their tag (row 3) is not empty.
std::vector<StructureColumn> structureColumns(const XlsxSheet& sheet);
// The item rows from row 4 while column A is not empty that the filter (empty: all) lets through
// and whose column C is 1.
std::vector<StructureItem> structureItems(const XlsxSheet& sheet, const std::string& filter);

// The layer a link sheet gives for the key in the column of `tag`: for each link column whose
// tag equals it and whose cell in the key's row is not empty, its module drawing and layer.
std::vector<std::pair<std::string, std::string>>
linkLayers(const XlsxSheet& linkSheet, const std::string& key, const std::string& tag);

// One row of a parts list: count, part number, name, remark; a block title row holds only the
// category in `count`, a column header row the four headers.
struct PartsListRow {
    std::string count;
    std::string number;
    std::string name;
    std::string remark;
};

// The rows of the parts list of one item from its sorted bubble numbers and the catalogue.
std::vector<PartsListRow> partsListRows(const std::vector<std::string>& numbers,
                                        const XlsxBook& catalogue);
// The parts list as a workbook of one sheet, columns C and D 80 characters wide.
XlsxBook partsListBook(const std::vector<PartsListRow>& rows);

// UTF-8 to the system's 8-bit code page (Windows-1252); characters it lacks become '?'.
std::string toCodePage(const std::string& utf8);

// What one run gathers, cleared at its start.
class RunState {
public:
    void clear();

    std::string structureFolder;
    XlsxBook structure;
    std::optional<XlsxBook> partsCatalogue;
    // Read when the first description is looked up; a failed read is tried once only.
    std::optional<XlsxBook> textCatalogue;
    bool textCatalogueTried = false;

    // Item folder -> the "NR" values met, sorted.
    std::map<std::string, std::vector<std::string>> numbers;
    // Item folder -> the item's Nr, which names its parts list.
    std::map<std::string, std::string> itemNumbers;
    std::map<std::string, std::string> headings;
    std::map<std::string, std::string> mainComponents;
    // (item folder, block title) -> description; the title may hold any character.
    std::map<std::pair<std::string, std::string>, std::string> descriptions;

    // Messages for the command line (unreadable catalogue, unwritable file).
    std::vector<std::string> messages;

    // The text blocks of the structure workbook for a composed module layer.
    void gatherTextBlocks(const std::string& layer, const std::string& folder);
    // Parts lists and the three text files into the item folders; the number of files written.
    int writeOutputs();

private:
    // Text -> the first row from row 2 on that holds it in the keyed column, up to where the
    // sheet's list ends: made once per sheet, so that every look-up is no scan of its rows.
    using RowIndex = std::unordered_map<std::string, int>;
    const RowIndex& layerRows(const XlsxSheet& sheet);
    const RowIndex& descriptionRows(const XlsxSheet& sheet);
    std::map<const XlsxSheet*, RowIndex> m_layerRows;
    std::map<const XlsxSheet*, RowIndex> m_descriptionRows;

    void lookUpDescriptions(const std::vector<std::string>& numbers, const std::string& folder,
                            const std::string& title);
    bool writeText(const std::string& path, const std::string& text);
};

} // namespace plantools::facility::kvrn
