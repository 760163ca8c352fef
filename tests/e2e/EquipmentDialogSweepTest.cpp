// The equipment dialogs swept field by field, as a new user types them in cadhost: the gas meter,
// the hydraulic circuits, the flat station and the hygiene assistant. Every field that sets a size
// or a place of what is drawn typed with a value other than its default, and the drawing measured
// against it by hand.
#include "tests/e2e/DialogSweep.h"

#include <cmath>
#include <numbers>

namespace equipment_sweep {
namespace {

using dialog_sweep::expectAt;
using dialog_sweep::SweepBlock;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::geom::Point3d;

const SweepBlock* only(const SweepDrawing& d, const std::string& name)
{
    const SweepBlock* found = nullptr;
    int count = 0;
    for (const SweepBlock* b : d.named(name))
        if (b->name == name) {
            found = b;
            ++count;
        }
    EXPECT_EQ(count, 1) << name;
    return count == 1 ? found : nullptr;
}

void expectNone(const SweepDrawing& d, const std::string& name)
{
    for (const SweepBlock& b : d.blocks)
        EXPECT_NE(b.name, name);
}

// ---------------------------------------------------------------------------------------------
// GASZAEHLER: each choice of the dialog picks the assembly drawn, which a 1:50 plan with the
// symbol factor 0.5 inserts at its built size (scale 25 of the shipped drawings) and explodes onto
// the symbol layer. By hand, from the assemblies' layout (millimetres, inlet at the insertion
// point): an angle shut-off turned upright at the inlet with its outlet 200 up, or a straight one
// 200 right of it; the meter 400 beyond the shut-off's outlet (x 200 + 400 or 400 + 400); then
// an outlet shut-off 300 beyond the meter's outlet (meter + 300 + 300), or a distributor (a
// header 600 high 100 beyond) with three outlets 200 long, or an outlet stub of 200.

std::string gasMeter(const std::string& fields)
{
    return "# drives CDlgGaszaehler\nGASZAEHLER\n#dialog Gaszähler | " + fields +
           " | Zeichnen <\n0,0\n\n#dialog Gaszähler | &Beenden\n";
}

const SweepRow kGasRows[] = {
    // "Zweirohrzähler" (default one-pipe): the two-pipe meter G_GZZ in the angle assembly.
    {"Zweirohrzaehler", gasMeter("Zweirohrzähler=1"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         if (const SweepBlock* m = only(d, "G_GZZ"))
             expectAt(m->at, {600, 200, 0}, "meter");
         expectNone(d, "G_GZE");
         if (const SweepBlock* v = only(d, "G_AEH"))
             expectAt(v->at, {0, 200, 0}, "angle shut-off");
     }},
    // "Bauform" straight-through (default angle): the straight shut-off 200 right of the inlet,
    // the meter 800 right of it, the stub to 1300.
    {"Durchgangsform", gasMeter("Bauform=Durchgangsform"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         if (const SweepBlock* v = only(d, "G_AH"))
             expectAt(v->at, {200, 0, 0}, "straight shut-off");
         if (const SweepBlock* m = only(d, "G_GZE"))
             expectAt(m->at, {800, 0, 0}, "meter");
         EXPECT_TRUE(d.hasLine({1100, 0, 0}, {1300, 0, 0})) << "the outlet stub";
     }},
    // "Sicherheitseinrichtung" with gas-flow monitor (default none): the angle shut-off with GS.
    {"MitGS", gasMeter("Sicherheitseinrichtung=mit GS"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         if (const SweepBlock* v = only(d, "G_AEH_GS"))
             expectAt(v->at, {0, 200, 0}, "shut-off with GS");
         expectNone(d, "G_AEH");
     }},
    // "Zähler thermisch erhöht belastbar" off (default on): the thermal shut-off device is the
    // only choice.
    {"ThermischNichtErhoeht", gasMeter("Zähler thermisch erhöht belastbar=0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         if (const SweepBlock* v = only(d, "G_AEH_TAE"))
             expectAt(v->at, {0, 200, 0}, "shut-off with TAE");
     }},
    // "mit Verteiler" (default off): the header at x 900 + 100 from 200 − 300 to 200 + 300, its
    // outlets to x 1200.
    {"MitVerteiler", gasMeter("mit Verteiler=1"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         EXPECT_TRUE(d.hasLine({1000, -100, 0}, {1000, 500, 0})) << "the header";
         for (const double y : {-100.0, 200.0, 500.0})
             EXPECT_TRUE(d.hasLine({1000, y, 0}, {1200, y, 0})) << "an outlet at " << y;
     }},
    // "mit Ausgangsabsperrhahn" on a two-pipe meter (only the straight form then): the outlet
    // shut-off 300 beyond the meter's outlet at 1100, the stub from 1600 to 1800.
    {"MitAusgangsabsperrhahn", gasMeter("Zweirohrzähler=1 | mit Ausgangsabsperrhahn=1"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         if (const SweepBlock* m = only(d, "G_GZZ"))
             expectAt(m->at, {800, 0, 0}, "meter");
         bool outlet = false;
         for (const SweepBlock* v : d.named("G_AH"))
             outlet |= v->name == "G_AH" && v->at.distanceTo({1400, 0, 0}) < 0.05;
         EXPECT_TRUE(outlet) << "the outlet shut-off at 1400";
         EXPECT_TRUE(d.hasLine({1600, 0, 0}, {1800, 0, 0})) << "the outlet stub";
     }},
    // "Rechtsaufbau" off: the left-hand assembly, mirrored about the inlet.
    {"Linksaufbau", gasMeter("Rechtsaufbau=0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         if (const SweepBlock* m = only(d, "G_GZE"))
             expectAt(m->at, {-600, 200, 0}, "meter");
     }},
};

class GasMeterDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(GasMeterDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "gas-sweep");
}

INSTANTIATE_TEST_SUITE_P(GasZaehler, GasMeterDialogSweep, testing::ValuesIn(kGasRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kGasZaehlerTable =
    e2e::tables::addTable("GasZaehler", [] { return dialog_sweep::tableRows(kGasRows); });

// ---------------------------------------------------------------------------------------------
// Hydraulics: flow 0,0 to 20000,0 and return 0,-8000 to 20000,-8000; the valve at 6000,0, the
// return shown at 6000,-8000, the pump at 14000,0 (the bypass of circuits 1, 3 and 5 at x 10000).
// Valves are 100 long (P1 and P2 50 either side along the pipe, P3 50 towards the return), the
// tees of the joins 0.1. The circuits themselves and the valve in the return are the rows of the
// joins (MediaJoinsTest.cpp) and of the separator and two-way circuit (HydraulicsTest.cpp).

std::string hydraulics(const std::string& fields, bool secondPump)
{
    return std::string("TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\nLEITUNG\n0,0\n20000,0\n\n"
                       "TvxMedien\nMedium\nRL\nLEITUNG\n0,-8000\n20000,-8000\n\n"
                       "Hydraulics\n#dialog Hydraulik | ") +
           fields + " | OK\n6000,0\n6000,-8000\n14000,0\n" + (secondPump ? "\n" : "");
}

const SweepRow kHydraulicsRows[] = {
    // "Ventil" Hahn (default Armatur): the mixing valve drawn as a cock, cut into the flow.
    {"VentilHahn", hydraulics("Schaltung=Beimischschaltung | Ventil=Hahn", false),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const SweepBlock* v = only(d, "H_MIXERVALVE_Hahn");
         ASSERT_NE(v, nullptr);
         expectAt(v->at, {6000, 0, 0}, "valve");
         expectAt(v->points.at("P1"), {5950, 0, 0}, "P1");
         expectAt(v->points.at("P2"), {6050, 0, 0}, "P2");
         EXPECT_TRUE(d.hasLine({0, 0, 0}, {5950, 0, 0}, "_VL"));
         expectNone(d, "H_MIXERVALVE_Armatur");
     }},
    // "Ventil" Ventil: the valve drawing.
    {"VentilVentil", hydraulics("Schaltung=Beimischschaltung | Ventil=Ventil", false),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const SweepBlock* v = only(d, "H_MIXERVALVE_Ventil");
         ASSERT_NE(v, nullptr);
         expectAt(v->at, {6000, 0, 0}, "valve");
     }},
    // "Stellmotor" off (default on): no actuator on the valve.
    {"OhneStellmotor",
     hydraulics("Schaltung=Beimischschaltung | Ventil=Armatur | Stellmotor=0", false),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectNone(d, "H_MIXER_Motor");
         ASSERT_NE(only(d, "H_MIXERVALVE_Armatur"), nullptr);
     }},
    // "Stellmotor" on: the actuator at the valve's point.
    {"MitStellmotor",
     hydraulics("Schaltung=Beimischschaltung | Ventil=Armatur | Stellmotor=1", false),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         if (const SweepBlock* m = only(d, "H_MIXER_Motor"))
             expectAt(m->at, {6000, 0, 0}, "actuator");
     }},
    // "Regulierventil im Bypass" off (default on), circuit 1: the bypass one line from the
    // flow's tee to the return's, 0.1 off each.
    {"OhneRegulierventil",
     hydraulics("Schaltung=Beimischschaltung mit Bypass | Regulierventil=0", false),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectNone(d, "H_ControlValve");
         EXPECT_TRUE(d.hasLine({10000, -0.1, 0}, {10000, -7999.9, 0}, "_RL"));
     }},
    // "Rückflussverhinderer im Bypass" off (default on), circuit 3: the same.
    {"OhneRueckflussverhinderer",
     hydraulics("Schaltung=Einspritzschaltung mit Dreiwegeventil | Rückflussverhinderer=0", true),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectNone(d, "H_731");
         EXPECT_TRUE(d.hasLine({10000, -0.1, 0}, {10000, -7999.9, 0}, "_RL"));
     }},
};

class HydraulicsDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(HydraulicsDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "hydraulics-sweep");
}

INSTANTIATE_TEST_SUITE_P(Hydraulics, HydraulicsDialogSweep, testing::ValuesIn(kHydraulicsRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kHydraulicsTable =
    e2e::tables::addTable("Hydraulics", [] { return dialog_sweep::tableRows(kHydraulicsRows); });

// ---------------------------------------------------------------------------------------------
// Wohnungsstation "Gespiegelt" (default off): the station HS_TE_WoSt drawn from its right-hand
// file at the picked point, its points 50 below its foot mirrored: flow 150 and return 100 right
// of the middle, cold and hot water 100 and 150 left; each led straight down to its pipe, which a
// tee of 0.1 takes. The stations themselves are the rows of FlatStationTest.cpp.

std::string pipe(const char* layer, const char* from, const char* to)
{
    return std::string("-LAYER\nMake\n") + layer + "\n\nLINE\n" + from + "\n" + to + "\n\n";
}

const SweepRow kFlatStationRows[] = {
    {"Gespiegelt",
     pipe("EG_1_H_GR_ZEICHNEN_VL", "-1000,-300", "1000,-300") +
         pipe("EG_1_H_GR_ZEICHNEN_RL", "-1000,-400", "1000,-400") +
         pipe("EG_1_S_GR_ZEICHNEN_TWK", "-1000,-500", "1000,-500") +
         pipe("EG_1_S_GR_ZEICHNEN_TWW", "-1000,-600", "1000,-600") +
         "Wohnungsstation\nNoFilter\n#dialog Wohnungsstation | Station=HS_TE_WoSt | Gespiegelt=1 "
         "| OK\n0,0\n800,-300\n800,-400\n800,-500\n800,-600\n#dialog Wohnungsstation | Cancel\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const SweepBlock* station = only(d, "HS_TE_WoSt_R");
         ASSERT_NE(station, nullptr);
         expectAt(station->at, {0, 0, 0}, "station");
         EXPECT_DOUBLE_EQ(station->xScale, 1.0);
         expectNone(d, "HS_TE_WoSt_L");
         struct Point {
             const char* tag;
             const char* layer;
             double x, y;
         };
         for (const Point& p :
              {Point{"VL1", "_VL", 150, -300}, Point{"RL1", "_RL", 100, -400},
               Point{"KW1", "_TWK", -100, -500}, Point{"WW1", "_TWW", -150, -600}}) {
             ASSERT_EQ(station->points.count(p.tag), 1u) << p.tag;
             expectAt(station->points.at(p.tag), {p.x, -50, 0}, p.tag);
             EXPECT_TRUE(d.hasLine({p.x, -50, 0}, {p.x, p.y + 0.1, 0}, p.layer)) << p.tag;
         }
     }},
};

class FlatStationDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(FlatStationDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "flat-station-sweep");
}

