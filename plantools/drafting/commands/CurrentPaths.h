// STROMPFAD: a row of current paths for circuit diagrams, terminal blocks with vertical lines.
#pragma once

#include "platform/mfc/CString.h"

namespace plantools::drafting {

void strompfadCommand(); // STROMPFAD

// A row of current paths stands on a circuit diagram's sheet: an A0 sheet, 1189 mm wide, holds
// some 300 paths at the usual spacing of 3.75 mm, so a thousand is more than any real diagram
// has, and drawing them takes a moment. The spacing (mm at scale 1) is at most a metre either
// way: wider than a path apart on any sheet. A count or spacing outside comes only from a typo
// or a hostile configuration file; 2,000,000 paths would take half a minute and a gigabyte.
inline constexpr int kMostCurrentPaths = 1000;
inline constexpr double kMostCurrentPathSpacing = 1000.0;

// Why STROMPFAD draws nothing for `count` paths at `spacing`: the bound one of them leaves,
// named; empty when both lie within their bounds.
CString currentPathsRefusal(int count, double spacing);

// The terminal block of a representation type: "KL1.dwg" to "KL4.dwg" for 0 to 3, "KL4.dwg"
// for any other value (taken as unsigned, so negative types too).
CString terminalBlockName(int type);

} // namespace plantools::drafting
