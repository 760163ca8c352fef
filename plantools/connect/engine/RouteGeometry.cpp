// Tag reading, route sizes, connector box angle and node dot of rigid routes.
#include "plantools/connect/engine/RouteGeometry.h"

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/db/Database.h"
#include "platform/host/geom/Angle.h"
#include "platform/host/geom/Tol.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

// Tags shorter than eight characters keep the defaults: factor 1, no node dot, no chamfer. In
// "VL_1.50K" the characters 3 to 6 are "1.50", so the box factor becomes 1.5, and the K at index 7
// asks for a node dot.
tRouteTag readRouteTag(const std::string& tag)
{
    tRouteTag result;
    if (tag.size() >= 8) {
        const std::string text = tag.substr(3, 4);
        char* end = nullptr;
        // strtod stops at the first character it cannot read, so "2___" still gives 2. Text
        // without a leading number leaves end at the start of the text, which the test below uses
        // to keep the default.
        const double factor = std::strtod(text.c_str(), &end);
        // Tags without a box carry placeholders there ("VL_____K"); they keep the factor 1.
        if (end != text.c_str() && std::isfinite(factor) && factor > 0.0)
            result.boxFactor = factor;
    }
    if (tag.size() >= 8) {
        const char mark = tag[7];
        result.node = mark == 'K' || mark == 'k';
        result.chamfer = mark == 'F' || mark == 'f';
    }
    return result;
}

// A size that the point or the tag does not ask for comes out as 0, and the planners take 0 as
// absent. jumpHeight and backOffset keep the sign of their setting, because backCorner and
// planRiserRoute read the side from the sign of the offset.
tRouteQuantities computeRouteQuantities(const ConnectionSettingsSnapshot& settings,
                                        const std::string& tag, int viaBox, int mediumDimension)
{
    const tRouteTag routeTag = readRouteTag(tag);
    const double unit = settings.drawingUnit;
    // The snapshot's fitting scale is already in drawing units.
    const double fittingScale = settings.fitScale;
    tRouteQuantities q;
    q.boxSize = viaBox ? routeTag.boxFactor * fittingScale : 0.0;
    q.chamferLength = routeTag.chamfer ? mediumDimension * settings.chamferFactor * unit : 0.0;
    q.nodeDiameter = routeTag.node ? settings.scale * settings.nodeDiameter * unit : 0.0;
    q.jumpHeight = settings.jump * unit;
    q.backOffset = settings.back * unit;
    q.toleranceLength = settings.tolerance * unit;
    q.fittingLength = 3.0 * fittingScale;
    return q;
}

int getConnectorBoxAngle(const host::geom::Point3d& connectionPoint,
                         const host::geom::Point3d& point, double routeAngle, int back,
                         int directionMode, double toleranceLength, double& angle)
{
    // Only a point on the connection point itself gives no box: one straight above or below
    // (a connection point over its pipe) still gets its box and its route down to the pipe.
    if (connectionPoint.distanceTo(point) < toleranceLength)
        return 0;
    constexpr double kQuarterTurn = std::numbers::pi / 2.0;
    const double dx = point.x - connectionPoint.x;
    const double dy = point.y - connectionPoint.y;
    // The two back cases together cover every back except 0. They turn the box a quarter turn to
    // opposite sides of the route, whatever the position of the point. When the function returns 0
    // above, angle keeps the caller's value.
    if (directionMode == 0 && back >= 1)
        angle = routeAngle + kQuarterTurn;
    else if (directionMode == 0 && back < 0)
        angle = routeAngle - kQuarterTurn;
    else if (std::hypot(dx, dy) <= host::geom::Tol::global().equalPoint())
        angle = routeAngle; // no way in plan: the box keeps the component's direction
    else
        angle = std::atan2(dy, dx);
    return 1;
}

// The band is centred on a circle of radius width / 2 and is itself width wide, so it reaches from
// the centre out to width. A width of 2 puts the vertices 1 to each side and fills a disc of
// diameter 4. The bulge of 1.0 makes each segment a half circle, and closing the polyline adds the
// second one.
std::unique_ptr<host::db::LwPolyline> createNodeDot(const host::geom::Point3d& point, double width)
{
    auto dot = std::make_unique<host::db::LwPolyline>();
    const double half = width * 0.5;
    dot->addVertexAt(0, {point.x - half, point.y}, 1.0);
    dot->addVertexAt(1, {point.x + half, point.y}, 1.0);
    dot->setClosed(true);
    dot->setConstantWidth(width);
    dot->setElevation(point.z);
    return dot;
}

