// The frame steps of a corner wall: floor and top rails along the three sides, the end verticals
// of the free sides, the profiles that hold the modules, and the intermediate verticals (Stavik)
// or horizontals (Montaro).
#include "bathsuite/construction/CEwKonstruktion.h"
#include "bathsuite/construction/internal/FrameGeometry.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/CEcke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bathsuite::construction {
namespace {

using host::geom::Point3d;
using host::geom::Vector3d;

using frame::kEps;
using frame::kRightAngleSlack;
using frame::kZ;
// Builds the frame in steps that read what earlier steps stored. calcFloor and calcRoof fill
// m_floor and m_roof, calcSides sets m_startProf and m_endProf, and calcElementProfiles adds the
// modules' profiles, to m_vProfs and m_extraProfs for Stavik or into the modules' m_elements for
// Montaro. calcIntermediateProfiles must come last, since it fills the spaces between all of
// these. The sides join in a ring: the end of side 0 meets the start of side 2, the end of 2 the
// start of 1, and the end of 1 the start of 0 in the corner. Connectors belong to the profile they
// are attached to.
constexpr const char* kFloor = "CEwKonstruktion::calcFloor";
constexpr const char* kRoof = "CEwKonstruktion::calcRoof";
constexpr const char* kSides = "CEwKonstruktion::calcSides";
constexpr const char* kElements = "CEwKonstruktion::calcElementProfiles";
constexpr const char* kVProf = "CEwKonstruktion::makeVProf";
constexpr const char* kZwH = "CEwKonstruktion::makeZwHProfile";

std::unique_ptr<CIwKonsConnector> cornerConnector(int line, const Point3d& position,
                                                  const Vector3d& direction, const Vector3d& normal,
                                                  double angle = 0.0, bool is45 = false)
{
    return std::make_unique<CIwKonsConnector>(line, position, direction, normal, angle, is45);
}

// The connector refers to the same profile that owns it. The profile lives on the heap, so handing
// its unique_ptr to a list afterwards leaves the address given to setProfile valid.
void attach(CIwKonsProfil& profile, std::unique_ptr<CIwKonsConnector> element)
{
    element->setProfile(&profile);
    profile.attach(std::move(element));
}

// The bracket distances from a rail's start and end, per side.
constexpr double kBracketFrom[3] = {150.0, 130.0, 250.0};
constexpr double kBracketTo[3] = {130.0, 110.0, 250.0};

} // namespace

void CEwKonstruktion::calcFloor()
{
    const bool pre = m_prefabricated;
    for (int s : {2, 0, 1}) {
        // Side 2 gets a rail just when it is free. Sides 0 and 1 also get one when connected,
        // provided the wall is type 5 and prefabricated.
        const bool made =
            s == 2 ? isSideFree(2) : isSideFree(s) || (isType5() && isConnected(s) && pre);
        if (!made)
            continue;
        const Vector3d D = m_sideDir[s];
        const Vector3d N = m_sideNormal[s];
        // The rail's distance from the side's line: clad() counts on a free side only.
        const double d = isSideFree(s) ? clad() + 20.0 : 20.0;
        auto rail =
            std::make_unique<CIwKonsProfil>(0, sideStart(s) + D * getEndOffset(s, 0) + N * d,
                                            sideEnd(s) - D * getEndOffset(s, 1) + N * d, kZ);
        if (pre) {
            const Vector3d R = rail->m_direction;
            // A quarter turn clockwise seen from above: a rail running along (1, 0) has its
            // brackets facing (0, -1). Rail direction and bracket side therefore depend on each
            // other.
            const Vector3d out = R.rotatedBy(-std::numbers::pi / 2, kZ);
            m_winkel.push_back(std::make_unique<CIwKonsWinkel>(
                rail->getStartPoint() + R * kBracketFrom[s] + kZ * 20.0, out, kZ));
            m_winkel.push_back(std::make_unique<CIwKonsWinkel>(
                rail->getEndPoint() - R * kBracketTo[s] + kZ * 20.0, out, kZ));
        }
        addProfile(std::move(rail), m_floor[s], kFloor, 0);
    }
    // Both rails must exist, because the connector is placed on side 0's rail but lined up with
    // the direction of side 1's.
    if (isType5() && pre && !m_floor[0].empty() && !m_floor[1].empty()) {
        CIwKonsProfil& rail0 = *m_floor[0].front();
        const Vector3d R0 = rail0.m_direction;
        const Vector3d R1 = m_floor[1].front()->m_direction;
        attach(rail0, cornerConnector(0, rail0.getStartPoint() + R0 * 40.0 - R1 * 20.0 + kZ * 20.0,
                                      R0, -R1));
    }
}

