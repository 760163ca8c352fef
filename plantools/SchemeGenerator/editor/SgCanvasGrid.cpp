#include "plantools/SchemeGenerator/editor/SgCanvasGrid.h"

#include "platform/win/WinInput.h"

#include <algorithm>

namespace SgCanvas {

int rowsOfCanvas(const CRect& canvas)
{
    return std::max(0, canvas.Height()) / kRowPitch;
}

int columnsOfCanvas(const CRect& canvas)
{
    const int width = canvas.right - (canvas.left + kLeftInset);
    return std::max(1, width / kColumnPitch);
}

CRect cellRect(const CRect& canvas, int row, int column)
{
    const int left = canvas.left + kLeftInset + column * kColumnPitch;
    const int top = canvas.bottom - (row + 1) * kRowPitch;
    return CRect(left, top, left + kCellWidth, top + kCellHeight);
}

tScrollInfo horizontalRange(int leftWidth, int rightWidth, int columns, int baseColumn,
                            int hScrollPos)
{
    const int room = columns - baseColumn - 1;
    tScrollInfo bar;
    if (leftWidth < baseColumn && rightWidth < room)
        return bar;
    bar.page = columns;
    bar.pos = hScrollPos;
    bar.min = leftWidth >= baseColumn ? baseColumn - leftWidth - 1 : 0;
    bar.max = rightWidth >= room ? baseColumn + 1 + rightWidth : columns - 1;
    return bar;
}

tVerticalScroll verticalRange(int rows, int storeyCount, int firstStorey)
{
    tVerticalScroll result;
    if (rows < storeyCount + 1) {
        result.info.min = 0;
        result.info.max = storeyCount;
        result.info.page = rows;
        result.info.pos = storeyCount - firstStorey - rows + 1;
        result.enabled = rows != 0;
        result.firstStorey = firstStorey;
        return result;
    }
    result.firstStorey = 0;
    return result;
}

int firstStoreyOfPosition(const tScrollInfo& bar, int position)
{
    return bar.max - position - bar.page + 1;
}

int newScrollPosition(int code, const tScrollInfo& bar, int track)
{
    const int last = bar.max - bar.page + 1;
    const int pos = bar.pos;
    switch (code) {
    case SB_LINEUP:
        return pos > bar.min ? pos - 1 : pos;
    case SB_LINEDOWN:
        return pos < last ? pos + 1 : pos;
    case SB_PAGEUP:
        return pos > bar.min ? std::max(bar.min, pos - bar.page) : pos;
    case SB_PAGEDOWN:
        return pos < last ? std::min(last, pos + bar.page) : pos;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return track;
    case SB_TOP:
        return bar.min;
    case SB_BOTTOM:
        return last;
    default:
        return pos;
    }
}

} // namespace SgCanvas
