// The intermediate stiffening of a pre-wall frame: cross profiles at the verticals, at the wall
// ends and at levels along the wall, back rails, and parallel connectors that clamp the front and
// back planes together where a cross profile does not fit or the wall asks for them.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/CVorwand.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace bathsuite::construction {
namespace {

using namespace frame;
using host::geom::Point3d;
using host::geom::Vector3d;

// The helper methods pass this same name as the origin of what they add, so their profiles and
// connectors are recorded under calcZwAussteifung as well.
constexpr const char* kRoutine = "CVwKonstruktion::calcZwAussteifung";
// Spacing of stiffening levels: the wall's usual one, that of a free-topped partition wall with
// and without intermediate stiffening, and the one between the end extras of a shallow wall.
constexpr double kSpacing = 1200.0;
// Also serves as the height above the floor build-up of the single end cross profile that
// stiffenEndsStavik gives a free-topped partition wall.
constexpr double kPartitionStiffSpacing = 370.0;
constexpr double kPartitionSpacing = 500.0;
constexpr double kShallowSpacing = 800.0;
// The spacing of the further levels above the first one of a pre-wall.
constexpr double kUpperSpacing = 2000.0;
// A cross profile keeps this far from a vertical's ends.
constexpr double kVerticalReserve = 85.0;
// Spacing of parallel connectors under the top and along rails.
constexpr double kTopSpacingPartition = 200.0;
constexpr double kTopSpacingPreWall = 500.0;
constexpr double kRailSpacing = 1000.0;
// Tall pre-walls with intermediate stiffening take back pieces and connectors at these heights.
constexpr double kTallWall = 1300.0;
// These are absolute z values, not heights above the floor build-up. The connector at 1200 has to
// stay between the bottom and top of the back piece, 1100 and 1250, to meet it.
constexpr double kBackPieceBottom = 1100.0;
constexpr double kBackPieceTop = 1250.0;
constexpr double kBackConnectorZ = 1200.0;
constexpr double kShortClampDistance = 133.0;
// A rail longer than this takes a cross profile at its middle, and a module within this distance
// keeps it off.
constexpr double kLongRail = 1000.0;
constexpr double kModuleReach = 190.0;
constexpr double kFrameModuleEdge = 105.0;
// Used both vertically, for how far a back piece reaches past the first and last rail of a
// vertical, and horizontally, for its overhang beyond a module's edge profiles.
constexpr double kBelowRail = 100.0;

bool near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// The list keeps ownership; the pointer is valid only as long as the list holds the profile.
CIwKonsProfil* firstOf(const ProfileList& list)
{
    return list.empty() ? nullptr : list.front().get();
}

// Whether the rail's element at its start (end 0) or its end (1) joins the profile. A rail keeps
// its elements in the order they were attached, which leaves a slot free where one end has
// none: the end an element belongs to is the one it lies nearer to.
bool joinsAt(const CIwKonsProfil& rail, const CIwKonsProfil* profile, int end)
{
    const double xs = rail.getStartPoint().x;
    const double xe = rail.getEndPoint().x;
    // Looks through four slots; the cast turns an empty slot or an attached element of another
    // type into null, and both are passed over.
    for (int i = 0; i < 4; ++i) {
        const auto* c = dynamic_cast<const CIwKonsConnector*>(rail.attached(i));
        if (!c || !c->connectsTo(profile))
            continue;
        const double x = c->getStartPoint().x;
        // A tie goes to the start. On a rail from x = 0 to 1000, a connector at 980 belongs to end
        // 1, and one at exactly 500 to end 0.
        const bool nearStart = std::fabs(x - xs) <= std::fabs(x - xe);
        if (nearStart == (end == 0))
            return true;
    }
    return false;
}

} // namespace

// A negative clampOffset or distance stands for the default, half the inner depth and the full
// inner depth. Callers that need other clamping pass both values.
void CVwKonstruktion::addStiffeningConnector(const Point3d& at, const Vector3d& direction,
                                             const Vector3d& normal, int line, double clampOffset,
                                             double distance)
{
    auto connector = std::make_unique<CIwKonsDoubleConnector>(
        at, direction, normal, clampOffset < 0.0 ? m_halfInnerDepth : clampOffset,
        distance < 0.0 ? m_innerDepth : distance);
    addParallelverbinder(std::move(connector), line);
    // The connector has been moved away by now, so the origin is set through the back of
    // m_doubleConnectors. This relies on addParallelverbinder appending at the end of that list.
    m_doubleConnectors.back()->appendOrigin("AddParallelverbinder", kRoutine, 0);
}

