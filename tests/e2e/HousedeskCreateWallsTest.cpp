// CreateWalls run by a new user on the contours of a flat of five rooms: the walls stand where
// the rooms' faces say, with their widths and the storey's height, corners joined; a second run
// replaces them without doubling any and one undo step takes it back; after a room is erased a
// run makes the walls of the rooms left; a run cancelled while walls are being found leaves the
// walls as they were. A pre-wall placed on a generated wall's face stands against it. The open
// ends of a partition are reported; DeleteWalls erases the walls and one undo brings them back.
// ConnectWalls joins an architect's walls that stop short of their corner and bridges two
// parallel ones.
#include "tests/e2e/CadhostRun.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/archlink/AecInit.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;

struct tCreateWallsE2eWalls {
    std::vector<std::string> walls; // "x,y-x,y w h", sorted
    std::set<std::string> handles;
    std::vector<std::string> layers;
};

tCreateWallsE2eWalls createWallsE2eRead(const fs::path& path)
{
    tCreateWallsE2eWalls out;
    EXPECT_EQ(e2e::independentCheck(path), "") << path;
    const auto drawing = e2e::readDrawing(path);
    if (!drawing)
        return out;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        AecDbWall wall;
        if (!wall.open(id))
            continue;
        // A wall drawn either way round is the same wall.
        host::geom::Point3d a = wall.startPoint();
        host::geom::Point3d b = wall.endPoint();
        if (b.x < a.x || (b.x == a.x && b.y < a.y))
            std::swap(a, b);
        char text[160];
        std::snprintf(text, sizeof text, "%g,%g-%g,%g w%g h%g", a.x, a.y, b.x, b.y, wall.width(),
                      wall.baseHeight());
        out.walls.push_back(text);
        ObjectPtr<host::db::Entity> entity(id);
        out.handles.insert(entity->handle().toString());
        out.layers.push_back(entity->layer());
    }
    std::sort(out.walls.begin(), out.walls.end());
    return out;
}

std::vector<std::string> createWallsE2eSorted(std::vector<std::string> walls)
{
    std::sort(walls.begin(), walls.end());
    return walls;
}

