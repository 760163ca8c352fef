// The storey section of the drafting tools: a level line with its height text per storey of the
// drawing's storey records.
#pragma once

#include "platform/host/geom/Point3d.h"

// Draws the levels from the point upwards, each line `length` long; the number of levels drawn.
int drawGeschossSchnitt(const host::geom::Point3d& start, double length, int options);
