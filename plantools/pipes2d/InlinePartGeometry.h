// The inline parts of 2D steel pipes in block coordinates (millimetres, pipe axis along +y from
// the origin to the part's length): their kinds, block names and symbols, and the rectangle a
// flange pair cuts out of a drawn pipe.
#pragma once

#include "plantools/pipes2d/FittingBlockGeometry.h"
#include "plantools/pipes2d/PipeMaterialRecords.h"
#include "platform/host/geom/Point3d.h"

#include <array>
#include <optional>
#include <string>

namespace plantools::pipes2d {

// The block prefix of an inline-part kind (2 to 13); none for any other kind.
std::optional<std::string> inlinePartPrefix(int kind);
// "V_%s%d_%d_%d_%s": prefix, DN, PN, length in mm and the medium's short name; empty for a kind
// without a prefix.
std::string inlinePartBlockName(int kind, int dn, int pn, int length, const std::string& medium);

// A symbol's centred text ("WMZ" of the heat meter).
struct SymbolText {
    std::string text;
    host::geom::Point3d centre;
    double height = 0.0;
};

// The side flange of a mixer: a flat flange of the part's size inserted at the point.
struct SymbolFlange {
    host::geom::Point3d point;
    double rotationDegrees = 0.0;
};

// What a part's symbol adds between its two flange plates.
struct InlinePartSymbol {
    BlockGeometry geometry;
    std::optional<SymbolText> text;
    std::optional<SymbolFlange> sideFlange;
};

// The symbol of a kind for the flange entry of its size and its length; none for a kind outside
// 2 to 13. The half widths are whole millimetres: a flange diameter of 165 gives 82.
std::optional<InlinePartSymbol> inlinePartSymbol(int kind, const tFlanschDaten& flange,
                                                 double length);

// The stretch a flange pair from a to b cuts out of the pipe lines: the two cross lines through
// a' (beyond a, away from b, by a's flange length) and b' (beyond b by b's), each reaching the
// half width (0.6 times the larger pipe diameter) to either side. Lengths are already in
// drawing units.
struct FlangePairCut {
    host::geom::Point3d outerA;
    host::geom::Point3d outerB;
    std::array<host::geom::Point3d, 2> crossA; // the cross line through outerA
    std::array<host::geom::Point3d, 2> crossB;
    // The rectangle's corners in order around it.
    std::array<host::geom::Point3d, 4> corners() const
    {
        return {crossA[0], crossA[1], crossB[1], crossB[0]};
    }
};
FlangePairCut flangePairCut(const host::geom::Point3d& a, const host::geom::Point3d& b,
                            double flangeLengthA, double flangeLengthB, double halfWidth);

// Where a part fits on a picked line: the half length h = (L + 2 + 2F)·u / 2 must reach neither
// end of the line from the insertion point.
double inlinePartHalfLength(int length, int flangeLength, double unit);
bool inlinePartFits(const host::geom::Point3d& point, const host::geom::Point3d& lineStart,
                    const host::geom::Point3d& lineEnd, double halfLength);

} // namespace plantools::pipes2d
