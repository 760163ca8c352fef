// Drawing flat roofs (circular or polygonal) and box gutters as blocks carrying the design data
// the drain sizing reads: the roof assistant's three drawing actions.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

namespace host::db {
class BlockTableRecord;
}

// What the roof assistant holds for its drawing actions; lengths in mm, areas in m². The
// actions write back the measured roof area (outside scheme drawings) and the drawn gutter's
// length.
struct RoofAssistValues {
    CString roofName;
    double roofArea = 0.0;
    double overflowEdgeHeight = 0.0;
    double storageLevel = 0.0;
    double facadeArea = 0.0;
    CString gutterName;
    double gutterRoofArea = 0.0;
    double gutterWidth = 0.0;
    double gutterHeight = 0.0;
    double gutterAngle = 0.0;
    double gutterConstant = 5.0;
    double gutterSlope = 0.0;
    double gutterLength = 0.0;
    // The runoff coefficient chosen in the assistant for both kinds.
    double runoffCoefficient = 1.0;
};

// The three actions: each asks for its geometry on the command line and ends without drawing
// when the input is cancelled or is not a point.
void drawCircularFlatRoof(RoofAssistValues& dlg);
void drawFlatRoof(RoofAssistValues& dlg);
void drawBoxGutter(RoofAssistValues& dlg);

// Moves the drawn outline into a new flat roof block placed by `placement` (block to world)
// and measures the roof; the new block, null on failure (the outline then stays).
host::db::ObjectId makeFlatRoofBlock(RoofAssistValues& dlg, const host::geom::Matrix3d& placement,
                                     host::db::ObjectId outline);
// A new box gutter block holding the trough of the assistant's gutter.
host::db::ObjectId makeGutterBlock(RoofAssistValues& dlg);
// The trough's six faces, along +x from 0 to the gutter's length, its top edges at z 0.
void drawGutterBody(const RoofAssistValues& dlg, host::db::BlockTableRecord& block);

// A block name of the drawing made of `word`, "_" and a number: the tick count, or the next
// number after it that no block of the drawing has taken.
CString uniqueRoofBlockName(const CString& word, unsigned tick);
