// The pre-wall tools swept field by field, as a new user types them in cadhost: the wall dialog
// (lengths, heights, depth), an opening drawn by hand (sill, width, height, its place along the
// wall) and an alcove (its distance from the corner). What a row measures is the wall body drawn:
// the corners of its polyface mesh, held against the typed values by hand.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/DialogSweep.h"
#include "tests/e2e/FrameBodies.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace prewall_sweep {
namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// The wall body of a drawing: its vertices and the box around them.
struct Body {
    int count = 0; // wall bodies in the drawing; the vertices are the last one's
    std::vector<Point3d> vertices;
    Point3d min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                std::numeric_limits<double>::max()};
    Point3d max{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                -std::numeric_limits<double>::max()};

    bool has(double x, double y, double z) const
    {
        return std::any_of(vertices.begin(), vertices.end(), [&](const Point3d& v) {
            return std::fabs(v.x - x) < 0.01 && std::fabs(v.y - y) < 0.01 &&
                   std::fabs(v.z - z) < 0.01;
        });
    }
};

Body bodyOf(const fs::path& path, int framedWithConnectors = 0)
{
    Body body;
    auto drawing = e2e::readDrawing(path);
    if (!drawing)
        return body;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    std::string handle;
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh) {
            body.vertices = mesh->vertexPositions();
            handle = mesh->handle().toString();
            ++body.count;
        }
    if (framedWithConnectors > 0 && !handle.empty()) {
        EXPECT_GT(e2e::expectProfilesInsideBody(*drawing, handle), 4);
        EXPECT_GE(e2e::expectAngleConnectorsInsideBody(*drawing, handle), framedWithConnectors);
    }
    for (const Point3d& v : body.vertices) {
        body.min = {std::min(body.min.x, v.x), std::min(body.min.y, v.y),
                    std::min(body.min.z, v.z)};
        body.max = {std::max(body.max.x, v.x), std::max(body.max.y, v.y),
                    std::max(body.max.z, v.z)};
    }
    return body;
}

struct Row {
    const char* name;
    std::string script;
    std::function<void(const Body&)> check;
    std::string input = {}; // a drawing to start from, else a new one
    // The wall has a level top and gets its frame: every profile and angle connector of the frame
    // lies inside the body, and at least this many angle connectors are drawn.
    int framedWithConnectors = 0;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

void run(const Row& row, const std::string& sweep)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "sweep.dxf";
    std::vector<std::string> arguments = {"-o", out.string()};
    if (!row.input.empty())
        arguments = {"-i", row.input, "-o", out.string()};
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), row.script, arguments);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(out), "");
    const Body body = bodyOf(out, row.framedWithConnectors);
    ASSERT_FALSE(body.vertices.empty()) << result.transcript;
    std::string vertices;
    for (const Point3d& v : body.vertices)
        vertices +=
            std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + "\n";
    SCOPED_TRACE("the body's vertices:\n" + vertices);
    EXPECT_EQ(body.count, 1) << "a changed wall replaces its body";
    row.check(body);
    e2e::checkDrawingAndPicture(out, sweep + "-" + row.name + ".png");
}

