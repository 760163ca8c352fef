// Wall creation and joining: one host wall per wall record on its storey's wall layer, corners
// joined, crossing stubs deleted, aligned walls merged with their roof profiles.
#include "housedesk/rooms/WallGenerator.h"

#include "housedesk/app/CApp.h"
#include "housedesk/building/WallConnectionList.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/geom/Line3d.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace housedesk::rooms {

using building::CContour;
using building::tKonturSegment;
using host::db::ObjectId;
using host::geom::Line3d;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Tol;
using host::geom::Vector3d;

namespace {

// ConnectWalls treats axes within five degrees of each other as parallel, so they are not brought
// to a corner; joining them into one wall also needs the stricter one degree below.
constexpr double kFiveDegrees = 0.08726646259971647;
constexpr double kOneDegree = 0.017453292519943295;

// The roof line's two end anchors get the heights above the wall's bottom.
void wallMakeSetEndHeights(AecWallCutLine& line, double start, double end)
{
    // The anchor is a local object, so a new height reaches the line through setAnchorAt alone. An
    // anchor that cannot be read or set leaves that end as it was.
    AecWallCutLineAnchor anchor;
    if (line.getAnchorAt(0, anchor) && anchor.set(start, AecWallCutLineAnchor::kFromWallBottom))
        line.setAnchorAt(0, anchor);
    if (line.getAnchorAt(line.numAnchors() - 1, anchor) &&
        anchor.set(end, AecWallCutLineAnchor::kFromWallBottom))
        line.setAnchorAt(line.numAnchors() - 1, anchor);
}

// The end of `axis` that `end` (1 start, 3 end) names and its other end.
Point3d wallMakeEnd(const LineSeg3d& axis, int end)
{
    return end == 1 ? axis.startPoint() : axis.endPoint();
}
// The counterpart of wallMakeEnd: for a wall touched at its start (1) this gives the end point.
// Both treat a value other than 1 as the end, so a 2 has to be ruled out beforehand, as
// mergeAlignedWalls does.
Point3d wallMakeFarEnd(const LineSeg3d& axis, int touching)
{
    return touching == 1 ? axis.endPoint() : axis.startPoint();
}

// The stretch of `a`'s line that the two aligned axes cover together, in `a`'s direction.
LineSeg3d wallMakeUnion(const LineSeg3d& a, const LineSeg3d& b)
{
    // Points are measured along `a` from its start, so `a` itself covers 0 to its length. With `a`
    // 4000 long and `b` projecting to 3000 and 6000, low is 0 and high 6000, and the result is
    // 6000 long. A zero-length `a` has no direction to divide out and is returned as it is.
    const double length = a.length();
    if (length <= 0.0)
        return a;
    const Vector3d d = (a.endPoint() - a.startPoint()) / length;
    auto along = [&](const Point3d& p) { return (p - a.startPoint()).dotProduct(d); };
    const double low = std::min({0.0, along(b.startPoint()), along(b.endPoint())});
    const double high = std::max({length, along(b.startPoint()), along(b.endPoint())});
    return LineSeg3d(a.startPoint() + d * low, a.startPoint() + d * high);
}

} // namespace

// Changes the drawing's wall and leaves the record alone, so callers that hold a tKantenPaar must
// set its axis themselves. False as soon as opening, setting or writing fails.
bool setWallAxis(ObjectId id, const LineSeg3d& axis)
{
    AecDbWall wall;
    return wall.open(id) && wall.set(axis, Vector3d(0, 0, 1)) && wall.write();
}

// False also when the wall cannot be opened, so false does not prove a level top.
bool hasRoofLine(ObjectId id)
{
    AecDbWall wall;
    return wall.open(id) && wall.hasRoofLine();
}

// The four pairings make the answer independent of the direction either axis runs in. An end that
// meets the middle of the other axis does not count.
bool shareEndPoint(const LineSeg3d& a, const LineSeg3d& b, const Tol& tol)
{
    return a.startPoint().isEqualTo(b.startPoint(), tol) ||
           a.startPoint().isEqualTo(b.endPoint(), tol) ||
           a.endPoint().isEqualTo(b.startPoint(), tol) || a.endPoint().isEqualTo(b.endPoint(), tol);
}

