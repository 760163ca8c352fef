// Pre-walls on both storeys of a house a new user draws in cadhost with the storeys side by side
// (a plan, every storey's floor at 0): the upper storey's drawing laid over the ground floor's or
// placed beside it, its rooms entered over the ground floor's walls, the walls made by
// CreateWalls storey by storey. A pre-wall picked on a wall face is measured from the corners of
// its own storey and framed against its wall; the walls and contours of each storey lie on its
// layers at 0. A drawing whose upper storey's walls stand at the storey's real elevation (drawn
// before anybody chose the drawing mode, or stacked and then switched to side by side) gets its
// pre-walls framed against them all the same.
#include "tests/e2e/CadhostRun.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// A point as the script types it, moved along x.
std::string sideBySideAt(double dx, double x, double y)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", dx + x, y);
    return text;
}

// The house, 12000 x 6240 with outer walls 240 thick: the ground floor (EG) 3000 high from 0,
// the upper storey (OG) 3000 high from 3000, each storey's slab 200. Rooms (their walls' inner
// faces; partitions 115 thick): ground floor living room x 240 .. 3800 and kitchen x 3915 ..
// 11760; upper storey bedroom x 240 .. 6500 and WC room x 6615 .. 11760; all y 240 .. 6000. The
// upper storey's drawing lies `dx` to the east of the ground floor's. `mode` opens the script
// (the drawing-mode page, or nothing); with the storeys side by side an outline asks for its
// reference point, its south-west corner. `wallsBetween`: CreateWalls runs after the ground
// floor too, so that the upper rooms are entered over the ground floor's walls.
std::string sideBySideHouse(const std::string& mode, double dx, bool referencePoints,
                            bool wallsBetween)
{
    std::string script = mode + "TvxGeschosse\nEntfernen\nDG\n"
                                "TvxGeschosse\nEntfernen\nOG2\n"
                                "TvxGeschosse\nUmbenennen\nOG1\nObergeschoss\nOG\n"
                                "TvxGeschosse\nKote\nOG\n3000\n3000\n"
                                "TvxGeschosse\nKote\nEG\n0\n3000\n";
    const std::string walls = "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\n"
                              "CreateWalls\n";
    const struct Room {
        const char* number;
        const char* name;
        double x0, x1, label;
    } ground[] = {{"1.01", "Wohnen", 240, 3800, 2000}, {"1.02", "Kueche", 3915, 11760, 8000}},
      upper[] = {{"2.01", "Schlafen", 240, 6500, 3000}, {"2.02", "WC", 6615, 11760, 9000}};
    auto storey = [&](const char* key, double x, const auto& rooms) {
        script += std::string("TvxGeschosse\nAktuell\n") + key + "\nInputStoreyContour\n" +
                  sideBySideAt(x, 0, 0) + "\n" + sideBySideAt(x, 12000, 0) + "\n" +
                  sideBySideAt(x, 12000, 6240) + "\n" + sideBySideAt(x, 0, 6240) + "\nSchließen\n";
        if (referencePoints)
            script += sideBySideAt(x, 0, 0) + "\n";
        for (const Room& room : rooms)
            script += std::string("#dialog CDlgRoomData | Nr=") + room.number +
                      " | Bezeichnung=" + room.name + " | OK\nInputRoomRectangle\n" +
                      sideBySideAt(x, room.x0, 240) + "\n" + sideBySideAt(x, room.x1, 6000) + "\n" +
                      sideBySideAt(x, room.label, 3000) + "\n";
    };
    storey("EG", 0, ground);
    if (wallsBetween)
        script += walls;
    storey("OG", dx, upper);
    return script + walls;
}

// A pre-wall 2400 long, 1500 high and 200 deep, standing on the raw floor, picked on a wall face
// at the point and placed 400 from the corner nearer to the pick.
std::string sideBySidePreWall(const std::string& pick)
{
    return "BP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Trennwand=0 | Laenge1=2400 | "
           "Hoehe1=1500 | Hoehe2=1500 | Tiefe=200 | Zeichnen\n" +
           pick + "\n400\n#dialog CVorwandDlg | Beenden\n";
}

