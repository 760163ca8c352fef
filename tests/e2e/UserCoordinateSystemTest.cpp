// What a planner types or picks while working in a coordinate system of their own (an annex turned
// in the drawing and worked with AlignUcs, or an origin only moved): pipes, symbols, blocks, roof
// drains, sprinkler heads and a flat station land where the user means them, turned with the
// system; the same scripts in world coordinates draw as they always did. Each row is a run of its
// own from a fresh user folder. The values are worked out by hand: under "AlignUcs X,Y A" the
// user's point x,y lies at X + x cos A - y sin A, Y + x sin A + y cos A, and a block placed with
// rotation r stands turned by A + r.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

constexpr double kDegree = std::numbers::pi / 180.0;

struct UcsLine {
    std::string layer;
    Point3d start, end;
};

struct UcsBlock {
    std::string name, layer;
    Point3d at;
    double rotation = 0;
    host::geom::Vector3d normal;
    host::db::ResultBuffer sprinklerData;
    std::vector<Point3d> outline; // a contour block's corners in the drawing
};

struct UcsDrawing {
    std::vector<UcsLine> lines;
    std::vector<UcsBlock> blocks;
    std::vector<Point3d> circles;

    std::vector<const UcsBlock*> named(const std::string& name) const
    {
        std::vector<const UcsBlock*> found;
        for (const UcsBlock& b : blocks)
            if (b.name == name)
                found.push_back(&b);
        return found;
    }
    const UcsLine* line(const Point3d& a, const Point3d& b) const
    {
        for (const UcsLine& l : lines)
            if (l.start.distanceTo(a) < 1e-6 && l.end.distanceTo(b) < 1e-6)
                return &l;
        return nullptr;
    }
};

UcsDrawing ucsDrawing(const fs::path& path)
{
    UcsDrawing d;
    auto db = e2e::readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return d;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        if (ObjectPtr<host::db::Line> line(id); line) {
            d.lines.push_back({line->layer(), line->start(), line->end()});
        } else if (ObjectPtr<host::db::Circle> circle(id); circle) {
            d.circles.push_back(circle->center());
        } else if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            UcsBlock b{ref->blockName(),
                       ref->layer(),
                       ref->position(),
                       ref->rotation(),
                       ref->normal(),
                       ref->xData("TARVEX_SPR"),
                       {}};
            ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            for (ObjectId part : block->entityIds())
                if (ObjectPtr<host::db::LwPolyline> outline(part); outline)
                    for (unsigned i = 0; i < outline->numVerts(); ++i)
                        b.outline.push_back(
                            outline->getPoint3dAt(i).transformedBy(ref->blockTransform()));
            d.blocks.push_back(std::move(b));
        }
    }
    return d;
}

std::string where(const Point3d& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

void expectAt(const Point3d& drawn, const Point3d& expected)
{
    EXPECT_LT(drawn.distanceTo(expected), 1e-6)
        << where(drawn) << " instead of " << where(expected);
}

// Upright and turned by the angle, whole turns apart from it counting as the same.
void expectTurned(const UcsBlock& block, double degrees)
{
    EXPECT_NEAR(std::remainder(block.rotation - degrees * kDegree, 2 * std::numbers::pi), 0.0, 1e-9)
        << block.name << " turned " << block.rotation / kDegree;
    EXPECT_TRUE(block.normal.isEqualTo(host::geom::Vector3d::kZAxis)) << block.name;
}

// Runs the script as a new user, checks the drawing it saves with the independent reader and
// returns what it holds.
UcsDrawing runAsNewUser(const std::string& name, const std::string& script)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / (name + ".dxf");
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    e2e::checkDrawingAndPicture(out, "ucs_" + name + ".png");
    return ucsDrawing(out);
}

const std::string kHeatingFlow = "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n";

// ---------------------------------------------------------------------------------------------
// LEITUNG and 3DLINIE from 0,0 to 1000,0, with the host's LINE beside them.

struct LineRow {
    const char* name;
    std::string script;
    std::string layer;
    Point3d from, to;
};