// Distances run to the segment `b`, not to its infinite line. A tie gives 3, and 2 is not a
// possible result.
int nearerEnd(const LineSeg3d& a, const LineSeg3d& b)
{
    return b.distanceTo(a.startPoint()) < b.distanceTo(a.endPoint()) ? 1 : 3;
}

// Returns the number of points, 0 when the wall cannot be opened. Without a roof line the profile
// is level, with two points at the base height; anchors whose position cannot be calculated are
// left out.
int collectRoofProfile(ObjectId id, tRoofProfile& profile, bool reversed)
{
    profile = tRoofProfile();
    AecDbWall wall;
    if (!wall.open(id))
        return 0;
    const double length = wall.length();
    AecWallCutLine line;
    if (wall.roofLine(line)) {
        for (int i = 0; i < line.numAnchors(); ++i) {
            double position = 0.0;
            double height = 0.0;
            if (line.calculateAnchorPositionAt(i, AecWallCutLine::kRoofLine, wall, position,
                                               height)) {
                profile.positions.push_back(position);
                profile.heights.push_back(height);
            }
        }
    } else {
        profile.positions = {0.0, length};
        profile.heights = {wall.baseHeight(), wall.baseHeight()};
    }
    if (reversed) {
        // Reversing the lists alone would leave the positions descending, so they are also
        // measured from the other end. On a wall 5000 long, 0, 2000, 5000 becomes 5000, 2000, 0
        // and then 0, 3000, 5000, with the heights following their points.
        std::reverse(profile.positions.begin(), profile.positions.end());
        std::reverse(profile.heights.begin(), profile.heights.end());
        for (double& p : profile.positions)
            p = length - p;
    }
    return static_cast<int>(profile.positions.size());
}

// Works in three steps that build on one another: nearly equal heights are levelled, points on a
// straight slope are dropped, and vertical steps are replaced by the point where the neighbouring
// slopes meet.
void simplifyRoofProfile(tRoofProfile& profile, const Tol& tol)
{
    std::vector<double>& P = profile.positions;
    std::vector<double>& H = profile.heights;
    const double e = tol.equalPoint();
    // The comparison uses the height already levelled, so small differences do not add up. With a
    // tolerance of 1, the heights 2500, 2500.6, 2501.2 become 2500, 2500, 2501.2.
    for (std::size_t i = 0; i + 1 < H.size(); ++i)
        if (std::abs(H[i + 1] - H[i]) <= e)
            H[i + 1] = H[i];
    // Runs from the back so that an erase does not shift the points still to be looked at.
    // Positions 0, 2000, 5000 with heights 2500, 2700, 3000 rise by 0.1 on both sides, so the
    // middle point goes. Gaps within the tolerance are passed over, which leaves vertical steps to
    // the next loop.
    for (std::size_t k = P.size(); k-- > 2;) {
        if (k >= P.size())
            continue;
        const double g1 = P[k] - P[k - 1];
        const double g0 = P[k - 1] - P[k - 2];
        if (g1 > e && g0 > e &&
            std::abs((H[k] - H[k - 1]) / g1 - (H[k - 1] - H[k - 2]) / g0) <= 1e-10) {
            P.erase(P.begin() + static_cast<std::ptrdiff_t>(k - 1));
            H.erase(H.begin() + static_cast<std::ptrdiff_t>(k - 1));
        }
    }
    for (std::size_t j = 0; j + 3 < P.size(); ++j) {
        if (std::abs(P[j + 1] - P[j + 2]) > e)
            continue;
        // A vertical step: the two slopes beside it meet instead.
        const double dx0 = P[j + 1] - P[j];
        const double dx1 = P[j + 3] - P[j + 2];
        if (std::abs(dx0) <= 1e-12 || std::abs(dx1) <= 1e-12)
            continue;
        const double m0 = (H[j + 1] - H[j]) / dx0;
        const double m1 = (H[j + 3] - H[j + 2]) / dx1;
        if (std::abs(m0 - m1) <= 1e-12)
            continue;
        // Crossing of the line through points j and j+1 with the line through j+2 and j+3.
        // Positions 0, 3000, 3000, 6000 with heights 2500, 2800, 3100, 2500 have slopes 0.1 and
        // -0.2, so x = 1200 / 0.3 = 4000 and y = 2900. That lies in the second stretch, and the
        // profile becomes 0, 4000, 6000. A crossing outside both stretches keeps the step.
        const double x = (H[j + 2] - m1 * P[j + 2] - H[j] + m0 * P[j]) / (m0 - m1);
        const double y = H[j] + m0 * (x - P[j]);
        if (x >= P[j] - e && x <= P[j + 1] + e) {
            P[j + 1] = x;
            H[j + 1] = y;
            P.erase(P.begin() + static_cast<std::ptrdiff_t>(j + 2));
            H.erase(H.begin() + static_cast<std::ptrdiff_t>(j + 2));
        } else if (x >= P[j + 2] - e && x <= P[j + 3] + e) {
            P[j + 2] = x;
            H[j + 2] = y;
            P.erase(P.begin() + static_cast<std::ptrdiff_t>(j + 1));
            H.erase(H.begin() + static_cast<std::ptrdiff_t>(j + 1));
        }
    }
}

