// The attribute database workbook: reading it into the database list, comparing it with the
// drawing's components by ID, and exporting components into it.
#include "plantools/facility/FmDatabase.h"
#include "plantools/facility/FmDbUtils.h"
#include "tests/plantools/facility/FmFixture.h"

#include "platform/basekit/excel/XlsxBook.h"

#include <algorithm>

namespace {

namespace fmdb = plantools::facility;
using basekit::excel::XlsxBook;
using basekit::excel::XlsxCell;
using basekit::excel::XlsxSheet;

// Runs the attribute database on real files in the test's own folder: a test writes group files
// and a workbook, reads, compares or exports, and checks the lists, the counts and the cells of
// the re-read workbook. Components given FM data in the drawing are remembered in m_components,
// and m_model takes the groups built from them. Group files have to be written before a workbook
// is read or the components are grouped, since the ID key and the fixed flags come from them.
// Comparing moves matched entries out of both lists into a list of pairs, so what a list still
// holds afterwards is the unmatched rest.
struct FmDbTestKey {
    const char* key;
    int id;
    int fixed;
};

// A cell of a sheet fixture: text, or a number when `text` is null.
struct FmDbTestCell {
    // Zero-based and column first, while XlsxSheet::cells is keyed row first. In the sheets here
    // row 0 holds the keys and the data starts in row 1, so {1, 2, "DN20"} is column 1 of the
    // second data row.
    int column, row;
    const char* text;
    double number = 0.0;
};

class FmDatabaseTest : public FmFolderTest {
protected:
    // Each key serves as the record's name too, so a test has to give only the key, the ID flag
    // and the fixed flag. The order of the keys becomes the order of the records in the group
    // file.
    void writeGroup(const char* name, std::initializer_list<FmDbTestKey> keys)
    {
        fmdb::CFMAttributList list;
        for (const FmDbTestKey& k : keys) {
            auto* r = new fmdb::CFMAttributDefinition;
            r->key = k.key;
            r->name = k.key;
            r->idFlag = k.id;
            r->fixed = k.fixed;
            list.AddTail(r);
        }
        // A failed ASSERT leaves only this helper, not the test that called it. The test runs on
        // without the group file and is likely to show follow-up failures.
        ASSERT_TRUE(fmdb::writeFmtFile(fmdb::fmGroupPath(name), list, 0));
    }
    // A radiator with FM data of the group: key=value pairs.
    host::db::ObjectId component(double x, const char* group,
                                 std::initializer_list<std::pair<const char*, const char*>> values)
    {
        // The text "Plan 22" goes into the block's own TYP attribute. It is separate from an FM
        // value with the key TYP, which comes only from the values passed in.
        const host::db::ObjectId id = insertRadiator({x, 0, 0}, "Plan 22");
        fmdb::CFMAttributList list;
        for (const auto& [key, value] : values) {
            auto* r = new fmdb::CFMAttributDefinition;
            r->key = key;
            r->name = key;
            r->content = value;
            list.AddTail(r);
        }
        // EXPECT instead of ASSERT, because ASSERT needs a function returning void and this one
        // returns the ID.
        EXPECT_TRUE(fmdb::CFmDbUtils::assignAttributesToEnt(list, id, group));
        // The order of the calls is kept, and the tests rely on it when they check groups and
        // entries by index.
        m_components.push_back(id);
        return id;
    }
    std::string path(const char* name) const { return (m_dir.path() / name).string(); }
    void writeBook(const char* name,
                   std::initializer_list<std::pair<const char*, std::vector<FmDbTestCell>>> sheets)
    {
        XlsxBook book;
        for (const auto& [sheetName, cells] : sheets) {
            auto sheet = std::make_unique<XlsxSheet>();
            sheet->name = sheetName;
            for (const FmDbTestCell& c : cells) {
                // The key is turned round to {row, column} here. operator[] creates the cell, and
                // a later fixture cell at the same place would overwrite it.
                XlsxCell& cell = sheet->cells[{c.row, c.column}];
                if (c.text) {
                    // The kind stays at its default for a text. Only a number sets it, which is
                    // how "4711" as text and 4711 as number become different cells.
                    cell.text = c.text;
                } else {
                    cell.kind = XlsxCell::Kind::Number;
                    cell.number = c.number;
                }
            }
            book.sheets.push_back(std::move(sheet));
        }
        ASSERT_TRUE(basekit::excel::writeXlsxFile(path(name), book).ok());
    }
    // The export is checked through a fresh read of the saved file, so a change made only in
    // memory would not pass.
    XlsxBook readBook(const char* name)
    {
        XlsxBook book;
        EXPECT_TRUE(basekit::excel::readXlsxFile(path(name), book).ok());
        return book;
    }
    // Returns "" for a cell that does not exist as well as for one with an empty text. A number
    // gets a leading # and loses its fraction, so the number 3 gives "#3" and cannot be taken for
    // the text "3". A sheet that is not found gives a text of its own, so expecting "" also proves
    // that the sheet is there.
    static std::string cellText(const XlsxBook& book, const char* sheet, int column, int row)
    {
        for (const auto& s : book.sheets) {
            if (s->name != sheet)
                continue;
            const auto it = s->cells.find({row, column});
            if (it == s->cells.end())
                return "";
            if (it->second.kind == XlsxCell::Kind::Number)
                return "#" + std::to_string(static_cast<long long>(it->second.number));
            return it->second.text;
        }
        return "(keine Tabelle)";
    }
    // Flattens the groups to "group:id" in list order, so one comparison checks the grouping, the
    // order and the number of entries.
    static std::vector<std::string> ids(const fmdb::CFmDbDatabaseLists& lists)
    {
        std::vector<std::string> out;
        for (const auto& group : lists)
            for (const auto& entry : group->entries)
                out.push_back(group->name.str() + ":" + entry->id.str());
        return out;
    }
    // As for the database lists, but a paired entry also shows the ID of its row:
    // "Ventile.fmt:V1=V1" when paired, "Ventile.fmt:V1" when its database pointer is null.
    static std::vector<std::string> ids(const fmdb::CFmDbModelLists& lists)
    {
        std::vector<std::string> out;
        for (const auto& group : lists)
            for (const auto& entry : group->entries)
                out.push_back(group->name.str() + ":" + entry->id.str() +
                              (entry->database ? "=" + entry->database->id.str() : ""));
        return out;
    }
    // Groups the collected components into m_model and returns plain pointers to the groups.
    // m_model keeps owning them, so the result may be used only while m_model is left unchanged.
    std::vector<const fmdb::CFmDbModelList*> modelGroups()
    {
        fmdb::CFmDbUtils::getFmModelEnts(m_model, m_components);
        std::vector<const fmdb::CFmDbModelList*> groups;
        for (const auto& g : m_model)
            groups.push_back(g.get());
        return groups;
    }

