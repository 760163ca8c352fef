// The 2D pipe palette and its inline-part palette swept field by field, as a new user types them
// in cadhost: every field that sets a size or a place of what is drawn typed with a value other
// than its default, one run or part drawn, and its outline measured against the typed value.
//
// Hand values from the shipped steel pipe table (seamless, DIN 2448): outer diameters DN 32
// 42.4, DN 50 60.3, DN 65 76.1 (edges half of that beside the axis); insulation of DN 50 25 at
// "50%" and 50 at "100%"; the concentric reducer 50 x 32 is 76 long; flanges of DN 50 are 38
// long at PN 6 and 45 at PN 16. A part set in with the inline-part palette stands between two
// flanges whose faces are its length + 2 apart (a gasket of 1 on each side).
#include "tests/e2e/DialogSweep.h"

#include <cmath>
#include <sstream>

namespace pipe_sweep {
namespace {

using dialog_sweep::expectAt;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::geom::Point3d;

// The heating trade and its flow medium, chosen as a new user chooses them; the pipe palette up
// and loaded before its fields are typed.
const std::string kStart = "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n"
                           "#desktop DlgRohrleitung | IsoOhne=1\n#wait 50\n";

// A straight run of the palette's pipe from a to b, ended plain.
std::string run(const std::string& a, const std::string& b)
{
    return "ROHR\n" + a + "\n" + b + "\nROhr\n";
}

std::string blocksText(const SweepDrawing& d)
{
    std::ostringstream out;
    for (const auto& b : d.blocks)
        out << b.name << " at " << b.at.x << "," << b.at.y << "\n";
    return out.str();
}

// Both edges of a straight from x0 to x1 on y = 0, `half` beside the axis.
void expectStraight(const SweepDrawing& d, double x0, double x1, double half, const char* what)
{
    for (double y : {half, -half})
        EXPECT_TRUE(d.hasLine({x0, y, 0}, {x1, y, 0}))
            << what << ": no line from " << x0 << "," << y << " to " << x1 << "," << y;
}

// The blocks named exactly `name`.
std::vector<const dialog_sweep::SweepBlock*> exactly(const SweepDrawing& d, const std::string& name)
{
    std::vector<const dialog_sweep::SweepBlock*> found;
    for (const auto* b : d.named(name))
        if (b->name == name)
            found.push_back(b);
    return found;
}

const SweepRow kRows[] = {
    // "DN Eingang" 50 (default 100) with "Isolierung" "50%": the pipe's edges 30.15 beside the
    // axis, the insulation's outline 25 further out, 55.15.
    {"DnEingangUndIsolierungHalb",
     kStart + "#desktop DlgRohrleitung | DNEingang=50 | Iso50=1\n" + run("0,0", "2000,0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectStraight(d, 0, 2000, 30.15, "the pipe");
         expectStraight(d, 0, 2000, 55.15, "the insulation");
     }},
    // "DN Eingang" 65 and "Isolierung" "frei" with "Isolierdicke" 40: edges 38.05, the
    // insulation 78.05 beside the axis.
    {"IsolierdickeFrei",
     kStart + "#desktop DlgRohrleitung | DNEingang=65 | IsoFrei=1 | Isolierdicke=40\n" +
         run("0,0", "2000,0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectStraight(d, 0, 2000, 38.05, "the pipe");
         expectStraight(d, 0, 2000, 78.05, "the insulation");
     }},
    // "DN Ausgang" 32 with "DN Eingang" 50: the run started with a concentric reducer, 76 long
    // at its start, the DN 32 straight (21.2 beside the axis) on from its small end.
    {"DnAusgangReduzierstueck",
     kStart + "#desktop DlgRohrleitung | DNEingang=50 | DNAusgang=32\nROHR\nRKonz\n0,0\n"
              "1000,0\nROhr\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto reducers = exactly(d, "S_REDK50_32");
         ASSERT_EQ(reducers.size(), 1u) << blocksText(d);
         expectAt(reducers[0]->at, {0, 0, 0}, "the reducer");
         expectStraight(d, 76, 1000, 21.2, "the DN 32 straight");
     }},
    // "PN Eingang"/"PN Ausgang" 16 (default 6), DN 50: a flanged spool from 0,0 to 1000,0 with
    // PN 16 flanges (45 long) at both points, the straight between their necks.
    {"PnFlansche",
     kStart + "#desktop DlgRohrleitung | PNEingang=16 | PNAusgang=16 | DNEingang=50 | "
              "DNAusgang=50\nROHR\nPStutzen\n0,0\n1000,0\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto flanges = exactly(d, "S_FL50_16");
         ASSERT_EQ(flanges.size(), 2u) << blocksText(d);
         expectStraight(d, 45, 955, 30.15, "the spool");
     }},
    // The inline-part palette: "DN" 65 (the pipe palette left at 50), "Einbaulänge" 300 (the
    // table's valve is 230), a valve set into a DN 65 pipe at 1000,0 and not turned: DN 65
    // flanges at 1000 and 302 from it along the pipe, the valve named with its typed length.
    {"EinbauteilDnUndEinbaulaenge",
     kStart + "#desktop DlgRohrleitung | DNEingang=65 | DNAusgang=65\n" + run("0,0", "2000,0") +
         "#desktop DlgRohrleitung | DNEingang=50 | DNAusgang=50\n"
         "#desktop DlgEinbauteile | PN=6\n#wait 50\n"
         "#desktop DlgEinbauteile | DN=65 | Einbaulaenge=300 | Ventil\n1000,0\n0\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto flanges = exactly(d, "S_FL65_6");
         ASSERT_EQ(flanges.size(), 2u) << blocksText(d);
         const double near = std::min(flanges[0]->at.x, flanges[1]->at.x);
         const double far = std::max(flanges[0]->at.x, flanges[1]->at.x);
         EXPECT_NEAR(far - near, 302, 0.05);
         EXPECT_TRUE(std::fabs(near - 1000) < 0.05 || std::fabs(far - 1000) < 0.05) << near;
         EXPECT_EQ(exactly(d, "V_AV165_6_300_VL").size(), 1u) << blocksText(d);
     }},
    // The inline-part palette's "PN" 16 (the pipe palette's 6): the flanges and the valve set
    // into the DN 50 pipe are of PN 16.
    {"EinbauteilPn",
     kStart + "#desktop DlgRohrleitung | DNEingang=50 | DNAusgang=50\n" + run("0,0", "2000,0") +
         "#desktop DlgEinbauteile | PN=16\n#wait 50\n"
         "#desktop DlgEinbauteile | DN=50 | Einbaulaenge=300 | Ventil\n1000,0\n0\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_EQ(exactly(d, "S_FL50_16").size(), 2u) << blocksText(d);
         EXPECT_EQ(exactly(d, "V_AV150_16_300_VL").size(), 1u) << blocksText(d);
     }},
    // RUNDROHR asks for its diameter at the prompt (it has no dialog): 315 typed, the round
    // straight from 0,0 to 2000,0 has its sides 157.5 beside the axis.
    {"RundrohrDurchmesser",
     "TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\nRUNDROHR\n315\n0,0\n2000,0\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectStraight(d, 0, 2000, 157.5, "the round duct");
     }},
};

class PipeDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(PipeDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "pipe-sweep");
}

INSTANTIATE_TEST_SUITE_P(Rohrleitung, PipeDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kRohrleitungTable =
    e2e::tables::addTable("Rohrleitung", [] { return dialog_sweep::tableRows(kRows); });

} // namespace
} // namespace pipe_sweep
