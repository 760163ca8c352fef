// The planning tools' desktop in cadhost: every item in order, buttons pasting their commands, a
// page writing a setting, and the symbol edit commands on placed symbols.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/DesktopPresses.h"
#include "tests/support/PythonChecker.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace e2e;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
namespace fs = std::filesystem;

namespace {

// The desktop of plantools as a fresh installation of the standard edition shows it (no
// converter folders, not the Kelvorn edition).
const char* const kDesktop = R"(  page DlgZeichnen
  expandable DlgRohrleitung "Rohrkonstruktion <"
  expandable DlgEinbauteile "Einbauteile <"
  button bnVerteiler "Verteiler ..."
  button bnSchemaAssistentS "Schemagenerator, Trinkwasser ..."
  button bnSchemaAssistentA "Schemagenerator, Abwasser ..."
  button bnSchemaAssistentH "Schemagenerator, Heizung ..."
  button bnSchemaAssistentG "Schemagenerator, Gas ..."
  expandable DlgGeschossSchnitt "Geschossschnitt <"
  expandable DlgSymbolFuncs "Symbole-Funktionen"
  expandable DlgSymbols "Symbole ..."
  button bnSymbolToolbar "Symbole ..."
  button bnUserToolbar "Benutzersymbole ..."
  expandable DlgLeitung "Leitung <"
  expandable DlgTrasse "Trasse <"
  expandable DlgAnbindenStarr "Starr anbinden <"
  button DlgAnbindenFlex "Flexibel anbinden <"
  expandable DlgFittings "Fittings <"
  expandable DlgKnoten "Knoten <"
  expandable DlgKreuzung "Kreuzung <"
  button bnLeitungenVerbinden "Leitungen verbinden <"
  button bnHeizkoerper "Heizkörper ..."
  expandable DlgKanal "Kanal <"
  expandable DlgStrompfad "Strompfad <"
  expandable DlgNummerierung "Nummerierung <"
  button bnGaszaehler "Gaszähler ..."
  expandable DlgGrundelemente "Grundelemente"
  button bnBlockEinfuegen "Block einfügen <"
  button bnTextstilAendern "Textstil ändern <"
  button bnMText "M-Text <"
  expandable DlgStandardTexte "Standard-Texte"
  expandable DlgBezugsLinie "Bezugslinie <"
  button bnRaumnummer "Raumnummer <"
  expandable DlgLegende "Legende <"
  button bnLTBuchstabe "LT-Buchstabe <"
  button bnEditieren "Editieren <"
  expandable DlgSearchAndReplace "Suchen und Ersetzen <"
  button bnTranslation "Übersetzung ..."
  button bnLeitungsHoehe "Leitungshöhe ..."
  button bnRemoveMarker "Report-Layer löschen"
  button bnLIK "Layerinhalt kopieren <"
  button bnLIV "Layerinhalt verschieben <"
  expandable DlgEditierBefehle "Erweiterte Editierbefehle"
  page DlgSymbolEdit
  expandable DlgTeilAendern "Teiländern <"
  expandable DlgEigenschaften "Eigenschaften übertragen <"
  button bnFarbenAendern "Farben ändern <"
  button bnTextstilAendern "Textstil ändern <"
  button bnMultiDwgEdit "Multi-DWG Editor ..."
  button bnLVW "Layer-Verwaltung ..."
  expandable DlgELayer "ELayer <"
  expandable DlgEinstellungen "Einstellungen"
  expandable DlgAbfragen "Abfragen"
  button bnZeichnungshilfen "Zeichnungshilfen ..."
  button bnPlot "Plotten ..."
  button bnFMAttributeBearbeiten "Bauteildaten bearbeiten ..."
  button bnFMAttributeDatenschema "Bauteilgruppen bearbeiten ..."
  button bnFMAttribute2Blockattribute "Bauteildaten -> Blockattribute"
  expandable DlgFMBeschriften "Bauteildaten beschriften"
  expandable DlgFmDbMatch "Bauteildatenbank"
  page DlgEinbauart
  page DlgFasenFaktor
  expandable DlgDrawUtils "Zeichnen-Funktionen"
  button bnLeitungStarr "Starre Leitung zeichnen <"
  button bnLeitungFlex "Flexible Leitung zeichnen <"
  button bnDachAssistent "Dachassistent ..."
  button bnDachAblauf "Dachablauf ..."
  button bnBefestigungen "Befestigungen ..."
  button bnAnbindenDruck "Starr anbinden 45° <"
  button bnAnbindenSchlauch "Anbinden mit Schlauch <"
  button bnAnbindenEinrohr "Einrohranbindung <"
  button bnSprinklerRoomAssistent "Raumkontur ..."
  button bnSprinklerAssistent "Sprinkler ..."
  button bnSprinklerBefestigungen "Befestigungen ..."
  label labEntwStep1 "Schritt 1"
  label labEntwStep2 "Schritt 2"
  label labEntwStep3 "Schritt 3"
  label labEntwStep4 "Schritt 4"
  label labEntwStep5 "Schritt 5"
  label labEntwStep6 "Schritt 6"
  button bnEntwGenerator "Netzgenerator ..."
  button bnEntwAusgabe "Ausgabe ..."
  button bnFreispiegelAblauf "Dachablauf (Freispiegel) ..."
  button bnHygieneSettings
  button bnHydraulics "Hydraulische Schaltungen ..."
  button bnWohnungsstation "Wohnungsstation ..."
  button bnHygieneAssistent "Hygiene-Assistent ..."
  button bnKelvornCompose "Schema-Composer ...")";

