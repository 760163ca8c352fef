// cadhost starting the suite with bathsuite: its command group, desktop page and settings as the
// user sees them, and nothing of it left after the suite's modules are unloaded; a window drawn
// into a pre-wall of a drawing.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
    // The mounting-plan button pastes "BP_IWLayout", which runs the registered "BP_IwLayout".
    EXPECT_NE(before.find("Montagepläne und Listen sind in dieser Version nicht verfügbar."),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("Der Befehl ist in dieser Version nicht verfügbar: BP_CutWall"),
              std::string::npos)
        << before;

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

} // namespace
