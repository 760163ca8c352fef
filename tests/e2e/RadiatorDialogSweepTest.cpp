// The radiator dialog swept field by field, as a new user types it in cadhost: every field that
// sets a size or a place of the radiator drawn (its height, length and depth, the height above the
// floor, the distance from the wall, the view and the connection position) typed with a value
// other than its default, one radiator drawn, and the radiator measured against the typed value.
//
// Hand values: a radiator is drawn at the drawing unit (1); its block has the base point at the
// middle of the body's bottom edge in front view and at the middle of its back (the wall side) in
// top view, so a front view body of length L and height H spans x ±L/2 and y 0..H above the
// point raised by the height above the floor, and a top view body spans x ±L/2 and y -D..0 from
// the point moved off the wall (angle − 90°) by the wall distance. The connection positions are
// those of the letters (front view: H = (L/2, H − 40) with a flow stub of 100 and a return stub
// of 70 to the right for HGU, C = (−L/2 + 40, 0) and F = (L/2 − 40, 0) with stubs of 30 down;
// top view at y D/2: H = L/2 + 110, G = L/2 + 40, C = −L/2 + 40, F = L/2 − 40).
//
// Its labels (HKBESCHRIFTEN, or "Be&schriften <" of the dialog): the label drawing
// "Heizung_Heizkoerper3" is a frame 40 × 12.5 from its base point with texts 2.5 high, so the
// label is scaled by MASSSTAB (× 2.5 / 2.5) and its room name stands at (15, 9.5) × scale from
// the picked point, turned by the typed angle. Without a picked point it stands above the
// body's top left corner, 100 higher.
#include "tests/e2e/DialogSweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace radiator_sweep {
namespace {

using dialog_sweep::expectAt;
using dialog_sweep::SweepDrawing;
using dialog_sweep::SweepRow;
using host::geom::Point3d;

// One radiator drawn with the dialog's fields, at the point (and angle in top view); Enter ends
// the placing and the dialog is closed.
std::string radiator(const std::string& fields, const std::string& point, const char* angle)
{
    return "HEIZKOERPER\n#dialog Heizkörper | " + fields + " | &Zeichnen <\n" + point + "\n" +
           (angle ? std::string(angle) + "\n" : std::string()) +
           "\n#dialog Heizkörper | &Beenden\n";
}

// Where a point (x, y) of the label drawing lands for a label at `at`, turned by `angle` and
// scaled by `scale`.
Point3d labelPoint(const Point3d& at, double angle, double scale, double x, double y)
{
    return {at.x + scale * (x * std::cos(angle) - y * std::sin(angle)),
            at.y + scale * (x * std::sin(angle) + y * std::cos(angle)), at.z};
}

// The one label of the drawing at `at`, turned by `angle` and scaled by `scale`: its frame's far
// corner and its room name where the turn and the scale put them.
void expectLabel(const SweepDrawing& d, const Point3d& at, double angle, double scale)
{
    const auto labels = d.named("Heizung_Heizkoerper3");
    ASSERT_EQ(labels.size(), 1u);
    const auto& label = *labels[0];
    // Measured to a thousandth of the label's scale: 0.05 at the scale 50.
    const double tolerance = scale / 1000;
    expectAt(label.at, at, "the label", tolerance);
    EXPECT_NEAR(label.rotation, angle, 1e-9);
    EXPECT_NEAR(label.xScale, scale, 1e-9);
    ASSERT_EQ(label.points.count("RNAME"), 1u);
    expectAt(label.points.at("RNAME"), labelPoint(at, angle, scale, 15, 9.5), "its room name",
             tolerance);
    EXPECT_NEAR(label.heights.at("RNAME"), 2.5 * scale, 1e-9);
    // The frame's corners bound the label: the far one (40, 12.5) and the base point.
    const Point3d far = labelPoint(at, angle, scale, 40, 12.5);
    const Point3d side = labelPoint(at, angle, scale, 40, 0);
    const Point3d top = labelPoint(at, angle, scale, 0, 12.5);
    const double xs[] = {at.x, far.x, side.x, top.x};
    const double ys[] = {at.y, far.y, side.y, top.y};
    EXPECT_NEAR(label.extents.minPoint().x, *std::min_element(xs, xs + 4), tolerance);
    EXPECT_NEAR(label.extents.maxPoint().x, *std::max_element(xs, xs + 4), tolerance);
    EXPECT_NEAR(label.extents.minPoint().y, *std::min_element(ys, ys + 4), tolerance);
    EXPECT_NEAR(label.extents.maxPoint().y, *std::max_element(ys, ys + 4), tolerance);
}

// The one radiator of the drawing: its block, its insertion point and its two points.
void expectRadiator(const SweepDrawing& d, const std::string& block, const Point3d& at,
                    const char* flowTag, const Point3d& flow, const char* returnTag,
                    const Point3d& ret)
{
    const auto radiators = d.named(block.substr(0, block.find('_') + 1));
    ASSERT_EQ(radiators.size(), 1u);
    EXPECT_EQ(radiators[0]->name, block);
    expectAt(radiators[0]->at, at, "the radiator");
    ASSERT_EQ(radiators[0]->points.count(flowTag), 1u);
    ASSERT_EQ(radiators[0]->points.count(returnTag), 1u);
    expectAt(radiators[0]->points.at(flowTag), flow, "its flow point");
    expectAt(radiators[0]->points.at(returnTag), ret, "its return point");
}

const SweepRow kRows[] = {
    // "Bauhöhe [mm]" 700 (default 500), front view: the body 700 high, its top 100 + 700 above
    // the picked point; the flow at H (500, 660) with its stub of 100, the return at G (500, 40)
    // with its stub of 70.
    {"Bauhoehe",
     "# drives CDlgHeizkoerperEinzeln\n" +
         radiator("vorne=1 | Bauhöhe [mm]=700", "1000,0", nullptr),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "V_HK_0700_1000_100_HGU", {1000, 100, 0}, "VL_____K",
                        {1000 + 500 + 100, 100 + 660, 0}, "RL_____K", {1000 + 500 + 70, 140, 0});
         const auto body = d.named("V_HK_")[0]->extents;
         EXPECT_NEAR(body.minPoint().y, 100, 0.05);
         EXPECT_NEAR(body.maxPoint().y, 800, 0.05);
     }},
    // "Baulänge [mm]" 1400 (default 1000), top view at angle 0: 30 off the wall; the body from
    // x 1000 − 700; the flow at 700 + 110, the return at 700 + 40, 50 in front of the wall side.
    {"Baulaenge", radiator("oben=1 | Baulänge [mm]=1400", "1000,2000", "0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "O_HK_0500_1400_100_HGU", {1000, 1970, 0}, "VLA1.00K",
                        {1000 + 810, 1970 - 50, 0}, "RLA1.00K", {1000 + 740, 1970 - 50, 0});
         const auto body = d.named("O_HK_")[0]->extents;
         EXPECT_NEAR(body.minPoint().x, 300, 0.05);
         EXPECT_NEAR(body.minPoint().y, 1970 - 100, 0.05);
     }},
    // "Bautiefe [mm]" 160 (default 100), top view: the body 160 deep from its wall side, the
    // points half of it, 80, in front of the wall side.
    {"Bautiefe", radiator("oben=1 | Bautiefe [mm]=160", "1000,4000", "0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "O_HK_0500_1000_160_HGU", {1000, 3970, 0}, "VLA1.00K",
                        {1000 + 610, 3970 - 80, 0}, "RLA1.00K", {1000 + 540, 3970 - 80, 0});
         const auto body = d.named("O_HK_")[0]->extents;
         EXPECT_NEAR(body.minPoint().y, 3970 - 160, 0.05);
         EXPECT_NEAR(body.maxPoint().y, 3970, 0.05);
     }},
    // "Höhe über Fb." 250 (default 100), front view: the body's bottom 250 above the point.
    {"HoeheUeberFussboden", radiator("vorne=1 | Höhe über Fb.=250", "1000,6000", nullptr),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "V_HK_0500_1000_100_HGU", {1000, 6250, 0}, "VL_____K",
                        {1600, 6250 + 460, 0}, "RL_____K", {1570, 6250 + 40, 0});
     }},
    // "Wandabstand" 80 (default 30), top view at 90 degrees: the wall side 80 off the picked
    // point at 90 − 90 = 0 degrees, the body turned a quarter.
    {"Wandabstand", radiator("oben=1 | Wandabstand=80", "1000,8000", "90"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "O_HK_0500_1000_100_HGU", {1080, 8000, 0}, "VLA1.00K",
                        {1080 + 50, 8000 + 610, 0}, "RLA1.00K", {1080 + 50, 8000 + 540, 0});
     }},
    // The planning configuration page's "Wandabstand" 80 (default 30), reached through the
    // host's options: the radiator dialog opens with it, so the same radiator as above.
    {"KonfigurationWandabstand",
     "# drives CDlgDesktopConfiguration\n#dialog Konfiguration | Wandabstand=80 | "
     "OK\n#dialog Options | OK\nOPTIONS\n" +
         radiator("oben=1", "1000,8000", "90"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "O_HK_0500_1000_100_HGU", {1080, 8000, 0}, "VLA1.00K",
                        {1080 + 50, 8000 + 610, 0}, "RLA1.00K", {1080 + 50, 8000 + 540, 0});
     }},
    // The page's "Höhe über Fussboden" 250 (default 100): the body's bottom 250 above the point.
    {"KonfigurationHoeheUeberFussboden",
     "# drives CDlgDesktopConfiguration\n#dialog Konfiguration | "
     "HoeheUeberFussboden=250 | OK\n#dialog Options | OK\nOPTIONS\n" +
         radiator("vorne=1", "1000,6000", nullptr),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "V_HK_0500_1000_100_HGU", {1000, 6250, 0}, "VL_____K",
                        {1600, 6250 + 460, 0}, "RL_____K", {1570, 6250 + 40, 0});
     }},
    // "Anschlusslage" CFU (default HGU), top view: flow at C (−500 + 40), return at F
    // (500 − 40).
    {"AnschlusslageOben", radiator("oben=1 | Anschlusslage=CFU", "1000,10000", "0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "O_HK_0500_1000_100_CFU", {1000, 9970, 0}, "VLA1.00K", {540, 9920, 0},
                        "RLA1.00K", {1460, 9920, 0});
     }},
    // "Anschlusslage" CFU, front view ("vorne", the other view): both points 30 below the
    // body's bottom edge at C and F.
    {"AnschlusslageVorne", radiator("vorne=1 | Anschlusslage=CFU", "1000,12000", nullptr),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "V_HK_0500_1000_100_CFU", {1000, 12100, 0}, "VL_____K",
                        {540, 12100 - 30, 0}, "RL_____K", {1460, 12100 - 30, 0});
     }},
    // In 3D (the drawing type a user sets) the height above the floor and the wall distance
    // together, with a body 600 x 1200 x 80: the body stands 250 above the ground floor's
    // finished floor (its raw floor at 0 with the build-up of 100) and 60 off the wall; the
    // side points at H − 40 and 40 above the body's bottom, at D/2 = 40 in front of the wall.
    {"HoeheUndWandabstand3D",
     "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n" +
         radiator("Bauhöhe [mm]=600 | Baulänge [mm]=1200 | Bautiefe [mm]=80 | Höhe über Fb.=250 "
                  "| Wandabstand=60",
                  "1000,1000", "0"),
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectRadiator(d, "HK_0600_1200_080_HGU", {1000, 940, 350}, "VLA1.00K",
                        {1000 + 710, 940 - 40, 350 + 560}, "RLA1.00K",
                        {1000 + 640, 940 - 40, 350 + 40});
     }},
    // HKBESCHRIFTEN on a front view radiator at 1000,0 (body 500..1500 × 100..600): the label
    // at 3000,2000 turned by the typed 30 degrees, at the scale 50 of a new drawing.
    {"BeschriftungDrehwinkel",
     radiator("vorne=1", "1000,0", nullptr) + "HKBESCHRIFTEN\n1000,100\n3000,2000\n30\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectLabel(d, {3000, 2000, 0}, std::numbers::pi / 6, 50);
     }},
    // Enter at the label's point takes the point offered: the body's left edge, 100 above its
    // top (500, 700); Enter at the angle keeps 0. MASSSTAB 100 doubles the label.
    {"BeschriftungVorgabepunktUndMassstab",
     "(tvxsetvar \"MASSSTAB\" 100)\n" + radiator("vorne=1", "1000,0", nullptr) +
         "HKBESCHRIFTEN\n1000,100\n\n\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectLabel(d, {500, 700, 0}, 0, 100);
     }},
    // In a drawing kept in metres (ZEICHNUNGSEINHEIT 0.001) the radiator at 1,0 is 1 × 0.5
    // and the label offered 0.1 above its top left corner (0.5, 0.7), at 50 / 1000.
    {"BeschriftungInMetern",
     "(tvxsetvar \"ZEICHNUNGSEINHEIT\" 0.001)\n" + radiator("vorne=1", "1,0", nullptr) +
         "HKBESCHRIFTEN\n1,0.1\n\n\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectLabel(d, {0.5, 0.7, 0}, 0, 0.05);
     }},
    // Labelling a labelled radiator again with Enter at the point and the angle: the label
    // keeps the place and turn it was given (3000,2000 and 30 degrees, which the prompt
    // offers); the old one is gone.
    {"BeschriftungErneuert",
     radiator("vorne=1", "1000,0", nullptr) +
         "HKBESCHRIFTEN\n1000,100\n3000,2000\n30\n\nHKBESCHRIFTEN\n1000,100\n\n\n\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         expectLabel(d, {3000, 2000, 0}, std::numbers::pi / 6, 50);
         EXPECT_NE(result.transcript.find("Drehwinkel <30>: "), std::string::npos)
             << result.transcript;
     }},
    // "Be&schriften <" of the dialog after a top view radiator at 1000,2000 turned by 90: its
    // label at 4000,2500 turned by the typed 90 degrees.
    {"BeschriftenImDialog",
     "HEIZKOERPER\n#dialog Heizkörper | oben=1 | &Zeichnen <\n1000,2000\n90\n\n"
     "#dialog Heizkörper | Be&schriften <\n1030,2000\n4000,2500\n90\n\n"
     "#dialog Heizkörper | &Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         expectLabel(d, {4000, 2500, 0}, std::numbers::pi / 2, 50);
     }},
};

class RadiatorDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(RadiatorDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "radiator-sweep");
}

INSTANTIATE_TEST_SUITE_P(Heizkoerper, RadiatorDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kHeizkoerperTable =
    e2e::tables::addTable("Heizkoerper", [] { return dialog_sweep::tableRows(kRows); });

} // namespace
} // namespace radiator_sweep
