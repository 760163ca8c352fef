// The backslash-escape reader and writer, run with the escape sets of the text formats that use it.
#include "platform/Escapes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using tvx::EscapeError;
using tvx::EscapeSet;

// The sets of the formats: settings values, registry strings, translation tables, node trees.
constexpr EscapeSet kSettings{"\\snrt", "\\;\n\r\t", true};
// Letters and bytes pair up by position: here the third letter, n, gives the third byte, a
// newline. The last member turns on \x with two hex digits; the two sets below leave it out, so
// \x41 is an unknown escape for them.
constexpr EscapeSet kRegistry{"\\\"nrt", "\\\"\n\r\t", true};
constexpr EscapeSet kTranslation{"tn\\", "\t\n\\"};
// The letter s stands for a space here but for a semicolon in kSettings, so text written with one
// set must be read with the same one.
constexpr EscapeSet kTree{"\\nrts<>=#@/", "\\\n\r\t <>=#@/"};

// One input under one set. With a nonzero error only the code is compared, so failing rows leave
// the decoded text empty.
struct Row {
    const char* name;
    const EscapeSet* set;
    std::string_view text;
    std::string_view decoded; // when `error` is 0
    int error = 0;
};

// The row that decodes \x00 gives its expected text a length of 3, because a view made from the
// bare literal would end before the zero byte.
const Row kRows[] = {
    {"settings: every letter", &kSettings, "a\\\\b\\sc\\nd\\re\\tf", "a\\b;c\nd\re\tf"},
    {"settings: hex of both cases", &kSettings, "\\x41\\x7f\\x0A\\xfF", "A\x7f\n\xff"},
    {"settings: hex at the end", &kSettings, "ab\\x00", std::string_view("ab\0", 3)},
    {"settings: a quote is no escape", &kSettings, "\\\"", "", int(EscapeError::Unknown)},
    {"settings: trailing backslash", &kSettings, "abc\\", "", int(EscapeError::Truncated)},
    {"settings: hex of one digit", &kSettings, "\\x4", "", int(EscapeError::BadHex)},
    {"settings: hex without digits", &kSettings, "\\x", "", int(EscapeError::BadHex)},
    {"settings: hex not a digit", &kSettings, "\\x4g", "", int(EscapeError::BadHex)},
    {"settings: unknown letter", &kSettings, "\\q", "", int(EscapeError::Unknown)},
    {"registry: every letter", &kRegistry, "\\\\\\\"\\n\\r\\t", "\\\"\n\r\t"},
    {"registry: hex", &kRegistry, "\\x1b[", "\x1b["},
    {"registry: s is no escape", &kRegistry, "\\s", "", int(EscapeError::Unknown)},
    {"registry: trailing backslash", &kRegistry, "\\", "", int(EscapeError::Truncated)},
    {"registry: bad hex", &kRegistry, "\\xz1", "", int(EscapeError::BadHex)},
    {"translation: every letter", &kTranslation, "\\t\\n\\\\", "\t\n\\"},
    {"translation: r is no escape", &kTranslation, "\\r", "", int(EscapeError::Unknown)},
    {"translation: no hex", &kTranslation, "\\x41", "", int(EscapeError::Unknown)},
    {"translation: trailing backslash", &kTranslation, "Tür\\", "", int(EscapeError::Truncated)},
    {"tree: every letter", &kTree, "\\\\\\n\\r\\t\\s\\<\\>\\=\\#\\@\\/", "\\\n\r\t <>=#@/"},
    {"tree: no hex", &kTree, "\\x41", "", int(EscapeError::Unknown)},
    {"tree: unknown letter", &kTree, "a\\b", "", int(EscapeError::Unknown)},
    {"tree: trailing backslash", &kTree, "a\\", "", int(EscapeError::Truncated)},
    {"plain text passes", &kTree, "Ä ö; \"x\"", "Ä ö; \"x\""},
    {"empty text", &kSettings, "", ""},
};

TEST(Escapes, DecodesEachFormatsSetAndRefusesTheRest)
{
    for (const Row& row : kRows) {
        // Adds the row's name to a failure, since all rows fail on the same source lines.
        SCOPED_TRACE(row.name);
        auto decoded = tvx::unescape(row.text, *row.set);
        if (row.error == 0) {
            ASSERT_TRUE(decoded.ok()) << decoded.error().message;
            EXPECT_EQ(*decoded, row.decoded);
        } else {
            ASSERT_FALSE(decoded.ok());
            EXPECT_EQ(decoded.error().code, row.error);
        }
    }
}

TEST(Escapes, FailureNamesTheEscapeAndStopsOnItsBackslash)
{
    std::size_t pos = 0;
    // The backslash is at index 2, after a and b. The position must stay there and not move on to
    // the q, so that a caller can point at the escape.
    auto unknown = tvx::unescapeUntil("ab\\qc", pos, {}, kTree);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message, "unknown escape \"\\q\"");
    EXPECT_EQ(pos, 2u);

    // Reading starts on the backslash itself. The error only shows when the second hex digit is
    // missing, yet the position is still that of the backslash.
    pos = 1;
    auto hex = tvx::unescapeUntil("a\\x4", pos, {}, kSettings);
    ASSERT_FALSE(hex.ok());
    EXPECT_EQ(pos, 1u);
}

TEST(Escapes, ReadingStopsAtAnUnescapedStop)
{
    // The escaped = at index 3 belongs to the name and the bare one at index 6 ends it, with the
    // position left on the stop, not past it. The \l behind it is no escape of kTree, so success
    // also shows that nothing after the stop is decoded.
    const std::string_view line = "na\\=me=va\\lue";
    std::size_t pos = 0;
    auto name = tvx::unescapeUntil(line, pos, "=", kTree);
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(*name, "na=me");
    EXPECT_EQ(pos, 6u);

    // An escaped stop is text; the text may end before any stop.
    pos = 0;
    auto quoted = tvx::unescapeUntil("x\\\"y\"z", pos, "\"", kRegistry);
    ASSERT_TRUE(quoted.ok());
    EXPECT_EQ(*quoted, "x\"y");
    EXPECT_EQ(pos, 4u);

    pos = 0;
    // A missing stop is no error: the position equals the text's length, and that is how a caller
    // tells an unclosed quote from a closed one.
    auto open = tvx::unescapeUntil("abc", pos, "\"", kRegistry);
    ASSERT_TRUE(open.ok());
    EXPECT_EQ(pos, 3u);
}

TEST(Escapes, WrittenTextReadsBack)
{
    // The parameter must be unsigned: as a signed char the UTF-8 bytes 0xc3 and 0xa4 would be
    // negative, hence below 0x20, and would be written as hex.
    auto control = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
    const std::string text = std::string("a\\b;c\nd\re\tf\x01g\x7f\"h\xc3\xa4");
    std::string out;
    tvx::appendEscaped(out, text, kSettings, control);
    // The newline is in the set and also chosen by the predicate; the set's letter wins, giving \n
    // and not \x0a. The quote is in neither and passes unchanged.
    EXPECT_EQ(out, "a\\\\b\\sc\\nd\\re\\tf\\x01g\\x7f\"h\xc3\xa4");
    auto back = tvx::unescape(out, kSettings);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, text);

    // Without a choice of bytes for hex, only the set's bytes are escaped.
    out.clear();
    // The byte 0x01 goes out raw although kRegistry can read hex: the set's flag alone does not
    // make the writer use it.
    tvx::appendEscaped(out, "\"\x01\n", kRegistry);
    EXPECT_EQ(out, "\\\"\x01\\n");
}

} // namespace
