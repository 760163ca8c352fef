// Pure rules of automatic fittings: angle classes of bends, tees and cross tees, leg lengths,
// and the clean-up of overlapping lines, kept apart from the drawing so they can be checked alone.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <optional>
#include <string>
#include <vector>

namespace FittingRules {

// A bend block: its angle snapped to a multiple of 15 degrees (15 ... 165) and its block name.
struct BendClass {
    int degrees = 0;
    std::string blockName;
};
// The bend block for legs enclosing `degrees`; nothing at 0 or below, at 180 or above.
std::optional<BendClass> bendClass(double degrees);

// A tee block: its branch angle (45, 60 or 90 degrees) and its block name.
struct TeeClass {
    int degrees = 0;
    std::string blockName;
};
// The tee block for a branch at `degrees` to the run; nothing outside (0, 97.5].
std::optional<TeeClass> teeClass(double degrees);

// What a junction of four ends receives.
enum class CrossKind { None, CrossTee, DoubleBranch };
CrossKind crossKind(double degrees);

// A bend angle (radians) that is practically straight or folds back gives no bend.
bool isBendAngleDegenerate(double radians);

// Outcome of the length check of a fitting's lines.
enum class LegCheck { Ok, Warning, Error };
struct LegLength {
    LegCheck check = LegCheck::Ok;
    double length = 0.0; // leg length to insert with (0 on error)
};
// Leg length for a fitting whose shortest line is `shortest` long, with fitting scale `scale`
// and drawing unit `unit`: the full scale when every line takes two legs and a unit to spare,
// a reduced leg otherwise, and an error when the line is shorter than four units.
LegLength legLength(double shortest, double scale, double unit);

// The closeness limit of the clean-up for a snap tolerance.
double closenessLimit(double snapTolerance);

// A straight line as two points.
struct Segment {
    host::geom::Point3d start;
    host::geom::Point3d end;
    bool operator==(const Segment&) const = default;
};

// p lies on the segment within d (within the host's default tolerance for a segment shorter
// than d).
bool pointOnSegment(const host::geom::Point3d& p, const Segment& segment, double d);

// Of the end points of both segments, the pair farthest apart; the first segment's own ends
// win ties, a later pair wins only when strictly farther.
Segment longerSpan(const Segment& first, const Segment& second);

// Two segments lie on one straight line: directions within 1e-4 radians (either sense) or
// coinciding carrier lines.
bool onOneStraightLine(const Segment& first, const Segment& second);

// What the clean-up does with a pair of collinear lines of one kind.
struct OverlapResult {
    bool eraseSecond = false;
    bool firstChanged = false;
    Segment first; // the first line after the merge
};
// The merge of a second line lying along the first, closeness limit d: unchanged when the second
// does not touch the first; else the second goes and the first spans both.
OverlapResult mergeOverlap(const Segment& first, const Segment& second, double d);

// Adds a problem point unless an equal one is listed; true when added.
bool addProblemPoint(std::vector<host::geom::Point3d>& points, const host::geom::Point3d& point);

// Whether two media codes may share one network when mixed media are allowed: never with gas,
// and two water media only as warm water with its circulation.
bool mixedMediaJoin(const std::string& codeA, const std::string& codeB, const std::string& gasCode,
                    const std::string& waterKeyA, const std::string& waterKeyB);

// A layer's medium and trade, as dictionary keys; empty where the name carries none.
struct LayerMedium {
    std::string medium;
    std::string trade;
};

// Whether a fitting may join pipes of two media that the rule above lets mix: one medium (or
// a layer of no medium) always; two media only of the sanitary trade, whose water and gas rules
// above decide (warm water meets its circulation, waste water its ventilation). Flow never
// meets return, heating never water: each of those media is a circuit of its own, and lines
// that merely touch across them stay apart. Only a line a tool draws from one to the other on
// purpose (a bypass) joins them, which the fittings context knows by the line's mark.
bool mediaMayMeet(const LayerMedium& a, const LayerMedium& b);

// Where a fitting's legs end after placement and the block's axes at the fitting point.
struct Placement {
    std::string blockName;
    int degrees = 0;
    std::vector<host::geom::Point3d> joints; // new joint end of each leg, in leg order
    host::geom::Vector3d xAxis;
    host::geom::Vector3d yAxis;
    host::geom::Vector3d zAxis;
};

// A bend at `point` with legs leaving along the unit directions d1 and d2, leg length `leg`,
// legs enclosing `degrees`: leg 1 keeps its direction, leg 2 is turned to the snapped angle.
// Nothing when the angle has no bend block or the legs are parallel.
std::optional<Placement> placeBend(const host::geom::Point3d& point, const host::geom::Vector3d& d1,
                                   const host::geom::Vector3d& d2, double leg, double degrees);

// A tee with the run along d1, d2 and the branch d3 at `degrees` to leg 1: the run legs keep
// their directions, the branch is turned to the snapped angle. Nothing outside the tee classes.
std::optional<Placement> placeTee(const host::geom::Point3d& point, const host::geom::Vector3d& d1,
                                  const host::geom::Vector3d& d2, const host::geom::Vector3d& d3,
                                  double leg, double degrees);

} // namespace FittingRules
