// The intermediate horizontal rails of one bay of a pre-wall frame: stacked at a regular spacing
// between two verticals, forced to a module's holding-rail height, split around modules, and the
// modules' holding profiles fitted to them.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/host/geom/Line3d.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <numbers>

namespace bathsuite::construction {
namespace {

using namespace frame;
using host::geom::Point3d;
using host::geom::Vector3d;

// Compared with a 1.0 tolerance, so a rail of 134 is still made. A shorter one is not just
// skipped: it sends the loop in makeZwHProfile to its end test.
constexpr double kShortestRail = 135.0;
// Serves twice in makeZwHProfile: as the top of the stack when m_sondermassnahme is set, and as
// the height of the extra rail that closes such a stack.
constexpr double kSpecialRailHeight = 1480.0;
// The room a hinged connector needs beside the end profile of the wall.
constexpr double kConnectorRoom = 130.0;

// Where the rail line (through s along x) meets the line through p along the x axis turned by the
// angle about -y; the x of the meeting point, or none when they are parallel.
std::optional<double> meetX(const Point3d& s, const Point3d& p, double angle)
{
    // Turning x about -y tips it towards +z, so a positive angle is a line rising with x. With 45
    // degrees, p at x 100 and z 2000, and s at z 1900, t is about -141.4 and the result is x = 0.
    const Vector3d dir = kX.rotatedBy(angle, -kY);
    // A level line has no single meeting point with the level rail, and dividing by its z part
    // would blow up. The callers then leave the rail end where it was.
    if (std::fabs(dir.z) <= kEps)
        return std::nullopt;
    const double t = (s.z - p.z) / dir.z;
    return p.x + dir.x * t;
}

} // namespace

// Works upwards from zB to zT, one rail per pass: choose a height, let a module's height override
// it, trim the rail to a sloping roof, then build it through makeOneZwHRail. Once the stack is
// complete, fitHoldingProfiles adapts the modules' holding profiles to it, since it needs each
// rail together with the next one up. g is a copy, so a changed spacing stays within this bay.
void CVwKonstruktion::makeZwHProfile(ProfileList& list, int side, CIwKonsProfil* A,
                                     CIwKonsProfil* B, bool lastBay, double zB, double zT, double g)
{
    if (!m_vorwand || !A || !B || side < 0 || side > 1)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const char* routine = "CVwKonstruktion::makeZwHProfile";

    // Both axis points are dropped to z = 0 so that d is purely horizontal, even where the
    // verticals start at different heights. Verticals at the same place give no direction and no
    // rails.
    Point3d p1 = A->getStartAxisPoint();
    Point3d p2 = B->getStartAxisPoint();
    p1.z = p2.z = 0.0;
    const Vector3d d = (p2 - p1).normal();
    if (d.isZeroLength())
        return;
    // An active vertical takes up room, so the rail starts at its near face. An inactive one does
    // not, and the rail runs half a rail past its axis instead. The next line does the same at B.
    p1 += A->m_active ? d * kHalfRail : -d * kHalfRail;
    p2 += B->m_active ? -d * kHalfRail : d * kHalfRail;
    if (m_sondermassnahme)
        zT = kSpecialRailHeight;
    // Between these two heights one vertical has already ended and the other has not, so a rail
    // there has to be trimmed to the slope. Above zHigh the stack ends.
    const double zLow = std::min(A->getEndPoint().z, B->getEndPoint().z);
    const double zHigh = std::max(A->getEndPoint().z, B->getEndPoint().z);

    // h is the rail height demanded by a module with a holding rail; 0 means there is none and the
    // regular spacing applies throughout. A partition looks at the modules of both sides, since
    // both influence its rails.
    double h = 0.0;
    bool tall = false;
    for (int s = 0; s < (partition ? 2 : 1); ++s) {
        bool found = false;
        for (const CIwBlocker& r : m_elements[s]) {
            const double centre = (r.m_left + r.m_right) / 2;
            // The module's centre decides which bay it belongs to, so one that overlaps a vertical
            // is not counted by its edges. Of several modules in the bay, the highest sets h.
            if (!r.m_holdingRail || r.m_top + kHalfRail <= h || centre < p1.x - kEps ||
                centre > p2.x + kEps)
                continue;
            h = r.m_top + kHalfRail;
            found = true;
            const int railHeight = r.getHoldingRailHeight();
            if (railHeight < 831)
                g = 435.0;
            if (railHeight == 1300)
                tall = true;
        }
        if (found)
            continue;
        // When the scan above raised nothing, the height is borrowed from a module outside the
        // bay: the first record to the right or, failing that, the last one to the left. With
        // records running left to right, as fitHoldingProfiles takes them to, these are the
        // nearest ones.
        const CIwBlocker* beyond = nullptr;
        for (const CIwBlocker& r : m_elements[s])
            if (r.m_holdingRail && r.m_left > p2.x) {
                beyond = &r;
                break;
            }
        if (!beyond)
            for (const CIwBlocker& r : m_elements[s])
                if (r.m_holdingRail && r.m_right < p1.x)
                    beyond = &r;
        if (beyond)
            h = beyond->m_top + kHalfRail;
    }

    double z = zB;
    // Kept equal to zT - z on each step, so every change of z below has to change it too.
    double remaining = zT - zB;
    int n = 0;
    double angleA = 0.0;
    double angleB = 0.0;
    std::vector<CIwKonsProfil*> bayRails;
    bool specialTried = false;
    bool fromForced = false;
    while (true) {
        bool endTest = false;
        if (!fromForced) {
            // Steps by g while two spacings fit, then halves what is left so that the last two
            // gaps are equal. With zB 0, zT 1000 and g 400 the rails come at 400 and 700, leaving
            // gaps of 400, 300 and 300.
            if (remaining <= g)
                endTest = true;
            else if (2 * g <= remaining) {
                z += g;
                remaining -= g;
            } else {
                remaining /= 2;
                z += remaining;
            }
        }
        fromForced = false;
        // n counts the rails already made, so it tells which rail of the stack this is. For h =
        // 1100 and g = 435 the first two are forced to 665 and 1100; for h = 1500 the first three
        // go to 865, 1065 and 1500. Later rails return to the regular spacing.
        if (!endTest && h > 0) {
            bool forced = false;
            if ((!tall && h <= 1320.0) || n > 2) {
                if (n == 0)
                    z = h - g, forced = true;
                else if (n == 1)
                    z = h, forced = true;
            } else {
                if (n == 0)
                    z = h - g - 200.0, forced = true;
                else if (n == 1)
                    z = h - g, forced = true;
                else if (n == 2)
                    z = h, forced = true;
            }
            // The forced height replaced the stepped one, so the room left has to be measured
            // again or the next step would start from a stale value.
            if (forced)
                remaining = zT - z;
        }
        if (!endTest && z > zHigh)
            endTest = true;
        if (!endTest) {
            // z is half a rail below the axis, while the profile is laid out along its axis, hence
            // the added kHalfRail.
            Point3d s(p1.x, p1.y, z + kHalfRail);
            Point3d e(p2.x, p2.y, z + kHalfRail);
            // n has not yet been raised for this rail, so n == 1 means the second rail and n == 2
            // the third. That rail runs on by kRail in the direction of B, which starts above an
            // element.
            if (B->originContains("VProfAboveElement") &&
                ((h < 1300 && n == 1) || (h > 1300 && n == 2)))
                e += d * kRail;
            // The roof angle is read at the shorter vertical, where the slope cuts in. A positive
            // angle at A pulls the start of the rail to the slope, a negative one at B pulls its
            // end. Both angles are declared outside the loop because the connectors and
            // fitHoldingProfiles need them afterwards.
            if (zLow - 1 < z && z < zHigh + 1) {
                double zz = 0.0;
                if (A->length() < B->length())
                    roofRailHeightAt(A->getStartAxisPoint().x, side, zz, angleA);
                else if (B->length() < A->length())
                    roofRailHeightAt(B->getStartAxisPoint().x, side, zz, angleB);
                if (angleA > 0) {
                    if (auto x = meetX(s, A->getEndAxisPoint() + d * 5.0, angleA))
                        s.x = *x;
                } else if (angleB < 0) {
                    if (auto x = meetX(e, B->getEndAxisPoint() - d * 5.0, angleB))
                        e.x = *x;
                }
            }
            // Measured after trimming, because a slope can leave too little of a rail that would
            // have fitted between the verticals.
            if (s.distanceTo(e) >= kShortestRail - 1.0) {
                CIwKonsProfil* rail =
                    makeOneZwHRail(list, side, A, B, lastBay, s, e, z, angleA, angleB, routine);
                bayRails.push_back(rail);
                ++n;
                continue;
            }
        }
        // The end test: a wall that needs the continuous rail gets it at its fixed height.
        if (m_sondermassnahme && !specialTried && remaining - 105.0 > 1.0 && remaining - g <= 1.0) {
            // Without this flag the end test would keep coming back here. Zero remaining makes the
            // pass after the extra rail end the loop, and fromForced skips the stepping for one
            // pass, though not the module heights.
            specialTried = true;
            z = kSpecialRailHeight;
            remaining = 0.0;
            fromForced = true;
            continue;
        }
        break;
    }
    if (bayRails.empty())
        return;
    fitHoldingProfiles(side, A, bayRails, p1.x, p2.x, angleA, angleB);
}

// Builds one rail, puts a connector at each end, then cuts it around the modules it crosses.
// Relies on the caller having checked m_vorwand, A and B. Returns the leftmost piece; all pieces
// share its height, which is what fitHoldingProfiles reads from it.
CIwKonsProfil* CVwKonstruktion::makeOneZwHRail(ProfileList& list, int side, CIwKonsProfil* A,
                                               CIwKonsProfil* B, bool lastBay, const Point3d& s,
                                               const Point3d& e, double z, double angleA,
                                               double angleB, const char* routine)
{
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    auto owned = std::make_unique<CIwKonsProfil>(__LINE__, s, e, -kZ);
    // Taken before ownership moves on in the next line, because the rail is still changed and
    // connected below.
    CIwKonsProfil* R = owned.get();
    addProfile(std::move(owned), list, routine, __LINE__);

    const Point3d mid = s + (e - s) * 0.5;
    // The middle of the rail alone decides whether it counts as lying in an opening. A rail that
    // is not wanted there is set inactive and not removed, so it still stands in the list.
    if (const CIwBlocker* o = findOpeningAt(mid)) {
        if (isZeroDepth(*o))
            R->m_active = false;
        else if (o->m_bottom > kRail && side == 0) {
            if (wall.wallKind == walls::InstWall::VORWAND) {
                if (!m_vProfs[1].empty())
                    R->m_position.y = m_vProfs[1].front()->getStartAxisPoint().y;
            } else if (partition) {
                R->m_active = false;
            }
        }
        // Has to be set before the connectors are made, since the one at B's end is placed
        // differently for a rail with this origin.
        R->appendOrigin("ZwHProfInOpening", "", 0);
    }

    // Turns the y direction of the partition connectors round between the two sides: +1 for side
    // 1, -1 for side 0.
    const double gs = side == 1 ? 1.0 : -1.0;
    // The connector at A's end.
    {
        std::unique_ptr<CIwKonsConnector> c;
        const double a = angleA;
        bool joins = false;
        // A sloped end takes precedence over what the vertical offers. Within 0.01 rad of 45
        // degrees the connector is aligned with the slope itself; any other rising slope gets a
        // hinge set to the rest of the right angle, so 30 degrees gives 60. It is not tied to A,
        // hence joins stays false.
        if (std::fabs(a) > kEps) {
            if (a > 0 && std::fabs(a - std::numbers::pi / 4) <= 0.01) {
                const Vector3d v = kX.rotatedBy(a, -kY);
                const Vector3d w = (-v).rotatedBy(std::numbers::pi / 2, -kY);
                c = std::make_unique<CIwKonsConnector>(__LINE__, s, w, v, a, true);
            } else if (a > 0) {
                c = std::make_unique<CIwKonsConnector>(__LINE__, s, kZ, kX,
                                                       std::numbers::pi / 2 - a, false);
            }
        } else if (A->m_active) {
            c = std::make_unique<CIwKonsConnector>(__LINE__, s - kZ * kRail, -kZ, kX, 0.0, false);
            joins = true;
        } else if (m_startNeighbour && wall.startCouplingKind == 3) {
            // A neighbour of the same depth, within 1.0, is joined in line with the rail. With a
            // different depth the connector is turned into the depth and set off by half a rail.
            if (std::fabs(wall.depth - m_startNeighbour->getWidth()) <= 1.0)
                c = std::make_unique<CIwKonsConnector>(__LINE__, s, kZ, kX, 0.0, false);
            else
                c = std::make_unique<CIwKonsConnector>(
                    __LINE__, s + kY * kHalfRail - kZ * kHalfRail, kY, kX, 0.0, false);
            joins = true;
        } else if (A->attached(0) || A->attached(1)) {
            c = std::make_unique<CIwKonsConnector>(__LINE__, s, kZ, kX, 0.0, false);
            joins = true;
        } else if (partition && wall.startCouplingKind == 2) {
            c = std::make_unique<CIwKonsConnector>(
                __LINE__, s - kY * (kHalfRail * gs) - kZ * kHalfRail, kX, -kY * gs, 0.0, false);
        }
        // A vertical that begins above an element does not reach down to a connector at or below
        // its foot, so there is nothing to fasten it to and it is dropped.
        if (c && joins) {
            c->setProfile(A);
            if (A->originContains("VProfAboveElement") &&
                c->m_position.z <= A->getStartPoint().z + 1.0)
                c.reset();
        }
        if (c)
            R->attach(std::move(c));
    }
    // The connector at B's end, mirrored.
    {
        std::unique_ptr<CIwKonsConnector> c;
        const double a = angleB;
        bool joins = false;
        // The slope falls towards B here, so the signs are reversed: -30 degrees again gives a
        // hinge angle of 60.
        if (std::fabs(a) > kEps) {
            if (a < 0 && std::fabs(a + std::numbers::pi / 4) <= 0.01) {
                const Vector3d v = kX.rotatedBy(a, -kY);
                const Vector3d w = (-v).rotatedBy(std::numbers::pi / 2, -kY);
                c = std::make_unique<CIwKonsConnector>(__LINE__, e, w, -v, -a, true);
            } else if (a < 0) {
                c = std::make_unique<CIwKonsConnector>(__LINE__, e, kZ, -kX,
                                                       a + std::numbers::pi / 2, false);
            }
        } else if (lastBay && B->m_active) {
            // In an earlier bay an active B does not qualify here; the rail then gets a connector
            // at this end only if B has an element attached.
            c = std::make_unique<CIwKonsConnector>(__LINE__, e - kZ * kRail, -kZ, -kX, 0.0, false);
            joins = true;
        } else if (lastBay && m_endNeighbour && wall.endCouplingKind == 3 && !partition &&
                   wall.wallKind == walls::InstWall::VORWAND) {
            c = std::make_unique<CIwKonsConnector>(__LINE__, e + kY * kHalfRail - kZ * kHalfRail,
                                                   kY, -kX, 0.0, false);
            joins = true;
        } else if (lastBay && m_endNeighbour && wall.endCouplingKind == 3 && partition) {
            c = std::make_unique<CIwKonsConnector>(__LINE__, e - kZ * kRail, -kZ, -kX, 0.0, false);
            joins = true;
        } else if (B->attached(0) || B->attached(1)) {
            if (R->originContains("ZwHProfInOpening"))
                c = std::make_unique<CIwKonsConnector>(__LINE__, e - kZ * kRail, -kZ, -kX, 0.0,
                                                       false);
            else
                c = std::make_unique<CIwKonsConnector>(__LINE__, e, kZ, -kX, 0.0, false);
            joins = true;
        } else if (partition && wall.endCouplingKind == 2) {
            c = std::make_unique<CIwKonsConnector>(
                __LINE__, e - kY * (kHalfRail * gs) - kZ * kHalfRail, -kX, -kY * gs, 0.0, false);
        }
        if (c && joins) {
            c->setProfile(B);
            if (B->originContains("VProfAboveElement") &&
                c->m_position.z <= B->getStartPoint().z + 1.0)
                c.reset();
        }
        if (c)
            R->attach(std::move(c));
    }
    // The connectors belong to the rail and must not stay active without it. Either slot may be
    // empty.
    if (!R->m_active)
        for (int i = 0; i < 2; ++i)
            if (CIwKonsGeo* element = R->attached(i))
                element->m_active = false;

    // Modules with both holding profiles are cut out of the rail.
    CIwKonsProfil* current = R;
    for (CIwBlocker& m : m_elements[side]) {
        auto* left = dynamic_cast<CIwKonsProfil*>(m.m_elements[2].get());
        auto* right = dynamic_cast<CIwKonsProfil*>(m.m_elements[3].get());
        if (!left || !right)
            continue;
        const double x0 = current->getStartPoint().x;
        const double x1 = current->getEndPoint().x;
        auto inside = [&](const CIwKonsProfil* p) {
            const double x = p->getStartPoint().x;
            return x > x0 + 1.0 && x < x1 - 1.0;
        };
        // One profile inside is enough, as a module may reach past the end of the rail. The 1.0
        // margin keeps a profile standing at the rail's very end from causing a cut.
        if (!inside(left) && !inside(right))
            continue;
        // A rail below a module without a holding rail normally passes uncut. It is cut when a
        // lower module has its middle below z + 120, or when the module has a profile below and
        // its bottom is under z + 190: with the bottom at 1000, a rail at 850 is cut and one at
        // 700 is not.
        if (!m.m_holdingRail && z < m.m_bottom && z < m.m_top) {
            const double middle = (m.m_left + m.m_right) / 2;
            const CIwBlocker* below = findModuleAt(side, middle, &m);
            const bool exception =
                (below && below->m_top < m.m_bottom &&
                 (below->m_bottom + below->m_top) / 2 < z + 120.0) ||
                ((m.m_holdingProfiles & kProfileBelow) && m.m_bottom < z + 190.0);
            if (!exception)
                continue;
        }
        // Sorted because the profile's start need not be its lower end. A rail outside this span
        // does not meet the holding profiles.
        const double lz0 = std::min(left->getStartPoint().z, left->getEndPoint().z);
        const double lz1 = std::max(left->getStartPoint().z, left->getEndPoint().z);
        if (z < lz0 || z > lz1)
            continue;
        const bool leftInside = inside(left);
        const bool rightInside = inside(right);
        auto piece = current->splitAtX(left->getStartPoint().x, right->getStartPoint().x);
        // Without a far piece there is nothing to connect or to continue with, so the search goes
        // on with the same rail.
        if (!piece)
            continue;
        CIwKonsProfil* N = piece.get();
        // The new ends are fastened to the holding profiles that bound the gap. The slots are
        // written directly, slot 1 for the right end of the left piece and slot 0 for the left end
        // of the new one, replacing whatever the split left there.
        if (leftInside && m.hasHoldingProfile(0)) {
            auto c = std::make_unique<CIwKonsConnector>(
                __LINE__, current->getEndPoint() - kZ * kRail, -kZ, -kX, 0.0, false);
            c->setProfile(left);
            current->m_attached[1] = std::move(c);
        }
        if (rightInside && m.hasHoldingProfile(1)) {
            auto c = std::make_unique<CIwKonsConnector>(__LINE__, N->getStartPoint() - kZ * kRail,
                                                        -kZ, kX, 0.0, false);
            c->setProfile(right);
            N->m_attached[0] = std::move(c);
        }
        addProfile(std::move(piece), list, routine, __LINE__);
        current = N;
    }
    return R;
}

bool CVwKonstruktion::isZeroDepth(const CIwBlocker& opening)
{
    return opening.m_openingDepth <= 0.0;
}

// Treats the rails as a stack of bands, each reaching from one rail to the underside of the next,
// the last one up to A's end. Within each band the modules' left and right holding profiles are
// stretched, moved or shortened to fit, and then get their top connectors. The rails must be in
// rising order.
void CVwKonstruktion::fitHoldingProfiles(int side, CIwKonsProfil* A,
                                         const std::vector<CIwKonsProfil*>& rails, double x0,
                                         double x1, double angleA, double angleB)
{
    for (std::size_t i = 0; i < rails.size(); ++i) {
        const double railZ = rails[i]->getStartAxisPoint().z;
        const double bandLo = i == 0 ? kRail : railZ - kHalfRail;
        const double hi = i + 1 < rails.size() ? rails[i + 1]->getStartAxisPoint().z - kHalfRail
                                               : A->getEndPoint().z;
        auto& records = m_elements[side];
        for (std::size_t mi = 0; mi < records.size(); ++mi) {
            CIwBlocker& m = records[mi];
            // Started afresh for each module, since the left profile may lower it below. The right
            // profile of the same module then works with the lowered value.
            double lo = bandLo;
            for (int k = 0; k < 2; ++k) {
                auto* P = dynamic_cast<CIwKonsProfil*>(m.m_elements[2 + k].get());
                if (!P)
                    continue;
                const double px = P->getStartPoint().x;
                // The bay's whole width: cutting the module out must not hide its right profile.
                if (px < std::min(x0, x1) || px > std::max(x0, x1))
                    continue;
                // A profile ending inside the band is stretched to the rail above: starting at 100
                // and ending at 600, with hi at 900, its length becomes 800.
                const double endZ = P->getEndPoint().z;
                if (endZ > lo && endZ < hi)
                    P->m_length = hi - P->getStartPoint().z;
                // A module standing on a lower one is held from the rail above that one's middle.
                if (k == 0 && !m.m_holdingRail)
                    lo = lowerBandBelow(side, m, rails, lo, hi);
                const double angle = k == 0 ? angleA : angleB;
                // Stays 0 under a level top, so each use below first checks the angle; otherwise
                // profiles would be cut down to zero height.
                double roofZ = 0.0;
                if (!isZero(angle)) {
                    double roofAngle = 0.0;
                    roofRailHeightAt(P->getStartAxisPoint().x, side, roofZ, roofAngle);
                }
                const double base =
                    lo + kHalfRail + ((m.m_holdingProfiles & kProfileBelow) ? 170.0 : 0.0);
                // Concerns modules without a holding rail whose bottom lies in this band, apart
                // from the lowest band. If the bottom is no higher than base, the profile keeps
                // its foot and is at most shortened to the roof.
                if (!m.m_holdingRail && i > 0 && m.m_bottom >= lo && m.m_bottom <= hi) {
                    if (m.m_bottom <= base) {
                        if (!isZero(angle) && P->getEndPoint().z > roofZ)
                            P->m_length = roofZ - P->getStartPoint().z;
                    } else {
                        // Made anew from the rail below the module, its foot moving along.
                        const double oldEnd = P->getEndPoint().z;
                        const double newStart = lo + kRail;
                        double newEnd = oldEnd;
                        if (m.m_top <= hi + 1.0)
                            newEnd = hi;
                        else if (!isZero(angle) && roofZ < oldEnd)
                            newEnd = roofZ;
                        // Taken before the position changes, because the foot connector has to
                        // move by the same amount. The length follows from newEnd, which was
                        // settled from the old end beforehand.
                        const double shift = newStart - P->getStartPoint().z;
                        P->m_position.z = newStart;
                        P->m_length = newEnd - newStart;
                        if (CIwKonsGeo* foot = P->attached(0))
                            foot->m_position.z += shift;
                    }
                }
                // The record before is taken as the left neighbour and the one after as the right.
                // A neighbour with a holding rail but no holding profile on the facing side rules
                // out a connector here.
                const CIwBlocker* neighbour =
                    k == 0 ? (mi > 0 ? &records[mi - 1] : nullptr)
                           : (mi + 1 < records.size() ? &records[mi + 1] : nullptr);
                const bool free =
                    !neighbour || neighbour->hasHoldingProfile(1 - k) || !neighbour->m_holdingRail;
                if (!m.hasHoldingProfile(k) || !free)
                    continue;
                const double top = P->getEndPoint().z;
                const Point3d at = P->getEndAxisPoint() + (k == 0 ? -kX : kX) * kHalfRail;
                // At the height of the band's top the connector is square and tied to the next
                // rail, if there is one. A profile that ends lower under a slope gets a hinged
                // connector instead, its angle negated on the right, and the room for it is
                // checked.
                if (std::fabs(top - hi) <= 1.0) {
                    auto c = std::make_unique<CIwKonsConnector>(__LINE__, at, k == 0 ? -kX : kX,
                                                                -kZ, 0.0, false);
                    if (i + 1 < rails.size())
                        c->setProfile(rails[i + 1]);
                    P->attach(std::move(c));
                } else if (top > lo && top < hi && !isZero(angle)) {
                    P->attach(std::make_unique<CIwKonsConnector>(
                        __LINE__, at, k == 0 ? -kX : kX, -kZ, k == 0 ? angle : -angle, false));
                    warnIfTooCloseToEnd(side, k, at);
                }
            }
            // The rail takes the place of a profile just above the module.
            if (auto* above = dynamic_cast<CIwKonsProfil*>(m.m_elements[1].get()))
                if (above->getStartPoint().z < hi + kRail && hi < above->getStartPoint().z + 65.0)
                    m.m_elements[1].reset();
        }
    }
}

// Gives the lower limit from which a module above another one is held, or lo unchanged if its
// middle is outside the band or nothing lies clear below it. With rail axes at 400, 800 and 1200,
// a lower module's middle at 700 gives 0, since 700 < 920; a middle at 1000 gives the underside of
// the rail at 800.
double CVwKonstruktion::lowerBandBelow(int side, const CIwBlocker& m,
                                       const std::vector<CIwKonsProfil*>& rails, double lo,
                                       double hi)
{
    const double middle = (m.m_bottom + m.m_top) / 2;
    if (middle < lo || middle > hi)
        return lo;
    const CIwBlocker* below = findModuleAt(side, (m.m_left + m.m_right) / 2, &m);
    if (!below || below->m_top >= m.m_bottom)
        return lo;
    const double q = (below->m_bottom + below->m_top) / 2;
    // The second to the fourth rail: the band whose upper rail clears the lower module's middle.
    for (std::size_t r = 1; r <= 3 && r < rails.size(); ++r)
        if (q < rails[r]->getStartAxisPoint().z + 120.0)
            return r == 1 ? 0.0 : rails[r - 1]->getStartAxisPoint().z - kHalfRail;
    return lo;
}

// Tells the user when a hinged connector lacks room beside the end profile; the geometry stays as
// it is. With the connector 80 from that profile's inner face, 50 is reported as missing. A
// shortfall of up to 1.0 is accepted silently.
void CVwKonstruktion::warnIfTooCloseToEnd(int side, int k, const Point3d& at) const
{
    const CIwKonsProfil* end = m_endProfiles[side][k].get();
    if (!end)
        return;
    const double edge = end->getStartAxisPoint().x + (k == 0 ? kHalfRail : -kHalfRail);
    const double shortfall = kConnectorRoom - std::fabs(at.x - edge);
    if (shortfall <= 1.0)
        return;
    // The point is in the wall's own coordinates and has to be taken to world coordinates for the
    // marker. It is drawn first because the message box holds up the program until it is closed.
    walls::flashPointMarker(at.transformedBy(m_toWorld), 1, 2, 5);
    CString text;
    // The translated text is itself the format string, so each translation must keep exactly one
    // %.0f for the shortfall.
    text.Format(app::translate("Das Modul liegt %.0f mm zu nah am Rand der Installationswand. "
                               "Es gibt nicht ausreichend Platz für einen Gelenkverbinder.")
                    .GetString(),
                shortfall);
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
}

} // namespace bathsuite::construction
