// PLOT: the model space's visible objects laid out on a PDF sheet with cairo, at the drawing's
// scale, in their colours and line weights, the file asked through the file chooser.
#include "platform/host/editor/PlotCommand.h"

#include "platform/cairoload/CairoApi.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Face.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/HostCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <system_error>

namespace host::editor {
namespace {

using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;
namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
constexpr double kPointsPerMm = 72.0 / 25.4;
// Nested blocks deeper than this are not drawn (a block that holds itself).
constexpr int kMaxDepth = 16;
// The thinnest line a plotter draws, mm.
constexpr double kThinnestLine = 0.05;
// Font size over text height: a drawing's text height is the height of its capitals.
constexpr double kFontPerCapHeight = 1.0 / 0.72;

DrawingScaleSource& scaleSource()
{
    static DrawingScaleSource source;
    return source;
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The host's index colours as printed: white (7) prints black on the white sheet; 1 to 6 are the
// primaries; 10 to 249 run through 24 hues with five shades, full and half saturated; 250 to 255
// are greys.
Rgb indexColour(int index)
{
    static const Rgb primaries[] = {{0, 0, 0},       {1, 0, 0},         {1, 1, 0}, {0, 1, 0},
                                    {0, 1, 1},       {0, 0, 1},         {1, 0, 1}, {0, 0, 0},
                                    {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}};
    index = std::abs(index);
    if (index <= 9)
        return primaries[index];
    if (index >= 250 && index <= 255) {
        const double grey = 0.2 + 0.15 * (index - 250);
        return {grey, grey, grey};
    }
    if (index > 255)
        return {};
    const double hue = ((index / 10) - 1) * 15.0;
    const int shade = index % 10;
    static const double values[] = {1.0, 1.0, 0.65, 0.65, 0.5, 0.5, 0.3, 0.3, 0.15, 0.15};
    const double v = values[shade];
    const double s = shade % 2 == 0 ? 1.0 : 0.5;
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
    const double m = v - c;
    Rgb rgb;
    if (hue < 60)
        rgb = {c, x, 0};
    else if (hue < 120)
        rgb = {x, c, 0};
    else if (hue < 180)
        rgb = {0, c, x};
    else if (hue < 240)
        rgb = {0, x, c};
    else if (hue < 300)
        rgb = {x, 0, c};
    else
        rgb = {c, 0, x};
    return {rgb.r + m, rgb.g + m, rgb.b + m};
}

struct Pen {
    Rgb colour;
    double width = 0.25; // mm on the sheet
};

struct Stroke {
    std::vector<Point3d> points;
    Pen pen;
};

struct Fill {
    std::vector<std::vector<Point3d>> rings;
    Rgb colour;
    double alpha = 1.0;
};

struct Label {
    std::string text;
    Point3d at;    // where the text's alignment point lies
    double height; // drawing units
    double angle;  // radians
    double widthFactor;
    double alignX; // 0 left, 0.5 centre, 1 right of the text's width
    double alignY; // 0 baseline, 0.5 middle, 1 top of the capitals
    Rgb colour;
};

// Everything the plot draws, in world coordinates, with the extents it covers.
struct Picture {
    std::vector<Stroke> strokes;
    std::vector<Fill> fills;
    std::vector<Label> labels;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;

    void cover(const Point3d& p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    bool empty() const { return minX > maxX; }
};

// What a block's objects take from the reference that shows them: its colour and line weight
// for "by block", its layer for objects on layer 0.
struct Inherited {
    Rgb colour;
    double width = 0.25;
    ObjectId layer;
};

struct LayerLook {
    bool shown = true;
    Rgb colour;
    double width = 0.25;
};

double lineWeightMm(int weight, double byLayer, double byBlock)
{
    if (weight == -1)
        return byLayer;
    if (weight == -2)
        return byBlock;
    if (weight < 0)
        return 0.25;
    return std::max(kThinnestLine, weight / 100.0);
}

// MTEXT's text without its formatting codes; paragraphs become lines.
std::vector<std::string> mtextLines(const std::string& contents)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (c == '{' || c == '}')
            continue;
        if (c != '\\' || i + 1 >= contents.size()) {
            lines.back() += c;
            continue;
        }
        const char code = contents[++i];
        if (code == 'P') {
            lines.emplace_back();
        } else if (code == '~') {
            lines.back() += ' ';
        } else if (code == '\\' || code == '{' || code == '}') {
            lines.back() += code;
        } else if (std::string_view("LlOoKk").find(code) != std::string_view::npos) {
            // underline, overline and strike-through switches: nothing to print
        } else {
            // A code with a value up to ';' (\H2.5; \fArial|b0; \C1; \A1; ...).
            const std::size_t end = contents.find(';', i);
            if (end == std::string::npos)
                break;
            i = end;
        }
    }
    return lines;
}

// The points of one hatch edge from its start towards its end, the end left out. Circular and
// elliptic edges are stepped as the polyline arcs are; a spline edge is drawn through its control
// points, which is near enough for a tint.
void appendEdgePoints(std::vector<Point3d>& ring, const host::db::HatchEdge& edge, double z)
{
    using host::db::HatchEdgeKind;
    switch (edge.kind) {
    case HatchEdgeKind::Line:
        ring.push_back(Point3d(edge.start.x, edge.start.y, z));
        return;
    case HatchEdgeKind::Spline:
        for (const auto& p : edge.spline.controlPoints)
            ring.push_back(Point3d(p.x, p.y, z));
        if (!ring.empty() && !edge.spline.controlPoints.empty())
            ring.pop_back();
        return;
    case HatchEdgeKind::Arc:
    case HatchEdgeKind::Ellipse:
        break;
    }
    const bool circle = edge.kind == HatchEdgeKind::Arc;
    const double majorX = circle ? edge.radius : edge.majorAxis.x;
    const double majorY = circle ? 0.0 : edge.majorAxis.y;
    const double minorX = circle ? 0.0 : -edge.majorAxis.y * edge.ratio;
    const double minorY = circle ? edge.radius : edge.majorAxis.x * edge.ratio;
    const auto [low, high] = host::db::hatchEdgeSweep(edge);
    const double t0 = edge.counterClockwise ? low : high;
    const double sweepRad = edge.counterClockwise ? high - low : low - high;
    const int steps = std::max(2, static_cast<int>(std::fabs(sweepRad) / (kPi / 32)));
    for (int s = 0; s < steps; ++s) {
        const double t = t0 + sweepRad * s / steps;
        ring.push_back(Point3d(edge.center.x + majorX * std::cos(t) + minorX * std::sin(t),
                               edge.center.y + majorY * std::cos(t) + minorY * std::sin(t), z));
    }
}

class Collector {
public:
    Collector(host::db::Database& db, Picture& picture) : m_db(db), m_picture(picture) {}

