// How the scheme draws a radiator from a radiator drawing record: a plain front view of the
// radiator's size, until the radiator tools' own placement draws it.
#pragma once

#include "plantools/equipment/RadiatorDrawData.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

// The scheme's radiator block at the point (its bottom centre) on the layer, scaled by the
// drawing unit; `out` and the result are the reference, null when the radiator has no size.
host::db::ObjectId drawSchemeRadiator(const Heizkoerper::tDrawData& record, host::db::ObjectId& out,
                                      const host::geom::Point3d& point, double rotation,
                                      const CString& text, const host::db::ObjectId& layer,
                                      double unit = 1.0);
