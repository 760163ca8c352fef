// The pre-wall frame's rails and verticals: how far rails stop short of the wall ends, the floor
// and roof rails, the height of the top rail along the wall, the vertical profiles with their
// connectors and the filling of a stretch with intermediate verticals.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/host/editor/AcEd.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace bathsuite::construction {
namespace {

using namespace frame;
using host::geom::Point3d;
using host::geom::Vector3d;

} // namespace

namespace {

// The line argument comes first so that callers can pass their own __LINE__ and the connector
// records the place that asked for it.
std::unique_ptr<CIwKonsConnector> makeConnector(int line, const Point3d& position,
                                                const Vector3d& direction, const Vector3d& normal,
                                                double angle, bool is45)
{
    return std::make_unique<CIwKonsConnector>(line, position, direction, normal, angle, is45);
}

// Sets a connector anew as a straight one at the place given.
void resetConnector(CIwKonsGeo* element, const Point3d& position, const Vector3d& direction,
                    const Vector3d& normal)
{
    if (!element)
        return;
    element->m_position = position;
    element->m_direction = direction;
    // Keeps the three axes right-handed: direction X with normal Z gives Y. It has to be
    // recomputed whenever direction or normal changes.
    element->m_yAxis = normal.crossProduct(direction);
    if (auto* connector = dynamic_cast<CIwKonsConnector*>(element)) {
        connector->m_angle = 0.0;
        connector->m_is45 = false;
    }
}

} // namespace

// Distance from the wall's front face to the axis of the front rails: the cladding, then half a
// rail. m_vorwand must be set, as it is not checked here or in backAxisY.
double CVwKonstruktion::frontAxisY() const
{
    return m_vorwand->claddingThickness + kHalfRail;
}

// A partition has cladding on its back as well, so its back rail sits further in by that
// thickness. On other walls the rail ends flush with the full depth.
double CVwKonstruktion::backAxisY() const
{
    const walls::CVorwand& wall = *m_vorwand;
    return wall.wallKind == walls::InstWall::TRENNWAND
               ? wall.depth - (wall.claddingThickness + kHalfRail)
               : wall.depth - kHalfRail;
}

// Only prefabricated frames stand off the floor; the end contact decides which of the two gaps
// applies. makeVProf starts its verticals from the same height, so rails and verticals stay
// aligned.
double CVwKonstruktion::floorOffset() const
{
    if (!m_prefabricated)
        return 0.0;
    return m_vorwand->endContactId.isNull() ? m_distBoden : m_distInstwand;
}

// Gives how far a rail stops short of the wall corner; positive values shorten it, negative ones
// let it run past the corner. The steps build on each other in order: base value from the slant of
// the end, neighbour corrections, replacement by a face wall, and last the prefabrication gap. A
// missing wall or a depth of zero gives 0, which also protects the divisions by depth.
double CVwKonstruktion::floorEndOffset(int side, int end, int mode) const
{
    if (!m_vorwand || m_vorwand->depth <= 0.0 || side < 0 || side > 1 || end < 0 || end > 1)
        return 0.0;
    const walls::CVorwand& wall = *m_vorwand;
    const double c = wall.claddingThickness;
    const double depth = wall.depth;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    double r = 0.0;
    // Without an end profile the slant of the wall end is scaled to the rail's place in the depth.
    // Of the rail's two faces, the one giving the larger inset is taken. With 25 mm cladding, a
    // depth of 200 and m_startOffset = -100, the result is -100 * 25 / 200 = -12.5, so the rail
    // runs 12.5 past the corner.
    if (side == 0 && end == 0) {
        if (needsLeftEndProfile())
            r = c;
        else
            r = m_startOffset * (m_startOffset >= 0 ? c + kRail : c) / depth;
    } else if (side == 0) {
        if (needsRightEndProfile())
            r = c;
        else
            r = -m_endOffset * (m_endOffset >= 0 ? c : c + kRail) / depth;
    } else if (end == 0) {
        if (needsLeftEndProfile())
            r = c;
        else if (partition)
            r = -m_startOffset * (m_startOffset <= 0 ? c + kRail : c) / depth;
        else
            r = m_startOffset <= 0 ? -kRail * m_startOffset / depth : 0.0;
    } else {
        if (needsRightEndProfile())
            r = c;
        else if (partition)
            r = m_endOffset <= 0 ? -m_endOffset * c / depth : (c + kRail) * m_endOffset / depth;
        else
            r = m_endOffset > 0 ? kRail * m_endOffset / depth : 0.0;
    }

    const CIwBlocker* unlinked = end == 0 ? m_startUnlinked.get() : m_endUnlinked.get();
    const CIwBlocker* neighbour = end == 0 ? m_startNeighbour.get() : m_endNeighbour.get();
    const double offset = end == 0 ? m_startOffset : m_endOffset;
    const double topZ = m_top[end == 0 ? 2 : 3].z;
    const int couplingKind = end == 0 ? wall.startCouplingKind : wall.endCouplingKind;
    const double angle = end == 0 ? wall.startAngle : wall.endAngle;
    if (!unlinked && neighbour && isZero(offset)) {
        if ((neighbour->getHeight() - topZ > kEps || neighbour->getWidth() - depth > 1.0) &&
            wall.startContactId.isNull())
            r -= c;
    }
    // The cladding is crossed at an angle, so its length along the rail grows: 25 mm at 60 degrees
    // become 25 / 0.5 = 50.
    if (unlinked && couplingKind != 1)
        r -= c / std::cos(angle);

    // A face wall replaces everything worked out so far instead of adding to it. In mode 1, which
    // calcRoofs uses for front rails of wall types 0 and 3, this needs a bounded top at that end;
    // in other modes the face wall is enough.
    if (app::montaroMode() && side == 0) {
        const CIwBlocker* face = m_faceWalls[end].get();
        if (face && (mode != 1 || wall.topBounded[end == 0 ? 0 : 2] != 0))
            r = face->getWidth() - c - kRail;
    }
    // Has to follow the face wall step, whose assignment would otherwise drop the gap. Condition 0
    // means no gap, 1 the m_distMassiv gap, and other values the m_distInstwand gap.
    if (m_prefabricated) {
        const int condition = end == 0 ? wall.startCondition : wall.endCondition;
        if (condition == 1)
            r += m_distMassiv;
        else if (condition != 0)
            r += m_distInstwand;
    }
    return r;
}

