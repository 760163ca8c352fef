// Where other pre-walls meet a pre-wall: verticals and rails at walls standing against its faces
// and at shallower coupled walls at its ends; and the special measures: back rails behind modules
// with their own frame and the continuous rail of a tall partition wall.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/walls/CVorwand.h"

#include <algorithm>
#include <cmath>

namespace bathsuite::construction {
namespace {

using namespace frame;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr const char* kConnecting = "CVwKonstruktion::calcConnectingWallProfiles";
constexpr const char* kSpecial = "CVwKonstruktion::calcSondermassnahmen";
// A rail over a connecting wall needs this span; a rail under its top takes its second connector
// from this length on.
constexpr double kShortestRailOver = 160.0;
constexpr double kSecondConnectorLength = 130.0;
// A face wall lower than this wall by more than this gets rails at its top.
constexpr double kLowerFaceWall = 40.0;
// The continuous rail of the special measure and the gap cut for it into the verticals.
constexpr double kContinuousRailZ = 1480.0;
// The gap is 40 high and reaches 20 to each side of kContinuousRailZ, so the three values have to
// be changed together.
constexpr double kGapBottom = 1460.0;
constexpr double kGapTop = 1500.0;

} // namespace

// Works out the X range and the Y position that both rail makers below share. The outputs are
// written only when it returns true, and true does not promise a usable span: xe may lie at or
// before xs, so each caller tests the length itself.
bool CVwKonstruktion::connectingRailSpan(const CIwBlocker& other, int side, int endCode, double& xs,
                                         double& xe, double& y) const
{
    if (!m_vorwand || side < 0 || side > 1)
        return false;
    const walls::CVorwand& wall = *m_vorwand;
    // Side 0 is measured from y = 0 and side 1 back from the full depth. With a depth of 200 and
    // cladding of 25, the rails lie at y = 25 or y = 175.
    y = side == 0 ? wall.claddingThickness : wall.depth - wall.claddingThickness;
    xs = other.m_left;
    xe = other.m_right;
    // Only the end that meets this wall's own end is pulled in, by the floor offset plus one rail
    // width; the other end stays flush with the connecting wall. Code 0 keeps the full width.
    if (endCode == -1)
        xs = floorEndOffset(side, 0, -1) + other.m_left + kRail;
    else if (endCode == 1)
        xe = other.m_right - floorEndOffset(side, 1, -1) - kRail;
    return true;
}

std::unique_ptr<CIwKonsProfil> CVwKonstruktion::makeRailOverConnectingWall(const CIwBlocker& other,
                                                                           int side, int endCode)
{
    double xs = 0.0;
    double xe = 0.0;
    double y = 0.0;
    if (!connectingRailSpan(other, side, endCode, xs, xe, y))
        return nullptr;
    // The axis runs half a rail above the connecting wall's top, so the rail lies on that top
    // instead of cutting into it.
    const double z = other.m_top + kHalfRail;
    // The tolerance lets a span that misses 160 only by rounding still count as long enough, while
    // 159 gives no rail.
    if (xe - xs < kShortestRailOver && std::fabs(xe - xs - kShortestRailOver) > kEps)
        return nullptr;
    const Vector3d inward = side == 0 ? kY : -kY;
    auto rail =
        std::make_unique<CIwKonsProfil>(__LINE__, Point3d(xs, y, z), Point3d(xe, y, z), inward);
    attachConnector(*rail, __LINE__, rail->getStartPoint() + kZ * kHalfRail + inward * kHalfRail,
                    kX, kZ);
    attachConnector(*rail, __LINE__, rail->getEndPoint() + kZ * kHalfRail + inward * kHalfRail, -kX,
                    kZ);
    return rail;
}

std::unique_ptr<CIwKonsProfil>
CVwKonstruktion::makeRailUnderConnectingWallTop(const CIwBlocker& other, int side, int endCode)
{
    // The rail is laid level at a height taken from m_top alone, so a wall with a nonzero
    // m_endAngle gets none.
    if (!m_vorwand || !isZero(other.m_endAngle))
        return nullptr;
    const walls::CVorwand& wall = *m_vorwand;
    // At an end of this wall the rail is made only if that end's condition is 0. Code 0, a wall
    // between the ends, passes without this test.
    if ((endCode == 1 && wall.endCondition != 0) || (endCode == -1 && wall.startCondition != 0))
        return nullptr;
    double xs = 0.0;
    double xe = 0.0;
    double y = 0.0;
    // However short, the rail must run forwards: a wall narrower than the end's offset leaves
    // no room for it.
    if (!connectingRailSpan(other, side, endCode, xs, xe, y) || xe - xs <= kEps)
        return nullptr;
    const double z = other.m_top - wall.claddingThickness - kHalfRail;
    const Vector3d inward = side == 0 ? kY : -kY;
    auto rail =
        std::make_unique<CIwKonsProfil>(__LINE__, Point3d(xs, y, z), Point3d(xe, y, z), inward);
    attachConnector(*rail, __LINE__, rail->getStartPoint() - kZ * kHalfRail + inward * kHalfRail,
                    kX, -kZ);
    // The connector at the start is always set, the one at the end only above the limit: a rail of
    // exactly 130 has one, a rail of 131 has two.
    if (rail->length() > kSecondConnectorLength)
        attachConnector(*rail, __LINE__, rail->getEndPoint() - kZ * kHalfRail + inward * kHalfRail,
                        -kX, -kZ);
    return rail;
}

// Adds verticals beside each connecting wall to m_vProfs, and rails, neighbour verticals and cross
// profiles to m_zwProfs. It does nothing unless montaroMode is 0. The corner points in m_top and
// m_bottom and the neighbouring walls must be set before the call, because positions and height
// tests are read from them.
void CVwKonstruktion::calcConnectingWallProfiles()
{
    if (!m_vorwand || app::montaroMode() != 0)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;

    auto rails = [&](const CIwBlocker& other, int side, int endCode) {
        addProfile(makeRailUnderConnectingWallTop(other, side, endCode), m_zwProfs, kConnecting,
                   __LINE__);
        addProfile(makeRailOverConnectingWall(other, side, endCode), m_zwProfs, kConnecting,
                   __LINE__);
    };

    // Walls standing against a face at one of this wall's ends.
    struct FaceRow {
        int endCode;
        bool atRight;
        int firstPlane;
        int railSide;
        int railEnd;
    };
    // The row index is also the index into m_faceWalls and m_top, so the order must not change.
    // endCode describes the vertical and railEnd the rail, which is why they differ: in row 0 the
    // vertical stands past the other wall's right edge, while the rail is shortened at its left.
    constexpr FaceRow kRows[4] = {
        {1, true, 0, 0, -1}, {0, false, 0, 0, 1}, {1, true, 1, 1, -1}, {0, false, 1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        const CIwBlocker* other = m_faceWalls[i].get();
        if (!other || (i >= 2 && !partition))
            continue;
        const FaceRow& row = kRows[i];
        const double x = row.atRight ? other->m_right + kHalfRail : other->m_left - kHalfRail;
        makeVProf(m_vProfs[row.firstPlane], row.firstPlane, row.endCode, x, 0, 0.0);
        // A partition wall gets the same vertical in the opposite plane too, at the same x.
        if (partition)
            makeVProf(m_vProfs[1 - row.firstPlane], 1 - row.firstPlane, row.endCode, x, 0, 0.0);
        // With this wall's top at 1040, a face wall 1000 high gets no rails, but one 999 high
        // does.
        if (other->getHeight() < m_top[i].z - kLowerFaceWall)
            rails(*other, row.railSide, row.railEnd);
    }

    // Walls standing against a face between the ends.
    for (int side = 0; side < 2; ++side) {
        const std::vector<CIwBlocker>& others = side == 0 ? m_frontWalls : m_backWalls;
        for (const CIwBlocker& other : others) {
            // The plane the wall touches comes first; the opposite one is used only for a
            // partition wall.
            for (int plane : {side, 1 - side}) {
                if (plane != side && !partition)
                    continue;
                makeVProf(m_vProfs[plane], plane, 0, other.m_left - kHalfRail, 0, 0.0);
                makeVProf(m_vProfs[plane], plane, 1, other.m_right + kHalfRail, 0, 0.0);
            }
            double h0 = 0.0;
            double h1 = 0.0;
            double angle = 0.0;
            roofRailHeightAt(other.m_left - kHalfRail, side, h0, angle);
            roofRailHeightAt(other.m_right + kHalfRail, side, h1, angle);
            // The lower of the roof rail heights at the two verticals decides. With 2000 and 1800,
            // a wall top of 1790 gets rails and one of 1800 does not.
            if (isZero(other.m_endAngle) && other.m_top < std::min(h0, h1) - kEps)
                rails(other, side, 0);
        }
    }

    // Shallower coupled walls at the ends.
    for (int end = 0; end < 2; ++end) {
        const CIwBlocker* other = end == 0 ? m_startNeighbour.get() : m_endNeighbour.get();
        if (!other)
            continue;
        // Points along X into this wall, so one set of formulas serves both ends.
        const double sx = end == 0 ? 1.0 : -1.0;
        const double x =
            end == 0 ? floorEndOffset(1, 0, -1) : m_bottom[3].x - floorEndOffset(1, 1, -1);
        if (wall.depth - other->getWidth() > 1.0) {
            // For a coupled neighbour, m_left is a position across the depth and getWidth is
            // compared with this wall's depth, unlike the face walls above, where m_left runs
            // along X.
            const double y = other->m_left - kHalfRail;
            double z1 = 0.0;
            double angle = 0.0;
            roofRailHeightAt(x, 0, z1, angle);
            // The vertical stops at the roof rail or at the neighbour's top, whichever is lower.
            z1 = std::min(z1, other->m_top);
            auto v = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, y, kRail),
                                                     Point3d(x, y, z1), kX * sx);
            attachConnector(*v, __LINE__, Point3d(x + kHalfRail * sx, y - kHalfRail, kRail), -kY,
                            kZ);
            attachConnector(*v, __LINE__, Point3d(x + kHalfRail * sx, y + kHalfRail, z1), kY, -kZ);
            addProfile(std::move(v), m_zwProfs, kConnecting, __LINE__);
        }
        const walls::CVorwand* neighbour = end == 0 ? wall.startNeighbour : wall.endNeighbour;
        const double ownTop = end == 0 ? m_top[2].z : m_top[3].z;
        if (other->getHeight() < ownTop - kEps && wall.endContactId.isNull() && neighbour &&
            neighbour->startContactId.isNull())
            addProfile(makeCrossProfile(x, other->m_top + kHalfRail, kX * sx, true, true),
                       m_zwProfs, kConnecting, __LINE__);
    }
}