    void collectSpace(ObjectId spaceId)
    {
        ObjectPtr<host::db::BlockTableRecord> space(spaceId);
        if (!space)
            return;
        const Inherited top{indexColour(7), 0.25, ObjectId()};
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<Entity> entity(id); entity)
                collect(*entity, Matrix3d::kIdentity, top, 0, false);
    }

private:
    const LayerLook& look(ObjectId layerId)
    {
        auto found = m_layers.find(layerId);
        if (found != m_layers.end())
            return found->second;
        LayerLook look;
        ObjectPtr<host::db::LayerTableRecord> layer(layerId);
        if (layer) {
            look.shown = !layer->isOff() && !layer->isFrozen() && layer->isPlottable() &&
                         layer->colorIndex() >= 0;
            look.colour = indexColour(layer->colorIndex());
            look.width = lineWeightMm(layer->lineWeight(), 0.25, 0.25);
        }
        return m_layers.emplace(layerId, look).first->second;
    }

    void collect(const Entity& entity, const Matrix3d& toWorld, const Inherited& parent, int depth,
                 bool inBlock)
    {
        if (!entity.isVisible() || entity.isErased())
            return;
        // Objects on layer 0 in a block show on the reference's layer.
        const ObjectId layerId =
            inBlock && entity.layerId() == m_db.layerZeroId() && !parent.layer.isNull()
                ? parent.layer
                : entity.layerId();
        const LayerLook& layer = look(layerId);
        if (!layer.shown)
            return;
        Pen pen;
        pen.colour = entity.colorIndex() == 256 ? layer.colour
                     : entity.colorIndex() == 0 ? parent.colour
                                                : indexColour(entity.colorIndex());
        pen.width = lineWeightMm(entity.lineWeight(), layer.width, parent.width);

        if (const auto* ref = dynamic_cast<const host::db::BlockReference*>(&entity)) {
            if (depth >= kMaxDepth)
                return;
            const Inherited inherited{pen.colour, pen.width, layerId};
            const Matrix3d blockToWorld = toWorld * ref->blockTransform();
            ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            if (block)
                for (ObjectId id : block->entityIds())
                    if (ObjectPtr<Entity> part(id); part)
                        collect(*part, blockToWorld, inherited, depth + 1, true);
            for (ObjectId id : ref->attributeIds())
                if (ObjectPtr<Entity> attribute(id); attribute)
                    collect(*attribute, toWorld, parent, depth + 1, inBlock);
            return;
        }
        if (dynamic_cast<const host::db::AttributeDefinition*>(&entity))
            return; // shown by the references' attributes
        if (const auto* attribute = dynamic_cast<const host::db::Attribute*>(&entity))
            if (attribute->isInvisible())
                return;
        if (const auto* text = dynamic_cast<const host::db::Text*>(&entity)) {
            addText(*text, toWorld, pen.colour);
            return;
        }
        if (const auto* mtext = dynamic_cast<const host::db::MText*>(&entity)) {
            addMText(*mtext, toWorld, pen.colour);
            return;
        }
        if (const auto* hatch = dynamic_cast<const host::db::Hatch*>(&entity)) {
            addHatch(*hatch, toWorld, pen.colour);
            return;
        }
        if (const auto* solid = dynamic_cast<const host::db::Solid*>(&entity)) {
            // The four corners run 1-2-4-3 around the filled area.
            std::vector<Point3d> ring;
            for (int i : {0, 1, 3, 2})
                ring.push_back(solid->pointAt(i).transformedBy(toWorld));
            addFill({ring}, pen.colour, 1.0);
            return;
        }
        if (const auto* face = dynamic_cast<const host::db::Face*>(&entity)) {
            for (int i = 0; i < 4; ++i)
                if (face->isEdgeVisibleAt(i))
                    addStroke({face->vertexAt(i).transformedBy(toWorld),
                               face->vertexAt((i + 1) % 4).transformedBy(toWorld)},
                              pen);
            return;
        }
        if (!dynamic_cast<const host::db::Curve*>(&entity))
            return; // no outline of its own to print
        for (PointChain& chain : entityChains(entity)) {
            for (Point3d& p : chain)
                p.transformBy(toWorld);
            addStroke(std::move(chain), pen);
        }
    }