// Runs in a fixed order: cross profiles at the front verticals, roof-side and floor-side
// stiffeners at the ends, the levels or modules for the current mode, and the top last. The roof
// and floor steps hand extra profiles on through m_zwaPending, and the later end steps read those
// results, so the steps can't be swapped. Verticals, end profiles and rails must exist beforehand.
void CVwKonstruktion::calcZwAussteifung()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool montaro = app::montaroMode() != 0;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool stiff = wall.intermediateStiffening != 0;

    // Tells stiffenLevelsStavik whether a back plane can take part. A prefabricated pre-wall never
    // passes it as true, whatever the wall itself allows.
    bool backFlag = wall.canHaveZwAussteifung(0, 1);
    if (m_prefabricated && !partition)
        backFlag = false;
    double spacing = kSpacing;
    if (partition && wall.topBounded[0] == 0 && wall.wallType == 0)
        spacing = stiff ? kPartitionStiffSpacing : kPartitionSpacing;

    // Cross profiles at the front verticals, clear of skewed ends.
    {
        // Without a skewed end the limits stay at the extremes of double, so each front vertical
        // qualifies. A positive start offset or a negative end offset pulls the limit inwards by
        // the back plane's end offset, half a rail and the reach of a connector.
        double lo = -DBL_MAX;
        double hi = DBL_MAX;
        if (m_startOffset > 0.0)
            lo = floorEndOffset(1, 0, -1) + kHalfRail + kConnectorReach;
        if (m_endOffset < 0.0)
            hi = m_bottom[3].x - floorEndOffset(1, 1, -1) - kHalfRail - kConnectorReach;
        // The loop walks a copy of the pointers, so verticals added to m_vProfs[0] in the meantime
        // would not be visited.
        std::vector<CIwKonsProfil*> verticals;
        for (auto& v : m_vProfs[0])
            verticals.push_back(v.get());
        for (CIwKonsProfil* v : verticals) {
            const double x = v->getStartAxisPoint().x;
            // Both limits are inclusive within kEps, so a vertical standing right on a limit keeps
            // its cross profile despite rounding.
            if ((x > lo || near(x, lo, kEps)) && (x < hi || near(x, hi, kEps)))
                makeZwasOnVProfs(m_zwaOnVProfs, v);
        }
    }

    // Roof-side stiffeners at the ends.
    std::array<bool, 2> marked{false, false};
    // marked tells stiffenEndsMontaro which ends received a roof-side stiffener, while roofExtra
    // hands the extra profile of each end to stiffenEndsStavik, where it can serve as an upper
    // limit.
    std::array<CIwKonsProfil*, 2> roofExtra{nullptr, nullptr};
    for (int end = 0; end < 2; ++end) {
        const int topFlag = end == 0 ? wall.topBounded[0] : wall.topBounded[2];
        // An end qualifies if it needs an end profile or its top is free, and never on a wall with
        // intermediate stiffening.
        if (!((needsEndProfile(end) || topFlag == 0) && !stiff))
            continue;
        marked[end] = true;
        bool build = true;
        if (montaro) {
            const walls::CVorwand* neighbour = end == 0 ? wall.startNeighbour : wall.endNeighbour;
            const int coupling = end == 0 ? wall.startCouplingKind : wall.endCouplingKind;
            if (neighbour) {
                // The start neighbour touches this wall with its own end and the end neighbour
                // with its start, hence the opposite index into topBounded.
                const int neighbourTop =
                    end == 0 ? neighbour->topBounded[2] : neighbour->topBounded[0];
                // With coupling 3 the stiffener is dropped next to a neighbour more than 1.0
                // deeper, or where this top is free and the neighbour's is bound. Depths of 180
                // here and 200 there drop it, 180 and 181 do not. Couplings 1 and 2 drop it
                // regardless of depth.
                if (coupling == 3 && neighbour->depth - wall.depth > 1.0)
                    build = false;
                else if (coupling == 3 && topFlag == 0 && neighbourTop != 0)
                    build = false;
                else if (coupling == 1 || coupling == 2)
                    build = false;
            } else {
                const bool faceWall = end == 0 ? (wall.frontWallAtStart || wall.backWallAtStart)
                                               : (wall.frontWallAtEnd || wall.backWallAtEnd);
                // Without a neighbour, a wall in front or behind at this end settles it in favour
                // of building if there is a coupling or this is a partition wall. Otherwise the
                // stiffener is left out just where a contact wall adjoins this end.
                if (!(faceWall && (coupling != 0 || partition)))
                    build = !(wall.contactWall && wall.endAdjoined[end] != 0);
            }
        }
        if (!build) {
            // Clearing the mark also keeps stiffenEndsMontaro from adding cross profiles at this
            // end.
            marked[end] = false;
            continue;
        }
        addProfile(makeZwaRoofSideProf(end), m_zwaRoofSide, kRoutine, __LINE__);
        roofExtra[end] = m_zwaPending;
        // The pending pointer must be cleared here: the floor-side loop reads it even when it has
        // built nothing and would otherwise take the roof's profile for its own.
        m_zwaPending = nullptr;
    }

    // Floor-side stiffeners.
    std::array<CIwKonsProfil*, 2> floorExtra{nullptr, nullptr};
    for (int end = 0; end < 2; ++end) {
        const walls::CVorwand* neighbour = end == 0 ? wall.startNeighbour : wall.endNeighbour;
        const bool shallowerNeighbour = montaro && neighbour && wall.depth - neighbour->depth > 1.0;
        // An ordinary pre-wall needs an inner depth above 240 to get this stiffener. A partition
        // wall, a prefabricated wall or one with a shallower neighbour in montaro mode gets it at
        // smaller depths too, but a partition wall with intermediate stiffening never does.
        if (needsEndProfile(end) &&
            (m_innerDepth > 240.0 || partition || m_prefabricated || shallowerNeighbour) &&
            (!partition || !stiff)) {
            m_zwaFloorSide[end] = makeZwaFloorSideProf(end);
        }
        floorExtra[end] = m_zwaPending;
        m_zwaPending = nullptr;
    }

    // Goes in as the usual spacing and comes back as the step last used at an end, so that the
    // first level of stiffenLevelsStavik can match the end cross profiles. It stays unchanged if
    // neither end sets it.
    double lastSpacing = spacing;
    bool topStiffening = true;
    if (!montaro) {
        stiffenEndsStavik(floorExtra, roofExtra, lastSpacing);
        // A false result means a pre-wall level found verticals but may not use the back plane;
        // the stiffening under the top is then left out as well.
        topStiffening = stiffenLevelsStavik(spacing, lastSpacing, backFlag);
    } else {
        stiffenEndsMontaro(marked);
        stiffenRailsAndModulesMontaro();
    }
    if (topStiffening)
        stiffenTop();
    m_zwaPending = nullptr;
}

