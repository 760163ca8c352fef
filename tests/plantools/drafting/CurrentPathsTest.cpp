// Tests of STROMPFAD's choice of the terminal block.
#include "plantools/drafting/commands/CurrentPaths.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
