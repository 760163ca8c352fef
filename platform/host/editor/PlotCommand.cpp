// PLOT: the current layout laid out on a PDF sheet with cairo: model space at the drawing's
// scale, or a paper layout on its own sheet with what its viewports show; in the objects' colours
// and line weights, the file asked through the file chooser.
#include "platform/host/editor/PlotCommand.h"

#include "platform/cairoload/CairoApi.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/dxf/PdfFile.h"
#include "platform/host/dxf/TextCodec.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/PlotImages.h"
#include "platform/host/editor/PlotPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <system_error>
#include <vector>

namespace host::editor {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point2d;
namespace fs = std::filesystem;

constexpr double kPointsPerMm = 72.0 / 25.4;
// Font size over text height: a drawing's text height is the height of its capitals.
constexpr double kFontPerCapHeight = 1.0 / 0.72;

DrawingScaleSource& scaleSource()
{
    static DrawingScaleSource source;
    return source;
}

// One picture on the sheet: where its plane's points land (sheet millimetres from the lower left
// corner: offset + point / scale) and the frame it is cut to, if any.
struct SheetPart {
    PlotPicture picture;
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    std::optional<std::array<double, 4>> clip; // left, bottom, right, top
};

struct Sheet {
    double width = 0;
    double height = 0;
    std::vector<SheetPart> parts;
    std::string footer;
    // Each image file read once for the whole sheet, however many views show it.
    std::shared_ptr<PlotImageCache> images = std::make_shared<PlotImageCache>();
};

// Whether a box of the part's plane lies wholly outside the frame the part is cut to: what lies
// there is not written into the file at all.
bool beyondFrame(const SheetPart& part, double minX, double minY, double maxX, double maxY)
{
    if (!part.clip)
        return false;
    const auto [left, bottom, right, top] = *part.clip;
    return part.offsetX + maxX / part.scale < left || part.offsetX + minX / part.scale > right ||
           part.offsetY + maxY / part.scale < bottom || part.offsetY + minY / part.scale > top;
}

template <typename Points> bool pointsBeyondFrame(const SheetPart& part, const Points& points)
{
    if (!part.clip)
        return false;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const Point2d& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return beyondFrame(part, minX, minY, maxX, maxY);
}

// Roughly where a text line lies: its box of 0.7 capital heights a character.
bool labelBeyondFrame(const SheetPart& part, const PlotLabel& label)
{
    const double width = 0.7 * static_cast<double>(label.text.size());
    const Point2d origin =
        label.at - label.along * (label.alignX * width) - label.up * label.alignY;
    const std::array<Point2d, 4> corners{origin, origin + label.along * width, origin + label.up,
                                         origin + label.along * width + label.up};
    return pointsBeyondFrame(part, corners);
}

// A text's frame on the sheet: text space (one unit a capital's height, x along the baseline, y
// down as cairo's glyphs go) mapped onto the sheet by the label's two vectors. Nothing when the
// text has no place there.
std::optional<cairo_matrix_t> labelFrame(const SheetPart& part, double sheetHeight,
                                         const PlotLabel& label)
{
    cairo_matrix_t frame;
    frame.xx = label.along.x / part.scale;
    frame.yx = -label.along.y / part.scale;
    frame.xy = -label.up.x / part.scale;
    frame.yy = label.up.y / part.scale;
    frame.x0 = part.offsetX + label.at.x / part.scale;
    frame.y0 = sheetHeight - (part.offsetY + label.at.y / part.scale);
    const double determinant = frame.xx * frame.yy - frame.xy * frame.yx;
    if (!(std::fabs(determinant) > 1e-12) || !std::isfinite(determinant) ||
        !std::isfinite(frame.x0) || !std::isfinite(frame.y0))
        return std::nullopt;
    return frame;
}

// The room a text keeps clear around its letters, in capital heights.
constexpr double kTextClearance = 0.15;

// The most points of one of cairo's strokes and fills: cairo outlines a path whole to measure
// it, and a path of many thousand points would take that outline's memory at once.
constexpr std::size_t kPointsAStroke = 4096;

// The lines pen by pen, all lines of a pen one path: cairo records every stroke whole with a copy
// of its state, so that one stroke a pen keeps little more than the points.
void drawStrokes(const cairoload::CairoApi& cairo, cairo_t* cr, double sheetHeight,
                 const SheetPart& part)
{
    const PlotPicture& picture = part.picture;
    // The strokes in the order of their pens (taken in the order first used), each pen's in the
    // order drawn.
    std::vector<std::size_t> firstOfPen(picture.pens.size() + 1, 0);
    for (const PlotStroke& stroke : picture.strokes)
        ++firstOfPen[stroke.pen + 1];
    for (std::size_t pen = 1; pen < firstOfPen.size(); ++pen)
        firstOfPen[pen] += firstOfPen[pen - 1];
    std::vector<std::uint32_t> order(picture.strokes.size());
    {
        std::vector<std::size_t> next(firstOfPen.begin(), firstOfPen.end() - 1);
        for (std::size_t i = 0; i < picture.strokes.size(); ++i)
            order[next[picture.strokes[i].pen]++] = static_cast<std::uint32_t>(i);
    }
    const auto x = [&](double px) { return part.offsetX + px / part.scale; };
    const auto y = [&](double py) { return sheetHeight - (part.offsetY + py / part.scale); };
    for (std::size_t pen = 0; pen < picture.pens.size(); ++pen) {
        const PlotPen& look = picture.pens[pen];
        std::size_t inPath = 0;
        const auto stroke = [&] {
            cairo.set_source_rgb(cr, look.colour.r, look.colour.g, look.colour.b);
            cairo.set_line_width(cr, look.width);
            cairo.stroke(cr);
            inPath = 0;
        };
        for (std::size_t at = firstOfPen[pen]; at < firstOfPen[pen + 1]; ++at) {
            const std::span<const Point2d> points = picture.points(picture.strokes[order[at]]);
            if (pointsBeyondFrame(part, points))
                continue;
            cairo.move_to(cr, x(points.front().x), y(points.front().y));
            for (const Point2d& p : points)
                cairo.line_to(cr, x(p.x), y(p.y));
            if (points.size() == 1)
                cairo.rel_line_to(cr, 0, 0); // a point: the round cap draws a dot
            inPath += points.size();
            if (inPath >= kPointsAStroke)
                stroke();
        }
        if (inPath > 0)
            stroke();
    }
}

// Each text of the part that has a place on the sheet, with cairo set to its frame and its font
// (text space: one unit a capital's height) and the text's extents; `frame` is the frame's matrix.
template <typename Visit>
void eachLabel(const cairoload::CairoApi& cairo, cairo_t* cr, double sheetHeight,
               const SheetPart& part, const Visit& visit)
{
    for (const PlotLabel& label : part.picture.labels) {
        if (labelBeyondFrame(part, label))
            continue;
        const std::optional<cairo_matrix_t> frame = labelFrame(part, sheetHeight, label);
        if (!frame)
            continue;
        const std::string text = host::dxf::soundUtf8(label.text);
        cairo.save(cr);
        cairo.transform(cr, &*frame);
        cairo.set_font_size(cr, kFontPerCapHeight);
        cairo_text_extents_t extents;
        cairo.text_extents(cr, text.c_str(), &extents);
        visit(label, text, *frame, extents);
        cairo.restore(cr);
    }
}

// The paper's white under each text, a little beyond its letters, over the fills and images under
// it: a text on a fill stays legible in its own colour. Lines are drawn over it as they run.
void clearUnderLabels(const cairoload::CairoApi& cairo, cairo_t* cr, double sheetHeight,
                      const SheetPart& part)
{
    // The boxes in paths of up to kPointsAStroke / 4 boxes, each filled once; each box runs the
    // same way round on the sheet, so that where boxes overlap their windings add up and the
    // overlap stays filled.
    std::size_t boxes = 0;
    const auto clear = [&] {
        cairo.set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo.set_source_rgb(cr, 1, 1, 1);
        cairo.fill(cr);
        boxes = 0;
    };
    eachLabel(cairo, cr, sheetHeight, part,
              [&](const PlotLabel& label, const std::string&, const cairo_matrix_t& frame,
                  const cairo_text_extents_t& extents) {
                  if (!(extents.width > 0 && extents.height > 0))
                      return;
                  const double left =
                      -label.alignX * extents.x_advance + extents.x_bearing - kTextClearance;
                  const double top = label.alignY + extents.y_bearing - kTextClearance;
                  const double width = extents.width + 2 * kTextClearance;
                  const double height = extents.height + 2 * kTextClearance;
                  if (frame.xx * frame.yy - frame.xy * frame.yx < 0)
                      cairo.rectangle(cr, left + width, top, -width, height);
                  else
                      cairo.rectangle(cr, left, top, width, height);
                  // The path is no part of the state the text's cairo.restore gives back: it
                  // grows from text to text until filled.
                  if (4 * ++boxes >= kPointsAStroke)
                      clear();
              });
    if (boxes > 0)
        clear();
}

// The texts, over everything else of the part.
void drawLabels(const cairoload::CairoApi& cairo, cairo_t* cr, double sheetHeight,
                const SheetPart& part)
{
    eachLabel(cairo, cr, sheetHeight, part,
              [&](const PlotLabel& label, const std::string& text, const cairo_matrix_t&,
                  const cairo_text_extents_t& extents) {
                  cairo.move_to(cr, -label.alignX * extents.x_advance, label.alignY);
                  cairo.set_source_rgb(cr, label.colour.r, label.colour.g, label.colour.b);
                  cairo.show_text(cr, text.c_str());
              });
}

// One part of the sheet, cut to its frame: images and fills, the paper's white under the texts,
// lines, and the texts over them.
void drawPart(const cairoload::CairoApi& cairo, cairo_t* cr, const Sheet& sheet,
              const SheetPart& part, std::map<std::string, std::set<ObjectId>>& notPrinted)
{
    const PlotPicture& picture = part.picture;
    auto x = [&](double px) { return part.offsetX + px / part.scale; };
    auto y = [&](double py) { return sheet.height - (part.offsetY + py / part.scale); };
    cairo.save(cr);
    if (part.clip) {
        const auto [left, bottom, right, top] = *part.clip;
        cairo.rectangle(cr, left, sheet.height - top, right - left, top - bottom);
        cairo.clip(cr);
    }
    const auto toSheet = [&](const Point2d& p) { return Point2d(x(p.x), y(p.y)); };
    for (const PlotImage& image : picture.images)
        if (!sheet.images->draw(cairo, cr, image, toSheet))
            notPrinted["IMAGE"].insert(image.id);
    for (const PlotFill& fill : picture.fills) {
        if (std::all_of(fill.rings.begin(), fill.rings.end(),
                        [&](const auto& ring) { return pointsBeyondFrame(part, ring); }))
            continue;
        for (const auto& ring : fill.rings) {
            if (ring.empty())
                continue;
            cairo.move_to(cr, x(ring.front().x), y(ring.front().y));
            for (const Point2d& p : ring)
                cairo.line_to(cr, x(p.x), y(p.y));
            cairo.close_path(cr);
        }
        cairo.set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo.set_source_rgba(cr, fill.colour.r, fill.colour.g, fill.colour.b, fill.alpha);
        cairo.fill(cr);
    }
    cairo.select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    clearUnderLabels(cairo, cr, sheet.height, part);
    drawStrokes(cairo, cr, sheet.height, part);
    drawLabels(cairo, cr, sheet.height, part);
    cairo.restore(cr);
}

// The sheet laid out with cairo.
void paintSheet(const cairoload::CairoApi& cairo, cairo_t* cr, const Sheet& sheet,
                std::map<std::string, std::set<ObjectId>>& notPrinted)
{
    // Sheet millimetres from the top left corner.
    cairo.scale(cr, kPointsPerMm, kPointsPerMm);
    // The paper first: cairo's PDF surface keeps the area its drawing operations cover, and with
    // the whole sheet covered at once each further operation adds nothing to it, where it would
    // otherwise cost time over all operations before it.
    cairo.rectangle(cr, 0, 0, sheet.width, sheet.height);
    cairo.set_source_rgb(cr, 1, 1, 1);
    cairo.fill(cr);
    cairo.set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo.set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const SheetPart& part : sheet.parts)
        drawPart(cairo, cr, sheet, part, notPrinted);
    if (!sheet.footer.empty()) {
        // What the sheet shows, in its bottom margin.
        cairo.set_source_rgb(cr, 0, 0, 0);
        cairo.select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo.set_font_size(cr, 2.5 * kFontPerCapHeight);
        cairo.move_to(cr, kPlotMargin, sheet.height - kPlotMargin / 2.0 + 1.25);
        cairo.show_text(cr, host::dxf::soundUtf8(sheet.footer).c_str());
    }
    cairo.show_page(cr);
}

