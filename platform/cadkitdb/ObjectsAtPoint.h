// Finding the entities that lie at a point: in a list, or in model space.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <vector>

class RESBUFCLASS;

// An entity lies at a point when its nearest point (a curve's), its insertion point (a block
// reference's, a text's) or its position (a point's) is within the tolerance of it; other
// entities when the point is inside their extents widened by the tolerance. A tolerance of 0
// means the host's point tolerance. Points are world coordinates unless `coordSys` is 0, which
// takes them in the user coordinate system. A class name ("AcDbLine") restricts the search;
// "" and "AcDbEntity" take any entity, "AcDbCurve" any curve.

// The entities of the list at the point; the mode is accepted as callers pass it.
std::vector<host::db::ObjectId> FilterObjectsAtPoint(const std::vector<host::db::ObjectId>& ids,
                                                     const host::geom::Point3d& point,
                                                     double tolerance = 0.0, int mode = 0);
// The first curve of the list of that class at the point, else the first other entity there;
// null when none.
host::db::ObjectId FilterSingleObjectAtPoint(const std::vector<host::db::ObjectId>& ids,
                                             const host::geom::Point3d& point,
                                             const CString& className, double tolerance = 0.0);
// The same over the working drawing's model space, as a pick sees it: entities on frozen or
// switched-off layers are passed over.
host::db::ObjectId FindSingleObjectAtPoint(const host::geom::Point3d& point, int coordSys,
                                           const CString& className, double tolerance = 0.0);
// Every entity of model space at the point that passes the selection filter (groups 0, 2, 8 and
// -4 operators, as selection sets take them); no filter takes all.
std::vector<host::db::ObjectId> CollectObjectsAtPoint(const host::geom::Point3d& point,
                                                      int coordSys, double tolerance,
                                                      const RESBUFCLASS* filter = nullptr);
