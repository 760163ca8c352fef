// How the scheme draws a radiator from a radiator drawing record: through the radiator tools, as
// the front view of the radiator's size and connection code.
#pragma once

#include "plantools/equipment/RadiatorDrawData.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

// The radiator at the point (its bottom centre) on the layer, scaled by the drawing unit; `out`
// and the result are the reference, null when the radiator has no size or an invalid connection
// code; a radiator without a code is connected at the middle of its bottom ("MNU").
host::db::ObjectId drawSchemeRadiator(const Heizkoerper::tDrawData& record, host::db::ObjectId& out,
                                      const host::geom::Point3d& point, double rotation,
                                      const CString& text, const host::db::ObjectId& layer,
                                      double unit = 1.0);
