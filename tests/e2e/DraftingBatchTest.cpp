// cadhost on a fresh user folder with the translation, the batch edit and the part change: a
// drawing translated in place and with copies below (its block once for all references), a
// folder tree translated and then batch-edited, a broken dictionary refused, and a pipe's middle
// stretch given another medium layer and colour.
#include "tests/e2e/CadhostRun.h"

#include "platform/basekit/excel/XlsxBook.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// A copied snapshot of one text, so a list of them can be searched without holding the drawing's
// entities open.
struct PlacedText {
    std::string text;
    // The insertion point: position() of a single-line text, location() of a multi-line one.
    Point3d at;
    int colour;
    std::string layer;
};

// The texts of a block (model space by default) with their places.
std::vector<PlacedText> textsIn(host::db::Database& db, ObjectId block = {})
{
    std::vector<PlacedText> out;
    // A null id selects model space. A block lookup that yields a null id would therefore list the
    // model space texts here, not an empty result.
    ObjectPtr<host::db::BlockTableRecord> record(block.isNull() ? db.modelSpaceId() : block);
    for (ObjectId id : record->entityIds()) {
        ObjectPtr<host::db::Entity> e(id);
        // Lines, block references and other entities are skipped, and a reference is not followed
        // into its block. Size checks on the result thus count only texts placed directly in this
        // record. Multi-line contents come back raw, with the \P line break code still in them.
        if (const auto* t = dynamic_cast<const host::db::Text*>(e.get()))
            out.push_back({t->textString(), t->position(), t->colorIndex(), t->layer()});
        else if (const auto* m = dynamic_cast<const host::db::MText*>(e.get()))
            out.push_back({m->contents(), m->location(), m->colorIndex(), m->layer()});
    }
    return out;
}

// Returns the first text with exactly this content within 1e-6 of the point, or null. The pointer
// leads into the caller's vector and is valid only while that vector lives unchanged.
const PlacedText* findText(const std::vector<PlacedText>& texts, const std::string& text,
                           const Point3d& at)
{
    for (const PlacedText& t : texts)
        if (t.text == text && t.at.distanceTo(at) < 1e-6)
            return &t;
    return nullptr;
}

// The layer has to be added before an entity is put on it, because writeFolderDrawing looks it up
// by name to get its id.
void addLayer(host::db::Database& db, const char* name)
{
    ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
    (void)layers->add(std::make_unique<host::db::LayerTableRecord>(name));
}

// A user's drawing: texts the shipped dictionary knows and one it does not, a two-line note,
// and a sign block inserted three times.
void writePlan(const fs::path& path)
{
    host::db::Database db;
    addLayer(db, "ALT");
    // Kept outside the scopes below, since both the block's contents and the three references need
    // this id.
    ObjectId sign;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        sign = *blocks->add(std::make_unique<host::db::BlockTableRecord>("SCHILD"));
    }
    {
        // The line runs from x -5 to 25 at y -2. For the reference inserted at 200,0 it lies at y
        // -2 from x 195 to 225, so the manual run can pick the sign at 200,-2 on its line. The
        // text is 5 high, half the height of the model space texts, which gives its copy a smaller
        // offset.
        ObjectPtr<host::db::BlockTableRecord> block(sign, OpenMode::ForWrite);
        (void)block->appendEntity(
            std::make_unique<host::db::Line>(Point3d(-5, -2, 0), Point3d(25, -2, 0)));
        (void)block->appendEntity(std::make_unique<host::db::Text>(Point3d(0, 0, 0), "Ventil", 5));
    }
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    // Hands ownership of the entity to the model space, so a caller sets up everything it needs
    // before passing it in, as the note below does.
    auto add = [&](std::unique_ptr<host::db::Entity> e) {
        return *space->appendEntity(std::move(e));
    };
    // Height 10 sets the offset expected of copies: 1.2 * 10 = 12 below the source.
    add(std::make_unique<host::db::Text>(Point3d(0, 0, 0), "Heizung", 10));
    add(std::make_unique<host::db::Text>(Point3d(0, 50, 0), "Rohr", 10));
    add(std::make_unique<host::db::Text>(Point3d(0, 100, 0), "Unbekannt", 10));
    auto note = std::make_unique<host::db::MText>();
    note->setLocation(Point3d(200, 100, 0));
    note->setTextHeight(10);
    // The escaped \\P reaches the drawing as \P, one text object with two lines. Both lines are to
    // be translated with the break kept between them.
    note->setContents("Heizung\\PWarmwasser");
    add(std::move(note));
    // The references stand at x 200, 300 and 400 and share one definition, so a change to the text
    // in SCHILD shows in all three.
    for (int i = 0; i < 3; ++i)
        add(std::make_unique<host::db::BlockReference>(Point3d(200 + 100 * i, 0, 0), sign));
    // The write access to model space ends before the writer goes through the database.
    space.close();
    // A fatal assertion leaves only this helper, not the test calling it. Callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that they stop as well.
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

