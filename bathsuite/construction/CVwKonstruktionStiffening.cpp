// The stiffeners that tie the front and back frame planes of a pre-wall together: a cross
// profile at a position, the floor-side and roof-side stiffeners at the wall ends and the pair of
// cross profiles above and below a vertical profile, each with its connectors and brackets.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/walls/CVorwand.h"

#include <cmath>
#include <numbers>

namespace bathsuite::construction {
namespace {

using namespace frame;
using host::geom::Point3d;
using host::geom::Vector3d;

// The inner depths at which a pre-assembled wall's end stiffeners change their form.
constexpr double kDeepStiffener = 210.0;
constexpr double kMidStiffener = 145.0;
// With the two depths above it, this splits the pre-assembled walls into two bands, 115 up to 145
// and 145 up to 210. Depths under 115 or from 210 on belong to neither.
constexpr double kLowStiffener = 115.0;
// A pre-wall without distances takes connectors on its stiffeners from this inner depth on.
constexpr double kConnectedDepth = 240.0;
// The special measure's continuous rail height.
constexpr double kSpecialRailZ = 1480.0;
// How far the stiffeners of a shallow pre-assembled wall move towards the middle or down.
constexpr double kMidShift = 65.0;
constexpr double kLowShift = 180.0;
// The drop of the second roof-side stiffener in the band from 145 to 210; the band below that uses
// kLowShift for its lower one.
constexpr double kSecondBelow = 105.0;
// A skew end that leaves this much room takes a connector on the skewed side.
constexpr double kSkewRoom = 65.0;

// A value within kEps of the bound counts as having reached it. This is the exact opposite of
// below, so a depth a hair under 145 falls into the band from 145 on and never into both bands or
// neither.
bool atLeast(double value, double bound)
{
    return value > bound || std::fabs(value - bound) <= kEps;
}

bool below(double value, double bound)
{
    return value < bound && std::fabs(value - bound) > kEps;
}

} // namespace

// The profile takes ownership of the new connector. The order of calls matters where a caller
// later reaches into the attached list by index, as makeZwasOnVProfs does.
void attachConnector(CIwKonsProfil& profile, int line, const Point3d& at, const Vector3d& direction,
                     const Vector3d& normal)
{
    profile.attach(std::make_unique<CIwKonsConnector>(line, at, direction, normal, 0.0, false));
}

// Lays an existing profile along a new line while keeping its normal, and derives the y axis from
// that normal and the new direction. The two points must differ, as the direction is their
// normalised difference. Connectors already attached are not moved, so relay a profile before
// placing connectors by its end points.
void relayProfile(CIwKonsProfil& profile, const Point3d& from, const Point3d& to)
{
    const Vector3d normal = profile.getNormal();
    profile.m_position = from;
    profile.m_direction = (to - from).normal();
    profile.m_length = from.distanceTo(to);
    profile.m_yAxis = normal.crossProduct(profile.m_direction);
}

// The bracket goes to the construction through addWinkel, not onto a profile, so it does not
// travel with the profile whose end it was placed at.
void CVwKonstruktion::addBracket2(const Point3d& at, const Vector3d& direction,
                                  const Vector3d& normal, int line)
{
    auto bracket = std::make_unique<CIwKonsWinkel>(at, direction, normal);
    bracket->m_name = "Winkel2";
    addWinkel(std::move(bracket), line);
}

// For a partition the flag has no effect: the profile stops in front of the back cladding and one
// rail. With depth 300 and cladding 25 that is 275 less kRail; any other wall gives 300 less kRail
// with the flag and the full 300 without it.
double CVwKonstruktion::crossBackY(bool back) const
{
    const walls::CVorwand& wall = *m_vorwand;
    if (wall.wallKind == walls::InstWall::TRENNWAND)
        return wall.depth - wall.claddingThickness - kRail;
    return back ? wall.depth - kRail : wall.depth;
}

// Builds the profile from the front frame plane to the back one and hands it to the caller, who
// has to add it to a list. Brackets, however, are added to the construction right here. Without a
// wall the result is null.
std::unique_ptr<CIwKonsProfil> CVwKonstruktion::makeCrossProfile(double x, double z,
                                                                 const Vector3d& side,
                                                                 bool endVariant, bool checkBack)
{
    if (!m_vorwand)
        return nullptr;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    // The wall is asked only when the caller wants the back checked; otherwise the profile gets no
    // connector at its back end and, unless the wall is a partition, runs to the full depth.
    const bool back = checkBack && wall.canHaveZwAussteifung(0, 1);
    const double y0 = wall.claddingThickness + kRail;
    // The rail is taken off once even when the wall is a partition and back holds too. The result
    // matches crossBackY, so a change to one has to be made in the other.
    const double y1 =
        wall.depth - (partition ? wall.claddingThickness : 0.0) - (partition || back ? kRail : 0.0);
    auto p = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, y0, z), Point3d(x, y1, z), side);
    const Point3d s = p->getStartPoint();
    const Point3d e = p->getEndPoint();
    attachConnector(*p, __LINE__, s + side * kHalfRail - kZ * kHalfRail, kY, -kZ);
    if (back) {
        if (endVariant)
            attachConnector(*p, __LINE__, e + kZ * kHalfRail + side * kHalfRail, -kY, kZ);
        else
            attachConnector(*p, __LINE__, e + side * kRail, -kY, side);
    }
    // At the special measure's rail height both ends get a second connector on the opposite side
    // in z, so each is held from above and below. The tolerance is 1.0: a profile at 1479.5
    // qualifies, one at 1481.5 does not.
    if (back && endVariant && m_sondermassnahme && std::fabs(z - kSpecialRailZ) <= 1.0) {
        attachConnector(*p, __LINE__, s + side * kHalfRail + kZ * kHalfRail, kY, kZ);
        attachConnector(*p, __LINE__, e + side * kHalfRail - kZ * kHalfRail, -kY, -kZ);
    }
    // Here the profile runs to the full depth and has no back connector, so a bracket at its end
    // takes that place.
    if (m_prefabricated && !back && !partition) {
        if (endVariant)
            addBracket2(e + side * kRail, kY, -side, __LINE__);
        else
            addBracket2(e + side * kHalfRail + kZ * kHalfRail, kY, -kZ, __LINE__);
    }
    return p;
}

