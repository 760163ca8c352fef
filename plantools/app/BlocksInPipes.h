// Pipes broken where a block with connection points is placed on them.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <string>
#include <vector>

// Breaks the lines under the block between its points taken in pairs (world coordinates, in
// pairing order; the first 20 count), or for tees and risers placed on a known pipe between their
// outer points and towards the branch. `pipeLayer` gets the layer of the broken line nearest to
// its point; empty when none. Fewer than two points break nothing. Always 1.
int breakPipesAtBlockPoints(host::db::ObjectId blockId, host::db::ObjectId pipeId,
                            const std::vector<host::geom::Point3d>& points, std::string& pipeLayer);