namespace {

using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

// The pipe's infinite line cut with the vertical plane through the point along the plan angle.
std::optional<Point3d> cutWithVerticalPlane(const LineSeg3d& pipe, const Point3d& point,
                                            double angle)
{
    // The normal is horizontal and of unit length, so only the pipe's plan direction counts in the
    // cut. The height of the result comes from following the pipe, which may slope.
    const Vector3d normal(-std::sin(angle), std::cos(angle), 0.0);
    const Vector3d along = pipe.endPoint() - pipe.startPoint();
    const double denominator = normal.dotProduct(along);
    // The limit scales with the pipe's length, so long and short pipes count as parallel at the
    // same angle. A pipe of no length also ends here, before the division, since 0 <= 0.
    if (std::abs(denominator) <= 1e-12 * along.length())
        return std::nullopt;
    // t is not held to 0..1: the cut may lie beyond either end of the pipe, and pipeEndToMove then
    // tells which end has to follow.
    const double t = normal.dotProduct(point - pipe.startPoint()) / denominator;
    return pipe.startPoint() + along * t;
}

// The plan angle difference brought into (-pi, pi], so that directions on both sides of the
// negative X axis count as near.
double planAngleBetween(const Vector3d& a, const Vector3d& b)
{
    // Directions at 170 and -170 degrees differ by -340 as raw angles; normalizing turns that into
    // 20, so they count as neighbours.
    return host::geom::normalizeRadiansSigned(std::atan2(b.y, b.x) - std::atan2(a.y, a.x));
}

} // namespace

tMeeting findMeetingPoint(const Point3d& connectionPoint, const LineSeg3d& pipe, double routeAngle,
                          bool isometric, bool pressurePipe, const Point3d& targetPoint,
                          bool perpendicular)
{
    if (perpendicular) {
        // The foot is taken on the infinite line and in space, so on a sloping pipe it is not the
        // plan foot.
        const Point3d foot = pipe.line().closestPointTo(connectionPoint);
        return {foot, connectionPoint.z - foot.z};
    }
    constexpr double kQuarterTurn = std::numbers::pi / 2.0;
    // This cut is the first candidate and wins ties: the second one replaces it only when it is
    // strictly nearer to the reference point, or when this one does not exist.
    std::optional<Point3d> meeting =
        cutWithVerticalPlane(pipe, connectionPoint, routeAngle + kQuarterTurn);
    if (!isometric) {
        const double along = pressurePipe ? kQuarterTurn - routeAngle : routeAngle;
        const Point3d& reference = pressurePipe ? targetPoint : connectionPoint;
        const std::optional<Point3d> second = cutWithVerticalPlane(pipe, connectionPoint, along);
        if (second && (!meeting || second->distanceTo(reference) < meeting->distanceTo(reference)))
            meeting = second;
    }
    if (meeting)
        return {*meeting, connectionPoint.z - meeting->z};
    // Only a pipe parallel to both planes gets here; its plan foot serves.
    const Point3d flatStart(pipe.startPoint().x, pipe.startPoint().y, 0.0);
    // The foot is searched in plan with all heights at 0, and its parameter is then applied to the
    // real pipe to get the height there. The height difference of 0 makes planHorizontalRoute draw
    // one straight line to it.
    const Point3d flatEnd(pipe.endPoint().x, pipe.endPoint().y, 0.0);
    const LineSeg3d flat(flatStart, flatEnd);
    const double t = flat.paramOf(Point3d(connectionPoint.x, connectionPoint.y, 0.0));
    return {pipe.evalPoint(t), 0.0};
}