// Chooses the openings to cut in one of three ways: all of them, those standing at height 0 when
// minTop is -DBL_MAX, or those whose top reaches minTop. The rail must already belong to the list,
// since only the pieces split off are added here.
void CVwKonstruktion::cutOpeningsFromRail(ProfileList& list, CIwKonsProfil* rail, bool everyOpening,
                                          double minTop, const char* routine, int line)
{
    CIwKonsProfil* current = rail;
    for (const CIwBlocker& opening : m_openings) {
        const bool cut = everyOpening ||
                         (minTop == -DBL_MAX ? isZero(opening.m_bottom) : opening.m_top >= minTop);
        if (!cut)
            continue;
        // Later openings are tried on the piece split off last, so the order of m_openings
        // matters. The raw pointer is taken before the move, which empties piece.
        if (auto piece = current->splitAtX(opening.m_left, opening.m_right)) {
            CIwKonsProfil* next = piece.get();
            addProfile(std::move(piece), list, routine, line);
            current = next;
        }
    }
}

// No front floor rail is laid when either wall end is cladded.
void CVwKonstruktion::calcFrontFloor()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    if (wall.endCladded[0] != 0 || wall.endCladded[1] != 0)
        return;
    double e0 = floorEndOffset(0, 0, 0);
    double e1 = floorEndOffset(0, 1, 0);
    // At a coupling of kind 1 the rail is lengthened into the neighbour by its inner depth less
    // one rail width; the inset may become negative for this.
    if (app::montaroMode()) {
        if (wall.startCouplingKind == 1 && wall.startNeighbour)
            e0 -= wall.startNeighbour->getInnerDepth() - kRail;
        if (wall.endCouplingKind == 1 && wall.endNeighbour)
            e1 -= wall.endNeighbour->getInnerDepth() - kRail;
    }
    layFloorRail(0, e0, e1, "CVwKonstruktion::calcFrontFloor");
}

// Bottom corners 0 and 1 are the front ones, 2 and 3 the back ones. e0 is added at the start and
// e1 subtracted at the end, so positive insets shorten the rail on both sides.
void CVwKonstruktion::layFloorRail(int side, double e0, double e1, const char* routine)
{
    const double z0 = floorOffset();
    const double y = side == 0 ? frontAxisY() : backAxisY();
    const int start = side == 0 ? 0 : 2;
    auto rail = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(m_bottom[start].x + e0, y, z0),
                                                Point3d(m_bottom[start + 1].x - e1, y, z0), kZ);
    CIwKonsProfil* first = rail.get();
    addProfile(std::move(rail), m_rails[side][0], routine, __LINE__);
    // Prefabricated frames of wall type 0 have the rail cut at each opening; otherwise -DBL_MAX
    // selects just the openings that start at floor level.
    cutOpeningsFromRail(m_rails[side][0], first, m_prefabricated && m_vorwand->wallType == 0,
                        -DBL_MAX, routine, __LINE__);
}

// Only partitions get a floor rail at the back. The mode passed on has no effect here, because
// floorEndOffset looks at it for the front side alone.
void CVwKonstruktion::calcBackFloor()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    if (wall.wallKind != walls::InstWall::TRENNWAND || wall.endCladded[0] != 0 ||
        wall.endCladded[1] != 0)
        return;
    layFloorRail(1, floorEndOffset(1, 0, -1), floorEndOffset(1, 1, -1),
                 "CVwKonstruktion::calcBackFloor");
}

