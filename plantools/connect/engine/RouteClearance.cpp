// Moving a rigid route aside where it would run along a line of another medium.
#include "plantools/connect/engine/RouteClearance.h"

#include <cmath>
#include <optional>

using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Lines within a degree of each other count as parallel: sin(1 degree).
constexpr double kParallelSine = 0.01745240643728351;

// The point of the pipe's infinite line that the line through the point along the direction
// meets; nothing when they are parallel or pass each other.
std::optional<Point3d> meetPipeLine(const Point3d& from, const Vector3d& direction,
                                    const LineSeg3d& pipe, double tolerance)
{
    const Vector3d u = direction.normal();
    const Vector3d v = (pipe.endPoint() - pipe.startPoint()).normal();
    if (u.isZeroLength() || v.isZeroLength())
        return std::nullopt;
    const double b = u.dotProduct(v);
    const double denominator = 1.0 - b * b;
    if (denominator <= kParallelSine * kParallelSine)
        return std::nullopt;
    const Vector3d w = from - pipe.startPoint();
    const double d = u.dotProduct(w);
    const double e = v.dotProduct(w);
    // Parameters of the closest points: s along the route's line, t along the pipe's.
    const double s = (b * e - d) / denominator;
    const double t = (e - b * d) / denominator;
    const Point3d onRoute = from + u * s;
    const Point3d onPipe = pipe.startPoint() + v * t;
    if (onRoute.distanceTo(onPipe) > tolerance)
        return std::nullopt;
    return onPipe;
}

bool anyLegRunsAlong(const std::vector<Point3d>& points, const tRouteClearance& c,
                     std::optional<Vector3d>* legDirection = nullptr)
{
    for (std::size_t i = 1; i < points.size(); ++i) {
        const LineSeg3d leg(points[i - 1], points[i]);
        for (const LineSeg3d& other : c.others)
            if (runsAlong(leg, other, c.clearance, c.tolerance)) {
                if (legDirection)
                    *legDirection = points[i] - points[i - 1];
                return true;
            }
    }
    return false;
}

// The plan direction at right angles to the vector, unit length; nothing for a vertical one.
std::optional<Vector3d> acrossInPlan(const Vector3d& v)
{
    const Vector3d across(-v.y, v.x, 0.0);
    if (across.length() <= 1e-12 * v.length())
        return std::nullopt;
    return across.normal();
}

std::optional<Vector3d> alongInPlan(const Vector3d& v)
{
    const Vector3d flat(v.x, v.y, 0.0);
    if (flat.length() <= 1e-12 * v.length())
        return std::nullopt;
    return flat.normal();
}

// The route moved aside by the offset: a jog from the start, every later point moved, and the
// last leg led onto the pipe's line.
std::optional<tRoutePlan> movedAside(const tRoutePlan& plan, const LineSeg3d& pipe,
                                     const Vector3d& offset, double tolerance)
{
    const std::vector<Point3d>& points = plan.points;
    const std::size_t n = points.size();
    const Point3d& before = points[n - 2];
    const std::optional<Point3d> meeting =
        meetPipeLine(before + offset, points[n - 1] - before, pipe, tolerance);
    if (!meeting)
        return std::nullopt;
    tRoutePlan moved = plan;
    moved.points = {points.front(), points.front() + offset};
    for (std::size_t i = 1; i + 1 < n; ++i)
        moved.points.push_back(points[i] + offset);
    moved.points.push_back(*meeting);
    moved.meeting = *meeting;
    if (moved.jumpCorner)
        moved.jumpCorner = *moved.jumpCorner + offset;
    return moved;
}

} // namespace

bool runsAlong(const LineSeg3d& leg, const LineSeg3d& line, double clearance, double tolerance)
{
    const double length = leg.length();
    if (length <= tolerance || line.length() <= tolerance)
        return false;
    const Vector3d u = leg.direction();
    const Vector3d v = line.direction();
    if (u.crossProduct(v).length() > kParallelSine)
        return false;
    const Vector3d toStart = line.startPoint() - leg.startPoint();
    const Vector3d across = toStart - u * toStart.dotProduct(u);
    if (across.length() >= clearance - tolerance && across.length() > tolerance)
        return false;
    const double a = toStart.dotProduct(u);
    const double b = (line.endPoint() - leg.startPoint()).dotProduct(u);
    const double shared = std::min(length, std::max(a, b)) - std::max(0.0, std::min(a, b));
    return shared > tolerance;
}

tRoutePlan keepRouteApart(const tRoutePlan& plan, const LineSeg3d& pipe,
                          const tRouteClearance& clearance)
{
    std::optional<Vector3d> leg;
    if (plan.points.size() < 2 || clearance.step <= 0.0 ||
        !anyLegRunsAlong(plan.points, clearance, &leg))
        return plan;
    std::vector<Vector3d> sides;
    for (const std::optional<Vector3d>& side :
         {acrossInPlan(*leg), alongInPlan(pipe.endPoint() - pipe.startPoint())}) {
        if (!side)
            continue;
        const Vector3d first = side->dotProduct(clearance.away) >= 0.0 ? *side : -*side;
        sides.push_back(first);
        sides.push_back(-first);
    }
    for (const double steps : {1.0, 2.0})
        for (const Vector3d& side : sides) {
            const std::optional<tRoutePlan> moved =
                movedAside(plan, pipe, side * (clearance.step * steps), clearance.tolerance);
            if (moved && !anyLegRunsAlong(moved->points, clearance))
                return *moved;
        }
    return plan;
}
