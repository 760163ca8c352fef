// The scheme generator's dialogs of a symbol's own data and of a heating strand, swept as a new
// user types them in cadhost: a scheme file received from someone else is loaded into the trade's
// generator, the symbol's menu (a click on its cell) or the strand's menu opens the dialog, one
// field is typed off its default, and the drawn scheme is measured against it by hand.
//
// The canvas: the lowest row of cells is the file's first storey, 606 down the dialog; the strand
// stands in the column at 546, the slots of its right side at 585, 624, ..., of its left side at
// 507, 468, ... The storeys are drawn from y 1500 up, each 3000 high with a floor build-up of
// 100: the first storey's floor line is 1600. The drawing unit is 1.
#include "tests/e2e/DialogSweep.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace scheme_symbol_sweep {
namespace {

using dialog_sweep::blocksDrawn;
using dialog_sweep::expectAt;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;

std::filesystem::path fixture(const std::string& name)
{
    return std::filesystem::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/scheme" / name;
}

// A scheme file loaded into the trade's generator (its desktop button `button`), `answers` typed
// before it is drawn (a question about a missing connection answered yes).
std::string loadedFile(const std::string& button, const std::string& file,
                       const std::string& answers)
{
    return "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n#desktop press " + button +
           "\n#wait 200\n#file " + fixture(file).string() +
           "\n#dialog DlgSchemeGenerator | Laden\n" + answers +
           "#msgbox YES\n#dialog DlgSchemeGenerator | Zeichnen\n";
}

// The one block of the name drawn, or null with the blocks drawn named.
const dialog_sweep::SweepBlock* single(const SweepDrawing& d, const std::string& name)
{
    std::vector<const dialog_sweep::SweepBlock*> found;
    for (const auto* b : d.named(name))
        if (b->name == name)
            found.push_back(b);
    EXPECT_EQ(found.size(), 1u) << name << "\n" << blocksDrawn(d);
    return found.size() == 1 ? found[0] : nullptr;
}

const SweepRow kRows[] = {
    // The gas meter's fittings ("Gaszähler", its menu; the meter in the basement, second slot of
    // strand 1's left side, left of the house entry), "Durchgangsform" (default "Eckform"): the
    // shut-off before the meter is the straight valve G_AH, turned by -90 degrees so that it
    // runs down, in place of the angle valve G_AEH. It stands on the basement's floor line 1600;
    // its outlet, 200 along its axis, lies 200 below it, where the one-pipe meter G_GZE takes
    // its inlet, 300 left of the meter's own point: the meter stands 300 right of the valve and
    // 200 below it.
    {"GaszaehlerDurchgangsform",
     loadedFile("bnSchemaAssistentG", "gas-meter.scheme",
                "# drives CDlgSgGasMeterOptions\n"
                "#dialog DlgSchemeGenerator | @click=468,606 | -\n"
                "#dialog Kontextmenü | Gaszähler...\n"
                "#dialog Gaszähler | Durchgangsform=1 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.named("G_AEH").empty()) << blocksDrawn(d);
         // The straight valves of the storeys above stand at their consumers unturned; the
         // meter's is the one turned.
         std::vector<const dialog_sweep::SweepBlock*> turned;
         for (const auto* valve : d.named("G_AH"))
             if (std::abs(valve->rotation) > 1e-9)
                 turned.push_back(valve);
         ASSERT_EQ(turned.size(), 1u) << blocksDrawn(d);
         const auto* valve = turned[0];
         const auto* meter = single(d, "G_GZE");
         ASSERT_NE(meter, nullptr);
         EXPECT_NEAR(valve->at.y, 1600, 1e-6);
         EXPECT_NEAR(valve->rotation, -std::numbers::pi / 2, 1e-9);
         expectAt(meter->at, valve->at + host::geom::Vector3d(300, -200, 0), "the meter");
     }},
    // The heating strand options of strand 1 (its menu), "Schmutzfänger (Rücklauf)" on (default
    // off), in a scheme whose basement holds the main manifold (left side, slot 0) and the
    // boiler: the strand's socket on the manifold gets a strainer H_SF on its return lane. The
    // return lane runs 200 right of the flow lane from 100 above the floor line (1700); its run
    // of fittings begins 200 higher with the shut-off valve (1900), the three-way valve's tee
    // 250 higher (2150), 300 for the pump that stands on the flow lane (2450), and the strainer
    // 250 above that: at 2700, turned upright.
    {"StrangoptionenHeizungSchmutzfaenger",
     loadedFile("bnSchemaAssistentH", "heating-main-manifold.scheme",
                "# drives CDlgSgStrangOptionsHeating\n"
                "#dialog DlgSchemeGenerator | @rclick=Strang1 | -\n"
                "#dialog Kontextmenü | Strangoptionen...\n"
                "#dialog Strangoptionen | Schmutzfaenger=1 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* strainer = single(d, "H_SF");
         const auto* pump = single(d, "H_PUMP2");
         ASSERT_TRUE(strainer && pump);
         expectAt(strainer->at, {pump->at.x + 200, 2700, 0}, "the strainer");
         EXPECT_NEAR(strainer->rotation, std::numbers::pi / 2, 1e-9);
     }},
    // The house connection's pressures ("Versorgungsdruck", its menu) in a drinking-water scheme
    // saved by the Swiss edition (the house of the examples: the house connection in the
    // basement, first slot of strand 1's left side), "Druckerhöhungsanlage" on (default off):
    // the row of armatures drawn leftwards from the house connection gets the booster SVGW_DEA
    // between the filter with pressure reducer and the water meter. Each armature's inlet and
    // outlet lie 100 either side of its point; the booster stands 150 + 16.01175 x 25 (half the
    // symbol scale) = 550.29375 left of the filter's outlet, so 650.29375 left of the filter,
    // and the meter 150 left of the booster's outlet, 250 left of the booster; all on the
    // basement's floor line.
    {"HausanschlussDruckerhoehung",
     loadedFile("bnSchemaAssistentS", "drinking-water-house-swiss.scheme",
                "#dialog DlgSchemeGenerator | @click=507,606 | -\n"
                "#dialog Kontextmenü | Versorgungsdruck...\n"
                "#dialog Hausanschluss mit Druckminderer | Druckerhoehungsanlage=1 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* filter = single(d, "SIA410_FILTER_DRV");
         const auto* booster = single(d, "SVGW_DEA");
         const auto* meter = single(d, "SIA410_HWZ_L");
         ASSERT_TRUE(filter && booster && meter);
         EXPECT_NEAR(filter->at.y, 1600, 1e-6);
         expectAt(booster->at, filter->at - host::geom::Vector3d(650.29375, 0, 0), "the booster",
                  1e-6);
         expectAt(meter->at, booster->at - host::geom::Vector3d(250, 0, 0), "the meter", 1e-6);
     }},
    // The hot-water tank's fittings ("Warmwasserspeicher", its menu; the tank in the basement,
    // first slot of strand 1's right side, the main manifold and the boiler on the left),
    // "Pumpe" in the return (default in the flow): the tank's socket on the main manifold, 500
    // right of the strand's socket (its flow lane 500, its return lane 700 right of the strand's
    // flow lane), has no pump on its flow lane; on its return lane, above the shut-off valve at
    // 1900 (200 above the lane's start 100 over the floor line), the check valve H_731 follows
    // 250 higher (2150) and the pump 300 above that (2450), turned by -90 degrees.
    {"WarmwasserspeicherPumpe",
     loadedFile("bnSchemaAssistentH", "heating-hot-water-tank.scheme",
                "#dialog DlgSchemeGenerator | @click=585,606 | -\n"
                "#dialog Kontextmenü | Warmwasserspeicher...\n"
                "#dialog Warmwasserspeicher | Pumpe=Rücklaufleitung | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto pumps = d.named("H_PUMP2");
         ASSERT_EQ(pumps.size(), 2u) << blocksDrawn(d);
         // The strand's pump stands on its flow lane, upright; the tank's on its return lane.
         const auto* strand = pumps[0]->at.x < pumps[1]->at.x ? pumps[0] : pumps[1];
         const auto* tank = strand == pumps[0] ? pumps[1] : pumps[0];
         EXPECT_NEAR(strand->rotation, std::numbers::pi / 2, 1e-9);
         expectAt(tank->at, {strand->at.x + 700, 2450, 0}, "the tank's pump");
         EXPECT_NEAR(tank->rotation, -std::numbers::pi / 2, 1e-9);
         bool checkValve = false;
         for (const auto* valve : d.named("H_731"))
             checkValve = checkValve || valve->at.distanceTo({tank->at.x, 2150, 0}) < 1e-6;
         EXPECT_TRUE(checkValve) << blocksDrawn(d);
     }},
};

class SchemeSymbolDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(SchemeSymbolDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "scheme-symbol-sweep");
}