// A drawing of the batch folder: one text, and a red line on layer ALT.
void writeFolderDrawing(const fs::path& path, const std::string& text)
{
    host::db::Database db;
    addLayer(db, "ALT");
    // Nothing is placed on LEER, so purging can remove it. ALT carries the line below.
    addLayer(db, "LEER");
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    (void)space->appendEntity(std::make_unique<host::db::Text>(Point3d(0, 0, 0), text, 10));
    auto line = std::make_unique<host::db::Line>(Point3d(0, -20, 0), Point3d(100, -20, 0));
    line->setLayer(db.findLayer("ALT"));
    (void)line->setColorIndex(1);
    (void)space->appendEntity(std::move(line));
    space.close();
    // A base point away from the origin makes the batch edit's move measurable: the line start
    // 0,-20 less 10,20 gives -10,-40.
    db.setInsbase(Point3d(10, 20, 0));
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

std::unique_ptr<host::db::Database> readBack(const fs::path& path)
{
    auto db = e2e::readDrawing(path);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded
    // with EXPECT_TRUE.
    EXPECT_TRUE(db) << path;
    return db;
}

// All three runs read the same plan and write to outputs of their own, so each starts from the
// untranslated texts. The #dialog line with the dialog's entries stands ahead of the command in
// each script.
TEST(DraftingBatch, DrawingTranslatedInPlaceAndWithCopiesBelow)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path plan = folder / "plan.dxf";
    ASSERT_NO_FATAL_FAILURE(writePlan(plan));

    // In place, with the dictionary the module ships.
    const fs::path inPlace = folder / "plan-en.dxf";
    const e2e::CadhostResult first = e2e::runCadhostFresh(
        folder, home.path(),
        "#dialog DlgTranslation | Automatisch=1 | AlleObjekte=1 | Ueberschreiben=1 | OK\n"
        "UEBERSETZUNG\n",
        {"-i", plan.string(), "-o", inPlace.string()});
    ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
    EXPECT_TRUE(first.hasLine("Die Wörterbuch-Datei wird eingelesen...")) << first.transcript;
    EXPECT_FALSE(first.hasLine("nicht verfügbar")) << first.transcript;
    {
        auto db = readBack(inPlace);
        const std::vector<PlacedText> texts = textsIn(*db);
        EXPECT_TRUE(findText(texts, "heating", {0, 0, 0}));
        EXPECT_TRUE(findText(texts, "pipe", {0, 50, 0}));
        EXPECT_TRUE(findText(texts, "Unbekannt", {0, 100, 0}));
        EXPECT_TRUE(findText(texts, "heating\\Phot water", {200, 100, 0}));
        // Three single texts and the note. A fifth would mean that a translation was added instead
        // of replacing its source.
        EXPECT_EQ(texts.size(), 4u);
        const std::vector<PlacedText> sign = textsIn(*db, db->findBlock("SCHILD"));
        ASSERT_EQ(sign.size(), 1u);
        EXPECT_EQ(sign[0].text, "valve");
    }
    // Comparing with the empty string makes a failure print what the check returned.
    EXPECT_EQ(e2e::independentCheck(inPlace), "");

    // Copies 1.2 heights below, the texts they come from kept.
    const fs::path copies = folder / "plan-copies.dxf";
    const e2e::CadhostResult second = e2e::runCadhostFresh(
        folder, home.path(),
        "#dialog DlgTranslation | Automatisch=1 | AlleObjekte=1 | Kopieren=1 | Position=Unten | "
        "OK\n"
        "UEBERSETZUNG\n",
        {"-i", plan.string(), "-o", copies.string()});
    ASSERT_EQ(second.status, 0) << second.transcript << second.errors;
    {
        auto db = readBack(copies);
        const std::vector<PlacedText> texts = textsIn(*db);
        EXPECT_TRUE(findText(texts, "Heizung", {0, 0, 0}));
        EXPECT_TRUE(findText(texts, "heating", {0, -12, 0}));
        EXPECT_TRUE(findText(texts, "Rohr", {0, 50, 0}));
        EXPECT_TRUE(findText(texts, "pipe", {0, 38, 0}));
        // 88 is 100 - 12, where a copy of the unknown text would stand if one had been made.
        EXPECT_FALSE(findText(texts, "Unbekannt", {0, 88, 0}));
        // The four source texts plus copies of Heizung, Rohr and the note; the unknown word adds
        // none.
        EXPECT_EQ(texts.size(), 7u);
        // The note's two lines, 10 high and a pitch of 5 / 3 heights apart, make a box 26.67
        // high: its copy 32 lower, clear of it.
        bool noteCopied = false;
        // Only the copy has the translated contents, as the source note keeps its German text. Its
        // expected height is 100 - 1.2 * 10 * (1 + 5 / 3) = 100 - 32 = 68.
        for (const PlacedText& t : texts)
            if (t.text == "heating\\Phot water")
                noteCopied = std::abs(t.at.y - (100 - 1.2 * 10 * (1 + 5.0 / 3.0))) < 1e-6;
        EXPECT_TRUE(noteCopied);
        // The sign's definition holds its text and one copy: translated once for three
        // references.
        const std::vector<PlacedText> sign = textsIn(*db, db->findBlock("SCHILD"));
        // The size is asserted as well as the two texts, because a translation repeated for each
        // reference would leave more copies in the definition.
        ASSERT_EQ(sign.size(), 2u);
        EXPECT_TRUE(findText(sign, "Ventil", {0, 0, 0}));
        // The offset follows the text's own height: 1.2 * 5 = 6, not the 12 of the model space
        // texts.
        EXPECT_TRUE(findText(sign, "valve", {0, -6, 0}));
    }
    e2e::checkDrawingAndPicture(copies, "translation.png");

    // Manual: a picked text's translated copy dragged to its place; a sign picked by its line
    // gets its definition translated.
    const fs::path manual = folder / "plan-manual.dxf";
    // Each pick is followed by a drag position and then the point that places the copy; the empty
    // line ends the picking. The first pick hits Rohr at its insertion point, the second the line
    // of the first sign.
    const e2e::CadhostResult third =
        e2e::runCadhostFresh(folder, home.path(),
                             "#dialog DlgTranslation | Manuell=1 | Ueberschreiben=1 | OK\n"
                             "UEBERSETZUNG\n"
                             "0,50\n#drag 50,100\n100,50\n"
                             "200,-2\n#drag 210,-50\n200,-100\n"
                             "\n",
                             {"-i", plan.string(), "-o", manual.string()});
    ASSERT_EQ(third.status, 0) << third.transcript << third.errors;
    {
        auto db = readBack(manual);
        const std::vector<PlacedText> texts = textsIn(*db);
        // The picked text stays although Ueberschreiben is set: its translation arrives as a
        // second text at the point given.
        EXPECT_TRUE(findText(texts, "Rohr", {0, 50, 0}));
        EXPECT_TRUE(findText(texts, "pipe", {100, 50, 0})) << third.transcript;
        const std::vector<PlacedText> sign = textsIn(*db, db->findBlock("SCHILD"));
        // One text in the definition shows that the sign's text was replaced there, not joined by
        // a copy.
        ASSERT_EQ(sign.size(), 1u);
        EXPECT_EQ(sign[0].text, "valve");
    }
}

