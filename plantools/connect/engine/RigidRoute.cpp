// The rigid route from a connection point to a pipe of its medium, and its start on an object.
#include "plantools/connect/engine/CConnEngine.h"

#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/ConnectionSettings.h"
#include "plantools/connect/engine/LayerMedia.h"
#include "plantools/connect/engine/RouteChamfers.h"
#include "plantools/connect/engine/RouteClearance.h"
#include "plantools/connect/engine/RouteGeometry.h"
#include "plantools/connect/engine/RouteLines.h"
#include "plantools/connect/engine/RouteSupport.h"
#include "plantools/connect/engine/tConnection.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/PlanIndex.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

using ConnTypes::AttrArray;
using ConnTypes::tAttrData;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

Vector3d planDirection(double angle)
{
    return {std::cos(angle), std::sin(angle), 0.0};
}

double planAngleTo(const Point3d& from, const Point3d& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

// The unit direction along the pipe towards the target point (towards the pipe's end when the
// target gives no side).
Vector3d alongPipeTowards(const LineSeg3d& pipe, const Point3d& from, const Point3d& target)
{
    Vector3d along = pipe.endPoint() - pipe.startPoint();
    along.normalize();
    if ((target - from).dotProduct(along) < 0.0)
        along = -along;
    return along;
}

// How the connection begins: a connector box or its circle around the connection point, and
// the route start moved out of it by the box size.
struct tBoxStart {
    Point3d start;
    // Set when the route was drawn from a point of an existing box instead; the drawing's result.
    std::optional<int> redirected;
};

tBoxStart placeBoxOrCircle(CConnEngine& engine, const tAttrData& point,
                           RigidConn::tConnection& target, const tRouteTag& tag, double boxSize,
                           double boxAngle, ObjectId layerId, int trim, int perpendicular,
                           ObjectPtr<host::db::Line>& pipe)
{
    tBoxStart result{point.position + planDirection(boxAngle) * boxSize, std::nullopt};
    if (tag.chamfer) {
        // Chamfered connections mark the point with a circle instead of a box.
        addRouteCircle(engine, point.position, boxSize, layerId);
        return result;
    }
    ObjectId box;
    engine.getConnectorBox(box, point, boxAngle, layerId);
    if (box.isNull())
        return result;
    double boxRotation = 0.0;
    if (!getBlockRotation(box, boxRotation) || sameDirection(boxRotation, boxAngle))
        return result;
    // A box standing there turned another way: the route goes from the box's own point.
    AttrArray free;
    engine.getFreeConnections(box, target.m_medium, false, free);
    int index = free.size() == 1 ? 0 : -1;
    if (free.size() > 1) {
        double difference = 0.0;
        rotateBlockReference(box, boxAngle, point.position, difference);
        engine.getFreeConnections(box, target.m_medium, false, free);
        index = CConnEngine::findNearestConnection(free, target.m_targetPoint);
    }
    if (index < 0) {
        result.redirected = 0;
        return result;
    }
    // The drawing from the box's point opens the pipe for writing.
    pipe.close();
    result.redirected = engine.drawRigidConnection(free[index], target, trim, perpendicular);
    // The component's point is connected through its box as well.
    if (*result.redirected)
        engine.setConnectionUsed(point, 1);
    return result;
}

// What a route to the pipe keeps away from: the lines near it whose layers carry another medium
// than the pipe's, closer than the pipe's dimension (the point tolerance for a medium without
// one); it goes aside by a fitting length, first away from its component's reference point.
tRouteClearance clearanceOf(const tRoutePlan& plan, const host::db::Line& pipe,
                            const tAttrData& point, const tRouteQuantities& q, int mediumDimension,
                            double unit)
{
    tRouteClearance c;
    c.tolerance = 0.1 * unit;
    c.clearance = std::max(mediumDimension * unit, c.tolerance);
    c.step = q.fittingLength;
    if (ObjectPtr<host::db::BlockReference> owner(getAttributeOwner(point.attributeId)); owner)
        c.away = point.position - owner->position();
    c.away.z = 0.0;
    CString medium;
    host::db::Database* db = host::db::workingDatabase();
    if (!db || plan.points.empty() || !getMediumKeyOfLayer(CString(pipe.layer()), medium))
        return c;
    Point3d low = plan.points.front();
    Point3d high = low;
    for (const Point3d& p : plan.points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), 0.0};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), 0.0};
    }
    // The route may go aside by two steps.
    const double reach = 2.0 * c.step + c.clearance;
    const Vector3d margin(reach, reach, 0.0);
    std::map<ObjectId, std::optional<CString>> mediumOfLayer;
    for (const ObjectId id :
         host::editor::modelSpaceEntitiesMeeting(*db, low - margin, high + margin)) {
        ObjectPtr<host::db::Line> line(id);
        if (!line)
            continue;
        auto known = mediumOfLayer.find(line->layerId());
        if (known == mediumOfLayer.end()) {
            CString key;
            known = mediumOfLayer
                        .emplace(line->layerId(), getMediumKeyOfLayer(CString(line->layer()), key)
                                                      ? std::optional<CString>(key)
                                                      : std::nullopt)
                        .first;
        }
        if (known->second && *known->second != medium)
            c.others.emplace_back(line->start(), line->end());
    }
    return c;
}

} // namespace

