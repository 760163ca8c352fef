// The scheme generator's dialog on the demo's heating scheme, as a user runs it in cadhost: the
// heating button of the desktop opens it on the scheme the drawing keeps, the canvas is looked
// at as a picture, a strand is renamed and the change taken over on closing; opened again, the
// dialog shows the same scheme. A stored scheme that cannot be read is reported and left alone. A
// storey added in the storey table joins the scheme.
#include "tests/e2e/CadhostRun.h"
#include "tests/support/Prerequisites.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The user says that the drawing is a scheme drawing, as the scheme generator asks them to.
constexpr const char* kSchemeDrawingType = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n";

// The heating scheme of the demo's project, drawn into a new drawing by the example module.
fs::path drawDemoScheme(const TempFolder& folder, const fs::path& home)
{
    const fs::path out = folder / "scheme.dxf";
    const fs::path project =
        fs::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro";
    const CadhostResult result =
        runCadhostFresh(folder, home, "PROJEKTSCHEMA\n" + project.string() + "\n0,0\n",
                        {"--module", TVX_SCHEME_EXAMPLE, "-o", out.string()});
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    return out;
}

std::string storedHeatingScheme(const fs::path& drawing)
{
    auto db = readDrawing(drawing);
    if (!db)
        return "(no drawing)";
    TARVEXVARS store(db.get());
    CString text;
    if (!store.get("SchemeDefinition_H", text, 0))
        return "(none)";
    return text.str();
}

// The picture as PNG beside it; the PNG is kept in TVX_KEEP_PNG_DIR when that is set.
void renderSchemeEditorPng(const fs::path& svg)
{
    if (const auto tool = tvxtest::haveTool("rsvg-convert"); !tool) {
        ADD_FAILURE() << tool.message();
        return;
    }
    const fs::path png = fs::path(svg).replace_extension(".png");
    const std::string command =
        "rsvg-convert -b white -o '" + png.string() + "' '" + svg.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(fs::exists(png));
    if (const char* keep = std::getenv("TVX_KEEP_PNG_DIR"))
        fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
}

// The first stroke of a shipped slide, as the pictures draw it in.
std::string firstStroke(const std::string& slide)
{
    const std::string text = readText(fs::path(TVX_STAGE_DIR) / "Data" / slide);
    const auto at = text.find("<polyline ");
    return at == std::string::npos ? std::string("(no slide ") + slide + ")"
                                   : text.substr(at, text.find("/>", at) - at);
}

// The block names of one side ("L" or "R") of a strand in a storey of a stored scheme, by slot;
// "-" for an empty slot; "(none)" when the storey or strand is missing.
std::string storedSide(const std::string& text, int storey, int strand, const char* side)
{
    std::unique_ptr<basekit::CNode> root(basekit::CNode::ReadFromString(CString(text.c_str())));
    if (!root)
        return "(unreadable)";
    int storeys = -1;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const basekit::CNode* node = root->GetChild(i);
        if (node->GetName() != "Storey" || ++storeys != storey)
            continue;
        int strands = -1;
        for (int j = 0; j < node->GetChildCount(); ++j) {
            const basekit::CNode* cell = node->GetChild(j);
            if (cell->GetName() != "Strang" || ++strands != strand)
                continue;
            const basekit::CNode* record = cell->GetChild(CString(side));
            std::string out;
            int next = 0;
            for (int k = 0; record && k < record->GetChildCount(); ++k) {
                const basekit::CNode* symbol = record->GetChild(k);
                const int slot = std::atoi(symbol->GetName().GetString());
                for (; next < slot; ++next)
                    out += "- ";
                const basekit::CLeaf* name = symbol->GetLeaf("BlockName");
                out += (name ? name->GetValue().str() : std::string("?")) + " ";
                next = slot + 1;
            }
            return out;
        }
    }
    return "(none)";
}

