// The batch composer run by a new user on the shipped example: three items composed into their
// folders, each with its drawing, parts list and texts; and the information cells of a drawing
// deleted through FMINFO, whose attribute database cannot be read.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

// Runs cadhost on scripts of prepared answers and judges the runs by their transcripts and by the
// files they leave. Drawings are read back and reduced to multisets of "name@layer", so the order
// of entities does not matter but a missing, extra or doubled one does. Workbooks are turned into
// plain text by openpyxl, a reader independent of the code under test. Each test works in its own
// temporary folder with a home inside it; the first composes and then plots one of its results,
// the second builds its own input drawing and checks it before the run.
std::multiset<std::string> composeE2eBlocks(host::db::Database& db)
{
    std::multiset<std::string> blocks;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference> ref(id); ref)
            blocks.insert(ref->blockName() + "@" + ref->layer());
    return blocks;
}

// Returns the first sheet as text: a line with the widths of columns C and D cut to whole numbers,
// then a line per row with its cells joined by "|". Numbers get a "#" in front, so a count of 3
// reads "#3" while a 3 stored as text reads "3". Empty cells give nothing between the bars.
std::string composeE2eOpenpyxl(const fs::path& workbook)
{
    const fs::path out = workbook.parent_path() / "rows.txt";
    // The shell wraps the Python code in double quotes, so the code itself uses only single ones.
    // The line breaks are real ones and the spaces before print are Python's indentation.
    const std::string command =
        "/usr/bin/python3 -c \"import openpyxl,sys\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "print(int(ws.column_dimensions['C'].width), int(ws.column_dimensions['D'].width))\n"
        "for row in ws.iter_rows(values_only=True):\n"
        "    print('|'.join('' if v is None else ('#' if isinstance(v, (int, float)) else '') + "
        "str(v) for v in row))\" '" +
        workbook.string() + "' > '" + out.string() + "' 2>&1";
    // Error output goes to the same file, so the returned text carries Python's message and the
    // failed comparison shows it.
    if (std::system(command.c_str()) != 0)
        return "openpyxl failed: " + e2e::readText(out);
    return e2e::readText(out);
}

