// Tests of the number and text conversions.
#include "plantools/app/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace plantools::app {
namespace {

// Checks the conversions through tables of input and expected result, one trace per row so that a
// failure names its input. The double tests pin down rounding, truncation and the fallback for
// values an int cannot hold. The split test also covers empty texts and separators and an output
// array that already has content.
TEST(Conversions, DoubleToStringDropsTrailingZerosThenPoint)
{
    // The last two rows show six decimals: 1e-7 rounds to 0.000000 and ends as "0", while
    // 0.0000015 rounds up to 0.000002. Zeros before the point stay, as in "100".
    const std::pair<double, const char*> rows[] = {
        {2.5, "2.5"},     {3.0, "3"},       {0.0, "0"},  {100.0, "100"},          {-0.0, "-0"},
        {0.125, "0.125"}, {-1.75, "-1.75"}, {1e-7, "0"}, {0.0000015, "0.000002"},
    };
    for (const auto& [x, expected] : rows) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(doubleToString(x), CString(expected));
    }
}

TEST(Conversions, IntToString)
{
    EXPECT_EQ(intToString(-42), CString("-42"));
    EXPECT_EQ(intToString(0), CString("0"));
}

TEST(Conversions, TruncatedIntKeepsWholePartsAndRefusesTheRest)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The range applies to the truncated value: 2147483647.9 still gives 2147483647, but
    // 2147483648.0 gives the fallback -7. The smallest int is written as a subtraction because the
    // literal 2147483648 does not fit an int.
    const std::pair<double, int> rows[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {2147483647.0, 2147483647},
        {2147483647.9, 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {-2147483648.9, -2147483647 - 1},
        {2147483648.0, -7},
        {-2147483649.0, -7},
        {std::nan(""), -7},
        {inf, -7},
        {-inf, -7},
        {1e300, -7},
        {-1e300, -7},
    };
    for (const auto& [v, expected] : rows) {
        SCOPED_TRACE(v);
        EXPECT_EQ(truncatedInt(v, -7), expected);
    }
    EXPECT_EQ(truncatedInt(std::nan("")), 0);
}

TEST(Conversions, SplitStringCases)
{
    struct Row {
        const char* text;
        const char* separator;
        std::vector<const char*> items;
    };
    // A separator at the end adds no empty item, one at the start or in the middle does. So ";"
    // alone gives one empty item, not two.
    const Row rows[] = {
        {"a;;b;", ";", {"a", "", "b"}},
        {";a", ";", {"", "a"}},
        {"", ";", {}},
        {"a;b", "", {}},
        {"a;b", nullptr, {}},
        {"abc", ";", {"abc"}},
        {"x--y--", "--", {"x", "y"}},
        {";", ";", {""}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        CStringArray items;
        // The exact count below proves that old content is dropped.
        items.Add("stale");
        const int n = splitString(r.text, r.separator, items);
        ASSERT_EQ(n, static_cast<int>(r.items.size()));
        ASSERT_EQ(items.GetSize(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(items[i], CString(r.items[static_cast<std::size_t>(i)]));
    }
}

} // namespace
} // namespace plantools::app
