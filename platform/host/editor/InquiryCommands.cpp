// The host's inquiry commands: DIST, AREA, ID, LIST, STATUS and TIME.
#include "platform/host/editor/InquiryCommands.h"

#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Ellipse.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/HeaderLimits.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/db/Region.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/editor/UnitsFormat.h"
#include "platform/host/editor/internal/Text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <sys/statvfs.h>
#include <unistd.h>

namespace host::editor {

using host::db::Database;
using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr double kInquiryPi = std::numbers::pi;

void say(Editor& ed, const std::string& line)
{
    ed.commandLine().printLine(line);
}

std::string lengthText(Editor& ed, double value)
{
    return formatLength(ed.sysVars(), value);
}

std::string angleText(Editor& ed, double radians)
{
    return formatAngle(ed.sysVars(), radians);
}

// "X = 10.0000     Y = 20.0000     Z = 0.0000", the form ID and LIST give a point in.
std::string coordinateText(Editor& ed, const Point3d& p)
{
    return "X = " + lengthText(ed, p.x) + "     Y = " + lengthText(ed, p.y) +
           "     Z = " + lengthText(ed, p.z);
}

// --- measuring ---------------------------------------------------------------------------------

// An outline as vertices with bulges (0 for a straight segment); the last vertex joins the
// first when `closed`.
struct Outline {
    std::vector<Point2d> vertices;
    // One bulge for each vertex, for the segment that leaves it. The list may be shorter than the
    // vertices: measureOutline takes a missing entry as 0.
    std::vector<double> bulges;
    // edgeOutline and the corner points of AREA rely on this default and never set it.
    bool closed = true;
};

// The signed area the outline encloses (counter-clockwise positive), its arcs included, and the
// length along it.
void measureOutline(const Outline& o, double& signedArea, double& length)
{
    signedArea = 0.0;
    length = 0.0;
    const size_t n = o.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        // The last vertex of an open outline has no segment of its own, so its bulge is ignored.
        // With two vertices the closing term cancels the first one, and a single straight line
        // encloses 0.
        if (i + 1 == n && !o.closed && n > 1) {
            // The open end is closed by a straight line for the area, not for the length.
            const Point2d& a = o.vertices[i];
            const Point2d& b = o.vertices[0];
            signedArea += (a.x * b.y - b.x * a.y) / 2.0;
            break;
        }
        const Point2d& a = o.vertices[i];
        const Point2d& b = o.vertices[(i + 1) % n];
        const double bulge = i < o.bulges.size() ? o.bulges[i] : 0.0;
        signedArea += (a.x * b.y - b.x * a.y) / 2.0;
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        // A zero chord must leave here as well: the radius below is derived from the chord and
        // would come out as 0. A straight segment has no piece beyond its chord.
        if (bulge == 0.0 || chord == 0.0) {
            length += chord;
            continue;
        }
        // The piece between the chord and the arc: r^2 / 2 (theta - sin theta).
        const double theta = 4.0 * std::atan(std::abs(bulge));
        const double radius = chord / (2.0 * std::sin(theta / 2.0));
        // The sign of the bulge decides the sign of the piece: a counter-clockwise arc widens a
        // counter-clockwise outline, a clockwise one cuts into it.
        signedArea += std::copysign(radius * radius / 2.0 * (theta - std::sin(theta)), bulge);
        length += radius * theta;
    }
}

// Points along a curve, for the curves whose outline is not a polyline.
Outline sampled(const host::db::Curve& curve, int steps)
{
    Outline o;
    const double t0 = curve.startParam();
    const double t1 = curve.endParam();
    for (int i = 0; i <= steps; ++i) {
        // On a closed curve the last point would repeat the first, so 512 steps give 512 vertices
        // there and up to 513 on an open curve. measureOutline supplies the closing segment.
        if (i == steps && curve.isClosed())
            break;
        // A parameter that yields no point is skipped, and the chord then spans the gap. The
        // bulges are therefore sized from the vertices afterwards, not from the number of steps.
        auto p = curve.getPointAtParam(t0 + (t1 - t0) * i / steps);
        if (p)
            o.vertices.push_back({p->x, p->y});
    }
    o.bulges.assign(o.vertices.size(), 0.0);
    o.closed = curve.isClosed();
    return o;
}

