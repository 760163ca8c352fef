// The roof drain commands as a user runs them in cadhost: a manufacturer's drain chosen in the
// roof drain dialog (its picture shown) and placed at picked points, its design list read back
// from the saved drawing and turned into the drain record; the gravity dialog opened after the
// pressure one keeps the kind, and a kind without drains says so when drawing is asked for; a
// drain's construction detail inserted for the build-up the user names; a flat roof and a box
// gutter drawn with the roof assistant, then sized and the drains spread over the roof.
#include "tests/e2e/CadhostRun.h"

#include "plantools/drainage/RoofDrainXData.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/Text.h"
#include "platform/host/geom/LineSeg3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

struct RoofDrainPlaced {
    std::string block;
    host::geom::Point3d position;
    RESBUFCLASS list;
};

std::vector<RoofDrainPlaced> roofDrainsIn(host::db::Database& db)
{
    std::vector<RoofDrainPlaced> out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            continue;
        RoofDrainPlaced placed;
        placed.block = ref->blockName();
        placed.position = ref->position();
        placed.list.FromResultBuffer(ref->xData(DG::kDreApp));
        out.push_back(std::move(placed));
    }
    return out;
}

using DetailPoint = std::pair<long, long>;

// The end points of the lines and the vertices of the polylines of a placed detail, per layer, in
// the drawing's coordinates: the reference's position added (details are placed unturned at
// scale 1), rounded to the millimetre. The title text under "title".
std::map<std::string, std::set<DetailPoint>> detailPoints(const host::db::BlockReference& ref)
{
    std::map<std::string, std::set<DetailPoint>> out;
    const host::geom::Point3d at = ref.position();
    const auto add = [&](const std::string& layer, double x, double y) {
        out[layer].emplace(std::lround(x + at.x), std::lround(y + at.y));
    };
    host::db::ObjectPtr<host::db::BlockTableRecord> block(ref.blockTableRecord());
    for (host::db::ObjectId id : block->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            add(line->layer(), line->start().x, line->start().y);
            add(line->layer(), line->end().x, line->end().y);
        } else if (host::db::ObjectPtr<host::db::LwPolyline> poly(id); poly) {
            for (const auto& v : poly->vertices())
                add(poly->layer(), v.point.x, v.point.y);
        }
    }
    return out;
}

std::string detailTitleOf(const host::db::BlockReference& ref)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> block(ref.blockTableRecord());
    for (host::db::ObjectId id : block->entityIds())
        if (host::db::ObjectPtr<host::db::Text> text(id);
            text && text->layer() == "DETAIL_TEXT" &&
            text->textString().find(" - ") != std::string::npos)
            return text->textString();
    return {};
}

} // namespace

