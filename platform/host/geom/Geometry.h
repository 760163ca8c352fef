// The geometry types under short names in host, for code that uses them everywhere.
#pragma once

#include "platform/host/geom/CircArc3d.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Matrix3d.h"

namespace host {

using geom::CircArc3d;
using geom::Extents3d;
using geom::Line3d;
using geom::LineSeg3d;
using geom::Matrix3d;
using geom::Plane;
using geom::Point2d;
using geom::Point3d;
using geom::Scale3d;
using geom::Tol;
using geom::Vector2d;
using geom::Vector3d;

} // namespace host
