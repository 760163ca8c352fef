// The vertical members of a pre-wall frame: the end verticals with their connectors and the
// parallel connectors of free ends, the profiles that hold the modules, the inside fill with
// intermediate verticals (and in the Montaro line the intermediate rails), and the profiles that
// frame the openings in both product lines.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/walls/CVorwand.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace bathsuite::construction {
namespace {

using namespace frame;
using host::geom::Point3d;
using host::geom::Vector3d;

// Ten degrees: a steeper top takes no straight top connector at a bound end.
constexpr double kTenDegrees = 0.17453292519943295;

// The line passed in is the caller's __LINE__, so the connector carries the place where it was set
// rather than a line in this helper. The caller owns the result until it is moved into a profile
// with attach. Without an angle the connector is square to its profile; a sloped roof passes the
// slope here.
std::unique_ptr<CIwKonsConnector> connector(int line, const Point3d& at, const Vector3d& direction,
                                            const Vector3d& normal, double angle = 0.0)
{
    return std::make_unique<CIwKonsConnector>(line, at, direction, normal, angle, false);
}

// Exchange sort by the start x: a later profile moves ahead only for a strictly smaller x.
void sortByStartX(ProfileList& list)
{
    // Swapping exchanges the owning pointers and not the profiles, so raw pointers to the profiles
    // stay valid. Profiles with the same x may change places: starts of 300 (a), 300 (b) and 100
    // end up as 100, 300 (b), 300 (a), so nothing may rely on the order of equal positions.
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[i]->getStartPoint().x > list[j]->getStartPoint().x)
                std::swap(list[i], list[j]);
}

} // namespace

