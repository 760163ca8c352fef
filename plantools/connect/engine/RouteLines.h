// The entities a rigid route draws, each recorded in the engine's created ids.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <vector>

class CConnEngine;

namespace host::db {
class Entity;
}

// One route line with the pipe's layer and properties; null for a line of no length.
host::db::ObjectId addRouteLine(CConnEngine& engine, const host::geom::Point3d& start,
                                const host::geom::Point3d& end, const host::db::Entity* pipe);

// The lines of a chain of points with the pipe's properties (two segments through three
// points, three through four ...); lines of no length are left out. The number drawn.
int addRouteLines(CConnEngine& engine, const std::vector<host::geom::Point3d>& points,
                  const host::db::Entity* pipe);

// The lines of a chain of points on a layer, as loop-through routes draw them.
int addRouteLinesOnLayer(CConnEngine& engine, const std::vector<host::geom::Point3d>& points,
                         host::db::ObjectId layerId);

// The marking circle drawn at a connection point instead of a connector box.
host::db::ObjectId addRouteCircle(CConnEngine& engine, const host::geom::Point3d& centre,
                                  double radius, host::db::ObjectId layerId);

// The node dot where a route meets its pipe.
host::db::ObjectId addRouteNodeDot(CConnEngine& engine, const host::geom::Point3d& point,
                                   double nodeDiameter, host::db::ObjectId layerId);

// The jump symbol at the corner where a route goes back over other pipes, when the settings
// ask for it and its block file can be loaded: scaled to the line symbol size in plan, on the
// layer. Null when none was inserted.
host::db::ObjectId addJumpSymbol(CConnEngine& engine, const host::geom::Point3d& corner,
                                 double rotation, host::db::ObjectId layerId);
