// Pipes broken where a block with connection points is placed on them.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/db/ObjectId.h"

#include <string>

// Breaks the lines under the block between its paired generic points (by tag, in pairs), or for
// tees and risers placed on a known pipe between their outer points and towards the branch.
// `pipeLayer` gets the layer of the broken line nearest to its point; empty when none. Always 1.
int breakPipesAtBlock(host::db::ObjectId blockId, host::db::ObjectId pipeId,
                      std::string& pipeLayer);

// The order in which a block's points are paired: by tag, a run of digits by its value, so that
// "P2" comes before "P10".
bool comparePointTagsNaturally(const ConnTypes::tAttrData& a, const ConnTypes::tAttrData& b);