void CEwKonstruktion::calcRoof()
{
    const bool pre = m_prefabricated;
    const bool high = storeyHigh();
    // Below storey height the rail hangs lower by clad(); calcSides and calcElementProfiles
    // shorten their verticals by the same amount, so the three must agree.
    const double ct = high ? 0.0 : clad();
    for (int s : {2, 0, 1}) {
        // A wall below storey height gets a top rail on every side, free or not. At storey height
        // the rule is that of the floor.
        const bool made = s == 2 ? isSideFree(2) || !high
                                 : isSideFree(s) || !high || (isType5() && isConnected(s) && pre);
        if (!made)
            continue;
        const Vector3d D = m_sideDir[s];
        const Vector3d N = m_sideNormal[s];
        const double d = isSideFree(s) ? clad() + 20.0 : 20.0;
        auto rail = std::make_unique<CIwKonsProfil>(
            0, sideStart(s, true) + D * getEndOffset(s, 0) + N * d - kZ * ct,
            sideEnd(s, true) - D * getEndOffset(s, 1) + N * d - kZ * ct, -kZ);
        // A rail against a wall stands on its side.
        if (!isSideFree(s))
            rail->rotateAboutAxis(std::numbers::pi / 2);
        // Read after the turn above, because the connectors and brackets have to sit on the rail
        // as it finally stands.
        const Point3d start = rail->getStartPoint();
        const Point3d end = rail->getEndPoint();
        const double right = std::numbers::pi / 2;
        if (s == 2 && !isSideFree(2)) {
            // The angle passed on is the corner's deviation from a right angle, in radians: a
            // corner of 90 degrees gives 0, one of 60 gives 30, one of 120 gives -30. m_angle[1]
            // belongs to the joint of sides 0 and 2, m_angle[0] to that of sides 2 and 1,
            // m_angle[2] to the corner.
            attach(*rail, cornerConnector(0, start + N * 20.0 - kZ * 20.0, N, D, right - m_angle[1],
                                          true));
            attach(*rail,
                   cornerConnector(0, end + N * 20.0 - kZ * 20.0, N, -D, right - m_angle[0], true));
        }
        // When side 2 is free, the neighbouring rails carry the connectors of these joints;
        // otherwise side 2's own rail does, so a joint is not fitted twice.
        if (s == 0 && isSideFree(2))
            attach(*rail,
                   cornerConnector(0, end + N * 20.0 - kZ * 20.0, N, -D, right - m_angle[1], true));
        if (s == 1 && isSideFree(2))
            attach(*rail, cornerConnector(0, start + N * 20.0 - kZ * 20.0, N, D, right - m_angle[0],
                                          true));
        // Left out when the corner is wider than a right angle.
        if (s == 1 && isSideFree(0) && m_angle[2] <= right + kEps)
            attach(*rail,
                   cornerConnector(0, end + N * 20.0 - kZ * 20.0, N, -D, right - m_angle[2], true));
        if (pre && high) {
            const Vector3d R = rail->m_direction;
            const Vector3d out = R.rotatedBy(-std::numbers::pi / 2, kZ);
            m_winkel.push_back(
                std::make_unique<CIwKonsWinkel>(start + R * kBracketFrom[s] - kZ * 20.0, out, -kZ));
            m_winkel.push_back(
                std::make_unique<CIwKonsWinkel>(end - R * kBracketTo[s] - kZ * 20.0, out, -kZ));
        }
        addProfile(std::move(rail), m_roof[s], kRoof, 0);
    }
}

