// Tests of the text translation: the dictionary workbook, keys of texts and multiline texts,
// copies above and below, blocks translated once per pass, styles from a template drawing and
// the batch over a folder tree.
#include "plantools/drafting/commands/TextTranslation.h"
#include "tests/platform/win/TempDir.h"

#include "platform/basekit/excel/XlsxBook.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using plantools::drafting::CTextTranslator;

namespace {

namespace fs = std::filesystem;

// A workbook whose first sheet holds the cells given by "A1" names; a number is marked "#".
void writeWordbook(const fs::path& path, const std::map<std::string, std::string>& cells)
{
    // The book gets a single sheet, so the cells are sure to be on the first one.
    basekit::excel::XlsxBook book;
    book.sheets.push_back(std::make_unique<basekit::excel::XlsxSheet>());
    book.sheets[0]->name = "Wörterbuch";
    for (const auto& [name, value] : cells) {
        int column = 0, row = 0;
        // An ASSERT returns from this helper only, so the calling test carries on after a bad cell
        // name. It also requires the function to return void.
        ASSERT_TRUE(basekit::excel::xlsxParseCellName(name, column, row)) << name;
        basekit::excel::XlsxCell cell;
        // "#42" becomes a numeric cell holding 42. The reader treats numbers differently from
        // text, so the tests need both kinds.
        if (!value.empty() && value[0] == '#') {
            cell.kind = basekit::excel::XlsxCell::Kind::Number;
            cell.number = std::stod(value.substr(1));
        } else {
            cell.text = value;
        }
        // The sheet's key is row first, the reverse of the order in which the name was parsed.
        book.sheets[0]->cells[{row, column}] = cell;
    }
    ASSERT_TRUE(basekit::excel::writeXlsxFile(path.string(), book).ok());
}

// The space may be the model space or any block definition; its id is enough to reach the drawing,
// so the database argument has no effect.
ObjectId addText(host::db::Database& db, ObjectId space, const std::string& text,
                 const Point3d& at = Point3d(0, 0, 0), double height = 2.5)
{
    ObjectPtr<host::db::BlockTableRecord> block(space, OpenMode::ForWrite);
    auto made = std::make_unique<host::db::Text>(at, text, height);
    (void)db;
    return *block->appendEntity(std::move(made));
}

ObjectId addMText(ObjectId space, const std::string& contents)
{
    ObjectPtr<host::db::BlockTableRecord> block(space, OpenMode::ForWrite);
    auto made = std::make_unique<host::db::MText>();
    made->setContents(contents);
    made->setTextHeight(2.5);
    return *block->appendEntity(std::move(made));
}

// Every text string of the block, in order.
std::vector<std::string> textsOf(ObjectId block)
{
    std::vector<std::string> out;
    ObjectPtr<host::db::BlockTableRecord> record(block);
    for (ObjectId id : record->entityIds()) {
        ObjectPtr<host::db::Entity> e(id);
        if (const auto* t = dynamic_cast<const host::db::Text*>(e.get()))
            out.push_back(t->textString());
        else if (const auto* m = dynamic_cast<const host::db::MText*>(e.get()))
            out.push_back(m->contents());
    }
    return out;
}

// The translator works on a database in memory with a ready dictionary, so these tests need no
// workbook. What it prints is collected in m_printed, and translateModelSpace() runs one complete
// pass.
class TextTranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_translator.print = [this](const std::string& s) { m_printed += s; };
        // A line break inside a key separates the lines of a multiline text. The entry "gleich"
        // translates to itself, so a copy of it is again a key, which would reveal a pass that
        // translates its own copies.
        m_translator.dictionary = {{"Rohr", "pipe"},
                                   {"Heizung\nWarmwasser", "heating\nhot water"},
                                   {"Ventil", "valve"},
                                   {"gleich", "gleich"}};
    }

    bool translateModelSpace()
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_db.modelSpaceId());
        const std::vector<ObjectId> ids = space->entityIds();
        // The ids are copied out and the space is closed first, since in the copy modes the
        // translator appends new texts to it.
        space.close();
        bool changed = false;
        // Definitions noted here count as done and are skipped, so the set has to be emptied for
        // each new pass.
        m_translator.translatedDefinitions.clear();
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(m_translator.translateEntities(ids, changed));
        return changed;
    }

    host::db::Database m_db;
    CTextTranslator m_translator;
    std::string m_printed;
};

