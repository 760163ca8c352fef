// The spreadsheet stand-in on real files: what it writes opens in an independent reader
// (openpyxl) with the cells and fills it was given, what that reader writes reads back, and
// broken files are refused without touching what was read before.
#include "platform/basekit/excel/CMSExcel2k.h"
#include "platform/basekit/excel/XlsxBook.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using basekit::excel::XlsxBook;
using basekit::excel::XlsxCell;
using basekit::excel::XlsxSheet;

// Whether the package is there is settled by really importing it, as the interpreter may exist
// without it. The path check comes first, so no shell is started where Python is missing.
bool excelTestHasOpenpyxl()
{
    return fs::exists("/usr/bin/python3") &&
           std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0;
}

// Runs a Python script with openpyxl; its standard output.
std::string excelTestPython(const fs::path& folder, const std::string& script)
{
    const fs::path file = folder / "check.py";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the interpreter opens it.
    std::ofstream(file) << script;
    const fs::path out = folder / "check.out";
    // Error output goes into the same file, so a Python traceback reaches the caller's comparison.
    // The single quotes keep paths with blanks in one piece.
    const std::string command =
        "/usr/bin/python3 '" + file.string() + "' > '" + out.string() + "' 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    // The prefix makes a failed script differ from any expected output, even when it printed
    // nothing before it failed.
    return rc == 0 ? text.str() : "failed: " + text.str();
}

// Binary mode keeps the bytes exactly as stored, which the before and after comparison of a failed
// save relies on. A file that cannot be opened gives an empty string.
std::string excelTestBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The known workbook of these tests. It serves as content to write and also as the earlier content
// that a refused read must leave in place, which the callers check by its single sheet named
// "Heizkoerper".
XlsxBook excelTestBook()
{
    XlsxBook book;
    auto sheet = std::make_unique<XlsxSheet>();
    sheet->name = "Heizkoerper";
    XlsxCell number;
    number.kind = XlsxCell::Kind::Number;
    number.number = 4711.6;
    // The key is row first, then column, both from zero, so {1, 0} is A2. CWorksheet takes its
    // arguments the other way round, column first.
    sheet->cells[{1, 0}] = number;
    sheet->cells[{0, 0}].text = "INV";
    book.sheets.push_back(std::move(sheet));
    return book;
}

} // namespace

