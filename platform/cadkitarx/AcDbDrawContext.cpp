// AcDbDrawContext: turtle drawing through the entity wrappers, the group of what it made, and
// the hatch of the collected boundary curves.
#include "platform/cadkitarx/AcDbDrawContext.h"

#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Region.h"
#include "platform/host/editor/Editor.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2.0;

// The lineweights the host offers, in hundredths of a millimetre.
constexpr std::array<int, 24> kDrawContextWeights = {0,  5,   9,   13,  15,  18,  20,  25,
                                                     30, 35,  40,  50,  53,  60,  70,  80,
                                                     90, 100, 106, 120, 140, 158, 200, 211};

// Takes the first table entry that is not smaller, which relies on the table being in ascending
// order. 26 becomes 30, 25 stays 25, and 300 is beyond the end and becomes 211.
int standardDrawContextWeight(int weight)
{
    if (weight < 0)
        return weight; // by layer, by block, default
    for (int w : kDrawContextWeights)
        if (w >= weight)
            return w;
    return kDrawContextWeights.back();
}

// Z is carried over unchanged, so turtle moves stay at their elevation. A negative distance goes
// the opposite way, which MoveBack and MoveRight build on.
Point3d polarFrom(const Point3d& p, double angle, double distance)
{
    return {p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z};
}

// A linetype only when the drawing holds it: a missing one must not keep the entity away.
CString drawableLinetype(const CString& name)
{
    // An empty result makes Make leave the linetype alone; a name the host refuses would end Make
    // without an entity.
    if (name.IsEmpty() || tvxLineTypeUtil::getTypeId(name).isNull())
        return CString();
    return name;
}

} // namespace

// The old heading is returned so that a caller can turn for a few steps and then put it back with
// a second call.
double AcDbDrawContext::SelectAngle(double heading)
{
    const double previous = m_angle;
    m_angle = heading;
    return previous;
}

int AcDbDrawContext::SelectColor(int colorIndex)
{
    const int previous = m_color;
    m_color = colorIndex;
    return previous;
}

// What comes back is the weight as stored, after rounding. Selecting it again restores it exactly,
// since standard and negative values map to themselves.
int AcDbDrawContext::SelectWeight(int lineWeight)
{
    const int previous = m_lineWeight;
    m_lineWeight = standardDrawContextWeight(lineWeight);
    return previous;
}

// The name is stored unchecked and looked up anew for each entity, so a linetype that enters the
// drawing later still takes effect.
CString AcDbDrawContext::SelectLinetype(const CString& name, const char* /*file*/)
{
    CString previous = m_linetype;
    m_linetype = name;
    return previous;
}

void AcDbDrawContext::SelectLayer(const CString& name, const char*, const char*, int colorIndex,
                                  int)
{
    m_layer = name;
    // The layer is asked for now because the colour is known only here; Make later receives
    // nothing but the layer's name.
    if (!name.IsEmpty())
        (void)tvxLayerUtil::getLayerId(name, colorIndex, host::db::workingDatabase());
}

void AcDbDrawContext::SelectFontLayer(const CString& name, const char*, const char*, int colorIndex,
                                      int)
{
    // While this name is empty, TextOutW puts texts on the layer of the other entities.
    m_fontLayer = name;
    if (!name.IsEmpty())
        (void)tvxLayerUtil::getLayerId(name, colorIndex, host::db::workingDatabase());
}

// The returned reference is to the current point itself and changes with the next move; a caller
// that needs the old position must copy it.
const Point3d& AcDbDrawContext::MoveFront(double distance)
{
    m_point = polarFrom(m_point, m_angle, distance);
    return m_point;
}

const Point3d& AcDbDrawContext::MoveBack(double distance)
{
    return MoveFront(-distance);
}

const Point3d& AcDbDrawContext::MoveLeft(double distance)
{
    // Only the point steps sideways; the heading stays as it was.
    m_point = polarFrom(m_point, m_angle + kQuarterTurn, distance);
    return m_point;
}

const Point3d& AcDbDrawContext::MoveRight(double distance)
{
    return MoveLeft(-distance);
}

// A null id leaves both records untouched, so after a failure m_lastId still names the last entity
// that was made.
ObjectId AcDbDrawContext::recordMade(ObjectId id)
{
    if (!id.isNull()) {
        m_lastId = id;
        m_ids.push_back(id);
    }
    return id;
}

ObjectId AcDbDrawContext::makeLine(const Point3d& a, const Point3d& b)
{
    ADS_LINECLASS line(a, b);
    line.m_layer = m_layer;
    line.m_linetype = drawableLinetype(m_linetype);
    line.m_color = m_color;
    line.m_lineWeight = m_lineWeight;
    // The context is itself a RESBUFCLASS and hands its own list to Make as the extended data; an
    // empty list attaches nothing.
    return recordMade(line.Make(this));
}

