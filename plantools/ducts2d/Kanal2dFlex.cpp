// The flexible duct: a path picked freely, rounded and offset to the duct's two edges, its ends
// closed straight or as seen from above or below, and the corrugation symbol along its axis.
#include "plantools/app/PipeEnvironment.h"
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "plantools/ducts2d/internal/FittingFrame.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Point2d;
using host::geom::Point3d;
using Kanal2d::internal::ElementDrawing;
using Kanal2d::internal::planeHeading;
using Kanal2d::internal::polarPoint;
namespace pp = plantools::pipes2d;

namespace {

constexpr double kFlexPi = std::numbers::pi;

// How an end of the duct is closed: Open by a straight line, Above by a full circle and Below by a
// half circle.
enum class FlexEnd { Open, Above, Below };

// One point of the path, or the keyword that ends it; `ok` false when the user cancelled.
struct FlexInput {
    bool ok = false;
    bool point = false;
    Point3d value;
    FlexEnd end = FlexEnd::Open;
};

// A keyword or a plain Enter returns ok without a point, and Enter leaves the end Open. Any
// keyword other than Oben is read as Below. The comparison uses the internal keyword, so it does
// not depend on the language of the prompt.
FlexInput askFlexPoint(const char* prompt, const Point3d* base)
{
    auto& ed = host::editor::editor();
    TvxKeyWordManager keywords(true);
    keywords.init(CString(pp::pipeTranslate(prompt)), true, nullptr);
    // The keyword list holds only for the next input, so it has to be set immediately before
    // getPoint. The flag 0 leaves Enter allowed.
    ed.initGet(0, keywords.getKeyWordList().str());
    const auto answer = base ? ed.getPoint(keywords.getPrompt().str(), *base)
                             : ed.getPoint(keywords.getPrompt().str());
    FlexInput input;
    if (answer.status == host::editor::PromptStatus::Keyword) {
        const CString keyword = keywords.getInternalKeyWord(CString(answer.keyword));
        input.end = keyword == "Oben" ? FlexEnd::Above : FlexEnd::Below;
        input.ok = true;
    } else if (answer.status == host::editor::PromptStatus::Normal) {
        input.ok = input.point = true;
        input.value = answer.value;
    } else {
        input.ok = answer.status == host::editor::PromptStatus::None;
    }
    keywords.deActivateMe();
    return input;
}

// The entity made last in the drawing; null when there is none.
ObjectId lastEntity()
{
    host::db::ads_name name{};
    ObjectId id;
    if (host::db::acdbEntLast(name) == host::db::RTNORM)
        (void)host::db::acdbGetObjectId(id, name);
    return id;
}

// Every entity after `after` in the drawing's order (all of them when it is null).
std::vector<ObjectId> entitiesAfter(ObjectId after)
{
    std::vector<ObjectId> ids;
    host::db::ads_name current{};
    bool start = after.isNull();
    if (!start && host::db::acdbGetAdsName(current, after) != 0)
        return ids;
    host::db::ads_name next{};
    // A null name asks for the first entity of the drawing. From then on each found name is copied
    // into current as the starting point of the next step, element by element because the name is
    // an array.
    while (host::db::acdbEntNext(start ? nullptr : current, next) == host::db::RTNORM) {
        start = false;
        ObjectId id;
        if (host::db::acdbGetObjectId(id, next) == 0)
            ids.push_back(id);
        current[0] = next[0];
        current[1] = next[1];
    }
    return ids;
}

bool flexEntityName(ObjectId id, host::db::ads_name name)
{
    return !id.isNull() && host::db::acdbGetAdsName(name, id) == 0;
}

} // namespace