// Expects positions measured from the wall's start, in ascending order and as many as there are
// heights. Fewer than two points or unequal counts leave the wall untouched.
void setRoofProfile(ObjectId id, const tRoofProfile& profile)
{
    const std::size_t n = profile.positions.size();
    if (n < 2 || profile.heights.size() != n)
        return;
    AecDbWall wall;
    if (!wall.open(id))
        return;
    // A level profile needs no roof line: the base height carries it, and an old roof line has to
    // go or it would still shape the top.
    if (n == 2 && std::abs(profile.heights[0] - profile.heights[1]) <= 1e-10) {
        wall.setBaseHeight(profile.heights[0]);
        wall.removeRoofLine();
        wall.write();
        return;
    }
    AecWallCutLine line(0);
    // An existing roof line is cut down to two anchors, which are then overwritten as the new
    // ends.
    if (wall.roofLine(line)) {
        while (line.numAnchors() > 2)
            line.removeAnchorAt(line.numAnchors() - 1);
    } else {
        line = AecWallCutLine(0);
    }
    auto anchorAt = [&](std::size_t i) {
        AecWallCutLineAnchor anchor;
        anchor.setDistOffset(profile.positions[i], AecWallCutLineAnchor::kFromStart);
        anchor.set(profile.heights[i], AecWallCutLineAnchor::kFromWallBottom);
        return anchor;
    };
    // Both ends go in first and the inner points are then inserted before the last anchor. With
    // four points the line grows from p0, p3 to p0, p1, p3 and then p0, p1, p2, p3, so index i is
    // the right place each time.
    line.setAnchorAt(0, anchorAt(0));
    line.setAnchorAt(1, anchorAt(n - 1));
    for (std::size_t i = 1; i + 1 < n; ++i)
        line.insertAnchorAt(static_cast<int>(i), anchorAt(i));
    wall.setRoofLine(line);
    if (n > 2)
        wall.setDontCleanup(true);
    wall.write();
}

void updateWallAxis(tKantenPaar& record, const LineSeg3d& axis)
{
    AecDbWall wall;
    if (!wall.open(record.id))
        return;
    // The old axis and top line have to be kept before the record is overwritten, because the new
    // top is read off the old slope. An axis 4000 long with its top rising from 2500 to 2900,
    // lengthened at the end to 4500, gets a top of 2950 there.
    tKonturSegment old;
    old.edge = record.axis;
    old.partner = record.topLine;
    record.topLine = liftOntoPartner(old, axis);
    record.axis = axis;
    wall.set(axis, Vector3d(0, 0, 1));
    AecWallCutLine line;
    if (wall.roofLine(line)) {
        // The clamp keeps an end whose top line lies below the axis from getting a negative
        // height.
        wallMakeSetEndHeights(
            line, std::max(0.0, record.topLine.startPoint().z - record.axis.startPoint().z),
            std::max(0.0, record.topLine.endPoint().z - record.axis.endPoint().z));
        wall.setRoofLine(line);
    }
    wall.write();
}

