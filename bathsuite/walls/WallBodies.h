// The pre-wall bodies of a drawing, found through an index instead of a selection of the whole
// drawing.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"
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
// their layers and extents, laid into a grid of plan cells; the index also counts the numbers
// the bodies carry (see findFreeWallNumber).
std::vector<WallBody> wallBodies(const host::geom::Extents3d* near = nullptr);

// The same for the polylines on the layers of any wildcard pattern (as a selection with the
// type "POLYLINE" and the layer pattern gives them). An empty pattern gives none.
std::vector<WallBody> polylinesOnLayers(const CString& mask,
                                        const host::geom::Extents3d* near = nullptr);

// The plan lines and architecture walls on the layers of a wildcard pattern, as a selection with
// the types "LINE" and "AEC_WALL" and the layer pattern gives them, `near` as above: the building
// walls a pre-wall's ends meet are looked for among the lines near it, not in the whole drawing.
std::vector<WallBody> planWallsOnLayers(const CString& mask,
                                        const host::geom::Extents3d* near = nullptr);

// The plan box around the line from `a` to `b` that every entity coming within the global point
// tolerance of the line reaches: what the queries above take as `near`.
host::geom::Extents3d planBoxAround(const host::geom::Point3d& a, const host::geom::Point3d& b);

} // namespace bathsuite::walls
