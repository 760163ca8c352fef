// Hydraulic circuits as a user places them in cadhost on a fresh machine: flow and return lines
// drawn with the heating media chosen, a mixing circuit with actuator and pump and a hydraulic
// separator with two pumps set onto them, the blocks aligned on the pipes, the pipes cut at the
// blocks and a tee where the third port's line meets the return; a run cancelled at its first
// pump leaves the drawing as it was.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::geom::Point3d;

struct Placed {
    std::string name, layer;
    Point3d at;
    double scale = 0;
    host::geom::Vector3d xAxis;
    std::map<std::string, Point3d> points;
};
struct Pipe {
    std::string layer;
    Point3d start, end;
};
struct Drawing {
    std::vector<Placed> blocks;
    std::vector<Pipe> lines;
    const Placed* block(const std::string& name, std::size_t nth = 0) const
    {
        for (const Placed& b : blocks)
            if (b.name == name && nth-- == 0)
                return &b;
        return nullptr;
    }
    bool hasLine(const std::string& layer, const Point3d& a, const Point3d& b) const
    {
        for (const Pipe& l : lines)
            if (l.layer == layer && ((l.start.distanceTo(a) < 0.5 && l.end.distanceTo(b) < 0.5) ||
                                     (l.start.distanceTo(b) < 0.5 && l.end.distanceTo(a) < 0.5)))
                return true;
        return false;
    }
};

Drawing read(const fs::path& path)
{
    Drawing d;
    auto db = e2e::readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return d;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            d.lines.push_back({line->layer(), line->start(), line->end()});
        } else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            Placed b;
            b.name = ref->blockName();
            b.layer = ref->layer();
            b.scale = std::fabs(ref->scaleFactors().sx);
            // The position in world coordinates: the reference's point is in its plane's.
            b.at = Point3d::kOrigin.transformedBy(ref->blockTransform());
            b.xAxis = host::geom::Vector3d::kXAxis.transformedBy(ref->blockTransform()).normal();
            for (host::db::ObjectId a : ref->attributeIds())
                if (host::db::ObjectPtr<host::db::Attribute> att(a); att)
                    b.points[att->tag()] = att->position();
            d.blocks.push_back(b);
        }
    }
    return d;
}

void expectNear(const Point3d& actual, const Point3d& expected, const char* what)
{
    EXPECT_LT(actual.distanceTo(expected), 0.5) << what << ": " << actual.x << "," << actual.y
                                                << " wanted " << expected.x << "," << expected.y;
}

const char* const kVL = "EG_1_H_GR_ZEICHNEN_VL";
const char* const kRL = "EG_1_H_GR_ZEICHNEN_RL";

} // namespace