int pipeEndToMove(const LineSeg3d& pipe, const Point3d& endPoint, const Point3d& targetPoint,
                  bool trim)
{
    const double toStart = endPoint.distanceTo(pipe.startPoint());
    const double toEnd = endPoint.distanceTo(pipe.endPoint());
    if (!trim) {
        // The two distances add up to the pipe's length only for a point on the pipe. On a pipe
        // from 0 to 10 a point at 12 gives 12 + 2 = 14, so the nearer end, 1, moves; a point at 4
        // gives 4 + 6 = 10 and nothing moves. A point beside the pipe also counts as outside.
        if (toStart + toEnd > pipe.length() + 1e-10)
            return toStart < toEnd ? 0 : 1;
        return -1;
    }
    const Vector3d target = targetPoint - endPoint;
    // Towards the target means within 1 radian, about 57 degrees, in plan. The limit is wide
    // because the target seldom lies exactly in line with the pipe.
    const bool startTowardsTarget =
        std::abs(planAngleBetween(target, pipe.startPoint() - endPoint)) < 1.0;
    const bool endTowardsTarget =
        std::abs(planAngleBetween(target, pipe.endPoint() - endPoint)) < 1.0;
    // When both ends lie towards the target the direction decides nothing, and the nearer end
    // moves, so the longer part of the pipe remains.
    if (startTowardsTarget && endTowardsTarget)
        return toStart < toEnd ? 0 : 1;
    // The end lying towards the target stays and the opposite one is cut back. When neither lies
    // towards it, the start moves, as it does when only the end does.
    if (startTowardsTarget)
        return 1;
    return 0;
}

// The part of the riser on the target's side is kept. With the riser's start at 0, its end at 10,
// the connection at 4 and the target at 8, the start moves up and 4 to 10 remains; with the target
// at 2 the end moves down and 0 to 4 remains. Equal heights of target and connection take the
// second rule.
int riserEndToMove(const LineSeg3d& riser, const Point3d& connectionPoint,
                   const Point3d& targetPoint)
{
    const double startHeight = riser.startPoint().z;
    if (targetPoint.z > connectionPoint.z)
        return targetPoint.z > startHeight ? 0 : 1;
    return targetPoint.z < startHeight ? 0 : 1;
}

namespace {

// True when the two points lie in plan within the tolerance in X and in Y.
bool nearInPlan(const Point3d& a, const Point3d& b, double tolerance)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

Point3d atHeight(const Point3d& p, double z)
{
    return {p.x, p.y, z};
}

// The corner the route goes back to first, at right angles to the route angle. With a jump the
// sign of the offset selects the side; without one a back of 1 or more goes to the side
// farther from the meeting point, a negative back to the nearer side.
Point3d backCorner(const Point3d& connectionPoint, const Point3d& meeting, double routeAngle,
                   double backOffset, int back, bool withJump)
{
    const double across = routeAngle + std::numbers::pi / 2.0;
    const Vector3d side(std::cos(across), std::sin(across), 0.0);
    // The value of back plays no part here; without a jump it is the sign of the offset that is
    // dropped instead.
    if (withJump)
        return connectionPoint + side * backOffset;
    const double length = std::abs(backOffset);
    const Point3d one = connectionPoint + side * length;
    const Point3d other = connectionPoint - side * length;
    // Both candidates are brought to the meeting point's height, so the comparison is one of plan
    // distances. On a tie the candidate at route angle + 90 degrees counts as the farther one.
    const double oneDistance = atHeight(one, meeting.z).distanceTo(meeting);
    const double otherDistance = atHeight(other, meeting.z).distanceTo(meeting);
    const bool oneFarther = oneDistance >= otherDistance;
    if (back >= 1)
        return oneFarther ? one : other;
    return oneFarther ? other : one;
}

} // namespace

