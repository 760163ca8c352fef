// Floors and ceilings of the captured rooms: each room's floor is cut by the rooms of the storey
// below and its ceiling by the rooms of the storey above, so that every piece has one room (or
// none) on its other side; sloped ceilings come from the roof contours.
#include "housedesk/rooms/RoomMarkers.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/CaptureGeometry.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace housedesk::rooms {

using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;
using Loop = tvxFlaecheMitPunkten::Loop;

namespace {

// True when the outer loop has at least one point. Callers ask this before they read point 0 of
// loop 0 or the extents, neither of which an empty outline can supply.
bool roomMarkersHasPoints(const tvxFlaecheMitPunkten& area)
{
    return area.numLoops() > 0 && !area.loops()[0].empty();
}

// Counts the points of the outer loop alone and leaves holes out, so a ring counts the same as its
// filled shape. An area without loops counts 0.
int roomMarkersPointCount(const tvxFlaecheMitPunkten& area)
{
    return area.numLoops() > 0 ? static_cast<int>(area.loops()[0].size()) : 0;
}

void roomMarkersMove(tvxFlaecheMitPunkten& area, const Vector3d& by)
{
    if (!by.isZeroLength())
        area.transformBy(Matrix3d::translation(by));
}

// `area` moved vertically so that its first point has the height of `reference`'s first point.
void roomMarkersToHeightOf(tvxFlaecheMitPunkten& area, const tvxFlaecheMitPunkten& reference)
{
    // If either outline is empty there is no height to compare, and the area stays where it is.
    if (!roomMarkersHasPoints(area) || !roomMarkersHasPoints(reference))
        return;
    const double dz = reference.getKonturPoint(0, 0).z - area.getKonturPoint(0, 0).z;
    if (std::abs(dz) > 1e-10)
        area.transformBy(Matrix3d::translation(Vector3d(0, 0, dz)));
}

// Every point of `area` moved vertically into the plane of `reference` (a roof contour): the
// pieces cut from a roof at the room's outline lie on the floor until they are lifted.
void roomMarkersOntoPlaneOf(tvxFlaecheMitPunkten& area, const tvxFlaecheMitPunkten& reference)
{
    // The new height is solved from the plane equation, which divides by the normal's z; an
    // outline without a plane, or a vertical one, therefore leaves the area unchanged. Example:
    // with normal (0.6, 0, 0.8) through (0, 0, 3), a point at x = 1 gets z = 3 - 0.6 / 0.8 = 2.25.
    // x and y are kept, so the plan shape stays the same.
    const auto plane = outlinePlane(reference);
    if (!plane || std::abs(plane->normal().z) <= 1e-12)
        return;
    const Point3d o = plane->pointOnPlane();
    const Vector3d n = plane->normal();
    std::vector<Loop> loops = area.loops();
    for (Loop& loop : loops)
        for (Point3d& p : loop)
            p.z = o.z - (n.x * (p.x - o.x) + n.y * (p.y - o.y)) / n.z;
    if (loops.empty())
        return;
    // Loop 0 is the outer contour and every later loop a hole, so they go back in that order.
    area.setKontur(loops[0]);
    for (std::size_t i = 1; i < loops.size(); ++i)
        area.addLoch(loops[i]);
}

// Rounds to two decimals with halves going up: 20.125 becomes floor(2013.0) / 100 = 20.13, and
// -1.125 becomes -1.12, not -1.13.
double roomMarkersRound2(double x)
{
    return std::floor(x * 100.0 + 0.5) / 100.0;
}

// The settings the floor, ceiling and wall steps read: 0 when the store does not hold them.
int roomMarkersIntSetting(const char* key)
{
    auto* store = app::vars();
    if (!store)
        return 0;
    return store->getInt(key, 0, 0);
}

} // namespace