TEST(Hydraulics, CircuitsAreSetOntoDrawnPipes)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path placed = folder / "placed.dxf";
    const fs::path out = folder / "out.dxf";
    // The symbols come at the size of the plan symbols: at 1:50 and the symbol factor 0.5 a
    // valve is 100 long, as built.
    const std::string script =
        "TvxMedien\nGewerk\nH\n"
        "TvxMedien\nMedium\nVL\nLEITUNG\n0,0\n30000,0\n\nLEITUNG\n0,-20000\n30000,-20000\n\n"
        "TvxMedien\nMedium\nRL\nLEITUNG\n0,-6000\n30000,-6000\n\nLEITUNG\n0,-26000\n"
        "30000,-26000\n\n"
        // A mixing circuit in the flow: the valve first set beside the pipes, the return point
        // first shown off the return line.
        "Hydraulics\n#dialog Hydraulik | Schaltung=Beimischschaltung | Stellmotor=1 | "
        "Ventil im Vorlauf=1 | OK\n"
        "5000,-3000\n5000,0\n5000,-3000\n5000,-6000\n12000,0\n"
        // A hydraulic separator with a pump after it and one before it.
        "Hydraulics\n#dialog Hydraulik | Schaltung=Hydraulische Weiche | OK\n"
        "22000,0\n22000,-6000\n27000,0\n17000,0\n"
        "#save " +
        placed.string() +
        "\n"
        // Cancelled at the first pump: the valve, actuator and third-port line go again.
        "Hydraulics\n#dialog Hydraulik | Schaltung=Beimischschaltung | OK\n"
        "5000,-20000\n5000,-26000\n#esc\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    for (const char* message :
         {"Dreiwege-Ventil muss in eine Vorlaufleitung eingesetzt werden.",
          "Wählen Sie bitte eine Rücklaufleitung.", "Ein Mischventil einfügen (Vorlaufleitung): ",
          "Eine Pumpe in die Vorlaufleitung in Fließrichtung nach dem "
          "Dreiwege-Ventil einfügen: ",
          "Optional: Eine Pumpe in die Vorlaufleitung in Fließrichtung vor "
          "der hydraulischen Weiche einfügen: "})
        EXPECT_TRUE(result.hasLine(message)) << message << result.transcript;

    const Drawing d = read(placed);
    // The mixing valve on the flow at (5000, 0), 100 long along the pipe, its third port 50
    // towards the return; P2 faces the pump.
    const Placed* valve = d.block("H_MIXERVALVE_Armatur");
    ASSERT_NE(valve, nullptr) << result.transcript;
    EXPECT_EQ(valve->layer, "EG_1_H_GR_SYMBOLE_VL");
    EXPECT_DOUBLE_EQ(valve->scale, 1.0);
    expectNear(valve->at, {5000, 0, 0}, "valve");
    expectNear(valve->points.at("P1"), {4950, 0, 0}, "valve P1");
    expectNear(valve->points.at("P2"), {5050, 0, 0}, "valve P2");
    expectNear(valve->points.at("P3"), {5000, -50, 0}, "valve P3");
    const Placed* motor = d.block("H_MIXER_Motor");
    ASSERT_NE(motor, nullptr);
    expectNear(motor->at, {5000, 0, 0}, "actuator");
    // The pump at (12000, 0) with P2 towards the valve, its arrow along the flow, away from the
    // valve it follows.
    const Placed* pump = d.block("H_PUMP2");
    ASSERT_NE(pump, nullptr);
    expectNear(pump->at, {12000, 0, 0}, "pump");
    expectNear(pump->points.at("P2"), {11950, 0, 0}, "pump P2");
    EXPECT_GT(pump->xAxis.x, 0.999) << pump->xAxis.x << "," << pump->xAxis.y;
    // The flow cut at the valve and the pump; the third port's line down to the return on the
    // return's layer, with a tee there.
    EXPECT_TRUE(d.hasLine(kVL, {0, 0, 0}, {4950, 0, 0}));
    EXPECT_TRUE(d.hasLine(kVL, {5050, 0, 0}, {11950, 0, 0}));
    EXPECT_FALSE(d.hasLine(kVL, {0, 0, 0}, {30000, 0, 0}));
    bool p3Line = false;
    for (const Pipe& l : d.lines)
        p3Line |= l.layer == kRL && l.start.distanceTo({5000, -50, 0}) < 0.5 &&
                  std::fabs(l.end.x - 5000) < 0.5 && l.end.y < -5999 && l.end.y > -6001;
    EXPECT_TRUE(p3Line);
    const Placed* tee = d.block("FIT_T");
    ASSERT_NE(tee, nullptr);
    expectNear(tee->at, {5000, -6000, 0}, "tee");

    // The separator on the flow at (22000, 0), stretched until P3 and P4 lie on the return:
    // scaled alike in both directions, 3000 wide for the 6000 between the pipes.
    const Placed* separator = d.block("H_HYD_WEICHE");
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->layer, "EG_1_H_GR_SYMBOLE_$OHNE$");
    expectNear(separator->points.at("P1"), {20500, 0, 0}, "separator P1");
    expectNear(separator->points.at("P3"), {20500, -6000, 0}, "separator P3");
    expectNear(separator->points.at("P4"), {23500, -6000, 0}, "separator P4");
    const Placed* after = d.block("H_PUMP2", 1);
    const Placed* before = d.block("H_PUMP2", 2);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(before, nullptr);
    expectNear(after->points.at("P2"), {26950, 0, 0}, "pump after P2");
    expectNear(before->points.at("P1"), {17050, 0, 0}, "pump before P1");
    // Both pumps deliver the way the flow runs through the separator: to the right.
    EXPECT_GT(after->xAxis.x, 0.999);
    EXPECT_GT(before->xAxis.x, 0.999);
    EXPECT_TRUE(d.hasLine(kVL, {17050, 0, 0}, {20500, 0, 0}));
    EXPECT_TRUE(d.hasLine(kVL, {23500, 0, 0}, {26950, 0, 0}));
    EXPECT_TRUE(d.hasLine(kRL, {23500, -6000, 0}, {30000, -6000, 0}));

    // The cancelled run left nothing behind.
    const Drawing end = read(out);
    EXPECT_EQ(end.blocks.size(), d.blocks.size());
    EXPECT_EQ(end.lines.size(), d.lines.size());
    EXPECT_TRUE(end.hasLine(kVL, {0, -20000, 0}, {30000, -20000, 0}));
    EXPECT_TRUE(end.hasLine(kRL, {0, -26000, 0}, {30000, -26000, 0}));

    for (const fs::path& drawing : {placed, out})
        e2e::checkDrawingAndPicture(drawing, "hydraulics_" + drawing.stem().string() + ".png");
}

TEST(Hydraulics, TheTwoWayValveTakesTheDrawingUnitAsEveryBlockDoes)
{
    // A drawing in metres: every symbol, the two-way valve too, at 0.001 × 25 of the plan
    // symbols' size.
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "metres.dxf";
    const std::string script =
        "TvxMedien\nGewerk\nH\n(tvxsetvar \"ZEICHNUNGSEINHEIT\" 0.001)\n"
        "TvxMedien\nMedium\nVL\nLEITUNG\n0,0\n30,0\n\n"
        "TvxMedien\nMedium\nRL\nLEITUNG\n0,-6\n30,-6\n\n"
        "Hydraulics\n#dialog Hydraulik | Schaltung=Drosselschaltung | Stellmotor=0 | OK\n"
        "5,0\n5,-6\n12,0\n0\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Ein Durchgangsventil einfügen (Vorlaufleitung): "));
    EXPECT_TRUE(result.hasLine("Eine Pumpe in die Vorlaufleitung einfügen: "));
    const Drawing d = read(out);
    const Placed* valve = d.block("H_CONTROLVALVE_Armatur");
    const Placed* pump = d.block("H_PUMP2");
    ASSERT_NE(valve, nullptr) << result.transcript;
    ASSERT_NE(pump, nullptr);
    EXPECT_NEAR(valve->scale, 0.001, 1e-12);
    EXPECT_NEAR(pump->scale, 0.001, 1e-12);
    // 50 mm either side of the valve along the pipe, which is cut there.
    EXPECT_LT(valve->points.at("P1").distanceTo({4.95, 0, 0}), 1e-6);
    EXPECT_LT(valve->points.at("P2").distanceTo({5.05, 0, 0}), 1e-6);
    bool cut = false;
    for (const Pipe& l : d.lines)
        cut |= l.layer == kVL && l.start.distanceTo({0, 0, 0}) < 1e-6 &&
               l.end.distanceTo({4.95, 0, 0}) < 1e-6;
    EXPECT_TRUE(cut);
    EXPECT_EQ(e2e::independentCheck(out), "");
}
