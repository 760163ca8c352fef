// The pages of the line tools swept field by field, as a new user types them in cadhost: the
// route's offsets, the pipe line's symbol size, the chamfer factor, the fitting size and the
// symbol options (symbol factor, break width); each field typed with a value other than its
// default and the drawing measured against it by hand.
//
// A new drawing is at 1:50 in millimetres (MASSSTAB 50, ZEICHNUNGSEINHEIT 1); the heating flow's
// chamfer is 10.
#include "tests/e2e/DialogSweep.h"

#include <cmath>
#include <tuple>

namespace lines_sweep {
namespace {

using dialog_sweep::blocksDrawn;
using dialog_sweep::expectAt;
using dialog_sweep::linesDrawn;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::geom::Point3d;

// The heating flow chosen as a new user chooses it.
const std::string kFlow = "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n";

// Two flow pipes from 2000 to 4000, on y 5000 and 30 above it, and the valve of the plan symbols
// placed on the lower one at 3000,5000 after the symbol options were typed.
std::string valveBesideTwoPipes(const std::string& options)
{
    return kFlow +
           "LEITUNG\n2000,5000\n4000,5000\n\nLEITUNG\n2000,5030\n4000,5030\n\n"
           "#dialog Symbolleisten-Optionen | " +
           options +
           " | OK\n#desktop DlgSymbols | Optionen\n"
           "(tvxsetvar \"SYMBOLE_MULTIPLE\" 0)\n"
           "#desktop DlgSymbols | Symbol=Absperrventil | Einfügen\n3000,5000\n0\n";
}

// The valve placed on a flow pipe from 2000,5000 to 4000,5000 at 3000,5000, with the symbol
// functions page's fields typed first.
std::string valveWith(const std::string& fields)
{
    return kFlow + "LEITUNG\n2000,5000\n4000,5000\n\n#desktop DlgSymbolFuncs | " + fields +
           "\n(tvxsetvar \"SYMBOLE_MULTIPLE\" 0)\n"
           "#desktop DlgSymbols | Symbol=Absperrventil | Einfügen\n3000,5000\n0\n";
}

// A 3D drawing with the heating flow along y 1000 and the return along y 900 on the floor, a
// radiator 1000 long placed at 3000,1500 (its return point at 3540,1420 240 high, its flow point
// at 3610,1420 660 high, both facing -y), and the rigid connection of the radiator picked on its
// front, the connection page's fields typed first. Each point goes through its connector box
// (20 along the route) to its pipe.
std::string rigidConnection(const std::string& fields)
{
    return "TvxMedien\nGewerk\nH\n(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n" + kFlow +
           "LEITUNG\n0,1000\n6000,1000\n\nTvxMedien\nMedium\nRL\nLEITUNG\n0,900\n6000,900\n\n"
           "HEIZKOERPER\n#dialog Heizkörper | &Zeichnen <\n3000,1500\n0\n\n"
           "#dialog Heizkörper | &Beenden\n#desktop DlgAnbindenStarr | " +
           fields + "\nANBINDEN_STARR\n3000,1420\n\n";
}

const SweepRow kRows[] = {
    // The route page's second row (the return) 250 beyond the flow (default 100): TRASSE from
    // 0,0 along x draws the flow on the path and the return 250 to its right.
    {"TrasseAbstand", "#desktop DlgTrasse | Grid=1,0=250\nTRASSE\n0,0\n2000,0\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.hasLine({0, 0, 0}, {2000, 0, 0}, "_VL")) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({0, -250, 0}, {2000, -250, 0}, "_RL")) << linesDrawn(d);
     }},
    // The pipe line page's "Symbolgröße" 100 (default 50), then its "Anschlusskreis": LEITUNG
    // starts with the connection circle at the first point, at scale 100 x 1.
    {"LeitungSymbolgroesse",
     kFlow + "#desktop DlgLeitung | Symbolgroesse=100 | Anschlus\n0,0\n2000,0\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto circles = d.named("Anschlus");
         ASSERT_EQ(circles.size(), 1u) << blocksDrawn(d);
         expectAt(circles[0]->at, {0, 0, 0}, "the connection circle");
         EXPECT_NEAR(circles[0]->xScale, 100, 1e-9);
         EXPECT_TRUE(d.hasLine({0, 0, 0}, {2000, 0, 0}, "_VL")) << linesDrawn(d);
     }},
    // "Fasenfaktor" 3 (default 1): the flow's bend is chamfered by 3 x 10 = 30 along each leg.
    // LEITUNG's later points count from the one before: the second leg runs from 2000,0 towards
    // (0.8, 0.6).
    {"Fasenfaktor",
     kFlow + "#desktop DlgFasenFaktor | Fasenfaktor=3\nLEITUNG\n0,0\n2000,0\n2000,1500\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.hasLine({0, 0, 0}, {1970, 0, 0}, "_VL")) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({1970, 0, 0}, {2024, 18, 0}, "_VL")) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({2024, 18, 0}, {4000, 1500, 0}, "_VL")) << linesDrawn(d);
     }},
    // The connection page's "nach hinten" 100 (default 0) in the 3D drawing: each route first
    // goes 100 back from its point, away from its pipe (to y 1520), at the point's height, then
    // down to the floor and along to its pipe.
    {"AnbindenNachHinten", rigidConnection("NachHinten=100"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         for (const auto& [x, z, pipe] :
              {std::tuple{3540.0, 240.0, 900.0}, std::tuple{3610.0, 660.0, 1000.0}}) {
             EXPECT_TRUE(d.hasLine({x, 1440, z}, {x, 1520, z})) << x << "\n" << linesDrawn(d);
             EXPECT_TRUE(d.hasLine({x, 1520, z}, {x, 1520, 0})) << x << "\n" << linesDrawn(d);
             EXPECT_TRUE(d.hasLine({x, 1520, 0}, {x, pipe, 0})) << x << "\n" << linesDrawn(d);
         }
     }},
    // The connection page's "Übersprung" 150 (default 0): each route goes down from its box to
    // 150 above the floor, along at that height over its pipe, and down onto it.
    {"AnbindenUebersprung", rigidConnection("Uebersprung=150"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         for (const auto& [x, z, pipe] :
              {std::tuple{3540.0, 240.0, 900.0}, std::tuple{3610.0, 660.0, 1000.0}}) {
             EXPECT_TRUE(d.hasLine({x, 1400, z}, {x, 1400, 150})) << x << "\n" << linesDrawn(d);
             EXPECT_TRUE(d.hasLine({x, 1400, 150}, {x, pipe, 150})) << x << "\n" << linesDrawn(d);
             EXPECT_TRUE(d.hasLine({x, pipe, 150}, {x, pipe, 0})) << x << "\n" << linesDrawn(d);
         }
     }},
    // "Fittingsgröße" 40 (default 20): FITTINGS on a right-angled corner of two lines puts the
    // bend at the corner at scale 40 and cuts both lines back by 40.
    {"Fittingsgroesse",
     "LINE\n0,0\n1000,0\n1000,1000\n\n#desktop DlgFittings | Fittingsgroesse=40\n"
     "FITTINGS\n500,0\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto bends = d.named("FIT_R90");
         ASSERT_EQ(bends.size(), 1u) << blocksDrawn(d);
         expectAt(bends[0]->at, {1000, 0, 0}, "the bend");
         EXPECT_NEAR(std::abs(bends[0]->xScale), 40, 1e-9);
         EXPECT_TRUE(d.hasLine({0, 0, 0}, {960, 0, 0})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({1000, 40, 0}, {1000, 1000, 0})) << linesDrawn(d);
     }},
    // The symbol functions page's "Faktor" 1 (default 0.5): the valve at 1 x 50, its points 100
    // either side, where it breaks the pipe.
    {"SymbolFunktionenFaktor", valveWith("Faktor=1"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto valves = d.named("Absperrventil");
         ASSERT_EQ(valves.size(), 1u) << blocksDrawn(d);
         EXPECT_NEAR(valves[0]->xScale, 50, 1e-9);
         EXPECT_TRUE(d.hasLine({2000, 5000, 0}, {2900, 5000, 0})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({3100, 5000, 0}, {4000, 5000, 0})) << linesDrawn(d);
     }},
    // The page's "spiegeln" on: the valve is placed mirrored in x (scale -25).
    {"SymbolFunktionenSpiegeln", valveWith("SpiegelnBeimEinfuegen=1"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto valves = d.named("Absperrventil");
         ASSERT_EQ(valves.size(), 1u) << blocksDrawn(d);
         EXPECT_NEAR(valves[0]->xScale, -25, 1e-9);
         expectAt(valves[0]->at, {3000, 5000, 0}, "the valve");
     }},
    // The symbol options' "Symbolfaktor" 2 (default 0.5): the valve is placed at 2 x 50 = 100,
    // its connection points 100 x 2 either side of its middle, where it breaks the pipe.
    {"SymbolOptionenSymbolfaktor", valveBesideTwoPipes("Symbolfaktor=2"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto valves = d.named("Absperrventil");
         ASSERT_EQ(valves.size(), 1u) << blocksDrawn(d);
         expectAt(valves[0]->at, {3000, 5000, 0}, "the valve");
         EXPECT_NEAR(valves[0]->xScale, 100, 1e-9);
         EXPECT_TRUE(d.hasLine({2000, 5000, 0}, {2800, 5000, 0})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({3200, 5000, 0}, {4000, 5000, 0})) << linesDrawn(d);
         EXPECT_TRUE(d.hasLine({2000, 5030, 0}, {4000, 5030, 0})) << linesDrawn(d);
     }},
    // The symbol options' "Bruchbreite" 100 (default 0): the valve breaks every pipe within 50
    // of the line through its connection points, the one 30 beside it too.
    {"SymbolOptionenBruchbreite", valveBesideTwoPipes("Bruchbreite=100"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto valves = d.named("Absperrventil");
         ASSERT_EQ(valves.size(), 1u) << blocksDrawn(d);
         for (const double y : {5000.0, 5030.0}) {
             EXPECT_TRUE(d.hasLine({2000, y, 0}, {2950, y, 0})) << y << "\n" << linesDrawn(d);
             EXPECT_TRUE(d.hasLine({3050, y, 0}, {4000, y, 0})) << y << "\n" << linesDrawn(d);
         }
     }},
};

class LinesDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(LinesDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "lines-sweep");
}

INSTANTIATE_TEST_SUITE_P(Leitungen, LinesDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kLeitungenTable =
    e2e::tables::addTable("Leitungen", [] { return dialog_sweep::tableRows(kRows); });

} // namespace
} // namespace lines_sweep
