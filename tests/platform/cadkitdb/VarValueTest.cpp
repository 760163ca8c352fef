// Text form of settings values and name patterns.
#include "platform/cadkitdb/internal/VarValue.h"
#include "platform/cadkitdb/internal/VarStore.h"

#include <gtest/gtest.h>

#include <climits>

using namespace cadkitdb;

namespace {

// A record with an item of every kind.
ContainerValue sampleRecord()
{
    // Used both for reading back and for the exact text, so a new item kind added here also needs
    // its text in the expected form below. The last item has a code but no value.
    return ContainerValue{3,
                          {{5003, 7},
                           {1070, -2},
                           {40, 0.1},
                           {300, std::string("a;b\\c")},
                           {5009, host::geom::Point3d{1.5, -2.25, 1e-9}},
                           {1004, std::vector<std::uint8_t>{0x00, 0xFF, 0x10}},
                           {5019, std::monostate{}}}};
}

} // namespace

TEST(VarValue, EncodedFormReadsBackToTheSameValueOnOneLine)
{
    const ContainerValue container = sampleRecord();
    const VarValue cases[] = {
        VarValue{0},
        VarValue{INT_MAX},
        VarValue{INT_MIN},
        VarValue{0.1},
        VarValue{1e300},
        VarValue{-2.5e-300},
        VarValue{std::string()},
        VarValue{std::string("Zeile 1\r\nZeile 2\tTab; Semikolon \\ Rückstrich äöüß")},
        VarValue{std::string("\x01\x7f")},
        VarValue{container},
        VarValue{ContainerValue{0, {}}},
    };
    for (const auto& value : cases) {
        std::string text = encodeValue(value);
        SCOPED_TRACE(text);
        // A line break inside a value would split its line in the configuration file. The cast is
        // needed because the bytes of umlauts can be negative as plain char and would then pass
        // for control characters.
        for (char c : text)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "control character in the form";
        auto back = decodeValue(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, value);
    }
}

// Each item is its code, "=", a letter for the kind and the value, with ";" between items. A
// semicolon in a text therefore becomes \s and a backslash is doubled: a;b\c is written a\sb\\c.
// Bytes are hex pairs, so 00 FF 10 gives b00FF10.
TEST(VarValue, EncodedFormIsTheOneDrawingsKeep)
{
    // Drawings saved before keep this form: a record must come out letter for letter the same.
    EXPECT_EQ(encodeValue(VarValue{sampleRecord()}),
              "C:3:5003=i7;1070=i-2;40=d0.1;300=sa\\sb\\\\c;5009=p1.5,-2.25,1e-09;1004=b00FF10;"
              "5019=");
    EXPECT_EQ(encodeValue(VarValue{-17}), "I:-17");
    EXPECT_EQ(encodeValue(VarValue{std::string("x y;z")}), "S:x y\\sz");
}

TEST(VarValue, MalformedTextIsRejected)
{
    // Besides missing parts and unknown letters, these cover an integer too large for int
    // (99999999999), an escape cut off at the end, and a point with two coordinates instead of
    // three.
    const char* cases[] = {"",      "I",        "I:",          "I:12x",       "I:99999999999",
                           "D:abc", "S:bad\\q", "S:end\\",     "S:\\x4",      "C:1",
                           "C:x:",  "C:1:5003", "C:1:5003=q1", "C:1:10=p1,2", "X:1"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decodeValue(text).has_value());
    }
}

TEST(VarValue, PatternsMatchWithStarAndQuestionMarkWithoutCase)
{
    struct Row {
        const char* name;
        const char* pattern;
        bool match;
    };
    // "?" needs exactly one character, so HK_B fails against HK_B?. In *S*E the stars take FIT and
    // CAL from FITSCALE, while FITSCALEX fails because the pattern must reach the end of the name.
    const Row rows[] = {
        {"ANBINDEN_TOLERANZ", "*", true},
        {"ANBINDEN_TOLERANZ", "anbinden_*", true},
        {"ANBINDEN_TOLERANZ", "*TOLER*", true},
        {"ANBINDEN_TOLERANZ", "ANBINDEN_TOLERANZ", true},
        {"ANBINDEN_TOLERANZ", "ANBINDEN_TOLERAN", false},
        {"HK_BL", "HK_B?", true},
        {"HK_B", "HK_B?", false},
        {"FITSCALE", "*S*E", true},
        {"FITSCALEX", "*S*E", false},
        {"A", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " ~ " + row.pattern);
        EXPECT_EQ(matchesPattern(row.name, row.pattern), row.match);
    }
}