    void addStroke(std::vector<Point3d> points, const Pen& pen)
    {
        if (points.empty())
            return;
        for (const Point3d& p : points)
            m_picture.cover(p);
        m_picture.strokes.push_back({std::move(points), pen});
    }

    void addFill(std::vector<std::vector<Point3d>> rings, const Rgb& colour, double alpha)
    {
        for (const auto& ring : rings)
            for (const Point3d& p : ring)
                m_picture.cover(p);
        m_picture.fills.push_back({std::move(rings), colour, alpha});
    }

    void addLabel(Label label, const Matrix3d& toWorld)
    {
        // The text's own axis and height, carried through the block transform.
        const Vector3d along =
            Vector3d(std::cos(label.angle), std::sin(label.angle), 0).transformedBy(toWorld);
        const Vector3d up =
            Vector3d(-std::sin(label.angle), std::cos(label.angle), 0).transformedBy(toWorld);
        label.at.transformBy(toWorld);
        label.height *= up.length();
        label.angle = std::atan2(along.y, along.x);
        if (label.text.empty() || !(label.height > 0) || !std::isfinite(label.height))
            return;
        // Roughly the box the text covers, for the extents.
        const double width =
            0.7 * label.height * label.widthFactor * static_cast<double>(label.text.size());
        const Vector3d x(std::cos(label.angle), std::sin(label.angle), 0);
        const Vector3d y(-x.y, x.x, 0);
        const Point3d origin =
            label.at - x * (label.alignX * width) - y * (label.alignY * label.height);
        for (const Point3d& corner : {origin, origin + x * width, origin + y * label.height,
                                      origin + x * width + y * label.height})
            m_picture.cover(corner);
        m_picture.labels.push_back(std::move(label));
    }