void CVwKonstruktion::stiffenEndsStavik(const std::array<CIwKonsProfil*, 2>& floorExtra,
                                        const std::array<CIwKonsProfil*, 2>& roofExtra,
                                        double& lastSpacing)
{
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool stiff = wall.intermediateStiffening != 0;
    const double B = m_floorBuildUp;
    // Keeps the incoming spacing, because lastSpacing is overwritten for each end and the second
    // end must start from the same value as the first.
    double spacing = lastSpacing;
    for (int end = 0; end < 2; ++end) {
        if (!needsEndProfile(end))
            continue;
        const double x =
            end == 0 ? floorEndOffset(0, 0, -1) : m_bottom[1].x - floorEndOffset(0, 1, -1);
        // Points into the wall from either end, so one piece of code serves both.
        const Vector3d side = end == 0 ? kX : -kX;
        const int topFlag = end == 0 ? wall.topBounded[0] : wall.topBounded[2];
        if (partition && topFlag == 0 && !stiff) {
            // A free-topped partition wall gets one cross profile at a fixed height instead of a
            // divided row. This path leaves lastSpacing as it was.
            addProfile(makeCrossProfile(x, B + kPartitionStiffSpacing, side, true, true),
                       m_zwaEnds[end], kRoutine, __LINE__);
            continue;
        }
        double z0 = B;
        double z1 = end == 0 ? m_top[0].z : m_top[1].z;
        double step = spacing;
        if (!wall.canHaveZwAussteifung(0, 1)) {
            // Where the wall can't take the regular stiffening, the range shrinks to lie between
            // the extra floor and roof profiles, as far as they exist, and is divided by the
            // smaller kShallowSpacing.
            if (floorExtra[end])
                z0 = floorExtra[end]->getStartAxisPoint().z;
            if (roofExtra[end])
                z1 = roofExtra[end]->getStartAxisPoint().z;
            step = kShallowSpacing;
        }
        lastSpacing = step;
        // Rounding up keeps each gap at or below the step. From z0 = 0 to z1 = 2400 with a step of
        // 1200 there is one profile, at 1200; up to 2500 there are two, at 833.3 and 1666.7. A
        // range of zero or less gives no pass through the loop.
        const int n = frame::countOf(std::ceil((z1 - z0) / step)) - 1;
        for (int k = 1; k <= n; ++k) {
            const double z = z0 + k * (z1 - z0) / (n + 1);
            // A pre-wall with intermediate stiffening falls through both branches and gets nothing
            // at its ends here.
            if (!stiff) {
                addProfile(makeCrossProfile(x, z, side, true, true), m_zwaEnds[end], kRoutine,
                           __LINE__);
            } else if (partition) {
                addStiffeningConnector(
                    Point3d(x + kRail * side.x,
                            wall.claddingThickness + kHalfRail + m_halfInnerDepth, z),
                    side, side.crossProduct(kZ), __LINE__);
            }
        }
    }
}

void CVwKonstruktion::stiffenEndsMontaro(const std::array<bool, 2>& marked)
{
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool stiff = wall.intermediateStiffening != 0;
    for (int end = 0; end < 2; ++end) {
        const CIwKonsProfil* backEnd = m_endProfiles[1][end].get();
        const CIwKonsProfil* frontEnd = m_endProfiles[0][end].get();
        // An end takes part if its roof-side stiffener was built and its back end profile exists
        // and is active, since the cross profile has to reach from the front plane to the back.
        if (!marked[end] || !backEnd || !backEnd->m_active)
            continue;
        const double x =
            end == 0 ? floorEndOffset(0, 0, -1) : m_bottom[1].x - floorEndOffset(0, 1, -1);
        const Vector3d side = end == 0 ? kX : -kX;
        // The heights come from the front intermediate rails that join this end profile, so that
        // each cross profile meets a rail. At the wall's start that is the rail's start, at the
        // wall's end the rail's end.
        std::vector<double> heights;
        for (const auto& rail : m_zwHProfs[0]) {
            if (joinsAt(*rail, frontEnd, end))
                heights.push_back(rail->getStartAxisPoint().z);
        }
        if (!stiff) {
            for (double z : heights)
                addProfile(makeCrossProfile(x, z, side, true, true), m_zwaEnds[end], kRoutine,
                           __LINE__);
        } else if (partition && frontEnd) {
            heights.insert(heights.begin(), kHalfRail);
            heights.push_back(frontEnd->getEndPoint().z - kHalfRail);
            for (std::size_t i = 0; i + 1 < heights.size(); ++i)
                addStiffeningConnector(Point3d(x + kRail * side.x,
                                               m_innerDepth / 2 + wall.claddingThickness,
                                               (heights[i] + heights[i + 1]) / 2),
                                       side, side.crossProduct(kZ), __LINE__);
        }
    }
}

