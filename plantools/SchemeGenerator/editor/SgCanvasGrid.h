// The geometry of the scheme generator's canvas: cells of storeys by slot columns, and the ranges
// and positions of its two scroll bars. Pure computations, so the dialog's layout can be checked
// without windows.
#pragma once

#include "platform/mfc/CRect.h"

namespace SgCanvas {

constexpr int kCellWidth = 36;
constexpr int kCellHeight = 36;
constexpr int kColumnGap = 3;
constexpr int kRowGap = 40;
constexpr int kColumnPitch = kCellWidth + kColumnGap; // 39
constexpr int kRowPitch = kCellHeight + kRowGap;      // 76
// The cells begin this far right of the canvas's left edge.
constexpr int kLeftInset = 3;

// Whole rows that fit the canvas's height.
int rowsOfCanvas(const CRect& canvas);
// Whole columns that fit the canvas's width less the inset; at least one.
int columnsOfCanvas(const CRect& canvas);
// Row 0 is the lowest; each cell has the row gap above it for the pipes and texts.
CRect cellRect(const CRect& canvas, int row, int column);

struct tScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    bool operator==(const tScrollInfo&) const = default;
};

// The horizontal bar for the widest left side (`leftWidth` = last slot + 1 over all storeys) and
// the widest right side: all zero when both fit beside the strand column; the minimum may be
// negative.
tScrollInfo horizontalRange(int leftWidth, int rightWidth, int columns, int baseColumn,
                            int hScrollPos);

struct tVerticalScroll {
    tScrollInfo info;
    bool enabled = false;
    int firstStorey = 0;
};
// The vertical bar for `rows` rows and the scheme's storeys (one more row shows the strand's
// top): the highest storeys at the top of the bar; disabled with storey 0 in row 0 when all fit.
tVerticalScroll verticalRange(int rows, int storeyCount, int firstStorey);
// The storey in row 0 for a vertical bar position.
int firstStoreyOfPosition(const tScrollInfo& bar, int position);

// The position a scroll message with this code asks for; `track` is the message's own position
// (thumb codes). An unknown code leaves the position.
int newScrollPosition(int code, const tScrollInfo& bar, int track);

} // namespace SgCanvas
