// A heating project drawn as a scheme by another module through the named service
// "QXDrawScheme", on a fresh machine: the answer names the radiators' entities of the saved
// drawing, and the radiators, the boiler and the strand labels stand where the scheme's layout
// puts them.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;
using host::db::ObjectPtr;
using host::geom::Point3d;
namespace fs = std::filesystem;

namespace {

struct Radiator {
    std::string block;
    Point3d at;
};

// The block references of model space by handle.
std::map<std::string, Radiator> references(host::db::Database& db)
{
    std::map<std::string, Radiator> out;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            out[id.handle().toString()] = {block ? block->name() : "", ref->position()};
        }
    return out;
}

// Whether a vertical line on a layer holding the text runs through (x, y).
bool verticalLineAt(host::db::Database& db, double x, double y, const char* layer)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Line> line(id); line) {
            const Point3d a = line->start(), b = line->end();
            if (line->layer().find(layer) != std::string::npos && std::abs(a.x - x) < 1e-6 &&
                std::abs(b.x - x) < 1e-6 && std::min(a.y, b.y) <= y && std::max(a.y, b.y) >= y)
                return true;
        }
    return false;
}

// Whether a line on a layer holding the text has an end at x.
bool lineEndsAtX(host::db::Database& db, double x, const char* layer)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Line> line(id); line)
            if (line->layer().find(layer) != std::string::npos &&
                (std::abs(line->start().x - x) < 1e-6 || std::abs(line->end().x - x) < 1e-6))
                return true;
    return false;
}

// Whether a line on a layer holding the text ends at p.
bool lineEndsAt(host::db::Database& db, const Point3d& p, const char* layer)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Line> line(id); line)
            if (line->layer().find(layer) != std::string::npos &&
                (line->start().isEqualTo(p) || line->end().isEqualTo(p)))
                return true;
    return false;
}

// The "EH2D pin handle" lines of the transcript.
std::vector<std::pair<std::string, std::string>> answer(const std::string& transcript)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag, pin, handle;
        if (words >> tag >> pin >> handle && tag == "EH2D")
            out.emplace_back(pin, handle);
    }
    return out;
}

} // namespace

