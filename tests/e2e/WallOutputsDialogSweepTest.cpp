// The installation walls' settings swept field by field, as a new user types them in cadhost:
// the configuration page "Badgestaltung" (cladding thickness, simplified rails), the position
// number settings reached from it, and the mounting-height page of the product catalogue; each
// field typed with a value other than its default and the drawing measured against it by hand.
//
// The wall of every row: a free-standing pre-wall drawn with the wall dialog from 0,0 along +x,
// 1000 long, built up towards -y (its room face on y -185), 1450 high above the raw floor, framed
// when drawn. The frame lies inside the cladding (default 20): the floor rail from x 20 to 980.
#include "tests/e2e/DialogSweep.h"

#include <cmath>
#include <set>

namespace wall_outputs_sweep {
namespace {

using dialog_sweep::blocksDrawn;
using dialog_sweep::expectAt;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::geom::Point3d;

const std::string kWall = "BP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Hoehe1=1450 | "
                          "Hoehe2=1450 | Laenge1=1000 | Zeichnen\n0,0\n1,0\n500,-500\n"
                          "#dialog CVorwandDlg | Beenden\n";

// The configuration page's fields typed through the host's options dialog.
std::string configured(const std::string& fields)
{
    return "# drives CCfgTabStavik\n#dialog Konfiguration | " + fields +
           " | OK\n#dialog Options | OK\nOPTIONS\n";
}

// The position number settings typed through the configuration page's button, then the wall's
// mounting plan made on the single front view: every profile labelled with its number.
std::string numbered(const std::string& fields)
{
    return "# drives CPosPropDlg\n#dialog CPosPropDlg | " + fields +
           " | OK\n#dialog Konfiguration | Positionsnummern\n#dialog Konfiguration | OK\n"
           "#dialog Options | OK\nOPTIONS\n" +
           kWall + "BP_IwLayout\nALL\n\n#dialog DlgStringSelect | Auswahl=A3 Vorderansicht | OK\n";
}

// The position labels: their block, the numbers they show, their scale.
struct Labels {
    std::set<std::string> blocks, numbers;
    std::set<double> scales;
};

Labels labelsOf(const SweepDrawing& d)
{
    Labels l;
    for (const auto& b : d.blocks)
        if (b.name.rfind("PosNr", 0) == 0) {
            l.blocks.insert(b.name);
            l.scales.insert(std::round(b.xScale * 1000) / 1000);
            if (b.values.count("POSNR"))
                l.numbers.insert(b.values.at("POSNR"));
        }
    return l;
}

// The floor rail of the frame along the wall: the profile on the floor whose axis runs along x.
const dialog_sweep::SweepBlock* floorRail(const SweepDrawing& d, const std::string& block)
{
    for (const auto* b : d.named(block))
        if (b->name == block && std::abs(b->at.z) < 1e-6 && std::abs(b->rotation) < 1e-9 &&
            std::abs(b->at.y + 145) < 1e-6)
            return b;
    return nullptr;
}

const SweepRow kRows[] = {
    // "Verkleidungsdicke" 30 (default 20): the frame shrinks inside the thicker cladding: the
    // back floor rail from x 30, 940 long; the top rail 30 below the top, at 1420.
    {"Verkleidungsdicke", configured("Verkleidungsdicke=30") + kWall,
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* rail = floorRail(d, "Profil");
         ASSERT_NE(rail, nullptr) << blocksDrawn(d);
         expectAt(rail->at, {30, -145, 0}, "the back floor rail");
         EXPECT_NEAR(rail->xScale, 940, 1e-6);
         int top = 0;
         for (const auto* b : d.named("Profil"))
             top += std::abs(b->at.z - 1420) < 1e-6 && std::abs(b->at.x - 30) < 1e-6;
         EXPECT_GE(top, 1) << blocksDrawn(d);
     }},
    // "Vereinfachte Schienendarstellung": the rails and connectors drawn from the simplified
    // blocks ("_Profil", 960 long from x 20 as ever).
    {"VereinfachteSchienen", configured("VereinfachteSchienen=1") + kWall,
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* rail = floorRail(d, "_Profil");
         ASSERT_NE(rail, nullptr) << blocksDrawn(d);
         expectAt(rail->at, {20, -145, 0}, "the back floor rail");
         EXPECT_NEAR(rail->xScale, 960, 1e-6);
         EXPECT_EQ(floorRail(d, "Profil"), nullptr);
     }},
    // The position numbers' "Prefix" P: the labels read P01, P02, ...
    {"PositionsnummerPrefix", numbered("Prefix=P"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const Labels l = labelsOf(d);
         ASSERT_FALSE(l.numbers.empty()) << blocksDrawn(d);
         EXPECT_TRUE(l.numbers.count("P01"));
         for (const auto& n : l.numbers)
             EXPECT_EQ(n.rfind("P0", 0), 0u) << n;
     }},
    // "Postfix" -a: 01-a, 02-a, ...
    {"PositionsnummerPostfix", numbered("Postfix=-a"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const Labels l = labelsOf(d);
         ASSERT_FALSE(l.numbers.empty()) << blocksDrawn(d);
         EXPECT_TRUE(l.numbers.count("01-a"));
         for (const auto& n : l.numbers)
             EXPECT_EQ(n.size(), 4u) << n;
     }},
    // "Stellenanzahl" 3 (default 2): 001, 002, ...
    {"PositionsnummerStellenanzahl", numbered("Stellenanzahl=3"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const Labels l = labelsOf(d);
         ASSERT_FALSE(l.numbers.empty()) << blocksDrawn(d);
         EXPECT_TRUE(l.numbers.count("001"));
         for (const auto& n : l.numbers)
             EXPECT_EQ(n.size(), 3u) << n;
     }},
    // The frame "Rechteck" (default "Kreis"): the labels stand in the rectangle block.
    {"PositionsrahmenRechteck", numbered("Rechteck=1"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_EQ(labelsOf(d).blocks, std::set<std::string>{"PosNrRect"}) << blocksDrawn(d);
     }},
    // "Texthöhe" 5.0 (default 3.5): the labels grow by 5 / 3.5; at 3.5 they are drawn at the
    // scale 46.667 in the plan's view, so now at 66.667.
    {"PositionsnummerTexthoehe", numbered("Texthoehe=5.0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const Labels l = labelsOf(d);
         ASSERT_FALSE(l.scales.empty()) << blocksDrawn(d);
         for (const double s : l.scales)
             EXPECT_NEAR(s, 46.667 * 5 / 3.5, 0.002);
     }},
    // The catalogue's mounting-height page, "Montagehöhe" 500 for the Stavik wall WC (its own
    // 400): the WC hangs 500 above the floor (no storeys: the floor at 0) on the wall's room
    // face, its slot at x 500.
    {"Montagehoehe",
     kWall + "BP_ShowCatalog\n#dialog tvxCatalogDlg | Katalog=TALV_STAV | Artikel=4510100 | -\n"
             "#dialog CDlgMontageHeight | Montagehoehe=500 | -\n#dialog tvxCatalogDlg | Waehlen\n"
             "BP_InsertComponent\n500,-185\n#drag 400,-185\n500,-185\n#drag 450,-185\n500,-185\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto wcs = d.named("STV_WANDWC");
         ASSERT_EQ(wcs.size(), 1u) << blocksDrawn(d);
         expectAt(wcs[0]->at, {500, -185, 500}, "the WC");
     }},
};

class WallOutputsDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(WallOutputsDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "wall-settings-sweep");
}

INSTANTIATE_TEST_SUITE_P(Badgestaltung, WallOutputsDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kBadgestaltungTable =
    e2e::tables::addTable("Badgestaltung", [] { return dialog_sweep::tableRows(kRows); });

} // namespace
} // namespace wall_outputs_sweep
