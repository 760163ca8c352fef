// The room data record: its stored layouts (versions 1 to 6), the texts it writes into a room
// label, and what it reads back from labels of the older kinds.
#include "housedesk/building/RoomData.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"

#include "tests/housedesk/HousedeskTestDrawing.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

// Compares the nine values of the stored list, in the order in which toResbuf writes them. The
// room name and number are not in that list, and the versions are not compared either, so a test
// that cares about those checks them itself. A new stored field needs a line here, or its loss
// goes unnoticed.
void expectSameRoomData(const CRoomData& a, const CRoomData& b)
{
    EXPECT_DOUBLE_EQ(a.m_heatingTemp, b.m_heatingTemp);
    EXPECT_DOUBLE_EQ(a.m_coolingTemp, b.m_coolingTemp);
    EXPECT_EQ(a.m_deviatingHeight, b.m_deviatingHeight);
    EXPECT_EQ(a.m_roomHeight, b.m_roomHeight);
    EXPECT_EQ(a.m_notInLoadCalculation, b.m_notInLoadCalculation);
    EXPECT_EQ(a.m_roomTypeCode, b.m_roomTypeCode);
    EXPECT_EQ(a.m_flatName, b.m_flatName);
    EXPECT_DOUBLE_EQ(a.m_heatingLoad, b.m_heatingLoad);
    EXPECT_DOUBLE_EQ(a.m_coolingLoad, b.m_coolingLoad);
}

// The temperatures, height, type code, flat name and loads differ from what a new record holds
// (20, 25, 0, 36, empty and 0). A field that is skipped when writing or reading therefore shows up
// as a difference.
CRoomData roomDataSample()
{
    CRoomData data;
    data.m_heatingTemp = 24.0;
    data.m_coolingTemp = 26.5;
    data.m_deviatingHeight = 1;
    data.m_roomHeight = 2750;
    data.m_notInLoadCalculation = 1;
    data.m_roomTypeCode = 5;
    data.m_flatName = "W 1.02";
    data.m_heatingLoad = 2.5;
    data.m_coolingLoad = 1.2;
    return data;
}

TEST(HousedeskRoomData, StoredListComesBackEqualAndVersionFiveLeavesTheLoads)
{
    CRoomData written = roomDataSample();
    RESBUFCLASS list;
    EXPECT_EQ(written.toResbuf(list), 1);
    // One code for each value in stored order: two reals (40) for the temperatures, a flag (290)
    // and an integer (90) for the height, a flag for the load calculation, an integer for the room
    // type, a text (300) for the flat, then two reals for the loads.
    const std::vector<int> codes{40, 40, 290, 90, 290, 90, 300, 40, 40};
    // Has to end the test on a mismatch, because the loop indexes Items() by the length of codes.
    ASSERT_EQ(list.GetCount(), static_cast<int>(codes.size()));
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(list.Items()[i].code, codes[i]) << i;

    CRoomData read;
    // The list holds no version of its own, so the reader has to be told the layout before
    // fromResbuf runs.
    read.m_storedVersion = 6;
    list.Rewind();
    EXPECT_EQ(read.fromResbuf(list), 1);
    expectSameRoomData(read, written);

    // Written by a version without loads: seven values, the loads stay untouched.
    CRoomData old = roomDataSample();
    // m_version decides what toResbuf writes, and m_storedVersion what fromResbuf expects. With 5
    // the list ends after the flat name: nine values less the two loads are seven.
    old.m_version = 5;
    RESBUFCLASS five;
    old.toResbuf(five);
    EXPECT_EQ(five.GetCount(), 7);
    CRoomData readFive;
    // 7.0 is neither the initial 0 nor the 2.5 of the sample, so finding it again proves that
    // reading left the field alone. The cooling load shows the same with its initial 0.
    readFive.m_heatingLoad = 7.0;
    readFive.m_storedVersion = 5;
    five.Rewind();
    EXPECT_EQ(readFive.fromResbuf(five), 1);
    EXPECT_EQ(readFive.m_flatName, CString("W 1.02"));
    EXPECT_DOUBLE_EQ(readFive.m_heatingLoad, 7.0);
    EXPECT_DOUBLE_EQ(readFive.m_coolingLoad, 0.0);
}

