// cadhost starting the suite with plantools: its command group as the user sees it, and nothing of
// it left after the suite's modules are unloaded.
#include "tests/e2e/CadhostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// The group lines ("  NAME: CMD CMD[flags] ...") of each MODULES listing in the transcript.
std::vector<std::string> groupLines(const std::string& transcript, const std::string& group)
{
    std::vector<std::string> lines;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  " + group + ": ", 0) == 0)
            lines.push_back(line.substr(group.size() + 4));
    return lines;
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

TEST(PlantoolsSuite, StartsWithItsCommandGroupAndLeavesNothingAtUnload)
{
    TempFolder folder;
    const CadhostResult result =
        runCadhost(folder, readText(scriptPath("plantools_start.scr")), {});

    EXPECT_TRUE(result.hasLine("plantools wird geladen...")) << result.transcript;
    const std::vector<std::string> listings = groupLines(result.transcript, "TARVEX-PLANUNG");
    ASSERT_EQ(listings.size(), 1u) << "the group is listed before the unload only\n"
                                   << result.transcript;
    const std::vector<std::string> commands = words(listings.front());
    EXPECT_EQ(commands.size(), 118u);
    // The listing shows flags other than modal in brackets.
    for (const char* shown : {"BP[1]", "ANBINDEN_STARR[2]", "SymbolInfo[16777216]", "EntwAusgabe",
                              "3DLINIE", "HManifoldGen"}) {
        SCOPED_TRACE(shown);
        EXPECT_NE(std::find(commands.begin(), commands.end(), shown), commands.end());
    }
    EXPECT_TRUE(result.hasLine("Command: KNOTEN\n\nDurchmesser/Modus/<Knotenpunkt>: \n"))
        << result.transcript;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;

    // After the unload the module is gone with its commands.
    const std::size_t unload = result.transcript.find("Command: UnloadModules");
    ASSERT_NE(unload, std::string::npos);
    const std::string after = result.transcript.substr(unload);
    EXPECT_EQ(after.find("plantools_2k8x64.arx"), std::string::npos) << after;
    EXPECT_NE(after.find("Unknown command \"KNOTEN\""), std::string::npos) << after;
}

TEST(PlantoolsSuite, StartsOnAFreshMachineWithTheUsersDefaultFolders)
{
    // The README's direct use: no user folder made, no registry, only HOME.
    TempFolder folder;
    TempFolder home;
    const std::string drawing = (folder / "neu.dxf").string();
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), "MODULES\nLINE\n0,0\n4000,0\n\n", {"-o", drawing});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("plantools wird geladen...")) << result.transcript;
    EXPECT_EQ(groupLines(result.transcript, "TARVEX-PLANUNG").size(), 1u) << result.transcript;
    EXPECT_FALSE(result.hasLine("No Local Data Path found")) << result.transcript;
    // The user's data folder was made where the platform keeps it, the settings saved in it.
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / ".local" / "share" / "TARVEX"));
    auto db = readDrawing(drawing);
    ASSERT_TRUE(db);
    EXPECT_EQ(independentCheck(drawing), "");
}

TEST(PlantoolsSuite, DefaultsOfEachGroupAndADrawingSettingKeptWithTheDrawing)
{
    TempFolder folder;
    const std::string drawing = (folder / "settings.dxf").string();
    const CadhostResult first =
        runCadhost(folder, readText(scriptPath("plantools_vars_set.scr")), {"-o", drawing});
    ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
    // Defaults of the user's preferences, the drawing's settings and the memory values.
    for (const char* line : {"(tvxgetvar \"FITWARNING\")\n1\n", "(tvxgetvar \"TEXTFARBE\")\n7\n",
                             "(tvxgetvar \"ROHR_DNIN\")\n100\n", "(tvxgetvar \"FITSELECT\")\n0\n",
                             "(tvxsetvar \"FITSELECT\" 7)\n7\n"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(first.hasLine(line)) << first.transcript;
    }

    const CadhostResult second =
        runCadhost(folder, readText(scriptPath("plantools_vars_read.scr")), {"-i", drawing});
    ASSERT_EQ(second.status, 0) << second.transcript << second.errors;
    EXPECT_TRUE(second.hasLine("(tvxgetvar \"FITSELECT\")\n7\n")) << second.transcript;
    EXPECT_EQ(independentCheck(drawing), "");
}

} // namespace
