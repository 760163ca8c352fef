// Lengths read in the file's units made drawing millimetres: every stage converts numbers,
// points, placements, curves, entities and element objects through these, dividing by the
// importer's lengthScale (file units per millimetre). Each changes its argument in place.
#pragma once

#include "housedesk/ifc/IfcElements.h"

#include <memory>
#include <vector>

namespace host::db {
class Entity;
} // namespace host::db
namespace host::geom {
class Plane;
} // namespace host::geom

namespace housedesk::ifc {

class CIfcImporter;

// Divided; the new value is returned as well.
double lengthScale(const CIfcImporter& importer, double& value);
void lengthScale(const CIfcImporter& importer, std::vector<double>& values);
void lengthScale(const CIfcImporter& importer, host::geom::Point3d& point);
void lengthScale(const CIfcImporter& importer, std::vector<host::geom::Point3d>& points);
void lengthScale(const CIfcImporter& importer, IfcFaceList& polygons);
// The origin divided, the axes kept.
void lengthScale(const CIfcImporter& importer, host::geom::Matrix3d& matrix);
void lengthScale(const CIfcImporter& importer, host::geom::Plane& plane);
// Scaled about the world origin; nothing for no curve.
void lengthScale(const CIfcImporter& importer, host::geom::Curve3d* curve);
// Scaled down (up) about the lower corner of the entity's extents; a solid keeps its exact shape
// along. False when the entity cannot be opened or moved.
bool lengthScaleEntityDown(const CIfcImporter& importer, host::db::ObjectId entity);
bool lengthScaleEntityUp(const CIfcImporter& importer, host::db::ObjectId entity);
// Placements and body axis.
void lengthScale(const CIfcImporter& importer, IfcBuildingElement& element);
// The element, then offset, sill height and the three sizes.
void lengthScale(const CIfcImporter& importer, IfcOpening& opening);
// The element, its axes, width and height, and every part alike.
void lengthScale(const CIfcImporter& importer, IfcWall& wall);
// The element, the opening it fills, offset, sill height and the three sizes.
void lengthScale(const CIfcImporter& importer, IfcFillingElement& filling);

} // namespace housedesk::ifc