// Has two independent parts. The back rails depend on the wall kind and are made in either mode;
// the continuous rail needs a nonzero montaroMode and m_sondermassnahme. The second part alters
// existing end profiles, verticals and bay rails, so those lists must be filled first.
void CVwKonstruktion::calcSondermassnahmen()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    if (wall.wallKind != walls::InstWall::TRENNWAND) {
        for (const CIwBlocker& m : m_elements[0]) {
            if (!m.m_noHoldingProfiles)
                continue;
            // One rail lies half a rail inside each edge of the module: from 400 to 1200, with a
            // half rail of 20, they lie at 420 and 1180.
            for (double z : {m.m_bottom + kHalfRail, m.m_top - kHalfRail})
                addProfile(std::make_unique<CIwKonsProfil>(__LINE__,
                                                           Point3d(m.m_left, wall.depth, z),
                                                           Point3d(m.m_right, wall.depth, z), -kY),
                           m_elementHProfs[1], kSpecial, __LINE__);
        }
    }
    if (app::montaroMode() == 0 || !m_sondermassnahme)
        return;

    // The verticals and end profiles are cut open where the continuous rail passes.
    auto cut = [&](CIwKonsProfil* p) {
        // The profile being cut stays in its own list, and what splitAtZ returns goes to
        // m_zwProfs. Empty end profile slots are skipped.
        if (p)
            addProfile(p->splitAtZ(kGapBottom, kGapTop), m_zwProfs, kSpecial, __LINE__);
    };
    cut(m_endProfiles[0][0].get());
    cut(m_endProfiles[0][1].get());
    cut(m_endProfiles[1][0].get());
    cut(m_endProfiles[1][1].get());
    for (int side = 0; side < 2; ++side) {
        std::vector<CIwKonsProfil*> verticals;
        for (auto& v : m_vProfs[side])
            verticals.push_back(v.get());
        for (CIwKonsProfil* v : verticals)
            cut(v);
    }

    // The bay rails at that height become one rail per list.
    for (int side = 0; side < 2; ++side) {
        ProfileList& list = m_zwHProfs[side];
        for (std::size_t i = 0; i < list.size(); ++i) {
            CIwKonsProfil& rail = *list[i];
            if (std::fabs(rail.getStartAxisPoint().z - kContinuousRailZ) > 1.0)
                continue;
            // Lengthens the rail by one rail width at both ends, even if no other rail follows at
            // its height.
            relayProfile(rail, rail.getStartPoint() - kX * kRail, rail.getEndPoint() + kX * kRail);
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                CIwKonsProfil& later = *list[j];
                if (std::fabs(later.getStartPoint().z - rail.getStartPoint().z) > 1.0)
                    continue;
                // The start keeps its extension and the end moves to the later rail's end, so the
                // last match sets the length and the list has to run in ascending X. With a rail
                // width of 40, bays 0 to 600 and 640 to 1200 give one rail from -40 to 1240.
                relayProfile(rail, rail.getStartPoint(), later.getEndPoint() + kX * kRail);
                // The absorbed rail is switched off, not erased, so the indices of both loops stay
                // valid and readers of the list must check m_active.
                later.m_active = false;
            }
        }
    }
}

} // namespace bathsuite::construction