// Goes the whole way of an export: a template sheet is written, opened, copied, renamed, filled
// and saved, and then openpyxl judges the file. The reader under test takes no part in that last
// step, so an error made alike in writing and reading cannot hide.
TEST(ExcelWorkbook, WrittenWorkbookOpensInOpenpyxlWithCellsFillsAndWidths)
{
    // FAIL ends the test here. A missing package therefore shows up as a failure and not as a test
    // passed over.
    if (!excelTestHasOpenpyxl())
        FAIL() << "python3-openpyxl is needed (scripts/install-deps.sh)";
    win::test::TempDir dir;
    const fs::path file = dir.path() / "db.xlsx";
    {
        XlsxBook book;
        auto pattern = std::make_unique<XlsxSheet>();
        pattern->name = "Vorlage";
        // Widths are keyed by column index from zero, so this is column A. The copied sheet has to
        // inherit the 18, which is checked below through the range and through openpyxl.
        pattern->widths[0] = 18;
        book.sheets.push_back(std::move(pattern));
        ASSERT_TRUE(basekit::excel::writeXlsxFile(file.string(), book).ok());
    }
    basekit::CMSExcel2k excel;
    ASSERT_TRUE(excel.RunMSExcel());
    // Open ties the workbook to its file, so that Close(true) further down writes back to the same
    // path the Python script loads.
    auto workbook = excel.GetApplication().GetWorkbooks().Open(CString(file.string()));
    ASSERT_TRUE(workbook.ok());
    basekit::Worksheets sheets = workbook->GetWorksheets();
    // Sheets count from one here. The argument is the sheet the copy is placed in front of, which
    // is why "Ventile" comes before "Vorlage" in the final list.
    auto copy = sheets.GetItem(1).Copy(sheets.GetItem(1));
    ASSERT_TRUE(copy.ok());
    // A copy gets the name of its source with a number added, as two sheets may not share one
    // name.
    EXPECT_EQ(copy->GetName(), "Vorlage (2)");
    ASSERT_TRUE(copy->SetName("Ventile").ok());
    // Excel's names are unique without regard to case and have no brackets.
    EXPECT_FALSE(copy->SetName("vorlage").ok());
    EXPECT_FALSE(copy->SetName("A[1]").ok());
    // Cells are now addressed as column, row from zero: (0, 1) is A2 and (1, 0) is B1.
    basekit::CWorksheet sheet(*copy);
    sheet.SetValueAt(0, 0, "ID");
    sheet.SetValueAt(1, 0, "Hersteller");
    sheet.SetValueAt(0, 1, "V-1");
    // Umlauts, ampersand and angle brackets have a meaning or an encoding of their own in XML.
    // They come back unchanged only if the writer escapes them.
    sheet.SetValueAt(1, 1, "Müller & Söhne <GmbH>");
    // The range takes the name as Excel shows it, so C2 is the cell that GetValueAt(2, 1) reads
    // below.
    copy->GetRange("C2").SetNumber(12.6);
    // The arguments are column, first row, last row and colour index. This fills A2 and A3, and
    // the next call gives B2 and B3 the index 0, which means no fill.
    sheet.SetColorIndexAt(0, 1, 2, 15);
    sheet.SetColorIndexAt(1, 1, 2, 0);
    EXPECT_EQ(sheet.GetColorIndexAt(0, 2), 15);
    // Reading gives the text as displayed, with 12.6 rounded to a whole number. The stored value
    // keeps its fraction, as the C2 line of the openpyxl output shows.
    EXPECT_EQ(sheet.GetValueAt(2, 1), "13");
    // The width read back is the width written, so saving again does not widen the column.
    EXPECT_NEAR(copy->GetRange("A1").GetColumnWidth(), 18.0, 1e-9);
    // The changes reach the disk only with this save, so it must come before the script loads the
    // file.
    ASSERT_TRUE(workbook->Close(true).ok());

    const std::string out =
        excelTestPython(dir.path(), "import openpyxl\n"
                                    "wb = openpyxl.load_workbook('" +
                                        file.string() +
                                        "')\n"
                                        "print(wb.sheetnames)\n"
                                        "ws = wb['Ventile']\n"
                                        "for c in ('A1','B1','A2','B2','C2'):\n"
                                        "    print(c, repr(ws[c].value))\n"
                                        "for c in ('A2','A3','B2'):\n"
                                        "    f = ws[c].fill\n"
                                        "    print(c, f.fill_type, "
                                        "f.fgColor.rgb if f.fill_type else '')\n"
                                        "print(round(ws.column_dimensions['A'].width, 2))\n");
    // Index 15 arrives as the grey C0C0C0 with full opacity. The blank after None is the separator
    // print puts before the empty colour text. The width is 18.71 and not 18 because the file's
    // width includes the cell padding.
    EXPECT_EQ(out, "['Ventile', 'Vorlage']\n"
                   "A1 'ID'\n"
                   "B1 'Hersteller'\n"
                   "A2 'V-1'\n"
                   "B2 'Müller & Söhne <GmbH>'\n"
                   "C2 12.6\n"
                   "A2 solid FFC0C0C0\n"
                   "A3 solid FFC0C0C0\n"
                   "B2 None \n"
                   "18.71\n");
}

