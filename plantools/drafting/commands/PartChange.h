// TEILAENDERN: a stretch of a line-like object broken out between two points and given the
// colour, medium layer, linetype and lineweight the part-change palette holds.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

namespace plantools::drafting {

void teilAendernCommand(); // TEILAENDERN

// The designations of the drawing's media the active trade offers, in list order: what the
// palette's layer list shows.
std::vector<CString> partChangeMedia();

} // namespace plantools::drafting
