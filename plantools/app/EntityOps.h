// Entity and geometry operations that the connection engine, the fittings and other tools share:
// lines, circles and texts on a layer, attribute and block searches, block rotation, snapping.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"

#include <string>
#include <vector>

namespace host::db {
class BlockTableRecord;
class Entity;
class Line;
class Text;
} // namespace host::db

// The host's object snap in x and y; z stays that of the input point. 1 when it snapped.
int osnapKeepElevation(const host::geom::Point3d& point, const char* mode,
                       host::geom::Point3d& result);

// New entities in model space of the working drawing; null ids when they cannot be made.
host::db::ObjectId addCircleOnLayer(const host::geom::Point3d& centre, double radius,
                                    host::db::ObjectId layerId);
host::db::ObjectId addLineOnLayer(const host::geom::Point3d& start, const host::geom::Point3d& end,
                                  host::db::ObjectId layerId);
host::db::ObjectId addLineWithProperties(const host::geom::Point3d& start,
                                         const host::geom::Point3d& end,
                                         const host::db::Entity* templateEntity);
// Appended to the record and left open for the caller, who closes it; null for a zero line.
host::db::Line* appendLineToRecord(host::db::BlockTableRecord& record,
                                   const host::geom::Point3d& start, const host::geom::Point3d& end,
                                   host::db::ObjectId layerId);
host::db::Text* appendTextToRecord(host::db::BlockTableRecord& record, const std::string& text,
                                   const host::geom::Point3d& position, double height,
                                   double widthFactor, host::db::ObjectId layerId);

// The first attribute whose tag equals `tag` in any case; null when none.
host::db::ObjectId findAttributeByTag(host::db::ObjectId blockReferenceId, const std::string& tag);
// 1 when that attribute's text was set.
int setAttributeText(host::db::ObjectId blockReferenceId, const std::string& tag,
                     const std::string& text);

// The first block reference of the list whose upper-cased name equals `text` (contains 0;
// `text` must then be upper case) or holds it in any case (contains 1).
host::db::ObjectId findBlockRefByName(const std::vector<host::db::ObjectId>& ids, const char* text,
                                      int contains);
host::db::ObjectId findBlockRefByNames(const std::vector<host::db::ObjectId>& ids,
                                       const char* first, const char* second, const char* third);

int getBlockRotation(host::db::ObjectId blockReferenceId, double& angle);
int getEntityExtents(host::db::ObjectId entityId, host::geom::Extents3d& extents);
// Turns the block to the absolute angle (radians) about the centre; every attribute but "TYP"
// turns along. `difference` is the angle turned.
int rotateBlockReference(host::db::ObjectId blockReferenceId, double angle,
                         const host::geom::Point3d& centre, double& difference);

// The intersection of the infinite line through p1, p2 with the plane through q1, q2, q3.
bool intersectLineWithPlane(const host::geom::Point3d& p1, const host::geom::Point3d& p2,
                            const host::geom::Point3d& q1, const host::geom::Point3d& q2,
                            const host::geom::Point3d& q3, host::geom::Point3d& out);
host::geom::Tol makeVectorTolerance(double value);
int copyPoint(host::geom::Point3d& destination, const host::geom::Point3d& source);