TEST(ExcelWorkbook, WorkbookWrittenByOpenpyxlReadsBack)
{
    if (!excelTestHasOpenpyxl())
        FAIL() << "python3-openpyxl is needed (scripts/install-deps.sh)";
    win::test::TempDir dir;
    const fs::path file = dir.path() / "fremd.xlsx";
    // The script prints nothing and its errors land in the same output, so an empty result means
    // that the workbook was saved.
    ASSERT_EQ(excelTestPython(dir.path(), "import openpyxl\n"
                                          "from openpyxl.styles import PatternFill\n"
                                          "wb = openpyxl.Workbook()\n"
                                          "ws = wb.active\n"
                                          "ws.title = 'Heizkoerper'\n"
                                          "ws['A1'] = 'INV'\n"
                                          "ws['A2'] = 4711\n"
                                          "ws['A3'] = 4711.6\n"
                                          "ws['B2'] = 'Wärme'\n"
                                          "ws['A2'].fill = PatternFill('solid', fgColor='C0C0C0')\n"
                                          "wb.create_sheet('Zweite')['C5'] = 'x'\n"
                                          "wb.save('" +
                                              file.string() + "')\n"),
              "");
    basekit::CMSExcel2k excel;
    excel.RunMSExcel();
    // Add takes the file only as a pattern for a new workbook, unlike Open, which the other tests
    // use to work on the file itself.
    auto workbook = excel.GetApplication().GetWorkbooks().Add(CString(file.string()));
    ASSERT_TRUE(workbook.ok()) << workbook.error().message;
    // A workbook added from a file is a new one: it has no name of its own yet.
    EXPECT_EQ(workbook->GetFullName(), "");
    basekit::Worksheets sheets = workbook->GetWorksheets();
    ASSERT_EQ(sheets.GetCount(), 2);
    basekit::CWorksheet sheet(sheets.GetItem(CString("Heizkoerper")));
    struct Expected {
        int column, row;
        const char* text;
    };
    // Positions are column, row. The whole number 4711 shows unchanged, 4711.6 shows rounded as
    // 4712, and C3, which the script never set, reads as empty text and not as an error.
    for (const Expected& e : {Expected{0, 0, "INV"}, Expected{0, 1, "4711"}, Expected{0, 2, "4712"},
                              Expected{1, 1, "Wärme"}, Expected{2, 2, ""}})
        EXPECT_EQ(sheet.GetValueAt(e.column, e.row), e.text) << e.column << "," << e.row;
    // The solid fill C0C0C0 written in A2 must map back to colour index 15, while A3 was left
    // unfilled and gives 0.
    EXPECT_EQ(sheet.GetColorIndexAt(0, 1), 15);
    EXPECT_EQ(sheet.GetColorIndexAt(0, 2), 0);
    // Column 2, row 4 is C5 on the second sheet. The cells before it were never written, so its
    // place must come from its name and not from counting.
    EXPECT_EQ(basekit::CWorksheet(sheets.GetItem(2)).GetValueAt(2, 4), "x");
}

TEST(ExcelWorkbook, BrokenFilesAreRefusedAndLeaveWhatWasRead)
{
    win::test::TempDir dir;
    const fs::path good = dir.path() / "gut.xlsx";
    ASSERT_TRUE(basekit::excel::writeXlsxFile(good.string(), excelTestBook()).ok());
    const std::string bytes = excelTestBytes(good);

    // A zip whose workbook part is cut off.
    std::string truncated = bytes.substr(0, bytes.size() / 2);
    // Bytes flipped all through the archive: a part fails to inflate or its check sum, or the
    // directory no longer reads.
    std::string garbled = bytes;
    // The first 200 bytes stay as they were, so the data still begins like an archive. XOR with a
    // value other than zero changes every byte it touches.
    for (std::size_t i = 200; i < garbled.size(); i += 97)
        garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    // The data is held as std::string because archive bytes may contain zeros, at which a plain C
    // string would end.
    const std::pair<const char*, std::string> cases[] = {
        {"leer", ""},
        {"kein zip", "Dies ist keine Arbeitsmappe."},
        {"abgeschnitten", truncated},
        {"verfälscht", garbled},
    };
    for (const auto& [name, data] : cases) {
        // Each case starts from a fresh, filled workbook, so that what one refused read might have
        // spoilt cannot affect the next case.
        XlsxBook book = excelTestBook();
        EXPECT_FALSE(basekit::excel::readXlsx(data, book).ok()) << name;
        ASSERT_EQ(book.sheets.size(), 1u) << name;
        EXPECT_EQ(book.sheets[0]->name, "Heizkoerper") << name;
    }
    // The undamaged bytes must still read. Without this check the refusals above would also pass
    // with a reader that refuses everything.
    XlsxBook book;
    ASSERT_TRUE(basekit::excel::readXlsx(bytes, book).ok());
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0]->cells.size(), 2u);
}

