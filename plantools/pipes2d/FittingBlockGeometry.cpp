// Fitting block entities in millimetres; integer dimensions are halved as whole numbers.
#include "plantools/pipes2d/FittingBlockGeometry.h"

#include "plantools/app/PointOps.h"
#include "plantools/pipes2d/PipeGeometry.h"

#include <algorithm>
#include <cmath>

namespace plantools::pipes2d {

using host::geom::Point3d;

namespace {

// Turns flange, cap and reducer records into lists of lines, arcs and circles, plus regions that
// name their edges by position in that list. Nothing here touches the drawing:
// CPipeContext::defineBlock later makes the entities in list order and looks the region edges up
// by the same indices. The order of the push_back calls is therefore part of the result, and
// inserting or moving one means renumbering that view's regions. The name functions at the end
// give the keys under which the blocks are stored.
BlockPrimitive line(double x1, double y1, double x2, double y2, BlockStyle style)
{
    BlockPrimitive p;
    p.kind = BlockPrimitive::Kind::Line;
    p.start = Point3d(x1, y1, 0);
    p.end = Point3d(x2, y2, 0);
    p.style = style;
    return p;
}

BlockPrimitive arc(double cx, double cy, double r, double a0, double a1, BlockStyle style)
{
    BlockPrimitive p;
    p.kind = BlockPrimitive::Kind::Arc;
    p.centre = Point3d(cx, cy, 0);
    p.radius = r;
    p.startAngle = a0;
    p.endAngle = a1;
    p.style = style;
    return p;
}

BlockPrimitive circle(double cx, double cy, double r, BlockStyle style)
{
    BlockPrimitive p;
    p.kind = BlockPrimitive::Kind::Circle;
    p.centre = Point3d(cx, cy, 0);
    p.radius = r;
    p.style = style;
    return p;
}

// Four lines of a rectangle: along the top from left to right, down the right side, back along
// the bottom, up the left side.
void rectangle(BlockGeometry& g, double left, double right, double top, double bottom,
               BlockStyle style)
{
    // Each line starts where the one before it ended, so the four can close a region; one call
    // takes up four indices.
    g.entities.push_back(line(left, top, right, top, style));
    g.entities.push_back(line(right, top, right, bottom, style));
    g.entities.push_back(line(right, bottom, left, bottom, style));
    g.entities.push_back(line(left, bottom, left, top, style));
}

// The two centre lines across a flange seen from above.
void centreCross(BlockGeometry& g, const tFlanschDaten& f, int overshoot)
{
    // The cross takes indices 0 and 1, which is why the regions of both views from above count
    // from 2.
    const double reach = f.outerDiameter / 2 + overshoot;
    g.entities.push_back(line(-reach, 0, reach, 0, BlockStyle::Axis));
    g.entities.push_back(line(0, -reach, 0, reach, BlockStyle::Axis));
}

void boltHoles(BlockGeometry& g, const tFlanschDaten& f, bool behindPipe)
{
    for (double angle : boltHoleAngles(f, behindPipe)) {
        // The hole starts on the positive x-axis at the bolt circle's radius and is then turned
        // about the flange centre.
        Point3d centre(f.boltCircle / 2, 0, 0);
        plantools::app::rotatePointInPlane(centre, Point3d(), angle, 2);
        g.entities.push_back(circle(centre.x, centre.y, f.boltHole / 2, BlockStyle::Seam));
    }
}

} // namespace

std::vector<double> boltHoleAngles(const tFlanschDaten& f, bool behindPipe)
{
    std::vector<double> angles;
    // A count outside 1 to 1000 yields no angles, so the flange gets no holes and the division by
    // boltCount below never meets zero.
    if (f.boltCount <= 0 || f.boltCount > 1000)
        return angles;
    double c = 0.0;
    if (behindPipe) {
        // The radius is cut to whole millimetres. Bolt circle 160, pipe 114 and hole 18 give 80
        // and a reach of 57 + 9 = 66, so c = asin(66 / 80), about 55.6 degrees.
        const int circleRadius = f.boltCircle / 2;
        const double reach = f.pipeDiameter / 2 + f.boltHole / 2;
        // A bolt circle no wider than pipe and hole hides the whole lower half.
        c = (circleRadius > 0 && reach < circleRadius)
                ? std::asin(reach / circleRadius) * 180.0 / kPi
                : 90.0;
    }
    for (int i = 0; i < f.boltCount; ++i) {
        const double angle = (i + 0.5) * 360.0 / f.boltCount;
        // In that example 8 bolts start at 22.5 in steps of 45, and those at 247.5 and 292.5 lie
        // between 214.4 and 325.6 and are skipped. The bounds are strict: with c = 90 and 3 bolts
        // the hole at 180 stays and the one at 300 goes.
        if (behindPipe && angle > 270.0 - c && angle < 270.0 + c)
            continue;
        angles.push_back(angle);
    }
    return angles;
}

BlockGeometry flangeSideGeometry(const tFlanschDaten& f, bool flat)
{
    BlockGeometry g;
    const double dd = f.sealingDiameter / 2, df = f.outerDiameter / 2, dh = f.hubDiameter / 2;
    const double d = f.pipeDiameter / 2;
    const double hd = f.sealingHeight, t = f.plateThickness, lf = f.length;
    // The y at which the cone meets the straight pipe end: length 50 and neckLength 10 give -40,
    // leaving 10 mm down to the end at -50.
    const double neck = f.neckLength - f.length;
    rectangle(g, -dd, dd, 0, -hd, BlockStyle::SealingFace);
    rectangle(g, -df, df, -hd, -t, BlockStyle::Outline);
    // The plate thickness counts from the sealing face at y = 0, so the second rectangle begins
    // below the first instead of overlapping it.
    g.regions = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    if (!flat) {
        g.entities.push_back(line(-dh, -t, -d, neck, BlockStyle::Outline));
        g.entities.push_back(line(-d, neck, -d, -lf, BlockStyle::Outline));
        g.entities.push_back(line(-d, -lf, d, -lf, BlockStyle::Seam));
        g.entities.push_back(line(d, -lf, d, neck, BlockStyle::Outline));
        g.entities.push_back(line(d, neck, dh, -t, BlockStyle::Outline));
        g.entities.push_back(line(dh, -t, -dh, -t, BlockStyle::Outline));
        // Kept out of the region, because it would cut the closed outline 8 to 13 in two.
        g.entities.push_back(line(-d, neck, d, neck, BlockStyle::Seam));
        g.regions.push_back({8, 9, 10, 11, 12, 13});
        g.entities.push_back(line(0, 0, 0, -lf, BlockStyle::Axis));
    } else {
        g.entities.push_back(line(0, 0, 0, -t, BlockStyle::AxisByBlock));
    }
    return g;
}

BlockGeometry flangeBackGeometry(const tFlanschDaten& f, int overshoot)
{
    BlockGeometry g;
    const double df = f.outerDiameter / 2, dh = f.hubDiameter / 2, d = f.pipeDiameter / 2;
    // Where the pipe meets the flange and hub circles; a pipe as wide leaves no gap.
    const double a = df > 0 ? std::asin(std::min(1.0, d / df)) : kPi / 2;
    const double b = dh > 0 ? std::asin(std::min(1.0, d / dh)) : kPi / 2;
    centreCross(g, f, overshoot);
    // At a - 90 degrees the circle's x equals the pipe radius: radii 110 and 55 give a = 30
    // degrees, so the visible arc runs from -60 to 240, and 110 x cos(-60) = 55. The hidden flange
    // arc below swaps the two angles and completes the circle.
    g.entities.push_back(arc(0, 0, df, a - kPi / 2, 3 * kPi / 2 - a, BlockStyle::Outline));
    g.entities.push_back(
        arc(0, 0, dh, b - kPi / 2, 3 * kPi / 2 - b, BlockStyle::OutlineAxisWeight));
    g.entities.push_back(arc(0, 0, d, 0, kPi, BlockStyle::OutlineAxisWeight));
    g.entities.push_back(arc(0, 0, d, kPi, 0, BlockStyle::Hidden));
    g.entities.push_back(arc(0, 0, df, 3 * kPi / 2 - a, a - kPi / 2, BlockStyle::Hidden));
    // Holes come last because their number varies; the outer circle's two arcs keep indices 2 and
    // 6 whatever the bolt count.
    boltHoles(g, f, true);
    g.regions = {{2, 6}};
    return g;
}

BlockGeometry flangeFrontGeometry(const tFlanschDaten& f, int overshoot)
{
    BlockGeometry g;
    centreCross(g, f, overshoot);
    g.entities.push_back(circle(0, 0, f.outerDiameter / 2, BlockStyle::Outline));
    g.entities.push_back(
        circle(0, 0, f.pipeDiameter / 2 - f.wallThickness, BlockStyle::OutlineAxisWeight));
    g.entities.push_back(circle(0, 0, f.sealingDiameter / 2, BlockStyle::OutlineAxisWeight));
    boltHoles(g, f, false);
    g.regions = {{2}};
    return g;
}

BlockGeometry capGeometry(const tKappenDaten& cap, int overshoot)
{
    BlockGeometry g;
    const double rc = cap.radius, hc = cap.height;
    // The crown spans 30 degrees to either side, so its ends lie at y = rc / 2 and at this x.
    // Radius 100 and height 40 put the centre at -60, the ends at 26.6 and the apex at 40.
    const double crownX = hc - rc + rc * std::cos(kPi / 6);
    g.entities.push_back(line(0, 0, hc + overshoot, 0, BlockStyle::Axis));
    g.entities.push_back(line(0, -rc / 2, 0, rc / 2, BlockStyle::Seam));
    g.entities.push_back(arc(hc - rc, 0, rc, -kPi / 6, kPi / 6, BlockStyle::Outline));
    g.entities.push_back(line(0, rc / 2, crownX, rc / 2, BlockStyle::Outline));
    g.entities.push_back(line(0, -rc / 2, crownX, -rc / 2, BlockStyle::Outline));
    g.regions = {{1, 2, 3, 4}};
    return g;
}

BlockGeometry reducerGeometry(const tReduzierungDaten& r, int kind)
{
    BlockGeometry g;
    // d1 is half the large end, but d2 is the whole small diameter. Eccentric, 114 to 60: the left
    // side stays straight at -57, the small end runs from -57 to 3, and the axis ends at its
    // middle, -27.
    const double d1 = r.diameterLarge / 2, d2 = r.diameterSmall;
    const bool eccentric = kind == 13;
    const double length = eccentric ? r.lengthEccentric : r.lengthConcentric;
    const double smallLeft = eccentric ? -d1 : -d2 / 2;
    const double smallRight = eccentric ? -d1 + d2 : d2 / 2;
    if (eccentric)
        g.entities.push_back(line(0, 0, -std::fabs(r.diameterLarge - r.diameterSmall) / 2, length,
                                  BlockStyle::Axis));
    else
        g.entities.push_back(line(0, 0, 0, length, BlockStyle::Axis));
    g.entities.push_back(line(-d1, 0, d1, 0, BlockStyle::Seam));
    // The large end is listed twice in different styles; the region uses this second line, index
    // 2, and leaves out index 1.
    g.entities.push_back(line(-d1, 0, d1, 0, BlockStyle::OutlineAxisWeight));
    g.entities.push_back(
        line(smallLeft, length, smallRight, length, BlockStyle::OutlineAxisWeight));
    g.entities.push_back(line(-d1, 0, smallLeft, length, BlockStyle::Outline));
    g.entities.push_back(line(d1, 0, smallRight, length, BlockStyle::Outline));
    g.regions = {{2, 3, 4, 5}};
    return g;
}

std::string flangeSideBlockName(int dn, int pn, bool flat)
{
    return (flat ? "S_FLT" : "S_FL") + std::to_string(dn) + "_" + std::to_string(pn);
}

std::string flangeBackBlockName(int dn, int pn)
{
    return "H_FL" + std::to_string(dn) + "_" + std::to_string(pn);
}

std::string flangeFrontBlockName(int dn, int pn)
{
    return "V_FL" + std::to_string(dn) + "_" + std::to_string(pn);
}

std::string capBlockName(int dn)
{
    return "S_KA" + std::to_string(dn);
}

std::string reducerBlockName(int dnLarge, int dnSmall, int kind)
{
    // Swapped DNs would give a different name and so a second definition. A kind other than 13 is
    // named concentric, just as reducerGeometry draws it.
    return (kind == 13 ? "S_REDE" : "S_REDK") + std::to_string(dnLarge) + "_" +
           std::to_string(dnSmall);
}

} // namespace plantools::pipes2d
