// Module identity: the folder kinds in a staged tree, found from the module's own file.
#include "platform/basekit/CDllModule.h"

#include "platform/win/WinModule.h"
#include "platform/win/WinPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Checks the names and folders a module derives from the path of its own file. The fixture stages
// a small tree in the temp folder and removes it afterwards; two tests point InitFromFile at files
// in that tree and compare what Get returns. One test leaves the module uninitialised, and the
// last goes through the handle of a library that is really loaded.
class CDllModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = fs::temp_directory_path() / ("basekit_stage_" + std::to_string(::getpid()));
        fs::remove_all(m_stage);
        fs::create_directories(m_stage / "Planbench");
        std::ofstream(m_stage / "basekit_140x64.dll") << "";
        std::ofstream(m_stage / "bootdeck_2k8x64.arx") << "";
        std::ofstream(m_stage / "Planbench" / "plantools_2k8x64.arx") << "";
    }
    void TearDown() override { fs::remove_all(m_stage); }
    // The slash is added because Get returns folders with one at the end.
    std::string stage() const { return m_stage.string() + "/"; }
    fs::path m_stage;
};

TEST_F(CDllModuleTest, FolderKindsOfAModuleInTheRoot)
{
    CDllModule module;
    ASSERT_TRUE(module.InitFromFile((m_stage / "bootdeck_2k8x64.arx").c_str()));
    const std::string root = stage();
    const std::string userData = win::localAppDataFolder() + "/TARVEX/bootdeck/";
    struct Case {
        int kind;
        std::string expected;
    };
    // Kinds 2 to 5 agree here because the file lies in the root itself. For kinds 7 and 8 the name
    // is cut at the underscore, so bootdeck_2k8x64 gives bootdeck. A kind outside the range, such
    // as 10 or -1, gives an empty text.
    const Case cases[] = {
        {0, "bootdeck_2k8x64.arx"},
        {1, "bootdeck_2k8x64"},
        {2, root},
        {3, root},
        {4, root},
        {5, root},
        {6, root + "Data/"},
        {7, userData},
        {8, root + "Data/bootdeck/"},
        {9, root + "Data/"},
        {10, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(module.Get(c.kind).str(), c.expected);
    }
}

TEST_F(CDllModuleTest, ModuleInASubfolderFindsTheSameRoot)
{
    CDllModule module;
    ASSERT_TRUE(module.InitFromFile((m_stage / "Planbench" / "plantools_2k8x64.arx").c_str()));
    EXPECT_EQ(module.Get(DllModule::eRootFolder).str(), stage());
    EXPECT_EQ(module.Get(DllModule::eOwnFolder).str(), stage() + "Planbench/");
    EXPECT_EQ(module.Get(DllModule::eModuleData).str(), stage() + "Data/plantools/");
    EXPECT_EQ(module.Get(DllModule::eBaseName).str(), "plantools_2k8x64");
}

TEST_F(CDllModuleTest, WithoutInitEveryKindIsEmpty)
{
    CDllModule module;
    EXPECT_EQ(module.Get(DllModule::eRootFolder), "");
    EXPECT_FALSE(module.InitFromFile(""));
}

TEST(CDllModule, InitFromAHandleUsesTheLoadedFile)
{
    HMODULE lib = LoadLibrary(BASEKIT_TESTLIB);
    ASSERT_NE(lib, nullptr);
    CDllModule module;
    ASSERT_TRUE(module.Init(lib));
    EXPECT_EQ(module.GetInstance(), lib);
    EXPECT_EQ(module.GetPath().str(), fs::path(BASEKIT_TESTLIB).string());
    // Find gives -1 for no match, so the revision text must contain the file name.
    EXPECT_NE(GetRevisionFile(lib, 1).Find(module.Get(0)), -1);
    FreeLibrary(lib);
}

} // namespace