INSTANTIATE_TEST_SUITE_P(Wohnungsstation, FlatStationDialogSweep,
                         testing::ValuesIn(kFlatStationRows), dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kWohnungsstationTable = e2e::tables::addTable(
    "Wohnungsstation", [] { return dialog_sweep::tableRows(kFlatStationRows); });

// ---------------------------------------------------------------------------------------------
// HygieneAssistent "Beschriftung" (default "Keine") with "Sensor 3" off (default on): the wall
// station at 0,0 with its two first sensors set into the cold and the warm pipe at x -700; the
// station and both sensors carry the cable label A0, its text 2.5 high at the scale 1:50 (125).
// The control lines ("Steuerleitung") are the rows of HygieneStationTest.cpp, the sensors' cable
// lengths only data.

std::string hygienePipe(const char* medium, const char* from, const char* to)
{
    return std::string("-LAYER\nMake\nEG_1_S_GR_ZEICHNEN_") + medium + "\n\nLINE\n" + from + "\n" +
           to + "\n\n";
}

const SweepRow kHygieneRows[] = {
    {"Beschriftung",
     hygienePipe("TWK", "-1000,-300", "1000,-300") + hygienePipe("TWW", "-1000,-400", "1000,-400") +
         hygienePipe("TWZ", "-1000,-500", "1000,-500") +
         "HygieneAssistent\nNoFilter\n"
         "#dialog Hygiene-Assistent | Hersteller=Talvo Aquaclar | Auswahl 1=Wandstation | "
         "Auswahl 2=DN 20 | Sensor 3=0 | Beschriftung=1 | Zeichnen <\n"
         "0,0\n-500,-300\n-700,-300\n-700,-400\n-500,-400\n-500,-500\n"
         "#dialog Hygiene-Assistent | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         const SweepBlock* station = only(d, "HS_WAND_3D");
         ASSERT_NE(station, nullptr);
         ASSERT_EQ(station->heights.count("KBZ"), 1u);
         EXPECT_DOUBLE_EQ(station->heights.at("KBZ"), 50 * 2.5);
         std::vector<Point3d> sensors;
         for (const SweepBlock* s : d.named("HS_SENSOR_"))
             if (s->heights.count("KBZ")) {
                 sensors.push_back(s->at);
                 EXPECT_DOUBLE_EQ(s->heights.at("KBZ"), 50 * 2.5) << s->name;
             }
         ASSERT_EQ(sensors.size(), 2u) << "the third sensor is not set";
         expectAt(sensors[0], {-700, -300, 0}, "first sensor");
         expectAt(sensors[1], {-700, -400, 0}, "second sensor");
     }},
};

class HygieneDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(HygieneDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "hygiene-sweep");
}

INSTANTIATE_TEST_SUITE_P(HygieneAssistent, HygieneDialogSweep, testing::ValuesIn(kHygieneRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kHygieneAssistentTable =
    e2e::tables::addTable("HygieneAssistent", [] { return dialog_sweep::tableRows(kHygieneRows); });

} // namespace
} // namespace equipment_sweep