TEST(RoofDrain, ADrainChosenFromTheCatalogueIsPlacedWithItsDesignData)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "drains.dxf";
    // Nordal's D 100 on a plastic sheet with the raising element for 120-250 mm, at 5000,3000;
    // then the emergency drain beside it without a raising element, turned by 90 degrees; then
    // rows along guide lines.
    const std::string script =
        "DACHABLAUF\n"
        "#dialog Dachablauf | Hersteller=Nordal | Tab=Dachablauf | "
        "Dachabläufe=Nordal D 100 Druckablauf DN 100 | Abdichtung=Kunststoffbahn | "
        "Aufstockelement=Aufstockelement 120-250 mm | @describe=1 | Zeichnen <\n"
        "5000,3000\n"
        "0\n"
        "#dialog Dachablauf | Tab=Not-Dachablauf | Aufstockelement=Ohne | Zeichnen <\n"
        "8000,3000\n"
        "90\n"
        // Four drains spread over a guide line of 1000 mm; five with 100 mm kept free at both
        // ends.
        "#dialog Dachablauf | Tab=Dachablauf | mit Hilfslinie=1 | Zeichnen <\n"
        "0,6000\n"
        "1000,6000\n"
        "4\n"
        "#dialog Dachablauf | Zeichnen <\n"
        "Abstand\n"
        "100\n"
        "100\n"
        "0,8000\n"
        "1000,8000\n"
        "5\n"
        "#dialog Dachablauf | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    // The picture shown is the drain's on a plastic sheet, a bitmap of the catalogue.
    const std::string pictureLine = "Bild (image) = ";
    const auto at = result.transcript.find(pictureLine);
    ASSERT_NE(at, std::string::npos) << result.transcript;
    const auto from = at + pictureLine.size();
    const fs::path shown =
        result.transcript.substr(from, result.transcript.find('\n', from) - from);
    EXPECT_EQ(shown.filename(), "ND100_PVC.bmp");
    EXPECT_EQ(shown.parent_path().filename(), "Bilder");
    std::ifstream picture(shown, std::ios::binary);
    char head[2] = {};
    picture.read(head, 2);
    EXPECT_TRUE(picture && head[0] == 'B' && head[1] == 'M') << shown;

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const auto drains = roofDrainsIn(*db);
    ASSERT_EQ(drains.size(), 11u) << result.transcript;
    const double along[] = {125, 375, 625, 875, 100, 300, 500, 700, 900};
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(drains[k + 2].block, "DACHABLAUF_DEW_NORDALBIT_A120_2D");
        EXPECT_NEAR(drains[k + 2].position.x, along[k], 1e-6) << k;
        EXPECT_NEAR(drains[k + 2].position.y, k < 4 ? 6000 : 8000, 1e-6) << k;
        EXPECT_EQ(drains[k + 2].list.GetCount(), 10) << k;
    }
    EXPECT_EQ(drains[0].block, "DACHABLAUF_DEW_NORDALPVC_A250_2D");
    EXPECT_NEAR(drains[0].position.x, 5000, 1e-6);
    EXPECT_NEAR(drains[0].position.y, 3000, 1e-6);
    EXPECT_EQ(drains[1].block, "NOTDACHABLAUF_DEW_NORDALBIT_2D");
    EXPECT_NEAR(drains[1].position.x, 8000, 1e-6);

    // The design list read back, and the drain record the generator would make of it.
    const auto& list = drains[0].list.Items();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(std::get<std::string>(list[1].value), "DACHABLAUF");
    DG::DrainRecord record;
    record.volumeFlow = 6.0f;
    DG::fillDrainRecord(drains[0].list, record);
    EXPECT_EQ(record.capacity, 12.0f);
    EXPECT_EQ(record.manufacturer, "DEW_NORDAL");
    EXPECT_EQ(record.installation, "PVC");
    EXPECT_EQ(record.raising, "A250");
    EXPECT_EQ(record.curveKey1, "NORDAL_D100");
    const auto bytes = DG::encodeDrainRecord(record);
    DG::DrainRecord back;
    CString message;
    ASSERT_TRUE(DG::decodeDrainRecord(bytes.data(), bytes.size(), back, message)) << message.str();
    EXPECT_EQ(back.manufacturer, "DEW_NORDA") << "nine characters of the key";
    back.manufacturer = record.manufacturer;
    EXPECT_EQ(back, record);
    const auto& emergency = drains[1].list.Items();
    ASSERT_EQ(emergency.size(), 10u);
    EXPECT_EQ(std::get<std::string>(emergency[1].value), "NOTDACHABLAUF");
    EXPECT_EQ(std::get<std::string>(emergency[7].value), "0") << "no raising element";

    EXPECT_EQ(e2e::independentCheck(out), "");
}

TEST(RoofDrain, TheGravityDialogKeepsTheKindAndAKindWithoutDrainsSaysSo)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    // The emergency kind chosen in the pressure dialog; the gravity dialog opens on it. Ostwerk
    // has no gutter drains: drawing asks for a drain first.
    const std::string script = "DACHABLAUF\n"
                               "#dialog Dachablauf | Tab=Not-Dachablauf | Beenden\n"
                               "FREISPIEGELABLAUF\n"
                               "#dialog Freispiegel_Dachablauf | @describe=1 | "
                               "Hersteller=Ostwerk | Tab=Rinnenablauf | Zeichnen <\n"
                               "#msgbox OK\n"
                               "#dialog Freispiegel_Dachablauf | Beenden\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home, script, {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Tab (list box) = Not-Dachablauf")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Wählen Sie zunächst einen Dachablauf aus der Liste!"))
        << result.transcript;
}

