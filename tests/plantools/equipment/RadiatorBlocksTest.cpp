// Radiator block definitions: names, connection positions of the three views, the bodies and their
// fittings, and a drawing of all three views checked by an independent reader and rendered.
#include "RadiatorFixture.h"

#include "plantools/equipment/RadiatorBlocks.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Solid.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>

namespace fs = std::filesystem;
using Heizkoerper::tConnection;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

constexpr double kTol = 1e-9;

void expectPoint(const Point3d& p, double x, double y, double z = 0)
{
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
    EXPECT_NEAR(p.z, z, kTol);
}

// The entities of a definition by their kind, attribute definitions by tag.
struct LineData {
    Point3d start;
    Point3d end;
    int colour;
};

struct Content {
    std::vector<LineData> lines;
    std::map<std::string, host::db::AttributeDefinition> attributes;
    std::vector<std::string> kinds;
    std::vector<std::string> layers;
    std::vector<std::string> nested;
};

Content contentOf(const CString& name)
{
    Content c;
    ObjectPtr<host::db::BlockTableRecord> block(getBlockDefId(name));
    if (!block)
        return c;
    for (ObjectId id : block->entityIds()) {
        ObjectPtr<host::db::Entity> e(id);
        c.kinds.push_back(e->dxfName());
        c.layers.push_back(e->layer());
        if (const auto* line = dynamic_cast<const host::db::Line*>(e.get()))
            c.lines.push_back({line->start(), line->end(), line->colorIndex()});
        else if (const auto* def = dynamic_cast<const host::db::AttributeDefinition*>(e.get()))
            c.attributes.emplace(def->tag(), *def);
        else if (const auto* ref = dynamic_cast<const host::db::BlockReference*>(e.get()))
            c.nested.push_back(ref->blockName());
    }
    return c;
}

} // namespace

class RadiatorBlocksTest : public RadiatorDrawingTest {
protected:
    Heizkoerper::tDrawData record(int view, const char* code, int height = 600, int length = 1000,
                                  int depth = 100)
    {
        Heizkoerper::tDrawData r;
        r.view = view;
        r.data = sampleData();
        r.data.height = height;
        r.data.length = length;
        r.data.depth = depth;
        setRadiatorText(r.data.connectionCode, 5, code);
        r.flowColour = 1;
        r.returnColour = 5;
        return r;
    }
};

TEST_F(RadiatorBlocksTest, NamesCarryViewSizeCodesAndSwitches)
{
    EXPECT_EQ(record(0, "ABU").getBlockName(true, false), "O_HK_0600_1000_100_ABU");
    Heizkoerper::tDrawData wide = record(2, "", 600, 12345);
    EXPECT_EQ(wide.getBlockName(false, false), "HK_0600_12345_100");
    Heizkoerper::tDrawData same = record(1, "HGU", 900, 1800);
    same.equalSize = 1;
    EXPECT_EQ(same.getBlockName(true, false), "V_HK_0700_1000_100_HGU");
    same.view = 4;
    EXPECT_EQ(same.getBlockName(false, false), "V_HK_0700_1000_100");
    EXPECT_EQ(record(7, "AB").getBlockName(false, false), "_0600_1000_100");

    // A cooling code is named only when it differs from the connection code in its pair.
    Heizkoerper::tDrawData cooled = record(0, "ABU");
    setRadiatorText(cooled.cooling.connectionCode, 5, "ABO");
    EXPECT_EQ(cooled.getBlockName(true, true), "O_HK_0600_1000_100_ABU");
    setRadiatorText(cooled.cooling.connectionCode, 5, "HGU");
    EXPECT_EQ(cooled.getBlockName(true, true), "O_HK_0600_1000_100_ABU_HGU");

    // Fill and fittings: the suffix hashes the fitting drawings' names (mod 937).
    Heizkoerper::tDrawData switches = record(1, "HGU");
    switches.fill = 1;
    switches.fillColour = 3;
    switches.drawValve = 1;
    EXPECT_EQ(switches.getBlockName(true, false), "V_HK_0600_1000_100_HGU_F3_V687");
    switches.pump = 1;
    EXPECT_EQ(switches.getBlockName(true, false), "V_HK_0600_1000_100_HGU_F3_P673");
    store.make_set("HK_PUMP_BLOCK", "", 1);
    store.make_set("HK_PREVENTER_BLOCK", "", 1);
    store.make_set("HK_VALVE_BLOCK", "", 1);
    EXPECT_EQ(switches.getBlockName(false, false), "V_HK_0600_1000_100_F3_P0");
    switches.pump = 0;
    EXPECT_EQ(switches.getBlockName(false, false), "V_HK_0600_1000_100_F3_V0");
}

