// The width settings of the room search: how wall and opening widths that the room capture and
// the wall descriptions report are rounded (to standard lists or to a step), read once at the
// start of every wall-component run and kept until the module unloads.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

namespace housedesk::rooms {

// The width mode: 0 standard lists ("Standardmaße verwenden"), 1 a rounding step
// ("Zeichnungsmaße verwenden").
struct tWidthSettings {
    int mode = 0;
    int step = 1;
    std::vector<int> wallWidths;    // ascending, without zeros
    std::vector<int> openingWidths; // ascending, zeros kept
};

// The module's width settings as the last readWidthSettings left them.
tWidthSettings& widthSettings();

// The pieces of `text` between separators, each read as a decimal integer (an empty or
// non-numeric piece gives 0, a number beyond the int range its nearest bound); a final
// separator adds nothing.
void splitToInts(const CString& text, char separator, std::vector<int>& out);

// Reads GM_WALL_WIDTH_MODE, GM_WIDTH_ROUNDTO and, in mode 0, the two width lists into the
// module's width settings; the values are written back as the drawing's own.
void readWidthSettings();

// `x` (mm) rounded by the rule of `settings`, with `list` as the standard list of mode 0.
double roundToStandard(double x, const std::vector<int>& list, const tWidthSettings& settings);
double roundOpeningWidth(double widthMm);
double roundWallWidth(double widthMm);

} // namespace housedesk::rooms