int storedCount(const std::string& text, const char* what)
{
    std::unique_ptr<basekit::CNode> root(basekit::CNode::ReadFromString(CString(text.c_str())));
    int n = 0;
    for (int i = 0; root && i < root->GetChildCount(); ++i)
        n += root->GetChild(i)->GetName() == what ? 1 : 0;
    return n;
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(SchemeEditor, TheDemoSchemeIsShownEditedAndStoredAgain)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path scheme = drawDemoScheme(folder, home);
    const std::string drawn = storedHeatingScheme(scheme);
    ASSERT_NE(drawn.find("<Root>"), std::string::npos) << drawn;

    // Strand 1 looked at, strand 2 chosen and looked at, renamed, closed with "Yes".
    const fs::path first = folder / "strand1.svg";
    const fs::path second = folder / "strand2.svg";
    const fs::path edited = folder / "edited.dxf";
    const std::string script = std::string(kSchemeDrawingType) +
                               "#desktop press bnSchemaAssistentH\n"
                               "#dialog DlgSchemeGenerator | @picture=" +
                               first.string() +
                               " | Strang2\n"
                               "#dialog DlgSchemeGenerator | @picture=" +
                               second.string() +
                               " | -\n"
                               "#dialog DlgSchemeGenerator | Strangname=Strang Nord | Beenden\n"
                               "#msgbox YES\n";
    CadhostResult result =
        runCadhostFresh(folder, home, script, {"-i", scheme.string(), "-o", edited.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Sollen die letzten Änderungen übernommen werden?"))
        << result.transcript;

    // What the canvas shows of strand 1: its two storeys' names, the risers of flow (red) and
    // return (blue), the radiators captioned with room number and output on the left, the strand
    // bar with both strands.
    const std::string svg1 = readText(first);
    EXPECT_NE(svg1.find(">00<"), std::string::npos) << "storey keys beside the rows";
    EXPECT_NE(svg1.find(">01<"), std::string::npos);
    EXPECT_NE(svg1.find("x1=\"544\" y1=\"568\" x2=\"544\" y2=\"588\" stroke=\"#ff0000\""),
              std::string::npos)
        << "the flow riser between the storeys";
    EXPECT_NE(svg1.find("x1=\"548\" y1=\"568\" x2=\"548\" y2=\"588\" stroke=\"#0000cc\""),
              std::string::npos)
        << "the return riser 4 pixels right of it";
    EXPECT_NE(svg1.find(">850<"), std::string::npos) << "radiator 1001 of 850 W";
    EXPECT_NE(svg1.find(">Strang West<"), std::string::npos) << "the strand's name field";
    EXPECT_NE(svg1.find(">2<"), std::string::npos) << "the second strand's button";
    // The boiler's cell shows its slide from the heating slides; the palette offers the heating
    // generator file's first page with the slides beside it.
    EXPECT_NE(svg1.find(firstStroke("Symbol Toolbars/Heizung/Slides/X_KESSELKomponente_V.sld")),
              std::string::npos)
        << "the boiler's slide drawn into its cell";
    EXPECT_NE(svg1.find(">Wärmeerzeuger<"), std::string::npos) << "the palette's page";
    EXPECT_NE(svg1.find(firstStroke("planlib/Slides/H_PUFFERSPEICHER.sld")), std::string::npos)
        << "the palette's buffer tank";
    renderSchemeEditorPng(first);

    // Strand 2 carries its own radiator (1002, 950 W).
    const std::string svg2 = readText(second);
    EXPECT_NE(svg2.find(">950<"), std::string::npos);
    EXPECT_NE(svg2.find(">Strang Ost<"), std::string::npos);
    renderSchemeEditorPng(second);

    const std::string stored = storedHeatingScheme(edited);
    EXPECT_NE(stored, drawn);
    EXPECT_NE(stored.find("Strang Nord"), std::string::npos) << stored;
    EXPECT_EQ(independentCheck(edited), "");

    // Opened again: the same scheme, on the strand last shown, and nothing to ask on closing.
    const fs::path again = folder / "again.svg";
    const fs::path reopened = folder / "reopened.dxf";
    result = runCadhostFresh(folder, home,
                             std::string(kSchemeDrawingType) +
                                 "#desktop press bnSchemaAssistentH\n"
                                 "#dialog DlgSchemeGenerator | @picture=" +
                                 again.string() + " | Beenden\n",
                             {"-i", edited.string(), "-o", reopened.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Sollen die letzten")) << result.transcript;
    EXPECT_EQ(storedHeatingScheme(reopened), stored);
    const std::string svg3 = readText(again);
    EXPECT_NE(svg3.find(">Strang Nord<"), std::string::npos);
    EXPECT_EQ(countOf(svg3, ">950<"), countOf(svg2, ">950<"));
}

TEST(SchemeEditor, AnUnreadableStoredSchemeIsReportedAndLeftAsItIs)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path scheme = drawDemoScheme(folder, home);
    const fs::path out = folder / "kept.dxf";
    // The stored text damaged; the user edits, says "Yes" to taking the changes, "No" to
    // replacing the stored scheme, then closes without taking them.
    const std::string script = std::string(kSchemeDrawingType) +
                               "(tvxsetvar \"SchemeDefinition_H\" \"kaputt\")\n"
                               "#desktop press bnSchemaAssistentH\n"
                               "#dialog DlgSchemeGenerator | Strangname=Neu | Beenden\n"
                               "#msgbox YES\n"
                               "#msgbox NO\n"
                               "#dialog DlgSchemeGenerator | Beenden\n"
                               "#msgbox NO\n";
    const CadhostResult result =
        runCadhostFresh(folder, home, script, {"-i", scheme.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Strangschema")) << "the reader's reason\n" << result.transcript;
    EXPECT_TRUE(result.hasLine("Soll es durch dieses Schema ersetzt werden?")) << result.transcript;
    EXPECT_EQ(storedHeatingScheme(out), "kaputt");
    EXPECT_EQ(independentCheck(out), "");
}

TEST(SchemeEditor, ANewSchemeTakesTheStoreysOfTheBuilding)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    // A drawing without a scheme: the editor starts a new one and, once it shows, takes the
    // building's storeys; nothing was changed by the user, so closing asks nothing.
    const fs::path picture = folder / "new.svg";
    const fs::path out = folder / "new.dxf";
    const std::string script = std::string(kSchemeDrawingType) +
                               "#desktop press bnSchemaAssistentH\n"
                               "#wait 200\n"
                               "#dialog DlgSchemeGenerator | @picture=" +
                               picture.string() + " | Beenden\n";
    const CadhostResult result = runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Sollen die letzten")) << result.transcript;
    const std::string svg = readText(picture);
    for (const char* key : {">EG<", ">OG1<", ">OG2<", ">DG<"})
        EXPECT_NE(svg.find(key), std::string::npos) << key << " beside its row";
    renderSchemeEditorPng(picture);
    EXPECT_EQ(storedHeatingScheme(out), "(none)");
}

TEST(SchemeEditor, SymbolsArePlacedSelectedDeletedAndMovedWithTheMouse)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    // A new drawing: the new scheme takes the building's 5 storeys (KG, EG, OG1, OG2, DG); two
    // strands are added on the right, so the scheme has 3 strands, and strand 1 is chosen again.
    // The canvas as the user sees it: storey s in the row from 588 - 76 s to 624 - 76 s, the
    // strand in the column 528..564, slot k of the right side centred at 585 + 39 k, of the
    // left side at 507 - 39 k.
    const fs::path before = folder / "placed.svg";
    const fs::path after = folder / "edited.svg";
    const fs::path out = folder / "edited.dxf";
    const std::string script =
        std::string(kSchemeDrawingType) +
        "#desktop press bnSchemaAssistentH\n"
        "#wait 200\n"
        "#dialog DlgSchemeGenerator | StrangRechts\n"
        "#dialog DlgSchemeGenerator | StrangRechts\n"
        "#dialog DlgSchemeGenerator | Strang1\n"
        // Radiators from the palette's page of heating surfaces: two on the right of storey 1,
        // one on the right and two on the left of storey 0.
        "#dialog DlgSgSymbols | Seite=Heizflächen | -\n"
        "#dialog DlgSchemeGenerator | @drag=Symbol5000>585,530 | @drag=Symbol5000>624,530"
        " | @drag=Symbol5000>585,606 | @drag=Symbol5000>507,606 | @drag=Symbol5000>468,606"
        " | @picture=" +
        before.string() +
        " | -\n"
        // Each new radiator opens the radiator dialog; cancelled, the radiator keeps the
        // values of the user's last radiator.
        "#dialog Heizkörper | Cancel\n#dialog Heizkörper | Cancel\n#dialog Heizkörper | Cancel\n"
        "#dialog Heizkörper | Cancel\n#dialog Heizkörper | Cancel\n"
        // Storey 0's right radiator moved up to storey 2.
        "#dialog DlgSchemeGenerator | @drag=585,606>585,454 | -\n"
        // Shift: both radiators of storey 1, deleted.
        "#dialog DlgSchemeGenerator | @keys=shift | @click=585,530 | @click=624,530 | @keys=none"
        " | @key=Delete | -\n"
        // A band over the left of storey 0 takes both radiators; Ctrl-click takes the second
        // out again; Delete removes the first one and leaves the second in its slot.
        "#dialog DlgSchemeGenerator | @drag=409,580>526,630 | @keys=ctrl | @click=468,606"
        " | @keys=none | @key=Delete | -\n"
        // Storey 2's radiator dropped on the button of strand 2, between strands 1 and 3.
        "#dialog DlgSchemeGenerator | @drag=585,454>Strang2 | -\n"
        // Taken back and done again.
        "#dialog DlgSchemeGenerator | Rueckgaengig\n"
        "#dialog DlgSchemeGenerator | Wiederherstellen\n"
        "#dialog DlgSchemeGenerator | @picture=" +
        after.string() +
        " | Beenden\n"
        "#msgbox YES\n";
    const CadhostResult result = runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Dialog \"DlgSchemeGenerator\":")) << result.transcript;
    const std::string stored = storedHeatingScheme(out);
    ASSERT_NE(stored.find("<Root>"), std::string::npos) << stored;
    EXPECT_EQ(storedCount(stored, "Storey"), 5);
    EXPECT_EQ(storedCount(stored, "StrangData"), 3);
    EXPECT_EQ(storedSide(stored, 0, 0, "L"), "- Radiator ");
    EXPECT_EQ(storedSide(stored, 0, 0, "R"), "");
    EXPECT_EQ(storedSide(stored, 1, 0, "R"), "") << "both deleted";
    EXPECT_EQ(storedSide(stored, 2, 0, "R"), "");
    EXPECT_EQ(storedSide(stored, 2, 1, "R"), "Radiator1 ") << "on strand 2, connection mode 1";
    EXPECT_EQ(independentCheck(out), "");

    // Before the edits the canvas showed the five radiators with their captions (no room, the
    // output of a new user's last radiator: "1000"); afterwards strand 1 shows one radiator
    // only.
    EXPECT_EQ(countOf(readText(before), ">1000<"), 5);
    EXPECT_EQ(countOf(readText(after), ">1000<"), 1);
    renderSchemeEditorPng(before);
    renderSchemeEditorPng(after);
}

// A drawing from elsewhere whose settings give a page a millimetre wide: the demo's scheme
// would span hundreds of pages, each with its dashed page line, and a wider scheme up to two
// billion. Drawing it again, the scheme is drawn without its sheet and the user told the
// limit; on an A3 page it keeps its frame and title block.
TEST(SchemeEditor, ASchemeOverMoreThanAHundredPagesIsDrawnWithoutItsSheet)
{
    struct Case {
        int width;
        int height;
        bool sheet;
    } cases[] = {{1, 100000, false}, {420, 297, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TempFolder folder;
        const fs::path home = folder / "home";
        fs::create_directories(home);
        const fs::path scheme = drawDemoScheme(folder, home);
        {
            auto db = readDrawing(scheme);
            ASSERT_TRUE(db);
            TARVEXVARS store(db.get());
            store.make_set("FORMAT_BREITE", c.width, 0);
            store.make_set("FORMAT_HOEHE", c.height, 0);
            ASSERT_TRUE(host::dxf::writeDxfFile(*db, scheme).ok());
        }
        const fs::path out = folder / "redrawn.dxf";
        const CadhostResult result = runCadhostFresh(folder, home,
                                                     std::string(kSchemeDrawingType) +
                                                         "#desktop press bnSchemaAssistentH\n"
                                                         "#dialog DlgSchemeGenerator | Zeichnen\n",
                                                     {"-i", scheme.string(), "-o", out.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        expectWithinGuards(result, "a scheme drawn on pages a millimetre wide",
                           30.0 * kInstrumentedTime, static_cast<long>(600 * kInstrumentedMemory));
        EXPECT_EQ(result.hasLine("Der Rahmen des Schemas reicht über mehr als 100 Seiten; das "
                                 "Schema wird ohne Blatt gezeichnet."),
                  !c.sheet)
            << result.transcript;

        auto drawing = readDrawing(out);
        ASSERT_TRUE(drawing);
        int titleBlocks = 0;
        int pageLines = 0;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (host::db::ObjectId id : space->entityIds()) {
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref.ok()) {
                titleBlocks += ref->blockName() == "Schriftfeld_Handwerker" ? 1 : 0;
            }
            if (host::db::ObjectPtr<host::db::Line> line(id); line.ok())
                pageLines += line->linetype() == "ACAD_ISO02W100" ? 1 : 0;
        }
        EXPECT_EQ(titleBlocks, c.sheet ? 1 : 0);
        if (!c.sheet) {
            EXPECT_EQ(pageLines, 0);
        }
        EXPECT_GT(space->entityIds().size(), 20u) << "the scheme itself is drawn";
        EXPECT_EQ(independentCheck(out), "");
    }
}

TEST(SchemeEditor, ABuildingFileIsImportedAndABrokenOneChangesNothing)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path broken = folder / "broken.pro";
    std::ofstream(broken) << "<Projekt>\nVERSION=9\n<Strang\n";
    const fs::path project =
        fs::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro";
    const fs::path out = folder / "imported.dxf";
    const fs::path kept = folder / "kept.svg";
    // First the broken file (a message; the new scheme of the building's storeys stays),
    // then the project: its 2 storeys and 2 strands with their radiators.
    const std::string script = std::string(kSchemeDrawingType) +
                               "#desktop press bnSchemaAssistentH\n"
                               "#wait 200\n"
                               "#file " +
                               broken.string() +
                               "\n"
                               "#dialog DlgSchemeGenerator | Import\n"
                               "#msgbox OK\n"
                               "#dialog DlgSchemeGenerator | @picture=" +
                               kept.string() +
                               " | StrangRechts\n"
                               "#file " +
                               project.string() +
                               "\n"
                               "#dialog DlgSchemeGenerator | Import\n"
                               "#dialog DlgSchemeGenerator | Beenden\n"
                               "#msgbox YES\n";
    const CadhostResult result = runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("broken.pro")) << "the reason names the file\n" << result.transcript;
    const std::string svg = readText(kept);
    for (const char* key : {">KG<", ">EG<", ">OG1<", ">OG2<", ">DG<"})
        EXPECT_NE(svg.find(key), std::string::npos) << key << ": the new scheme stayed";
    const std::string stored = storedHeatingScheme(out);
    EXPECT_EQ(storedCount(stored, "Storey"), 2) << stored;
    EXPECT_EQ(storedCount(stored, "StrangData"), 2);
    EXPECT_NE(stored.find("Strang West"), std::string::npos);
    EXPECT_EQ(independentCheck(out), "");
}

TEST(SchemeEditor, AStoreyAddedInTheStoreyTableJoinsTheScheme)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    // A new drawing: the new scheme takes the building's 5 storeys. The storey table shows them
    // and the user adds an attic on top; the scheme gets it as its sixth storey.
    const fs::path picture = folder / "storeys.svg";
    const fs::path out = folder / "storeys.dxf";
    const std::string script = std::string(kSchemeDrawingType) +
                               "#desktop press bnSchemaAssistentH\n"
                               "#wait 200\n"
                               "#dialog DlgSchemeGenerator | Geschosse\n"
                               "#dialog Geschosstabelle | Name=Spitzboden | Höhe=2400"
                               " | Deckendicke=150 | Hinzufügen\n"
                               "#dialog Geschosstabelle | OK\n"
                               "#dialog DlgSchemeGenerator | @picture=" +
                               picture.string() +
                               " | Beenden\n"
                               "#msgbox YES\n";
    const CadhostResult result = runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Dialog \"Geschosstabelle\":")) << result.transcript;
    const std::string stored = storedHeatingScheme(out);
    EXPECT_EQ(storedCount(stored, "Storey"), 6) << stored;
    EXPECT_NE(stored.find("Spitzboden"), std::string::npos) << stored;
    EXPECT_NE(readText(picture).find(">SPITZBODEN<"), std::string::npos)
        << "the new storey's key beside its row";

    // The drawing keeps the storey record: on top of the others, 2400 high.
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    const auto attic = tvxGeschossManager::instance().getAtDictkuerzel("SPITZBODEN", db.get());
    ASSERT_TRUE(attic);
    EXPECT_EQ(attic->designation, CString("Spitzboden"));
    EXPECT_EQ(attic->height, 2400.0);
    EXPECT_EQ(attic->slabThickness, 150.0);
    const auto below = tvxGeschossManager::instance().getAtNummer(attic->number - 1, db.get());
    ASSERT_TRUE(below);
    EXPECT_EQ(attic->elevation, below->elevation + below->height);
    EXPECT_EQ(independentCheck(out), "");
    renderSchemeEditorPng(picture);
}