    void addText(const host::db::Text& text, const Matrix3d& toWorld, const Rgb& colour)
    {
        using H = host::db::TextHorzMode;
        using V = host::db::TextVertMode;
        Label label{text.textString(),
                    text.position(),
                    text.height(),
                    text.rotation(),
                    text.widthFactor() > 0 ? text.widthFactor() : 1.0,
                    0,
                    0,
                    colour};
        if (!text.isDefaultAlignment()) {
            label.at = text.alignmentPoint();
            const H h = text.horizontalMode();
            label.alignX = h == H::Center || h == H::Mid ? 0.5 : h == H::Right ? 1.0 : 0.0;
            const V v = text.verticalMode();
            label.alignY = h == H::Mid || v == V::Middle ? 0.5 : v == V::Top ? 1.0 : 0.0;
            if (h == H::Aligned || h == H::Fit) {
                label.at = text.position();
                label.alignX = 0;
                label.alignY = 0;
            }
        }
        addLabel(std::move(label), toWorld);
    }

    void addMText(const host::db::MText& mtext, const Matrix3d& toWorld, const Rgb& colour)
    {
        const std::vector<std::string> lines = mtextLines(mtext.contents());
        const int attachment = static_cast<int>(mtext.attachment());
        const double alignX = ((attachment - 1) % 3) * 0.5;
        const int row = (attachment - 1) / 3; // 0 top, 1 middle, 2 bottom
        const double h = mtext.textHeight();
        const double pitch = h * 5.0 / 3.0 * mtext.lineSpacingFactor();
        const double block = h + pitch * static_cast<double>(lines.size() - 1);
        // The first line's baseline below the attachment point.
        const double firstBase = row == 0 ? -h : row == 1 ? -h + block / 2.0 : -h + block;
        const double angle = mtext.rotation();
        const Vector3d down(std::sin(angle), -std::cos(angle), 0);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double offset = -firstBase + pitch * static_cast<double>(i);
            addLabel(
                Label{lines[i], mtext.location() + down * offset, h, angle, 1.0, alignX, 0, colour},
                toWorld);
        }
    }

