// Tests of the folder and path functions.
#include "platform/win/WinPaths.h"

#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace {

// Sets environment variables for one scope and puts the old values back.
class EnvScope {
public:
    // A null value removes the variable. The old value is copied into a string before the change,
    // because the pointer from getenv may not stay valid once setenv or unsetenv has run.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvScope()
    {
        // Undone from last to first, so a variable set twice ends at its first value. With X at
        // "a", set to "b" and then "c", the saved values are "a" and "b"; restoring forwards would
        // leave "b".
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1)
                       : ::unsetenv(it->first.c_str());
    }

private:
    // The old values in order of setting. An empty optional means the variable did not exist,
    // which is different from one that was set to an empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(Paths, BackslashesBecomeSeparators)
{
    // Only the separators change: the leading ".." is not resolved and the separator at the end
    // stays.
    EXPECT_EQ(win::toNativePath("..\\Tools\\"), "../Tools/");
    EXPECT_EQ(win::toNativePath("Fittings\\Dose"), "Fittings/Dose");
    EXPECT_EQ(win::toNativePath("/already/native"), "/already/native");
}

TEST(Paths, FoldersFollowTheEnvironment)
{
    // The three variables to set, where null means unset, and the two folders expected from them.
    // An empty variable must count as an unset one.
    struct Case {
        const char* name;
        const char* tmpdir;
        const char* xdgData;
        const char* home;
        const char* temp;
        const char* appData;
    };
    const Case cases[] = {
        {"set", "/var/tmp", "/data", "/home/u", "/var/tmp/", "/data"},
        {"trailing separator kept once", "/var/tmp/", "/data", "/home/u", "/var/tmp/", "/data"},
        {"unset", nullptr, nullptr, "/home/u", "/tmp/", "/home/u/.local/share"},
        {"empty", "", "", "/home/u", "/tmp/", "/home/u/.local/share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case puts the environment back before the next one
        // begins.
        EnvScope env;
        env.set("TMPDIR", c.tmpdir);
        env.set("XDG_DATA_HOME", c.xdgData);
        env.set("HOME", c.home);
        // The temporary folder ends in exactly one separator, whether or not TMPDIR has one; the
        // data folder gets none. Callers can therefore append a file name directly to the first
        // but not to the second.
        EXPECT_EQ(win::tempFolder(), c.temp);
        EXPECT_EQ(win::localAppDataFolder(), c.appData);
    }
}

TEST(Paths, GetTempPathReportsTheSizeItNeeds)
{
    EnvScope env;
    env.set("TMPDIR", "/var/tmp");
    // Filled beforehand to show that a call with too little room leaves the buffer untouched.
    char small[4] = "xyz";
    EXPECT_EQ(GetTempPathW(sizeof small, small), 10u); // "/var/tmp/" and its terminator
    EXPECT_STREQ(small, "xyz");
    char buffer[64];
    // With enough room the result is the 9 characters without the terminator. A caller knows the
    // buffer was too small when the result exceeds the size it passed, as 10 does for 4 above.
    EXPECT_EQ(GetTempPathW(sizeof buffer, buffer), 9u);
    EXPECT_STREQ(buffer, "/var/tmp/");
}

TEST(Paths, AccessAcceptsBackslashes)
{
    win::test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "DwgConv");
    std::ofstream(dir.path() / "DwgConv" / "conv.txt") << "x";
    std::string base = dir.path().string();
    std::replace(base.begin(), base.end(), '/', '\\');
    // Mode 0 asks whether the path exists and mode 4 whether it can be read. The backslash at the
    // end of a folder must do no harm.
    EXPECT_EQ(_waccess((base + "\\DwgConv\\").c_str(), 0), 0);
    EXPECT_EQ(_waccess((base + "\\DwgConv\\conv.txt").c_str(), 4), 0);
    EXPECT_EQ(_waccess((base + "\\DxfConv\\").c_str(), 0), -1);
    // The same folder passed with mode 0 above, so the failure comes from the mode alone.
    EXPECT_EQ(_waccess((base + "\\DwgConv").c_str(), 1), -1); // execute is not a mode here
}

} // namespace

namespace {

TEST(Paths, FolderWalkFindsMatchingNamesRegardlessOfCase)
{
    win::test::TempDir dir;
    for (const char* name : {"a.dwg", "B.DWG", "c.dxf", "noext"})
        std::ofstream(dir.path() / name) << "x";
    // A folder whose name matches the file pattern, to check that the walk returns folders too and
    // marks them with the directory attribute.
    std::filesystem::create_directory(dir.path() / "sub.dwg");
    std::string base = dir.path().string();
    std::replace(base.begin(), base.end(), '/', '\\');

    // The expected names are compared in order. Matching ignores case, but the sorting goes by
    // character code, so "B.DWG" (B is 66) comes before "a.dwg" (a is 97). The pattern *.* must
    // also match "noext", which has no dot, and the entries "." and ".." must not appear.
    struct Case {
        const char* name;
        std::string pattern;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"every name", base + "\\*.*", {"B.DWG", "a.dwg", "c.dxf", "noext", "sub.dwg"}},
        {"by extension", base + "\\*.dwg", {"B.DWG", "a.dwg", "sub.dwg"}},
        {"one character", base + "\\?.dxf", {"c.dxf"}},
        {"none", base + "\\*.pdf", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WIN32_FIND_DATAW data;
        std::vector<std::string> found;
        HANDLE walk = FindFirstFileW(c.pattern.c_str(), &data);
        if (walk != INVALID_HANDLE_VALUE) {
            // FindFirstFileW has already put the first match into `data`, so it is recorded before
            // FindNextFileW is called.
            do {
                found.emplace_back(data.cFileName);
                const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                EXPECT_EQ(folder, found.back() == "sub.dwg");
            } while (FindNextFileW(walk, &data));
            // Checked before FindClose, so that the error is the one FindNextFileW left when it
            // ran out of names.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
            EXPECT_TRUE(FindClose(walk));
        } else {
            // The folder exists but nothing in it matches, and there is no handle to close.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        }
        EXPECT_EQ(found, c.expected);
    }
    WIN32_FIND_DATAW data;
    // A missing folder gives a different error from an existing folder without a match, so callers
    // can tell the two apart.
    EXPECT_EQ(FindFirstFileW((base + "\\missing\\*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

} // namespace