// A hatch edge loop as an outline: lines and arcs exactly, elliptic and spline edges in steps.
Outline edgeOutline(const host::db::HatchLoop& loop)
{
    Outline o;
    for (const host::db::HatchEdge& e : loop.edges) {
        switch (e.kind) {
        case host::db::HatchEdgeKind::Line:
            o.vertices.push_back(e.start);
            o.bulges.push_back(0.0);
            break;
        case host::db::HatchEdgeKind::Arc: {
            const auto [t0, t1] = host::db::hatchEdgeSweep(e);
            // A clockwise edge is walked from t1 back to t0, so with t1 above t0 its sweep is
            // negative, and so is its bulge. A quarter turn counter-clockwise gives tan(pi / 8),
            // about 0.414.
            const double from = e.counterClockwise ? t0 : t1;
            const double sweep = e.counterClockwise ? t1 - t0 : t0 - t1;
            o.vertices.push_back(
                {e.center.x + e.radius * std::cos(from), e.center.y + e.radius * std::sin(from)});
            o.bulges.push_back(std::tan(sweep / 4.0));
            break;
        }
        case host::db::HatchEdgeKind::Ellipse: {
            const auto [t0, t1] = host::db::hatchEdgeSweep(e);
            // The minor axis is the major axis turned by 90 degrees and scaled by the ratio: a
            // major axis of (4, 0) with ratio 0.5 gives (0, 2).
            const double minorX = -e.majorAxis.y * e.ratio;
            const double minorY = e.majorAxis.x * e.ratio;
            constexpr int kSteps = 64;
            for (int i = 0; i < kSteps; ++i) {
                // f runs from 0 to 63/64 and stops short of 1, since the edge's end point is the
                // start of the next edge.
                const double f = static_cast<double>(i) / kSteps;
                const double t = e.counterClockwise ? t0 + (t1 - t0) * f : t1 - (t1 - t0) * f;
                o.vertices.push_back(
                    {e.center.x + e.majorAxis.x * std::cos(t) + minorX * std::sin(t),
                     e.center.y + e.majorAxis.y * std::cos(t) + minorY * std::sin(t)});
                o.bulges.push_back(0.0);
            }
            break;
        }
        // All the points are kept here, the last one included. When the next edge starts at the
        // same place, the chord between the two is 0 and adds neither area nor length.
        case host::db::HatchEdgeKind::Spline:
            // The control polygon's ends at least; fit points where the file gave them.
            for (const Point2d& p :
                 e.spline.fitPoints.empty() ? e.spline.controlPoints : e.spline.fitPoints) {
                o.vertices.push_back(p);
                o.bulges.push_back(0.0);
            }
            break;
        }
    }
    return o;
}

// Area and length of an object as AREA and LIST tell them.
struct Measure {
    double area = 0.0;
    double length = 0.0;
    // Points to a string literal, so a Measure can be copied and returned without owning the text.
    const char* lengthName = "Perimeter";
};

// The area of several outlines of one object: the largest less the others, its holes.
Measure measureOutlines(const std::vector<Outline>& outlines)
{
    Measure m;
    double largest = 0.0;
    double total = 0.0;
    for (const Outline& o : outlines) {
        double a = 0.0;
        double l = 0.0;
        measureOutline(o, a, l);
        largest = std::max(largest, std::abs(a));
        total += std::abs(a);
        m.length += l;
    }
    m.area = largest - (total - largest);
    return m;
}

