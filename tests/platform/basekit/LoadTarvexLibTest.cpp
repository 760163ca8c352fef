// The loader: full paths, and names looked up beside the owner module in their order.
#include "platform/basekit/LoadTarvexLib.h"

#include "platform/win/WinModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds a folder tree of its own for each test. The owner folder lies deep enough that even
// "../../../Common Files/Dll" ends in m_base/a, so nothing is placed or left outside the tree.
class LoadTarvexLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = fs::temp_directory_path() / ("basekit_load_" + std::to_string(::getpid()));
        // Clears what an aborted run with the same process id may have left, since a stale library
        // would change which place wins.
        fs::remove_all(m_base);
        m_owner = m_base / "a" / "b" / "c" / "owner";
        fs::create_directories(m_owner);
    }
    void TearDown() override
    {
        // The modules are released before their files are deleted.
        for (HMODULE m : m_loaded)
            FreeLibrary(m);
        fs::remove_all(m_base);
    }
    // Puts a copy of the test library at `relative` below the owner folder.
    fs::path place(const std::string& relative)
    {
        // The ".." steps are resolved here because the tests compare this path as text with the
        // one the loaded module reports.
        const fs::path target = (m_owner / relative).lexically_normal();
        fs::create_directories(target.parent_path());
        fs::copy_file(BASEKIT_TESTLIB, target, fs::copy_options::overwrite_existing);
        return target;
    }
    // Loads `name` and returns the file it came from; empty when nothing loaded.
    std::string loadedFile(const char* name)
    {
        HMODULE m = basekit::loadTarvexLibFrom(name, (m_owner.string() + "/").c_str());
        if (!m)
            return {};
        // The handle is kept so that TearDown can free it. Until then the module stays loaded,
        // also while the test loads further copies.
        m_loaded.push_back(m);
        return win::moduleFileName(m);
    }
    fs::path m_base;
    fs::path m_owner;
    std::vector<HMODULE> m_loaded;
};

TEST_F(LoadTarvexLibTest, CandidatesFollowTheSearchOrder)
{
    // Only the path texts are compared, so the folder need not exist. The ".." steps stay
    // unresolved in the candidates.
    const auto c = basekit::libraryCandidates("/s/owner/", "gridlib_140x64.dll");
    const std::vector<std::string> expected = {
        "/s/owner/gridlib_140x64.dll",
        "/s/owner/../Common Files/Dll/gridlib_140x64.dll",
        "/s/owner/../../Common Files/Dll/gridlib_140x64.dll",
        "/s/owner/../../../Common Files/Dll/gridlib_140x64.dll",
        "/s/owner/Tools/gridlib_140x64.dll",
    };
    // Stops on a different length, as the loop below indexes both lists by the expected one.
    ASSERT_EQ(c.size(), expected.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        EXPECT_EQ(c[i].str(), expected[i]);
}

TEST_F(LoadTarvexLibTest, EachPlaceWinsOverTheOnesAfterIt)
{
    // Placed from last to first: every new copy must take over.
    const std::vector<std::string> places = {
        "Tools/netlib_140x64.dll",
        "../../../Common Files/Dll/netlib_140x64.dll",
        "../../Common Files/Dll/netlib_140x64.dll",
        "../Common Files/Dll/netlib_140x64.dll",
        "netlib_140x64.dll",
    };
    // Nothing has been placed yet. A hit here would mean that the name is found somewhere else,
    // and the checks below would prove little.
    EXPECT_EQ(loadedFile("netlib_140x64.dll"), "");
    // Earlier copies stay where they are, so each new one competes with all the places that come
    // after it in the search order.
    for (const std::string& relative : places) {
        SCOPED_TRACE(relative);
        const fs::path placed = place(relative);
        EXPECT_EQ(loadedFile("netlib_140x64.dll"), placed.string());
    }
}

TEST_F(LoadTarvexLibTest, BaseNameGetsTheMakersSuffix)
{
    const fs::path placed = place("Tools/matlib_140x64.dll");
    // "matlib" has no extension and is completed to "matlib_140x64.dll". With ".dll" the name is
    // taken literally, and no file of that name exists.
    EXPECT_EQ(loadedFile("matlib"), placed.string());
    EXPECT_EQ(loadedFile("matlib.dll"), "");
}

TEST_F(LoadTarvexLibTest, FullPathIsLoadedAsGiven)
{
    const fs::path placed = place("Enabler/cadkit_2k8x64.dbx");
    EXPECT_EQ(loadedFile(placed.c_str()), placed.string());
    // A full path to a missing file yields nothing.
    EXPECT_EQ(loadedFile((m_owner / "Enabler" / "fehlt.dbx").c_str()), "");
}

TEST_F(LoadTarvexLibTest, AFileThatIsNoLibraryFailsWithoutFallingBack)
{
    place("Tools/chartlib_140x64.dll");
    fs::create_directories(m_owner);
    // The text file lies in the first place searched, the valid copy in the last. The first file
    // that exists decides, so the load must fail and not quietly take the library from Tools.
    std::ofstream(m_owner / "chartlib_140x64.dll") << "kein Modul";
    EXPECT_EQ(loadedFile("chartlib_140x64.dll"), "");
}

TEST_F(LoadTarvexLibTest, OwnerHandleGivesTheFolder)
{
    const fs::path owner = place("owner_2k8x64.arx");
    const fs::path lib = place("Tools/gridlib_140x64.dll");
    // The owner is loaded directly, as its handle is all that LoadTarvexLib gets here to work out
    // the folder to search.
    HMODULE ownerModule = LoadLibrary(owner.c_str());
    ASSERT_NE(ownerModule, nullptr);
    // Recorded at once, so that TearDown frees the owner even if the next assertion ends the test.
    m_loaded.push_back(ownerModule);
    HMODULE m = LoadTarvexLib("gridlib", ownerModule);
    ASSERT_NE(m, nullptr);
    m_loaded.push_back(m);
    EXPECT_EQ(win::moduleFileName(m), lib.string());
}

} // namespace
