// MSLIDE: the model space seen in the current view, as an SVG picture.
#include "platform/host/editor/SlideCommand.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/Spline.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/PlotCommand.h"
#include "platform/host/geom/Angle.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace host::editor {
namespace {

using host::db::Entity;
using host::geom::Point3d;
namespace fs = std::filesystem;

// The view is as wide as a landscape sheet, as ZOOM lays it out.
constexpr double kAspect = 420.0 / 297.0;
// Nested blocks deeper than this are not drawn (a block that holds itself).
constexpr int kMaxSlideDepth = 16;

struct View {
    double left, bottom, width, height;
    PlotPointStyle points;
    // SVG's y runs downwards.
    std::string x(double value) const { return number(value - left); }
    std::string y(double value) const { return number(bottom + height - value); }
    static std::string number(double value)
    {
        std::ostringstream text;
        text << std::round(value * 1000.0) / 1000.0;
        return text.str();
    }
};

void draw(const Entity& entity, const View& view, std::ostringstream& svg, int depth,
          host::db::ExpansionBudget& expansion)
{
    if (const auto* line = dynamic_cast<const host::db::Line*>(&entity)) {
        svg << "<line x1=\"" << view.x(line->start().x) << "\" y1=\"" << view.y(line->start().y)
            << "\" x2=\"" << view.x(line->end().x) << "\" y2=\"" << view.y(line->end().y)
            << "\"/>\n";
    } else if (const auto* arc = dynamic_cast<const host::db::Arc*>(&entity)) {
        const Point3d& c = arc->center();
        const double r = arc->radius();
        const double sweep = host::geom::ccwSweep(arc->startAngle(), arc->endAngle());
        svg << "<path d=\"M " << view.x(c.x + r * std::cos(arc->startAngle())) << " "
            << view.y(c.y + r * std::sin(arc->startAngle())) << " A " << View::number(r) << " "
            << View::number(r) << " 0 " << (sweep > M_PI ? 1 : 0) << " 0 "
            << view.x(c.x + r * std::cos(arc->endAngle())) << " "
            << view.y(c.y + r * std::sin(arc->endAngle())) << "\"/>\n";
    } else if (const auto* circle = dynamic_cast<const host::db::Circle*>(&entity)) {
        svg << "<circle cx=\"" << view.x(circle->center().x) << "\" cy=\""
            << view.y(circle->center().y) << "\" r=\"" << View::number(circle->radius())
            << "\"/>\n";
    } else if (const auto* polyline = dynamic_cast<const host::db::LwPolyline*>(&entity)) {
        svg << (polyline->isClosed() ? "<polygon" : "<polyline") << " points=\"";
        for (unsigned i = 0; i < polyline->numVerts(); ++i) {
            const Point3d p = polyline->getPoint3dAt(i);
            svg << (i ? " " : "") << view.x(p.x) << "," << view.y(p.y);
        }
        svg << "\"/>\n";
    } else if (const auto* spline = dynamic_cast<const host::db::Spline*>(&entity)) {
        // The curve evaluated on every knot span, drawn as a polyline through those points.
        svg << "<polyline points=\"";
        bool first = true;
        for (const Point3d& p : spline->drawPoints()) {
            svg << (first ? "" : " ") << view.x(p.x) << "," << view.y(p.y);
            first = false;
        }
        svg << "\"/>\n";
    } else if (const auto* point = dynamic_cast<const host::db::PointEnt*>(&entity)) {
        const Point3d& p = point->position();
        const PointFigure figure = pointFigure(view.points, host::geom::Point2d(p.x, p.y));
        // The dot as wide as two lines, so that it shows.
        if (figure.dot)
            svg << "<circle cx=\"" << view.x(p.x) << "\" cy=\"" << view.y(p.y) << "\" r=\""
                << View::number(view.height / 300.0) << "\" fill=\"black\" stroke=\"none\"/>\n";
        for (const auto& line : figure.lines) {
            svg << "<polyline points=\"";
            for (std::size_t i = 0; i < line.size(); ++i)
                svg << (i ? " " : "") << view.x(line[i].x) << "," << view.y(line[i].y);
            svg << "\"/>\n";
        }
        if (figure.circleRadius > 0)
            svg << "<circle cx=\"" << view.x(p.x) << "\" cy=\"" << view.y(p.y) << "\" r=\""
                << View::number(figure.circleRadius) << "\"/>\n";
    } else if (const auto* reference = dynamic_cast<const host::db::BlockReference*>(&entity);
               reference && depth < kMaxSlideDepth) {
        // A reference of model space takes what it expands into, nested references with it.
        if (depth == 0 && !expansion.take(*reference))
            return;
        if (auto parts = entity.explode())
            for (const auto& part : *parts)
                draw(*part, view, svg, depth + 1, expansion);
    }
}

void slideCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto file = ed.getString("Enter slide file name: ", true);
    if (!file.ok() || file.value.empty())
        return;
    std::string path = file.value;
    std::replace(path.begin(), path.end(), '\\', '/');
    // A slide is a picture: it is written as SVG whatever extension was asked for.
    path = fs::path(path).replace_extension(".svg").string();

    const double height = ed.sysVars().getReal("VIEWSIZE").value_or(297.0);
    const Point3d centre = ed.sysVars().getPoint("VIEWCTR").value_or(Point3d());
    // Points sized by the view the slide shows.
    const View view{centre.x - height * kAspect / 2.0, centre.y - height / 2.0, height * kAspect,
                    height, drawingPointStyle(ed, height, 1.0)};
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << View::number(view.width)
        << " " << View::number(view.height) << "\">\n"
        << "<g fill=\"none\" stroke=\"black\" stroke-width=\"" << View::number(height / 300.0)
        << "\">\n";
    host::db::ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
    host::db::WalkExpansion expansion;
    for (host::db::ObjectId id : model ? model->entityIds() : std::vector<host::db::ObjectId>{}) {
        host::db::ObjectPtr<Entity> entity(id);
        if (entity)
            draw(*entity, view, svg, 0, expansion.budget());
        if (expansion->exceeded()) {
            ed.failCommand("No slide written: the model space's " + host::db::expansionBoundText() +
                           ".");
            return;
        }
    }
    svg << "</g>\n</svg>\n";
    // Put in place whole: a failed write keeps an earlier slide, and a pipe or device named as
    // the slide is refused rather than written to (or waited on).
    if (const tvx::Status written = host::dxf::writeFileAtomically(path, svg.str()); !written)
        ed.failCommand("No slide written: " + written.error().message + ".");
}

} // namespace

void registerSlideCommand(Editor& editor)
{
    Editor* ed = &editor;
    editor.commandStack().addCommand(kHostCommandGroup, "MSLIDE", "MSLIDE", kCmdModal,
                                     [ed] { slideCommand(*ed); });
}

} // namespace host::editor