int CConnEngine::drawRigidConnection(const tAttrData& point, RigidConn::tConnection& target,
                                     int trim, int perpendicular)
{
    m_created.clear();
    const int* used = m_usedConnections.find(point.attributeId);
    if (!point.attributeId.isNull() && used && *used != 0)
        return 0;
    if (m_loopThrough && point.viaBox && target.m_mediumDimension == 0 &&
        planRigidRoute(point, target, trim))
        return 1;

    double routeAngle = 0.0;
    if (!point.attributeId.isNull())
        getAttributeOwnerRotation(point.attributeId, routeAngle);
    ObjectPtr<host::db::Line> pipe(target.m_pipe);
    if (!pipe)
        return 0;
    const LineSeg3d segment(pipe->start(), pipe->end());
    const ObjectId layerId = pipe->layerId();

    const ConnectionSettingsSnapshot& settings = connectionSettings();
    const std::string tagText = point.GetTag();
    const tRouteTag tag = readRouteTag(tagText);
    tRouteQuantities q =
        computeRouteQuantities(settings, tagText, point.viaBox, target.m_mediumDimension);
    if (segment.length() < q.toleranceLength)
        return 0;

    const Point3d& s = segment.startPoint();
    const Point3d& e = segment.endPoint();
    const bool horizontal = std::hypot(e.x - s.x, e.y - s.y) >= std::abs(e.z - s.z);
    if (m_pressurePipe) {
        // Pressure pipes leave their connections at 45 degrees to the pipe, the angle reckoned
        // from the user's X axis so that a plan turned with the system is drawn the same.
        const double userX = ucsAngleToWorld(0.0);
        routeAngle = std::numbers::pi / 4.0 - (planAngleTo(s, e) - userX) + userX;
        if (settings.directionMode == 0)
            q.chamferLength = 0.0;
    }
    const Point3d& position = point.position;
    const int back = settings.back;
    const int directionMode = settings.directionMode;
    const bool withBox = point.viaBox && q.boxSize > 0.0;

    if (horizontal) {
        tMeeting meeting =
            findMeetingPoint(position, segment, routeAngle, m_isometric != 0, m_pressurePipe != 0,
                             target.m_targetPoint, perpendicular != 0);
        Point3d start = position;
        if (withBox) {
            double boxAngle = 0.0;
            if (!getConnectorBoxAngle(position, meeting.point, routeAngle, back, directionMode,
                                      q.toleranceLength, boxAngle)) {
                // Straight above the pipe the box turns to the pipe's middle, and the route
                // meets the pipe at its end on that side.
                if (!getConnectorBoxAngle(position, segment.midPoint(), routeAngle, back,
                                          directionMode, q.toleranceLength, boxAngle))
                    boxAngle = routeAngle;
                const Point3d moved = position + planDirection(boxAngle) * q.boxSize;
                meeting.point = moved.distanceTo(s) <= moved.distanceTo(e) ? s : e;
                meeting.heightDifference = position.z - meeting.point.z;
            }
            const tBoxStart box = placeBoxOrCircle(*this, point, target, tag, q.boxSize, boxAngle,
                                                   layerId, trim, perpendicular, pipe);
            if (box.redirected)
                return *box.redirected;
            start = box.start;
        }

        const tRoutePlan planned =
            planHorizontalRoute(start, position, meeting, q, directionMode, routeAngle, back);
        // Flow and return keep their distance: a route that would run along a line of another
        // medium goes aside.
        const tRoutePlan plan = keepRouteApart(
            planned, segment,
            clearanceOf(planned, *pipe, point, q, target.m_mediumDimension, settings.drawingUnit));
        const double chamfer = tag.chamfer ? q.chamferLength : 0.0;
        const tChamferedRoute route =
            chamferRoute(plan, meeting.heightDifference != 0.0, directionMode, q.jumpHeight,
                         chamfer, alongPipeTowards(segment, plan.meeting, target.m_targetPoint));
        if (wantsNodeDot(settings.setNodes != 0, tag, q.nodeDiameter, trim != 0))
            addRouteNodeDot(*this, plan.meeting, q.nodeDiameter, layerId);
        addRouteLines(*this, route.points, pipe.get());
        if (directionMode == 0 && back != 0 && plan.jumpCorner)
            addJumpSymbol(*this, *plan.jumpCorner, plan.jumpRotation, layerId);

        pipe.close();
        ObjectPtr<host::db::Line> written(target.m_pipe, OpenMode::ForWrite);
        if (!written)
            return 0;
        // A trimmed pipe keeps the side that the target lies on as seen from the meeting
        // point; the chamfer end may already lie past a target close to it.
        const int end = pipeEndToMove(segment, trim ? plan.meeting : route.end,
                                      target.m_targetPoint, trim != 0);
        if (end == 0)
            written->setStartPoint(route.end);
        else if (end == 1)
            written->setEndPoint(route.end);
    } else {
        const std::optional<Point3d> meeting = findRiserMeeting(position, segment);
        if (!meeting)
            return 0;
        const double unit = settings.drawingUnit;
        Point3d start = position;
        if (withBox) {
            const std::vector<Point3d> plain =
                planRiserRoute(position, position, *meeting, q, routeAngle, unit);
            const Point3d corner = plain.size() > 2 ? plain[1] : *meeting;
            double boxAngle = 0.0;
            // A box larger than the way to the corner points straight at the riser.
            const bool straight = q.backOffset == 0.0 && q.boxSize > position.distanceTo(corner);
            if (straight || !getConnectorBoxAngle(position, corner, routeAngle, back, directionMode,
                                                  q.toleranceLength, boxAngle))
                boxAngle = position.distanceTo(*meeting) > 0.0 ? planAngleTo(position, *meeting)
                                                               : routeAngle;
            const tBoxStart box = placeBoxOrCircle(*this, point, target, tag, q.boxSize, boxAngle,
                                                   layerId, trim, perpendicular, pipe);
            if (box.redirected)
                return *box.redirected;
            start = box.start;
        }
        addRouteLines(*this, planRiserRoute(start, position, *meeting, q, routeAngle, unit),
                      pipe.get());

        pipe.close();
        ObjectPtr<host::db::Line> written(target.m_pipe, OpenMode::ForWrite);
        if (!written)
            return 0;
        if (trim) {
            if (riserEndToMove(segment, position, target.m_targetPoint) == 0)
                written->setStartPoint(*meeting);
            else
                written->setEndPoint(*meeting);
        }
    }
    setConnectionUsed(point, 1);
    return 1;
}