TEST(HousedeskRoomData, OlderLayoutsByTheirVersion)
{
    // The layouts before version 5 carry the host's own type codes (5001 real, 5003 short,
    // 5005 text).
    const struct {
        int version;
        // The type code given to the first value. It is 5001 in the rows that succeed; the last
        // row uses 5003, a short where a real is expected, and reading has to fail with 0.
        int firstCode;
        int result;
        int typeCode;
        const char* flat;
        int height;
    } rows[] = {
        {1, 5001, 1, 36, "", 0},      {2, 5001, 1, 36, "", 2600}, {3, 5001, 1, 12, "", 2600},
        {4, 5001, 1, 12, "W3", 2600}, {4, 5003, 0, 36, "", 0},
    };
    for (const auto& row : rows) {
        RESBUFCLASS list;
        list.Add(row.firstCode, 21.0);
        list.Add(5001, 26.0);
        // The layouts grow at the end. Version 1 has only the two temperatures, version 2 adds the
        // two flags with the height between them, version 3 the room type and version 4 the flat
        // name. A version 1 record therefore keeps height 0, and type 36 stays up to version 2.
        if (row.version >= 2) {
            list.Add(5003, 1);
            list.Add(5003, 2600);
            list.Add(5003, 0);
        }
        if (row.version >= 3)
            list.Add(5003, 12);
        if (row.version >= 4)
            list.Add(5005, "W3");
        CRoomData data;
        data.m_storedVersion = row.version;
        list.Rewind();
        EXPECT_EQ(data.fromResbuf(list), row.result) << row.version;
        // A failed read leaves the initial 20.0, and the type, flat and height keep their initial
        // values too, although the list holds 12, "W3" and 2600.
        EXPECT_DOUBLE_EQ(data.m_heatingTemp, row.result ? 21.0 : 20.0) << row.version;
        EXPECT_EQ(data.m_roomTypeCode, row.typeCode) << row.version;
        EXPECT_EQ(data.m_flatName, CString(row.flat)) << row.version;
        EXPECT_EQ(data.m_roomHeight, row.height) << row.version;
    }
}