// A free top leaves room for the cladding; a bounded one leaves a gap only in prefabricated
// frames. calcRoofs overrides this for some wall types.
double CVwKonstruktion::topOffset(int segment) const
{
    const walls::CVorwand& wall = *m_vorwand;
    if (wall.topBounded[segment] == 0)
        return wall.claddingThickness;
    return m_prefabricated ? m_distMassiv : 0.0;
}

// Lays one rail per top segment and side: the segment is shifted down at right angles by d,
// trimmed at both ends, and handed to m_rails[side][1]. Back segments that need no rail are
// skipped. Wall types outside 0 to 3 get no roof rails.
void CVwKonstruktion::calcRoofs()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const int type = wall.wallType;
    if (type < 0 || type > 3)
        return;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool montaro = app::montaroMode() != 0;
    const double c = wall.claddingThickness;
    const char* routine = "CVwKonstruktion::calcRoofs";

    // The top points of each side's segments, in order along the wall.
    std::vector<int> front;
    std::vector<int> back;
    std::vector<double> slopes;
    // Indices into m_top: 0 and 1 are the front corners, 2 and 3 the back ones, and 4 to 7 the
    // bends between them. A list of points has one entry more than slopes, since segment k runs
    // from points[k] to points[k + 1].
    if (type == 0 || type == 3) {
        front = {0, 1};
        back = {2, 3};
        slopes = {wall.slope1};
    } else if (type == 1) {
        front = {0, 4, 1};
        back = {2, 6, 3};
        slopes = {wall.slope1, wall.slope2};
    } else {
        front = {0, 4, 5, 1};
        back = {2, 6, 7, 3};
        slopes = {wall.slope1, wall.slope2, wall.slope3};
    }
    const int segments = static_cast<int>(slopes.size());

    std::vector<double> d(segments);
    for (int k = 0; k < segments; ++k)
        d[k] = topOffset(k);
    // Exceptions to topOffset. With a free top, a start contact takes the place of the cladding,
    // and type 3 without a flat top part gets no offset at all.
    if (type == 0 || type == 3) {
        if (wall.topBounded[0] == 0) {
            if (!wall.startContactId.isNull())
                d[0] = m_distInstwand;
            else if (type == 0)
                d[0] = c;
            else
                d[0] = isZero(wall.flatTopDepth) ? 0.0 : c;
        }
    } else if (type == 1 && !wall.startContactId.isNull()) {
        // With a start contact, the first segment of type 1 is treated like a bounded one even if
        // its top is free.
        d[0] = m_prefabricated ? m_distMassiv : 0.0;
    }

    for (int side = 0; side < 2; ++side) {
        const std::vector<int>& points = side == 0 ? front : back;
        const double y = side == 0 ? frontAxisY() : backAxisY();
        const int mode = side == 0 && (type == 0 || type == 3) ? 1 : -1;
        for (int k = 0; k < segments; ++k) {
            bool make = true;
            // A back rail needs a partition or a free top. For types 0 and 3 a free top counts
            // only without contact at either end, and canHaveZwAussteifung has to agree as well.
            if (side == 1) {
                if (type == 0 || type == 3)
                    make = (partition || (wall.topBounded[0] == 0 && wall.startContactId.isNull() &&
                                          wall.endContactId.isNull())) &&
                           wall.canHaveZwAussteifung(1, wall.topBounded[0]);
                else
                    make = wall.topBounded[k] == 0 || partition;
            }
            if (!make)
                continue;
            Point3d p = m_top[points[k]];
            Point3d q = m_top[points[k + 1]];
            p.y = q.y = y;
            // Two coinciding top points give no direction to lay a rail along, so such a segment
            // is left out.
            const Vector3d u = (q - p).normal();
            if (u.isZeroLength())
                continue;
            // For a level segment along X this is -Z. On a slope it is perpendicular to the rail,
            // so d[k] is measured across the rail and not vertically.
            const Vector3d down = kY.crossProduct(u);
            p += down * d[k];
            q += down * d[k];

            double e0 = 0.0;
            double e1 = 0.0;
            if (k == 0) {
                double r = floorEndOffset(side, 0, mode);
                // The contact wall shortens the back rail at one end only: here at the start, or
                // further down at the end if just endAdjoined[1] is set.
                if (side == 1 && (type == 0 || type == 3) && wall.contactWall &&
                    wall.endAdjoined[0] != 0)
                    r += wall.contactWall->length - (c + kRail);
                // The horizontal inset r is stretched to the slope, and the sideways drift from
                // the shift down is taken off. At 45 degrees with r = 25 and d = 25 this gives
                // 35.4 - 25 = 10.4. On a falling slope the rail's lower edge sticks out furthest
                // at the start, hence d + kRail.
                const double s = slopes[0];
                e0 = r / std::cos(s) - std::tan(s) * (s >= 0 || isZero(s) ? d[k] : d[k] + kRail);
            } else {
                // Mitre at a bend: both rails give way by the tangent of half the angle between
                // them. Slopes of 0 and 30 degrees give tan(15) = 0.27 rail widths on either side.
                e0 = std::fabs(std::tan((slopes[k] - slopes[k - 1]) / 2) * kRail);
            }
            if (k == segments - 1) {
                double r = floorEndOffset(side, 1, mode);
                if (side == 1 && (type == 0 || type == 3) && wall.contactWall &&
                    wall.endAdjoined[0] == 0 && wall.endAdjoined[1] != 0)
                    r += wall.contactWall->length - (c + kRail);
                // Mirror image of the start: the shift down moves the end outwards on a rising
                // slope, so the drift is added and the lower edge counts there.
                const double s = slopes[segments - 1];
                e1 = r / std::cos(s) + std::tan(s) * (s >= 0 || isZero(s) ? d[k] + kRail : d[k]);
            } else {
                e1 = std::fabs(std::tan((slopes[k + 1] - slopes[k]) / 2) * kRail);
            }

            // Remember how far the back rail's ends were moved for a neighbour, so that
            // addBackRoofConnectors can find the place of the end before the move.
            double r0 = 0.0;
            double r1 = 0.0;
            if (montaro && (type == 0 || type == 3)) {
                if (side == 0) {
                    if (wall.startCouplingKind == 1 && wall.startNeighbour)
                        e0 -= wall.startNeighbour->getInnerDepth() - kRail;
                    else if (wall.startCouplingKind != 3 && wall.frontWallAtStart &&
                             wall.topBounded[0] == 0)
                        e0 += kRail;
                    if (wall.endCouplingKind == 1 && wall.endNeighbour)
                        e1 -= wall.endNeighbour->getInnerDepth() - kRail;
                    else if (wall.endCouplingKind != 3 && wall.frontWallAtEnd &&
                             wall.topBounded[2] == 0)
                        e1 += kRail;
                } else if (!partition) {
                    if (wall.startNeighbour && wall.topBounded[0] == 0 &&
                        wall.startCouplingKind == 2 && wall.startAngle < 0.1) {
                        r0 = -(wall.startNeighbour->getInnerDepth() - kRail);
                        e0 += r0;
                    }
                    // A wall at the back shortens the rail by its inner depth less one rail width,
                    // whereas a neighbour of coupling kind 2 above lengthens it by such an amount.
                    if (wall.backWallAtStart && wall.topBounded[0] == 0) {
                        r0 = wall.backWallAtStart->getInnerDepth() - kRail;
                        e0 += r0;
                    }
                    if (wall.endNeighbour && wall.topBounded[2] == 0 && wall.endCouplingKind == 2 &&
                        wall.endAngle < 0.1) {
                        r1 = -(wall.endNeighbour->getInnerDepth() - kRail);
                        e1 += r1;
                    }
                    if (wall.backWallAtEnd && wall.topBounded[2] == 0) {
                        r1 = wall.backWallAtEnd->getInnerDepth() - kRail;
                        e1 += r1;
                    }
                }
            }

            auto rail = std::make_unique<CIwKonsProfil>(__LINE__, p + u * e0, q - u * e1, down);
            // The quarter turn comes before the connectors are placed, because their positions are
            // read from the rail's own points and direction.
            if (side == 1 && wall.topBounded[k] == 0)
                rail->rotateAboutAxis(-std::numbers::pi / 2);
            if (montaro && side == 1 && !partition && (type == 0 || type == 3))
                addBackRoofConnectors(*rail, r0, r1);
            CIwKonsProfil* added = rail.get();
            ProfileList& list = m_rails[side][1];
            addProfile(std::move(rail), list, routine, __LINE__);
            // Only level rails of types 0 and 3 are cut, namely where an opening reaches up to at
            // least one rail width below the rail's start point. Prefabricated walls of type 0 are
            // cut at each opening.
            if ((type == 0 || type == 3) && isZero(wall.slope1))
                cutOpeningsFromRail(list, added, m_prefabricated && type == 0,
                                    added->getStartPoint().z - kRail, routine, __LINE__);
        }
    }
}

