// The parts list of a manifold: the body and, socket by socket, every prefabricated piece with
// its pipes, flanges, reducers and connection pieces, in pages of 64 lines.
#pragma once

#include "plantools/pipes2d/VerteilerAufbau.h"

#include <ostream>

inline constexpr int kPartsListPageLines = 64;

// Writes the list (code page 1252) with the composition's page number and line counter, which
// start anew; the layout must be computed.
void writeVerteilerPartsList(tVerteilerAufbau& aufbau, std::ostream& out);
