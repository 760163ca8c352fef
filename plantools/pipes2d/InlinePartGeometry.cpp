// The inline parts' kinds, names, symbols and the flange pair's cut, in block coordinates.
#include "plantools/pipes2d/InlinePartGeometry.h"

#include <cmath>
#include <cstdio>

using host::geom::Point3d;

namespace plantools::pipes2d {

namespace {

// Describes inline parts between two flanges: block name, symbol, the cut across the pipe and the
// check for room. Symbols are drawn with the pipe along y, from 0 to the part's length, and x
// across it; einbauteilCommand therefore passes the pipe angle less 90 degrees on insertion.
// SymbolBuilder collects the lines, circles and arcs in the default Outline style and adds no
// regions. The functions keep no state, and an unknown kind gives an empty result instead of an
// error.
struct SymbolBuilder {
    BlockGeometry geometry;

    void line(double x1, double y1, double x2, double y2)
    {
        BlockPrimitive e;
        e.kind = BlockPrimitive::Kind::Line;
        e.start = Point3d(x1, y1, 0.0);
        e.end = Point3d(x2, y2, 0.0);
        geometry.entities.push_back(e);
    }
    void circle(double x, double y, double radius)
    {
        BlockPrimitive e;
        e.kind = BlockPrimitive::Kind::Circle;
        e.centre = Point3d(x, y, 0.0);
        e.radius = radius;
        geometry.entities.push_back(e);
    }
    void arc(double x, double y, double radius, double startAngle, double endAngle)
    {
        BlockPrimitive e;
        e.kind = BlockPrimitive::Kind::Arc;
        e.centre = Point3d(x, y, 0.0);
        e.radius = radius;
        e.startAngle = startAngle;
        e.endAngle = endAngle;
        geometry.entities.push_back(e);
    }
};

double direction(double x1, double y1, double x2, double y2)
{
    return std::atan2(y2 - y1, x2 - x1);
}

} // namespace

std::optional<std::string> inlinePartPrefix(int kind)
{
    // Entry 0 belongs to kind 2, so kind 13 reads entry 11; the table and the bounds below must
    // change together.
    static const char* const prefixes[] = {"AV1",  "AV4",  "KL_",  "RK_", "SF1", "MVRS",
                                           "MVRH", "MVLH", "MVLS", "P__", "DP_", "WMZ"};
    if (kind < 2 || kind > 13)
        return std::nullopt;
    return std::string(prefixes[kind - 2]);
}

std::string inlinePartBlockName(int kind, int dn, int pn, int length, const std::string& medium)
{
    const std::optional<std::string> prefix = inlinePartPrefix(kind);
    if (!prefix)
        return {};
    // Prefix, three integers and separators need at most 42 characters, so they fit; the medium is
    // appended outside the buffer and may have any length. Kind 4 with 80, 16 and 180 gives
    // "V_KL_80_16_180_" before the medium.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "V_%s%d_%d_%d_", prefix->c_str(), dn, pn, length);
    return buffer + medium;
}

std::optional<InlinePartSymbol> inlinePartSymbol(int kind, const tFlanschDaten& flange,
                                                 double length)
{
    if (kind < 2 || kind > 13)
        return std::nullopt;
    const double L = length;
    // The main symbol keeps the plate thickness clear at both ends, running from y = b to L - b.
    const double b = flange.plateThickness;
    // Whole-millimetre halves, truncated as the flange tables are.
    const double h = flange.outerDiameter / 2;
    const double k = flange.plateThickness / 2;
    const double mid = L / 2;
    SymbolBuilder s;
    InlinePartSymbol symbol;
    auto cross = [&] {
        s.line(-h, b, h, L - b);
        s.line(h, b, -h, L - b);
    };
    auto body = [&] {
        s.line(-h, b, -h, L - b);
        s.line(h, b, h, L - b);
        s.line(-h, b, h, L - b);
    };
    switch (kind) {
    case 2:
    case 3:
        cross();
        s.circle(0, mid, h);
        break;
    case 4:
        body();
        s.circle(0, mid, k);
        break;
    case 5:
        body();
        s.circle(-h, b, k);
        break;
    case 6: {
        cross();
        // A quarter of the clear length puts both outer ends of the bracket on the diagonals. With
        // L = 200, b = 20 and h = 100, m is 40, and the lines run (50, 60), (100, 100), (50, 140).
        const double m = (L - 2 * b) / 4;
        const double half = h / 2.0;
        s.line(half, b + m, h, mid);
        s.line(h, mid, half, L - b - m);
        break;
    }
    case 7:
        cross();
        // The side flange stands L / 2 off the axis, and the two lines to it stop b short of that,
        // as the symbol does at its ends. Kind 10 is the mirror image.
        symbol.sideFlange = SymbolFlange{Point3d(L / 2, mid, 0.0), -90.0};
        s.line(0, mid, L / 2 - b, mid + h);
        s.line(0, mid, L / 2 - b, mid - h);
        break;
    case 10:
        cross();
        symbol.sideFlange = SymbolFlange{Point3d(-L / 2, mid, 0.0), 90.0};
        s.line(0, mid, b - L / 2, mid + h);
        s.line(0, mid, b - L / 2, mid - h);
        break;
    case 8:
    case 9:
        cross();
        // Arcs run counter-clockwise between the diagonals' directions. With L = 200, b = 20 and h
        // = 100 this one goes from -38.7 to 38.7 degrees on the right, and the next from 141.3
        // through 180 on the left; swapped ends would draw the complementary arcs.
        s.arc(0, mid, h, direction(-h, L - b, h, b), direction(-h, b, h, L - b));
        s.arc(0, mid, h, direction(h, b, -h, L - b), direction(h, L - b, -h, b));
        break;
    case 11: {
        // The circle takes 66 percent of the length and c is the rest at each end: L = 200 gives r
        // = 66 and c = 34, where the stubs from the flanges meet it.
        const double r = 0.66 * L / 2;
        const double c = (L - 0.66 * L) / 2;
        s.line(0, b, 0, c);
        s.line(0, L - b, 0, L - c);
        s.line(-r, mid, 0, mid + r);
        s.line(0, mid + r, r, mid);
        s.circle(0, mid, r);
        break;
    }
    case 12: {
        const double r = 0.66 * L / 2;
        const double e = (L - 0.66 * L) / 2;
        // Halfway between b and e: L = 200 and b = 20 give e = 34 and g = 27. There the line forks
        // to the two circles, which touch each other on the axis.
        const double g = (L - 0.66 * L - 2 * b) / 4 + b;
        s.line(0, b, 0, g);
        s.line(-r, e, -r, g);
        s.line(-r, g, r, g);
        s.line(r, g, r, e);
        s.line(0, L - b, 0, L - g);
        s.line(-r, L - e, -r, L - g);
        s.line(-r, L - g, r, L - g);
        s.line(r, L - g, r, L - e);
        s.circle(-r, mid, r);
        s.circle(r, mid, r);
        s.line(-2 * r, mid, -r, mid + r);
        s.line(-r, mid + r, 0, mid);
        s.line(2 * r, mid, r, mid + r);
        s.line(r, mid + r, 0, mid);
        break;
    }
    case 13:
        s.line(-h, b, -h, L - b);
        s.line(h, b, h, L - b);
        symbol.text = SymbolText{"WMZ", Point3d(0, mid, 0.0), (L - 2 * b) / 2.5};
        break;
    default:
        break;
    }
    symbol.geometry = std::move(s.geometry);
    return symbol;
}

FlangePairCut flangePairCut(const Point3d& a, const Point3d& b, double flangeLengthA,
                            double flangeLengthB, double halfWidth)
{
    // Coinciding points give angle 0, so the axis then falls along x. The flange lengths and half
    // width are not scaled here and must be in the points' unit.
    const double along = std::atan2(b.y - a.y, b.x - a.x);
    const double ux = std::cos(along), uy = std::sin(along);
    // Square to the pair's axis.
    const double nx = -uy, ny = ux;
    FlangePairCut cut;
    cut.outerA = Point3d(a.x - ux * flangeLengthA, a.y - uy * flangeLengthA, a.z);
    cut.outerB = Point3d(b.x + ux * flangeLengthB, b.y + uy * flangeLengthB, b.z);
    auto across = [&](const Point3d& p) {
        // The point on the right of the direction from a to b comes first, at both cuts, so equal
        // indices lie on the same side of the pipe.
        return std::array<Point3d, 2>{Point3d(p.x - nx * halfWidth, p.y - ny * halfWidth, p.z),
                                      Point3d(p.x + nx * halfWidth, p.y + ny * halfWidth, p.z)};
    };
    cut.crossA = across(cut.outerA);
    cut.crossB = across(cut.outerB);
    return cut;
}

double inlinePartHalfLength(int length, int flangeLength, double unit)
{
    // The 2 is the extra that einbauteilCommand leaves between the flanges, 1 before the part and
    // 1 after. Length 200 and flange length 50 give (200 + 2 + 100) / 2 = 151 at unit 1.
    return (length + 2 + 2.0 * flangeLength) * unit / 2.0;
}

bool inlinePartFits(const Point3d& point, const Point3d& lineStart, const Point3d& lineEnd,
                    double halfLength)
{
    // An exact fit counts as fitting. Only the distances to the two ends are compared; whether the
    // point lies on the line is not tested.
    return halfLength <= point.distanceTo(lineStart) && halfLength <= point.distanceTo(lineEnd);
}

} // namespace plantools::pipes2d
