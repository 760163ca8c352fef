// Paths: joining, parts, normalising, completion and the access check.
#include "platform/basekit/FilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FilePaths, JoinTakesBackslashesAndChains)
{
    struct Case {
        const char* folder;
        const char* part;
        const char* expected;
    };
    // A slash is put between the two only where the folder lacks one. An absolute part replaces
    // the folder, also when written with a backslash, and an empty folder leaves the part
    // relative. Joining keeps ".." as it stands; only Normalized resolves it.
    const Case cases[] = {
        {"/stage/", "filter.ppx", "/stage/filter.ppx"},
        {"/stage", "filter.ppx", "/stage/filter.ppx"},
        {"/stage/bootdeck/", "..\\Tools\\", "/stage/bootdeck/../Tools/"},
        {"/stage/", "Fittings\\Dose", "/stage/Fittings/Dose"},
        {"/stage/", "/abs/file", "/abs/file"},
        {"/stage/", "\\abs\\file", "/abs/file"},
        {"", "rel.txt", "rel.txt"},
        {"C:\\Daten\\", "x", "C:/Daten/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " ^ " + c.part);
        // The parentheses are needed because the member call binds tighter than ^ and would
        // otherwise apply to the part alone.
        EXPECT_EQ((CDirPath(c.folder) ^ c.part).Get(), c.expected);
    }
    const CString root("/stage/");
    // The chain runs from left to right, each result being the folder of the next join. "Enabler"
    // has no slash at its end, so the second join has to add it.
    EXPECT_EQ((CDirPath(root) ^ "Enabler" ^ "cadkit_2k8x64.dbx").Get(),
              "/stage/Enabler/cadkit_2k8x64.dbx");
}

TEST(FilePaths, FolderNormalisingAndComparing)
{
    struct Case {
        const char* folder;
        const char* normalized;
    };
    // A result that is not empty ends with one slash. In "a/../../b" the first ".." cancels a, the
    // second has nothing left to cancel and stays, which gives "../b/". An empty folder stays
    // empty, since a slash would turn it into the root.
    const Case cases[] = {
        {"/a/b/../c", "/a/c/"},
        {"/a/./b//", "/a/b/"},
        {"\\a\\b\\", "/a/b/"},
        {"a/../../b", "../b/"},
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(CDirPath::Normalized(c.folder), c.normalized);
    }
    // Both sides are normalised before comparing, so "..", backslashes and a missing slash at the
    // end make no difference. Upper and lower case do, as the last check shows.
    EXPECT_TRUE(CDirPath::IsEqual("/stage/Data/../Tools", "/stage/Tools/"));
    EXPECT_TRUE(CDirPath::IsEqual("\\stage\\Tools", "/stage/Tools"));
    EXPECT_FALSE(CDirPath::IsEqual("/stage/tools", "/stage/Tools"));
}

TEST(FilePaths, FileNameParts)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* shortName;
        const char* ext;
    };
    // The extension begins at the last dot of the file name. A dot in a folder such as "/d.x/"
    // does not count, nor does the leading dot of ".hidden", and "a.b.c" keeps "a.b" as its short
    // name.
    const Case cases[] = {
        {"/d/Splash.png", "/d/", "Splash.png", "Splash", "png"},
        {"/d.x/noext", "/d.x/", "noext", "noext", ""},
        {"/d/.hidden", "/d/", ".hidden", ".hidden", ""},
        {"a.b.c", "", "a.b.c", "a.b", "c"},
        {"\\d\\Datei.dwg", "/d/", "Datei.dwg", "Datei", "dwg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CFilePath p(c.path);
        EXPECT_EQ(p.GetDir(), c.dir);
        EXPECT_EQ(p.GetFileName(), c.name);
        EXPECT_EQ(p.GetShortFileName(), c.shortName);
        EXPECT_EQ(p.GetFileExt(), c.ext);
    }
    // One path is changed step by step, so each expectation builds on the call before it. Changing
    // the short name keeps the folder and the extension.
    CFilePath p("/d/Dose.dwg");
    p.SetShortFileName("Dose_V2");
    EXPECT_EQ(p.Get(), "/d/Dose_V2.dwg");
    // The dot may be given with the extension and is not doubled.
    p.SetFileExt(".sld");
    EXPECT_EQ(p.Get(), "/d/Dose_V2.sld");
    // An empty extension takes the dot away too. The next call then has to add a dot to a name
    // that has none.
    p.SetFileExt("");
    EXPECT_EQ(p.Get(), "/d/Dose_V2");
    p.SetFileExt("bmp");
    EXPECT_EQ(p.Get(), "/d/Dose_V2.bmp");
}

TEST(FilePaths, CompleteAndUncompleteAreInverse)
{
    struct Case {
        const char* file;
        const char* folder;
        const char* ext;
        const char* complete;
    };
    // The default extension is added only to a name without one, so "Dose.sld" stays as it is. An
    // absolute file ignores the folder, and an empty name stays empty and does not become
    // "/sym/.dwg".
    const Case cases[] = {
        {"Dose", "/sym/", "dwg", "/sym/Dose.dwg"},
        {"Fittings\\Dose", "/sym", "dwg", "/sym/Fittings/Dose.dwg"},
        {"Dose.sld", "/sym/", "dwg", "/sym/Dose.sld"},
        {"/abs/Dose", "/sym/", "dwg", "/abs/Dose.dwg"},
        {"", "/sym/", "dwg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(CompleteFilePath(c.file, c.folder, c.ext), c.complete);
    }
    // The extension is matched without regard to case, and the subfolder below the given folder is
    // kept.
    EXPECT_EQ(UnCompleteFilePath("/user/Labels/Strang/A.DWG", "/user/Labels/", "dwg"), "Strang/A");
    // An extension other than the default must stay, or completing the name again would lead to a
    // different file.
    EXPECT_EQ(UnCompleteFilePath("/user/Labels/A.txt", "/user/Labels", "dwg"), "A.txt");
    EXPECT_EQ(UnCompleteFilePath("/other/A.dwg", "/user/Labels/", "dwg"), "/other/A.dwg");
    // "/user/LabelsX" begins with the same characters but is another folder. The comparison must
    // end at a folder boundary, and a path outside the folder keeps its extension too.
    EXPECT_EQ(UnCompleteFilePath("/user/LabelsX/A.dwg", "/user/Labels/", "dwg"),
              "/user/LabelsX/A.dwg");
}

TEST(FilePaths, AccessSearchesFoldersAndReportsTheMatch)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("basekit_access_" + std::to_string(::getpid()));
    fs::create_directories(dir / "b");
    std::ofstream(dir / "b" / "x.txt") << "x";
    // Folder a is never created, so the search has to pass over a missing folder and go on to b.
    const std::string folders = (dir / "a").string() + ";" + (dir / "b").string();
    char found[520] = "";
    EXPECT_EQ(tvx_access("x.txt", 0, folders.c_str(), found), 0);
    EXPECT_EQ(std::string(found), (dir / "b" / "x.txt").string());
    EXPECT_EQ(tvx_access("y.txt", 0, folders.c_str(), found), -1);
    // A full path needs no folder list, and the caller may do without the buffer for the match.
    EXPECT_EQ(tvx_access((dir / "b" / "x.txt").c_str(), 4, nullptr, nullptr), 0);
    EXPECT_EQ(tvx_access("", 0, nullptr, nullptr), -1);
    // Reached even after a failed check, because EXPECT macros do not leave the test.
    fs::remove_all(dir);
}

} // namespace
