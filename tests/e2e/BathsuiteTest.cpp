// cadhost starting the suite with bathsuite: its command group, desktop page and settings as the
// user sees them, and nothing of it left after the suite's modules are unloaded.
#include "tests/e2e/CadhostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_NE(before.find("Der Befehl ist in dieser Version nicht verfügbar: BP_InstallWall"),
              std::string::npos)
        << before;

    EXPECT_TRUE(groupCommands(after, "TARVEX_BADPLANUNG").empty()) << after;
    EXPECT_EQ(after.find("bnVorwand"), std::string::npos) << after;
    EXPECT_NE(after.find("Unknown command \"BP_INSTALLWALL\""), std::string::npos) << after;
}

} // namespace
