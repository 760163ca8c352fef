// FittingsServices: the engine's services with connector boxes and manifolds from the fittings.
#pragma once

#include "plantools/connect/engine/ConnEngineServices.h"

// The module derives its services from this class, so the engine places, finds and extends
// the blocks of the fittings folder and marks the fittings it places.
class FittingsServices : public ConnEngineServices {
public:
    host::db::ObjectId findConnectorBox(const host::geom::Point3d& point) override;
    BoxWindow connectorBoxWindow() override;
    host::db::ObjectId findConnectorBoxAmong(const host::geom::Point3d& point,
                                             const BoxLookup& lookup,
                                             const BoxWindow& window) override;
    host::db::ObjectId insertConnectorBox(const host::geom::Point3d& point, double rotation,
                                          double size, host::db::ObjectId layerId) override;
    int writeComponentType(host::db::ObjectId blockId, const std::string& type) override;
    bool extendManifold(host::db::ObjectId& blockId, int added, bool quiet) override;
    void drawFittingMarker(host::db::ObjectId blockId) override;
};