TEST_F(RadiatorBlocksTest, TopViewPlacesTheSixteenLettersAndDrawsSameSidePairsApart)
{
    // L 1000: x0 = -500, x1 = 500, c = 0; every point at y = D / 2.
    const std::map<char, double> x = {{'A', -610}, {'B', -540}, {'C', -460}, {'D', -390},
                                      {'E', 390},  {'F', 460},  {'G', 540},  {'H', 610},
                                      {'I', 460},  {'J', 390},  {'K', -390}, {'L', -460},
                                      {'M', -35},  {'N', 35},   {'O', 35},   {'P', -35}};
    for (const auto& [letter, expected] : x) {
        SCOPED_TRACE(letter);
        Heizkoerper::tDrawData r = record(0, "");
        tConnection flow, ret;
        ASSERT_TRUE(r.connectionGeometry(CString(std::string{letter, 'C'}), flow, ret));
        expectPoint(flow.outer, expected, 50);
    }
    struct Case {
        const char* code;
        double flowX, returnX;
    } cases[] = {
        {"AGU", -540, 540},                      // drawn at B and G
        {"AHU", -540, 540},  {"AGX", -610, 540}, // no arrangement: no exchange
        {"ABO", -540, -610}, {"ABU", -610, -540},
        {"HGO", 540, 610},   {"JKU", 390, -390}, // exchanged in 3D only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        tConnection flow, ret;
        ASSERT_TRUE(record(0, "").connectionGeometry(c.code, flow, ret));
        EXPECT_NEAR(flow.outer.x, c.flowX, kTol);
        EXPECT_NEAR(ret.outer.x, c.returnX, kTol);
    }
    // Turned kinds: a bottom connection to the front, a top one to the back, up to the first
    // side connection.
    Heizkoerper::tDrawData turned = record(0, "");
    turned.kind = 9;
    tConnection flow, ret;
    ASSERT_TRUE(turned.connectionGeometry("CIU", flow, ret));
    expectPoint(flow.outer, -460, 0);
    expectPoint(ret.outer, 460, 100);
    ASSERT_TRUE(turned.connectionGeometry("ACU", flow, ret));
    expectPoint(ret.outer, -460, 50); // after the side connection nothing turns
    EXPECT_FALSE(turned.connectionGeometry("AQ", flow, ret));
}

