// The engine's box, manifold and marker services answered by the fittings.
#include "plantools/connect/fittings/FittingsServices.h"

#include "plantools/connect/fittings/CFittingsContext.h"
#include "plantools/connect/fittings/ConnectorBoxes.h"

// Each override hands its arguments straight to a function of the fittings, and the box and
// manifold calls also pass this object so that those functions can use the engine's services.
host::db::ObjectId FittingsServices::findConnectorBox(const host::geom::Point3d& point)
{
    return findConnectorBoxAt(*this, point);
}

ConnEngineServices::BoxWindow FittingsServices::connectorBoxWindow()
{
    return readConnectorBoxWindow(*this);
}

host::db::ObjectId FittingsServices::findConnectorBoxAmong(const host::geom::Point3d& point,
                                                           const BoxLookup& lookup,
                                                           const BoxWindow& window)
{
    // The window has the type connectorBoxWindow returns, so a caller with many points can read it
    // once and hand it in for each.
    return findConnectorBoxAt(*this, point, &lookup, &window);
}

host::db::ObjectId FittingsServices::insertConnectorBox(const host::geom::Point3d& point,
                                                        double rotation, double size,
                                                        host::db::ObjectId layerId)
{
    return insertConnectorBoxBlock(*this, point, rotation, size, layerId);
}

int FittingsServices::writeComponentType(host::db::ObjectId blockId, const std::string& type)
{
    // The leading :: selects the global function; without it the name would find this member,
    // which would call itself without end.
    return ::writeComponentType(blockId, type);
}

bool FittingsServices::extendManifold(host::db::ObjectId& blockId, int added, bool quiet)
{
    return extendManifoldOutlets(*this, blockId, added, quiet);
}

void FittingsServices::drawFittingMarker(host::db::ObjectId blockId)
{
    drawMarkersForFitting(blockId);
}
