// The solid, region and surface work of the IFC import: body solids united, cut by the file's
// boolean operators, sliced, extruded and measured in the frame of their element. Solids in the
// drawing are addressed by id and opened within each call; solids, regions, surfaces and curves
// handed out through arguments belong to the caller.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Plane.h"

#include <memory>
#include <string_view>
#include <vector>

namespace host::geom {
class Curve3d;
class Polyline3d;
} // namespace host::geom

namespace modeler {
class Region;
class Solid3d;
class Surface;
} // namespace modeler

namespace housedesk::ifc {

using host::db::ObjectId;
using host::geom::Curve3d;
using host::geom::Extents3d;
using host::geom::LineSeg3d;
using host::geom::Matrix3d;
using host::geom::Plane;
using host::geom::Point3d;
using host::geom::Polyline3d;
using host::geom::Vector3d;

// The others united into the first solid (each erased once it is in); the first id, or the null
// id when the first cannot be opened. A solid that cannot be opened or united stays as it was.
ObjectId uniteSolids(const std::vector<ObjectId>& solids);
// ".DIFFERENCE." subtracts b from a, ".UNION." unites, ".INTERSECTION." intersects: a, coloured
// red, is the result and b is erased. Any other operator, or a failed operation, erases both and
// gives the null id.
ObjectId booleanByOperator(std::string_view ifcOperator, ObjectId a, ObjectId b);
// Keep-positive: the solid keeps the side the plane's normal points to. Otherwise it becomes the
// half behind the plane; false, unchanged, when there is none.
bool sliceSolid(const Plane& plane, bool keepPositive, modeler::Solid3d& solid);
// The profile extruded 50 m up into the solid and sliced by the plane; with `takeOtherHalf` the
// solid becomes the part behind the plane when there is one.
bool extrudeAndSlice(const modeler::Region& profile, const Plane& plane, bool takeOtherHalf,
                     modeler::Solid3d& solid);
// The region extruded along direction × depth; the solid is emptied when that fails.
bool extrudeRegion(double depth, const Vector3d& direction, const modeler::Region& region,
                   modeler::Solid3d& solid);
// The rectangle XDim × YDim about the matrix's origin in its X and Y axes, with its two centre
// lines.
bool rectangleRegion(const Matrix3d& matrix, double xDim, double yDim,
                     std::unique_ptr<modeler::Region>& region, std::unique_ptr<Polyline3d>& xLine,
                     std::unique_ptr<Polyline3d>& yLine);
// The region a closed point list encloses (a last point repeating the first adds nothing).
bool regionFromPoints(const std::vector<Point3d>& points, std::unique_ptr<modeler::Region>& region);
// The longest side of the region moved to the middle of the region's width, and the width
// segment across it.
bool axisOfRegion(const modeler::Region& region, LineSeg3d& axis, LineSeg3d& width);
bool regionAndAxisFromCurve(const Curve3d& curve, std::unique_ptr<modeler::Region>& region,
                            LineSeg3d& axis, LineSeg3d& width);
bool surfaceFromCurve(const Curve3d& curve, std::unique_ptr<modeler::Surface>& surface);
bool uniteSurfaces(const std::vector<const modeler::Surface*>& surfaces,
                   std::unique_ptr<modeler::Surface>& united);
bool solidFromSurfaces(const std::vector<const modeler::Surface*>& surfaces,
                       modeler::Solid3d& solid);

// The frame of a wall: with an axis curve, X along it from its start; without, the solid's own
// horizontal frame (see the source). `toFrame` takes world points into the frame. True when the
// axis curve was used.
bool computeWallFrame(ObjectId solid, const Curve3d* axis, Matrix3d& placement, Matrix3d& toFrame);
// Length, width and height of the solid in the frame, and below a width of 1000 the axis at
// mid-width along the bottom (in world coordinates). False when a measure is 0 or the solid
// cannot be opened.
bool measureSolid(ObjectId solid, const Matrix3d& toFrame, double& length, double& width,
                  double& height, std::unique_ptr<Curve3d>& axis);
// The same from world extents: their corners taken into the frame.
bool measureExtents(const Extents3d& extents, const Matrix3d& toFrame, double& length,
                    double& width, double& height, std::unique_ptr<Curve3d>& axis);

// The matrix that takes the first matrix's coordinate system onto the second's.
Matrix3d alignMatrix(const Matrix3d& from, const Matrix3d& to);
Point3d matrixOrigin(const Matrix3d& matrix);
// Points along the curve: a polyline's vertices, a segment's ends, 3 of an arc, 20 of a chain.
// The array is emptied first; true when a point came out.
bool curveSamplePoints(const Curve3d& curve, std::vector<Point3d>& points);
// The same, appending.
bool appendCurvePoints(const Curve3d& curve, std::vector<Point3d>& points);
// From start to end; −1 for no curve or one without ends.
double curveLength(const Curve3d* curve);
// Of equally far (near) points the later one; the reference point itself for an empty array.
Point3d farthestPoint(const std::vector<Point3d>& points, const Point3d& reference);
Point3d nearestPoint(const std::vector<Point3d>& points, const Point3d& reference);
// The signed distance of the curve's first sample point off the plane; 0 when all lie in it.
double signedDistanceToPlane(const Curve3d& curve, const Plane& plane);

} // namespace housedesk::ifc
