// The pre-wall bodies of a drawing, found through an index instead of a selection of the whole
// drawing.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/mfc/CString.h"

#include <optional>
#include <vector>

namespace bathsuite::walls {

// A pre-wall body of the drawing and its extents, as the body index keeps them.
struct WallBody {
    host::db::ObjectId id;
    // Of the body's geometry; none when it has none.
    std::optional<host::geom::Extents3d> extents;
};

// The pre-wall bodies of the working drawing, the polylines on the layers of the mask for trade
// "A" and component "VWÄNDE", as a selection of the whole drawing gives them and in its order.
// With `near`, only the bodies whose extents meet it in the plan, and those without extents.
//
// Each wall looks for its neighbours, and each new wall for a free number: going through every
// entity of the drawing for that would make a row of walls cost the square of its length. The
// drawing's polylines are kept in an index, current through the drawing's notifications, with
// their layers and extents.
std::vector<WallBody> wallBodies(const host::geom::Extents3d* near = nullptr);

// The same for the polylines on the layers of any wildcard pattern (as a selection with the
// type "POLYLINE" and the layer pattern gives them). An empty pattern gives none.
std::vector<WallBody> polylinesOnLayers(const CString& mask,
                                        const host::geom::Extents3d* near = nullptr);

} // namespace bathsuite::walls
