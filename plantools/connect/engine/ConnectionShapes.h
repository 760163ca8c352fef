// ConnectionShapes: the shapes of connection lines between two points: bevelled polylines,
// U-lines with rounded bends and double U-lines.
#pragma once

#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <memory>
#include <utility>
#include <vector>

// Replaces each inner corner by a bevel (A, M, B) of length c = 50 units, reduced to a third of
// the shorter leg when a leg is below 100 units; corners with a leg below 20 units stay sharp.
// A reduced length is kept for the later corners of the same list, so that one line carries
// bevels of one size. Lists of at most two points stay as they are.
void bevelPolylineCorners(std::vector<host::geom::Point3d>& points, double unit);

// The vertices (relative to S) of the U-line from S vertically to the middle height y,
// horizontally to E's x and vertically to E, with quarter-circle bends of 50 units (or the
// shorter leg). The isometric variant makes the middle leg rise at 45 degrees.
std::vector<host::db::LwVertex> uLineVertices(const host::geom::Point3d& start,
                                              const host::geom::Point3d& end, double middleHeight,
                                              double unit, bool isometric);

// The ten vertices (relative to S) of the double U-line over the corners (S.x, y1), (x1, y1),
// (x1, y2), (E.x, y2).
std::vector<host::db::LwVertex> doubleULineVertices(const host::geom::Point3d& start,
                                                    const host::geom::Point3d& end, double y1,
                                                    double x1, double y2, double unit);

// The U-line isometric flag and the line style override, module-wide.
void setULineIsometric(int isometric);
int uLineIsometric();
// A linetype (null for none) and a colour index (-1 for none) every U-line gets.
void setLineColorOverride(host::db::ObjectId linetypeId, int colorIndex);
void clearLineColorOverride();

// Rebuilds the polyline in the slot (a new one when empty) as the U-line from S to E with the
// middle height, on the layer, with the line style override.
void buildULine(const host::geom::Point3d& start, const host::geom::Point3d& end,
                double middleHeight, host::db::ObjectId layerId,
                std::unique_ptr<host::db::LwPolyline>& slot);

// The U-line (not isometric) added to the drawing; its id, null when it could not be added.
host::db::ObjectId addULine(host::db::ObjectId& out, const host::geom::Point3d& start,
                            const host::geom::Point3d& end, double middleHeight,
                            host::db::ObjectId layerId);
host::db::ObjectId drawDoubleULine(host::db::ObjectId& out, const host::geom::Point3d& start,
                                   const host::geom::Point3d& end, double y1, double x1, double y2,
                                   host::db::ObjectId layerId);

// A lightweight polyline through the points' x and y on the layer, put into an empty slot.
void makeLwPolyline(const std::vector<host::geom::Point3d>& points, host::db::ObjectId layerId,
                    std::unique_ptr<host::db::LwPolyline>& slot);
// Gives the 3D polyline (in the drawing) the points as its vertices: existing vertices move,
// those beyond the list take the last point, missing ones are appended. False when it cannot be
// opened.
bool updatePolyline3d(const std::vector<host::geom::Point3d>& points,
                      host::db::ObjectId polylineId);
// A new 3D polyline through the points on the layer in model space; null on failure.
host::db::ObjectId addPolyline3d(const std::vector<host::geom::Point3d>& points,
                                 host::db::ObjectId layerId);
// The vertices of a 3D polyline in order; empty when it cannot be opened.
std::vector<host::geom::Point3d> polyline3dPoints(host::db::ObjectId polylineId);

// The first and second point, or the first twice when there are fewer than two.
std::pair<host::geom::Point3d, host::geom::Point3d>
firstSegmentOfPoints(const std::vector<host::geom::Point3d>& points);
