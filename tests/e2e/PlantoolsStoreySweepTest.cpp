// The planning tools' commands on the storey the user works on: each command of the group
// "TARVEX-PLANUNG" that makes objects from a pick or a dialog, and the desktop buttons that paste
// them, run through cadhost on OG1 and on KG of a stacked drawing and on OG1 of a plan whose
// storeys lie side by side (StoreySweep.h). Heights are the storey's floor plus what each tool
// adds by hand: a radiator 200 above the raw floor (100 of floor build-up, 100 to its underside).
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;
using host::geom::Point3d;

// The created references of the block: exactly `count`, each on the run's storey.
void expectPlaced(const SweepRun& run, const std::string& block, std::size_t count)
{
    const auto found = run.references(block);
    EXPECT_EQ(found.size(), count) << block;
    for (const auto* made : found)
        EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, made->layer), run.storey) << made->layer;
}

// Heating mains of the storey: flow along y 10000 and return along y 4000, 15 m long.
const std::string kHeatingMains = "TvxMedien\nMedium\nVL\nLEITUNG\n0,10000\n15000,10000\n\n"
                                  "TvxMedien\nMedium\nRL\nLEITUNG\n0,4000\n15000,4000\n\n";

std::string sweepPipe(const char* medium, int y)
{
    return std::string("TvxMedien\nMedium\n") + medium + "\nLEITUNG\n9000," + std::to_string(y) +
           "\n11000," + std::to_string(y) + "\n\n";
}

// A flat's heating and drinking water pipes, 2 m long between x 9000 and 11000, 100 apart.
const std::string kStationPipes = "TvxMedien\nGewerk\nH\n" + sweepPipe("VL", 4700) +
                                  sweepPipe("RL", 4600) + "TvxMedien\nGewerk\nS\n" +
                                  sweepPipe("TWK", 4500) + sweepPipe("TWW", 4400) +
                                  sweepPipe("TWZ", 4300) + "TvxMedien\nGewerk\nH\n";

// Cold and warm water and circulation, 2 m long, at y 4700, 4600 and 4500.
const std::string kDrinkingWaterPipes = "TvxMedien\nGewerk\nS\n" + sweepPipe("TWK", 4700) +
                                        sweepPipe("TWW", 4600) + sweepPipe("TWZ", 4500) +
                                        "TvxMedien\nGewerk\nH\n";