// Collects the level heights first, then for each level visits the verticals it crosses, and on a
// pre-wall lays a back rail over the stretch they cover. Returns false as soon as a level needs a
// back rail and backFlag forbids it; cross profiles added up to then stay.
bool CVwKonstruktion::stiffenLevelsStavik(double spacing, double lastSpacing, bool backFlag)
{
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool stiff = wall.intermediateStiffening != 0;
    const double B = m_floorBuildUp;
    const bool bothEnds = needsLeftEndProfile() && needsRightEndProfile();
    const bool anyBound = wall.topBounded[0] || wall.topBounded[1] || wall.topBounded[2];

    std::vector<double> levels;
    // Divides the height at m_top[1] by the step the ends used and keeps the lowest division: a
    // span of 2500 and a step of 1200 give three parts and a first level 833.3 above the build-up.
    // With no positive span this entry is missing, and the next height found takes the first
    // place.
    const double span0 = m_top[1].z - B;
    if (span0 > 0.0)
        levels.push_back(B + span0 / std::ceil(span0 / lastSpacing));
    const double span = std::max({m_top[0].z, m_top[1].z, m_top[4].z, m_top[5].z}) - B;
    if (partition) {
        if (anyBound || bothEnds) {
            // With a span of 2400 and a spacing of 500 there are five parts of 480, hence levels
            // at 480, 960, 1440 and 1920. The lowest is dropped on a free-topped wall with both
            // end profiles.
            const int n = frame::countOf(std::ceil(span / spacing));
            const double step = n > 0 ? span / n : 0.0;
            for (int k = 1; k <= n - 1; ++k)
                if (!(k == 1 && bothEnds && wall.topBounded[0] == 0))
                    levels.push_back(B + k * step);
        }
    } else if (span > spacing) {
        levels.push_back(B + spacing);
        // Above the first level the remaining height is divided on its own: a span of 3500 puts
        // one level at 1200, leaves 2300, which makes two parts, and puts a second level at 2350.
        // A rest of up to 2000 adds none.
        const double rest = span - spacing;
        const int m = frame::countOf(std::ceil(rest / kUpperSpacing));
        for (int k = 1; k <= m - 1; ++k)
            levels.push_back(B + spacing + k * rest / m);
    }

    // The verticals the levels run through, with the front end profiles where a neighbour of
    // another top leaves them standing alone.
    std::vector<CIwKonsProfil*> verticals;
    const CIwKonsProfil* frontLeft = m_endProfiles[0][0].get();
    const CIwKonsProfil* frontRight = m_endProfiles[0][1].get();
    // The end profile joins in just where the wall has no need of its own end profile there and
    // the neighbour's adjoining top is bound differently.
    if ((!partition || m_startOffset <= kEps) && !needsLeftEndProfile() && frontLeft &&
        (m_startNeighbour || m_startUnlinked) && wall.startNeighbour &&
        wall.startNeighbour->topBounded[2] != wall.topBounded[0])
        verticals.push_back(m_endProfiles[0][0].get());
    // The order left end, verticals, right end has to be kept: the first and last entries of this
    // list get their cross profiles turned inwards by position.
    for (auto& v : m_vProfs[0])
        verticals.push_back(v.get());
    if ((!partition || m_endOffset >= -kEps) && !needsRightEndProfile() && frontRight &&
        (m_endNeighbour || m_endUnlinked) && wall.endNeighbour &&
        wall.endNeighbour->topBounded[0] != wall.topBounded[2])
        verticals.push_back(m_endProfiles[0][1].get());

    bool tallPiecesMade = false;
    for (std::size_t li = 0; li < levels.size(); ++li) {
        const double z = levels[li];
        double lowest = DBL_MAX;
        double highest = -DBL_MAX;
        bool any = false;
        for (std::size_t i = 0; i < verticals.size(); ++i) {
            CIwKonsProfil* v = verticals[i];
            const int kind = v->m_type;
            // The first level is selective: on a partition wall it takes verticals under a free
            // top, and it takes those of kind 1 or 2 on a partition wall or with m_barrierefrei
            // set. From the second level on, each vertical takes part.
            const bool takesPart = li > 0 || (partition && !isTopBoundAt(v->getStartPoint().x)) ||
                                   ((kind == 1 || kind == 2) && (partition || m_barrierefrei));
            if (!takesPart)
                continue;
            // Kinds 3 and 4 have a fixed side and are tested before the position, except that kind
            // 4 shares its branch with the first vertical. A first vertical of kind 3 therefore
            // still faces -kX.
            Vector3d d = v->getNormal();
            if (kind == 3)
                d = -kX;
            else if (kind == 4 || i == 0)
                d = kX;
            else if (i + 1 == verticals.size())
                d = -kX;
            const Point3d s = v->getStartAxisPoint();
            const Point3d e = v->getEndAxisPoint();
            // The reserve is strict at both ends: a vertical from 0 to 2400 accepts levels above
            // 85 and below 2315.
            if (!(s.z + kVerticalReserve < z && z < e.z - kVerticalReserve))
                continue;
            any = true;
            if (!stiff) {
                // In a prefabricated wall the verticals of kind 3 and 4 get a cross profile built
                // here, centred on the vertical's axis in x, with its own two connectors. The
                // others use makeCrossProfile.
                if (!m_prefabricated || (kind != 3 && kind != 4)) {
                    addProfile(makeCrossProfile(s.x - kHalfRail * d.x, z, d, partition, backFlag),
                               m_zwaProfs, kRoutine, __LINE__);
                } else {
                    auto p = std::make_unique<CIwKonsProfil>(
                        __LINE__, Point3d(s.x, s.y + kHalfRail, z),
                        Point3d(s.x, s.y + kHalfRail + m_innerDepth - 2 * kRail, z), -kZ);
                    attachConnector(*p, __LINE__, p->getStartPoint() - kZ * kRail, kY, -kZ);
                    attachConnector(*p, __LINE__, p->getEndPoint(), -kY, kZ);
                    addProfile(std::move(p), m_zwaProfs, kRoutine, __LINE__);
                }
            } else if (partition) {
                const Vector3d n = v->getNormal();
                Point3d at(s.x, s.y, z);
                // The connector sits on the side the normal points away from. If that spot lies in
                // an opening, it moves one rail over to the opposite side and its direction turns
                // with it.
                at = at - n * kHalfRail;
                Vector3d moved = -n;
                if (findOpeningAt(at)) {
                    at = at + n * kRail;
                    moved = n;
                }
                at = at + kY * m_halfInnerDepth;
                addStiffeningConnector(at, moved, kY, __LINE__, (m_innerDepth - kRail) / 2,
                                       m_innerDepth);
            }
            if (!partition) {
                // Records how far the back rail of this level must reach, adding the connector's
                // reach on the side the cross profile faces.
                lowest = std::min(lowest, s.x - (d.x < 0.0 ? kConnectorReach : 0.0));
                highest = std::max(highest, s.x + (d.x > 0.0 ? kConnectorReach : 0.0));
            }
        }
        if (partition || !any)
            continue;
        // Leaves the method, not just this level, and so also cancels stiffenTop in the caller.
        if (!backFlag)
            return false;
        if (wall.wallKind == walls::InstWall::VORWAND && stiff && wall.height1 > kTallWall) {
            // The back pieces and their connectors stand once, whatever the number of levels.
            if (tallPiecesMade)
                continue;
            tallPiecesMade = true;
            for (auto& v : m_vProfs[0]) {
                // Skips kinds 3 and 4 and verticals shorter than the wall height less two rails
                // and the cladding, such as those that don't run the full height.
                if (v->m_type == 3 || v->m_type == 4 ||
                    v->length() < wall.height1 - 2 * kRail - wall.claddingThickness)
                    continue;
                const Point3d s = v->getStartAxisPoint();
                const Point3d e = v->getEndAxisPoint();
                const Point3d M((s.x + e.x) / 2, (s.y + e.y) / 2, (s.z + e.z) / 2);
                const double y = M.y + m_innerDepth - kHalfRail;
                // These upright pieces go into the same list as the back module rails, so code
                // that walks m_elementHProfs[1] meets both.
                addProfile(std::make_unique<CIwKonsProfil>(__LINE__,
                                                           Point3d(M.x, y, kBackPieceBottom),
                                                           Point3d(M.x, y, kBackPieceTop), -kY),
                           m_elementHProfs[1], kRoutine, __LINE__);
                // Set when a module's left edge lies against the right face of this vertical. The
                // connector then goes to the other side, towards -kX, to keep out of the module.
                bool moduleAtLeft = false;
                for (const CIwBlocker& m : m_elements[0])
                    if (near(m.m_left, s.x + kHalfRail, kEps))
                        moduleAtLeft = true;
                const double sx = moduleAtLeft ? -1.0 : 1.0;
                addStiffeningConnector(
                    Point3d(M.x + kHalfRail * sx, M.y + m_halfInnerDepth, kBackConnectorZ), kX * sx,
                    kY, __LINE__, m_halfInnerDepth, kShortClampDistance);
            }
            continue;
        }
        // The rail extends half a rail beyond the outermost verticals with their connector reach.
        // In a prefabricated wall it spans between the back end profiles instead and gets a
        // connector at each end.
        double x0 = lowest - kHalfRail;
        double x1 = highest + kHalfRail;
        if (m_prefabricated) {
            x0 = floorEndOffset(1, 0, -1) + kRail;
            x1 = m_bottom[3].x - floorEndOffset(1, 1, -1) - kRail;
        }
        auto rail = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x0, wall.depth, z),
                                                    Point3d(x1, wall.depth, z), -kY);
        if (m_prefabricated) {
            attachConnector(*rail, __LINE__,
                            rail->getStartPoint() - kZ * kHalfRail - kY * kHalfRail, kX, -kZ);
            attachConnector(*rail, __LINE__, rail->getEndPoint() - kZ * kHalfRail - kY * kHalfRail,
                            -kX, -kZ);
        }
        // Ownership moves into the list on the next line, so the raw pointer is taken first to
        // keep hold of the part still to be cut.
        CIwKonsProfil* current = rail.get();
        addProfile(std::move(rail), m_elementHProfs[1], kRoutine, __LINE__);
        for (const CIwBlocker& opening : m_openings) {
            // An opening cuts the rail if it overlaps the rail's height by more than kEps; one
            // that merely touches its upper or lower edge leaves it whole.
            if (!(opening.m_bottom < z + kHalfRail - kEps && opening.m_top > z - kHalfRail + kEps))
                continue;
            if (!current->m_active)
                break;
            auto piece = current->splitAtX(opening.m_left, opening.m_right);
            if (piece) {
                // The next opening is tested against the piece just returned, so the result
                // depends on the order of m_openings.
                current = piece.get();
                addProfile(std::move(piece), m_elementHProfs[1], kRoutine, __LINE__);
            }
        }
    }
    return true;
}