TEST(SchemeEditor, TheContextMenusCopyAndPasteSymbolsStrandsAndSetStoreyOptions)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    // The new scheme's 5 storeys and 3 strands as in the mouse test: storey s in the row from
    // 588 - 76 s, the strand column centred at 546, the right side's slot 0 at 585.
    const fs::path picture = folder / "menus.svg";
    const fs::path out = folder / "menus.dxf";
    const std::string script =
        std::string(kSchemeDrawingType) +
        "#desktop press bnSchemaAssistentH\n"
        "#wait 200\n"
        "#dialog DlgSchemeGenerator | StrangRechts\n"
        "#dialog DlgSchemeGenerator | StrangRechts\n"
        "#dialog DlgSchemeGenerator | Strang1\n"
        "#dialog DlgSgSymbols | Seite=Heizflächen | -\n"
        "#dialog DlgSchemeGenerator | @drag=Symbol5000>585,606 | -\n"
        // The new radiator is chosen in the radiator dialog at once, and its data edited
        // again from its menu.
        "#dialog Heizkörper | Baulänge [mm]=1200 | OK\n"
        "#dialog DlgSchemeGenerator | @click=585,606 | -\n"
        "#dialog Kontextmenü | Heizkörperdaten...\n"
        "#dialog Heizkörper | Raumbezeichnung=Bad | OK\n"
        // A plain click on the radiator opens its menu: copied.
        "#dialog DlgSchemeGenerator | @click=585,606 | -\n"
        "#dialog Kontextmenü | Kopieren\n"
        // Strand 2, storey 1: pasted with the right button.
        "#dialog DlgSchemeGenerator | Strang2\n"
        "#dialog DlgSchemeGenerator | @rclick=585,530 | -\n"
        "#dialog Kontextmenü | Einfügen\n"
        // Storey options of storey 0 of strand 2: 3100 high, pipes above.
        "#dialog DlgSchemeGenerator | @rclick=546,606 | -\n"
        "#dialog Kontextmenü | Geschossoptionen...\n"
        "#dialog Geschossoptionen | Gesamthoehe=3100 | oben=1 | OK\n"
        // Strand 1 copied onto a new fourth strand from the strand button's menu.
        "#dialog DlgSchemeGenerator | @rclick=Strang1 | -\n"
        "#dialog Kontextmenü | Strang kopieren...\n"
        "#dialog Strang kopieren | Ziel=4. Strang (wird angelegt) | Kopieren\n"
        "#dialog DlgSchemeGenerator | @picture=" +
        picture.string() +
        " | Beenden\n"
        "#msgbox YES\n";
    const CadhostResult result = runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Dialog \"DlgSchemeGenerator\":")) << result.transcript;
    EXPECT_FALSE(result.hasLine("Kontextmenü: kein Eintrag")) << result.transcript;
    const std::string stored = storedHeatingScheme(out);
    ASSERT_NE(stored.find("<Root>"), std::string::npos) << stored;
    EXPECT_EQ(storedCount(stored, "StrangData"), 4);
    const std::string radiator = storedSide(stored, 0, 0, "R");
    EXPECT_EQ(radiator.rfind("Radiator", 0), 0u) << radiator;
    EXPECT_EQ(storedSide(stored, 1, 1, "R"), radiator) << "pasted into strand 2, storey 1";
    // The radiator's data as the radiator dialog left it: 1200 long from the drop, the room
    // name from its menu.
    EXPECT_NE(stored.find("RadiatorData=:Bad:"), std::string::npos) << stored;
    EXPECT_NE(stored.find(":500:100:1200:"), std::string::npos) << "height, depth, length";
    EXPECT_EQ(storedSide(stored, 0, 3, "R"), radiator) << "strand 1 copied onto strand 4";
    EXPECT_NE(stored.find("3100"), std::string::npos) << "the storey's height";
    EXPECT_EQ(independentCheck(out), "");
    // The canvas shows strand 2 with the pasted radiator's caption: the output the dialog showed
    // a new user's radiator and kept on OK.
    EXPECT_EQ(countOf(readText(picture), ">1000<"), 1);
    EXPECT_EQ(countOf(readText(picture), ">0<"), 0);
    renderSchemeEditorPng(picture);
}

