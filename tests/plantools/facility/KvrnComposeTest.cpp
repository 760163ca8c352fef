// The batch composer: structure sheets read, bubble numbers sorted, parts lists counted, text
// blocks gathered, and whole runs on the shipped example.
#include "plantools/facility/KvrnCompose.h"
#include "plantools/facility/KvrnLists.h"
#include "tests/plantools/facility/FmFixture.h"

#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/Editor.h"

#include <set>

namespace {

namespace fs = std::filesystem;
namespace excel = basekit::excel;
namespace kvrn = plantools::facility::kvrn;
using host::db::ObjectId;
using host::db::ObjectPtr;

// Checks the batch composer from single list functions up to whole runs. The KvrnListsTest cases
// build small workbooks in memory with kvrnSheet and kvrnPut, hand them straight to the kvrn
// functions and compare plain string lists. The text block case goes further: a RunState gathers
// texts under an output folder's path, and writeOutputs then turns what was gathered into files.
// KvrnComposeTest works on a copied example through kvrnComposeRun and judges a run by its return
// value, the folders and files left behind, the drawing, and the RunState, which stays readable
// afterwards.
excel::XlsxSheet& kvrnSheet(excel::XlsxBook& book, const char* name)
{
    // Each sheet sits in its own heap object, so a reference returned earlier stays valid when a
    // later push_back makes the vector move its pointers. Tests rely on this when they hold two
    // sheets of one book.
    book.sheets.push_back(std::make_unique<excel::XlsxSheet>());
    book.sheets.back()->name = name;
    return *book.sheets.back();
}

// Returns void because ASSERT_TRUE needs that. A bad cell name ends only this helper: the sheet
// stays as it was and the calling test runs on, already marked as failed.
void kvrnPut(excel::XlsxSheet& sheet, const char* cell, const char* text)
{
    int column = 0;
    int row = 0;
    ASSERT_TRUE(excel::xlsxParseCellName(cell, column, row)) << cell;
    // The key is row first, the reverse of the order in which xlsxParseCellName hands back its
    // results. Only the text is set; the cell's kind keeps its default.
    sheet.cells[{row, column}].text = text;
}

// Stores a true numeric cell, as a spreadsheet does for typed digits, so that reading numbers back
// as text is covered as well. The kind must be set along with the value, since kvrnPut leaves it
// alone.
void kvrnPutNumber(excel::XlsxSheet& sheet, const char* cell, double value)
{
    int column = 0;
    int row = 0;
    ASSERT_TRUE(excel::xlsxParseCellName(cell, column, row)) << cell;
    sheet.cells[{row, column}].kind = excel::XlsxCell::Kind::Number;
    sheet.cells[{row, column}].number = value;
}

// Reduces the items to their numbers, keeping order and duplicates, so one comparison covers
// selection and sequence together.
std::vector<std::string> kvrnNrs(const std::vector<kvrn::StructureItem>& items)
{
    std::vector<std::string> nrs;
    for (const auto& item : items)
        nrs.push_back(item.nr);
    return nrs;
}

// An item counts when the number leading its column C is 1 and its column A equals the filter; an
// empty filter takes all composed items. Row 9 has no A cell, so reading stops there and "14" is
// not found even when asked for by name.
TEST(KvrnListsTest, FilterAndComposeColumnChooseTheItems)
{
    excel::XlsxBook book;
    excel::XlsxSheet& s = kvrnSheet(book, "Struktur");
    // Numeric here but text in A8: both must read as "10", without decimals, for the filter "10"
    // to give two items.
    kvrnPutNumber(s, "A4", 10);
    kvrnPutNumber(s, "C4", 1);
    kvrnPut(s, "A5", "11");
    kvrnPut(s, "C5", "1 ja"); // the leading digits count
    kvrnPut(s, "A6", "12");
    kvrnPut(s, "C6", "2");
    kvrnPut(s, "A7", "13"); // C empty: not composed
    kvrnPut(s, "A8", "10");
    // The blank before the digit must not keep the item from being composed.
    kvrnPut(s, "C8", " 1");
    kvrnPut(s, "A10", "14"); // after the first empty A: not an item
    kvrnPut(s, "C10", "1");
    const struct {
        const char* filter;
        std::vector<std::string> nrs;
    } cases[] = {
        {"", {"10", "11", "10"}},
        {"10", {"10", "10"}},
        {"11", {"11"}},
        {"12", {}},
        {"1", {}}, // exact, not a prefix
        {"14", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvrnNrs(kvrn::structureItems(s, c.filter)), c.nrs) << c.filter;
}

// Row 2 names the modules and row 3 the tags, both from column D on, and each row has its own end.
// F2 is empty, so the module list stops there and keeps that empty entry as its last. The tags run
// on to G because only H3 is empty; I3 is never reached.
TEST(KvrnListsTest, ModulesRunToTheFirstEmptyCellAndTagsToTheFirstEmptyTag)
{
    excel::XlsxBook book;
    excel::XlsxSheet& s = kvrnSheet(book, "Struktur");
    kvrnPut(s, "D2", "Kessel.dwg");
    kvrnPut(s, "E2", "Link:Anschlüsse");
    kvrnPut(s, "G2", "Spaeter.dwg");
    kvrnPut(s, "D3", "WE");
    kvrnPut(s, "E3", "AS");
    kvrnPut(s, "F3", "XX");
    kvrnPut(s, "G3", "YY");
    kvrnPut(s, "I3", "ZZ");
    EXPECT_EQ(kvrn::structureModules(s),
              (std::vector<std::string>{"Kessel.dwg", "Link:Anschlüsse", ""}));
    // Columns follow the tags, not the module list, so the one for G still carries the module name
    // that structureModules no longer returns.
    const auto columns = kvrn::structureColumns(s);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[3].tag, "YY");
    EXPECT_EQ(columns[3].module, "Spaeter.dwg");
}

// Column A holds the key, row 2 the module and row 3 the tag. A layer is given where the key's row
// crosses a column with the wanted tag, in column order. For V1, column C has the right tag but an
// empty cell and is skipped, while D4 is filled but stands under XX.
TEST(KvrnListsTest, LinkSheetGivesTheLayersOfTheKeyInTheColumnsOfTheTag)
{
    excel::XlsxBook book;
    excel::XlsxSheet& link = kvrnSheet(book, "Anschlüsse");
    kvrnPut(link, "B2", "Speicher.dwg");
    kvrnPut(link, "C2", "Pumpe.dwg");
    kvrnPut(link, "D2", "Andere.dwg");
    kvrnPut(link, "B3", "AS");
    kvrnPut(link, "C3", "AS");
    kvrnPut(link, "D3", "XX");
    kvrnPut(link, "A4", "V1");
    kvrnPut(link, "B4", "ANSCHLUSS_V1");
    kvrnPut(link, "D4", "NIE");
    kvrnPut(link, "A5", "V2");
    kvrnPut(link, "B5", "ANSCHLUSS_V2");
    kvrnPut(link, "C5", "PUMPE_V2");
    using Layers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(kvrn::linkLayers(link, "V1", "AS"), (Layers{{"Speicher.dwg", "ANSCHLUSS_V1"}}));
    EXPECT_EQ(kvrn::linkLayers(link, "V2", "AS"),
              (Layers{{"Speicher.dwg", "ANSCHLUSS_V2"}, {"Pumpe.dwg", "PUMPE_V2"}}));
    EXPECT_TRUE(kvrn::linkLayers(link, "V9", "AS").empty()); // a missing key gives nothing
}

// Sorting and range checks treat numbers differently. Sorting compares characters, so "A12" comes
// before "A7". The range check compares the digits by value: by characters "A100" would fall
// between "A1" and "A99", yet it is not covered.
TEST(KvrnListsTest, NumbersSortByCharactersAndSheetsCoverTheirRange)
{
    std::vector<std::string> numbers;
    for (const char* nr : {"A7", "A12", "B3", "A7"})
        kvrn::insertSorted(numbers, nr);
    // Equal numbers must both stay, because the parts list later gets its counts from such
    // repeats.
    EXPECT_EQ(numbers, (std::vector<std::string>{"A12", "A7", "A7", "B3"}));

    // Both ends belong to the range, and the letter has to match. A name without a dash or without
    // a lower end covers nothing. The twenty-digit bound is larger than a 64-bit integer can hold,
    // so the comparison must neither overflow nor throw.
    const struct {
        const char* sheet;
        const char* number;
        bool covered;
    } cases[] = {
        {"A1-A99", "A7", true},    {"A1-A99", "A99", true},
        {"A1-A99", "A100", false}, {"A10-A20", "A7", false},
        {"A1-A99", "B7", false},   {"B1-B9", "B9", true},
        {"A1", "A1", false},       {"A1-A99", "", false},
        {"-A9", "A1", false},      {"A1-A99999999999999999999", "A99999999999999999999", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvrn::sheetCovers(c.sheet, c.number), c.covered) << c.sheet << " " << c.number;
}

// A catalogue sheet is named after the range it covers, has its category in B1 and lists parts
// from row 3: number in B, name in C, remark in D. A7 stands before A12 here, so sheet order and
// sorted order differ.
excel::XlsxBook kvrnCatalogue()
{
    excel::XlsxBook book;
    excel::XlsxSheet& a = kvrnSheet(book, "A1-A99");
    kvrnPut(a, "B1", "Wärmeerzeuger");
    kvrnPut(a, "B3", "A7");
    kvrnPut(a, "C3", "Brenner");
    kvrnPut(a, "D3", "modulierend");
    kvrnPut(a, "B4", "A12");
    kvrnPut(a, "C4", "Kesselkörper");
    excel::XlsxSheet& b = kvrnSheet(book, "B1-B99");
    kvrnPut(b, "B1", "Speicher");
    kvrnPut(b, "B3", "B3");
    kvrnPut(b, "C3", "Fühler");
    return book;
}

// Flattens each row to count, number, name and remark; title rows show up as a first cell followed
// by three empty ones.
std::vector<std::vector<std::string>> kvrnRows(const std::vector<kvrn::PartsListRow>& rows)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& r : rows)
        out.push_back({r.count, r.number, r.name, r.remark});
    return out;
}

