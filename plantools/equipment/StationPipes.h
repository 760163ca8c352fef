// What the flat station and the hygiene station share of their pipes: the fittings where their
// connection lines meet the pipes, and the tests that two pieces of one pipe overlap.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"

#include <cstddef>
#include <vector>

class CConnEngine;

namespace StationPipes {

// Fittings at the junctions of the listed lines (other entities are passed over): bends on, no
// cross pieces, no selection and no warnings, at a tenth of the drawing unit. The fittings and
// then their marker circles are appended to `made`. Nothing with fewer than two lines.
void insertStationFittings(const std::vector<host::db::ObjectId>& candidates, double unit,
                           std::vector<host::db::ObjectId>& made);

// The point lies on the segment (host tolerance) and is neither of its ends within `tolerance`.
bool isInsideSegment(const host::geom::LineSeg3d& segment, const host::geom::Point3d& point,
                     double tolerance);
// One of the points of b's line nearest to a's middle, start and end lies inside b, or one of
// the points of a's line nearest to b's middle, start and end inside a.
bool segmentsOverlap(const host::geom::LineSeg3d& a, const host::geom::LineSeg3d& b,
                     double tolerance);

// A mark in the working drawing's model space: the entities added after it are found again
// without a walk over the whole drawing.
std::size_t modelSpaceMark();
// The live entities added to model space since the mark, in drawing order.
std::vector<host::db::ObjectId> modelSpaceSince(std::size_t mark);

// The pipes that ended at a fitting of the list (a block whose name begins with "FIT_") run to
// its centre again and its marker circles go, walked from the last to the first; the candidates
// are the lines, polylines and circles of model space near each fitting.
void extendPipesAtFittings(CConnEngine& engine, const std::vector<host::db::ObjectId>& removal);

// The host's redraw of one entity (2 hides it, 4 takes the highlight off).
void redrawEntity(host::db::ObjectId id, int mode);

} // namespace StationPipes
