// The manifold and header dialogs swept field by field, as a new user types them in cadhost: the
// floor-heating manifold ("Heizkreise"), the heating and sprinkler manifold generators (count,
// spacing, normal or open) and the manifold composition of VERTEILER with its data, configuration,
// socket and component dialogs. Every field that sets a size or a place typed with a value other
// than its default, and the drawing measured against it by hand.
#include "tests/e2e/DialogSweep.h"

#include <cmath>
#include <numbers>

namespace manifold_sweep {
namespace {

using dialog_sweep::blocksDrawn;
using dialog_sweep::expectAt;
using dialog_sweep::linesDrawn;
using dialog_sweep::SweepBlock;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::geom::Point3d;

// The one block of that name at the point (and, when given, turned by that many degrees).
void expectBlock(const SweepDrawing& d, const std::string& name, const Point3d& at,
                 double degrees = -1.0)
{
    bool found = false;
    for (const SweepBlock* b : d.named(name))
        if (b->name == name && b->at.distanceTo(at) < 0.05 &&
            (degrees < 0 ||
             std::abs(std::remainder(b->rotation - degrees * std::numbers::pi / 180.0,
                                     2 * std::numbers::pi)) < 1e-6))
            found = true;
    EXPECT_TRUE(found) << name << " at " << at.x << "," << at.y
                       << (degrees < 0 ? std::string() : " turned " + std::to_string(degrees));
}

void expectNoBlock(const SweepDrawing& d, const std::string& name, const Point3d& at)
{
    for (const SweepBlock* b : d.named(name))
        EXPECT_FALSE(b->name == name && b->at.distanceTo(at) < 0.05)
            << "no " << name << " at " << at.x << "," << at.y;
}

// ---------------------------------------------------------------------------------------------
// FBHVERTEILER: "Heizkreise" chooses the manifold of that many circuits. The shipped manifolds
// (50 a circuit plus 50, centred on the base point): seen from above a cabinet 110 deep in front
// of the wall with the flow feed 75 and the return feed 35 out from it, both 50 left of the
// cabinet; from the front the flow bar 300 and the return bar 200 above the base point, their
// feeds 50 left of the bars.

std::string fbh(const std::string& fields, const std::string& point, const char* angle)
{
    return "FBHVERTEILER\n#dialog Fußbodenheizungs-Verteiler | " + fields + " | Zeichnen <\n" +
           point + "\n" + (angle ? std::string(angle) + "\n" : std::string()) +
           "\n#dialog Fußbodenheizungs-Verteiler | Beenden\n";
}

const SweepRow kFbhRows[] = {
    // 6 circuits at angle 0: 350 wide, its feeds at x −175 − 50.
    {"Heizkreise6", "# drives CFbhvEinzeln\n" + fbh("Heizkreise=6", "2000,1000", "0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "FBHVDL06", {2000, 1000, 0}, 0);
         const auto m = d.named("FBHVDL06");
         ASSERT_EQ(m.size(), 1u);
         expectAt(m[0]->points.at("VL1"), {2000 - 225, 1075, 0}, "flow feed");
         expectAt(m[0]->points.at("RL1"), {2000 - 225, 1035, 0}, "return feed");
         EXPECT_NEAR(m[0]->extents.maxPoint().x, 2000 + 175, 0.05);
     }},
    // 3 circuits at 90 degrees: 200 wide, the flow feed (−150, 75) turned a quarter.
    {"Heizkreise3Gedreht", fbh("Heizkreise=3", "5000,1000", "90"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "FBHVDL03", {5000, 1000, 0}, 90);
         const auto m = d.named("FBHVDL03");
         ASSERT_EQ(m.size(), 1u);
         expectAt(m[0]->points.at("VL1"), {5000 - 75, 1000 - 150, 0}, "flow feed");
         expectAt(m[0]->points.at("RL1"), {5000 - 35, 1000 - 150, 0}, "return feed");
     }},
    // 4 circuits in a scheme drawing: the front view, 250 wide, no angle asked.
    {"Heizkreise4Vorne",
     "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n" + fbh("Heizkreise=4", "8000,1000", nullptr),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "FBHVVL04", {8000, 1000, 0}, 0);
         const auto m = d.named("FBHVVL04");
         ASSERT_EQ(m.size(), 1u);
         expectAt(m[0]->points.at("VL1"), {8000 - 175, 1300, 0}, "flow feed");
         expectAt(m[0]->points.at("RL1"), {8000 - 175, 1200, 0}, "return feed");
     }},
};

class FbhVerteilerDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(FbhVerteilerDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "fbh-sweep");
}

INSTANTIATE_TEST_SUITE_P(FbhVerteiler, FbhVerteilerDialogSweep, testing::ValuesIn(kFbhRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kFbhVerteilerTable =
    e2e::tables::addTable("FbhVerteiler", [] { return dialog_sweep::tableRows(kFbhRows); });

// ---------------------------------------------------------------------------------------------
// HManifoldGen and SprinklerManifoldGen: "Anzahl" and "Abstand" (defaults 5 and 200) and the
// keyword "Open". The body's right end X = 545 + (2n − 1)·w for heating, 545 + (n − 1)·w for
// sprinklers; P2 at X + 245, the sockets' points 260 up at 395 + k·w.

const SweepRow kGeneratorRows[] = {
    {"HeizungOffen2x100",
     "HManifoldGen\nOpen\n#dialog DlgHeatingManifoldGenerator | Anzahl=2 | Abstand=100 | OK\n"
     "0,0\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto m = d.named("H_OFFENER_VERTEILER_2_100");
         ASSERT_EQ(m.size(), 1u);
         expectAt(m[0]->points.at("P2"), {845 + 245, 0, 0}, "outlet");
         for (int k = 0; k < 4; ++k)
             expectAt(m[0]->points.at("P" + std::to_string(k + 3)), {395.0 + k * 100, 260, 0},
                      "socket " + std::to_string(k + 1));
         // The double arrow of the open manifold across the middle of the body, 395 to 695.
         EXPECT_EQ(m[0]->points.size(), 6u);
     }},
    {"HeizungNormal1x250",
     "HManifoldGen\nNormal\n#dialog DlgHeatingManifoldGenerator | Anzahl=1 | Abstand=250 | OK\n"
     "0,0\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto m = d.named("H_VERTEILER_1_250");
         ASSERT_EQ(m.size(), 1u);
         expectAt(m[0]->points.at("P2"), {795 + 245, 0, 0}, "outlet");
         expectAt(m[0]->points.at("P3"), {395, 260, 0}, "strand's flow");
         expectAt(m[0]->points.at("P4"), {645, 260, 0}, "strand's return");
     }},
    {"Sprinkler3x150",
     "SprinklerManifoldGen\n#dialog DlgSprinklerManifoldGenerator | Anzahl=3 | Abstand=150 | "
     "OK\n0,2000\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const auto m = d.named("B_VERTEILER_3_150");
         ASSERT_EQ(m.size(), 1u);
         expectAt(m[0]->at, {0, 2000, 0}, "the manifold");
         expectAt(m[0]->points.at("P2"), {845 + 245, 2000, 0}, "outlet");
         for (int k = 0; k < 3; ++k)
             expectAt(m[0]->points.at("P" + std::to_string(k + 3)), {395.0 + k * 150, 2260, 0},
                      "socket " + std::to_string(k + 1));
     }},
};

class ManifoldGeneratorDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(ManifoldGeneratorDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "generator-sweep");
}

