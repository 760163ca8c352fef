// Chamfered bends of rigid routes at their pipes.
#include "plantools/connect/engine/RouteChamfers.h"

#include <algorithm>
#include <cmath>

using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The point `length` from `from` towards `to`; `from` itself when the two coincide.
Point3d towards(const Point3d& from, const Point3d& to, double length)
{
    const Vector3d way = to - from;
    const double distance = way.length();
    if (distance <= 1e-12)
        return from;
    return from + way * (length / distance);
}

// True when the point stands above the meeting point at the jump height.
bool isAboveMeeting(const Point3d& point, const Point3d& meeting, double jumpHeight)
{
    constexpr double kSame = 1e-9;
    return std::abs(point.x - meeting.x) <= kSame && std::abs(point.y - meeting.y) <= kSame &&
           std::abs(point.z - (meeting.z + jumpHeight)) <= kSame;
}

} // namespace

tChamferedRoute chamferRoute(const tRoutePlan& plan, bool heightsDiffer, int directionMode,
                             double jumpHeight, double chamferLength, const Vector3d& towardsTarget)
{
    tChamferedRoute route{plan.points, plan.meeting};
    std::vector<Point3d>& p = route.points;
    if (chamferLength <= 0.0 || p.size() < 2)
        return route;
    const Point3d m = plan.meeting;
    const std::size_t n = p.size();
    const double c = chamferLength;

    if (heightsDiffer && directionMode == 1 && n == 4) {
        // Up to the jump height, across, down: the across line stops short and the last line
        // runs from there to the chamfer end.
        const double cut = std::min(c, p[1].distanceTo(p[2]));
        route.end = m + towardsTarget * cut;
        p = {p[0], p[1], towards(p[2], p[1], cut), route.end};
        return route;
    }
    if (heightsDiffer && directionMode == 1 && n == 3) {
        // Across at the point's height, then down: both corners cut; the vertical line keeps
        // room for both.
        const double vertical = p[1].distanceTo(m);
        const double first = std::min({c, p[0].distanceTo(p[1]), vertical * 0.5});
        const double second = std::min(c, vertical * 0.5);
        route.end = m + towardsTarget * second;
        p = {p[0], towards(p[1], p[0], first), towards(p[1], m, first), towards(m, p[1], second),
             route.end};
        return route;
    }
    if (heightsDiffer && directionMode == 0 && jumpHeight > 0.0 && n >= 3 &&
        isAboveMeeting(p[n - 2], m, jumpHeight)) {
        // Over a jump: the corners above and at the meeting point are cut alike, by no more
        // than the across line, not at all when the jump is lower than the chamfer, and by at
        // most a third of a low jump so that the three lines keep their shape.
        const Point3d across = p[n - 3];
        const Point3d above = p[n - 2];
        double cut = std::min(c, across.distanceTo(above));
        if (jumpHeight < cut)
            cut = 0.0;
        else if (jumpHeight < 3.0 * c)
            cut = std::min(cut, jumpHeight / 3.0);
        route.end = m + towardsTarget * cut;
        p.resize(n - 2);
        p.push_back(towards(above, across, cut));
        p.push_back(towards(above, m, cut));
        p.push_back(towards(m, above, cut));
        p.push_back(route.end);
        return route;
    }
    // Every other route: the bend at the pipe is cut, by no more than the line before it.
    const double cut = std::min(c, p[n - 2].distanceTo(m));
    route.end = m + towardsTarget * cut;
    p.back() = towards(m, p[n - 2], cut);
    p.push_back(route.end);
    return route;
}
