// Connecting: the helpers of the connect operations that need no engine.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

// The point of the lightweight polyline with the point's x: the first segment that crosses the
// plane through the point with normal X gives it. False when none does.
bool getPolylinePointAtX(host::db::ObjectId polylineId, const host::geom::Point3d& point,
                         host::geom::Point3d& out);

// The entity's layer, or the fallback when it cannot be opened.
host::db::ObjectId getLayerOfEntity(host::db::ObjectId& out, host::db::ObjectId entityId,
                                    host::db::ObjectId fallback);
