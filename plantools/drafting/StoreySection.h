// The storey section: a schematic elevation of the storeys in use, as high as all of them
// together, with each storey's level lines, its designation and its clear height written
// upright at the two sides, and the inner levels of floor build-up and suspended ceiling.
#pragma once

#include "platform/host/geom/Point3d.h"

// Draws the section with its lower left corner at the start point (world coordinates, lowered
// by the storeys below the reference level) and `length` drawing units wide (negative: to the
// left). False, drawing nothing, when the storeys in use have no height. The third argument is
// accepted as callers pass it and not read.
bool drawGeschossSchnitt(const host::geom::Point3d& start, double length, int unused = 0);

namespace plantools::drafting {

void geschossSchnittCommand(); // GESCHOSSSCHNITT

} // namespace plantools::drafting
