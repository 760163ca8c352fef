// The host's shape commands: TRACE, POLYGON, ELLIPSE, SPLINE, POINT, ATTDEF and POLYLINE (the
// name some palettes paste for PLINE).
#pragma once

#include "platform/host/geom/Point3d.h"

#include <optional>
#include <vector>

namespace host::editor {

class Editor;

// Registers the shape commands in the host's own group.
void registerShapeCommands(Editor& editor);

// A clamped B-spline through the points (at least two, no two neighbours equal): degree
// min(3, points − 1), parameters by chord length, inner knots by averaging those parameters,
// control points solved so that the curve passes through every point.
struct SplineFit {
    int degree = 0;
    std::vector<double> knots;
    std::vector<host::geom::Point3d> controlPoints;
};
std::optional<SplineFit> fitSplineThrough(const std::vector<host::geom::Point3d>& points);

} // namespace host::editor