void CWallGenerator::CreateWalls()
{
    const double u = m_unit;
    const double radius = 5.0 * u;
    setDetailRange(static_cast<int>(m_walls.size()));
    std::map<CString, double> heightOf;
    std::map<CString, CString> layerOf;
    const tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    // The walls' layer component belongs to the framework's architecture layers; a drawing
    // that never had architecture walls lacks it, and would get no walls at all.
    app::defineWallComponent();
    for (tKantenPaar& record : m_walls) {
        if (cancelled())
            return;
        // A record that already has its wall is passed over, so running this again adds no second
        // wall for it.
        if (!record.id.isNull())
            continue;
        CString storey;
        if (record.firstContour >= 0 && record.firstContour < static_cast<int>(m_contours.size()))
            storey = m_contours[static_cast<std::size_t>(record.firstContour)].storeyKey();
        // Height and layer are looked up once per storey and kept. A storey that is empty or
        // unknown is stored with height 0, which makes the test further down skip its walls.
        if (heightOf.find(storey) == heightOf.end()) {
            const auto rec = storey.IsEmpty()
                                 ? std::nullopt
                                 : tvxGeschossManager::instance().getAtDictkuerzel(storey);
            if (!rec) {
                heightOf[storey] = 0.0;
            } else {
                // The clear height is the storey height less the slab, both rounded to whole
                // numbers before scaling: 2800.4 and 200 give 2600 drawing units at a unit of 1.
                heightOf[storey] =
                    (std::abs(std::round(rec->height)) - std::abs(std::round(rec->slabThickness))) *
                    u;
                frame3d::LayerNameParts parts;
                frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey;
                frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
                frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "WÄNDE";
                frame3d::partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
                const tvx::Result<CString> layer = framework.getLayername(parts, true);
                if (layer && !layer->IsEmpty()) {
                    (void)tvxLayerUtil::getLayerId(*layer, 7);
                    layerOf[storey] = *layer;
                }
            }
        }
        record.height = heightOf[storey];
        const auto layer = layerOf.find(storey);
        if (record.height == 0.0 || layer == layerOf.end()) {
            detailStep();
            continue;
        }
        AecDbWall wall;
        if (!wall.set(record.axis.startPoint(), record.axis.endPoint(), Vector3d(0, 0, 1)) ||
            !wall.setInstanceWidth(record.width)) {
            detailStep();
            continue;
        }
        wall.setJustificationType(AecDbWall::kBaseline);
        wall.setCleanupRadius(radius);
        wall.setBaseHeight(record.height);
        const double hs = record.topLine.startPoint().z - record.axis.startPoint().z;
        const double he = record.topLine.endPoint().z - record.axis.endPoint().z;
        const double least = 10.0 * u;
        // Ends at most one unit apart count as level, and the start's height is taken. At a unit
        // of 1, tops of 2750 and 2750.5 over a storey height of 2600 make the wall 2750 high. Tops
        // of 10 units or less, such as a top line lying on the axis, leave the storey height in
        // place.
        if (std::abs(hs - he) <= u) {
            // A level top: a roof above gives the wall its height.
            if (std::abs(hs - record.height) > 1e-10 && hs > least &&
                std::abs(hs - least) > 1e-10) {
                record.height = hs;
                wall.setBaseHeight(hs);
            }
        } else if (hs > least && he > least && std::abs(hs - least) > 1e-10 &&
                   std::abs(he - least) > 1e-10) {
            // A sloping top becomes a roof line if both ends stand more than ten units high. The
            // base height and record.height keep the storey's value, so they do not tell the
            // height of such a wall.
            AecWallCutLine line(0);
            wallMakeSetEndHeights(line, hs, he);
            wall.setRoofLine(line);
        }
        // A failed append leaves the id null, and ConnectWalls passes over such records.
        record.id = wall.append(nullptr, layer->second);
        if (!record.id.isNull())
            m_created.push_back(record.id);
        detailStep();
    }
}