// Fills m_endProfiles[plane][end], with plane 0 the front and plane 1 the back, and end 0 the
// start and end 1 the end. The front pair is built for both ends even where a neighbour makes it
// inactive; the back pair depends on the end conditions and can leave a slot empty, so readers of
// the slots must test for null. The ties at the bottom come last because they take their height
// and position from the finished front and back verticals.
void CVwKonstruktion::calcEndProfiles()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool montaro = app::montaroMode() != 0;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const double c = wall.claddingThickness;
    const double z0 = floorOffset();
    const bool cladEnd = wall.endCladded[0] != 0 || wall.endCladded[1] != 0;
    // With cladding on one of the two ends both verticals start at the floor offset itself;
    // otherwise they start one kRail higher.
    const double zb = cladEnd ? z0 : z0 + kRail;
    const double yF = frontAxisY();
    const char* routine = "CVwKonstruktion::calcEndProfiles";

    // Montaro: a front end vertical that a coupled or unlinked neighbour makes unnecessary.
    auto settleMontaro = [&](CIwKonsProfil& p, int end, bool& connectors) {
        const CIwBlocker* unlinked = end == 0 ? m_startUnlinked.get() : m_endUnlinked.get();
        const CIwBlocker* neighbour = end == 0 ? m_startNeighbour.get() : m_endNeighbour.get();
        const int coupling = end == 0 ? wall.startCouplingKind : wall.endCouplingKind;
        const walls::CVorwand* other = end == 0 ? wall.startNeighbour : wall.endNeighbour;
        const double angle = end == 0 ? wall.startAngle : wall.endAngle;
        if (!unlinked) {
            if (neighbour && coupling == 3) {
                // The tolerance is 1.0: with a wall depth of 200 a neighbour 201.5 wide switches
                // the profile off and drops its connectors, while one 200.5 wide leaves both
                // alone.
                if (neighbour->getWidth() - wall.depth > 1.0) {
                    p.m_active = false;
                    connectors = false;
                }
                // A neighbour that rises past the top of this vertical, counted with one kRail and
                // the cladding, switches the vertical off but leaves the connectors wanted. They
                // then sit on the profile's own line, because the offset o below becomes zero.
                if (neighbour->getHeight() - (p.getEndPoint().z + kRail + c) > 1.0)
                    p.m_active = false;
            }
        } else if (coupling == 1 && other) {
            // The inactive vertical is pushed outwards, to smaller x at the start and to larger x
            // at the end, by the other wall's inner depth less one kRail. Inner fill and rails
            // that measure from this profile therefore reach into the corner.
            const double shift = other->getInnerDepth() - kRail;
            p.m_position += end == 0 ? -kX * shift : kX * shift;
            p.m_active = false;
        } else if (angle < 0.1) {
            p.m_active = false;
        }
        // This applies whether or not the profile stayed active, so it stands outside the branches
        // above.
        if (partition && coupling == 2)
            connectors = false;
    };

    // Front start.
    {
        const double x = m_bottom[0].x + floorEndOffset(0, 0, -1);
        double top = 0.0;
        double a = 0.0;
        // The height is read one kRail further into the wall than x, on the inner side of the
        // vertical, which matters as soon as the roof slopes.
        roofRailHeightAt(x + kRail, 0, top, a);
        auto p =
            std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, yF, zb), Point3d(x, yF, top), kX);
        bool connectors = true;
        if (montaro)
            settleMontaro(*p, 0, connectors);
        // An active vertical pushes its connectors one kRail inwards, clear of its own width; an
        // inactive one has no width to clear. This must be read after settleMontaro, which may
        // have cleared m_active.
        const double o = p->m_active ? kRail : 0.0;
        const bool offset = !isZero(m_startOffset);
        if (connectors) {
            // With start condition 1 the foot connector needs an offset or a prefabricated frame.
            // With other conditions it is set unless the coupling kind is 3.
            if ((wall.startCondition == 1 && (offset || m_prefabricated)) ||
                (wall.startCondition != 1 && wall.startCouplingKind != 3))
                p->attach(connector(__LINE__, p->getStartPoint() + kX * o, kX, kZ));
            // An unbounded top, an offset or a prefabricated frame is enough by itself. Failing
            // these, the end must have a condition other than 1 and a slope under ten degrees: a
            // slope of 0.1 still gets the connector, 0.2 does not.
            if (wall.topBounded[0] == 0 || offset || m_prefabricated ||
                (wall.startCondition != 1 && wall.slope1 < kTenDegrees))
                p->attach(connector(__LINE__, p->getEndPoint() + kX * o, kX, -kZ, -wall.slope1));
        }
        // The profile goes straight into its slot and not through addProfile, so its origin is
        // recorded by hand before the move empties p.
        p->appendOrigin("AddProfile", routine, __LINE__);
        m_endProfiles[0][0] = std::move(p);
    }
    // Front end.
    {
        const double x = m_bottom[1].x - floorEndOffset(0, 1, -1);
        double top = 0.0;
        double a = 0.0;
        // At this end inwards means towards smaller x, so the height is read at x - kRail and the
        // normal and the connector offsets are negative as well.
        roofRailHeightAt(x - kRail, 0, top, a);
        auto p =
            std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, yF, zb), Point3d(x, yF, top), -kX);
        bool connectors = true;
        if (montaro)
            settleMontaro(*p, 1, connectors);
        const double o = p->m_active ? kRail : 0.0;
        const bool offset = !isZero(m_endOffset);
        if (connectors) {
            if (wall.endCondition != 1 || offset || m_prefabricated)
                p->attach(connector(__LINE__, p->getStartPoint() - kX * o, -kX, kZ));
            // Here the slope limit is tested from the negative side, since a roof falling towards
            // this end has a negative slope3: -0.1 passes and -0.2 does not. For the same reason
            // slope3 goes into the connector without a change of sign.
            if (wall.topBounded[2] == 0 || offset || m_prefabricated ||
                (wall.endCondition != 1 && wall.slope3 > -kTenDegrees))
                p->attach(connector(__LINE__, p->getEndPoint() - kX * o, -kX, -kZ, wall.slope3));
        }
        p->appendOrigin("AddProfile", routine, __LINE__);
        m_endProfiles[0][1] = std::move(p);
    }

    // Where this test fails the back slots are not filled and no front-to-back ties are made;
    // calcInsides then falls back to the wall corners for the missing back verticals.
    if (!wall.canHaveZwAussteifung(0, 1))
        return;
    // A partition has cladding on its back too, so its back verticals stand in front of that
    // layer; a pre-wall's stand on the full depth.
    const double yBack = partition ? wall.depth - c : wall.depth;
    for (int end = 0; end < 2; ++end) {
        const CIwBlocker* neighbourRecord =
            end == 0 ? m_startNeighbour.get() : m_endNeighbour.get();
        const walls::CVorwand* neighbour = end == 0 ? wall.startNeighbour : wall.endNeighbour;
        const int condition = end == 0 ? wall.startCondition : wall.endCondition;
        const int coupling = end == 0 ? wall.startCouplingKind : wall.endCouplingKind;
        const double topZ = m_top[end == 0 ? 2 : 3].z;
        // A back vertical is needed at a free end, at both ends of a partition, or where the
        // neighbour stops lower than this wall's back corner and has no start contact of its own,
        // so that it cannot serve as support up to the top.
        bool make = condition == 0 || partition ||
                    (neighbourRecord && neighbourRecord->m_top < topZ - kEps && neighbour &&
                     neighbour->startContactId.isNull());
        // In the Montaro line a neighbour shallower by more than 1.0 does not reach this wall's
        // back line, so the vertical is made whatever the test above said.
        if (montaro && neighbour && neighbour->depth < wall.depth - 1.0)
            make = true;
        if (!make)
            continue;
        // Unlike the front verticals, this x lies half a rail inside the end, and the roof height
        // below is read another half rail further in, again at the inner side.
        const double x = end == 0 ? m_bottom[2].x + floorEndOffset(1, 0, -1) + kHalfRail
                                  : m_bottom[3].x - floorEndOffset(1, 1, -1) - kHalfRail;
        // A partition's back vertical stands on a rail, hence the added kRail. A stiffened
        // pre-wall starts 300 higher: with a floor offset of 50 the vertical begins at 350.
        double bottom = partition ? z0 + kRail : z0;
        if (wall.wallKind == walls::InstWall::VORWAND && wall.intermediateStiffening != 0)
            bottom += 300.0;
        double top = 0.0;
        double a = 0.0;
        roofRailHeightAt(end == 0 ? x + kHalfRail : x - kHalfRail, 1, top, a);
        auto p = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, yBack, bottom),
                                                 Point3d(x, yBack, top), -kY);
        // The quarter turns have opposite signs so that the two ends stay mirror images of each
        // other.
        if (condition == 1)
            p->rotateAboutAxis(end == 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2);
        const bool backWall =
            end == 0 ? wall.backWallAtStart != nullptr : wall.backWallAtEnd != nullptr;
        // The vertical is kept but switched off where a partition is coupled with kind 2, where a
        // pre-wall meets a back wall at this end, or where a neighbour of coupling kind 3 is
        // taller than the foot of this vertical plus one kRail and the cladding.
        if ((partition && coupling == 2) || (!partition && backWall) ||
            (coupling == 3 && neighbourRecord &&
             neighbourRecord->getHeight() - (bottom + kRail + c) > 1.0))
            p->m_active = false;
        // An inactive vertical gets connectors just for coupling kind 3, where the rails still
        // have to be fixed to the neighbour.
        if ((partition || m_prefabricated) && (p->m_active || coupling == 3)) {
            // The sign combines two choices: active means half a rail inwards and inactive half a
            // rail outwards, and the second factor flips both for the end. An active profile at
            // the end thus gets -kHalfRail, an inactive one +kHalfRail.
            const double o = (p->m_active ? kHalfRail : -kHalfRail) * (end == 0 ? 1.0 : -1.0);
            const Vector3d along = end == 0 ? kX : -kX;
            const double slope = end == 0 ? -wall.slope1 : wall.slope3;
            const bool slopeOk = end == 0
                                     ? wall.slope1 < kTenDegrees
                                     : wall.slope3 > -kTenDegrees && wall.startContactId.isNull();
            const int bound = wall.topBounded[end == 0 ? 0 : 2];
            if (partition && (condition != 1 || m_prefabricated))
                p->attach(
                    connector(__LINE__, p->getStartPoint() + kX * o - kY * kHalfRail, along, kZ));
            // Put together, an unbounded top takes the connector in either wall kind, while a
            // bounded one takes it for a partition whose end condition is not 1. A slope that is
            // too steep rules it out in both cases.
            if ((bound == 0 || partition) && (bound == 0 || condition != 1) && slopeOk)
                p->attach(connector(__LINE__, p->getEndPoint() + kX * o - kY * kHalfRail, along,
                                    -kZ, slope));
        }
        p->appendOrigin("AddProfile", routine, __LINE__);
        m_endProfiles[1][end] = std::move(p);
    }

    // Long free ends of a stiffened pre-wall are tied front to back.
    if (wall.wallKind != walls::InstWall::VORWAND || wall.intermediateStiffening == 0 ||
        (wall.startCondition != 0 && wall.endCondition != 0))
        return;
    // This is the largest distance allowed between ties, not the distance used; the real step is
    // worked out from the length below.
    const double spacing = montaro ? 650.0 : wall.topBounded[0] != 0 ? 1200.0 : 500.0;
    for (int end = 0; end < 2; ++end) {
        const int condition = end == 0 ? wall.startCondition : wall.endCondition;
        const CIwKonsProfil* back = m_endProfiles[1][end].get();
        const CIwKonsProfil* front = m_endProfiles[0][end].get();
        if (condition != 0 || !back || !front)
            continue;
        const double L = back->length();
        // The length is cut into equal parts no longer than the spacing, with ties at the inner
        // cuts. A length of 1300 at 500 gives 3 parts, so 2 ties 433.3 apart; a length of 500 or
        // less gives none.
        const int n = frame::countOf(std::ceil(L / spacing)) - 1;
        const double step = L / (n + 1);
        // The ties run downwards from one step below the top, and the last one ends up one step
        // above the foot, so neither end of the vertical is tied.
        double z = back->getEndPoint().z - step;
        for (int i = 0; i < n; ++i, z -= step) {
            const Vector3d normal = front->getNormal();
            // The tie stands one kRail inwards from the front vertical and halfway through the
            // inner depth, so that it reaches equally far to the front and to the back.
            const Point3d at(front->getStartPoint().x + kRail * normal.x,
                             front->getStartPoint().y + m_halfInnerDepth, z);
            // Its normal runs across the wall, so that its clamps sit on the front and back
            // verticals.
            addParallelverbinder(
                std::make_unique<CIwKonsDoubleConnector>(at, normal, normal.crossProduct(kZ),
                                                         m_halfInnerDepth, m_innerDepth),
                __LINE__);
        }
    }
}

