// Tests of module loading in process: lookup by name and handle, messages, what an unload takes
// away.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/app/AcRx.h"
#include "platform/host/app/ModuleManager.h"

#include <dlfcn.h>
#include <filesystem>

using host::app::moduleManager;

namespace {

// Counts the lines that equal the text exactly, so a message printed twice is noticed, which a
// plain search would miss.
int countLines(HostFixture&, const std::vector<std::string>& transcript, const std::string& text)
{
    int n = 0;
    for (const auto& l : transcript)
        n += l == text;
    return n;
}

} // namespace

class Modules : public HostFixture {
protected:
    // The full path of the test module, set by the build.
    const std::filesystem::path m_module = TVX_TESTMOD;
};

TEST_F(Modules, LoadedByFileNameFoundByNameAndHandle)
{
    // The next call passes the bare file name, which can only be found through this search path.
    moduleManager().setSearchPath({m_module.parent_path().string()});
    ASSERT_TRUE(moduleManager().loadModule(m_module.filename().string()));
    // Loading by full path finds the module that was loaded by file name. It reports success, and
    // the message counts of 1 below show that the module was not started a second time.
    ASSERT_TRUE(moduleManager().loadModule(m_module.string())); // loaded already: nothing happens
    const auto& transcript = ed().commandLine().transcript();
    EXPECT_EQ(countLines(*this, transcript, "tvx_testmod: message 1"), 1);
    EXPECT_EQ(countLines(*this, transcript, "tvx_testmod: message 3"), 1); // the open drawing

    // Lookup ignores case and, as the next check shows, takes a path with backslashes.
    EXPECT_TRUE(moduleManager().isLoaded("TVX_TESTMOD.ARX"));
    std::string windowsPath = m_module.string();
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    EXPECT_TRUE(moduleManager().isLoaded(windowsPath));
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so this checks
    // the manager's handle without loading anything.
    void* handle = dlopen(m_module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(moduleManager().handleOf("tvx_testmod.arx"), handle);
    // A successful dlopen adds a reference even with RTLD_NOLOAD; if it were kept, the library
    // would stay mapped after the unload below.
    dlclose(handle);

    // The module supplies both a command and a Lisp function; 20 and 22 give "42" as the last line
    // printed.
    EXPECT_EQ(run({"HALLO", "(tvxtest-add 20 22)"}), 0);
    EXPECT_TRUE(said("Hallo vom Testmodul."));
    EXPECT_EQ(ed().commandLine().transcript().back(), "42");

    ASSERT_TRUE(moduleManager().unloadModule("tvx_testmod.arx"));
    EXPECT_FALSE(moduleManager().isLoaded("tvx_testmod.arx"));
    // Unloading must also take away what the module registered, or the tables would still lead to
    // code that is gone. The command is then unknown and the run returns 1.
    EXPECT_EQ(ed().lispFunctions().find("tvxtest-add"), nullptr);
    EXPECT_EQ(ed().commandStack().lookupGlobalCmd("TESTHELLO"), nullptr);
    EXPECT_EQ(run({"HALLO"}), 1);
    EXPECT_FALSE(moduleManager().unloadModule("tvx_testmod.arx"));
}

TEST_F(Modules, RefusedModulesLeaveNothingLoaded)
{
    struct Row {
        std::string name;
        const char* message;
    };
    const Row rows[] = {
        {TVX_NOENTRY, "has no \"acrxEntryPoint\" export"},
        {"/nonexistent/folder/x.arx", "Module file not found"},
        {"", "No module name given."},
        {(std::filesystem::path(TVX_SOURCE_DIR) / "README.md").string(), "Cannot load module"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto st = moduleManager().loadModule(row.name);
        ASSERT_FALSE(st);
        EXPECT_NE(st.error().message.find(row.message), std::string::npos) << st.error().message;
    }
    // A module without the entry point must not stay in the list either.
    EXPECT_TRUE(moduleManager().loadedModules().empty());
}

TEST_F(Modules, ModulesCallTheLinkerAndTheRegistry)
{
    // This function reports by number instead of a truth value: 5100 for this load and -5001 for
    // the missing file at the end.
    EXPECT_EQ(host::app::acedArxLoad(TVX_TESTMOD), 5100);
    void* handle = host::app::acrxModuleHandle("tvx_testmod.arx");
    ASSERT_NE(handle, nullptr);
    // A module is locked after loading. Unlocking takes its handle, not its name, and a null
    // handle is refused.
    EXPECT_TRUE(host::app::acrxIsApplicationLocked("tvx_testmod.arx"));
    EXPECT_TRUE(host::app::acrxUnlockApplication(handle));
    EXPECT_FALSE(host::app::acrxIsApplicationLocked("tvx_testmod.arx"));
    EXPECT_FALSE(host::app::acrxUnlockApplication(nullptr));
    EXPECT_EQ(host::app::acrxSysRegistry()->at("AcEditor"), &ed());
    EXPECT_TRUE(host::app::acrxUnloadModule("tvx_testmod.arx"));
    EXPECT_FALSE(host::app::acrxIsModuleLoaded("tvx_testmod.arx"));
    // With both flags false the failure prints nothing. The check for silence has to come before
    // acedArxLoad, which prints the name of the same missing file.
    EXPECT_FALSE(host::app::acrxLoadModule("AecCore.crx", false, false)); // silent when asked to be
    EXPECT_FALSE(said("AecCore.crx"));
    EXPECT_EQ(host::app::acedArxLoad("AecCore.crx"), -5001);
    EXPECT_TRUE(said("Module file not found: AecCore.crx"));
}
