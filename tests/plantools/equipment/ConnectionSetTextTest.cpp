// The connection-set text of a radiator's catalogue record, in text and older index form.
#include "plantools/equipment/ConnectionSetText.h"

#include <gtest/gtest.h>

using host::db::ResultBuffer;

namespace {

ResultBuffer connectionSetXdata(const char* text)
{
    return {{1001, "TARVEX"}, {1002, "{"},      {1000, "Heizkörper"}, {1002, "}"},
            {1070, 0},        {1001, "HK_KAT"}, {1000, text}};
}

std::vector<CString> connectionSetMakerNames(int count)
{
    std::vector<CString> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back("Hersteller " + std::to_string(i + 1));
    return out;
}

TEST(ConnectionSetText, TextOrIndexByLength)
{
    struct Case {
        const char* stored;
        int makers;
        int form;
        const char* expected;
    };
    const Case cases[] = {
        {"Oventrop Multiblock", 5, kConnectionSetText, "Oventrop Multiblock"},
        {"1234", 5, kConnectionSetText, "1234"}, // four characters are a text
        {"", 5, kConnectionSetText, ""},
        {"12", 5, kConnectionSetIndex, ""}, // beyond the list
        {"7", 10, kConnectionSetIndex, "Hersteller 8"},
        {"0", 3, kConnectionSetIndex, "Hersteller 1"},
        {"-1", 3, kConnectionSetIndex, "-1"},
        {"0", 0, kConnectionSetIndex, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CString text("before");
        EXPECT_EQ(readConnectionSetText(connectionSetXdata(c.stored), text,
                                        connectionSetMakerNames(c.makers)),
                  c.form);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ConnectionSetText, FoundAfterTheComponentRecordOnly)
{
    const std::vector<CString> none;
    CString text("kept");
    // No other application after the component record, and no xdata at all: nothing read.
    EXPECT_EQ(readConnectionSetText({{1001, "tarvex"}, {1000, "Heizkörper"}}, text, none),
              kConnectionSetNone);
    EXPECT_EQ(readConnectionSetText({}, text, none), kConnectionSetNone);
    EXPECT_EQ(text, "kept");
    // A catalogue record on its own is read as it stands.
    EXPECT_EQ(readConnectionSetText({{1001, "HK_KAT"}, {1000, "Set A"}}, text, none),
              kConnectionSetText);
    EXPECT_EQ(text, "Set A");
}

TEST(ConnectionSetText, MakersSplitAtBars)
{
    const std::vector<CString> abc = splitConnectionSetMakers("A|B|C");
    ASSERT_EQ(abc.size(), 3u);
    EXPECT_EQ(abc[2], "C");
    const std::vector<CString> gaps = splitConnectionSetMakers("A||B|");
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_EQ(gaps[1], "");
    EXPECT_EQ(gaps[2], "B");
    EXPECT_TRUE(splitConnectionSetMakers("").empty());
}

} // namespace