namespace {

// The parts of a workbook of one sheet per target, with a shared-string part when given.
std::map<std::string, std::string> excelTestParts(const std::vector<std::string>& targets,
                                                  const std::string& sheet,
                                                  const std::string& strings)
{
    // Stem of the relationship types: "worksheet" or "sharedStrings" is appended to it below.
    const std::string office = "http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/";
    std::map<std::string, std::string> parts;
    std::string book = "<workbook xmlns:r=\"" + office + "\"><sheets>";
    std::string rels = "<Relationships>";
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The id ties a sheet in the workbook part to the relationship that names its file. Ids
        // count from one and sheet names from zero, so the first target becomes sheet T0 with
        // rId1.
        const std::string id = "rId" + std::to_string(i + 1);
        book += "<sheet name=\"T" + std::to_string(i) + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + office + "worksheet\" Target=\"" +
                targets[i] + "\"/>";
        // Targets are relative to xl/, and all sheets get the same XML. Targets that differ only
        // in case stay two entries of this map, so the clash is left for the reader to find.
        parts["xl/" + targets[i]] = sheet;
    }
    // An empty text leaves out both the part and its relationship. The id rIdS cannot collide with
    // the numbered ids of the sheets.
    if (!strings.empty()) {
        rels += "<Relationship Id=\"rIdS\" Type=\"" + office +
                "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts["xl/sharedStrings.xml"] = strings;
    }
    parts["xl/workbook.xml"] = book + "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    return parts;
}

std::string excelTestDeepRuns(std::size_t depth, const std::string& text)
{
    std::string xml;
    // Each level takes 7 characters, 3 to open and 4 to close, and the t element around the text
    // takes 7 more. Depth 2 with "ab" gives 14 + 2 + 7 = 23, so the string never has to grow.
    xml.reserve(depth * 7 + text.size() + 7);
    for (std::size_t i = 0; i < depth; ++i)
        xml += "<r>";
    xml += "<t>" + text + "</t>";
    for (std::size_t i = 0; i < depth; ++i)
        xml += "</r>";
    return xml;
}

} // namespace

// A reader that called itself once per nested element would run out of stack at this depth. Both
// places where a text may stand are tried, the shared strings and a cell's inline text.
TEST(ExcelWorkbook, TextRunsNestedAMillionDeepAreReadWithoutRecursion)
{
    const std::size_t depth = 1000000;
    // A1 points to shared text 0, while B1 carries its own text in three pieces. They must be
    // joined in order with the blank after "Raum" kept, giving "Raum 1.01!".
    const std::string sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v>"
                              "</c><c r=\"B1\" t=\"inlineStr\"><is><t>Raum </t>" +
                              excelTestDeepRuns(depth, "1.01") +
                              "<r><t>!</t></r></is></c></row></sheetData></worksheet>";
    const std::string strings =
        "<sst><si>" + excelTestDeepRuns(depth, "INV") + "<rPh><t>x</t></rPh></si></sst>";
    XlsxBook book;
    const tvx::Status read = basekit::excel::readXlsxParts(
        excelTestParts({"worksheets/sheet1.xml"}, sheet, strings), book);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(book.sheets.size(), 1u);
    // The key {0, 0} is A1 and {0, 1} is B1. Indexing creates a cell that is absent, so a lost one
    // shows up as empty text. The extra parentheses keep the macro from splitting its arguments at
    // the comma inside the braces.
    EXPECT_EQ((book.sheets[0]->cells[{0, 0}].text), "INV") << "phonetic runs left out";
    EXPECT_EQ((book.sheets[0]->cells[{0, 1}].text), "Raum 1.01!");
}