TEST(PlantoolsDesktop, ListsEveryItemInOrderAndItsButtonsPasteTheirCommands)
{
    TempFolder folder;
    const CadhostResult result = runCadhost(folder,
                                            "#desktop list\n"
                                            "#desktop press bnLIK\n"
                                            "\n"
                                            "#desktop press bnVerteiler\n"
                                            "#dialog DlgVerteilerAufbau | Abbrechen\n"
                                            "#desktop press bnSchemaAssistentH\n"
                                            "#desktop press DlgGeschossSchnitt\n"
                                            "#esc\n"
                                            "#desktop press bnLIV\n"
                                            "\n"
                                            "#desktop press bnRemoveMarker\n"
                                            "#desktop press bnEditieren\n"
                                            "\n"
                                            "#desktop press bnTranslation\n"
                                            "#dialog DlgTranslation | Abbrechen\n"
                                            "#desktop press bnLeitungenVerbinden\n"
                                            "\n"
                                            "#desktop DlgSymbolEdit | Kopieren\n"
                                            "\n"
                                            "#desktop DlgSymbolFuncs | Faktor=0.75\n"
                                            "(tvxgetvar \"SYMBOLE_FAKTOR\")\n"
                                            "#desktop DlgSymbolFuncs | Mehrfach=0\n"
                                            "(tvxgetvar \"SYMBOLE_MULTIPLE\")\n",
                                            {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string& out = result.transcript;
    // The module's items follow those of the modules loaded before it, in one block.
    const std::size_t first = out.find("  page DlgZeichnen\n");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.substr(first, std::string(kDesktop).size()), kDesktop);
    for (const char* line :
         {"Command: COPYLAYER\n", "Command: VERTEILER\n", "Command: SchemeGenerator\n",
          "Command: GESCHOSSSCHNITT\n", "Command: MOVELAYER\n", "Command: RemoveMarker\n",
          "Command: TVXDEDIT\n", "Command: UEBERSETZUNG\n", "Command: AutoConnectLines\n",
          "Command: COPYBLOCK\n", "(tvxgetvar \"SYMBOLE_FAKTOR\")\n0.75\n",
          "(tvxgetvar \"SYMBOLE_MULTIPLE\")\n0\n"})
        EXPECT_TRUE(result.hasLine(line)) << line << out;
    // The manifold tool is built: its button opens the composition dialog.
    EXPECT_FALSE(result.hasLine("nicht verfügbar: VERTEILER")) << out;
}

// The M-Text button: the text height and colour of the settings (5 mm at the plan's scale 1:50
// gives 250; colour 3) and a line weight to match the height (0.50 mm), then the host's MTEXT
// on the user's box and lines. A backslash and braces the user types stay characters.
TEST(PlantoolsDesktop, TheMTextButtonEndsInATextOfTheSettingsHeightAndColour)
{
    TempFolder folder;
    TempFolder home;
    const fs::path out = folder / "mtext.dxf";
    const CadhostResult result = runCadhostFresh(folder, home.path(),
                                                 "(tvxsetvar \"TEXTHOEHE\" 5.0)\n"
                                                 "(tvxsetvar \"TEXTFARBE\" 3)\n"
                                                 "#desktop press bnMText\n"
                                                 "100,1000\n"
                                                 "1600,400\n"
                                                 "Heizkreis Nord\n"
                                                 "Vorlauf {max.} 70\\55\n"
                                                 "\n",
                                                 {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Current text style:  \"Standard\"  Text height:  250\n"))
        << result.transcript;
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    std::vector<ObjectId> texts;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::MText> text(id); text)
            texts.push_back(id);
    ASSERT_EQ(texts.size(), 1u) << result.transcript;
    ObjectPtr<host::db::MText> text(texts.front());
    EXPECT_EQ(text->contents(), "Heizkreis Nord\\PVorlauf \\{max.\\} 70\\\\55");
    EXPECT_DOUBLE_EQ(text->textHeight(), 250.0);
    EXPECT_EQ(text->colorIndex(), 3);
    EXPECT_EQ(text->lineWeight(), 50);
    // The box's top left corner holds the text, as wide as the box.
    EXPECT_TRUE(text->location().isEqualTo({100, 1000, 0}));
    EXPECT_DOUBLE_EQ(text->width(), 1500.0);
    EXPECT_EQ(text->attachment(), host::db::MText::Attachment::TopLeft);
    text.close();
    space.close();
    // Another CAD program reads it: the independent reader finds the two lines.
    EXPECT_EQ(independentCheck(out), "");
    const tvxtest::PythonRun read = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "d = ezdxf.readfile(sys.argv[1])\n"
        "for e in d.modelspace().query('MTEXT'):\n"
        "    print(e.dxf.char_height, e.dxf.color, e.plain_text().split('\\n'))\n",
        {out.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "250.0 3 ['Heizkreis Nord', 'Vorlauf {max.} 70\\\\55']\n");
}