ObjectId AcDbDrawContext::LineFront(double distance)
{
    // This must be a copy taken before the move, because MoveFront changes m_point.
    const Point3d from = m_point;
    return makeLine(from, MoveFront(distance));
}

ObjectId AcDbDrawContext::LineBack(double distance)
{
    return LineFront(-distance);
}

ObjectId AcDbDrawContext::LineLeft(double distance)
{
    const Point3d from = m_point;
    return makeLine(from, MoveLeft(distance));
}

ObjectId AcDbDrawContext::LineRight(double distance)
{
    return LineLeft(-distance);
}

ObjectId AcDbDrawContext::LineTo(const Point3d& point)
{
    const Point3d from = m_point;
    // The point moves even when no line can be made, so later steps continue from where the caller
    // meant to be. The heading does not turn towards it.
    m_point = point;
    return makeLine(from, point);
}

ObjectId AcDbDrawContext::LineFrom(const Point3d& point)
{
    return makeLine(point, m_point);
}

ObjectId AcDbDrawContext::Line(const Point3d& a, const Point3d& b)
{
    return makeLine(a, b);
}

// Example from (0,0) with heading 0, radius 10 and 90 degrees. To the left the centre is (0,10),
// the turn runs from 270 to 360 degrees and ends at (10,10) with heading 90. To the right the
// centre is (0,-10), the turn runs from 90 down to 0, is drawn from 0 to 90, and ends at (10,-10)
// with heading -90.
ObjectId AcDbDrawContext::arc(double radius, double angle, bool left)
{
    // The centre lies a radius to the side; seen from it the current point lies opposite.
    const double side = left ? m_angle + kQuarterTurn : m_angle - kQuarterTurn;
    const Point3d centre = polarFrom(m_point, side, radius);
    const double from = side + std::numbers::pi;
    const double to = left ? from + angle : from - angle;
    ADS_ARCCLASS entity;
    entity.m_center = centre;
    entity.m_radius = radius;
    // Arcs run counter-clockwise: a right turn's arc starts where the turn ends.
    entity.m_startAngle = left ? from : to;
    entity.m_endAngle = left ? to : from;
    entity.m_layer = m_layer;
    entity.m_linetype = drawableLinetype(m_linetype);
    entity.m_color = m_color;
    entity.m_lineWeight = m_lineWeight;
    // Point and heading advance before Make and whatever its result. The heading is not brought
    // back into one turn, which does no harm to the sines and cosines taken of it.
    m_point = polarFrom(centre, to, radius);
    m_angle += left ? angle : -angle;
    return recordMade(entity.Make(this));
}

ObjectId AcDbDrawContext::ArcLeft(double radius, double angle)
{
    return arc(radius, angle, true);
}

ObjectId AcDbDrawContext::ArcRight(double radius, double angle)
{
    return arc(radius, angle, false);
}

ObjectId AcDbDrawContext::Circle(double radius)
{
    ADS_CIRCLECLASS circle;
    // The current point is the centre and stays where it is; a radius of zero or less gives a null
    // id.
    circle.m_center = m_point;
    circle.m_radius = radius;
    circle.m_layer = m_layer;
    circle.m_linetype = drawableLinetype(m_linetype);
    circle.m_color = m_color;
    circle.m_lineWeight = m_lineWeight;
    return recordMade(circle.Make(this));
}

void AcDbDrawContext::SelectFont(const char* /*font*/, double height, int lineWeight, int centred,
                                 int /*baseline*/)
{
    // The height is not checked here. With zero or less, TextOutW returns null until another
    // height is selected.
    m_fontHeight = height;
    m_fontWeight = standardDrawContextWeight(lineWeight);
    m_fontCentred = centred != 0;
}

// Texts have an angle of their own, so turning the heading does not turn them.
double AcDbDrawContext::SelectFontAngle(double angle)
{
    const double previous = m_fontAngle;
    m_fontAngle = angle;
    return previous;
}

int AcDbDrawContext::SelectFontColor(int colorIndex)
{
    const int previous = m_fontColor;
    m_fontColor = colorIndex;
    return previous;
}

