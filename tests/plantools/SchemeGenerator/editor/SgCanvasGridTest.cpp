// The scheme generator's canvas geometry: rows and columns of a canvas, cell places, and the
// ranges and positions of its scroll bars.
#include "plantools/SchemeGenerator/editor/SgCanvasGrid.h"

#include "platform/win/WinInput.h"

#include <gtest/gtest.h>

using SgCanvas::tScrollInfo;

TEST(SgCanvasGrid, CellsAre39By76PixelsApartFromTheCanvasBottom)
{
    // 3 + 9 columns of 39 wide, 4 rows of 76 high.
    const CRect canvas(100, 50, 100 + 3 + 9 * 39, 50 + 4 * 76);
    EXPECT_EQ(SgCanvas::rowsOfCanvas(canvas), 4);
    EXPECT_EQ(SgCanvas::columnsOfCanvas(canvas), 9);
    // Row 0 is the lowest: its cell's top is one row pitch above the canvas bottom.
    EXPECT_EQ(SgCanvas::cellRect(canvas, 0, 0), CRect(103, 278, 139, 314));
    EXPECT_EQ(SgCanvas::cellRect(canvas, 1, 2), CRect(181, 202, 217, 238));
    EXPECT_EQ(SgCanvas::cellRect(canvas, 3, 8), CRect(415, 50, 451, 86));

    struct Case {
        CRect canvas;
        int rows;
        int columns;
    } cases[] = {
        {CRect(0, 0, 400, 76 * 4 - 1), 3, 10}, // one pixel short of a fourth row
        {CRect(0, 0, 41, 76), 1, 1},           // narrower than a column: still one
        {CRect(0, 0, 3 + 39 - 1, 0), 0, 1},
        {CRect(0, 0, 3 + 2 * 39, 75), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.Width() << " x " << c.canvas.Height());
        EXPECT_EQ(SgCanvas::rowsOfCanvas(c.canvas), c.rows);
        EXPECT_EQ(SgCanvas::columnsOfCanvas(c.canvas), c.columns);
    }
}

TEST(SgCanvasGrid, TheHorizontalRangeFollowsTheWidestSides)
{
    struct Case {
        const char* name;
        int left, right, columns, base, pos;
        tScrollInfo expected;
    } cases[] = {
        {"both sides fit", 3, 3, 9, 4, 0, {0, 0, 0, 0}},
        // Five symbols on the left of a 9-column canvas whose strand is in column 4.
        {"left side too wide: negative minimum", 5, 0, 9, 4, 0, {-2, 8, 9, 0}},
        {"right side too wide", 0, 6, 9, 4, 0, {0, 11, 9, 0}},
        {"both too wide, scrolled", 4, 4, 9, 4, -1, {-1, 9, 9, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SgCanvas::horizontalRange(c.left, c.right, c.columns, c.base, c.pos), c.expected);
    }
    // Scrolled to the minimum, the strand moves from column 4 to column 4 - (-2) = 6.
    const tScrollInfo bar = SgCanvas::horizontalRange(5, 0, 9, 4, 0);
    EXPECT_EQ(4 - SgCanvas::newScrollPosition(SB_LEFT, bar, 0), 6);
}

TEST(SgCanvasGrid, ScrollCodesMoveWithinTheRange)
{
    const tScrollInfo bar{-2, 11, 9, 0}; // last = 11 - 9 + 1 = 3
    struct Case {
        int code;
        int pos;
        int track;
        int expected;
    } cases[] = {
        {SB_LINELEFT, 0, 0, -1},     {SB_LINELEFT, -2, 0, -2},
        {SB_LINERIGHT, 0, 0, 1},     {SB_LINERIGHT, 3, 0, 3},
        {SB_PAGELEFT, 0, 0, -2},     {SB_PAGELEFT, -2, 0, -2},
        {SB_PAGERIGHT, 0, 0, 3},     {SB_PAGERIGHT, 3, 0, 3},
        {SB_THUMBPOSITION, 0, 2, 2}, {SB_THUMBTRACK, 0, -1, -1},
        {SB_LEFT, 2, 0, -2},         {SB_RIGHT, -2, 0, 3},
        {SB_ENDSCROLL, 1, 5, 1},     {99, 1, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.pos);
        tScrollInfo at = bar;
        at.pos = c.pos;
        EXPECT_EQ(SgCanvas::newScrollPosition(c.code, at, c.track), c.expected);
    }
}

TEST(SgCanvasGrid, TheVerticalBarShowsTheHighestStoreysAtItsTop)
{
    // Fewer storeys than rows: no bar, the lowest storey in row 0.
    SgCanvas::tVerticalScroll fits = SgCanvas::verticalRange(8, 3, 2);
    EXPECT_FALSE(fits.enabled);
    EXPECT_EQ(fits.firstStorey, 0);

    // Ten storeys and the strand's top in 8 rows: range 0..10, page 8; storey 0 in row 0 puts the
    // thumb at the bottom (position 3), and the top position shows storeys 3 to 10.
    SgCanvas::tVerticalScroll tall = SgCanvas::verticalRange(8, 10, 0);
    EXPECT_TRUE(tall.enabled);
    EXPECT_EQ(tall.info, (tScrollInfo{0, 10, 8, 3}));
    EXPECT_EQ(SgCanvas::firstStoreyOfPosition(tall.info, 3), 0);
    EXPECT_EQ(SgCanvas::firstStoreyOfPosition(tall.info, 0), 3);
}