    // Filled by component() in the order of its calls.
    std::vector<host::db::ObjectId> m_components;
    fmdb::CFmDbModelLists m_model;
};

} // namespace

// IDs are compared as texts, so a number cell must first become a whole number: 4711 reads as
// "4711" and 4711.6 is rounded to "4712", not cut to "4711".
TEST_F(FmDatabaseTest, NumericIdCellsReadAsWholeNumbersAndMatchComponentsByText)
{
    writeGroup("Heizkoerper.fmt", {{"INV", 1, 0}, {"HERST", 0, 0}});
    writeBook("db.xlsx", {{"Heizkoerper",
                           {{0, 0, "INV"},
                            {1, 0, "HERST"},
                            {0, 1, nullptr, 4711},
                            {0, 2, nullptr, 4711.6},
                            {0, 3, "A-7"},
                            {1, 3, "Kermi"}}},
                          // No group file of that name: the sheet is no group.
                          {"Notizen", {{0, 0, "INV"}, {0, 1, "1"}}}});
    fmdb::CFmDbDatabaseLists database;
    ASSERT_TRUE(fmdb::readFmDatabase(database, CString(path("db.xlsx"))).ok());
    EXPECT_EQ(ids(database),
              (std::vector<std::string>{"Heizkoerper.fmt:4711", "Heizkoerper.fmt:4712",
                                        "Heizkoerper.fmt:A-7"}));
    // Entry 2 is the row "A-7". The reference points into the list, so it is used before the
    // comparison below takes entries out.
    const fmdb::CFmDbDatabaseEnt& last = *database[0]->entries[2];
    ASSERT_EQ(last.attributes.GetCount(), 2);
    EXPECT_EQ(last.attributes.GetHead()->idFlag, 1);
    EXPECT_EQ(last.attributes.GetTail()->content, "Kermi");
    EXPECT_EQ(last.attributes.GetTail()->own, 1);
    // The first data row has no cell under HERST. Its last record carries own 0, while the row
    // with "Kermi" carries 1.
    EXPECT_EQ(database[0]->entries[0]->attributes.GetTail()->own, 0);

    component(0, "Heizkoerper.fmt", {{"INV", "4711"}});
    component(1000, "Heizkoerper.fmt", {{"INV", "4712"}});
    // Differs from the sheet's "A-7" only in case, so it must stay unmatched on both sides.
    component(2000, "Heizkoerper.fmt", {{"INV", "a-7"}});
    fmdb::CFmDbUtils::getFmModelEnts(m_model, m_components);
    fmdb::CFmDbModelLists pairs;
    // The two matched rows move into pairs. One component is left in m_model and one row in
    // database.
    fmdb::CFmDbUtils::compareFmEnts(m_model, database, pairs);
    EXPECT_EQ(ids(pairs),
              (std::vector<std::string>{"Heizkoerper.fmt:4711=4711", "Heizkoerper.fmt:4712=4712"}));
    // Texts compare with case.
    EXPECT_EQ(ids(m_model), (std::vector<std::string>{"Heizkoerper.fmt:a-7"}));
    EXPECT_EQ(ids(database), (std::vector<std::string>{"Heizkoerper.fmt:A-7"}));
}

