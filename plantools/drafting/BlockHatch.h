// Filling the outline of an inserted block (duct symbols) with a hatch grouped with the block.
#pragma once

#include "platform/host/db/ObjectId.h"

// Hatches the first closed polyline of the reference's definition, placed as the reference
// places it, and groups the hatch with the reference. True when a hatch was made; nothing
// happens while KANAL2D_FUELLEN is 0.
bool hatchBlockOutline(host::db::ObjectId blockReferenceId);