void CVwKonstruktion::stiffenRailsAndModulesMontaro()
{
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool stiff = wall.intermediateStiffening != 0;
    // The inner depth less one rail at the front and one at the back, which is the length of a
    // cross profile between the two planes.
    const double span = m_innerDepth - 2 * kRail;

    // A cross profile of this step from its front point: connectors at both ends facing out.
    auto crossFrom = [&](const Point3d& p1, const Vector3d& normal) {
        auto p = std::make_unique<CIwKonsProfil>(__LINE__, p1, p1 + kY * span, normal);
        attachConnector(*p, __LINE__, p->getStartAxisPoint() - kX * kHalfRail, -kX, kY);
        attachConnector(*p, __LINE__, p->getEndAxisPoint() + kX * kHalfRail, kX, -kY);
        return p;
    };

    // Rails at the verticals.
    std::vector<CIwKonsProfil*> verticals;
    for (auto& v : m_vProfs[0])
        verticals.push_back(v.get());
    for (CIwKonsProfil* v : verticals) {
        // The check goes by the origin text recorded on the vertical. Changing that text where the
        // profile is made would change the branch taken here.
        const bool atOpening = v->originContains("ZwVProfAtOpening");
        const Point3d vs = v->getStartPoint();
        const Point3d va = v->getStartAxisPoint();
        std::vector<std::pair<double, const CIwKonsProfil*>> rails;
        for (const auto& rail : m_zwHProfs[0]) {
            // Counts just rails that end at this vertical, not those that start there, so a height
            // with a rail on both sides yields one cross profile instead of two.
            if (!joinsAt(*rail, v, 1))
                continue;
            const double z = rail->getStartAxisPoint().z;
            // Beside an opening of a pre-wall, a rail counts only if its height lies within an
            // opening at this vertical.
            if (!partition && atOpening && !findOpeningAt(Point3d(vs.x, vs.y, z)))
                continue;
            rails.emplace_back(z, rail.get());
        }
        if (rails.empty())
            continue;
        // The back piece reaches from 100 below the first rail to 100 above the last: rails at 600
        // and 1200 give 500 to 1300. This takes the rails in the order of m_zwHProfs[0], which
        // therefore has to run upwards at each vertical.
        if (!partition && !atOpening)
            addProfile(std::make_unique<CIwKonsProfil>(
                           __LINE__, Point3d(va.x, wall.depth, rails.front().first - kBelowRail),
                           Point3d(va.x, wall.depth, rails.back().first + kBelowRail), -kY),
                       m_zwProfs, kRoutine, __LINE__);
        std::vector<double> heights;
        for (const auto& r : rails)
            heights.push_back(r.first);
        // Adds a lower and an upper limit so that the fields below the first and above the last
        // rail count too. These two entries have no rail of their own, which the code below must
        // allow for.
        if (partition && stiff) {
            heights.insert(heights.begin(), kHalfRail);
            heights.push_back(v->getEndPoint().z - kHalfRail);
        }
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const double z = heights[i];
            if (wall.shallow && !partition) {
                addStiffeningConnector(Point3d(vs.x, vs.y + m_halfInnerDepth, z + 50), kX, kY,
                                       __LINE__);
            } else if (wall.shallow && partition) {
                // Places one connector midway between each pair of neighbouring heights, for
                // example at 900 between 600 and 1200. The last height has no partner, so a single
                // height yields none.
                if (i + 1 < heights.size())
                    addStiffeningConnector(
                        Point3d(vs.x, vs.y + m_halfInnerDepth, (z + heights[i + 1]) / 2), kX, kY,
                        __LINE__);
            } else if (!(partition && stiff && (i == 0 || i + 1 == heights.size()))) {
                auto p = std::make_unique<CIwKonsProfil>(
                    __LINE__, Point3d(vs.x, va.y + kHalfRail, z),
                    Point3d(vs.x, va.y + kHalfRail + span, z), v->getNormal());
                attachConnector(*p, __LINE__, p->getStartAxisPoint() - kX * kHalfRail, -kX, kY);
                attachConnector(*p, __LINE__, p->getEndAxisPoint() + kZ * kHalfRail, -kY, kZ);
                // The lower limit inserted at the front shifts the heights by one against the
                // rails; taking one off restores the match.
                const std::size_t railIndex = partition && stiff ? i - 1 : i;
                if (railIndex < rails.size() &&
                    rails[railIndex].second->originContains("ZwHProfInOpening")) {
                    // Slot 0 holds the front connector, because it was attached first. For a rail
                    // in an opening it is turned to sit below the profile and face kY. Attaching
                    // the two connectors in another order would turn the wrong one.
                    CIwKonsGeo* front = p->attached(0);
                    front->m_position = p->getStartAxisPoint() - kZ * kHalfRail;
                    front->m_direction = kY;
                    front->m_yAxis = (-kZ).crossProduct(kY);
                }
                addProfile(std::move(p), m_zwaProfs, kRoutine, __LINE__);
            }
        }
    }

    // Long rails of a partition wall.
    if (partition && !stiff) {
        std::vector<Point3d> middles;
        for (const auto& rail : m_zwHProfs[0])
            if (rail->length() > kLongRail) {
                const Point3d a = rail->getStartPoint();
                const Point3d b = rail->getEndPoint();
                // Moves from the rail's axis half a rail back, where the cross profile starts.
                // Rails of exactly 1000 are not long enough to be listed.
                middles.emplace_back((a.x + b.x) / 2, (a.y + b.y) / 2 + kHalfRail, (a.z + b.z) / 2);
            }
        for (const Point3d& P : middles)
            if (!findModuleNear(P, kModuleReach))
                addProfile(crossFrom(P, -kZ), m_zwaProfs, kRoutine, __LINE__);
    }

    // Under a free top, between verticals far apart.
    const CIwKonsProfil* roof = firstOf(m_rails[0][1]);
    if (wall.topBounded[0] == 0 && wall.wallType == 0 && !stiff && roof) {
        // The differences below need ascending x values, hence left end profile, verticals, right
        // end profile. A missing end profile just drops its outer field.
        std::vector<double> xs;
        if (m_endProfiles[0][0])
            xs.push_back(m_endProfiles[0][0]->getStartAxisPoint().x);
        for (const auto& v : m_vProfs[0])
            xs.push_back(v->getStartAxisPoint().x);
        if (m_endProfiles[0][1])
            xs.push_back(m_endProfiles[0][1]->getStartAxisPoint().x);
        const Point3d rs = roof->getStartPoint();
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            // Fields of 1000 or more count, with a tolerance of 1.0 downwards: 999.5 takes a cross
            // profile at its middle, 998 does not. A module near that middle keeps it off.
            if (xs[i + 1] - xs[i] < kLongRail && !near(xs[i + 1] - xs[i], kLongRail, 1.0))
                continue;
            const Point3d P((xs[i] + xs[i + 1]) / 2, rs.y + kHalfRail, rs.z);
            if (!findModuleNear(P, kModuleReach))
                addProfile(crossFrom(P, -kZ), m_zwaProfs, kRoutine, __LINE__);
        }
    }

    stiffenModulesMontaro(0);
    stiffenModulesMontaro(1);
}

