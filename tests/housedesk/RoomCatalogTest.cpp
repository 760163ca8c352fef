// The room catalogue: the shipped file, the user's overlay that replaces templates and changes
// temperatures, reading only when the overlay changed, and files that cannot be used.
#include "housedesk/building/RoomCatalog.h"

#include "platform/host/editor/Editor.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace housedesk::building {
namespace {

// The types stand in the order of codes 1, 5 and 7, so index 1 is "Bad" and index 2 is "Flur"
// wherever a test below looks them up by position. "Flur" carries no third field, which has to
// load as a temperature of 0 and not drop the row.
const char* const kRoomCatalogShipped = "<RoomCatalog>\n"
                                        "    <RoomTemplates>\n"
                                        "        Template=Wohnzimmer:1\n"
                                        "        Template=Bad:5\n"
                                        "    </RoomTemplates>\n"
                                        "    <RoomTypes>\n"
                                        "        Type=Wohnraum:1:20\n"
                                        "        Type=Bad:5:24\n"
                                        "        Type=Flur:7\n"
                                        "    </RoomTypes>\n"
                                        "</RoomCatalog>\n";

void roomCatalogWrite(const std::filesystem::path& path, const char* text)
{
    // An output stream creates its file but not the folders above it, so they have to exist first.
    // Folders that are already there are no error.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so a Load
    // that follows sees the whole text. An existing file is replaced, which lets a test write the
    // same path twice.
    std::ofstream(path) << text;
}

struct tRoomCatalogFiles {
    // Has to stay the first member. Members are initialised in the order of their declaration, and
    // both paths below are built from dir.path().
    win::test::TempDir dir;
    std::filesystem::path shipped;
    std::filesystem::path overlay;
    tRoomCatalogFiles()
        : shipped(dir.path() / "Support" / "RoomTypes.infx"),
          overlay(dir.path() / "User-Standards" / "RoomTypes.inf")
    {
        // Only the shipped file is written. The overlay path names a file that does not exist
        // until a test writes it, so a test that does nothing more loads without an overlay.
        roomCatalogWrite(shipped, kRoomCatalogShipped);
    }
};

TEST(HousedeskRoomCatalog, ShippedFileAloneInFileOrder)
{
    tRoomCatalogFiles files;
    // The overlay path is derived from the shipped one alone: "Support" becomes the sibling folder
    // "User-Standards" and ".infx" becomes ".inf". No overlay file exists at this point.
    EXPECT_EQ(CRoomCatalog::overlayPathFor(files.shipped.string().c_str()),
              CString(files.overlay.string().c_str()));
    CRoomCatalog catalog;
    ASSERT_TRUE(catalog.Load(files.shipped.string().c_str()));
    ASSERT_EQ(catalog.templates().size(), 2u);
    EXPECT_EQ(catalog.templates()[1].name, CString("Bad"));
    EXPECT_EQ(catalog.templates()[1].code, 5);
    ASSERT_EQ(catalog.types().size(), 3u);
    EXPECT_DOUBLE_EQ(catalog.types()[1].heatingTemp, 24.0);
    EXPECT_DOUBLE_EQ(catalog.types()[2].heatingTemp, 0.0); // a missing number counts as 0
    // The result is a position in types(), not a code: code 7 is the third row and gives 2. An
    // unknown code gives -1, so 0 is a valid hit.
    EXPECT_EQ(catalog.FindTypeIndex(7), 2);
    EXPECT_EQ(catalog.FindTypeIndex(99), -1);

    // Loading again without an overlay change reads nothing.
    const int reads = catalog.readCount();
    ASSERT_TRUE(catalog.Load(files.shipped.string().c_str()));
    EXPECT_EQ(catalog.readCount(), reads);
}

TEST(HousedeskRoomCatalog, OverlayReplacesTemplatesAndChangesOnlyKnownTemperatures)
{
    tRoomCatalogFiles files;
    // Two templates share code 5 here and both must survive, so template codes need not be unique.
    // The three type rows cover a known code under another name, a temperature that is not
    // positive, and a code the shipped file lacks.
    roomCatalogWrite(files.overlay, "<RoomCatalog>\n"
                                    "    <RoomTemplates>\n"
                                    "        Template=Gästezimmer:1\n"
                                    "        Template=Sauna:5\n"
                                    "        Template=Bad:5\n"
                                    "    </RoomTemplates>\n"
                                    "    <RoomTypes>\n"
                                    "        Type=Anders:5:22\n"
                                    "        Type=Wohnraum:1:0\n"
                                    "        Type=Neu:99:18\n"
                                    "    </RoomTypes>\n"
                                    "</RoomCatalog>\n");
    CRoomCatalog catalog;
    ASSERT_TRUE(catalog.Load(files.shipped.string().c_str()));
    // The overlay's templates stand in place of the shipped ones, new names included.
    ASSERT_EQ(catalog.templates().size(), 3u);
    EXPECT_EQ(catalog.templates()[0].name, CString("Gästezimmer"));
    EXPECT_EQ(catalog.templates()[1].name, CString("Sauna"));
    // Types: only the temperature of a known code, and only a positive one; no name, no new
    // code.
    ASSERT_EQ(catalog.types().size(), 3u);
    // The row "Anders:5:22" is matched by its code 5 alone: the temperature goes from 24 to 22
    // while the shipped name stays.
    EXPECT_EQ(catalog.types()[1].name, CString("Bad"));
    EXPECT_DOUBLE_EQ(catalog.types()[1].heatingTemp, 22.0);
    // The overlay gives 0 for code 1, which is not positive, so the shipped 20 stays.
    EXPECT_DOUBLE_EQ(catalog.types()[0].heatingTemp, 20.0);
    EXPECT_EQ(catalog.FindTypeIndex(99), -1);

    // The overlay changes: the next load reads both files again. A "RoomTemplates" node without
    // templates keeps the shipped ones.
    roomCatalogWrite(files.overlay, "<RoomCatalog>\n"
                                    "    <RoomTemplates>\n"
                                    "    </RoomTemplates>\n"
                                    "</RoomCatalog>\n");
    // Two writes in quick succession can carry the same time where the file system's clock is
    // coarse. Five seconds on top make the second one differ for certain.
    std::filesystem::last_write_time(
        files.overlay, std::filesystem::last_write_time(files.overlay) + std::chrono::seconds(5));
    // Taken just before the load, so the difference belongs to that load alone. The counter goes
    // up by one for the whole reload, not by one for each file.
    const int reads = catalog.readCount();
    ASSERT_TRUE(catalog.Load(files.shipped.string().c_str()));
    EXPECT_EQ(catalog.readCount(), reads + 1);
    ASSERT_EQ(catalog.templates().size(), 2u);
    EXPECT_EQ(catalog.templates()[0].name, CString("Wohnzimmer"));
    // Back at the shipped 24: a reload starts from the shipped values, so the 22 of the earlier
    // overlay does not linger.
    EXPECT_DOUBLE_EQ(catalog.types()[1].heatingTemp, 24.0);
}

TEST(HousedeskRoomCatalog, UnusableShippedFileFailsAndIsTriedAgain)
{
    tRoomCatalogFiles files;
    // Replaces the file the constructor wrote. It has a valid template but no "RoomTypes" node,
    // and that alone makes it unusable.
    roomCatalogWrite(files.shipped, "<RoomCatalog>\n"
                                    "    <RoomTemplates>\n"
                                    "        Template=Bad:5\n"
                                    "    </RoomTemplates>\n"
                                    "</RoomCatalog>\n");
    CRoomCatalog catalog;
    EXPECT_FALSE(catalog.Load(files.shipped.string().c_str()));
    // The valid row "Bad:5" must not show up: a failed load leaves no half-filled catalogue
    // behind.
    EXPECT_TRUE(catalog.templates().empty());
    EXPECT_FALSE(catalog.Load((files.dir.path() / "missing.infx").string().c_str()));

    roomCatalogWrite(files.shipped, kRoomCatalogShipped);
    // The same object loads the same path again with no overlay change in between. A failure must
    // therefore not count as a finished load, or the shortcut that reads nothing would apply here.
    EXPECT_TRUE(catalog.Load(files.shipped.string().c_str()));
    EXPECT_EQ(catalog.types().size(), 3u);
}

TEST(HousedeskRoomCatalog, ValuesOutOfRangeAreLeftOutAndNamed)
{
    tRoomCatalogFiles files;
    // -2147483649 is one below the smallest 32-bit integer. "1e300" is a valid double but far
    // above 100, and "nan" fails every comparison, so a range test has to be written to reject it.
    // " -50 " checks that blanks are accepted and that the lower limit itself belongs to the
    // range.
    roomCatalogWrite(files.shipped, "<RoomCatalog>\n"
                                    "    <RoomTemplates>\n"
                                    "        Template=Wohnzimmer:1\n"
                                    "        Template=Riesig:99999999999\n"
                                    "    </RoomTemplates>\n"
                                    "    <RoomTypes>\n"
                                    "        Type=Wohnraum:1:20\n"
                                    "        Type=Bad:5:1e300\n"
                                    "        Type=Flur:-2147483649:15\n"
                                    "        Type=Keller:13:-60\n"
                                    "        Type=Sauna:14:nan\n"
                                    "        Type=Kalt:15: -50 \n"
                                    "    </RoomTypes>\n"
                                    "</RoomCatalog>\n");
    // 1e-320 is smaller than the smallest normal double yet still above 0, so it must count as a
    // positive temperature and not as an unreadable number.
    roomCatalogWrite(files.overlay, "<RoomCatalog>\n"
                                    "    <RoomTypes>\n"
                                    "        Type=Wohnraum:1:400\n"
                                    "        Type=Kalt:15:1e-320\n"
                                    "    </RoomTypes>\n"
                                    "</RoomCatalog>\n");
    // The command line belongs to the shared editor and may hold earlier output. Clearing it
    // before the load leaves only this load's messages to search.
    host::editor::editor().commandLine().clear();
    CRoomCatalog catalog;
    ASSERT_TRUE(catalog.Load(files.shipped.string().c_str()));
    ASSERT_EQ(catalog.templates().size(), 1u);
    // Of the six types only "Wohnraum" and "Kalt" are left. The other rows drop out one by one
    // without making the load fail.
    ASSERT_EQ(catalog.types().size(), 2u);
    EXPECT_EQ(catalog.types()[0].code, 1);
    EXPECT_DOUBLE_EQ(catalog.types()[0].heatingTemp, 20.0) << "400 °C from the overlay";
    EXPECT_EQ(catalog.types()[1].code, 15);
    EXPECT_DOUBLE_EQ(catalog.types()[1].heatingTemp, 1e-320) << "within the range, above 0";
    // The printed pieces are joined into one string, so a message is found even if it was printed
    // in several parts.
    std::string said;
    for (const std::string& printed : host::editor::editor().commandLine().transcript())
        said += printed;
    const std::string shipped = "Raumkatalog " + files.shipped.string() + ": ";
    // Each entry is searched for as a part of the output. Some stop before the reason, so for
    // those rows only the file and the row named are fixed, not the wording after them.
    for (const std::string& line :
         {shipped + "\"Template=Riesig:99999999999\" ausgelassen: \"99999999999\" ist keine "
                    "ganze Zahl",
          shipped + "\"Type=Bad:5:1e300\" ausgelassen: \"1e300\" liegt nicht zwischen -50 und "
                    "100 °C",
          shipped + "\"Type=Flur:-2147483649:15\" ausgelassen",
          shipped + "\"Type=Keller:13:-60\" ausgelassen", shipped + "\"Type=Sauna:14:nan\"",
          "Raumkatalog " + files.overlay.string() +
              ": \"Type=Wohnraum:1:400\" ausgelassen: \"400\" liegt nicht zwischen"})
        EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
}

TEST(HousedeskRoomCatalog, TheShippedCatalogueLoads)
{
    // This is the real file in the source tree, so an edit to that data can make this test fail
    // without any change to the code.
    const std::filesystem::path shipped =
        std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/housedesk/RoomTypes.infx";
    CRoomCatalog catalog;
    ASSERT_TRUE(catalog.Load(shipped.string().c_str()));
    EXPECT_FALSE(catalog.templates().empty());
    // The room type a new room gets by default is in it, and every template's type too.
    EXPECT_GE(catalog.FindTypeIndex(36), 0);
    // The comparison is with 0 because the first type has index 0 and only -1 means not found.
    for (const auto& t : catalog.templates())
        EXPECT_GE(catalog.FindTypeIndex(t.code), 0) << t.name.GetString();
}

} // namespace
} // namespace housedesk::building