// Two flag symbols: a staff from (0,-5) to (0,5) with a flag to (8,5), and a foot along x to
// (10,0); one at 100,100 and one at 300,100, both unturned.
void writeFlags(const fs::path& path)
{
    host::db::Database db;
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("FLAGGE"));
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, -5, 0), Point3d(0, 5, 0)));
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 5, 0), Point3d(8, 5, 0)));
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    }
    for (double x : {100.0, 300.0})
        (void)db.appendToModelSpace(
            std::make_unique<host::db::BlockReference>(Point3d(x, 100, 0), block));
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

// Where the flag's tip (8,5 in the block) lies in the drawing.
std::vector<Point3d> flagTips(host::db::Database& db)
{
    std::vector<Point3d> tips;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::BlockReference> reference(id);
        if (reference)
            tips.push_back(Point3d(8, 5, 0).transformBy(reference->blockTransform()));
    }
    return tips;
}

TEST(PlantoolsDesktop, SymbolsAreMirroredAboutTheAxisBesideThePickAndTheFactorIsAsked)
{
    TempFolder folder;
    const fs::path start = folder / "flags.dxf";
    const fs::path out = folder / "out.dxf";
    writeFlags(start);
    const CadhostResult result = runCadhost(folder,
                                            "SymbolSpiegeln\n100,101\n"
                                            "SymbolSpiegeln\n305,100\n"
                                            "SymbolFaktor\n0.25\n"
                                            "(tvxgetvar \"SYMBOLE_FAKTOR\")\n",
                                            {"-i", start.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Faktor für die Symbolgröße <0.5000>: ")) << result.transcript;
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"SYMBOLE_FAKTOR\")\n0.25\n")) << result.transcript;
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    const std::vector<Point3d> tips = flagTips(*db);
    ASSERT_EQ(tips.size(), 2u) << "the mirrored symbols replace the originals";
    // Picked above: top and bottom swap (108,105 -> 108,95). Picked to the right: left and
    // right swap (308,105 -> 292,105).
    EXPECT_TRUE(tips[0].isEqualTo(Point3d(108, 95, 0))) << tips[0].x << "," << tips[0].y;
    EXPECT_TRUE(tips[1].isEqualTo(Point3d(292, 105, 0))) << tips[1].x << "," << tips[1].y;
    EXPECT_EQ(independentCheck(out), "");
}

} // namespace

