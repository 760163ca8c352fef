// The entities of the fitting blocks (flanges, caps, reducers) in millimetres, computed from the
// pipe-material records.
#pragma once

#include "plantools/pipes2d/PipeMaterialRecords.h"
#include "platform/host/geom/Point3d.h"

#include <string>
#include <vector>

namespace plantools::pipes2d {

// How an entity of a fitting block is drawn (all lie on layer "0").
enum class BlockStyle {
    Outline,           // continuous, colour by block, default lineweight
    OutlineAxisWeight, // as Outline with the axis lineweight
    Axis,              // axis linetype, lineweight and colour
    AxisByBlock,       // axis linetype and lineweight, colour by block
    Seam,              // continuous, axis colour and axis lineweight
    Hidden,            // hidden-line linetype, lineweight and colour
    SealingFace,       // continuous, axis colour and hidden-line lineweight
};

struct BlockPrimitive {
    enum class Kind { Line, Arc, Circle };
    Kind kind = Kind::Line;
    host::geom::Point3d start; // a line's ends
    host::geom::Point3d end;
    host::geom::Point3d centre; // an arc's or circle's
    double radius = 0.0;
    double startAngle = 0.0; // radians, counter-clockwise
    double endAngle = 0.0;
    BlockStyle style = BlockStyle::Outline;
};

// The entities in the order they are made, and the regions as lists of entity indices.
struct BlockGeometry {
    std::vector<BlockPrimitive> entities;
    std::vector<std::vector<int>> regions;
};

// The side view of a flange: weld-neck ("S_FL") or, with `flat`, the flat kind ("S_FLT").
BlockGeometry flangeSideGeometry(const tFlanschDaten& flange, bool flat);
// The flange seen from above, face down ("H_FL"): bolt holes behind the pipe are left out.
BlockGeometry flangeBackGeometry(const tFlanschDaten& flange, int axisOvershoot);
// The flange seen from above, face up ("V_FL").
BlockGeometry flangeFrontGeometry(const tFlanschDaten& flange, int axisOvershoot);
// The cap ("S_KA"): base on x = 0, apex at x = Hc.
BlockGeometry capGeometry(const tKappenDaten& cap, int axisOvershoot);
// The reducer: kind 12 concentric ("S_REDK"), 13 eccentric ("S_REDE").
BlockGeometry reducerGeometry(const tReduzierungDaten& reducer, int kind);

// The angles in degrees of a flange's bolt holes, (i + 0.5) x 360 / n; with `behindPipe` those
// strictly between 270 - c and 270 + c, c = asin((D/2 + Dl/2) / (Dk/2)), are left out.
std::vector<double> boltHoleAngles(const tFlanschDaten& flange, bool behindPipe);

// The names the fitting blocks are built and inserted under: "S_FL%d_%d" (weld-neck) or
// "S_FLT%d_%d" (flat), "H_FL%d_%d", "V_FL%d_%d", "S_KA%d", "S_REDK%d_%d" (kind 12) or
// "S_REDE%d_%d" (kind 13, larger DN first).
std::string flangeSideBlockName(int dn, int pn, bool flat);
std::string flangeBackBlockName(int dn, int pn);
std::string flangeFrontBlockName(int dn, int pn);
std::string capBlockName(int dn);
std::string reducerBlockName(int dnLarge, int dnSmall, int kind);

} // namespace plantools::pipes2d