namespace Kanal2d {

// Gives the distance between corrugation symbols, doubled until at most 1000 intervals fit on the
// path. A length of 50000 with a step of 10 goes through 20 and 40 to 80, which gives 625
// intervals. An unusable pitch returns 0, which the caller takes as no symbols; a step of 0 would
// otherwise never leave the loop.
double flexSymbolSpacing(double pathLength, double pitch, double unitFactor)
{
    double s = pitch * unitFactor;
    if (!(s > 0.0) || !std::isfinite(s))
        return 0.0;
    while (pathLength / s > 1000)
        s *= 2;
    return s;
}

// Turns a direction, not a point, into the user coordinate system and overwrites the arguments.
// Subtracting the converted origin removes the system's shift and leaves its rotation: with the
// origin at (100, 0, 0) and no rotation, (0, 0, 1) stays (0, 0, 1).
int displacementWcsToUcs(double& x, double& y, double& z)
{
    const auto& ed = host::editor::editor();
    const Point3d o = ed.worldToUcs(Point3d(0, 0, 0));
    const Point3d p = ed.worldToUcs(Point3d(x, y, z));
    x = p.x - o.x;
    y = p.y - o.y;
    z = p.z - o.z;
    return host::db::RTNORM;
}

// Defines the corrugation symbol, a zigzag of four lines across the duct with its base point in
// the middle. False is also the answer when the name already exists; that definition then keeps
// its size, colour and weight, whatever is passed here.
bool makeFlexBlock(const CString& name, double size, int colour, int lineweight)
{
    if (!getBlockDefId(name).isNull())
        return false;
    TvxUcs keep;
    SetWCS();
    AcDbDrawContext dc;
    dc.SelectAngle(0.0);
    dc.SelectColor(colour);
    dc.SelectWeight(lineweight);
    // Entities on layer 0 inside a block take on the layer of the insert, so the symbols follow
    // the layer they are placed on.
    dc.SelectLayer("0");
    const double d = size;
    // For a size of 300 the points are (0, 150), (20, 75), (0, 0), (-20, -75) and (0, -150).
    const Point3d points[] = {
        {0, d / 2, 0}, {d / 15, d / 4, 0}, {0, 0, 0}, {-d / 15, -d / 4, 0}, {0, -d / 2, 0}};
    std::vector<ObjectId> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back(dc.Line(points[i], points[i + 1]));
    host::db::ads_name selection{};
    if (!internal::idArrayToSelectionSet(lines, selection))
        return false;
    const host::db::ads_point base = {0, 0, 0};
    // The command takes the four lines out of the drawing and into the definition, so they do not
    // remain as loose entities at the origin.
    host::editor::acedCommandS(host::db::RTSTR, "._BLOCK", host::db::RTSTR, name.GetString(),
                               host::db::RT3DPOINT, base, host::db::RTPICKS, selection,
                               host::db::RTSTR, "", host::db::RTNONE);
    host::editor::acedSSFree(selection);
    return true;
}

// The picked path serves as a temporary polyline. It is rounded first, then offset to both edges,
// and only at the end copied as the axis and deleted. The order matters: the edges take their arcs
// from the rounded path, and the symbols are measured along the finished axis. The group stays
// null when the user cancels or gives fewer than two points.
ObjectId& tRun::drawFlex(ObjectId& group)
{
    group = ObjectId();
    auto& ed = host::editor::editor();
    FlexEnd fromEnd = FlexEnd::Open;
    FlexInput first =
        askFlexPoint("\nvon Oben/von Unten/<von Punkt>: |CMD|<Oben|Oben><Unten|Unten>", nullptr);
    if (first.ok && !first.point) {
        fromEnd = first.end;
        const auto point = ed.getPoint(pp::pipeTranslate("\nvon Punkt: "));
        first.point = point.ok();
        first.value = point.value;
    }
    if (!first.point)
        return group;

    // The picked points stay in user coordinates, as the prompts and commands expect them, while
    // the polyline gets world coordinates. Its elevation comes from the first point, so the
    // heights of later points are dropped and the path is flat.
    std::vector<Point3d> picked{first.value};
    const Point3d firstWorld = ed.ucsToWorld(first.value);
    auto* path = new host::db::LwPolyline();
    path->addVertexAt(0, Point2d(firstWorld.x, firstWorld.y));
    path->setElevation(firstWorld.z);
    if (const auto layer = ed.sysVars().getString("CLAYER"))
        (void)path->setLayer(*layer);
    const ObjectId pathId = ObjektEinfuegen(path);
    if (pathId.isNull())
        return group;

    FlexEnd toEnd = FlexEnd::Open;
    for (;;) {
        const FlexInput next = askFlexPoint(
            "\nnach Oben/nach Unten/<nach Punkt>: |CMD|<Oben|Oben><Unten|Unten>", &picked.back());
        if (!next.ok) {
            (void)ElementLoeschen(pathId);
            return group;
        }
        if (!next.point) {
            toEnd = next.end;
            break;
        }
        // The path is rounded and offset with squares of its segments' lengths: a segment whose
        // square is no finite number would give the edges none. The point is asked for again.
        if (!std::isfinite((next.value - picked.back()).lengthSqrd())) {
            host::editor::acutPrintf(
                "\n%s\n",
                pp::pipeTranslate("Der Punkt liegt zu weit vom letzten Punkt entfernt.").c_str());
            continue;
        }
        const Point3d world = ed.ucsToWorld(next.value);
        // The polyline is opened anew for each point and closed at the end of the pass, so it is
        // not held open while the user is picking.
        host::db::ObjectPtr<host::db::LwPolyline> line(pathId, host::db::OpenMode::ForWrite);
        if (!line)
            return group;
        line->addVertexAt(line->numVerts(), Point2d(world.x, world.y));
        picked.push_back(next.value);
    }
    // A path of one point draws nothing, and leaves nothing behind either.
    if (picked.size() < 2) {
        (void)ElementLoeschen(pathId);
        return group;
    }

    // The axis's style comes from the settings, whatever the run record holds.
    axisLinetype = internal::ductSetting("LTYP_ACHSEN", axisLinetype);
    axisLineweight = internal::ductSetting("LST_ACHSEN", 18);
    axisColour = internal::ductSetting("COLOR_ACHSEN", 256);

    const double d = width1 * unitFactor;
    ElementDrawing e(*this, picked[0], picked[1]);
    AcDbDrawContext& dc = e.dc();
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    // With running object snaps on, the points passed to the commands below could jump to nearby
    // geometry.
    osmode.set(0);
    GETSETVAR filletrad("FILLETRAD", host::db::RTREAL);
    // A radius of one diameter on the axis leaves half a diameter on the inside of each curve: for
    // 200 the inner edge has a radius of 100 and the outer one 300.
    filletrad.set(d);
    const double h = planeHeading(picked[0], picked[1]);
    // Points half a diameter to either side of the start, which tell the offset command on which
    // side each edge goes.
    const Point3d L0 = polarPoint(picked[0], h + kFlexPi / 2, d / 2);
    const Point3d R0 = polarPoint(picked[0], h - kFlexPi / 2, d / 2);

    host::db::ads_name pathName{};
    if (!flexEntityName(pathId, pathName))
        return group;
    host::editor::acedCommandS(host::db::RTSTR, "._FILLET", host::db::RTSTR, "_P",
                               host::db::RTENAME, pathName, host::db::RTNONE);
    auto offsetTo = [&](const Point3d& side) {
        const host::db::ads_point at = {side.x, side.y, side.z};
        const ObjectId before = lastEntity();
        host::editor::acedCommandS(host::db::RTSTR, "._OFFSET", host::db::RTREAL, d / 2,
                                   host::db::RTENAME, pathName, host::db::RT3DPOINT, at,
                                   host::db::RTSTR, "", host::db::RTNONE);
        const ObjectId made = lastEntity();
        // If the last entity has not changed, the command made no edge. The null id then makes
        // shapeEdge fail, and the end caps are left out.
        return made == before ? ObjectId() : made;
    };
    const ObjectId leftEdge = offsetTo(L0);
    const ObjectId rightEdge = offsetTo(R0);

    // The edges give room for the end caps; the path length counts the left edge's chords.
    double pathLength = 0.0;
    Point3d leftFirst, leftLast, rightFirst, rightLast;
    auto shapeEdge = [&](ObjectId id, Point3d& firstPoint, Point3d& lastPoint, bool measure) {
        host::db::ObjectPtr<host::db::LwPolyline> edge(id, host::db::OpenMode::ForWrite);
        // Fewer than two vertices would leave the end without a neighbour to move towards, and n -
        // 2 below would point outside the list.
        if (!edge || edge->numVerts() < 2)
            return false;
        auto vertices = edge->vertices();
        const std::size_t n = vertices.size();
        // Moves an end vertex half a diameter towards its neighbour. With a diameter of 200, an
        // end at (0, 100) whose neighbour is at (1000, 100) comes to (100, 100). Vertices that
        // coincide are left alone, as they give no direction.
        auto toward = [&](std::size_t from, std::size_t to) {
            const Point2d a = vertices[from].point, b = vertices[to].point;
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len > 0.0)
                vertices[from].point =
                    Point2d(a.x + (b.x - a.x) / len * d / 2, a.y + (b.y - a.y) / len * d / 2);
        };
        if (fromEnd != FlexEnd::Open)
            toward(0, 1);
        if (toEnd != FlexEnd::Open)
            toward(n - 1, n - 2);
        // The length is taken after the ends have been moved and from one edge only; measuring
        // both would double it.
        if (measure)
            for (std::size_t i = 0; i + 1 < n; ++i)
                pathLength += std::hypot(vertices[i + 1].point.x - vertices[i].point.x,
                                         vertices[i + 1].point.y - vertices[i].point.y);
        edge->setVertices(vertices);
        firstPoint = ed.worldToUcs(edge->getPoint3dAt(0));
        lastPoint = ed.worldToUcs(edge->getPoint3dAt(edge->numVerts() - 1));
        return true;
    };
    const bool leftOk = shapeEdge(leftEdge, leftFirst, leftLast, true);
    const bool rightOk = shapeEdge(rightEdge, rightFirst, rightLast, false);