void PrintTo(const LineRow& row, std::ostream* os)
{
    *os << row.name;
}

const LineRow kLineRows[] = {
    {"LeitungTurned",
     kHeatingFlow + "AlignUcs\n1000,500\n30\nLEITUNG\n0,0\n1000,0\n\n",
     "EG_1_H_GR_ZEICHNEN_VL",
     {1000, 500, 0},
     {1866.0254037844388, 1000, 0}},
    {"DreiDLinieTurned",
     "AlignUcs\n1000,500\n30\n3DLINIE\n0,0\n1000,0\n\n",
     "0",
     {1000, 500, 0},
     {1866.0254037844388, 1000, 0}},
    {"LineTurned",
     "AlignUcs\n1000,500\n30\nLINE\n0,0\n1000,0\n\n",
     "0",
     {1000, 500, 0},
     {1866.0254037844388, 1000, 0}},
    {"LeitungMoved",
     kHeatingFlow + "AlignUcs\n1000,500\n0\nLEITUNG\n0,0\n1000,0\n\n",
     "EG_1_H_GR_ZEICHNEN_VL",
     {1000, 500, 0},
     {2000, 500, 0}},
    {"DreiDLinieMoved",
     "AlignUcs\n1000,500\n0\n3DLINIE\n0,0\n1000,0\n\n",
     "0",
     {1000, 500, 0},
     {2000, 500, 0}},
    {"LeitungWorld",
     kHeatingFlow + "LEITUNG\n0,0\n1000,0\n\n",
     "EG_1_H_GR_ZEICHNEN_VL",
     {0, 0, 0},
     {1000, 0, 0}},
    {"DreiDLinieWorld", "3DLINIE\n0,0\n1000,0\n\n", "0", {0, 0, 0}, {1000, 0, 0}},
};

class UserSystemLines : public testing::TestWithParam<LineRow> {};

TEST_P(UserSystemLines, LieWhereTheUserTypedThem)
{
    const LineRow& row = GetParam();
    const UcsDrawing d = runAsNewUser(row.name, row.script);
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0].layer, row.layer);
    expectAt(d.lines[0].start, row.from);
    expectAt(d.lines[0].end, row.to);
}

