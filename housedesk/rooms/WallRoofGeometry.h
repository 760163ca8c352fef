// Geometry that the room capture, the building records and the wall generator share: wall base
// and centre lines, elevations of outlines and storeys, the overlap of two segments along their
// line, and the cutting of roof contours at contour outlines and storey levels.
#pragma once

#include "housedesk/building/Contour.h"

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/CircArc3d.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Plane.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class AecDbWall;
class tvxFlaecheMitPunkten;

namespace housedesk::rooms {

// Whether one segment's midpoint, start or end, projected onto the other's line, lies strictly
// inside the other (tested A onto B first, then B onto A).
bool segmentsOverlap(const host::geom::LineSeg3d& a, const host::geom::LineSeg3d& b, double tol);
// The point lies on the segment (global tolerance) and is neither of its ends (`tol`).
bool isStrictlyInside(const host::geom::LineSeg3d& s, const host::geom::Point3d& p, double tol);

// The roof's outline, moved vertically onto the contour outline's plane, intersected with the
// contour outline; the pieces cleaned and appended to `out`. Their number.
int intersectRoofWithContour(const tvxFlaecheMitPunkten& roof, const tvxFlaecheMitPunkten& contour,
                             std::vector<tvxFlaecheMitPunkten>& out, double tol);
// Splits steep roof contours (30 degrees or more) that reach into the storey below or above
// their own at the storey levels; the pieces become new roof contours of that storey, which
// `storeyMap` (storey key → number) then holds. For stacked storeys only.
void splitRoofContours(std::vector<building::tKonturInfo>& roofs,
                       std::map<std::string, int>& storeyMap, double tol);
// The band of the roof's plane between the levels of `lower` and `upper`, wide enough to cover
// the roof.
void roofBandBetweenLevels(const building::tKonturInfo& roof, const host::geom::Point3d& lower,
                           const host::geom::Point3d& upper, tvxFlaecheMitPunkten& band);

host::geom::LineSeg3d wallBaseline(const AecDbWall& wall);
host::geom::LineSeg3d wallCentreLine(const AecDbWall& wall);
// The arc in the middle between the faces of an arced wall; none for a straight wall.
std::optional<host::geom::CircArc3d> wallCentreArc(const AecDbWall& wall);
// The baseline of the wall kept under `id`; the default segment when it is no wall.
host::geom::LineSeg3d wallBaselineOfId(host::db::ObjectId id);

// The plane an outline lies in (Newell's normal through its points, about their centre); nothing
// for an outline without surface.
std::optional<host::geom::Plane> outlinePlane(const tvxFlaecheMitPunkten& area);

// Z of the outline's first point; 0 without points.
double outlineElevation(const tvxFlaecheMitPunkten& area);
// Z of the framework storey's first point; 0 when the framework does not know the storey.
double storeyElevation(const CString& storeyKey);

// The heights at which the walls of the storey whose floor lies at `floor` (drawing units)
// stand: from the floor, less `tolerance`, up to the next storey's floor, less `tolerance`
// (walls standing on a slab or a raised floor belong to their storey); for the top storey up to
// its own height. Only `floor` ± `tolerance` when the drawing has no storey at that floor.
struct tWallBand {
    double from = 0.0;
    double to = 0.0; // excluded
    bool holds(double z) const { return z >= from && z < to; }
};
tWallBand storeyWallBand(double floor, double unit, double tolerance);

} // namespace housedesk::rooms
