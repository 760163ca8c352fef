// The connector box placed at a connection point of a drawn symbol: where it went and its two
// connection ends, which a consumer line may leave from in place of the point.
#pragma once

#include "plantools/SchemeGenerator/SgSymbol.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <cstdint>

namespace SgDraw {

// Where a connector box was placed for a connection point, and its two connection ends, which
// the consumer line and the scheme's converter use in place of the point.
struct tTeePlacement {
    // An end: its connection, the line drawn from it and its used mark, as for a point.
    struct tEnd : SG::tAttrConn {
        std::int64_t link = 0;
    };
    host::db::ObjectId entity;
    int orientation = 0;
    tEnd ends[2];
};
// The end of the pair nearest to the point; `side` -1 any, 1 only ends not used, 0 only used
// ones; null when none qualifies.
SG::tAttrConn* findNearestConnector(tTeePlacement& pair, const host::geom::Point3d& point,
                                    int side);
// Empties the record: no entity, orientation 0, both ends empty at the origin.
void initTeeRecord(tTeePlacement& record);

} // namespace SgDraw
