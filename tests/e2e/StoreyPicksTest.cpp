// Picks by a point on a drawing whose two storeys lie one above the other, as a new user draws it
// in cadhost: the ground floor (EG, raw floor at 0) over the basement (KG, raw floor at -2750),
// each drawn with its storey made current, the basement's elements right below the ground
// floor's in the plan. With the ground floor current, every tool that finds a pipe, a main, a
// wall, a profile or a component at a picked point takes the ground floor's, whether the
// basement was drawn before or after it (the host's pick takes the topmost object, its line
// search the first) and whether the basement's layers are on or off; the basement is left as it
// was.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

bool startsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// Every entity of model space on the storey's layers as a line of text: its kind, layer and box
// to a thousandth; sorted, so that two drawings compare whatever their drawing order.
std::vector<std::string> storeyEntities(host::db::Database& drawing, const std::string& storey)
{
    std::vector<std::string> found;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity || !startsWith(entity->layer(), storey + "_"))
            continue;
        std::string text = std::string(entity->dxfName()) + " " + entity->layer();
        if (const auto box = entity->getGeomExtents()) {
            const Point3d low = box.value().minPoint();
            const Point3d high = box.value().maxPoint();
            char buffer[256];
            std::snprintf(buffer, sizeof buffer, " %.3f,%.3f,%.3f .. %.3f,%.3f,%.3f", low.x, low.y,
                          low.z, high.x, high.y, high.z);
            text += buffer;
        }
        found.push_back(text);
    }
    std::sort(found.begin(), found.end());
    return found;
}

struct Segment {
    std::string layer;
    Point3d start;
    Point3d end;
};

std::vector<Segment> linesOf(host::db::Database& drawing)
{
    std::vector<Segment> lines;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Line> line(id); line)
            lines.push_back({line->layer(), line->start(), line->end()});
    return lines;
}

// Whether a line runs between the two points (either way) on a layer that starts with `layer`.
bool hasSegment(const std::vector<Segment>& lines, const std::string& layer, const Point3d& a,
                const Point3d& b)
{
    return std::any_of(lines.begin(), lines.end(), [&](const Segment& s) {
        return startsWith(s.layer, layer) && ((s.start.isEqualTo(a) && s.end.isEqualTo(b)) ||
                                              (s.start.isEqualTo(b) && s.end.isEqualTo(a)));
    });
}

// The lowest height a line on a layer that starts with `layer` reaches.
double lowest(const std::vector<Segment>& lines, const std::string& layer)
{
    double low = 1e300;
    for (const Segment& s : lines)
        if (startsWith(s.layer, layer))
            low = std::min({low, s.start.z, s.end.z});
    return low;
}

struct Placed {
    std::string block;
    std::string layer;
    Point3d at; // the block's origin in the world
};

std::vector<Placed> referencesOf(host::db::Database& drawing)
{
    std::vector<Placed> placed;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference> reference(id); reference)
            placed.push_back({reference->blockName(), reference->layer(),
                              Point3d::kOrigin.transformedBy(reference->blockTransform())});
    return placed;
}

// The references at the point on layers that start with `layer`.
std::vector<Placed> referencesAt(const std::vector<Placed>& placed, const std::string& layer,
                                 const Point3d& at)
{
    std::vector<Placed> found;
    for (const Placed& p : placed)
        if (startsWith(p.layer, layer) && p.at.isEqualTo(at))
            found.push_back(p);
    return found;
}

// One tool's run: the script after the storeys are drawn (the ground floor current), and what
// it must have done on the ground floor, seen in the drawing and the transcript.
struct PickCase {
    const char* name;
    std::string (*storeys)(bool lowerLast); // the script that draws both storeys
    std::string tool;
    std::function<void(host::db::Database&, const e2e::CadhostResult&)> check;
    // Whether the tool leaves the basement as it was; the fittings fit every storey's lines.
    bool lowerUntouched = true;
};

void PrintTo(const PickCase& row, std::ostream* out)
{
    *out << row.name;
}

std::string caseName(const testing::TestParamInfo<PickCase>& info)
{
    return info.param.name;
}