// Goes round each contour twice, taking an edge and its follower. The first pass brings the walls
// of neighbouring edges to their corner, the second merges aligned ones, so merging sees axes that
// already reach their corners.
void CWallGenerator::ConnectWalls()
{
    const double u = m_unit;
    const double W = m_maxWallWidth * u;
    const Tol t5(Tol::global().equalPoint(), kFiveDegrees);
    const Tol t1(Tol::global().equalPoint(), kOneDegree);
    int total = 0;
    for (const CContour& c : m_contours)
        total += static_cast<int>(c.segments().size());
    setDetailRange(2 * total);
    m_openingsKnown = false;
    // For each wall record, the contours whose edges carry its key. Contours are visited in rising
    // order, so comparing with the last entry is enough to avoid duplicates. The table holds for
    // this run and is cleared on both ways out.
    m_keyContours.assign(m_walls.size(), {});
    for (std::size_t c = 0; c < m_contours.size(); ++c)
        for (const tKonturSegment& seg : m_contours[c].segments())
            if (seg.key >= 0 && seg.key < static_cast<int>(m_walls.size())) {
                std::vector<int>& holders = m_keyContours[static_cast<std::size_t>(seg.key)];
                if (holders.empty() || holders.back() != static_cast<int>(c))
                    holders.push_back(static_cast<int>(c));
            }
    for (int pass = 0; pass < 2; ++pass) {
        for (CContour& contour : m_contours) {
            std::vector<tKonturSegment>& segs = contour.segments();
            // The loop does not advance by itself: after a merge the same edge must be tried
            // against its new follower.
            for (std::size_t i = 0; i < segs.size();) {
                if (cancelled()) {
                    m_keyContours.clear();
                    return;
                }
                detailStep();
                // The follower of the last edge is the first, so the closing corner is handled
                // too. In a contour with one edge, i equals j and nothing is done.
                const std::size_t j = (i + 1) % segs.size();
                const int a = segs[i].key;
                const int b = segs[j].key;
                if (a < 0 || b < 0 || a == b || i == j || a >= static_cast<int>(m_walls.size()) ||
                    b >= static_cast<int>(m_walls.size())) {
                    ++i;
                    continue;
                }
                tKantenPaar& A = m_walls[static_cast<std::size_t>(a)];
                tKantenPaar& B = m_walls[static_cast<std::size_t>(b)];
                if (A.id.isNull() || B.id.isNull()) {
                    ++i;
                    continue;
                }
                const Line3d LA = A.axis.line();
                const Line3d LB = B.axis.line();
                if (pass == 0) {
                    // The infinite lines are intersected, so walls that stop short of their corner
                    // or run past it are found as well.
                    const std::optional<Point3d> at =
                        LA.isParallelTo(LB, t5) ? std::nullopt : LA.intersectWith(LB, t5);
                    if (at) {
                        const Point3d P(at->x, at->y, A.axis.startPoint().z);
                        const auto crossing = A.axis.intersectWith(B.axis);
                        if (crossing &&
                            isStrictlyInside(A.axis, *crossing, Tol::global().equalPoint()) &&
                            isStrictlyInside(B.axis, *crossing, Tol::global().equalPoint())) {
                            const double ra = A.width / std::max(B.axis.length(), 1e-12);
                            const double rb = B.width / std::max(A.axis.length(), 1e-12);
                            auto near1 = [](double r) {
                                return r > 0.8999999999 && r < 1.1000000001;
                            };
                            if (near1(ra) || near1(rb)) {
                                // A stub that crosses its neighbour: the wider one goes.
                                const int gone = A.width > B.width ? a : b;
                                tKantenPaar& G = m_walls[static_cast<std::size_t>(gone)];
                                // The wall has to leave the drawing, the list of created walls,
                                // its record and the contour edges together. The record itself
                                // stays in m_walls, since edge keys are indices into it.
                                ElementLoeschen(G.id);
                                m_created.erase(
                                    std::remove(m_created.begin(), m_created.end(), G.id),
                                    m_created.end());
                                G.id = ObjectId();
                                G.axis = LineSeg3d(Point3d(), Point3d());
                                replaceWallKey(gone, -1);
                            }
                            // Walls that cross inside both axes form no corner, so neither is
                            // shortened to the crossing.
                            ++i;
                            continue;
                        }
                        for (tKantenPaar* w : {&A, &B}) {
                            const LineSeg3d axis = w->axis;
                            const Point3d target(P.x, P.y, axis.startPoint().z);
                            // The end closer to the corner moves and the other stays. An axis from
                            // 0 to 4000 with the corner at 4150 is lengthened to 4150; a change of
                            // length of one unit or less is not worth writing.
                            const bool startNearer = axis.startPoint().distanceTo(target) <
                                                     axis.endPoint().distanceTo(target);
                            const LineSeg3d moved =
                                startNearer ? LineSeg3d(target, axis.endPoint())
                                            : LineSeg3d(axis.startPoint(),
                                                        Point3d(P.x, P.y, axis.endPoint().z));
                            if (std::abs(moved.length() - axis.length()) > u)
                                updateWallAxis(*w, moved);
                        }
                    }
                    ++i;
                    continue;
                }
                Point3d onA;
                Point3d onB;
                A.axis.closestPointsTo(B.axis, onA, onB);
                // The merge comes after the other tests because it changes the drawing. It may
                // also swap the two walls, so B's null id is what shows that A holds the joined
                // wall and may take over b's key.
                if (LA.isParallelTo(LB, t5) && onA.distanceTo(onB) < W / 2.0 &&
                    A.exterior == B.exterior && std::abs(A.width - B.width) <= 5.0 * u &&
                    LA.isParallelTo(LB, t1) && mergeAlignedWalls(*this, A, B) && B.id.isNull()) {
                    contour.removeSegment(static_cast<int>(j));
                    replaceWallKey(b, a);
                    // When j has wrapped round to 0, removing it shifts the current edge down:
                    // with six edges and i at 5, that edge is now at 4.
                    if (j < i)
                        --i;
                    continue;
                }
                ++i;
            }
        }
    }
    m_keyContours.clear();
    if (!cancelled())
        detailStep();
}