// Each block is a category title, the header and one row per part. In the second case A55 lies in
// the range of a sheet that has no row for it, and C1 in no sheet's range; both drop out. In the
// last case three blocks of three rows make the nine.
TEST(KvrnListsTest, PartsListCountsPartsInBlocksPerCategory)
{
    const excel::XlsxBook catalogue = kvrnCatalogue();
    using Rows = std::vector<std::vector<std::string>>;
    const std::vector<std::string> header{"Anzahl", "Bauteil-Nr", "Bauteil", "Bemerkung"};
    // A part met three times: one row with 3.
    EXPECT_EQ(kvrnRows(kvrn::partsListRows({"A7", "A7", "A7"}, catalogue)),
              (Rows{{"Wärmeerzeuger", "", "", ""}, header, {"3", "A7", "Brenner", "modulierend"}}));
    // Two categories: two blocks; a part of the first met again is counted in its row; numbers
    // without a catalogue entry are left out.
    EXPECT_EQ(kvrnRows(kvrn::partsListRows({"A12", "B3", "A12", "A55", "C1"}, catalogue)),
              (Rows{{"Wärmeerzeuger", "", "", ""},
                    header,
                    {"2", "A12", "Kesselkörper", ""},
                    {"Speicher", "", "", ""},
                    header,
                    {"1", "B3", "Fühler", ""}}));
    // A part of the first category first met after the second block started opens a new block.
    EXPECT_EQ(kvrnRows(kvrn::partsListRows({"A12", "B3", "A7"}, catalogue)).size(), 9u);
}