TEST(HousedeskCreateWalls, AFlatOfFiveRoomsGetsItsWallsAndARunReplacesThemOnce)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path first = folder / "wohnung-1.dxf";
    const fs::path again = folder / "wohnung-2.dxf";
    const fs::path undone = folder / "wohnung-3.dxf";
    const fs::path fewer = folder / "wohnung-4.dxf";
    const fs::path cancelled = folder / "wohnung-5.dxf";
    const std::string generate = "#dialog CDlgCreateWalls | Geschosse=Erdgeschoss=1 | Generieren\n";
    // A storey outline of 12000 x 8000; outer walls 240, inner walls 115 thick: Wohnen and
    // Küche below, Bad, Flur and Schlafen above.
    const std::string script =
        "#desktop DlgDrawingMode | Nebeneinander=1\n"
        "InputStoreyContour\n0,0\n12000,0\n12000,8000\n0,8000\nSchließen\n500,500\n"
        "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Wohnen | OK\n"
        "InputRoomRectangle\n240,240\n6000,5000\n3000,2500\n"
        "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Küche | OK\n"
        "InputRoomRectangle\n6115,240\n11760,5000\n9000,2500\n"
        "#dialog CDlgRoomData | Nr=3 | Bezeichnung=Bad | OK\n"
        "InputRoomRectangle\n240,5115\n4000,7760\n2000,6500\n"
        "#dialog CDlgRoomData | Nr=4 | Bezeichnung=Flur | OK\n"
        "InputRoomRectangle\n4115,5115\n8000,7760\n6000,6500\n"
        "#dialog CDlgRoomData | Nr=5 | Bezeichnung=Schlafen | OK\n"
        "InputRoomRectangle\n8115,5115\n11760,7760\n10000,6500\n"
        // The dialog opens with no storey checked when there are several.
        "#dialog CDlgCreateWalls | @describe= | -\n" +
        generate + "CreateWalls\n#save " + first.string() + "\n" + generate +
        "CreateWalls\n#save " + again.string() + "\nU\n#save " + undone.string() +
        "\n"
        // Schlafen and its label erased, the walls made again.
        "#select W 8100,5100 11770,7770\nERASE\n" +
        generate + "CreateWalls\n#save " + fewer.string() +
        "\n"
        // Abbrechen pressed while the walls are being found.
        + generate + "#dialog CDlgCreateWalls | Abbrechen\nCreateWalls\n#save " +
        cancelled.string() + "\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home.path(), script, {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("  AlleGeschosse (check box) = 0")) << result.transcript;
    EXPECT_TRUE(result.hasLine("  Geschosse [ ] Erdgeschoss")) << result.transcript;
    EXPECT_TRUE(result.hasLine("  MaxWandstaerke (edit) = 800")) << result.transcript;

    // By hand: outer walls on the axes 120 inside the outline, inner walls halfway between the
    // rooms' faces, the long inner wall from the Bad's partition to the east wall merged from
    // three pieces; height 2750 - 200 (EG's height and slab) = 2550.
    const std::vector<std::string> flat = createWallsE2eSorted({
        "120,120-11880,120 w240 h2550",          // south
        "11880,120-11880,7880 w240 h2550",       // east
        "120,7880-11880,7880 w240 h2550",        // north
        "120,120-120,7880 w240 h2550",           // west
        "6057.5,120-6057.5,5057.5 w115 h2550",   // Wohnen | Küche
        "120,5057.5-4057.5,5057.5 w115 h2550",   // Wohnen | Bad
        "4057.5,5057.5-11880,5057.5 w115 h2550", // Wohnen, Küche | Flur, Schlafen
        "4057.5,5057.5-4057.5,7880 w115 h2550",  // Bad | Flur
        "8057.5,5057.5-8057.5,7880 w115 h2550",  // Flur | Schlafen
    });
    const tCreateWallsE2eWalls w1 = createWallsE2eRead(first);
    EXPECT_EQ(w1.walls, flat);
    for (const std::string& layer : w1.layers)
        EXPECT_EQ(layer, "EG_1_A_GR_WÄNDE_$OHNE$");

    // Run again: the same walls, all new, none twice.
    const tCreateWallsE2eWalls w2 = createWallsE2eRead(again);
    EXPECT_EQ(w2.walls, flat);
    for (const std::string& h : w2.handles)
        EXPECT_EQ(w1.handles.count(h), 0u) << h;

    // One undo step takes the whole run back: the first walls stand again.
    const tCreateWallsE2eWalls w3 = createWallsE2eRead(undone);
    EXPECT_EQ(w3.walls, flat);
    EXPECT_EQ(w3.handles, w1.handles);

    // Without Schlafen: Flur's east face and the Küche's north face have no partner beyond
    // x 8000 and y 5000, so the north wall, the long inner wall and the east wall end there.
    // The wall between Flur and Schlafen, which no contour gives any more, is no wall a new one
    // replaces: it stays as it stood.
    const tCreateWallsE2eWalls w4 = createWallsE2eRead(fewer);
    EXPECT_EQ(w4.walls, createWallsE2eSorted({
                            "120,120-11880,120 w240 h2550",
                            "11880,120-11880,5000 w240 h2550",
                            "120,7880-8000,7880 w240 h2550",
                            "120,120-120,7880 w240 h2550",
                            "6057.5,120-6057.5,5057.5 w115 h2550",
                            "120,5057.5-4057.5,5057.5 w115 h2550",
                            "4057.5,5057.5-8000,5057.5 w115 h2550",
                            "4057.5,5057.5-4057.5,7880 w115 h2550",
                            "8057.5,5057.5-8057.5,7880 w115 h2550",
                        }));

    // Cancelled: the walls before the run, the very same ones.
    const tCreateWallsE2eWalls w5 = createWallsE2eRead(cancelled);
    EXPECT_EQ(w5.walls, w4.walls);
    EXPECT_EQ(w5.handles, w4.handles);
}

TEST(HousedeskCreateWalls, APreWallStandsAgainstAGeneratedWall)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "bad.dxf";
    // A bath of 3760 x 2760 inside outer walls of 240; a pre-wall 2400 long and 200 deep placed
    // by picking the north wall's room face (y 3000), 300 from its corner.
    const std::string script =
        "#desktop DlgDrawingMode | Nebeneinander=1\n"
        "InputStoreyContour\n0,0\n4240,0\n4240,3240\n0,3240\nSchließen\n500,500\n"
        "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Bad | OK\n"
        "InputRoomRectangle\n240,240\n4000,3000\n2000,1500\n"
        "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\n"
        "CreateWalls\n"
        "BP_InstallWall\n"
        "#dialog CVorwandDlg | Rohfussboden=1 | Trennwand=0 | Laenge1=2400 | Hoehe1=1500 | "
        "Hoehe2=1500 | Tiefe=200 | Zeichnen\n"
        "2000,3000\n300\n"
        "#dialog CVorwandDlg | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The pick found a building wall: the dialog asks for the distance from its corner, as it
    // does on the walls of the bathroom example.
    EXPECT_TRUE(result.hasLine("Abstand aus der Ecke <0>: 300")) << result.transcript;
    const tCreateWallsE2eWalls walls = createWallsE2eRead(output);
    EXPECT_EQ(walls.walls.size(), 4u);

    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    std::vector<host::geom::Point3d> body;
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh.ok())
            body = mesh->vertexPositions();
    ASSERT_FALSE(body.empty());
    // Its back on the wall's face, its front 200 into the room, 2400 along the face, beginning
    // 300 from the corner the user sees: the west wall's room face at x 240, not the walls'
    // axes meeting at x 120.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const host::geom::Point3d& p : body) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(maxY, 3000, 1e-6);
    EXPECT_NEAR(minY, 2800, 1e-6);
    EXPECT_NEAR(minX, 540, 1e-6);
    EXPECT_NEAR(maxX, 2940, 1e-6);
}

