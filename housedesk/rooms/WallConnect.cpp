// ConnectWalls: two picked architecture walls joined at their common point, or, side by side,
// brought to a common end and bridged by a filler wall.
#include "housedesk/rooms/WallConnect.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/building/WallConnectionList.h"
#include "housedesk/rooms/WallGenerator.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Line3d.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace housedesk::rooms {

using host::db::ObjectId;
using host::geom::Line3d;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Tol;
using host::geom::Vector3d;

namespace {

// Longer than twice its width: a wall 240 wide must be more than 480 long. addCleanupOverride
// refuses shorter walls.
bool connectIsLongWall(const AecDbWall& wall)
{
    return wall.length() > 2.0 * wall.width();
}

bool connectHasConnectionAt(ObjectId wall, int type)
{
    building::CWallConnectionList list;
    return list.query(wall) > 0 && list.findReferingType(type) >= 0;
}

// Gives 1 for the start and 3 for the end, with a tie going to the end. The same codes are passed
// to connectHasConnectionAt as connection types, so the two must stay in step.
int connectNearerEnd(const LineSeg3d& s, const Point3d& p)
{
    return s.startPoint().distanceTo(p) < s.endPoint().distanceTo(p) ? 1 : 3;
}

// Puts the nearer end on `p` and keeps the other end and the direction, so the wall may grow or
// shrink.
LineSeg3d connectMoveNearerEnd(const LineSeg3d& s, const Point3d& p)
{
    return connectNearerEnd(s, p) == 1 ? LineSeg3d(p, s.endPoint()) : LineSeg3d(s.startPoint(), p);
}

} // namespace

LineSeg3d wallCleanupLine(const AecDbWall& wall)
{
    if (wall.useJustificationLineForCleanups())
        return wall.baseline();
    return wallCentreLine(wall);
}

// Gives `w1` a larger cleanup radius at its end nearer to `w2`, so that the radius reaches the
// other wall without moving an axis; `w2` is only read. `x` is the largest radius allowed. False
// means nothing was joined, and connectTwoWalls may then move an axis instead.
bool addCleanupOverride(ObjectId w1, ObjectId w2, double x)
{
    AecDbWall first;
    AecDbWall second;
    if (!first.open(w1) || !second.open(w2) || !connectIsLongWall(first) ||
        !connectIsLongWall(second))
        return false;
    const LineSeg3d c1 = wallCleanupLine(first);
    const LineSeg3d c2 = wallCleanupLine(second);
    const double b = c2.distanceTo(c1.startPoint());
    const double c = c2.distanceTo(c1.endPoint());
    const Point3d e = b < c ? c1.startPoint() : c1.endPoint();
    const double m = std::min(e.distanceTo(c2.startPoint()), e.distanceTo(c2.endPoint()));
    // The ends already meet, so there is no gap for a radius to bridge.
    if (m <= 1e-10)
        return false;
    // One percent over the gap, so the radius reaches past it. With x = 200, a gap of 150 between
    // ends gives 151.5. A gap of 300 gives 303, which is too much, so the shortest distance
    // between the lines is tried: 120 gives 121.2.
    double r = 1.01 * m;
    if (r > x) {
        const double apart = segmentDistance(c1, c2);
        r = 1.01 * apart;
        if (apart <= 1e-10 || r > x)
            return false;
    }
    // Refuses a radius longer than the wall itself, or one larger than the distance from `w1` to
    // both ends of `w2`.
    if (r > c1.length() || (r > c1.distanceTo(c2.startPoint()) && r > c1.distanceTo(c2.endPoint())))
        return false;
    AecWallCleanupRadiusOverride override;
    override.setJointLocation(b < c ? AecWallCleanupRadiusOverride::kStart
                                    : AecWallCleanupRadiusOverride::kEnd);
    override.setCleanupRadius(r);
    return first.addWallStyleOverride(override) && first.write();
}

