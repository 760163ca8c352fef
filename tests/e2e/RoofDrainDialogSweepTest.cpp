// The roof drain dialog and the roof assistant swept field by field, as a new user types them in
// cadhost: every field that sets a size or a place of what is drawn typed with a value other
// than its default, and the drawn block measured against it.
//
// Hand values: a drain's block stands at the picked point, turned by the typed angle; drains
// along a guide line of length L, n of them, stand at L/2n, 3L/2n, ... from its start. A box
// gutter of width b, height h and wall angle a is a trough below its start point: its bottom b
// wide at depth h, its top (h·tan a + b) wide at the start point's height, as long as the two
// picks are apart. A circular flat roof through its centre C and a point P (or the two ends of a
// diameter) is a 100-gon of radius |P − C| with a corner at P, inserted at P, whose area is
// 50 r² sin 3.6°; its drains stand on the grid of the square inscribed in the circle, √2 r wide.
// A gravity drain is placed on the roof at the construction height; along a guide line in 3D it
// stands across the line.
#include "tests/e2e/DialogSweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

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

// The angle a, taken round to [0, 2π), as the drawing keeps a reference's turn.
double turn(double a)
{
    const double full = 2 * std::numbers::pi;
    return a - full * std::floor(a / full);
}

// The area of the 100-gon of radius r drawn for a circular roof, in m².
double circleRoofArea(double r)
{
    return 50 * r * r * std::sin(2 * std::numbers::pi / 100) / 1e6;
}

const std::string kNordal = "# drives CDachablaufSubDlg\nDACHABLAUF\n#dialog Dachablauf | "
                            "Hersteller=Nordal | Tab=Dachablauf "
                            "| Dachabläufe=Nordal D 100 Druckablauf DN 100 | ";