TEST(RoofDrain, ADrainsDetailIsInsertedForTheBuildUpTheUserNames)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "details.dxf";
    // D 70 has a cold roof and a warm roof with vapour barrier on metal: the user is asked and
    // takes the latter; the gutter drain has its gutter detail and is not asked. Both are placed
    // at picked points, unturned. ORTHOMODE is asked for afterwards.
    const std::string script =
        "ORTHOMODE\n"
        "0\n"
        "DACHABLAUF\n"
        "#dialog Dachablauf | Hersteller=Nordal | Tab=Dachablauf | "
        "Dachabläufe=Nordal D 70 Druckablauf DN 70 | @describe=1 | Detail einfügen\n"
        "#dialog Detail | @describe=1 | Warmdach mit Dampfsperre=1 | Metall=1 | OK\n"
        "5000,3000\n"
        "0\n"
        "#dialog Dachablauf | Tab=Rinnenablauf | Detail einfügen\n"
        "8000,3000\n"
        "\n"
        "#dialog Dachablauf | Tab=Dachablauf | Dachabläufe=Nordal D 70 Druckablauf DN 70 | "
        "Detail einfügen\n"
        "#dialog Detail | Beton=1 | Warmdach mit Dampfsperre=1 | OK\n"
        "#msgbox OK\n"
        "#dialog Dachablauf | Beenden\n"
        "ORTHOMODE\n"
        "\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The drain's two-line entry (its name over its kind) is shown on one line, as it is chosen.
    EXPECT_TRUE(result.hasLine("  Dachabläufe (list box) = Nordal D 70 Druckablauf DN 70\n"))
        << result.transcript;
    EXPECT_EQ(result.transcript.find("\\x0d"), std::string::npos) << result.transcript;
    EXPECT_EQ(result.transcript.find('\r'), std::string::npos);
    // The dialog offered the two build-ups with a variant, the cold roof chosen first.
    EXPECT_TRUE(result.hasLine("Kaltdach (radio) = 1\n"
                               "  Warmdach (radio) = 0 [disabled]\n"
                               "  Warmdach mit Dampfsperre (radio) = 0\n"
                               "  Umkehrdach (radio) = 0 [disabled]\n"))
        << result.transcript;
    // Concrete under the vapour barrier has no variant.
    EXPECT_TRUE(result.hasLine("Kein Detail zu dieser Dach-/ Dachablauf-Konstellation verfügbar!"))
        << result.transcript;
    // ORTHOMODE, on while the details were placed, is off again.
    const std::string asked = "Enter new value for ORTHOMODE <";
    const auto last = result.transcript.rfind(asked);
    ASSERT_NE(last, std::string::npos) << result.transcript;
    EXPECT_EQ(result.transcript.substr(last + asked.size(), 2), "0>");

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    std::vector<std::pair<std::string, std::map<std::string, std::set<DetailPoint>>>> placed;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            EXPECT_EQ(ref->layer(), "0");
            EXPECT_EQ(ref->rotation(), 0.0);
            placed.emplace_back(detailTitleOf(*ref), detailPoints(*ref));
        }
    ASSERT_EQ(placed.size(), 2u) << result.transcript;
    EXPECT_EQ(placed[0].first, "Nordal D 70 - Warmdach mit Dampfsperre, Metall");
    EXPECT_EQ(placed[1].first, "Nordal RD 70 - Rinne");

    // D 70 at 5000,3000: its axis; the trapezoidal sheet's flanges at the top of the deck and
    // 100 below; the vapour barrier 5 above the deck up to the opening of 35 + 25 round the
    // outlet; the insulation 160 on it; the sealing on top up to the flange of the 280 body; the
    // flange 10 thick; the body (35 + 15) down to the sheet's underside, the DN 70 pipe below.
    const auto& d70 = placed[0].second;
    const std::map<std::string, std::vector<DetailPoint>> expected70 = {
        {"DETAIL_ACHSE", {{5000, 2530}, {5000, 3400}}},
        {"DETAIL_DECKE", {{4400, 3000}, {4500, 3000}, {4550, 2900}, {4650, 2900}}},
        {"DETAIL_DAMPFSPERRE", {{4400, 3005}, {4940, 3005}, {5060, 3005}, {5600, 3005}}},
        {"DETAIL_DAEMMUNG", {{4400, 3005}, {4940, 3165}, {5060, 3005}, {5600, 3165}}},
        {"DETAIL_ABDICHTUNG", {{4400, 3165}, {4860, 3165}, {5140, 3165}, {5600, 3165}}},
        {"DETAIL_ABLAUF",
         {{4860, 3165}, {5140, 3175}, {4950, 2900}, {4965, 2900}, {4965, 2550}, {5035, 2550}}},
    };
    for (const auto& [layer, points] : expected70)
        for (const DetailPoint& p : points)
            EXPECT_TRUE(d70.contains(layer) && d70.at(layer).contains(p))
                << layer << " " << p.first << "," << p.second;
    EXPECT_FALSE(d70.contains("DETAIL_RINNE"));
    EXPECT_FALSE(d70.contains("DETAIL_SCHALUNG")) << "no cold roof";

    // RD 70 at 8000,3000: the gutter 500 wide with its bottom 40 above the concrete deck and its
    // rims 200 up, the drain's flange (200 body) on the gutter bottom.
    const auto& rd70 = placed[1].second;
    const std::map<std::string, std::vector<DetailPoint>> expectedGutter = {
        {"DETAIL_RINNE", {{7690, 3200}, {7750, 3200}, {7750, 3040}, {7900, 3040}, {8250, 3040}}},
        {"DETAIL_DECKE", {{7400, 2800}, {7400, 3000}}},
        {"DETAIL_ABLAUF", {{7900, 3040}, {8100, 3050}}},
    };
    for (const auto& [layer, points] : expectedGutter)
        for (const DetailPoint& p : points)
            EXPECT_TRUE(rd70.contains(layer) && rd70.at(layer).contains(p))
                << layer << " " << p.first << "," << p.second;
    EXPECT_FALSE(rd70.contains("DETAIL_DAMPFSPERRE"));

    EXPECT_EQ(e2e::independentCheck(out), "");
}