INSTANTIATE_TEST_SUITE_P(ManifoldGenerators, ManifoldGeneratorDialogSweep,
                         testing::ValuesIn(kGeneratorRows), dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kManifoldGeneratorsTable = e2e::tables::addTable(
    "ManifoldGenerators", [] { return dialog_sweep::tableRows(kGeneratorRows); });

// ---------------------------------------------------------------------------------------------
// VERTEILER. The base composition: a compact manifold of two sockets, a flow socket "Vorlauf 1"
// of 40 kW and DN 50 and the return socket the dialog pairs with it, each with a shut-off valve
// F1 DN 50 (230 long) at its first level; drawn at 0,0 with the defaults (rest height 200, clear
// socket distance 150, gasket 2, weld gap 2, consoles 2 × 400). By hand: type 100 × 100 (120 kW,
// edge distance 100); level 0 = 230/2 + 150 + 2 = 267, the rest above it int(200 + 115 + 2) = 317;
// the sockets 70 + 150 + 70 = 290 apart (DN 50 PN 6 flanges 140 across, 38 long); the body
// 100 + 290 + 100 long from 400 to 500 high; the valves from 500 + 267 − 115 = 652, the sockets'
// flanges at 500 + 150 and, turned, at 500 + 384, their pipe ends at 500 + 584.

struct Slot {
    const char* kind;
    int dn;
    std::string extra; // further fields of the component dialog, " | ..."
};
struct Socket {
    std::string fields; // fields of the socket dialog, "... | " or empty
    std::vector<Slot> slots;
    // The components entered from the top level down: no layout of the composition before them
    // saw a lower top, whose rest height a level keeps (a larger height stays).
    bool topDown = false;
};

const Slot kValve{"Absperrventil F1", 50, ""};
const Slot kPump{"Pumpe", 50, " | Einbaulaenge=300"};

std::vector<Socket> baseSockets(std::vector<Slot> slots = {kValve}, bool topDown = false)
{
    return {{"Bezeichnung=Vorlauf 1 | Leistung=40 | Dimension=50 | ", slots, topDown},
            {"", slots, topDown}};
}

std::string verteiler(const std::string& before, const std::vector<Socket>& sockets,
                      const std::string& after = "", const std::string& fields = "")
{
    std::string script = "VERTEILER\n" + before;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        script += "#dialog DlgVerteilerAufbau | Stutzen" + n + "\n#dialog DlgVerteilerStutzen | " +
                  sockets[i].fields + "OK\n";
        for (std::size_t k = 0; k < sockets[i].slots.size(); ++k) {
            const std::size_t level = sockets[i].topDown ? sockets[i].slots.size() - 1 - k : k;
            const Slot& slot = sockets[i].slots[level];
            script += "#dialog DlgVerteilerAufbau | Bauteil" + n + "_" + std::to_string(level + 1) +
                      "\n#dialog DlgVerteilerBauteil | Bauteil=" + slot.kind +
                      " | Dimension=" + std::to_string(slot.dn) + slot.extra + " | OK\n";
        }
    }
    return script + after + "#dialog DlgVerteilerAufbau | " + fields +
           "Zeichnen\n0,0\n#dialog DlgVerteilerAufbau | Beenden\n#msgbox NO\n";
}

const char* const kConfig = "#dialog DlgVerteilerAufbau | Konfiguration\n";
const char* const kData = "#dialog DlgVerteilerAufbau | Verteiler\n";

// The socket's valve (flow or return) at its point.
void expectValve(const SweepDrawing& d, double x, double y, bool flow = true,
                 const char* name = "V_AV150_6_230_")
{
    expectBlock(d, std::string(name) + (flow ? "VL" : "RL"), {x, y, 0}, 0);
}