TEST(ExcelWorkbook, PartsReadTwiceAndTooManyTextsAreRefusedNamingTheLimit)
{
    const std::string sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                              "</sheetData></worksheet>";
    std::string texts = "<sst>";
    // These items fill the limit exactly. The case below appends one more with a namespace prefix,
    // so it is refused only if prefixed items are counted too.
    for (int i = 0; i < 4000000; ++i)
        texts += "<si/>";
    // In the first case the third target differs from the first only in the case of its S. It must
    // count as the same part, and the message must name it as the later sheet spells it.
    const struct {
        const char* what;
        std::map<std::string, std::string> parts;
        const char* message;
    } cases[] = {
        {"two sheets of one part",
         excelTestParts({"worksheets/sheet1.xml", "worksheets/sheet2.xml", "worksheets/Sheet1.xml"},
                        sheet, ""),
         "Der Teil \"xl/worksheets/Sheet1.xml\" wird mehrfach verwendet."},
        {"one text more than cells may be",
         excelTestParts({"s.xml"}, sheet, texts + "<x:si/></sst>"),
         "Die Arbeitsmappe hat mehr als 4000000 Texte."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XlsxBook book = excelTestBook();
        const tvx::Status read = basekit::excel::readXlsxParts(c.parts, book);
        // The test has to stop here on an unexpected success, since the next line reads the error.
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().message, c.message);
        ASSERT_EQ(book.sheets.size(), 1u);
        EXPECT_EQ(book.sheets[0]->name, "Heizkoerper");
    }
}

TEST(ExcelWorkbook, FailedSaveKeepsTheFileThatWasThere)
{
    win::test::TempDir dir;
    const fs::path file = dir.path() / "db.xlsx";
    ASSERT_TRUE(basekit::excel::writeXlsxFile(file.string(), excelTestBook()).ok());
    // Taken before the workbook is opened, so that any change by opening, editing or saving would
    // show.
    const std::string before = excelTestBytes(file);
    basekit::CMSExcel2k excel;
    excel.RunMSExcel();
    auto workbook = excel.GetApplication().GetWorkbooks().Open(CString(file.string()));
    ASSERT_TRUE(workbook.ok());
    // Excel takes no text longer than 32767 characters into a cell: the save fails.
    basekit::CWorksheet(workbook->GetWorksheets().GetItem(1))
        .SetValueAt(0, 1, CString(std::string(40000, 'x')));
    // The target is the very file the workbook came from. A writer that emptied it before finding
    // the long text would destroy the only copy.
    EXPECT_FALSE(workbook->SaveAs(CString(file.string())).ok());
    EXPECT_EQ(excelTestBytes(file), before);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ExcelWorkbook, CellNamesRoundTrip)
{
    // The cases lie at the edges: Z is the last one-letter column and AA the first with two. XFD
    // is 24 * 676 + 6 * 26 + 4 = 16384 counted from one, hence index 16383, and 1048576 is the
    // last row.
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{0, 0}, "A1"}, {{25, 9}, "Z10"}, {{26, 0}, "AA1"}, {{16383, 1048575}, "XFD1048576"}};
    for (const auto& [at, name] : cases) {
        EXPECT_EQ(basekit::CWorksheet::IndexToString(at.first, at.second), name);
        // Starting from -1 keeps a result that was never written from passing as index 0.
        int column = -1, row = -1;
        ASSERT_TRUE(basekit::excel::xlsxParseCellName(name, column, row)) << name;
        EXPECT_EQ(column, at.first);
        EXPECT_EQ(row, at.second);
    }
    int column = 0, row = 0;
    // Besides missing letters or digits and a wrong order, these are row 0, as rows count from
    // one, and the first column and row beyond the last cell XFD1048576.
    for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "A-1", "1A"})
        EXPECT_FALSE(basekit::excel::xlsxParseCellName(bad, column, row)) << bad;
}
