// Formatted strings, separated fields and the tokenizer.
#include "platform/basekit/StringTools.h"
#include "platform/basekit/FormatText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StringTools, SformatFormatsAnyLength)
{
    EXPECT_EQ(sformat("%s wird geladen...", "Planungs-Modul"), "Planungs-Modul wird geladen...");
    EXPECT_EQ(sformat("%u.0", 19u), "19.0");
    EXPECT_EQ(sformat("%i:%s", 3, "Hdl"), "3:Hdl");
    // The double nearest to 2.345 lies slightly above it, so two decimals round up.
    EXPECT_EQ(sformat("%.2f", 2.345), "2.35");
    EXPECT_EQ(sformat("%s", ""), "");
    // The result has 5002 characters, so it is complete only if the buffer follows the length of
    // the text.
    const std::string longText(5000, 'a');
    EXPECT_EQ(sformat("<%s>", longText.c_str()).str(), "<" + longText + ">");
}

TEST(StringTools, TrimmedNumbersLoseTrailingZerosAndNegativeZero)
{
    struct Case {
        double value;
        int decimals;
        const char* shown;
    };
    // Zeros are cut only after the decimal point, so 1500 and 100 keep theirs. Rounding comes
    // first: 100.0004 with 3 decimals becomes 100.000 and then 100, and -1e-9 becomes a negative
    // zero whose sign must go as well.
    const Case cases[] = {
        {2.5, 6, "2.5"},     {20.0, 6, "20"},       {1500.0, 6, "1500"},
        {0.0, 6, "0"},       {-0.0, 6, "0"},        {-1e-9, 6, "0"},
        {-2.25, 6, "-2.25"}, {1.23456, 3, "1.235"}, {100.0004, 3, "100"},
        {7.0, 0, "7"},       {0.1 + 0.2, 6, "0.3"}, {1e20, 6, "100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(basekit::trimmedNumber(c.value, c.decimals), c.shown) << c.value;
    // Far beyond a fixed buffer: the whole number, not a cut-off one.
    EXPECT_EQ(basekit::trimmedNumber(1e300).size(), 301u);
}

TEST(StringTools, FieldsReadAndWriteByIndexFromOne)
{
    struct Case {
        const char* text;
        int index;
        const char* value;    // read
        const char* afterSet; // text after setting field `index` to "X"
    };
    // Writing past the end adds the separators that are missing: field 6 of "a:b:c" needs the
    // empty fields 4 and 5, hence "a:b:c:::X". Index 0 names no field, so it reads as empty and
    // writes nothing.
    const Case cases[] = {
        {"a:b:c", 1, "a", "X:b:c"},  {"a:b:c", 3, "c", "a:b:X"},
        {"a:b:c", 4, "", "a:b:c:X"}, {"a:b:c", 6, "", "a:b:c:::X"},
        {"a:b:c", 0, "", "a:b:c"},   {"", 1, "", "X"},
        {"", 2, "", ":X"},           {"::", 2, "", ":X:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.index));
        EXPECT_EQ(basekit::getField(c.text, c.index), c.value);
        std::string text = c.text;
        basekit::setField(text, c.index, "X");
        EXPECT_EQ(text, c.afterSet);
    }
    // An empty text has no fields at all, while two separators alone enclose three empty ones.
    EXPECT_EQ(basekit::fieldCount(""), 0);
    EXPECT_EQ(basekit::fieldCount("::"), 3);
    EXPECT_EQ(basekit::getField("a;b", 2, ';'), "b");
}

TEST(CTokenizer, SplitsWithAndWithoutEmptyTokens)
{
    struct Case {
        const char* text;
        const char* delimiters;
        bool skipEmpty;
        std::vector<std::string> tokens;
    };
    // The delimiters are a set of characters, each of which separates by itself. Blanks are not
    // trimmed, so " b" keeps its own. An empty text is one empty token, or none when empty tokens
    // are skipped.
    const Case cases[] = {
        {"a:b:c", ":", false, {"a", "b", "c"}},
        {"a::b", ":", false, {"a", "", "b"}},
        {":a:", ":", false, {"", "a", ""}},
        {"", ":", false, {""}},
        {"a::b", ":", true, {"a", "b"}},
        {",,a, b;c,,", ",;", true, {"a", " b", "c"}},
        {",,,", ",", true, {}},
        {"", ",", true, {}},
        {"one", ",", true, {"one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" skip=" + (c.skipEmpty ? "1" : "0"));
        CTokenizer tokens(c.text, c.delimiters, c.skipEmpty);
        std::vector<std::string> got;
        CString token;
        while (tokens.Next(token))
            got.push_back(token.str());
        EXPECT_EQ(got, c.tokens);
        // The end must be reported also where only skipped delimiters remain, as in ",,a, b;c,,",
        // and a further Next must keep returning false.
        EXPECT_FALSE(tokens.HasMore());
        EXPECT_FALSE(tokens.Next(token));
    }
}

TEST(CTokenizer, RestIsTheUntakenText)
{
    CTokenizer tokens("Fitting:Dose:12:3", ":");
    CString token;
    ASSERT_TRUE(tokens.Next(token));
    // The rest begins after the delimiter that ended the last token. Asking for it takes nothing,
    // so the next call still returns "Dose".
    EXPECT_EQ(tokens.Rest(), "Dose:12:3");
    ASSERT_TRUE(tokens.Next(token));
    ASSERT_TRUE(tokens.Next(token));
    EXPECT_EQ(tokens.Rest(), "3");
}

TEST(StringTools, SplitAndJoinAreInverse)
{
    // Only the colon separates, so "1,5" stays whole. The final colon gives a third, empty item,
    // without which joining could not restore it.
    const std::vector<CString> items = basekit::splitText("1,5:2:", ':');
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], "1,5");
    EXPECT_EQ(items[2], "");
    EXPECT_EQ(basekit::joinText(items, ':'), "1,5:2:");
}

// Numbered placeholders take their value by number, whatever their order in the text.
TEST(StringTools, FormatTextFillsNumberedPlaceholders)
{
    using basekit::FormatArg;
    using basekit::FormatText;
    // Placeholders count these from one, and the type of each value decides which conversions fit
    // it.
    const std::vector<FormatArg> args{3LL, 2.5, CString("Rohr")};
    EXPECT_EQ(FormatText("1!%i Blöcke und 2!%.1f m", args), "3 Blöcke und 2.5 m");
    // The placeholders stand in reverse order, and the width and leading zero of the conversion
    // still apply.
    EXPECT_EQ(FormatText("3!%s: 1!%03d", args), "Rohr: 003");
    // No value of that number, or a conversion of another kind: the placeholder stays.
    EXPECT_EQ(FormatText("4!%i, 1!%s, 3!%i", args), "4!%i, 1!%s, 3!%i");
    // There is no value 100, and no conversion follows "5!", so both remain ordinary text.
    EXPECT_EQ(FormatText("100!% und 5!", args), "100!% und 5!");
    EXPECT_EQ(FormatText("", args), "");
}

} // namespace