// The exact formulas come first and the general curve, which is only sampled, comes later. An
// ellipse is a curve too, so its test has to stand before the general one. Nothing comes back for
// an object without an area; AREA then fails and LIST falls back to the extents.
std::optional<Measure> measureEntity(const Entity& e)
{
    if (const auto* c = dynamic_cast<const host::db::Circle*>(&e))
        return Measure{kInquiryPi * c->radius() * c->radius(), 2.0 * kInquiryPi * c->radius(),
                       "Circumference"};
    if (const auto* arc = dynamic_cast<const host::db::Arc*>(&e)) {
        const double theta = arc->totalAngle();
        const double r = arc->radius();
        // The area lies between the arc and its chord, as if the ends were joined by a straight
        // line. A half circle of radius 1 gives an area of about 1.571 and a length of about
        // 3.142.
        return Measure{r * r / 2.0 * (theta - std::sin(theta)), r * theta, "Length"};
    }
    if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(&e)) {
        Outline o;
        for (unsigned i = 0; i < p->numVerts(); ++i) {
            o.vertices.push_back(p->getPoint2dAt(i));
            o.bulges.push_back(p->getBulgeAt(i));
        }
        // An open polyline still gets an area, closed by a straight line from its last vertex to
        // its first, but that line is not part of its length.
        o.closed = p->isClosed();
        Measure m = measureOutlines({o});
        m.lengthName = p->isClosed() ? "Perimeter" : "Length";
        return m;
    }
    if (const auto* el = dynamic_cast<const host::db::Ellipse*>(&e)) {
        if (el->isClosed()) {
            const double a = el->majorAxis().length();
            const double b = a * el->radiusRatio();
            // Ramanujan's second approximation of the circumference.
            const double h = (a - b) * (a - b) / ((a + b) * (a + b));
            const double c =
                kInquiryPi * (a + b) * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h)));
            return Measure{kInquiryPi * a * b, c, "Circumference"};
        }
        // An elliptic arc is measured against its chord from 512 samples. The sampled length is
        // then replaced by the curve's own.
        Measure m = measureOutlines({sampled(*el, 512)});
        m.length = el->length();
        m.lengthName = "Length";
        return m;
    }
    if (const auto* curve = dynamic_cast<const host::db::Curve*>(&e)) {
        // A line is a curve but encloses nothing, so it is turned away before sampling. LIST has
        // its own branch for lines and does not need a measure.
        if (dynamic_cast<const host::db::Line*>(&e))
            return std::nullopt;
        Measure m = measureOutlines({sampled(*curve, 512)});
        m.length = curve->length();
        m.lengthName = curve->isClosed() ? "Perimeter" : "Length";
        return m;
    }
    double elevation = 0.0;
    // Whatever is not a curve is tried as a region. Its loops are taken as closed, and
    // measureOutlines subtracts the smaller ones as holes.
    if (auto loops = host::db::regionLoops(e, &elevation)) {
        std::vector<Outline> outlines;
        for (const host::db::RegionLoop& loop : *loops)
            outlines.push_back({loop.vertices, loop.bulges, true});
        return measureOutlines(outlines);
    }
    if (const auto* h = dynamic_cast<const host::db::Hatch*>(&e)) {
        std::vector<Outline> outlines;
        for (const host::db::HatchLoop& loop : h->loops())
            outlines.push_back(loop.isPolyline() ? Outline{loop.vertices, loop.bulges, loop.closed}
                                                 : edgeOutline(loop));
        // Without this test a hatch that has no loops would report an area of 0 instead of having
        // none.
        if (outlines.empty())
            return std::nullopt;
        return measureOutlines(outlines);
    }
    return std::nullopt;
}

// --- DIST and ID -------------------------------------------------------------------------------

// The distance between two points without the overflow of squaring their differences; no
// finite number when the points lie further apart than a double holds.
double pointDistance(const Point3d& a, const Point3d& b)
{
    return std::hypot(std::hypot(b.x - a.x, b.y - a.y), b.z - a.z);
}

void sayOutOfRange(Editor& ed)
{
    ed.commandLine().printError("The distance is too large for a number; nothing is measured.");
}

// Stores the measured distance in DISTANCE for later use. The variable is written after the last
// check, so a cancelled prompt or a result out of range leaves the former value in place.
void distCommand(Editor& ed)
{
    auto first = ed.getPoint("Specify first point: ");
    if (!first.ok())
        return;
    ed.initGet(0, "Multiple");
    auto second = ed.getPoint("Specify second point or [Multiple points]: ", first.value);
    if (second.status == PromptStatus::Keyword) {
        // Points one after the other until Enter: the length of the whole path.
        double total = 0.0;
        Point3d last = first.value;
        for (;;) {
            auto next = ed.getPoint("Specify next point <Total>: ", last);
            // Enter ends the path and goes on to store the total, which is 0 if no further point
            // was given. Any other answer that is not a point leaves the command without storing.
            if (next.status == PromptStatus::None)
                break;
            if (!next.ok())
                return;
            const double step = pointDistance(last, next.value);
            // The sum is tested before it is taken over, because finite steps can still add up to
            // more than a double holds.
            if (!std::isfinite(total + step)) {
                sayOutOfRange(ed);
                return;
            }
            total += step;
            last = next.value;
            say(ed, "Distance = " + lengthText(ed, total));
        }
        ed.sysVars().setInternal("DISTANCE", total);
        say(ed, "Distance = " + lengthText(ed, total));
        return;
    }
    if (!second.ok())
        return;
    const Vector3d d = second.value - first.value;
    const double distance = pointDistance(first.value, second.value);
    // The differences are tested beside the distance, since each of them is printed as well and
    // goes into the angles.
    if (!std::isfinite(distance) || !std::isfinite(d.x) || !std::isfinite(d.y) ||
        !std::isfinite(d.z)) {
        sayOutOfRange(ed);
        return;
    }
    const double inPlane = std::hypot(d.x, d.y);
    const double xyAngle = std::atan2(d.y, d.x);
    const double fromPlane = std::atan2(d.z, inPlane);
    ed.sysVars().setInternal("DISTANCE", distance);
    // atan2 gives angles from -pi to pi, and negative ones are moved up by a full turn. From
    // (0,0,0) to (0,-5,0) the angle in the plane is -90 degrees and is shown as 270; a point
    // straight below is shown as 270 from the plane.
    say(ed, "Distance = " + lengthText(ed, distance) + ",  Angle in XY Plane = " +
                angleText(ed, xyAngle < 0 ? xyAngle + 2.0 * kInquiryPi : xyAngle) +
                ",  Angle from XY Plane = " +
                angleText(ed, fromPlane < 0 ? fromPlane + 2.0 * kInquiryPi : fromPlane));
    say(ed, "Delta X = " + lengthText(ed, d.x) + ",  Delta Y = " + lengthText(ed, d.y) +
                ",  Delta Z = " + lengthText(ed, d.z));
}