// Adds at most one connector per end, pointing inwards along the rail. An end without a neighbour
// or with a bounded top gets none.
void CVwKonstruktion::addBackRoofConnectors(CIwKonsProfil& rail, double r0, double r1)
{
    const walls::CVorwand& wall = *m_vorwand;
    const Vector3d along = rail.m_direction;
    auto connect = [&](const walls::CVorwand* neighbour, int couplingKind, double angle,
                       bool atStart) {
        if (!neighbour || wall.topBounded[atStart ? 0 : 2] != 0)
            return;
        const Point3d axis = atStart ? rail.getStartAxisPoint() : rail.getEndAxisPoint();
        const Point3d end = atStart ? rail.getStartPoint() : rail.getEndPoint();
        const Vector3d direction = atStart ? along : -along;
        if (couplingKind == 2 && angle < 0.1) {
            // r0 and r1 are negative for this coupling, as the rail was lengthened; the signs here
            // lead back inwards to where the rail would have ended without that.
            const Point3d at = axis + (atStart ? -along * r0 : along * r1) - kY * kHalfRail;
            rail.attach(makeConnector(__LINE__, at, direction, -kY, 0.0, false));
        } else if (couplingKind == 3 && wall.depth < neighbour->depth) {
            const Point3d at = end - kY * (wall.getInnerDepth() - kRail);
            rail.attach(makeConnector(__LINE__, at, direction, kY, 0.0, false));
        }
    };
    connect(wall.startNeighbour, wall.startCouplingKind, wall.startAngle, true);
    connect(wall.endNeighbour, wall.endCouplingKind, wall.endAngle, false);
}

