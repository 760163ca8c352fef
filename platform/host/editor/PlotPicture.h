// What a plot draws, laid flat: the visible objects of a space as a view sees them (model space
// from above, or through a paper-space viewport), in their colours, line weights and texts, with
// what could not be drawn counted by kind.
#pragma once

#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/PlotIndex.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point2d.h"
#include "platform/host/geom/Vector2d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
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

// How a line is drawn: its colour and its width in millimetres on the sheet.
struct PlotPen {
    PlotRgb colour;
    double width = 0.25;
};

// A line as it lies in the plane of the picture: `count` points of the picture's (see
// PlotPicture::points) from `first` on, drawn with the picture's pen `pen`.
struct PlotStroke {
    std::size_t first = 0;
    std::uint32_t count = 0;
    std::uint32_t pen = 0;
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

// What printing keeps in memory for each thing a picture draws, in bytes, a little above what was
// measured with cairo's PDF surface (bench/plot): a print holds all of its page until the page is
// written. A line's points and a fill's corners are kept by the picture and by cairo's paths, the
// lines of a pen sharing a path; every fill, text and image is a drawing operation of its own,
// which cairo records whole with a copy of its state (a text keeps a font scaled to its size, too),
// and so is each pen of a view. A text's characters are glyphs that cairo keeps twice (for the
// operation and for the page's content), measured 51 bytes a character of one byte, 54 of two and
// 57 of three; the bytes are the text's and its copies'.
struct PlotCost {
    static constexpr std::size_t kPoint = 28;         // a point of a line, a corner of a fill
    static constexpr std::size_t kLine = 24;          // a line besides its points
    static constexpr std::size_t kOperation = 1200;   // a fill or a pen besides its points
    static constexpr std::size_t kText = 2400;        // a text line besides its characters
    static constexpr std::size_t kTextCharacter = 50; // a character of a text, as printed
    static constexpr std::size_t kTextByte = 4;       // a byte of a text's characters
    static constexpr std::size_t kImage = 2048;       // an image placed, besides its pixels
};

// What printing a text line keeps, by PlotCost: its characters as they are printed (a byte that
// begins no character of UTF-8 prints as one of its own).
std::size_t plotTextBytes(std::string_view text);

// The most memory printing a sheet may take, in MB: what it draws as PlotCost counts it (a
// viewport counts two drawing operations of its own) and its images (see PlotImageCache). A sheet
// whose drawing would take more is refused, naming this bound, before its file is asked for; an
// image that would take more is not placed.
inline constexpr std::size_t kPlotMostMegabytes = 512;
inline constexpr std::size_t kPlotMostBytes = kPlotMostMegabytes << 20;

struct PlotPicture {
    PlotPicture() = default;
    PlotPicture(PlotPicture&&) = default;
    PlotPicture& operator=(PlotPicture&&) = default;
    PlotPicture(const PlotPicture&) = delete;
    PlotPicture& operator=(const PlotPicture&) = delete;

    std::vector<PlotStroke> strokes;
    std::vector<PlotPen> pens; // each once, in the order the strokes first take them
    std::vector<PlotFill> fills;
    std::vector<PlotLabel> labels;
    std::vector<PlotImage> images;
    // Objects that could not be drawn, by kind ("WIPEOUT", "ACAD_TABLE" ...): each once, however
    // often the views show it.
    std::map<std::string, std::set<db::ObjectId>> notPrinted;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    // How much more printing the picture may take, in bytes as PlotCost counts them. What would
    // go beyond is not drawn, and the picture is marked full.
    std::size_t room = std::numeric_limits<std::size_t>::max();
    bool full = false;
    // Set with `full` when the block references drawn would expand into more objects than the
    // command's share of the bound left (host::db::kMostExpandedObjects): the reference that
    // would have gone beyond was refused before any of it was drawn.
    bool expansionRefused = false;