// Runs the case on the drawing the storey script makes in both drawing orders, with the
// basement's layers on and off, and checks that the basement stays as the storeys alone leave
// it in that order (the walls are numbered in the order drawn).
void runOnStoreys(const PickCase& row)
{
    const auto storeys = row.storeys;
    for (const bool lowerLast : {true, false}) {
        SCOPED_TRACE(lowerLast ? "basement drawn last" : "basement drawn first");
        std::vector<std::string> basement;
        {
            e2e::TempFolder folder;
            e2e::TempFolder home;
            const fs::path output = folder / "geschosse.dxf";
            const e2e::CadhostResult result = e2e::runCadhostFresh(
                folder, home.path(), storeys(lowerLast), {"-o", output.string()});
            ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
            const auto drawing = e2e::readDrawing(output);
            ASSERT_TRUE(drawing);
            basement = storeyEntities(*drawing, "KG");
            ASSERT_FALSE(basement.empty());
        }
        for (const bool lowerOff : {false, true}) {
            SCOPED_TRACE(lowerOff ? "its layers off" : "its layers on");
            e2e::TempFolder folder;
            e2e::TempFolder home;
            const fs::path output = folder / "picks.dxf";
            const std::string script =
                storeys(lowerLast) + (lowerOff ? "-LAYER\nOFF\nKG_*\n\n" : "") + row.tool;
            const e2e::CadhostResult result =
                e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
            ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
            if (lowerLast && !lowerOff)
                e2e::checkDrawingAndPicture(output, std::string(row.name) + ".png");
            const auto drawing = e2e::readDrawing(output);
            ASSERT_TRUE(drawing);
            row.check(*drawing, result);
            if (row.lowerUntouched) {
                EXPECT_EQ(storeyEntities(*drawing, "KG"), basement);
            }
        }
    }
}

class StoreyPicks : public testing::TestWithParam<PickCase> {};

TEST_P(StoreyPicks, TakeTheObjectOfTheCurrentStorey)
{
    runOnStoreys(GetParam());
}

// ---------------------------------------------------------------------------------------------
// Pipes: on each storey the flow main along y 1000 from x 0 to 6000, turning north at x 6000 up
// to y 4000; the return main 20 beside it (along y 980 to x 6020, then north); a radiator 600
// high, 1000 long and 100 deep at 2000,3000 facing south, its points 20 in front of it. Drawn in
// 3D (drawing type 2), every storey on its own raw floor; the heating trade chosen.

std::string heatingStorey(const char* storey)
{
    return std::string("TvxGeschosse\nAktuell\n") + storey +
           "\n"
           "TvxMedien\nMedium\nVL\n"
           "LEITUNG\n0,1000\n6000,1000\n\nLEITUNG\n6000,1000\n6000,4000\n\n"
           "TvxMedien\nMedium\nRL\n"
           "LEITUNG\n0,980\n6020,980\n\nLEITUNG\n6020,980\n6020,4000\n\n"
           "HEIZKOERPER\n#dialog Heizkörper | Bauhöhe [mm]=600 | Baulänge [mm]=1000 | "
           "Bautiefe [mm]=100 | Anschlusslage=HGU | &Zeichnen <\n2000,3000\n0\n#esc\n"
           "#dialog Heizkörper | &Beenden\n";
}

// The ground floor's radiator joined rigidly: flow and return run straight down from its points
// (x 2610 and 2540, 20 in front of it) to that floor's mains, nothing reaches below its floor.
void expectRoutesToTheUpperMains(host::db::Database& drawing, const e2e::CadhostResult&)
{
    const auto lines = linesOf(drawing);
    EXPECT_TRUE(hasSegment(lines, "EG_1_H_GR_ZEICHNEN_VL", {2610, 2900, 0}, {2610, 1000, 0}));
    EXPECT_TRUE(hasSegment(lines, "EG_1_H_GR_ZEICHNEN_RL", {2540, 2900, 0}, {2540, 980, 0}));
    EXPECT_GE(lowest(lines, "EG_"), 0.0);
}

std::string heatingStoreys(bool lowerLast)
{
    return std::string("#desktop DlgDrawingMode | Uebereinander=1\n"
                       "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)\n"
                       "TvxMedien\nGewerk\nH\n") +
           (lowerLast ? heatingStorey("EG") + heatingStorey("KG")
                      : heatingStorey("KG") + heatingStorey("EG")) +
           "TvxGeschosse\nAktuell\nEG\n";
}