// The corner is measured from the connection point, not from start, which may already have left
// the box. Points therefore follow the order start, back corner, vertical leg, level leg, meeting
// point, and a leg without purpose is left out of the chain.
tRoutePlan planHorizontalRoute(const Point3d& start, const Point3d& connectionPoint,
                               const tMeeting& meeting, const tRouteQuantities& quantities,
                               int directionMode, double routeAngle, int back)
{
    tRoutePlan plan;
    plan.meeting = meeting.point;
    const Point3d& m = meeting.point;
    const double jump = quantities.jumpHeight;
    // The exact test also catches the fallback of findMeetingPoint, which returns a difference of
    // exactly 0.
    if (meeting.heightDifference == 0.0) {
        plan.points = {start, m};
        return plan;
    }
    if (directionMode == 1) {
        if (nearInPlan(m, connectionPoint, quantities.toleranceLength)) {
            // Within the tolerance the meeting point is shifted to lie exactly below or above the
            // start, so the single leg is truly vertical. The caller has to go on with
            // plan.meeting, not with the point it passed in.
            plan.meeting = atHeight(start, m.z);
            plan.points = {start, plan.meeting};
        } else if (jump > 0.0) {
            // With the start at height 3, the pipe at 0 and a jump of 0.5, the chain has the
            // heights 3, 0.5, 0.5 and 0. Without a jump the level leg runs at the start's height
            // and the vertical leg comes last.
            plan.points = {start, atHeight(start, m.z + jump), atHeight(m, m.z + jump), m};
        } else {
            plan.points = {start, atHeight(m, start.z), m};
        }
        return plan;
    }

    const bool withJump = jump > 0.0;
    const Point3d corner = back == 0 ? start
                                     : backCorner(connectionPoint, m, routeAngle,
                                                  quantities.backOffset, back, withJump);
    if (back != 0) {
        plan.jumpCorner = atHeight(corner, m.z + jump);
        const double quarter = std::numbers::pi / 2.0;
        plan.jumpRotation = back < 1 ? routeAngle + quarter : routeAngle - quarter;
    }
    // With the corner already over the meeting point a level leg would have almost no length, so
    // the route drops straight to the pipe.
    if (nearInPlan(m, corner, quantities.toleranceLength)) {
        plan.points = back == 0 ? std::vector<Point3d>{start, m} : std::vector{start, corner, m};
        return plan;
    }
    plan.points = {start};
    if (back != 0)
        plan.points.push_back(corner);
    // With a jump the level leg runs above the pipe and a last vertical leg leads down to it.
    // Without one it runs at the pipe's own height and ends on the pipe, so no further corner is
    // added.
    const double acrossHeight = m.z + (withJump ? jump : 0.0);
    plan.points.push_back(atHeight(corner, acrossHeight));
    if (withJump)
        plan.points.push_back(atHeight(m, acrossHeight));
    plan.points.push_back(m);
    return plan;
}

std::optional<Point3d> findRiserMeeting(const Point3d& connectionPoint, const LineSeg3d& riser)
{
    const Vector3d along = riser.endPoint() - riser.startPoint();
    // A level riser, or one of no length, has no single point at a given height, and the division
    // below would fail. A sloping riser is followed along its slope, beyond its ends if need be.
    if (std::abs(along.z) <= 1e-12 * along.length())
        return std::nullopt;
    const double t = (connectionPoint.z - riser.startPoint().z) / along.z;
    return riser.startPoint() + along * t;
}

std::vector<Point3d> planRiserRoute(const Point3d& start, const Point3d& connectionPoint,
                                    const Point3d& meeting, const tRouteQuantities& quantities,
                                    double routeAngle, double unit)
{
    const double across = routeAngle + std::numbers::pi / 2.0;
    const Vector3d acrossDirection(std::cos(across), std::sin(across), 0.0);
    const Vector3d routeDirection(std::cos(routeAngle), std::sin(routeAngle), 0.0);
    const Vector3d toMeeting = meeting - connectionPoint;
    const double fitting = quantities.fittingLength;
    const double back = quantities.backOffset;

    if (back == 0.0) {
        // The corner is the meeting point projected onto the route direction. With route angle 0
        // and the meeting point 5 along and 3 across, it lies at (5, 0) from the connection point.
        const Point3d corner =
            connectionPoint + routeDirection * toMeeting.dotProduct(routeDirection);
        if (corner.distanceTo(meeting) < fitting)
            return {start, meeting};
        // The start has left the box and would already lie past the corner, so a leg to the corner
        // would run backwards.
        if (quantities.boxSize > connectionPoint.distanceTo(corner))
            return {start, meeting};
        return {start, corner, meeting};
    }

    // offset is the part of the way that runs along the route. Keeping second = first + offset in
    // every later step keeps the middle leg parallel to the route.
    const Point3d plain = connectionPoint + acrossDirection * toMeeting.dotProduct(acrossDirection);
    const Vector3d offset = meeting - plain;
    const Vector3d side = back < 0.0 ? -acrossDirection : acrossDirection;
    Point3d first = connectionPoint + acrossDirection * back;
    Point3d second = first + offset;
    const double secondToMeeting = second.distanceTo(meeting);
    // A last leg shorter than a fitting is stretched to exactly one fitting length on the back
    // side, and first moves along. Within one drawing unit the two points count as the same, and
    // the final test drops second instead.
    if (secondToMeeting < fitting && secondToMeeting > unit) {
        second = meeting + side * fitting;
        first = second - offset;
    }
    // This correction comes last and wins over the one above. It may bring second close to the
    // riser again, which is why the distance is measured afresh below.
    if (first.distanceTo(connectionPoint) < fitting) {
        first = connectionPoint + side * fitting;
        second = first + offset;
    }
    if (second.distanceTo(meeting) >= fitting)
        return {start, first, second, meeting};
    return {start, first, meeting};
}

