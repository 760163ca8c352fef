// The drainage dialogs swept field by field, as a new user types them in cadhost: the U-net
// generator of the rainwater tools, and the drainage generator with its roof size dialog; each
// field typed with a value other than its default (or than the values the net is drawn with)
// and the drawing measured against it by hand.
#include "tests/e2e/DialogSweep.h"

#include <cmath>
#include <numbers>

namespace drainage_sweep {
namespace {

using dialog_sweep::blocksDrawn;
using dialog_sweep::expectAt;
using dialog_sweep::linesDrawn;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::geom::Point3d;

// ---------------------------------------------------------------------------------------------
// INSERTUNETZ: the dialog opens with H1 5000, L1 3000, L2 3000 and a chamfer of 200; the U-net
// is inserted at 0,0 unturned and exploded into lines. The riser stands on the origin, leg 1
// runs along +y at the top, leg 2 along -y; each leg ends in an outlet 1000 along +x. A chamfer
// c cuts each corner by f = c / √2 along both legs.

std::string uNet(const std::string& fields)
{
    return "#dialog Netzgenerator | " + fields + " | OK\nINSERTUNETZ\n0,0\n0\n";
}

const SweepRow kUNetRows[] = {
    // "H1" 4000: the riser from f up to 4000 - f, the legs at 4000.
    {"H1", uNet("H1=4000"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const double f = 200 / std::numbers::sqrt2;
         EXPECT_TRUE(d.hasLine({0, 0, f}, {0, 0, 4000 - f}, "_RW")) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, f, 4000}, {0, 3000 - f, 4000})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({f, -3000, 4000}, {f + 1000, -3000, 4000})) << linesDrawn(d);
     }},
    // "L1" 2000: leg 1 ends at y 2000, its outlet along x from there.
    {"L1", uNet("L1=2000"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const double f = 200 / std::numbers::sqrt2;
         EXPECT_TRUE(d.hasLine({0, f, 5000}, {0, 2000 - f, 5000})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 2000 - f, 5000}, {f, 2000, 5000})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({f, 2000, 5000}, {f + 1000, 2000, 5000})) << linesDrawn(d);
     }},
    // "L2" 2500: leg 2 from the branch (2f below the top, 2f along -y) to y -2500.
    {"L2", uNet("L2=2500"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const double f = 200 / std::numbers::sqrt2;
         EXPECT_TRUE(d.hasLine({0, -2 * f, 5000}, {0, -2500 + f, 5000})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({f, -2500, 5000}, {f + 1000, -2500, 5000})) << linesDrawn(d);
     }},
    // "Fase" 100: f = 70.71; the branch leaves the riser 2f = 141.42 below the top.
    {"Fase", uNet("Fase=100"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const double f = 100 / std::numbers::sqrt2;
         EXPECT_TRUE(d.hasLine({-f, 0, 0}, {0, 0, f})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 0, f}, {0, 0, 5000 - f})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 0, 5000 - 2 * f}, {0, -2 * f, 5000})) << linesDrawn(d);
         EXPECT_EQ(d.lines.size(), 10u) << linesDrawn(d);
     }},
    // "Fase" 0: six lines without chamfers, the branch leaving the riser 400 below the top.
    {"FaseOhne", uNet("Fase=0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_EQ(d.lines.size(), 6u) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 0, 0}, {0, 0, 5000})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 0, 5000}, {0, 3000, 5000})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 0, 4600}, {0, -400, 5000})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, -400, 5000}, {0, -3000, 5000})) << linesDrawn(d);
     }},
};

class UNetDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(UNetDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "unet-sweep");
}