// Turns the holding flags of the elements into profiles. Outside the Montaro line the profiles go
// into the frame's shared lists; in the Montaro line the element record itself owns them, in
// m_elements slots 0 below, 1 above, 2 left and 3 right.
void CVwKonstruktion::calcElementProfiles()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const double c = wall.claddingThickness;
    const char* routine = "CVwKonstruktion::calcElementProfiles";

    if (!app::montaroMode()) {
        for (int side = 0; side < 2; ++side) {
            for (const CIwBlocker& m : m_elements[side]) {
                if (m.m_noHoldingProfiles)
                    continue;
                // In a partition the verticals are made in the element's own plane and again in
                // the opposite one, so that both faces of the wall have a vertical at the same x.
                // A pre-wall gets the element's own plane alone.
                for (int s = 0; s < (partition ? 2 : 1); ++s) {
                    const int plane = s == 0 ? side : 1 - side;
                    // The vertical's axis lies half a rail outside the element edge, so the
                    // profile closes flush with the element.
                    if (m.m_holdingProfiles & kHoldingLeft)
                        makeVProf(m_vProfs[plane], plane, 1, m.m_left - kHalfRail, 1, DBL_MIN);
                    if (m.m_holdingProfiles & kHoldingRight)
                        makeVProf(m_vProfs[plane], plane, 0, m.m_right + kHalfRail, 2, DBL_MIN);
                }
                // Half a rail behind the cladding of the element's own side, counted from the
                // front or from the back.
                const double y = side == 0 ? c + kHalfRail : wall.depth - c - kHalfRail;
                if (m.m_holdingProfiles & kProfileAbove) {
                    // The reference line lies one kRail away from the element and the normal
                    // points back at it, so the profile fills the space between. The profile below
                    // mirrors this with the opposite normal.
                    const double z = m.m_top + kRail;
                    auto p = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(m.m_left, y, z),
                                                             Point3d(m.m_right, y, z), -kZ);
                    p->attach(connector(__LINE__, p->getStartPoint(), kX, kZ));
                    p->attach(connector(__LINE__, p->getEndPoint(), -kX, kZ));
                    addProfile(std::move(p), m_elementHProfs[side], routine, __LINE__);
                }
                if (m.m_holdingProfiles & kProfileBelow) {
                    const double z = m.m_bottom - kRail;
                    auto p = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(m.m_left, y, z),
                                                             Point3d(m.m_right, y, z), kZ);
                    p->attach(connector(__LINE__, p->getStartPoint(), kX, -kZ));
                    p->attach(connector(__LINE__, p->getEndPoint(), -kX, -kZ));
                    addProfile(std::move(p), m_elementHProfs[side], routine, __LINE__);
                }
            }
        }
        return;
    }

    const double z0 = floorOffset();
    for (int side = 0; side < 2; ++side) {
        const double y = side == 0 ? c + kHalfRail : wall.depth - c - kHalfRail;
        auto& records = m_elements[side];
        for (CIwBlocker& m : records) {
            if (m.m_noHoldingProfiles)
                continue;
            const double middle = (m.m_left + m.m_right) / 2;
            bool covered = false;
            // An element is skipped when another one on the same side stands above it and spans
            // its middle, widened by 1.0 on both sides; elements on a holding rail do not count as
            // cover. For example, an element from 0 to 400 with its top at 900 is covered by one
            // from 100 to 600 with its bottom at 1000, because 200 lies between 99 and 601. Its
            // horizontal profiles are dropped along with the verticals.
            for (const CIwBlocker& other : records)
                covered = covered ||
                          (&other != &m && !other.m_holdingRail && other.m_left - 1.0 < middle &&
                           middle < other.m_right + 1.0 && other.m_bottom > m.m_top);
            if (covered)
                continue;
            CIwKonsProfil* verticals[2] = {nullptr, nullptr};
            for (int k = 0; k < 2; ++k) {
                // An element on a holding rail gets both verticals even without the flags. They
                // are inactive and have no foot connector, but still serve as partners for the
                // horizontal profiles below.
                if (!m.hasHoldingProfile(k) && !m.m_holdingRail)
                    continue;
                const double x = m.getEdge(k);
                const Vector3d normal = k == 0 ? kX : -kX;
                auto p = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, y, z0 + kRail),
                                                         Point3d(x, y, m.m_top), normal);
                p->m_type = k == 0 ? 1 : 2;
                if (m.m_holdingRail)
                    p->m_active = false;
                else
                    p->attach(connector(__LINE__, p->getStartAxisPoint() + normal * kHalfRail,
                                        normal, kZ));
                p->appendOrigin("AddProfile", routine, __LINE__);
                // The raw pointer is taken before the move; the profile lives on in the element
                // record, so the pointer stays usable for the horizontals.
                verticals[k] = p.get();
                m.m_elements[2 + k] = std::move(p);
            }
            for (int k = 0; k < 2; ++k) {
                if (!(m.m_holdingProfiles & (k == 0 ? kProfileBelow : kProfileAbove)))
                    continue;
                const double z = k == 0 ? m.m_bottom - kRail : m.m_top + kRail;
                const Vector3d normal = k == 0 ? kZ : -kZ;
                auto p = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(m.m_left, y, z),
                                                         Point3d(m.m_right, y, z), normal);
                // A connector is set just at the ends where a vertical exists, and it is tied to
                // that vertical explicitly. This is why the verticals have to be made before the
                // horizontals.
                if (verticals[0]) {
                    auto cn = connector(__LINE__, p->getStartPoint(), kX, -normal);
                    cn->setProfile(verticals[0]);
                    p->attach(std::move(cn));
                }
                if (verticals[1]) {
                    auto cn = connector(__LINE__, p->getEndPoint(), -kX, -normal);
                    cn->setProfile(verticals[1]);
                    p->attach(std::move(cn));
                }
                p->appendOrigin("AddProfile", routine, __LINE__);
                m.m_elements[k] = std::move(p);
            }
        }
    }
}