    void addHatch(const host::db::Hatch& hatch, const Matrix3d& toWorld, const Rgb& colour)
    {
        std::vector<std::vector<Point3d>> rings;
        for (const host::db::HatchLoop& loop : hatch.loops()) {
            std::vector<Point3d> ring;
            const double z = hatch.elevation();
            if (loop.isPolyline()) {
                const std::size_t n = loop.vertices.size();
                for (std::size_t i = 0; i < n; ++i) {
                    const Point3d a(loop.vertices[i].x, loop.vertices[i].y, z);
                    ring.push_back(a);
                    const double bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
                    if (bulge == 0.0 || (i + 1 == n && !loop.closed))
                        continue;
                    const auto& nb = loop.vertices[(i + 1) % n];
                    const Point3d b(nb.x, nb.y, z);
                    // The arc through a and b that turns by 4 atan(bulge).
                    const double sweep = 4.0 * std::atan(bulge);
                    const double chord = a.distanceTo(b);
                    if (chord <= 0)
                        continue;
                    const double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
                    const Vector3d ab = (b - a) * (1.0 / chord);
                    const Vector3d left(-ab.y, ab.x, 0);
                    const double toCentre = radius * std::cos(sweep / 2.0);
                    const Point3d centre =
                        a + (b - a) * 0.5 + left * (sweep > 0 ? toCentre : -toCentre);
                    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
                    const int steps = std::max(2, static_cast<int>(std::fabs(sweep) / (kPi / 32)));
                    for (int s = 1; s < steps; ++s) {
                        const double t = start + sweep * s / steps;
                        ring.push_back(Point3d(centre.x + radius * std::cos(t),
                                               centre.y + radius * std::sin(t), z));
                    }
                }
            } else {
                // Edges follow each other around the loop; each gives its points up to (not
                // including) its end, which the next edge starts from; the fill closes the ring.
                for (const host::db::HatchEdge& edge : loop.edges)
                    appendEdgePoints(ring, edge, z);
            }
            for (Point3d& p : ring)
                p.transformBy(toWorld);
            if (ring.size() >= 3)
                rings.push_back(std::move(ring));
        }
        // A pattern is printed as a light tint of its colour over the area it covers.
        if (!rings.empty())
            addFill(std::move(rings), colour, hatch.isSolidFill() ? 1.0 : 0.25);
    }

    host::db::Database& m_db;
    Picture& m_picture;
    std::map<ObjectId, LayerLook> m_layers;
};

// The picture laid on the sheet with cairo; empty when written, else what went wrong.
std::string writePdf(const Picture& picture, const PlotSheet& sheet, const std::string& footer,
                     const std::string& path)
{
    std::string cairoMissing;
    const cairoload::CairoApi* const loaded = cairoload::cairoApi(&cairoMissing);
    if (!loaded)
        return cairoMissing;
    const cairoload::CairoApi& cairo = *loaded;
    cairo_surface_t* surface = cairo.pdf_surface_create(path.c_str(), sheet.width * kPointsPerMm,
                                                        sheet.height * kPointsPerMm);
    if (cairo.surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string why = cairo.status_to_string(cairo.surface_status(surface));
        cairo.surface_destroy(surface);
        return why;
    }
    cairo_t* cr = cairo.create(surface);
    // Sheet millimetres from the top left corner.
    cairo.scale(cr, kPointsPerMm, kPointsPerMm);
    const double plotWidth = (picture.maxX - picture.minX) / sheet.scale;
    const double plotHeight = (picture.maxY - picture.minY) / sheet.scale;
    // The plot in the middle of the area inside the margins.
    const double left = (sheet.width - plotWidth) / 2.0;
    const double bottom = (sheet.height - plotHeight) / 2.0;
    auto x = [&](double wx) { return left + (wx - picture.minX) / sheet.scale; };
    auto y = [&](double wy) { return sheet.height - bottom - (wy - picture.minY) / sheet.scale; };

    cairo.set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo.set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Fill& fill : picture.fills) {
        for (const auto& ring : fill.rings) {
            cairo.move_to(cr, x(ring.front().x), y(ring.front().y));
            for (const Point3d& p : ring)
                cairo.line_to(cr, x(p.x), y(p.y));
            cairo.close_path(cr);
        }
        cairo.set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo.set_source_rgba(cr, fill.colour.r, fill.colour.g, fill.colour.b, fill.alpha);
        cairo.fill(cr);
    }
    for (const Stroke& stroke : picture.strokes) {
        cairo.move_to(cr, x(stroke.points.front().x), y(stroke.points.front().y));
        for (const Point3d& p : stroke.points)
            cairo.line_to(cr, x(p.x), y(p.y));
        if (stroke.points.size() == 1)
            cairo.rel_line_to(cr, 0, 0); // a point: the round cap draws a dot
        cairo.set_source_rgb(cr, stroke.pen.colour.r, stroke.pen.colour.g, stroke.pen.colour.b);
        cairo.set_line_width(cr, stroke.pen.width);
        cairo.stroke(cr);
    }
    cairo.select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const Label& label : picture.labels) {
        const double capHeight = label.height / sheet.scale;
        cairo.save(cr);
        cairo.translate(cr, x(label.at.x), y(label.at.y));
        cairo.rotate(cr, -label.angle);
        cairo.scale(cr, label.widthFactor, 1.0);
        cairo.set_font_size(cr, capHeight * kFontPerCapHeight);
        cairo_text_extents_t extents;
        cairo.text_extents(cr, label.text.c_str(), &extents);
        cairo.move_to(cr, -label.alignX * extents.x_advance, label.alignY * capHeight);
        cairo.set_source_rgb(cr, label.colour.r, label.colour.g, label.colour.b);
        cairo.show_text(cr, label.text.c_str());
        cairo.restore(cr);
    }
    // What the sheet shows, in its bottom margin.
    cairo.set_source_rgb(cr, 0, 0, 0);
    cairo.set_font_size(cr, 2.5 * kFontPerCapHeight);
    cairo.move_to(cr, kPlotMargin, sheet.height - kPlotMargin / 2.0 + 1.25);
    cairo.show_text(cr, footer.c_str());

    cairo.show_page(cr);
    cairo.destroy(cr);
    cairo.surface_finish(surface);
    std::string why;
    if (cairo.surface_status(surface) != CAIRO_STATUS_SUCCESS)
        why = cairo.status_to_string(cairo.surface_status(surface));
    cairo.surface_destroy(surface);
    return why;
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

void plotCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    Picture picture;
    Collector(*db, picture).collectSpace(db->modelSpaceId());
    if (picture.empty()) {
        ed.failCommand("Nothing to plot: the model space shows no objects.");
        return;
    }
    const std::optional<double> scale = scaleSource() ? scaleSource()() : std::nullopt;
    const auto sheet =
        choosePlotSheet(picture.maxX - picture.minX, picture.maxY - picture.minY, scale);
    if (!sheet) {
        ed.failCommand("The plot does not fit on a sheet of up to " + number(kPlotLargestSheet) +
                       " mm at 1:" + number(scale.value_or(0)) + ".");
        return;
    }
    auto path = plotFile(ed);
    if (!path)
        return;
    // Written beside the file and put in its place when complete: a failed plot leaves an
    // earlier file as it was.
    const std::string part = *path + ".part";
    const std::string footer = ed.sysVars().getString("DWGNAME").value_or("") +
                               "   M 1:" + number(sheet->scale) + "   " + sheet->name + " (" +
                               number(sheet->width) + " x " + number(sheet->height) + " mm)";
    if (std::string why = writePdf(picture, *sheet, footer, part); !why.empty()) {
        std::error_code ignored;
        fs::remove(part, ignored);
        ed.failCommand("Cannot write " + *path + ": " + why + ".");
        return;
    }
    std::error_code error;
    fs::rename(part, *path, error);
    if (error) {
        fs::remove(part, error);
        ed.failCommand("Cannot write " + *path + ".");
        return;
    }
    ed.commandLine().printLine("Plotted to " + *path + ": " + sheet->name + " " +
                               number(sheet->width) + " x " + number(sheet->height) +
                               " mm at 1:" + number(sheet->scale) + ".");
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

void registerPlotCommand(Editor& editor)
{
    Editor* ed = &editor;
    editor.commandStack().addCommand(kHostCommandGroup, "PLOT", "PLOT", kCmdModal,
                                     [ed] { plotCommand(*ed); });
}

} // namespace host::editor
