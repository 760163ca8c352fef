// The extents of a block definition's content, as the tools that size or place blocks measure it.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"

// The extents of the definition's entities; attribute definitions whose tag begins with "TVX_"
// are skipped, others are sized from their tag length, text height and width factor. False when
// nothing contributed.
bool getBlockContentExtents(const host::db::ObjectId& block, host::geom::Extents3d& extents);