TEST(HousedeskCreateWalls, OpenEndsAreReportedAndDeleteWallsIsOneUndoStep)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path made = folder / "trennwand.dxf";
    const fs::path deleted = folder / "geloescht.dxf";
    const fs::path back = folder / "zurueck.dxf";
    // Two rooms side by side, no storey outline: one partition of 115 whose two ends are free.
    const std::string script = "#desktop DlgDrawingMode | Nebeneinander=1\n"
                               "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Büro | OK\n"
                               "InputRoomRectangle\n0,0\n4000,3000\n2000,1500\n"
                               "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Lager | OK\n"
                               "InputRoomRectangle\n4115,0\n8000,3000\n6000,1500\n"
                               "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\n"
                               "CreateWalls\n#save " +
                               made.string() +
                               "\n"
                               "#select C -100,-100 9000,4000\nShowOpenWalls\nswc\n4000,1500\n\n"
                               "DeleteWalls\n#save " +
                               deleted.string() + "\nU\n#save " + back.string() + "\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home.path(), script, {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const tCreateWallsE2eWalls walls = createWallsE2eRead(made);
    ASSERT_EQ(walls.walls, std::vector<std::string>{"4057.5,0-4057.5,3000 w115 h2550"});
    // Both ends of the partition, each a report of the navigator.
    std::size_t reported = 0;
    for (std::size_t at = result.transcript.find("Offene Wandenden: Nicht verbundenes Wandende");
         at != std::string::npos;
         at = result.transcript.find("Offene Wandenden: Nicht verbundenes Wandende", at + 1))
        ++reported;
    EXPECT_EQ(reported, 2u) << result.transcript;
    // The partition is joined to no wall.
    EXPECT_NE(result.transcript.find(") hat 0 Verbindung(en)"), std::string::npos)
        << result.transcript;
    EXPECT_TRUE(createWallsE2eRead(deleted).walls.empty());
    const tCreateWallsE2eWalls restored = createWallsE2eRead(back);
    EXPECT_EQ(restored.walls, walls.walls);
    EXPECT_EQ(restored.handles, walls.handles);
}

TEST(HousedeskCreateWalls, ConnectWallsJoinsAnLAndBridgesParallelWalls)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "rohbau.dxf";
    {
        // An architect's walls, 240 thick: an L stopping 100 short of its corner at 4000,0, and
        // two parallel walls whose ends face each other 300 apart.
        host::db::Database db;
        ASSERT_TRUE(archlink::InitAec(&db, nullptr));
        auto wall = [&](const host::geom::Point3d& from, const host::geom::Point3d& to) {
            AecDbWall w;
            ASSERT_TRUE(w.set(from, to, {0, 0, 1}));
            ASSERT_TRUE(w.setInstanceWidth(240));
            ASSERT_TRUE(w.setBaseHeight(2550));
            ASSERT_FALSE(w.append(&db).isNull());
        };
        wall({0, 0, 0}, {3900, 0, 0});
        wall({4000, 100, 0}, {4000, 3000, 0});
        wall({0, 6000, 0}, {2000, 6000, 0});
        wall({2000, 6300, 0}, {4000, 6300, 0});
        ASSERT_TRUE(host::dxf::writeDxfFile(db, input).ok());
    }
    const fs::path output = folder / "verbunden.dxf";
    // Each wall picked on one of its faces.
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), "ConnectWalls\n2000,120\n3880,2000\n1000,6120\n3000,6180\n\n",
        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("verbinden mit 2. Wand: 3880,2000")) << result.transcript;
    EXPECT_NE(result.transcript.find("fertig"), std::string::npos) << result.transcript;
    // The L meets at its corner; the filler from 2000,6000 to 2000,6300 is
    // min(0.75 x 300, (240 + 240) / 4) = 120 wide.
    EXPECT_EQ(createWallsE2eRead(output).walls,
              createWallsE2eSorted({"0,0-4000,0 w240 h2550", "4000,0-4000,3000 w240 h2550",
                                    "0,6000-2000,6000 w240 h2550", "2000,6300-4000,6300 w240 h2550",
                                    "2000,6000-2000,6300 w120 h2550"}));
}

