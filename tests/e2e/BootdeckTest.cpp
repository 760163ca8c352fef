// cadhost starting the suite: the module walk as the user sees it, the drawing set-up, refused
// starts and a second start after the modules were unloaded.
#include "tests/bootdeck/TestStage.h"
#include "tests/e2e/CadhostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace e2e;
using bootdeck::test::probeModule;
using bootdeck::test::TestStage;

namespace {

namespace fs = std::filesystem;

// Where the probe stands in for modules of the fullest module list, in table order.
const char* const kNetlib = "Basis/netlib_140x64.dll";
const char* const kFrame3d = "Enabler/frame3d_2k8x64.dbx";
const char* const kFrame3dui = "Basis/frame3dui_2k8x64.arx";
const char* const kPlantools = "Planbench/plantools_2k8x64.arx";
const char* const kHousedesk = "GebaeudeManager/housedesk_2k8x64.arx";

// A private stage with the probe installed under the given names, and the probe's log.
class SuiteStart : public ::testing::Test {
protected:
    void SetUp() override { setenv("TVX_PROBE_LOG", (m_folder / "probe.log").c_str(), 1); }
    void TearDown() override { unsetenv("TVX_PROBE_LOG"); }

    void installProbes(std::initializer_list<const char*> modules)
    {
        for (const char* module : modules)
            m_stage.install(module, probeModule());
    }
    CadhostResult run(const std::string& script, std::vector<std::string> args = {})
    {
        args.insert(args.begin(), {"--stage", m_stage.root().string()});
        return runCadhost(m_folder, script, args);
    }
    int probeCount(const std::string& line) const
    {
        std::istringstream in(readText(m_folder / "probe.log"));
        int count = 0;
        for (std::string l; std::getline(in, l);)
            count += l == line ? 1 : 0;
        return count;
    }
    static std::vector<std::string> loadingLines(const CadhostResult& result)
    {
        std::vector<std::string> lines;
        std::istringstream in(result.transcript);
        for (std::string line; std::getline(in, line);)
            if (line.find("wird geladen...") != std::string::npos && line.rfind("Splash:", 0) != 0)
                lines.push_back(line);
        return lines;
    }

