// The object coordinate system of a planar entity, derived from its normal by the arbitrary-axis
// rule, and the conversion of points between it and the world.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

namespace host::geom {

// The three unit axes of the object coordinate system of `normal` (a zero normal counts as Z).
struct OcsAxes {
    Vector3d x;
    Vector3d y;
    Vector3d z;
};

// Ax = (|Nx| < 1/64 and |Ny| < 1/64 ? world Y : world Z) x N, normalised; Ay = N x Ax; Az = N.
OcsAxes ocsAxes(const Vector3d& normal);

// World coordinates to those of the normal's plane system (the z value is the elevation).
Point3d wcsToOcs(const Point3d& world, const Vector3d& normal);
// Coordinates in the normal's plane system to world coordinates.
Point3d ocsToWcs(const Point3d& ocs, const Vector3d& normal);

} // namespace host::geom
