// Flat roof outline recognition: a picked flat roof's outline read from its block and captured
// as a rectangle, an L-shape of two rectangles, a circle or, in scheme drawings, a line.
#pragma once

#include "plantools/drainage/DrainSizing.h"

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Matrix3d.h"

#include <vector>

class RESBUFCLASS;

// Captures the outline's vertices (block coordinates, in order) into the state's roof geometry,
// each point and side taken to the world by the block transform. An outline that is none of
// the shapes leaves the geometry as it was.
void captureRoofOutline(DrainSizingState& state, const std::vector<host::geom::Point3d>& vertices,
                        const host::geom::Matrix3d& blockTransform, bool schemeDrawing);

// The outline of a flat roof block ("FLACHDACH" list): the first entity of its definition when
// it is a lightweight polyline.
void readFlatRoofOutline(DrainSizingState& state, host::db::ObjectId blockReference,
                         const RESBUFCLASS& list);
