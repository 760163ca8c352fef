// The roof drain dialog and the roof assistant swept field by field, as a new user types them in
// cadhost: every field that sets a size or a place of what is drawn typed with a value other
// than its default, and the drawn block measured against it.
//
// Hand values: a drain's block stands at the picked point, turned by the typed angle; drains
// along a guide line of length L, n of them, stand at L/2n, 3L/2n, ... from its start. A box
// gutter of width b, height h and wall angle a is a trough below its start point: its bottom b
// wide at depth h, its top (h·tan a + b) wide at the start point's height, as long as the two
// picks are apart.
#include "tests/e2e/DialogSweep.h"

#include <cmath>
#include <numbers>
#include <sstream>

namespace roof_sweep {
namespace {

using dialog_sweep::expectAt;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;

std::string blocksText(const SweepDrawing& d)
{
    std::ostringstream out;
    for (const auto& b : d.blocks)
        out << b.name << " at " << b.at.x << "," << b.at.y << " turned " << b.rotation << "\n";
    return out.str();
}

const std::string kNordal = "DACHABLAUF\n#dialog Dachablauf | Hersteller=Nordal | Tab=Dachablauf "
                            "| Dachabläufe=Nordal D 100 Druckablauf DN 100 | ";

const SweepRow kRows[] = {
    // "Abdichtung" plastic sheet and "Aufstockelement" 120-250 mm (defaults bitumen, 120): the
    // drain's block names both; placed at 5000,3000 turned by 30 degrees.
    {"AbdichtungAufstockelementUndWinkel",
     kNordal + "Abdichtung=Kunststoffbahn | Aufstockelement=Aufstockelement 120-250 mm | "
               "Zeichnen <\n5000,3000\n30\n#dialog Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto drains = d.named("DACHABLAUF_");
         ASSERT_EQ(drains.size(), 1u) << blocksText(d);
         EXPECT_EQ(drains[0]->name, "DACHABLAUF_DEW_NORDALPVC_A250_2D");
         expectAt(drains[0]->at, {5000, 3000, 0}, "the drain");
         EXPECT_NEAR(drains[0]->rotation, std::numbers::pi / 6, 1e-9);
     }},
    // "mit Hilfslinie": three drains spread over a guide line from 0,0 to 1200,0 stand at 200,
    // 600 and 1000.
    {"MitHilfslinie",
     kNordal + "mit Hilfslinie=1 | Zeichnen <\n0,0\n1200,0\n3\n#dialog Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto drains = d.named("DACHABLAUF_");
         ASSERT_EQ(drains.size(), 3u) << blocksText(d);
         for (std::size_t k = 0; k < 3; ++k)
             expectAt(drains[k]->at, {200.0 + 400.0 * static_cast<double>(k), 0, 0},
                      "drain " + std::to_string(k));
     }},
    // The roof assistant's box gutter, "b" 400, "h" 250 and "a" 30 (defaults 300, 200, 15),
    // from 0,25000 to 20000,25000: its top (250·tan 30° + 400) / 2 = 272.17 either side of the
    // line, its bottom 250 below it.
    {"KastenrinneBreiteHoeheWinkel",
     "#desktop press bnDachAssistent\n"
     "#dialog DachAssist | Tab=Kastenrinne | Bezeichnung=Rinne | Dachfläche=300 | b=400 | h=250 | "
     "a=30 | Zeichnen <\n0,25000\n20000,25000\n#dialog DachAssist | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto gutters = d.named("KASTENRINNE_");
         ASSERT_EQ(gutters.size(), 1u) << blocksText(d);
         const auto& box = gutters[0]->extents;
         const double t = (250 * std::tan(std::numbers::pi / 6) + 400) / 2;
         expectAt(box.minPoint(), {0, 25000 - t, -250}, "the gutter's lowest corner");
         expectAt(box.maxPoint(), {20000, 25000 + t, 0}, "the gutter's highest corner");
     }},
};

class RoofDrainDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(RoofDrainDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "roof-sweep");
}

INSTANTIATE_TEST_SUITE_P(Dachablauf, RoofDrainDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);

} // namespace
} // namespace roof_sweep
