// The loop-through route: a pipe led through the two points of a connector box.
#include "plantools/connect/engine/CConnEngine.h"

#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/ConnectionSettings.h"
#include "plantools/connect/engine/RouteGeometry.h"
#include "plantools/connect/engine/RouteLines.h"
#include "plantools/connect/engine/RouteSupport.h"
#include "plantools/connect/engine/tConnection.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

using ConnTypes::AttrArray;
using ConnTypes::tAttrData;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The box's two points that the pipe is led through (the shipped box has just these, its inlet
// and outlet). A box of the user's with more points offers the two lying farthest apart along
// the pipe: those the pipe passes side by side. With trim only the one nearer to the target
// point is used.
AttrArray loopPoints(const AttrArray& points, const LineSeg3d& pipe, const Point3d& targetPoint,
                     bool trim)
{
    // One or two points pass through unchanged and an empty list stays empty; the search for the
    // widest pair starts at three.
    AttrArray pair = points;
    if (points.size() > 2) {
        const Vector3d along = pipe.endPoint() - pipe.startPoint();
        std::size_t first = 0;
        std::size_t second = 1;
        double widest = -1.0;
        // Every pair is compared by its distance along the pipe. The direction is not normalised,
        // which scales all spreads by the pipe's length and leaves their order as it is. Points
        // standing at 0, 40 and 100 along the pipe give the first and the third.
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                const double spread =
                    std::abs((points[j].position - points[i].position).dotProduct(along));
                // Starting from -1 lets the first pair win even when no point is offset along the
                // pipe. The margin keeps an earlier pair when a later one is equally wide but for
                // rounding, so the choice is stable.
                if (spread > widest + 1e-9) {
                    widest = spread;
                    first = i;
                    second = j;
                }
            }
        }
        pair = {points[first], points[second]};
    }
    // When both points are equally far from the target point, the first one stays.
    if (trim && pair.size() > 1) {
        const bool secondNearer =
            pair[1].position.distanceTo(targetPoint) < pair[0].position.distanceTo(targetPoint);
        pair = {pair[secondNearer ? 1 : 0]};
    }
    return pair;
}

void rememberGap(RigidConn::tConnection& target, const tBreakPair& gap)
{
    // The gap is kept twice: in the pending list, from which the pipe is split once all components
    // are routed, and in the target, whose copy becomes the connection's stored record.
    addPendingBreakPoints(gap.first, gap.second);
    target.m_restorePointA = gap.first;
    target.m_restorePointB = gap.second;
}

} // namespace