// Takes the column first and then the row, both counted from 1. Column 27 is the first with two
// letters, AA, and 52 = 1 * 26 + 26 gives AZ.
TEST(ExcelCellNameTest, OneLetterUpToZThenTwo)
{
    using plantools::drafting::excelCellName;
    EXPECT_EQ(excelCellName(1, 1), "A1");
    EXPECT_EQ(excelCellName(26, 3), "Z3");
    EXPECT_EQ(excelCellName(27, 7), "AA7");
    EXPECT_EQ(excelCellName(52, 2), "AZ2");
    EXPECT_EQ(excelCellName(3, 120), "C120");
}

// Sources come from column A and translations from C, while B is ignored. Row 2 is skipped for its
// numeric translation and row 3 for its numeric source. Row 4 has its written "\n" turned into a
// line break. Row 5 repeats "Rohr", and its "tube" replaces the earlier "pipe". Row 6 has no
// source and ends the reading, so row 7 is not reached.
TEST(ReadDictionaryTest, SkipsNonTextRowsAndEndsAtTheFirstEmptySource)
{
    win::test::TempDir dir;
    const fs::path file = dir.path() / "wb.xlsx";
    writeWordbook(file, {{"A1", "Rohr"},
                         {"B1", "ignoriert"},
                         {"C1", "pipe"},
                         {"A2", "Zahl"},
                         {"C2", "#42"},
                         {"A3", "#7"},
                         {"C3", "sieben"},
                         {"A4", "Heizung\\nWarmwasser"},
                         {"C4", "heating\\nhot water"},
                         {"A5", "Rohr"},
                         {"C5", "tube"},
                         {"A7", "nach der Lücke"},
                         {"C7", "after the gap"}});
    // The old entry must be gone afterwards, because reading replaces the dictionary and does not
    // add to it.
    plantools::drafting::TranslationDictionary dictionary{{"alt", "old"}};
    ASSERT_TRUE(plantools::drafting::readDictionaryExcel(CString(file.string()), dictionary));
    const plantools::drafting::TranslationDictionary expected{
        {"Rohr", "tube"}, {"Heizung\nWarmwasser", "heating\nhot water"}};
    EXPECT_EQ(dictionary, expected);
}

TEST(ReadDictionaryTest, BrokenOrMissingWorkbookFailsAndLeavesItEmpty)
{
    win::test::TempDir dir;
    const fs::path broken = dir.path() / "broken.xlsx";
    // The file begins with the signature of a ZIP archive, the container of an xlsx file, but
    // nothing usable follows. The temporary stream is closed at the end of the statement, so the
    // content is on disk before the read.
    std::ofstream(broken) << "PK\x03\x04 no workbook";
    plantools::drafting::TranslationDictionary dictionary{{"alt", "old"}};
    EXPECT_FALSE(plantools::drafting::readDictionaryExcel(CString(broken.string()), dictionary));
    // A failed read does not keep the previous entries: the caller is left with an empty
    // dictionary, not with an outdated one.
    EXPECT_TRUE(dictionary.empty());
    EXPECT_FALSE(plantools::drafting::readDictionaryExcel(
        CString((dir.path() / "fehlt.xlsx").string()), dictionary));

    CTextTranslator translator;
    EXPECT_FALSE(translator.loadDictionary(CString(broken.string())));
    EXPECT_TRUE(translator.dictionary.empty());
    // No file time is kept after a failure, so nothing marks the broken workbook as loaded.
    EXPECT_FALSE(translator.dictionaryTime.has_value());
}