// Handles the left and right edge profile of each module on one side of the wall. sy turns the
// depth direction for the back, and sx turns the x direction between the edges, so the geometry is
// written once. The kind of wall and its stiffening choose one of four paths per edge.
void CVwKonstruktion::stiffenModulesMontaro(int side)
{
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool stiff = wall.intermediateStiffening != 0;
    const double sy = side == 0 ? 1.0 : -1.0;
    const double span = m_innerDepth - 2 * kRail;
    std::vector<CIwBlocker>& list = m_elements[side];
    for (std::size_t index = 0; index < list.size(); ++index) {
        CIwBlocker& m = list[index];
        for (int edge = 0; edge < 2; ++edge) {
            // Slots 2 and 3 hold the left and right edge profiles. An empty slot or an element
            // that is no profile gives null, and that edge is skipped.
            auto* p = dynamic_cast<CIwKonsProfil*>(m.m_elements[2 + edge].get());
            if (!p)
                continue;
            const double sx = edge == 0 ? 1.0 : -1.0;
            const CIwKonsProfil* r = nullptr;
            // Finds the intermediate rail that meets this edge from outside the module: one ending
            // at the left edge or one starting at the right. If several match, the last one is
            // kept.
            for (const auto& rail : m_zwHProfs[side]) {
                if (joinsAt(*rail, p, edge == 0 ? 1 : 0))
                    r = rail.get();
            }
            const Point3d E = p->getEndAxisPoint();
            const double zE = p->getEndPoint().z;
            // Lies outside the module: an edge profile at x = 1000 gives 895 at the left edge and
            // 1105 at the right.
            const Point3d connectorAbove(E.x - kFrameModuleEdge * sx,
                                         m_innerDepth / 2 + wall.claddingThickness, zE);
            if (!partition && stiff) {
                double roofZ = 0.0;
                double angle = 0.0;
                roofRailHeightAt(p->getStartPoint().x, side, roofZ, angle);
                // Just a module with a holding rail whose top lies within 1.0 of the roof rail
                // gets a connector, since that is where the connector can clamp.
                if (m.m_holdingRail && near(m.m_top, roofZ, 1.0))
                    addStiffeningConnector(connectorAbove, -kZ, kY, __LINE__);
                continue;
            }
            if (partition && stiff) {
                if (m.m_holdingRail) {
                    auto connector = std::make_unique<CIwKonsDoubleConnector>(
                        connectorAbove, -kZ, kY, m_halfInnerDepth, m_innerDepth);
                    // Goes around addStiffeningConnector because that would record a different
                    // origin; the text set here marks connectors above a frame module.
                    addParallelverbinder(std::move(connector), __LINE__);
                    m_doubleConnectors.back()->appendOrigin("DoubleConnAboveFrameModule", kRoutine,
                                                            __LINE__);
                }
                continue;
            }
            if (!partition) {
                if (!m.m_module)
                    continue;
                const CString article = m.m_module->getArtNr();
                const auto* right = dynamic_cast<const CIwKonsProfil*>(m.m_elements[3].get());
                if (isFrameModuleArticle(article, 1)) {
                    // The cross profile sits at half the module's height, for example at 600 for a
                    // module from 0 to 1200.
                    const Point3d p1(E.x - kHalfRail * sx, E.y + kHalfRail * sy,
                                     (m.m_top + m.m_bottom) / 2);
                    auto cross = std::make_unique<CIwKonsProfil>(__LINE__, p1,
                                                                 p1 + kY * (span * sy), kX * sx);
                    attachConnector(*cross, __LINE__, cross->getStartAxisPoint() - kZ * kHalfRail,
                                    kY, -kZ);
                    attachConnector(*cross, __LINE__,
                                    cross->getEndAxisPoint() + kX * (kHalfRail * sx), -kY, kX * sx);
                    // The end point is copied before the profile is moved into the list;
                    // afterwards cross is empty. The same goes for the points taken from the
                    // second cross profile further down.
                    const Point3d ce = cross->getEndPoint();
                    addProfile(std::move(cross), m_zwaProfs, kRoutine, __LINE__);
                    // The back piece spans both edges, so it is made just once, on the pass for
                    // the left edge.
                    if (edge == 0 && right)
                        addProfile(
                            std::make_unique<CIwKonsProfil>(
                                __LINE__, ce + kY * kRail,
                                Point3d(right->getEndAxisPoint().x + kHalfRail, ce.y + kRail, ce.z),
                                -kY),
                            m_zwProfs, kRoutine, __LINE__);
                    continue;
                }
                if (!m.m_holdingRail)
                    continue;
                Point3d p1(E.x - kHalfRail * sx, E.y + kHalfRail * sy, zE + kHalfRail);
                bool takeOver = false;
                if (auto* c = dynamic_cast<CIwKonsConnector*>(p->attached(0)); c && c->m_profile) {
                    const Point3d joined =
                        edge == 0 ? c->m_profile->getStartPoint() : c->m_profile->getEndPoint();
                    // The joined profile ends less than two rails from the planned spot, leaving
                    // no room for both. The cross profile then moves to that end and the old
                    // connector is switched off in its favour.
                    if ((edge == 0 && joined.x > p1.x - 2 * kRail) ||
                        (edge == 1 && joined.x < p1.x + 2 * kRail)) {
                        c->m_active = false;
                        p1.x = joined.x;
                        takeOver = true;
                    }
                }
                auto cross =
                    std::make_unique<CIwKonsProfil>(__LINE__, p1, p1 + kY * (span * sy), kX * sx);
                // After a take-over the cross profile meets its partners from the other side, so
                // both connectors change sides and directions.
                if (!takeOver) {
                    attachConnector(*cross, __LINE__,
                                    cross->getStartAxisPoint() - kX * (kHalfRail * sx), -kX * sx,
                                    kY * sy);
                    attachConnector(*cross, __LINE__,
                                    cross->getEndAxisPoint() + kX * (kHalfRail * sx), kX * sx,
                                    -kY * sy);
                } else {
                    attachConnector(*cross, __LINE__,
                                    cross->getEndAxisPoint() - kX * (kHalfRail * sx), -kX * sx,
                                    -kY * sy);
                    attachConnector(*cross, __LINE__,
                                    cross->getStartAxisPoint() + kX * (kHalfRail * sx), kX * sx,
                                    kY * sy);
                }
                // Without a holding profile the cross profile is still added, but inactive along
                // with its two connectors. The back piece below is derived from its position
                // either way.
                if (!m.hasHoldingProfile(edge)) {
                    cross->m_active = false;
                    for (int k = 0; k < 2; ++k)
                        if (CIwKonsGeo* c = cross->attached(k))
                            c->m_active = false;
                }
                const Point3d cea = cross->getEndAxisPoint();
                const double crossZ = cross->getStartAxisPoint().z;
                addProfile(std::move(cross), m_zwaProfs, kRoutine, __LINE__);
                if (edge != 0 || !right)
                    continue;
                const CIwKonsProfil* frontRoof = firstOf(m_rails[0][1]);
                // A cross profile within one rail of the front roof rail needs no separate back
                // piece at that height.
                if (frontRoof && wall.wallType == 0 &&
                    std::fabs(frontRoof->getStartAxisPoint().z - crossZ) <= kRail)
                    continue;
                const Point3d from = cea + kY * kRail - kX * (takeOver ? 2 * kRail : kBelowRail);
                const Point3d to(right->getEndAxisPoint().x + kBelowRail, from.y, from.z);
                CIwKonsProfil* last = m_zwProfs.empty() ? nullptr : m_zwProfs.back().get();
                // Modules side by side at the same height share one back piece: the last one is
                // stretched to the new right end instead of starting a second. The first module of
                // a side always starts afresh.
                if (index > 0 && last && near(last->getStartPoint().z, from.z, 1.0)) {
                    relayProfile(*last, last->getStartPoint(), to);
                    continue;
                }
                addProfile(std::make_unique<CIwKonsProfil>(__LINE__, from, to, -kY), m_zwProfs,
                           kRoutine, __LINE__);
                continue;
            }
            // Partition wall without intermediate stiffening.
            if (!m.hasHoldingProfile(edge))
                continue;
            // A module id found in m_idMap counts as having a counterpart on the other side of the
            // wall, which decides below who supplies the connection.
            const auto opposite = m_idMap.find(m.m_moduleId);
            const bool hasOpposite = opposite != m_idMap.end();
            auto crossAt = [&](const Point3d& p1) {
                auto cross =
                    std::make_unique<CIwKonsProfil>(__LINE__, p1, p1 + kY * (span * sy), -kZ);
                attachConnector(*cross, __LINE__,
                                cross->getStartAxisPoint() - kX * (kHalfRail * sx), -kX * sx,
                                kY * sy);
                // With a counterpart, the far connector is left out, and the cross profile from
                // the back side is made inactive, so that the one from the front serves both.
                if (!hasOpposite)
                    attachConnector(*cross, __LINE__,
                                    cross->getEndAxisPoint() + kX * (kHalfRail * sx), kX * sx,
                                    -kY * sy);
                if (hasOpposite && side == 1)
                    cross->m_active = false;
                addProfile(std::move(cross), m_zwaProfs, kRoutine, __LINE__);
            };
            crossAt(Point3d(E.x, E.y + kHalfRail * sy, zE + kRail));
            if (r) {
                // The end of the rail that touches this edge: its end at the left edge, its start
                // at the right.
                const Point3d rp = edge == 0 ? r->getEndPoint() : r->getStartPoint();
                const Point3d ra = r->getEndAxisPoint();
                crossAt(Point3d(rp.x + kHalfRail * sx, ra.y + kHalfRail * sy, ra.z + kHalfRail));
            }
        }
    }
}

