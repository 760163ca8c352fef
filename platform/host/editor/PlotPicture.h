// What a plot draws, laid flat: the visible objects of a space as a view sees them (model space
// from above, or through a paper-space viewport), in their colours, line weights and texts, with
// what could not be drawn counted by kind.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point2d.h"
#include "platform/host/geom/Vector2d.h"

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host::db {
class Database;
class Entity;
} // namespace host::db

namespace host::editor {

struct PlotRgb {
    double r = 0, g = 0, b = 0;
};

// The host's index colours as printed: white (7) prints black on the white sheet.
PlotRgb plotColour(int index);

// A line as it lies in the plane of the picture; `width` is millimetres on the sheet.
struct PlotStroke {
    std::vector<geom::Point2d> points;
    PlotRgb colour;
    double width = 0.25;
};

struct PlotFill {
    std::vector<std::vector<geom::Point2d>> rings;
    PlotRgb colour;
    double alpha = 1.0;
};

// One line of text: its alignment point, and the vectors in the picture's plane that one
// capital's height spans along its baseline (the width factor in it) and upwards. The alignment
// is a share of the text's width (0 left, 0.5 centre, 1 right) and of the capital height (0
// baseline, 0.5 middle, 1 top).
struct PlotLabel {
    std::string text;
    geom::Point2d at;
    geom::Vector2d along;
    geom::Vector2d up;
    double alignX = 0;
    double alignY = 0;
    PlotRgb colour;
};

// A raster image: its file, its lower left corner and the vectors of its whole width and height.
struct PlotImage {
    db::ObjectId id;
    std::string file;
    geom::Point2d origin;
    geom::Vector2d across;
    geom::Vector2d upward;
};

struct PlotPicture {
    std::vector<PlotStroke> strokes;
    std::vector<PlotFill> fills;
    std::vector<PlotLabel> labels;
    std::vector<PlotImage> images;
    // Objects that could not be drawn, by kind ("WIPEOUT", "ACAD_TABLE" ...): each once, however
    // often the views show it.
    std::map<std::string, std::set<db::ObjectId>> notPrinted;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;

    void cover(const geom::Point2d& p);
    bool empty() const { return minX > maxX; }
};

// How a space is seen: the matrix from world coordinates to the picture's plane (its z is
// dropped), and the layers frozen in this view alone.
struct PlotView {
    geom::Matrix3d worldToPlane;
    std::vector<db::ObjectId> frozenLayers;
};

// Draws the visible objects of a space (a block table record: model space or a layout's block)
// into the picture. A layout's own paper viewport is the sheet and draws nothing; the other
// viewports draw their frames (what they show is the caller's, each clipped to its frame).
void collectPlotPicture(db::Database& db, db::ObjectId spaceId, const PlotView& view,
                        PlotPicture& picture);

// Objects a module draws itself (an architecture wall cut at its openings). For a drawing about
// to be plotted, a source gives the function that answers for one object: the chains, in the
// coordinates of the space that holds the object, drawn in place of the object's own outline;
// nothing when the object is not the module's.
using PlotOutlines = std::function<std::optional<std::vector<PointChain>>(const db::Entity&)>;
using PlotOutlineSource = std::function<PlotOutlines(db::Database&)>;
// Sets (or, with an empty source, removes) the source of the objects of one class name.
void setPlotOutlineSource(const std::string& className, PlotOutlineSource source);

} // namespace host::editor
