// Tests of the profile's folder lists: splitting, joining, the data and startup folders.
#include "bootdeck/PathList.h"

#include <gtest/gtest.h>

namespace bootdeck {
namespace {

TEST(PathList, SplitAndJoin)
{
    struct Row {
        const char* text;
        const char* separator;
        std::vector<const char*> pieces;
    };
    // A separator at the end adds no empty piece, but one at the start or a doubled one does: ";a"
    // gives "" and "a". An empty text, an empty separator and a null separator each give no
    // pieces.
    const Row rows[] = {
        {"a;b;", ";", {"a", "b"}},
        {";a", ";", {"", "a"}},
        {"a;;b", ";", {"a", "", "b"}},
        {"", ";", {}},
        {"a;b", "", {}},
        {"a;b", nullptr, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The list starts out filled, so a split that appended instead of replacing would leave
        // "stale" where "a" is expected.
        std::vector<CString> list{"stale"};
        ASSERT_EQ(splitPathList(r.text, r.separator, list), static_cast<int>(r.pieces.size()));
        for (std::size_t i = 0; i < r.pieces.size(); ++i)
            EXPECT_EQ(list[i], CString(r.pieces[i]));
    }
    EXPECT_EQ(joinPathList({"a", "", "b"}, ";"), CString("a;;b"));
    EXPECT_EQ(joinPathList({}, ";"), CString(""));
}

TEST(PathList, DataFolderWrittenDifferentlyIsFound)
{
    // The "./" and the missing slash at the end make the element differ from the folder asked for,
    // so plain text comparison would add it a second time.
    const CString path = "/opt/tools;/stage/Data/./bootdeck;/tmp/";
    EXPECT_TRUE(pathListHasFolder(path, "/stage/Data/bootdeck/"));
    EXPECT_EQ(addFolderInFront(path, "/stage/Data/bootdeck/"), path);
    EXPECT_EQ(addFolderInFront("/opt/tools", "/stage/Data/bootdeck/"),
              CString("/stage/Data/bootdeck/;/opt/tools"));
}

TEST(PathList, StartupFolderReplacesEveryStartupElement)
{
    const CString startup = "/stage/Data/bootdeck/Startup/2k8x64/";
    // The whole element is replaced, with either kind of slash, and two matches give two copies.
    // Without a match the folder goes in front.
    EXPECT_EQ(withStartupFolder("a;C:\\X\\Startup\\2k0;b;/y/Startup/old", startup),
              CString("a;" + startup + ";b;" + startup));
    EXPECT_EQ(withStartupFolder("a;b", startup), CString(startup + ";a;b"));
    const CString already = "a;" + startup;
    EXPECT_EQ(withStartupFolder(already, startup), already) << "nothing to write when it is there";
}

} // namespace
} // namespace bootdeck
