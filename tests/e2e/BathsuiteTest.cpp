// cadhost starting the suite with bathsuite: its command group, desktop page and settings as the
// user sees them, and nothing of it left after the suite's modules are unloaded; a window drawn
// into a pre-wall of a drawing.
#include "tests/e2e/ArchitectureWallDrawing.h"
#include "tests/e2e/CadhostRun.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

std::vector<std::string> groupCommands(const std::string& transcript, const std::string& group)
{
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  " + group + ": ", 0) == 0) {
            std::istringstream words(line.substr(group.size() + 4));
            std::vector<std::string> out;
            for (std::string w; words >> w;)
                out.push_back(w);
            return out;
        }
    return {};
}

TEST(BathsuiteSuite, StartsWithCommandsPageAndSettingsAndLeavesNothingAtUnload)
{
    TempFolder folder;
    const CadhostResult result =
        runCadhost(folder, readText(scriptPath("bathsuite_start.scr")), {});
    const std::size_t unload = result.transcript.find("Command: UnloadModules");
    ASSERT_NE(unload, std::string::npos) << result.transcript << result.errors;
    const std::string before = result.transcript.substr(0, unload);
    const std::string after = result.transcript.substr(unload);

    EXPECT_TRUE(result.hasLine("bathsuite wird geladen...")) << result.transcript;
    const std::vector<std::string> commands = groupCommands(before, "TARVEX_BADPLANUNG");
    ASSERT_EQ(commands.size(), 21u) << before;
    for (const char* shown : {"BP_InstallWall", "BP_IwLayout[2]", "BP_InsertIwFromFile"}) {
        SCOPED_TRACE(shown);
        EXPECT_NE(std::find(commands.begin(), commands.end(), shown), commands.end());
    }

    // The page's controls in their order.
    std::size_t at = before.find("Desktop:");
    ASSERT_NE(at, std::string::npos) << before;
    for (const char* item :
         {"button bnVorwand \"Vorwandkonstruktion ...\"",
          "button bnVorwandTeilen \"Vorwand teilen <\"", "button bnDrawProfile",
          "button bnDrawConnector", "button bnDrawDoubleConnector",
          "button bnChangeProfileLength \"Profillänge ändern <\"",
          "label labBadplanung \"Badplanung\"", "button bnMontage \"Montageplan <\"",
          "button bnEtikett", "button bnLabelProduct", "button bnUpdatePosnr",
          "button bnRemoveComponent \"Modul löschen <\"",
          "button bnMeasureDistance \"Abstand messen <\""}) {
        SCOPED_TRACE(item);
        const std::size_t next = before.find(item, at);
        ASSERT_NE(next, std::string::npos) << before.substr(at);
        at = next;
    }

    // A setting of each group, the drawing's copy of a configuration value and the drawing unit.
    for (const char* line :
         {"(tvxgetvar \"IW_MAX_STABLAENGE_CFG\")\n5000", "(tvxgetvar \"IW_MAX_STABLAENGE\")\n5000",
          "(tvxgetvar \"DIGITS_POSNR\")\n2\n", "(tvxgetvar \"BP_WANDMONTAGE\")\n1\n",
          "(tvxgetvar \"ZEICHNUNGSEINHEIT\")\n1"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(before.find(line), std::string::npos) << before;
    }
    // The mounting-plan button pastes "BP_IWLayout", which runs the registered "BP_IwLayout": it
    // asks for the walls (the script answers with nothing).
    EXPECT_NE(before.find("Command: BP_IWLayout\nSelect objects:"), std::string::npos) << before;
    EXPECT_EQ(before.find("nicht verfügbar"), std::string::npos) << before;

    EXPECT_TRUE(groupCommands(after, "TARVEX_BADPLANUNG").empty()) << after;
    EXPECT_EQ(after.find("bnVorwand"), std::string::npos) << after;
    EXPECT_NE(after.find("Unknown command \"BP_INSTALLWALL\""), std::string::npos) << after;
}

TEST(BathsuiteSuite, WindowDrawnIntoAPreWallIsAHoleInItsSavedBody)
{
    TempFolder folder;
    const std::filesystem::path input =
        std::filesystem::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf";
    const std::filesystem::path output = folder / "fenster.dxf";
    const CadhostResult result = runCadhost(folder, readText(scriptPath("bathsuite_opening.scr")),
                                            {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");

    const auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    ASSERT_TRUE(space.ok());
    std::vector<host::geom::Point3d> vertices;
    int bodies = 0;
    for (const host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id);
        if (!mesh.ok())
            continue;
        ++bodies;
        vertices = mesh->vertexPositions();
    }
    ASSERT_EQ(bodies, 1) << "the old body is replaced by one with the hole";
    // The hole's four corners on the front face (200 in front of the back line, world y 1800)
    // and on the back face (y 2000): 300 to 900 along the wall from its start at x 1000, 300 to
    // 900 above the floor.
    for (const double y : {1800.0, 2000.0})
        for (const double x : {1300.0, 1900.0})
            for (const double z : {300.0, 900.0}) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
                const host::geom::Point3d corner(x, y, z);
                EXPECT_NE(
                    std::find_if(vertices.begin(), vertices.end(),
                                 [&](const host::geom::Point3d& v) { return v.isEqualTo(corner); }),
                    vertices.end());
            }
}

// The pre-wall bodies of a drawing by their number of vertices and their vertices.
std::vector<std::vector<host::geom::Point3d>> preWallBodies(host::db::Database& drawing)
{
    std::vector<std::vector<host::geom::Point3d>> bodies;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    if (!space.ok())
        return bodies;
    for (const host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id);
        if (mesh.ok())
            bodies.push_back(mesh->vertexPositions());
    }
    return bodies;
}