TEST(RoofDrain, AFlatRoofIsSizedItsDrainsSpreadAndAnInLineDrainCutIntoTheRainwaterPipe)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "flatroof.dxf";
    // A hall roof of 30 m × 12 m drawn by the drainage generator; a rain-water pipe line across it
    // at y 9 m. The gravity drains: the roof picked for sizing, the drains spread automatically,
    // then the in-line drain of Ostwerk dropped onto the pipe.
    const std::string script =
        "EntwGenerator\n"
        "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
        "0,0\n30000,0\n30000,12000\n0,12000\nSchließen\n"
        "#dialog DrainageGenerator | @point=15000,12000 | Bezeichnung=Halle | Zeichnen <\n"
        "#desktop SelectMedien | Gewerk=Sanitär | Medium=Regenwasser\n"
        "LEITUNG\n-2000,9000\n32000,9000\n\n"
        "FREISPIEGELABLAUF\n"
        "#dialog Freispiegel_Dachablauf | Hersteller=Nordal | Tab=Dachablauf | Auslegung <\n"
        "15000,0\n"
        "#dialog Freispiegel_Dachablauf | @describe=1 | Automatisch zeichnen\n"
        "#dialog Freispiegel_Dachablauf | Hersteller=Ostwerk | Zeichnen <\n"
        "15000,9000\n"
        "0\n"
        "#dialog Freispiegel_Dachablauf | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // 360 m² at 300 l/(s·ha) give 10.8 l/s; Nordal F 100 takes 4.5 l/s at the roof's 55 mm:
    // 2.4 + 0.9 → 3 drains.
    EXPECT_TRUE(result.hasLine("Auslegung1 (static) = Vorauslegung: Halle (360.0 m²)"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Auslegung2 (static) = Anzahl Abläufe: 3 Stck."));
    EXPECT_TRUE(result.hasLine("Auslegung4 (static) = Q(Belastung) = 10.8 l/s"));
    EXPECT_EQ(e2e::independentCheck(out), "");

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const auto placed = roofDrainsIn(*db);
    std::vector<RoofDrainPlaced> spread;
    std::vector<RoofDrainPlaced> inLine;
    for (const auto& p : placed)
        if (p.block.rfind("FRSP_DACHABLAUF_DEW_NORDAL", 0) == 0)
            spread.push_back(p);
        else if (p.block.rfind("FRSP_DACHABLAUF_DEW_OSTWERK", 0) == 0)
            inLine.push_back(p);
    // Three raised to four: 30 : 12 is more than 2 : 1, so one row along the long side.
    ASSERT_EQ(spread.size(), 4u) << result.transcript;
    for (std::size_t k = 0; k < spread.size(); ++k) {
        EXPECT_NEAR(spread[k].position.x, 3750 + 7500 * double(k), 1e-6) << k;
        EXPECT_NEAR(spread[k].position.y, 6000, 1e-6) << k;
        EXPECT_EQ(std::get<std::string>(spread[k].list.Items().at(1).value), "DACHABLAUF");
    }
    ASSERT_EQ(inLine.size(), 1u);
    EXPECT_NEAR(inLine[0].position.x, 15000, 1e-6);
    EXPECT_NEAR(inLine[0].position.y, 9000, 1e-6);

    // The pipe runs on to the drain's connection points from both sides, on its medium's layer.
    std::vector<std::pair<double, double>> pipe;
    std::string pipeLayer;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            pipe.emplace_back(std::min(line->start().x, line->end().x),
                              std::max(line->start().x, line->end().x));
            EXPECT_EQ(line->start().y, 9000);
            pipeLayer = line->layer();
        }
    std::sort(pipe.begin(), pipe.end());
    ASSERT_EQ(pipe.size(), 2u);
    EXPECT_NEAR(pipe[0].first, -2000, 1e-9);
    EXPECT_NEAR(pipe[0].second, 14775, 1e-9);
    EXPECT_NEAR(pipe[1].first, 15225, 1e-9);
    EXPECT_NEAR(pipe[1].second, 32000, 1e-9);
    EXPECT_NE(pipeLayer.find("RW"), std::string::npos) << pipeLayer;
}

