// The scheme generator's dialogs swept field by field, as a new user types them in cadhost: the
// options of each trade, the strand options, the storey options, the storey and strand copies,
// the pipe section data and the lower left corner shown, each field typed with a value other than
// its default and the drawn scheme measured against it by hand.
//
// The heating rows: a scheme drawing (drawing type 1), the heating scheme generator opened from
// the desktop on a new scheme (five storeys from the framework, each 2750 high, one strand), one
// radiator dropped on the first storey's right side of strand 1, the scheme drawn without a boiler
// (the generator's question answered yes). Drawn so: the storeys from y 1500 up, 2750 each, the
// strand's label 100 above the top storey (y 15350); the radiator's flow and return run along
// y 1575 and, 40 below it (the options' default), 1535.
//
// The installed data holds symbols to drop for the heating generator only, so the drinking-water,
// sewerage and gas rows type their dialogs on a scheme file loaded with "Laden", as a user opens
// a scheme received from someone else.
#include "tests/e2e/DialogSweep.h"

#include "platform/host/db/TypedValue.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace scheme_sweep {
namespace {

using dialog_sweep::blocksDrawn;
using dialog_sweep::expectAt;
using dialog_sweep::linesDrawn;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;

// The heating scheme with its radiator, `answers` typed before it is drawn.
std::string heatingScheme(const std::string& answers)
{
    return "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n#desktop press bnSchemaAssistentH\n#wait 200\n"
           "#dialog DlgSgSymbols | Seite=Heizflächen | -\n"
           "#dialog DlgSchemeGenerator | @drag=Symbol5000>585,606 | -\n#dialog Heizkörper | OK\n" +
           answers + "#msgbox YES\n#dialog DlgSchemeGenerator | Zeichnen\n";
}

// The heating scheme with a floor-heating manifold (the second symbol of "Heizflächen") dropped
// where the radiator goes, `answers` typed before it is drawn.
std::string floorHeatingScheme(const std::string& answers)
{
    return "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n#desktop press bnSchemaAssistentH\n#wait 200\n"
           "#dialog DlgSgSymbols | Seite=Heizflächen | -\n"
           "#dialog DlgSchemeGenerator | @drag=Symbol5001>585,606 | -\n" +
           answers + "#msgbox YES\n#dialog DlgSchemeGenerator | Zeichnen\n";
}

// The storey menu's copy of the first storey's content, typed with `fields`.
std::string copyFirstStorey(const std::string& fields)
{
    return heatingScheme("#dialog DlgSchemeGenerator | @rclick=546,606 | -\n"
                         "#dialog Kontextmenü | Geschossinhalt kopieren...\n"
                         "#dialog Geschoss kopieren | " +
                         fields + " | Kopieren\n");
}

// The strand's label block, once.
const dialog_sweep::SweepBlock* strandLabel(const SweepDrawing& d)
{
    const auto labels = d.named("Heizung_Strang");
    EXPECT_EQ(labels.size(), 1u) << blocksDrawn(d);
    return labels.empty() ? nullptr : labels[0];
}

// The 1040 reals of a line's extended data under the application, for the lines of the layer.
std::vector<std::vector<double>> realsOnLines(const SweepDrawing& d, const std::string& layer,
                                              const std::string& app)
{
    std::vector<std::vector<double>> found;
    auto db = e2e::readDrawing(d.file);
    if (!db)
        return found;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::Line> line(id);
            line && line->layer().find(layer) != std::string::npos) {
            std::vector<double> reals;
            for (const host::db::TypedValue& group : line->xData(app))
                if (group.code() == 1040)
                    reals.push_back(group.asDouble());
            if (!reals.empty())
                found.push_back(reals);
        }
    return found;
}

std::filesystem::path fixture(const std::string& name)
{
    return std::filesystem::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/scheme" / name;
}

// A scheme file loaded into the trade's generator, `answers` typed before it is drawn.
std::string loadedFile(const std::string& button, const std::filesystem::path& file,
                       const std::string& answers)
{
    return "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n#desktop press " + button +
           "\n#wait 200\n#file " + file.string() + "\n#dialog DlgSchemeGenerator | Laden\n" +
           answers + "#msgbox YES\n#dialog DlgSchemeGenerator | Zeichnen\n";
}

// The strand menu's options of strand 1, typed with `fields`.
std::string strandOptions(const std::string& optionsClass, const std::string& fields)
{
    return "# drives " + optionsClass + "\n#dialog Strangoptionen | " + fields +
           " | OK\n#dialog DlgSchemeGenerator | @rclick=Strang1 | -\n"
           "#dialog Kontextmenü | Strangoptionen...\n";
}

