// BendGeometry: the corner where two lines meet and the cubic Hermite curve sampled through
// points, by which the roof drainage and the connection tube draw their bends.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <vector>

// Where the infinite lines of two line entities cross (within one drawing unit): the corner list
// becomes the far end of the first line, the crossing and the far end of the second line; the
// near-end list gets each line's nearer end where it differs from the crossing. False when a
// line cannot be opened or the lines do not cross.
bool cornerPointsOfTwoLines(host::db::ObjectId first, host::db::ObjectId second,
                            std::vector<host::geom::Point3d>& corner,
                            std::vector<host::geom::Point3d>& nearEnds);
// The same for two segments given by their ends, with the point tolerance.
bool cornerPointsOfTwoSegments(const host::geom::Point3d& firstStart,
                               const host::geom::Point3d& firstEnd,
                               const host::geom::Point3d& secondStart,
                               const host::geom::Point3d& secondEnd, double tolerance,
                               std::vector<host::geom::Point3d>& corner,
                               std::vector<host::geom::Point3d>& nearEnds);

// 20 samples of the cubic Hermite curve per segment between consecutive points (one tangent
// per point), at the parameters 0, 0.04, 0.09, 0.14 ... 0.94, then the last point: 20 n - 19
// points for n points.
void sampleHermiteCurve(const std::vector<host::geom::Point3d>& points,
                        const std::vector<host::geom::Vector3d>& tangents,
                        std::vector<host::geom::Point3d>& out);
