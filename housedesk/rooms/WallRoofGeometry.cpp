// Wall lines, elevations, segment overlaps and the cutting of roof contours.
#include "housedesk/rooms/WallRoofGeometry.h"

#include "housedesk/app/ModuleGlobals.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace housedesk::rooms {

using building::tKonturInfo;
using host::geom::Line3d;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

double roofMinZ(const tvxFlaecheMitPunkten& area)
{
    return area.extents().minPoint().z;
}

double roofMaxZ(const tvxFlaecheMitPunkten& area)
{
    return area.extents().maxPoint().z;
}

// The line where the plane meets the level at height h; nothing for a level plane.
std::optional<Line3d> roofCutAtLevel(const host::geom::Plane& plane, double h)
{
    const Vector3d n = plane.normal();
    // The squared length of the normal's plan component. For a unit normal it is the squared sine
    // of the tilt, so 1e-12 rejects planes that are level to about a millionth of a radian, before
    // the division below.
    const double horizontal = n.x * n.x + n.y * n.y;
    if (horizontal <= 1e-12)
        return std::nullopt;
    const Point3d p0 = plane.pointOnPlane();
    // Solves the plane equation for a step along the normal's plan direction from p0 to level h.
    // With n = (0.6, 0, 0.8), p0 at the origin and h = 3, s = -2.4 / 0.36 = -6.67, so x = -4, and
    // 0.6 * -4 + 0.8 * 3 = 0 confirms the point.
    const double s = -n.z * (h - p0.z) / horizontal;
    const Point3d on(p0.x + s * n.x, p0.y + s * n.y, h);
    // The direction is horizontal and perpendicular to the normal, so the whole line stays both at
    // level h and in the plane.
    return Line3d(on, Vector3d(-n.y, n.x, 0.0));
}

// The pieces of a boolean in plan, each point put back onto the roof plane.
tvxFlaecheMitPunkten roofLiftOnto(const tvxFlaecheMitPunkten& piece, const host::geom::Plane& plane)
{
    std::vector<tvxFlaecheMitPunkten::Loop> loops = piece.loops();
    // Points move only vertically, so the plan shape of the piece is kept. A point for which the
    // projection yields nothing stays where it was.
    for (auto& loop : loops)
        for (Point3d& p : loop)
            p = plane.projectAlong(p, Vector3d(0, 0, 1)).value_or(p);
    // The first loop becomes the outline and the later ones its holes, so their order matters.
    tvxFlaecheMitPunkten lifted(loops.empty() ? tvxFlaecheMitPunkten::Loop() : loops[0]);
    for (std::size_t i = 1; i < loops.size(); ++i)
        lifted.addLoch(loops[i]);
    return lifted;
}

// Outline and extents are replaced together, so that the stored extents do not describe an earlier
// outline. The other fields of the record stay as they are.
void roofSetOutline(tKonturInfo& roof, const tvxFlaecheMitPunkten& outline)
{
    roof.outline = outline;
    const host::geom::Extents3d ext = outline.extents();
    roof.extMin = ext.minPoint();
    roof.extMax = ext.maxPoint();
}

// One point stands for the height of the whole piece, which suffices to tell on which side of a
// removed band it lies. The piece must have a first point.
double roofFirstZ(const tvxFlaecheMitPunkten& area)
{
    return area.getKonturPoint(0, 0).z;
}

} // namespace

bool isStrictlyInside(const LineSeg3d& s, const Point3d& p, double tol)
{
    // Ends are excluded within `tol`, so segments that merely touch end to end do not count as
    // overlapping.
    const host::geom::Tol t(tol, tol);
    return s.isOn(p) && !p.isEqualTo(s.startPoint(), t) && !p.isEqualTo(s.endPoint(), t);
}

std::optional<host::geom::Plane> outlinePlane(const tvxFlaecheMitPunkten& area)
{
    tvxFlaecheMitPunkten::Loop pts;
    area.getKonturPoints(pts, false, 0);
    if (pts.size() < 3)
        return std::nullopt;
    Vector3d n;
    Point3d centre;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Point3d& p = pts[i];
        const Point3d& q = pts[(i + 1) % pts.size()];
        // Each edge adds its share, the modulo closing the outline. The square (0,0), (1,0),
        // (1,1), (0,1) at z = 0 sums to n.z = 2, twice its area; run the other way round it gives
        // -2, so the normal's sign follows the drawing direction and callers must cope with both.
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
        centre += p.asVector() / static_cast<double>(pts.size());
    }
    // Points along one line cancel out to a zero sum, which has no direction to normalise.
    if (n.isZeroLength())
        return std::nullopt;
    return host::geom::Plane(centre, n.normal());
}

