// The variant search of the automatic line connection.
#include "plantools/connect/lines/AutoConnect.h"

#include "platform/host/geom/Line3d.h"

#include <array>
#include <cmath>
#include <optional>

using host::geom::Line3d;
using host::geom::Plane;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace plantools::connect {
namespace {

using Points = std::vector<Point3d>;

// Where the line from `from` along `direction` crosses the plane at an angle; nothing when it
// runs too flat to it.
std::optional<Point3d> crossing(const Point3d& from, const Vector3d& direction, const Plane& plane)
{
    // With the limit 0.3, a leg must rise more than about 17.5 degrees out of the plane. The
    // absolute value accepts either side, and a crossing behind `from` counts too, because the
    // line is unbounded.
    if (std::fabs(direction.normal().dotProduct(plane.normal())) <= kMinCrossingCosine)
        return std::nullopt;
    return plane.intersectWith(Line3d(from, direction));
}

// The crossing of the ray from S along r with the plane, only ahead of S.
std::optional<Point3d> rayCrossing(const Point3d& from, const Vector3d& direction,
                                   const Plane& plane)
{
    const Line3d ray(from, direction);
    const std::optional<Point3d> at = plane.intersectWith(ray);
    // The line runs both ways, so a negative parameter marks a hit behind the start; a hit at the
    // start itself counts. No steepness limit applies here, unlike in crossing().
    if (!at || ray.paramOf(*at) < 0.0)
        return std::nullopt;
    return at;
}

Points joined(const Points& prefix, std::initializer_list<Point3d> tail)
{
    // The prefix is copied because the caller hangs several different tails on the same one.
    Points out = prefix;
    out.insert(out.end(), tail);
    return out;
}

// Each walk leaves S along the ray, crosses the constraint planes in their order, then reaches E
// through the end planes. Per call up to 2^n axis choices times 6 orders times 5 tails are
// offered: 30 without constraint planes, 120 with two. addVariant drops the repeats.
void offerWalks(tAutoConnectData& data, const Vector3d& ray, const Plane& w, const Plane& v,
                const Plane& u)
{
    const Point3d& s = data.start;
    const Point3d& e = data.end;
    const std::size_t n = data.constraintPlanes.size();
    const std::array<std::array<const Plane*, 3>, 6> orders = {{
        {&w, &u, &v},
        {&w, &v, &u},
        {&u, &w, &v},
        {&u, &v, &w},
        {&v, &w, &u},
        {&v, &u, &w},
    }};
    // Bit i of k chooses the axis followed after constraint plane i: with two planes, k = 2 takes
    // the first axis after plane 0 and the second after plane 1. Without planes the loop still
    // runs once, for the plain walk.
    for (unsigned long k = 0; k < (1ul << n); ++k) {
        for (const auto& [q1, q2, q3] : orders) {
            Points prefix{s};
            Point3d at = s;
            Vector3d direction = ray;
            bool walked = true;
            for (std::size_t i = 0; i < n && walked; ++i) {
                const Plane& plane = data.constraintPlanes[i];
                const std::optional<Point3d> hit = crossing(at, direction, plane);
                if (!hit) {
                    walked = false;
                    break;
                }
                prefix.push_back(*hit);
                at = *hit;
                Vector3d first, second;
                planeAxes(plane, first, second);
                // The next leg runs inside the plane just hit, so a following plane parallel to
                // this one cannot be crossed and ends the walk.
                direction = (k >> i) & 1ul ? second : first;
            }
            if (!walked)
                continue;
            const std::optional<Point3d> x = crossing(at, direction, *q1);
            if (!x)
                continue;
            prefix.push_back(*x);
            // The end planes pass through E at right angles to each other, so a foot on one stays
            // on those reached before. After three planes z and z2 fall on E, and addVariant folds
            // the repeated point. The two chains differ in which of q2 and q3 comes first.
            const Point3d y = q2->closestPointTo(*x);
            const Point3d z = q3->closestPointTo(y);
            const Point3d y2 = q3->closestPointTo(*x);
            const Point3d z2 = q2->closestPointTo(y2);
            addVariant(data, joined(prefix, {y, z, e}));
            addVariant(data, joined(prefix, {y2, z2, e}));
            addVariant(data, joined(prefix, {y, e}));
            addVariant(data, joined(prefix, {y2, e}));
            addVariant(data, joined(prefix, {e}));
        }
    }
}

void offerRayLegs(tAutoConnectData& data, const Vector3d& ray, const Plane& w, const Plane& v,
                  const Plane& u)
{
    const Point3d& s = data.start;
    const Point3d& e = data.end;
    const double length = (e - s).length();
    // A hit counts only when nearer to S than E is. With E at (3, 4, 0) from S and the ray along
    // x, the plane x = 3 is hit at length 3, below 5, which gives legs of 3 and 4.
    if (const auto a = rayCrossing(s, ray, w); a && (*a - s).length() < length) {
        addVariant(data, {s, *a, e});
        addVariant(data, {s, *a, v.closestPointTo(*a), e});
        addVariant(data, {s, *a, u.closestPointTo(*a), e});
    }
    // Without E the routes end where the two end planes meet, on the second line's axis.
    if (const auto b = rayCrossing(s, ray, v); b && (*b - s).length() < length) {
        addVariant(data, {s, *b, e});
        addVariant(data, {s, *b, w.closestPointTo(*b), e});
        // This route ends at the foot instead of E, so addVariant keeps it only where the foot
        // falls on the second segment.
        addVariant(data, {s, *b, u.closestPointTo(*b)});
    }
    if (const auto c = rayCrossing(s, ray, u); c && (*c - s).length() < length) {
        addVariant(data, {s, *c, e});
        addVariant(data, {s, *c, w.closestPointTo(*c), e});
        addVariant(data, {s, *c, v.closestPointTo(*c)});
    }
}

// Lines that point at each other: routes through the middle of the offset between them.
void offerOpposed(tAutoConnectData& data, double a, double b, double c)
{
    const Point3d& s = data.start;
    const Point3d& e = data.end;
    const Vector3d& d1 = data.startFrame.direction;
    const Vector3d& p1 = data.startFrame.perpendicular;
    const Vector3d& c1 = data.startFrame.thirdAxis;
    const Vector3d& d2 = data.endFrame.direction;
    const Vector3d offset = e - s;
    // S and E coincide, so there is no direction to normalise.
    if (offset.isZeroLength())
        return;
    const Vector3d unit = offset.normal();
    // The offset seen across the lines: along d2 onto the plane perpendicular to d1.
    const Vector3d across = offset - d2 * (offset.dotProduct(d1) / d2.dotProduct(d1));
    // The caller ensures that d2 runs against d1, so the divisor above is -1. With d1 = (1, 0, 0)
    // and offset (10, 4, 0), across is (0, 4, 0): only the sideways part is left, and it may lie
    // along one cross axis or need both.
    const bool acrossParallelP = !across.isZeroLength() && across.isParallelTo(p1);
    const bool acrossParallelC = !across.isZeroLength() && across.isParallelTo(c1);
    if (unit.dotProduct(d1) > kPositiveDot && unit.dotProduct(p1) > kPositiveDot) {
        // Both points sit halfway along the lines' direction: for that offset, m1 is (5, 0, 0) and
        // m2 is (5, 4, 0). The route stops at m2, so it is kept only if m2 lies on the second
        // line.
        const Point3d m1 = s + d1 * (a / 2);
        const Point3d m2 = e + d2 * (a / 2);
        addVariant(data, {s, m1, m2});
        if (!acrossParallelP && !acrossParallelC) {
            // The sideways offset has parts along both cross axes; the two routes take them in
            // opposite order.
            addVariant(data, {s, m1, m1 + c1 * c, m2});
            addVariant(data, {s, m1, m1 + p1 * b, m2});
        }
        return;
    }
    if (unit.dotProduct(d1) <= kPositiveDot && !d1.isCodirectionalTo(unit) &&
        unit.dotProduct(p1) > kPositiveDot) {
        if (acrossParallelP) {
            // E lies level with or behind S here, so the route leaves sideways by half of b. With
            // a = -6 and b = 4 it goes 2 across, 6 back and 2 across.
            addVariant(data, {s, s + p1 * (b / 2), e - p1 * (b / 2), e});
        } else if (acrossParallelC) {
            addVariant(data, {s, s + c1 * (c / 2), e - c1 * (c / 2), e});
        } else {
            const Point3d g = s + p1 * (b / 2);
            const Point3d h = e - p1 * (b / 2);
            // The step c along the third axis is made next to S in this route and next to E in the
            // other, each time with the long leg along d1.
            addVariant(data, {s, g, g + c1 * c, h, e});
            addVariant(data, {s, g, h - c1 * c, h, e});
        }
    }
}

} // namespace

std::unique_ptr<tConnectEnd> makeConnectEnd(const Point3d& start, const Point3d& end,
                                            const Point3d& pick)
{
    const Vector3d along = end - start;
    if (along.isZeroLength())
        return nullptr;
    auto record = std::make_unique<tConnectEnd>();
    // A pick exactly in the middle takes the end point. The direction below still runs from start
    // to end, so it can point into the line as well as out of it.
    record->point = pick.distanceTo(start) < pick.distanceTo(end) ? start : end;
    record->direction = along.normal();
    record->perpendicular = record->direction.perpVector();
    record->thirdAxis = record->direction.crossProduct(record->perpendicular);
    record->segment = host::geom::LineSeg3d(start, end);
    return record;
}

void tAutoConnectData::setEnds(std::unique_ptr<tConnectEnd> first,
                               std::unique_ptr<tConnectEnd> second)
{
    firstEnd = std::move(first);
    secondEnd = std::move(second);
    // A null record leaves S or E as it was; computeVariants then refuses the data.
    if (firstEnd)
        start = firstEnd->point;
    if (secondEnd)
        end = secondEnd->point;
}

ConnectFrame ownFrame(const tConnectEnd& end)
{
    return {end.direction, end.perpendicular, end.thirdAxis};
}

ConnectFrame levelledFrame(const tConnectEnd& end, bool secondLine)
{
    // A vertical line has no course in plan, and its flattened direction would have no length to
    // normalise.
    if (end.direction.isParallelTo(Vector3d::kZAxis))
        return ownFrame(end);
    // The plan length of a unit direction is the cosine of its slope. For (0.6, 0, 0.8) it is 0.6,
    // below 0.707, so a second line gets (0, 0, 1) after normalising, while a first line gets (1,
    // 0, 0).
    Vector3d direction(end.direction.x, end.direction.y, 0.0);
    // Steeper than 45 degrees the second line is reached along its rise.
    if (secondLine && direction.length() < 1.0 / std::sqrt(2.0))
        direction = Vector3d(0.0, 0.0, end.direction.z);
    direction.normalize();
    const Vector3d perpendicular = direction.perpVector();
    return {direction, perpendicular, direction.crossProduct(perpendicular)};
}

void planeAxes(const Plane& plane, Vector3d& first, Vector3d& second)
{
    first = plane.normal().perpVector();
    second = plane.normal().crossProduct(first).normal();
}

bool computeVariants(tAutoConnectData& data)
{
    if (!data.firstEnd || !data.secondEnd)
        return false;
    // Levelled frames come first, and since addVariant keeps the earlier of two equal routes, this
    // order also sets the order in which the variants are listed.
    const bool levelled[4][2] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& [levelStart, levelEnd] : levelled) {
        data.startFrame =
            levelStart ? levelledFrame(*data.firstEnd, false) : ownFrame(*data.firstEnd);
        data.endFrame = levelEnd ? levelledFrame(*data.secondEnd, true) : ownFrame(*data.secondEnd);
        const Vector3d& d1 = data.startFrame.direction;
        const Vector3d& p1 = data.startFrame.perpendicular;
        const Vector3d& c1 = data.startFrame.thirdAxis;
        const Vector3d offset = data.end - data.start;
        const double a = offset.dotProduct(d1);
        const double b = offset.dotProduct(p1);
        const double c = offset.dotProduct(c1);
        const Plane w(data.end, data.endFrame.direction);
        const Plane v(data.end, data.endFrame.perpendicular);
        const Plane u(data.end, data.endFrame.thirdAxis);
        const bool noPlanes = data.constraintPlanes.empty();
        // With constraint planes only the walks are offered, because the direct line and the
        // shortcuts do not take those planes into account.
        for (const Vector3d& ray : {d1, p1, c1}) {
            if (noPlanes)
                addVariant(data, {data.start, data.end});
            offerWalks(data, ray, w, v, u);
            if (noPlanes)
                offerRayLegs(data, ray, w, v, u);
        }
        if (noPlanes && d1.isCodirectionalTo(-data.endFrame.direction))
            offerOpposed(data, a, b, c);
    }
    return !data.variants.empty();
}

bool addVariant(tAutoConnectData& data, std::vector<Point3d> points)
{
    if (points.empty() || !points.front().isEqualTo(data.start) || !data.secondEnd ||
        !data.secondEnd->segment.isOn(points.back()))
        return false;
    Points kept;
    for (const Point3d& p : points)
        if (kept.empty() || !p.isEqualTo(kept.back()))
            kept.push_back(p);
    // Points are compared with the host's tolerance, so routes that differ by rounding alone count
    // as one. Repeated neighbours are already gone: S, A, A, E equals S, A, E.
    for (const auto& variant : data.variants) {
        if (variant->points.size() != kept.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < kept.size() && same; ++i)
            same = variant->points[i].isEqualTo(kept[i]);
        if (same)
            return false;
    }
    auto variant = std::make_unique<tConnectVariant>();
    variant->points = std::move(kept);
    data.variants.push_back(std::move(variant));
    return true;
}

} // namespace plantools::connect