TEST_F(RadiatorBlocksTest, FrontViewRunsStubsFromTheLetterPositions)
{
    // H 600, L 1000: x0 = -500, x1 = 500.
    struct Case {
        const char* code;
        Point3d flowAt, flowEnd, returnAt, returnEnd;
    } cases[] = {
        {"HGU", {500, 560, 0}, {600, 560, 0}, {500, 40, 0}, {570, 40, 0}},
        {"HGO", {500, 560, 0}, {530, 560, 0}, {500, 40, 0}, {600, 40, 0}},
        {"ABU", {-500, 560, 0}, {-600, 560, 0}, {-500, 40, 0}, {-570, 40, 0}},
        {"BAU", {-500, 40, 0}, {-530, 40, 0}, {-500, 560, 0}, {-600, 560, 0}},
        {"AGU", {-500, 560, 0}, {-530, 560, 0}, {500, 40, 0}, {570, 40, 0}},
        {"CIU", {-460, 0, 0}, {-460, -30, 0}, {460, 600, 0}, {460, 630, 0}},
        {"MPU", {-35, 0, 0}, {-35, -30, 0}, {-35, 600, 0}, {-35, 630, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        tConnection flow, ret;
        ASSERT_TRUE(record(1, "").connectionGeometry(c.code, flow, ret));
        expectPoint(flow.attachment, c.flowAt.x, c.flowAt.y);
        expectPoint(flow.outer, c.flowEnd.x, c.flowEnd.y);
        expectPoint(ret.attachment, c.returnAt.x, c.returnAt.y);
        expectPoint(ret.outer, c.returnEnd.x, c.returnEnd.y);
    }
    // The fixed front size places the letters on a 1000 x 700 body.
    Heizkoerper::tDrawData same = record(1, "", 900, 1800);
    same.equalSize = 1;
    tConnection flow, ret;
    ASSERT_TRUE(same.connectionGeometry("AB", flow, ret));
    expectPoint(flow.attachment, -500, 660);
    expectPoint(ret.attachment, -500, 40);
    // Turned kinds move bottom and top connections half the record's height in.
    same.kind = 101;
    ASSERT_TRUE(same.connectionGeometry("CI", flow, ret));
    expectPoint(flow.attachment, -460, 450);
    expectPoint(flow.outer, -460, 420);
    expectPoint(ret.attachment, 460, 250);
    expectPoint(ret.outer, 460, 280);
}

TEST_F(RadiatorBlocksTest, ThreeDViewAttachesSideTopAndBottomConnections)
{
    tConnection flow, ret;
    ASSERT_TRUE(record(2, "").connectionGeometry("AGU", flow, ret));
    // Exchanged to B and G, but still attached as a top side connection at the body's end.
    expectPoint(flow.outer, -540, 50, 560);
    expectPoint(flow.attachment, -500, 50, 560);
    expectPoint(ret.outer, 540, 50, 40);
    expectPoint(ret.attachment, 500, 50, 40);
    ASSERT_TRUE(record(2, "").connectionGeometry("JKU", flow, ret));
    expectPoint(flow.attachment, 35, 50, 600); // at N
    expectPoint(flow.outer, 35, 50, 630);
    ASSERT_TRUE(record(2, "").connectionGeometry("CD", flow, ret));
    expectPoint(flow.attachment, -460, 50, 0);
    expectPoint(flow.outer, -460, 50, -30);
    Heizkoerper::tDrawData turned = record(2, "");
    turned.kind = 105;
    ASSERT_TRUE(turned.connectionGeometry("CI", flow, ret));
    expectPoint(flow.attachment, -460, 0, 300);
    expectPoint(flow.outer, -460, -30, 300);
    expectPoint(ret.attachment, 460, 100, 300);
    expectPoint(ret.outer, 460, 130, 300);
}

TEST_F(RadiatorBlocksTest, ThreeDBodyIsAClosedBoxMeshWithItsConnections)
{
    Heizkoerper::tDrawData r = record(2, "HGU", 600, 1000, 0);
    const CString before = r.getBlockName(true, false);
    EXPECT_EQ(before, "HK_0600_1000_000_HGU");
    ASSERT_EQ(r.buildBlockDefinition("HK_BOX", true, false), 1);
    // Depth 0 is built as 100, and the record keeps it for the name built afterwards.
    EXPECT_EQ(r.data.depth, 100);
    EXPECT_EQ(r.getBlockName(true, false), "HK_0600_1000_100_HGU");

    ObjectPtr<host::db::BlockTableRecord> block(getBlockDefId("HK_BOX"));
    ASSERT_TRUE(block);
    expectPoint(block->origin(), 0, 100, 0);
    EXPECT_EQ(block->insertUnits(), 0);
    block.close();
    const Content c = contentOf("HK_BOX");
    for (const std::string& layer : c.layers)
        EXPECT_EQ(layer, "0");
    ObjectPtr<host::db::BlockTableRecord> again(getBlockDefId("HK_BOX"));
    ObjectPtr<host::db::PolyFaceMesh> mesh(again->entityIds().front());
    ASSERT_TRUE(mesh);
    const std::vector<Point3d> v = mesh->vertexPositions();
    ASSERT_EQ(v.size(), 8u);
    expectPoint(v[0], -500, 0, 0);
    expectPoint(v[2], 500, 100, 0);
    expectPoint(v[4], -500, 0, 600);
    expectPoint(v[6], 500, 100, 600);
    const std::vector<std::array<std::int16_t, 4>> faces = mesh->faces();
    const std::vector<std::array<std::int16_t, 4>> expected = {
        {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}, {1, 2, 3, 4}, {5, 6, 7, 8}};
    EXPECT_EQ(faces, expected);
    EXPECT_EQ(mesh->colorIndex(), 0);
    mesh.close();
    again.close();

    // Flow "H" from (610, 50, 560) to the body end, return "G" from (540, 50, 40).
    ASSERT_EQ(c.lines.size(), 2u);
    expectPoint(c.lines[0].start, 540, 50, 40);
    expectPoint(c.lines[0].end, 500, 50, 40);
    EXPECT_EQ(c.lines[0].colour, 5);
    expectPoint(c.lines[1].start, 610, 50, 560);
    EXPECT_EQ(c.lines[1].colour, 1);
    ASSERT_EQ(c.attributes.count("VLA1.00K"), 1u);
    const host::db::AttributeDefinition& vl = c.attributes.at("VLA1.00K");
    expectPoint(vl.position(), 610, 50, 560);
    EXPECT_EQ(vl.flags(), 9);
    EXPECT_DOUBLE_EQ(vl.height(), 1.0);
    EXPECT_EQ(vl.textString(), "Vorlauf");
    EXPECT_EQ(c.attributes.at("RLA1.00K").textString(), "Ruecklauf");

    // With fill the box's floor is a solid in the fill colour, and the mesh takes that colour.
    store.make_set("HK_FUELLEN", 1, 1);
    store.make_set("HK_FILLCOLOR", 3, 1);
    ASSERT_EQ(record(2, "HGU").buildBlockDefinition("HK_FILLED", true, false), 1);
    const Content filled = contentOf("HK_FILLED");
    ASSERT_EQ(filled.kinds[1], "SOLID");
    ObjectPtr<host::db::BlockTableRecord> fb(getBlockDefId("HK_FILLED"));
    ObjectPtr<host::db::Entity> solid(fb->entityIds()[1]);
    EXPECT_EQ(solid->colorIndex(), 3);
    EXPECT_EQ(solid->layer(), "0");
    ObjectPtr<host::db::Entity> box(fb->entityIds()[0]);
    EXPECT_EQ(box->colorIndex(), 3);
}

TEST_F(RadiatorBlocksTest, AFailedMeshLeavesNoDefinitionAndIsReported)
{
    const std::size_t before = contentOf("*Model_Space").kinds.size();
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        failPolyfaceRecordForTesting(failing);
        Heizkoerper::tDrawData r = record(2, "HGU");
        EXPECT_EQ(r.buildBlockDefinition("HK_FAILED", true, false), 0);
        failPolyfaceRecordForTesting(0);
        EXPECT_TRUE(getBlockDefId("HK_FAILED").isNull());
        EXPECT_EQ(contentOf("*Model_Space").kinds.size(), before);
    }
    // Afterwards the same definition builds.
    EXPECT_EQ(record(2, "HGU").buildBlockDefinition("HK_FAILED", true, false), 1);
    EXPECT_FALSE(getBlockDefId("HK_FAILED").isNull());
}

TEST_F(RadiatorBlocksTest, BuildsOnceAndOnlyForValidCodes)
{
    // An existing definition is used whatever it holds.
    const ObjectId existing = BlockDefEinfuegen(new host::db::BlockTableRecord("O_HK_TAKEN"));
    ASSERT_FALSE(existing.isNull());
    EXPECT_EQ(record(0, "ABU").buildBlockDefinition("O_HK_TAKEN", true, false), 1);
    EXPECT_TRUE(contentOf("O_HK_TAKEN").kinds.empty());

    EXPECT_EQ(record(0, "AQU").buildBlockDefinition("O_HK_BAD", true, false), 0);
    EXPECT_EQ(record(0, "ABU").buildBlockDefinition("O_HK_NONE", false, false), 0);
    EXPECT_EQ(record(5, "ABU").buildBlockDefinition("X_HK", true, false), 0);
    EXPECT_TRUE(getBlockDefId("O_HK_BAD").isNull());
    EXPECT_TRUE(getBlockDefId("O_HK_NONE").isNull());

    // "AA" is drawn as "AB", the name as given.
    ASSERT_EQ(record(0, "AAU").buildBlockDefinition("O_HK_AA", true, false), 1);
    ASSERT_EQ(record(0, "ABU").buildBlockDefinition("O_HK_AB", true, false), 1);
    const Content aa = contentOf("O_HK_AA");
    const Content ab = contentOf("O_HK_AB");
    expectPoint(aa.attributes.at("VLA1.00K").position(), -610, 50);
    expectPoint(aa.attributes.at("RLA1.00K").position(), -540, 50);
    expectPoint(ab.attributes.at("VLA1.00K").position(), -610, 50);
    // The top body: outline by block on layer "0", base point (0, D, 0).
    ASSERT_EQ(ab.lines.size(), 4u);
    expectPoint(ab.lines[0].start, -500, 0);
    expectPoint(ab.lines[1].end, 500, 100);
    EXPECT_EQ(ab.lines[0].colour, 0);
    ObjectPtr<host::db::BlockTableRecord> top(getBlockDefId("O_HK_AB"));
    expectPoint(top->origin(), 0, 100, 0);
}

TEST_F(RadiatorBlocksTest, CoolingConnectionsAreMergedBesideTheHeatingOnes)
{
    Heizkoerper::tDrawData r = record(2, "ABU");
    setRadiatorText(r.cooling.connectionCode, 5, "HGU");
    ASSERT_EQ(r.buildBlockDefinition("HK_HEAT", true, false), 1);
    ASSERT_EQ(r.buildBlockDefinition("HK_COOL", false, true), 1);
    const host::geom::Vector3d offset(0, -50, 0);
    ASSERT_EQ(r.mergeCoolingConnections(getBlockDefId("HK_COOL"), getBlockDefId("HK_HEAT"), offset),
              1);
    const Content c = contentOf("HK_HEAT");
    // The cooling set's tags and prompts, moved by the offset; the heating set moved back.
    ASSERT_EQ(c.attributes.count("VKA1.00K"), 1u);
    ASSERT_EQ(c.attributes.count("RKA1.00K"), 1u);
    EXPECT_EQ(c.attributes.at("VKA1.00K").prompt(), "Kälte Vorlauf");
    EXPECT_EQ(c.attributes.at("RKA1.00K").textString(), "Kälte Rücklauf");
    expectPoint(c.attributes.at("VKA1.00K").position(), 610, 0, 560);
    expectPoint(c.attributes.at("VLA1.00K").position(), -610, 100, 560);
    // Flow lines become colour 5, return lines 4.
    ASSERT_EQ(c.lines.size(), 4u);
    EXPECT_EQ(c.lines[2].colour, 4);
    EXPECT_EQ(c.lines[3].colour, 5);
    expectPoint(c.lines[3].start, 610, 0, 560);
    EXPECT_EQ(r.mergeCoolingConnections(ObjectId(), getBlockDefId("HK_HEAT"), offset), 0);
}

class RadiatorFittingsTest : public RadiatorBlocksTest {
protected:
    RadiatorFittingsTest()
    {
        fs::create_directories(m_folder);
        // Two fittings of known length: 80 and 40 along X from x = 0.
        writeFitting("Ventil80", 80);
        writeFitting("Ventil40", 40);
        writeFitting("Pumpe50", 50);
        writeFitting("Rfv30", 30);
    }
    ~RadiatorFittingsTest() override { fs::remove_all(m_folder); }

    void writeFitting(const char* name, double length)
    {
        host::db::Database file;
        {
            ObjectPtr<host::db::BlockTableRecord> space(file.modelSpaceId(),
                                                        host::db::OpenMode::ForWrite);
            ASSERT_TRUE(space->appendEntity(
                std::make_unique<host::db::Line>(Point3d(0, -5, 0), Point3d(length, 5, 0))));
        }
        ASSERT_TRUE(host::dxf::writeDxfFile(file, m_folder / (std::string(name) + ".dxf")).ok());
    }
    CString fitting(const char* name) const { return CString((m_folder / name).string()); }

    fs::path m_folder =
        fs::temp_directory_path() / ("tvx-radiator-fittings-" + std::to_string(::getpid()));
};

TEST_F(RadiatorFittingsTest, AValveTakesOverItsConnectionLine)
{
    store.make_set("HK_VALVE_BLOCK", fitting("Ventil80"), 1);
    Heizkoerper::tDrawData bottomTop = record(1, "CIU");
    bottomTop.drawValve = 1;
    ASSERT_EQ(bottomTop.buildBlockDefinition("V_HK_VALVE80", true, false), 1);
    Content c = contentOf("V_HK_VALVE80");
    // The flow ends 80 below the body at the valve's end; no further flow line.
    expectPoint(c.attributes.at("VL_____K").position(), -460, -80);
    ASSERT_EQ(c.nested.size(), 1u);
    ASSERT_EQ(c.lines.size(), 1u); // the return only
    expectPoint(c.lines[0].start, 460, 600);
    expectPoint(c.lines[0].end, 460, 630);
    expectPoint(c.attributes.at("RL_____K").position(), 460, 630);

    // Two side connections to the right, 100 and 70, with a valve of 40 on the flow: the flow
    // line continues from the valve's end to 100.
    store.make_set("HK_VALVE_BLOCK", fitting("Ventil40"), 1);
    Heizkoerper::tDrawData side = record(1, "HGU");
    side.drawValve = 1;
    ASSERT_EQ(side.buildBlockDefinition("V_HK_VALVE40", true, false), 1);
    c = contentOf("V_HK_VALVE40");
    ASSERT_EQ(c.lines.size(), 2u);
    expectPoint(c.lines[0].start, 540, 560);
    expectPoint(c.lines[0].end, 600, 560);
    EXPECT_EQ(c.lines[0].colour, 1);
    expectPoint(c.attributes.at("VL_____K").position(), 600, 560);
    expectPoint(c.lines[1].start, 500, 40);
    expectPoint(c.lines[1].end, 570, 40);
    // The front body's base point is the bottom middle; the outline is a closed polyline.
    ObjectPtr<host::db::BlockTableRecord> block(getBlockDefId("V_HK_VALVE40"));
    expectPoint(block->origin(), 0, 0, 0);
    EXPECT_EQ(c.kinds[0], "LWPOLYLINE");
    for (const std::string& layer : c.layers)
        EXPECT_EQ(layer, "0");
}

TEST_F(RadiatorFittingsTest, WithPumpThePumpSitsOnTheReturnAndThePreventerOnTheFlow)
{
    store.make_set("HK_PUMP_BLOCK", fitting("Pumpe50"), 1);
    store.make_set("HK_PREVENTER_BLOCK", fitting("Rfv30"), 1);
    Heizkoerper::tDrawData r = record(1, "CIU");
    r.drawValve = 1;
    r.pump = 1;
    ASSERT_EQ(r.buildBlockDefinition("V_HK_PUMP", true, false), 1);
    const Content c = contentOf("V_HK_PUMP");
    ASSERT_EQ(c.nested.size(), 2u);
    EXPECT_EQ(c.nested[0], "Rfv30");
    EXPECT_EQ(c.nested[1], "Pumpe50");
    expectPoint(c.attributes.at("VL_____K").position(), -460, -30);
    expectPoint(c.attributes.at("RL_____K").position(), 460, 650);
    // A fitting that cannot be found leaves its line whole.
    store.make_set("HK_PREVENTER_BLOCK", fitting("Fehlt"), 1);
    Heizkoerper::tDrawData missing = record(1, "CIU");
    missing.drawValve = 1;
    missing.pump = 1;
    ASSERT_EQ(missing.buildBlockDefinition("V_HK_NO_RFV", true, false), 1);
    const Content m = contentOf("V_HK_NO_RFV");
    ASSERT_EQ(m.lines.size(), 1u);
    expectPoint(m.lines[0].start, -460, 0);
    expectPoint(m.lines[0].end, -460, -30);
}

// The radiator blocks of a drawing: the three views of a radiator with its connections, the front
// views with the shipped valve and with pump and preventer, inserted side by side.
TEST_F(RadiatorBlocksTest, ThreeViewsWithFittingsDrawnSavedCheckedAndReopened)
{
    const fs::path shipped = fs::path(TVX_SOURCE_DIR) / "data" / "Data";
    store.make_set("HK_VALVE_BLOCK", CString((shipped / "HkVentil").string()), 1);
    store.make_set("HK_PUMP_BLOCK", CString((shipped / "HkPump").string()), 1);
    store.make_set("HK_PREVENTER_BLOCK", CString((shipped / "HkRfv").string()), 1);

    struct Placed {
        int view;
        const char* code;
        int drawValve;
        int pump;
        Point3d at;
    } placed[] = {
        {0, "HGU", 0, 0, {0, 0, 0}},       {2, "HGU", 0, 0, {2000, 0, 0}},
        {1, "HGU", 1, 0, {4000, 0, 0}},    {0, "AGU", 0, 0, {0, 2000, 0}},
        {2, "AGU", 0, 0, {2000, 2000, 0}}, {1, "AGU", 1, 1, {4000, 2000, 0}},
    };
    std::vector<CString> names;
    for (const Placed& p : placed) {
        Heizkoerper::tDrawData r = record(p.view, p.code);
        r.drawValve = p.drawValve;
        r.pump = p.pump;
        const CString name = r.getBlockName(true, false);
        ASSERT_EQ(r.buildBlockDefinition(name, true, false), 1) << name.str();
        insertBlock(name.GetString(), p.at);
        names.push_back(name);
    }
    EXPECT_EQ(names[2].Left(24), "V_HK_0600_1000_100_HGU_V");
    EXPECT_EQ(names[5].Left(24), "V_HK_0600_1000_100_AGU_P");

    // Hand-computed: the front valve on the HGU flow starts at the body's right end (500, 560),
    // the shipped valve is 40 long, so the flow line runs from (540, 560) to the stub end
    // (600, 560); the pump (40 long) sits on the AGU return from (500, 40) to (540, 40), within
    // its 70 stub: the return ends at the pump.
    const Content valve = contentOf(names[2]);
    ASSERT_EQ(valve.nested, std::vector<std::string>{"HkVentil"});
    expectPoint(valve.attributes.at("VL_____K").position(), 600, 560);
    const Content pump = contentOf(names[5]);
    ASSERT_EQ(pump.nested, (std::vector<std::string>{"HkRfv", "HkPump"}));
    expectPoint(pump.attributes.at("RL_____K").position(), 540, 40);
    expectPoint(pump.attributes.at("VL_____K").position(), -530, 560); // preventer 30 on 30

    const fs::path folder =
        fs::temp_directory_path() / ("tvx-radiators-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path dxf = folder / "radiators.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(database, dxf).ok());
    {
        const fs::path png = folder / "radiators.png";
        const tvxtest::PythonRun check = tvxtest::checkDxf({dxf.string(), png.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;
        EXPECT_NE(check.output.find("problems=0"), std::string::npos) << check.output;
        EXPECT_TRUE(fs::exists(png));
        if (const char* keep = std::getenv("TVX_KEEP_PNG"))
            fs::copy_file(png, fs::path(keep), fs::copy_options::overwrite_existing);
    }

    // Reopened, every definition is found by name and used as it is.
    auto reopened = host::dxf::readDxfFile(dxf);
    ASSERT_TRUE(reopened);
    host::db::setWorkingDatabase(reopened->get());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].str());
        const ObjectId id = getBlockDefId(names[i]);
        ASSERT_FALSE(id.isNull());
        const std::size_t count = contentOf(names[i]).kinds.size();
        Heizkoerper::tDrawData r = record(placed[i].view, placed[i].code);
        EXPECT_EQ(r.buildBlockDefinition(names[i], true, false), 1);
        EXPECT_EQ(getBlockDefId(names[i]), id);
        EXPECT_EQ(contentOf(names[i]).kinds.size(), count);
    }
    host::db::setWorkingDatabase(&database);
    fs::remove_all(folder);
}