// Gives the height at which a vertical at x has to end below the roof rail, and the roof's angle
// there. With no wall, a bad side or an unknown wall type z is left untouched, so callers have to
// initialise it.
void CVwKonstruktion::roofRailHeightAt(double x, int side, double& z, double& angle) const
{
    angle = 0.0;
    if (!m_vorwand || side < 0 || side > 1)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const double c = wall.claddingThickness;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const int type = wall.wallType;
    if (type == 0 || type == 3) {
        const double off = !m_prefabricated                ? 0.0
                           : !wall.startContactId.isNull() ? m_distInstwand
                                                           : m_distMassiv;
        // x is a local copy, so the caller's position does not change.
        if (side == 0)
            x += wall.startExtension;
        const bool bound = wall.topBounded[0] != 0;
        const bool contact = !wall.startContactId.isNull();
        if (isZero(wall.crossSlope) && !isZero(wall.slope1)) {
            const Point3d& a = m_top[side == 0 ? 0 : 2];
            const Point3d& b = m_top[side == 0 ? 1 : 3];
            const double slope = std::atan((b.z - a.z) / (b.x - a.x));
            angle = slope;
            // The height is taken at the vertical's lower edge, left when the roof rises and right
            // when it falls, so that its full width fits below the rail. Gap and rail are measured
            // across the slope, and dividing by the cosine turns them into a vertical distance.
            z = std::tan(slope) * (slope < 0 ? x + kHalfRail : x - kHalfRail) + m_top[0].z -
                (off + kRail) / std::cos(slope);
        } else if (isZero(wall.crossSlope)) {
            // Without a back roof rail under a bounded top, the vertical can run up to the full
            // wall height.
            if (side == 1 && !partition && !m_prefabricated) {
                if (bound)
                    z = m_top[0].z;
                else if (contact)
                    z = m_top[0].z - kRail;
                else
                    z = m_top[0].z - kRail - c;
            } else {
                z = bound || contact ? m_top[0].z - kRail - off : m_top[0].z - kRail - c;
            }
        } else if (side == 1) {
            // With a slope across the depth the height depends on the side. On a partition it is
            // corrected from the back corner to the inner face of the cladding.
            z = partition ? std::tan(wall.crossSlope) * c + m_top[2].z - kRail : m_top[2].z;
        } else {
            z = isZero(wall.flatTopDepth)
                    ? m_top[0].z - kRail - std::tan(wall.crossSlope) * (c + kRail)
                    : m_top[0].z - kRail - c;
        }
        return;
    }
    if (type == 1 || type == 2) {
        const std::vector<int> front =
            type == 1 ? std::vector<int>{0, 4, 1} : std::vector<int>{0, 4, 5, 1};
        const std::vector<int> back =
            type == 1 ? std::vector<int>{2, 6, 3} : std::vector<int>{2, 6, 7, 3};
        const std::vector<int>& points = side == 0 ? front : back;
        bool first = true;
        // Each segment is extended as an endless line and the lowest height at x wins; whether x
        // lies within the segment is not checked. If the first rises at 45 degrees from 1000 and
        // the second is free at 1500, then x = 800 gives about 1800 and 1500 before deductions,
        // and the second applies.
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            // Heights count from the back's segment starts.
            const Point3d& start = m_top[back[k]];
            const Point3d& a = m_top[points[k]];
            const Point3d& b = m_top[points[k + 1]];
            double ak = 0.0;
            double zk = 0.0;
            // A free segment is treated as level from its start point. The test on b.x - a.x keeps
            // a vertical segment from dividing by zero.
            if (wall.topBounded[k] != 0 && !isZero(b.x - a.x)) {
                ak = std::atan((b.z - a.z) / (b.x - a.x));
                zk = std::tan(ak) * (ak < 0 ? x - start.x + kHalfRail : x - start.x - kHalfRail) +
                     start.z - kRail / std::cos(ak);
            } else {
                zk = start.z - kRail - c;
            }
            // The first segment is taken without a comparison, since z may hold no usable value
            // yet. At equal heights the later segment's angle wins.
            if (first || zk <= z) {
                z = zk;
                angle = ak;
                first = false;
            }
        }
    }
}

