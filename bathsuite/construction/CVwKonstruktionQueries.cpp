// The pre-wall construction's insertion and weight, its obstacle and position queries, and its
// calculation steps.
#include "bathsuite/construction/CVwKonstruktion.h"
#include "bathsuite/construction/internal/FrameGeometry.h"

#include "bathsuite/walls/CVorwand.h"

#include <cmath>

namespace bathsuite::construction {
namespace {

using host::geom::Point3d;
using host::geom::Vector3d;

// Half the width of a stiffener's footprint.
constexpr double kHalfFootprint = 40.0;
using frame::kConnectorReach;
// Stiffeners keep this far from the wall ends.
constexpr double kEndClearance = 135.0;
constexpr double kStiffenerEndClearance = 125.0;
constexpr double kModuleGap = 30.0;
// Extra height added to a module's top when its kProfileAbove flag is set, so that the gap to the
// wall top is measured from above that profile.
constexpr double kProfileAboveGap = 105.0;
constexpr double kCrossTolerance = 1e-6;
// A move of 40 mm at a time leaves the end zones after a few steps; more rounds than this
// mean the profiles hold the position in place.
constexpr int kMaxShiftRounds = 100;

// Whether the unbounded line through a and b passes through the segment from s to e.
bool lineCrossesSegment(const Point3d& a, const Point3d& b, const Point3d& s, const Point3d& e)
{
    // Finds the closest points of the line a + d1 * u and the segment s + d2 * t. Only t is
    // clamped, so a profile also counts as crossing where just its extension beyond its own ends
    // meets the segment.
    const Vector3d d1 = b - a;
    const Vector3d d2 = e - s;
    const Vector3d r = s - a;
    const double aa = d1.dotProduct(d1);
    const double bb = d1.dotProduct(d2);
    const double cc = d2.dotProduct(d2);
    const double dd = d1.dotProduct(r);
    const double ee = d2.dotProduct(r);
    if (aa <= 0.0 || cc <= 0.0)
        return false;
    // The denominator vanishes for parallel directions; t is then 0 and the distance of s from the
    // line decides.
    const double denominator = aa * cc - bb * bb;
    double t = denominator > 1e-12 ? (bb * dd - aa * ee) / denominator : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const Point3d onSegment = s + d2 * t;
    const double u = (onSegment - a).dotProduct(d1) / aa;
    const Point3d onLine = a + d1 * u;
    return onLine.distanceTo(onSegment) <= kCrossTolerance;
}

// The x of the far-end element's direction of a profile; 0 without one.
double farEndDirection(const CIwKonsProfil& profile)
{
    const CIwKonsGeo* element = profile.attached(1);
    return element ? element->m_direction.x : 0.0;
}

} // namespace

// Covers the listed profiles, the four end profiles and the two m_zwaFloorSide elements. Slots may
// be empty, so a visitor has to expect null. Module elements, double connectors and brackets are
// not visited: insert and getWeight loop over those themselves, so a new kind of element has to be
// added in both.
template <typename Visit> void CVwKonstruktion::forEachElement(Visit visit)
{
    for (ProfileList* list : m_profileArrays)
        for (auto& profile : *list)
            visit(profile.get());
    visit(m_endProfiles[0][0].get());
    visit(m_endProfiles[0][1].get());
    visit(m_endProfiles[1][0].get());
    visit(m_endProfiles[1][1].get());
    visit(m_zwaFloorSide[0].get());
    visit(m_zwaFloorSide[1].get());
}

void CVwKonstruktion::insert()
{
    host::db::ObjectId id;
    forEachElement([&](CIwKonsGeo* element) { insertElement(id, element); });
    for (auto& side : m_elements)
        for (CIwBlocker& record : side)
            for (auto& element : record.m_elements)
                insertElement(id, element.get());
    for (auto& connector : m_doubleConnectors)
        insertElement(id, connector.get());
    for (auto& bracket : m_winkel)
        insertElement(id, bracket.get());
}

double CVwKonstruktion::getWeight()
{
    double weight = 0.0;
    forEachElement([&](CIwKonsGeo* element) {
        if (element)
            weight += element->getWeight();
    });
    for (const auto& side : m_elements)
        for (const CIwBlocker& record : side)
            weight += record.getWeight();
    for (const auto& connector : m_doubleConnectors)
        if (connector)
            weight += connector->getWeight();
    for (const auto& bracket : m_winkel)
        if (bracket)
            weight += bracket->getWeight();
    return weight;
}

// The module's range is widened by 1 mm at both ends, with the limits excluded: one from 500 to
// 900 is found at 499.5 but not at 499. Holding rails are passed over, and the first match in list
// order is returned.
CIwBlocker* CVwKonstruktion::findModuleAt(int side, double x, const CIwBlocker* excluded)
{
    if (side < 0 || side > 1)
        return nullptr;
    for (CIwBlocker& record : m_elements[side])
        if (!record.m_holdingRail && &record != excluded && record.m_left - 1 < x &&
            x < record.m_right + 1)
            return &record;
    return nullptr;
}

// Searches both sides and ignores the point's y. A module matches by its x range, widened by the
// tolerance, together with either its height range or the height of the profile held at its
// m_elements[2].
CIwBlocker* CVwKonstruktion::findModuleNear(const Point3d& point, double tolerance)
{
    for (auto& side : m_elements)
        for (CIwBlocker& r : side) {
            if (!(r.m_left - tolerance - 1e-10 < point.x &&
                  point.x < r.m_right + tolerance + 1e-10))
                continue;
            const bool aboveBottom = point.z > r.m_bottom || std::fabs(point.z - r.m_bottom) <= 1.0;
            // The height range reaches 40 mm above the module, plus 1 mm of tolerance: with a top
            // of 1000, a point at 1041 still matches.
            const double topLimit = r.m_top + 40.0;
            const bool belowTop = point.z < topLimit || std::fabs(point.z - topLimit) <= 1.0;
            if (aboveBottom && belowTop)
                return &r;
            const auto* holding = dynamic_cast<const CIwKonsProfil*>(r.m_elements[2].get());
            const auto* connector =
                holding ? dynamic_cast<const CIwKonsConnector*>(holding->attached(1)) : nullptr;
            // Outside the height range the module still counts if the profile carried by its
            // connector starts at the point's height. A missing element makes the casts yield null
            // and skips this test.
            if (connector && connector->m_profile &&
                std::fabs(connector->m_profile->getStartPoint().z - point.z) <= 1.0)
                return &r;
        }
    return nullptr;
}

CIwBlocker* CVwKonstruktion::findOpeningAt(const Point3d& point)
{
    for (CIwBlocker& r : m_openings)
        if (r.m_left <= point.x && point.x <= r.m_right && r.m_bottom <= point.z &&
            point.z <= r.m_top)
            return &r;
    return nullptr;
}

// Pushes x in 40 mm steps away from verticals near the wall ends, then checks it against the
// modules of side 0. With a wall length of 3000 and a vertical at 100, x = 100 moves right to 140,
// leaves the 135 mm end zone and is accepted in the next round if no module blocks it. x keeps its
// moved value even when the result is false.
bool CVwKonstruktion::shiftOffVProfs(const Point3d& p, double& x, bool towardsLeft, double lo,
                                     double hi)
{
    const double L = m_vorwand ? m_vorwand->length : 0.0;
    for (int round = 0; round < kMaxShiftRounds; ++round) {
        bool moved = false;
        for (const auto& q : m_vProfs[0]) {
            double left = x - kHalfFootprint;
            double right = x + kHalfFootprint;
            const double d = farEndDirection(*q);
            if (d < 0.0)
                right += kConnectorReach;
            else if (d > 0.0)
                left -= kConnectorReach;
            const bool inEndZone =
                (x > 0.0 && x < kEndClearance) || (x > L - kEndClearance && x < L);
            if (inEndZone &&
                lineCrossesSegment(q->getStartAxisPoint(), q->getEndAxisPoint(),
                                   Point3d(left, p.y, p.z), Point3d(right, p.y, p.z))) {
                x += towardsLeft ? -kHalfFootprint : kHalfFootprint;
                moved = true;
                // After a move the profiles are tested again from the first one, because the new x
                // may meet one that was already passed.
                break;
            }
        }
        bool collision = false;
        if (!moved)
            for (const CIwBlocker& r : m_elements[0])
                if (r.m_left < x - kModuleGap && x + kModuleGap < r.m_right) {
                    // Example: under a wall top of 1200, a module top of 1100 leaves 100 and
                    // passes, but with a profile above it counts as 1205 and collides.
                    const double e = (r.m_holdingProfiles & kProfileAbove) ? kProfileAboveGap : 0.0;
                    // The wall's front top at x, between its two front corners.
                    const double span = m_top[1].x - m_top[0].x;
                    const double t = span != 0.0 ? (x - m_top[0].x) / span : 0.0;
                    const double height = m_top[0].z + (m_top[1].z - m_top[0].z) * t;
                    if (height - (r.m_top + e) < kModuleGap)
                        collision = true;
                }
        // Two zero limits stand for the whole wall; otherwise x has to lie strictly between lo and
        // hi.
        const bool valid = lo == 0.0 && hi == 0.0 ? (0.0 < x && x < L) : (lo < x && x < hi);
        if (!valid)
            return false;
        // A module in the way stays in the way at the same x: the position is not usable.
        if (collision)
            return false;
        if (!moved)
            return true;
        // The caller's limits hold for the first round only; positions reached by further moves
        // are checked against the wall length alone.
        lo = 0.0;
        hi = 0.0;
    }
    return false;
}

// Adjusts x in place and returns false if no position inside the wall results. Near an end x is
// set to the 125 mm clearance at once, without looking at profiles or modules: with a length of
// 3000, 60 becomes 125 and 2950 becomes 2875.
bool CVwKonstruktion::fitStiffenerPosition(const Point3d& p, double& x, double shift)
{
    const double L = m_vorwand ? m_vorwand->length : 0.0;
    if (x >= L || x <= 0.0)
        return false;
    if (x < kStiffenerEndClearance) {
        x = kStiffenerEndClearance;
        return true;
    }
    if (x > L - kStiffenerEndClearance) {
        x = L - kStiffenerEndClearance;
        return true;
    }
    // The early break relies on m_vProfs[0] being sorted by x: once a profile starts more than 125
    // mm to the right, later ones are not looked at. The first crossing also ends the loop, so the
    // moved x is not tested against other profiles.
    for (const auto& q : m_vProfs[0]) {
        if (x + kStiffenerEndClearance < q->getStartAxisPoint().x)
            break;
        double left = x - kHalfFootprint;
        double right = x + kHalfFootprint;
        double d = 1.0;
        if (q->attached(1)) {
            d = farEndDirection(*q);
            if (d > 0.0)
                right += kConnectorReach;
            else if (d < 0.0)
                left -= kConnectorReach;
        }
        if (lineCrossesSegment(q->getStartAxisPoint(), q->getEndAxisPoint(),
                               Point3d(left, p.y, p.z), Point3d(right, p.y, p.z))) {
            const double endZ = q->getEndPoint().z;
            if (endZ <= p.z || std::fabs(endZ - p.z) <= kHalfFootprint) {
                if (d > 0.0)
                    x = left;
                else if (d < 0.0)
                    x = right;
            } else {
                x -= kHalfFootprint;
            }
            break;
        }
    }
    // Only a holding rail pushes the position away, to 125 mm right of it. The caller's shift is
    // added when the point is within 40 mm of the rail's top: a right edge at 1500 and a shift of
    // 50 give 1675.
    if (CIwBlocker* r = findModuleNear(Point3d(x, p.y, p.z), kStiffenerEndClearance);
        r && r->m_holdingRail) {
        x = r->m_right + kStiffenerEndClearance;
        if (std::fabs(p.z - r->m_top) <= kHalfFootprint)
            x += shift;
        if (x > L)
            return false;
    }
    return true;
}

} // namespace bathsuite::construction