// Joins both walls into one element and empties the other's record; true once that is done. The
// rounds look for the order in which A's end meets B, swapping or turning walls until the profiles
// can be laid one after the other.
bool mergeAlignedWalls(CWallGenerator& generator, tKantenPaar& first, tKantenPaar& second)
{
    const double u = generator.drawingUnit();
    const Tol& tol = generator.tolerance();
    tKantenPaar* A = &first;
    tKantenPaar* B = &second;
    // The walls may swap or turn round a few times before they are in order to be joined; each
    // turn settles one end, so a handful of rounds is all a merge takes.
    for (int round = 0; round < 4; ++round) {
        if (A->id.isNull() || B->id.isNull())
            return false;
        AecDbWall wa;
        AecDbWall wb;
        if (!wa.open(A->id) || !wb.open(B->id))
            return false;
        int fa = 0;
        int fb = 0;
        building::CWallConnectionList connections;
        connections.query(A->id, {B->id});
        for (int k = 0; k < connections.count(); ++k)
            if (connections.connectedWall(k) == B->id) {
                fa = connections.referingType(k);
                fb = connections.referedType(k);
                break;
            }
        // Without a usable entry in the connection list, as with a gap between the walls, the ends
        // that lie nearer to the other wall are taken.
        if (fa == 0 || fb == 0) {
            fa = nearerEnd(A->axis, B->axis);
            fb = nearerEnd(B->axis, A->axis);
        }
        // A 2 names neither end: one wall meets the other along its length, so they do not
        // continue each other.
        if (fa == 2 || fb == 2)
            return false;
        if (fa == 1 && fb == 3) {
            std::swap(A, B);
            continue;
        }
        LineSeg3d joined = fa == 1 ? LineSeg3d(wallMakeFarEnd(B->axis, fb), A->axis.endPoint())
                                   : LineSeg3d(A->axis.startPoint(), wallMakeFarEnd(B->axis, fb));
        // Walls that lie over one another (one stretched into a corner along the other) join into
        // the stretch both cover: from one far end to the other would cut the longer one short.
        const LineSeg3d both = wallMakeUnion(A->axis, B->axis);
        // Take A from 0 to 5000 and B from 1000 to 4000, with no connection listed. Both ends come
        // out as 3, so `joined` would run from 0 to B's start at 1000; the union is 5000 long and
        // replaces it.
        const bool overlapping = both.length() > joined.length() + u;
        if (overlapping)
            joined = both;
        // B is the wall that gets deleted, so openings in it rule out the merge.
        if (generator.wallHasOpenings(B->id))
            return false;
        // Both ends of B's top line must lie on A's infinite top line, so that one straight top
        // serves the joined wall.
        const bool sameTop = [&] {
            const Line3d ta = A->topLine.line();
            return ta.isOn(B->topLine.startPoint(), tol) && ta.isOn(B->topLine.endPoint(), tol);
        }();
        if (wa.hasRoofLine() || wb.hasRoofLine() || std::abs(A->height - B->height) > u ||
            !sameTop) {
            // Profiles are joined end to end; over walls that overlap that cannot be proven.
            if (overlapping)
                return false;
            bool reverseB = false;
            if (fa == 3 && fb == 1) {
                reverseB = false;
            } else if (fa == 3 && fb == 3) {
                reverseB = true;
            } else if (fa == 1 && fb == 1) {
                // Two starts meet, so one wall must run the other way. One without a roof line is
                // chosen, since roof anchors are measured from the start and turning the axis
                // alone would mirror the roof. If both have one, the merge is given up.
                tKantenPaar* turn = !wa.hasRoofLine() ? A : !wb.hasRoofLine() ? B : nullptr;
                if (!turn)
                    return false;
                const LineSeg3d back(turn->axis.endPoint(), turn->axis.startPoint());
                turn->axis = back;
                turn->topLine = LineSeg3d(turn->topLine.endPoint(), turn->topLine.startPoint());
                setWallAxis(turn->id, back);
                // A turned B now touches with its end, so it takes the first place and the next
                // round finds end against start.
                if (turn == B)
                    std::swap(A, B);
                continue;
            } else {
                return false;
            }
            tRoofProfile pa;
            tRoofProfile pb;
            if (collectRoofProfile(A->id, pa, false) == 0 ||
                collectRoofProfile(B->id, pb, reverseB) == 0)
                return false;
            double lengthA = A->axis.length();
            if (!shareEndPoint(A->axis, B->axis, tol)) {
                // A's profile is carried level across the gap. With A 4000 long, a gap of 100 and
                // B 3000 long, A's points are 0, 4000, 4100 and B's follow at 4100 and 7100.
                const double gap = wallMakeEnd(A->axis, fa).distanceTo(wallMakeEnd(B->axis, fb));
                pa.positions.push_back(pa.positions.back() + gap);
                pa.heights.push_back(pa.heights.back());
                lengthA += gap;
            }
            // Equal heights at the joint need one point, so A's last goes. Otherwise both stay at
            // the same position as a vertical step, which simplifyRoofProfile tries to resolve.
            if (std::abs(pa.heights.back() - pb.heights.front()) <= u) {
                pa.positions.pop_back();
                pa.heights.pop_back();
            }
            tRoofProfile profile = pa;
            for (std::size_t k = 0; k < pb.positions.size(); ++k) {
                profile.positions.push_back(pb.positions[k] + lengthA);
                profile.heights.push_back(pb.heights[k]);
            }
            simplifyRoofProfile(profile, tol);
            if (profile.positions.size() == 3) {
                std::vector<double>& P = profile.positions;
                // Here the axis is turned together with the profile. Positions 0, 1000, 5000 with
                // heights 3000, 2800, 2500 become 0, 4000, 5000 with 2500, 2800, 3000, so the roof
                // stays where it is in the plan.
                if (P[2] - P[1] > 2.0 * (P[1] - P[0]) && profile.heights[0] > profile.heights[2]) {
                    joined = LineSeg3d(joined.endPoint(), joined.startPoint());
                    P[1] = P[2] - P[1];
                    std::reverse(profile.heights.begin(), profile.heights.end());
                }
            }
            // The axis goes first, because the profile's positions count from the start of the
            // joined axis.
            setWallAxis(A->id, joined);
            setRoofProfile(A->id, profile);
        }
        A->axis = joined;
        // The top line now lies on the axis and no longer tells a height. In a further merge with
        // a wall whose top lies above, sameTop is therefore false and the profiles are read from
        // the drawing.
        A->topLine = joined;
        A->height = std::max(A->height, B->height);
        setWallAxis(A->id, joined);
        ElementLoeschen(B->id);
        // B's record is emptied rather than erased, because erasing it would shift the indices
        // that contour edges use as keys.
        B->kind = -1;
        B->id = ObjectId();
        B->firstContour = -1;
        B->partnerContour = -1;
        return true;
    }
    return false;
}

} // namespace housedesk::rooms
