// Drain sizing of a flat roof or box gutter: the drain counts, the gutter's limits, and the
// sizing state (counts, picked block, captured roof shape) the roof drain dialog keeps for
// placing the drains.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

class TARVEXVARS;

// The minimum and the recommended number of drains for the flow q on drains that take qa each,
// with the drains loaded to loadPercent of their capacity: each count is the quotient raised to
// the next whole number once it passes .1 over one (4.1 on 2 gives 2, 4.5 gives 3).
// A quotient beyond kMostDrainsPerRoof leaves both counts 0 and sets tooMany.
struct DrainCounts {
    int minimum = 0;
    int recommended = 0;
    bool tooMany = false;
};
DrainCounts drainCounts(double q, double qa, double loadPercent);

// The most drains one flat roof or box gutter is sized for, and so the most one automatic
// placement puts down, or one guide line takes. The largest halls built have roofs of some
// 300,000 m²; at 300 l/(s·ha) on the smallest drains (about 1 l/s) that is some 9,000 drains,
// and real roofs are divided into many sections long before. A design beyond it comes from a
// mistyped area or rainfall, or a hostile drawing: 300,000 drains would take half a minute and
// hundreds of megabytes.
inline constexpr int kMostDrainsPerRoof = 10000;

// Box gutter dimensions a drain may be sized for: width at least 220 mm, height at least 150 mm,
// slope 0 to 10 mm/m, side walls 0 to 60 degrees off the vertical; the limits pass.
bool gutterDimensionsAllowed(double width, double height, double slope, double angle);

// The settings the sizing and the drainage balance share (0 when not set).
int getDruckrohrZuschlag();
int getJahrhundertregenVollstaendig();

// The roof drain tools' view of the drawing: 1 scheme drawing, 2 3D drawing; the drawing unit
// (drawing units per millimetre, 1 when not set); the construction height in drawing units
// (0 when not set).
int roofDrainDrawingType();
double roofDrainUnit();
double roofDrainConstructionHeight();

// What a sizing leaves for the placement: the counts, the sized gutter, the picked block, and
// the flat roof's outline as a rectangle (sides 1 and 2 from the picked corner), an L-shape
// (part A at lOrigin1 with sides 1 and 2, part B at lOrigin2 with sides 3 and 4), a circle
// round circleCentre or a scheme row (side 1 alone), in world coordinates. All zero: nothing
// sized.
struct DrainSizingState {
    int minCountGutter = 0;
    int recCountGutter = 0;
    int minCountRoof = 0;
    int recCountRoof = 0;
    double sizedGutterLength = 0.0;
    double sizedGutterHeight = 0.0;
    host::geom::Point3d pickedPosition;
    double pickedRotation = 0.0;
    // A gutter or flat roof was picked: its position and turn above are its own.
    bool blockPicked = false;
    host::geom::Vector3d roofSide1;
    host::geom::Vector3d roofSide2;
    host::geom::Vector3d roofSide3;
    host::geom::Vector3d roofSide4;
    host::geom::Point3d lOrigin1;
    host::geom::Point3d lOrigin2;
    host::geom::Vector3d circleCentre;
    // Set with the centre: a circle round the world origin is captured too.
    bool circleCaptured = false;

    bool hasSchemeRow() const;
    bool hasRectangle() const;
    bool hasLShape() const;
    bool hasCircle() const;
    bool hasGutterCount() const { return recCountGutter > 0; }
    void clearSizingState() { *this = DrainSizingState(); }
};
