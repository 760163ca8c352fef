// Geometry shared by the entity classes: planes of normals, arc extents, bulges.
#pragma once

#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point2d.h"

#include <typeinfo>

namespace host::db {
class Entity;
class Text;
} // namespace host::db

namespace host::db::internal {

constexpr double kTwoPi = 2.0 * M_PI;

// The normal after m: for rotations and uniform scales m n; under a reflection the normal of
// the image plane that keeps the plane's own X and Y axes right-handed turned round.
geom::Vector3d transformNormal(const geom::Matrix3d& m, const geom::Vector3d& normal);
// Whether every element of m is a finite number.
bool isFiniteMatrix(const geom::Matrix3d& m);
// Whether m turns the handedness round (a mirror): the sign of its determinant, also where the
// determinant itself is no finite number or nothing (a scale near a double's limit).
bool mirrors(const geom::Matrix3d& m);
// The length a unit vector has after m (m uniformly scaled).
double uniformScale(const geom::Matrix3d& m);
// Angle of a direction about the normal, from the plane's arbitrary-axis X direction, in [0, 2pi).
double angleInPlane(const geom::Vector3d& direction, const geom::Vector3d& normal);
// The direction at an angle in the plane of a normal.
geom::Vector3d directionInPlane(double angle, const geom::Vector3d& normal);
double normalizeAngle(double angle); // into [0, 2pi)
// Grows e by the points c + u cos t + v sin t for t in [t0, t1] (t1 >= t0).
void addArcExtents(geom::Extents3d& e, const geom::Point3d& c, const geom::Vector3d& u,
                   const geom::Vector3d& v, double t0, double t1);
// Relative tolerance for "is this point on the curve": the global one, grown with the size of
// the coordinates so that computed points of large drawings still count.
double onCurveTolerance(const geom::Point3d& p);

// A bulged segment from a to b as an arc in its plane.
struct BulgeArc {
    geom::Point2d center;
    double radius = 0.0;
    double startAngle = 0.0; // of a, in [0, 2pi)
    double sweep = 0.0;      // signed: positive counter-clockwise
};
BulgeArc bulgeArc(const geom::Point2d& a, const geom::Point2d& b, double bulge);

// The box of a circle.
geom::Extents3d circleExtents(const geom::Point3d& center, const geom::Vector3d& normal,
                              double radius);
// The box of a text's string placed at the given position, alignment point, height, normal and
// rotation (its own, or those a transformation gives it); empty text has none.
bool textExtents(const Text& text, const geom::Point3d& position,
                 const geom::Point3d& alignmentPoint, double height, const geom::Vector3d& normal,
                 double rotation, geom::Extents3d& box);

// What an entity's box after a transformation is, told without copying the entity.
enum class MovedBox {
    Unknown, // not a kind answered here: copy it and ask the copy
    Box,     // the box is set
    None,    // the moved entity has no box
    Refused, // the entity cannot follow the transformation (as transformBy refuses it)
};
// The box getTransformedCopy(m)->getGeomExtents() gives, by the same steps as transformBy, for
// the kinds met most inside blocks: lines, circles, texts and attributes.
MovedBox movedExtents(const Entity& entity, const geom::Matrix3d& m, geom::Extents3d& box);
// Whether an object of this exact type is one of the entity kinds movedExtents answers.
bool isMeasuredKind(const std::type_info& type);

} // namespace host::db::internal
