// The small geometry operations the marker stages of the room capture share: openings of a wall
// along a contour segment, cuts and tests on areas, projections of segments, value counting and
// the bookkeeping of wall pairs. None keeps state between calls.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class tvxFlaecheMitPunkten;

namespace housedesk::rooms {

struct tFlaecheInfo;

// The openings of the wall whose midpoint (at the segment's level) lies within the segment's
// length of both its ends; their number (0 when the wall cannot be opened).
int getOpeningsOnSegment(host::db::ObjectId wall, const host::geom::LineSeg3d& segment,
                         std::vector<host::db::ObjectId>& ids);

// Splits `a` along a band of width `w` through the centre of `b` (at least 4 points), across
// the axis along which the two centres lie farther apart; the pieces meet again on the band's
// first edge. True when `a` fell into more than one piece.
bool splitAreaByBand(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b,
                     std::vector<tvxFlaecheMitPunkten>& pieces, double w);
// `c` = `a`'s outline moved vertically onto `b`'s plane, then cut to `b`: true when anything is
// left (`c` the first piece); false leaves `c` with the projected outline.
bool projectAndIntersect(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b,
                         tvxFlaecheMitPunkten& c);
// Where the extents of the two overlap, the part of the higher one above the lower one is cut
// out of the higher one.
void cutOverlapFromHigher(tvxFlaecheMitPunkten& a, tvxFlaecheMitPunkten& b);
// The vertical line through `p` meets the surface's plane inside its outline or on an edge.
bool projectsOntoSurface(const host::geom::Point3d& p, const tFlaecheInfo& surface, double tol);
bool isOnEdge(const tvxFlaecheMitPunkten& area, const host::geom::Point3d& p, double tol);
// The extents of `a` and of `b` moved by the plan part of `offset` overlap in plan, whatever
// their heights; false when either area has no points.
bool extentsOverlapShifted(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b,
                           const host::geom::Vector3d& offset);
// The indices of the two top corners of a four-point wall outline (2 and 3 unless the outline
// is a sloped quadrilateral).
void topCornerIndices(const std::vector<host::geom::Point3d>& points, int& i, int& j, double tol);
// The segment projected onto the infinite line of `line`, running the line's way.
host::geom::LineSeg3d projectSegmentOnLine(const host::geom::LineSeg3d& line,
                                           const host::geom::LineSeg3d& segment);

// Counts `a` in the lists: the count of a value within `b` of it goes up, else `a` joins with
// count 1.
void countValue(double a, std::vector<double>& values, std::vector<int>& counts, double b);
double areaOfOutline(const tvxFlaecheMitPunkten& area);

// One key per ordered pair of element indices, whatever their size.
using tPairKey = std::int64_t;
using tPairMap = std::unordered_map<tPairKey, int>;
tPairKey pairKey(int a, int b);
// -1 when the pair has no value.
int getPairValue(const tPairMap& map, int a, int b);
// Raises the value of both (a, b) and (b, a) to `c` when (a, b) holds less.
void raisePairValue(tPairMap& map, int a, int b, int c);

// Sorting order of records with a point: nearer to the reference point first. Sorts that decide
// results use it with a stable sort, so records at equal distance keep their order.
struct tByDistanceFrom {
    host::geom::Point3d reference;
    bool operator()(const host::geom::Point3d& a, const host::geom::Point3d& b) const
    {
        return reference.distanceTo(a) < reference.distanceTo(b);
    }
};
// Stable, by the distance of `points` from `reference`.
void sortByDistance(std::vector<host::geom::Point3d>& points, const host::geom::Point3d& reference);

host::geom::Point3d midPoint(const host::geom::Point3d& p, const host::geom::Point3d& q);

// The points nearest to each other on two segments (`p` on `a`, `q` on `b`).
void closestPointsOfSegments(const host::geom::LineSeg3d& a, const host::geom::LineSeg3d& b,
                             host::geom::Point3d& p, host::geom::Point3d& q);

} // namespace housedesk::rooms