// Returns the stiffener on the floor for the caller to add, but in the band from 115 to 145 also
// adds a second, higher one to m_zwProfs itself. Null means no wall, an end other than 0 or 1, or
// neither a floor rail nor an end profile to start from.
std::unique_ptr<CIwKonsProfil> CVwKonstruktion::makeZwaFloorSideProf(int end)
{
    if (!m_vorwand || end < 0 || end > 1)
        return nullptr;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool montaro = app::montaroMode() != 0;
    const ProfileList& floor = m_rails[0][0];
    Point3d start;
    // The outer end of the first or last floor rail sets the start, moved half a rail inwards and
    // half a rail back. Without floor rails the end profile's axis gives x and y, and z is set to
    // 0.
    if (!floor.empty()) {
        start = end == 0 ? floor.front()->getStartPoint() + kX * kHalfRail + kY * kHalfRail
                         : floor.back()->getEndPoint() - kX * kHalfRail + kY * kHalfRail;
    } else if (const CIwKonsProfil* endProfile = m_endProfiles[0][end].get()) {
        const Point3d a = endProfile->getStartAxisPoint();
        start = Point3d(a.x, a.y + kHalfRail, 0.0);
    } else {
        return nullptr;
    }
    const CIwBlocker* neighbour = end == 0 ? m_startNeighbour.get() : m_endNeighbour.get();
    double yEnd = 0.0;
    // A neighbour that is shallower than this wall by more than 1.0 decides where the stiffener
    // ends: with depth 300 and a neighbour 200 wide, its m_left is used. At a width of 299.5 the
    // ordinary back position applies.
    if (!partition && !montaro && neighbour && wall.depth - neighbour->getWidth() > 1.0)
        yEnd = neighbour->m_left;
    else if (partition)
        yEnd = wall.depth - wall.claddingThickness - kRail;
    else
        yEnd = wall.canHaveZwAussteifung(0, 1) ? wall.depth - kRail : wall.depth;
    auto p = std::make_unique<CIwKonsProfil>(__LINE__, start, Point3d(start.x, yEnd, start.z), kZ);

    if (m_prefabricated) {
        const double sx = end == 0 ? 1.0 : -1.0;
        if (atLeast(m_innerDepth, kMidStiffener) && below(m_innerDepth, kDeepStiffener)) {
            // The profile is raised before its connectors are placed, because their positions are
            // read back from it. This band returns at once, so the connectors further down are not
            // added a second time.
            p->m_position = p->m_position + kZ * kMidShift;
            attachConnector(*p, __LINE__, p->getStartPoint() + kZ * kRail, kY, kZ);
            if (wall.canHaveZwAussteifung(0, 1))
                attachConnector(*p, __LINE__, p->getEndPoint(), -kY, -kZ);
            return p;
        }
        if (atLeast(m_innerDepth, kLowStiffener) && below(m_innerDepth, kMidStiffener)) {
            // An inner depth of 130, for example, gets two stiffeners: this one 180 higher, closed
            // by a bracket at the back, and the floor one, which carries on below and receives
            // only its front connector.
            auto upper =
                std::make_unique<CIwKonsProfil>(__LINE__, p->getStartPoint() + kZ * kLowShift,
                                                p->getEndPoint() + kZ * kLowShift, kZ);
            attachConnector(*upper, __LINE__, upper->getStartPoint() + kZ * kRail, kY, kZ);
            addBracket2(upper->getEndPoint() + kX * (kHalfRail * sx) + kZ * kHalfRail, kY, -kX * sx,
                        __LINE__);
            // The plain pointer has to be taken before the move on the next statement, which
            // leaves upper empty. Ownership passes to the profile list.
            m_zwaPending = upper.get();
            addProfile(std::move(upper), m_zwProfs, "CVwKonstruktion::makeZwaFloorSideProf",
                       __LINE__);
        }
    }
    const bool bothConnectors = atLeast(m_innerDepth, kDeepStiffener);
    // Partitions and pre-assembled walls always get the front connector; the back one follows only
    // from 210 on, so a partition with inner depth 200 has one and with 210 has two. Other walls
    // need a clad end and more than 240 for their pair.
    if (partition || m_prefabricated) {
        attachConnector(*p, __LINE__, p->getStartPoint() + kZ * kRail, kY, kZ);
        if (bothConnectors)
            attachConnector(*p, __LINE__, p->getEndPoint() + kZ * kRail, -kY, kZ);
    } else if ((wall.endCladded[0] != 0 || wall.endCladded[1] != 0) &&
               m_innerDepth > kConnectedDepth + kEps) {
        attachConnector(*p, __LINE__, p->getStartPoint() + kZ * kRail, kY, kZ);
        attachConnector(*p, __LINE__, p->getEndPoint() + kZ * kRail, -kY, kZ);
    }
    return p;
}

