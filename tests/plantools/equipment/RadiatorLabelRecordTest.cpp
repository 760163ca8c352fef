// The radiator label record byte for byte and the side texts.
#include "plantools/equipment/RadiatorLabelRecord.h"

#include "platform/basekit/CNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Heizkoerper;

namespace {

// The pattern runs 1, 14, 27 and wraps at 256, so index 20 gives 261 - 256 = 5. Neighbouring bytes
// always differ, and a copy shifted by a few bytes fails the comparison.
std::array<std::uint8_t, kRadiatorDataBytes> radiatorData()
{
    std::array<std::uint8_t, kRadiatorDataBytes> data{};
    for (int i = 0; i < kRadiatorDataBytes; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 13 + 1);
    return data;
}

// Writes ASCII text as little-endian UTF-16 units at a byte offset.
void putWide(std::vector<std::uint8_t>& record, int offset, const char* text)
{
    // Only the low byte of each unit is written. The high byte and the terminator rely on the
    // record being zero-filled beforehand, and the record must be long enough for the text.
    for (int i = 0; text[i]; ++i)
        record[static_cast<std::size_t>(offset + 2 * i)] = static_cast<std::uint8_t>(text[i]);
}

LabelSideTexts side(const char* a, const char* b, const char* c)
{
    LabelSideTexts texts;
    texts.texts[0] = a;
    texts.texts[1] = b;
    texts.texts[2] = c;
    return texts;
}

} // namespace

// The expected bytes are set at literal offsets, independent of the builder's own layout, so a
// moved field shows up here.
TEST(RadiatorLabelRecord, MatchesAHandBuiltRecordByteForByte)
{
    const auto data = radiatorData();
    const auto record =
        buildRadiatorLabelRecord(data, side("R1", "Bad", "VL 55"), side("2", "Ost", "RL 45"));

    // Starting from zeros also checks that gaps and the unused ends of text fields are zero.
    std::vector<std::uint8_t> expected(kRadiatorLabelRecordBytes, 0);
    std::memcpy(expected.data(), data.data(), data.size());
    // A side takes 492 bytes: 626 + 492 = 1118 starts the second side and 1118 + 492 = 1610 the
    // trailer. Its three texts start at 0, 22 and 226 within the side.
    putWide(expected, 626 + 0, "R1");
    putWide(expected, 626 + 22, "Bad");
    putWide(expected, 626 + 226, "VL 55");
    putWide(expected, 1118 + 0, "2");
    putWide(expected, 1118 + 22, "Ost");
    putWide(expected, 1118 + 226, "RL 45");
    // 2.5 as a little-endian IEEE double is 00 00 00 00 00 00 04 40.
    expected[1616] = 0x04;
    // The double fills bytes 1610 to 1617, so only its two highest bytes are non-zero.
    expected[1617] = 0x40;
    expected[1626] = 2;
    // Bit 1 belongs to the first side, bits 2 and 4 to the second, as the next test shows by
    // leaving one side out.
    expected[1630] = 1 | 2 | 4;

    EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.end()), expected);
}

TEST(RadiatorLabelRecord, AnAbsentSideStaysZeroAndLeavesItsFlagsOff)
{
    const auto data = radiatorData();
    const auto onlySecond = buildRadiatorLabelRecord(data, std::nullopt, side("a", "b", "c"));
    for (int i = 626; i < 1118; ++i)
        ASSERT_EQ(onlySecond[static_cast<std::size_t>(i)], 0) << "byte " << i;
    // 6 is 2 | 4, both bits of the second side without the first side's 1.
    EXPECT_EQ(onlySecond[1630], 6);
    const auto onlyFirst = buildRadiatorLabelRecord(data, side("a", "b", "c"), std::nullopt);
    for (int i = 1118; i < 1610; ++i)
        ASSERT_EQ(onlyFirst[static_cast<std::size_t>(i)], 0) << "byte " << i;
    EXPECT_EQ(onlyFirst[1630], 1);
}

TEST(RadiatorLabelRecord, LongTextsAreCutInsideTheirFieldsWithTheTerminatorKept)
{
    const std::string longText(300, 'x');
    // 300 characters exceed all three fields, so each one has to be cut.
    const auto record = buildRadiatorLabelRecord(
        radiatorData(), side(longText.c_str(), longText.c_str(), longText.c_str()), std::nullopt);
    struct Field {
        int offset;
        int characters; // kept, the terminator follows
    };
    // The kept characters plus terminator fill each field exactly: 11 units are 22 bytes, 102
    // units are 204 and 133 units are 266, together 492. One character more would run into the
    // next field.
    for (const Field& field : {Field{626, 10}, Field{626 + 22, 101}, Field{626 + 226, 132}}) {
        SCOPED_TRACE(field.offset);
        for (int c = 0; c < field.characters; ++c)
            ASSERT_EQ(record[static_cast<std::size_t>(field.offset + 2 * c)], 'x');
        // The terminator is a whole UTF-16 unit, so both of its bytes must be zero.
        EXPECT_EQ(record[static_cast<std::size_t>(field.offset + 2 * field.characters)], 0);
        EXPECT_EQ(record[static_cast<std::size_t>(field.offset + 2 * field.characters + 1)], 0);
    }
    // Nothing reaches the second side or the trailer.
    EXPECT_EQ(record[1118], 0);
    // The low byte of 2.5 is zero, so an 'x' here could only come from an overrun.
    EXPECT_EQ(record[1610], 0);
}

TEST(RadiatorLabelRecord, SidesAreTakenByTheirFlags)
{
    struct Row {
        const char* text;
        bool side1;
        bool side2;
    };
    // The fourth part switches side 1 on when it is 0 or absent. Side 2 needs a 0 there and also a
    // fifth part other than 0, so "0:1" takes both sides and "1:1" neither.
    const Row rows[] = {
        {"R1:Bad:VL:0", true, false},    {"R1:Bad:VL:1", false, false},
        {"R1:Bad:VL:0:1", true, true},   {"R1:Bad:VL:0:0", true, false},
        {"R1:Bad:VL:1:1", false, false}, {"R1:Bad:VL", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseLabelSide1(row.text).has_value(), row.side1);
        EXPECT_EQ(parseLabelSide2(row.text).has_value(), row.side2);
    }
    // A fifth part of 3 takes side 2 just as 1 does.
    const auto taken = parseLabelSide2("R2:Küche:RL 40:0:3");
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->texts[1], "Küche");
    EXPECT_EQ(taken->texts[2], "RL 40");
}
