// RigidConn::tConnection: one drawn rigid connection, kept on its connection point's attribute.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <vector>

class TARVEXVARS;

namespace RigidConn {

// Kept whole as the per-object value "Connection", so that a point connected again can remove
// its old route and close the gap it cut into the pipe. Only the entities, the pipe and the gap
// are stored; the rest is the target the route drawing works towards.
class tConnection : public TarvexVarsContainer {
public:
    tConnection();

    int fromResbuf(RESBUFCLASS& list) override;
    int toResbuf(RESBUFCLASS& list) override;

    int load(TARVEXVARS& settings, host::db::ObjectId attributeId);
    int store(TARVEXVARS& settings, host::db::ObjectId attributeId);

    // Every entity drawn for this connection: route lines, circles, node dots, a new connector
    // box, jump symbols.
    std::vector<host::db::ObjectId> m_entities;
    ConnTypes::EPipeType m_medium = ConnTypes::kNoMedium;
    host::db::ObjectId m_pipe;
    host::db::ObjectId m_layer;
    host::geom::Point3d m_targetPoint;
    int m_mediumDimension = 0;
    // The gap a loop-through connection cut into the pipe; both at the origin once repaired.
    host::geom::Point3d m_restorePointA;
    host::geom::Point3d m_restorePointB;
};

// The target of a route to the pipe chosen for a medium.
tConnection targetOf(const ConnTypes::tPipeData& pipe);

} // namespace RigidConn