INSTANTIATE_TEST_SUITE_P(
    Pipes, StoreyPicks,
    testing::Values(
        // A pump dropped on the flow main at x 3000: the ground floor's main is cut about it,
        // 37.5 either side (the pump's connection points), and the pump lies on that floor.
        PickCase{
            "InsertSymbolPump", heatingStoreys,
            "#desktop DlgSymbols | Symbol=Pumpe | Einfügen\n3000,1000\n0\n#esc\n",
            [](host::db::Database& drawing, const e2e::CadhostResult&) {
                const auto lines = linesOf(drawing);
                EXPECT_TRUE(hasSegment(lines, "EG_", {0, 1000, 0}, {2962.5, 1000, 0}));
                EXPECT_TRUE(hasSegment(lines, "EG_", {3037.5, 1000, 0}, {6000, 1000, 0}));
                EXPECT_FALSE(hasSegment(lines, "EG_", {0, 1000, 0}, {6000, 1000, 0}));
                EXPECT_EQ(referencesAt(referencesOf(drawing), "EG_", {3000, 1000, 0}).size(), 1u);
            }},
        // Fittings from a pick on the flow main: the flow main's line system holds its layers
        // of every storey, so each storey's corner gets its bend at its own height, the main
        // ending 20 short of it there; no bend joins the storeys.
        PickCase{"FITTINGS", heatingStoreys, "FITTINGS\n3000,1000\n\n",
                 [](host::db::Database& drawing, const e2e::CadhostResult& result) {
                     EXPECT_TRUE(result.hasLine("2 Bögen werden eingesetzt")) << result.transcript;
                     const auto placed = referencesOf(drawing);
                     const auto lines = linesOf(drawing);
                     for (const auto& [storey, z] :
                          {std::pair<std::string, double>{"EG_", 0.0}, {"KG_", -2750.0}}) {
                         SCOPED_TRACE(storey);
                         const auto bends = referencesAt(placed, storey, {6000, 1000, z});
                         ASSERT_EQ(bends.size(), 1u);
                         EXPECT_EQ(bends[0].block, "FIT_R90");
                         EXPECT_TRUE(hasSegment(lines, storey, {0, 1000, z}, {5980, 1000, z}));
                     }
                 },
                 false},
        // The radiator picked on its points' edge and joined rigidly: flow and return run
        // straight down from its points to the ground floor's mains.
        PickCase{"ANBINDEN_STARR", heatingStoreys, "ANBINDEN_STARR\n2500,2920\n\n",
                 expectRoutesToTheUpperMains},
        // The same by hand: the radiator selected and named the last element, then the flow and
        // the return main picked.
        PickCase{"ANBINDEN_MANUELL", heatingStoreys,
                 "ANBINDEN_MANUELL\n2500,2920\n\n2500,2920\n3000,1000\n3000,980\n",
                 expectRoutesToTheUpperMains},
        // The radiator's flow point joined flexibly, the flow medium chosen, to the flow main
        // picked at x 2500 (the line's end taken as it is dragged): a tee there on the ground
        // floor's main, which goes on from its leg at 2520.
        PickCase{"ANBINDEN_FLEXIBEL", heatingStoreys,
                 "TvxMedien\nMedium\nVL\nANBINDEN_FLEXIBEL\n2610,2920\n2500,1000\n\n#esc\n",
                 [](host::db::Database& drawing, const e2e::CadhostResult&) {
                     const auto tees = referencesAt(referencesOf(drawing), "EG_", {2500, 1000, 0});
                     ASSERT_EQ(tees.size(), 1u);
                     EXPECT_EQ(tees[0].block, "FIT_TF");
                     const auto lines = linesOf(drawing);
                     EXPECT_TRUE(hasSegment(lines, "EG_", {2520, 1000, 0}, {6000, 1000, 0}));
                     EXPECT_GE(lowest(lines, "EG_"), 0.0);
                     // One flexible line, of the flow, from the flow point's side (x 2610, the
                     // return's at 2540) to the main.
                     std::vector<std::pair<std::string, std::vector<Point3d>>> flexible;
                     ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
                     for (const ObjectId id : space->entityIds())
                         if (ObjectPtr<host::db::Polyline3d> line(id); line) {
                             std::vector<Point3d> points;
                             for (const ObjectId v : line->vertexIds())
                                 if (ObjectPtr<host::db::Vertex> vertex(v); vertex)
                                     points.push_back(vertex->position());
                             flexible.emplace_back(line->layer(), points);
                         }
                     ASSERT_EQ(flexible.size(), 1u);
                     EXPECT_EQ(flexible[0].first, "EG_1_H_GR_ZEICHNEN_VL");
                     ASSERT_GE(flexible[0].second.size(), 2u);
                     const Point3d start = flexible[0].second.front();
                     EXPECT_LT(std::abs(start.x - 2610), std::abs(start.x - 2540)) << start.x;
                     EXPECT_GE(start.y, 2900.0);
                 }}),
    caseName);