TEST(HousedeskRoomData, LabelTexts)
{
    // A load is never converted; only its unit changes with its size. Up to and including 100 it
    // reads as kW, above that as W, so 100 gives "100 kW" and 100.5 gives "100.5 W". Zero gives an
    // empty text in both columns, and a whole number is written without decimals.
    const struct {
        double value;
        const char* temperature;
        const char* load;
    } rows[] = {
        {20.0, "20°C", "20 kW"},      {20.5, "20.5°C", "20.5 kW"}, {2.5, "2.5°C", "2.5 kW"},
        {1.2, "1.2°C", "1.2 kW"},     {100.0, "100°C", "100 kW"},  {100.5, "100.5°C", "100.5 W"},
        {1500.0, "1500°C", "1500 W"}, {800.0, "800°C", "800 W"},   {0.0, "", ""},
        {-5.0, "-5°C", "-5 kW"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(formatRoomTemperature(row.value), CString(row.temperature)) << row.value;
        EXPECT_EQ(formatRoomLoad(row.value), CString(row.load)) << row.value;
    }
}

class HousedeskRoomLabel : public PrivateHostFixture {
protected:
    HousedeskRoomLabel() : PrivateHostFixture("housedesk_roomlabel") {}

    static CString roomLabelText(ObjectId label, const char* tag)
    {
        // The reference lives only inside this helper, so the label is not left open for reading
        // when a test writes to it next.
        ObjectPtr<host::db::BlockReference> ref(label, OpenMode::ForRead);
        CString text;
        // A missing tag fails the test but does not stop it; the caller then goes on with the text
        // as it stands.
        EXPECT_TRUE(readBlockAttributeText(*ref, tag, text)) << tag;
        return text;
    }
};

TEST_F(HousedeskRoomLabel, EachLoadShowsInItsOwnUnitAndTheLabelReadsBackEqual)
{
    // All attributes start empty, so each text found later was put there by writeToLabel.
    const ObjectId label = housedesk::test::housedeskTestLabel({{"RNAME", ""},
                                                                {"RNR", ""},
                                                                {"APARTNAME", ""},
                                                                {"TI", ""},
                                                                {"TIKUEHL", ""},
                                                                {"RHEATLOAD+", ""},
                                                                {"RCOOLLOAD+", ""}});
    CRoomData data;
    data.m_roomName = "Wohnen";
    data.m_roomNumber = "1.01";
    data.m_flatName = "W1";
    // The loads lie on different sides of the limit of 100, so a unit chosen once for both would
    // show in one of the two texts.
    data.m_heatingLoad = 80.0;
    data.m_coolingLoad = 1500.0;
    ASSERT_TRUE(data.writeToLabel(label));
    // The heating load decides nothing about the cooling load's unit.
    EXPECT_EQ(roomLabelText(label, "RHEATLOAD+"), CString("80 kW"));
    EXPECT_EQ(roomLabelText(label, "RCOOLLOAD+"), CString("1500 W"));
    // The test sets no temperatures: 20 and 25 are what a new record holds.
    EXPECT_EQ(roomLabelText(label, "TI"), CString("20°C"));
    EXPECT_EQ(roomLabelText(label, "TIKUEHL"), CString("25°C"));
    EXPECT_EQ(roomLabelText(label, "RNAME"), CString("Wohnen"));
    EXPECT_EQ(roomLabelText(label, "APARTNAME"), CString("W1"));

    CRoomData read;
    ASSERT_TRUE(read.readFromLabel(label));
    // The version comes from the container that writeToLabel stored along with the texts. The room
    // name and number are not part of that list and come back through "RNAME" and "RNR".
    EXPECT_EQ(read.m_storedVersion, 6);
    EXPECT_EQ(read.m_roomName, CString("Wohnen"));
    EXPECT_EQ(read.m_roomNumber, CString("1.01"));
    expectSameRoomData(read, data);

    // Both loads above 100 and both up to 100 still come out in one unit each.
    data.m_heatingLoad = 1500.0;
    data.m_coolingLoad = 800.0;
    ASSERT_TRUE(data.writeToLabel(label));
    EXPECT_EQ(roomLabelText(label, "RHEATLOAD+"), CString("1500 W"));
    EXPECT_EQ(roomLabelText(label, "RCOOLLOAD+"), CString("800 W"));
}

TEST_F(HousedeskRoomLabel, OlderLabelsAndEmptyTexts)
{
    // A label of the older block: "TK" for the cooling temperature, no load attributes.
    const ObjectId label =
        housedesk::test::housedeskTestLabel({{"RNAME", ""}, {"RNR", ""}, {"TI", ""}, {"TK", ""}});
    CRoomData data;
    data.m_coolingTemp = 23.5;
    // Zero is written as an empty text, which sets up the empty "TI" that the reading below
    // depends on.
    data.m_heatingTemp = 0.0;
    ASSERT_TRUE(data.writeToLabel(label));
    EXPECT_EQ(roomLabelText(label, "TK"), CString("23.5°C"));
    EXPECT_EQ(roomLabelText(label, "TI"), CString(""));

    // An empty "TI" keeps what the container holds; the text of "TK" wins over the container.
    {
        // The inner block ends the write access before readFromLabel opens the label. Only the
        // attribute changes here; the container still holds 23.5.
        ObjectPtr<host::db::BlockReference> ref(label, OpenMode::ForWrite);
        setBlockAttributeText(*ref, "TK", "22°C");
    }
    CRoomData read;
    // 99 must give way to the 0.0 from the container. If an empty "TI" merely left the field
    // alone, 99 would remain.
    read.m_heatingTemp = 99.0;
    ASSERT_TRUE(read.readFromLabel(label));
    EXPECT_DOUBLE_EQ(read.m_heatingTemp, 0.0);
    EXPECT_DOUBLE_EQ(read.m_coolingTemp, 22.0);

    // A label without any of the room attributes and without a container reads as not found;
    // an object that is no block reference cannot be read or written.
    const ObjectId bare = housedesk::test::housedeskTestLabel({{"OTHER", "x"}});
    // This label is a valid block reference whose only tag is unknown, so the failure comes from
    // its content. The two null ids after it fail for want of an object.
    CRoomData none;
    EXPECT_FALSE(none.readFromLabel(bare));
    EXPECT_FALSE(none.readFromLabel(ObjectId()));
    EXPECT_FALSE(none.writeToLabel(ObjectId()));
}

TEST_F(HousedeskRoomLabel, AContainerOfVersionFiveReadsNoLoadsFromTheAttributes)
{
    const ObjectId label = housedesk::test::housedeskTestLabel(
        {{"RNAME", "Bad"}, {"TI", "24°C"}, {"RHEATLOAD+", "3 kW"}, {"RCOOLLOAD+", "1 kW"}});
    CRoomData five;
    five.m_version = 5;
    five.m_flatName = "W2";
    // Stores the container directly, without writeToLabel, so the attributes keep the texts given
    // above. The two sources now disagree on the heating temperature (20 against 24) and on the
    // loads.
    ASSERT_TRUE(app::vars()->set(kRoomDataKey, five, 4, label));
    CRoomData read;
    ASSERT_TRUE(read.readFromLabel(label));
    EXPECT_EQ(read.m_storedVersion, 5);
    EXPECT_EQ(read.m_flatName, CString("W2"));
    // The text "24°C" wins over the 20 in the container, while the load texts "3 kW" and "1 kW"
    // are ignored because the container is of version 5.
    EXPECT_DOUBLE_EQ(read.m_heatingTemp, 24.0);
    EXPECT_DOUBLE_EQ(read.m_heatingLoad, 0.0);
    EXPECT_DOUBLE_EQ(read.m_coolingLoad, 0.0);
}

TEST_F(HousedeskRoomLabel, ALabelWithoutStoredDataKeepsItsFlatNameAndLoadsThroughAnEdit)
{
    // A label from another drawing carries only its attributes. Reading and writing it back, as
    // the room data dialog does, must not empty the flat name or the loads.
    const ObjectId label = housedesk::test::housedeskTestLabel({{"APARTNAME", "W3"},
                                                                {"RNAME", "Kind"},
                                                                {"RNR", "2.04"},
                                                                {"TI", "20°C"},
                                                                {"TIKUEHL", ""},
                                                                {"RHEATLOAD+", "900 W"},
                                                                {"RCOOLLOAD+", "400 W"}});
    // With no container at all the load attributes do count, unlike with a container of version 5.
    CRoomData read;
    ASSERT_TRUE(read.readFromLabel(label));
    EXPECT_EQ(read.m_flatName, CString("W3"));
    // The number is taken as it stands: "900 W" gives 900, not 0.9. Writing it again gives W
    // because 900 is above 100, so the text survives the round trip.
    EXPECT_DOUBLE_EQ(read.m_heatingLoad, 900.0);
    EXPECT_DOUBLE_EQ(read.m_coolingLoad, 400.0);
    ASSERT_TRUE(read.writeToLabel(label));
    EXPECT_EQ(roomLabelText(label, "APARTNAME"), CString("W3"));
    EXPECT_EQ(roomLabelText(label, "RHEATLOAD+"), CString("900 W"));
    EXPECT_EQ(roomLabelText(label, "RCOOLLOAD+"), CString("400 W"));
}

} // namespace
} // namespace housedesk::building