    if (leftOk && rightOk) {
        auto cap = [&](const Point3d& a, const Point3d& b, FlexEnd end, bool atStart) {
            if (end == FlexEnd::Open) {
                e.recordLine(kFlexEnd, true, 0.0, width1, a, b);
                return;
            }
            dc.m_point = a;
            // a is the left edge's point and b the right one's. A quarter turn from the line
            // between them gives a direction out of the duct, against the path at its start and
            // along it at its end, which is why the two points change places.
            dc.m_angle =
                atStart ? planeHeading(a, b) - kFlexPi / 2 : planeHeading(b, a) - kFlexPi / 2;
            dc.MoveBack(d / 2);
            const bool full = end == FlexEnd::Above;
            e.outline(atStart ? dc.ArcLeft(d / 2, kFlexPi) : dc.ArcRight(d / 2, kFlexPi));
            // The second half turn closes the circle of an end seen from above. It is not passed
            // to the outline, which needs only the first half as its border.
            if (full)
                atStart ? dc.ArcLeft(d / 2, kFlexPi) : dc.ArcRight(d / 2, kFlexPi);
        };
        cap(leftFirst, rightFirst, fromEnd, true);
        cap(leftLast, rightLast, toEnd, false);
    }
    for (ObjectId edge : {leftEdge, rightEdge})
        if (!edge.isNull()) {
            e.outline(edge);
            // The edges were made by a command and not by dc, so they have to be entered by hand
            // to count among the element's entities.
            dc.AddElementId(edge);
        }
    e.hatch();