// Sorts the verticals collected so far, fills the gaps between them and, in the Montaro line,
// joins neighbouring verticals with intermediate rails. The end verticals and those of elements
// and openings must already be there: a vertical added afterwards is neither in order nor taken
// into account in the spacing.
void CVwKonstruktion::calcInsides()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool montaro = app::montaroMode() != 0;
    sortByStartX(m_vProfs[0]);
    sortByStartX(m_vProfs[1]);
    const double g = montaro ? 2000.0 : 500.0;
    // An end slot can be empty, since back verticals are made on condition, and then the wall
    // corner marks the limit.
    auto axisX = [](const std::unique_ptr<CIwKonsProfil>& p, double fallback) {
        return p ? p->getStartAxisPoint().x : fallback;
    };
    double L = axisX(m_endProfiles[0][0], m_bottom[0].x);
    double R = axisX(m_endProfiles[0][1], m_bottom[1].x);
    // Both sides of a partition are filled between the same outermost limits, so front and back
    // start from equal bounds even if their end verticals differ.
    if (partition) {
        L = std::min(L, axisX(m_endProfiles[1][0], m_bottom[2].x));
        R = std::max(R, axisX(m_endProfiles[1][1], m_bottom[3].x));
    }
    // The back of a pre-wall is sorted above but gets no fill.
    for (int side = 0; side < (partition ? 2 : 1); ++side) {
        ProfileList filled;
        double prev = L;
        // The verticals move over one by one; the collision test skips the emptied places.
        for (auto& vertical : m_vProfs[side]) {
            const double x = vertical->getStartAxisPoint().x;
            // The gap is filled before its right-hand vertical is appended, which keeps the new
            // list in order from left to right. With verticals at 800 and 1500 between 0 and 2000,
            // the gaps are 0 to 800, 800 to 1500 and, after the loop, 1500 to 2000.
            distributeVProfs(filled, side, prev, x, g);
            filled.push_back(std::move(vertical));
            prev = x;
        }
        distributeVProfs(filled, side, prev, R, g);
        m_vProfs[side] = std::move(filled);
    }
    if (!montaro)
        return;

    // The rails span from the axis of the first lower front rail, or from 0 without one, up to zT.
    const double zB = m_rails[0][0].empty() ? 0.0 : m_rails[0][0].front()->getStartAxisPoint().z;
    double zT = std::max(m_top[0].z, m_top[1].z);
    if (wall.wallType >= 1 && wall.wallType <= 3)
        zT = std::max(zT, m_top[4].z);
    // A level roof rail overrides the height taken from the corners, even if it is lower; with
    // several level rails the last one counts. Sloped rails are passed over because they have no
    // single height.
    for (const auto& roof : m_rails[0][1])
        if (std::fabs(roof->m_direction.z) <= kEps)
            zT = roof->getStartAxisPoint().z;
    for (int side = 0; side < (partition ? 2 : 1); ++side) {
        // The chain borrows the profiles and owns none. It depends on the sorted order above,
        // because rails are made between direct neighbours; an empty end slot simply shortens it.
        std::vector<CIwKonsProfil*> chain;
        if (m_endProfiles[side][0]) {
            m_endProfiles[side][0]->appendOrigin("AddProfile", "CVwKonstruktion::calcInsides",
                                                 __LINE__);
            chain.push_back(m_endProfiles[side][0].get());
        }
        for (auto& p : m_vProfs[side])
            chain.push_back(p.get());
        if (m_endProfiles[side][1]) {
            m_endProfiles[side][1]->appendOrigin("AddProfile", "CVwKonstruktion::calcInsides",
                                                 __LINE__);
            chain.push_back(m_endProfiles[side][1].get());
        }
        // Four profiles give three pairs, and the flag for the last pair is set at i = 2. Writing
        // i + 1 < size, and not i < size - 1, keeps the unsigned count from wrapping when the
        // chain is empty.
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            makeZwHProfile(m_zwHProfs[side], side, chain[i], chain[i + 1], i + 2 == chain.size(),
                           zB, zT, 650.0);
    }
}

