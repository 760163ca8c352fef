// Tests of STROMPFAD's choice of the terminal block and of the bounds of its count and spacing.
#include "plantools/drafting/commands/CurrentPaths.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks two functions by tables of cases, calling them directly without a drawing or a settings
// store. One maps a type number to a block file name, the other returns an empty text for values
// that can be drawn and otherwise a message with the permitted range.
TEST(CurrentPaths, TypeChoosesTheTerminalAndAnyOtherTypeTheLast)
{
    const struct {
        int type;
        const char* block;
    } cases[] = {{0, "KL1.dwg"}, {1, "KL2.dwg"},  {2, "KL3.dwg"}, {3, "KL4.dwg"},
                 {5, "KL4.dwg"}, {-1, "KL4.dwg"}, {4, "KL4.dwg"}};
    for (const auto& c : cases)
        EXPECT_EQ(plantools::drafting::terminalBlockName(c.type), c.block) << c.type;
}

TEST(CurrentPaths, ACountOrSpacingBeyondItsBoundIsRefusedNamingTheBound)
{
    using plantools::drafting::currentPathsRefusal;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The bounds belong to the range: 1000 paths and a spacing of -1000 pass, 1001 and 1000.5 do
    // not. Not-a-number needs its own case, since it compares false with both bounds and would
    // slip through a plain "less or greater" test.
    const struct {
        int count;
        double spacing;
        const char* named; // what the refusal names; empty: drawn
    } cases[] = {
        {10, 3.75, ""},
        {0, 3.75, ""},
        {1000, 1000, ""},
        {1, -1000, ""},
        {1001, 3.75, "zwischen 0 und 1000"},
        {2000000, 3.75, "zwischen 0 und 1000"},
        {-1, 3.75, "zwischen 0 und 1000"},
        {10, 1000.5, "zwischen -1000 und 1000"},
        {10, 1e300, "zwischen -1000 und 1000"},
        {10, -1e300, "zwischen -1000 und 1000"},
        {10, nan, "zwischen -1000 und 1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " at " << c.spacing);
        const CString refusal = currentPathsRefusal(c.count, c.spacing);
        if (*c.named == '\0')
            EXPECT_TRUE(refusal.IsEmpty()) << refusal.str();
        else
            EXPECT_NE(refusal.Find(c.named), -1) << refusal.str();
    }
}

} // namespace