// A workbook that cannot be read and one without a single entry: each said, the drawing kept.
TEST(DraftingBatch, ABrokenOrEmptyDictionaryIsSaidAndTheDrawingStays)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path plan = folder / "plan.dxf";
    ASSERT_NO_FATAL_FAILURE(writePlan(plan));
    const fs::path broken = folder / "kaputt.xlsx";
    // The file starts with the signature of a zip archive, which an xlsx file is, but plain text
    // follows. The name and first bytes fit a workbook, and only reading it fails.
    std::ofstream(broken) << "PK\x03\x04 kein Arbeitsbuch";
    const fs::path empty = folder / "leer.xlsx";
    basekit::excel::XlsxBook book;
    // A workbook with a named sheet and no cells is readable, so this case gets past loading and
    // fails only for want of entries.
    book.sheets.push_back(std::make_unique<basekit::excel::XlsxSheet>());
    book.sheets.back()->name = "Tabelle1";
    ASSERT_TRUE(basekit::excel::writeXlsxFile(empty.string(), book).ok());
    // std::pair deduces const char* for both messages, so the two literals of different length
    // give pairs of one type, as the braced list requires.
    for (const auto& [dictionary, message] :
         {std::pair(broken, "Ein Fehler ist beim Laden der Wörterbuch-Datei aufgetreten."),
          std::pair(empty, "Die Wörterbuch-Datei enthält keine Einträge:")}) {
        SCOPED_TRACE(dictionary.filename().string());
        // Both rounds write to this path, so the second replaces the drawing of the first.
        const fs::path out = folder / "out.dxf";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(),
                                 "#dialog DlgTranslation | Woerterbuch=" + dictionary.string() +
                                     " | Automatisch=1 | AlleObjekte=1 | Ueberschreiben=1 | OK\n"
                                     "UEBERSETZUNG\n",
                                 {"-i", plan.string(), "-o", out.string()});
        EXPECT_TRUE(result.hasLine(message)) << result.transcript;
        // The message for the empty dictionary ends in a colon, and the path of the workbook must
        // appear in the output too.
        if (dictionary == empty) {
            EXPECT_TRUE(result.hasLine(empty.string())) << result.transcript;
        }
        auto db = readBack(out);
        const std::vector<PlacedText> texts = textsIn(*db);
        EXPECT_TRUE(findText(texts, "Heizung", {0, 0, 0}));
        EXPECT_TRUE(findText(texts, "Rohr", {0, 50, 0}));
        EXPECT_EQ(textsIn(*db, db->findBlock("SCHILD"))[0].text, "Ventil");
    }
}

