// LEGENDE: the legend of one trade's symbols and media at a picked corner, one group.
#pragma once

#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"

#include <vector>

namespace plantools::drafting {

void legendeCommand(); // LEGENDE

// Where one symbol row's block and text go.
struct LegendRowPlace {
    host::geom::Point3d symbol; // the insertion point: the row's centre less the extents' centre
    host::geom::Point3d text;   // the text's left base point
};

// Lays the symbol rows out downwards from `corner` (its y is where the first row begins): each
// row is as high as the row spacing or its symbol, whichever is more, and a row whose symbol is
// at least as high as the spacing gets a fifth of the spacing more room before it. `extents`
// are the symbols' extents relative to their insertion points; spacings and text height in
// drawing units. `end` gets the y where the rows end.
std::vector<LegendRowPlace> layoutLegendRows(const std::vector<host::geom::Extents3d>& extents,
                                             const host::geom::Point3d& corner, double rowSpacing,
                                             double textSpacing, double textHeight, double& end);

} // namespace plantools::drafting