// Bridges the shortest gap between the two cleanup lines with a new wall that takes its base
// height and layer from `a`. `out` is null unless the wall was appended, and a gap below `x` gets
// no filler.
bool addFillerWall(ObjectId& out, ObjectId a, ObjectId b, double x)
{
    out = ObjectId();
    AecDbWall wa;
    AecDbWall wb;
    if (!wa.open(a) || !wb.open(b))
        return false;
    Point3d p1;
    Point3d p2;
    wallCleanupLine(wa).closestPointsTo(wallCleanupLine(wb), p1, p2);
    const double g = p1.distanceTo(p2);
    if (g < x)
        return false;
    AecDbWall filler;
    // The width is half the mean of both walls, but at most three quarters of the gap: a gap of
    // 200 between walls 240 and 120 wide gives min(150, 90) = 90.
    if (!filler.set(p1, p2, Vector3d(0, 0, 1)) ||
        !filler.setInstanceWidth(std::min(0.75 * g, (wa.width() + wb.width()) / 4.0)))
        return false;
    filler.setBaseHeight(wa.baseHeight());
    out = filler.append(nullptr, wa.layer());
    return !out.isNull();
}

// Walls whose axes meet are joined at that point, and parallel ones are brought to a common end.
// `message` is filled only when differing heights explain the failure; any other false leaves it
// empty for the caller to word.
bool connectTwoWalls(ObjectId a, ObjectId b, CString& message)
{
    message.Empty();
    if (a == b)
        return false;
    AecDbWall wa;
    AecDbWall wb;
    if (!wa.open(a) || !wb.open(b))
        return false;
    // Both walls are put in one cleanup group, that of `a`, before their geometry is examined.
    if (wb.cleanupGroupDefId() != wa.cleanupGroupDefId()) {
        wb.setCleanupGroupDefId(wa.cleanupGroupDefId());
        wb.write();
    }
    const double u = building::getDrawingUnit();
    // The largest cleanup radius: 200 units, or the width of the wider wall if that is more, so
    // 365 for walls 240 and 365 wide.
    double x = 200.0 * u;
    if (wa.width() > x || wb.width() > x)
        x = std::max(wa.width(), wb.width());
    const Tol tol(u, 0.017453292519943295);
    // Both axes as they were before any change. The decisions below compare against these, not
    // against the moved walls.
    const LineSeg3d sa = wa.baseline();
    const LineSeg3d sb = wb.baseline();
    const Line3d la = sa.line();
    const Line3d lb = sb.line();
    const double eps = Tol::global().equalPoint();

    const bool parallel = la.isParallelTo(lb, tol);
    const std::optional<Point3d> at = parallel ? std::nullopt : la.intersectWith(lb, tol);
    if (at) {
        const Point3d p = *at;
        const LineSeg3d movedA = connectMoveNearerEnd(sa, p);
        const LineSeg3d movedB = connectMoveNearerEnd(sb, p);
        // A wall is held when moving its nearer end to `p` would disturb it: `p` lies inside its
        // axis, so the move would cut a piece off; that end already has a connection; or the end
        // is the start and the wall has openings.
        auto held = [&](ObjectId id, const LineSeg3d& s) {
            const int end = connectNearerEnd(s, p);
            AecDbWall w;
            return isStrictlyInside(s, p, eps) || connectHasConnectionAt(id, end) ||
                   (end == 1 && w.open(id) && !w.getOpeningsFor(false).empty());
        };
        const bool heldA = held(a, sa);
        const bool heldB = held(b, sb);
        if (!heldA)
            setWallAxis(a, movedA);
        if (!heldB)
            setWallAxis(b, movedB);
        // The free wall has been moved to `p` and now tries to reach the held one by its radius.
        // If that is refused, the held wall is moved after all, but only where this lengthens it;
        // it is never shortened.
        if (!heldA && heldB) {
            if (!addCleanupOverride(a, b, x) && movedB.length() > sb.length())
                setWallAxis(b, movedB);
        } else if (heldA && heldB) {
            // With both held, the longer wall gets the radius, or `b` when they are equal. If that
            // is refused, each wall may still be lengthened to `p`.
            const bool aLonger = sa.length() > sb.length();
            if (!addCleanupOverride(aLonger ? a : b, aLonger ? b : a, x)) {
                if (movedA.length() > sa.length())
                    setWallAxis(a, movedA);
                if (movedB.length() > sb.length())
                    setWallAxis(b, movedB);
            }
        } else if (heldA && !heldB) {
            if (!addCleanupOverride(b, a, x) && movedA.length() > sa.length())
                setWallAxis(a, movedA);
        }
        return true;
    }
    if (parallel) {
        // Both ends of `b` are projected onto the line of `a`, and the one closer to `a` wins.
        // With `a` from 0 to 1000 and `b` from 1200 to 3000 beside it, that is 1200, and `a` is
        // extended to it.
        const Point3d q1 = la.closestPointTo(sb.startPoint());
        const Point3d q2 = la.closestPointTo(sb.endPoint());
        const Point3d q = sa.distanceTo(q1) <= sa.distanceTo(q2) ? q1 : q2;
        // If that end of `a` already has a connection, `a` stays and `b` is fitted to it the same
        // way: in the example `b` would then start at 1000.
        if (connectHasConnectionAt(a, connectNearerEnd(sa, q))) {
            const Point3d r1 = lb.closestPointTo(sa.startPoint());
            const Point3d r2 = lb.closestPointTo(sa.endPoint());
            const Point3d r = sb.distanceTo(r1) <= sb.distanceTo(r2) ? r1 : r2;
            setWallAxis(b, connectMoveNearerEnd(sb, r));
        } else {
            setWallAxis(a, connectMoveNearerEnd(sa, q));
        }
        const double t = segmentDistance(sa, sb);
        // More than 100 units apart calls for a filler wall; between one unit and 100 a cleanup
        // radius on the longer wall is tried; closer axes need neither.
        if (t > 100.0 * u) {
            ObjectId filler;
            addFillerWall(filler, a, b, 100.0 * u);
        } else if (std::abs(t) > u) {
            const bool aLonger = sa.length() > sb.length();
            addCleanupOverride(aLonger ? a : b, aLonger ? b : a, x);
        }
        return true;
    }
    // Reached when the axes are not parallel and yet have no common point. Only the heights of the
    // start points are compared.
    if (std::abs(sa.startPoint().z - sb.startPoint().z) > 1e-10)
        message = app::translate("Wände befinden sich auf unterschiedlichen Höhen.");
    return false;
}