    TempFolder m_folder;
    TestStage m_stage;
};

TEST_F(SuiteStart, LoadsTheModulesInTableOrderAndSetsUpTheDrawing)
{
    installProbes({kNetlib, kFrame3d, kFrame3dui, kPlantools, kHousedesk});
    // A probe the host loads itself offers SHOWVARS, which prints the drawing's variables.
    fs::copy_file(probeModule(), m_folder / "varprobe.arx");
    const CadhostResult result = run(readText(scriptPath("suite_start.scr")),
                                     {"--module", (m_folder / "varprobe.arx").string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    const std::vector<std::string> expected = {
        "hostlink wird geladen...",  "netlib wird geladen...",    "frame3d wird geladen...",
        "frame3dui wird geladen...", "plantools wird geladen...", "housedesk wird geladen..."};
    EXPECT_EQ(loadingLines(result), expected) << result.transcript;
    // The start-up ends once, with loading over, by telling the framework's interface.
    EXPECT_EQ(probeCount("autoloadingdone frame3dui_2k8x64.arx done=1"), 1);

    EXPECT_TRUE(result.hasLine("  TARVEX-HM: EditionSel EraseTvxVars InitWS[8388608] ListTvxVars "
                               "NewCatalogsDlg NewInitTvxVars UnloadModules"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"OEMNAME\")\n\"TARVEX\"\n")) << result.transcript;
    for (const char* line : {"CMDECHO=0", "MENUECHO=3", "CMDDIA=1", "FILEDIA=1", "ATTREQ=0",
                             "UCSORTHO=1", "FILLETRAD=0"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(result.hasLine(std::string("\n") + line + "\n")) << result.transcript;
    }
}

TEST_F(SuiteStart, ACatalogueAnnouncementIsShownOnceWhenTheFirstDrawingIsThere)
{
    // The suite starts before the host opens its drawing: the announcement waits for it without
    // holding the host up.
    setenv("ZIDI_LIVE_ANNOUNCEMENT_CONTENT", "Rohrkatalog 2026", 1);
    const CadhostResult result = run("(tvxgetvar \"OEMNAME\")\n");
    unsetenv("ZIDI_LIVE_ANNOUNCEMENT_CONTENT");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Command: NewCatalogsDlg\nNeue Kataloge: Rohrkatalog 2026\n"))
        << result.transcript;
    EXPECT_EQ(result.transcript.find("Neue Kataloge"), result.transcript.rfind("Neue Kataloge"));
    EXPECT_FALSE(result.hasLine("A timer kept firing")) << result.transcript;
}

TEST_F(SuiteStart, AFrameworkInterfaceThatFailsToLoadStopsTheStart)
{
    m_stage.installBroken(kFrame3dui);
    installProbes({kNetlib, kPlantools});
    const CadhostResult result = run("MODULES\n");
    EXPECT_NE(result.status, 0) << "the host reports the failed load";
    EXPECT_TRUE(result.hasLine("Fehler beim Laden des Moduls: frame3dui_2k8x64.arx"))
        << result.transcript;
    EXPECT_EQ(probeCount("loaded netlib_140x64.dll done=0"), 1);
    EXPECT_EQ(probeCount("loaded plantools_2k8x64.arx done=0"), 0)
        << "the walk ends at the framework";
    EXPECT_FALSE(result.hasLine("plantools wird geladen..."));
    EXPECT_FALSE(result.hasLine("TARVEX-HM")) << "bootdeck is not left loaded";
}

TEST_F(SuiteStart, AnUnsupportedHostReleaseIsRefusedAndTheHostClosesItself)
{
    m_stage.install("Basis/bootdeck_2k8x64.arx", bootdeck::test::bootdeckForUnsupportedHost());
    installProbes({kPlantools});
    const fs::path out = m_folder / "out.dxf";
    const CadhostResult result = run("MODULES\n", {"-o", out.string()});
    EXPECT_TRUE(result.hasLine("[TARVEX] (48) Diese AutoCAD-Version wird nicht unterstützt."))
        << result.transcript;
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("The start failed: no script was run and nothing was saved."),
              std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find("Diese AutoCAD-Version wird nicht unterstützt."),
              std::string::npos)
        << "the reason goes with it\n"
        << result.errors;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(loadingLines(result).empty()) << result.transcript;
    EXPECT_EQ(probeCount("loaded plantools_2k8x64.arx done=0"), 0);
    EXPECT_FALSE(result.hasLine("Command: MODULES")) << "the host closed before the script ran";
    EXPECT_FALSE(result.hasLine("A timer kept firing")) << "the quit request is sent once";
}

TEST_F(SuiteStart, ADataFolderThatCannotBeMadeFailsTheStartWithItsReason)
{
    installProbes({kPlantools});
    // A file stands where the user's data folder would have to be made.
    std::ofstream(m_folder / "a file") << "x";
    const fs::path out = m_folder / "out.dxf";
    const CadhostResult result =
        run("MODULES\n", {"--data-home", (m_folder / "a file" / "data").string(), "--quiet", "-o",
                          out.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("No Local Data Path found"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("no script was run and nothing was saved"), std::string::npos)
        << result.errors;
    EXPECT_EQ(probeCount("loaded plantools_2k8x64.arx done=0"), 0);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(SuiteStart, ADataFolderNotYetMadeIsMadeAndTheStartGoesOn)
{
    installProbes({kPlantools});
    const fs::path data = m_folder / "new" / "share";
    const CadhostResult result = run("MODULES\n", {"--data-home", data.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(probeCount("loaded plantools_2k8x64.arx done=0"), 1);
    EXPECT_TRUE(fs::is_directory(data / "TARVEX"));
}

TEST_F(SuiteStart, AfterUnloadModulesANewStartLoadsTheModulesAgain)
{
    installProbes({kNetlib, kFrame3d, kFrame3dui, kPlantools, kHousedesk});
    const std::string script = "UnloadModules\n"
                               "ARX\nUnload\nbootdeck_2k8x64.arx\n"
                               "ARX\nLoad\n" +
                               m_stage.bootdeck().string() + "\n(tvxgetvar \"OEMNAME\")\n";
    const CadhostResult result = run(script);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    // The suite's host applications went and come back; hostlink, the plain libraries and the
    // database extensions stayed loaded and are not loaded twice.
    const std::vector<std::string> expected = {
        "hostlink wird geladen...",  "netlib wird geladen...",    "frame3d wird geladen...",
        "frame3dui wird geladen...", "plantools wird geladen...", "housedesk wird geladen...",
        "frame3dui wird geladen...", "plantools wird geladen...", "housedesk wird geladen..."};
    EXPECT_EQ(loadingLines(result), expected) << result.transcript;
    for (const char* file :
         {"frame3dui_2k8x64.arx", "plantools_2k8x64.arx", "housedesk_2k8x64.arx"}) {
        SCOPED_TRACE(file);
        // Let go by UnloadModules, and again by the end of the second start when the host quits.
        EXPECT_EQ(probeCount(std::string("unloaded ") + file + " done=0"), 2);
        EXPECT_EQ(probeCount(std::string("loaded ") + file + " done=0"), 2);
    }
    EXPECT_EQ(probeCount("loaded netlib_140x64.dll done=0"), 1);
    EXPECT_EQ(probeCount("message netlib_140x64.dll 14"), 1);
    EXPECT_EQ(probeCount("autoloadingdone frame3dui_2k8x64.arx done=1"), 2);
    // The modules that asked bootdeck for its state keep it mapped across the host's unload; the
    // second start still has the settings store.
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"OEMNAME\")\n\"TARVEX\"\n")) << result.transcript;
}

} // namespace

namespace {

TEST(EditionChoice, TheChosenEditionIsStoredForTheNextStart)
{
    TempFolder folder;
    const CadhostResult chosen =
        runCadhost(folder, "#dialog EditionSel | Editionen=Kalorix Haustechnik\nEditionSel\n", {});
    ASSERT_EQ(chosen.status, 0) << chosen.transcript << chosen.errors;
    const std::string registry = readText(folder / "registry.txt");
    EXPECT_NE(registry.find("KALORIX:Kalorix19"), std::string::npos) << registry;

    // The next start runs as the chosen edition, which names the drawing's maker.
    const CadhostResult next = runCadhost(folder, "(tvxgetvar \"OEMNAME\")\n", {});
    ASSERT_EQ(next.status, 0) << next.transcript << next.errors;
    EXPECT_TRUE(next.hasLine("(tvxgetvar \"OEMNAME\")\n\"KALORIX\"\n")) << next.transcript;

    // A cancelled choice stores nothing.
    TempFolder other;
    const CadhostResult cancelled =
        runCadhost(other, "#dialog EditionSel | Cancel\nEditionSel\n", {});
    ASSERT_EQ(cancelled.status, 0) << cancelled.transcript << cancelled.errors;
    EXPECT_EQ(readText(other / "registry.txt").find("QXEdition19"), std::string::npos);
}

} // namespace
