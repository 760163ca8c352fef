// The drag functions of the L-line, U-line and vertex inputs, and the state they share with the
// line commands that run them.
#pragma once

#include "plantools/connect/lines/LineGeometry.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Jig.h"

#include <utility>
#include <vector>

namespace plantools::connect {

// One drag runs at a time on the host's one thread; the commands fill this before they drag and
// read the corners after.
struct LineDragState {
    host::geom::Point3d first;   // L and U: the first point; vertex input: the start
    host::geom::Point3d second;  // U: the second point
    host::geom::Point3d cursor;  // the last cursor position followed
    host::geom::Point3d current; // vertex input: the last vertex
    host::geom::Point3d end;     // vertex input: the point the input leads to
    host::geom::Point3d lCorner;
    UCorners uCorners;
    // The direction of the crossbar (radians); set by ULINIE and kept for LLINIE.
    double crossbarAngle = 0.0;
    bool isometric = false;
    bool flat = false;
    // Set before a drag: the first cursor position has no rubber band to erase.
    bool firstDraw = true;
    // The rubber band on the screen now, drawn again to erase it (XOR).
    std::vector<std::pair<host::geom::Point3d, host::geom::Point3d>> rubberBand;
};
LineDragState& lineDragState();

// Takes the rubber band off the screen.
void eraseRubberBand();

// Each fills the matrix with the move from the drag's base to the cursor and draws the rubber
// band for the cursor; RTNORM.
int dragLLine(host::editor::ads_point cursor, host::editor::ads_matrix matrix);
int dragULine(host::editor::ads_point cursor, host::editor::ads_matrix matrix);
// Also corrects the cursor by the ortho rule when "ORTHOMODE" is on.
int dragVertexPoint(host::editor::ads_point cursor, host::editor::ads_matrix matrix);

} // namespace plantools::connect
