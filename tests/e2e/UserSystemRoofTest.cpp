// The roof assistant's roofs and gutters under a user coordinate system: drawn where the user
// typed their points and turned with the system, sized by a pick at the user's point, their
// drains spread on the roof as it stands. The same script in world coordinates draws as it always
// did. Hand values: under "AlignUcs X,Y A" the user's point x,y lies at
// X + x cos A - y sin A, Y + x sin A + y cos A, and what stands along the user's X axis is turned
// by A in the drawing.
#include "tests/e2e/DialogSweep.h"

namespace ucs_roofs {
namespace {

using dialog_sweep::expectAt;
using dialog_sweep::expectTurned;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;

// A circular roof through the centre 0,0 and the point 0,10000, sized for gravity drains by a pick
// at that point: two drains of Nordal F 100 across the square inscribed in the circle, at
// ±√2 · 10000 / 4 = ±3535.53 along the roof's X axis from the centre.
std::string circularRoof(const std::string& system)
{
    return system +
           "#desktop press bnDachAssistent\n"
           "#dialog DachAssist | kreisrundes Flachdach=1 | Bezeichnung=Rund | Zeichnen <\n"
           "0,0\n0,10000\n#dialog DachAssist | Beenden\nFREISPIEGELABLAUF\n"
           "#dialog Freispiegel_Dachablauf | Hersteller=Nordal | Tab=Dachablauf | Auslegung <\n"
           "0,10000\n#dialog Freispiegel_Dachablauf | Automatisch zeichnen\n"
           "#dialog Freispiegel_Dachablauf | Beenden\n";
}

constexpr double kQuarterDiagonal = 3535.5339059327378;

// The box gutter from 0,25000 to 20000,25000 and the roof 8 m × 6 m from 0,10000 of the roof
// assistant, typed under "AlignUcs 20000,6000 -30".
const std::string kGutterAndRoof =
    "AlignUcs\n20000,6000\n-30\n"
    "DACHASSISTENT\n#dialog DachAssist | Bezeichnung=Halle | Zeichnen <\n"
    "0,10000\n8000,10000\n8000,16000\n0,16000\nSchließen\n#dialog DachAssist | Beenden\n"
    "#desktop press bnDachAssistent\n"
    "#dialog DachAssist | Tab=Kastenrinne | Bezeichnung=Rinne | Dachfläche=300 | b=400 | "
    "h=250 | a=30 | Zeichnen <\n0,25000\n20000,25000\n#dialog DachAssist | Beenden\n";

const SweepRow kRows[] = {
    // Under "AlignUcs 0,0 90" the user's x,y lies at -y,x: the roof at -10000,0 turned 90
    // degrees, its drains at 0,-3535.53 and 0,3535.53, turned with it.
    {"KreisdachGedreht", circularRoof("AlignUcs\n0,0\n90\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto roofs = d.named("Flachdach_");
         ASSERT_EQ(roofs.size(), 1u) << result.transcript;
         expectAt(roofs[0]->at, {-10000, 0, 0}, "the roof");
         expectTurned(*roofs[0], 90);
         const auto drains = d.named("FRSP_DACHABLAUF_");
         ASSERT_EQ(drains.size(), 2u) << result.transcript;
         expectAt(drains[0]->at, {0, -kQuarterDiagonal, 0}, "the first drain");
         expectAt(drains[1]->at, {0, kQuarterDiagonal, 0}, "the second drain");
         for (const auto* drain : drains)
             expectTurned(*drain, 90);
     }},
    {"KreisdachWelt", circularRoof(""),
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto roofs = d.named("Flachdach_");
         ASSERT_EQ(roofs.size(), 1u) << result.transcript;
         expectAt(roofs[0]->at, {0, 10000, 0}, "the roof");
         expectTurned(*roofs[0], 0);
         const auto drains = d.named("FRSP_DACHABLAUF_");
         ASSERT_EQ(drains.size(), 2u) << result.transcript;
         expectAt(drains[0]->at, {-kQuarterDiagonal, 0, 0}, "the first drain");
         expectAt(drains[1]->at, {kQuarterDiagonal, 0, 0}, "the second drain");
         for (const auto* drain : drains)
             expectTurned(*drain, 0);
     }},
    // The gutter's start 0,25000 lies at 20000 + 12500, 6000 + 21650.635 and the roof's first
    // corner 0,10000 at 20000 + 5000, 6000 + 8660.254; both turned -30 degrees. The roof keeps
    // its 48 m².
    {"RinneUndDachGedreht", kGutterAndRoof,
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto gutters = d.named("KASTENRINNE_");
         ASSERT_EQ(gutters.size(), 1u) << result.transcript;
         expectAt(gutters[0]->at, {32500, 27650.635094610967, 0}, "the gutter");
         expectTurned(*gutters[0], -30);
         const auto roofs = d.named("Flachdach_");
         ASSERT_EQ(roofs.size(), 1u) << result.transcript;
         expectAt(roofs[0]->at, {25000, 14660.254037844386, 0}, "the roof");
         expectTurned(*roofs[0], -30);
         ASSERT_FALSE(roofs[0]->designReals.empty());
         EXPECT_NEAR(roofs[0]->designReals[0], 48.0, 1e-9);
         // The far corner 8000,16000: 20000 + 6928.203 + 8000, 6000 - 4000 + 13856.406.
         expectAt(roofs[0]->extents.maxPoint(), {34928.203230275511, 19856.406460551018, 0},
                  "the roof's highest corner");
     }},
    // The drainage generator's roof contour picked under "AlignUcs 0,0 90" from 0,10000 round
    // 8 m × 6 m: taken in where the user picked it, the corners -10000,0, -10000,8000,
    // -16000,8000 and -16000,0. The generator's plan holds world coordinates, so the roof is
    // chosen in it at the world point -16000,4000 (the user's 4000,16000), and its outline is
    // drawn from its first corner at the roof's height.
    {"NetzgeneratorDachkonturGedreht",
     "AlignUcs\n0,0\n90\nEntwGenerator\n#dialog DrainageGenerator | Dachkontur abgreifen <\n"
     "0,10000\n8000,10000\n8000,16000\n0,16000\nSchließen\n"
     "#dialog DrainageGenerator | @point=-16000,4000 | Dachhöhe, über 0=3000 | "
     "Sammelleitung, bezogen auf Dach=500 | Grundleitungshöhe=1000 | -\n"
     "#dialog DrainageGenerator | Zeichnen <\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const dialog_sweep::SweepBlock* roof = nullptr;
         for (const auto& b : d.blocks)
             if (b.layer.find("_DACH_") != std::string::npos)
                 roof = &b;
         ASSERT_TRUE(roof) << result.transcript;
         expectAt(roof->at, {-10000, 0, 3000}, "the roof's first corner");
         expectAt(roof->extents.minPoint(), {-16000, 0, 3000}, "the roof's lowest corner");
         expectAt(roof->extents.maxPoint(), {-10000, 8000, 3000}, "the roof's highest corner");
     }},
};

class UserSystemRoofs : public testing::TestWithParam<SweepRow> {};

TEST_P(UserSystemRoofs, LieWhereTheUserTypedThemTurnedWithTheSystem)
{
    dialog_sweep::runSweepRow(GetParam(), "ucs-roofs");
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemRoofs, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);

} // namespace
} // namespace ucs_roofs