// Follows texts from the sheets into the RunState and on into files. A row is picked by its key in
// column B, its text comes from C, and part numbers from D on are looked up in a second workbook.
// Line feeds inside cells become CR LF on the way.
TEST(KvrnListsTest, TextBlocksAreGatheredPerFolderAndWrittenAsTheyCame)
{
    win::test::TempDir dir;
    kvrn::RunState state;
    state.structureFolder = dir.path().string();
    excel::XlsxSheet& heat = kvrnSheet(state.structure, "Textblöcke Wärmeerzeuger");
    kvrnPut(heat, "B2", "Wärme - erzeuger");
    kvrnPut(heat, "D1", "Teil");
    kvrnPut(heat, "A3", "1");
    kvrnPut(heat, "B3", "KESSEL");
    kvrnPut(heat, "C3", "Kessel\nmit Brenner");
    kvrnPut(heat, "D3", "A7");
    // A12 does have a text in the second workbook, so "Körper" would turn up in the description if
    // this column were read.
    kvrnPut(heat, "E3", "A12"); // no header: not looked up
    kvrnPut(heat, "A4", "2");
    kvrnPut(heat, "B4", "PUMPE");
    kvrnPut(heat, "C4", "Pumpe");
    // The same key on this sheet feeds mainComponents instead of headings, which is why
    // "Heizkreis" is absent from the heading text.
    excel::XlsxSheet& system = kvrnSheet(state.structure, "Textblöcke Systembeschreibung");
    kvrnPut(system, "B2", "System");
    kvrnPut(system, "A3", "1");
    kvrnPut(system, "B3", "KESSEL");
    kvrnPut(system, "C3", "Heizkreis");
    excel::XlsxBook texts;
    // This name is no number range, so the part texts have to come from the sheet after it.
    kvrnSheet(texts, "Inhalt");
    excel::XlsxSheet& a = kvrnSheet(texts, "A1-A99");
    kvrnPut(a, "B3", "A12");
    kvrnPut(a, "C3", "Körper");
    kvrnPut(a, "B4", "A7");
    kvrnPut(a, "C4", "Brenner");
    kvrnPut(a, "D4", "mit\nGebläse");
    // Has to be on disk under structureFolder before the first gatherTextBlocks call, which takes
    // the part texts from there.
    ASSERT_TRUE(excel::writeXlsxFile(state.structureFolder + "/Textblöcke A - Z.xlsx", texts));

    const std::string folder = (dir.path() / "7_Kessel").string();
    fs::create_directories(folder);
    // Calls for the same folder add up: the second text is joined to the first with CR LF. "FREMD"
    // matches no row and leaves everything unchanged, without a message.
    state.gatherTextBlocks("KESSEL", folder);
    state.gatherTextBlocks("PUMPE", folder);
    state.gatherTextBlocks("FREMD", folder);
    EXPECT_EQ(state.headings[folder], "Kessel\r\nmit Brenner\r\nPumpe");
    EXPECT_EQ(state.mainComponents[folder], "Heizkreis");
    // The title holds "-": the entry stays with its folder.
    ASSERT_EQ(state.descriptions.size(), 1u);
    EXPECT_EQ(state.descriptions.begin()->first,
              std::make_pair(folder, std::string("Wärme - erzeuger")));
    EXPECT_EQ(state.descriptions.begin()->second, "Brenner\r\nmit\r\nGebläse\r\n");

    // The result counts the files written, here one of each kind for the single folder.
    EXPECT_EQ(state.writeOutputs(), 3);
    EXPECT_EQ(fmFixtureRead(fs::path(folder) / "Überschrift.txt"),
              "Kessel\r\nmit Brenner\r\nPumpe");
    // The main components file starts with the heading text and then adds its own entries; the two
    // are joined only on writing, as the maps above still hold them apart.
    EXPECT_EQ(fmFixtureRead(fs::path(folder) / "Hauptkomponenten.txt"),
              "Kessel\r\nmit Brenner\r\nPumpe\r\nHeizkreis");
    // The system's 8-bit code page: "ä" is one byte.
    EXPECT_EQ(fmFixtureRead(fs::path(folder) / "Beschreibung.txt"),
              "W\xE4rme - erzeuger\r\n\r\nBrenner\r\nmit\r\nGebl\xE4se\r\n\r\n");
    EXPECT_TRUE(state.messages.empty());
}