// Gives each free side a vertical at its start and at its end, except where side 1 can use the one
// of side 0. These are stored in m_startProf and m_endProf rather than in a list, so later steps
// can ask for them by side.
void CEwKonstruktion::calcSides()
{
    const double c = clad();
    const double t = storeyHigh() ? 40.0 : c + 40.0;
    // One row per side: the first three numbers are for the start vertical, the last three for the
    // end one, each in the order profile, lower connector, upper connector.
    constexpr int kLines[3][6] = {
        {1094, 1095, 1096, 1101, 1102, 1103},
        {1113, 1114, 1115, 1123, 1124, 1125},
        {1075, 1076, 1077, 1082, 1083, 1084},
    };
    const bool rightCorner = std::abs(m_angle[2] - std::numbers::pi / 2) <= kRightAngleSlack;
    // The two ends mirror each other: along points into the side, so the axis stands 20 mm inside
    // the end offset and both connectors face the rails. The profile begins 40 mm above the floor
    // and stops t below the top, which leaves room for the rails.
    auto vertical = [&](int s, bool atStart) {
        const Vector3d D = m_sideDir[s];
        const Vector3d N = m_sideNormal[s];
        const int* lines = kLines[s] + (atStart ? 0 : 3);
        const Vector3d along = atStart ? D : -D;
        const double f = getEndOffset(s, atStart ? 0 : 1) + 20.0;
        const Point3d floor = atStart ? sideStart(s) + D * f : sideEnd(s) - D * f;
        const Point3d top = atStart ? sideStart(s, true) + D * f : sideEnd(s, true) - D * f;
        auto profile = std::make_unique<CIwKonsProfil>(lines[0], floor + N * c + kZ * 40.0,
                                                       top + N * c - kZ * t, N);
        profile->appendOrigin("AddProfile", kSides, 0);
        attach(*profile,
               cornerConnector(lines[1], profile->getStartPoint() + along * 20.0 + N * 20.0, along,
                               kZ));
        attach(*profile, cornerConnector(lines[2], profile->getEndPoint() + along * 20.0 + N * 20.0,
                                         along, -kZ));
        return profile;
    };
    // Side 0 has to come before side 1, which looks for m_startProf[0] and hangs its connectors
    // there.
    for (int s : {2, 0, 1}) {
        if (!isSideFree(s))
            continue;
        m_startProf[s] = vertical(s, true);
        // Side b ends in the corner: at a right angle side a's corner vertical holds its rails,
        // unless side a has none; then side b keeps its own.
        if (s == 1 && rightCorner && m_startProf[0]) {
            const Vector3d D1 = m_sideDir[1];
            const Vector3d N1 = m_sideNormal[1];
            const Point3d C = m_floorPt[2];
            const Point3d Ct = m_topPt[2];
            const double e1 = getEndOffset(1, 1);
            attach(*m_startProf[0],
                   cornerConnector(0, C - D1 * e1 + N1 * (c + 20.0) + kZ * 40.0, -D1, kZ));
            attach(*m_startProf[0],
                   cornerConnector(0, Ct - D1 * e1 + N1 * (c + 20.0) - kZ * t, -D1, -kZ));
            // m_endProf[1] stays empty in this case; calcIntermediateProfiles then takes side 0's
            // start vertical as the end of side 1.
            continue;
        }
        m_endProf[s] = vertical(s, false);
    }
    // One vertical stands in the corner for both sides, with a connector towards side 0 and one
    // back along side 1 at each end. It goes to m_extraProfs, so it is not taken for an end
    // vertical later.
    if (isType5() && m_prefabricated) {
        const Vector3d D0 = m_sideDir[0];
        const Vector3d D1 = m_sideDir[1];
        auto corner = std::make_unique<CIwKonsProfil>(0, m_floorPt[2] - D1 * 20.0 + kZ * 40.0,
                                                      m_topPt[2] - D1 * 20.0 - kZ * t, D0);
        const Point3d start = corner->getStartPoint();
        const Point3d end = corner->getEndPoint();
        attach(*corner, cornerConnector(0, start, D0, kZ));
        attach(*corner, cornerConnector(0, start, -D1, kZ));
        attach(*corner, cornerConnector(0, end, D0, -kZ));
        attach(*corner, cornerConnector(0, end, -D1, -kZ));
        addProfile(std::move(corner), m_extraProfs, kSides, 0);
    }
}