// ---------------------------------------------------------------------------------------------
// Pre-walls: on each storey one standing free on its raw floor along world X from 1000,2000 to
// 2000,2000, its back at y 2000, its depth towards -Y; on the ground floor 1500 high and 200
// deep (20.0 kg framed), on the basement 1150 high and 150 deep (16.8 kg), so that the
// basement's front frame rail lies 50 behind the ground floor's.

std::string preWall(const char* storey, const char* height, const char* depth)
{
    return std::string("TvxGeschosse\nAktuell\n") + storey +
           "\nBP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Trennwand=0 | "
           "Laenge1=1000 | Hoehe1=" +
           height + " | Hoehe2=" + height + " | Tiefe=" + depth +
           " | Zeichnen\n1000,2000\n2000,2000\n2000,1000\n#dialog CVorwandDlg | Beenden\n";
}

std::string wallStoreys(bool lowerLast)
{
    const std::string upper = preWall("EG", "1500", "200");
    const std::string lower = preWall("KG", "1150", "150");
    return std::string("#desktop DlgDrawingMode | Uebereinander=1\n") +
           (lowerLast ? upper + lower : lower + upper) + "TvxGeschosse\nAktuell\nEG\n";
}

struct Body {
    std::string layer;
    Point3d low;
    Point3d high;
    std::vector<Point3d> vertices;
};

std::vector<Body> bodiesOn(host::db::Database& drawing, const std::string& storey)
{
    std::vector<Body> bodies;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::PolyFaceMesh> mesh(id);
        if (!mesh || !startsWith(mesh->layer(), storey + "_"))
            continue;
        Body body{mesh->layer(), Point3d(1e300, 1e300, 1e300), Point3d(-1e300, -1e300, -1e300),
                  mesh->vertexPositions()};
        for (const Point3d& v : body.vertices) {
            body.low = Point3d(std::min(body.low.x, v.x), std::min(body.low.y, v.y),
                               std::min(body.low.z, v.z));
            body.high = Point3d(std::max(body.high.x, v.x), std::max(body.high.y, v.y),
                                std::max(body.high.z, v.z));
        }
        bodies.push_back(body);
    }
    std::sort(bodies.begin(), bodies.end(),
              [](const Body& a, const Body& b) { return a.low.x < b.low.x; });
    return bodies;
}

bool hasVertex(const Body& body, const Point3d& p)
{
    return std::any_of(body.vertices.begin(), body.vertices.end(),
                       [&](const Point3d& v) { return v.isEqualTo(p); });
}

// The ground floor's one wall, its box as placed: x 1000 .. 2000, y 1800 .. 2000, z 0 .. 1500.
void expectOneUpperWall(const std::vector<Body>& bodies)
{
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(bodies[0].low.isEqualTo({1000, 1800, 0}) &&
                bodies[0].high.isEqualTo({2000, 2000, 1500}));
}