// Builds a vertical centred on x from the floor rail to the roof rail, attaches its connectors and
// splits it at openings. The list owns the profile and the result is a borrowed pointer to the
// lowest piece. Null comes back for bad input but also when a vertical already stands within 1 mm,
// so it does not have to mean failure.
CIwKonsProfil* CVwKonstruktion::makeVProf(ProfileList& list, int side, int endCode, double x,
                                          int kind, double startOverride)
{
    if (!m_vorwand || side < 0 || side > 1)
        return nullptr;
    const walls::CVorwand& wall = *m_vorwand;
    const bool montaro = app::montaroMode() != 0;
    const char* routine = "CVwKonstruktion::makeVProf";

    // A vertical already standing there (within 1 mm) is reused; a closer neighbour than one
    // profile width is a collision the planner should see.
    std::vector<const CIwKonsProfil*> standing;
    if (m_endProfiles[side][0])
        standing.push_back(m_endProfiles[side][0].get());
    for (const auto& p : m_vProfs[side])
        if (p)
            standing.push_back(p.get());
    if (m_endProfiles[side][1])
        standing.push_back(m_endProfiles[side][1].get());
    for (const CIwKonsProfil* p : standing) {
        const double dist = std::fabs(p->getStartAxisPoint().x - x);
        // Profiles exactly one rail width apart merely touch and are allowed. A closer one is
        // reported and marked, yet the new vertical is still created.
        if (dist < kRail && !isZero(dist - kRail)) {
            if (dist <= 1.0)
                return nullptr;
            host::editor::acutPrintf(
                "%s\n", app::translate("\nKollision zweier Vertikalstäbe.").GetString());
            walls::flashPointMarker(p->getStartAxisPoint().transformedBy(m_toWorld), 1, 2, 5);
        }
    }

    double z0 = floorOffset();
    const double y = side == 0 ? wall.claddingThickness + kHalfRail
                     : wall.wallKind == walls::InstWall::TRENNWAND
                         ? wall.depth - kHalfRail - wall.claddingThickness
                         : wall.depth - kHalfRail;
    // The profile is given by one edge and extends from there along d. Starting half a rail to the
    // opposite side puts its axis at x for either end code.
    const Vector3d d = endCode == 1 ? kX : -kX;
    const double px = endCode == 1 ? x - kHalfRail : x + kHalfRail;
    double z1 = 0.0;
    double a = 0.0;
    roofRailHeightAt(x, side, z1, a);
    // Beyond 500 the angle is also taken 65 mm further left and wins if it differs. Just past a
    // bend the connector therefore follows the segment before it, while the height z1 stays that
    // of x.
    if (x > 500.0) {
        double zBefore = 0.0;
        double aBefore = 0.0;
        roofRailHeightAt(x - 65.0, side, zBefore, aBefore);
        if (aBefore != a)
            a = aBefore;
    }
    // The vertical stands on the floor rail if there is one, so floor rails have to be laid before
    // the verticals.
    if (!m_rails[side][0].empty() && m_rails[side][0].front())
        z0 += kRail;
    // Zero or negative values mean no override; distributeVProfs passes -1. A given start replaces
    // the floor height and the rail allowance.
    const bool overridden = startOverride > DBL_MIN;
    if (overridden)
        z0 = startOverride;

    auto profile =
        std::make_unique<CIwKonsProfil>(__LINE__, Point3d(px, y, z0), Point3d(px, y, z1), d);
    profile->m_type = kind;
    CIwKonsProfil* vertical = profile.get();
    addProfile(std::move(profile), list, routine, 0);
    if (overridden)
        vertical->appendOrigin("VProfAboveElement", routine, __LINE__);
    // The order of the two attach calls matters: the floor connector becomes attached(0) and the
    // top one attached(1), and the code below and farEndDirection rely on these places.
    vertical->attach(
        makeConnector(__LINE__, vertical->getStartPoint() + d * kRail, d, kZ, 0.0, false));
    vertical->attach(topConnector(*vertical, endCode, a, montaro));
    // In this mode verticals are not split at openings.
    if (montaro)
        return vertical;

    CIwKonsProfil* lower = vertical;
    for (const CIwBlocker& o : m_openings) {
        const double sx = lower->getStartPoint().x;
        if (!(o.m_left < sx && sx < o.m_right))
            continue;
        const Point3d oldStart = lower->getStartPoint();
        const Point3d oldEnd = lower->getEndPoint();
        // The cuts are distances from the start at z0, with one rail width of room below and above
        // the opening. For an opening from 900 to 2100 and z0 = 50, they lie at 850 - kRail and
        // 2050 + kRail.
        auto upper = lower->splitAt(o.m_bottom - z0 - kRail, o.m_top - z0 + kRail);
        CIwKonsProfil* n = upper.get();
        if (n) {
            // The top connector stays with the lower piece, at its new end.
            lower->m_attached[1] = std::move(n->m_attached[1]);
            addProfile(std::move(upper), list, routine, __LINE__);
        }
        if (!lower->getStartPoint().isEqualTo(oldStart))
            resetConnector(lower->attached(0), lower->getStartPoint() + d * kRail, d, kZ);
        // The new upper end of the lower piece meets the opening instead of the roof, so its
        // connector loses any slant. The upper piece gets a new one with the roof's angle below.
        if (!lower->getEndPoint().isEqualTo(oldEnd))
            resetConnector(lower->attached(1), lower->getEndPoint() + d * kRail, d, -kZ);
        if (n) {
            n->attach(makeConnector(__LINE__, n->getStartPoint() + d * kRail, d, kZ, 0.0, false));
            n->attach(topConnector(*n, endCode, a, false));
        }
        // An opening with a depth gets an extra vertical of its own height, placed by its kind at
        // the inner depth or on the front rail axis.
        if (o.m_openingDepth > 0.0) {
            Point3d p0 = lower->getStartAxisPoint() - kX * kHalfRail;
            p0.y = o.m_openingKind == 0 ? m_innerDepth : wall.claddingThickness + kHalfRail;
            p0.z = o.m_bottom;
            Point3d p1 = p0;
            p1.z = o.m_top;
            // Front and back verticals at the same x lead to the same recess profile, so one with
            // equal end points is not added twice.
            bool present = false;
            for (const auto& z : m_zwProfs)
                present = present || (z->getStartPoint() == p0 && z->getEndPoint() == p1);
            if (!present) {
                auto recess = std::make_unique<CIwKonsProfil>(__LINE__, p0, p1, kX);
                recess->attach(makeConnector(__LINE__, p0 + d, d, kZ, 0.0, false));
                addProfile(std::move(recess), m_zwProfs, routine, __LINE__);
            }
        }
    }
    return vertical;
}

