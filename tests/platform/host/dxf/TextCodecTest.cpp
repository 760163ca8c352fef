// The Windows-1252 conversions of the text codec, with the two ways of treating the five bytes the
// code page leaves unassigned.
#include "platform/host/dxf/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

using host::dxf::cp1252ToUtf8;
using host::dxf::Cp1252Unassigned;
using host::dxf::utf8ToCp1252;

namespace {

TEST(Cp1252Text, WritesOneBytePerCharacterAndReadsItBack)
{
    struct Row {
        const char* utf8;
        std::string bytes;
    };
    const Row rows[] = {
        {"Raum 1", "Raum 1"},
        {"Größe Ø50 µ²", "Gr\xF6\xDF"
                         "e \xD8"
                         "50 \xB5\xB2"},
        {"€ – “x” ‰ Ÿ", "\x80 \x96 \x93x\x94 \x89 \x9F"},
        {"ÿ\xC2\xA0", "\xFF\xA0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.utf8);
        for (Cp1252Unassigned mode : {Cp1252Unassigned::AsControls, Cp1252Unassigned::Replaced}) {
            EXPECT_EQ(utf8ToCp1252(row.utf8, mode), row.bytes);
            EXPECT_EQ(cp1252ToUtf8(row.bytes, mode), row.utf8);
        }
    }
}

TEST(Cp1252Text, UnassignedBytesAndCharactersTheCodePageLacks)
{
    struct Row {
        std::string utf8;
        std::string controls; // written with the C1 controls kept
        std::string replaced; // written with them replaced
    };
    const Row rows[] = {
        {"\xC2\x81", "\x81", "?"},
        {"a\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "a\x8D\x8F\x90\x9D", "a????"},
        // The other C1 controls have no byte of their own: 0x80 is the euro sign.
        {"\xC2\x80", "?", "?"},
        {"∞ Ω 😀", "? ? ?", "? ? ?"},
        // Bytes that are no UTF-8: a lone continuation, a cut sequence, an overlong NUL and an
        // encoded surrogate become one '?' per byte; nothing turns into a control byte.
        {"\x80x", "?x", "?x"},
        {"x\xE2\x82", "x??", "x??"},
        {"\xC0\x80", "??", "??"},
        {"\xED\xA0\x80", "???", "???"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(utf8ToCp1252(row.utf8, Cp1252Unassigned::AsControls), row.controls);
        EXPECT_EQ(utf8ToCp1252(row.utf8, Cp1252Unassigned::Replaced), row.replaced);
    }

    const std::string unassigned = "\x81\x8D\x8F\x90\x9D";
    EXPECT_EQ(cp1252ToUtf8(unassigned, Cp1252Unassigned::AsControls),
              "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(cp1252ToUtf8(unassigned, Cp1252Unassigned::Replaced),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // With the controls kept every byte survives the way there and back.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(
        utf8ToCp1252(cp1252ToUtf8(all, Cp1252Unassigned::AsControls), Cp1252Unassigned::AsControls),
        all);
}

} // namespace

TEST(SoundUtf8, KeepsEveryValidCharacterAndMarksEachBadByte)
{
    struct Row {
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"Wand \xc3\xa4 \xe2\x82\xac \xf0\x9f\x94\xa7",
         "Wand \xc3\xa4 \xe2\x82\xac \xf0\x9f\x94\xa7"},
        {"a\xff\xfe"
         "b",
         "a??b"},
        {"\xc0\xaf", "??"},              // overlong '/'
        {"\xed\xa0\x80", "???"},         // a surrogate
        {"\xf4\x90\x80\x80", "????"},    // beyond U+10FFFF
        {"x\xe2\x82", "x??"},            // cut short at the end
        {std::string("a\0b", 3), "a?b"}, // a NUL would end the text for C
    };
    for (const Row& row : rows)
        EXPECT_EQ(host::dxf::soundUtf8(row.in), row.out) << row.in;
}