// In an isometric drawing the front definition is turned for the side it is drawn on: by 45
// degrees on the rotated side of a 45-degree view, by -30 degrees on the left side of a 30-degree
// view. Lines turn about the base point's X at their own height, the outline with the view.
TEST_F(RadiatorBlocksTest, FrontDefinitionsTurnForTheIsometricSide)
{
    const double r = std::sqrt(0.5);
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    struct Case {
        int type;
        const char* sysVar;
        int sysVarType;
        double value;
        Point3d flowStart, flowEnd, outlineCorner;
    } cases[] = {
        // HGU, H 600, L 1000: the flow stub runs from (500, 560) to (600, 560).
        {4,
         "SNAPANG",
         5001,
         0.5,
         {500 * r, 560 + 500 * r, 0},
         {600 * r, 560 + 600 * r, 0},
         {500 * r, 500 * r, 0}},
        {3,
         "SNAPISOPAIR",
         5003,
         0,
         {500 * c30, 560 - 500 * s30, 0},
         {600 * c30, 560 - 600 * s30, 0},
         {500 * c30, -500 * s30, 0}},
        // The unrotated side of a 45-degree view draws the front as it is.
        {4, "SNAPANG", 5001, 0.0, {500, 560, 0}, {600, 560, 0}, {500, 0, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        store.make_set("FR3D_ZEICHNUNGSTYP", c.type, 2);
        {
            GETSETVAR var(c.sysVar, c.sysVarType, 1, 0);
            if (c.sysVarType == 5001)
                var.set(c.value);
            else
                var.set(static_cast<int>(c.value));
        }
        const CString name = ("HK_ISO_FRONT_" + std::to_string(n++)).c_str();
        ASSERT_EQ(record(1, "HGU").buildBlockDefinition(name, true, false), 1);
        const Content content = contentOf(name);
        const auto flow = std::find_if(content.lines.begin(), content.lines.end(),
                                       [](const LineData& l) { return l.colour == 1; });
        ASSERT_NE(flow, content.lines.end());
        expectPoint(flow->start, c.flowStart.x, c.flowStart.y);
        expectPoint(flow->end, c.flowEnd.x, c.flowEnd.y);
        ObjectPtr<host::db::BlockTableRecord> block(getBlockDefId(name));
        bool outlineSeen = false;
        for (ObjectId id : block->entityIds())
            if (ObjectPtr<host::db::LwPolyline> outline(id); outline && outline->numVerts() == 4) {
                outlineSeen = true;
                expectPoint(outline->getPoint3dAt(1), c.outlineCorner.x, c.outlineCorner.y);
            }
        EXPECT_TRUE(outlineSeen);
    }
}