void idCommand(Editor& ed)
{
    auto point = ed.getPoint("Specify point: ");
    if (!point.ok())
        return;
    say(ed, coordinateText(ed, point.value));
}

// --- AREA --------------------------------------------------------------------------------------

void areaCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    // 0: one area; 1: adding; -1: subtracting.
    int mode = 0;
    double total = 0.0;
    // mode and total are captured by reference, so each call sees the mode of the moment. Adding
    // 10 and then subtracting 3 shows a total of 7. AREA and PERIMETER hold the last single
    // measurement, not the total.
    auto report = [&](double area, double perimeter, const char* perimeterName) {
        ed.sysVars().setInternal("AREA", area);
        ed.sysVars().setInternal("PERIMETER", perimeter);
        say(ed, "Area = " + lengthText(ed, area) + ", " + perimeterName + " = " +
                    lengthText(ed, perimeter));
        if (mode != 0) {
            total += mode * area;
            say(ed, "Total area = " + lengthText(ed, total));
        }
    };
    for (;;) {
        const bool collecting = mode != 0;
        ed.initGet(0, collecting ? "Object Add Subtract eXit" : "Object Add Subtract");
        std::string prompt = "Specify first corner point or [Object/Add area/Subtract area";
        if (collecting)
            prompt = mode > 0
                         ? "(ADD mode) Specify first corner point or [Object/Subtract area/eXit"
                         : "(SUBTRACT mode) Specify first corner point or [Object/Add area/eXit";
        prompt += collecting ? "]: " : "] <Object>: ";
        auto first = ed.getPoint(prompt);
        // Enter at the first prompt picks an object.
        if (first.status == PromptStatus::None && !collecting) {
            first.status = PromptStatus::Keyword;
            first.keyword = "Object";
        }
        if (first.status == PromptStatus::None ||
            (first.status == PromptStatus::Keyword && first.keyword == "eXit"))
            break;
        // Changing the mode keeps the total, so areas can be added and subtracted in turn.
        if (first.status == PromptStatus::Keyword && first.keyword == "Add") {
            mode = 1;
            continue;
        }
        if (first.status == PromptStatus::Keyword && first.keyword == "Subtract") {
            mode = -1;
            continue;
        }
        if (first.status == PromptStatus::Keyword && first.keyword == "Object") {
            const char* objectPrompt = mode > 0   ? "(ADD mode) Select objects: "
                                       : mode < 0 ? "(SUBTRACT mode) Select objects: "
                                                  : "Select objects: ";
            auto pick = selectEntity(ed, *db, objectPrompt);
            // While collecting, Enter at the object prompt only leads back to the corner prompt,
            // with mode and total kept. Without a mode it ends the command.
            if (pick.status == PromptStatus::None && collecting)
                continue;
            if (!pick.ok())
                return;
            ObjectPtr<Entity> e(pick.value.id);
            // e is empty when the object cannot be opened. That case joins the objects without an
            // area, and the message then shows "?" for the type.
            auto m = e ? measureEntity(*e) : std::nullopt;
            if (!m) {
                ed.failCommand(std::string("The object (") + (e ? e->dxfName() : "?") +
                               ") has no area.");
                return;
            }
            report(m->area, m->length, m->lengthName);
            if (!collecting)
                return;
            continue;
        }
        if (!first.ok())
            return;
        // A polygon through the points given, closed back to the first.
        Outline outline;
        // Only X and Y are kept, so the area and perimeter are those of the projection on the XY
        // plane.
        outline.vertices.push_back({first.value.x, first.value.y});
        for (;;) {
            // Total is offered from the second point on. Enter is accepted earlier too, and a
            // single point then gives an area and a perimeter of 0.
            ed.initGet(0, outline.vertices.size() >= 2 ? "Undo Total" : "Undo");
            auto next = ed.getPoint(outline.vertices.size() >= 2
                                        ? "Specify next point or [Undo/Total] <Total>: "
                                        : "Specify next point or [Undo]: ");
            if (next.status == PromptStatus::None ||
                (next.status == PromptStatus::Keyword && next.keyword == "Total"))
                break;
            // Total has been dealt with above, so the keyword left is Undo. The first corner
            // always stays, because the loop has no prompt for giving it again.
            if (next.status == PromptStatus::Keyword) {
                if (outline.vertices.size() > 1)
                    outline.vertices.pop_back();
                continue;
            }
            if (!next.ok())
                return;
            outline.vertices.push_back({next.value.x, next.value.y});
        }
        // The outline is closed by default, so the perimeter includes the side back to the first
        // corner. The corners (0,0), (4,0), (4,3) give an area of 6 and a perimeter of 4 + 3 + 5 =
        // 12.
        outline.bulges.assign(outline.vertices.size(), 0.0);
        double signedArea = 0.0;
        double perimeter = 0.0;
        measureOutline(outline, signedArea, perimeter);
        // Corners given clockwise yield a negative area. The sign is dropped here so that the mode
        // alone decides between adding and subtracting.
        report(std::abs(signedArea), perimeter, "Perimeter");
        if (!collecting)
            return;
    }
}