TEST(DraftingBatch, FolderTranslatedThenBatchEdited)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path stack = folder / "stapel";
    fs::create_directories(stack / "unter");
    ASSERT_NO_FATAL_FAILURE(writeFolderDrawing(stack / "a.dxf", "Rohr"));
    ASSERT_NO_FATAL_FAILURE(writeFolderDrawing(stack / "unter" / "b.dxf", "Ventil"));
    // No word of this text is in the dictionary, so the file must come through the translation
    // unsaved.
    ASSERT_NO_FATAL_FAILURE(writeFolderDrawing(stack / "c.dxf", "nichts Bekanntes"));
    // The name contains .dwg but does not end in it, so a search by anything looser than the
    // ending would pick it up.
    std::ofstream(stack / "plan.dwg.bak") << "eine Sicherung";
    // Taken before the run, as an unchanged write time is the evidence that the file was not saved
    // again.
    const auto cBefore = fs::last_write_time(stack / "c.dxf");

    const e2e::CadhostResult translated = e2e::runCadhostFresh(
        folder, home.path(),
        "#dialog DlgTranslation | Dateistapel=1 | Verzeichnis=" + stack.string() +
            " | Ueberschreiben=1 | OK\n"
            "UEBERSETZUNG\n",
        {});
    // The run gets neither an input nor an output drawing: the files in the folder are changed
    // where they lie, and the checks below read them back from there.
    ASSERT_EQ(translated.status, 0) << translated.transcript << translated.errors;
    EXPECT_TRUE(translated.hasLine("'" + (stack / "a.dxf").string() + "' wurde übersetzt"))
        << translated.transcript;
    EXPECT_TRUE(
        translated.hasLine("'" + (stack / "unter" / "b.dxf").string() + "' wurde übersetzt"));
    EXPECT_TRUE(translated.hasLine("'" + (stack / "c.dxf").string() + "' wurde nicht verändert"));
    EXPECT_TRUE(translated.hasLine("Übersetzung beendet"));
    EXPECT_EQ(fs::last_write_time(stack / "c.dxf"), cBefore) << "not saved";
    EXPECT_EQ(textsIn(*readBack(stack / "a.dxf"))[0].text, "pipe");
    EXPECT_EQ(textsIn(*readBack(stack / "unter" / "b.dxf"))[0].text, "valve");

    // An old layer name with a semicolon is refused before any file is touched.
    const auto aBefore = fs::last_write_time(stack / "a.dxf");
    // The second #dialog line cancels the dialog after the refused press of Bearbeiten. No #msgbox
    // answer is given, unlike in the accepted run below.
    const e2e::CadhostResult refused =
        e2e::runCadhostFresh(folder, home.path(),
                             "#dialog DlgMultiDwgEdit | Pfad=" + stack.string() +
                                 " | Layer=1 | AlterLayer=ALT;X | NeuerLayer=NEU | Bearbeiten\n"
                                 "#dialog DlgMultiDwgEdit | Cancel\n"
                                 "MultiDwgEdit\n",
                             {});
    EXPECT_TRUE(refused.hasLine("Ungültiger alter Layername")) << refused.transcript;
    EXPECT_FALSE(refused.hasLine("Zeichnungsdateien bearbeitet")) << refused.transcript;
    EXPECT_EQ(fs::last_write_time(stack / "a.dxf"), aBefore);

    // The same folder batch-edited: red becomes green, ALT becomes NEU; every drawing moved to
    // its base point and purged of the unused layer; the subfolder and the backup untouched.
    const e2e::CadhostResult edited = e2e::runCadhostFresh(
        folder, home.path(),
        "#dialog DlgMultiDwgEdit | Pfad=" + stack.string() +
            " | Farbe=1 | AlteFarbe=1 | NeueFarbe=3 | Layer=1 | AlterLayer=ALT | "
            "NeuerLayer=NEU | Bearbeiten\n"
            "#msgbox YES\n"
            "#dialog DlgMultiDwgEdit | Cancel\n"
            "MultiDwgEdit\n",
        {});
    ASSERT_EQ(edited.status, 0) << edited.transcript << edited.errors;
    // a.dxf and c.dxf count, including c.dxf, which the translation left alone. The drawing in the
    // subfolder and the backup do not.
    EXPECT_TRUE(edited.hasLine("2 Zeichnungsdateien bearbeitet.")) << edited.transcript;
    for (const char* name : {"a.dxf", "c.dxf"}) {
        auto db = readBack(stack / name);
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        // Without this flag a drawing that had lost its line would pass, since the checks in the
        // loop would never run.
        bool sawLine = false;
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Line> line(id); line) {
                sawLine = true;
                EXPECT_EQ(line->colorIndex(), 3) << name;
                EXPECT_EQ(line->layer(), "NEU") << name;
                EXPECT_LT(line->start().distanceTo({-10, -40, 0}), 1e-9) << name;
            }
        EXPECT_TRUE(sawLine) << name;
        EXPECT_TRUE(db->findLayer("LEER").isNull()) << name << " purged";
        // The base point is back at the origin, its offset having gone into the geometry checked
        // above.
        EXPECT_LT(db->insbase().distanceTo(Point3d()), 1e-12);
        EXPECT_EQ(e2e::independentCheck(stack / name), "") << name;
    }
    // The translation did enter this subfolder, as b.dxf was translated above. The batch edit
    // stays in the top folder, so the unused layer is still there.
    auto sub = readBack(stack / "unter" / "b.dxf");
    EXPECT_FALSE(sub->findLayer("LEER").isNull()) << "a subfolder is not walked";
    EXPECT_EQ(e2e::readText(stack / "plan.dwg.bak"), "eine Sicherung");
}

