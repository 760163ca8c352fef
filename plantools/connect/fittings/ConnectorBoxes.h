// Connector boxes, manifolds and the component record the connection engine writes.
#pragma once

#include "plantools/connect/engine/ConnEngineServices.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <optional>
#include <string>

// Writes the installation type into the attribute "TYP" and replaces the component record of
// the block with one of source "Tarvex" and that type. 1 when the host accepted both.
int writeComponentType(host::db::ObjectId blockReferenceId, const std::string& type);

// The block file of a manifold with `added` more outlets: the name up to one character past its
// first "_", then the outlet count that follows plus `added`, two digits ("VV_A05" + 1 gives
// "VV_A06.dwg"). Nothing when fewer than one outlet is added or the name has no "_".
std::optional<std::string> manifoldVariantFileName(const std::string& blockName, int added);

// A new connector box "Dose" from the fittings folder at the point, scaled from its drawn size
// 26.25 to `size`, on the layer, turned to the rotation (radians) with its type in place.
host::db::ObjectId insertConnectorBoxBlock(ConnEngineServices& services,
                                           const host::geom::Point3d& point, double rotation,
                                           double size, host::db::ObjectId layerId);

// The drawing unit and fitting scale of the box search, from the settings (1 where unset).
ConnEngineServices::BoxWindow readConnectorBoxWindow(ConnEngineServices& services);

// The connector box standing at the point: only the first box met within the fitting scale
// around it is examined, and it must stand at the point within one drawing unit. With a look-up
// only the boxes it names for the window are examined, else every block of model space. Without
// the scale given, the settings are read.
host::db::ObjectId findConnectorBoxAt(ConnEngineServices& services,
                                      const host::geom::Point3d& point,
                                      const ConnEngineServices::BoxLookup* lookup = nullptr,
                                      const ConnEngineServices::BoxWindow* scale = nullptr);

// Replaces a manifold by its variant with `added` more outlets from the fittings folder; the id
// becomes the new block's. Without such a file the old block stays and, unless quiet, the user
// is told.
bool extendManifoldOutlets(ConnEngineServices& services, host::db::ObjectId& blockReferenceId,
                           int added, bool quiet);