// Points are projected before the test, so neither the distance between the segments nor the angle
// between them affects the answer; a caller that needs them close or parallel has to check that
// itself.
bool segmentsOverlap(const LineSeg3d& a, const LineSeg3d& b, double tol)
{
    const Line3d lineA = a.line();
    const Line3d lineB = b.line();
    // The midpoint finds identical segments, whose ends coincide and are therefore not strictly
    // inside.
    for (const Point3d& p : {a.midPoint(), a.startPoint(), a.endPoint()})
        if (isStrictlyInside(b, lineB.closestPointTo(p), tol))
            return true;
    // The second direction finds a short segment within a long one: with a from 0 to 10 and b from
    // 1 to 2, a's points 5, 0 and 10 all miss b, but b's midpoint 1.5 lies in a.
    for (const Point3d& p : {b.midPoint(), b.startPoint(), b.endPoint()})
        if (isStrictlyInside(a, lineA.closestPointTo(p), tol))
            return true;
    return false;
}

int intersectRoofWithContour(const tvxFlaecheMitPunkten& roof, const tvxFlaecheMitPunkten& contour,
                             std::vector<tvxFlaecheMitPunkten>& out, double tol)
{
    tvxFlaecheMitPunkten::Loop points;
    roof.getKonturPoints(points, false, 0);
    const double level = contour.elevation();
    for (Point3d& p : points)
        p.z = level;
    std::vector<tvxFlaecheMitPunkten> pieces;
    tvxFlaechenUtil::booleanOper(tvxFlaecheMitPunkten(points), contour,
                                 tvxFlaechenUtil::kIntersection, pieces);
    // Cleaning comes before the removal of empty pieces, so that a piece left without points by it
    // is dropped too.
    for (auto& piece : pieces)
        piece.cleanObsoleteKonturKanten(tol);
    // Walking backwards keeps the indices still to be visited valid after an erase.
    for (std::size_t i = pieces.size(); i-- > 0;)
        if (pieces[i].numLoops() == 0 || pieces[i].loops()[0].empty())
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
    // Existing entries of `out` are kept, and the returned number counts this call's pieces only.
    // The pieces stay at the contour's level and are not put back onto the roof's slope.
    out.insert(out.end(), pieces.begin(), pieces.end());
    return static_cast<int>(pieces.size());
}

// `band` is left untouched when the outline has no plane or the plane is level. Only the z of
// `lower` and `upper` is used.
void roofBandBetweenLevels(const tKonturInfo& roof, const Point3d& lower, const Point3d& upper,
                           tvxFlaecheMitPunkten& band)
{
    const auto plane = outlinePlane(roof.outline);
    if (!plane)
        return;
    const auto lowerCut = roofCutAtLevel(*plane, lower.z);
    const auto upperCut = roofCutAtLevel(*plane, upper.z);
    if (!lowerCut || !upperCut)
        return;
    // The extents of the outline itself, so a record whose extents were not filled in still
    // gets a band across its roof.
    const host::geom::Extents3d ext = roof.outline.extents();
    // The corners run along the lower cut from the minimum to the maximum corner and back along
    // the upper cut, so the four points form a quadrilateral that does not cross itself.
    const Point3d a = lowerCut->closestPointTo(ext.minPoint());
    const Point3d b = lowerCut->closestPointTo(ext.maxPoint());
    const Point3d c = upperCut->closestPointTo(ext.maxPoint());
    const Point3d d = upperCut->closestPointTo(ext.minPoint());
    // Each edge doubled in length about its middle, so the band surely spans the roof.
    auto doubled = [](const Point3d& p, const Point3d& q, Point3d& p2, Point3d& q2) {
        // Ends at 0 and 10 have their middle at 5 and move to -5 and 15.
        const Point3d m = p + (q - p) * 0.5;
        p2 = m + (p - m) * 2.0;
        q2 = m + (q - m) * 2.0;
    };
    Point3d a2, b2, c2, d2;
    doubled(a, b, a2, b2);
    doubled(c, d, c2, d2);
    band.setKontur({a2, b2, c2, d2});
}