// Adds the horizontal members of one opening on one side. It reads m_vorwand without a test, so
// the caller must have checked it, as calcOpeningProfiles does. The verticals beside the opening
// are made by the caller.
void CVwKonstruktion::frameOpeningStavik(const CIwBlocker& o, int side)
{
    const walls::CVorwand& wall = *m_vorwand;
    const char* routine = "CVwKonstruktion::calcOpeningProfiles";
    const bool single = m_prefabricated && wall.wallType == 0;
    const double y = side == 0 ? frontAxisY() : wall.depth - wall.claddingThickness - kHalfRail;
    // With short verticals inside the opening's edges the end connectors move one kRail inwards,
    // since the verticals take up that strip.
    const double in = single ? kRail : 0.0;
    // At the front, lintels and sills share the list of the elements' horizontal profiles; the
    // back has lists of its own.
    ProfileList& lintels = side == 0 ? m_elementHProfs[0] : m_openingBack[1];
    ProfileList& tops = side == 0 ? m_openingFill[0][1] : m_rails[1][1];
    ProfileList& sills = side == 0 ? m_elementHProfs[0] : m_openingBack[0];
    ProfileList& floors = side == 0 ? m_openingFill[0][0] : m_openingFill[1][0];

    // Here x is where the short vertical stands, while clampX is where its tie to the neighbouring
    // vertical sits. The tie is placed at half the height of the short vertical.
    auto shortVertical = [&](double x, double z0, double z1, const Vector3d& normal, double clampX,
                             double distance) {
        auto v =
            std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, y, z0), Point3d(x, y, z1), normal);
        const double middle = (z0 + z1) / 2;
        // Its normal runs along the lintel: one clamp on the short vertical, the other on the
        // vertical beside the opening.
        addParallelverbinder(
            std::make_unique<CIwKonsDoubleConnector>(Point3d(clampX, y + kHalfRail, middle), kY, kX,
                                                     kHalfRail, distance),
            __LINE__);
        addProfile(std::move(v), m_zwProfs, routine, __LINE__);
    };

    // DBL_MAX as the top marks an opening that runs up to the roof, so there is nothing to frame
    // above it.
    if (o.m_top != DBL_MAX) {
        auto lintel = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(o.m_left, y, o.m_top),
                                                      Point3d(o.m_right, y, o.m_top), kZ);
        lintel->attach(connector(__LINE__, lintel->getStartPoint() + kZ * kRail + kX * in, kX, kZ));
        lintel->attach(connector(__LINE__, lintel->getEndPoint() + kZ * kRail - kX * in, -kX, kZ));
        addProfile(std::move(lintel), lintels, routine, __LINE__);
        if (single) {
            // In the single prefabricated case a second profile at the top of the frame faces down
            // towards the lintel, and the two short verticals below fill the height between them,
            // less one kRail at both ends.
            const double H = wall.height1 - m_distMassiv;
            auto top = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(o.m_left, y, H),
                                                       Point3d(o.m_right, y, H), -kZ);
            top->attach(
                connector(__LINE__, top->getStartPoint() - kZ * kRail + kX * kRail, kX, -kZ));
            top->attach(
                connector(__LINE__, top->getEndPoint() - kZ * kRail - kX * kRail, -kX, -kZ));
            addProfile(std::move(top), tops, routine, __LINE__);
            shortVertical(o.m_left, o.m_top + kRail, H - kRail, kX, o.m_left, m_innerDepth);
            shortVertical(o.m_right, o.m_top + kRail, H - kRail, -kX, o.m_right, m_innerDepth);
        }
    }
    // An opening whose bottom is zero reaches the floor and needs neither a sill nor the floor
    // profile and short verticals under it.
    if (!isZero(o.m_bottom)) {
        auto sill = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(o.m_left, y, o.m_bottom),
                                                    Point3d(o.m_right, y, o.m_bottom), -kZ);
        sill->attach(connector(__LINE__, sill->getStartPoint() - kZ * kRail + kX * in, kX, -kZ));
        sill->attach(connector(__LINE__, sill->getEndPoint() - kZ * kRail - kX * in, -kX, -kZ));
        addProfile(std::move(sill), sills, routine, __LINE__);
        if (single) {
            // These verticals stand one kRail in from the edges with their normals pointing
            // outwards, whereas those over the lintel stand on the edges and face inwards. The tie
            // still sits on the edge itself, hence the separate clampX.
            shortVertical(o.m_right - kRail, m_distBoden + kRail, o.m_bottom - kRail, kX, o.m_right,
                          133.0);
            shortVertical(o.m_left + kRail, m_distBoden + kRail, o.m_bottom - kRail, -kX, o.m_left,
                          133.0);
            auto floor =
                std::make_unique<CIwKonsProfil>(__LINE__, Point3d(o.m_left, y, m_distBoden),
                                                Point3d(o.m_right, y, m_distBoden), kZ);
            floor->attach(
                connector(__LINE__, floor->getStartPoint() + kZ * kRail + kX * kRail, kX, kZ));
            floor->attach(
                connector(__LINE__, floor->getEndPoint() + kZ * kRail - kX * kRail, -kX, kZ));
            addProfile(std::move(floor), floors, routine, __LINE__);
        }
    }
}