namespace {

// A picked architecture wall; null when the user picked nothing (other objects are passed
// over and the prompt comes again).
ObjectId connectPickWall(const CString& prompt)
{
    for (;;) {
        host::db::ads_name entity = {0, 0};
        host::db::ads_point point = {0, 0, 0};
        if (host::editor::acedEntSel(prompt.GetString(), entity, point) != host::db::RTNORM)
            return ObjectId();
        ObjectId id;
        AecDbWall wall;
        // Opening the picked object as a wall is the type test; a failure leads back to the
        // prompt.
        if (host::db::acdbGetObjectId(id, entity) == 0 && wall.open(id))
            return id;
    }
}

} // namespace

void cmdConnectWalls()
{
    // Repeats pair by pair until a pick returns null. Ending at the second prompt leaves the first
    // wall unchanged.
    for (;;) {
        const ObjectId a = connectPickWall(app::translate("\n1. Wand zeigen: "));
        if (a.isNull())
            return;
        const ObjectId b = connectPickWall(app::translate("verbinden mit 2. Wand: "));
        if (b.isNull())
            return;
        CString message;
        if (connectTwoWalls(a, b, message)) {
            host::editor::acutPrintf("%s", app::translate("fertig").GetString());
            continue;
        }
        if (message.IsEmpty())
            message = app::translate("Wände konnten nicht verbunden werden.");
        host::editor::acutPrintf("\n%s", message.GetString());
    }
}

} // namespace housedesk::rooms