TEST(RoofDrain, ANewUserDrawsARoofAndAGutterWithTheAssistantAndSizesTheirDrains)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "assistant.dxf";
    // The roof assistant from its desktop button: a hall roof of 30 m × 20 m with the runoff
    // coefficient 0.8 outlined point by point, then a box gutter 20 m long and 300 mm wide draining
    // 300 m². The pressure drains: Nordal's D 100 sized for the hall and spread over it, then the
    // gutter sized.
    const std::string script =
        "#desktop press bnDachAssistent\n"
        "#dialog DachAssist | Abflussbeiwert=0.8 | Bezeichnung=Halle | @describe=1 | Zeichnen <\n"
        "0,0\n30000,0\n30000,20000\n0,20000\nSchließen\n"
        "#dialog DachAssist | Tab=Kastenrinne | Bezeichnung=Rinne | Dachfläche=300 | b=300 | "
        "@describe=1 | Zeichnen <\n"
        "0,25000\n20000,25000\n"
        "#dialog DachAssist | Tab=Flachdach | @describe=1 | Beenden\n"
        "DACHABLAUF\n"
        "#dialog Dachablauf | Hersteller=Nordal | Tab=Dachablauf | "
        "Dachabläufe=Nordal D 100 Druckablauf DN 100 | Auslegung <\n"
        "15000,0\n"
        "#dialog Dachablauf | @describe=1 | Automatisch zeichnen\n"
        "#dialog Dachablauf | Tab=Rinnenablauf | Auslegung <\n"
        "10000,25000\n"
        "#dialog Dachablauf | @describe=1 | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The desktop button pasted the command, which opened the assistant.
    EXPECT_TRUE(result.hasLine("Command: DACHASSISTENT")) << result.transcript;
    EXPECT_FALSE(result.hasLine("nicht verfügbar"));
    // The assistant's pages as the user sees them, the measured roof shown after drawing.
    EXPECT_TRUE(result.hasLine("Abflussbeiwert (edit) = 0.8")) << result.transcript;
    EXPECT_TRUE(result.hasLine("b (edit) = 300"));
    EXPECT_TRUE(result.hasLine("Eingefügte Fläche (static) = Eingefügte Fläche: 600.0 m²"));
    // 600 m² at 300 l/(s·ha) and C 0.8 give 14.4 l/s; Nordal D 100 takes 12 l/s at 55 mm:
    // 1.2 + 0.9 → 2 at least, 14.4 / 12 / 0.8 + 0.9 → 2 advised.
    EXPECT_TRUE(result.hasLine("Auslegung1 (static) = Vorauslegung: Halle (600.0 m²)"));
    EXPECT_TRUE(
        result.hasLine("Auslegung2 (static) = Empfohlene Anzahl Abläufe: 2 Stck. (Min. 2 Stck.)"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Auslegung4 (static) = Q(Belastung) = 14.4 l/s"));
    // The gutter's 300 m² at C 0.8 give 7.2 l/s; its trough carries them.
    EXPECT_TRUE(result.hasLine("Auslegung1 (static) = Vorauslegung: Rinne (300.0 m²)"));
    EXPECT_TRUE(result.hasLine("Auslegung4 (static) = Q(Belastung) = 7.2 l/s"));
    EXPECT_TRUE(result.hasLine("Auslegung3 (static) = Rinnenleistung ausreichend!"));
    EXPECT_EQ(e2e::independentCheck(out), "");
    if (const char* keep = std::getenv("TVX_KEEP_DXF_DIR"))
        fs::copy_file(out, fs::path(keep) / "roof_assistant.dxf",
                      fs::copy_options::overwrite_existing);

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const auto placed = roofDrainsIn(*db);
    const RoofDrainPlaced* roof = nullptr;
    const RoofDrainPlaced* gutter = nullptr;
    std::vector<host::geom::Point3d> drains;
    for (const auto& p : placed) {
        if (p.block.rfind("Flachdach_", 0) == 0)
            roof = &p;
        else if (p.block.rfind("KASTENRINNE_", 0) == 0)
            gutter = &p;
        else if (p.block.rfind("DACHABLAUF_", 0) == 0)
            drains.push_back(p.position);
    }
    const auto real = [](const RESBUFCLASS& list, std::size_t k) {
        return std::get<double>(list.Items().at(k).value);
    };
    // The roof at its start point with its list: name, area, coefficient, overflow edge,
    // backwater height.
    ASSERT_NE(roof, nullptr) << result.transcript;
    EXPECT_EQ(roof->position, host::geom::Point3d(0, 0, 0));
    EXPECT_EQ(std::get<std::string>(roof->list.Items().at(1).value), "FLACHDACH");
    EXPECT_EQ(std::get<std::string>(roof->list.Items().at(2).value), "Halle");
    EXPECT_DOUBLE_EQ(real(roof->list, 3), 600.0);
    EXPECT_DOUBLE_EQ(real(roof->list, 4), 0.8);
    EXPECT_DOUBLE_EQ(real(roof->list, 5), 55.0);
    EXPECT_DOUBLE_EQ(real(roof->list, 7), 100.0);
    // The gutter at its start point: area, coefficient, head, length, b, h, a.
    ASSERT_NE(gutter, nullptr);
    EXPECT_EQ(gutter->position, host::geom::Point3d(0, 25000, 0));
    EXPECT_EQ(std::get<std::string>(gutter->list.Items().at(2).value), "Rinne");
    EXPECT_DOUBLE_EQ(real(gutter->list, 3), 300.0);
    EXPECT_DOUBLE_EQ(real(gutter->list, 4), 0.8);
    EXPECT_DOUBLE_EQ(real(gutter->list, 5), 55.0);
    EXPECT_DOUBLE_EQ(real(gutter->list, 7), 20000.0);
    EXPECT_DOUBLE_EQ(real(gutter->list, 8), 300.0);
    EXPECT_DOUBLE_EQ(real(gutter->list, 9), 200.0);
    EXPECT_DOUBLE_EQ(real(gutter->list, 10), 15.0);
    // Two drains in one row along the long side: at a quarter and three quarters of its 30 m,
    // half way across the 20 m.
    ASSERT_EQ(drains.size(), 2u) << result.transcript;
    std::sort(drains.begin(), drains.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    EXPECT_NEAR(drains[0].x, 7500, 1e-6);
    EXPECT_NEAR(drains[1].x, 22500, 1e-6);
    for (const auto& d : drains) {
        EXPECT_NEAR(d.y, 10000, 1e-6);
        EXPECT_NEAR(d.z, 0, 1e-6);
    }
}

// The lists are read by position, and their empty handle items stand in them: the flat roof's
// item 11 and the box gutter's item 16, the last of each. A roof and a gutter drawn with the
// assistant, the drawing saved and read back. (The drain record's item 6: DrainageGenerator.)
TEST(RoofDrain, TheRoofListsKeepTheirEmptyHandleItemsInPlace)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "listen.dxf";
    const std::string script =
        "#desktop press bnDachAssistent\n"
        "#dialog DachAssist | Abflussbeiwert=0.8 | Bezeichnung=Halle | Zeichnen <\n"
        "0,0\n30000,0\n30000,20000\n0,20000\nSchließen\n"
        "#dialog DachAssist | Tab=Kastenrinne | Bezeichnung=Rinne | Dachfläche=300 | b=300 | "
        "Zeichnen <\n"
        "0,25000\n20000,25000\n"
        "#dialog DachAssist | Tab=Flachdach | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(out), "");

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    const auto codes = [](const RESBUFCLASS& list) {
        std::vector<int> out;
        for (const auto& item : list.Items())
            out.push_back(item.code);
        return out;
    };
    const RoofDrainPlaced* roof = nullptr;
    const RoofDrainPlaced* gutter = nullptr;
    const auto placed = roofDrainsIn(*db);
    for (const auto& p : placed) {
        if (p.block.rfind("Flachdach_", 0) == 0)
            roof = &p;
        else if (p.block.rfind("KASTENRINNE_", 0) == 0)
            gutter = &p;
    }
    ASSERT_NE(roof, nullptr) << result.transcript;
    ASSERT_NE(gutter, nullptr) << result.transcript;
    EXPECT_EQ(codes(roof->list), (std::vector<int>{1001, 1000, 1000, 1040, 1040, 1040, 1040, 1040,
                                                   1040, 1071, 1071, 1005}));
    EXPECT_EQ(std::get<std::string>(roof->list.Items().at(11).value), "");
    EXPECT_EQ(std::get<int>(roof->list.Items().at(10).value), 0);
    EXPECT_EQ(codes(gutter->list),
              (std::vector<int>{1001, 1000, 1000, 1040, 1040, 1040, 1040, 1040, 1040, 1040, 1040,
                                1040, 1040, 1040, 1071, 1071, 1005}));
    EXPECT_EQ(std::get<std::string>(gutter->list.Items().at(16).value), "");
    EXPECT_DOUBLE_EQ(std::get<double>(gutter->list.Items().at(8).value), 300.0);
}

TEST(RoofDrain, ARainwaterPipesRightAngleTurnIsReshapedIntoTwoBendsAndBack)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path chamfered = folder / "chamfered.dxf";
    const fs::path back = folder / "back.dxf";
    // A rain-water pipe along x turning at (5000,0) up y; its corner enclosed and made two
    // 45 degree bends, saved; then enclosed again and made one 90 degree bend.
    const std::string first = "#desktop SelectMedien | Gewerk=Sanitär | Medium=Regenwasser\n"
                              "LEITUNG\n0,0\n5000,0\n0,5000\n\n"
                              "EDITUMLENKUNG\n4700,-300\n5300,300\n1\n";
    e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, first, {"-o", chamfered.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("  1: Bogen 45 Grad x 2")) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(chamfered), "");
    const auto linesOf = [](const fs::path& path) {
        std::vector<std::pair<host::geom::Point3d, host::geom::Point3d>> out;
        auto db = e2e::readDrawing(path);
        if (!db)
            return out;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (host::db::ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::Line> line(id); line)
                out.emplace_back(line->start(), line->end());
        return out;
    };
    // Whether a line lies on the segment from p to q, shortened or not by the bends' legs.
    const auto within = [](const auto& lines, const host::geom::Point3d& p,
                           const host::geom::Point3d& q) {
        const host::geom::LineSeg3d seg(p, q);
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
            return seg.distanceTo(l.first) < 1e-6 && seg.distanceTo(l.second) < 1e-6;
        });
    };
    using P = host::geom::Point3d;
    auto lines = linesOf(chamfered);
    // 100 mm from the corner on each leg, the chamfer between; nothing reaches the corner.
    EXPECT_TRUE(within(lines, P(4900, 0, 0), P(5000, 100, 0))) << result.transcript;
    EXPECT_TRUE(within(lines, P(0, 0, 0), P(4900, 0, 0)));
    EXPECT_TRUE(within(lines, P(5000, 100, 0), P(5000, 5000, 0)));
    for (const auto& l : lines)
        EXPECT_FALSE(l.first.isEqualTo(P(5000, 0, 0)) || l.second.isEqualTo(P(5000, 0, 0)));

    result = e2e::runCadhostFresh(folder, home, "EDITUMLENKUNG\n4700,-300\n5300,300\n0\n",
                                  {"-i", chamfered.string(), "-o", back.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(back), "");
    lines = linesOf(back);
    // The chamfer is gone; the legs run on towards the corner again.
    EXPECT_FALSE(within(lines, P(4900, 0, 0), P(5000, 100, 0))) << result.transcript;
    EXPECT_TRUE(within(lines, P(0, 0, 0), P(5000, 0, 0)));
    EXPECT_TRUE(within(lines, P(5000, 0, 0), P(5000, 5000, 0)));
}