INSTANTIATE_TEST_SUITE_P(
    Walls, StoreyPicks,
    testing::Values(
        // The frame built again for the wall picked on its back: the ground floor's weight.
        PickCase{"BP_Construct", wallStoreys, "BP_Construct\n1500,2000\n",
                 [](host::db::Database& drawing, const e2e::CadhostResult& result) {
                     EXPECT_TRUE(result.hasLine("Gewicht der Installationswand: 20.0 kg"))
                         << result.transcript;
                     expectOneUpperWall(bodiesOn(drawing, "EG"));
                 }},
        // A window from x 1400 to 1600 on a sill of 300, 300 high: the wall found at the start
        // point is the ground floor's, its body cut from z 300 to 600.
        PickCase{"BP_DrawOpening", wallStoreys,
                 "BP_DrawOpening\n1400,2000\n1600,2000\n300\n200\n300\n",
                 [](host::db::Database& drawing, const e2e::CadhostResult&) {
                     const auto bodies = bodiesOn(drawing, "EG");
                     expectOneUpperWall(bodies);
                     if (bodies.size() != 1)
                         return;
                     for (const double x : {1400.0, 1600.0})
                         for (const double z : {300.0, 600.0}) {
                             SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
                             EXPECT_TRUE(hasVertex(bodies[0], {x, 2000, z}));
                         }
                 }},
        // An alcove 300 wide (the setting the user gives), picked 100 from the wall's end, 350
        // from that corner: x 1350 .. 1650 on the default sill of 600, 300 high; standing free,
        // it opens to the back and stops 2 before the front.
        PickCase{"BP_DrawAlcove", wallStoreys,
                 "(tvxsetvar \"NISCHE_BREITE\" 300)\nBP_DrawAlcove\n1900,2000\n350\n",
                 [](host::db::Database& drawing, const e2e::CadhostResult&) {
                     const auto bodies = bodiesOn(drawing, "EG");
                     expectOneUpperWall(bodies);
                     if (bodies.size() != 1)
                         return;
                     for (const double x : {1350.0, 1650.0})
                         for (const double z : {600.0, 900.0}) {
                             SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
                             EXPECT_TRUE(hasVertex(bodies[0], {x, 2000, z}));
                             EXPECT_TRUE(hasVertex(bodies[0], {x, 1802, z}));
                         }
                 }},
        // Cut across its length 400 from its start: the ground floor's wall keeps x 1000 ..
        // 1400, a new wall of that floor takes 1400 .. 2000.
        PickCase{"BP_CutWall", wallStoreys, "BP_CutWall\n1500,2000\n1400,2000,100\n",
                 [](host::db::Database& drawing, const e2e::CadhostResult&) {
                     const auto bodies = bodiesOn(drawing, "EG");
                     ASSERT_EQ(bodies.size(), 2u);
                     EXPECT_TRUE(bodies[0].low.isEqualTo({1000, 1800, 0}) &&
                                 bodies[0].high.isEqualTo({1400, 2000, 1500}));
                     EXPECT_TRUE(bodies[1].low.isEqualTo({1400, 1800, 0}) &&
                                 bodies[1].high.isEqualTo({2000, 2000, 1500}));
                 }},
        // The wall's dimensions, in the plan on the ground floor's wall's dimension layer.
        PickCase{"BP_DimWall", wallStoreys, "BP_DimWall\n1500,2000\n",
                 [](host::db::Database& drawing, const e2e::CadhostResult&) {
                     std::size_t dimensions = 0;
                     ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
                     for (const ObjectId id : space->entityIds())
                         if (ObjectPtr<host::db::Entity> entity(id);
                             entity && std::string(entity->dxfName()) == "DIMENSION") {
                             EXPECT_TRUE(startsWith(entity->layer(), "EG_1_S_")) << entity->layer();
                             EXPECT_NE(entity->layer().find("_BEMASSEN_"), std::string::npos);
                             ++dimensions;
                         }
                     EXPECT_GT(dimensions, 0u);
                 }},
        // The distance of the front floor rail (y 1840, only the ground floor's there) and the
        // back one (y 1960, the basement's right below it): 120 between the ground floor's
        // rails; the basement's would be 2750 lower.
        PickCase{"BP_MeasureDistance", wallStoreys, "BP_MeasureDistance\n1300,1840\n1300,1960\n",
                 [](host::db::Database&, const e2e::CadhostResult& result) {
                     EXPECT_TRUE(result.hasLine("Abstand (MM) zwischen den Profilen: 120\n"))
                         << result.transcript;
                 }},
        // A wall-hung WC placed by the reference pick on the wall's front face at x 1500: it
        // goes into the ground floor's wall, 400 above its finished floor (100 above the raw
        // floor), on that wall's products' layer.
        PickCase{"BP_InsertComponent", wallStoreys,
                 "(tvxsetvar \"AUTO_KOMPLETT\" 1)\nBP_ShowCatalog\n#dialog tvxCatalogDlg | "
                 "Katalog=TALV_STAV | Artikel=4510100 | Waehlen\nBP_InsertComponent\n1500,1800\n"
                 "1500,1800\n1500,1800\n",
                 [](host::db::Database& drawing, const e2e::CadhostResult&) {
                     const auto placed = referencesOf(drawing);
                     const auto wc =
                         std::count_if(placed.begin(), placed.end(),
                                       [](const Placed& p) { return p.block == "STV_WANDWC"; });
                     EXPECT_EQ(wc, 1);
                     const auto found = referencesAt(placed, "EG_1_S_", {1500, 1800, 500});
                     ASSERT_EQ(found.size(), 1u);
                     EXPECT_EQ(found[0].block, "STV_WANDWC");
                     EXPECT_NE(found[0].layer.find("_BTZUB_"), std::string::npos);
                 }}),
    caseName);

