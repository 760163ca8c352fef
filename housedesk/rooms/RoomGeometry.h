// Small capture operations on room geometry that need no capture context: the cached layer of an
// elevation and the line where a ceiling meets a wall face.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"

#include <map>

namespace housedesk::rooms {

struct tFlaecheInfo;

// The first layer of the map whose elevation lies within `tol` of `elevation`; null when none.
host::db::ObjectId findLayerByElevation(const std::map<host::db::ObjectId, double>& layers,
                                        double elevation, double tol);

// The line where the ceiling's plane meets the wall component's plane, from the first to the
// last point where the ceiling's edges cross the wall's plane; true when it overlaps `segment`
// in plan, false when the planes do not meet.
bool ceilingLineOnWall(const tFlaecheInfo& ceiling, const tFlaecheInfo& wall,
                       const host::geom::LineSeg3d& segment, double tol,
                       host::geom::LineSeg3d& line);

} // namespace housedesk::rooms