// What the drawing holds of the building and the pre-walls, each as a line of text: contour
// areas (layer and outline), architecture walls (layer, axis from its lower end, width, height),
// pre-wall bodies (layer and the box of their vertices), and the number of frame profiles per
// layer.
struct SideBySideDrawing {
    std::vector<std::string> contours;
    std::vector<std::string> walls;
    std::vector<std::string> bodies;
    std::map<std::string, int> profiles;
};

std::string sideBySidePoint(const Point3d& p)
{
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g,%g", p.x, p.y, p.z);
    return text;
}

SideBySideDrawing sideBySideRead(const fs::path& path)
{
    SideBySideDrawing d;
    const auto drawing = e2e::readDrawing(path);
    EXPECT_TRUE(drawing) << path;
    if (!drawing)
        return d;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        // Each entity is opened below by its kind; its layer is read first.
        std::string layer;
        if (ObjectPtr<host::db::Entity> entity(id); entity)
            layer = entity->layer();
        tvxDbContourArea area;
        if (area.open(id)) {
            std::string text = layer;
            for (const Point3d& p : area.outline())
                text += " " + sideBySidePoint(p);
            d.contours.push_back(text);
        } else if (ObjectPtr<host::db::ArchWall> wall(id); wall) {
            Point3d a = wall->start();
            Point3d b = wall->end();
            if (b.x < a.x || (b.x == a.x && b.y < a.y))
                std::swap(a, b);
            char text[64];
            std::snprintf(text, sizeof text, " w%g h%g", wall->width(), wall->height());
            d.walls.push_back(layer + " " + sideBySidePoint(a) + " " + sideBySidePoint(b) + text);
        } else if (ObjectPtr<host::db::PolyFaceMesh> mesh(id);
                   mesh && !mesh->xData("TARVEX_Iwand").empty()) {
            Point3d low(1e300, 1e300, 1e300);
            Point3d high(-1e300, -1e300, -1e300);
            for (const Point3d& v : mesh->vertexPositions()) {
                low = Point3d(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
                high = Point3d(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
            }
            d.bodies.push_back(layer + " " + sideBySidePoint(low) + " " + sideBySidePoint(high));
        } else if (ObjectPtr<host::db::BlockReference> ref(id);
                   ref && ref->blockName() == "Profil") {
            ++d.profiles[layer];
        }
    }
    for (auto* list : {&d.contours, &d.walls, &d.bodies})
        std::sort(list->begin(), list->end());
    return d;
}

// The contours and walls of a storey (its layer key), shifted by dx, at the elevation z, as the
// drawing should hold them by hand: the outline and the two rooms; the outer walls on axes 120
// inside the outline, meeting at their axes' corners, and the partition between the rooms.
struct SideBySideStorey {
    const char* key;
    double partitionFace; // the west face of the partition
};

void sideBySideExpectStorey(const SideBySideDrawing& d, const SideBySideStorey& storey, double dx,
                            double z)
{
    SCOPED_TRACE(storey.key);
    const std::string contourLayer = std::string(storey.key) + "_1_A_GR_RAUMKONT_$OHNE$";
    const std::string wallLayer = std::string(storey.key) + "_1_A_GR_WÄNDE_$OHNE$";
    auto box = [&](double x0, double y0, double x1, double y1) {
        return contourLayer + " " + sideBySidePoint({dx + x0, y0, z}) + " " +
               sideBySidePoint({dx + x1, y0, z}) + " " + sideBySidePoint({dx + x1, y1, z}) + " " +
               sideBySidePoint({dx + x0, y1, z});
    };
    const double p = storey.partitionFace;
    std::vector<std::string> contours{box(0, 0, 12000, 6240), box(240, 240, p, 6000),
                                      box(p + 115, 240, 11760, 6000)};
    auto wall = [&](double x0, double y0, double x1, double y1, double width) {
        char text[32];
        std::snprintf(text, sizeof text, " w%g h2800", width);
        return wallLayer + " " + sideBySidePoint({dx + x0, y0, z}) + " " +
               sideBySidePoint({dx + x1, y1, z}) + text;
    };
    std::vector<std::string> walls{
        wall(120, 120, 11880, 120, 240), wall(120, 6120, 11880, 6120, 240),
        wall(120, 120, 120, 6120, 240), wall(11880, 120, 11880, 6120, 240),
        wall(p + 57.5, 120, p + 57.5, 6120, 115)};
    std::sort(contours.begin(), contours.end());
    std::sort(walls.begin(), walls.end());
    std::vector<std::string> heldContours;
    for (const std::string& c : d.contours)
        if (c.rfind(contourLayer, 0) == 0)
            heldContours.push_back(c);
    std::vector<std::string> heldWalls;
    for (const std::string& w : d.walls)
        if (w.rfind(wallLayer, 0) == 0)
            heldWalls.push_back(w);
    EXPECT_EQ(heldContours, contours);
    EXPECT_EQ(heldWalls, walls);
}

std::size_t sideBySideCount(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(BathsuiteSideBySide,
     APreWallOnEitherStoreyIsMeasuredFromItsOwnStoreysWallsAndFramedAgainstThem)
{
    const struct {
        const char* name;
        double dx; // where the upper storey's drawing lies
        const char* picture;
    } layouts[] = {
        {"the upper storey drawn over the ground floor", 0, "nebeneinander-ueber.png"},
        {"the upper storey drawn beside the ground floor", 20000, "nebeneinander-daneben.png"}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const double dx = layout.dx;
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "haus.dxf";
        const std::string script =
            sideBySideHouse("#desktop DlgDrawingMode | Nebeneinander=1\n", dx, true, true) +
            "TvxGeschosse\nAktuell\nOG\n" +
            // The north wall's face in the WC room and in the bedroom (over the ground floor's
            // partition where the storeys lie over one another); the first wall framed again.
            sideBySidePreWall(sideBySideAt(dx, 7000, 6000)) +
            sideBySidePreWall(sideBySideAt(dx, 4500, 6000)) + "BP_Construct\n" +
            sideBySideAt(dx, 8000, 5800) + "\n" +
            // The ground floor's kitchen.
            "TvxGeschosse\nAktuell\nEG\n" + sideBySidePreWall("7000,6000") + "BP_Construct\n" +
            "5000,5800\n";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        e2e::checkDrawingAndPicture(output, layout.picture);

        // Each pick found a wall line; each wall stood against its building wall, so it was
        // framed when drawn and again by BP_Construct (a free-standing wall of this length
        // would be refused by the checks instead).
        EXPECT_EQ(sideBySideCount(result.transcript, "Abstand aus der Ecke <0>: 400"), 3u)
            << result.transcript;
        EXPECT_FALSE(result.hasLine("freistehende Wand")) << result.transcript;
        EXPECT_EQ(sideBySideCount(result.transcript, "Wandgewicht Installationswand"), 3u)
            << result.transcript;
        EXPECT_EQ(sideBySideCount(result.transcript, "Gewicht der Installationswand: 29.4 kg"), 2u)
            << result.transcript;

        // Side by side, every storey's contours and walls lie at 0, on its own layers; the
        // walls stand 3000 - 200 = 2800 high.
        SideBySideDrawing d = sideBySideRead(output);
        sideBySideExpectStorey(d, {"EG", 3800}, 0, 0);
        sideBySideExpectStorey(d, {"OG", 6500}, dx, 0);
        EXPECT_EQ(d.contours.size(), 6u);
        EXPECT_EQ(d.walls.size(), 10u);

        // By hand, each face runs between the corners its own storey's walls make with it, and
        // the wall starts 400 from the corner nearer to the pick, 2400 long, its depth (200) on
        // the room's side of the north face at y 6000, on the plan's floor at 0, 1500 high:
        //   upper storey, WC room (x 6615 .. 11760), pick at 7000: x 7015 .. 9415;
        //   upper storey, bedroom (x 240 .. 6500), pick at 4500: from 6100 back to 3700;
        //   ground floor, kitchen (x 3915 .. 11760), pick at 7000: x 4315 .. 6715.
        auto body = [](const char* layer, double x0, double x1) {
            return std::string(layer) + " " + sideBySidePoint({x0, 5800, 0}) + " " +
                   sideBySidePoint({x1, 6000, 1500});
        };
        std::vector<std::string> bodies{body("EG_1_A_03_VWÄNDE_$OHNE$", 4315, 6715),
                                        body("OG_1_A_01_VWÄNDE_$OHNE$", dx + 7015, dx + 9415),
                                        body("OG_1_A_02_VWÄNDE_$OHNE$", dx + 3700, dx + 6100)};
        EXPECT_EQ(d.bodies, bodies);
        for (const char* frame :
             {"OG_1_S_01_BEFEST_$OHNE$", "OG_1_S_02_BEFEST_$OHNE$", "EG_1_S_03_BEFEST_$OHNE$"})
            EXPECT_GT(d.profiles[frame], 0) << frame;
    }
}

TEST(BathsuiteSideBySide, APreWallIsFramedAgainstUpperWallsStandingAtTheStoreysRealElevation)
{
    const struct {
        const char* name;
        const char* before; // opens the drawing's script
        const char* after;  // ends it
        const char* picture;
    } drawings[] = {
        // The building manager stacks the storeys until the user chooses, while the drawing is
        // a plan.
        {"the drawing mode never chosen", "", "", "vorwaende-nie-gewaehlt.png"},
        {"drawn stacked, then switched to side by side",
         "#desktop DlgDrawingMode | Uebereinander=1\n",
         "#desktop DlgDrawingMode | Nebeneinander=1\n", "vorwaende-umgestellt.png"},
    };
    for (const auto& drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path saved = folder / "haus.dxf";
        const e2e::CadhostResult made = e2e::runCadhostFresh(
            folder, home.path(),
            sideBySideHouse(drawing.before, 0, false, false) + "-LAYER\nON\n*\n\n" + drawing.after,
            {"-o", saved.string()});
        ASSERT_EQ(made.status, 0) << made.transcript << made.errors;
        // The drawing as saved: the upper storey's contours and walls at its elevation 3000.
        const SideBySideDrawing before = sideBySideRead(saved);
        sideBySideExpectStorey(before, {"EG", 3800}, 0, 0);
        sideBySideExpectStorey(before, {"OG", 6500}, 0, 3000);

        // Opened again by another user: pre-walls on both storeys in the plan.
        e2e::TempFolder otherHome;
        const fs::path output = folder / "vorwaende.dxf";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, otherHome.path(),
                                 "(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\nTvxGeschosse\nAktuell\nOG\n" +
                                     sideBySidePreWall("7000,6000") + "BP_Construct\n8000,5800\n" +
                                     "TvxGeschosse\nAktuell\nEG\n" + sideBySidePreWall("7000,6000"),
                                 {"-i", saved.string(), "-o", output.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        e2e::checkDrawingAndPicture(output, drawing.picture);
        EXPECT_TRUE(result.hasLine("(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n0\n")) << result.transcript;
        EXPECT_EQ(sideBySideCount(result.transcript, "Abstand aus der Ecke <0>: 400"), 2u)
            << result.transcript;
        EXPECT_FALSE(result.hasLine("freistehende Wand")) << result.transcript;
        EXPECT_EQ(sideBySideCount(result.transcript, "Wandgewicht Installationswand"), 2u)
            << result.transcript;
        EXPECT_TRUE(result.hasLine("Gewicht der Installationswand: 29.4 kg")) << result.transcript;
        // By hand as in the drawing side by side: the upper one against the WC room's north
        // face (x 6615 .. 11760) from 7015, the lower against the kitchen's (x 3915 .. 11760)
        // from 4315, both on the plan's floor at 0.
        SideBySideDrawing d = sideBySideRead(output);
        EXPECT_EQ(d.bodies,
                  (std::vector<std::string>{"EG_1_A_02_VWÄNDE_$OHNE$ 4315,5800,0 6715,6000,1500",
                                            "OG_1_A_01_VWÄNDE_$OHNE$ 7015,5800,0 9415,6000,1500"}));
        EXPECT_GT(d.profiles["OG_1_S_01_BEFEST_$OHNE$"], 0);
        EXPECT_GT(d.profiles["EG_1_S_02_BEFEST_$OHNE$"], 0);
    }
}

} // namespace