// A wall-hung WC put into a shallow pre-wall by the reference pick on its front face line, as a
// pick snapped to the face lands, the storeys stacked: the frame's connectors reach to that face,
// and the pick takes the wall behind them, not a connector. The WC goes into the wall of the storey
// worked on, 400 above its finished floor (100 above the raw floor), with its module, on every
// storey.
TEST(StoreyPicksWc, AWcPickedOnTheFaceOfAShallowPreWallGoesIntoItOnEveryStorey)
{
    const struct {
        const char* storey;
        const char* height;
        const char* depth;
        double face;     // the pre-wall's front face, its back at y 2000
        double rawFloor; // the storey's raw floor
    } rows[] = {
        {"KG", "1150", "150", 1850, -2750},
        {"EG", "1500", "150", 1850, 0},
        {"EG", "1500", "160", 1840, 0},
        {"OG1", "1500", "150", 1850, 2750},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.storey) + ", " + row.depth + " deep");
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "wc.dxf";
        const std::string face = "1500," + std::to_string(static_cast<int>(row.face)) + "\n";
        const std::string script =
            "#desktop DlgDrawingMode | Uebereinander=1\nTvxGeschosse\nAktuell\n" +
            std::string(row.storey) +
            "\nBP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Trennwand=0 | "
            "Laenge1=1000 | Hoehe1=" +
            row.height + " | Hoehe2=" + row.height + " | Tiefe=" + row.depth +
            " | Zeichnen\n1000,2000\n2000,2000\n2000,1000\n#dialog CVorwandDlg | Beenden\n"
            "(tvxsetvar \"AUTO_KOMPLETT\" 1)\nBP_ShowCatalog\n#dialog tvxCatalogDlg | "
            "Katalog=TALV_STAV | Artikel=4510100 | Waehlen\nBP_InsertComponent\n" +
            face + face + face;
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_EQ(e2e::independentCheck(output), "");
        const auto drawing = e2e::readDrawing(output);
        ASSERT_TRUE(drawing);
        const auto placed = referencesOf(*drawing);
        const std::string layers = std::string(row.storey) + "_1_S_01_";
        const auto wc =
            referencesAt(placed, layers + "BTZUB_$OHNE$", {1500, row.face, row.rawFloor + 500});
        ASSERT_EQ(wc.size(), 1u);
        EXPECT_EQ(wc[0].block, "STV_WANDWC");
        EXPECT_EQ(std::count_if(placed.begin(), placed.end(),
                                [](const Placed& p) { return p.block == "STV_WANDWC"; }),
                  1);
        const auto module = std::find_if(placed.begin(), placed.end(),
                                         [](const Placed& p) { return p.block == "STV_WC112"; });
        ASSERT_NE(module, placed.end());
        EXPECT_EQ(module->layer, layers + "BEFEST_$OHNE$");
    }
}

} // namespace
