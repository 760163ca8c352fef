// Tests of the application object in the in-process host: start result, registry key, the command
// group across a language change, the editor reactor's life and the services.
#include "plantools/app/CApp.h"

#include "plantools/app/CEditorReactor.h"
#include "plantools/app/FacilityLabels.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/XDataNames.h"
#include "plantools/roof/CommandTable.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3d/tvxLabelManager.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"
#include "platform/hostlink/CTvxArx.h"
#include "platform/win/WinModule.h"

#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace plantools::app {
namespace {

namespace fs = std::filesystem;

// Runs the application object inside a private host and checks what it sets up and takes down
// again. Most tests build a CApp with the module's command table, register or load it, look at the
// host's shared objects (command stack, drawings, settings store, reactor, label manager), then
// unload and look again. Those objects outlive a single test, so each test undoes its
// registrations and the fixture restores the module-wide references. Here, 0 stays 0 and every
// other base result in the table, negative or positive, becomes 3.
TEST(CApp, InitAppReportsEveryFailureAsTheHostsErrorCode)
{
    const std::pair<int, int> rows[] = {{0, 0}, {1, 3}, {3, 3}, {-1, 3}, {5100, 3}};
    for (auto [base, expected] : rows)
        EXPECT_EQ(initAppResult(base), expected) << base;
}

TEST(CApp, RegistryKeyIsTheSuitesKeyWithTheApplicationName)
{
    EXPECT_EQ(appRegistryPath("Software\\TARVEX\\bootdeck\\", kAppName),
              "Software\\TARVEX\\bootdeck\\plantools19\\");
}

class CAppInHost : public PrivateHostFixture {
protected:
    // The base class already knows m_dir after construction, which SetUp relies on.
    CAppInHost() : PrivateHostFixture("plantools_capp") {}
    void SetUp() override
    {
        // An ofstream creates no folders, so the language folder must exist before a test writes
        // its translation file there.
        fs::create_directories(m_dir / "lang/en");
        PrivateHostFixture::SetUp();
    }
    // The reference to the translation module is dropped before the manager is cleared, so it does
    // not outlast the manager's modules. The host fixture goes down last.
    void TearDown() override
    {
        // An application object fills the module-wide references; the tests after this one
        // find them as they were.
        settingsStore() = m_storeBefore;
        translationModule() = nullptr;
        basekit::CTranslationManager::GetInstance().Clear();
        PrivateHostFixture::TearDown();
    }

