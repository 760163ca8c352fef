// The connector box record of a connection point: emptied, and the end nearest to a point.
#include "plantools/SchemeGenerator/SgTeePlacement.h"

// Blanks a two-ended connector record and picks the end of such a record closest to a point,
// returning a pointer into the caller's own record.
void SgDraw::initTeeRecord(tTeePlacement& record)
{
    record.entity = host::db::ObjectId();
    record.orientation = 0;
    for (tTeePlacement::tEnd& end : record.ends) {
        end.data = ConnTypes::tAttrData();
        end.points[0] = end.points[1] = host::geom::Point3d();
        end.value = end.used = 0;
        end.connector.reset();
        end.link = 0;
    }
}

SG::tAttrConn* SgDraw::findNearestConnector(tTeePlacement& pair, const host::geom::Point3d& point,
                                            int side)
{
    SG::tAttrConn* best = nullptr;
    for (tTeePlacement::tEnd& end : pair.ends) {
        // An unused end counts as 1, so any side besides -1, 0 and 1 matches neither end.
        if (side != -1 && side != (end.used == 0 ? 1 : 0))
            continue;
        // The strict comparison keeps the first end on a tie.
        if (!best || end.data.position.distanceTo(point) < best->data.position.distanceTo(point))
            best = &end;
    }
    return best;
}