// A shaft drawn into a room, as a planner draws the shaft of the drinking water into a
// bathroom, and a room drawn round a shaft in the building's corner: the outer walls stand
// whole where room or shaft edges face the storey outline, no wall stands inside the room, and
// the report navigator says which contours overlap and which stretches of the outline got no
// wall. Storeys stacked; outline 4720 x 3720, outer walls 240 (axes 120 inside), the room
// "1 Halle" 240 in from the outline; EG 2750 high with a slab of 200: walls 2550 high.
TEST(HousedeskCreateWalls, AShaftInARoomLeavesTheOuterWallsWholeAndTheOverlapIsNamed)
{
    const std::string overlap = "[Warnung] Wände generieren: Schacht überschneidet Raum \"1 "
                                "Halle\": zwischen den beiden Konturen entsteht keine Wand.";
    const std::string rectangle = "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Halle | OK\n"
                                  "InputRoomRectangle\n240,240\n4480,3480\n1000,1000\n";
    struct Case {
        const char* what;
        std::string contours; // the room and the shaft, as the user enters them
        std::vector<std::string> walls;
        std::vector<std::string> reports; // in the order of the run
        host::geom::Point3d at;           // where the first report points to
    };
    const std::vector<std::string> whole = {
        "120,120-4600,120 w240 h2550",   // south
        "4600,120-4600,3600 w240 h2550", // east
        "120,3600-4600,3600 w240 h2550", // north
        "120,120-120,3600 w240 h2550",   // west
    };
    const Case cases[] = {
        // The shaft of 680 x 680 in the room's north-east corner: its outer faces and the
        // room's stand at the outer walls, which go round the corner whole. Before, the walls of
        // the room's faces stretched into the corner along those of the shaft and were then cut
        // back to where the shaft begins: north stopped at 3800, east at 2800.
        {"shaft in the room's corner",
         rectangle + "InputShaftRectangle\n3800,2800\n4480,3480\n",
         whole,
         {overlap},
         {4140, 3140, 0}},
        // An 800 x 800 shaft 760 from the room's south and west faces: those faces and the
        // shaft's are no wall's two sides. Before, a 760 wall stood in the room on each side of
        // the shaft, and the outer walls had a gap of the shaft's width.
        {"shaft near the room's faces",
         rectangle + "InputShaftRectangle\n1000,1000\n1800,1800\n",
         whole,
         {overlap},
         {1400, 1400, 0}},
        // The room drawn round a shaft that fills the building's corner out to the outline: no
        // edge faces the outline there at a wall's thickness, so no wall stands on the shaft's
        // outer faces, and the report names both stretches.
        {"room round a shaft in the corner",
         "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Halle | OK\n"
         "InputRoomContour\n240,240\n4480,240\n4480,2800\n3800,2800\n3800,3480\n240,3480\n"
         "Schließen\n1000,1000\n"
         "InputShaftRectangle\n3800,2800\n4720,3720\n",
         {"120,120-4600,120 w240 h2550", "4600,120-4600,2800 w240 h2550",
          "120,3600-3800,3600 w240 h2550", "120,120-120,3600 w240 h2550"},
         {"[Warnung] Wände generieren: Am Geschossumriss entsteht von 4720,2800 bis 4720,3720 "
          "keine Wand: keine Raum- oder Schachtkante liegt ihm in Wandstärke gegenüber.",
          "[Warnung] Wände generieren: Am Geschossumriss entsteht von 4720,3720 bis 3800,3720 "
          "keine Wand: keine Raum- oder Schachtkante liegt ihm in Wandstärke gegenüber."},
         {4720, 3260, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path drawing = folder / "schacht.dxf";
        const std::string script =
            "#desktop DlgDrawingMode | Uebereinander=1\n"
            "InputStoreyContour\n0,0\n4720,0\n4720,3720\n0,3720\nSchließen\n" +
            c.contours +
            "#dialog CDlgCreateWalls | Geschosse=Erdgeschoss=1 | Generieren\n"
            "CreateWalls\n";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", drawing.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        const tCreateWallsE2eWalls walls = createWallsE2eRead(drawing);
        EXPECT_EQ(walls.walls, createWallsE2eSorted(c.walls));

        std::string reports =
            "Report-Navigator: " + std::to_string(c.reports.size()) + " Meldungen\n";
        for (const std::string& line : c.reports)
            reports += line + "\n";
        EXPECT_TRUE(result.hasLine(reports)) << result.transcript;
        const auto db = e2e::readDrawing(drawing);
        ASSERT_TRUE(db);
        const std::vector<tvxReport> kept =
            TvxReportDict::getInstance(db.get(), false)->reports("Wände generieren");
        ASSERT_EQ(kept.size(), c.reports.size());
        EXPECT_TRUE(kept.front().point.isEqualTo(c.at))
            << kept.front().point.x << "," << kept.front().point.y;
        EXPECT_FALSE(kept.front().id.isNull());
    }
}
} // namespace
