// Tests of the legend's row layout: rows as high as the spacing or their symbol, with a fifth of
// the spacing more before a tall symbol.
#include "plantools/drafting/commands/Legend.h"

#include <gtest/gtest.h>

using host::geom::Extents3d;
using host::geom::Point3d;

namespace {

TEST(LegendLayout, RowsFollowTheSpacingAndMakeRoomForATallSymbol)
{
    // At scale 50: spacing 500, text 125 high and 500 from the symbol. A symbol 200 across, one
    // 1000 high (taller than the spacing), and a small one again.
    const std::vector<Extents3d> extents = {
        Extents3d(Point3d(-100, -100, 0), Point3d(100, 100, 0)),
        Extents3d(Point3d(-50, 0, 0), Point3d(50, 1000, 0)),
        Extents3d(Point3d(0, 0, 0), Point3d(300, 100, 0)),
    };
    double end = 0;
    const auto rows =
        plantools::drafting::layoutLegendRows(extents, Point3d(1000, -500, 0), 500, 500, 125, end);
    ASSERT_EQ(rows.size(), 3u);
    // First row: centred 250 below its top.
    EXPECT_LT(rows[0].symbol.distanceTo({1000, -750, 0}), 1e-9);
    EXPECT_LT(rows[0].text.distanceTo({1000 + 500 + 100, -750 - 62.5, 0}), 1e-9);
    // Before the tall symbol a fifth of the spacing more: its row begins at -1000 - 100 and is
    // 1000 high; the symbol's middle (y 500 of the block) sits at the row's middle.
    EXPECT_LT(rows[1].symbol.distanceTo({1000, -1600 - 500, 0}), 1e-9);
    EXPECT_NEAR(rows[1].text.y, -1600 - 62.5, 1e-9);
    // After it no extra gap: the small symbol's row is the spacing high again.
    EXPECT_LT(rows[2].symbol.distanceTo({1000 - 150, -2350 - 50, 0}), 1e-9);
    EXPECT_NEAR(end, -2600, 1e-9);

    double none = 0;
    EXPECT_TRUE(plantools::drafting::layoutLegendRows({}, Point3d(0, -500, 0), 500, 500, 125, none)
                    .empty());
    EXPECT_EQ(none, -500);
}

} // namespace