int CConnEngine::connectRigidFromObject(ObjectId id, RigidConn::tConnection& target, int trim)
{
    tAttrData point;
    if (!findStartConnection(id, target, point))
        return 0;
    return drawRigidConnection(point, target, trim, 0);
}

int CConnEngine::findStartConnection(ObjectId id, const RigidConn::tConnection& target,
                                     tAttrData& point)
{
    // In a run generic points may serve any medium; the ring line is served by cold water.
    if (!matchesMedium(target.m_medium, getObjectMediumMask(id), m_mode != 0, true))
        return 0;
    AttrArray candidates;
    if (target.m_medium == ConnTypes::kHeatingCoolingAll)
        getFreeConnections(id, target.m_medium, true, candidates);
    else
        getConnections(id, target.m_medium, true, candidates);
    if (candidates.empty())
        return 0;
    ConnTypes::tPipeData pipe;
    pipe.medium = target.m_medium;
    pipe.pipeId = target.m_pipe;
    pipe.layerId = target.m_layer;
    pipe.point = target.m_targetPoint;
    pipe.mediumDimension = target.m_mediumDimension;
    orderConnectionsForTarget(id, pipe, candidates);
    int index = 0;
    if (m_mode != 0) {
        index = chooseConnection(candidates, ConnTypes::kAnyMedium);
        if (index < 0 || index >= static_cast<int>(candidates.size()))
            return 0;
    }
    point = candidates[index];
    return 1;
}