TEST(SchemeEditor, AFlatStationIsChosenWhereItIsDroppedAndChangedFromItsMenu)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    // The layout of the mouse test: storey 0's right slot 0 at 585,606. The palette's heat
    // generators: boiler, buffer tank, flat station.
    const fs::path picture = folder / "station.svg";
    const fs::path out = folder / "station.dxf";
    const std::string script =
        std::string(kSchemeDrawingType) +
        "#desktop press bnSchemaAssistentH\n"
        "#wait 200\n"
        "#dialog DlgSchemeGenerator | StrangRechts\n"
        "#dialog DlgSchemeGenerator | StrangRechts\n"
        "#dialog DlgSchemeGenerator | Strang1\n"
        "#dialog DlgSgSymbols | Seite=Wärmeerzeuger | -\n"
        // Dropped and the station dialog cancelled: no station.
        "#dialog DlgSchemeGenerator | @drag=Symbol5002>585,606 | -\n"
        "#dialog Wohnungsstation | Cancel\n"
        // Dropped again: a station with circulation, 4.2 kW, its heating circuit at 40/30.
        "#dialog DlgSchemeGenerator | @drag=Symbol5002>585,606 | -\n"
        "#dialog Wohnungsstation | Station=HS_TEZ_WoSt | Heizleistung=4200"
        " | Vorlauf Heizkreis=40 | Ruecklauf Heizkreis=30 | OK\n"
        // From its menu: mirrored; the values entered at the drop are offered again.
        "#dialog DlgSchemeGenerator | @click=585,606 | -\n"
        "#dialog Kontextmenü | Wohnungsstation...\n"
        "#dialog Wohnungsstation | Gespiegelt=1 | OK\n"
        "#dialog DlgSchemeGenerator | @picture=" +
        picture.string() +
        " | Beenden\n"
        "#msgbox YES\n";
    const CadhostResult result = runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Dialog \"DlgSchemeGenerator\":")) << result.transcript;
    EXPECT_FALSE(result.hasLine("Dialog \"Wohnungsstation\":")) << result.transcript;
    EXPECT_FALSE(result.hasLine("Error loading module")) << result.transcript;
    const std::string stored = storedHeatingScheme(out);
    ASSERT_NE(stored.find("<Root>"), std::string::npos) << stored;
    EXPECT_EQ(storedSide(stored, 0, 0, "R"), "WoSt ") << "one station, from the second drop";
    // The station as the scheme keeps it, read back from the drawing.
    std::unique_ptr<basekit::CNode> root(basekit::CNode::ReadFromString(CString(stored.c_str())));
    ASSERT_NE(root, nullptr);
    // Storey 0, strand 1, right side, slot 0.
    const basekit::CNode* station = nullptr;
    if (const basekit::CNode* storey = root->GetChild(CString("Storey")))
        if (const basekit::CNode* strand = storey->GetChild(CString("Strang")))
            if (const basekit::CNode* side = strand->GetChild(CString("R")))
                if (side->GetChildCount() > 0)
                    station = side->GetChild(0)->GetChild(CString("DrawStation"));
    ASSERT_NE(station, nullptr) << stored;
    const std::string file = station->GetStringLeafValue(nullptr, "BlockFile2D").str();
    EXPECT_NE(file.find("Data/planlib/Wohnungsstationen/HS_TEZ_WoSt_L.dwg"), std::string::npos)
        << file;
    EXPECT_TRUE(fs::exists(fs::path(file).replace_extension(".dxf"))) << file;
    EXPECT_EQ(station->GetIntLeafValue(nullptr, "Mirror"), 1);
    EXPECT_DOUBLE_EQ(station->GetDoubleLeafValue("HzEed", "Q"), 4200.0);
    EXPECT_NEAR(station->GetDoubleLeafValue("HzEed", "auslTemp_K_VL"), 313.15, 1e-9);
    EXPECT_NEAR(station->GetDoubleLeafValue("HzEed", "auslTemp_K_RL"), 303.15, 1e-9);
    EXPECT_EQ(independentCheck(out), "");
    // The canvas shows the station's slide in its cell.
    EXPECT_NE(readText(picture).find(firstStroke("Symbol Toolbars/Heizung/Slides/WoSt.sld")),
              std::string::npos);
    renderSchemeEditorPng(picture);
}