// Builds the connector for the upper end from the roof angle a in radians. The result can be null
// in montaro mode, where only level and 45 degree roofs have one.
std::unique_ptr<CIwKonsConnector> CVwKonstruktion::topConnector(const CIwKonsProfil& profile,
                                                                int endCode, double a,
                                                                bool montaro) const
{
    const Vector3d d = profile.getNormal();
    const Point3d end = profile.getEndPoint();
    if (isZero(a))
        return makeConnector(__LINE__, end + d * kRail, d, -kZ, 0.0, false);
    // The connector sits at the edge where the roof is lower, right for a falling and left for a
    // rising one. Which edge the end point marks depends on the end code, hence the shift by one
    // rail. The angle is passed on as a positive value.
    if (!montaro) {
        if (a < 0)
            return makeConnector(__LINE__, endCode == 1 ? end + kX * kRail : end, kX, -kZ, -a,
                                 false);
        return makeConnector(__LINE__, endCode == 1 ? end : end - kX * kRail, -kX, -kZ, a, false);
    }
    // The tolerance of 0.01 radians is a little over half a degree: 44.5 degrees still pass, 44 do
    // not.
    if (std::fabs(std::fabs(a) - std::numbers::pi / 4) > 0.01)
        return nullptr;
    // v runs along the roof and w at right angles to it, pointing down. At a = 45 degrees, w is
    // (0.71, 0, -0.71).
    const Vector3d v = kX.rotatedBy(a, -kY);
    const Vector3d w = (-v).rotatedBy(std::numbers::pi / 2, -kY);
    if (a > 0)
        return makeConnector(__LINE__, end - kX * kRail, w, -v, a, true);
    return makeConnector(__LINE__, end, w, v, -a, true);
}