INSTANTIATE_TEST_SUITE_P(Netzgenerator, UNetDialogSweep, testing::ValuesIn(kUNetRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kNetzgeneratorTable =
    e2e::tables::addTable("Netzgenerator", [] { return dialog_sweep::tableRows(kUNetRows); });

// ---------------------------------------------------------------------------------------------
// The drainage generator (EntwGenerator) with roof information: a roof of the size typed in the
// roof size dialog, a pressure drain of Nordal D 70 at 4000,6000, a collector from 2000,4000 to
// 10000,4000, the drain's connecting pipe down to it and a ground pipe from 10000,4000 towards
// 10000,-2000. The net is drawn with the heights typed: roof 3000 above 0, collector 500 below
// the roof, the relief transition at 0 and the ground pipe 1000 below 0, unless a row types
// another. Drawn: the roof as an outline at its height carrying its data (name, then area, runoff
// coefficient, overflow edge, ..., storage level), the drain on the roof, the collector at its
// height, the vertical at 10000,4000 down to the ground pipe with the relief transition on it and
// the service opening half way between that and the ground pipe, the outlet where the ground pipe
// leaves the drawing area (y 0).

struct Heights {
    std::string roof = "3000", collector = "500", relief = "0", ground = "1000";
};

std::string drainageNet(const std::string& size, const Heights& h, const std::string& roof = "",
                        const std::string& options = "")
{
    std::string script =
        "EntwGenerator\n" +
        (options.empty() ? std::string()
                         : "#dialog DgOptions | " + options +
                               " | OK\n#dialog DrainageGenerator | Optionen...\n") +
        "#dialog DrainageGenerator | Dachinformation vorhanden=1 | "
        "-\n#dialog DrainageGenerator | Dachgröße eingeben...\n#dialog RoofSize | " +
        size + " | OK\n#dialog DrainageGenerator | " + roof + "Dachhöhe, über 0=" + h.roof +
        " | Sammelleitung, bezogen auf Dach=" + h.collector +
        " | Übergang auf Entspannung, über 0=" + h.relief + " | Grundleitungshöhe=" + h.ground +
        " | -\n#dialog DrainageGenerator | Dachablauf zeichnen...\n"
        "#dialog Dachablauf | Dachabläufe=Nordal D 70 Druckablauf DN 70 | "
        "Zeichnen <\n#dialog DrainageGenerator | @point=4000,6000 | -\n"
        "#dialog DrainageGenerator | @key=Escape | -\n";
    const std::pair<const char*, std::pair<const char*, const char*>> pipes[] = {
        {"Sammelleitung zeichnen", {"2000,4000", "10000,4000"}},
        {"Anbindeleitung zeichnen", {"4000,6000", "4000,4000"}},
        {"Grundleitung zeichnen", {"10000,4000", "10000,-2000"}}};
    for (const auto& [button, points] : pipes)
        script += std::string("#dialog DrainageGenerator | ") + button +
                  "\n#dialog DrainageGenerator | @point=" + points.first +
                  " | -\n#dialog DrainageGenerator | @point=" + points.second +
                  " | -\n#dialog DrainageGenerator | @key=Enter | -\n";
    return script + "#dialog DrainageGenerator | Zeichnen <\n";
}

// The roof outline: one reference on the roof layer whose box is the rectangle at the height.
const dialog_sweep::SweepBlock* roofOf(const SweepDrawing& d)
{
    const dialog_sweep::SweepBlock* roof = nullptr;
    int count = 0;
    for (const auto& b : d.blocks)
        if (b.layer.find("_DACH_") != std::string::npos) {
            roof = &b;
            ++count;
        }
    EXPECT_EQ(count, 1) << blocksDrawn(d);
    return roof;
}

void expectRoof(const SweepDrawing& d, double x, double y, double z)
{
    const auto* roof = roofOf(d);
    ASSERT_NE(roof, nullptr);
    expectAt(roof->extents.minPoint(), {0, 0, z}, "the roof's corner");
    expectAt(roof->extents.maxPoint(), {x, y, z}, "the roof's far corner");
    ASSERT_GE(roof->designReals.size(), 1u);
    EXPECT_NEAR(roof->designReals[0], x * y / 1e6, 1e-6) << "the roof's area, m²";
}

// The one block of that name, at the point.
void expectOne(const SweepDrawing& d, const std::string& name, const Point3d& at)
{
    std::vector<const dialog_sweep::SweepBlock*> found;
    for (const auto& b : d.blocks)
        if (b.name == name)
            found.push_back(&b);
    ASSERT_EQ(found.size(), 1u) << name << "\n" << blocksDrawn(d);
    expectAt(found[0]->at, at, name);
}

// The collector's first piece, from its free end at 2000,4000 to its first fitting, at z.
void expectCollectorAt(const SweepDrawing& d, double z)
{
    EXPECT_TRUE(d.hasLine({2000, 4000, z}, {4080, 4000, z}, "_RW")) << linesDrawn(d);
}

// The vertical at 10000,4000: relief transition, service opening and ground pipe at their heights.
void expectVertical(const SweepDrawing& d, double relief, double ground)
{
    expectOne(d, "S_DEW2d", {10000, 4000, relief});
    expectOne(d, "S_DEW6d", {10000, 4000, (relief + ground) / 2});
    expectOne(d, "S_11", {10000, 0, ground});
    EXPECT_TRUE(d.hasLine({10000, 3880, ground}, {10000, 0, ground}, "_RW")) << linesDrawn(d);
}

const char* const kHall = "X-Länge=12 | Y-Länge=8";

const SweepRow kGeneratorRows[] = {
    // The roof size dialog's "X-Länge" 12 and "Y-Länge" 8 (m): the roof outline 12000 x 8000 at
    // the roof height, 96 m².
    {"DachgroesseLaengen", drainageNet(kHall, {}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRoof(d, 12000, 8000, 3000);
         expectOne(d, "DACHABLAUF_DEW_NORDALBIT_A120_2D", {4000, 6000, 3000});
         expectCollectorAt(d, 2500);
         expectVertical(d, 0, -1000);
     }},
    // "Fläche" 49 (m²): a square of 7 m.
    {"DachgroesseFlaeche", drainageNet("Fläche=49", {}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) { expectRoof(d, 7000, 7000, 3000); }},
    // "Dachhöhe, über 0" 4000: roof and drain at 4000, the collector 500 below at 3500.
    {"Dachhoehe", drainageNet(kHall, {.roof = "4000"}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRoof(d, 12000, 8000, 4000);
         expectOne(d, "DACHABLAUF_DEW_NORDALBIT_A120_2D", {4000, 6000, 4000});
         expectCollectorAt(d, 3500);
     }},
    // "Sammelleitung, bezogen auf Dach" 700: the collector at 3000 - 700 = 2300.
    {"Sammelleitung", drainageNet(kHall, {.collector = "700"}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectCollectorAt(d, 2300);
         expectVertical(d, 0, -1000);
     }},
    // "Übergang auf Entspannung, über 0" 500: the relief transition at 500, the service opening
    // half way down to the ground pipe, at -250.
    {"UebergangEntspannung", drainageNet(kHall, {.relief = "500"}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) { expectVertical(d, 500, -1000); }},
    // "Grundleitungshöhe" 1500: the ground pipe and its outlet 1500 below 0, the service opening
    // at -750.
    {"Grundleitungshoehe", drainageNet(kHall, {.ground = "1500"}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) { expectVertical(d, 0, -1500); }},
    // The roof's "Bezeichnung", "Abflussbeiwert", "Höhe bis Überlaufkante" and "maximal
    // zulässige Stauhöhe", one row each: the roof outline carries them.
    {"Bezeichnung", drainageNet(kHall, {}, "Bezeichnung=Halle | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* roof = roofOf(d);
         ASSERT_NE(roof, nullptr);
         ASSERT_GE(roof->designTexts.size(), 2u);
         EXPECT_EQ(roof->designTexts[1], "Halle");
     }},
    {"Abflussbeiwert", drainageNet(kHall, {}, "Abflussbeiwert=0.8 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* roof = roofOf(d);
         ASSERT_NE(roof, nullptr);
         ASSERT_GE(roof->designReals.size(), 2u);
         EXPECT_DOUBLE_EQ(roof->designReals[1], 0.8);
     }},
    {"Ueberlaufkante", drainageNet(kHall, {}, "Höhe bis Überlaufkante=40 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* roof = roofOf(d);
         ASSERT_NE(roof, nullptr);
         ASSERT_GE(roof->designReals.size(), 3u);
         EXPECT_DOUBLE_EQ(roof->designReals[2], 40);
     }},
    // The options' "Reinigungsöffnung zeichnen" off (default on): the vertical runs from the relief
    // transition to the ground pipe's bend without the service opening.
    {"OptionenReinigungsoeffnung", drainageNet(kHall, {}, "", "Reinigungsöffnung zeichnen=0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.named("S_DEW6d").empty()) << blocksDrawn(d);
         EXPECT_TRUE(d.named("S_DEW5d").empty()) << blocksDrawn(d);
         EXPECT_TRUE(d.hasLine({10000, 4000, -60}, {10000, 4000, -880}, "_RW")) << linesDrawn(d);
     }},
    // The options' service opening at "90°" (default 45°): its 90 degree block half way down.
    {"OptionenReinigungsoeffnung90", drainageNet(kHall, {}, "", "90°=1"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectOne(d, "S_DEW5d", {10000, 4000, -500});
         EXPECT_TRUE(d.named("S_DEW6d").empty()) << blocksDrawn(d);
     }},
    // The options' "Dachabläufe seitlich anbinden" (default from below): the drain's connecting
    // pipe leaves it at the side, 100 under the roof (2900), and drops to the collector at its
    // end, the chamfer of 100 into the vertical.
    {"OptionenSeitlichAnbinden", drainageNet(kHall, {}, "", "Dachabläufe seitlich anbinden=1"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.hasLine({4000, 5760, 2900}, {4000, 4120, 2900}, "_RW")) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({4000, 4000, 2780}, {4000, 4000, 2620}, "_RW")) << linesDrawn(d);
     }},
    {"Stauhoehe", drainageNet(kHall, {}, "maximal zulässige Stauhöhe=80 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto* roof = roofOf(d);
         ASSERT_NE(roof, nullptr);
         ASSERT_GE(roof->designReals.size(), 5u);
         EXPECT_DOUBLE_EQ(roof->designReals[4], 80);
     }},
};

class DrainageGeneratorDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(DrainageGeneratorDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "drainage-sweep");
}

INSTANTIATE_TEST_SUITE_P(DrainageGenerator, DrainageGeneratorDialogSweep,
                         testing::ValuesIn(kGeneratorRows), dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kDrainageGeneratorTable = e2e::tables::addTable(
    "DrainageGenerator", [] { return dialog_sweep::tableRows(kGeneratorRows); });

} // namespace
} // namespace drainage_sweep