// A null result does not mean that nothing was built. For pre-assembled walls between 115 and 210
// the stiffeners are added to m_zwaRoofSide in here and null is returned; otherwise the caller
// receives the profile and must add it.
std::unique_ptr<CIwKonsProfil> CVwKonstruktion::makeZwaRoofSideProf(int end)
{
    if (!m_vorwand || end < 0 || end > 1)
        return nullptr;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const double c = wall.claddingThickness;
    // This vector points from the chosen end into the wall, which lets one set of formulas serve
    // both ends. The offset's sign is flipped at end 1 for the same reason: an m_endOffset of 80
    // becomes -80.
    const Vector3d s = end == 0 ? kX : -kX;
    const double off = end == 0 ? m_startOffset : -m_endOffset;
    const int condition = end == 0 ? wall.startCondition : wall.endCondition;
    const bool topBound = (end == 0 ? wall.topBounded[0] : wall.topBounded[2]) != 0;
    const double angle = end == 0 ? wall.startAngle : wall.endAngle;
    const char* routine = "CVwKonstruktion::makeZwaRoofSideProf";

    // The depth is measured along the skewed end, so the angle can tip the decision. An inner
    // depth of 200 on a straight end stays below 240 and gives no stiffener, while at 0.6 radians
    // it becomes about 242 and passes.
    if ((topBound || condition == 1) && m_innerDepth / std::cos(angle) < kConnectedDepth &&
        !m_prefabricated)
        return nullptr;

    const CIwBlocker* unlinked = end == 0 ? m_startUnlinked.get() : m_endUnlinked.get();
    const double endOffset = end == 0 ? m_startOffset : m_endOffset;
    // A partition with an unlinked neighbour and no end offset gets a stiffener just under its top
    // corner, with both connectors facing into the wall. It is marked inactive but still returned
    // like the others.
    if (partition && unlinked && isZero(endOffset)) {
        const double x =
            end == 0 ? floorEndOffset(0, 0, -1) : m_bottom[1].x - floorEndOffset(0, 1, -1);
        const double z = (end == 0 ? m_top[0].z : m_top[1].z) - c - kHalfRail;
        auto p = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, c + kRail, z),
                                                 Point3d(x, wall.depth - c - kRail, z), -kZ);
        p->m_active = false;
        attachConnector(*p, __LINE__, p->getStartPoint(), s, kY);
        attachConnector(*p, __LINE__, p->getEndPoint(), s, -kY);
        return p;
    }

    double x = 0.0;
    // The end that reaches further into the wall wins, so the stiffener clears both frame planes
    // of a skewed end. With offsets of 10 and 60 at the start, x is 60 plus half a rail; at the
    // other end the smaller x is taken.
    if (end == 0)
        x = std::max(floorEndOffset(0, 0, -1), floorEndOffset(1, 0, -1)) + kHalfRail;
    else
        x = std::min(m_bottom[1].x - floorEndOffset(0, 1, -1),
                     m_bottom[3].x - floorEndOffset(1, 1, -1)) -
            kHalfRail;
    double z = 0.0;
    double slopeAtX = 0.0;
    roofRailHeightAt(x, 0, z, slopeAtX);
    // Only a level outer top edge lifts the stiffener by one rail; on a sloping one it stays at
    // the height returned by roofRailHeightAt.
    if (isZero(end == 0 ? wall.slope1 : wall.slope3))
        z += kRail;
    const double y0 = c + kRail;
    const double y1 = crossBackY(wall.canHaveZwAussteifung(0, 1));
    const Point3d P(x, y0, z);
    const Point3d Q(x, y1, z);

    if (m_prefabricated) {
        // The back end of a stiffener moved towards the middle.
        const double shiftedBackY =
            wall.depth - (partition ? c : 0.0) -
            (partition || wall.canHaveZwAussteifung(1, topBound) ? kRail : 0.0);
        auto shifted = [&](double by, bool midCase) {
            const Point3d a = P + s * by;
            auto p = std::make_unique<CIwKonsProfil>(
                __LINE__, a, Point3d(a.x, midCase ? shiftedBackY : y1, a.z), -kZ);
            return p;
        };
        // Up to two profiles come out of this band: one moved 65 inwards if the top is not
        // bounded, and one 105 lower if the condition is 0. Condition 1 yields none at all.
        if (atLeast(m_innerDepth, kMidStiffener) && below(m_innerDepth, kDeepStiffener)) {
            if (condition == 1)
                return nullptr;
            if (!topBound) {
                auto p = shifted(kMidShift, true);
                const Point3d a = p->getStartPoint();
                const Point3d b = p->getEndPoint();
                attachConnector(*p, __LINE__, a + s * kHalfRail - kZ * kHalfRail, s, kY);
                if (wall.canHaveZwAussteifung(1, 0))
                    attachConnector(*p, __LINE__, b - s * kHalfRail - kZ * kHalfRail, -s, -kY);
                else
                    addBracket2(b - kZ * kRail, kY, kZ, __LINE__);
                addProfile(std::move(p), m_zwaRoofSide, routine, __LINE__);
            }
            if (condition == 0) {
                auto p = std::make_unique<CIwKonsProfil>(__LINE__, P - kZ * kSecondBelow,
                                                         Q - kZ * kSecondBelow, -kZ);
                attachConnector(*p, __LINE__, p->getStartPoint(), kY, kZ);
                if (wall.canHaveZwAussteifung(1, topBound))
                    attachConnector(*p, __LINE__, p->getEndPoint() - kZ * kRail, -kY, -kZ);
                m_zwaPending = p.get();
                addProfile(std::move(p), m_zwaRoofSide, routine, __LINE__);
            }
            return nullptr;
        }
        if (atLeast(m_innerDepth, kLowStiffener) && below(m_innerDepth, kMidStiffener)) {
            // Adds its profile to the list itself, with a bracket in place of a back connector,
            // and may be called at most once per branch to avoid a duplicate.
            auto shiftedLow = [&] {
                auto p = shifted(kLowShift, false);
                attachConnector(*p, __LINE__, p->getStartPoint() + s * kHalfRail - kZ * kHalfRail,
                                s, kY);
                addBracket2(p->getEndPoint() - kZ * kRail, kY, kZ, __LINE__);
                addProfile(std::move(p), m_zwaRoofSide, routine, __LINE__);
            };
            auto unshifted = std::make_unique<CIwKonsProfil>(__LINE__, P, Q, -kZ);
            attachConnector(*unshifted, __LINE__, P - kZ * kRail, kY, -kZ);
            // Condition 1 gets the moved and the unmoved stiffener, and the unmoved one becomes
            // m_zwaPending. Any other condition gets the unmoved one and another 180 below, which
            // is then the pending one; the moved one joins them only under an unbounded top.
            if (condition == 1) {
                shiftedLow();
                m_zwaPending = unshifted.get();
                addProfile(std::move(unshifted), m_zwaRoofSide, routine, __LINE__);
                return nullptr;
            }
            if (!topBound)
                shiftedLow();
            addProfile(std::move(unshifted), m_zwaRoofSide, routine, __LINE__);
            auto lower = std::make_unique<CIwKonsProfil>(__LINE__, P - kZ * kLowShift,
                                                         Q - kZ * kLowShift, -kZ);
            attachConnector(*lower, __LINE__, lower->getStartPoint() - kZ * kRail, kY, -kZ);
            addBracket2(lower->getEndPoint() + s * kHalfRail - kZ * kHalfRail, kY, -s, __LINE__);
            m_zwaPending = lower.get();
            addProfile(std::move(lower), m_zwaRoofSide, routine, __LINE__);
            return nullptr;
        }
        if (!wall.startContactId.isNull())
            return nullptr;
    }

    auto p = std::make_unique<CIwKonsProfil>(__LINE__, P, Q, -kZ);
    // The quarter turn goes in opposite senses at the two ends, mirroring the profile. The end
    // points are read only afterwards, so that the connectors are placed on the turned profile.
    if (end == 0 && wall.startCondition == 1 && wall.topBounded[0] == 0)
        p->rotateAboutAxis(-std::numbers::pi / 2);
    else if (end == 1 && wall.endCondition == 1 && wall.topBounded[2] == 0)
        p->rotateAboutAxis(std::numbers::pi / 2);
    const Point3d a = p->getStartPoint();
    const Point3d b = p->getEndPoint();
    if (!partition && !m_prefabricated) {
        const bool straightBoundEnd = condition == 1 && isZero(off);
        if (!topBound && !straightBoundEnd) {
            const Point3d backAtMiddle = b + s * kHalfRail - kZ * kHalfRail;
            // Above 210 both connectors face into the wall whatever the skew. At or below that the
            // offset decides: 0 puts the front one underneath, 80 moves the front one to the outer
            // side, -80 the back one, and 40 leaves only the back one.
            if (m_innerDepth > kDeepStiffener) {
                attachConnector(*p, __LINE__, backAtMiddle, s, -kY);
                attachConnector(*p, __LINE__, a + s * kHalfRail - kZ * kHalfRail, s, kY);
            } else if (isZero(off)) {
                attachConnector(*p, __LINE__, backAtMiddle, s, -kY);
                attachConnector(*p, __LINE__, a - kZ * kRail, kY, -kZ);
            } else if (off > kSkewRoom + kEps) {
                attachConnector(*p, __LINE__, backAtMiddle, s, -kY);
                attachConnector(*p, __LINE__, a - s * kHalfRail - kZ * kHalfRail, -s, kY);
            } else if (off < -kSkewRoom - kEps) {
                attachConnector(*p, __LINE__, b - s * kHalfRail - kZ * kHalfRail, -s, -kY);
                attachConnector(*p, __LINE__, a + s * kHalfRail - kZ * kHalfRail, s, kY);
            } else {
                attachConnector(*p, __LINE__, backAtMiddle, s, -kY);
            }
        } else {
            // A bounded top or a straight end with condition 1 gets its connector pair underneath,
            // and only if the roof slopes here under another condition, or if an end is clad and
            // the inner depth exceeds 240.
            const bool both = (condition != 1 && !isZero(slopeAtX)) ||
                              ((wall.endCladded[0] != 0 || wall.endCladded[1] != 0) &&
                               wall.getInnerDepth() > kConnectedDepth);
            if (both) {
                attachConnector(*p, __LINE__, a - kZ * kRail, kY, -kZ);
                attachConnector(*p, __LINE__, b - kZ * kRail, -kY, -kZ);
            }
        }
        return p;
    }
    // Only partitions and pre-assembled walls get this far. A partition with a bounded top or
    // condition 1 keeps its bare profile.
    if (!m_prefabricated && (condition == 1 || topBound))
        return p;
    attachConnector(*p, __LINE__, a + s * kHalfRail - kZ * kHalfRail, s, kY);
    if (!topBound && wall.canHaveZwAussteifung(1, 0))
        attachConnector(*p, __LINE__, b + s * kHalfRail - kZ * kHalfRail, s, -kY);
    // The second front connector depends on the skew: an offset of 80 puts it on the outer side,
    // 40 leaves it out, and zero or a negative offset puts it underneath.
    if (off > kEps) {
        if (off > kSkewRoom + kEps)
            attachConnector(*p, __LINE__, a - s * kHalfRail - kZ * kHalfRail, -s, kY);
    } else {
        attachConnector(*p, __LINE__, a - kZ * kRail, kY, -kZ);
    }
    // The back end mirrors this with the sign reversed, but only where an end profile exists in
    // this plane.
    if (m_endProfiles[1][end]) {
        if (off < -kEps) {
            if (off < -kSkewRoom - kEps)
                attachConnector(*p, __LINE__, b - s * kHalfRail - kZ * kHalfRail, -s, -kY);
        } else {
            attachConnector(*p, __LINE__, b - kZ * kRail, -kY, -kZ);
        }
    }
    return p;
}