// Only TYP is fixed here. V1 has DN15 on both sides; V2 has DN25 in the drawing and DN20 in the
// sheet, which makes one change for TYP. ORT differs for V2 as well, Dach against Keller, but it
// is not fixed and so is not counted.
TEST_F(FmDatabaseTest, ComparisonCountsChangedFixedFieldsAndGroupsComponentsWithoutGroup)
{
    writeGroup("Ventile.fmt", {{"NR", 1, 0}, {"TYP", 0, 1}, {"ORT", 0, 0}});
    writeBook("db.xlsx", {{"Ventile",
                           {{0, 0, "NR"},
                            {1, 0, "TYP"},
                            {2, 0, "ORT"},
                            {0, 1, "V1"},
                            {1, 1, "DN15"},
                            {0, 2, "V2"},
                            {1, 2, "DN20"},
                            {2, 2, "Keller"}}}});
    fmdb::CFmDbDatabaseLists database;
    ASSERT_TRUE(fmdb::readFmDatabase(database, CString(path("db.xlsx"))).ok());
    const host::db::ObjectId v1 = component(0, "Ventile.fmt", {{"NR", "V1"}, {"TYP", "DN15"}});
    const host::db::ObjectId v2 =
        component(1000, "Ventile.fmt", {{"NR", "V2"}, {"TYP", "DN25"}, {"ORT", "Dach"}});
    // An empty group name puts the component into the group "ohne Bauteilgruppe", listed second
    // because its component came second.
    component(2000, "", {{"X", "1"}});
    // No group file is written for this name. The group is listed all the same, with hasFile and
    // hasId both 0.
    component(3000, "Fehlt.fmt", {{"NR", "F1"}});
    fmdb::CFmDbUtils::getFmModelEnts(m_model, m_components);
    ASSERT_EQ(m_model.size(), 3u);
    EXPECT_EQ(m_model[1]->name, "ohne Bauteilgruppe");
    EXPECT_EQ(m_model[2]->hasFile, 0);
    EXPECT_EQ(m_model[2]->hasId, 0);
    fmdb::CFmDbModelLists pairs;
    fmdb::CFmDbUtils::compareFmEnts(m_model, database, pairs);
    // Only Ventile has rows in the workbook, so the other two groups produce no pairs.
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0]->changedFixed, (std::vector<std::pair<CString, int>>{{CString("TYP"), 1}}));
    // Every row matched: the group left the database list, the pairs own its rows.
    EXPECT_TRUE(database.empty());
    EXPECT_EQ(pairs[0]->matched.size(), 2u);

    // Database values onto the components: the fixed type stays, the place is written.
    for (const auto& entry : pairs[0]->entries)
        ASSERT_TRUE(fmdb::CFmDbUtils::assignDatabaseValuesToEnt(entry->database->attributes,
                                                                entry->objectId, "Ventile.fmt"));
    // The sheet says DN20, but TYP is fixed, so the component keeps DN25. ORT is not fixed and
    // goes from Dach to Keller.
    EXPECT_EQ(fmdb::CFmDbUtils::readFmValueFromEntity(v2, "TYP"), "DN25");
    EXPECT_EQ(fmdb::CFmDbUtils::readFmValueFromEntity(v2, "ORT"), "Keller");
    // A value the component lacked is added.
    EXPECT_EQ(fmdb::CFmDbUtils::readFmValueFromEntity(v1, "ORT"), "");
    EXPECT_EQ(fmdb::CFmDbUtils::readFmSchemaFromEntity(v1), "Ventile.fmt");
}