// A gas meter of a scheme file whose fittings were never chosen (the file carries no meter data)
// is drawn by its riser chain as the symbol's own block, which the installation ships: the
// one-pipe meter body with its two connections, at the meter's place on the basement's floor
// line; no block is reported missing.
TEST(SchemeSymbolDialogSweepData, AGasMeterWithoutItsFittingsIsDrawnAsTheMeterBody)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const std::filesystem::path out = folder / "meter.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), loadedFile("bnSchemaAssistentG", "gas-meter.scheme", ""),
        {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(result.transcript.find("Block nicht gefunden"), std::string::npos)
        << result.transcript;
    const SweepDrawing d = dialog_sweep::readSweep(out);
    const auto* meter = single(d, "GasMeter");
    ASSERT_NE(meter, nullptr);
    EXPECT_NEAR(meter->at.y, 1600, 1e-6);
    EXPECT_EQ(meter->points.size(), 2u);
    e2e::checkDrawingAndPicture(out, "scheme-gas-meter-plain.png");
}

INSTANTIATE_TEST_SUITE_P(SchemaSymbole, SchemeSymbolDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kSchemaSymboleTable =
    e2e::tables::addTable("SchemaSymbole", [] { return dialog_sweep::tableRows(kRows); });

} // namespace
} // namespace scheme_symbol_sweep