namespace {

// Symbols of the shipped symbol file and others, each block a short line: three valves, one pump,
// two radiators (heating), a washbasin (sanitary only), an anonymous block and a block that is
// no symbol.
void writeSymbolDrawing(const fs::path& path)
{
    host::db::Database db;
    const auto defineBlock = [&db](const std::string& name) {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        const ObjectId block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
        return block;
    };
    double x = 0.0;
    for (const auto& [name, count] : std::vector<std::pair<std::string, int>>{{"ABSPERRVENTIL", 3},
                                                                              {"Pumpe", 1},
                                                                              {"HEIZKOERPER", 2},
                                                                              {"WASCHTISCH", 1},
                                                                              {"*U7", 1},
                                                                              {"UNBEKANNT", 1}}) {
        const ObjectId block = defineBlock(name);
        for (int i = 0; i < count; ++i, x += 100.0)
            (void)db.appendToModelSpace(
                std::make_unique<host::db::BlockReference>(Point3d(x, 0, 0), block));
    }
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

std::string openedFile(const std::string& transcript)
{
    const std::string mark = "Öffnen: ";
    const std::size_t at = transcript.rfind(mark);
    if (at == std::string::npos)
        return std::string();
    const std::size_t end = transcript.find('\n', at);
    return transcript.substr(at + mark.size(), end - at - mark.size());
}

} // namespace

TEST(PlantoolsDesktop, PartsListCountsTheTradesSymbolsByTextAndOpensTheList)
{
    TempFolder folder;
    const fs::path start = folder / "symbols.dxf";
    writeSymbolDrawing(start);
    const CadhostResult result =
        runCadhost(folder, "#select W -50,-50 1000,50\nSymbolPartsList\n", {"-i", start.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string list = openedFile(result.transcript);
    ASSERT_FALSE(list.empty()) << result.transcript;
    // The heating trade: the washbasin is left out, the radiators have no description and are
    // listed under their display name, the anonymous block and the unknown one are not counted.
    EXPECT_EQ(readText(list), "Stückliste - Planung\n"
                              "Zeichnung: symbols.dxf\n"
                              "\n"
                              " Anzahl  Bezeichnung\n"
                              "      3  Absperrventil DN 20\n"
                              "      2  Heizkörper\n"
                              "      1  Umwälzpumpe\n");
}

namespace {

// A tag block with a constant attribute and two others, "NR" 5 above and "TYP" 5 below the
// insertion point: one reference at 100,100 whose "NR" was moved, turned and enlarged, and one
// at 300,100 scaled 2 in x whose attributes stand at its insertion point.
void writeTags(const fs::path& path)
{
    host::db::Database db;
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("TAG"));
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        auto fixed =
            std::make_unique<host::db::AttributeDefinition>(Point3d(0, 0, 0), "K", "FEST", "", 1.0);
        fixed->setFlags(host::db::kAttributeConstant);
        (void)record->appendEntity(std::move(fixed));
        (void)record->appendEntity(std::make_unique<host::db::AttributeDefinition>(
            Point3d(0, 5, 0), "1", "NR", "Nummer", 2.5));
        (void)record->appendEntity(std::make_unique<host::db::AttributeDefinition>(
            Point3d(0, -5, 0), "A", "TYP", "Typ", 2.0));
    }
    const auto place = [&](const Point3d& at, const host::geom::Scale3d& scale, const Point3d& nr,
                           double nrHeight, const Point3d& typ) {
        auto reference = std::make_unique<host::db::BlockReference>(at, block);
        (void)reference->setScaleFactors(scale);
        const ObjectId id = *db.appendToModelSpace(std::move(reference));
        ObjectPtr<host::db::BlockReference> placed(id, OpenMode::ForWrite);
        auto number = std::make_unique<host::db::Attribute>(nr, "7", "NR", nrHeight);
        number->setRotation(0.3);
        (void)placed->appendAttribute(std::move(number));
        (void)placed->appendAttribute(std::make_unique<host::db::Attribute>(typ, "B", "TYP", 2.0));
    };
    place(Point3d(100, 100, 0), {1, 1, 1}, Point3d(130, 130, 0), 5.0, Point3d(100, 95, 0));
    place(Point3d(300, 100, 0), {2, 1, 1}, Point3d(300, 100, 0), 2.5, Point3d(300, 100, 0));
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

struct AttributeState {
    std::string tag;
    Point3d position;
    double height;
    double rotation;
    std::string layer;
};

std::vector<AttributeState> attributesOf(host::db::Database& db)
{
    std::vector<AttributeState> states;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference)
            continue;
        for (ObjectId attributeId : reference->attributeIds()) {
            ObjectPtr<host::db::Attribute> attribute(attributeId);
            states.push_back({attribute->tag(), attribute->position(), attribute->height(),
                              attribute->rotation(), attribute->layer()});
        }
    }
    return states;
}

} // namespace