// The first empty ID cell ends the data. Row 2 has a room but no ID, so reading stops there and
// row 3 with ID "3" is not seen.
TEST_F(FmDatabaseTest, RowAfterAnEmptyIdCellIsNotReadAndTheExportWritesTheNextNewRowThere)
{
    writeGroup("Heizkoerper.fmt", {{"INV", 1, 0}, {"RAUM", 0, 0}});
    writeBook("db.xlsx", {{"Heizkoerper",
                           {{0, 0, "INV"},
                            {1, 0, "RAUM"},
                            {0, 1, "1"},
                            {1, 1, "alt"},
                            {1, 2, "ohne ID"},
                            {0, 3, "3"}}}});
    fmdb::CFmDbDatabaseLists database;
    ASSERT_TRUE(fmdb::readFmDatabase(database, CString(path("db.xlsx"))).ok());
    EXPECT_EQ(ids(database), (std::vector<std::string>{"Heizkoerper.fmt:1"}));

    component(0, "Heizkoerper.fmt", {{"INV", "1"}, {"RAUM", "neu"}});
    // ID 3 stands in row 3, behind the gap, so the export does not find it and treats the
    // component as new.
    component(1000, "Heizkoerper.fmt", {{"INV", "3"}, {"RAUM", "R3"}});
    auto counts = fmdb::exportFmComponents(CString(path("db.xlsx")), modelGroups());
    ASSERT_TRUE(counts.ok()) << counts.error().message;
    EXPECT_EQ(counts->updated, 1);
    EXPECT_EQ(counts->added, 1);
    const XlsxBook book = readBook("db.xlsx");
    const std::vector<std::string> cells = {
        cellText(book, "Heizkoerper", 0, 1), cellText(book, "Heizkoerper", 1, 1),
        cellText(book, "Heizkoerper", 0, 2), cellText(book, "Heizkoerper", 1, 2),
        cellText(book, "Heizkoerper", 0, 3)};
    // Component 1 updates its row from "alt" to "neu". Component 3 is written into row 2 and
    // replaces the text "ohne ID" there. Row 3 stays as it was, so the ID 3 now stands in the
    // sheet twice.
    EXPECT_EQ(cells, (std::vector<std::string>{"1", "neu", "3", "R3", "3"}));
}