const std::vector<Row> kPlantoolsRows = {
    {.name = "TRASSE",
     .buttons = "DlgTrasse \"Trasse <\"",
     .command = "TRASSE\n500,3000\n4000,0\n\n",
     .commandSideBySide = "TRASSE\n500,3000\n4500,3000\n\n",
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             // Flow along y 3000 and the return 100 beside it, both on the floor.
             int lines = 0;
             for (const auto& made : run.created)
                 if (made.kind == "LINE") {
                     ++lines;
                     EXPECT_NEAR(made.low.x, 500, 1e-6);
                     EXPECT_NEAR(made.high.x, 4500, 1e-6);
                 }
             EXPECT_EQ(lines, 2);
         }},
    {.name = "HEIZKOERPER",
     .buttons = "bnHeizkoerper \"Heizkörper ...\"",
     .command = "HEIZKOERPER\n#dialog Heizkörper | Bauhöhe [mm]=500 | Baulänge [mm]=800 | "
                "Bautiefe [mm]=100 | Anschlusslage=HGU | &Zeichnen <\n5000,1600\n0\n#esc\n"
                "#dialog Heizkörper | &Beenden\n",
     // Stacked, a radiator stands 200 above the raw floor and is 500 high; in a plan its top view
     // lies flat at 0.
     .low = 200,
     .high = 700,
     .lowSideBySide = 0,
     .highSideBySide = 0},
    {.name = "FBHVERTEILER",
     .buttons = "none (the manifold dialog is reached from the command)",
     .command = "(tvxsetvar \"SYMBOLE_MULTIPLE\" 0)\nFBHVERTEILER\n"
                "#dialog Fußbodenheizungs-Verteiler | Heizkreise=4 | Zeichnen <\n1000,3000\n0\n"
                "#dialog Fußbodenheizungs-Verteiler | Beschriften <\n1000,3000\n1000,4000\n0\n\n"
                "#dialog Fußbodenheizungs-Verteiler | Beenden\n",
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             // The top view of 4 circuits at 1000,3000 and its label at 1000,4000, both on the
             // storey's floor.
             expectPlaced(run, "FBHVDL04", 1);
             expectPlaced(run, "Heizung_FBH-Verteiler", 1);
             for (const auto* made : run.references("FBHVDL04"))
                 EXPECT_TRUE(made->position.isEqualTo({1000, 3000, run.floor})) << made->position.z;
             for (const auto* made : run.references("Heizung_FBH-Verteiler"))
                 EXPECT_TRUE(made->position.isEqualTo({1000, 4000, run.floor})) << made->position.z;
         }},

    {.name = "GASZAEHLER",
     .buttons = "bnGaszaehler \"Gaszähler ...\"",
     .command =
         "GASZAEHLER\n#dialog Gaszähler | Zeichnen <\n1000,3000\n\n#dialog Gaszähler | &Beenden\n",
     .minimumCreated = 4,
     .check =
         [](const SweepRun& run) {
             // The meter's assembly to the right of the point, its axis 200 above it in the plan.
             expectPlaced(run, "G_AEH", 1);
             expectPlaced(run, "G_GZE", 1);
             for (const auto* made : run.references("G_AEH"))
                 EXPECT_TRUE(made->position.isEqualTo({1000, 3200, run.floor}));
         }},
    {.name = "HManifoldGen",
     .buttons = "none (the heating manifold generator is typed)",
     .command = "HManifoldGen\nNormal\n#dialog DlgHeatingManifoldGenerator | Anzahl=5 | "
                "Abstand=200 | OK\n1000,3000\n\n",
     .check =
         [](const SweepRun& run) {
             expectPlaced(run, "H_VERTEILER_5_200", 1);
             for (const auto* made : run.references("H_VERTEILER_5_200"))
                 EXPECT_TRUE(made->position.isEqualTo({1000, 3000, run.floor}));
         }},
    {.name = "SprinklerManifoldGen",
     .buttons = "none (the sprinkler manifold generator is typed)",
     .command = "SprinklerManifoldGen\n#dialog DlgSprinklerManifoldGenerator | Anzahl=3 | "
                "Abstand=150 | OK\n1000,3000\n\n",
     .check =
         [](const SweepRun& run) {
             expectPlaced(run, "B_VERTEILER_3_150", 1);
             for (const auto* made : run.references("B_VERTEILER_3_150"))
                 EXPECT_TRUE(made->position.isEqualTo({1000, 3000, run.floor}));
         }},
    {.name = "Hydraulics",
     .buttons = "bnHydraulics \"Hydraulische Schaltungen ...\"",
     .prepare = kHeatingMains,
     .command = "Hydraulics\n#dialog Hydraulik | Schaltung=Beimischschaltung | Stellmotor=1 | "
                "Ventil im Vorlauf=1 | OK\n5000,7000\n5000,10000\n5000,7000\n5000,4000\n"
                "12000,10000\n\n",
     .minimumCreated = 5,
     .check =
         [](const SweepRun& run) {
             // The mixing valve in the flow main at x 5000, its bypass down to the return main,
             // the pump in the flow at x 12000: all on the storey's own mains.
             expectPlaced(run, "H_MIXERVALVE_Armatur", 1);
             expectPlaced(run, "H_PUMP2", 1);
             int bypass = 0;
             for (const auto& made : run.created)
                 if (made.kind == "LINE" && made.low.x == 5000 && made.high.x == 5000 &&
                     made.low.y < 4001 && made.high.y > 9949)
                     ++bypass;
             EXPECT_EQ(bypass, 1);
         }},
    {.name = "Wohnungsstation",
     .buttons = "bnWohnungsstation \"Wohnungsstation ...\"",
     .prepare = kStationPipes,
     .command = "Wohnungsstation\nNoFilter\n#dialog Wohnungsstation | Station=HS_TEZ_WoSt | "
                "Heizleistung=7500 | OK\n10000,5000\n0\n10600,4700\n10600,4600\n10600,4500\n"
                "10600,4400\n10600,4300\n#dialog Wohnungsstation | Cancel\n",
     .commandSideBySide = "Wohnungsstation\nNoFilter\n#dialog Wohnungsstation | "
                          "Station=HS_TEZ_WoSt | Heizleistung=7500 | OK\n10000,5000\n10600,4700\n"
                          "10600,4600\n10600,4500\n10600,4400\n10600,4300\n"
                          "#dialog Wohnungsstation | Cancel\n",
     // Stacked, the station's 3D body stands 600 high on the floor; in a plan it lies flat.
     .high = 600,
     .highSideBySide = 0,
     .minimumCreated = 11,
     .check =
         [](const SweepRun& run) {
             expectPlaced(run, "HS_TEZ_WoSt_L", 1);
             for (const auto* made : run.references("HS_TEZ_WoSt_L"))
                 EXPECT_TRUE(made->position.isEqualTo({10000, 5000, run.floor}));
         }},
    {.name = "HygieneAssistent",
     .buttons = "bnHygieneAssistent \"Hygiene-Assistent ...\"",
     .prepare = kDrinkingWaterPipes,
     .command =
         "HygieneAssistent\nNoFilter\n#dialog Hygiene-Assistent | Hersteller=Talvo Aquaclar | "
         "Auswahl 1=Wandstation | Auswahl 2=DN 20 | Sensor 3=0 | Beschriftung=1 | "
         "Zeichnen <\n10000,5000\n0\n9500,4700\n9300,4700\n9300,4600\n9500,4600\n9500,4500\n"
         "#dialog Hygiene-Assistent | Beenden\n",
     .commandSideBySide = "HygieneAssistent\nNoFilter\n#dialog Hygiene-Assistent | "
                          "Hersteller=Talvo Aquaclar | Auswahl 1=Wandstation | Auswahl 2=DN 20 | "
                          "Sensor 3=0 | Beschriftung=1 | Zeichnen <\n10000,5000\n9500,4700\n"
                          "9300,4700\n9300,4600\n9500,4600\n9500,4500\n"
                          "#dialog Hygiene-Assistent | Beenden\n",
     // The wall station's body stands 600 high on the floor.
     .high = 600,
     .minimumCreated = 10,
     .check =
         [](const SweepRun& run) {
             // Both sensors sit in the storey's own cold and warm water pipes at x 9300.
             const auto sensors = run.references("HS_SENSOR_T");
             EXPECT_EQ(sensors.size(), 2u);
             for (const auto* made : sensors)
                 EXPECT_NEAR(made->position.x, 9300, 1e-6);
         }},
    {.name = "SprinklerAssistent",
     .buttons = "bnSprinklerAssistent \"Sprinkler ...\"",
     .command = "SprinklerAssistent\n#dialog Sprinkler-Assistent | Hersteller=Stavik Sprinkler | "
                "Auswahl 1=Hängender Sprinkler | Auswahl 2=K 80 | Auswahl 3=93 °C | Zeichnen <\n"
                "1000,3000\n0\n#dialog Sprinkler-Assistent | mit Hilfslinie=1 | Zeichnen <\n"
                "0,5000\n6000,5000\n3\n#dialog Sprinkler-Assistent | Beenden\n",
     // A hanging head is set at the construction height, the storey's floor, and hangs 60 below.
     .low = -60,
     .minimumCreated = 4,
     .check =
         [](const SweepRun& run) {
             // One head at 1000,3000 and three on the 6 m line, 2000 apart from its start.
             const auto heads = run.references("SP_HAENGEND_93_3D");
             ASSERT_EQ(heads.size(), 4u);
             const Point3d expected[] = {
                 {1000, 3000, 0}, {1000, 5000, 0}, {3000, 5000, 0}, {5000, 5000, 0}};
             for (std::size_t i = 0; i < heads.size(); ++i)
                 EXPECT_TRUE(
                     heads[i]->position.isEqualTo({expected[i].x, expected[i].y, run.floor}));
         }},
    {.name = "SprinklerRoomAssist",
     .buttons = "bnSprinklerRoomAssistent \"Raumkontur ...\"",
     .command = "SprinklerRoomAssist\n#dialog Sprinkler-Raumkontur | Brandgefahrenklasse=OH2 | "
                "Zeichnen <\n0,10000\n5000,10000\n5000,14000\n0,14000\nSchließen\n"
                "#dialog Sprinkler-Raumkontur | &Beenden\n",
     .check =
         [](const SweepRun& run) {
             // The contour's block at its first point, on the floor.
             ASSERT_EQ(run.created.size(), 1u);
             EXPECT_TRUE(run.created[0].position.isEqualTo({0, 10000, run.floor}));
         }},

    {.name = "LEITUNG",
     .buttons = "DlgLeitung \"Leitung <\", bnLeitungStarr \"Starre Leitung zeichnen <\"",
     .command = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n4000,5000\n\n",
     .check =
         [](const SweepRun& run) {
             // One flow line from 2000,5000 to 4000,5000 on the floor.
             ASSERT_EQ(run.created.size(), 1u);
             EXPECT_TRUE(run.created[0].low.isEqualTo({2000, 5000, run.floor}));
             EXPECT_TRUE(run.created[0].high.isEqualTo({4000, 5000, run.floor}));
         }},
    {.name = "ANBINDEN_STARR",
     .buttons = "DlgAnbindenStarr \"Starr anbinden <\"",
     .command = "#select 3000,1570\nANBINDEN_STARR\n\n",
     // From the radiator's connections (stacked 240 and 760 above the floor) down to the route.
     .low = 0,
     .high = 760,
     .highSideBySide = 0,
     .minimumCreated = 4,
     .check =
         [](const SweepRun& run) {
             // Flow and return each end on the storey's own route: y 1000 and 900.
             int flow = 0;
             int back = 0;
             for (const auto& made : run.created)
                 if (made.kind == "LINE" && made.low.z == run.floor && made.high.z == run.floor) {
                     flow += made.low.y == 1000 ? 1 : 0;
                     back += made.low.y == 900 ? 1 : 0;
                 }
             EXPECT_EQ(flow, 1);
             EXPECT_EQ(back, 1);
         }},
    {.name = "HKBESCHRIFTEN",
     .buttons = "none (the radiator labels are typed or reached from the radiator dialog)",
     .command = "HKBESCHRIFTEN\n3000,1570\n3000,2500\n\n\n",
     // The label stands at its radiator's height: stacked 200 above the floor, in a plan at 0.
     .low = 200,
     .high = 200,
     .lowSideBySide = 0,
     .highSideBySide = 0},
    {.name = "FITTINGS",
     .buttons = "DlgFittings \"Fittings <\"",
     .prepare = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n4000,5000\n\n"
                "LEITUNG\n4000,5000\n4000,7000\n\n",
     .command = "FITTINGS\n3000,5000\n\n",
     .minimumCreated = 2,
     .everyStorey = true,
     .check =
         [](const SweepRun& run) {
             // A bend at each storey's corner 4000,5000, each on its own storey's floor; every
             // storey's two lines stay, ending at their bend's legs.
             int bends = 0;
             for (const auto* made : run.references("FIT_R90")) {
                 ++bends;
                 const std::string storey = e2e::sweep::storeyOfLayer(*run.drawing, made->layer);
                 EXPECT_TRUE(
                     made->position.isEqualTo({4000, 5000, e2e::sweep::floorOf(run.which, storey)}))
                     << storey;
             }
             EXPECT_EQ(bends, 3);
         }},
    {.name = "KNOTEN",
     .buttons = "DlgKnoten \"Knoten <\"",
     .prepare = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n4000,5000\n\n"
                "LEITUNG\n3000,5000\n3000,7000\n\n",
     .command = "(tvxsetvar \"KNOTENMODUS\" 1)\nKNOTEN\n3000,5000\n\n",
     .check =
         [](const SweepRun& run) {
             // The node on the flow line's layer of the storey, at the tee.
             ASSERT_EQ(run.created.size(), 1u);
             EXPECT_NE(run.created[0].layer.find("_ZEICHNEN_VL"), std::string::npos);
             EXPECT_NEAR((run.created[0].low.x + run.created[0].high.x) / 2, 3000, 1e-6);
         }},
    {.name = "KREUZUNG",
     .buttons = "DlgKreuzung \"Kreuzung <\"",
     .prepare = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n4000,5000\n\n"
                "TvxMedien\nMedium\nRL\nLEITUNG\n3000,4000\n3000,6000\n\n",
     .command = "KREUZUNG\n3000,5500\n3000,4500\n\n",
     .minimumCreated = 2},
    {.name = "LEGENDE",
     .buttons = "DlgLegende \"Legende <\"",
     .command = "LEGENDE\nH\n20000,5000\n"},
    {.name = "RAUMNUMMER",
     .buttons = "bnRaumnummer \"Raumnummer <\"",
     .command = "RAUMNUMMER\n5000,3000\n0\n",
     .check =
         [](const SweepRun& run) {
             expectPlaced(run, "Raumnr", 1);
             for (const auto* made : run.references("Raumnr"))
                 EXPECT_TRUE(made->position.isEqualTo({5000, 3000, run.floor}));
         }},
    {.name = "TVXTEXT",
     .buttons = "DlgStandardTexte \"Standard-Texte\"",
     .command = "TVXTEXT\nVL 1\n2000,5000\n",
     .currentLayer = "0"},
    {.name = "LTBUCHSTABE",
     .buttons = "bnLTBuchstabe \"LT-Buchstabe <\"",
     .command = "LTBUCHSTABE\nVL\n2000,1000\n\n\n",
     .check =
         [](const SweepRun& run) {
             // The letters go onto the picked flow line's layer.
             for (const auto& made : run.created)
                 EXPECT_NE(made.layer.find("_ZEICHNEN_VL"), std::string::npos) << made.layer;
         }},
    {.name = "COPYBLOCK",
     .buttons = "DlgEditierBefehle \"Erweiterte Editierbefehle\" (Kopieren)",
     .command = "COPYBLOCK\nMehrfach\n3000,1570\n3000,4000\n\n",
     // The copy goes to the point given on the storey's plane and hangs as high above it as
     // the radiator copied: stacked its body from 200 up to 800, in a plan flat.
     .low = 200,
     .high = 800,
     .lowSideBySide = 0,
     .highSideBySide = 0,
     .check =
         [](const SweepRun& run) {
             ASSERT_EQ(run.created.size(), 1u);
             const double height = e2e::sweep::stacked(run.which) ? 200 : 0;
             EXPECT_TRUE(run.created[0].position.isEqualTo({3000, 4000, run.floor + height}))
                 << run.created[0].position.z;
         }},

    {.name = "LLINIE",
     .buttons = "DlgDrawUtils \"Zeichnen-Funktionen\" (L-Linie)",
     .command = "TvxMedien\nMedium\nVL\nLLINIE\n2000,5000\n#drag 2050,5050\n2100,5050\n",
     .minimumCreated = 2,
     .currentLayer = "0"},
    {.name = "ULINIE",
     .buttons = "DlgDrawUtils \"Zeichnen-Funktionen\" (U-Linie)",
     .command = "TvxMedien\nMedium\nVL\nULINIE\n2000,5000\n2100,5000\n#drag 2050,4900\n"
                "2050,4970\n",
     .minimumCreated = 3,
     .currentLayer = "0"},
};

} // namespace

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(Plantools, StoreySweep,
                         testing::ValuesIn(storeySweepCases(kPlantoolsRows)), storeySweepName);
[[maybe_unused]] const bool kPlantoolsTable = tables::addTable(
    "Plantools", [] { return storeyTableRows(kPlantoolsRows, Case::UpperStacked); });
} // namespace e2e::sweep