TEST(FacilityComposeE2e, ThreeItemsAreComposedWithListsAndTexts)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    const fs::path input = folder / "Struktur";
    const fs::path output = folder / "Ausgabe";
    fs::create_directories(home);
    fs::create_directories(output);
    // The target must not be created beforehand as the other folders are: copy creates it and
    // takes over the files directly inside the example folder, not subfolders. The run then works
    // on a copy, never on the shipped example.
    fs::copy(fs::path(TVX_SOURCE_DIR) / "examples" / "kvrn", input);
    // Read before the run, to be compared with the files after it.
    const std::string kessel = e2e::readText(input / "Kessel.dxf");
    const std::string speicher = e2e::readText(input / "Speicher.dxf");
    // The first #file line names the workbook, the second the folder for the results.
    const std::string script = "KvrnCompose\n"
                               "#file " +
                               (input / "Struktur.xlsx").string() +
                               "\n"
                               "#file " +
                               output.string() +
                               "\n"
                               "\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", (folder / "composed.dxf").string()});
    // Stops here on failure, since everything below reads what the run wrote.
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("100_Kompakt wird bearbeitet...")) << result.transcript;
    EXPECT_FALSE(result.hasLine("103_Reserve")) << "column C is 0: not composed";

    std::set<std::string> items;
    for (const auto& entry : fs::directory_iterator(output))
        items.insert(entry.path().filename().string());
    // Compared as a whole set, so a folder for the item left out fails the test as much as a
    // missing one.
    EXPECT_EQ(items, (std::set<std::string>{"100_Kompakt", "101_Komfort", "102_Solar"}));

    // Each drawing holds the module blocks its row names, on their layers.
    const std::map<std::string, std::multiset<std::string>> expected = {
        {"100_Kompakt/100-AS.dxf",
         {"Kessel20@KESSEL_20", "Speicher200@SPEICHER_200", "AnschlussV1@ANSCHLUSS_V1"}},
        {"101_Komfort/101-AS.dxf",
         {"Kessel30@KESSEL_30", "Speicher300@SPEICHER_300", "AnschlussV2@ANSCHLUSS_V2"}},
        {"102_Solar/102-AS.dxf",
         {"Kessel20@KESSEL_20", "Speicher200@SPEICHER_200", "AnschlussV1@ANSCHLUSS_V1"}},
    };
    for (const auto& [file, blocks] : expected) {
        const fs::path drawing = output / file;
        // An empty text means the check found nothing to report.
        EXPECT_EQ(e2e::independentCheck(drawing), "") << file;
        auto db = e2e::readDrawing(drawing);
        ASSERT_TRUE(db) << file;
        EXPECT_EQ(composeE2eBlocks(*db), blocks) << file;
    }

    // The parts list of item 100: A7 twice in the boiler and once in the store; counts are numbers.
    EXPECT_EQ(composeE2eOpenpyxl(output / "100_Kompakt" / "100-Stueckliste.xlsx"),
              "80 80\n"
              "Wärmeerzeuger|||\n"
              "Anzahl|Bauteil-Nr|Bauteil|Bemerkung\n"
              "#1|A12|Kesselkörper|Edelstahl\n"
              "#3|A7|Brenner|modulierend\n"
              "Speicher|||\n"
              "Anzahl|Bauteil-Nr|Bauteil|Bemerkung\n"
              "#1|B3|Speicherfühler|NTC\n"
              "#1|B9|Anschlussgruppe|DN 25\n");
    // The boiler and store differ from item 100, and so do the counts: A7 occurs once here against
    // three times there. Part numbers stand in text order, A14 before A7.
    EXPECT_EQ(composeE2eOpenpyxl(output / "101_Komfort" / "101-Stueckliste.xlsx"),
              "80 80\n"
              "Wärmeerzeuger|||\n"
              "Anzahl|Bauteil-Nr|Bauteil|Bemerkung\n"
              "#1|A14|Kesselkörper groß|Edelstahl\n"
              "#1|A7|Brenner|modulierend\n"
              "Speicher|||\n"
              "Anzahl|Bauteil-Nr|Bauteil|Bemerkung\n"
              "#1|B3|Speicherfühler|NTC\n"
              "#1|B5|Speicher 300 l|emailliert\n"
              "#1|B9|Anschlussgruppe|DN 25\n");

    // The texts, in the system's 8-bit code page.
    const fs::path item = output / "100_Kompakt";
    // Lines are parted by CR LF, and the last one has no line end.
    EXPECT_EQ(e2e::readText(item / "Überschrift.txt"), "Gas-Brennwertkessel 20 kW\r\nmit Brenner");
    // Starts with the whole text of the heading file and adds the heating circuit and the store.
    EXPECT_EQ(e2e::readText(item / "Hauptkomponenten.txt"),
              "Gas-Brennwertkessel 20 kW\r\nmit Brenner\r\nHeizkreis mit Kessel 20 kW\r\n"
              "Speicher 200 l");
    // The umlauts are single bytes, FC for "ü" and E4 for "ä". A hex escape in a literal takes in
    // any hex digits that follow, so the next character must not be one, as the "h" after FC is
    // not. The store comes before the boiler here, the reverse of the parts list.
    EXPECT_EQ(e2e::readText(item / "Beschreibung.txt"),
              "System - Speicher\r\n\r\nSpeicherf\xFChler\r\nNTC 10 kOhm\r\n\r\n"
              "W\xE4rmeerzeuger\r\n\r\nBrenner\r\nModulierender Gas-Brenner\r\nmit Gebl\xE4se\r\n"
              "\r\n");
    // Item 101 has its own store and boiler texts and no burner section.
    EXPECT_EQ(e2e::readText(output / "101_Komfort" / "Beschreibung.txt"),
              "System - Speicher\r\n\r\nSpeicher 300 l\r\nemailliert\r\n\r\n"
              "W\xE4rmeerzeuger\r\n\r\nKesselk\xF6rper gro\xDF\r\nEdelstahl, 30 kW\r\n\r\n");

    // The module drawings are only read.
    EXPECT_EQ(e2e::readText(input / "Kessel.dxf"), kessel);
    EXPECT_EQ(e2e::readText(input / "Speicher.dxf"), speicher);

    // The drawing the run worked in keeps one block reference per item at the origin.
    EXPECT_EQ(e2e::independentCheck(folder / "composed.dxf"), "");
    auto composed = e2e::readDrawing(folder / "composed.dxf");
    ASSERT_TRUE(composed);
    int itemBlocks = 0;
    // Names beginning with "*U" are anonymous blocks; the layer appended after the name does not
    // disturb the test of its start. Items 100, 101 and 102 give the three expected.
    for (const std::string& block : composeE2eBlocks(*composed))
        itemBlocks += block.rfind("*U", 0) == 0 ? 1 : 0;
    EXPECT_EQ(itemBlocks, 3);

    // A picture of item 100's drawing: the boiler, the store and their connection.
    const fs::path pdf = folder / "100.pdf";
    // A second run opens the composed drawing and plots it to the PDF. It saves to plotted.dxf,
    // not over 100-AS.dxf.
    const e2e::CadhostResult plot =
        e2e::runCadhostFresh(folder, home, "#file " + pdf.string() + "\nPLOT\n",
                             {"-i", (output / "100_Kompakt" / "100-AS.dxf").string(), "-o",
                              (folder / "plotted.dxf").string()});
    ASSERT_EQ(plot.status, 0) << plot.transcript << plot.errors;
    EXPECT_TRUE(fs::exists(pdf));
    // Only with this variable set is the page also turned into a PNG for looking at, so pdftoppm
    // is not needed otherwise. With -singlefile the picture gets no page number in its name.
    if (const char* keep = std::getenv("TVX_KEEP_PNG_DIR")) {
        const std::string page = "pdftoppm -png -r 60 -singlefile '" + pdf.string() + "' '" +
                                 (fs::path(keep) / "kvrn_item100").string() + "' 2>&1";
        EXPECT_EQ(std::system(page.c_str()), 0);
    }
}

