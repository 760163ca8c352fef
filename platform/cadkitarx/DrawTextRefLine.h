// DrawTextRefLine: the reference line from a labelling text to the pipes it describes, with a
// node dot or a slash where it meets them.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <memory>
#include <vector>

namespace host::db {
class LwPolyline;
}

// Bits of the reference-line mode.
enum : int { kRefLineNodes = 1, kRefLineEndOnly = 2, kRefLineSlashes = 4 };

// Draws one reference line for the text (single-line or multiline) picked at `pick` (world).
// The line leaves the text square to its baseline, on the side where the nearest pipe (a line
// or a straight polyline segment, on one of `layers` when that list is not empty) crosses that
// direction, and runs to the last pipe of the bundle there: pipes follow one another while each
// lies no farther from the one before than the first lies from the text, or five text heights.
// Marks by the mode: node dots (the node diameter KNOTENDURCHMESSER × MASSSTAB ×
// ZEICHNUNGSEINHEIT) or slashes (twice that long, at 45°) at every pipe or only at the last.
// Everything goes on the current layer. 1 when a line was drawn, 0 when no pipe lies across.
int DrawTextRefLine(host::db::ObjectId text, const host::geom::Point3d& pick, int mode,
                    const std::vector<host::db::ObjectId>& layers);

// The node diameter in drawing units: KNOTENDURCHMESSER × MASSSTAB × ZEICHNUNGSEINHEIT.
double NodeDiameterInDrawing();

// A donut as the host draws one: a closed polyline of two half circles whose width fills the
// ring from `inner` to `outer` diameter (a filled dot for inner 0). Its two vertices lie along
// `along` (in the plan), as the host lays them along the user's X axis.
std::unique_ptr<host::db::LwPolyline>
MakeDonut(const host::geom::Point3d& centre, double inner, double outer,
          const host::geom::Vector3d& along = host::geom::Vector3d::kXAxis);
// The user's X axis as a direction in the plan, for what is laid along it.
host::geom::Vector3d UserXInPlan();
