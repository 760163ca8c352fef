// Sizes read from the names of drawn fitting and inline-part blocks, and the DN label text.
#pragma once

#include "plantools/pipes2d/CPipeContext.h"

#include <string>

namespace plantools::pipes2d {

// What a block name tells of the sizes: DN in and out (-1 when it tells none) and PN (0 when it
// tells none).
struct BlockSizes {
    int dnIn = -1;
    int dnOut = -1;
    int pn = 0;
};

// Flanges "S_FL100_16" and "S_FLT100_16", caps "S_KA150", reducers "S_REDK100_80" and the inline
// parts ("V_AV1100_16_250_VL"): the name from its third character on.
BlockSizes sizesFromBlockName(const std::string& name);

// The label of a DN at a PN from the context's table: "DN%d" when the table's label is that
// number, else the label itself; empty when the table holds neither.
CString dnLabelText(const CPipeContext& context, int dn, int pn);

} // namespace plantools::pipes2d