std::string shippedWall()
{
    return (fs::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf").string();
}

// A free-standing wall drawn with the dialog from 0,0 to 1000,0, built up towards -y.
std::string wall(const std::string& fields)
{
    return "# drives CvWForm1Dlg\nBP_InstallWall\n#dialog CVorwandDlg | " + fields +
           " | Zeichnen\n0,0\n1000,0\n500,-500\n#dialog CVorwandDlg | Beenden\n";
}

// ---------------------------------------------------------------------------------------------
// BP_InstallWall, the "Vorwand" page. No storeys: no floor build-up is added to the heights.

const Row kWallRows[] = {
    // "Hoehe1"/"Hoehe2" 1300 above the raw floor (default a proposal of the list): the body 1300
    // high, 1000 long from the start, 185 deep (the depth list's default).
    {"Hoehe1300",
     wall("Rohfussboden=1 | Hoehe1=1300 | Hoehe2=1300"),
     [](const Body& b) {
         EXPECT_NEAR(b.min.z, 0, 0.01);
         EXPECT_NEAR(b.max.z, 1300, 0.01);
         EXPECT_NEAR(b.min.x, 0, 0.01);
         EXPECT_NEAR(b.max.x, 1000, 0.01);
         EXPECT_NEAR(b.min.y, -185, 0.01);
         EXPECT_NEAR(b.max.y, 0, 0.01);
     },
     {},
     1},
    // The same heights above the finished floor (the default reference): the fresh plan's storey
    // has a floor build-up of 100, so the body stands 1400 above the raw floor.
    {"HoeheFertigfussboden", wall("Fertigfussboden=1 | Hoehe1=1300 | Hoehe2=1300"),
     [](const Body& b) {
         EXPECT_NEAR(b.min.z, 0, 0.01);
         EXPECT_NEAR(b.max.z, 1400, 0.01);
     }},
    // "Tiefe" 250: the body 250 deep, built up towards the picked side.
    {"Tiefe250",
     wall("Rohfussboden=1 | Hoehe1=1300 | Hoehe2=1300 | Tiefe=250"),
     [](const Body& b) {
         EXPECT_NEAR(b.min.y, -250, 0.01);
         EXPECT_NEAR(b.max.y, 0, 0.01);
     },
     {},
     1},
    // "Hoehe1" 1300 and "Hoehe2" 1100: the left end (at the start) 1300 high, the right 1100.
    {"HoeheLinksRechts", wall("Rohfussboden=1 | Hoehe1=1300 | Hoehe2=1100"),
     [](const Body& b) {
         EXPECT_TRUE(b.has(0, 0, 1300));
         EXPECT_TRUE(b.has(1000, 0, 1100));
         EXPECT_TRUE(b.has(1000, -185, 1100));
         EXPECT_NEAR(b.max.z, 1300, 0.01);
     }},
    // "Laenge1" 900 (default "zeigen"): only the direction is picked, the wall ends at 900. (A
    // free-standing wall of part height may be at most 1000 long.)
    {"Laenge900",
     "BP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Hoehe1=1300 | Hoehe2=1300 | "
     "Laenge1=900 | Zeichnen\n0,0\n1,0\n500,-500\n#dialog CVorwandDlg | Beenden\n",
     [](const Body& b) {
         EXPECT_NEAR(b.min.x, 0, 0.01);
         EXPECT_NEAR(b.max.x, 900, 0.01);
     }},
};

// ---------------------------------------------------------------------------------------------
// The corner wall, "Eckform 2": a triangle standing freely, its front side picked from its middle
// at 0,0 towards 1000,0. Legs a and b 600 at an angle of 90 degrees, the front c left "auto": c =
// 600 · sqrt(2), the corner 424.26 behind the front's middle.

const double kHalfFront = 300 * std::numbers::sqrt2;

std::string corner(const std::string& fields)
{
    return "# drives CvWEcke2Dlg\nBP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | "
           "Tab=Eckform 2 | " +
           fields + " | Zeichnen\n0,0\n1000,0\n#dialog CVorwandDlg | Beenden\n";
}

const Row kCornerRows[] = {
    {"Eckform2",
     corner("Hoehe1=1300 | SchenkelA=600 | SchenkelB=600 | SchenkelC=auto | Winkel=90"),
     [](const Body& b) {
         EXPECT_NEAR(b.max.z, 1300, 0.01);
         EXPECT_NEAR(b.min.x, -kHalfFront, 0.01);
         EXPECT_NEAR(b.max.x, kHalfFront, 0.01);
         EXPECT_NEAR(b.max.y - b.min.y, kHalfFront, 0.01);
     },
     {},
     1},
    // "Winkel" 60 (default 90) between legs of 600: an equilateral triangle, its front 600 long
    // and its corner 600 · cos 30° = 519.62 behind the front.
    {"Eckform2Winkel60",
     corner("Hoehe1=1300 | SchenkelA=600 | SchenkelB=600 | SchenkelC=auto | Winkel=60"),
     [](const Body& b) {
         EXPECT_NEAR(b.max.x - b.min.x, 600, 0.01);
         EXPECT_NEAR(b.max.y - b.min.y, 600 * std::cos(30 * std::numbers::pi / 180), 0.01);
         EXPECT_NEAR(b.min.x, -300, 0.01);
     },
     {},
     1},
    // "Winkel" 120, the largest the wall allows: the front 2 · 600 · sin 60° = 1039.23 long, the
    // corner 600 · cos 60° = 300 behind it.
    {"Eckform2Winkel120",
     corner("Hoehe1=1300 | SchenkelA=600 | SchenkelB=600 | SchenkelC=auto | Winkel=120"),
     [](const Body& b) {
         EXPECT_NEAR(b.max.x - b.min.x, 1200 * std::sin(60 * std::numbers::pi / 180), 0.01);
         EXPECT_NEAR(b.max.y - b.min.y, 300, 0.01);
     }},
    // "Winkel" 60 with the front 1000 given and both legs "auto": equal legs of 1000.
    {"Eckform2WinkelFront",
     corner("Hoehe1=1300 | SchenkelA=auto | SchenkelB=auto | SchenkelC=1000 | Winkel=60"),
     [](const Body& b) {
         EXPECT_NEAR(b.max.x - b.min.x, 1000, 0.01);
         EXPECT_NEAR(b.max.y - b.min.y, 1000 * std::cos(30 * std::numbers::pi / 180), 0.01);
     }},
    // Legs 500 and 800 given, a right angle between them: the front sqrt(500² + 800²) long.
    {"Eckform2Schenkel",
     corner("Hoehe1=1000 | SchenkelA=500 | SchenkelB=800 | SchenkelC=auto | Winkel=90"),
     [](const Body& b) {
         EXPECT_NEAR(b.max.z, 1000, 0.01);
         EXPECT_NEAR(b.max.x - b.min.x, std::hypot(500.0, 800.0), 0.01);
         // The corner's height over the front: 500 · 800 / front.
         EXPECT_NEAR(b.max.y - b.min.y, 500.0 * 800.0 / std::hypot(500.0, 800.0), 0.01);
     },
     {},
     1},
};

class CornerWallDialogSweep : public testing::TestWithParam<Row> {};

TEST_P(CornerWallDialogSweep, TheTypedFieldIsDrawn)
{
    run(GetParam(), "corner-sweep");
}

INSTANTIATE_TEST_SUITE_P(Eckwand, CornerWallDialogSweep, testing::ValuesIn(kCornerRows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The corner wall, "Eckform 1", in the corner of two building walls that the user made: a bath
// 3760 x 2760 inside outer walls of 240 (room faces x 240 .. 4000, y 240 .. 3000), its walls
// generated from the room. The south wall's room face is picked at 1000,240; the corner wall
// stands in the room's south-west corner, leg a along the south face (+x), leg b up the west
// face (+y).

const std::string kBath = "#desktop DlgDrawingMode | Nebeneinander=1\n"
                          "InputStoreyContour\n0,0\n4240,0\n4240,3240\n0,3240\nSchließen\n500,500\n"
                          "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Bad | OK\n"
                          "InputRoomRectangle\n240,240\n4000,3000\n2000,1500\n"
                          "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\n"
                          "CreateWalls\n";

std::string cornerInRoom(const std::string& fields, const std::string& pick = "1000,240",
                         const std::string& floor = "Rohfussboden=1",
                         const std::string& answers = "")
{
    return kBath + "# drives CvWEcke1Dlg\nBP_InstallWall\n#dialog CVorwandDlg | " + floor +
           " | Tab=Eckform 1 | " + fields + " | Zeichnen\n" + pick + "\n" + answers +
           "#dialog CVorwandDlg | Beenden\n";
}

// The corner wall's six vertices: the corner, the end of leg a along +x and of leg b along +y,
// on the floor and at the height.
std::function<void(const Body&)> cornerOf(double a, double b, double height)
{
    return [=](const Body& body) {
        EXPECT_EQ(body.vertices.size(), 6u);
        for (const double z : {0.0, height}) {
            SCOPED_TRACE(z);
            EXPECT_TRUE(body.has(240, 240, z));
            EXPECT_TRUE(body.has(240 + a, 240, z));
            EXPECT_TRUE(body.has(240, 240 + b, z));
        }
        EXPECT_NEAR(body.max.z, height, 0.01);
    };
}

const Row kCornerInRoomRows[] = {
    // Legs a 800 and b 600 typed (default "auto"), the front left "auto": it closes the
    // triangle. "Hoehe1" 1200.
    {"Eckform1Schenkel",
     cornerInRoom("Hoehe1=1200 | SchenkelA=800 | SchenkelB=600 | SchenkelC=auto"),
     cornerOf(800, 600, 1200),
     {},
     1},
    // The front 1200 typed (default 1000), both legs "auto": equal legs 1200 / sqrt 2.
    {"Eckform1Front",
     cornerInRoom("Hoehe1=1000 | SchenkelA=auto | SchenkelB=auto | SchenkelC=1200"),
     cornerOf(1200 / std::numbers::sqrt2, 1200 / std::numbers::sqrt2, 1000),
     {},
     1},
    // Leg a 800 and the front 1000: leg b comes out at 600 in the right-angled corner.
    {"Eckform1SchenkelAFront",
     cornerInRoom("Hoehe1=1000 | SchenkelA=800 | SchenkelB=auto | SchenkelC=1000"),
     cornerOf(800, 600, 1000),
     {},
     1},
    // Leg b 800 and the front 1000: leg a 600.
    {"Eckform1SchenkelBFront",
     cornerInRoom("Hoehe1=1000 | SchenkelA=auto | SchenkelB=800 | SchenkelC=1000"),
     cornerOf(600, 800, 1000),
     {},
     1},
    // The west wall's face picked instead: the legs keep their sides, a along the south face.
    {"Eckform1WestwandGewaehlt",
     cornerInRoom("Hoehe1=1200 | SchenkelA=800 | SchenkelB=600 | SchenkelC=auto", "240,1000"),
     cornerOf(800, 600, 1200),
     {},
     1},
    // Leg a "zeigen": asked on the command line after the wall pick and typed there, 800.
    {"Eckform1SchenkelAZeigen",
     cornerInRoom("Hoehe1=1200 | SchenkelA=zeigen | SchenkelB=600 | SchenkelC=auto", "1000,240",
                  "Rohfussboden=1", "800\n"),
     cornerOf(800, 600, 1200),
     {},
     1},
    // The height above the finished floor: the plan's floor build-up of 100 is added.
    {"Eckform1Fertigfussboden",
     cornerInRoom("Hoehe1=1200 | SchenkelA=800 | SchenkelB=600 | SchenkelC=auto", "1000,240",
                  "Fertigfussboden=1"),
     cornerOf(800, 600, 1300),
     {},
     1},
};

// The connectors next to the acute corners of the corner wall, by hand. Cladding 20; the front
// runs from the end of leg a P1 (1040,240) to the end of leg b P0 (240,840), direction
// D (-0.8,0.6), inward normal N (-0.6,-0.8).
struct CornerConnector {
    const char* name;
    std::string script;
    const char* block;
    Point3d at;        // its insertion point
    Point3d low, high; // the box around what it draws
};

const CornerConnector kCornerConnectors[] = {
    // The floor connector of the front's start vertical near P1 (36.87 degrees): the vertical
    // stands 60 / tan 36.87° + 20 = 100 along the front and 20 inside it, the connector 20 further
    // along and inside: at (920,280). Its legs run 60 along the front rail (to 872,316) and 60 up
    // the vertical, 30 wide across them: nothing reaches the south wall's face at y 240.
    {"Eckform1SchenkelBeiP1",
     cornerInRoom("Hoehe1=1200 | SchenkelA=800 | SchenkelB=600 | SchenkelC=auto"), "Verbinder",
     Point3d(920, 280, 40), Point3d(863, 268, 40), Point3d(929, 328, 100)},
    // The same at the end vertical near P0 (53.13 degrees): 60 / tan 53.13° + 20 = 65 from P0,
    // the connector at (284,757) with its legs running back along the front to (332,721): the
    // west wall's face at x 240 stays 35 away.
    {"Eckform1SchenkelBeiP0",
     cornerInRoom("Hoehe1=1200 | SchenkelA=800 | SchenkelB=600 | SchenkelC=auto"), "Verbinder",
     Point3d(284, 757, 40), Point3d(275, 709, 40), Point3d(341, 769, 100)},
    // Equal legs (45 degrees at both ends of the front): the top strut next to the corner meets
    // the rail along the south wall (its face at y 280) at x 240 + 40 + 40·√2; its 45-degree
    // connector has one leg 61 along that rail face and one up the strut towards the front, never
    // below y 280. Strut axis at 1000 - 20 - 20, the connector 30 wide about it.
    {"Eckform1FrontStrebe",
     cornerInRoom("Hoehe1=1000 | SchenkelA=auto | SchenkelB=auto | SchenkelC=1200"), "Verbinder45",
     Point3d(280 + 40 * std::numbers::sqrt2, 280, 960),
     Point3d(280 + 40 * std::numbers::sqrt2 + 3 / std::numbers::sqrt2 * 1.0, 280, 945),
     Point3d(280 + 40 * std::numbers::sqrt2 + 61, 280 + 61 / std::numbers::sqrt2, 975)},
};

std::ostream& operator<<(std::ostream& out, const CornerConnector& row)
{
    return out << row.name;
}

class CornerWallConnectors : public testing::TestWithParam<CornerConnector> {};

TEST_P(CornerWallConnectors, LieInTheCornerBetweenTheirProfiles)
{
    const CornerConnector& row = GetParam();
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "ecke.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), row.script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    auto drawing = e2e::readDrawing(out);
    ASSERT_NE(drawing, nullptr);
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    int found = 0;
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref.ok() || ref->blockName() != row.block || ref->position().distanceTo(row.at) > 0.01)
            continue;
        ++found;
        std::vector<Point3d> points;
        e2e::drawnPoints(ref->blockTableRecord(), ref->blockTransform(), points);
        ASSERT_FALSE(points.empty());
        Point3d low = points.front();
        Point3d high = points.front();
        for (const Point3d& p : points) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        EXPECT_NEAR(low.x, row.low.x, 0.01);
        EXPECT_NEAR(low.y, row.low.y, 0.01);
        EXPECT_NEAR(low.z, row.low.z, 0.01);
        EXPECT_NEAR(high.x, row.high.x, 0.01);
        EXPECT_NEAR(high.y, row.high.y, 0.01);
        EXPECT_NEAR(high.z, row.high.z, 0.01);
    }
    EXPECT_EQ(found, 1) << row.block << " at " << row.at.x << "," << row.at.y << "," << row.at.z;
}

INSTANTIATE_TEST_SUITE_P(EckwandImRaum, CornerWallConnectors, testing::ValuesIn(kCornerConnectors),
                         [](const testing::TestParamInfo<CornerConnector>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------------------------------------
// The top of a pre-wall: "Neigung" on the "Vorwand" page (the only page that has it) and the two
// roof forms, each on the free-standing wall from 0,0 towards +x, built up towards -y.

std::string roof(const std::string& fields, const std::string& points = "0,0\n1,0\n500,-500\n")
{
    // The page the fields stand on: "Neigung" on the "Vorwand" page, the roof forms on theirs.
    const char* page = fields.find("Tab=Dachform 1") != std::string::npos   ? "CvWForm2Dlg"
                       : fields.find("Tab=Dachform 2") != std::string::npos ? "CvWForm3Dlg"
                                                                            : "CvWForm1Dlg";
    return std::string("# drives ") + page + "\nBP_InstallWall\n#dialog CVorwandDlg | " + fields +
           " | Zeichnen\n" + points + "#dialog CVorwandDlg | Beenden\n";
}

const double kDeg = std::numbers::pi / 180;

const Row kRoofRows[] = {
    // "Neigung" 30 (default empty, no slope): the top rises across the depth, from 1300 on the
    // back line to 1300 + 185 · tan 30° on the front, at both ends.
    {"Neigung30", wall("Rohfussboden=1 | Hoehe1=1300 | Hoehe2=1300 | Neigung=30"),
     [](const Body& b) {
         const double front = 1300 + 185 * std::tan(30 * kDeg);
         for (const double x : {0.0, 1000.0}) {
             SCOPED_TRACE(x);
             EXPECT_TRUE(b.has(x, 0, 1300));
             EXPECT_TRUE(b.has(x, -185, front));
         }
         EXPECT_NEAR(b.max.z, front, 0.01);
     }},
    // "Neigung" 60 on a wall 250 deep: from 50 degrees on the top rises only up to 130 before the
    // front and runs flat for the last 130: 1300 on the back line, 1300 + 120 · tan 60° from 120
    // in front of it to the front face.
    {"Neigung60", wall("Rohfussboden=1 | Hoehe1=1300 | Hoehe2=1300 | Tiefe=250 | Neigung=60"),
     [](const Body& b) {
         const double top = 1300 + 120 * std::tan(60 * kDeg);
         for (const double x : {0.0, 1000.0}) {
             SCOPED_TRACE(x);
             EXPECT_TRUE(b.has(x, 0, 1300));
             EXPECT_TRUE(b.has(x, -120, top));
             EXPECT_TRUE(b.has(x, -250, top));
         }
         EXPECT_NEAR(b.max.z, top, 0.01);
     }},
    // "Neigung" typed after two different heights: the slope wins, the right end takes the left
    // one's 1300 and the front rises by 185 · tan 20°.
    {"NeigungNachHoehen", wall("Rohfussboden=1 | Hoehe1=1300 | Hoehe2=1100 | Neigung=20"),
     [](const Body& b) {
         const double front = 1300 + 185 * std::tan(20 * kDeg);
         for (const double x : {0.0, 1000.0}) {
             SCOPED_TRACE(x);
             EXPECT_TRUE(b.has(x, 0, 1300));
             EXPECT_TRUE(b.has(x, -185, front));
         }
     }},
    // Two different heights typed after a slope: the heights win, the top falls along the wall
    // from 1300 to 1100 and is level across it.
    {"HoehenNachNeigung", wall("Rohfussboden=1 | Neigung=20 | Hoehe1=1300 | Hoehe2=1100"),
     [](const Body& b) {
         for (const double y : {0.0, -185.0}) {
             SCOPED_TRACE(y);
             EXPECT_TRUE(b.has(0, y, 1300));
             EXPECT_TRUE(b.has(1000, y, 1100));
         }
         EXPECT_NEAR(b.max.z, 1300, 0.01);
     }},
    // "Dachform 1": 1100 at the start, 1000 at the end 900 along, the ridge 1400 high 400 from the
    // start; 250 deep. ("Hoehe2" follows "Hoehe1" as it is typed, so it is typed after it.)
    {"Dachform1",
     roof("Rohfussboden=1 | Tab=Dachform 1 | Hoehe1=1100 | Hoehe2=1000 | Hoehe3=1400 | "
          "Laenge1=900 | Laenge2=400 | Tiefe=250"),
     [](const Body& b) {
         for (const double y : {0.0, -250.0}) {
             SCOPED_TRACE(y);
             EXPECT_TRUE(b.has(0, y, 1100));
             EXPECT_TRUE(b.has(400, y, 1400));
             EXPECT_TRUE(b.has(900, y, 1000));
         }
         EXPECT_NEAR(b.max.x, 900, 0.01);
         EXPECT_NEAR(b.min.y, -250, 0.01);
         EXPECT_NEAR(b.max.z, 1400, 0.01);
     }},
    // "Dachform 2": 1100 at the start, the first ridge 1400 high at 300, the second 1300 high at
    // 700, 1000 at the end 1000 along; 200 deep.
    {"Dachform2",
     roof("Rohfussboden=1 | Tab=Dachform 2 | Hoehe1=1100 | Hoehe2=1000 | Hoehe3=1400 | "
          "Hoehe4=1300 | Laenge1=1000 | Laenge2=300 | Laenge3=700 | Tiefe=200"),
     [](const Body& b) {
         for (const double y : {0.0, -200.0}) {
             SCOPED_TRACE(y);
             EXPECT_TRUE(b.has(0, y, 1100));
             EXPECT_TRUE(b.has(300, y, 1400));
             EXPECT_TRUE(b.has(700, y, 1300));
             EXPECT_TRUE(b.has(1000, y, 1000));
         }
         EXPECT_NEAR(b.min.y, -200, 0.01);
         EXPECT_EQ(b.vertices.size(), 12u);
     }},
    // The ridges' places and heights "zeigen": each asked on the command line and typed there
    // (the places from the start, the heights as distances), then the side picked.
    {"Dachform2Zeigen",
     roof("Rohfussboden=1 | Tab=Dachform 2 | Hoehe1=1100 | Hoehe2=1000 | Hoehe3=zeigen | "
          "Hoehe4=zeigen | Laenge1=1000 | Laenge2=zeigen | Laenge3=zeigen | Tiefe=200",
          "0,0\n1,0\n300\n700\n1400\n1300\n500,-500\n"),
     [](const Body& b) {
         for (const double y : {0.0, -200.0}) {
             SCOPED_TRACE(y);
             EXPECT_TRUE(b.has(0, y, 1100));
             EXPECT_TRUE(b.has(300, y, 1400));
             EXPECT_TRUE(b.has(700, y, 1300));
             EXPECT_TRUE(b.has(1000, y, 1000));
         }
     }},
    // The same heights above the finished floor: every one of the four, the ridges too, stands
    // the fresh plan's floor build-up of 100 higher.
    {"Dachform2Fertigfussboden",
     roof("Fertigfussboden=1 | Tab=Dachform 2 | Hoehe1=1100 | Hoehe2=1000 | Hoehe3=1400 | "
          "Hoehe4=1300 | Laenge1=1000 | Laenge2=300 | Laenge3=700 | Tiefe=200"),
     [](const Body& b) {
         EXPECT_TRUE(b.has(0, 0, 1200));
         EXPECT_TRUE(b.has(300, 0, 1500));
         EXPECT_TRUE(b.has(700, 0, 1400));
         EXPECT_TRUE(b.has(1000, 0, 1100));
     }},
};

// ---------------------------------------------------------------------------------------------
// BP_DrawOpening and BP_DrawAlcove in the wall of the first row (0,0 to 1000,0, 1300 high).

const std::string kWall = wall("Rohfussboden=1 | Hoehe1=1300 | Hoehe2=1300");

const Row kOpeningRows[] = {
    // Picked from x 300 to 800 on the back line; sill 300, width 400, height 500: the hole runs
    // from x 300 to 700 and from z 300 to 800, through the whole depth. (An opening keeps 2 × the
    // cladding + 180 from either end of the wall, else it is dropped.)
    {"Fenster", kWall + "BP_DrawOpening\n300,0\n800,0\n300\n400\n500\n",
     [](const Body& b) {
         for (const double x : {300.0, 700.0})
             for (const double z : {300.0, 800.0}) {
                 SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
                 EXPECT_TRUE(b.has(x, 0, z));
                 EXPECT_TRUE(b.has(x, -185, z));
             }
     }},
    // The points picked the other way round: the opening still starts at the smaller place; a
    // door from the floor, 300 wide and 1000 high.
    {"FensterRueckwaerts", kWall + "BP_DrawOpening\n700,0\n400,0\n0\n300\n1000\n",
     [](const Body& b) {
         for (const double x : {400.0, 700.0})
             for (const double z : {0.0, 1000.0}) {
                 SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
                 EXPECT_TRUE(b.has(x, 0, z));
             }
     }},
    // BP_DrawAlcove in the shipped pre-wall (along X from 1000 to 2200, back at y 2000, front at
    // 1800, standing free): an alcove of the default size (600 wide, 300 high on a sill of 600),
    // open to the back and 2 short of the front. Picked near the start and typed 300 from it:
    // x 1300 to 1900.
    {"NischeVomAnfang", "BP_DrawAlcove\n1100,2000\n300\n",
     [](const Body& b) {
         for (const double x : {1300.0, 1900.0})
             for (const double z : {600.0, 900.0}) {
                 SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
                 EXPECT_TRUE(b.has(x, 2000, z));
                 EXPECT_TRUE(b.has(x, 1802, z));
             }
     },
     shippedWall()},
    // Picked near the end and typed 280 from it: x 1320 to 1920.
    {"NischeVomEnde", "BP_DrawAlcove\n2100,2000\n280\n",
     [](const Body& b) {
         for (const double x : {1320.0, 1920.0})
             for (const double z : {600.0, 900.0}) {
                 SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
                 EXPECT_TRUE(b.has(x, 2000, z));
                 EXPECT_TRUE(b.has(x, 1802, z));
             }
     },
     shippedWall()},
    // The alcove's size from the settings a user sets on the command line: 400 wide, 450 high on
    // a sill of 300, typed 300 from the start: x 1300 to 1700, z 300 to 750.
    {"NischeEinstellungen",
     "(tvxsetvar \"NISCHE_BREITE\" 400)\n(tvxsetvar \"NISCHE_HOEHE\" 450)\n"
     "(tvxsetvar \"NISCHE_BRUESTUNG\" 300)\nBP_DrawAlcove\n1100,2000\n300\n",
     [](const Body& b) {
         for (const double x : {1300.0, 1700.0})
             for (const double z : {300.0, 750.0}) {
                 SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
                 EXPECT_TRUE(b.has(x, 2000, z));
                 EXPECT_TRUE(b.has(x, 1802, z));
             }
     },
     shippedWall()},
};

class PreWallOpeningSweep : public testing::TestWithParam<Row> {};

TEST_P(PreWallOpeningSweep, TheTypedValueIsDrawn)
{
    run(GetParam(), "opening-sweep");
}

INSTANTIATE_TEST_SUITE_P(BP_DrawOpening, PreWallOpeningSweep, testing::ValuesIn(kOpeningRows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

class PreWallDialogSweep : public testing::TestWithParam<Row> {};

TEST_P(PreWallDialogSweep, TheTypedFieldIsDrawn)
{
    run(GetParam(), "prewall-sweep");
}

INSTANTIATE_TEST_SUITE_P(BP_InstallWall, PreWallDialogSweep, testing::ValuesIn(kWallRows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Dachform, PreWallDialogSweep, testing::ValuesIn(kRoofRows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(EckwandImRaum, CornerWallDialogSweep, testing::ValuesIn(kCornerInRoomRows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// The rows as the sweep tables list them.
std::vector<e2e::tables::ScriptedRow> preWallTableRows(const Row* begin, const Row* end)
{
    std::vector<e2e::tables::ScriptedRow> all;
    for (const Row* row = begin; row != end; ++row)
        all.push_back(dialog_sweep::scriptedRow(row->name, row->script, row->input));
    return all;
}

[[maybe_unused]] const bool kPreWallTables =
    e2e::tables::addTable(
        "BP_InstallWall",
        [] { return preWallTableRows(std::begin(kWallRows), std::end(kWallRows)); }) &&
    e2e::tables::addTable(
        "Dachform", [] { return preWallTableRows(std::begin(kRoofRows), std::end(kRoofRows)); }) &&
    e2e::tables::addTable(
        "Eckwand",
        [] { return preWallTableRows(std::begin(kCornerRows), std::end(kCornerRows)); }) &&
    e2e::tables::addTable("EckwandImRaum",
                          [] {
                              return preWallTableRows(std::begin(kCornerInRoomRows),
                                                      std::end(kCornerInRoomRows));
                          }) &&
    e2e::tables::addTable(
        "BP_DrawOpening",
        [] { return preWallTableRows(std::begin(kOpeningRows), std::end(kOpeningRows)); }) &&
    e2e::tables::addTable("EckwandImRaumVerbinder", [] {
        return dialog_sweep::tableRows(kCornerConnectors, [](const CornerConnector& row) {
            return dialog_sweep::scriptedRow(row.name, row.script);
        });
    });

} // namespace
} // namespace prewall_sweep