// The dictionary is tied to the time of its file. A second load of the same unchanged file
// succeeds without reading and reports that through the optional flag.
TEST(ReadDictionaryTest, LoadedDictionaryIsReusedUntilTheFileChanges)
{
    win::test::TempDir dir;
    const fs::path file = dir.path() / "wb.xlsx";
    writeWordbook(file, {{"A1", "Rohr"}, {"C1", "pipe"}});
    CTextTranslator translator;
    bool reread = false;
    ASSERT_TRUE(translator.loadDictionary(CString(file.string()), &reread));
    EXPECT_TRUE(reread);
    ASSERT_TRUE(translator.loadDictionary(CString(file.string()), &reread));
    EXPECT_FALSE(reread);
    writeWordbook(file, {{"A1", "Rohr"}, {"C1", "tube"}});
    // Both writes may fall within the resolution of the file time, so the time is moved on by five
    // seconds to make the change certain to be seen.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    ASSERT_TRUE(translator.loadDictionary(CString(file.string()), &reread));
    EXPECT_TRUE(reread);
    EXPECT_EQ(translator.dictionary.at("Rohr"), "tube");
}

// A key has to match the complete text including upper and lower case, so neither "rohr" nor a
// text that merely starts with "Rohr" is translated.
TEST_F(TextTranslationTest, KeysAreWholeTextsComparedExactly)
{
    const ObjectId space = m_db.modelSpaceId();
    addText(m_db, space, "Rohr");
    addText(m_db, space, "rohr");
    addText(m_db, space, "Rohr DN 20");
    addMText(space, "Rohr DN 20");
    // One changed text out of four is enough for the pass to report a change.
    EXPECT_TRUE(translateModelSpace());
    EXPECT_EQ(textsOf(space),
              (std::vector<std::string>{"pipe", "rohr", "Rohr DN 20", "Rohr DN 20"}));
}

TEST_F(TextTranslationTest, MultilineKeyIsItsFragmentsJoinedByLineBreaks)
{
    const ObjectId space = m_db.modelSpaceId();
    addMText(space, "Heizung\\PWarmwasser");
    // Two runs with their own fonts are two fragments, so they give the same key as two lines even
    // without a line break between them. The translation replaces the whole contents, so the font
    // codes are lost.
    addMText(space, "{\\fArial|b1;Heizung}{\\fTimes|i1;Warmwasser}");
    // A blank is no line break, so this stays a single fragment and matches no key.
    addMText(space, "Heizung Warmwasser");
    EXPECT_TRUE(translateModelSpace());
    EXPECT_EQ(textsOf(space),
              (std::vector<std::string>{"heating\\Phot water", "heating\\Phot water",
                                        "Heizung Warmwasser"}));
}

TEST_F(TextTranslationTest, CopiesSitOneAndAFifthHeightsAboveOrBelow)
{
    for (const int placement : {plantools::drafting::kCopyAbove, plantools::drafting::kCopyBelow}) {
        // A fresh drawing for each placement, so the second round does not meet the copy made in
        // the first.
        host::db::Database db;
        ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
        const ObjectId source =
            *space->appendEntity(std::make_unique<host::db::Text>(Point3d(10, 20, 0), "Rohr", 2.5));
        // Closed before the translator runs, as it has to open the same space to append the copy.
        space.close();
        m_translator.placement = placement;
        bool changed = false;
        ASSERT_TRUE(m_translator.translateEntities({source}, changed));
        EXPECT_TRUE(changed);
        ObjectPtr<host::db::BlockTableRecord> after(db.modelSpaceId());
        const std::vector<ObjectId> ids = after->entityIds();
        ASSERT_EQ(ids.size(), 2u);
        // The source keeps its place and its wording, and the copy is appended behind it.
        ObjectPtr<host::db::Text> original(ids[0]);
        ObjectPtr<host::db::Text> copy(ids[1]);
        EXPECT_EQ(original->textString(), "Rohr");
        EXPECT_EQ(copy->textString(), "pipe");
        // The offset is 1.2 * 2.5 = 3, so the copy stands at 20 + 3 = 23 or at 20 - 3 = 17.
        const double expectedY = placement == plantools::drafting::kCopyAbove ? 23.0 : 17.0;
        EXPECT_NEAR(copy->position().x, 10.0, 1e-9);
        EXPECT_NEAR(copy->position().y, expectedY, 1e-9) << placement;
    }
}