// A drawing with two radiators: one with information cells and a visible type attribute.
void writeCellDrawing(const fs::path& file)
{
    host::db::Database db;
    {
        // The braces end the write access to the layer table before the next step. The layer has
        // to exist by the time the cells look it up by name below.
        ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
        (void)layers->add(std::make_unique<host::db::LayerTableRecord>("FM_ATTS"));
    }
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("HK_22"));
    }
    {
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        auto line = std::make_unique<host::db::Line>(host::geom::Point3d(0, 0, 0),
                                                     host::geom::Point3d(1000, 0, 0));
        line->setDatabaseDefaults(db);
        (void)record->appendEntity(std::move(line));
        // The definition belongs to the block; the references get their own TYP attributes further
        // down.
        auto type = std::make_unique<host::db::AttributeDefinition>(host::geom::Point3d(), "22",
                                                                    "TYP", "Typ");
        type->setDatabaseDefaults(db);
        (void)record->appendEntity(std::move(type));
    }
    // The radiators stand at x 0 and x 2000, 1000 long each. The second has no cells and shows
    // that a plain reference comes through unchanged.
    for (int i = 0; i < 2; ++i) {
        ObjectId id;
        {
            ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
            auto ref = std::make_unique<host::db::BlockReference>(
                host::geom::Point3d(i * 2000.0, 0, 0), block);
            ref->setDatabaseDefaults(db);
            // The reference is handed over to model space here, so its id is kept to open it again
            // for the attributes.
            id = *space->appendEntity(std::move(ref));
        }
        ObjectPtr<host::db::BlockReference> ref(id, OpenMode::ForWrite);
        auto type = std::make_unique<host::db::Attribute>(host::geom::Point3d(i * 2000.0, 0, 0),
                                                          "22", "TYP");
        type->setDatabaseDefaults(db);
        (void)ref->appendAttribute(std::move(type));
        if (i == 0)
            for (const char* tag : {"INV", "RAUM"}) {
                auto cell = std::make_unique<host::db::Attribute>(host::geom::Point3d(), "x", tag);
                cell->setDatabaseDefaults(db);
                // Layer and invisibility set the cells apart from TYP, which stays visible on
                // layer 0.
                cell->setLayer(db.findLayer("FM_ATTS"));
                cell->setInvisible(true);
                (void)ref->appendAttribute(std::move(cell));
            }
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the test therefore
    // reads the drawing back before going on.
    ASSERT_TRUE(host::dxf::writeDxfFile(db, file));
}

// Collects the attributes attached to block references in model space, passing over erased ones.
// The definition inside the block is not reached, so "TYP@0" twice means one on each radiator.
std::multiset<std::string> cellE2eAttributes(host::db::Database& db)
{
    std::multiset<std::string> seen;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference> ref(id); ref)
            for (ObjectId a : ref->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(a);
                    attribute && !attribute->isErased())
                    seen.insert(attribute->tag() + "@" + attribute->layer());
    return seen;
}

TEST(FacilityComposeE2e, InformationCellsAreDeletedAndTheDatabaseIsNotRead)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path drawing = folder / "zellen.dxf";
    writeCellDrawing(drawing);
    {
        // Without this check an input that never had cells would pass the final comparison too.
        auto before = e2e::readDrawing(drawing);
        ASSERT_TRUE(before);
        ASSERT_EQ(cellE2eAttributes(*before),
                  (std::multiset<std::string>{"INV@FM_ATTS", "RAUM@FM_ATTS", "TYP@0", "TYP@0"}));
    }
    // The test never creates this file; the path only gives the dialog a database to fail on.
    const std::string mdb = (folder / "Anlage.mdb").string();
    // Three steps in order: insert with no database chosen, insert with the database path filled
    // in, then delete. The #msgbox lines answer the boxes in the order they come up, so a step
    // added or moved needs its answers moved with it.
    const std::string script = "FMINFO\n"
                               "#dialog DlgObjektInfo | @describe= | einfuegen\n"
                               "#msgbox OK\n"
                               "#dialog DlgObjektInfo | Datenbank=" +
                               mdb +
                               " | einfuegen\n"
                               "#msgbox OK\n"
                               "#dialog DlgObjektInfo | loeschen\n"
                               "#msgbox YES\n"
                               "#msgbox NO\n"
                               "#dialog DlgObjektInfo | Beenden\n";
    const fs::path out = folder / "ohne.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-i", drawing.string(), "-o", out.string()});
    EXPECT_TRUE(result.hasLine("FM-Attribute Datenbank")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Bitte vorher eine Datenbank auswählen.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Diese Attribut-Datenbank kann nicht gelesen werden."))
        << result.transcript;
    // Neither attempt to insert may report success.
    EXPECT_FALSE(result.hasLine("Informations-Zellen angefügt")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Informations-Zellen in dieser Zeichnung entfernen"))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(out), "");
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    // INV and RAUM are gone from the first radiator, while both TYP attributes remain: the
    // deletion took the cells and not the other attributes.
    EXPECT_EQ(cellE2eAttributes(*db), (std::multiset<std::string>{"TYP@0", "TYP@0"}));
}

} // namespace