// Colour, weight and angle come from the font settings and not from those of the lines. The
// current point does not move, so two texts in a row lie on top of each other unless the caller
// moves between them.
ObjectId AcDbDrawContext::TextOutW(const CString& text)
{
    ADS_TEXTCLASS entity;
    entity.m_position = m_point;
    entity.m_text = text;
    entity.m_height = m_fontHeight;
    entity.m_rotation = m_fontAngle;
    entity.m_centred = m_fontCentred;
    entity.m_layer = m_fontLayer.IsEmpty() ? m_layer : m_fontLayer;
    entity.m_color = m_fontColor;
    entity.m_lineWeight = m_fontWeight;
    return recordMade(entity.Make(this));
}

// Adds an entity made elsewhere to the group's record without touching m_lastId.
void AcDbDrawContext::AddElementId(ObjectId id)
{
    if (!id.isNull())
        m_ids.push_back(id);
}

ObjectId AcDbDrawContext::MakeGroup(ObjectId& group, const char* /*name*/)
{
    // The record is not emptied, so a second call groups the same entities again together with
    // those made since. A caller starting a new group clears m_ids itself.
    group = m_ids.empty() ? ObjectId() : CreateGroup(m_ids, "*");
    return group;
}

bool AcDbDrawContext::SwapLineEndpoints(ObjectId id)
{
    ObjectPtr<host::db::Line> line(id, host::db::OpenMode::ForWrite);
    if (!line)
        return false;
    // The start is kept aside because the next line overwrites it.
    const Point3d start = line->start();
    line->setStartPoint(line->end());
    line->setEndPoint(start);
    return true;
}

void AcDbDrawContext::SetFillPattern(const CString& name, double scale, double angle)
{
    m_pattern = name.IsEmpty() ? CString("SOLID") : name;
    // A scale of zero or less is replaced by 1.
    m_scale = scale > 0.0 ? scale : 1.0;
    m_fillAngle = angle;
}

// Chains the collected curves into loops, builds the hatch from them and adds it last, so a
// failure on the way leaves no hatch and does not write hatchId. The elements stay collected;
// without ClearHatchElements the next call fills the same boundaries again.
int AcDbDrawContext::FillRegion(ObjectId& hatchId, int /*associative*/, int /*outer*/, int /*mode*/)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db || m_elements.empty())
        return 0;
    // These pointers keep the curves open while the plain pointers in the second list are in use,
    // so they have to live until the chaining is done.
    std::vector<ObjectPtr<host::db::Curve>> open;
    std::vector<const host::db::Curve*> curves;
    for (ObjectId id : m_elements) {
        open.emplace_back(id);
        // One element that cannot be opened as a curve stops the whole fill.
        if (!open.back())
            return 0;
        curves.push_back(open.back().get());
    }
    double elevation = 0.0;
    auto loops = host::db::chainCurvesToLoops(curves, 1e-6, &elevation);
    // The curves are released here; the plain pointers must not be used after this, and the rest
    // works from the loops and the elevation alone.
    open.clear();
    if (!loops)
        return 0;
    auto hatch = std::make_unique<host::db::Hatch>();
    hatch->setDatabaseDefaults(*db);
    const bool solid = m_pattern.str() == "SOLID";
    hatch->setPattern(host::db::Hatch::PatternType::Predefined, m_pattern.str());
    // A solid fill has no lines, so scale and angle matter only for a pattern.
    if (!solid) {
        hatch->setPatternScale(m_scale);
        // The angle is the user's, from the X axis of the system current as the region is
        // filled, as the region's outline is given in it.
        double angle = std::fmod(m_fillAngle + host::editor::editor().ucsAngleInPlane(0),
                                 2 * std::numbers::pi);
        // fmod keeps the sign of its first argument, so the angle may still be negative. -90
        // degrees becomes 270.
        if (angle < 0)
            angle += 2 * std::numbers::pi;
        hatch->setPatternAngle(angle);
    }
    hatch->setElevation(elevation);
    for (host::db::RegionLoop& loop : *loops) {
        host::db::HatchLoop h;
        h.type = host::db::kHatchLoopPolyline | host::db::kHatchLoopExternal;
        // The vertices and bulges are moved out of the loop, which is not read again.
        h.vertices = std::move(loop.vertices);
        h.bulges = std::move(loop.bulges);
        h.closed = true;
        if (!hatch->appendLoop(std::move(h)))
            return 0;
    }
    if (!m_fillLayer.IsEmpty()) {
        // The lookup comes first because it makes a missing layer, so that setLayer then finds the
        // name.
        if (tvxLayerUtil::getLayerId(m_fillLayer, 7, db).isNull() ||
            !hatch->setLayer(m_fillLayer.str()))
            return 0;
    }
    (void)hatch->setColorIndex(m_fillColor);
    auto added = db->appendToModelSpace(std::move(hatch));
    if (!added)
        return 0;
    hatchId = *added;
    return 1;
}