TEST_F(TextTranslationTest, ACopyAboveATwoLineTextClearsItsLines)
{
    host::db::Database db;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    auto made = std::make_unique<host::db::MText>();
    made->setContents("Heizung\\PWarmwasser");
    made->setTextHeight(4.0);
    made->setLocation(Point3d(10, 20, 0));
    const ObjectId source = *space->appendEntity(std::move(made));
    space.close();
    m_translator.placement = plantools::drafting::kCopyAbove;
    bool changed = false;
    ASSERT_TRUE(m_translator.translateEntities({source}, changed));
    ObjectPtr<host::db::BlockTableRecord> after(db.modelSpaceId());
    ASSERT_EQ(after->entityIds().size(), 2u);
    ObjectPtr<host::db::MText> copy(after->entityIds()[1]);
    ASSERT_TRUE(copy);
    // The text stands 4 + 4 * 5 / 3 = 10.67 high; the copy one and a fifth of that above.
    EXPECT_NEAR(copy->location().y, 20 + 1.2 * (4.0 + 4.0 * 5.0 / 3.0), 1e-9);
    // The copy's top is at 20 + 12.8 = 32.8 and its bottom 10.67 lower, at about 22.13. Measured
    // by one letter height the offset would be 4.8, and the copy would reach down into the
    // original.
    EXPECT_GT(copy->boundingPoints()[2].y, 20.0) << "the copy's last line above the original";
}

// The translator goes from a reference into its block definition. All references share that
// definition, so translating it for each one would pile up ten sets of copies.
TEST_F(TextTranslationTest, BlockUsedTenTimesIsTranslatedOnceAndCopiesDoNotRepeat)
{
    m_translator.placement = plantools::drafting::kCopyAbove;
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("SCHILD"));
    }
    addText(m_db, block, "Ventil");
    // This entry equals its own translation, so its copy would match the dictionary again if the
    // walk went on to entities added during the pass.
    addText(m_db, block, "gleich", Point3d(0, -5, 0));
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_db.modelSpaceId(), OpenMode::ForWrite);
        for (int i = 0; i < 10; ++i)
            (void)space->appendEntity(
                std::make_unique<host::db::BlockReference>(Point3d(i * 100.0, 0, 0), block));
    }
    EXPECT_TRUE(translateModelSpace());
    // One copy per text of the definition: the entry equal to its source is copied once, not
    // again for its own copy or for every reference.
    EXPECT_EQ(textsOf(block), (std::vector<std::string>{"Ventil", "gleich", "valve", "gleich"}));
    // The ten references lead to one definition, which is noted once.
    EXPECT_EQ(m_translator.translatedDefinitions.size(), 1u);
}

TEST_F(TextTranslationTest, BlockInsertingItselfIsWalkedOnce)
{
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("RING"));
    }
    addText(m_db, block, "Rohr");
    {
        // The definition now contains a reference to itself. The walk ends because a definition
        // already noted in this pass is not entered again.
        ObjectPtr<host::db::BlockTableRecord> inner(block, OpenMode::ForWrite);
        (void)inner->appendEntity(std::make_unique<host::db::BlockReference>(Point3d(), block));
        ObjectPtr<host::db::BlockTableRecord> space(m_db.modelSpaceId(), OpenMode::ForWrite);
        (void)space->appendEntity(std::make_unique<host::db::BlockReference>(Point3d(), block));
    }
    EXPECT_TRUE(translateModelSpace());
    EXPECT_EQ(textsOf(block), (std::vector<std::string>{"pipe"}));
}