// Makes the verticals beside the openings and then the members that join them. It adds to
// m_vProfs, so it has to run before calcInsides sorts and fills those lists.
void CVwKonstruktion::calcOpeningProfiles()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const char* routine = "CVwKonstruktion::calcOpeningProfiles";
    const double depth = wall.depth;

    if (!app::montaroMode()) {
        for (const CIwBlocker& o : m_openings) {
            makeVProf(m_vProfs[0], 0, 0, o.m_left - kHalfRail, 3, DBL_MIN);
            makeVProf(m_vProfs[0], 0, 1, o.m_right + kHalfRail, 4, DBL_MIN);
            frameOpeningStavik(o, 0);
            if (partition) {
                makeVProf(m_vProfs[1], 1, 0, o.m_left - kHalfRail, 0, DBL_MIN);
                makeVProf(m_vProfs[1], 1, 1, o.m_right + kHalfRail, 0, DBL_MIN);
                frameOpeningStavik(o, 1);
                continue;
            }
            // A pre-wall's back: verticals on the back line, tied to the front by cross
            // profiles where the wall is deep enough, and rails above and below.
            double top = o.m_top;
            // An opening without a top has no height to build to, so the back verticals take the
            // roof height at its left edge. The stored DBL_MAX remains the sign that no upper rail
            // is wanted.
            if (top == DBL_MAX) {
                double a = 0.0;
                roofRailHeightAt(o.m_left, 1, top, a);
            }
            for (int k = 0; k < 2; ++k) {
                const double x = k == 0 ? o.m_left - kHalfRail : o.m_right + kHalfRail;
                auto v = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, depth, o.m_bottom),
                                                         Point3d(x, depth, top), -kY);
                // Cross profiles need enough depth to fit between the front and back members. At
                // an inner depth of 144 or less the back verticals stand without them.
                if (m_innerDepth > 144.0) {
                    const double towards = k == 0 ? kHalfRail : -kHalfRail;
                    const Vector3d away = k == 0 ? -kX : kX;
                    for (const double z : {o.m_bottom + kHalfRail, top - kHalfRail}) {
                        const Point3d s(x + towards, depth - kRail, z);
                        // The cross profile starts one kRail in front of the back line and is two
                        // kRail shorter than the inner depth, which leaves room for the members at
                        // both of its ends.
                        const Point3d e = s - kY * (m_innerDepth - 2 * kRail);
                        auto cross = std::make_unique<CIwKonsProfil>(__LINE__, s, e, away);
                        cross->attach(connector(__LINE__, s, away, kY));
                        cross->attach(connector(__LINE__, e, away, -kY));
                        addProfile(std::move(cross), m_zwProfs, routine, __LINE__);
                    }
                }
                addProfile(std::move(v), m_vProfs[1], routine, __LINE__);
            }
            // The rail runs 105 past the opening on both sides, so it also covers the back
            // verticals: an opening from 1000 to 2000 gets a rail from 895 to 2105.
            auto backRail = [&](double z, ProfileList& list) {
                auto rail =
                    std::make_unique<CIwKonsProfil>(__LINE__, Point3d(o.m_left - 105.0, depth, z),
                                                    Point3d(o.m_right + 105.0, depth, z), -kY);
                rail->attach(connector(__LINE__, rail->getStartPoint() - kY * kHalfRail, kX, -kY));
                rail->attach(connector(__LINE__, rail->getEndPoint() - kY * kHalfRail, -kX, -kY));
                addProfile(std::move(rail), list, routine, __LINE__);
            };
            if (o.m_top != DBL_MAX)
                backRail(o.m_top + kHalfRail, m_openingBackRail[1]);
            if (!isZero(o.m_bottom))
                backRail(o.m_bottom - kHalfRail, m_openingBackRail[0]);
        }
        return;
    }

    for (const CIwBlocker& o : m_openings) {
        // Below 105 there is no room for a member under the opening, so it is treated like a door:
        // no lower horizontals, and cross members near the floor instead.
        const bool low = o.m_bottom < 105.0;
        // Borrowed pointers, indexed by side first and then by left or right. They stay null where
        // nothing was made, and the cross members further down test for that.
        CIwKonsProfil* verticals[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
        CIwKonsProfil* lower[2] = {nullptr, nullptr};
        CIwKonsProfil* upper[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            verticals[side][0] =
                makeVProf(m_vProfs[side], side, 0, o.m_left - kHalfRail, 3, DBL_MIN);
            verticals[side][1] =
                makeVProf(m_vProfs[side], side, 1, o.m_right + kHalfRail, 4, DBL_MIN);
            for (CIwKonsProfil* v : verticals[side])
                if (v)
                    v->appendOrigin("ZwVProfAtOpening", routine, __LINE__);
            // Leaving the loop also skips the other side if the front is the one that failed. The
            // cross members then find null pointers and are left out too.
            if (!verticals[side][0] || !verticals[side][1])
                break;
            const double x0 = verticals[side][0]->getStartPoint().x;
            const double x1 = verticals[side][1]->getStartPoint().x;
            const double y = verticals[side][0]->getStartPoint().y;
            const bool backOfPreWall = side == 1 && wall.wallKind == walls::InstWall::VORWAND;
            auto horizontal = [&](double z, const Vector3d& normal) {
                auto p = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x0, y, z),
                                                         Point3d(x1, y, z), normal);
                // On the back of a pre-wall the horizontal below the opening has no connectors,
                // and the one above has them directly at its end points. Elsewhere both are set
                // one kRail away on the side the normal points to.
                if (backOfPreWall) {
                    if (normal.z > 0) {
                        p->attach(connector(__LINE__, p->getStartPoint(), kX, kZ));
                        p->attach(connector(__LINE__, p->getEndPoint(), -kX, kZ));
                    }
                } else {
                    p->attach(connector(__LINE__, p->getStartPoint() + normal * kRail, kX, normal));
                    p->attach(connector(__LINE__, p->getEndPoint() + normal * kRail, -kX, normal));
                }
                CIwKonsProfil* made = p.get();
                addProfile(std::move(p), m_zwProfs, routine, __LINE__);
                return made;
            };
            if (!low)
                lower[side] = horizontal(o.m_bottom, -kZ);
            // In wall type 0 an opening that ends within 105 of the wall height has no space for
            // an upper member. With a height of 2600, a top of 2495 still gets one and 2496 does
            // not.
            if (!(wall.wallType == 0 && o.m_top > wall.height1 - 105.0) && o.m_top != DBL_MAX)
                upper[side] = horizontal(o.m_top, kZ);
            if (backOfPreWall) {
                // The back verticals stop at the opening.
                for (CIwKonsProfil* v : verticals[side]) {
                    // The connectors were set for the vertical's full length and no longer match
                    // once it is cut, so they are switched off.
                    for (auto& element : v->m_attached)
                        if (element)
                            element->m_active = false;
                    if (lower[side]) {
                        // The length has to be set before the position moves, because the end
                        // point is still needed at its old height. With the end at 2500 and a new
                        // start at 800 the length becomes 1700 and the top stays where it was.
                        const double newStart = lower[side]->getStartPoint().z - kRail;
                        v->m_length = v->getEndPoint().z - newStart;
                        v->m_position.z = newStart;
                    }
                    // This measures from the position already moved above, so the order of the two
                    // steps matters. With the upper member at 2000 and a start of 800 the length
                    // is 1305, which puts the end 105 above that member.
                    if (upper[side])
                        v->m_length = upper[side]->getStartPoint().z + 105.0 - v->m_position.z;
                }
            }
        }
        // Cross members between front and back at both ends of the opening.
        for (int k = 0; k < 2; ++k) {
            CIwKonsProfil* front = verticals[0][k];
            CIwKonsProfil* back = verticals[1][k];
            // A low opening gets its cross member near the floor in either wall kind. A raised one
            // gets it at the height of the back lower member, and just in a pre-wall where both
            // lower members exist.
            if (low && front && back) {
                const double x = front->getStartPoint().x;
                auto p = std::make_unique<CIwKonsProfil>(
                    __LINE__, Point3d(x, front->getStartAxisPoint().y + kHalfRail, kHalfRail),
                    Point3d(x, back->getStartAxisPoint().y - kHalfRail, kHalfRail),
                    back->getNormal());
                p->attach(connector(__LINE__, p->getStartAxisPoint() + kZ * kHalfRail, kY, kZ));
                p->attach(connector(__LINE__, p->getEndAxisPoint() + kZ * kHalfRail, -kY, kZ));
                addProfile(std::move(p), m_zwProfs, routine, __LINE__);
            } else if (!low && wall.wallKind == walls::InstWall::VORWAND && back && lower[0] &&
                       lower[1]) {
                const double x = back->getStartPoint().x;
                const double z = lower[1]->getStartAxisPoint().z;
                auto p = std::make_unique<CIwKonsProfil>(
                    __LINE__, Point3d(x, lower[0]->getStartAxisPoint().y + kHalfRail, z),
                    Point3d(x, back->getStartAxisPoint().y - kHalfRail, z), back->getNormal());
                p->attach(connector(__LINE__, p->getStartAxisPoint() - kZ * kHalfRail, kY, -kZ));
                p->attach(connector(__LINE__, p->getEndAxisPoint() + kZ * kHalfRail, -kY, kZ));
                // A third connector at the back end is turned along the wall, away from the start
                // for the left member and towards it for the right one.
                p->attach(connector(__LINE__, p->getEndPoint(), -kY, k == 0 ? kX : -kX));
                addProfile(std::move(p), m_zwProfs, routine, __LINE__);
            }
        }
        // Middle cross profiles under and over wide or raised openings.
        for (int k = 0; k < 2; ++k) {
            CIwKonsProfil* front = k == 0 ? lower[0] : upper[0];
            CIwKonsProfil* back = k == 0 ? lower[1] : upper[1];
            // A low opening has no lower members, so k = 0 drops out on the null test, and over it
            // a cross profile is made from a width of 2000 on. A raised opening gets one at every
            // width, under and over it, where front and back members both exist.
            if ((low && o.getWidth() < 2000.0) || !front || !back)
                continue;
            const double x = (front->getStartPoint().x + front->getEndPoint().x) / 2;
            Point3d s = front->getStartPoint() + kY * kHalfRail;
            Point3d e = back->getStartPoint() - kY * kHalfRail;
            // Both ends move to the middle of the front member, so the profile runs straight
            // across the wall, while y and z still come from the front and back members.
            s.x = e.x = x;
            auto p = std::make_unique<CIwKonsProfil>(__LINE__, s, e, front->getNormal());
            p->attach(connector(__LINE__, p->getStartAxisPoint() - kX * kHalfRail, -kX, kY));
            p->attach(connector(__LINE__, p->getEndAxisPoint() + kX * kHalfRail, kX, -kY));
            addProfile(std::move(p), m_zwProfs, routine, __LINE__);
        }
    }
}

} // namespace bathsuite::construction
