// STROMPFAD: a row of current paths for circuit diagrams, terminal blocks with vertical lines.
#pragma once

#include "platform/mfc/CString.h"

namespace plantools::drafting {

void strompfadCommand(); // STROMPFAD

// The terminal block of a representation type: "KL1.dwg" to "KL4.dwg" for 0 to 3, "KL4.dwg"
// for any other value (taken as unsigned, so negative types too).
CString terminalBlockName(int type);

} // namespace plantools::drafting
