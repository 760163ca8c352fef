// acedFindFile: absolute paths, relative names with either separator, missing files.
#include "platform/cadkitarx/acedFindFile.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Looks up a file in a temporary folder by relative and absolute path, expecting 5100 and the full
// path on success, and -5001 for a folder, a missing file or an empty name.
TEST(acedFindFile, FindsFilesByPathOrRelativeToTheCurrentFolder)
{
    const win::test::TempDir folder;
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "Leitung");
    std::ofstream(dir / "Leitung" / "Sprung.dxf") << "0\nEOF\n";
    // The current folder belongs to the whole process; it is put back at the end, before the
    // temporary folder goes out of scope.
    fs::path before = fs::current_path();
    fs::current_path(dir);

    CString found;
    EXPECT_EQ(acedFindFile("Leitung\\Sprung.dxf", found), 5100);
    // Although asked for with a backslash, the file comes back as a full path with the platform's
    // own separators.
    EXPECT_EQ(found.str(), (dir / "Leitung" / "Sprung.dxf").string());
    EXPECT_EQ(acedFindFile("Leitung/Sprung.dxf", found), 5100);
    EXPECT_EQ(acedFindFile((dir / "Leitung" / "Sprung.dxf").string().c_str(), found), 5100);
    EXPECT_EQ(acedFindFile("Leitung", found), -5001); // a folder is no file
    // A failed search empties the result, which still held the path found just before.
    EXPECT_EQ(found, "");
    EXPECT_EQ(acedFindFile("Fehlt.dxf", found), -5001);
    EXPECT_EQ(acedFindFile("", found), -5001);
    fs::current_path(before);
}