    void cover(const geom::Point2d& p);
    bool empty() const { return minX > maxX; }
    // Whether there is room for `bytes` more; when there is not, the picture is full.
    bool take(std::size_t bytes);
    // Adds a line of at least one point with a pen, within the room left; false when full.
    bool addStroke(const std::vector<geom::Point2d>& points, const PlotPen& pen);
    // The points of a line of the picture.
    std::span<const geom::Point2d> points(const PlotStroke& stroke) const;

private:
    // The lines' points in blocks that never move: millions of them are kept without copying
    // them as they grow, each line's points together in one block. A line's `first` is its
    // block's number times kBlockStride plus where it starts in the block.
    static constexpr std::size_t kBlockStride = std::size_t(1) << 32;
    std::vector<std::vector<geom::Point2d>> m_blocks;
    std::map<std::array<double, 4>, std::uint32_t> m_penIndex;
};

// How points are drawn: the figure (0 a dot, 1 none, 2 a cross, 3 an x, 4 a tick upwards), plus
// 32 for a circle and 64 for a square around it; `size` is the figure's height in the picture's
// plane.
struct PlotPointStyle {
    int mode = 0;
    double size = 0;
};

// The height of a point's figure in drawing units: PDSIZE above 0 as it stands, 0 five percent and
// below 0 that percentage of the height of the view the point is seen in.
double pointFigureHeight(double pdsize, double viewHeight);

// A point's figure around `at` in a style: the lines it is drawn with, a circle among them, and
// whether the point itself is marked by a dot. The figure fills the square of its size around the
// point; the tick rises half of it.
struct PointFigure {
    bool dot = false;
    std::vector<std::vector<geom::Point2d>> lines;
    double circleRadius = 0; // 0: no circle
};
PointFigure pointFigure(const PlotPointStyle& style, const geom::Point2d& at);

// How a space is seen: the matrix from world coordinates to the picture's plane (its z is
// dropped), the layers frozen in this view alone, and how its points are drawn.
struct PlotView {
    geom::Matrix3d worldToPlane;
    std::vector<db::ObjectId> frozenLayers;
    PlotPointStyle points;
};

// Objects a module draws itself (an architecture wall cut at its openings). For a drawing about
// to be plotted, a source gives the function that answers for one object: the chains, in the
// coordinates of the space that holds the object, drawn in place of the object's own outline;
// nothing when the object is not the module's.
using PlotOutlines = std::function<std::optional<std::vector<PointChain>>(const db::Entity&)>;
using PlotOutlineSource = std::function<PlotOutlines(db::Database&)>;
// Sets (or, with an empty source, removes) the source of the objects of one class name.
void setPlotOutlineSource(const std::string& className, PlotOutlineSource source);

// Draws the visible objects of a space (a block table record: model space or a layout's block)
// into the picture. A layout's own paper viewport is the sheet and draws nothing; the other
// viewports draw their frames (what they show is the caller's, each clipped to its frame).
void collectPlotPicture(db::Database& db, db::ObjectId spaceId, const PlotView& view,
                        PlotPicture& picture);

// One plot's look at a drawing. The outlines the modules draw are asked for once, and model space
// is indexed by the boxes its objects' drawings cover when a viewport first asks (a block
// reference by the box kept for its block, without expanding it), so that every viewport of a
// sheet takes only the objects it can show: the work goes with what the sheet shows, not with its
// viewports times the objects of the drawing. Every view the scene draws takes from one share of
// the expansion bound, the running command's: a reference shown by many views is paid by each.
class PlotScene {
public:
    explicit PlotScene(db::Database& db);
    ~PlotScene();
    PlotScene(const PlotScene&) = delete;
    PlotScene& operator=(const PlotScene&) = delete;

    // As collectPlotPicture.
    void collect(db::ObjectId spaceId, const PlotView& view, PlotPicture& picture);
    // Draws the objects of model space that the view can show within the frame of the picture's
    // plane, in their order in model space. Objects that nothing draws are left to
    // `undrawnModelObjects`.
    void collectModelWithin(const PlotView& view, const PlotFrame& frame, PlotPicture& picture);

    // The objects of model space that nothing draws and that have no place in it therefore (a
    // table, a wipeout), by kind, each with the layer it lies on: a sheet names those that a view
    // of it would show.
    struct Undrawn {
        db::ObjectId id;
        db::ObjectId layer;
        std::string kind;
    };
    const std::vector<Undrawn>& undrawnModelObjects();

private:
    struct Index;
    Index& modelIndex();

    db::Database& m_db;
    std::map<std::string, PlotOutlines, std::less<>> m_outlines;
    std::unique_ptr<Index> m_index;
    db::WalkExpansion m_expansion;
};

} // namespace host::editor