TEST(DraftingBatch, PipeMiddleStretchGetsAnotherMediumAndColour)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "teil.dxf";
    // The LINE command draws one pipe 10000 long. After the button press, 5000,0 picks it, and
    // 4000,0 and 6000,0 bound the stretch to change.
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(),
        "LINE\n0,0\n10000,0\n\n"
        "#desktop DlgTeilAendern | Farbe=3 | LinientypSetzen=0 | Layer=Rücklauf\n"
        "#desktop show DlgTeilAendern\n"
        "#desktop press DlgTeilAendern\n"
        "5000,0\n4000,0\n6000,0\n",
        {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    auto db = readBack(out);
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    // Each piece as its left and right x, so the checks do not depend on the direction in which a
    // piece is drawn.
    std::vector<std::pair<double, double>> pieces;
    std::string middleLayer;
    // Starts at a value the check for 3 rejects, so a missing middle piece fails there.
    int middleColour = -1;
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Line> line(id); line) {
            const double a = std::min(line->start().x, line->end().x);
            const double b = std::max(line->start().x, line->end().x);
            pieces.emplace_back(a, b);
            // Only the middle stretch has its left end at 4000; the outer pieces begin at 0 and
            // 6000. They take the other branch, which requires that the new layer and colour did
            // not reach them.
            if (std::abs(a - 4000) < 1e-6) {
                middleLayer = line->layer();
                middleColour = line->colorIndex();
            } else {
                EXPECT_EQ(line->layer(), "0");
                EXPECT_EQ(line->colorIndex(), 256);
            }
        }
    // Sorting by the left end makes the indices below independent of the order in which the pieces
    // are stored.
    std::sort(pieces.begin(), pieces.end());
    // Fatal, because the lines below index three pieces.
    ASSERT_EQ(pieces.size(), 3u) << result.transcript;
    // The pieces have to meet at the two points given: 0 to 4000, 4000 to 6000 and 6000 to 10000.
    EXPECT_NEAR(pieces[0].second, 4000, 1e-6);
    EXPECT_NEAR(pieces[1].second, 6000, 1e-6);
    EXPECT_NEAR(pieces[2].first, 6000, 1e-6);
    EXPECT_EQ(middleColour, 3);
    // The page is given the medium Rücklauf, while the layer in the drawing is recognised by RL
    // within its name. The rest of the name is left open.
    EXPECT_NE(middleLayer.find("RL"), std::string::npos) << middleLayer << result.transcript;
    EXPECT_EQ(e2e::independentCheck(out), "");
}

} // namespace
