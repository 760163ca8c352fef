// EIGWECHS (colour, layer, linetype and lineweight of a reference object carried over to a
// selection) and RotateRaster (a block reference turned about its insertion point with ortho on).
#pragma once

#include <optional>
#include <string>

namespace plantools::drafting {

void eigWechsCommand();     // EIGWECHS
void rotateRasterCommand(); // RotateRaster

// The property bits of EIGWECHS: which of colour, layer, linetype and lineweight go over.
enum PropertyBits : int {
    kPropColour = 1,
    kPropLayer = 2,
    kPropLinetype = 4,
    kPropLineweight = 8,
    kPropAll = 15
};

// The bits an internal keyword of the mode prompt stands for; "Modus" and unknown words give
// nothing (the caller takes the palette's mode for "Modus").
std::optional<int> propertyKeywordBits(const std::string& keyword);

} // namespace plantools::drafting