// A scheme file of one storey loaded into the trade's generator (its desktop button `button`),
// the options typed with `fields`, the scheme drawn (a question about a missing connection
// answered yes). The file's strand 1 holds two consumers side by side on its right.
std::string loadedScheme(const std::string& button, const std::string& file,
                         const std::string& optionsPage, const std::string& fields)
{
    return loadedFile(button, fixture(file),
                      "# drives " + optionsPage + "\n#dialog Optionen | " + fields +
                          " | OK\n#dialog DlgSchemeGenerator | Optionen\n");
}

// The two consumers of a loaded one-storey scheme, the first and the second from the strand, at
// the x given and on the storey's floor line 1600.
void expectPair(const SweepDrawing& d, const std::string& first, const std::string& second,
                double firstX, double secondX)
{
    const auto a = d.named(first);
    const auto b = d.named(second);
    ASSERT_EQ(a.size(), 1u) << blocksDrawn(d);
    ASSERT_EQ(b.size(), 1u) << blocksDrawn(d);
    expectAt(a[0]->at, {firstX, 1600, 0}, first);
    expectAt(b[0]->at, {secondX, 1600, 0}, second);
}

const SweepRow kRows[] = {
    // The heating options' "Abstand Vorlauf - Rücklauf" 100 (default 40): the radiator's return
    // runs 100 below its flow, at 1475.
    {"OptionenAbstandVorlaufRuecklauf",
     heatingScheme("# drives CDlgSgOptionsHeating\n"
                   "#dialog Optionen | Abstand Vorlauf - Ruecklauf=100 | OK\n"
                   "#dialog DlgSchemeGenerator | Optionen\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.hasLine({3112.5, 1575, 0}, {4792.5, 1575, 0}, "_VL")) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({3212.5, 1475, 0}, {4762.5, 1475, 0}, "_RL")) << linesDrawn(d);
     }},
    // The generator's "Strangname" Nord (default "1. Strang"): the strand's label names it.
    {"Strangname", heatingScheme("#dialog DlgSchemeGenerator | Strangname=Nord | -\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* label = strandLabel(d);
         ASSERT_NE(label, nullptr);
         ASSERT_TRUE(label->values.count("NAME"));
         EXPECT_EQ(label->values.at("NAME"), "Nord");
     }},
    // The storey menu's copy of the first storey's content, "Anzahl" 2 (default 1) from the
    // first storey to the next: the radiator on the first three storeys, 2750 apart.
    {"GeschossKopierenAnzahl", copyFirstStorey("Anzahl=2"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto radiators = d.named("V_HK_0500_1000_100_HGU");
         ASSERT_EQ(radiators.size(), 3u) << blocksDrawn(d);
         for (int i = 0; i < 3; ++i)
             expectAt(radiators[i]->at, {4212.5, 1700 + 2750.0 * i, 0},
                      "radiator " + std::to_string(i));
     }},
    // The copy's "Ziel" the 2. Obergeschoss (default the storey above): the radiator on the first
    // and the fourth storey.
    {"GeschossKopierenZiel", copyFirstStorey("Ziel=2. Obergeschoss"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto radiators = d.named("V_HK_0500_1000_100_HGU");
         ASSERT_EQ(radiators.size(), 2u) << blocksDrawn(d);
         expectAt(radiators[0]->at, {4212.5, 1700, 0}, "the radiator");
         expectAt(radiators[1]->at, {4212.5, 1700 + 3 * 2750, 0}, "its copy");
     }},
    // The strand menu's copy of strand 1 onto a new second strand ("Ziel", default the strand
    // itself): two strands drawn, each labelled and each with its radiator on the first storey.
    {"StrangKopierenZiel",
     heatingScheme("#dialog DlgSchemeGenerator | @rclick=Strang1 | -\n"
                   "#dialog Kontextmenü | Strang kopieren...\n"
                   "#dialog Strang kopieren | Ziel=2. Strang (wird angelegt) | Kopieren\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         std::set<std::string> names;
         for (const auto* label : d.named("Heizung_Strang"))
             names.insert(label->values.count("NAME") ? label->values.at("NAME") : "");
         EXPECT_EQ(names, (std::set<std::string>{"1. Strang", "2. Strang"})) << blocksDrawn(d);
         const auto radiators = d.named("V_HK_0500_1000_100_HGU");
         ASSERT_EQ(radiators.size(), 2u) << blocksDrawn(d);
         EXPECT_NEAR(radiators[0]->at.y, 1700, 1e-6);
         EXPECT_NEAR(radiators[1]->at.y, 1700, 1e-6);
     }},
    // The storey options of the first storey, "Gesamthöhe" 3100 (default 2750, the framework's):
    // the storeys above stand 350 higher, the strand's label with them at 15700.
    {"GeschossoptionenGesamthoehe",
     heatingScheme("# drives CDlgSgStoreyOptions\n"
                   "#dialog DlgSchemeGenerator | @rclick=546,606 | -\n"
                   "#dialog Kontextmenü | Geschossoptionen...\n"
                   "#dialog Geschossoptionen | Gesamthoehe=3100 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* label = strandLabel(d);
         ASSERT_NE(label, nullptr);
         expectAt(label->at, {2162.5, 15700, 0}, "the strand's label");
         // The radiator on the first storey stays where it was.
         EXPECT_TRUE(d.hasLine({3112.5, 1575, 0}, {4792.5, 1575, 0}, "_VL")) << linesDrawn(d);
     }},
    // The generator's "Einfügepunkt" on (default off) and the corner 1000,500 shown: the scheme
    // stands with its lower left corner there, 1000,1000 left of and below the generator's own
    // place: the radiator at 3212.5,700, the strand's label at 1162.5,14350.
    {"Einfuegepunkt",
     "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n#desktop press bnSchemaAssistentH\n#wait 200\n"
     "#dialog DlgSgSymbols | Seite=Heizflächen | -\n"
     "#dialog DlgSchemeGenerator | @drag=Symbol5000>585,606 | -\n#dialog Heizkörper | OK\n"
     "#msgbox YES\n#dialog DlgSchemeGenerator | Einfuegepunkt=1 | Zeichnen\n1000,500\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         EXPECT_TRUE(result.hasLine("Position der linken unteren Ecke zeigen: 1000,500"))
             << result.transcript;
         const auto radiators = d.named("V_HK_0500_1000_100_HGU");
         ASSERT_EQ(radiators.size(), 1u) << blocksDrawn(d);
         expectAt(radiators[0]->at, {3212.5, 700, 0}, "the radiator");
         const auto* label = strandLabel(d);
         ASSERT_NE(label, nullptr);
         expectAt(label->at, {1162.5, 14350, 0}, "the strand's label");
     }},
    // The pipe section data of the radiator's stub and connection lines (clicked on the canvas),
    // "Länge" 7.5 m and "Zusatzbögen" 2: both drawn lines of the section, flow and return, carry
    // the length as their component value; the first carries the bends.
    {"TeilstreckeLaenge",
     heatingScheme("# drives CDlgSgSection\n"
                   "#dialog Teilstreckendaten | Laenge=7.5 | Zusatzboegen=2 | OK\n"
                   "#dialog DlgSchemeGenerator | @click=585,634 | -\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         for (const char* medium : {"_VL", "_RL"}) {
             const auto values = realsOnLines(d, medium, "TVX_HZ_BT");
             ASSERT_EQ(values.size(), 1u) << medium;
             ASSERT_FALSE(values[0].empty());
             EXPECT_DOUBLE_EQ(values[0][0], 7.5) << medium;
         }
         const auto bends = realsOnLines(d, "_ZEICHNEN_", "TVX_HZ_TS");
         EXPECT_FALSE(bends.empty()) << "the section's bends";
     }},
    // The floor-heating manifold's "Armaturen" (its menu), "Ventil" Differenzdruckregler (default
    // Statisches Regulierventil, drawn as H_701 in the flow and H_STRV in the return): the
    // pressure regulators for flow and return stand where those valves stood, on the manifold's
    // connection 50 above and below its middle at 1600.
    {"ArmaturenVentil",
     floorHeatingScheme("#dialog Armaturen wählen | Ventil=Differenzdruckregler | OK\n"
                        "#dialog DlgSchemeGenerator | @click=585,606 | -\n"
                        "#dialog Kontextmenü | Armaturen...\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.named("H_701").empty()) << blocksDrawn(d);
         EXPECT_TRUE(d.named("H_STRV").empty()) << blocksDrawn(d);
         const auto flow = d.named("H_DIFFREG_A");
         const auto back = d.named("H_DIFFREG_B");
         ASSERT_EQ(flow.size(), 1u) << blocksDrawn(d);
         ASSERT_EQ(back.size(), 1u) << blocksDrawn(d);
         expectAt(flow[0]->at, {4612.5, 1650, 0}, "the flow's regulator");
         expectAt(back[0]->at, {4612.5, 1550, 0}, "the return's regulator");
     }},
    // The options' "Symbolabstand" 0.4 m (default 0.3) in each trade whose scheme a file brings:
    // each consumer stands 100 further from the one before it (the first from the strand), so the
    // first moves 100 right and the second 200 (with 0.3: 3862.5 and 4662.5 for the washbasin
    // and the WC, 3782.5 and 4632.5 for the gas valve and the water heater).
    {"OptionenTrinkwasserSymbolabstand",
     loadedScheme("bnSchemaAssistentS", "drinking-water-one-storey.scheme", "CDlgSgOptionsSanitary",
                  "Symbolabstand=0.4"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectPair(d, "S_Waschtisch", "S_WC", 3962.5, 4862.5);
     }},
    {"OptionenAbwasserSymbolabstand",
     loadedScheme("bnSchemaAssistentA", "sewerage-one-storey.scheme", "CDlgSgOptionsSewerage",
                  "Symbolabstand=0.4"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectPair(d, "S_Waschtisch", "S_WC", 3962.5, 4862.5);
     }},
    {"OptionenGasSymbolabstand",
     loadedScheme("bnSchemaAssistentG", "gas-one-storey.scheme", "CDlgSgOptionsGas",
                  "Symbolabstand=0.4"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectPair(d, "G_AH", "G_NWW", 3882.5, 4832.5);
     }},
    // The drinking-water strand options of strand 1 in the example house (two strands, three
    // storeys), "Absperrventile für Kaltwasser" off (default on): the valve on strand 1's cold
    // riser, 111.59 (53 and half the valve's 117.19) above its branch at 3850, is gone; the warm
    // valve of strand 1 and both of strand 2 stay.
    {"StrangoptionenKaltwasserventile",
     loadedFile("bnSchemaAssistentS",
                std::filesystem::path(TVX_SOURCE_DIR) / "examples/drinking-water-house.scheme",
                strandOptions("CDlgSgStrangOptionsSanitary", "Absperrventile fuer Kaltwasser=0")),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         std::vector<host::geom::Point3d> valves;
         for (const auto* valve : d.named("S_VALVE"))
             if (valve->layer.find("_SYT_") != std::string::npos)
                 valves.push_back(valve->at);
         ASSERT_EQ(valves.size(), 3u) << blocksDrawn(d);
         for (const auto& at : valves)
             EXPECT_GT(at.distanceTo({5636.5, 3850 + 111.59375, 0}), 1.0) << "the cold valve";
         EXPECT_TRUE(std::any_of(valves.begin(), valves.end(), [](const auto& at) {
             return at.distanceTo({5396.5, 3950 + 111.59375, 0}) < 1e-6;
         })) << "strand 1's warm valve";
     }},
    // The gas strand options of strand 1 in a house of two strands, "ohne TAE" (default no
    // valve): a shut-off valve in the basement pipe from strand 1 to strand 2 (y 3950), 111.59
    // right of the main riser at 3812.5; the pipe cut around it.
    {"StrangoptionenGasAbsperrventil",
     loadedFile("bnSchemaAssistentG", fixture("gas-two-strands.scheme"),
                strandOptions("CDlgSgStrangOptionsGas", "ohne TAE=1")),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         std::vector<const dialog_sweep::SweepBlock*> valves;
         for (const auto* valve : d.named("G_AH"))
             if (std::abs(valve->at.y - 3950) < 1e-6)
                 valves.push_back(valve);
         ASSERT_EQ(valves.size(), 1u) << blocksDrawn(d);
         expectAt(valves[0]->at, {3812.5 + 111.59375, 3950, 0}, "the strand valve");
         for (const auto& line : d.lines) {
             if (std::abs(line.start.y - 3950) > 1e-6 || std::abs(line.end.y - 3950) > 1e-6)
                 continue;
             EXPECT_FALSE(std::min(line.start.x, line.end.x) < valves[0]->at.x &&
                          std::max(line.start.x, line.end.x) > valves[0]->at.x)
                 << "a pipe runs through the valve: " << linesDrawn(d);
         }
     }},
};

class SchemeDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(SchemeDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "scheme-sweep");
}

INSTANTIATE_TEST_SUITE_P(Schema, SchemeDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kSchemaTable =
    e2e::tables::addTable("Schema", [] { return dialog_sweep::tableRows(kRows); });

} // namespace
} // namespace scheme_sweep