// An attribute belongs to its reference and cannot simply be doubled there, so the copy is made as
// an ordinary text in the space that holds the reference.
TEST_F(TextTranslationTest, AttributesInCopyModeGetTextsAboveThem)
{
    m_translator.placement = plantools::drafting::kCopyAbove;
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("ATT"));
    }
    ObjectId reference;
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_db.modelSpaceId(), OpenMode::ForWrite);
        reference = *space->appendEntity(
            std::make_unique<host::db::BlockReference>(Point3d(50, 50, 0), block));
        ObjectPtr<host::db::BlockReference> ref(reference, OpenMode::ForWrite);
        (void)ref->appendAttribute(
            std::make_unique<host::db::Attribute>(Point3d(50, 60, 0), "Ventil", "ART", 5.0));
    }
    EXPECT_TRUE(translateModelSpace());
    ObjectPtr<host::db::BlockTableRecord> space(m_db.modelSpaceId());
    const std::vector<ObjectId> ids = space->entityIds();
    // The reference and the new text are the two entities; the attribute is not listed among those
    // of the space.
    ASSERT_EQ(ids.size(), 2u);
    ObjectPtr<host::db::Text> made(ids[1]);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made->textString(), "valve");
    // The offset follows the attribute's own height: 60 + 1.2 * 5 = 66. The reference's position
    // at y = 50 plays no part.
    EXPECT_NEAR(made->position().y, 66.0, 1e-9);
    EXPECT_NEAR(made->height(), 5.0, 1e-9);
    ObjectPtr<host::db::BlockReference> ref(reference);
    // The attribute itself still shows the source text, as in copy mode the original is not
    // changed.
    ObjectPtr<host::db::Attribute> attribute(ref->attributeIds().at(0));
    EXPECT_EQ(attribute->textString(), "Ventil");
}

// The style is missing in the drawing and is fetched from the template when a translated text
// needs it. Both translated texts then share the one record.
TEST_F(TextTranslationTest, StyleComesFromTheTemplateDrawingOnce)
{
    win::test::TempDir dir;
    const fs::path templ = dir.path() / "vorlage.dxf";
    {
        host::db::Database source;
        ObjectPtr<host::db::SymbolTable> styles(source.textStyleTableId(), OpenMode::ForWrite);
        auto style = std::make_unique<host::db::TextStyleTableRecord>("ENGLISCH");
        // The table takes over ownership when the style is added, so this plain pointer is kept to
        // ask the record for its id afterwards.
        auto* raw = style.get();
        (void)styles->add(std::move(style));
        ObjectPtr<host::db::TextStyleTableRecord> written(raw->objectId(), OpenMode::ForWrite);
        written->setFileName("isocp.shx");
        written->setXScale(0.8);
        written.close();
        // The record and the table are closed before the drawing is written, so that the file
        // holds the finished style.
        styles.close();
        ASSERT_TRUE(host::dxf::writeDxfFile(source, templ).ok());
    }
    m_translator.templatePath = CString(templ.string());
    m_translator.styleName = "ENGLISCH";
    const ObjectId space = m_db.modelSpaceId();
    const ObjectId a = addText(m_db, space, "Rohr");
    const ObjectId b = addText(m_db, space, "Ventil");
    // Has no entry in the dictionary, so it must keep its style as well as its wording.
    const ObjectId untouched = addText(m_db, space, "anders");
    EXPECT_TRUE(translateModelSpace());
    const ObjectId style = m_db.findTextStyle("ENGLISCH");
    ASSERT_FALSE(style.isNull());
    ObjectPtr<host::db::TextStyleTableRecord> record(style);
    // The font file and the width factor prove that the style was copied with its settings and not
    // merely created under the same name.
    EXPECT_EQ(record->fileName(), "isocp.shx");
    EXPECT_NEAR(record->xScale(), 0.8, 1e-12);
    EXPECT_EQ(ObjectPtr<host::db::Text>(a)->textStyle(), style);
    EXPECT_EQ(ObjectPtr<host::db::Text>(b)->textStyle(), style);
    EXPECT_NE(ObjectPtr<host::db::Text>(untouched)->textStyle(), style);

    // A style neither drawing has is not set; the translation still happens.
    host::db::Database other;
    ObjectPtr<host::db::BlockTableRecord> otherSpace(other.modelSpaceId(), OpenMode::ForWrite);
    const ObjectId c =
        *otherSpace->appendEntity(std::make_unique<host::db::Text>(Point3d(), "Rohr", 2.5));
    otherSpace.close();
    // The template path is still set, so the name is missing in the template as well as in the
    // drawing.
    m_translator.styleName = "FEHLT";
    bool changed = false;
    ASSERT_TRUE(m_translator.translateEntities({c}, changed));
    EXPECT_EQ(ObjectPtr<host::db::Text>(c)->textString(), "pipe");
    // The text keeps the standard style it was created with.
    EXPECT_EQ(ObjectPtr<host::db::Text>(c)->textStyle(), other.standardTextStyleId());
}