// writeOutputs does not create missing folders. The failed file is left out of the count and named
// in one message, and the call still returns normally.
TEST(KvrnListsTest, ATextFileThatCannotBeWrittenIsReported)
{
    win::test::TempDir dir;
    kvrn::RunState state;
    const std::string folder = (dir.path() / "fehlt").string(); // never made
    state.headings[folder] = "Kessel";
    EXPECT_EQ(state.writeOutputs(), 0);
    ASSERT_EQ(state.messages.size(), 1u);
    EXPECT_NE(state.messages[0].find("Überschrift.txt"), std::string::npos);
}

// Two dots in a row are refused even inside a name, as in "x..y", while a single dot between
// letters passes. The colon matters because "C:x" names a drive on Windows.
TEST(KvrnListsTest, ItemNamesThatWouldLeaveTheOutputFolderAreRefused)
{
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "x..y"})
        EXPECT_FALSE(plantools::facility::kvrnSafeName(bad)) << bad;
    for (const char* good : {"10_Kessel", "10-WE", "A.B", "Wärme 20"})
        EXPECT_TRUE(plantools::facility::kvrnSafeName(good)) << good;
}

// Whole runs on the shipped example, in a folder of their own.
class KvrnComposeTest : public FmFolderTest {
protected:
    KvrnComposeTest()
    {
        m_input = m_dir.path() / "eingabe";
        m_output = m_dir.path() / "ausgabe";
        // Made beforehand because namesIn throws on a folder that does not exist, and some tests
        // look into it after a run that wrote nothing.
        fs::create_directories(m_output);
        // Without options fs::copy creates the target folder and copies the files directly in it,
        // but no subfolders. Tests may change the copies freely; the shipped example stays
        // untouched.
        fs::copy(fs::path(TVX_SOURCE_DIR) / "examples" / "kvrn", m_input);
    }
    bool run(const std::string& filter)
    {
        return plantools::facility::kvrnComposeRun(m_state, (m_input / "Struktur.xlsx").string(),
                                                   m_output.string(), filter);
    }
    // Looks at one level only and lists files and folders alike. The set makes the result
    // independent of the order in which the file system returns entries.
    static std::set<std::string> namesIn(const fs::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    fs::path m_input;
    fs::path m_output;
    // Lives as long as the test, so the numbers gathered in a run can be checked once it has
    // returned.
    kvrn::RunState m_state;
};

TEST_F(KvrnComposeTest, TheFilterComposesOnlyItsItem)
{
    ASSERT_TRUE(run("101"));
    EXPECT_EQ(namesIn(m_output), (std::set<std::string>{"101_Komfort"}));
    // One item was composed, so the first entry is its own. "A14" before "A7" shows the character
    // order again.
    EXPECT_EQ(m_state.numbers.begin()->second,
              (std::vector<std::string>{"A14", "A7", "B3", "B5", "B9"}));
}

TEST_F(KvrnComposeTest, EveryItemGetsItsDrawingListAndTexts)
{
    // Read before the run so that the bytes can be compared afterwards.
    const std::string kessel = fmFixtureRead(m_input / "Kessel.dxf");
    ASSERT_TRUE(run(""));
    EXPECT_EQ(namesIn(m_output),
              (std::set<std::string>{"100_Kompakt", "101_Komfort", "102_Solar"}));
    EXPECT_EQ(namesIn(m_output / "100_Kompakt"),
              (std::set<std::string>{"100-AS.dxf", "100-Stueckliste.xlsx", "Beschreibung.txt",
                                     "Hauptkomponenten.txt", "Überschrift.txt"}));
    // The item drawing holds the module blocks of its layers, nothing else.
    auto drawing = host::dxf::readDxfFile(m_output / "100_Kompakt" / "100-AS.dxf");
    ASSERT_TRUE(drawing.ok());
    std::multiset<std::string> blocks;
    {
        ObjectPtr<host::db::BlockTableRecord> space((*drawing)->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::BlockReference> ref(id); ref)
                blocks.insert(ref->blockName() + "@" + ref->layer());
    }
    EXPECT_EQ(blocks, (std::multiset<std::string>{"Kessel20@KESSEL_20", "Speicher200@SPEICHER_200",
                                                  "AnschlussV1@ANSCHLUSS_V1"}));
    excel::XlsxBook list;
    ASSERT_TRUE(
        excel::readXlsxFile((m_output / "100_Kompakt" / "100-Stueckliste.xlsx").string(), list));
    ASSERT_EQ(list.sheets.size(), 1u);
    const excel::XlsxSheet& sheet = *list.sheets[0];
    // cellText takes column before row, both from zero, unlike the cells map. Row 0 is the title,
    // row 1 the header, and parts start at row 2.
    EXPECT_EQ(kvrn::cellText(sheet, 0, 0), "Wärmeerzeuger");
    EXPECT_EQ(kvrn::cellText(sheet, 1, 2), "A12");
    EXPECT_EQ(kvrn::cellText(sheet, 0, 3), "3"); // A7 twice in the boiler, once in the store
    EXPECT_EQ(kvrn::cellText(sheet, 1, 3), "A7");
    EXPECT_EQ(kvrn::cellText(sheet, 0, 4), "Speicher");
    EXPECT_EQ(sheet.widths.at(2), 80.0);
    // The modules are only read.
    EXPECT_EQ(fmFixtureRead(m_input / "Kessel.dxf"), kessel);
    // The drawing keeps one block reference per item and the bubbles met.
    int items = 0;
    int bubbles = 0;
    ObjectPtr<host::db::BlockTableRecord> space(m_drawing.database.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            // Finding "*U" at position 0 means the name begins with it, as anonymous block names
            // do; that tells the item blocks from the bubbles.
            items += ref->blockName().rfind("*U", 0) == 0 ? 1 : 0;
            bubbles += ref->blockName() == "bubble_grau" ? 1 : 0;
        }
    EXPECT_EQ(items, 3);
    // One term for each of the items 100, 101 and 102.
    EXPECT_EQ(bubbles, 6 + 5 + 6);
}

TEST_F(KvrnComposeTest, BadCellsAreRefusedAndATagBeyondTheModulesEndsTheRun)
{
    excel::XlsxBook book;
    ASSERT_TRUE(excel::readXlsxFile((m_input / "Struktur.xlsx").string(), book));
    excel::XlsxSheet& s = *book.sheets[0];
    kvrnPut(s, "B4", "../../weg"); // item 100 would leave the output folder
    kvrnPut(s, "H3", "ZZ");        // G2 is the first empty module cell: H lies beyond it
    // Tags end at the first empty cell in row 3, so G needs one for H3 to be read at all.
    kvrnPut(s, "G3", "YY");
    ASSERT_TRUE(excel::writeXlsxFile((m_input / "Struktur.xlsx").string(), book));
    host::app::uiDriver().reset();
    EXPECT_FALSE(run(""));
    // Item 100 refused, item 101 begun: its folder exists but the run ended before any list.
    EXPECT_EQ(namesIn(m_output), (std::set<std::string>{"101_Komfort"}));
    EXPECT_TRUE(namesIn(m_output / "101_Komfort").empty());
    EXPECT_FALSE(fs::exists(m_dir.path() / "weg"));
}

TEST_F(KvrnComposeTest, AnUnreadableWorkbookEndsTheRunWithoutOutput)
{
    // An .xlsx file is a zip archive, so plain text in its place already fails on opening.
    fmFixtureWrite(m_input / "Struktur.xlsx", "no zip");
    EXPECT_FALSE(run(""));
    EXPECT_TRUE(namesIn(m_output).empty());
}

TEST_F(KvrnComposeTest, ModuleNamesLeadingOutOfTheWorkbooksFolderAreNotRead)
{
    // The same drawing outside the workbook's folder, named by an absolute path and by a path
    // that climbs out: neither is read, each is said.
    const fs::path outside = m_dir.path() / "aussen";
    fs::create_directories(outside);
    fs::copy_file(m_input / "Kessel.dxf", outside / "Kessel.dxf");
    excel::XlsxBook book;
    ASSERT_TRUE(excel::readXlsxFile((m_input / "Struktur.xlsx").string(), book));
    excel::XlsxSheet& s = *book.sheets[0];
    kvrnPut(s, "D2", (outside / "Kessel.dxf").string().c_str());
    // Seen from the workbook's folder this leads to the copied drawing, so the refusal comes from
    // where the file lies and not from its absence.
    kvrnPut(s, "E2", "../aussen/Kessel");
    ASSERT_TRUE(excel::writeXlsxFile((m_input / "Struktur.xlsx").string(), book));
    host::app::uiDriver().reset();
    std::string said;
    host::editor::CommandLine& line = host::editor::editor().commandLine();
    // The command line belongs to the shared editor and outlives this test, while the callback
    // holds a reference to the local string.
    line.setEcho([&said](std::string_view text) { said += std::string(text) + "\n"; });
    (void)run("");
    // Pushes out text still held back while the callback is in place; after the next line it would
    // no longer reach the string.
    line.flush();
    line.setEcho(nullptr);
    for (const std::string& name :
         {(outside / "Kessel.dxf").string(), std::string("../aussen/Kessel")})
        EXPECT_NE(said.find("Moduldatei \"" + name +
                            "\" liegt außerhalb des Ordners der Strukturdatei und wird nicht "
                            "gelesen."),
                  std::string::npos)
            << said;
}

} // namespace
