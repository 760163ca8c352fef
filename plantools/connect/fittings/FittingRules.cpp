// Pure rules of automatic fittings: angle classes, leg lengths and the overlap clean-up.
#include "plantools/connect/fittings/FittingRules.h"

#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

using host::geom::Point3d;
using host::geom::Tol;

namespace FittingRules {

// Holds the geometric and media rules of automatic fittings as functions that work on their
// arguments alone, without touching the drawing. Measured angles are first rounded to the classes
// for which fitting blocks exist, and placeBend and placeTee build block name, joints and axes
// from the class instead of the measured angle. For the line clean-up, onOneStraightLine sorts out
// pairs by direction, and mergeOverlap then decides by the distance d whether they become one
// line. Lengths, tolerances and d share the drawing's units.
std::optional<BendClass> bendClass(double degrees)
{
    if (degrees <= 1e-10 || degrees >= 180.0)
        return std::nullopt;
    // Rounded to the nearest multiple of 15 with exact halves going down.
    int k = static_cast<int>(std::ceil((degrees + 7.5) / 15.0)) - 1;
    // Keeps the class within 15 to 165 degrees: 5 degrees gives k = 0 and is raised to 1, 179
    // degrees gives 12 and is lowered to 11.
    k = std::clamp(k, 1, 11);
    BendClass result;
    result.degrees = 15 * k;
    char name[32];
    std::snprintf(name, sizeof name, "FIT_R%.0f", static_cast<double>(result.degrees));
    result.blockName = name;
    return result;
}

// The limits lie halfway between neighbouring classes, and a value on a limit takes the smaller
// class: 52.5 gives 45, 53 gives 60. Small angles such as 10 also give 45, while anything above
// 97.5 has no tee.
std::optional<TeeClass> teeClass(double degrees)
{
    if (degrees <= 1e-10)
        return std::nullopt;
    if (degrees <= 52.5)
        return TeeClass{45, "FIT_T45"};
    if (degrees <= 75.0)
        return TeeClass{60, "FIT_T60"};
    if (degrees <= 97.5)
        return TeeClass{90, "FIT_T"};
    return std::nullopt;
}

CrossKind crossKind(double degrees)
{
    // Each band reaches 7.5 degrees to either side of 90, 45 or 135, without its lower limit and
    // with its upper one. An angle of 60 falls between the bands and gives None.
    if (degrees > 82.5 && degrees <= 97.5)
        return CrossKind::CrossTee;
    if ((degrees > 37.5 && degrees <= 52.5) || (degrees > 127.5 && degrees <= 142.5))
        return CrossKind::DoubleBranch;
    return CrossKind::None;
}

bool isBendAngleDegenerate(double radians)
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    double a = std::fmod(radians, kTwoPi);
    // fmod keeps the sign of its first argument, so -pi becomes pi here and is caught by the
    // second test below.
    if (a < 0.0)
        a += kTwoPi;
    return a < 0.001 || std::fabs(a - std::numbers::pi) < 0.001;
}

// A line must hold a leg at each end and two units between them. With scale 10 and unit 1, a
// shortest line of 22 keeps leg 10, 20 gives leg 9, 11 gives 4.5 with a warning because that is
// under half the scale, and 3 is an error.
LegLength legLength(double shortest, double scale, double unit)
{
    LegLength result{LegCheck::Ok, scale};
    if (shortest >= 2.0 * (scale + unit))
        return result;
    if (shortest < 4.0 * unit)
        return {LegCheck::Error, 0.0};
    result.length = (shortest - 2.0 * unit) / 2.0;
    if (result.length < scale / 2.0)
        result.check = LegCheck::Warning;
    return result;
}

double closenessLimit(double snapTolerance)
{
    // The lower bound keeps the limit above zero when the snap tolerance is 0.
    return std::max(1e-10, snapTolerance / 100.0);
}

bool pointOnSegment(const Point3d& p, const Segment& segment, double d)
{
    const host::geom::LineSeg3d seg(segment.start, segment.end);
    // On a segment shorter than d the distance test would be coarser than the segment itself, so
    // the host's own point test decides.
    if (seg.length() < d)
        return seg.isOn(p);
    return seg.distanceTo(p) <= d;
}

Segment longerSpan(const Segment& first, const Segment& second)
{
    const Segment pairs[] = {first,
                             {first.start, second.start},
                             {first.start, second.end},
                             {first.end, second.start},
                             {first.end, second.end},
                             second};
    Segment best = pairs[0];
    double bestLength = best.start.distanceTo(best.end);
    for (const Segment& pair : pairs) {
        const double length = pair.start.distanceTo(pair.end);
        // Strictly longer, so on equal lengths the first segment stays and is not reported as
        // changed. For 0 to 10 and 8 to 15 the result is 0 to 15.
        if (length > bestLength) {
            best = pair;
            bestLength = length;
        }
    }
    return best;
}

bool onOneStraightLine(const Segment& first, const Segment& second)
{
    const auto u = first.end - first.start;
    const auto v = second.end - second.start;
    if (u.isZeroLength() || v.isZeroLength())
        return false;
    const double angle = u.angleTo(v);
    // Parallel in either direction is enough here, whatever the sideways offset. mergeOverlap has
    // to follow, since its distance test is what keeps parallel neighbours apart.
    if (angle < 1e-4 || std::numbers::pi - angle < 1e-4)
        return true;
    // Very short pieces have an unreliable direction, so a larger angle still passes when both
    // ends lie on the first's line.
    const host::geom::LineSeg3d carrier(first.start, first.end);
    const Tol& tol = Tol::global();
    return carrier.line().isOn(second.start, tol) && carrier.line().isOn(second.end, tol);
}