// Fills the stretch so that spacing stays at g where modules allow it, and halves the last part.
// From 0 to 1500 with g = 600, the first vertical stands at 600; the remaining 900 are less than 2
// * g, so the second goes to 1050. Verticals at from and to themselves are not created here.
void CVwKonstruktion::distributeVProfs(ProfileList& list, int side, double from, double to,
                                       double g)
{
    if (!m_vorwand || g <= 0.0)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool montaro = app::montaroMode() != 0;
    double rest = to - from;
    double prev = from;
    // rest is the distance from the last position to the end of the stretch and has to be updated
    // whenever x is moved. A rest of exactly g needs no further vertical.
    while (g < rest) {
        bool place = true;
        double override = -1.0;
        double x = 0.0;
        const bool halved = !(2 * g <= rest);
        if (!halved) {
            x = prev + g;
            rest -= g;
        } else {
            rest = rest / 2;
            x = prev + rest;
        }
        // A halved position inside a module moves to 20 mm beside it, right if more than 60 mm
        // remain there, otherwise left, otherwise it is dropped. With a module from 900 to 1100
        // and the stretch ending at 1500, 1050 becomes 1120 and rest becomes 380.
        if (!montaro && halved) {
            for (const CIwBlocker& r : m_elements[side]) {
                if (!(r.m_left < x && x < r.m_right))
                    continue;
                if (to - r.m_right > 60.0)
                    x = r.m_right + 20.0;
                else if (r.m_left - from > 60.0)
                    x = r.m_left - 20.0;
                else
                    place = false;
                if (place)
                    rest = to - x;
            }
        }
        if (montaro) {
            // On a partition the modules of both sides can push the vertical away. prevRight and
            // previous describe the module before, which assumes that the lists run from left to
            // right.
            const int sides = wall.wallKind == walls::InstWall::TRENNWAND ? 2 : 1;
            for (int s = 0; s < sides; ++s) {
                double prevRight = from;
                const CIwBlocker* previous = nullptr;
                for (CIwBlocker& r : m_elements[s]) {
                    const bool first = previous == nullptr;
                    const double L = r.m_left - 20.0;
                    const double R = r.m_right + 20.0;
                    if (r.m_left - 175.0 < x && x < r.m_right + 175.0) {
                        if (!r.m_holdingRail) {
                            // The right side is refused if too little room remains there or if the
                            // step from prev would reach g or more. With prev = 0, g = 600 and a
                            // module from 500 to 800, the right position 820 is too far, so the
                            // vertical goes to 480.
                            if (to - r.m_right + 20.0 <= 175.0 || g <= R - prev) {
                                const double gap = first ? L - from : L - prevRight;
                                if (gap <= 175.0 && !(std::fabs(gap - 175.0) <= 1.0))
                                    place = false;
                                else {
                                    // A vertical directly beside the module switches off the
                                    // module's own element there, index 2 on the left and 3 on the
                                    // right.
                                    x = L;
                                    rest = to - x;
                                    if (r.m_elements[2])
                                        r.m_elements[2]->m_active = false;
                                }
                            } else {
                                x = R;
                                rest = to - x;
                                if (r.m_elements[3])
                                    r.m_elements[3]->m_active = false;
                            }
                        } else {
                            // A holding rail needs 175 mm more distance than a plain module: 195
                            // to its right, or if that does not work, the same to its left.
                            double candidate = r.m_right + 195.0;
                            if (to - r.m_right + 20.0 <= 175.0 || g <= candidate - prev) {
                                candidate = L - 175.0;
                                const double h = L - prevRight;
                                const bool tight =
                                    previous && (previous->m_holdingRail || h < 175.0 - 1.0);
                                if ((first && L - from <= 175.0) ||
                                    (!first && h <= 210.0 && tight)) {
                                    // With no room on either side x stays and the vertical starts
                                    // 40 mm above the module. It needs more than 65 mm below the
                                    // wall top: at a top of 1200, a module top of 1000 gives a
                                    // start at 1040 with 160 left, while 1100 leaves 60 and the
                                    // vertical is dropped.
                                    candidate = x;
                                    override = r.m_top + 40.0;
                                    if (m_top[0].z - override <= 65.0) {
                                        place = false;
                                        override = -1.0;
                                    }
                                } else if (!first && h <= 350.0) {
                                    // In a medium gap between two modules the vertical keeps 105
                                    // or 175 mm from the previous one, depending on the width. If
                                    // that one is no holding rail and the gap is wide enough, it
                                    // stands directly beside it and replaces its right element.
                                    if (tight)
                                        candidate = prevRight + (h <= 280.0 ? 105.0 : 175.0);
                                    else {
                                        if (previous && previous->m_elements[3])
                                            previous->m_elements[3]->m_active = false;
                                        candidate = prevRight;
                                    }
                                }
                            }
                            rest = to - candidate;
                            x = candidate;
                        }
                    }
                    // A holding rail that reaches up to the roof rail leaves no room for a
                    // vertical. The position jumps past it without placing one, and the filling
                    // goes on from there.
                    if (r.m_holdingRail && r.m_left > prev &&
                        std::fabs(r.m_top - (m_top[0].z - wall.claddingThickness - kRail)) <= 1.0) {
                        x = r.m_right + 20.0;
                        place = false;
                        rest = to - x;
                    }
                    prevRight = r.m_right + 20.0;
                    previous = &r;
                }
            }
            // Later modules may have moved x after the raised start was set. It is kept only if a
            // module on this side is still within about 105 mm; otherwise the vertical starts at
            // the floor again.
            if (override > 0.0) {
                bool near = false;
                for (const CIwBlocker& r : m_elements[side])
                    near = near || (r.m_left - 105.0 - kEps <= x && x <= r.m_right + 105.0 + kEps);
                if (!near)
                    override = -1.0;
            }
        }
        if (place)
            makeVProf(list, side, 0, x, 0, override);
        // A stretch that no longer moves on would never end.
        if (x <= prev)
            break;
        prev = x;
    }
}

} // namespace bathsuite::construction