// The sheet put in place of `path` when whole; empty when written, else what went wrong (an
// earlier file then stays as it was).
std::string writePdf(const Sheet& sheet, const std::string& path,
                     std::map<std::string, std::set<ObjectId>>& notPrinted)
{
    const tvx::Status written =
        host::dxf::writePdfAtomically(path, sheet.width * kPointsPerMm, sheet.height * kPointsPerMm,
                                      [&](const cairoload::CairoApi& cairo, cairo_t* cr) {
                                          paintSheet(cairo, cr, sheet, notPrinted);
                                      });
    return written ? std::string() : written.error().message;
}

std::string number(double value)
{
    std::ostringstream text;
    text << std::round(value * 100.0) / 100.0;
    return text.str();
}

// The file the plot goes to: the file chooser's answer, or typed when FILEDIA is 0.
std::optional<std::string> plotFile(Editor& ed)
{
    std::string path;
    if (ed.sysVars().getInt("FILEDIA").value_or(1) == 0) {
        auto typed = ed.getString("Enter plot file name <plot.pdf>: ", true);
        if (!typed.ok())
            return std::nullopt;
        path = typed.value.empty() ? "plot.pdf" : typed.value;
    } else {
        auto& driver = host::app::uiDriver();
        auto chosen = driver.takeFileAnswer();
        if (!chosen) {
            driver.reportUnanswered("file chooser \"Plot to file\"");
            return std::nullopt;
        }
        path = *chosen;
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    if (fs::path(path).extension().empty())
        path += ".pdf";
    return path;
}

// Why a picture that came out full is refused: the memory it would take, or the objects its
// block references would expand into.
std::string tooLarge(const std::string& what, const PlotPicture& picture)
{
    if (picture.expansionRefused)
        return what + " is too large to plot: its " + host::db::expansionBoundText() + ".";
    return what + " is too large to plot: printing it would take more than " +
           std::to_string(kPlotMostMegabytes) + " MB.";
}

// Model space from above, at the drawing's scale on the smallest sheet that holds it; empty and
// the command failed when it shows nothing or fits no sheet.
std::optional<Sheet> modelSheet(Editor& ed, host::db::Database& db, std::string& done)
{
    SheetPart part;
    part.picture.room = kPlotMostBytes;
    // Its points sized by the view on the drawing, as they are seen there.
    PlotView view;
    view.points = drawingPointStyle(ed, ed.sysVars().getReal("VIEWSIZE").value_or(297.0), 1.0);
    collectPlotPicture(db, db.modelSpaceId(), view, part.picture);
    const PlotPicture& picture = part.picture;
    if (picture.full) {
        ed.failCommand(tooLarge("The model space", picture));
        return std::nullopt;
    }
    if (picture.empty()) {
        ed.failCommand("Nothing to plot: the model space shows no objects.");
        return std::nullopt;
    }
    const std::optional<double> scale = scaleSource() ? scaleSource()() : std::nullopt;
    const auto size =
        choosePlotSheet(picture.maxX - picture.minX, picture.maxY - picture.minY, scale);
    if (!size) {
        ed.failCommand("The plot does not fit on a sheet of up to " + number(kPlotLargestSheet) +
                       " mm at 1:" + number(scale.value_or(0)) + ".");
        return std::nullopt;
    }
    // The plot in the middle of the sheet.
    part.scale = size->scale;
    part.offsetX = (size->width - (picture.maxX - picture.minX) / size->scale) / 2.0 -
                   picture.minX / size->scale;
    part.offsetY = (size->height - (picture.maxY - picture.minY) / size->scale) / 2.0 -
                   picture.minY / size->scale;
    Sheet sheet{size->width, size->height, {}, {}};
    // The images take what the drawing left of the print's memory.
    sheet.images = std::make_shared<PlotImageCache>(part.picture.room);
    sheet.parts.push_back(std::move(part));
    sheet.footer = ed.sysVars().getString("DWGNAME").value_or("") +
                   "   M 1:" + number(size->scale) + "   " + size->name + " (" +
                   number(size->width) + " x " + number(size->height) + " mm)";
    done = ": " + size->name + " " + number(size->width) + " x " + number(size->height) +
           " mm at 1:" + number(size->scale);
    return sheet;
}

// The paper a layout is set up for, in millimetres as the layout shows it: turned a quarter
// when its plot rotation says so.
std::pair<double, double> layoutPaper(const host::db::Layout& layout)
{
    const host::db::PlotSettings& plot = layout.plotSettings();
    int rotation = 0;
    for (const host::db::GroupRef group : plot.kept)
        if (group.code == 73)
            rotation = std::atoi(std::string(group.text).c_str());
    if (rotation == 1 || rotation == 3)
        return {plot.paperHeight, plot.paperWidth};
    return {plot.paperWidth, plot.paperHeight};
}

// A paper layout on its sheet at 1:1: what each viewport shows, cut to its frame, with the
// layers frozen in it left out; over it the layout's own objects, without the layers frozen in
// its paper viewport.
std::optional<Sheet> layoutSheet(Editor& ed, host::db::Database& db, ObjectId layoutId,
                                 std::string& done)
{
    ObjectPtr<host::db::Layout> layout(layoutId);
    if (!layout) {
        ed.failCommand("The current layout cannot be read.");
        return std::nullopt;
    }
    const std::string name = layout->layoutName();
    const auto [width, height] = layoutPaper(*layout);
    const ObjectId block = layout->blockTableRecordId();
    layout.close();
    if (!(width > 0 && height > 0 && width <= kPlotLargestSheet && height <= kPlotLargestSheet)) {
        ed.failCommand("The layout \"" + name + "\" has no paper to plot on.");
        return std::nullopt;
    }
    Sheet sheet;
    sheet.width = width;
    sheet.height = height;
    // The paper's own points are sized by the sheet.
    PlotView paper;
    paper.points = drawingPointStyle(ed, height, 1.0);
    PlotScene scene(db);
    std::size_t room = kPlotMostBytes;
    const std::string what = "The layout \"" + name + "\"";
    bool shows = false;
    // Objects nothing draws are named when a view shows the layer they lie on.
    std::size_t views = 0;
    std::map<ObjectId, std::size_t> frozenIn;
    for (ObjectId id : host::db::layoutViewports(layoutId)) {
        ObjectPtr<host::db::Viewport> viewport(id);
        if (!viewport)
            continue;
        if (viewport->number() == 1) {
            paper.frozenLayers = viewport->frozenLayers();
            continue;
        }
        if (!viewport->isOn() || viewport->isErased() || !(viewport->viewHeight() > 0))
            continue;
        if (ObjectPtr<host::db::LayerTableRecord> layer(viewport->layerId());
            layer && layer->isFrozen())
            continue;
        if (room < kPlotViewportBytes) {
            ed.failCommand(tooLarge(what, PlotPicture()));
            return std::nullopt;
        }
        room -= kPlotViewportBytes;
        SheetPart part;
        part.picture.room = room;
        const host::geom::Point3d c = viewport->centerPoint();
        const PlotFrame frame{c.x - viewport->width() / 2, c.y - viewport->height() / 2,
                              c.x + viewport->width() / 2, c.y + viewport->height() / 2};
        part.clip = std::array<double, 4>{frame.left, frame.bottom, frame.right, frame.top};
        // Points are sized by the viewport's view; the view is as high as the viewport.
        PlotView view{viewport->modelToPaper(), viewport->frozenLayers(),
                      drawingPointStyle(ed, viewport->viewHeight(),
                                        viewport->height() / viewport->viewHeight())};
        ++views;
        for (ObjectId layer :
             std::set<ObjectId>(view.frozenLayers.begin(), view.frozenLayers.end()))
            ++frozenIn[layer];
        viewport.close();
        scene.collectModelWithin(view, frame, part.picture);
        if (part.picture.full) {
            ed.failCommand(tooLarge(what, part.picture));
            return std::nullopt;
        }
        room = part.picture.room;
        shows = shows || !part.picture.empty();
        sheet.parts.push_back(std::move(part));
    }
    // The layout's own objects hide the layers frozen in its paper viewport.
    SheetPart own;
    own.picture.room = room;
    scene.collect(block, paper, own.picture);
    if (own.picture.full) {
        ed.failCommand(tooLarge(what, own.picture));
        return std::nullopt;
    }
    if (views > 0)
        for (const PlotScene::Undrawn& undrawn : scene.undrawnModelObjects())
            if (frozenIn[undrawn.layer] < views)
                own.picture.notPrinted[undrawn.kind].insert(undrawn.id);
    shows = shows || !own.picture.empty();
    sheet.images = std::make_shared<PlotImageCache>(own.picture.room);
    sheet.parts.push_back(std::move(own));
    if (!shows) {
        ed.failCommand("Nothing to plot: the layout \"" + name + "\" shows no objects.");
        return std::nullopt;
    }
    done = ": layout \"" + name + "\" on " + number(width) + " x " + number(height) + " mm";
    return sheet;
}

void plotCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    std::string done;
    const ObjectId layout = host::db::findLayout(*db, host::db::currentLayoutName(*db));
    bool model = true;
    if (ObjectPtr<host::db::Layout> current(layout); current)
        model = current->isModelLayout();
    std::optional<Sheet> sheet =
        model ? modelSheet(ed, *db, done) : layoutSheet(ed, *db, layout, done);
    if (!sheet)
        return;
    auto path = plotFile(ed);
    if (!path)
        return;
    std::map<std::string, std::set<ObjectId>> notPrinted;
    for (const SheetPart& part : sheet->parts)
        for (const auto& [kind, ids] : part.picture.notPrinted)
            notPrinted[kind].insert(ids.begin(), ids.end());
    if (std::string why = writePdf(*sheet, *path, notPrinted); !why.empty()) {
        ed.failCommand("Not plotted: " + why + ".");
        return;
    }
    int left = 0;
    std::string kinds;
    for (const auto& [kind, ids] : notPrinted) {
        const int count = static_cast<int>(ids.size());
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
        left += count;
    }
    if (left > 0) {
        ed.commandLine().printLine("Not printed, nothing here draws them: " + kinds + ".");
        for (const std::string& refusal : sheet->images->refusals())
            ed.commandLine().printLine("Image " + refusal + ".");
        ed.commandLine().printLine("Plotted to " + *path + done + "; " + std::to_string(left) +
                                   (left == 1 ? " object" : " objects") + " not printed.");
        return;
    }
    ed.commandLine().printLine("Plotted to " + *path + done + ".");
}

} // namespace