TEST(SchemeService, AHeatingProjectIsDrawnThroughTheServiceAndSaved)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "scheme.dxf";
    const fs::path project =
        fs::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro";
    // Drawn, then printed as a planner hands it on.
    const fs::path pdf = folder / "scheme.pdf";
    const CadhostResult result = runCadhostFresh(
        folder, home,
        "PROJEKTSCHEMA\n" + project.string() + "\n0,0\n#file " + pdf.string() + "\nPLOT\n",
        {"--module", TVX_SCHEME_EXAMPLE, "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    const std::map<std::string, Radiator> refs = references(*db);

    // The radiator labels are squeezed across to their radiators' room (x scale below their y
    // scale); their texts are stretched with them: each attribute's height is its definition's
    // scaled by the reference's y, its width factor by x over y, so that it fills its box as the
    // label block draws it.
    int radiatorLabels = 0;
    ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
    for (host::db::ObjectId id : model->entityIds()) {
        ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref || ref->blockName() != "Heizung_Heizkoerper3")
            continue;
        ++radiatorLabels;
        const host::geom::Scale3d scale = ref->scaleFactors();
        EXPECT_LT(scale.sx, scale.sy) << "squeezed across";
        std::map<std::string, std::pair<double, double>> defined;
        ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        for (host::db::ObjectId part : block->entityIds())
            if (ObjectPtr<host::db::AttributeDefinition> def(part); def)
                defined[def->tag()] = {def->height(), def->widthFactor()};
        ASSERT_FALSE(ref->attributeIds().empty());
        for (host::db::ObjectId a : ref->attributeIds()) {
            ObjectPtr<host::db::Attribute> attribute(a);
            ASSERT_TRUE(attribute);
            ASSERT_EQ(defined.count(attribute->tag()), 1u) << attribute->tag();
            const auto [height, width] = defined[attribute->tag()];
            EXPECT_NEAR(attribute->height(), height * scale.sy, 1e-6) << attribute->tag();
            EXPECT_NEAR(attribute->widthFactor(), width * scale.sx / scale.sy, 1e-9)
                << attribute->tag();
        }
    }
    EXPECT_EQ(radiatorLabels, 5) << "a label for each radiator";
    model.close();
    // The print holds the labels' texts, at 1:50 as readable as the strand labels.
    EXPECT_FALSE(result.hasLine("not printed")) << result.transcript;
    const PrintedPdf printed = readPrintedPdf(pdf, "heating-scheme.png");
    EXPECT_EQ(printed.pages, 1);
    EXPECT_NE(printed.text.find("600"), std::string::npos) << printed.text;
    std::string dump;
    for (const auto& [handle, r] : refs)
        dump += handle + " " + r.block + " " + std::to_string(r.at.x) + "," +
                std::to_string(r.at.y) + "\n";

    // Storey, strand, side and slot order (see the project file).
    const auto map = answer(result.transcript);
    ASSERT_EQ(map.size(), 5u) << result.transcript;
    const char* pins[] = {"1001", "1003", "1002", "1004", "1004"};
    // The radiator tools' front views: height, length and depth of the project's data, and its
    // connection code "CF", to which the project reader adds the bottom side "U".
    const char* names[] = {"V_HK_0600_1000_100_CFU", "V_HK_0900_0600_100_CFU",
                           "V_HK_0600_1200_100_CFU", "V_HK_0500_0800_100_CFU",
                           "V_HK_0500_0800_100_CFU"};
    const double lengths[] = {1000, 600, 1200, 800, 800};
    std::vector<Point3d> at;
    for (std::size_t k = 0; k < map.size(); ++k) {
        SCOPED_TRACE(map[k].first + " " + map[k].second);
        EXPECT_EQ(map[k].first, pins[k]);
        const auto found = refs.find(map[k].second);
        ASSERT_NE(found, refs.end()) << "the handle names an entity of the saved drawing\n" << dump;
        EXPECT_EQ(found->second.block, names[k]);
        at.push_back(found->second.at);
    }
    EXPECT_NE(map[3].second, map[4].second);

    // Hand-computed. The scheme's corner is at 0,0: the ground floor (2.8 m) from y 0, the first
    // floor from 2800; radiators stand 100 (HK_BODENABSTAND) above the floor.
    for (std::size_t k : {0u, 1u, 2u})
        EXPECT_DOUBLE_EQ(at[k].y, 100);
    for (std::size_t k : {3u, 4u})
        EXPECT_DOUBLE_EQ(at[k].y, 2900);
    // Code "CF": the flow stub 40 in from the body's left end, the return 40 in from its right
    // end, both reaching 30 below the body; the scheme's branches end there.
    for (std::size_t k = 0; k < at.size(); ++k) {
        SCOPED_TRACE(pins[k]);
        const double half = lengths[k] / 2;
        EXPECT_TRUE(lineEndsAt(*db, {at[k].x - half + 40, at[k].y - 30, 0}, "_VL")) << dump;
        EXPECT_TRUE(lineEndsAt(*db, {at[k].x + half - 40, at[k].y - 30, 0}, "_RL")) << dump;
    }
    // On the left of strand 1 the radiators are centred 200 + 300 (the symbol distance) + half
    // their length left of the flow riser, the next slot 300 further: 1001 (1000 long) 1000 left
    // of the riser, 1004 (800 long) 900 and 900 + 400 + 300 + 400 = 2000 left of it.
    const double flow = at[0].x + 1000;
    EXPECT_DOUBLE_EQ(at[3].x, flow - 900);
    EXPECT_DOUBLE_EQ(at[4].x, flow - 2000);
    EXPECT_TRUE(verticalLineAt(*db, flow, 1400, "_VL")) << "the flow riser between the storeys";
    EXPECT_TRUE(verticalLineAt(*db, flow + 100, 1400, "_RL")) << "the return riser, 100 right";
    // The right side and strand 2 lie right of the risers.
    EXPECT_GT(at[1].x, flow + 100);
    EXPECT_GT(at[2].x, at[1].x);

    // The import put the boiler after 1001 on the left of strand 1 in the ground floor: the next
    // slot, 300 beyond the radiator's 1000, centred half its 400 further left, on the floor:
    // x = flow - (200 + 300 + 1000 + 300 + 200) = flow - 2000.
    std::map<std::string, int> count;
    Point3d boiler;
    std::vector<Point3d> labels;
    for (const auto& [handle, r] : refs) {
        ++count[r.block];
        if (r.block == "X_KESSELKomponente_V")
            boiler = r.at;
        else if (r.block == "Heizung_Strang")
            labels.push_back(r.at);
    }
    ASSERT_EQ(count["X_KESSELKomponente_V"], 1) << dump;
    EXPECT_TRUE(boiler.isEqualTo({flow - 2000, 0, 0})) << dump;
    // Its flow leaves the top 100 right of its middle, its return enters 100 left of it.
    EXPECT_TRUE(lineEndsAt(*db, {boiler.x + 100, 600, 0}, "_VL")) << "flow feed\n" << dump;
    EXPECT_TRUE(lineEndsAt(*db, {boiler.x - 100, 600, 0}, "_RL")) << "return feed\n" << dump;

    // The shipped strand label (40 x 11 at 1:50: 2000 wide) stands 100 above the scheme's top
    // (2800 + 3000 = 5800), centred between each strand's flow and return risers (100 apart).
    ASSERT_EQ(labels.size(), 2u) << dump;
    std::sort(labels.begin(), labels.end(),
              [](const Point3d& a, const Point3d& b) { return a.x < b.x; });
    EXPECT_TRUE(labels[0].isEqualTo({flow + 50 - 1000, 5900, 0})) << dump;
    // Strand 2's flow riser stands 200 + 300 + 600 right of 1002 (1200 long) on its left.
    const double flow2 = at[2].x + 1100;
    EXPECT_TRUE(verticalLineAt(*db, flow2, 1400, "_VL"));
    EXPECT_TRUE(labels[1].isEqualTo({flow2 + 50 - 1000, 5900, 0})) << dump;

    // The fittings pass joined the pipes with fittings whose legs carry connection points, and
    // the boiler's points take the feeds of flow and return, so the open-end check marks none.
    EXPECT_GT(count["FIT_T"] + count["FIT_R90"], 0) << dump;
    EXPECT_EQ(count["Error"], 0) << dump;

    // Each riser meets the boiler's main only through its strand valve, which stands 125 right
    // of the riser in the loop the main makes 250 out, or, where the main ends at the last
    // strand, in the riser itself; no jog 70 beside the riser joins main and riser around it.
    for (const double riser : {flow, flow + 100, flow2, flow2 + 100}) {
        SCOPED_TRACE(riser);
        const char* layer = riser == flow || riser == flow2 ? "_VL" : "_RL";
        EXPECT_FALSE(lineEndsAtX(*db, riser + 70, layer)) << dump;
        EXPECT_EQ(std::count_if(refs.begin(), refs.end(),
                                [&](const auto& r) {
                                    return r.second.block == "H_701" &&
                                           (std::abs(r.second.at.x - (riser + 125)) < 1e-6 ||
                                            std::abs(r.second.at.x - riser) < 1e-6);
                                }),
                  1)
            << dump;
    }
    EXPECT_EQ(independentCheck(out), "");
}