const SweepRow kVerteilerRows[] = {
    // "Abstand2" 400 (computed 290): the return socket 400 right of the flow socket.
    {"Abstand2", verteiler("", baseSockets(), "", "Abstand2=400 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652);
         expectValve(d, 500, 652, false);
         EXPECT_TRUE(d.hasLine({0, 500, 0}, {600, 500, 0}));
     }},
    // "Abstand1" 200, the distance from the body's end to the first socket (the type's 100).
    {"Abstand1", verteiler("", baseSockets(), "", "Abstand1=200 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 200, 652);
         expectValve(d, 490, 652, false);
         EXPECT_TRUE(d.hasLine({0, 500, 0}, {590, 500, 0}));
     }},
    // "Abstand3" 180, the distance after the last socket: the body 100 + 290 + 180 long.
    {"Abstand3", verteiler("", baseSockets(), "", "Abstand3=180 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652);
         expectValve(d, 390, 652, false);
         EXPECT_TRUE(d.hasLine({0, 500, 0}, {570, 500, 0}));
     }},
    // "Hoehe1" 400 (computed 267): the valves from 400 − 115, the sockets' ends 400 + 317 up.
    {"Hoehe1", verteiler("", baseSockets(), "", "Hoehe1=400 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 785);
         expectBlock(d, "S_FL50_6", {100, 500 + 400 + 117, 0}, 180);
         EXPECT_TRUE(d.hasLine({100, 500 + 717, 0}, {100, 500 + 517 + 38, 0}));
     }},
    // "Hoehe2" 500, the height above the valves (computed 317): the sockets' ends 267 + 500 up.
    {"Hoehe2", verteiler("", baseSockets(), "", "Hoehe2=500 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652);
         EXPECT_TRUE(d.hasLine({100, 500 + 767, 0}, {100, 500 + 384 + 38, 0}));
     }},
    // "Hoehe6" 100, a level above the valves' (none of the sockets reaches it): the sockets'
    // ends rise by it, 267 + 317 + 100 up.
    {"Hoehe6", verteiler("", baseSockets(), "", "Hoehe6=100 | "),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652);
         EXPECT_TRUE(d.hasLine({100, 500 + 684, 0}, {100, 500 + 384 + 38, 0}));
     }},
    // "Resthöhe über letztem Bauteil" 300: int(300 + 115 + 2) = 417 above the valves' level.
    {"Resthoehe",
     verteiler("", baseSockets(),
               std::string(kConfig) + "#dialog DlgVerteilerConfig | Resthoehe=300 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652);
         EXPECT_TRUE(d.hasLine({100, 500 + 267 + 417, 0}, {100, 500 + 384 + 38, 0}));
     }},
    // "lichter Abstand zwischen 2 Stutzen" 200: the sockets 70 + 200 + 70 apart.
    {"Stutzenabstand",
     verteiler("", baseSockets(),
               std::string(kConfig) + "#dialog DlgVerteilerConfig | Stutzenabstand=200 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) { expectValve(d, 440, 652, false); }},
    // "Abstand vom Verteilerbalken-Rand zum ersten Stutzen" 180 on a round-pipe manifold of
    // DN 150, whose type gives no edge distance of its own: the first socket 180 beyond the
    // cap (89 high), on a body 168.3 across above the consoles.
    {"Randabstand",
     verteiler("", baseSockets(),
               std::string(kConfig) + "#dialog DlgVerteilerConfig | Randabstand=180 | OK\n" +
                   kData +
                   "#dialog DlgVerteilerDaten | Verteilertyp=Rundrohrverteiler | Typ=DN150 | "
                   "OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "S_KA150", {89, 400 + 168.3 / 2, 0}, 180);
         expectValve(d, 89 + 180, 400 + 168.3 + 152);
     }},
    // "Dichtungsstärke" 5: level 0 = 115 + 150 + 5, the valves' flanges 5 off them, the rest
    // int(200 + 115 + 5).
    {"Dichtung",
     verteiler("", baseSockets(),
               std::string(kConfig) + "#dialog DlgVerteilerConfig | Dichtung=5 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 500 + 270 - 115);
         expectBlock(d, "S_FL50_6", {100, 500 + 150, 0}, 0);
         expectBlock(d, "S_FL50_6", {100, 500 + 270 + 120, 0}, 180);
         EXPECT_TRUE(d.hasLine({100, 500 + 590, 0}, {100, 500 + 390 + 38, 0}));
     }},
    // "Schweißspalt" 10, with a pump (300 long) above each valve: the pump's level int(150) +
    // int(115) + the flange piece 38 + 38 + 10 + 2 × 2 = 355 above the valve's.
    {"Schweissspalt",
     verteiler("", baseSockets({kValve, kPump}),
               std::string(kConfig) + "#dialog DlgVerteilerConfig | Schweissspalt=10 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "V_P__50_6_300_VL", {100, 500 + 267 + 355 - 150, 0}, 0);
     }},
    // "Positionsnummern" off: no position numbers (4 with the default).
    {"Positionsnummern",
     verteiler("", baseSockets(),
               std::string(kConfig) + "#dialog DlgVerteilerConfig | Positionsnummern=0 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         for (const auto& t : d.texts)
             EXPECT_EQ(t.text.rfind("Pos.", 0), std::string::npos) << t.text;
         expectValve(d, 100, 652);
     }},
    // "Verteilertyp" round pipe alone: the 40 kW need a body of at least int(2·√(40/(20·1.163)
    // /3600 ·10⁶/π)) = 24 mm, the first round type DN 100 (114.3 across, caps 64 high, edge 150):
    // the body from the cap at 64, the first socket 150 further.
    {"Verteilertyp",
     verteiler("", baseSockets(),
               std::string(kData) +
                   "#dialog DlgVerteilerDaten | Verteilertyp=Rundrohrverteiler | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult& r) {
         EXPECT_FALSE(r.hasLine("Fehler beim Lesen der Kappendaten!")) << r.transcript;
         expectBlock(d, "S_KA100", {64, 400 + 114.3 / 2, 0}, 180);
         expectBlock(d, "S_KA100", {64 + 590, 400 + 114.3 / 2, 0}, 0);
         expectValve(d, 214, 400 + 114.3 + 152);
     }},
    // "Typ" 120 × 120: edge distance 120, the body 120 high.
    {"Typ",
     verteiler("", baseSockets(),
               std::string(kData) + "#dialog DlgVerteilerDaten | Typ=120x120 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 120, 672);
         EXPECT_TRUE(d.hasLine({0, 520, 0}, {530, 520, 0}));
     }},
    // "Druckstufe" 16 before the sockets: PN 16 flanges (165 across, 45 long), the sockets
    // int(165/2) + 150 + 82 = 314, rounded to 315, apart.
    {"Druckstufe",
     verteiler(std::string(kData) + "#dialog DlgVerteilerDaten | Druckstufe=16 | OK\n",
               baseSockets()),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "V_AV150_16_230_VL", {100, 652, 0}, 0);
         expectBlock(d, "V_AV150_16_230_RL", {415, 652, 0}, 0);
         EXPECT_TRUE(d.hasLine({100, 500, 0}, {100, 650 - 45, 0}));
     }},
    // "Raster" on the 120 × 120 type: the sockets at its raster of 250.
    {"Raster",
     verteiler("", baseSockets(),
               std::string(kData) + "#dialog DlgVerteilerDaten | Typ=120x120 | Raster=1 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 120, 672);
         expectValve(d, 370, 672, false);
     }},
    // "Standkonsolen Höhe" 600: the body from 600 to 700.
    {"KonsolenHoehe",
     verteiler("", baseSockets(),
               std::string(kData) + "#dialog DlgVerteilerDaten | KonsolenHoehe=600 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.hasLine({0, 600, 0}, {490, 600, 0}));
         expectValve(d, 100, 852);
     }},
    // "Anzahl" 3: consoles at 490/6 · (1, 3, 5), each column 33 wide from 8 to 400.
    {"KonsolenAnzahl",
     verteiler("", baseSockets(),
               std::string(kData) + "#dialog DlgVerteilerDaten | KonsolenAnzahl=3 | OK\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         for (const int k : {1, 3, 5}) {
             const double x = 490.0 / 6 * k;
             EXPECT_TRUE(d.hasLine({x - 16.5, 8, 0}, {x - 16.5, 400, 0})) << x;
             EXPECT_TRUE(d.hasLine({x + 16.5, 8, 0}, {x + 16.5, 400, 0})) << x;
         }
     }},
    // "Spreizung" 10 before the sockets, the flow socket given its 40 kW only: it needs
    // int(2·√(40/(10·1.163)/3600·10⁶/π)) = 34 mm, DN 40 (flanges 130 across).
    {"Spreizung",
     verteiler(std::string(kData) + "#dialog DlgVerteilerDaten | Spreizung=10 | OK\n",
               {{"Bezeichnung=Vorlauf 1 | Leistung=40 | ", {kValve}}, {"", {kValve}}}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "S_FL40_6", {100, 650, 0}, 0);
         expectValve(d, 100 + 280, 652, false);
     }},
    // "Geschwindigkeit" 0.5: half the speed, the same 34 mm and DN 40.
    {"Geschwindigkeit",
     verteiler(std::string(kData) + "#dialog DlgVerteilerDaten | Geschwindigkeit=0.5 | OK\n",
               {{"Bezeichnung=Vorlauf 1 | Leistung=40 | ", {kValve}}, {"", {kValve}}}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "S_FL40_6", {100, 650, 0}, 0);
     }},
    // The socket's "Dimension" DN 65: its pipe and flange DN 65, the type re-chosen for it
    // (120 × 120, edge 120), both sockets 80 + 150 + 80 apart.
    {"StutzenDimension",
     verteiler(
         "", {{"Bezeichnung=Vorlauf 1 | Leistung=40 | Dimension=65 | ", {kValve}}, {"", {kValve}}}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "S_FL65_6", {120, 670, 0}, 0);
         expectBlock(d, "S_FL65_6", {430, 670, 0}, 0);
     }},
    // The socket's "Stutzen-Leistung" 40 alone: 24 mm at the default spread and speed, DN 25
    // (flanges 100 across): sockets 50 + 150 + 50 apart.
    {"StutzenLeistung",
     verteiler("", {{"Bezeichnung=Vorlauf 1 | Leistung=40 | ", {kValve}}, {"", {kValve}}}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "S_FL25_6", {100, 650, 0}, 0);
         expectValve(d, 350, 652, false);
     }},
    // "Rücklauf" for the first socket, each with a pump above its valve: the return socket's
    // pump drawn from its top down (turned), the flow socket's from its foot; the pumps' level
    // 150 + 115 + 78 + 4 = 347 above the valves'.
    {"StutzenRuecklauf",
     verteiler("", {{"Bezeichnung=Rücklauf 1 | Ruecklauf=1 | Leistung=40 | Dimension=50 | ",
                     {kValve, kPump}},
                    {"Dimension=50 | ", {kValve, kPump}}}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "V_P__50_6_300_RL", {100, 500 + 614 + 150, 0}, 180);
         expectBlock(d, "V_P__50_6_300_VL", {390, 500 + 614 - 150, 0}, 0);
     }},
    // The component's "Bauteil" a butterfly valve (KL, 43 long): level 0 = 21.5 + 225 + 1.
    {"BauteilArt", verteiler("", baseSockets({{"Absperrklappe", 50, ""}})),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 500 + 247.5 - 21.5, true, "V_KL_50_6_43_");
     }},
    // The component's "Dimension" DN 40 (F1 200 long): level 0 = 100 + 152, its flange above
    // DN 40.
    {"BauteilDimension", verteiler("", baseSockets({{"Absperrventil F1", 40, ""}})),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652, true, "V_AV140_6_200_");
         expectBlock(d, "S_FL40_6", {100, 500 + 252 + 102, 0}, 180);
     }},
    // The component's "Druckstufe" 16: the valve of PN 16 and its flange above.
    {"BauteilDruckstufe",
     verteiler("", baseSockets({{"Absperrventil F1", 50, " | Druckstufe=16"}})),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652, true, "V_AV150_16_230_");
         expectBlock(d, "S_FL50_16", {100, 884, 0}, 180);
     }},
    // The component's "Einbaulänge" 400 for the flow socket's pump: the pumps' level
    // 200 + 115 + 78 + 4 = 397 above the valves', the return socket's pump (300) drawn from its
    // top at 267 + 397 + 150.
    {"BauteilEinbaulaenge",
     verteiler("", {{"Bezeichnung=Vorlauf 1 | Leistung=40 | Dimension=50 | ",
                     {kValve, {"Pumpe", 50, " | Einbaulaenge=400"}}},
                    {"", {kValve, kPump}}}),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "V_P__50_6_400_VL", {100, 500 + 664 - 200, 0}, 0);
         expectBlock(d, "V_P__50_6_300_RL", {390, 500 + 664 + 150, 0}, 180);
     }},
    // "kein Paßstück zum unteren Bauteil" on both pumps: they stand on the valves (whose tops
    // are 267 + 115 up), their level 150 + 115 + 2 = 267, without the flanges of a fitting piece
    // between.
    {"KeinPassstueck",
     verteiler(
         "", baseSockets({kValve, {"Pumpe", 50, " | Einbaulaenge=300 | KeinPassstueck=1"}}, true)),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectBlock(d, "V_P__50_6_300_VL", {100, 500 + 267 + 115, 0}, 0);
         expectNoBlock(d, "S_FL50_6", {100, 500 + 384, 0});
         expectBlock(d, "S_FL50_6", {100, 500 + 534 + 152, 0}, 180);
     }},
    // The same with a further valve above each pump: that valve sits at its own level, a
    // fitting piece above the pump (int(115) + int(150) + 78 + 4 = 347), from 534 + 347 − 115.
    {"KeinPassstueckDarueber",
     verteiler(
         "", baseSockets({kValve, {"Pumpe", 50, " | Einbaulaenge=300 | KeinPassstueck=1"}, kValve},
                         true)),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 500 + 881 - 115);
         expectValve(d, 390, 500 + 881 - 115, false);
         // The pump between stands on the lower valve.
         expectBlock(d, "V_P__50_6_300_VL", {100, 500 + 267 + 115, 0}, 0);
     }},
    // The socket copy's "nach Stutzen-Nr." 3 (default 1), from socket 1 with its return: the
    // pair again as sockets 3 and 4, each 290 on, the body 100 + 3 · 290 + 100 long.
    {"StutzenKopieren",
     verteiler("", baseSockets(),
               "#dialog DlgVerteilerStutzenCopy | NachStutzen=3 | OK\n"
               "#dialog DlgVerteilerAufbau | Kopieren\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652);
         expectValve(d, 390, 652, false);
         expectValve(d, 680, 652);
         expectValve(d, 970, 652, false);
         EXPECT_EQ(d.named("V_AV150_6_230_").size(), 4u) << blocksDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 500, 0}, {1070, 500, 0})) << linesDrawn(d);
     }},
    // The socket insertion's "an Stutzen-Nr." 3 (default 1), with the return, after the pair was
    // copied to 3 and 4: that pair moves on to 5 and 6 behind a free pair 3 and 4. Sockets are
    // counted up to the first free one, so the manifold is drawn with the first pair alone, its
    // body 100 + 290 + 100 long.
    {"StutzenEinfuegen",
     verteiler("", baseSockets(),
               "#dialog DlgVerteilerStutzenCopy | NachStutzen=3 | OK\n"
               "#dialog DlgVerteilerAufbau | Kopieren\n"
               "#dialog DlgVerteilerStutzenInsert | StutzenNr=3 | OK\n"
               "#dialog DlgVerteilerAufbau | Einfuegen\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652);
         expectValve(d, 390, 652, false);
         EXPECT_EQ(d.named("V_AV150_6_230_").size(), 2u) << blocksDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 500, 0}, {490, 500, 0})) << linesDrawn(d);
     }},
    // The socket deletion's "Stutzen-Nr." 2 (default 1): the return socket gone, the flow
    // socket's valve alone, the body 100 + 100 long.
    {"StutzenLoeschen",
     verteiler("", baseSockets(),
               "#dialog DlgVerteilerStutzenDelete | StutzenNr=2 | OK\n"
               "#dialog DlgVerteilerAufbau | Loeschen\n"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectValve(d, 100, 652);
         EXPECT_TRUE(d.named("V_AV150_6_230_RL").empty()) << blocksDrawn(d);
         EXPECT_TRUE(d.hasLine({0, 500, 0}, {200, 500, 0})) << linesDrawn(d);
     }},
};

class VerteilerDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(VerteilerDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "verteiler-sweep");
}

INSTANTIATE_TEST_SUITE_P(Verteiler, VerteilerDialogSweep, testing::ValuesIn(kVerteilerRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kVerteilerTable =
    e2e::tables::addTable("Verteiler", [] { return dialog_sweep::tableRows(kVerteilerRows); });

} // namespace
} // namespace manifold_sweep