// --- LIST --------------------------------------------------------------------------------------

std::string spaceOf(const Database& db, const Entity& e)
{
    if (e.ownerId() == db.modelSpaceId())
        return "Model space";
    ObjectPtr<host::db::BlockTableRecord> owner(e.ownerId());
    if (owner && owner->isLayout())
        return "Paper space";
    return owner ? "Block " + owner->name() : std::string("no space");
}

// The two special indexes must be caught first, otherwise they would be printed as plain colour
// numbers.
std::string colourText(int index)
{
    if (index == host::db::kColorByLayer)
        return "BYLAYER";
    if (index == host::db::kColorByBlock)
        return "BYBLOCK";
    return std::to_string(index);
}

// Prints what all objects share, then the details of the first type that matches. The specific
// types stand before the general measureEntity branch, which serves the remaining curves and
// regions. An object with no measure shows its extents, and one without extents shows the common
// lines alone.
void listEntity(Editor& ed, const Database& db, const Entity& e)
{
    char handle[32];
    std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(e.handle().value));
    say(ed, std::string("                  ") + e.dxfName() + "     Layer: \"" + e.layer() + "\"");
    say(ed, "                            Space: " + spaceOf(db, e));
    // Colour and linetype are printed just where the object departs from its layer; a missing line
    // means BYLAYER. An empty linetype name is treated the same way.
    if (e.colorIndex() != host::db::kColorByLayer)
        say(ed, "                   Color: " + colourText(e.colorIndex()));
    if (const std::string lt = e.linetype(); !lt.empty() && text::upper(lt) != "BYLAYER")
        say(ed, "                Linetype: \"" + lt + "\"");
    say(ed, std::string("                   Handle = ") + handle);

    auto line = [&](const std::string& label, const std::string& value) {
        say(ed, "      " + label + value);
    };
    if (const auto* l = dynamic_cast<const host::db::Line*>(&e)) {
        const Vector3d d = l->end() - l->start();
        double a = std::atan2(d.y, d.x);
        line("from point, ", coordinateText(ed, l->start()));
        line("  to point, ", coordinateText(ed, l->end()));
        // A negative angle is moved up by a full turn as in DIST, so both commands show the same
        // angle for the same two points.
        line("Length = ", lengthText(ed, d.length()) + ",  Angle in XY Plane = " +
                              angleText(ed, a < 0 ? a + 2.0 * kInquiryPi : a));
        line("Delta X = ", lengthText(ed, d.x) + ", Delta Y = " + lengthText(ed, d.y) +
                               ", Delta Z = " + lengthText(ed, d.z));
    } else if (const auto* c = dynamic_cast<const host::db::Circle*>(&e)) {
        line("center point, ", coordinateText(ed, c->center()));
        line("radius ", lengthText(ed, c->radius()));
        line("circumference ", lengthText(ed, 2.0 * kInquiryPi * c->radius()));
        line("area ", lengthText(ed, kInquiryPi * c->radius() * c->radius()));
    } else if (const auto* arc = dynamic_cast<const host::db::Arc*>(&e)) {
        line("center point, ", coordinateText(ed, arc->center()));
        line("radius ", lengthText(ed, arc->radius()));
        line("length ", lengthText(ed, arc->radius() * arc->totalAngle()));
        line("start angle ", angleText(ed, arc->startAngle()));
        line("  end angle ", angleText(ed, arc->endAngle()));
    } else if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(&e)) {
        line(p->isClosed() ? "Closed" : "Open", "");
        line("Constant width ", lengthText(ed, p->constantWidth()));
        // The area comes from the same measurement as in AREA, so an open polyline shows the area
        // closed by a straight line here too.
        if (auto m = measureEntity(e)) {
            line("area ", lengthText(ed, m->area));
            line(p->isClosed() ? "perimeter " : "length ", lengthText(ed, m->length));
        }
        for (unsigned i = 0; i < p->numVerts(); ++i) {
            const Point2d v = p->getPoint2dAt(i);
            // The vertices are two-dimensional; the Z shown for each is the polyline's common
            // elevation.
            line("at point  ", coordinateText(ed, {v.x, v.y, p->elevation()}));
            if (p->getBulgeAt(i) != 0.0)
                line("  bulge  ", lengthText(ed, p->getBulgeAt(i)));
        }
    } else if (const auto* t = dynamic_cast<const host::db::Text*>(&e)) {
        line("Style = \"", t->textStyleName() + "\"");
        line("start point, ", coordinateText(ed, t->position()));
        line("height ", lengthText(ed, t->height()));
        line("text ", t->textString());
        line("rotation angle ", angleText(ed, t->rotation()));
        // The tag is looked up inside the text branch, so an attribute that is also a text gets
        // the text lines first and its tag after them.
        if (const auto* a = dynamic_cast<const host::db::Attribute*>(&e))
            line("Tag: ", a->tag());
    } else if (const auto* m = dynamic_cast<const host::db::MText*>(&e)) {
        line("Location: ", coordinateText(ed, m->location()));
        line("Text height: ", lengthText(ed, m->textHeight()));
        line("Contents: ", m->contents());
    } else if (const auto* r = dynamic_cast<const host::db::BlockReference*>(&e)) {
        line("Block Name: \"", r->blockName() + "\"");
        line("at point, ", coordinateText(ed, r->position()));
        line("X scale factor: ", lengthText(ed, r->scaleFactors().sx));
        line("Y scale factor: ", lengthText(ed, r->scaleFactors().sy));
        line("Z scale factor: ", lengthText(ed, r->scaleFactors().sz));
        line("rotation angle: ", angleText(ed, r->rotation()));
        for (ObjectId id : r->attributeIds()) {
            // An attribute that cannot be opened is passed over, and the rest are still listed.
            ObjectPtr<host::db::Attribute> a(id);
            if (a)
                line("Attribute ", a->tag() + " = \"" + a->textString() + "\"");
        }
    } else if (const auto* pt = dynamic_cast<const host::db::PointEnt*>(&e)) {
        line("at point, ", coordinateText(ed, pt->position()));
    } else if (const auto* h = dynamic_cast<const host::db::Hatch*>(&e)) {
        line("Hatch pattern ", h->isSolidFill() ? std::string("SOLID") : h->patternName());
        // A hatch without loops has no measure, and its area line is left out.
        if (auto measured = measureEntity(e))
            line("Area ", lengthText(ed, measured->area));
    } else if (auto measured = measureEntity(e)) {
        line("area ", lengthText(ed, measured->area));
        line(std::string(measured->lengthName) + " ", lengthText(ed, measured->length));
    } else if (auto box = e.getGeomExtents()) {
        line("extents from ", coordinateText(ed, box->minPoint()));
        line("          to ", coordinateText(ed, box->maxPoint()));
    }
}

void listCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    // No value means that no selection was made, and the command ends without printing.
    auto ids = commandObjects(ed, *db);
    if (!ids)
        return;
    for (ObjectId id : *ids) {
        ObjectPtr<Entity> e(id);
        // The selection holds ids, not objects, so each one is opened here and skipped if that
        // fails or the object is erased.
        if (e && !e->isErased())
            listEntity(ed, *db, *e);
    }
}

// --- STATUS ------------------------------------------------------------------------------------

std::string sizeText(unsigned long long bytes)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buf;
}

// Gathers its figures from the model space, the system variables and the operating system, and
// changes none of them. Each source may be lacking: a missing variable gets a default, and a
// figure the system does not give has its line left out.
void statusCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    const host::app::Document* doc = host::app::documentManager().documentOf(db);
    ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
    size_t count = 0;
    host::geom::Extents3d extents;
    bool any = false;
    if (model)
        for (ObjectId id : model->entityIds()) {
            ObjectPtr<Entity> e(id);
            if (!e || e->isErased())
                continue;
            ++count;
            if (auto box = e->getGeomExtents()) {
                // The first box replaces extents outright, so the result does not depend on what a
                // fresh Extents3d contains. Objects without a box are counted but do not widen it.
                if (any)
                    extents.addExt(*box);
                else
                    extents = *box;
                any = true;
            }
        }
    const std::string name = doc ? doc->docTitle() : std::string("the drawing");
    say(ed, std::to_string(count) + " objects in " + name);
    if (any) {
        say(ed, "Model space uses       " + coordinateText(ed, extents.minPoint()));
        say(ed, "                       " + coordinateText(ed, extents.maxPoint()));
    } else {
        say(ed, "Model space uses       nothing (the drawing is empty)");
    }
    say(ed, "Insertion base is      " + coordinateText(ed, db->insbase()));
    SysVars& vars = ed.sysVars();
    say(ed, "Current layer:         " + vars.getString("CLAYER").value_or("0"));
    say(ed, "Current color:         " + vars.getString("CECOLOR").value_or("BYLAYER"));
    say(ed, "Current linetype:      " + vars.getString("CELTYPE").value_or("BYLAYER"));
    const int weight = vars.getInt("CELWEIGHT").value_or(-1);
    // The three negative values are names, not widths. Other values are hundredths of a
    // millimetre, so 25 is shown as 0.25 mm.
    say(ed, "Current lineweight:    " + (weight == -1   ? std::string("BYLAYER")
                                         : weight == -2 ? std::string("BYBLOCK")
                                         : weight == -3
                                             ? std::string("DEFAULT")
                                             : formatLength(weight / 100.0, kDecimal, 2) + " mm"));
    // The entry at 0 is a filler, because LUNITS counts from 1.
    static const char* const kLengthNames[] = {
        "", "Scientific", "Decimal", "Engineering", "Architectural", "Fractional"};
    // The clamp keeps the index inside the table above whatever the variable holds: 9 is shown as
    // Fractional, 0 as Scientific.
    const int lunits = std::clamp(vars.getInt("LUNITS").value_or(2), 1, 5);
    say(ed, "Units:                 " + std::string(kLengthNames[lunits]) + ", " +
                std::to_string(vars.getInt("LUPREC").value_or(4)) + " decimal(s)");
    // A variable that is not set reads as off, and any value other than 0 as on.
    auto onOff = [&](const char* var) { return vars.getInt(var).value_or(0) ? "on" : "off"; };
    say(ed, std::string("Grid ") + onOff("GRIDMODE") + "   Ortho " + onOff("ORTHOMODE") +
                "   Qtext " + onOff("QTEXTMODE"));
    static const std::pair<int, const char*> kSnaps[] = {
        {kOsnapEnd, "Endpoint"},    {kOsnapMid, "Midpoint"},      {kOsnapCen, "Center"},
        {kOsnapIns, "Insertion"},   {kOsnapPer, "Perpendicular"}, {kOsnapNea, "Nearest"},
        {kOsnapInt, "Intersection"}};
    const int osmode = vars.getInt("OSMODE").value_or(0);
    std::string snaps;
    for (const auto& [bit, snapName] : kSnaps)
        if ((osmode & bit) && !(osmode & 16384))
            snaps += (snaps.empty() ? "" : ", ") + std::string(snapName);
    say(ed, "Object snap modes:     " + (snaps.empty() ? std::string("None") : snaps));
    std::error_code ec;
    // The folder of the drawing's file, or the current folder for a drawing without a file name.
    // The overloads with an error code do not report failure by throwing; an empty path then
    // leaves the disk line out.
    const std::string folder =
        doc && !doc->fileName().empty()
            ? std::filesystem::absolute(doc->fileName(), ec).parent_path().string()
            : std::filesystem::current_path(ec).string();
    struct statvfs fs = {};
    if (!folder.empty() && ::statvfs(folder.c_str(), &fs) == 0)
        say(ed, "Free dwg disk (" + folder + ") space: " +
                    sizeText(static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize));
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for a value it cannot tell. Without this test the cast would turn that
    // into an enormous size.
    if (pages > 0 && pageSize > 0)
        say(ed, "Free physical memory:  " +
                    sizeText(static_cast<unsigned long long>(pages) * pageSize));
}