OverlapResult mergeOverlap(const Segment& first, const Segment& second, double d)
{
    OverlapResult result;
    result.first = first;
    const bool startOn = pointOnSegment(second.start, first, d);
    const bool endOn = pointOnSegment(second.end, first, d);
    // A second that runs past both ends of the first also leaves here.
    // FittingCleanup::mergeOverlaps meets such a pair again with the roles exchanged, as long as
    // both lines still stand.
    if (!startOn && !endOn)
        return result;
    const auto atEnd = [&](const Point3d& p) {
        return p.distanceTo(first.start) <= d || p.distanceTo(first.end) <= d;
    };
    if (startOn && endOn) {
        result.eraseSecond = true;
        result.first = longerSpan(first, second);
    } else {
        const Point3d& touching = startOn ? second.start : second.end;
        const Point3d& far = startOn ? second.end : second.start;
        // Lines meeting end to end: 0 to 10 and 10 to 15 give 0 to 15. For 0 to 10 and 0 to -5 the
        // far end is nearer the first's start, so the result runs from 10 to -5.
        if (atEnd(touching)) {
            result.eraseSecond = true;
            // The first keeps the end farther from the second's far end and reaches to it.
            if (first.start.distanceTo(far) <= first.end.distanceTo(far))
                result.first.start = first.end;
            result.first.end = far;
        } else {
            const Segment span = longerSpan(first, second);
            // The second touches between the first's ends and is taken in if that makes a longer
            // span; otherwise both lines stay.
            if (!(span == first)) {
                result.eraseSecond = true;
                result.first = span;
            }
        }
    }
    result.firstChanged = !(result.first == first);
    return result;
}

bool addProblemPoint(std::vector<Point3d>& points, const Point3d& point)
{
    for (const Point3d& listed : points)
        if (listed.isEqualTo(point))
            return false;
    points.push_back(point);
    return true;
}

// The gas code on either side refuses the join before the water keys are looked at; an empty gas
// code switches that test off. With both water keys known, just the pair "TWW" and "TWZ" counts as
// mixed, and with one missing the join does.
bool mixedMediaJoin(const std::string& codeA, const std::string& codeB, const std::string& gasCode,
                    const std::string& waterKeyA, const std::string& waterKeyB)
{
    if (!gasCode.empty() && (codeA == gasCode || codeB == gasCode))
        return false;
    if (!waterKeyA.empty() && !waterKeyB.empty())
        return (waterKeyA == "TWW" && waterKeyB == "TWZ") ||
               (waterKeyA == "TWZ" && waterKeyB == "TWW");
    return true;
}

bool mediaMayMeet(const LayerMedium& a, const LayerMedium& b)
{
    const auto none = [](const std::string& key) { return key.empty() || key == "$OHNE$"; };
    if (none(a.medium) || none(b.medium) || a.medium == b.medium)
        return true;
    // Two different media may meet if both layers belong to trade "S".
    return a.trade == b.trade && a.trade == "S";
}

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

} // namespace

// The directions must have unit length for the joints to lie exactly one leg from the point.
// Parallel directions span no plane and give no bend.
std::optional<Placement> placeBend(const Point3d& point, const host::geom::Vector3d& d1,
                                   const host::geom::Vector3d& d2, double leg, double degrees)
{
    const auto bend = bendClass(degrees);
    if (!bend)
        return std::nullopt;
    const host::geom::Vector3d z = d1.crossProduct(d2);
    if (z.isZeroLength())
        return std::nullopt;
    Placement result;
    result.blockName = bend->blockName;
    result.degrees = bend->degrees;
    result.zAxis = z.normal();
    result.joints.push_back(point + d1 * leg);
    // Turned by the class angle, so for a measured 50 degrees this joint lies 45 degrees from d1
    // and not on d2.
    result.joints.push_back(point + d1.rotatedBy(bend->degrees * kDegree, result.zAxis) * leg);
    result.xAxis = d1;
    result.yAxis = d1.rotatedBy(90.0 * kDegree, result.zAxis);
    return result;
}

std::optional<Placement> placeTee(const Point3d& point, const host::geom::Vector3d& d1,
                                  const host::geom::Vector3d& d2, const host::geom::Vector3d& d3,
                                  double leg, double degrees)
{
    const auto tee = teeClass(degrees);
    if (!tee)
        return std::nullopt;
    const host::geom::Vector3d z3 = d1.crossProduct(d3);
    if (z3.isZeroLength())
        return std::nullopt;
    const host::geom::Vector3d branch = d1.rotatedBy(tee->degrees * kDegree, z3.normal());
    Placement result;
    result.blockName = tee->blockName;
    result.degrees = tee->degrees;
    result.joints = {point + d1 * leg, point + d2 * leg, point + branch * leg};
    // The block's run axis points away from the side the branch leans to. A square branch leans
    // to neither: there the run axis is the one that keeps the block's Z axis up, so that the tee
    // does not come out mirrored by a rounding of the angle, which differs as the drawing turns.
    const double lean = d1.angleTo(branch) - 90.0 * kDegree;
    // A 45 degree branch leans towards d1 by 45 degrees, so the run axis becomes d2.
    result.xAxis = lean > 0 ? d1 : d2;
    if (std::fabs(lean) < 1e-9) {
        const double up = d1.crossProduct(branch).z;
        if (std::fabs(up) > 1e-9)
            result.xAxis = up > 0 ? d1 : d2;
    }
    // Taken from the chosen run axis, so that the Y axis falls on the branch's side whichever
    // direction was picked.
    result.zAxis = result.xAxis.crossProduct(branch).normal();
    result.yAxis = result.xAxis.rotatedBy(90.0 * kDegree, result.zAxis);
    return result;
}

} // namespace FittingRules
