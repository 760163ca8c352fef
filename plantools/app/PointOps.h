// Point operations of plantools: distance, translation and rotation within a coordinate plane.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

namespace plantools::app {

double pointDistance(const host::geom::Point3d& a, const host::geom::Point3d& b);
void translatePoint(host::geom::Point3d& point, const host::geom::Vector3d& vector);
void translatePoints(host::geom::Point3d* points, int count, const host::geom::Vector3d& vector);
void copyTranslatedPoints(const host::geom::Point3d* source, int count,
                          const host::geom::Vector3d& vector, host::geom::Point3d* target);

// Rotates the point about `centre` by `angleDeg` degrees within one coordinate plane: plane 2
// turns x towards y (about z), plane 1 x towards z, plane 0 z towards y; any other plane
// leaves the point as it is. A coordinate that comes out as zero is stored as +0.
void rotatePointInPlane(host::geom::Point3d& point, const host::geom::Point3d& centre,
                        double angleDeg, int plane);
void rotatePoints(host::geom::Point3d* points, int count, const host::geom::Point3d& centre,
                  double angleDeg, int plane);

} // namespace plantools::app