// The new workbook has only the pattern sheet "Vorlage". The export puts the group's copy in front
// of it, so the pattern remains the last sheet and can be copied for the next group.
TEST_F(FmDatabaseTest, NewComponentsOfAGroupWithoutSheetGetACopyOfTheLastSheet)
{
    writeGroup("Heizkoerper.fmt", {{"INV", 1, 0}, {"TYP", 0, 1}, {"RAUM", 0, 0}});
    ASSERT_TRUE(fmdb::createFmDatabase(CString(path("neu.xlsx"))).ok());
    component(0, "Heizkoerper.fmt", {{"INV", "H1"}, {"TYP", "<Blockname>"}, {"RAUM", "1.04"}});
    // Has no RAUM value, so its cell in that column must come out empty.
    component(1000, "Heizkoerper.fmt", {{"INV", "H2"}, {"TYP", "22"}});
    auto counts = fmdb::exportFmComponents(CString(path("neu.xlsx")), modelGroups());
    ASSERT_TRUE(counts.ok()) << counts.error().message;
    EXPECT_EQ(counts->added, 2);
    const XlsxBook book = readBook("neu.xlsx");
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0]->name, "Heizkoerper");
    EXPECT_EQ(book.sheets[1]->name, "Vorlage");
    std::vector<std::string> rows;
    // Reads one row and one column more than the export should fill, so a stray cell would show
    // up. Each line has four separators: H2 without a room gives "H2|22|||".
    for (int r = 0; r < 4; ++r) {
        std::string line;
        for (int c = 0; c < 4; ++c)
            line += cellText(book, "Heizkoerper", c, r) + "|";
        rows.push_back(line);
    }
    // The reference is written as the radiator's block name.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"INV|TYP|RAUM||", "H1|HK_22|1.04||", "H2|22|||", "||||"}));
    // The fixed column's data cells are grey, the others have no fill; the copy kept the
    // pattern's column widths.
    const XlsxSheet& sheet = *book.sheets[0];
    // The keys are {row, column}, so these are the two data cells under TYP. at() throws for a
    // missing cell, which means the cells have to exist as well as be grey.
    EXPECT_EQ(sheet.cells.at({1, 1}).fill, 0xC0C0C0u);
    EXPECT_EQ(sheet.cells.at({2, 1}).fill, 0xC0C0C0u);
    EXPECT_EQ(sheet.cells.at({1, 0}).fill, basekit::excel::kNoFill);
    EXPECT_EQ(sheet.cells.at({1, 2}).fill, basekit::excel::kNoFill);
    EXPECT_EQ(sheet.widths.count(0), 1u);
}

// Reading the workbook also changes the group: WARTUNG stands only in the sheet's header, and
// afterwards the scheme knows it. NR must remain the ID key.
TEST_F(FmDatabaseTest, HeaderKeysTheSchemeLacksAreAddedToIt)
{
    writeGroup("Ventile.fmt", {{"NR", 1, 0}});
    writeBook("db.xlsx", {{"Ventile", {{0, 0, "NR"}, {1, 0, "WARTUNG"}, {0, 1, "V1"}}}});
    fmdb::CFmDbDatabaseLists database;
    ASSERT_TRUE(fmdb::readFmDatabase(database, CString(path("db.xlsx"))).ok());
    EXPECT_EQ(fmdb::CFmDbUtils::FMAttribKeyIsFromSchema("WARTUNG", "Ventile.fmt"), 1);
    EXPECT_EQ(fmdb::CFmDbUtils::FMGetIdKeyFromSchema("Ventile.fmt"), "NR");
}

TEST_F(FmDatabaseTest, GroupWithoutIdKeyIsNotExportedAndReadingOffersToEditIt)
{
    writeGroup("Ventile.fmt", {{"NR", 0, 0}});
    writeBook("db.xlsx", {{"Ventile", {{0, 0, "NR"}, {0, 1, "V1"}}}});
    // Queued before the read, because the question comes up while readFmDatabase runs. The answer
    // No declines the editing, so the group goes on without an ID key.
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdNo);
    fmdb::CFmDbDatabaseLists database;
    ASSERT_TRUE(fmdb::readFmDatabase(database, CString(path("db.xlsx"))).ok());
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Schema \"Ventile.fmt\" hat noch keine ID. Möchten sie das Schema bearbeiten?");
    // The group is still listed, but the row V1 is not taken over, since without an ID key there
    // is no column to identify it by.
    ASSERT_EQ(database.size(), 1u);
    EXPECT_TRUE(database[0]->entries.empty());

    component(0, "Ventile.fmt", {{"NR", "V2"}});
    const std::vector<const fmdb::CFmDbModelList*> groups = modelGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->hasId, 0);
    auto counts = fmdb::exportFmComponents(CString(path("db.xlsx")), groups);
    // Nothing to export is not an error: the call succeeds, written stays false, and V2 does not
    // appear in the row below V1.
    ASSERT_TRUE(counts.ok());
    EXPECT_FALSE(counts->written);
    EXPECT_EQ(cellText(readBook("db.xlsx"), "Ventile", 0, 2), "");
}