// After the pipe the user's system is current again: a second pipe typed in it continues the
// first at the same turn, and a LINE typed afterwards lies in it too.
TEST(UserSystemLinesAfter, ThePipeLeavesTheUserSystemAsItWas)
{
    const UcsDrawing d = runAsNewUser(
        "LeitungTwice", kHeatingFlow + "AlignUcs\n1000,500\n30\nLEITUNG\n0,0\n1000,0\n\n"
                                       "LEITUNG\n1000,0\n2000,0\n\nLINE\n0,0\n0,1000\n\n");
    ASSERT_EQ(d.lines.size(), 3u);
    EXPECT_TRUE(d.line({1866.0254037844388, 1000, 0}, {2732.0508075688776, 1500, 0}));
    EXPECT_TRUE(d.line({1000, 500, 0}, {500, 1366.0254037844388, 0}));
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemLines, testing::ValuesIn(kLineRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Blocks placed by the user: the shut-off valve from the symbol page, RAUMNUMMER, the host's
// INSERT pasted by the desktop's "Block einfügen", and a pressure roof drain of DACHABLAUF. Each
// given its point and its rotation, typed or shown by a second point.

struct BlockRow {
    const char* name;
    std::string script;
    const char* block;
    Point3d at;
    double degrees;
};

void PrintTo(const BlockRow& row, std::ostream* os)
{
    *os << row.name;
}

const std::string kValve = "#desktop DlgSymbols | Symbol=Absperrventil | Einfügen\n";
const std::string kBlockFile = std::string(TVX_STAGE_DIR) + "/Data/Fittings/Dose.dxf";
const std::string kDrain = "DACHABLAUF\n"
                           "#dialog Dachablauf | Hersteller=Nordal | Tab=Dachablauf | "
                           "Dachabläufe=Nordal D 100 Druckablauf DN 100 | "
                           "Abdichtung=Kunststoffbahn | "
                           "Aufstockelement=Aufstockelement 120-250 mm | Zeichnen <\n"
                           "5000,6000\n5000,7000\n#dialog Dachablauf | Beenden\n";

const BlockRow kBlockRows[] = {
    // Rotation 0 in a system turned 30 degrees: the valve lies along the user's X axis.
    {"ValveTurned",
     "AlignUcs\n1000,500\n30\n" + kValve + "0,2000\n0\n#esc\n",
     "Absperrventil",
     {0, 2232.0508075688776, 0},
     30},
    // Turned towards the point 1000 up the user's Y axis: 90 degrees there, 120 in the drawing.
    {"ValveTurnedByAPoint",
     "AlignUcs\n1000,500\n30\n" + kValve + "0,4000\n0,5000\n#esc\n",
     "Absperrventil",
     {-1000, 3964.101615137755, 0},
     120},
    {"ValveWorld", kValve + "0,2000\n0\n#esc\n", "Absperrventil", {0, 2000, 0}, 0},
    {"RaumnummerTurned",
     "AlignUcs\n0,0\n90\nRAUMNUMMER\n5000,3000\n30\n",
     "Raumnr",
     {-3000, 5000, 0},
     120},
    {"RaumnummerWorld", "RAUMNUMMER\n5000,3000\n30\n", "Raumnr", {5000, 3000, 0}, 30},
    {"InsertTurned",
     "AlignUcs\n0,0\n90\n#desktop press bnBlockEinfuegen\n" + kBlockFile + "\n2000,3000\n\n\n30\n",
     "Dose",
     {-3000, 2000, 0},
     120},
    // The point 1000 back along the user's X axis: 180 degrees there, 270 in the drawing.
    {"InsertTurnedByAPoint",
     "AlignUcs\n0,0\n90\n#desktop press bnBlockEinfuegen\n" + kBlockFile +
         "\n2000,3000\n\n\n1000,3000\n",
     "Dose",
     {-3000, 2000, 0},
     270},
    {"InsertWorld",
     "#desktop press bnBlockEinfuegen\n" + kBlockFile + "\n2000,3000\n\n\n30\n",
     "Dose",
     {2000, 3000, 0},
     30},
    // Turned by the point 1000 up the user's Y axis: 90 degrees there, 180 in the drawing.
    {"DachablaufTurned",
     "AlignUcs\n0,0\n90\n" + kDrain,
     "DACHABLAUF_DEW_NORDALPVC_A250_2D",
     {-6000, 5000, 0},
     180},
    {"DachablaufWorld", kDrain, "DACHABLAUF_DEW_NORDALPVC_A250_2D", {5000, 6000, 0}, 90},
};

class UserSystemBlocks : public testing::TestWithParam<BlockRow> {};

TEST_P(UserSystemBlocks, StandWhereTheUserPutThemTurnedInTheUserSystem)
{
    const BlockRow& row = GetParam();
    const UcsDrawing d = runAsNewUser(row.name, row.script);
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].name, row.block);
    expectAt(d.blocks[0].at, row.at);
    expectTurned(d.blocks[0], row.degrees);
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemBlocks, testing::ValuesIn(kBlockRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Drains of DACHABLAUF along a guide line from 0,6000 to 1000,6000, four of them at 125, 375, 625
// and 875 along it: without a sized roof to take their turn from they stand unturned in the
// user's system.

struct DrainRowCase {
    const char* name;
    const char* system;
    std::vector<Point3d> drains;
    double degrees;
};

void PrintTo(const DrainRowCase& row, std::ostream* os)
{
    *os << row.name;
}

const DrainRowCase kDrainRows[] = {
    {"DrainRowTurned",
     "AlignUcs\n0,0\n90\n",
     {{-6000, 125, 0}, {-6000, 375, 0}, {-6000, 625, 0}, {-6000, 875, 0}},
     90},
    {"DrainRowWorld", "", {{125, 6000, 0}, {375, 6000, 0}, {625, 6000, 0}, {875, 6000, 0}}, 0},
};

class UserSystemDrainRow : public testing::TestWithParam<DrainRowCase> {};

TEST_P(UserSystemDrainRow, FollowsTheGuideLineUnturnedInTheUserSystem)
{
    const DrainRowCase& row = GetParam();
    const UcsDrawing d = runAsNewUser(
        row.name, std::string(row.system) +
                      "DACHABLAUF\n"
                      "#dialog Dachablauf | Hersteller=Nordal | Tab=Dachablauf | "
                      "Dachabläufe=Nordal D 100 Druckablauf DN 100 | Abdichtung=Kunststoffbahn | "
                      "mit Hilfslinie=1 | Zeichnen <\n0,6000\n1000,6000\n4\n"
                      "#dialog Dachablauf | Beenden\n");
    ASSERT_EQ(d.blocks.size(), row.drains.size());
    for (std::size_t i = 0; i < row.drains.size(); ++i) {
        SCOPED_TRACE(i);
        expectAt(d.blocks[i].at, row.drains[i]);
        expectTurned(d.blocks[i], row.degrees);
    }
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemDrainRow, testing::ValuesIn(kDrainRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// EINBAUTEIL: a shut-off valve 230 long set into a DN 50 pipe drawn with ROHR from 0,-1500 to
// 2000,-1500, at 1000,-1500. Its weld-neck flanges stand at 1000 and 768 along the pipe, the
// valve at 999 across it, and the pipe's edges (30.15 either side of its axis) are cut open
// from 730 to 1038, the flanges' outer faces.

struct InlinePartRow {
    const char* name;
    const char* system;
    Point3d axisStart; // the pipe's axis at 0 along it
    host::geom::Vector3d along;
    double degrees; // the valve's turn
};

void PrintTo(const InlinePartRow& row, std::ostream* os)
{
    *os << row.name;
}

const InlinePartRow kInlinePartRows[] = {
    {"EinbauteilTurned", "AlignUcs\n0,0\n90\n", {1500, 0, 0}, {0, 1, 0}, 180},
    {"EinbauteilWorld", "", {0, -1500, 0}, {1, 0, 0}, 90},
};

class UserSystemInlinePart : public testing::TestWithParam<InlinePartRow> {};

TEST_P(UserSystemInlinePart, CutsThePipeWhereTheUserSetIt)
{
    const InlinePartRow& row = GetParam();
    const UcsDrawing d =
        runAsNewUser(row.name, std::string(row.system) + kHeatingFlow +
                                   "(tvxsetvar \"ROHR_FUELLEN\" 1)\n(tvxsetvar \"ROHR_DNIN\" 50)\n"
                                   "(tvxsetvar \"ROHR_DNOUT\" 50)\n(tvxsetvar \"ROHR_PNIN\" 6)\n"
                                   "(tvxsetvar \"ROHR_PNOUT\" 6)\n"
                                   "ROHR\n0,-1500\n2000,-1500\nROhr\n"
                                   "EINBAUTEIL\n230\n2\n1000,-1500\n0\n");
    const host::geom::Vector3d across = host::geom::Vector3d(row.along).rotateBy(
        std::numbers::pi / 2, host::geom::Vector3d::kZAxis);
    const auto at = [&](double a, double c) { return row.axisStart + row.along * a + across * c; };
    const auto hasEdge = [&](const Point3d& a, const Point3d& b) {
        return d.line(a, b) != nullptr || d.line(b, a) != nullptr;
    };
    for (double c : {30.15, -30.15}) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(hasEdge(at(0, c), at(730, c)));
        EXPECT_TRUE(hasEdge(at(1038, c), at(2000, c)));
    }
    for (const UcsLine& l : d.lines) {
        const double a1 = (l.start - row.axisStart).dotProduct(row.along);
        const double a2 = (l.end - row.axisStart).dotProduct(row.along);
        const double c1 = (l.start - row.axisStart).dotProduct(across);
        EXPECT_FALSE(std::fabs(c1) < 40 && std::min(a1, a2) < 1000 && std::max(a1, a2) > 768)
            << "a line over the valve from " << where(l.start) << " to " << where(l.end);
    }
    const auto flanges = d.named("S_FL50_6");
    ASSERT_EQ(flanges.size(), 2u);
    for (const UcsBlock* f : flanges) {
        const double a = (f->at - row.axisStart).dotProduct(row.along);
        EXPECT_TRUE(std::fabs(a - 1000) < 1e-6 || std::fabs(a - 768) < 1e-6) << where(f->at);
    }
    const auto valves = d.named("V_AV150_6_230_VL");
    ASSERT_EQ(valves.size(), 1u);
    expectAt(valves[0]->at, at(999, 0));
    expectTurned(*valves[0], row.degrees);
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemInlinePart,
                         testing::ValuesIn(kInlinePartRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A radiator of HEIZKOERPER given 3000,1600 and the angle 0 (its body stands 30 back, at
// 3000,1570), labelled by HKBESCHRIFTEN at 3000,2500 with the angle offered, and copied by
// COPYBLOCK to 3000,4000: all three turned with the user's system, the copy as its radiator.

struct RadiatorRow {
    const char* name;
    const char* system;
    Point3d radiator, label, copy;
    double degrees;
};

void PrintTo(const RadiatorRow& row, std::ostream* os)
{
    *os << row.name;
}

const RadiatorRow kRadiatorRows[] = {
    {"RadiatorTurned",
     "AlignUcs\n0,0\n90\n",
     {-1570, 3000, 0},
     {-2500, 3000, 0},
     {-4000, 3000, 0},
     90},
    {"RadiatorWorld", "", {3000, 1570, 0}, {3000, 2500, 0}, {3000, 4000, 0}, 0},
};

class UserSystemRadiator : public testing::TestWithParam<RadiatorRow> {};

TEST_P(UserSystemRadiator, ItsLabelAndItsCopyTurnWithTheUserSystem)
{
    const RadiatorRow& row = GetParam();
    const UcsDrawing d = runAsNewUser(
        row.name, std::string(row.system) +
                      "HEIZKOERPER\n#dialog Heizkörper | Bauhöhe [mm]=600 | Baulänge [mm]=1000 | "
                      "Bautiefe [mm]=100 | Anschlusslage=HGU | &Zeichnen <\n3000,1600\n0\n#esc\n"
                      "#dialog Heizkörper | &Beenden\n"
                      "HKBESCHRIFTEN\n3000,1570\n3000,2500\n\n\n"
                      "COPYBLOCK\nMehrfach\n3000,1570\n3000,4000\n\n");
    const auto radiators = d.named("O_HK_0600_1000_100_HGU");
    ASSERT_EQ(radiators.size(), 2u);
    expectAt(radiators[0]->at, row.radiator);
    expectTurned(*radiators[0], row.degrees);
    expectAt(radiators[1]->at, row.copy);
    expectTurned(*radiators[1], row.degrees);
    const auto labels = d.named("Heizung_Heizkoerper3");
    ASSERT_EQ(labels.size(), 1u);
    expectAt(labels[0]->at, row.label);
    expectTurned(*labels[0], row.degrees);
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemRadiator, testing::ValuesIn(kRadiatorRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The flat station on four pipes drawn with LEITUNG along the annex's X axis (annex y -300 to
// -600, x 2000 to 4000), placed at annex 3000,0 and connected to each pipe: its points 50 below
// the foot, flow 150 and return 100 left of the middle, cold and hot water 100 and 150 right, run
// square down to their pipes and meet them in plain tees.

struct Connection {
    const char* layer;
    Point3d start, end, tee; // the point 50 below the foot, 0.1 short of the pipe, the tee
};

struct StationRow {
    const char* name;
    const char* system;
    Point3d station;
    double degrees;
    std::vector<Connection> connections;
};

void PrintTo(const StationRow& row, std::ostream* os)
{
    *os << row.name;
}

const StationRow kStationRows[] = {
    {"FlatStationTurned",
     "AlignUcs\n20000,6000\n-30\n",
     {22598.076211353316, 4500, 0},
     -30,
     {{"EG_1_H_GR_ZEICHNEN_VL",
       {22443.17240078565, 4531.698729810778, 0},
       {22318.22240078565, 4315.278981405047, 0},
       {22318.17240078565, 4315.192378864668, 0}},
      {"EG_1_H_GR_ZEICHNEN_RL",
       {22486.473670974872, 4506.698729810778, 0},
       {22311.52367097487, 4203.676441026603, 0},
       {22311.473670974872, 4203.589838486225, 0}},
      {"EG_1_S_GR_ZEICHNEN_TWK",
       {22659.67875173176, 4406.698729810778, 0},
       {22434.72875173176, 4017.073900648159, 0},
       {22434.67875173176, 4016.9872981077806, 0}},
      {"EG_1_S_GR_ZEICHNEN_TWW",
       {22702.980021920983, 4381.698729810778, 0},
       {22428.030021920982, 3905.471360269715, 0},
       {22427.980021920983, 3905.384757729337, 0}}}},
    {"FlatStationWorld",
     "",
     {3000, 0, 0},
     0,
     {{"EG_1_H_GR_ZEICHNEN_VL", {2850, -50, 0}, {2850, -299.9, 0}, {2850, -300, 0}},
      {"EG_1_H_GR_ZEICHNEN_RL", {2900, -50, 0}, {2900, -399.9, 0}, {2900, -400, 0}},
      {"EG_1_S_GR_ZEICHNEN_TWK", {3100, -50, 0}, {3100, -499.9, 0}, {3100, -500, 0}},
      {"EG_1_S_GR_ZEICHNEN_TWW", {3150, -50, 0}, {3150, -599.9, 0}, {3150, -600, 0}}}},
};

class UserSystemFlatStation : public testing::TestWithParam<StationRow> {};

TEST_P(UserSystemFlatStation, StandsAlongTheAnnexWithSquareConnectionsAndPlainTees)
{
    const StationRow& row = GetParam();
    const auto pipeOf = [](const char* medium, const char* y) {
        return std::string("TvxMedien\nMedium\n") + medium + "\nLEITUNG\n2000," + y + "\n4000," +
               y + "\n\n";
    };
    const std::string script = std::string(row.system) + "TvxMedien\nGewerk\nH\n" +
                               pipeOf("VL", "-300") + pipeOf("RL", "-400") +
                               "TvxMedien\nGewerk\nS\n" + pipeOf("TWK", "-500") +
                               pipeOf("TWW", "-600") +
                               "Wohnungsstation\nNoFilter\n"
                               "#dialog Wohnungsstation | Station=HS_TE_WoSt | OK\n"
                               "3000,0\n3800,-300\n3800,-400\n3800,-500\n3800,-600\n"
                               "#dialog Wohnungsstation | Cancel\n";
    const UcsDrawing d = runAsNewUser(row.name, script);
    const auto stations = d.named("HS_TE_WoSt_L");
    ASSERT_EQ(stations.size(), 1u);
    expectAt(stations[0]->at, row.station);
    expectTurned(*stations[0], row.degrees);
    const auto tees = d.named("FIT_T");
    EXPECT_EQ(tees.size(), 4u);
    EXPECT_TRUE(d.named("FIT_T60").empty());
    for (const Connection& c : row.connections) {
        SCOPED_TRACE(c.layer);
        const UcsLine* line = d.line(c.start, c.end);
        ASSERT_TRUE(line) << "no connection from " << where(c.start);
        EXPECT_EQ(line->layer, c.layer);
        bool tee = false;
        for (const UcsBlock* t : tees)
            if (t->layer == c.layer && t->at.distanceTo(c.tee) < 1e-6) {
                tee = true;
                expectTurned(*t, row.degrees);
            }
        EXPECT_TRUE(tee) << "no tee at " << where(c.tee);
        bool marker = false;
        for (const Point3d& centre : d.circles)
            marker |= centre.distanceTo(c.tee) < 1e-6;
        EXPECT_TRUE(marker);
    }
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemFlatStation,
                         testing::ValuesIn(kStationRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Sprinkler heads of the sprinkler assistant, once at annex 1000,2000 and in rows along the
// annex's X axis (four on 0,0 to 10000,0; three with 500 from the ends on 0,5000 to 6000,5000),
// and a room contour of SprinklerRoomAssist, 5 m by 4 m from annex 0,10000.

struct SprinklerRow {
    const char* name;
    const char* system;
    double degrees;
    std::vector<Point3d> heads;
    std::vector<Point3d> room;
};

void PrintTo(const SprinklerRow& row, std::ostream* os)
{
    *os << row.name;
}

const SprinklerRow kSprinklerRows[] = {
    {"SprinklersTurned",
     "AlignUcs\n20000,6000\n-30\n",
     -30,
     {{21866.02540378444, 7232.050807568878, 0},
      {21082.53175473055, 5375, 0},
      {23247.595264191645, 4125, 0},
      {25412.658773652744, 2875, 0},
      {27577.72228311384, 1625, 0},
      {22933.012701892218, 10080.127018922194, 0},
      {25098.076211353316, 8830.127018922194, 0},
      {27263.13972081441, 7580.127018922194, 0}},
     {{25000, 14660.254037844386, 0},
      {29330.127018922194, 12160.254037844386, 0},
      {31330.127018922194, 15624.355652982142, 0},
      {27000, 18124.355652982144, 0}}},
    {"SprinklersWorld",
     "",
     0,
     {{1000, 2000, 0},
      {1250, 0, 0},
      {3750, 0, 0},
      {6250, 0, 0},
      {8750, 0, 0},
      {500, 5000, 0},
      {3000, 5000, 0},
      {5500, 5000, 0}},
     {{0, 10000, 0}, {5000, 10000, 0}, {5000, 14000, 0}, {0, 14000, 0}}},
};

class UserSystemSprinklers : public testing::TestWithParam<SprinklerRow> {};

TEST_P(UserSystemSprinklers, HeadsAndRoomsLieAlongTheAnnex)
{
    const SprinklerRow& row = GetParam();
    const std::string script =
        std::string(row.system) +
        "SprinklerAssistent\n"
        "#dialog Sprinkler-Assistent | Hersteller=Stavik Sprinkler | "
        "Auswahl 1=Hängender Sprinkler | Auswahl 2=K 80 | Auswahl 3=93 °C | Zeichnen <\n"
        "1000,2000\n0\n"
        "#dialog Sprinkler-Assistent | mit Hilfslinie=1 | Zeichnen <\n0,0\n10000,0\n4\n"
        "#dialog Sprinkler-Assistent | Zeichnen <\nAbstand\n500\n500\n0,5000\n6000,5000\n3\n"
        "#dialog Sprinkler-Assistent | Beenden\n"
        "SprinklerRoomAssist\n"
        "#dialog Sprinkler-Raumkontur | Brandgefahrenklasse=OH2 | Zeichnen <\n"
        "0,10000\n5000,10000\n5000,14000\n0,14000\nSchließen\n"
        "#dialog Sprinkler-Raumkontur | &Beenden\n";
    const UcsDrawing d = runAsNewUser(row.name, script);
    const auto heads = d.named("SP_HAENGEND_93_3D");
    ASSERT_EQ(heads.size(), row.heads.size());
    for (std::size_t i = 0; i < heads.size(); ++i) {
        SCOPED_TRACE(i);
        expectAt(heads[i]->at, row.heads[i]);
        expectTurned(*heads[i], row.degrees);
    }
    const UcsBlock* room = nullptr;
    for (const UcsBlock& b : d.blocks)
        if (b.name.rfind("RoomContour_", 0) == 0)
            room = &b;
    ASSERT_TRUE(room);
    expectAt(room->at, row.room.front());
    expectTurned(*room, row.degrees);
    ASSERT_EQ(room->outline.size(), row.room.size());
    for (std::size_t i = 0; i < row.room.size(); ++i)
        expectAt(room->outline[i], row.room[i]);
    ASSERT_EQ(room->sprinklerData.size(), 4u);
    EXPECT_EQ(room->sprinklerData[2].asString(), "OH2");
    EXPECT_NEAR(room->sprinklerData[3].asDouble(), 20.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemSprinklers,
                         testing::ValuesIn(kSprinklerRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