// Stavik verticals run from floor to top and are complete here. Montaro ones stop at the module's
// top and stay with the module until makeZwHProfile has placed the horizontals and can lengthen
// them.
void CEwKonstruktion::calcElementProfiles()
{
    const double c = clad();
    const double t = storeyHigh() ? 40.0 : c + 40.0;
    if (app::montaroMode() == 0) {
        for (int s : {2, 0, 1}) {
            const Vector3d D = m_sideDir[s];
            const Vector3d N = m_sideNormal[s];
            const Point3d S = sideStart(s);
            const Point3d St = sideStart(s, true);
            for (const CIwBlocker& m : m_modules[s]) {
                // A module with a holding rail gets a profile at both edges whatever its
                // m_holdingProfiles bits say.
                const bool fifth = m.m_holdingRail;
                for (int edge = 0; edge < 2; ++edge) {
                    const int bit = edge == 0 ? kHoldingLeft : kHoldingRight;
                    if ((m.m_holdingProfiles & bit) == 0 && !fifth)
                        continue;
                    // Puts the axis 20 mm outside the module: for edges at 400 and 900 the
                    // profiles stand at 380 and 920.
                    const double x = edge == 0 ? m.m_left - 20.0 : m.m_right + 20.0;
                    const Vector3d w = edge == 0 ? D : -D;
                    auto profile = std::make_unique<CIwKonsProfil>(0, S + D * x + N * c + kZ * 40.0,
                                                                   St + D * x + N * c - kZ * t, N);
                    attach(*profile, cornerConnector(
                                         0, profile->getStartPoint() + w * 20.0 + N * 20.0, w, kZ));
                    attach(*profile, cornerConnector(
                                         0, profile->getEndPoint() + w * 20.0 + N * 20.0, w, -kZ));
                    addProfile(std::move(profile), m_vProfs[s], kElements, 0);
                }
                for (int edge = 0; edge < 2; ++edge) {
                    const int bit = edge == 0 ? kProfileAbove : kProfileBelow;
                    if ((m.m_holdingProfiles & bit) == 0)
                        continue;
                    // The height is absolute, hence the subtraction of base.z below. The profile
                    // faces the module, so its axis lies halfway between: a top at 1000 gives a
                    // line at 1040 and an axis at 1020.
                    const double z = edge == 0 ? m.m_top + 40.0 : m.m_bottom - 40.0;
                    const Vector3d facing = edge == 0 ? -kZ : kZ;
                    const Point3d base = S + N * (c + 20.0);
                    auto cross = std::make_unique<CIwKonsProfil>(
                        0, base + D * m.m_left + Vector3d(0, 0, z - base.z),
                        base + D * m.m_right + Vector3d(0, 0, z - base.z), facing);
                    attach(*cross, cornerConnector(0, cross->getStartPoint(), D, -facing));
                    attach(*cross, cornerConnector(0, cross->getEndPoint(), -D, -facing));
                    addProfile(std::move(cross), m_extraProfs, kElements, 0);
                }
            }
        }
        return;
    }
    for (int s : {0, 1, 2}) {
        const Vector3d D = m_sideDir[s];
        const Vector3d N = m_sideNormal[s];
        const Point3d S = sideStart(s);
        for (CIwBlocker& m : m_modules[s]) {
            if (m.m_noHoldingProfiles)
                continue;
            const bool fifth = m.m_holdingRail;
            for (int edge = 0; edge < 2; ++edge) {
                const int bit = edge == 0 ? kHoldingLeft : kHoldingRight;
                if ((m.m_holdingProfiles & bit) == 0 && !fifth)
                    continue;
                const double x = edge == 0 ? m.m_left - 20.0 : m.m_right + 20.0;
                const Point3d foot = S + D * x + N * c + kZ * 40.0;
                auto profile =
                    std::make_unique<CIwKonsProfil>(0, foot, Point3d(foot.x, foot.y, m.m_top), N);
                profile->m_type = edge == 0 ? 1 : 2;
                profile->appendOrigin("AddProfile", kElements, 0);
                if (fifth) {
                    // Such a module brings its own holding rail: its profiles only guide the
                    // horizontals around it.
                    profile->m_active = false;
                } else {
                    const double k = edge == 0 ? 1.0 : -1.0;
                    attach(*profile,
                           cornerConnector(0, profile->getStartPoint() + D * (20.0 * k) + N * 20.0,
                                           D * k, kZ));
                    attach(*profile,
                           cornerConnector(0, profile->getEndPoint() + D * (20.0 * k) + N * 20.0, D,
                                           -kZ));
                }
                // Slot 2 holds the left profile and slot 3 the right one. makeZwHProfile finds
                // them by these numbers and opens the horizontals just for a module that has both.
                m.m_elements[static_cast<std::size_t>(2 + edge)] = std::move(profile);
            }
        }
    }
}

