// The radiator drawing record of the equipment tools as far as the scheme needs it: a radiator
// block of the radiator's size, named by its dimensions.
#pragma once

#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

namespace Heizkoerper {

struct tDrawData {
    tDrawData();
    // 1 when drawn for a scheme.
    int mode = 0;
    tRadiatorData data;

    // "HK_<height>_<length>" of the radiator's dimensions (millimetres); empty for a radiator
    // without a size.
    CString getBlockName(int flags = 0) const;
    // The radiator block at the point (its bottom centre) on the layer, one drawing unit a
    // millimetre times the drawing unit; null when the radiator has no size.
    host::db::ObjectId drawRadiator(host::db::ObjectId& out, const host::geom::Point3d& point,
                                    double rotation, const CString& text,
                                    const host::db::ObjectId& layer, double unit = 1.0);
};

} // namespace Heizkoerper