void setDrawingScaleSource(DrawingScaleSource source)
{
    scaleSource() = std::move(source);
}

std::optional<PlotSheet> choosePlotSheet(double width, double height, std::optional<double> scale)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0)
        return std::nullopt;
    if (scale && !(*scale > 0 && std::isfinite(*scale)))
        return std::nullopt;
    const double inside = 2.0 * kPlotMargin;
    double n = 1.0;
    if (scale) {
        n = *scale;
    } else {
        // Fitted into A3 across; a drawing without extent is drawn full size.
        n = std::max(width / (420.0 - inside), height / (297.0 - inside));
        if (!(n > 0))
            n = 1.0;
        return PlotSheet{"A3", 420.0, 297.0, n};
    }
    const double needX = width / n + inside;
    const double needY = height / n + inside;
    static const std::array<std::pair<const char*, std::pair<double, double>>, 5> sheets{{
        {"A4", {210.0, 297.0}},
        {"A3", {297.0, 420.0}},
        {"A2", {420.0, 594.0}},
        {"A1", {594.0, 841.0}},
        {"A0", {841.0, 1189.0}},
    }};
    for (const auto& [name, size] : sheets) {
        const auto [shortSide, longSide] = size;
        const bool across = needX <= longSide && needY <= shortSide;
        const bool upright = needX <= shortSide && needY <= longSide;
        // Both ways round fit: the sheet lies as the drawing does.
        if (across && (!upright || width >= height))
            return PlotSheet{name, longSide, shortSide, n};
        if (upright)
            return PlotSheet{name, shortSide, longSide, n};
    }
    const double sheetWidth = std::ceil(needX / 10.0) * 10.0;
    const double sheetHeight = std::ceil(needY / 10.0) * 10.0;
    if (sheetWidth > kPlotLargestSheet || sheetHeight > kPlotLargestSheet)
        return std::nullopt;
    return PlotSheet{"custom", sheetWidth, sheetHeight, n};
}

PlotPointStyle drawingPointStyle(Editor& ed, double viewHeight, double scale)
{
    const int mode = ed.sysVars().getInt("PDMODE").value_or(0);
    const double pdsize = ed.sysVars().getReal("PDSIZE").value_or(0.0);
    return {mode, pointFigureHeight(pdsize, viewHeight) * scale};
}

void registerPlotCommand(Editor& editor)
{
    Editor* ed = &editor;
    editor.commandStack().addCommand(kHostCommandGroup, "PLOT", "PLOT", kCmdModal,
                                     [ed] { plotCommand(*ed); });
}

} // namespace host::editor