// Three cases in one export: P1 belongs to a sheet without a PNR column, the first valve has an
// empty ID, and V9 can be written. The first two must not stop the third.
TEST_F(FmDatabaseTest, ExportRefusesASheetWithoutIdColumnAndSkipsComponentsWithoutId)
{
    writeGroup("Ventile.fmt", {{"NR", 1, 0}, {"ORT", 0, 0}});
    writeGroup("Pumpen.fmt", {{"PNR", 1, 0}});
    // The pump sheet has rows but no column for its ID key.
    writeBook("db.xlsx",
              {{"Pumpen", {{0, 0, "ORT"}, {0, 1, "Keller"}, {0, 2, "Dach"}}}, {"Vorlage", {}}});
    component(0, "Pumpen.fmt", {{"PNR", "P1"}});
    component(1000, "Ventile.fmt", {{"NR", ""}, {"ORT", "Flur"}});
    component(2000, "Ventile.fmt", {{"NR", "V9"}, {"ORT", "Bad"}});
    auto counts = fmdb::exportFmComponents(CString(path("db.xlsx")), modelGroups());
    ASSERT_TRUE(counts.ok()) << counts.error().message;
    // The refused group is reported as "Pumpen", without the .fmt ending. Its sheet keeps its two
    // rows, and P1 counts neither as added nor as skipped.
    EXPECT_EQ(counts->refusedGroups, std::vector<CString>{CString("Pumpen")});
    EXPECT_EQ(counts->skippedWithoutId, 1);
    EXPECT_EQ(counts->added, 1);
    const XlsxBook book = readBook("db.xlsx");
    EXPECT_EQ(cellText(book, "Pumpen", 0, 1), "Keller");
    EXPECT_EQ(cellText(book, "Pumpen", 0, 2), "Dach");
    // The component without ID did not cut the ID column short.
    EXPECT_EQ(cellText(book, "Ventile", 0, 1), "V9");
    EXPECT_EQ(cellText(book, "Ventile", 1, 1), "Bad");
    EXPECT_EQ(cellText(book, "Ventile", 1, 2), "");
}

TEST_F(FmDatabaseTest, FailedSaveOfTheExportKeepsTheDatabase)
{
    writeGroup("Ventile.fmt", {{"NR", 1, 0}, {"NOTIZ", 0, 0}});
    writeBook("db.xlsx", {{"Ventile", {{0, 0, "NR"}, {0, 1, "V1"}}}});
    // The raw bytes are kept, not the cells, so that even a rewrite with the same content but
    // other bytes would be noticed.
    const std::string before = fmFixtureRead(path("db.xlsx"));
    // Excel allows at most 32767 characters in a cell, so a text of 40000 makes the save fail
    // after the export has taken up the component.
    const std::string tooLong(40000, 'x');
    component(0, "Ventile.fmt", {{"NR", "V2"}, {"NOTIZ", tooLong.c_str()}});
    auto counts = fmdb::exportFmComponents(CString(path("db.xlsx")), modelGroups());
    EXPECT_FALSE(counts.ok());
    EXPECT_EQ(fmFixtureRead(path("db.xlsx")), before);
}

TEST_F(FmDatabaseTest, UnreadableWorkbookIsRefusedAndLeavesTheList)
{
    writeGroup("Ventile.fmt", {{"NR", 1, 0}});
    writeBook("db.xlsx", {{"Ventile", {{0, 0, "NR"}, {0, 1, "V1"}}}});
    fmdb::CFmDbDatabaseLists database;
    // The list is filled first, so that each failed read below has something it could destroy.
    ASSERT_TRUE(fmdb::readFmDatabase(database, CString(path("db.xlsx"))).ok());
    // Starts like a zip archive, which an xlsx file is, but has no archive behind the signature.
    // text.xlsx is no archive at all, and fehlt.xlsx is not written, so opening it fails.
    fmFixtureWrite(m_dir.path() / "kaputt.xlsx", "PK\x03\x04 nichts weiter");
    fmFixtureWrite(m_dir.path() / "text.xlsx", "INV;RAUM\n1;2\n");
    for (const char* name : {"kaputt.xlsx", "text.xlsx", "fehlt.xlsx"}) {
        EXPECT_FALSE(fmdb::readFmDatabase(database, CString(path(name))).ok()) << name;
        EXPECT_EQ(ids(database), std::vector<std::string>{"Ventile.fmt:V1"}) << name;
    }
}
