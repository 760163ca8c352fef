// Tests of framework modules in the host: the hook order from load to unload, drawings opened
// and closed meanwhile, command notices, and named services between two modules.
#include "platform/basekit/CDllModule.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"
#include "platform/hostlink/CTvxArx.h"

#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

using HookLogFn = const char* (*)();
using CallServiceFn = int (*)(const char*, const char*, char*, int);

class FrameworkModule : public PrivateHostFixture {
protected:
    FrameworkModule() : PrivateHostFixture("frame3dui") {}

    // Calls the hook module's exported hookLog and copies the text at once, so the result stays
    // valid after the library is closed. The handle must still be open when this is called.
    static std::string log(void* handle)
    {
        return reinterpret_cast<HookLogFn>(dlsym(handle, "hookLog"))();
    }
};

TEST_F(FrameworkModule, HooksComeInTheFrameworksOrder)
{
    auto& modules = host::app::moduleManager();
    ASSERT_TRUE(modules.loadModule(TVX_HOOK_MODULE).ok());
    // Keep the library mapped past the host's unload, to read what it recorded.
    void* keep = dlopen(TVX_HOOK_MODULE, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is already mapped, and that handle adds a
    // reference. Without it the later unload could unmap the code that log() calls. The dlclose at
    // the end gives it back.
    ASSERT_NE(keep, nullptr);
    // The expected text only grows, and the whole log is compared after each step, so an extra,
    // missing or misplaced hook shows up at the step that caused it.
    std::string expected =
        "onLoad;buildDesktop;initApp(translation);defineVariables1(store);defineVariables2;"
        "defineVariables3;registerCommands;registerServices;defineComponents;initDwg;";
    EXPECT_EQ(log(keep), expected);
    // The module's own folders, as the application object reports them.
    auto folder = reinterpret_cast<const char* (*)(int)>(dlsym(keep, "appFolder"));
    EXPECT_STREQ(folder(DllModule::eFileName), "hookmodule_2k8x64.arx");
    EXPECT_EQ(std::string(folder(DllModule::eModuleData)),
              std::string(TVX_STAGE_DIR) + "/Data/hookmodule/");

    // The press must reach the module's own handler, which adds its entry to the log.
    ASSERT_TRUE(CDesktopManager::GetDesktopManager()->pressItem("bnPruefen").ok());
    expected += "pressed bnPruefen;";
    EXPECT_EQ(log(keep), expected);
    EXPECT_TRUE(tvxKomponentenManager::instance().getAtDictkuerzel("PRUEF"))
        << "components defined in the drawing";

    // A further drawing repeats only the two hooks that belong to a drawing; desktop, variables,
    // commands and services are not set up again.
    auto second = host::app::documentManager().newDocument();
    ASSERT_TRUE(second.ok());
    expected += "defineComponents;initDwg;";
    EXPECT_EQ(log(keep), expected);
    // The database is passed so that the second drawing itself is asked, not whichever one is
    // current.
    EXPECT_TRUE(tvxKomponentenManager::instance().getAtDictkuerzel("PRUEF", (*second)->database()));

    host::editor::editor().runCommandLine("REGEN");
    expected += "onCommandWillStart REGEN;onCommandEnded REGEN;";
    EXPECT_EQ(log(keep), expected);

    ASSERT_TRUE(host::app::documentManager().closeDocument(*second).ok());
    expected += "exitDwg;onDocumentCleanup(doc);";
    EXPECT_EQ(log(keep), expected);

    // Unloading removes services and commands before exitApp, while the desktop part goes last,
    // after onUnload.
    ASSERT_TRUE(modules.unloadModule(TVX_HOOK_MODULE).ok());
    expected += "unRegisterServices;removeCommands;exitApp;onUnload;removeDesktop;";
    EXPECT_EQ(log(keep), expected);
    EXPECT_FALSE(CTvxArx::hasWrapperHandler("TestEcho")) << "the module's services went with it";
    EXPECT_EQ(tvxApplicationManager::instance().findAppInfo("hookmodule19"), nullptr);

    host::editor::editor().runCommandLine("REGEN");
    EXPECT_EQ(log(keep), expected) << "no command notices after the unload";
    dlclose(keep);
}

TEST_F(FrameworkModule, FailedLoadLeavesNothingBehind)
{
    // The load is made to fail at two different steps, and each must be rolled back fully. The
    // second pass also shows that a failed load does not block another attempt.
    for (const char* step : {"init", "services"}) {
        SCOPED_TRACE(step);
        setenv("TVX_HOOK_FAIL", step, 1);
        EXPECT_FALSE(host::app::moduleManager().loadModule(TVX_HOOK_MODULE).ok());
        // Unset right after the load, since the variable belongs to the whole process and would
        // reach later loads too.
        unsetenv("TVX_HOOK_FAIL");
        EXPECT_FALSE(host::app::moduleManager().isLoaded(TVX_HOOK_MODULE));
        EXPECT_FALSE(CTvxArx::hasWrapperHandler("TestEcho"));
        EXPECT_EQ(tvxApplicationManager::instance().findAppInfo("hookmodule19"), nullptr);
        EXPECT_EQ(CDesktopManager::GetDesktopManager()->findItem("bnPruefen"), nullptr);
        // The module's command reactor must be gone with it: a command now runs safely.
        host::editor::editor().runCommandLine("REGEN");
    }
}

TEST_F(FrameworkModule, ServiceOfOneModuleIsCalledFromAnotherUntilItUnloads)
{
    auto& modules = host::app::moduleManager();
    ASSERT_TRUE(modules.loadModule(TVX_HOOK_MODULE).ok());
    ASSERT_TRUE(modules.loadModule(TVX_CALLER_MODULE).ok());
    // dlsym does not check types, so CallServiceFn must match the signature of callService in the
    // caller module. The name is found unmangled because it is exported as extern "C".
    auto call =
        reinterpret_cast<CallServiceFn>(dlsym(modules.handleOf(TVX_CALLER_MODULE), "callService"));
    ASSERT_NE(call, nullptr);
    char echo[64] = {};
    // The text goes out in a request node and comes back in the reply's Echo leaf, so both
    // directions between the modules are covered, umlaut included.
    EXPECT_EQ(call("TestEcho", "Heizkörper", echo, sizeof echo), 0);
    EXPECT_STREQ(echo, "Heizkörper");

    // Only the module that offers the service goes. The caller stays loaded, so the function
    // pointer in call remains valid.
    ASSERT_TRUE(modules.unloadModule(TVX_HOOK_MODULE).ok());
    EXPECT_EQ(CDesktopManager::GetDesktopManager()->findItem("bnPruefen"), nullptr)
        << "a button its module left behind goes with the module";
    EXPECT_FALSE(CDesktopManager::GetDesktopManager()->pressItem("bnPruefen").ok());
    // Clears the first answer, so any text found afterwards can only come from the second call.
    echo[0] = '\0';
    // The caller still gets a reply for a service that is gone, with a return code that names the
    // reason.
    EXPECT_EQ(call("TestEcho", "Heizkörper", echo, sizeof echo), hostlink::kRetUnknownService);
    EXPECT_STREQ(echo, "");
}

} // namespace