// --- TIME --------------------------------------------------------------------------------------

// The host's clock for this session: when the drawing was opened, and the user's timer.
struct SessionClock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool timerOn = true;
    std::chrono::steady_clock::duration timerBefore{};
    // Has a meaning only while timerOn is set; turning the timer on again must set it anew.
    std::chrono::steady_clock::time_point timerSince = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration timer() const
    {
        return timerBefore + (timerOn ? std::chrono::steady_clock::now() - timerSince
                                      : std::chrono::steady_clock::duration{});
    }
};
// One clock serves the whole process, whichever drawing is current. The reference lets timeCommand
// change it and registerInquiryCommands start it afresh.
SessionClock& sessionClock()
{
    static SessionClock clock;
    return clock;
}

std::string dateText(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a %d %b %Y  %H:%M:%S", &local);
    return buf;
}

std::string durationText(double seconds)
{
    // Rounding to whole milliseconds comes first so that a carry reaches every place: 59.9996
    // seconds become 00:01:00.000. As a longer example, 90061.5 seconds give "1 days
    // 01:01:01.500".
    const long long ms = std::llround(seconds * 1000.0);
    const long long days = ms / 86400000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld days %02lld:%02lld:%02lld.%03lld", days,
                  (ms / 3600000) % 24, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
    return buf;
}

