// The mounting specialities of modules: which holding profiles a module needs in a kind of wall
// of a height and depth, from the product line's speciality file.
#pragma once

#include "platform/mfc/CString.h"

#include <array>

namespace basekit {
class CNode;
}

namespace bathsuite::construction {

// The five holding values: left, right, above, the fourth, holding rail at the top.
using HoldingValues = std::array<bool, 5>;
inline constexpr HoldingValues kDefaultHoldingValues{true, true, false, false, false};

// Makes sure the file of the current product line is loaded (with `reload` it is read again);
// true when a file is loaded.
bool loadMontageBesonderheiten(bool reload);
// The values of the first "Artikel" node of the key that fits the wall kind, height and depth:
// true when one fits; false (the defaults in `result`) when none fits or no file is loaded.
bool getMontageBesonderheiten(HoldingValues& result, const CString& articleKey, int wallKind,
                              double wallHeight, double wallDepth);
// The same lookup in a given tree.
bool findMontageBesonderheiten(const basekit::CNode& tree, HoldingValues& result,
                               const CString& articleKey, int wallKind, double wallHeight,
                               double wallDepth);
// Forgets the loaded file (at unload).
void clearMontageBesonderheiten();

} // namespace bathsuite::construction
