// ViewUtil: the cad kit's view operations on the current drawing's view.
#pragma once

#include "platform/host/geom/Extents3d.h"

namespace ViewUtil {

// The view shows the extents (in plan); false for empty extents.
bool zoomTo(const host::geom::Extents3d& extents, int flags = 0);

} // namespace ViewUtil