// The texts of the definition of the drawing's one block reference: a detail drawing placed.
std::vector<std::string> detailTexts(const std::filesystem::path& file)
{
    std::vector<std::string> texts;
    auto db = e2e::readDrawing(file);
    if (!db)
        return texts;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            host::db::ObjectPtr<host::db::BlockTableRecord> definition(ref->blockTableRecord());
            for (host::db::ObjectId part : definition->entityIds())
                if (host::db::ObjectPtr<host::db::Text> text(part); text)
                    texts.push_back(text->textString());
        }
    return texts;
}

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
     "# drives CDachAssistRinneDlg\n#desktop press bnDachAssistent\n"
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
    // "kreisrundes Flachdach" with the centre 10000,10000 and the point 29000,10000: the roof a
    // circle of radius 19000 inserted at the point, 1133.4 m²; sized with Nordal D 100 (12 l/s
    // at the overflow edge's 55 mm): Q = 1133.4 × 300 / 10000 = 34.0 l/s, 34.0 / 12 / 0.8 + 0.9
    // → 4 drains on a 2 × 2 grid of the inscribed square, ±√2 · 19000 / 4 off the centre.
    {"KreisrundesFlachdach",
     "# drives CDachAssistFlachdachDlg\n#desktop press bnDachAssistent\n"
     "#dialog DachAssist | kreisrundes Flachdach=1 | Bezeichnung=Rund | Zeichnen <\n"
     "10000,10000\n29000,10000\n#dialog DachAssist | @describe=1 | Beenden\n" +
         kNordal +
         "Auslegung <\n29000,10000\n#dialog Dachablauf | @describe=1 | "
         "Automatisch zeichnen\n#dialog Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto roofs = d.named("Flachdach_");
         ASSERT_EQ(roofs.size(), 1u) << blocksText(d) << result.transcript;
         expectAt(roofs[0]->at, {29000, 10000, 0}, "the roof");
         expectAt(roofs[0]->extents.minPoint(), {-9000, -9000, 0}, "the roof's lowest corner");
         expectAt(roofs[0]->extents.maxPoint(), {29000, 29000, 0}, "the roof's highest corner");
         ASSERT_EQ(roofs[0]->designReals.size(), 6u);
         EXPECT_NEAR(roofs[0]->designReals[0], circleRoofArea(19000), 1e-6);
         EXPECT_EQ(roofs[0]->designTexts.at(1), "Rund");
         EXPECT_TRUE(result.hasLine("Eingefügte Fläche: 1133.4 m²")) << result.transcript;
         EXPECT_TRUE(result.hasLine("Empfohlene Anzahl Abläufe: 4 Stck. (Min. 3 Stck.)"));
         auto drains = d.named("DACHABLAUF_");
         ASSERT_EQ(drains.size(), 4u) << blocksText(d);
         const double q = std::sqrt(2.0) * 19000 / 4;
         for (const double x : {10000 - q, 10000 + q})
             for (const double y : {10000 - q, 10000 + q})
                 EXPECT_EQ(std::count_if(drains.begin(), drains.end(),
                                         [&](const auto* b) {
                                             return b->at.distanceTo({x, y, 0}) < 0.05;
                                         }),
                           1)
                     << x << "," << y << "\n"
                     << blocksText(d);
     }},
    // The same roof by "Kreispunkte", the diameter from -1000,0 to 1000,0, in 3D at the
    // construction height 3000, with every value of the page typed: backwater 150, overflow
    // edge 70, facade 25 m², runoff coefficient 0.5. The roof is inserted at the second point at
    // that height; its one drain (a tiny flow) stands at the centre, on the roof.
    {"KreisrundesFlachdachKreispunkte3D",
     "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n(tvxsetvar \"KONSTRUKTIONSHOEHE\" 3000)\n"
     "# drives CDachAssistFlachdachDlg\n#desktop press bnDachAssistent\n"
     "#dialog DachAssist | Abflussbeiwert=0.5 | kreisrundes Flachdach=1 | Bezeichnung=Kuppel | "
     "maximal zulässige Stauhöhe=150 | Höhe bis Überlaufkante=70 | zus. Fassadenfläche=25 | "
     "Zeichnen <\nKreispunkte\n-1000,0\n1000,0\n#dialog DachAssist | Beenden\n" +
         kNordal +
         "Auslegung <\n1000,0\n#dialog Dachablauf | Automatisch zeichnen\n"
         "#dialog Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto roofs = d.named("Flachdach_");
         ASSERT_EQ(roofs.size(), 1u) << blocksText(d) << result.transcript;
         expectAt(roofs[0]->at, {1000, 0, 3000}, "the roof");
         expectAt(roofs[0]->extents.minPoint(), {-1000, -1000, 3000}, "the roof's lowest corner");
         expectAt(roofs[0]->extents.maxPoint(), {1000, 1000, 3000}, "the roof's highest corner");
         EXPECT_EQ(roofs[0]->designTexts.at(1), "Kuppel");
         ASSERT_EQ(roofs[0]->designReals.size(), 6u);
         EXPECT_NEAR(roofs[0]->designReals[0], circleRoofArea(1000), 1e-9);
         const double typed[] = {0.5, 70, 0, 150, 25};
         for (std::size_t k = 0; k < 5; ++k)
             EXPECT_DOUBLE_EQ(roofs[0]->designReals[k + 1], typed[k]) << k;
         const auto drains = d.named("DACHABLAUF_");
         ASSERT_EQ(drains.size(), 1u) << blocksText(d) << result.transcript;
         EXPECT_EQ(drains[0]->name, "DACHABLAUF_DEW_NORDALBIT_A120_3D");
         expectAt(drains[0]->at, {0, 0, 3000}, "the drain");
     }},
    // The circular roof of radius 10000 sized for gravity drains, Nordal F 100 (4.5 l/s at the
    // overflow edge's 55 mm, full load): 314.0 m² give Q = 9.4 l/s and 9.4 / 4.5 + 0.9 → 2
    // drains, side by side across the inscribed square: ±√2 · 10000 / 4 off the centre in x.
    {"KreisrundesFlachdachFreispiegel",
     "# drives CDachAssistFlachdachDlg\n#desktop press bnDachAssistent\n"
     "#dialog DachAssist | kreisrundes Flachdach=1 | Bezeichnung=Rund | Zeichnen <\n"
     "0,0\n0,10000\n#dialog DachAssist | Beenden\nFREISPIEGELABLAUF\n"
     "#dialog Freispiegel_Dachablauf | Hersteller=Nordal | Tab=Dachablauf | Auslegung <\n"
     "0,10000\n#dialog Freispiegel_Dachablauf | @describe=1 | Automatisch zeichnen\n"
     "#dialog Freispiegel_Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto roofs = d.named("Flachdach_");
         ASSERT_EQ(roofs.size(), 1u) << blocksText(d) << result.transcript;
         expectAt(roofs[0]->at, {0, 10000, 0}, "the roof");
         EXPECT_TRUE(result.hasLine("Anzahl Abläufe: 2 Stck.")) << result.transcript;
         const auto drains = d.named("FRSP_DACHABLAUF_");
         ASSERT_EQ(drains.size(), 2u) << blocksText(d);
         const double q = std::sqrt(2.0) * 10000 / 4;
         expectAt(drains[0]->at, {-q, 0, 0}, "the first drain");
         expectAt(drains[1]->at, {q, 0, 0}, "the second drain");
     }},
    // The circular roof of the first row in a drawing kept in metres (ZEICHNUNGSEINHEIT
    // 0.001): the same 1133.4 m² and four drains, now at 10 ± 6.7175 m, drawn at 1/1000.
    {"KreisrundesFlachdachInMetern",
     "(tvxsetvar \"ZEICHNUNGSEINHEIT\" 0.001)\n#desktop press bnDachAssistent\n"
     "#dialog DachAssist | kreisrundes Flachdach=1 | Zeichnen <\n"
     "10,10\n29,10\n#dialog DachAssist | Beenden\n" +
         kNordal +
         "Auslegung <\n29,10\n#dialog Dachablauf | Automatisch zeichnen\n"
         "#dialog Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto roofs = d.named("Flachdach_");
         ASSERT_EQ(roofs.size(), 1u) << blocksText(d) << result.transcript;
         ASSERT_EQ(roofs[0]->designReals.size(), 6u);
         EXPECT_NEAR(roofs[0]->designReals[0], circleRoofArea(19000), 1e-6);
         auto drains = d.named("DACHABLAUF_");
         ASSERT_EQ(drains.size(), 4u) << blocksText(d) << result.transcript;
         const double q = std::sqrt(2.0) * 19 / 4;
         for (const auto* b : drains) {
             EXPECT_NEAR(std::fabs(b->at.x - 10), q, 1e-6) << blocksText(d);
             EXPECT_NEAR(std::fabs(b->at.y - 10), q, 1e-6);
             EXPECT_NEAR(b->xScale, 0.001, 1e-12);
         }
     }},
    // A guide line of 1 m in a drawing kept in metres, 100 mm kept free at both ends: five
    // gravity drains 0.2 m apart from 0.1 to 0.9.
    {"FreispiegelHilfslinieInMetern",
     "(tvxsetvar \"ZEICHNUNGSEINHEIT\" 0.001)\nFREISPIEGELABLAUF\n"
     "#dialog Freispiegel_Dachablauf | Hersteller=Nordal | Tab=Dachablauf | mit Hilfslinie=1 | "
     "Zeichnen <\nAbstand\n100\n100\n0,0\n1,0\n5\n#dialog Freispiegel_Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto drains = d.named("FRSP_");
         ASSERT_EQ(drains.size(), 5u) << blocksText(d) << result.transcript;
         for (std::size_t k = 0; k < 5; ++k) {
             expectAt(drains[k]->at, {0.1 + 0.2 * static_cast<double>(k), 0, 0},
                      "drain " + std::to_string(k), 1e-6);
             EXPECT_NEAR(drains[k]->xScale, 0.001, 1e-12);
         }
     }},
    // FREISPIEGELABLAUF: Nordal F 125 on a plastic sheet with the raising element 120-250 mm
    // (defaults F 100, bitumen, 60-120 mm), placed at 5000,3000 turned by 30 degrees, on the
    // roof at the construction height 2500.
    {"FreispiegelAbdichtungAufstockelementWinkel",
     "(tvxsetvar \"KONSTRUKTIONSHOEHE\" 2500)\nFREISPIEGELABLAUF\n"
     "#dialog Freispiegel_Dachablauf | Hersteller=Nordal | Tab=Dachablauf | "
     "Dachabläufe=Nordal F 125 Freispiegelablauf DN 125 | Abdichtung=Kunststoffbahn | "
     "Aufstockelement=Aufstockelement 120-250 mm | Zeichnen <\n5000,3000\n30\n"
     "#dialog Freispiegel_Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto drains = d.named("FRSP_");
         ASSERT_EQ(drains.size(), 1u) << blocksText(d) << result.transcript;
         EXPECT_EQ(drains[0]->name, "FRSP_DACHABLAUF_DEW_NORDALPVC_A250_2D");
         expectAt(drains[0]->at, {5000, 3000, 2500}, "the drain");
         EXPECT_NEAR(turn(drains[0]->rotation), std::numbers::pi / 6, 1e-9);
         ASSERT_GE(drains[0]->designTexts.size(), 1u);
         EXPECT_EQ(drains[0]->designTexts[0], "DACHABLAUF");
     }},
    // The gravity emergency drain without raising element ("Ohne") along a guide line from 0,0
    // to 3000,4000 in 3D, 500 kept free at both ends: three drains at 500, 2500 and 4500 of the
    // 5000 along the line, at the construction height 3000, standing across the line (its angle
    // 53.13° less 90°).
    {"FreispiegelHilfslinieMitAbstaenden3D",
     "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n(tvxsetvar \"KONSTRUKTIONSHOEHE\" 3000)\n"
     "FREISPIEGELABLAUF\n#dialog Freispiegel_Dachablauf | Hersteller=Nordal | "
     "Tab=Not-Dachablauf | Aufstockelement=Ohne | mit Hilfslinie=1 | Zeichnen <\n"
     "Abstand\n500\n500\n0,0\n3000,4000\n3\n#dialog Freispiegel_Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto drains = d.named("FRSP_");
         ASSERT_EQ(drains.size(), 3u) << blocksText(d) << result.transcript;
         for (std::size_t k = 0; k < 3; ++k) {
             const double along = 500 + 2000 * static_cast<double>(k);
             EXPECT_EQ(drains[k]->name, "FRSP_NOTDACHABLAUF_DEW_NORDALBIT_3D");
             expectAt(drains[k]->at, {0.6 * along, 0.8 * along, 3000},
                      "drain " + std::to_string(k));
             EXPECT_NEAR(turn(drains[k]->rotation),
                         turn(std::atan2(4000.0, 3000.0) - std::numbers::pi / 2), 1e-9);
             ASSERT_GE(drains[k]->designTexts.size(), 1u);
             EXPECT_EQ(drains[k]->designTexts[0], "NOTDACHABLAUF");
         }
     }},
    // The gravity gutter drain along a guide line from 2000,0 back to 0,0 in 3D: two drains at
    // a quarter and three quarters, across the line (180° less 90°), left at the picked height
    // 0 (a gutter drain does not go onto the roof at the construction height).
    {"FreispiegelRinnenablaufHilfslinie3D",
     "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n(tvxsetvar \"KONSTRUKTIONSHOEHE\" 3000)\n"
     "FREISPIEGELABLAUF\n#dialog Freispiegel_Dachablauf | Hersteller=Nordal | "
     "Tab=Rinnenablauf | Abdichtung=Klemmflansch | mit Hilfslinie=1 | Zeichnen <\n"
     "2000,0\n0,0\n2\n#dialog Freispiegel_Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto drains = d.named("FRSP_");
         ASSERT_EQ(drains.size(), 2u) << blocksText(d) << result.transcript;
         for (std::size_t k = 0; k < 2; ++k) {
             EXPECT_EQ(drains[k]->name, "FRSP_DACHABLAUF_DEW_NORDALFLA_3D");
             expectAt(drains[k]->at, {k == 0 ? 1500.0 : 500.0, 0, 0}, "drain " + std::to_string(k));
             EXPECT_NEAR(turn(drains[k]->rotation), std::numbers::pi / 2, 1e-9);
         }
     }},
    // In a scheme drawing the gravity drain is placed unturned at the picked point, from its 2D
    // block.
    {"FreispiegelImStrangschema",
     "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n(tvxsetvar \"KONSTRUKTIONSHOEHE\" 3000)\n"
     "FREISPIEGELABLAUF\n#dialog Freispiegel_Dachablauf | Hersteller=Nordal | "
     "Tab=Dachablauf | Abdichtung=Kunststoffbahn | Zeichnen <\n5000,3000\n"
     "#dialog Freispiegel_Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto drains = d.named("FRSP_");
         ASSERT_EQ(drains.size(), 1u) << blocksText(d) << result.transcript;
         EXPECT_EQ(drains[0]->name, "FRSP_DACHABLAUF_DEW_NORDALPVC_A120_2D");
         expectAt(drains[0]->at, {5000, 3000, 0}, "the drain");
         EXPECT_NEAR(turn(drains[0]->rotation), 0, 1e-9);
     }},
    // The gravity balcony drains (kinds only gravity drainage has) of Ostwerk: the balcony
    // drain with liquid sealing and without its frame 20-80 mm ("Ohne") at 1000,7000 turned by
    // 45 degrees, then the emergency balcony drain as offered (bitumen; it has no frame) at
    // 3000,7000 turned by 135; the emergency one's data say so.
    {"FreispiegelBalkonablauf",
     "FREISPIEGELABLAUF\n#dialog Freispiegel_Dachablauf | Hersteller=Ostwerk | "
     "Tab=Balkonablauf | Abdichtung=Flüssigabdichtung | Aufstockelement=Ohne | Zeichnen <\n"
     "1000,7000\n45\n#dialog Freispiegel_Dachablauf | Tab=Not-Balkonablauf | Zeichnen <\n"
     "3000,7000\n135\n#dialog Freispiegel_Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto drains = d.named("FRSP_");
         ASSERT_EQ(drains.size(), 2u) << blocksText(d) << result.transcript;
         EXPECT_EQ(drains[0]->name, "FRSP_DACHABLAUF_DEW_OSTWERKFLS_2D");
         expectAt(drains[0]->at, {1000, 7000, 0}, "the balcony drain");
         EXPECT_NEAR(turn(drains[0]->rotation), std::numbers::pi / 4, 1e-9);
         EXPECT_EQ(drains[1]->name, "FRSP_NOTDACHABLAUF_DEW_OSTWERKBIT_2D");
         expectAt(drains[1]->at, {3000, 7000, 0}, "the emergency balcony drain");
         EXPECT_NEAR(turn(drains[1]->rotation), 3 * std::numbers::pi / 4, 1e-9);
         ASSERT_FALSE(drains[0]->designTexts.empty());
         ASSERT_FALSE(drains[1]->designTexts.empty());
         EXPECT_EQ(drains[0]->designTexts[0], "DACHABLAUF");
         EXPECT_EQ(drains[1]->designTexts[0], "NOTDACHABLAUF");
     }},
    // Ostwerk F 70 (its frame 20-80 mm offered first), whose block has connection points,
    // dropped turned by 90 degrees onto a rain-water pipe along y at 2000,5000: the pipe is cut
    // and runs on to the drain's points, 225 either side along the pipe.
    {"FreispiegelInDieLeitungGedreht",
     "#desktop SelectMedien | Gewerk=Sanitär | Medium=Regenwasser\n"
     "LEITUNG\n2000,0\n2000,10000\n\nFREISPIEGELABLAUF\n"
     "#dialog Freispiegel_Dachablauf | Hersteller=Ostwerk | Tab=Dachablauf | Zeichnen <\n"
     "2000,5000\n90\n#dialog Freispiegel_Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult& result) {
         const auto drains = d.named("FRSP_");
         ASSERT_EQ(drains.size(), 1u) << blocksText(d) << result.transcript;
         EXPECT_EQ(drains[0]->name, "FRSP_DACHABLAUF_DEW_OSTWERKBIT_B80_2D");
         expectAt(drains[0]->at, {2000, 5000, 0}, "the drain");
         EXPECT_NEAR(turn(drains[0]->rotation), std::numbers::pi / 2, 1e-9);
         EXPECT_TRUE(d.hasLine({2000, 0, 0}, {2000, 4775, 0}, "RW")) << result.transcript;
         EXPECT_TRUE(d.hasLine({2000, 5225, 0}, {2000, 10000, 0}, "RW"));
         EXPECT_EQ(d.lines.size(), 2u);
     }},
    // "Detail einfügen" of a flat-roof drain, the detail's "Warmdach" (default "Kaltdach", deck
    // "Beton"): the warm-roof variant of the drain's detail drawing is placed at 4000,2000, its
    // title names the warm roof on concrete.
    {"DetailWarmdach",
     "# drives CAnhangDialog\n#dialog Detail | Warmdach=1 | OK\n" + kNordal +
         "Detail einfügen\n4000,2000\n0\n#dialog Dachablauf | Beenden\n",
     [](const SweepDrawing& d, const e2e::CadhostResult&) {
         ASSERT_EQ(d.blocks.size(), 1u) << blocksText(d);
         expectAt(d.blocks[0].at, {4000, 2000, 0}, "the detail");
         const std::vector<std::string> texts = detailTexts(d.file);
         EXPECT_NE(std::find(texts.begin(), texts.end(), "Nordal D 100 - Warmdach, Beton"),
                   texts.end());
         // The cold roof's air layer and boarding are not in it.
         EXPECT_EQ(std::find(texts.begin(), texts.end(), "Luftschicht 100 mm"), texts.end());
     }},
};

class RoofDrainDialogSweep : public testing::TestWithParam<SweepRow> {};

TEST_P(RoofDrainDialogSweep, TheTypedFieldIsDrawn)
{
    dialog_sweep::runSweepRow(GetParam(), "roof-sweep");
}

INSTANTIATE_TEST_SUITE_P(Dachablauf, RoofDrainDialogSweep, testing::ValuesIn(kRows),
                         dialog_sweep::sweepRowName);
[[maybe_unused]] const bool kDachablaufTable =
    e2e::tables::addTable("Dachablauf", [] { return dialog_sweep::tableRows(kRows); });

} // namespace
} // namespace roof_sweep
