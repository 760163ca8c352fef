// The storey section: a schematic elevation of the storeys in use, as high as all of them
// together, with each storey's level lines, its designation and its clear height written
// upright at the two sides, and the inner levels of floor build-up and suspended ceiling.
#pragma once

#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <vector>

// How the storey bands stand: at their storeys' elevations, the start point standing for the
// level 0 (basements below it), or stacked one on another from the start point in the storeys'
// order, lowered by the storeys of negative height that come first (a drawing whose rows are
// stacked so, as the scheme generator's are).
enum class StoreyBands { AtElevations, Stacked };

// Draws the section `length` drawing units wide (negative: to the left) from the start point
// (world coordinates). Storey records without elevations of their own (overlapping, as when all
// are 0) are stacked even when elevations are asked for. The storeys drawn are those in use, or,
// when `storeys` is given, the storeys of those keys. False, drawing nothing, when the storeys
// drawn have no height. The third argument is accepted as callers pass it and not read.
// `place` takes the start point's coordinates and the section drawn in them to the world: the
// section is laid out along their X axis (the identity: along the world's).
bool drawGeschossSchnitt(const host::geom::Point3d& start, double length, int unused = 0,
                         StoreyBands bands = StoreyBands::AtElevations,
                         const std::vector<CString>* storeys = nullptr,
                         const host::geom::Matrix3d& place = host::geom::Matrix3d());

namespace plantools::drafting {

void geschossSchnittCommand(); // GESCHOSSSCHNITT

} // namespace plantools::drafting
