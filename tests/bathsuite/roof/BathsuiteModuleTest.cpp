// The built bathsuite module in the in-process host: what a load registers, the named service's
// requests kept in order, and an unload that takes everything away again.
#include "tests/platform/host/app/PrivateHostFixture.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/WallService.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/CNumString.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/hostlink/CTvxArx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

// The fixture passes on a host name and does not load the module. Three of its four tests load and
// unload the module themselves; ParkedRequestsAreTakenOldestFirst calls the service functions
// directly.
class BathsuiteModule : public PrivateHostFixture {
protected:
    BathsuiteModule() : PrivateHostFixture("bathsuite_module") {}
};

// Keeps the manager's own order, so comparing the result with a list checks sequence and surplus
// entries as well as presence.
std::vector<std::string> desktopNames()
{
    std::vector<std::string> names;
    for (const auto& item : CDesktopManager::GetDesktopManager()->items())
        names.push_back(item->name.str());
    return names;
}

// The same registries are asked before and after the unload through references taken while the
// module was loaded. They therefore have to belong to the host and outlive the module.
TEST_F(BathsuiteModule, LoadRegistersItsPartsAndUnloadRemovesThem)
{
    auto& modules = host::app::moduleManager();
    const tvx::Status loaded = modules.loadModule(TVX_BATHSUITE_MODULE);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;

    auto& stack = host::editor::editor().commandStack();
    const auto commands = stack.commandsOf("TARVEX_BADPLANUNG");
    // The exact count catches a command added or dropped; the names looked up below are only
    // samples. A new command in this group needs a new number here.
    ASSERT_EQ(commands.size(), 21u);
    for (const char* name : {"BP_InstallWall", "BP_InsertIwFromFile", "BP_MeasureDistance"})
        EXPECT_NE(stack.lookupGlobalCmd(name), nullptr) << name;
    ASSERT_NE(stack.lookupGlobalCmd("BP_IWLAYOUT"), nullptr) << "names match without case";
    EXPECT_EQ(stack.lookupGlobalCmd("BP_IWLAYOUT")->flags, 2);
    EXPECT_TRUE(CTvxArx::hasWrapperHandler("BP_DrawInstallationWall"));
    auto& catalogs = tvxCatalogManager::instance();
    for (const char* node : {"PRODUKT", "ScanFile"}) {
        const CatalogRuntimeClass* handler = catalogs.handlerClassForNode("BADPLANUNG", node);
        // Fatal, because the next line reads className through this pointer.
        ASSERT_NE(handler, nullptr) << node;
        EXPECT_STREQ(handler->className, "CIWProduct");
        EXPECT_NE(catalogs.createProductForNode("BADPLANUNG", node), nullptr);
    }
    // Compares the whole sequence, so moving an entry in the registration order fails here just as
    // a missing one does.
    EXPECT_EQ(desktopNames(),
              (std::vector<std::string>{"bnVorwand", "bnVorwandTeilen", "bnDrawProfile",
                                        "bnDrawConnector", "bnDrawDoubleConnector",
                                        "bnChangeProfileLength", "labBadplanung", "bnMontage",
                                        "bnEtikett", "bnLabelProduct", "bnUpdatePosnr",
                                        "bnRemoveComponent", "bnMeasureDistance"}));
    auto& apps = tvxApplicationManager::instance();
    ASSERT_NE(apps.findAppInfo("bathsuite19"), nullptr);
    EXPECT_EQ(apps.findAppInfo("bathsuite19")->display, CString("Badplanung"));
    EXPECT_NE(apps.findPrintthema("bathsuite19", "Material-Stückliste"), nullptr);
    // This list depends on the product line: a stored VorwandDlg_Montaro of 1 takes it away, as a
    // later test shows. Nothing is written to that value here.
    EXPECT_NE(apps.findPrintthema("bathsuite19", "Beplankungsliste"), nullptr)
        << "offered in the Stavik system";
    EXPECT_NE(apps.findPrintthema("bathsuite19", "Sägeliste - optimiert"), nullptr);

    ASSERT_TRUE(modules.unloadModule(TVX_BATHSUITE_MODULE).ok());
    EXPECT_TRUE(stack.commandsOf("TARVEX_BADPLANUNG").empty());
    // A handler left behind would point into code that is gone once the library is unmapped, so
    // each registration has to be withdrawn during the unload.
    EXPECT_FALSE(CTvxArx::hasWrapperHandler("BP_DrawInstallationWall"));
    EXPECT_EQ(catalogs.handlerClassForNode("BADPLANUNG", "PRODUKT"), nullptr);
    EXPECT_EQ(catalogs.handlerClassForNode("BADPLANUNG", "ScanFile"), nullptr);
    EXPECT_TRUE(desktopNames().empty());
    EXPECT_EQ(apps.findAppInfo("bathsuite19"), nullptr);
    // Looks at the complete collection, so a list the lookups above never name would also be
    // noticed.
    EXPECT_TRUE(apps.printThemen().empty());
    EXPECT_FALSE(CNumString::HasMacro("VERKLEIDUNGSDICKE"));
    // RTLD_NOLOAD maps nothing and yields a handle only for a library still resident. Null thus
    // proves that the unload really released the file and did not merely empty the registries.
    EXPECT_EQ(dlopen(TVX_BATHSUITE_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(BathsuiteProductLine, EditionDefaultAndTheUsersLastChoice)
{
    using bathsuite::app::defaultMontaroMode;
    EXPECT_EQ(defaultMontaroMode("Talvo"), 1);
    EXPECT_EQ(defaultMontaroMode("talvo"), 0) << "the company is compared exactly";
    EXPECT_EQ(defaultMontaroMode("TARVEX"), 0);
}

TEST_F(BathsuiteModule, MontaroChosenInTheRegistryOffersNoPanellingListButUnloadStillAsks)
{
    // The value has to be in place before loadModule, since the set of lists is checked right
    // after the load with no further step in between.
    const CString key = CHmWrapper::getHmRegpath() + "bathsuite19\\Dialogs";
    ASSERT_TRUE(CRegUtil::WriteProfileIntCurUser(key, "VorwandDlg_Montaro", 1));
    auto& modules = host::app::moduleManager();
    ASSERT_TRUE(modules.loadModule(TVX_BATHSUITE_MODULE).ok());
    auto& apps = tvxApplicationManager::instance();
    EXPECT_NE(apps.findPrintthema("bathsuite19", "Material-Stückliste"), nullptr);
    EXPECT_EQ(apps.findPrintthema("bathsuite19", "Beplankungsliste"), nullptr);
    // The panelling list was not registered in this mode, yet the unload must still succeed and
    // leave no other list behind.
    ASSERT_TRUE(modules.unloadModule(TVX_BATHSUITE_MODULE).ok());
    EXPECT_TRUE(apps.printThemen().empty());

    // The user's choice of the other system wins at the next load.
    ASSERT_TRUE(CRegUtil::WriteProfileIntCurUser(key, "VorwandDlg_Montaro", 0));
    // A second load in the same process: it must register afresh and follow the value as it is
    // now, not the one seen by the first load.
    ASSERT_TRUE(modules.loadModule(TVX_BATHSUITE_MODULE).ok());
    EXPECT_NE(apps.findPrintthema("bathsuite19", "Beplankungsliste"), nullptr);
    ASSERT_TRUE(modules.unloadModule(TVX_BATHSUITE_MODULE).ok());
}

TEST_F(BathsuiteModule, EveryServiceRequestIsQueuedForTheImportCommand)
{
    auto& modules = host::app::moduleManager();
    ASSERT_TRUE(modules.loadModule(TVX_BATHSUITE_MODULE).ok());
    auto& editor = host::editor::editor();

    // Two requests before the command runs: each queues one run of the import command.
    for (const char* file : {"/plan/eins.dxf", "/plan/zwei.dxf"}) {
        // The request is destroyed at the end of each pass, long before runInput() executes the
        // command, so the service has to keep its own copy of the content.
        basekit::CNode request("Request");
        request.AddLeaf("DwgFile", file);
        auto reply = CTvxArx::callWrapperHandler("BP_DrawInstallationWall", &request);
        ASSERT_NE(reply, nullptr);
        // The fallback of -999 keeps a reply without a return code from passing as success.
        EXPECT_EQ(reply->GetIntLeafValue(nullptr, hostlink::kRetCodeLeaf, -999), 0);
    }
    editor.runInput();
    // Neither file exists: each run says so for its own request, the older first.
    std::vector<std::string> answered;
    // Cuts the path out of the message: the offset 5 is the length of " aus ", so "... werden aus
    // /plan/eins.dxf" yields "/plan/eins.dxf".
    for (const std::string& line : editor.commandLine().transcript())
        if (line.find("konnten nicht eingefügt werden aus ") != std::string::npos)
            answered.push_back(line.substr(line.find(" aus ") + 5));
    EXPECT_EQ(answered, (std::vector<std::string>{"/plan/eins.dxf", "/plan/zwei.dxf"}));
    ASSERT_TRUE(modules.unloadModule(TVX_BATHSUITE_MODULE).ok());
}

TEST_F(BathsuiteModule, ParkedRequestsAreTakenOldestFirst)
{
    using namespace bathsuite::walls;
    using namespace bathsuite::app;
    // The queue lives outside the fixture, so it is emptied first; otherwise the count of 2 below
    // could include older requests.
    clearWallRequests();
    for (const char* file : {"/plan/eins.dxf", "/plan/zwei.dxf"}) {
        basekit::CNode request("Request");
        request.AddLeaf("DwgFile", file);
        EXPECT_EQ(drawInstallationWallService(&request), nullptr) << "no reply tree";
    }
    ASSERT_EQ(parkedWallRequestCount(), 2);
    for (const char* file : {"/plan/eins.dxf", "/plan/zwei.dxf"}) {
        const std::optional<CString> text = takeWallRequest();
        ASSERT_TRUE(text);
        // Requests are parked as text. Parsing one creates a new tree that the caller owns, hence
        // the unique_ptr.
        std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(*text));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetStringLeafValue(nullptr, "DwgFile"), CString(file));
    }
    // Taking removes the entry: after two takes the queue is empty and the result holds no value.
    EXPECT_FALSE(takeWallRequest());
    // No module is unloaded in this test, so it does the service cleanup itself.
    unregisterWallServices();
}

} // namespace