// Splits a piece that touches itself along an edge of the cut. The sign of this is an edge of the
// cut whose midpoint lies on two edges of the piece at once. Subtracting a thin strip along that
// edge separates the piece into two parts. It stops after the first successful split and returns
// true; otherwise the pieces are unchanged.
bool splitAtTouchingEdge(std::vector<tvxFlaecheMitPunkten>& pieces, std::size_t k,
                         const tvxFlaecheMitPunkten& cut, double tol)
{
    if (k >= pieces.size())
        return false;
    Loop edges;
    cut.getKonturPoints(edges, true, 0);
    Loop own;
    pieces[k].getKonturPoints(own, true, 0);
    const Vector3d up = Vector3d::kZAxis;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const Point3d a = edges[i];
        const Point3d b = edges[i + 1];
        // An edge no longer than the tolerance has no dependable direction for the strip below.
        if (a.distanceTo(b) <= tol)
            continue;
        const Point3d mid = midPoint(a, b);
        int count = 0;
        for (std::size_t j = 0; j + 1 < own.size(); ++j)
            if (host::geom::LineSeg3d(own[j], own[j + 1]).distanceTo(mid) <= tol)
                ++count;
        if (count != 2)
            continue;
        // The strip reaches tol to either side of the edge, so it is 2 * tol wide and covers both
        // of the piece's edges that lie there.
        const Vector3d side = (b - a).normal().rotatedBy(std::numbers::pi / 2.0, up) * tol;
        const tvxFlaecheMitPunkten strip(Loop{a - side, b - side, b + side, a + side});
        std::vector<tvxFlaecheMitPunkten> parts;
        if (tvxFlaechenUtil::booleanOper(pieces[k], strip, tvxFlaechenUtil::kDifference, parts) !=
            2)
            continue;
        for (auto& part : parts)
            part.cleanObsoleteKonturKanten(tol);
        // The part with more outline points stays at index k and the other goes to the end; on a
        // tie parts[1] stays. Because the vector grows, callers must hold pieces by index and not
        // by reference across this call.
        const bool firstKept = roomMarkersPointCount(parts[0]) > roomMarkersPointCount(parts[1]);
        pieces[k] = firstKept ? parts[0] : parts[1];
        pieces.push_back(firstKept ? parts[1] : parts[0]);
        return true;
    }
    return false;
}

// Searches downwards from start, clamped to the last index, for a surface that has a neighbour
// room and touches the one at index. A caller can go on with the result minus one to find the
// next, even after erasing the found entry. Returns -1 when none is left, also for an empty list.
int findAdjacentSurface(const tRaList<tFlaecheInfo>& surfaces, int index, int start)
{
    const double tol = tvxFlaechenUtil::getTol();
    for (int i = std::min(start, static_cast<int>(surfaces.size()) - 1); i >= 0; --i) {
        if (i == index || surfaces[static_cast<std::size_t>(i)].neighbourRoom < 0)
            continue;
        if (surfaces[static_cast<std::size_t>(i)].outline.isAdjacentTo(
                surfaces[static_cast<std::size_t>(index)].outline, tol))
            return i;
    }
    return -1;
}

