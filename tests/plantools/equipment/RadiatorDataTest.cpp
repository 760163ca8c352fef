// The radiator data block's layout and its binary payload in extended data, native and older forms.
#include "plantools/equipment/RadiatorData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using host::db::BinaryChunk;
using host::db::ResultBuffer;
using host::db::TypedValue;

namespace {

// A radiator's extended data as a drawing holds it: the component record with the payload cut
// into groups of the given sizes, then the catalogue record.
ResultBuffer radiatorXdataWithChunks(const std::vector<std::uint8_t>& payload,
                                     const std::vector<std::size_t>& sizes,
                                     const char* app = "TARVEX")
{
    // The app name is the caller's choice, so a test can build a record that a reader must not
    // take for the component's. The payload groups are appended behind the 1070 group.
    ResultBuffer groups = {{1001, app},  {1002, "{"}, {1000, "Heizkörper"},
                           {1000, "SB"}, {1002, "}"}, {1070, 0}};
    // The sizes must not add up to more than the payload holds, since nothing checks the iterators
    // below against its end. The sizes 100, 127, 127, 127 and 145, for example, use exactly 626
    // bytes.
    std::size_t at = 0;
    for (std::size_t n : sizes) {
        groups.emplace_back(1004, BinaryChunk(payload.begin() + static_cast<long>(at),
                                              payload.begin() + static_cast<long>(at + n)));
        at += n;
    }
    // This second 1001 group opens another application's record and so ends the component record
    // behind the last payload group.
    groups.emplace_back(1001, "HK_KATALOG");
    groups.emplace_back(1000, "Anbindeset");
    return groups;
}

// Groups of 127 and the rest, as the program always wrote them.
ResultBuffer radiatorXdataOfSize(const std::vector<std::uint8_t>& payload)
{
    std::vector<std::size_t> sizes;
    // Taking the smaller of the two values keeps the unsigned count from wrapping below zero. 626
    // bytes give 127 four times and then 118; an empty payload gives no binary group at all.
    for (std::size_t left = payload.size(); left > 0; left -= std::min<std::size_t>(left, 127))
        sizes.push_back(std::min<std::size_t>(left, 127));
    return radiatorXdataWithChunks(payload, sizes);
}

// The older layouts put numbers at odd offsets such as 103 and 123, where a store through a typed
// pointer would be misaligned, so the bytes are copied. The callers name T, which fixes the width
// written. The vector must already reach to the end of the value.
template <typename T> void putRadiatorValue(std::vector<std::uint8_t>& bytes, int at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Copies the characters without their closing zero. A text ends only where the caller has cleared
// the bytes behind it, which also lets a test fill a field to its last byte.
void putRadiatorText(std::vector<std::uint8_t>& bytes, int at, const char* text)
{
    std::memcpy(bytes.data() + at, text, std::strlen(text));
}

tRadiatorData sampleRadiator()
{
    tRadiatorData data;
    // Clears the bytes behind the short texts and the members not set below too, because the tests
    // compare whole blocks with memcmp.
    std::memset(&data, 0, sizeof data);
    setRadiatorText(data.roomNumber, 16, "0.12");
    setRadiatorText(data.roomName, 64, "Küche");
    data.roomTemperature = 20;
    data.heatOutput = 1234;
    setRadiatorText(data.manufacturer, 64, "Kermi");
    setRadiatorText(data.model, 64, "Profil-K");
    setRadiatorText(data.type, 64, "22");
    data.height = 600;
    data.depth = 100;
    data.length = 1000;
    data.massFlow = 53.5;
    data.waterContent = 5.25;
    setRadiatorText(data.connectionCode, 5, "HGU");
    setRadiatorText(data.extraText, 16, "frei");
    return data;
}

TEST(RadiatorData, BlocksHaveTheExchangedOffsets)
{
    // A native payload is the block's memory copied byte for byte, so moving a member would
    // misread data already stored in drawings. These numbers are part of the stored format and are
    // not free to follow a change of the struct.
    EXPECT_EQ(offsetof(tRadiatorData, roomTemperature), 160u);
    EXPECT_EQ(offsetof(tRadiatorData, manufacturer), 168u);
    EXPECT_EQ(offsetof(tRadiatorData, height), 552u);
    EXPECT_EQ(offsetof(tRadiatorData, massFlow), 568u);
    EXPECT_EQ(offsetof(tRadiatorData, connectionCode), 584u);
    EXPECT_EQ(offsetof(tRadiatorData, extraText), 594u);
    EXPECT_EQ(offsetof(tRadiatorHydraulics, inputMode), 32u);
    EXPECT_EQ(offsetof(tRadiatorHydraulics, gdFraction), 36u);
    EXPECT_EQ(offsetof(tRadiatorHydraulics, gdThirdLast), 40u);
    EXPECT_EQ(offsetof(tRadiatorCooling, value3), 24u);
    EXPECT_EQ(offsetof(tRadiatorCooling, value5), 32u);
    EXPECT_EQ(offsetof(tRadiatorCooling, value6), 40u);
    EXPECT_EQ(offsetof(tRadiatorCooling, value7), 48u);
    EXPECT_EQ(offsetof(tRadiatorCooling, connectionCode), 72u);
}

TEST(RadiatorData, WrittenAsFourWholeGroupsAndOneOf118AndReadBack)
{
    const tRadiatorData data = sampleRadiator();
    const std::vector<TypedValue> groups = radiatorPayloadGroups(data);
    // Four groups of 127 are 508 bytes, and 118 more make the 626 of the native block.
    ASSERT_EQ(groups.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(groups[i].asBinary().size(), 127u);
    EXPECT_EQ(groups[4].asBinary().size(), 118u);

    // The application name is in lower case on purpose: the reader has to find the record whatever
    // the case. The strings in braces are left out as well, so the payload must be found without
    // them.
    ResultBuffer xdata = {{1001, "tarvex"}, {1070, 0}};
    xdata.insert(xdata.end(), groups.begin(), groups.end());
    tRadiatorData back;
    // A pattern that the sample does not consist of, so a byte the reader leaves unwritten shows
    // up in the memcmp.
    std::memset(&back, 0xAB, sizeof back);
    ASSERT_TRUE(readRadiatorPayload(xdata, back));
    EXPECT_EQ(std::memcmp(&back, &data, sizeof data), 0);
    EXPECT_EQ(radiatorText(back.roomName, 64), "Küche");
}

TEST(RadiatorData, PayloadSizeChoosesTheLayout)
{
    // 0: no data, 1: native block, 143 / 226: the older layouts. Larger payloads carry further
    // data behind the radiator's (a scheme symbol's label data) that is not read.
    struct Case {
        std::size_t size;
        int layout;
    };
    // The larger sizes are a layout plus a fixed tail: 367 is 143 + 224 and 450 is 226 + 224, 663
    // is 143 + 520 and 746 is 226 + 520, and 1634 is 626 + 1008. Sizes match exactly, so 144, 625
    // and 627 are refused for one byte, and 1500 is refused although a whole native block would
    // fit in it.
    const Case cases[] = {{143, 143}, {367, 143}, {663, 143}, {226, 226}, {450, 226},
                          {746, 226}, {626, 1},   {1634, 1},  {625, 0},   {627, 0},
                          {144, 0},   {0, 0},     {1500, 0}};
    const tRadiatorData native = sampleRadiator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The filler stays in the tail behind the layout, and a reader that runs past the layout's
        // end picks it up.
        std::vector<std::uint8_t> payload(c.size, 0x7F);
        if (c.layout == 1)
            std::memcpy(payload.data(), &native, sizeof native);
        if (c.layout == 143) {
            // Clears just the layout's own bytes, which gives the shorter texts their closing
            // zero.
            std::fill(payload.begin(), payload.begin() + 143, 0);
            putRadiatorText(payload, 0, "EG.01");
            // The literal is split because a hex escape swallows every hex digit that follows, so
            // the d would become part of the escape. In code page 1252 the bytes E4 and 80 are ä
            // and €.
            putRadiatorText(payload, 7,
                            "B\xE4"
                            "d \x80");
            putRadiatorValue<std::int32_t>(payload, 28, 24);
            putRadiatorValue<std::int32_t>(payload, 32, 870);
            putRadiatorText(payload, 36, "Buderus");
            putRadiatorValue<std::int32_t>(payload, 103, 500);
            putRadiatorValue<std::int32_t>(payload, 111, 1400);
            putRadiatorValue<std::int32_t>(payload, 119, 99); // unused in this layout
            // This double covers bytes 123 to 130 and so lies across the border between the first
            // group of 127 bytes and the second. It comes out right only if the groups are joined
            // before the fields are decoded.
            putRadiatorValue<double>(payload, 123, 37.5);
            putRadiatorText(payload, 131, "ABUX"); // four characters and the zero
            // Seven characters from 136 fill the layout up to byte 142 with no zero. In the 367
            // and 663 byte payloads filler follows directly, so the reader has to stop at the
            // field's width.
            putRadiatorText(payload, 136, "1234567");
        }
        if (c.layout == 226) {
            std::fill(payload.begin(), payload.begin() + 226, 0);
            // The next field starts at 10, so reading on to the first zero would give
            // "1234567890Flur".
            putRadiatorText(payload, 0, "1234567890"); // fills its field with no zero
            putRadiatorText(payload, 10, "Flur");
            putRadiatorValue<std::int32_t>(payload, 51, 15);
            putRadiatorValue<std::int32_t>(payload, 194, 12);
            putRadiatorValue<double>(payload, 198, 20.0);
            putRadiatorValue<double>(payload, 206, 3.5);
            putRadiatorText(payload, 214, "HGUX1"); // five bytes: cut to four
        }
        tRadiatorData data;
        // The pattern serves both outcomes: a refused payload must leave it as it is, and an older
        // layout must overwrite it even in the fields it has no value for, such as sections in the
        // 143 byte form or type in the 226 byte form.
        std::memset(&data, 0x55, sizeof data);
        const tRadiatorData before = data;
        const bool read = readRadiatorPayload(radiatorXdataOfSize(payload), data);
        ASSERT_EQ(read, c.layout != 0);
        if (c.layout == 0) {
            EXPECT_EQ(std::memcmp(&data, &before, sizeof data), 0)
                << "a failed read changes nothing";
        }
        if (c.layout == 1) {
            EXPECT_EQ(std::memcmp(&data, &native, sizeof data), 0);
        }
        if (c.layout == 143) {
            EXPECT_EQ(radiatorText(data.roomNumber, 16), "EG.01");
            EXPECT_EQ(radiatorText(data.roomName, 64), "Bäd €") << "code page 1252";
            EXPECT_EQ(data.roomTemperature, 24);
            EXPECT_EQ(data.heatOutput, 870);
            EXPECT_EQ(radiatorText(data.manufacturer, 64), "Buderus");
            EXPECT_EQ(data.height, 500);
            EXPECT_EQ(data.length, 1400);
            // The 99 written at offset 119 must not surface here.
            EXPECT_EQ(data.sections, 0);
            EXPECT_DOUBLE_EQ(data.massFlow, 37.5);
            EXPECT_EQ(data.waterContent, 0.0);
            EXPECT_EQ(radiatorText(data.connectionCode, 5), "ABUX");
            EXPECT_EQ(radiatorText(data.extraText, 16), "1234567");
        }
        if (c.layout == 226) {
            EXPECT_EQ(radiatorText(data.roomNumber, 16), "1234567890");
            EXPECT_EQ(radiatorText(data.roomName, 64), "Flur");
            EXPECT_EQ(data.roomTemperature, 15);
            EXPECT_EQ(data.sections, 12);
            EXPECT_DOUBLE_EQ(data.massFlow, 20.0);
            EXPECT_DOUBLE_EQ(data.waterContent, 3.5);
            EXPECT_EQ(radiatorText(data.connectionCode, 5), "HGUX");
            EXPECT_EQ(radiatorText(data.type, 64), "");
        }
    }
}

TEST(RadiatorData, PayloadNeedsWholeGroupsAndTheTarvexRecord)
{
    tRadiatorData data = sampleRadiator();
    std::vector<std::uint8_t> payload(626);
    std::memcpy(payload.data(), &data, sizeof data);
    // Left unset, as it is compared only after the read that is expected to succeed.
    tRadiatorData out;

    // 626 bytes in groups of 100 and more: a short group before the end of the block.
    EXPECT_FALSE(
        readRadiatorPayload(radiatorXdataWithChunks(payload, {100, 127, 127, 127, 145}), out));
    // The last needed group may be short; a group longer than 127 counts as 127.
    std::vector<std::uint8_t> longer(payload);
    // The first group grows to 137 bytes, and the payload to 636. Dropping what exceeds 127 in
    // that group restores the 626 bytes in their order; keeping the ten bytes would shift
    // everything behind them.
    longer.insert(longer.begin() + 127, 10, 0xEE); // ten bytes beyond the first group's 127
    EXPECT_TRUE(
        readRadiatorPayload(radiatorXdataWithChunks(longer, {137, 127, 127, 127, 118}), out));
    EXPECT_EQ(std::memcmp(&out, &data, sizeof data), 0);

    // Only the component record's payload counts.
    ResultBuffer other = radiatorXdataOfSize(payload);
    other[0] = TypedValue(1001, "OTHERAPP");
    EXPECT_FALSE(readRadiatorPayload(other, out));
    // The second 1001 group closes the TARVEX record before any binary group, so the payload added
    // below belongs to OTHERAPP.
    ResultBuffer split = {{1001, "TARVEX"}, {1070, 0}, {1001, "OTHERAPP"}};
    for (const TypedValue& g : radiatorPayloadGroups(data))
        split.push_back(g);
    EXPECT_FALSE(readRadiatorPayload(split, out));
}

TEST(RadiatorData, DesignTemperaturesRoundToOneDecimalHalvesUp)
{
    // 70.25 is exact in binary and ten times it is 702.5, a true half, which goes up to 703.
    // Rounding halves to even would give 70.2 instead.
    EXPECT_DOUBLE_EQ(roundDesignTemperature(70.25), 70.3);
    EXPECT_DOUBLE_EQ(roundDesignTemperature(70.24), 70.2);
    EXPECT_DOUBLE_EQ(roundDesignTemperature(55.0), 55.0);
}

} // namespace
