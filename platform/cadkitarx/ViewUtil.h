// ViewUtil: the cad kit's view operations on the current drawing's view.
#pragma once

#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Vector3d.h"

namespace ViewUtil {

// The view shows the extents (in plan); false for empty extents.
bool zoomTo(const host::geom::Extents3d& extents, int flags = 0);
// The direction the current view looks along, towards the viewer (`world` 1: in world
// coordinates). The host's views look down in plan: the world Z axis.
host::geom::Vector3d getViewDir(int world = 1);

} // namespace ViewUtil