    // The path becomes the axis, in the axis's style.
    ObjectId axis;
    {
        host::db::ObjectPtr<host::db::LwPolyline> source(pathId);
        if (source) {
            std::unique_ptr<host::db::DbObject> copy = source->clone();
            auto* line = dynamic_cast<host::db::LwPolyline*>(copy.get());
            if (line) {
                (void)copy.release();
                if (!axisLinetype.IsEmpty())
                    (void)line->setLinetype(axisLinetype.GetString());
                (void)line->setColorIndex(axisColour);
                (void)line->setLineWeight(axisLineweight);
                source.close();
                // The smart pointer has given up the copy by now, because the drawing owns the
                // line once it has been inserted.
                axis = ObjektEinfuegen(line);
            }
        }
    }
    (void)ElementLoeschen(pathId);
    if (!axis.isNull())
        dc.AddElementId(axis);

    CString blockName;
    // The name is built from the unscaled width without decimals, so ducts of the same nominal
    // width share one symbol definition.
    blockName.Format("flex_%.0f", width1);
    (void)makeFlexBlock(blockName, d, axisColour, axisLineweight);
    const double spacing = flexSymbolSpacing(pathLength, flexPitch, unitFactor);
    host::db::ads_name axisName{};
    // Without a length, a usable spacing or an axis the symbols are left out, and the duct is
    // still grouped.
    if (pathLength > 0.0 && spacing > 0.0 && flexEntityName(axis, axisName)) {
        const ObjectId before = lastEntity();
        host::editor::acedCommandS(host::db::RTSTR, "._MEASURE", host::db::RTENAME, axisName,
                                   host::db::RTSTR, "_BLOCK", host::db::RTSTR,
                                   blockName.GetString(), host::db::RTSTR, "_YES", host::db::RTREAL,
                                   spacing, host::db::RTNONE);
        // The command can place many inserts at once, so everything after the previously last
        // entity is collected and entered with the element before it is grouped.
        for (ObjectId made : entitiesAfter(before)) {
            dc.AddElementId(made);
            host::db::ObjectPtr<host::db::BlockReference> ref(made, host::db::OpenMode::ForWrite);
            if (!ref)
                continue;
            host::geom::Vector3d n = ref->normal();
            (void)displacementWcsToUcs(n.x, n.y, n.z);
            ref->setNormal(n);
        }
    }
    e.group(group);
    return group;
}

} // namespace Kanal2d
