// PLOT: the drawing printed to a PDF file, at the drawing's scale on the smallest sheet that
// holds it.
#pragma once

#include "platform/host/editor/PlotPicture.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace host::editor {

class Editor;

// Where the drawing's scale comes from (the n of 1:n): the suite keeps it as a setting of its
// own. Nothing, or no source, plots the drawing fitted onto an A3 sheet.
using DrawingScaleSource = std::function<std::optional<double>()>;
void setDrawingScaleSource(DrawingScaleSource source);

// The sheet a plot goes on, in millimetres, upright or across.
struct PlotSheet {
    std::string name; // "A4" to "A0", or "custom" for a larger one
    double width = 0;
    double height = 0;
    double scale = 1; // the n of 1:n the plot is drawn at
};

// The margin kept free on every side of a sheet, in mm.
inline constexpr double kPlotMargin = 10.0;
// PDF readers take pages up to 200 inches a side.
inline constexpr double kPlotLargestSheet = 5080.0;

// What a viewport takes of a print's memory (kPlotMostBytes) of its own, whatever it shows: the
// frame it is cut to and its texts' clear boxes.
inline constexpr std::size_t kPlotViewportBytes = 2 * PlotCost::kOperation;

// The smallest ISO sheet, A4 to A0, either way round, whose area inside the margins holds the
// extents (drawing units = mm) at 1:`scale`; beyond A0 a sheet of its own, in whole centimetres.
// Without a scale the extents are fitted into A3 across. Nothing when the sheet would be larger
// than PDF readers take, or the scale is no number above 0.
std::optional<PlotSheet> choosePlotSheet(double width, double height, std::optional<double> scale);

// How the drawing's points are drawn (PDMODE and PDSIZE) in a view `viewHeight` drawing units high
// whose picture is `scale` times the drawing.
PlotPointStyle drawingPointStyle(Editor& ed, double viewHeight, double scale);

void registerPlotCommand(Editor& editor);

} // namespace host::editor
