// What a connection tag asks of a rigid route, the sizes of one route, the connector box angle
// and the node dot.
#pragma once

#include "plantools/connect/engine/ConnectionSettings.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include "platform/host/geom/LineSeg3d.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The parts of a connection tag the route reads past the medium code and the via-box letter.
struct tRouteTag {
    // The box size factor of characters 3 to 6, read only from tags of eight characters or more.
    double boxFactor = 1.0;
    // "K" or "k" as eighth character: a node dot where the route meets the pipe.
    bool node = false;
    // "F" or "f" as eighth character: chamfered bends at the pipe and no connector box.
    bool chamfer = false;
};

tRouteTag readRouteTag(const std::string& tag);

// The sizes of one route in drawing units.
struct tRouteQuantities {
    double boxSize = 0.0;
    double chamferLength = 0.0;
    double nodeDiameter = 0.0;
    double jumpHeight = 0.0;
    double backOffset = 0.0;
    double toleranceLength = 0.0;
    // The shortest leg next to a fitting on a riser.
    double fittingLength = 0.0;
};

// viaBox is the point's via-box flag, mediumDimension that of the target pipe's medium.
tRouteQuantities computeRouteQuantities(const ConnectionSettingsSnapshot& settings,
                                        const std::string& tag, int viaBox, int mediumDimension);

// The angle of the connector box at the connection point: turned to the back side when the
// route goes back first (direction mode 0 with a back offset), else pointing in plan from the
// connection point to the point (along the route angle when the point lies straight above or
// below). Returns 0 when the two points lie closer than the tolerance length, else 1 with the
// angle.
int getConnectorBoxAngle(const host::geom::Point3d& connectionPoint,
                         const host::geom::Point3d& point, double routeAngle, int back,
                         int directionMode, double toleranceLength, double& angle);

// A filled disc at the point: a closed polyline of two half circles with a constant width of
// width, so the disc's diameter is twice the width. Not yet added to a drawing.
std::unique_ptr<host::db::LwPolyline> createNodeDot(const host::geom::Point3d& point, double width);

// Where a route from a connection point meets a horizontal pipe, and how far the point lies
// above it.
struct tMeeting {
    host::geom::Point3d point;
    double heightDifference = 0.0;
};

// The meeting point on the pipe's infinite line: the cut with the vertical plane through the
// connection point across the route (route angle + 90 degrees), replaced by the cut with the
// vertical plane along the route (along 90 degrees - route angle for pressure pipes) when that
// one lies nearer to the connection point (for pressure pipes: to the target point); the
// second cut is not made in isometric drawings. With perpendicular set the meeting point is
// the foot of the connection point. A pipe parallel to every cutting plane is met at the plan
// foot of the connection point with no height difference.
tMeeting findMeetingPoint(const host::geom::Point3d& connectionPoint,
                          const host::geom::LineSeg3d& pipe, double routeAngle, bool isometric,
                          bool pressurePipe, const host::geom::Point3d& targetPoint,
                          bool perpendicular);

// Which end of a horizontal pipe moves to the route's end point: 0 the start, 1 the end, -1
// none. With trim the pipe is cut back on the side away from the target point; without it an
// end point outside the pipe extends the nearer end.
int pipeEndToMove(const host::geom::LineSeg3d& pipe, const host::geom::Point3d& endPoint,
                  const host::geom::Point3d& targetPoint, bool trim);

// Which end of a riser moves to the meeting point when the route trims it: 0 the start, 1 the
// end.
int riserEndToMove(const host::geom::LineSeg3d& riser, const host::geom::Point3d& connectionPoint,
                   const host::geom::Point3d& targetPoint);

// The lines of a route to a horizontal pipe, as a chain of points, before chamfers.
struct tRoutePlan {
    std::vector<host::geom::Point3d> points;
    // The meeting point after the route; a vertical route moves it below the start.
    host::geom::Point3d meeting;
    // Where the jump symbol goes when the route jumps back over other pipes.
    std::optional<host::geom::Point3d> jumpCorner;
    double jumpRotation = 0.0;
};

// The route from the start (the connection point, moved out of its connector box) to the
// meeting point on a horizontal pipe. Direction mode 1 goes vertically first; mode 0 goes back
// by the back offset first and jumps over other pipes at the jump height above the pipe.
tRoutePlan planHorizontalRoute(const host::geom::Point3d& start,
                               const host::geom::Point3d& connectionPoint, const tMeeting& meeting,
                               const tRouteQuantities& quantities, int directionMode,
                               double routeAngle, int back);

// Where a route meets a riser: the riser's infinite line at the height of the connection
// point; nothing when the riser runs level.
std::optional<host::geom::Point3d> findRiserMeeting(const host::geom::Point3d& connectionPoint,
                                                    const host::geom::LineSeg3d& riser);

// The lines of a route to a riser at the height of the connection point: across the route and
// then along it, or with a back offset first back, then across, then to the riser; each corner
// kept a fitting length from the connection point and from the riser. start is the connection
// point moved out of its connector box; a box larger than the way to the corner leads the
// route straight to the riser.
std::vector<host::geom::Point3d> planRiserRoute(const host::geom::Point3d& start,
                                                const host::geom::Point3d& connectionPoint,
                                                const host::geom::Point3d& meeting,
                                                const tRouteQuantities& quantities,
                                                double routeAngle, double unit);

// Where the pipe's infinite line crosses the vertical plane through the point along the X axis
// turned by the rotation; with bothAxes, or when that fails, also along the turned Y axis,
// keeping the crossing nearer to the point. Returns 0 when neither exists, else 1.
int intersectRouteWithPipe(const host::geom::Point3d& point, double rotation,
                           const host::geom::LineSeg3d& pipe, host::geom::Point3d& result,
                           bool bothAxes);

// The lines from one point of a looped-through connector box to its crossing with the pipe.
// heightsDiffer tells whether the first crossing of the box lies more than a drawing unit
// above or below the connection point; rotation is that of the box's component.
tRoutePlan planLoopRoute(const host::geom::Point3d& point, const host::geom::Point3d& crossing,
                         bool heightsDiffer, const tRouteQuantities& quantities, int directionMode,
                         int back, double rotation);

// Whether a node dot goes where the route meets the pipe: nodes are set in the settings, the
// tag asks for one, it has a size, and the route does not trim the pipe (a trimmed pipe ends
// there and needs no dot).
bool wantsNodeDot(bool setNodes, const tRouteTag& tag, double nodeDiameter, bool trim);

// Adds a node dot of the node diameter at the point to the pipe layer's model space, with line
// weight 0.25 mm and a continuous linetype; null when it cannot be added.
host::db::ObjectId addNodeDot(const host::geom::Point3d& point, double nodeDiameter,
                              host::db::ObjectId layerId);