// Returns 1 when the loop was drawn and the pipe's ends were written back, 0 when this route does
// not apply or a step failed. With m_mode 0 the box points are joined to the pipe by
// perpendiculars; otherwise the route follows the rotation of the point's owner. The given point
// is marked used only once the route has succeeded.
int CConnEngine::planRigidRoute(const tAttrData& point, RigidConn::tConnection& target, int trim)
{
    const ConnectionSettingsSnapshot& settings = connectionSettings();
    ObjectId layerId;
    LineSeg3d segment;
    {
        // The pipe is held open for reading in this scope only, because both ways below open it
        // again for writing. From here on they work with the copied segment and layer.
        ObjectPtr<host::db::Line> pipe(target.m_pipe);
        if (!pipe)
            return 0;
        segment.set(pipe->start(), pipe->end());
        layerId = pipe->layerId();
    }

    if (m_mode == 0) {
        if (!ObjectPtr<host::db::Attribute>(point.attributeId))
            return 0;
        ObjectId box;
        getConnectorBox(box, point, 0.0, layerId);
        if (box.isNull())
            return 0;
        AttrArray boxPoints;
        // This way goes on only with exactly two connections of the target's medium; any other
        // number ends it before a line is drawn.
        if (getConnections(box, target.m_medium, false, boxPoints) != 2)
            return 0;
        boxPoints = loopPoints(boxPoints, segment, target.m_targetPoint, trim != 0);
        ObjectPtr<host::db::Line> pipe(target.m_pipe, OpenMode::ForWrite);
        if (!pipe)
            return 0;
        std::vector<Point3d> feet;
        const host::geom::Line3d line = segment.line();
        for (const tAttrData& boxPoint : boxPoints) {
            // The foot is taken on the unbounded line through the pipe, so it may lie beyond the
            // pipe's ends.
            feet.push_back(line.closestPointTo(boxPoint.position));
            addRouteLinesOnLayer(*this, {boxPoint.position, feet.back()}, layerId);
            setConnectionUsed(boxPoint, 1);
        }
        // With trim there is one box point and so one foot, and cutLoopGap gets no second point.
        const std::optional<Point3d> second =
            feet.size() > 1 ? std::optional<Point3d>(feet[1]) : std::nullopt;
        // The pipe's ends are written back from segment after this call, so what cutLoopGap
        // changes in it reaches the drawing.
        const tBreakPair gap =
            cutLoopGap(segment, feet[0], second, target.m_targetPoint, trim != 0, false);
        pipe->setStartPoint(segment.startPoint());
        pipe->setEndPoint(segment.endPoint());
        rememberGap(target, gap);
        setConnectionUsed(point, 1);
        return 1;
    }

    // A riser is met by the ordinary route.
    const Vector3d along = segment.endPoint() - segment.startPoint();
    // Anything rising at 45 degrees or more counts as a riser: a pipe along (3, 4, 5) has a ground
    // length of 5 and ends here, one along (3, 4, 4) goes on. A pipe of no length ends here too,
    // as 0 >= 0.
    if (std::abs(along.z) >= std::hypot(along.x, along.y))
        return 0;
    // The angle stays 0 when the owner's rotation cannot be read.
    double rotation = 0.0;
    getAttributeOwnerRotation(point.attributeId, rotation);
    const bool bothAxes = m_isometric == 0;
    Point3d crossing;
    if (!intersectRouteWithPipe(point.position, rotation, segment, crossing, bothAxes))
        return 0;
    // The box is set at a right angle to the way from the point to the pipe, so that its two
    // points lie along the pipe. With the point at (0, 0) and the crossing at (0, -10) the way
    // runs at -90 degrees and the box stands at 0.
    const double boxAngle =
        std::atan2(crossing.y - point.position.y, crossing.x - point.position.x) +
        std::numbers::pi / 2.0;
    ObjectId box;
    getConnectorBox(box, point, boxAngle, layerId);
    if (box.isNull())
        return 0;
    AttrArray boxPoints;
    // The points are asked for by any water medium here, not by the target's own as in the way
    // above, and only free ones count: a box already in use may have one left or none.
    getFreeConnections(box, ConnTypes::kAllWater, false, boxPoints);
    if (boxPoints.empty())
        return 0;
    if (boxPoints.size() == 1) {
        // One point left on the box: an ordinary route from it. The route drawing starts its
        // own list of created ids, so a box placed here is kept in front of them.
        const std::vector<ObjectId> placed = m_created;
        const int drawn = drawRigidConnection(boxPoints[0], target, trim, 0);
        m_created.insert(m_created.begin(), placed.begin(), placed.end());
        if (drawn)
            setConnectionUsed(point, 1);
        return drawn;
    }
    double boxRotation = 0.0;
    if (getBlockRotation(box, boxRotation) && !sameDirection(boxRotation, boxAngle)) {
        // A box standing there another way is turned like a new one, so that its two
        // points lie along the pipe.
        double difference = 0.0;
        rotateBlockReference(box, boxAngle, point.position, difference);
        // Turning the box moves its points, so the positions read before are stale and are fetched
        // again.
        if (getFreeConnections(box, ConnTypes::kAllWater, false, boxPoints) < 2)
            return 0;
    }
    boxPoints = loopPoints(boxPoints, segment, target.m_targetPoint, trim != 0);

    const std::string tagText = point.GetTag();
    const tRouteTag tag = readRouteTag(tagText);
    const tRouteQuantities q =
        computeRouteQuantities(settings, tagText, point.viaBox, target.m_mediumDimension);
    std::vector<Point3d> crossings;
    // The crossings of all box points are found before the first line is drawn, so a point that
    // misses the pipe ends the route without leaving half of it. Entry i of crossings belongs to
    // entry i of boxPoints.
    for (const tAttrData& boxPoint : boxPoints) {
        Point3d boxCrossing;
        if (!intersectRouteWithPipe(boxPoint.position, rotation, segment, boxCrossing, bothAxes))
            return 0;
        crossings.push_back(boxCrossing);
    }
    // The height is judged once, by the first crossing against the component's point, and holds
    // for both branches. A difference of up to one drawing unit counts as level.
    const bool heightsDiffer = std::abs(crossings[0].z - point.position.z) > settings.drawingUnit;
    for (std::size_t i = 0; i < boxPoints.size(); ++i) {
        const tRoutePlan plan = planLoopRoute(boxPoints[i].position, crossings[i], heightsDiffer, q,
                                              settings.directionMode, settings.back, rotation);
        addRouteLinesOnLayer(*this, plan.points, layerId);
        if (plan.jumpCorner)
            addJumpSymbol(*this, *plan.jumpCorner, plan.jumpRotation, layerId);
        if (wantsNodeDot(settings.setNodes != 0, tag, q.nodeDiameter, trim != 0))
            addRouteNodeDot(*this, crossings[i], q.nodeDiameter, layerId);
        setConnectionUsed(boxPoints[i], 1);
    }

    ObjectPtr<host::db::Line> pipe(target.m_pipe, OpenMode::ForWrite);
    if (!pipe)
        return 0;
    // As above, trim leaves one crossing and the second is passed as absent.
    const std::optional<Point3d> second =
        crossings.size() > 1 ? std::optional<Point3d>(crossings[1]) : std::nullopt;
    const tBreakPair gap =
        cutLoopGap(segment, crossings[0], second, target.m_targetPoint, trim != 0, true);
    pipe->setStartPoint(segment.startPoint());
    pipe->setEndPoint(segment.endPoint());
    rememberGap(target, gap);
    setConnectionUsed(point, 1);
    return 1;
}