// Stavik fills the spaces between the verticals of each free side; Montaro lays horizontals
// between its two end verticals. A side that is not free gets neither.
void CEwKonstruktion::calcIntermediateProfiles()
{
    if (app::montaroMode() == 0) {
        for (int s : {2, 0, 1}) {
            if (!isSideFree(s))
                continue;
            const Point3d S = sideStart(s);
            const double L = sideLength(s);
            // Starts on the axis of the start vertical; the last call ends likewise on the axis of
            // the end vertical.
            double pos = getEndOffset(s, 0) + 20.0;
            ProfileList walked;
            ProfileList& verticals = m_vProfs[s];
            // The verticals must be stored in order along the side, as each one closes the space
            // opened by the one before. They move over to walked one at a time, with the new ones
            // put in between, so the finished list is in order too.
            for (auto& vertical : verticals) {
                const double x = (vertical->getStartAxisPoint() - S).dotProduct(m_sideDir[s]);
                fillIntermediateVerticals(walked, s, pos, x);
                walked.push_back(std::move(vertical));
                pos = x;
            }
            fillIntermediateVerticals(walked, s, pos, L - (getEndOffset(s, 1) + 20.0));
            verticals = std::move(walked);
        }
        return;
    }
    constexpr int kBefore[3] = {2, 0, 1};
    for (int s : {0, 1, 2}) {
        if (!isSideFree(s))
            continue;
        // A side without a vertical of its own at one end borrows the one of the side that meets
        // it there.
        CIwKonsProfil* first = m_startProf[s]
                                   ? m_startProf[s].get()
                                   : m_endProf[static_cast<std::size_t>((s + 1) % 3)].get();
        CIwKonsProfil* second = m_endProf[s]
                                    ? m_endProf[s].get()
                                    : m_startProf[static_cast<std::size_t>(kBefore[s])].get();
        // Without both verticals there is nothing to span, and without a floor rail there is no
        // height to start from.
        if (!first || !second || m_floor[s].empty())
            continue;
        const double bottom = m_floor[s].front()->getStartAxisPoint().z;
        const double top = !m_roof[2].empty() ? m_roof[2].front()->getStartAxisPoint().z
                                              : std::max(m_topPt[0].z, m_topPt[1].z);
        makeZwHProfile(m_zwHProfs[s], s, first, second, bottom, top, 650.0);
    }
}

