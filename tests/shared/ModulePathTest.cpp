// Tests of the module-path operations: the library search beside a module and its error box.
#include "shared/ModulePath.h"

#include "platform/host/app/UiDriver.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks where a library is searched for around a module, how a failed load is reported, and how a
// module's own path is determined. Each test gets a fresh temporary tree with the module folder
// inside it; place() adds files relative to that folder, and printed boxes collect in m_printed.
class ModulePath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty root the folder below would be relative, and the files would land in the
        // working directory.
        ASSERT_FALSE(m_root.path().empty());
        // The farthest place searched lies three levels up, at a/Common Files/Dll, so this depth
        // keeps it inside the temporary tree.
        m_folder = m_root.path() / "a" / "b" / "c" / "Basis";
        fs::create_directories(m_folder);
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(
            [this](std::string_view line) { m_printed.emplace_back(line); });
    }
    void TearDown() override { host::app::uiDriver().setPrinter(nullptr); }
    void place(const fs::path& relative) const
    {
        fs::create_directories((m_folder / relative).parent_path());
        // One letter is enough because the search asks only whether a file exists; such a file
        // could not be loaded.
        std::ofstream(m_folder / relative) << "x";
    }
    // The trailing slash matches the form getModuleFileFolder returns.
    CString folder() const { return CString((m_folder.string() + "/").c_str()); }
    static std::string normal(const CString& path)
    {
        // Resolves the ".." parts so that differently spelled paths to one place compare equal.
        return fs::path(path.str()).lexically_normal().string();
    }

    win::test::TempDir m_root;
    fs::path m_folder;
    std::vector<std::string> m_printed;
};

TEST_F(ModulePath, ResolveTakesTheFirstExistingPlaceAndFallsBackToTools)
{
    const char* name = "gridlib_140x64.dll";
    // Each row adds one more candidate; the nearest one present wins.
    const std::pair<const char*, const char*> rows[] = {
        {"", "Tools/gridlib_140x64.dll"},
        {"Tools/gridlib_140x64.dll", "Tools/gridlib_140x64.dll"},
        {"../../../Common Files/Dll/gridlib_140x64.dll",
         "../../../Common Files/Dll/gridlib_140x64.dll"},
        {"../../Common Files/Dll/gridlib_140x64.dll", "../../Common Files/Dll/gridlib_140x64.dll"},
        {"../Common Files/Dll/gridlib_140x64.dll", "../Common Files/Dll/gridlib_140x64.dll"},
        {"gridlib_140x64.dll", "gridlib_140x64.dll"},
    };
    // Files from earlier rows stay on disk, so the row order is part of the test: by the last row
    // all five places hold the library and the module's own folder must win.
    for (auto [added, expected] : rows) {
        SCOPED_TRACE(expected);
        // The first row places nothing, yet the Tools path is still returned although no file is
        // there.
        if (*added)
            place(added);
        EXPECT_EQ(normal(shared::resolveLibraryPath(folder(), name)),
                  (m_folder / expected).lexically_normal().string());
    }
}

TEST_F(ModulePath, AFailedLoadShowsOneErrorBoxUnlessQuiet)
{
    HINSTANCE own = shared::ownInstance();
    // The last argument is the quiet flag: the result is null either way, and only the box
    // differs.
    EXPECT_EQ(shared::loadLibraryRelative("nosuchlib_140x64.dll", own, "..\\Tools\\", true),
              nullptr);
    EXPECT_TRUE(m_printed.empty());
    EXPECT_EQ(shared::loadLibraryRelative("nosuchlib_140x64.dll", own, "..\\Tools\\", false),
              nullptr);
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_NE(m_printed.front().find("(16) \nError loading module: nosuchlib_140x64.dll\n"),
              std::string::npos)
        << m_printed.front();
}

TEST_F(ModulePath, OwnPathAndFolderNameTheProgramThatHoldsTheCode)
{
    const std::string exe = fs::read_symlink("/proc/self/exe").lexically_normal().string();
    EXPECT_EQ(shared::getModuleFilePath(shared::ownInstance()).str(), exe);
    EXPECT_EQ(shared::getModuleFileFolder(shared::ownInstance()).str(),
              fs::path(exe).parent_path().string() + "/");
}

} // namespace

namespace {

TEST_F(ModulePath, ALongInstallPathIsTakenWhole)
{
    // A suite installed deep down: the module's path is far longer than a short buffer.
    fs::path deep = m_root.path();
    // Each folder adds about 27 characters, so the path ends just past 900: well beyond the
    // classic 260 of MAX_PATH, while each single name stays within the usual limit of 255.
    for (int i = 0; deep.string().size() < 900; ++i)
        deep /= "Installationsverzeichnis_" + std::to_string(i);
    fs::create_directories(deep / "Basis");
    const fs::path module = deep / "Basis" / "longpath_140x64.dll";
    // This has to be a real library, since it gets loaded; a copy under a new name has a path of
    // its own to report.
    fs::copy_file(fs::path(TVX_BINARY_DIR) / "testmodules" / "delayelsewhere_140x64.dll", module);

    HMODULE loaded = LoadLibraryW(module.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(shared::getModuleFilePath(loaded).str(), module.string());
    EXPECT_EQ(shared::getModuleFileFolder(loaded).str(), (deep / "Basis").string() + "/");
    FreeLibrary(loaded);
}

} // namespace