// Adds up to two cross profiles to target, one above and one below v. The vertical profile is only
// read and stays with its owner.
void CVwKonstruktion::makeZwasOnVProfs(ProfileList& target, CIwKonsProfil* v)
{
    if (!m_vorwand || !v)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const double c = wall.claddingThickness;
    const char* routine = "CVwKonstruktion::makeZwasOnVProfs";
    const Point3d s = v->getStartAxisPoint();
    const Point3d e = v->getEndAxisPoint();
    bool inOpening = false;
    for (const auto& opening : wall.openings)
        if (opening.x < s.x && s.x < opening.x + opening.width)
            inOpening = true;
    bool top = true;
    const bool bounded = isTopBoundAt(s.x);
    if (bounded) {
        double h = 0.0;
        double angle = 0.0;
        roofRailHeightAt(e.x, 0, h, angle);
        // A profile whose end lies within 2.0 of the roof rail's height leaves no room for a cross
        // profile above it.
        if (std::fabs(h - e.z) <= 2.0)
            top = false;
    }
    const bool back = wall.canHaveZwAussteifung(1, bounded ? 1 : 0);
    double bottomClear = s.z;
    if (m_prefabricated)
        bottomClear -= wall.endContactId.isNull() ? m_distBoden : m_distInstwand;
    // The clearance under the profile must exceed one rail. In a pre-assembled wall the leg
    // distance is taken off first, so a start at 120 with a distance of 100 leaves only 20.
    const bool bottom = bottomClear > kRail + kEps && !v->originContains("VProfAboveElement");
    const double y0 = c + kRail;
    double y1 = 0.0;
    if (partition)
        y1 = wall.depth - c - kRail;
    else if (!back && !inOpening)
        y1 = wall.depth;
    else
        y1 = wall.depth - kRail;
    // Under an inner depth of 145 neither profile is made, and target is left untouched.
    if (m_innerDepth < kMidStiffener && std::fabs(m_innerDepth - kMidStiffener) > kEps)
        return;

    if (top) {
        const double z = e.z + kRail;
        const Point3d p1(s.x, y0, z);
        const Point3d p2(s.x, y1, z);
        auto p = std::make_unique<CIwKonsProfil>(__LINE__, p1, p2, -kZ);
        const bool deep = m_innerDepth > kDeepStiffener;
        // The type selects the side of each connector. Types 3 and 4 keep both on one side, but in
        // a wall no deeper than 210 the front one moves underneath; type 2 and the default put
        // front and back on opposite sides.
        switch (v->m_type) {
        case 2:
            attachConnector(*p, __LINE__, p1 + kX * kHalfRail - kZ * kHalfRail, kX, kY);
            attachConnector(*p, __LINE__, p2 - kX * kHalfRail - kZ * kHalfRail, -kX, -kY);
            break;
        case 3:
            if (deep)
                attachConnector(*p, __LINE__, p1 - kX * kHalfRail - kZ * kHalfRail, -kX, kY);
            else
                attachConnector(*p, __LINE__, p1 - kZ * kRail, -kZ, kY);
            attachConnector(*p, __LINE__, p2 - kX * kHalfRail - kZ * kHalfRail, -kX, -kY);
            break;
        case 4:
            if (deep)
                attachConnector(*p, __LINE__, p1 + kX * kHalfRail - kZ * kHalfRail, kX, kY);
            else
                attachConnector(*p, __LINE__, p1 - kZ * kRail, -kZ, kY);
            attachConnector(*p, __LINE__, p2 + kX * kHalfRail - kZ * kHalfRail, kX, -kY);
            break;
        default:
            attachConnector(*p, __LINE__, p1 - kX * kHalfRail - kZ * kHalfRail, -kX, kY);
            attachConnector(*p, __LINE__, p2 + kX * kHalfRail - kZ * kHalfRail, kX, -kY);
            break;
        }
        if (!back && !inOpening) {
            // Every case above attaches the front connector first and the back one second, so
            // index 1 is the back one. It gives way to a bracket here; a new case must keep that
            // order.
            p->m_attached[1].reset();
            addBracket2(p2 - kZ * kRail, kY, kZ, __LINE__);
        }
        addProfile(std::move(p), target, routine, __LINE__);
    }
    if (bottom) {
        const double z = s.z - kRail;
        const Point3d p1(s.x, y0, z);
        const Point3d p2(s.x, y1, z);
        // The normal points up towards the vertical profile, and the connectors sit on top, on
        // opposite sides whatever the type of v.
        auto p = std::make_unique<CIwKonsProfil>(__LINE__, p1, p2, kZ);
        attachConnector(*p, __LINE__, p1 - kX * kHalfRail + kZ * kHalfRail, -kX, kY);
        attachConnector(*p, __LINE__, p2 + kX * kHalfRail + kZ * kHalfRail, kX, -kY);
        addProfile(std::move(p), target, routine, __LINE__);
    }
}

} // namespace bathsuite::construction