TEST(PlantoolsDesktop, RapPutsMovedAttributesBackToTheirDefinitions)
{
    TempFolder folder;
    const fs::path start = folder / "tags.dxf";
    const fs::path out = folder / "out.dxf";
    writeTags(start);
    const CadhostResult result =
        runCadhost(folder, "RAP\n\n\n", {"-i", start.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Attribut von 130,130,0 an 100,105,0 korrigiert!"))
        << result.transcript;
    EXPECT_FALSE(result.hasLine("Attribut von 100,95,0")) << "an attribute in place is quiet";
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    const std::vector<AttributeState> states = attributesOf(*db);
    ASSERT_EQ(states.size(), 4u);
    struct Expected {
        const char* tag;
        Point3d position;
        double height;
    };
    // The constant definition has no place: the references' attributes pair with NR and TYP.
    // The reference scaled 2 in x takes its attributes piece by piece, their heights doubled.
    const Expected expected[] = {{"NR", Point3d(100, 105, 0), 2.5},
                                 {"TYP", Point3d(100, 95, 0), 2.0},
                                 {"NR", Point3d(300, 105, 0), 5.0},
                                 {"TYP", Point3d(300, 95, 0), 4.0}};
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(states[i].tag, expected[i].tag);
        EXPECT_TRUE(states[i].position.isEqualTo(expected[i].position))
            << states[i].position.x << "," << states[i].position.y;
        EXPECT_DOUBLE_EQ(states[i].height, expected[i].height);
        EXPECT_NEAR(states[i].rotation, 0.0, 1e-12);
        EXPECT_EQ(states[i].layer, "0");
    }
    EXPECT_EQ(independentCheck(out), "");
}

TEST(PlantoolsDesktop, SymbolsAreLabelledAndTheirInformationShown)
{
    TempFolder folder;
    const fs::path start = folder / "symbols.dxf";
    const fs::path out = folder / "out.dxf";
    writeSymbolDrawing(start);
    // The first valve (0,0 to 10,0) labelled with its display name, then with its description;
    // then the information of the pump and of the block that is no symbol, asked for one after
    // the other (several symbols are the new user's setting) until Enter.
    const CadhostResult result = runCadhost(folder,
                                            "LabelSymbol\n5,0\n0,50\n"
                                            "(tvxsetvar \"SYMBOLE_BESCHRIFTEN\" 1)\n"
                                            "LabelSymbol\n5,0\n0,80\n"
                                            "SymbolInfo\n305,0\n805,0\n\n",
                                            {"-i", start.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string shown = result.transcript + result.errors;
    EXPECT_NE(shown.find("(64) Pumpe"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(48) Kein Text vorhanden!\nUNBEKANNT"), std::string::npos) << shown;
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    std::vector<std::pair<std::string, Point3d>> texts;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::MText> text(id); text)
            texts.emplace_back(text->contents(), text->location());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].first, "Absperrventil");
    EXPECT_TRUE(texts[0].second.isEqualTo(Point3d(0, 50, 0)));
    // A leaf's value is its first field: the short form after the ':' is not placed.
    EXPECT_EQ(texts[1].first, "Absperrventil DN 20");
    EXPECT_EQ(independentCheck(out), "");
}

// Every desktop item of the three modules, every button of their pages and every entry of the
// menus those buttons open, pressed once in a drawing of the ventilation trade (whose duct page
// pastes its element into KANAL): whatever they paste is a command the host or a module knows.
// The two fixing commands are answered by programs outside the suite, which a user without them
// meets as unknown.
TEST(PlantoolsDesktop, EveryCommandAButtonOrMenuPastesIsKnown)
{
    TempFolder folder;
    TempFolder home;
    const std::vector<CadhostResult> runs = pressEveryDesktopItem(folder, home.path());
    ASSERT_GE(runs.size(), 3u) << "the drawing aids' menu and its zoom menu were chosen from";

    for (const CadhostResult& run : runs) {
        std::istringstream lines(run.transcript);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.find("Kein Element"), std::string::npos) << "a press that missed";
            if (line.find("Unknown command") != std::string::npos) {
                EXPECT_TRUE(line.find("\"12056BEFEST\"") != std::string::npos ||
                            line.find("\"SPRINKBEFEST\"") != std::string::npos)
                    << line;
            }
        }
    }
    // The host commands the buttons and the drawing aids' zoom menu paste were among them.
    std::string all;
    for (const CadhostResult& run : runs)
        all += run.transcript;
    for (const char* command : {"Command: _MTEXT", "Command: ._STYLE", "Command: ._+DSETTINGS",
                                "Command: _INSERT", "Command: ._UNITS", "'._ZOOMMSTAB"})
        EXPECT_NE(all.find(command), std::string::npos) << command;
}