void splitRoofContours(std::vector<tKonturInfo>& roofs, std::map<std::string, int>& storeyMap,
                       double /*tol*/)
{
    std::vector<tvxGeschossRecord> storeys = frame3d::tvxGeschossManager::instance().getAll();
    // The order by number makes n - 1 and n + 1 the storeys below and above in everything that
    // follows.
    std::stable_sort(storeys.begin(), storeys.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    const int count = static_cast<int>(storeys.size());
    std::vector<std::array<Point3d, 4>> points(storeys.size());
    for (int n = 0; n < count; ++n) {
        const auto pts =
            frame3d::tvxGeschossManager::instance().getGeschossPunkte(storeys[n].getDictkuerzel());
        if (pts)
            points[n] = *pts;
        storeyMap[storeys[n].getDictkuerzel().str()] = storeys[n].number;
    }
    TARVEXVARS* store = app::vars();
    double t = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    // Written as a negated range, so that NaN falls back to 1 as well as zero, negative and
    // infinite values.
    if (!(t > 0.0 && t < DBL_MAX))
        t = 1.0;
    const double steep = 0.5235987755982988; // 30 degrees

    auto storeyIndexOf = [&](const CString& key) {
        for (int n = 0; n < count; ++n)
            if (storeys[n].getDictkuerzel() == key)
                return n;
        return -1;
    };
    // The small slack counts a level that just touches the roof's lowest or highest point as
    // reached.
    auto within = [](const tKonturInfo& r, double z) {
        return z >= roofMinZ(r.outline) - 1e-10 && z <= roofMaxZ(r.outline) + 1e-10;
    };
    auto newRoof = [&](const tvxFlaecheMitPunkten& outline, int storey) {
        tKonturInfo piece;
        piece.storeyKey = storeys[storey].getDictkuerzel();
        roofSetOutline(piece, outline);
        storeyMap[piece.storeyKey.str()] = storeys[storey].number;
        return piece;
    };

    // Pieces appended during the walk are walked too.
    for (std::size_t r = 0; r < roofs.size(); ++r) {
        // The records are addressed by index throughout, because appending pieces can move the
        // vector's storage and would leave a reference dangling.
        const auto plane = outlinePlane(roofs[r].outline);
        if (!plane)
            continue;
        // The normal may point up or down depending on the outline's direction, so the smaller
        // angle counts: a normal 135 degrees from vertical means a tilt of 45.
        const double tilt = std::min(plane->normal().angleTo(Vector3d(0, 0, 1)),
                                     plane->normal().angleTo(Vector3d(0, 0, -1)));
        // This also guarantees that the band can be built, since a tilt of 30 degrees or more
        // gives a cut line at every level.
        if (tilt < steep)
            continue;
        const int n = storeyIndexOf(roofs[r].storeyKey);
        if (n < 0)
            continue;

        // Downward cut: the strip between the upper level of the storey below and the lower level
        // of this one is taken out, and neither storey receives it.
        if (n > 0 && within(roofs[r], points[n - 1][3].z)) {
            tvxFlaecheMitPunkten band;
            roofBandBetweenLevels(roofs[r], points[n - 1][3], points[n][0], band);
            std::vector<tvxFlaecheMitPunkten> pieces;
            const int made = tvxFlaechenUtil::booleanOper(roofs[r].outline, band,
                                                          tvxFlaechenUtil::kDifference, pieces);
            // One invalid piece, or none at all, leaves the roof whole; nothing is written to
            // `roofs` before this is known.
            bool valid = made > 0;
            for (auto& piece : pieces) {
                valid = valid && piece.isValid();
                piece = roofLiftOnto(piece, *plane);
            }
            if (valid) {
                int e = -1;
                // With the lower storey ending at 2700 and t = 1, pieces starting at 0 and 3000
                // give e = 1: the piece at 3000 keeps this record and the other goes to the storey
                // below. Without a match the roof is not changed.
                for (int k = 0; k < static_cast<int>(pieces.size()); ++k)
                    if (roofFirstZ(pieces[k]) > points[n - 1][3].z + t)
                        e = k;
                if (e >= 0) {
                    std::vector<tKonturInfo> added;
                    for (int k = 0; k < static_cast<int>(pieces.size()); ++k)
                        if (k != e)
                            added.push_back(newRoof(pieces[k], n - 1));
                    roofSetOutline(roofs[r], pieces[e]);
                    roofs.insert(roofs.end(), added.begin(), added.end());
                }
            }
        }
        // Tests the outline as the downward cut left it, so a roof reaching through both levels
        // can be cut twice in one step.
        if (n < count - 1 && within(roofs[r], points[n + 1][0].z)) {
            const double next = points[n + 1][0].z;
            if (std::fabs(points[n][3].z - next) <= t)
                t /= 10.0;
            // The lower edge sits slightly more than t down, so the band has height even where the
            // storeys meet. The extra factor also lets the strict comparison below succeed: with
            // both levels at 3000 and t = 0.1 the edge is at 2999.899999, under the limit of
            // 2999.9.
            const Point3d lower(points[n][3].x, points[n][3].y, points[n][3].z - t * 1.00001);
            tvxFlaecheMitPunkten band;
            roofBandBetweenLevels(roofs[r], lower, points[n + 1][0], band);
            std::vector<tvxFlaecheMitPunkten> pieces;
            tvxFlaechenUtil::booleanOper(roofs[r].outline, band, tvxFlaechenUtil::kDifference,
                                         pieces);
            for (auto& piece : pieces)
                piece = roofLiftOnto(piece, *plane);
            // Only a clean separation into one lower and one upper piece is used; with any other
            // number the roof stays as it was.
            if (pieces.size() == 2) {
                int keep = -1;
                if (roofFirstZ(pieces[0]) < next - t)
                    keep = 0;
                else if (roofFirstZ(pieces[1]) < next - t)
                    keep = 1;
                if (keep >= 0) {
                    // The upper piece joins the end of the list and is visited later under its own
                    // storey, so a roof across several storeys is cut level by level.
                    tKonturInfo added = newRoof(pieces[1 - keep], n + 1);
                    roofSetOutline(roofs[r], pieces[keep]);
                    roofs.push_back(added);
                }
            }
        }
    }
}

LineSeg3d wallBaseline(const AecDbWall& wall)
{
    return LineSeg3d(wall.startPoint(), wall.endPoint());
}

LineSeg3d wallCentreLine(const AecDbWall& wall)
{
    // An arced wall's centre as the chord of its centre arc.
    if (const std::optional<host::geom::CircArc3d> arc = wallCentreArc(wall))
        return LineSeg3d(arc->startPoint(), arc->endPoint());
    return wall.centerCurve();
}

std::optional<host::geom::CircArc3d> wallCentreArc(const AecDbWall& wall)
{
    const std::optional<host::geom::CircArc3d>& arc = wall.arc();
    if (!arc)
        return std::nullopt;
    // Half a width to the right of the base line when it is the left face, to the left when it
    // is the right face; left of an arc that runs counter-clockwise in the plan is its centre.
    double towardsLeft = 0.0;
    // Any other justification leaves the offset at 0, the base line then being taken as the
    // centre.
    if (wall.justificationType() == AecDbWall::kLeft)
        towardsLeft = -wall.width() / 2.0;
    else if (wall.justificationType() == AecDbWall::kRight)
        towardsLeft = wall.width() / 2.0;
    // A counter-clockwise base arc of radius 5000, left-justified with width 200, has an offset of
    // -100 and a centre radius of 5100; the same arc running clockwise gives 4900.
    const double radius =
        arc->normal().z > 0.0 ? arc->radius() - towardsLeft : arc->radius() + towardsLeft;
    // An offset that reaches or passes the arc's centre leaves no arc, and wallCentreLine then
    // falls back to the wall's own centre curve.
    if (!(radius > 0.0))
        return std::nullopt;
    return host::geom::CircArc3d(arc->center(), arc->normal(), arc->refVec(), radius,
                                 arc->startAng(), arc->endAng());
}

LineSeg3d wallBaselineOfId(host::db::ObjectId id)
{
    AecDbWall wall;
    if (!wall.open(id))
        return LineSeg3d();
    return wallBaseline(wall);
}

double outlineElevation(const tvxFlaecheMitPunkten& area)
{
    tvxFlaecheMitPunkten::Loop points;
    area.getKonturPoints(points, false, 0);
    return points.empty() ? 0.0 : points.front().z;
}

double storeyElevation(const CString& storeyKey)
{
    const auto points = frame3d::tvxGeschossManager::instance().getGeschossPunkte(storeyKey);
    // A known storey at level 0 gives the same result as an unknown one, so 0 cannot serve as a
    // sign of failure.
    return points ? (*points)[0].z : 0.0;
}

tWallBand storeyWallBand(double floor, double unit, double tolerance)
{
    // The narrow band is the fallback and also the minimum, as later steps only raise its upper
    // end.
    tWallBand band{floor - tolerance, floor + tolerance};
    const std::vector<frame3d::tvxGeschossRecord> all =
        frame3d::tvxGeschossManager::instance().getAll();
    // The storey whose floor is the given one: the highest at or below it.
    const frame3d::tvxGeschossRecord* own = nullptr;
    const frame3d::tvxGeschossRecord* next = nullptr;
    // One pass in any order finds both neighbours. With floors at 0, 3000 and 6000, a tolerance of
    // 10 and `floor` at 3000, own is 3000 and next 6000, giving a band from 2990 up to 5990.
    for (const frame3d::tvxGeschossRecord& storey : all) {
        const double z = storey.elevation * unit;
        if (z <= floor + tolerance) {
            if (!own || z > own->elevation * unit)
                own = &storey;
        } else if (!next || z < next->elevation * unit) {
            next = &storey;
        }
    }
    if (!own)
        return band;
    // The maximum matters for storeys lying close together: with the next floor 15 above and a
    // tolerance of 10, the end would fall to 5 above the floor and is held at 10. A top storey
    // without a height keeps the narrow band.
    if (next)
        band.to = std::max(band.to, next->elevation * unit - tolerance);
    else if (own->height > 0.0)
        band.to = std::max(band.to, own->elevation * unit + own->height * unit - tolerance);
    return band;
}

} // namespace housedesk::rooms