    // Searches the whole transcript for a part of a line, so a false result means the text was not
    // printed at any earlier point in it either.
    static bool printed(const std::string& text)
    {
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Counts the rows of the module's table that the host finds by global name, in whatever group
    // they are. A full registration gives 118 and a complete removal 0.
    static int commandsKnown()
    {
        int known = 0;
        for (const shared::CommandRow& row : plantools::roof::commandTable())
            known += host::editor::editor().commandStack().lookupGlobalCmd(row.globalName) ? 1 : 0;
        return known;
    }

    // Read while the fixture is constructed, before any test body can create an application object
    // that replaces it.
    TARVEXVARS* m_storeBefore = settingsStore();
};

TEST_F(CAppInHost, FolderQueriesNameTheSuitesFolders)
{
    // The application object of the program these tests run in: its folders are found from
    // its file as a module's would be.
    CApp app(win::moduleFromAddress(reinterpret_cast<const void*>(&initAppResult)));
    const std::string program = app.getProgramFolder().str();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    // The suite's root is where the base library lies.
    EXPECT_TRUE(fs::exists(fs::path(program) / "basekit_140x64.dll")) << program;
    EXPECT_EQ(app.getStandardDataFolder().str(), program + "Data/");
    EXPECT_EQ(app.getDataFolder().str(), program + "Data/");
    const std::string user = app.getUserDataFolder().str();
    EXPECT_TRUE(user.ends_with("/TARVEX/plantools/")) << user;
    // rfind with position 0 matches only at the start, so this says that the program folder is not
    // a prefix of the user's folder.
    EXPECT_NE(user.rfind(program, 0), 0u) << "the user's data lie outside the installation";

    // Without a module there is no file to start from, and the folders come back empty instead of
    // as a relative path.
    CApp unknown(nullptr);
    EXPECT_TRUE(unknown.getProgramFolder().IsEmpty());
    EXPECT_TRUE(unknown.getUserDataFolder().IsEmpty());
}

TEST_F(CAppInHost, CommandsGoAgainWhenTheLanguageChangedMeanwhile)
{
    // One line of the file holds the German text and its English translation, separated by a tab.
    // It makes the group name depend on the language.
    std::ofstream(m_dir / "lang/en/plantools19test.txt")
        << "@CmdGrp@TARVEX-PLANUNG\tTARVEX-PLANNING\n";
    auto& translations = basekit::CTranslationManager::GetInstance();
    translationModule() = translations.AddModule("plantools19test", (m_dir / "lang").string());
    translations.SetLanguage("de");

    CApp app(nullptr, plantools::roof::commandTable());
    app.registerCommands();
    auto& stack = host::editor::editor().commandStack();
    EXPECT_EQ(stack.commandsOf("TARVEX-PLANUNG").size(), 118u);
    EXPECT_EQ(commandsKnown(), 118);

    // The group was added as TARVEX-PLANUNG. Removal has to use that name: translating it afresh
    // would give TARVEX-PLANNING, and the 118 commands would stay behind.
    translations.SetLanguage("en");
    app.removeCommands();
    EXPECT_EQ(commandsKnown(), 0);

    // A new registration does take the current language, so the group now has its English name.
    app.registerCommands();
    EXPECT_EQ(stack.commandsOf("TARVEX-PLANNING").size(), 118u);
    app.removeCommands();
    EXPECT_EQ(commandsKnown(), 0);
}

TEST_F(CAppInHost, ACommandOfAToolNotBuiltSaysSoAndChangesNothing)
{
    // Every tool of the module's table is built: KNOTEN stands here for one that is not.
    std::vector<shared::CommandRow> rows{{"KNOTEN", 0, &shared::commandNotAvailable}};
    // The second row is copied from the real table, so the command runs with its real handler.
    for (const shared::CommandRow& row : plantools::roof::commandTable())
        if (std::string(row.globalName) == "EntwAusgabe")
            rows.push_back(row);
    CApp app(nullptr, rows);
    app.registerCommands();
    host::db::Database* db = host::app::documentManager().curDocument()->database();
    // The modified mark starts at 0, so any other value below comes from the commands run here.
    db->setDbmod(0);
    host::editor::editor().runCommandLine("KNOTEN");
    EXPECT_TRUE(printed("nicht verfügbar: KNOTEN"));
    EXPECT_EQ(db->dbmod(), 0);
    // The drainage output makes nothing itself: it says where the generator makes the outputs.
    host::editor::editor().runCommandLine("EntwAusgabe");
    // Both spellings are ruled out, since the message could carry the name as typed or in upper
    // case.
    EXPECT_FALSE(printed("nicht verfügbar: ENTWAUSGABE"));
    EXPECT_FALSE(printed("nicht verfügbar: EntwAusgabe"));
    EXPECT_TRUE(printed("EntwAusgabe gibt nichts aus: das Netz zeichnet \"Zeichnen <\" und die "
                        "Stückliste druckt \"Dachablauf-Stückliste...\" im Netzgenerator "
                        "(EntwGenerator)."));
    EXPECT_EQ(db->dbmod(), 0);
    app.removeCommands();
}

TEST_F(CAppInHost, TheEditorReactorListensFromLoadToUnload)
{
    CApp app(nullptr, plantools::roof::commandTable());
    app.registerCommands();
    // The shared instance is the one that loading connects to the editor. A local reactor would
    // hear no commands from it.
    CEditorReactor& reactor = CEditorReactor::getInstance();

    ASSERT_EQ(app.onLoad(), 0);
    EXPECT_EQ(app.registryPath(), CHmWrapper::getHmRegpath() + "plantools19\\");
    // A request without a command name is used up by the next command end, whichever it is.
    // Whether it is still pending therefore shows if the reactor was listening.
    reactor.requestRefresh("", "DlgNirgends");
    host::editor::editor().runCommandLine("EntwAusgabe");
    EXPECT_FALSE(reactor.refreshPending()) << "the reactor heard the command end";
    EXPECT_TRUE(reactor.reactionsAllowed());

    ASSERT_EQ(app.onUnload(), 0);
    reactor.requestRefresh("", "DlgNirgends");
    host::editor::editor().runCommandLine("EntwAusgabe");
    EXPECT_TRUE(reactor.refreshPending()) << "after unload the reactor hears nothing";
    // Ends the pending request by hand, because the shared reactor would otherwise carry it into
    // later tests.
    reactor.commandEnded("EntwAusgabe");
    app.removeCommands();
}

TEST_F(CAppInHost, LoadListsTheModulesExtendedDataNamesInOrder)
{
    CApp app(nullptr, plantools::roof::commandTable());
    ASSERT_EQ(app.onLoad(), 0);
    std::vector<std::string> names;
    // Only items with a string value are names; items of other types are passed over.
    for (const cadkitdb::ResbufItem& item : xdataAppNames().Items())
        if (const auto* text = std::get_if<std::string>(&item.value))
            names.push_back(*text);
    // Gives the position of a name, or the size of the list when it is missing.
    const auto at = [&](const char* name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    // Proving the last name present is enough: the two comparisons below put the others before it,
    // so they are in the list too.
    ASSERT_LT(at("TVX_GAS_BT"), static_cast<long>(names.size()));
    EXPECT_LT(at("TARVEX"), at("TARVEX_PRODUCT"));
    EXPECT_LT(at("TARVEX_PRODUCT"), at("TVX_GAS_BT"));
    EXPECT_EQ(app.onUnload(), 0);
}

TEST_F(CAppInHost, EveryDrawingGetsTheDrawingSettingsUntilTheModuleUnloads)
{
    CApp app(nullptr, plantools::roof::commandTable());
    TARVEXVARS* store = settingsStore();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(app.onLoad(), 0);
    app.defineVariables2(store);
    // The last argument is the fallback for a variable without a definition. Since the default is
    // 0, -1 can only mean that the drawing has no definition.
    EXPECT_EQ(store->getInt("FITSELECT", 0, -1), 0) << "the current drawing has the default";

    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    EXPECT_EQ(store->getInt("FITSELECT", 0, -1), 0) << "and so has a drawing made later";

    ASSERT_EQ(app.onUnload(), 0);
    // The check needs a drawing made after the unload; those made earlier already had their
    // definitions.
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    EXPECT_EQ(store->getInt("FITSELECT", 0, -1), -1) << "no definitions after the unload";
}

// Records, for each document the unload cleans, whether it was locked meanwhile.
class CleanupProbe : public CApp {
public:
    CleanupProbe() : CApp(nullptr, plantools::roof::commandTable()) {}
    void onDocumentCleanup(host::app::Document* document) override
    {
        // The lock state is taken at the moment of the call, because it is released again before
        // the test can look. The entry is stored before a possible throw.
        cleaned.emplace_back(document, document->isLocked());
        if (throwOnCleanup)
            throw std::runtime_error("cleanup failed");
    }
    std::vector<std::pair<host::app::Document*, bool>> cleaned;
    bool throwOnCleanup = false;
};

TEST_F(CAppInHost, UnloadCleansEveryDocumentUnderItsOwnLock)
{
    // The fixture's host already has one drawing, so this makes two. With only one, a lock held on
    // the wrong document could go unnoticed.
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    const auto documents = host::app::documentManager().documents();
    ASSERT_EQ(documents.size(), 2u);

    CleanupProbe app;
    ASSERT_EQ(app.onUnload(), 0);
    ASSERT_EQ(app.cleaned.size(), 2u);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        EXPECT_EQ(app.cleaned[i].first, documents[i]);
        EXPECT_TRUE(app.cleaned[i].second) << "locked while it was cleaned";
        EXPECT_FALSE(documents[i]->isLocked()) << "and free again afterwards";
    }

    // The exception passes through onUnload to the caller, so the lock has to be released during
    // unwinding and not by a statement after the cleanup.
    CleanupProbe failing;
    failing.throwOnCleanup = true;
    EXPECT_THROW(failing.onUnload(), std::runtime_error);
    EXPECT_FALSE(documents[0]->isLocked()) << "a failed cleanup still releases the lock";
}

// Registers the services without loading the module, so the handler and the label function are
// shown to come and go with this pair of calls alone.
TEST_F(CAppInHost, ServicesAndTheLabelFunctionLeaveWithTheModule)
{
    CApp app(nullptr, plantools::roof::commandTable());
    EXPECT_EQ(app.registerServices(), 0);
    EXPECT_TRUE(CTvxArx::hasWrapperHandler("QXGetCurStdRadiatorWidth"));
    EXPECT_NE(tvxLabelManager::instance().getLabelUpdateFunc(kFacilityLabelGroup), nullptr);
    EXPECT_EQ(app.unRegisterServices(), 0);
    EXPECT_FALSE(CTvxArx::hasWrapperHandler("QXGetCurStdRadiatorWidth"));
    EXPECT_EQ(tvxLabelManager::instance().getLabelUpdateFunc(kFacilityLabelGroup), nullptr);
}

} // namespace
} // namespace plantools::app
