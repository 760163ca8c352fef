// Tests of bootdeck as the host loads it: start-up sequence, module walk, drawing set-up, failed
// starts, unload.
#include "tests/bootdeck/TestStage.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/Application.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/FilePreferences.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bootdeck::test::probeModule;
using bootdeck::test::TestStage;

// A host of its own for each test: a private stage, registry, application data, log and probe log.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home folder lies beside the stage and takes its name, so fixtures with different
        // stages do not share a registry, a configuration or a log.
        m_dir = m_stage.root().parent_path() / (m_stage.root().filename().string() + "-home");
        for (const char* sub : {"config", "data", "home", "tmp"})
            fs::create_directories(m_dir / sub);
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid afterwards. An m_oldTmp left empty tells TearDown that
        // there was nothing to restore.
        if (const char* tmp = std::getenv("TMPDIR"))
            m_oldTmp = tmp;
        setenv("TMPDIR", (m_dir / "tmp").c_str(), 1);
        setenv("TVX_PROBE_LOG", (m_dir / "probe.log").c_str(), 1);
        // A workspace set in the caller's shell would change both the name of the stored edition
        // value and the registry path the exports answer with.
        unsetenv("TARVEX_WORKSPACE");
        startHost(m_dir / "data");
    }
    void TearDown() override
    {
        // The host stops before its environment is put back and its folder is deleted. Table tests
        // have already stopped it at the end of their last row, so this call must also work when
        // no host is running.
        host::session::stopHost();
        unsetenv("TVX_PROBE_LOG");
        unsetenv("XDG_CONFIG_DIRS");
        if (m_oldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        fs::remove_all(m_dir);
    }

    // SetUp calls this once and the table tests call it again for each row, the first time while
    // the host from SetUp is still running. Stage, registry file, configuration and home folder
    // stay the same across calls; only the data folder can vary.
    void startHost(const fs::path& dataHome)
    {
        host::session::HostOptions options;
        options.stageDir = m_stage.root().string();
        options.registryFile = (m_dir / "registry.txt").string();
        options.configHome = (m_dir / "config").string();
        options.dataHome = dataHome.string();
        options.homeDir = (m_dir / "home").string();
        options.echo = false;
        host::session::startHost(options, nullptr, nullptr);
        // The variable must be in place before bootdeck is loaded, since the plotter folders of a
        // relocated profile are expected below it. The reset keeps settings made in one table row
        // from reaching the next, so preferences are set after this method, not before.
        setenv("XDG_CONFIG_DIRS", (m_dir / "common").c_str(), 1);
        host::app::filePreferences().reset();
    }

    // The status is handed back instead of being asserted here, so that a test can stop at its own
    // line and print the transcript.
    tvx::Status loadBootdeck()
    {
        return host::app::moduleManager().loadModule(m_stage.bootdeck().string());
    }
    // The search uses the same path as loadBootdeck and gives null if bootdeck is not loaded from
    // m_stage. Tests that load it from a stage of their own ask the module manager with that
    // stage's path instead.
    const host::app::LoadedModule* bootdeck() const
    {
        return host::app::moduleManager().find(m_stage.bootdeck().string());
    }
    // The name is looked up through the module's own handle. Null means either that bootdeck is
    // not loaded or that it has no such export, so callers check before calling. The cast checks
    // nothing: Fn must have the exported function's exact signature.
    template <typename Fn> Fn bootdeckExport(const char* name) const
    {
        const host::app::LoadedModule* module = bootdeck();
        return module ? reinterpret_cast<Fn>(dlsym(module->handle, name)) : nullptr;
    }

    static std::vector<std::string> transcript()
    {
        return host::editor::editor().commandLine().transcript();
    }
    // The text may stand anywhere within one line; text spread over two lines is not found. Use a
    // count over transcript() where the number of times matters.
    static bool printed(const std::string& text)
    {
        const auto lines = transcript();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
    static std::string allText()
    {
        std::string all;
        for (const std::string& line : transcript())
            all += line + "\n";
        return all;
    }
    // A log that was never written gives an empty list, the same as an empty file, because
    // readFile returns "" if the file cannot be opened. Tests rely on this to show that no probe
    // was loaded.
    std::vector<std::string> probeLog() const
    {
        std::vector<std::string> lines;
        std::istringstream in(readFile(m_dir / "probe.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Whole lines are compared, unlike in printed(). That keeps "loaded x done=0" from also
    // counting "unloaded x done=0".
    int probeCount(const std::string& line) const
    {
        const auto lines = probeLog();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // A setting of the user's configuration changed, as a tool or a dialog would.
    static void changeASetting()
    {
        GetTarvexVarsPtr()->make("ANBINDEN_TOLERANZ", 10.0, 1);
        ASSERT_TRUE(GetTarvexVarsPtr()->set("ANBINDEN_TOLERANZ", 25.0, 1));
    }
    static std::string readFile(const fs::path& path)
    {
        std::ifstream in(path);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Appending only queues the lines; runInput carries them out, so their effects can be checked
    // as soon as this returns.
    static void runScript(const std::vector<std::string>& lines)
    {
        host::editor::editor().commandLine().appendScript(lines, "test");
        host::editor::editor().runInput();
    }
    // RTLD_NOLOAD gives a handle only if the library is already mapped, so asking never loads it.
    // A handle found this way counts as one more reference, which dlclose gives back; without that
    // the library would stay mapped after its owner let it go.
    static bool libraryLoaded(const fs::path& path)
    {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }

    TestStage m_stage;
    fs::path m_dir;
    std::string m_oldTmp;
};

// Where the probe stands in for modules of the fullest module list, in table order.
const char* const kFrame3d = "Enabler/frame3d_2k8x64.dbx";
const char* const kNetlib = "Basis/netlib_140x64.dll";
const char* const kFrame3dui = "Basis/frame3dui_2k8x64.arx";
const char* const kHeatui = "pipenet Heating/heatui_140x64.dll";
const char* const kPlantools = "Planbench/plantools_2k8x64.arx";
const char* const kHousedesk = "GebaeudeManager/housedesk_2k8x64.arx";

TEST_F(StartUp, LoadsTheInstalledModulesInTableOrderAndCompletesOnce)
{
    // The modules are installed in the reverse of the expected order, so the order of loading
    // cannot come from the order of installing.
    for (const char* module : {kHousedesk, kPlantools, kFrame3dui, kFrame3d, kNetlib})
        m_stage.install(module, probeModule());
    // hostlink stays for the process once a start has loaded it.
    const bool hostlinkLoaded =
        libraryLoaded(m_stage.root() / "Common Files/tvxSysDll/hostlink_2k8x64.arx");
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    const tvx::Status loaded = loadBootdeck();
    ASSERT_TRUE(loaded.ok()) << loaded.error().message << "\n" << allText();

    // One line per module the walk loads itself, in table order; the libraries bootdeck holds
    // already (cadkitarx, cadkitdb) and the modules that are not installed print nothing.
    std::vector<std::string> loading;
    // The splash repeats the loading text behind its own prefix, so lines that start with
    // "Splash:" are left out; otherwise a module could be counted twice.
    for (const std::string& line : transcript())
        if (line.find("wird geladen...") != std::string::npos && line.rfind("Splash:", 0) != 0)
            loading.push_back(line);
    std::vector<std::string> expected = {"netlib wird geladen...", "frame3d wird geladen...",
                                         "frame3dui wird geladen...", "plantools wird geladen...",
                                         "housedesk wird geladen..."};
    // hostlink comes first in the walk, but prints its line only if no earlier test in this
    // process has left it mapped. That is why its state was read before bootdeck was loaded.
    if (!hostlinkLoaded)
        expected.insert(expected.begin(), "hostlink wird geladen...");
    EXPECT_EQ(loading, expected) << allText();
    // The modules learn from bootdeck that loading is still going on while they are mapped.
    for (const char* file : {"netlib_140x64.dll", "frame3d_2k8x64.dbx", "frame3dui_2k8x64.arx",
                             "plantools_2k8x64.arx", "housedesk_2k8x64.arx"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(probeCount(std::string("loaded ") + file + " done=0"), 1);
    }
    // The flag is already true when loading returns, before the completion timer has fired. The
    // modules saw it as 0 while they were being mapped.
    auto done = bootdeckExport<bool (*)()>("hmDoneAutoLoading");
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done());

    // The completion runs once on its timer, however long the host runs on.
    EXPECT_EQ(probeCount("autoloadingdone frame3dui_2k8x64.arx done=1"), 0);
    // The count is 0 before the clock moves and 1 after 100, which shows that the completion is
    // left to the event loop and is not run inside the load. The further 60000 would reveal a
    // timer that repeats.
    host::app::eventLoop().advance(100);
    EXPECT_EQ(probeCount("autoloadingdone frame3dui_2k8x64.arx done=1"), 1);
    host::app::eventLoop().advance(60000);
    EXPECT_TRUE(host::app::eventLoop().runUntilIdle());
    EXPECT_EQ(probeCount("autoloadingdone frame3dui_2k8x64.arx done=1"), 1);
    EXPECT_EQ(host::app::application().windowTitle(), "TARVEX Planbench Professional");
    EXPECT_FALSE(host::app::application().closeRequested());
    // The drawing was open during the whole start, so a 0 here shows that start-up did not mark it
    // as modified.
    EXPECT_EQ(host::app::documentManager().curDocument()->database()->dbmod(), 0);
    EXPECT_TRUE(printed("Splash: " + (m_stage.root() / "Data/bootdeck/Splash.png").string()));
}

TEST_F(StartUp, TheEditionComesFromTheRegistryOrTheBuiltInDefaultAndAnswersTheExports)
{
    struct Row {
        const char* name;
        const char* workspace; // TARVEX_WORKSPACE; empty for none
        const char* stored;    // the stored edition; empty for none
        const char* title;
        const char* version;     // hmVersion
        const char* regPath;     // hmRegpath
        const char* updateParam; // hmOnlineUpdateParam
    };
    // The workspace takes the place of the version in the path: "19.0" becomes "Buero". The update
    // parameter is empty for the manufacturer's edition and filled for both TARVEX editions.
    const Row rows[] = {
        {"nothing stored: the default edition", "", "", "TARVEX Planbench Professional", "TARVEX",
         "Software\\TARVEX\\Planbench\\19.0\\", "/Manufacturer Tarvex"},
        {"a manufacturer's edition stored", "", "HYDROLUX:Hydrolux12", "Hydrolux CAD", "HYDROLUX",
         "Software\\Hydrolux\\Hydrolux CAD\\2012\\", ""},
        {"a workspace: its own value, its name in the path", "Buero", "TARVEX:Standard19",
         "TARVEX Planbench Standard", "TARVEX", "Software\\TARVEX\\Planbench\\Buero\\",
         "/Manufacturer Tarvex"},
    };
    using TextFn = const char* (*)();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startHost(m_dir / "data");
        if (*row.workspace)
            setenv("TARVEX_WORKSPACE", row.workspace, 1);
        else
            unsetenv("TARVEX_WORKSPACE");
        if (*row.stored) {
            // Without a workspace the name is "QXEdition19"; with "Buero" it becomes
            // "QXEdition19_Buero". A value stored under the plain name would not show that the
            // workspace has one of its own.
            const std::string valueName =
                std::string("QXEdition19") + (*row.workspace ? "_" : "") + row.workspace;
            ASSERT_TRUE(win::registry().createKey(win::Hive::CurrentUser, "Software\\TARVEX").ok());
            ASSERT_TRUE(win::registry()
                            .setValue(win::Hive::CurrentUser, "Software\\TARVEX", valueName,
                                      win::RegValue::text(row.stored))
                            .ok());
        }
        ASSERT_TRUE(loadBootdeck().ok()) << allText();
        EXPECT_EQ(host::app::application().windowTitle(), row.title);
        for (auto [name, expected] :
             {std::pair{"hmVersion", row.version}, std::pair{"hmRegpath", row.regPath},
              std::pair{"hmOnlineUpdateParam", row.updateParam}}) {
            SCOPED_TRACE(name);
            auto text = bootdeckExport<TextFn>(name);
            // The pointer is checked first because the next line calls through it. The exports
            // return C strings, so the characters are compared, not the addresses.
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text(), expected);
        }
        // The host is stopped before its registry file is removed. Left in place, the file would
        // carry the edition stored in the second row into the third, which is meant to find only
        // the workspace's value.
        host::session::stopHost();
        unsetenv("TARVEX_WORKSPACE");
        fs::remove(m_dir / "registry.txt");
    }
}

TEST_F(StartUp, ModulesAreAnsweredByTheirNameAndByTheirOlderName)
{
    m_stage.install(kPlantools, probeModule());
    ASSERT_TRUE(loadBootdeck().ok()) << allText();
    auto informationen = bootdeckExport<int (*)(const char*, int)>("hmInformationen");
    ASSERT_NE(informationen, nullptr);
    // Case and trailing digits do not matter, so "PlanTools" is found, and "plantools18" is found
    // through its older name. "plantools17" is too old, housedesk and netlib are not installed,
    // hostlink comes with the stage, and a null name has to give 0 without a crash.
    const std::pair<const char*, int> rows[] = {
        {"plantools19", 1}, {"PlanTools", 1}, {"plantools18", 1}, {"plantools17", 0},
        {"housedesk19", 0}, {"netlib", 0},    {"hostlink", 1},    {nullptr, 0},
    };
    for (auto [name, expected] : rows) {
        // A null name cannot be turned into trace text, so it gets a label of its own.
        SCOPED_TRACE(name ? name : "(null)");
        EXPECT_EQ(informationen(name, 0), expected);
    }
}

TEST_F(StartUp, AModuleLoadedAlreadyGetsMessage14AndNoLoadingLine)
{
    m_stage.install(kPlantools, probeModule());
    // The host maps plantools before bootdeck is there, so the probe logs done=-1 instead of the 0
    // it logs during bootdeck's walk. The walk must then leave the loading out and only send the
    // message.
    ASSERT_TRUE(host::app::moduleManager().loadModule((m_stage.root() / kPlantools).string()).ok());
    ASSERT_TRUE(loadBootdeck().ok()) << allText();
    EXPECT_EQ(probeCount("message plantools_2k8x64.arx 14"), 1);
    EXPECT_EQ(probeCount("loaded plantools_2k8x64.arx done=-1"), 1) << "mapped once, by the host";
    EXPECT_FALSE(printed("plantools wird geladen...")) << allText();
}

TEST_F(StartUp, AModuleThatFailsToLoadIsReportedAndOnlyTheFrameworkStopsTheWalk)
{
    struct Row {
        const char* broken;
        const char* file;
        bool fatal;
    };
    const Row rows[] = {
        {kNetlib, "netlib_140x64.dll", false},
        {kHeatui, "heatui_140x64.dll", false},
        {kFrame3d, "frame3d_2k8x64.dbx", true},
        {kFrame3dui, "frame3dui_2k8x64.arx", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.broken);
        // Each row has its own stage, so the broken file of one row is not met in the next.
        // bootdeck is therefore loaded and looked up by this stage's path, not through the
        // fixture's helpers.
        TestStage stage;
        stage.installBroken(row.broken);
        stage.install(kPlantools, probeModule());
        // The counts below expect 0 or 1 per row. Without this, the plantools line logged in the
        // netlib row would still be counted in the fatal rows.
        fs::remove(m_dir / "probe.log");
        startHost(m_dir / "data");
        const tvx::Status loaded = host::app::moduleManager().loadModule(stage.bootdeck().string());
        EXPECT_EQ(loaded.ok(), !row.fatal) << allText();
        EXPECT_TRUE(printed(std::string("Fehler beim Laden des Moduls: ") + row.file)) << allText();
        // plantools comes after every broken row in the table.
        EXPECT_EQ(probeCount("loaded plantools_2k8x64.arx done=0"), row.fatal ? 0 : 1);
        // A refused initialisation leaves bootdeck unloaded, with no completion timer behind it.
        EXPECT_EQ(host::app::moduleManager().find(stage.bootdeck().string()) != nullptr,
                  !row.fatal);
        // True means that the loop ran out of work by itself; a timer that kept renewing itself
        // would make it hit its bound instead.
        EXPECT_TRUE(host::app::eventLoop().runUntilIdle());
        EXPECT_FALSE(host::app::application().closeRequested());
        if (row.fatal) {
            // Nor does it leave the settings store definitions that live in its unmapped code:
            // the next drawing and the next configuration read run without them.
            ASSERT_TRUE(host::app::documentManager().newDocument().ok());
            // Both calls go through the settings store after bootdeck's code has been unmapped. A
            // definition still pointing into that code would crash here, so getting through
            // matters as much as the values. none.cfg is not created by the test.
            EXPECT_EQ(GetTarvexVarsPtr()->getString("OEMNAME", 0), "");
            EXPECT_EQ(GetTarvexVarsPtr()->initCfg((m_dir / "none.cfg").string().c_str()), 1);
        }
        host::session::stopHost();
    }
}

TEST_F(StartUp, UnloadReleasesTheSuitesModulesButKeepsHostlinkCadkitarxAndDatabaseExtensions)
{
    for (const char* module : {kFrame3d, kFrame3dui, kHeatui, kPlantools})
        m_stage.install(module, probeModule());
    ASSERT_TRUE(loadBootdeck().ok()) << allText();
    // The completion timer runs first, so the unload starts from a finished start-up and not from
    // one with work still waiting.
    host::app::eventLoop().runUntilIdle();

    runScript({"UnloadModules"});
    // Each module is let go once, with bootdeck reporting that the walk is under way.
    for (const char* module : {kFrame3dui, kHeatui, kPlantools}) {
        SCOPED_TRACE(module);
        // The flag goes back to 0 for the unload walk, as it was during loading. The count of 1
        // shows that a module is let go once, and the check below that no other reference keeps it
        // mapped.
        EXPECT_EQ(probeCount("unloaded " + fs::path(module).filename().string() + " done=0"), 1);
        EXPECT_FALSE(libraryLoaded(m_stage.root() / module));
    }
    // The .dbx must be missing from the log and still be mapped: a missing line alone would also
    // fit a module that was never loaded.
    EXPECT_EQ(probeCount("unloaded frame3d_2k8x64.dbx done=0"), 0);
    EXPECT_TRUE(libraryLoaded(m_stage.root() / kFrame3d));
    EXPECT_TRUE(libraryLoaded(m_stage.root() / "Common Files/tvxSysDll/hostlink_2k8x64.arx"));
    EXPECT_TRUE(libraryLoaded(m_stage.root() / "cadkit_2k8x64.arx"));
    auto done = bootdeckExport<bool (*)()>("hmDoneAutoLoading");
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done()) << "true once the unload walk has run to its end";
}

TEST_F(StartUp, ConfigurationFileNamedInTheRegistryIsUsedWithoutTheApplicationDataFallback)
{
    // The file lies outside the data folder, so the two places can be told apart, and its name
    // holds a space, which must survive the way from the registry to the file.
    const fs::path named = m_dir / "home" / "my settings.cfg";
    ASSERT_TRUE(win::registry().createKey(win::Hive::CurrentUser, "Software\\TARVEX\\Env").ok());
    ASSERT_TRUE(win::registry()
                    .setValue(win::Hive::CurrentUser, "Software\\TARVEX\\Env", "bootdeckCfg",
                              win::RegValue::text(named.string()))
                    .ok());
    ASSERT_TRUE(loadBootdeck().ok()) << allText();
    changeASetting();
    // The Save message is what writes the file, so it is sent by hand after a setting has changed.
    // Without the change the file would not appear, whatever its name.
    host::app::moduleManager().sendMessage(*bootdeck(), host::app::AppMsg::Save, nullptr);
    EXPECT_TRUE(fs::exists(named));
    EXPECT_FALSE(fs::exists(m_dir / "data" / "TARVEX"));
}

TEST_F(StartUp, WithoutARegistryValueTheConfigurationFileIsNamedAfterTheEditionInTheCompanyFolder)
{
    ASSERT_TRUE(loadBootdeck().ok()) << allText();
    // This first Save comes before any change and must leave no file. The second, after
    // changeASetting, writes it under the name of the default edition, "Professional", as nothing
    // is stored in the registry.
    host::app::moduleManager().sendMessage(*bootdeck(), host::app::AppMsg::Save, nullptr);
    // A run that changed no setting writes none.
    EXPECT_FALSE(fs::exists(m_dir / "data" / "TARVEX" / "Professional.cfg"));
    changeASetting();
    host::app::moduleManager().sendMessage(*bootdeck(), host::app::AppMsg::Save, nullptr);
    EXPECT_TRUE(fs::exists(m_dir / "data" / "TARVEX" / "Professional.cfg"));
}

TEST_F(StartUp, AnApplicationDataFolderNotYetMadeIsMadeAndTheStartGoesOn)
{
    // SetUp has started a host on a data folder that exists, so that one is stopped and another is
    // started on a path where three levels, "fresh", ".local" and "share", are still missing.
    host::session::stopHost();
    const fs::path fresh = m_dir / "fresh" / ".local" / "share";
    startHost(fresh);
    ASSERT_TRUE(loadBootdeck().ok()) << allText();
    host::app::eventLoop().runUntilIdle();
    EXPECT_FALSE(printed("No Local Data Path found")) << allText();
    EXPECT_FALSE(host::app::application().closeRequested());
    changeASetting();
    host::app::moduleManager().sendMessage(*bootdeck(), host::app::AppMsg::Save, nullptr);
    EXPECT_TRUE(fs::exists(fresh / "TARVEX" / "Professional.cfg"));
}

TEST_F(StartUp, AMissingSplashImageSkipsTheSplashAndTheStartGoesOn)
{
    // Only the image is taken away. plantools is installed so that its loading line can show that
    // the walk went on after the splash was skipped.
    m_stage.remove("Data/bootdeck/Splash.png");
    m_stage.install(kPlantools, probeModule());
    ASSERT_TRUE(loadBootdeck().ok()) << allText();
    host::app::eventLoop().runUntilIdle();
    EXPECT_FALSE(printed("Splash:")) << allText();
    EXPECT_TRUE(printed("plantools wird geladen..."));
    EXPECT_EQ(host::app::application().windowTitle(), "TARVEX Planbench Professional");
}

TEST_F(StartUp, ARefusedStartShowsWhyClosesTheHostOnceAndLeavesTheDrawingsAlone)
{
    struct Row {
        const char* name;
        bool unsupportedHost;
        bool appDataMissing;
        const char* box;
    };
    const Row rows[] = {
        {"unsupported host", true, false, "(48) Diese AutoCAD-Version wird nicht unterstützt."},
        {"application data folder that cannot be made", false, true,
         "(16) No Local Data Path found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestStage stage;
        // Installing over bootdeck's own file swaps the library that is loaded further down, so
        // the host's options are the same as in a normal start.
        if (row.unsupportedHost)
            stage.install("Basis/bootdeck_2k8x64.arx",
                          bootdeck::test::bootdeckForUnsupportedHost());
        stage.install(kPlantools, probeModule());
        // The file is made before the host starts. Nothing can be created below a plain file, so
        // the folder cannot be made whatever rights the user running the tests has, which removed
        // write permission would not ensure.
        fs::remove(m_dir / "probe.log");
        // A file stands where the folder would have to be made.
        std::ofstream(m_dir / "a file") << "x";
        startHost(row.appDataMissing ? m_dir / "a file" / "data" : m_dir / "data");
        ASSERT_TRUE(host::app::documentManager().newDocument().ok());

        // The host sees a successful initialisation; the start itself is given up.
        ASSERT_TRUE(host::app::moduleManager().loadModule(stage.bootdeck().string()).ok())
            << allText();
        EXPECT_TRUE(printed(row.box)) << allText();
        // plantools is installed in this stage and would have logged itself, so an empty log means
        // the walk was not run.
        EXPECT_TRUE(probeLog().empty()) << "no module is loaded";

        auto& vars = host::editor::editor().sysVars();
        const host::app::LoadedModule* module =
            host::app::moduleManager().find(stage.bootdeck().string());
        ASSERT_NE(module, nullptr);
        // In a normal start this message sets CMDECHO and ATTREQ to 0 and registers the Lisp
        // functions. After a refused start bootdeck is still loaded and receives the message, but
        // must leave both at 1 and register nothing.
        host::app::moduleManager().sendMessage(*module, host::app::AppMsg::LoadDwg, nullptr);
        EXPECT_EQ(vars.getInt("CMDECHO"), 1);
        EXPECT_EQ(vars.getInt("ATTREQ"), 1);
        EXPECT_EQ(host::editor::editor().lispFunctions().find("tvxgetvar"), nullptr);

        // The quit timer asks once and stops: the loop runs dry instead of hitting its bound. With
        // a drawing open the request is the host's QUIT command, sent to the drawing.
        EXPECT_FALSE(host::app::application().closeRequested());
        EXPECT_TRUE(host::app::eventLoop().runUntilIdle());
        host::editor::editor().runInput();
        EXPECT_TRUE(host::app::application().closeRequested()) << allText();
        const auto lines = transcript();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Command: _quit"), 1) << allText();
        // The host stops while this row's stage still exists, since bootdeck is loaded from it and
        // the stage goes away at the end of the row.
        host::session::stopHost();
    }
}

TEST_F(StartUp, ACatalogueAnnouncementWaitsForADrawingWithoutHoldingTheHostUp)
{
    // The variable is set before loading, because the start is where the announcement is picked
    // up.
    setenv("ZIDI_LIVE_ANNOUNCEMENT_CONTENT", "Rohrkatalog 2026", 1);
    const tvx::Status loaded = loadBootdeck();
    ASSERT_TRUE(loaded.ok()) << allText();
    // No drawing: the wait polls on the loop's timer and gives up polling after its bound.
    EXPECT_TRUE(host::app::eventLoop().runUntilIdle());
    // The variable is gone before the first drawing opens, so the command that follows has to come
    // from what was picked up at the start, not from reading the variable again.
    unsetenv("ZIDI_LIVE_ANNOUNCEMENT_CONTENT");
    EXPECT_FALSE(printed("NewCatalogsDlg")) << allText();
    // The first drawing brings the announcement, once.
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    // The new drawing only leads to a queued command. runInput carries it out, and the loop then
    // runs on so that a second announcement would show up in the count.
    host::editor::editor().runInput();
    host::app::eventLoop().runUntilIdle();
    const auto lines = transcript();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Command: NewCatalogsDlg"), 1) << allText();
}

TEST_F(StartUp, TheSuitesFoldersGoIntoTheHostProfile)
{
    using P = host::app::FilePreferences;
    auto& prefs = host::app::filePreferences();
    const std::string data = (m_stage.root() / "Data" / "bootdeck").string() + "/";
    const std::string temp = (m_dir / "tmp").string() + "/";
    const std::string templates = (m_stage.root() / "Data" / "Templates").string() + "/";
    const std::string config = (m_dir / "config").string() + "/";
    const std::string common = (m_dir / "common").string() + "/";
    const std::string hostSupport = config + "cadhost/Support";
    struct Row {
        const char* name;
        std::string support;        // the profile before the start; empty: the host's own
        std::string templateFolder; // likewise
        std::string supportAfter;
        std::string templateAfter;
        bool relocated;
    };
    // On a first start the data and temp folders go in front of the host's own support folder. In
    // the second row the backslashes and the missing end slash still name the data folder, so the
    // list stays exactly as written and nothing is relocated. There
    // "/opt/User-Standards/Templates/" gives way to the suite's template folder, while
    // "/opt/Vorlagen/" in the third row is kept.
    const Row rows[] = {
        {"a profile's first start", "", "", data + ";" + temp + ";" + hostSupport, templates, true},
        {"data folder there, written differently",
         temp + ";" + m_stage.root().string() + "\\Data\\bootdeck",
         "/opt/User-Standards/Templates/",
         temp + ";" + m_stage.root().string() + "\\Data\\bootdeck", templates, false},
        {"data folder there, own template folder", data + ";" + temp, "/opt/Vorlagen/",
         data + ";" + temp, "/opt/Vorlagen/", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startHost(m_dir / "data");
        // These are set after startHost, whose reset would discard them, and before loading, which
        // reads them. An empty field leaves the host's own value alone, as on a first start.
        if (!row.support.empty())
            prefs.set(P::kSupportPath, row.support);
        if (!row.templateFolder.empty())
            prefs.set(P::kTemplateDwgPath, row.templateFolder);
        ASSERT_TRUE(loadBootdeck().ok()) << allText();
        EXPECT_EQ(prefs.get(P::kSupportPath), row.supportAfter);
        EXPECT_EQ(prefs.get(P::kTemplateDwgPath), row.templateAfter);
        EXPECT_EQ(prefs.get(P::kQNewTemplateFile), "")
            << "only the template manufacturer's editions set it";
        // The plotter folders move from the user's to the common configuration only together with
        // the first entry of the data folder. A profile that already has it keeps them, so a
        // user's later choice is not overwritten.
        EXPECT_EQ(prefs.get(P::kPrinterConfigPath),
                  (row.relocated ? common : config) + "cadhost/Plotters");
        EXPECT_EQ(prefs.get(P::kPrinterStyleSheetPath),
                  (row.relocated ? common : config) + "cadhost/Plotters/Plot Styles");
        EXPECT_EQ(prefs.get(P::kPrintFile), row.relocated ? "" : ".");
        host::session::stopHost();
    }
}

TEST_F(StartUp, OnlyTheTemplateManufacturersEditionSetsTheDefaultTemplate)
{
    using P = host::app::FilePreferences;
    const fs::path templates = m_stage.root() / "Data" / "Templates";
    fs::create_directories(templates);
    // The stage's own template is a link to the shipped file: writing through it would change
    // the file every other test reads.
    fs::remove(templates / "Default.dwt");
    std::ofstream(templates / "Default.dwt") << "template";
    // Aquaterm is a manufacturer's edition as well and still gets no default template, so the
    // setting cannot depend on merely having an edition stored. Only the Hydrolux row expects the
    // path.
    const std::pair<const char*, std::string> rows[] = {
        {"", ""},
        {"AQUATERM:Aquaterm19", ""},
        {"HYDROLUX:Hydrolux12", (templates / "Default.dwt").string()},
    };
    for (const auto& [stored, expected] : rows) {
        SCOPED_TRACE(stored);
        startHost(m_dir / "data");
        // The first row stores nothing and runs on the default edition. This works in any order of
        // rows because the registry file is removed at the end of each.
        if (*stored) {
            ASSERT_TRUE(win::registry().createKey(win::Hive::CurrentUser, "Software\\TARVEX").ok());
            ASSERT_TRUE(win::registry()
                            .setValue(win::Hive::CurrentUser, "Software\\TARVEX", "QXEdition19",
                                      win::RegValue::text(stored))
                            .ok());
        }
        ASSERT_TRUE(loadBootdeck().ok()) << allText();
        EXPECT_EQ(host::app::filePreferences().get(P::kQNewTemplateFile), expected);
        host::session::stopHost();
        fs::remove(m_dir / "registry.txt");
    }
}

TEST_F(StartUp, TheStartupFolderTakesThePlaceOfEveryStartupElement)
{
    using P = host::app::FilePreferences;
    auto& prefs = host::app::filePreferences();
    // The part of bootdeck's file name behind its first "_" names the version's startup folder.
    const std::string startup =
        (m_stage.root() / "Data/bootdeck/Startup/2k8x64.arx").string() + "/";
    fs::create_directories(startup);
    const std::string data = (m_stage.root() / "Data" / "bootdeck").string() + "/";
    const std::string temp = (m_dir / "tmp").string() + "/";
    // The rows already hold the data and temp folders, so the first-start additions stay out of
    // the result. With no Startup element the folder goes in front; with two, both places are
    // taken, whichever slash they use; if it is there already, the list is unchanged.
    const std::pair<std::string, std::string> rows[] = {
        {data + ";" + temp + ";/opt/x", startup + ";" + data + ";" + temp + ";/opt/x"},
        {data + ";" + temp + ";C:\\Alt\\Startup\\v1;/opt/x;/a/Startup/b",
         data + ";" + temp + ";" + startup + ";/opt/x;" + startup},
        {data + ";" + temp + ";" + startup, data + ";" + temp + ";" + startup},
    };
    for (const auto& [before, after] : rows) {
        SCOPED_TRACE(before);
        startHost(m_dir / "data");
        prefs.set(P::kSupportPath, before);
        ASSERT_TRUE(loadBootdeck().ok()) << allText();
        EXPECT_EQ(prefs.get(P::kSupportPath), after);
        host::session::stopHost();
    }
}

TEST_F(StartUp, EachDrawingGetsTheSystemVariablesAndTheLispFunctionsWithoutBeingModified)
{
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    auto& vars = host::editor::editor().sysVars();
    // Values other than bootdeck's, so that every one of them has to be set.
    const std::pair<const char*, host::editor::SysVarValue> before[] = {
        {"CMDECHO", 1}, {"MENUECHO", 0}, {"CMDDIA", 0},     {"FILEDIA", 0},
        {"ATTREQ", 1},  {"UCSORTHO", 0}, {"FILLETRAD", 5.0}};
    for (const auto& [name, value] : before)
        ASSERT_TRUE(vars.set(name, value).ok()) << name;
    ASSERT_TRUE(loadBootdeck().ok()) << allText();
    host::app::eventLoop().runUntilIdle();
    // The variables set above and the start itself may have touched the drawing. Clearing the mark
    // here makes the last check speak only for the handling of LoadDwg.
    host::app::documentManager().curDocument()->database()->setDbmod(0);
    host::app::moduleManager().sendMessage(*bootdeck(), host::app::AppMsg::LoadDwg, nullptr);
    const std::pair<const char*, int> ints[] = {{"CMDECHO", 0}, {"MENUECHO", 3}, {"CMDDIA", 1},
                                                {"FILEDIA", 1}, {"ATTREQ", 0},   {"UCSORTHO", 1}};
    for (auto [name, value] : ints) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vars.getInt(name), value);
    }
    // FILLETRAD holds a real number, so it is read with getReal and kept out of the table of
    // integers. It was 5.0 before, so the 0.0 must have been set.
    EXPECT_EQ(vars.getReal("FILLETRAD"), 0.0);
    EXPECT_NE(host::editor::editor().lispFunctions().find("tvxgetvar"), nullptr);
    EXPECT_NE(host::editor::editor().lispFunctions().find("tvxsetvar"), nullptr);
    EXPECT_EQ(host::app::documentManager().curDocument()->database()->dbmod(), 0);
}

} // namespace