// Sets verticals at steps of 500 mm and halves what is left once it is under 1000. A space of 1300
// gets them at 500 and 900, leaving spaces of 500, 400 and 400; one of 1000 gets a single one at
// 500; one of 500 or less, or a negative one, gets none.
void CEwKonstruktion::fillIntermediateVerticals(ProfileList& list, int side, double from, double to)
{
    double rest = to - from;
    double pos = from;
    while (rest > 500.0) {
        bool last = false;
        if (rest >= 1000.0) {
            pos += 500.0;
            rest -= 500.0;
        } else {
            rest /= 2.0;
            pos += rest;
            last = true;
            // The middle of the last piece keeps off the modules.
            for (const CIwBlocker& m : m_modules[static_cast<std::size_t>(side)]) {
                if (pos > m.m_left + kEps && pos < m.m_right - kEps) {
                    // More than 60 mm beside the module leaves the new axis, 20 mm from its edge,
                    // over 40 mm from the neighbouring one. For a space from 0 to 900 and a module
                    // from 300 to 600, the middle 450 moves to 620; with a module from 300 to 850
                    // the right side is too narrow and it moves to 280.
                    if (to - m.m_right > 60.0)
                        pos = m.m_right + 20.0;
                    else if (m.m_left - from > 60.0)
                        pos = m.m_left - 20.0;
                }
            }
        }
        // A position with no room beside a module stays inside it: a profile there would run
        // through the module, so none is made.
        const auto& modules = m_modules[static_cast<std::size_t>(side)];
        if (std::none_of(modules.begin(), modules.end(), [&](const CIwBlocker& m) {
                return pos > m.m_left + kEps && pos < m.m_right - kEps;
            }))
            makeVProf(list, side, false, pos, 0);
        if (last)
            break;
    }
}

// Places a vertical whose axis is at position along the side. Does nothing when a vertical already
// stands on that axis, so callers need not look for duplicates.
void CEwKonstruktion::makeVProf(ProfileList& list, int side, bool mirrored, double position,
                                int kind)
{
    const double c = clad();
    const double d = c + 20.0;
    const double h = m_topPt[2].z - 40.0 - m_floorPt[2].z - (storeyHigh() ? 0.0 : c);
    const Vector3d D = m_sideDir[side];
    const Vector3d N = m_sideNormal[side];
    // mirrored turns the profile round without shifting its axis: for position 500 the line lies
    // at 520 facing back or at 480 facing forward, and 20 mm along U gives 500 both times.
    const double p = mirrored ? position - 20.0 : position + 20.0;
    const Vector3d U = mirrored ? D : -D;
    const Point3d S = sideStart(side);
    const Point3d start = S + D * p + N * d + kZ * 40.0;
    const Point3d end = S + D * p + N * d + kZ * h;
    const Point3d axis = start + U * 20.0;
    auto standsThere = [&](const CIwKonsProfil* profile) {
        // The null test is needed: end verticals can be missing, and while
        // calcIntermediateProfiles walks a side, m_vProfs holds emptied pointers for those already
        // moved to its own list.
        return profile != nullptr && profile->getStartAxisPoint().isEqualTo(axis);
    };
    for (int s = 0; s < 3; ++s) {
        if (standsThere(m_startProf[s].get()) || standsThere(m_endProf[s].get()))
            return;
        for (const auto& profile : m_vProfs[s])
            if (standsThere(profile.get()))
                return;
    }
    // The list being filled may not be part of m_vProfs yet, so it is searched separately.
    for (const auto& profile : list)
        if (standsThere(profile.get()))
            return;
    auto profile = std::make_unique<CIwKonsProfil>(0, start, end, U);
    profile->m_type = kind;
    attach(*profile, cornerConnector(0, start + U * 40.0, U, kZ));
    attach(*profile, cornerConnector(0, end + U * 40.0, U, -kZ));
    addProfile(std::move(profile), list, kVProf, 0);
}

