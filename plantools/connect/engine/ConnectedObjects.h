// Placed components as the connection engine sees them: their reference point, the substitute
// block of a framework connected object, and the order of their points by tag.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

class CConnEngine;
class ConnEngineServices;

// The reference point of a placed component: a block reference's insertion point, else the
// centre a framework connected object reports (when services are given). 1 when there is one.
int getConnectedObjectPosition(host::db::ObjectId id, host::geom::Point3d& point,
                               ConnEngineServices* services = nullptr);
// That reference point, or (DBL_MAX, DBL_MAX, DBL_MAX) when there is none.
host::geom::Point3d getConnectedObjectPoint(host::db::ObjectId id,
                                            ConnEngineServices* services = nullptr);

// A block reference of a new anonymous block holding one attribute per usable connection of a
// framework connected object, tagged with its medium; null when the object offers none. The
// caller erases it when done.
host::db::ObjectId makeConnectionSubstitute(const CConnEngine& engine, ConnEngineServices& services,
                                            host::db::ObjectId id);

// Sort order of connection points by their attribute tags, in plain character order.
bool compareAttributeTags(const ConnTypes::tAttrData& a, const ConnTypes::tAttrData& b);