bool wallHasVertex(const std::vector<host::geom::Point3d>& vertices, const host::geom::Point3d& p)
{
    return std::any_of(vertices.begin(), vertices.end(),
                       [&](const host::geom::Point3d& v) { return v.distanceTo(p) < 1e-6; });
}

TEST(BathsuiteSuite, WallsDefinedInTheDialogStandAgainstAnArchitectureWallAndMeetInAMitre)
{
    // A new user's machine: nothing but an empty home folder.
    TempFolder folder;
    TempFolder home;
    const std::filesystem::path input = drawingWithArchitectureWall(folder.path());
    const std::filesystem::path output = folder / "vorwaende.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), readText(scriptPath("bathsuite_walls.scr")),
                        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    // The open height was asked on the command line; nothing was refused.
    EXPECT_TRUE(result.hasLine("Höhe rechts: 1150")) << result.transcript;
    EXPECT_EQ(result.transcript.find("Cancel"), std::string::npos) << result.transcript;
    EXPECT_EQ(result.transcript.find("Prüfung"), std::string::npos) << result.transcript;

    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    ASSERT_TRUE(space.ok());
    std::vector<std::string> bodyLayers;
    int architectureWalls = 0;
    for (const host::db::ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::ArchWall> wall(id); wall.ok()) {
            // The building's wall came through the session as it was.
            ++architectureWalls;
            EXPECT_EQ(wall->start(), host::geom::Point3d(500, 150, 0));
            EXPECT_EQ(wall->end(), host::geom::Point3d(4000, 150, 0));
            EXPECT_DOUBLE_EQ(wall->width(), 300);
        } else if (host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh.ok()) {
            bodyLayers.push_back(mesh->layer());
        }
    }
    EXPECT_EQ(architectureWalls, 1);
    // Each wall on the pre-wall layers of its number.
    EXPECT_EQ(bodyLayers,
              (std::vector<std::string>{"EG_1_A_01_VWÄNDE_$OHNE$", "EG_1_A_02_VWÄNDE_$OHNE$"}));

    // Both walls 250 deep and 1150 high. Their backs meet at 0,0 at 135 degrees: both ends take
    // half the angle, the fronts shortened by 250 tan 22.5 = 103.553 to meet at 103.553,-250.
    // Wall 1 runs at 45 degrees from -565.685,-565.685 (800 = 565.685 * sqrt 2) with its front
    // 250 to the south-east (176.777 in x and y); wall 2 runs along x with its front at y -250.
    const double m = 250.0 * std::tan(std::numbers::pi / 8.0);
    const double a = 800.0 / std::sqrt(2.0);
    const double d = 250.0 / std::sqrt(2.0);
    const std::vector<std::vector<host::geom::Point3d>> expected = {
        {{-a, -a, 0}, {-a + d, -a - d, 0}, {0, 0, 0}, {m, -250, 0}},
        {{0, 0, 0}, {m, -250, 0}, {1200, 0, 0}, {1200, -250, 0}},
    };
    const auto bodies = preWallBodies(*drawing);
    ASSERT_EQ(bodies.size(), 2u);
    for (std::size_t w = 0; w < 2; ++w)
        for (const host::geom::Point3d& floor : expected[w]) {
            SCOPED_TRACE("wall " + std::to_string(w + 1) + " at " + std::to_string(floor.x) + "," +
                         std::to_string(floor.y));
            EXPECT_TRUE(wallHasVertex(bodies[w], floor));
            EXPECT_TRUE(wallHasVertex(bodies[w], floor + host::geom::Vector3d(0, 0, 1150)));
        }
}

} // namespace