// Places parallel connectors under the top of walls with intermediate stiffening, by a different
// scheme for partition walls, pre-walls and montaro mode. Without that stiffening no branch adds
// anything.
void CVwKonstruktion::stiffenTop()
{
    const walls::CVorwand& wall = *m_vorwand;
    const bool montaro = app::montaroMode() != 0;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool stiff = wall.intermediateStiffening != 0;
    const double L = wall.length;
    Vector3d across = kY;
    if (const CIwKonsProfil* frontRight = m_endProfiles[0][1].get())
        across = frontRight->getNormal().crossProduct(kZ);
    auto acrossAt = [&](double x, const Point3d& p) {
        addStiffeningConnector(Point3d(x, p.y, p.z) + across * m_halfInnerDepth, -kZ, across,
                               __LINE__);
    };
    // Connectors under a rail at the heights fitStiffenerPosition accepts.
    auto alongRail = [&](const CIwKonsProfil& rail, double from, double to) {
        const double length = to - from;
        // A stretch of 2400 is divided into three steps of 800 and gets up to two connectors. At
        // 1000 or less there is no inner position, and the lambda returns.
        const int n = frame::countOf(std::ceil(length / kRailSpacing)) - 1;
        if (n < 1)
            return;
        const double step = length / (n + 1);
        double x = from + step;
        const Point3d rs = rail.getStartPoint();
        for (int k = 0; k < n; ++k) {
            if (!fitStiffenerPosition(rs, x, step))
                continue;
            addStiffeningConnector(
                Point3d(x, m_innerDepth / 2 + wall.claddingThickness, rs.z - kRail), -kZ, kY,
                __LINE__);
            x += step;
        }
    };

    const CIwKonsProfil* frontLeft = m_endProfiles[0][0].get();
    if (stiff && wall.topBounded[0] == 0) {
        if (partition && !montaro && frontLeft) {
            const Point3d p = frontLeft->getEndAxisPoint();
            // Each half is filled from its own end. With L = 3000 there are seven tries per side,
            // from 200 to 1400 and from 2800 down to 1600 if none is shifted. A refused position
            // is skipped and the row goes on.
            const int n = frame::countOf(std::ceil((L / 2) / kTopSpacingPartition)) - 1;
            double x = kTopSpacingPartition;
            for (int k = 0; k < n; ++k) {
                if (shiftOffVProfs(p, x, true, 0.0, 0.0))
                    acrossAt(x, p);
                x += kTopSpacingPartition;
            }
            x = L - kTopSpacingPartition;
            for (int k = 0; k < n; ++k) {
                if (shiftOffVProfs(p, x, false, 0.0, 0.0))
                    acrossAt(x, p);
                x -= kTopSpacingPartition;
            }
        } else if (!partition && !montaro && wall.startContactId.isNull() && frontLeft) {
            const Point3d p = frontLeft->getEndPoint();
            const int n = frame::countOf(std::ceil(L / kTopSpacingPreWall)) - 1;
            const double T = L / (n + 1);
            std::vector<double> middles;
            for (const CIwBlocker& m : m_elements[0])
                middles.push_back((m.m_left + m.m_right) / 2);
            // The row starts at the middle of the first module, or at the middle of the wall if
            // there are no modules, and then grows to both sides.
            const double first = middles.empty() ? L / 2 : middles.front();
            double x = first;
            for (int k = 0; k < n; ++k) {
                // Unlike the partition row above, a refused position ends the row on this side.
                if (!shiftOffVProfs(p, x, true, 0.0, 0.0))
                    break;
                acrossAt(x, p);
                x += kTopSpacingPreWall;
                // Pulls the next position onto a module's middle nearer than T. With L = 2600, T
                // is 433.3, so x = 1100 moves to a middle at 1300. T is at most 500 and the test
                // is strict, so a middle exactly one spacing back is not chosen again.
                for (std::size_t j = 1; j < middles.size(); ++j)
                    if (std::fabs(middles[j] - x) < T)
                        x = middles[j];
            }
            // Starts one spacing to the left of the first position, which the pass to the right
            // has already served.
            x = first - kTopSpacingPreWall;
            for (int k = 0; k < n; ++k) {
                if (!shiftOffVProfs(p, x, false, 0.0, 0.0))
                    break;
                acrossAt(x, p);
                x -= kTopSpacingPreWall;
            }
        } else if (montaro && (partition || wall.startContactId.isNull())) {
            // Uses the first front roof rail alone, over its full length.
            if (const CIwKonsProfil* roof = firstOf(m_rails[0][1]))
                alongRail(*roof, roof->getStartPoint().x, roof->getEndPoint().x);
        }
    }
    if (montaro && partition && stiff) {
        std::vector<double> handled;
        for (std::size_t i = 0; i < m_zwHProfs[0].size(); ++i) {
            const CIwKonsProfil& rail = *m_zwHProfs[0][i];
            const double z = rail.getStartPoint().z;
            if (std::find(handled.begin(), handled.end(), z) != handled.end())
                continue;
            handled.push_back(z);
            // Stretches the range to the end of the last listed rail at this height, so that a
            // line broken into several rails is divided as one.
            double to = rail.getEndPoint().x + kRail;
            for (std::size_t j = i + 1; j < m_zwHProfs[0].size(); ++j)
                if (near(m_zwHProfs[0][j]->getStartPoint().z, z, 1.0))
                    to = m_zwHProfs[0][j]->getEndPoint().x + kRail;
            // The range begins one rail before the first rail's start, matching the extra rail
            // added at its end.
            alongRail(rail, rail.getStartPoint().x - kRail, to);
        }
    }
}

} // namespace bathsuite::construction