// A drinking-water scheme saved as a file, drawn through the same service on a fresh machine:
// a basement with the house connection and the water heater, three storeys with a washbasin, a
// WC and a shower each, on two strands with cold water, warm water and circulation.
TEST(SchemeService, ADrinkingWaterSchemeFileIsDrawnWithItsCirculation)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "sanitary.dxf";
    const fs::path scheme = fs::path(TVX_SOURCE_DIR) / "examples/drinking-water-house.scheme";
    const CadhostResult result =
        runCadhostFresh(folder, home, "SCHEMADATEI\n" + scheme.string() + "\n0,0\n",
                        {"--module", TVX_SCHEME_EXAMPLE, "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(result.transcript.find("Block nicht gefunden"), std::string::npos)
        << result.transcript;
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    // Hand-computed, the scheme's corner at 0,0: storeys 3000 high from y 0, floors at 100 +
    // 3000 i. The heater's circulation inlet (100 left of its middle, 800 up) rises to the
    // basement main at 2400, 50 under the warm main, which reaches both strands' circulation
    // risers, 120 right of their warm risers (3396.5 and 6096.5). The warm risers end at the
    // top storey's warm branch (9100 - 25); 150 below, a line joins each warm riser to its
    // circulation riser, which rises from the main to there.
    EXPECT_TRUE(verticalLineAt(*db, 1012.5, 1500, "TWZ"));
    for (const double riser : {3516.5, 6216.5}) {
        SCOPED_TRACE(riser);
        EXPECT_TRUE(verticalLineAt(*db, riser, 3000, "TWZ"));
        EXPECT_TRUE(verticalLineAt(*db, riser, 8800, "TWZ"));
        EXPECT_TRUE(verticalLineAt(*db, riser - 120, 9000, "TWW"));
        EXPECT_TRUE(lineEndsAt(*db, {riser - 20, 8925, 0}, "TWZ")) << "the loop at the top";
    }
    // The heater's cold, warm and circulation lines end on its body's points, every other pipe
    // on a fitting or another pipe: the open-end check marks none.
    std::string errors;
    for (const auto& [handle, r] : references(*db))
        if (r.block == "Error")
            errors += std::to_string(r.at.x) + "," + std::to_string(r.at.y) + "\n";
    EXPECT_EQ(errors, "");
    EXPECT_EQ(independentCheck(out), "");
}
