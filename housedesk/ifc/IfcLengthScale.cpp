/*
 * Converts lengths by dividing them by the importer's length scale, which must not be zero. The
 * overloads build on each other: numbers and points serve faces, planes and matrices, and these
 * serve building elements, openings, walls and fillings. Values are changed in place and nothing
 * records that it was done, so each one may pass through only once: with scale 1000, 2500 becomes
 * 2.5, and a second pass makes it 0.0025. Entities already in the database are scaled by separate
 * functions, about their own lower corner.
 */
#include "housedesk/ifc/IfcLengthScale.h"

#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcReaderTypes.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Plane.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"

namespace housedesk::ifc {

namespace {

using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

// Divides only the fourth column, the origin. The other three hold the axes, and dividing those
// would shrink whatever the matrix is applied to.
void lengthScaleMatrixOrigin(double scale, Matrix3d& matrix)
{
    for (int r = 0; r < 3; ++r)
        matrix(r, 3) /= scale;
}

// One uniform scaling that keeps the lower corner of the entity's extents where it is.
bool lengthScaleEntity(host::db::ObjectId id, double factor)
{
    // Solids are scaled as a modeler copy, which takes effect only once written back; a failure
    // before that leaves the stored solid as it was. Other entities are opened for writing and
    // transformed directly.
    if (modeler::Solid3d solid; modeler::readSolid(id, solid)) {
        host::geom::Extents3d ext;
        return solid.getExtents(ext) &&
               solid.transformBy(Matrix3d::scaling(factor, ext.minPoint())) &&
               modeler::writeSolid(id, solid).ok();
    }
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
    if (!entity)
        return false;
    tvx::Result<host::geom::Extents3d> ext = entity->getGeomExtents();
    if (!ext.ok())
        return false;
    // With factor 0.001, an extent from 10 to 1010 becomes 10 to 11: the size is converted, the
    // position is not.
    return entity->transformBy(Matrix3d::scaling(factor, ext->minPoint())).ok();
}

// A measure not known yet (−1, or the file's "not given") stays what it is: divided it would
// look like a size.
void lengthScaleMeasure(const CIfcImporter& importer, double& value)
{
    if (value >= 0 && value != kIfcNoSize)
        lengthScale(importer, value);
}

// Scales a copy of the axis and hands it back through the wall's setter instead of changing the
// curve the wall holds.
void lengthScaleAxisAgain(const CIfcImporter& importer, IfcWall& wall)
{
    if (wall.representationAxis()) {
        std::unique_ptr<host::geom::Curve3d> axis = wall.representationAxis()->copy();
        lengthScale(importer, axis.get());
        wall.setRepresentationAxis(std::move(axis));
    }
}

} // namespace

// Changes the value in place and also returns it.
double lengthScale(const CIfcImporter& importer, double& value)
{
    value /= importer.lengthScale();
    return value;
}

void lengthScale(const CIfcImporter& importer, std::vector<double>& values)
{
    for (double& v : values)
        lengthScale(importer, v);
}

void lengthScale(const CIfcImporter& importer, Point3d& point)
{
    point = Point3d(point.x / importer.lengthScale(), point.y / importer.lengthScale(),
                    point.z / importer.lengthScale());
}

void lengthScale(const CIfcImporter& importer, std::vector<Point3d>& points)
{
    for (Point3d& p : points)
        lengthScale(importer, p);
}

void lengthScale(const CIfcImporter& importer, IfcFaceList& polygons)
{
    for (IfcObjFace& face : polygons)
        lengthScale(importer, face.points);
}

void lengthScale(const CIfcImporter& importer, Matrix3d& matrix)
{
    lengthScaleMatrixOrigin(importer.lengthScale(), matrix);
}

// The normal is a direction without a unit, so only the point on the plane is converted.
void lengthScale(const CIfcImporter& importer, host::geom::Plane& plane)
{
    Point3d origin = plane.pointOnPlane();
    lengthScale(importer, origin);
    plane = host::geom::Plane(origin, plane.normal());
}

// Scales about the world origin, so position and size both change, unlike the entity functions. A
// null curve is skipped, which lets callers pass an optional one unchecked.
void lengthScale(const CIfcImporter& importer, host::geom::Curve3d* curve)
{
    if (curve)
        curve->transformBy(Matrix3d::scaling(1.0 / importer.lengthScale()));
}

bool lengthScaleEntityDown(const CIfcImporter& importer, host::db::ObjectId entity)
{
    return lengthScaleEntity(entity, 1.0 / importer.lengthScale());
}

// Undoes lengthScaleEntityDown, since the lower corner stays fixed both times.
bool lengthScaleEntityUp(const CIfcImporter& importer, host::db::ObjectId entity)
{
    return lengthScaleEntity(entity, importer.lengthScale());
}

void lengthScale(const CIfcImporter& importer, IfcBuildingElement& element)
{
    Matrix3d placement = element.placement();
    lengthScale(importer, placement);
    element.setPlacement(placement);
    lengthScale(importer, element.relativePlacement);
    lengthScale(importer, element.bodyAxis.get());
}

void lengthScale(const CIfcImporter& importer, IfcOpening& opening)
{
    // The cast selects the overload for the common part; without it this function would call
    // itself without end.
    lengthScale(importer, static_cast<IfcBuildingElement&>(opening));
    // Where it lies is signed (an opening may begin before the wall's start or below its axis):
    // always converted. Its sizes keep "not known yet" as it is.
    lengthScale(importer, opening.offset);
    lengthScale(importer, opening.sillHeight);
    for (double* v : {&opening.width, &opening.depth, &opening.height})
        lengthScaleMeasure(importer, *v);
}

void lengthScale(const CIfcImporter& importer, IfcWall& wall)
{
    lengthScale(importer, static_cast<IfcBuildingElement&>(wall));
    lengthScaleMeasure(importer, wall.width);
    lengthScaleMeasure(importer, wall.height);
    for (auto& part : wall.parts)
        lengthScale(importer, *part);
    lengthScaleAxisAgain(importer, wall);
    // Comes after the placement has been converted, for a wall that had no axis to set again.
    if (!wall.representationAxis())
        wall.updateBaseElevation();
    wall.getLength();
}

void lengthScale(const CIfcImporter& importer, IfcFillingElement& filling)
{
    lengthScale(importer, static_cast<IfcBuildingElement&>(filling));
    // Takes the filling's opening along, so that opening must not be passed on its own as well, or
    // it would be divided twice.
    if (filling.opening)
        lengthScale(importer, *filling.opening);
    lengthScale(importer, filling.offset);
    lengthScale(importer, filling.sillHeight);
    for (double* v : {&filling.width, &filling.depth, &filling.height})
        lengthScaleMeasure(importer, *v);
}

} // namespace housedesk::ifc