int intersectRouteWithPipe(const Point3d& point, double rotation, const LineSeg3d& pipe,
                           Point3d& result, bool bothAxes)
{
    std::optional<Point3d> crossing = cutWithVerticalPlane(pipe, point, rotation);
    if (bothAxes || !crossing) {
        const std::optional<Point3d> other =
            cutWithVerticalPlane(pipe, point, rotation + std::numbers::pi / 2.0);
        // result is written only when a crossing exists; on a return of 0 the caller's point is
        // unchanged.
        if (other && (!crossing || other->distanceTo(point) < crossing->distanceTo(point)))
            crossing = other;
    }
    if (!crossing)
        return 0;
    result = *crossing;
    return 1;
}

tRoutePlan planLoopRoute(const Point3d& point, const Point3d& crossing, bool heightsDiffer,
                         const tRouteQuantities& quantities, int directionMode, int back,
                         double rotation)
{
    tRoutePlan plan;
    plan.meeting = crossing;
    if (!heightsDiffer) {
        plan.points = {point, crossing};
        return plan;
    }
    const double jump = quantities.jumpHeight;
    // The jump height is measured from the pipe towards the point.
    const double jumpZ = point.z >= crossing.z ? crossing.z + jump : crossing.z - jump;

    if (directionMode == 0 && back != 0) {
        // The route first moves away from the crossing in plan, at the point's own height, since
        // the vector has no Z part. A negative back offset would move it towards the crossing.
        Vector3d away(point.x - crossing.x, point.y - crossing.y, 0.0);
        away.normalize();
        const Point3d moved = point + away * quantities.backOffset;
        plan.points = {point, moved};
        const double cornerZ = jump > 0.0 ? jumpZ : crossing.z;
        plan.points.push_back(atHeight(moved, cornerZ));
        if (jump > 0.0)
            plan.points.push_back(atHeight(crossing, cornerZ));
        plan.jumpCorner = atHeight(moved, cornerZ);
        const double quarter = std::numbers::pi / 2.0;
        plan.jumpRotation = back < 1 ? rotation + quarter : rotation - quarter;
        plan.points.push_back(crossing);
        return plan;
    }
    // A point straight above or below the crossing needs no level leg. Here the plan distance
    // itself is measured, not X and Y apart as in nearInPlan.
    if (atHeight(point, crossing.z).distanceTo(crossing) <= quantities.toleranceLength) {
        plan.points = {point, crossing};
        return plan;
    }
    // Without a jump, mode 0 goes vertically at the point and then level at the pipe's height;
    // other modes go level at the point's height and then vertically at the crossing.
    if (jump > 0.0)
        plan.points = {point, atHeight(point, jumpZ), atHeight(crossing, jumpZ), crossing};
    else if (directionMode == 0)
        plan.points = {point, atHeight(point, crossing.z), crossing};
    else
        plan.points = {point, atHeight(crossing, point.z), crossing};
    return plan;
}

bool wantsNodeDot(bool setNodes, const tRouteTag& tag, double nodeDiameter, bool trim)
{
    return setNodes && tag.node && nodeDiameter > 0.0 && !trim;
}

host::db::ObjectId addNodeDot(const Point3d& point, double nodeDiameter, host::db::ObjectId layerId)
{
    host::db::Database* database = host::db::workingDatabase();
    if (!database)
        return {};
    // createNodeDot fills twice the width it is given, so half the diameter yields a disc of the
    // full diameter.
    std::unique_ptr<host::db::LwPolyline> dot = createNodeDot(point, nodeDiameter * 0.5);
    dot->setDatabaseDefaults(*database);
    dot->setLayer(layerId);
    // Until the append below the dot belongs to this function, so an early return discards it and
    // leaves nothing in the drawing.
    if (!dot->setLineWeight(25) || !dot->setLinetype("CONTINUOUS"))
        return {};
    auto added = database->appendToModelSpace(std::move(dot));
    return added ? *added : host::db::ObjectId();
}