// A header variable of the drawing holding a date as a Julian day, or a duration in days.
std::optional<double> headerDays(const Database& db, const char* name)
{
    for (const auto& [key, groups] : db.otherHeaderVariables())
        if (key == name && !groups.empty())
            return groups.front().asDouble();
    return std::nullopt;
}

void showTimes(Editor& ed, const Database& db)
{
    const SessionClock& clock = sessionClock();
    say(ed, "Current time:             " + dateText(std::time(nullptr)));
    say(ed, "Times for this drawing:");
    auto julian = [&](const char* name) {
        const auto days = headerDays(db, name);
        if (!days || *days == 0.0)
            return std::string("not recorded in the drawing");
        // Only a day a clock can show is converted: a number outside is no date at all.
        if (!(*days > 0.0 && *days <= host::db::kLastJulianDay)) {
            char shown[48];
            std::snprintf(shown, sizeof shown, "not a date (%g)", *days);
            return std::string(shown);
        }
        // Julian day 2440587.5 is the start of Unix time, and a day has 86400 seconds, so
        // 2440588.5 becomes 86400.
        return dateText(static_cast<std::time_t>(std::llround((*days - 2440587.5) * 86400.0)));
    };
    say(ed, "  Created:                " + julian("$TDCREATE"));
    say(ed, "  Last updated:           " + julian("$TDUPDATE"));
    const double session =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - clock.start).count();
    double before = headerDays(db, "$TDINDWG").value_or(0.0);
    // An editing time that is negative, too long or not a number counts as 0, so the line then
    // shows this session alone.
    if (!(before >= 0.0 && before <= host::db::kLongestEditingDays))
        before = 0.0;
    // From days to seconds, to match session: half a day becomes 43200.
    before *= 86400.0;
    say(ed, "  Total editing time:     " + durationText(before + session));
    say(ed, std::string("  Elapsed timer (") + (clock.timerOn ? "on" : "off") +
                "):     " + durationText(std::chrono::duration<double>(clock.timer()).count()));
}

// Shows the times once, then takes options until Enter or a cancelled prompt. The timer's state
// lives in sessionClock(), so it carries on after the command has ended.
void timeCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    showTimes(ed, *db);
    for (;;) {
        ed.initGet(0, "Display ON OFF Reset");
        auto option = ed.getKword("Enter option [Display/ON/OFF/Reset]: ");
        if (option.status == PromptStatus::None || !option.ok())
            return;
        SessionClock& clock = sessionClock();
        // Read after the prompt has returned, so a stretch starts when the option is given and not
        // when the question was asked.
        const auto now = std::chrono::steady_clock::now();
        if (option.value == "Display") {
            showTimes(ed, *db);
        } else if (option.value == "ON") {
            // Turning on a timer that already runs must not move its start, or the time since then
            // would be lost.
            if (!clock.timerOn)
                clock.timerSince = now;
            clock.timerOn = true;
            say(ed, "Timer on.");
        } else if (option.value == "OFF") {
            // The running stretch is added up before the flag is cleared, because timer() leaves
            // it out once timerOn is false. A second OFF changes nothing: timer() then returns
            // timerBefore itself.
            clock.timerBefore = clock.timer();
            clock.timerOn = false;
            say(ed, "Timer off.");
        } else {
            clock.timerBefore = {};
            clock.timerSince = now;
            say(ed, "Timer reset.");
        }
    }
}

} // namespace

// Hands each handler to the command stack, which calls it later. The commands keep a pointer to
// the editor, so the editor must outlive them.
void registerInquiryCommands(Editor& editor)
{
    Editor* ed = &editor;
    // Each registration restarts the session time and the timer, so a second call sets both back
    // to 0.
    sessionClock() = SessionClock();
    auto add = [&](const char* name, void (*handler)(Editor&), int flags = 0) {
        // The inner function copies ed and handler. It must not hold references, since the
        // parameters of add are gone by the time a command runs.
        editor.commandStack().addCommand(kHostCommandGroup, name, name, flags,
                                         [ed, handler] { handler(*ed); });
    };
    // DIST, ID and TIME may run inside another command's prompt, as a host lets them.
    add("DIST", distCommand, kCmdTransparent);
    add("ID", idCommand, kCmdTransparent);
    // AREA and LIST go without the transparent flag, and LIST alone is marked to use objects
    // picked beforehand.
    add("AREA", areaCommand);
    add("LIST", listCommand, kCmdUsePickSet);
    add("STATUS", statusCommand, kCmdTransparent);
    add("TIME", timeCommand, kCmdTransparent);
}

} // namespace host::editor
