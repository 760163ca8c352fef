// A pipe line's symbols and a symbol mirrored under a user coordinate system: the connection
// circle at a pipe's start stands along the user's X axis, an end cap turned to its pipe as
// before, and SymbolSpiegeln mirrors about the symbol's own axis beside the user's pick. The same
// scripts in world coordinates draw as they always did. Hand values: under "AlignUcs X,Y A" the
// user's point x,y lies at X + x cos A - y sin A, Y + x sin A + y cos A, and what stands along the
// user's X axis is turned by A in the drawing.
#include "tests/e2e/DialogSweep.h"

namespace ucs_line_symbols {
namespace {

using dialog_sweep::expectAt;
using dialog_sweep::expectTurned;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;

const std::string kHeatingFlow = "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n";
const std::string kTurned = "AlignUcs\n20000,6000\n-30\n";

// LEITUNG from 0,0 to 2000,0 started by the pipe line page's symbol button `symbol`.
std::string pipeWith(const std::string& system, const std::string& symbol)
{
    return system + kHeatingFlow + "#desktop DlgLeitung | " + symbol + "\n0,0\n2000,0\n\n";
}

// A radiator given 3000,1600 and the angle 0 (its body 30 back, at 3000,1570, along the user's X
// axis), mirrored by SymbolSpiegeln picked at 3400,1570, right of it on its axis: about its own Y
// axis, so that its X axis points back along the user's (the drawing keeps the mirror in the
// reference's Y scale: turned half round from the user's X axis).
std::string mirroredRadiator(const std::string& system)
{
    return system + "HEIZKOERPER\n#dialog Heizkörper | Bauhöhe [mm]=600 | Baulänge [mm]=1000 | "
                    "Bautiefe [mm]=100 | Anschlusslage=HGU | &Zeichnen <\n3000,1600\n0\n#esc\n"
                    "#dialog Heizkörper | &Beenden\nSymbolSpiegeln\n3400,1570\n";
}

const dialog_sweep::SweepBlock* onlyRadiator(const SweepDrawing& d)
{
    const auto radiators = d.named("O_HK_0600_1000_100_HGU");
    EXPECT_EQ(radiators.size(), 1u);
    return radiators.size() == 1 ? radiators[0] : nullptr;
}

const SweepRow kRows[] = {
    // The circle at the start 0,0, that is 20000,6000, turned -30 degrees with the system.
    {"AnschlusskreisGedreht", pipeWith(kTurned, "Anschlus"),
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto circles = d.named("Anschlus");
         ASSERT_EQ(circles.size(), 1u) << result.transcript;
         expectAt(circles[0]->at, {20000, 6000, 0}, "the connection circle", 1e-6);
         expectTurned(*circles[0], -30);
     }},
    {"AnschlusskreisWelt", pipeWith("", "Anschlus"),
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto circles = d.named("Anschlus");
         ASSERT_EQ(circles.size(), 1u) << result.transcript;
         expectAt(circles[0]->at, {0, 0, 0}, "the connection circle", 1e-6);
         expectTurned(*circles[0], 0);
     }},
    // The end cap turns to its pipe, which runs along the user's X axis: -30 degrees, not twice.
    {"EnddeckelGedreht", pipeWith(kTurned, "Enddecke"),
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto caps = d.named("Enddecke");
         ASSERT_EQ(caps.size(), 1u) << result.transcript;
         expectAt(caps[0]->at, {20000, 6000, 0}, "the end cap", 1e-6);
         expectTurned(*caps[0], -30);
     }},
    // Under "AlignUcs 0,0 90" the user's x,y lies at -y,x: the radiator at -1570,3000 along the
    // world's Y axis; mirrored it stays at its place, its X axis along the world's -Y: 270
    // degrees.
    {"SpiegelnGedreht", mirroredRadiator("AlignUcs\n0,0\n90\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto* radiator = onlyRadiator(d);
         ASSERT_TRUE(radiator) << result.transcript;
         expectAt(radiator->at, {-1570, 3000, 0}, "the radiator", 1e-6);
         expectTurned(*radiator, 270);
     }},
    {"SpiegelnWelt", mirroredRadiator(""),
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto* radiator = onlyRadiator(d);
         ASSERT_TRUE(radiator) << result.transcript;
         expectAt(radiator->at, {3000, 1570, 0}, "the radiator", 1e-6);
         expectTurned(*radiator, 180);
     }},
};

class UserSystemLineSymbols : public testing::TestWithParam<SweepRow> {};

TEST_P(UserSystemLineSymbols, StandAlongTheUserSystemAndMirrorAboutTheirOwnAxis)
{
    dialog_sweep::runSweepRow(GetParam(), "ucs-line-symbols");
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemLineSymbols, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);

} // namespace
} // namespace ucs_line_symbols