// The folder holds three readable drawings, one broken file and one template. The batch saves a
// drawing only if something in it was translated, keeps its former state as a .bak file beside it,
// and goes on after a file that cannot be opened.
TEST_F(TextTranslationTest, FolderBatchTranslatesSubfoldersAndLeavesUnchangedFilesAlone)
{
    win::test::TempDir dir;
    const auto drawing = [](const fs::path& path, const std::string& text) {
        host::db::Database db;
        ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
        (void)space->appendEntity(std::make_unique<host::db::Text>(Point3d(), text, 2.5));
        space.close();
        ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    };
    fs::create_directories(dir.path() / "unter");
    drawing(dir.path() / "a.dxf", "Rohr");
    // The upper-case extension in a subfolder checks two things at once: the comparison ignores
    // case and the walk goes down into folders.
    drawing(dir.path() / "unter" / "b.DWG", "Ventil");
    drawing(dir.path() / "c.dxf", "nichts");
    drawing(dir.path() / "vorlage.dwt", "Rohr");
    // The coordinate after group 10 is no number, so reading this file fails.
    std::ofstream(dir.path() / "kaputt.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n";
    // Taken before the run, to tell later whether the file without a match was written again.
    const auto before = fs::last_write_time(dir.path() / "c.dxf");
    m_translator.translateFolder(dir.path());
    // The count covers a.dxf, b.DWG, c.dxf and the broken file, since a failed opening counts as
    // tried. The .dwt file is not taken as a drawing.
    EXPECT_EQ(m_translator.filesTried(), 4u);
    const auto textOf = [](const fs::path& path) {
        auto db = host::dxf::readDxfFile(path);
        EXPECT_TRUE(db.ok()) << path;
        // The strings are copied out while the database read from the file is still alive.
        return db.ok() ? textsOf((*db)->modelSpaceId()) : std::vector<std::string>{};
    };
    EXPECT_EQ(textOf(dir.path() / "a.dxf"), std::vector<std::string>{"pipe"});
    EXPECT_EQ(textOf(dir.path() / "unter" / "b.DWG"), std::vector<std::string>{"valve"});
    // The backup holds the wording from before the translation.
    EXPECT_EQ(textOf(dir.path() / "a.bak"), std::vector<std::string>{"Rohr"});
    EXPECT_EQ(textOf(dir.path() / "vorlage.dwt"), std::vector<std::string>{"Rohr"});
    EXPECT_EQ(fs::last_write_time(dir.path() / "c.dxf"), before);
    // A drawing without changes is not saved, so it gets no backup either.
    EXPECT_FALSE(fs::exists(dir.path() / "c.bak"));
    const std::string root = dir.path().string();
    EXPECT_NE(m_printed.find("'" + root + "/a.dxf' wurde übersetzt"), std::string::npos)
        << m_printed;
    EXPECT_NE(m_printed.find("'" + root + "/c.dxf' wurde nicht verändert"), std::string::npos);
    // The broken file is reported by name, and the other messages show that it did not stop the
    // batch.
    EXPECT_NE(m_printed.find("'" + root + "/kaputt.dxf' konnte nicht geöffnet werden."),
              std::string::npos);
    EXPECT_NE(m_printed.find("'" + root + "/unter/b.DWG' wurde übersetzt"), std::string::npos);
}

} // namespace