// Index of the largest surface whose neighbour room takes part in the load calculation, or -1 if
// there is none. The comparison is strict, so of equal areas the first wins; starting at -1 lets
// even a surface of area 0 be chosen.
int largestNeighbourSurface(const tRaList<tFlaecheInfo>& surfaces, const tRaList<tRaumInfo>& rooms)
{
    int best = -1;
    double bestArea = -1.0;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const int q = surfaces[i].neighbourRoom;
        if (q < 0 || static_cast<std::size_t>(q) >= rooms.size() ||
            rooms[static_cast<std::size_t>(q)].roomData.m_notInLoadCalculation != 0)
            continue;
        const double area = surfaces[i].outline.getArea(true);
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Builds the ceilings of one room and its net and gross volume. Roof pieces come first, then a
// flat ceiling for what they leave open, and a single flat ceiling if no roof gave one. The net
// volume is added to piece by piece and is not reset here, so it has to be 0 on entry.
void CRoomAnalysis::calcCeilings(tRaumInfo& room, const building::CContour& contour,
                                 const tGeschossInfo& storey)
{
    const double u = drawingUnit;
    const bool deviating = room.roomData.m_deviatingHeight != 0;
    const double h = room.roomData.m_roomHeight * u;
    const tvxFlaecheMitPunkten& floor = contour.outline();
    const double floorZ = outlineElevation(floor);
    bool storeyHasRoofs = false;
    for (const building::tKonturInfo& roof : roofs)
        if (roof.storeyKey.CompareNoCase(storey.storeyKey) == 0)
            storeyHasRoofs = true;

    double covered = 0.0;
    if ((storeyHasRoofs || deviating) && !roofs.empty()) {
        for (std::size_t r = 0; r < roofs.size(); ++r) {
            const building::tKonturInfo& roof = roofs[r];
            // A roof of the room's own storey always qualifies. A room with a height of its own
            // also takes roofs of other storeys that begin within that height: with the floor at 0
            // and h = 5000, a roof whose lowest point is at 4200 is taken and one at 5200 is not.
            bool take = roof.storeyKey.CompareNoCase(storey.storeyKey) == 0;
            if (!take && deviating) {
                const bool hasExtents = roomMarkersHasPoints(roof.outline);
                take = !hasExtents || roof.outline.extents().minPoint().z - floorZ <= h;
            }
            if (!take)
                continue;
            // A cheap test of the extents in plan, which spares the intersection for roofs that
            // lie elsewhere.
            if (!building::extentsOverlap2d({roof.extMin, roof.extMax},
                                            {contour.extMin(), contour.extMax()}))
                continue;
            std::vector<tvxFlaecheMitPunkten> pieces;
            if (intersectRoofWithContour(roof.outline, floor, pieces, tolerance.equalPoint()) < 1)
                continue;
            for (tvxFlaecheMitPunkten& piece : pieces) {
                tFlaecheInfo& ceiling = room.appendFlaeche(1, 4);
                ceiling.outline = piece;
                // The piece must be lifted into the roof plane before the overlap step and the
                // height measurement below, since both work with its position in space. The roof's
                // index is kept with the ceiling.
                roomMarkersOntoPlaneOf(ceiling.outline, roof.outline);
                ceiling.roofContour = static_cast<int>(r);
                const std::size_t last = room.ceilings.size() - 1;
                for (std::size_t e = 0; e < last; ++e)
                    cutOverlapFromHigher(room.ceilings[e].outline, room.ceilings[last].outline);
                tvxFlaecheMitPunkten projected;
                if (projectAndIntersect(room.ceilings[last].outline, floor, projected)) {
                    const double a = projected.getArea(true);
                    // The volume under a sloped piece is its projected area times the height of
                    // its centre point above the floor. A rectangular piece rising evenly from 2
                    // to 4 has its centre at 3, so over a base of 10 it adds 30.
                    const double dz = std::abs(room.ceilings[last].outline.getCenterPoint(true).z -
                                               outlineElevation(projected));
                    room.netVolume += dz * a;
                    covered += a;
                }
            }
        }
    }

    // A roof that covers only part of the room: the rest gets a flat ceiling at the clear height.
    if (covered > 0.0 && covered < 0.9 * room.netFloorArea) {
        tvxFlaecheMitPunkten rest = floor;
        const int n = static_cast<int>(room.ceilings.size());
        bool reversed = false;
        bool takeLarger = false;
        // Takes the projection of each ceiling away from the floor until the uncovered rest
        // remains. The rest is carried as one outline, so a difference with several pieces is a
        // problem: the first time this happens the loop starts again from the whole floor in
        // reverse order, which may avoid the split.
        for (int step = 0; step < n; ++step) {
            const int c = reversed ? n - 1 - step : step;
            tvxFlaecheMitPunkten projected;
            if (!projectAndIntersect(room.ceilings[static_cast<std::size_t>(c)].outline, rest,
                                     projected))
                continue;
            std::vector<tvxFlaecheMitPunkten> pieces;
            const int count =
                tvxFlaechenUtil::booleanOper(rest, projected, tvxFlaechenUtil::kDifference, pieces);
            // Nothing of the floor is left open, so the empty rest suppresses the flat ceiling
            // below.
            if (count < 1) {
                rest = tvxFlaecheMitPunkten();
                break;
            }
            if (count > 1 && !takeLarger) {
                takeLarger = true;
                if (!reversed) {
                    reversed = true;
                    rest = floor;
                    // The loop's increment turns this into step 0 of the reversed run. takeLarger
                    // is already set by then, so there is no second restart.
                    step = -1;
                    continue;
                }
            }
            if (count > 1) {
                const double a0 = pieces[0].getArea(true);
                const double a1 = pieces[1].getArea(true);
                // In the reversed run a split is accepted and the larger of the first two pieces
                // goes on. When their areas differ by no more than u, pieces[1] is taken.
                rest = (a1 >= a0 || std::abs(a0 - a1) <= u) ? pieces[1] : pieces[0];
            } else {
                rest = pieces[0];
            }
        }
        if (roomMarkersHasPoints(rest)) {
            roomMarkersMove(rest, Vector3d(0, 0, storey.clearHeight));
            tFlaecheInfo& ceiling = room.appendFlaeche(1, 4);
            ceiling.outline = rest;
            room.netVolume += storey.clearHeight * rest.getArea(true);
        }
    }

    // The gross volume scales the net one by the ratio of the floor areas and by the ratio of the
    // storey height to the clear height. Net volume 50, floors 24 gross and 20 net, heights 3.0
    // and 2.5 give 1.2 * 50 * 1.2 = 72. The three conditions also keep both divisors above 0.
    if (room.netVolume > 0.0 && room.netFloorArea > 0.0 && storey.clearHeight > 0.0) {
        room.grossVolume = room.grossFloorArea / room.netFloorArea * room.netVolume *
                           (storey.storeyHeight / storey.clearHeight);
    } else if (deviating) {
        // The slab is deducted when the height exceeds it, so the net volume cannot turn negative:
        // h = 3.0 with a slab of 0.2 counts as 2.8, while a height not above the slab is used in
        // full.
        room.netVolume =
            (h > storey.slabThickness ? h - storey.slabThickness : h) * room.netFloorArea;
        room.grossVolume = h * room.grossFloorArea;
    } else if (storey.clearHeight > 0.0) {
        // A room under its storey's ceiling, with neither a roof nor a height of its own, fills
        // the storey up to the clear height; a volume of 0 would pass for data to a heat-load
        // calculation. Gross as above: up to the top of the storey.
        room.netVolume = storey.clearHeight * room.netFloorArea;
        room.grossVolume = storey.storeyHeight * room.grossFloorArea;
    }

    if (room.ceilings.size() == 0) {
        tFlaecheInfo& ceiling = room.appendFlaeche(1, 4);
        ceiling.outline = floor;
        roomMarkersMove(ceiling.outline, Vector3d(0, 0, deviating ? h : storey.clearHeight));
        if (deviating && h > storey.storeyHeight) {
            // A room up to the roof: its ceiling lies outside when the storeys above it in its
            // section do not reach its own height.
            for (const std::vector<int>& section : sections) {
                // The storey is recognised by its address, so the argument has to be an element of
                // storeys itself; a copy would be found in no section.
                const auto own = std::find_if(section.begin(), section.end(), [&](int s) {
                    return &storeys[static_cast<std::size_t>(s)] == &storey;
                });
                if (own == section.end())
                    continue;
                double sum = 0.0;
                // Adds up storey heights from the room's own storey upwards. With h = 7 and two
                // storeys of 3 the sum ends at 6, and the ceiling is marked as outside; a third
                // storey brings it to 9, which stops the loop and leaves the mark unset. A sum
                // equal to h still counts as outside.
                for (auto it = own; it != section.end(); ++it) {
                    sum += storeys[static_cast<std::size_t>(*it)].storeyHeight;
                    if (sum > h)
                        break;
                }
                if (sum <= h)
                    room.ceilings[room.ceilings.size() - 1].exposure = 1;
            }
        }
    }
}

// Runs the same steps twice over every section, for the floors and then for the ceilings. The
// order matters: the first pass fills the footprints, the floor pieces and the pair values which
// the second one reads. Within a pass, surfaces are created (A), cut against the neighbouring
// storey (B), judged where no room lies opposite (C), merged (D) and finally given their codes and
// areas (E).
void CRoomAnalysis::CalcRoomMarkers()
{
    const int oppositeFlatHeated = roomMarkersIntSetting("GM_OPP_APPARTMENT_HEATED");
    const int mixedTemperature = roomMarkersIntSetting("GM_MIXED_TEMP");
    const double u = drawingUnit;
    // The smallest area worth a surface of its own, expressed in drawing units: u = 0.001 gives 1,
    // u = 1 gives 1000000.
    const double m2 = (1000.0 * u) * (1000.0 * u);
    // The area tolerance is the run's own; the one before comes back when the run ends.
    const tvxFlaechenTolScope tolScope(0.1 * u);
    // Read after the scope above is in place, so that the adjacency and clean-up calls below use
    // the tolerance of this run.
    const double tol = tvxFlaechenUtil::getTol();

    if (drawingMode == 1)
        splitRoofContours(roofs, roofStoreyMap, tolerance.equalPoint());

    const std::size_t n = rooms.size();
    tPairMap pairs;
    pairs.reserve(n * n / 10 + 1);
    // One whole, uncut floor outline per room, under the room's index. The cuts are made with
    // these, because the floors in the rooms are themselves split up during the first pass. A room
    // without a usable contour keeps an empty entry.
    std::vector<tvxFlaecheMitPunkten> footprints(n);
    const auto contourOf = [&](const tRaumInfo& room) -> const building::CContour* {
        if (room.contourIndex < 0 || static_cast<std::size_t>(room.contourIndex) >= contours.size())
            return nullptr;
        return &contours[static_cast<std::size_t>(room.contourIndex)];
    };
    const auto flatOf = [](const tRaumInfo& room) { return room.roomData.m_flatName; };

    for (int pass = 0; pass < 2; ++pass) {
        const auto surfacesOf = [pass](tRaumInfo& room) -> tRaList<tFlaecheInfo>& {
            return pass == 0 ? room.floors : room.ceilings;
        };
        for (const std::vector<int>& section : sections) {
            // A. The whole floor or the first ceilings of every room.
            for (int s : section) {
                tGeschossInfo& storey = storeys[static_cast<std::size_t>(s)];
                for (int r : storey.roomIndices.items) {
                    tRaumInfo& room = rooms[static_cast<std::size_t>(r)];
                    const building::CContour* contour = contourOf(room);
                    if (!contour || contour->getArea() <= 0.0)
                        continue;
                    if (pass == 0) {
                        tFlaecheInfo& floor = room.appendFlaeche(0, 4);
                        floor.outline = contour->outline();
                        footprints[static_cast<std::size_t>(r)] = floor.outline;
                    } else {
                        calcCeilings(room, *contour, storey);
                    }
                }
            }

            // B. Each storey against its neighbour below (floors) or above (ceilings).
            const int count = static_cast<int>(section.size());
            // Sections list their storeys from the bottom up. For three storeys the pairs (gi, hi)
            // are (2, 1), (1, 0) for floors and (0, 1), (1, 2) for ceilings. The lowest floors and
            // the topmost ceilings therefore never pass through B to D and reach E with the
            // exposure they were created with.
            for (int step = 0; step + 1 < count; ++step) {
                const int gi = pass == 0 ? count - 1 - step : step;
                const int hi = pass == 0 ? gi - 1 : gi + 1;
                tGeschossInfo& g = storeys[static_cast<std::size_t>(section[gi])];
                tGeschossInfo& hs = storeys[static_cast<std::size_t>(section[hi])];
                // A copy, because the outlines are shifted and levelled below while the storey
                // keeps its own in place.
                std::vector<tUmrissInfo> outlines = hs.outlines.items;
                const bool anyNested =
                    std::any_of(outlines.begin(), outlines.end(),
                                [](const tUmrissInfo& o) { return o.nested == 1; });
                Vector3d shift(0, 0, 0);
                if (drawingMode == 0 && g.hasRefPoint() && hs.hasRefPoint()) {
                    // Brings the neighbour storey under or over this one by its reference point:
                    // points at (100, 0) and (40, 0) give a shift of (60, 0). Footprints and
                    // copied outlines are moved, but the floors stored in the rooms are not, which
                    // is why tests against those floors pass the shift along.
                    shift = g.refPoint - hs.refPoint;
                    for (int q : hs.roomIndices.items)
                        roomMarkersMove(footprints[static_cast<std::size_t>(q)], shift);
                    for (tUmrissInfo& o : outlines)
                        roomMarkersMove(o.outline, shift);
                }

                for (int r : g.roomIndices.items) {
                    tRaumInfo& room = rooms[static_cast<std::size_t>(r)];
                    const tvxFlaecheMitPunkten& footprint = footprints[static_cast<std::size_t>(r)];
                    for (int q : hs.roomIndices.items) {
                        // In the code below, -1 means a pair not yet examined, 0 no overlap and 1
                        // a common part. The second pass leaves pairs that already have a value as
                        // they are.
                        if (pass == 1 && getPairValue(pairs, r, q) != -1)
                            continue;
                        if (!extentsOverlapShifted(footprint,
                                                   footprints[static_cast<std::size_t>(q)],
                                                   Vector3d(0, 0, 0)))
                            raisePairValue(pairs, r, q, 0);
                    }

                    tRaList<tFlaecheInfo>& list = surfacesOf(room);
                    // The list grows while it is walked: remainders are appended and get their own
                    // turn against all rooms. Appending may move the elements, so surfaces are
                    // reached by index and a reference is taken afresh in each round.
                    for (std::size_t si = 0; si < list.size(); ++si) {
                        for (int q : hs.roomIndices.items) {
                            if (getPairValue(pairs, r, q) == 0)
                                continue;
                            tRaumInfo& other = rooms[static_cast<std::size_t>(q)];
                            for (std::size_t ji = 0; ji < other.floors.size(); ++ji) {
                                if (!extentsOverlapShifted(list[si].outline,
                                                           other.floors[ji].outline, shift))
                                    continue;
                                bool restart = true;
                                while (restart) {
                                    restart = false;
                                    tFlaecheInfo& surface = list[si];
                                    tvxFlaecheMitPunkten& fq =
                                        footprints[static_cast<std::size_t>(q)];
                                    // The two outlines must be at one height to be intersected.
                                    // The footprint keeps this height afterwards, which does no
                                    // harm because each use here levels it again.
                                    roomMarkersToHeightOf(fq, surface.outline);
                                    std::vector<tvxFlaecheMitPunkten> common;
                                    if (tvxFlaechenUtil::booleanOper(surface.outline, fq,
                                                                     tvxFlaechenUtil::kIntersection,
                                                                     common) < 1) {
                                        // A miss rules the pair out for good only while the room
                                        // has a single surface; once it is split, another piece
                                        // may still lie over the same room.
                                        if (list.size() == 1)
                                            raisePairValue(pairs, r, q, 0);
                                        break;
                                    }
                                    raisePairValue(pairs, r, q, 1);
                                    tvxFlaecheMitPunkten cut = common.front();
                                    const double cutArea = cut.getArea(true);
                                    // A common part below the threshold does not make q the
                                    // neighbour. This also protects a surface already cut to its
                                    // room: the slight overlaps with the rooms tried later do not
                                    // replace its neighbour.
                                    if (cutArea < m2)
                                        break;
                                    surface.neighbourRoom = q;
                                    std::vector<tvxFlaecheMitPunkten> pieces;
                                    // The neighbour is set before this test, so a surface that is
                                    // covered almost entirely stays whole and belongs to q. With u
                                    // = 0.001 and a surface of 20, a common part of 19.995 is not
                                    // below 19.99 and nothing is cut; one of 12 goes on to the
                                    // difference.
                                    if (!(cutArea < surface.outline.getArea(true) - 10.0 * u) ||
                                        tvxFlaechenUtil::booleanOper(surface.outline, cut,
                                                                     tvxFlaechenUtil::kDifference,
                                                                     pieces) < 1)
                                        break;
                                    bool crossed = false;
                                    for (std::size_t k = 0; k < pieces.size(); ++k) {
                                        if (roomMarkersPointCount(pieces[k]) > 4)
                                            pieces[k].cleanObsoleteKonturKanten(tol);
                                        if (pieces[k].hasLoecher()) {
                                            // A remainder round the cut: the surface is cut
                                            // across through the common part.
                                            cut.cleanObsoleteKonturKanten(tol);
                                            std::vector<tvxFlaecheMitPunkten> halves;
                                            if (splitAreaByBand(surface.outline, cut, halves, u) &&
                                                halves.size() >= 2) {
                                                // The surface shrinks to the first half and loses
                                                // its neighbour again, as it is not yet known which
                                                // half lies over q. The other halves join the list
                                                // and are examined in their turn; this one goes
                                                // round again at once if it still overlaps the floor
                                                // at hand.
                                                surface.outline = halves[0];
                                                surface.neighbourRoom = -1;
                                                for (std::size_t h = 1; h < halves.size(); ++h)
                                                    room.appendFlaeche(pass, 0).outline = halves[h];
                                                restart = extentsOverlapShifted(
                                                    list[si].outline, other.floors[ji].outline,
                                                    shift);
                                                crossed = true;
                                                break;
                                            }
                                        } else if (roomMarkersPointCount(pieces[k]) >= 8) {
                                            // A part split off here is appended to pieces, and as
                                            // the loop reads the size anew it is cleaned and
                                            // checked like the others.
                                            splitAtTouchingEdge(pieces, k, cut, tol);
                                        }
                                    }
                                    if (crossed)
                                        continue;
                                    bool large = false;
                                    for (std::size_t k = pieces.size(); k-- > 0;) {
                                        double a = pieces[k].getArea(true);
                                        if (a < m2) {
                                            pieces[k].cleanObsoleteKonturKanten(tol);
                                            a = pieces[k].getArea(true);
                                        }
                                        if (a > m2)
                                            large = true;
                                        // Slivers under a hundredth of the threshold and
                                        // degenerate outlines are dropped. With m2 = 1, a
                                        // remainder of 0.005 goes, 0.4 stays as a small piece and
                                        // 1.5 counts as large. The loop runs backwards so that
                                        // erasing does not disturb the indices still to come.
                                        if ((a > 0.0 && a < 0.01 * m2) ||
                                            (a == 0.0 && roomMarkersPointCount(pieces[k]) < 4))
                                            pieces.erase(pieces.begin() +
                                                         static_cast<std::ptrdiff_t>(k));
                                    }
                                    // Without a single large remainder the surface is not cut at
                                    // all: a surface of 20 with strips of 0.6 and 0.8 left over
                                    // remains whole and keeps q as its neighbour.
                                    if (!large)
                                        break;
                                    // Small remainders that touch the cut are joined to it so that
                                    // they do not become surfaces themselves. uniteAreas comes
                                    // last in the condition because it changes the cut.
                                    for (std::size_t k = pieces.size(); k-- > 0;) {
                                        if (pieces[k].getArea(true) < m2 &&
                                            pieces[k].isAdjacentTo(cut, tol) &&
                                            uniteAreas(cut, pieces[k]))
                                            pieces.erase(pieces.begin() +
                                                         static_cast<std::ptrdiff_t>(k));
                                    }
                                    list[si].outline = cut;
                                    list[si].exposure = 0;
                                    // The remainders start without a neighbour and are visited
                                    // later in the loop over si, where they can find another room.
                                    for (const tvxFlaecheMitPunkten& piece : pieces)
                                        room.appendFlaeche(pass, 0).outline = piece;
                                }
                            }
                        }

                        // C. Not over a room: covered by the neighbour storey's outline or not.
                        // (The list may grow below: the surface is reached by its index.)
                        if (list[si].neighbourRoom < 0 && list[si].exposure == -1) {
                            // The surface counts as outside until an outline of the neighbour
                            // storey is found to cover it; one with holes is not tested and stays
                            // outside. Ceilings that calcCeilings has already marked do not get
                            // here, as their exposure is no longer -1.
                            list[si].exposure = 1;
                            if (!list[si].outline.hasLoecher()) {
                                for (tUmrissInfo& o : outlines) {
                                    roomMarkersToHeightOf(o.outline, list[si].outline);
                                    std::vector<tvxFlaecheMitPunkten> common;
                                    if (tvxFlaechenUtil::booleanOper(list[si].outline, o.outline,
                                                                     tvxFlaechenUtil::kIntersection,
                                                                     common) < 1)
                                        continue;
                                    // When the first outline met is a nested one, the surface
                                    // remains outside.
                                    if (o.nested == 1)
                                        break;
                                    list[si].exposure = 0;
                                    std::vector<tvxFlaecheMitPunkten> rest;
                                    // A surface partly under the outline is divided: of an area of
                                    // 30 with 18 in common, the surface keeps the 18 as covered
                                    // and the other 12 become outside surfaces. Parts of the rest
                                    // below the threshold are dropped.
                                    if (common[0].getArea(true) <
                                            list[si].outline.getArea(true) - u &&
                                        tvxFlaechenUtil::booleanOper(list[si].outline, common[0],
                                                                     tvxFlaechenUtil::kDifference,
                                                                     rest) > 0) {
                                        list[si].outline = common[0];
                                        for (const tvxFlaecheMitPunkten& piece : rest) {
                                            if (piece.getArea(true) < m2)
                                                continue;
                                            tFlaecheInfo& open = room.appendFlaeche(pass, 0);
                                            open.outline = piece;
                                            open.exposure = 1;
                                        }
                                    }
                                    // The first hit settles the matter unless the storey has
                                    // nested outlines, in which case the remaining ones are looked
                                    // at too.
                                    if (!anyNested)
                                        break;
                                }
                            }
                        }
                        // Puts a bound on the splitting. The surfaces not reached keep the state
                        // they were created with and still go through D and E.
                        if (list.size() > 100)
                            break;
                    }

                    // D. Pieces of one room that belong together are merged again.
                    if (list.size() >= 2) {
                        for (std::size_t k = list.size(); k-- > 0;) {
                            // Looks for leftovers that have no room opposite and are not outside.
                            // Each is joined to the first adjoining surface that has a neighbour
                            // room and takes over that neighbour; if none can be united with it,
                            // it stays on its own.
                            if (list[k].neighbourRoom >= 0 || list[k].exposure == 1)
                                continue;
                            for (std::size_t t = 0; t < list.size(); ++t) {
                                if (t == k || list[t].neighbourRoom < 0 ||
                                    !list[t].outline.isAdjacentTo(list[k].outline, tol))
                                    continue;
                                if (uniteAreas(list[t].outline, list[k].outline)) {
                                    list.items.erase(list.items.begin() +
                                                     static_cast<std::ptrdiff_t>(k));
                                    break;
                                }
                            }
                        }
                        // Decided once, before any merging. Long lists are swept until nothing
                        // changes, short ones get a single sweep, here and in the mixing step
                        // below.
                        const bool many = list.size() > 6;
                        bool merged = true;
                        while (merged) {
                            merged = false;
                            for (std::size_t l = 0; l < list.size(); ++l) {
                                // Running from the end down to l + 1 keeps the indices valid after
                                // an erase. The merged surface keeps the neighbour room of entry
                                // l, which can stand for both because their temperatures agree.
                                for (std::size_t mi = list.size(); mi-- > l + 1;) {
                                    const int a = list[l].neighbourRoom;
                                    const int b = list[mi].neighbourRoom;
                                    if (a < 0 || b < 0 ||
                                        !rooms[static_cast<std::size_t>(a)]
                                             .roomData.hasSameTemperatures(
                                                 rooms[static_cast<std::size_t>(b)].roomData) ||
                                        !list[l].outline.isAdjacentTo(list[mi].outline, tol) ||
                                        !uniteAreas(list[l].outline, list[mi].outline))
                                        continue;
                                    list.items.erase(list.items.begin() +
                                                     static_cast<std::ptrdiff_t>(mi));
                                    merged = true;
                                }
                            }
                            if (!many)
                                break;
                        }
                        if (mixedTemperature == 1) {
                            int largest = largestNeighbourSurface(list, rooms);
                            double total = 0.0;
                            double heat = 0.0;
                            double cool = 0.0;
                            int code = 3;
                            for (std::size_t k = 0; k < list.size(); ++k) {
                                const int q = list[k].neighbourRoom;
                                if (q < 0 || rooms[static_cast<std::size_t>(q)]
                                                     .roomData.m_notInLoadCalculation != 0)
                                    continue;
                                total += list[k].outline.getArea(true);
                            }
                            // Besides needing a surface to hold the result, this keeps total away
                            // from 0, by which the shares are divided.
                            if (largest >= 0 && total >= u) {
                                for (std::size_t k = 0; k < list.size(); ++k) {
                                    const int q = list[k].neighbourRoom;
                                    if (q < 0)
                                        continue;
                                    const tRaumInfo& nq = rooms[static_cast<std::size_t>(q)];
                                    if (nq.roomData.m_notInLoadCalculation != 0)
                                        continue;
                                    // The mean is weighted by area: 12 over a room at 20 degrees
                                    // and 4 over one at 16 give 0.75 * 20 + 0.25 * 16 = 19. It has
                                    // to be formed before the surfaces are united below, while
                                    // each still has its own area and neighbour.
                                    const double share = list[k].outline.getArea(true) / total;
                                    heat += share * nq.roomData.m_heatingTemp;
                                    cool += share * nq.roomData.m_coolingTemp;
                                    if (flatOf(nq) != flatOf(room) && oppositeFlatHeated == 0)
                                        code = 8;
                                }
                                tFlaecheInfo& l = list[static_cast<std::size_t>(largest)];
                                l.neighbourHeatingTemp = roomMarkersRound2(heat);
                                l.neighbourCoolingTemp = roomMarkersRound2(cool);
                                // A code other than 0 also tells step E to leave the mixed
                                // temperatures alone.
                                l.adjacency = code;
                                bool again = true;
                                while (again && list.size() > 1) {
                                    again = false;
                                    for (int k = static_cast<int>(list.size()) - 1; k >= 0;) {
                                        // The surfaces found always have a neighbour room, so q is
                                        // a valid index. The search resumes just below f whether
                                        // or not the two could be united.
                                        const int f = findAdjacentSurface(list, largest, k);
                                        if (f < 0)
                                            break;
                                        const int q =
                                            list[static_cast<std::size_t>(f)].neighbourRoom;
                                        if (rooms[static_cast<std::size_t>(q)]
                                                    .roomData.m_notInLoadCalculation == 0 &&
                                            uniteAreas(
                                                list[static_cast<std::size_t>(largest)].outline,
                                                list[static_cast<std::size_t>(f)].outline)) {
                                            list.items.erase(list.items.begin() + f);
                                            // Erasing an entry in front of the largest surface
                                            // moves it down by one: with largest = 3 and f = 1 it
                                            // is at index 2 afterwards.
                                            if (f < largest)
                                                --largest;
                                            again = true;
                                        }
                                        k = f - 1;
                                    }
                                    if (!many)
                                        break;
                                }
                            }
                        }
                    }
                }

                // The footprints are shared by all storey pairs and both passes, so the shift must
                // be undone before the next pair applies its own.
                if (!shift.isZeroLength())
                    for (int q : hs.roomIndices.items)
                        roomMarkersMove(footprints[static_cast<std::size_t>(q)], -shift);
            }

            // E. Kind, code and neighbour temperatures of every surface of this pass.
            for (int s : section) {
                const tGeschossInfo& storey = storeys[static_cast<std::size_t>(s)];
                for (int r : storey.roomIndices.items) {
                    tRaumInfo& room = rooms[static_cast<std::size_t>(r)];
                    // Spreads the gross floor area over the surfaces in proportion: with 24 gross
                    // and 20 net, a net area of 10 becomes 12. A room without net area uses the
                    // factor 1 and avoids the division.
                    const double share =
                        room.netFloorArea > 0.0 ? room.grossFloorArea / room.netFloorArea : 1.0;
                    for (tFlaecheInfo& surface : surfacesOf(room).items) {
                        surface.orientation = 9;
                        if (pass == 0) {
                            surface.normal = Vector3d(0, 0, 1);
                        } else {
                            const auto plane = outlinePlane(surface.outline);
                            // The plane normal is reversed for ceilings; an outline without a
                            // plane is treated as level and gets a normal pointing straight down.
                            surface.normal = plane ? -plane->normal() : Vector3d(0, 0, -1);
                        }
                        surface.netArea = surface.outline.getArea(true);
                        surface.area = surface.netArea * share;
                        const int q = surface.neighbourRoom;
                        if (q >= 0) {
                            surface.kind = pass == 0 ? 8 : 9;
                            // Surfaces that already carry a code from the mixing step keep their
                            // temperatures and code.
                            if (surface.adjacency == 0) {
                                const tRaumInfo& nq = rooms[static_cast<std::size_t>(q)];
                                surface.neighbourHeatingTemp = nq.roomData.m_heatingTemp;
                                surface.neighbourCoolingTemp = nq.roomData.m_coolingTemp;
                                // Later rules override earlier ones: the room type gives 1 or 3, a
                                // different flat turns that into 8 unless the setting treats such
                                // flats as heated, and a room outside the load calculation ends at
                                // 1 in every case.
                                surface.adjacency = nq.roomData.m_roomTypeCode == 8 ? 1 : 3;
                                if (flatOf(nq) != flatOf(room) && oppositeFlatHeated == 0)
                                    surface.adjacency = 8;
                                if (nq.roomData.m_notInLoadCalculation != 0)
                                    surface.adjacency = 1;
                            }
                        } else if (pass == 0) {
                            surface.kind = storey.ground == 1 ? 14 : 8;
                            // The ground storey is decided first, whatever the exposure. Elsewhere
                            // a covered floor gets 1, and both an outside floor and one never
                            // judged in step C get 0.
                            surface.adjacency = storey.ground == 1      ? 2
                                                : surface.exposure == 0 ? 1
                                                                        : 0;
                        } else {
                            // A ceiling of the topmost storey still has its exposure of -1 or 1
                            // here, so it takes the same branch as one found to be outside.
                            surface.kind = surface.exposure == 0 ? 9 : 4;
                            surface.adjacency = surface.exposure == 0 ? 1 : 0;
                        }
                    }
                }
            }
        }
    }
}

} // namespace housedesk::rooms