// Works in three stages: it lays the horizontals from bottom to top, opens them between the
// holding profiles of the side's modules, then lengthens those profiles to the next horizontal.
// The later stages start at firstNew, so entries that were in the list before are left alone.
void CEwKonstruktion::makeZwHProfile(ProfileList& list, int side, CIwKonsProfil* first,
                                     CIwKonsProfil* second, double bottom, double top,
                                     double spacing)
{
    if (!first || !second)
        return;
    Point3d A = first->getStartAxisPoint();
    Point3d B = second->getStartAxisPoint();
    const Vector3d u = (B - A).normal();
    // From the axes of the two verticals to their faces, so the horizontals fit between them.
    A += u * 20.0;
    B -= u * 20.0;
    double moduleTop = 0.0;
    // spacing is a local copy and its address is passed on, so the loop below uses whatever
    // getBlockerTop leaves in it. On a type 6 wall, sides 0 and 1 stand in for each other: one
    // without a top takes its neighbour's.
    if (!getBlockerTop(side, moduleTop, &spacing) && m_ecke && m_ecke->wallType == 6 &&
        (side == 0 || side == 1))
        getBlockerTop(1 - side, moduleTop, &spacing);

    const std::size_t firstNew = list.size();
    double rest = top - bottom;
    double z = bottom;
    int made = 0;
    // Each step either halves the rest or takes a spacing off it, so the count stays small; the
    // bound only guards against a spacing that is no positive number.
    for (int guard = 0; rest > spacing && spacing > 0.0 && guard < 1000; ++guard) {
        double step = spacing;
        // When two spacings no longer fit, the rest is halved. Without a module, 1500 mm at a
        // spacing of 650 gives horizontals at 650 and 1075, leaving spaces of 650, 425 and 425.
        if (2.0 * spacing > rest) {
            step = rest / 2.0;
            rest /= 2.0;
        } else {
            rest -= spacing;
        }
        z += step;
        // With a module top the first two horizontals are tied to it, and the rest is counted anew
        // from there. For a top at 1150, bottom 20, upper end 2480 and spacing 650 they lie at 500
        // and 1150, then at 1800 and 2140. The second is laid only if the upper end is above the
        // module top, as otherwise the rest no longer exceeds the spacing.
        if (moduleTop > 0.0 && made < 2) {
            z = made == 0 ? moduleTop - spacing : moduleTop;
            rest = top - z;
        }
        // The rail's line lies 20 mm above z and faces down, so z is its axis. Later stages
        // compare start points and thus work with z + 20.
        auto rail = std::make_unique<CIwKonsProfil>(0, Point3d(A.x, A.y, z + 20.0),
                                                    Point3d(B.x, B.y, z + 20.0), -kZ);
        addProfile(std::move(rail), list, kZwH, 0);
        CIwKonsProfil& added = *list.back();
        if (moduleTop > 0.0 && std::abs(z - moduleTop) <= kEps)
            added.m_origin += ", upperModuleProfile";
        attach(added, cornerConnector(0, added.getStartPoint() - kZ * 40.0, -kZ, u));
        attach(added, cornerConnector(0, added.getEndPoint() - kZ * 40.0, -kZ, -u));
        ++made;
    }

    // The horizontals open where a module's holding profiles stand.
    const Vector3d D = m_sideDir[side];
    const std::size_t lastNew = list.size();
    for (CIwBlocker& m : m_modules[static_cast<std::size_t>(side)]) {
        auto* left = dynamic_cast<CIwKonsProfil*>(m.m_elements[2].get());
        auto* right = dynamic_cast<CIwKonsProfil*>(m.m_elements[3].get());
        // Slots that are empty or hold another kind of element come back as null, and the module
        // then cuts nothing.
        if (!left || !right)
            continue;
        for (std::size_t i = firstNew; i < lastNew; ++i) {
            CIwKonsProfil& rail = *list[i];
            // Only horizontals within the height of the holding profile are opened. For a profile
            // ending at 1150, the one with its axis at 500 starts at 520 and is cut, while the one
            // at 1150 starts at 1170 and runs on whole above the module.
            const double zRail = rail.getStartPoint().z;
            if (zRail < left->getStartAxisPoint().z - kEps ||
                zRail > left->getEndAxisPoint().z + kEps || rail.m_length <= kEps)
                continue;
            // The axis is lifted to the rail's height first, so the projection gives the distance
            // along the rail alone.
            auto along = [&](const CIwKonsProfil& p) {
                Point3d axis = p.getStartAxisPoint();
                axis.z = zRail;
                return (axis - rail.getStartPoint()).dotProduct(rail.m_direction);
            };
            const double l = along(*left);
            const double r = along(*right);
            const double len = rail.m_length;
            auto within = [&](double x) { return x >= -kEps && x <= len + kEps; };
            // One of the two profiles on the rail is enough for a cut; a module that has neither
            // there leaves it as it is.
            if (!within(l) && !within(r))
                continue;
            // The rail keeps the part before the opening, and the part behind it comes back as a
            // piece of its own, which may be null. For profiles at 600 and 1100 the opening
            // reaches from 600 to 1100. The ends are sorted because left and right can swap with
            // the rail's direction.
            std::unique_ptr<CIwKonsProfil> piece = rail.splitAt(std::min(l, r), std::max(l, r));
            rail.m_origin += ", cutOut";
            auto cut = cornerConnector(0, rail.getEndPoint(), -D, kZ);
            // Owned by the rail but referring to the holding profile it meets, which is why
            // attach, which would set the rail itself, is not used here.
            cut->setProfile(left);
            rail.attach(std::move(cut));
            if (piece) {
                piece->m_origin += ", cutOut";
                auto other = cornerConnector(0, piece->getStartPoint(), D, kZ);
                other->setProfile(right);
                piece->attach(std::move(other));
                list.push_back(std::move(piece));
            }
        }
    }

    // The holding profiles reach up to the next horizontal above their top.
    std::vector<double> heights;
    for (std::size_t i = firstNew; i < list.size(); ++i) {
        const double zRail = list[i]->getStartPoint().z;
        if (std::none_of(heights.begin(), heights.end(),
                         [&](double h) { return std::abs(h - zRail) <= kEps; }))
            heights.push_back(zRail);
    }
    std::sort(heights.begin(), heights.end());
    if (heights.empty())
        return;
    // A lower bound for the first pair of heights: with the lowest horizontal at 520, a profile
    // ending between 480 and 520 is still drawn up to it, one ending lower is not.
    heights.insert(heights.begin(), heights.front() - 40.0);
    for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
        const double zh = heights[k];
        const double zn = heights[k + 1];
        CIwKonsProfil* next = nullptr;
        for (std::size_t i = firstNew; i < list.size() && !next; ++i)
            if (std::abs(list[i]->getStartPoint().z - zn) <= kEps)
                next = list[i].get();
        for (CIwBlocker& m : m_modules[static_cast<std::size_t>(side)]) {
            for (int edge = 0; edge < 2; ++edge) {
                auto* holding = dynamic_cast<CIwKonsProfil*>(
                    m.m_elements[static_cast<std::size_t>(2 + edge)].get());
                if (!holding || !next)
                    continue;
                const double topZ = holding->getEndPoint().z;
                // A profile that already ends at one of the two heights is left alone. This also
                // keeps one that was just lengthened from being taken again in the next pair.
                if (topZ <= zh + kEps || topZ >= zn - kEps)
                    continue;
                Point3d foot = holding->getStartPoint();
                foot.z = zn;
                const double t = (foot - next->getStartPoint()).dotProduct(next->m_direction);
                if (t < -kEps || t > next->m_length + kEps)
                    continue;
                // Set before the connector is made, since that is placed at the profile's end. A
                // foot at 40 with the next horizontal at 1170 gives a length of 1130.
                holding->m_length = zn - holding->getStartPoint().z;
                const Vector3d w = edge == 0 ? -D : D;
                auto top = cornerConnector(0, holding->getEndAxisPoint() + w * 20.0, w, -kZ);
                // The holding profile owns this connector, but it refers to the horizontal it
                // meets.
                top->setProfile(next);
                holding->attach(std::move(top));
            }
            if (m.m_elements[1]) {
                const double z1 = m.m_elements[1]->getStartPoint().z;
                // A module's element 1 gives way to a horizontal close by: for one at 1170 it is
                // dropped when it starts between 1105 and 1210. This happens whether or not a
                // holding profile was lengthened.
                if (z1 > zn - 65.0 && z1 < zn + 40.0)
                    m.m_elements[1].reset();
            }
        }
    }
}

} // namespace bathsuite::construction
