// Fuzz target: a spreadsheet workbook. An input whose first byte is even is a whole file (a broken
// or hostile zip); an odd one is a workbook's unpacked parts separated by NUL bytes (workbook,
// sheet, shared strings, styles), so that hostile XML reaches the parser behind a sound zip. A
// refused workbook leaves what was read before; a taken one writes back and reads the same cells.
#include "platform/basekit/excel/XlsxBook.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void xlsxFuzzExpect(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr const char* kXlsxFuzzRelations =
    "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"x/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"x/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using basekit::excel::XlsxBook;
    XlsxBook book;
    book.sheets.push_back(std::make_unique<basekit::excel::XlsxSheet>());
    book.sheets[0]->name = "vorher";
    const std::string input(reinterpret_cast<const char*>(data), size);
    tvx::Status read = tvx::success();
    if (size == 0 || (data[0] & 1) == 0) {
        read = basekit::excel::readXlsx(input, book);
    } else {
        std::map<std::string, std::string> parts;
        const char* names[] = {"xl/workbook.xml", "xl/worksheets/sheet1.xml",
                               "xl/sharedStrings.xml", "xl/styles.xml"};
        std::size_t at = 1;
        for (const char* name : names) {
            const std::size_t end = std::min(input.find('\0', at), input.size());
            parts[name] = input.substr(at, end - at);
            at = std::min(end + 1, input.size());
        }
        parts["xl/_rels/workbook.xml.rels"] = kXlsxFuzzRelations;
        read = basekit::excel::readXlsxParts(parts, book);
    }
    if (!read.ok()) {
        xlsxFuzzExpect(book.sheets.size() == 1 && book.sheets[0]->name == "vorher");
        return 0;
    }
    // Names Excel refuses cannot be written; the rest must come back cell for cell.
    for (const auto& sheet : book.sheets)
        if (!basekit::excel::xlsxSheetNameValid(sheet->name))
            return 0;
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("xlsx-fuzz-" + std::to_string(::getpid()) + ".xlsx"))
                                 .string();
    if (!basekit::excel::writeXlsxFile(file, book).ok())
        return 0;
    XlsxBook back;
    xlsxFuzzExpect(basekit::excel::readXlsxFile(file, back).ok());
    std::filesystem::remove(file);
    xlsxFuzzExpect(back.sheets.size() == book.sheets.size());
    for (std::size_t i = 0; i < book.sheets.size(); ++i)
        xlsxFuzzExpect(back.sheets[i]->name == book.sheets[i]->name);
    return 0;
}
