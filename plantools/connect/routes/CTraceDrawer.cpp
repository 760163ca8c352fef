// TRASSE: the route drawer, its geometry and its input loop.
#include "plantools/connect/routes/CTraceDrawer.h"
#include "shared/storeys/StoreyPick.h"

#include "plantools/app/CStoreyItemsLock.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/LayerMedia.h"
#include "plantools/connect/engine/PipeSearch.h"
#include "plantools/connect/lines/LineCommands.h"
#include "plantools/connect/lines/PipeLine.h"
#include "plantools/connect/routes/RouteDefinitions.h"
#include "plantools/connect/routes/TraceGeometry.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/PunktVertikal.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/TempGraphics.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace plantools::connect::Trasse {
namespace {

using plantools::app::translate;
using namespace host::editor;
using host::db::RT3DPOINT;
using host::db::RTREAL;
using host::db::RTSTR;

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr int kKeyword = static_cast<int>(PromptStatus::Keyword);

// The drawer that the point hook feeds; null outside runRouteDrawing, which makes the hook do
// nothing.
CTraceDrawer* g_running = nullptr;
// Set by routeCommand for each run. The second flag holds the mode of the run before, from which
// drawRoute decides whether the snap angle has to be squared again.
bool g_isometric = false;
bool g_previousIsometric = false;

TracePreview& preview()
{
    // One instance serves all runs; runRouteDrawing empties its lists when the drawing ends.
    static TracePreview lines;
    return lines;
}

double setting(const char* name, int saveType, double fallback)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    // DBL_MAX marks a setting that is missing, so a stored 0 is still taken as a real value.
    const double value = settings ? settings->getDouble(name, saveType, DBL_MAX) : DBL_MAX;
    return value == DBL_MAX ? fallback : value;
}

int settingInt(const char* name, int saveType, int fallback)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    return settings ? settings->getInt(name, saveType, fallback) : fallback;
}

void refuse(const char* text)
{
    AfxMessageBox(translate(text).GetString(), MB_ICONEXCLAMATION);
}

// The preview line is set as given; nothing happens for a line without length or off the
// finite numbers.
void updateDragLine(PreviewLine& line, const Point3d& a, const Point3d& b, int colour, bool visible)
{
    if (a.isEqualTo(b) || !std::isfinite(a.x) || !std::isfinite(b.x))
        return;
    line.start = a;
    line.end = b;
    line.colour = colour;
    line.visible = visible;
}

void parkDragLine(PreviewLine& line)
{
    // A default line replaces the old one, so geometry from an earlier cursor position does not
    // stay on show.
    line = PreviewLine{};
}

// The angle of v in the plane spanned by x and y, in degrees from 0 to 360.
double angleInPlane(const Vector3d& v, const Vector3d& x, const Vector3d& y)
{
    // The dot products are the components of v along the two axes, which must be perpendicular
    // unit vectors. A v along -y gives -90 and so 270; a zero vector gives 0.
    double a = std::atan2(v.dotProduct(y), v.dotProduct(x)) / kDegree;
    if (a < 0.0)
        a += 360.0;
    return a;
}

// The elevation of a direction above the world XY plane, in degrees.
double elevation(const Vector3d& v)
{
    // Straight up gives 90, straight down -90 and level 0; a zero vector also gives 0.
    return std::atan2(v.z, std::hypot(v.x, v.y)) / kDegree;
}

bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-5;
}

std::optional<LineSeg3d> readLine(host::db::ObjectId id)
{
    host::db::ObjectPtr<host::db::Line> line(id);
    if (!line)
        return std::nullopt;
    return LineSeg3d(line->start(), line->end());
}

// The end of a line nearest to a point, and the other one.
std::pair<Point3d, Point3d> endsByNearness(const LineSeg3d& line, const Point3d& to)
{
    // When both ends are equally far away the start counts as the near one.
    if (line.startPoint().distanceTo(to) <= line.endPoint().distanceTo(to))
        return {line.startPoint(), line.endPoint()};
    return {line.endPoint(), line.startPoint()};
}

} // namespace

// Follows the cursor while a route is being drawn and passes its position to the running drawer.
class CPointHook : public host::editor::InputPointMonitor {
public:
    void monitorInputPoint(host::editor::InputPoint& point) override
    {
        // The editor reports the point in the current UCS, while updatePreview works in world
        // coordinates.
        if (g_running)
            g_running->updatePreview(ucsToWorldPoint(point.computed));
    }
    bool excludeFromOsnapCalculation() const override { return false; }
};

// The lines of the bundle, shared by the command that fills them, the drawer that reads them and
// the pick-up that may replace them.
std::vector<tTraceItem>& traceItems()
{
    static std::vector<tTraceItem> items;
    return items;
}

void clearTraceItems()
{
    traceItems().clear();
}

int addTraceItem(double step, int colour, host::db::ObjectId layer, const CString& linetype,
                 int lineweight, double chamfer)
{
    std::vector<tTraceItem>& items = traceItems();
    tTraceItem item;
    // The step is the distance from the line before, while the stored offset counts from the first
    // line: steps 0, 10 and 15 give offsets 0, 10 and 25.
    item.offset = items.empty() ? step : items.back().offset + step;
    item.colour = colour;
    item.layer = layer;
    item.linetype = linetype;
    item.lineweight = lineweight;
    item.chamfer = chamfer;
    items.push_back(item);
    return static_cast<int>(items.size()) - 1;
}

const TracePreview& tracePreview()
{
    return preview();
}

CTraceDrawer::CTraceDrawer() : m_hook(std::make_unique<CPointHook>())
{
    updatePlaneFromUcs();
    m_unit = setting("ZEICHNUNGSEINHEIT", 0, 1.0);
    // Points up to two drawing units apart count as equal, and directions that differ by about one
    // degree (the second value equals kDegree) as parallel.
    m_tol = host::geom::Tol(2.0 * m_unit, 0.017453292519943295);
    m_is3D = settingInt("FR3D_ZEICHNUNGSTYP", 2, 0) == 2;
    m_layerManager = FrameworkHelpers::IsLayerMgrActive();
    m_s = m_n = m_normal;
}

CTraceDrawer::~CTraceDrawer()
{
    // The editor holds a bare pointer to the hook, which dies with this object, so it must be
    // signed off first.
    removePointHook();
}

// Copies origin and unit axes of the current UCS into the members. It has to follow every change
// of the UCS, since the preview and the angle checks read the members and not the UCS.
void CTraceDrawer::updatePlaneFromUcs()
{
    editor().ucs().getCoordSystem(m_origin, m_xAxis, m_yAxis, m_normal);
    m_xAxis = m_xAxis.normal();
    m_yAxis = m_yAxis.normal();
    m_normal = m_normal.normal();
}

void CTraceDrawer::rotateUcsZ(double degrees)
{
    acedCommandS(RTSTR, "._UCS", RTSTR, "_Z", RTREAL, degrees, RTNONE);
    updatePlaneFromUcs();
}

void CTraceDrawer::rotateUcsY(double degrees)
{
    // A positive turn about Y moves the X axis downwards in a right-handed system. The sign is
    // reversed so that positive degrees tilt X upwards.
    acedCommandS(RTSTR, "._UCS", RTSTR, "_Y", RTREAL, -degrees, RTNONE);
    updatePlaneFromUcs();
}

// Sets the slope of the X axis to an absolute angle by turning the UCS by the difference: with X
// at 10 degrees and 30 wanted, it is tilted up by 20.
void CTraceDrawer::setSlopeAngle(double degrees)
{
    if (degrees < 0.0)
        degrees += 360.0;
    double d = elevation(m_xAxis);
    // Both angles are brought into the range from 0 to 360 before they are subtracted; a full turn
    // of difference leaves the UCS the same.
    if (d < 0.0)
        d += 360.0;
    acedCommandS(RTSTR, "._UCS", RTSTR, "_Y", RTREAL, -(degrees - d), RTNONE);
    updatePlaneFromUcs();
}

void CTraceDrawer::moveUcsOrigin(const Point3d& worldPoint)
{
    GETSETVAR osmode("OSMODE", 5003);
    // Object snap is switched off, since it could pull the point given to the command onto nearby
    // geometry.
    osmode.set(0);
    ads_point at;
    // The UCS command reads points in the current UCS, so the world point is converted first.
    toAdsPoint(worldToUcsPoint(worldPoint), at);
    acedCommandS(RTSTR, "._UCS", RTSTR, "_ORIGIN", RT3DPOINT, at, RTNONE);
    updatePlaneFromUcs();
}

void CTraceDrawer::setUcsThreePoints(const Point3d& origin, const Point3d& x, const Point3d& y)
{
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    // Going to the world system first lets the three world points be passed on unconverted;
    // without this step the command would read them in the old UCS.
    acedCommandS(RTSTR, "._UCS", RTSTR, "_W", RTNONE);
    ads_point a, b, c;
    toAdsPoint(origin, a);
    toAdsPoint(x, b);
    toAdsPoint(y, c);
    acedCommandS(RTSTR, "._UCS", RTSTR, "_3P", RT3DPOINT, a, RT3DPOINT, b, RT3DPOINT, c, RTNONE);
    updatePlaneFromUcs();
}

void CTraceDrawer::installPointHook()
{
    // The flag keeps the hook from being added twice, so install and remove may be called in any
    // state.
    if (m_hookInstalled)
        return;
    host::editor::addInputPointMonitor(m_hook.get());
    m_hookInstalled = true;
}

void CTraceDrawer::removePointHook()
{
    if (!m_hookInstalled)
        return;
    host::editor::removeInputPointMonitor(m_hook.get());
    m_hookInstalled = false;
}

// Works out the side direction, the current segment of each line and its corner with the previous
// segment for the world point x, and shows them. The hook calls it as the cursor moves and
// commitSegment with the final point. What it leaves in m_cur, m_prev and m_o is what gets drawn,
// so it is more than display.
void CTraceDrawer::updatePreview(const Point3d& x)
{
    // Too near to the last point there is no usable direction, and the geometry of the last call
    // stays.
    if (x.isEqualTo(m_p, m_tol))
        return;
    const Vector3d d = x - m_p;
    if (!fixed()) {
        // The three-point plane of x, P and P + s with its origin at P: its normal is d x s,
        // so the lines lie to the right of the path unless s was turned round.
        m_o = d.crossProduct(m_s).normal();
        m_tilted = false;
    } else if (m_normal.isParallelTo(m_n, m_tol)) {
        // Along the up vector the cross product would vanish, so the previous segment's direction
        // gives the side. Otherwise a segment along +X with up +Z gives -Y, the right-hand side.
        if (d.isParallelTo(m_n))
            m_o = (m_p - m_p0).crossProduct(m_n).normal();
        else
            m_o = d.crossProduct(m_n).normal();
        m_tilted = false;
    } else {
        // The plane no longer holds the route's up vector: the side comes from where the
        // second line's previous segment meets the plane.
        Point3d y = m_lastCorner;
        if (m_prev.size() >= 2) {
            // The second line is used because the first runs on the route axis itself, without an
            // offset to show a side. Without a second line or a meeting point the last corner
            // serves instead.
            const host::geom::Plane plane(m_origin, m_normal);
            const host::geom::Line3d line(m_prev[1].startPoint(), m_prev[1].endPoint());
            if (!line.direction().isZeroLength())
                if (auto meet = plane.intersectWith(line))
                    y = *meet;
        }
        m_o = (y - m_p).normal();
        // The up vector is rebuilt from the new side. The flag tells handleKeyword that the level
        // has changed, so that it refuses turns of a bundle.
        m_s = m_o.crossProduct(x - m_p).normal();
        m_tilted = true;
    }
    // In isometric drawings the offsets are shortened by cos 45 degrees: an offset of 100 is drawn
    // as about 70.7.
    const double k = g_isometric ? std::cos(kPi / 4) : 1.0;
    std::vector<tTraceItem>& items = traceItems();
    TracePreview& shown = preview();
    // The arrays were sized with m_lineCount, so the smaller of the two counts keeps the index
    // inside both lists.
    const int count = std::min<int>(m_lineCount, static_cast<int>(items.size()));
    for (int i = 0; i < count; ++i) {
        const tTraceItem& item = items[i];
        // Both ends are shifted by the same vector, which makes the line parallel to the axis from
        // m_p to x.
        LineSeg3d cur(m_p + m_o * (k * item.offset), x + m_o * (k * item.offset));
        // A continued bundle's first segment lies on the existing lines, from their ends;
        // later segments run from the corners as any others.
        if (m_pickUp == 1 && !fixed())
            if (auto source = readLine(item.sourceLine))
                cur.set(endsByNearness(*source, cur.startPoint()).first, cur.endPoint());
        if (fixed()) {
            LineSeg3d prev = m_prev[i];
            // The join may change both segments, so copies are passed in. If it fails, this line
            // and those after it keep the geometry and preview of the last successful call.
            if (!joinAtCorner(prev, cur, item.chamfer, m_tol))
                break;
            m_prev[i] = prev;
            // Kept for the next change of level, where it stands in for the side point.
            m_lastCorner = item.chamfer > 1e-10 ? prev.endPoint() : cur.startPoint();
        } else if (g_isometric && i > 0) {
            // The first segments of an isometric bundle start on one common line in world Y
            // direction through the start of the first line. That one was already stored in this
            // pass.
            const host::geom::Line3d axis(m_cur[0].startPoint(), Vector3d::kYAxis);
            const host::geom::Line3d line(cur.startPoint(), cur.endPoint());
            if (auto meet = line.intersectWith(axis, m_tol))
                cur.set(*meet, cur.endPoint());
        }
        m_cur[i] = cur;
        updateDragLine(shown.current[i], cur.startPoint(), cur.endPoint(), item.colour, true);
        if (fixed()) {
            // A chamfer is shown when the item has one and the two segments do not meet; otherwise
            // the old chamfer line is cleared.
            if (std::fabs(item.chamfer) > 1e-10 &&
                !m_prev[i].endPoint().isEqualTo(cur.startPoint()))
                updateDragLine(shown.chamfer[i], m_prev[i].endPoint(), cur.startPoint(),
                               item.colour, true);
            else
                parkDragLine(shown.chamfer[i]);
            updateDragLine(shown.previous[i], m_prev[i].startPoint(), m_prev[i].endPoint(),
                           item.colour, true);
        }
    }
}

host::db::ObjectId CTraceDrawer::addLine(const Point3d& a, const Point3d& b, const tTraceItem& item)
{
    auto line = std::make_unique<host::db::Line>(a, b);
    if (host::db::Database* db = host::db::workingDatabase())
        line->setDatabaseDefaults(*db);
    if (m_layerManager) {
        // Under the layer manager colour, linetype and weight are set to by-layer (256, BYLAYER,
        // -1), so the item's layer decides the look.
        line->setColorIndex(256);
        (void)line->setLinetype("BYLAYER");
        if (!item.layer.isNull())
            line->setLayer(item.layer);
        (void)line->setLineWeight(-1);
    } else {
        (void)line->setColorIndex(item.colour);
        // A linetype that the line does not take is replaced by Continuous.
        if (!line->setLinetype(item.linetype.str()))
            (void)line->setLinetype("Continuous");
        (void)line->setLineWeight(item.lineweight);
        GETSETVAR clayer("CLAYER", 5005, 1, 0);
        (void)line->setLayer(clayer.getString().str());
    }
    // The line is released from its owner here; ObjektEinfuegen takes over the bare pointer and
    // gives back the new id.
    return ObjektEinfuegen(line.release());
}

// Fixes the segment from m_w to m_g, both given in UCS coordinates. It draws the lines of the
// segment before, because their ends are known only once this corner is; the new segment waits in
// m_prev for the next call or for finishRoute. Afterwards m_w is the new corner, again in UCS
// coordinates.
void CTraceDrawer::commitSegment()
{
    // takeBack undoes back to this mark, so it has to be set before anything of this step is drawn
    // or the UCS is moved.
    acedCommandS(RTSTR, "_UNDO", RTSTR, "_MARK", RTNONE);
    m_w = ucsToWorldPoint(m_w);
    m_g = ucsToWorldPoint(m_g);
    // The hook's last position need not be the point finally given, so the geometry is worked out
    // again for exactly that point.
    updatePreview(m_g);
    std::vector<tTraceItem>& items = traceItems();
    const int count = std::min<int>(m_lineCount, static_cast<int>(items.size()));
    if (fixed()) {
        for (int i = 0; i < count; ++i) {
            // Rounding remains of up to 1e-10 in height are set to 0, so that level lines are
            // stored level.
            auto flat = [](Point3d p) {
                if (std::fabs(p.z) <= 1e-10)
                    p.z = 0.0;
                return p;
            };
            m_cur[i].set(flat(m_cur[i].startPoint()), flat(m_cur[i].endPoint()));
            m_prev[i].set(flat(m_prev[i].startPoint()), flat(m_prev[i].endPoint()));
            const tTraceItem& item = items[i];
            bool lengthened = false;
            // With a continued route the first entry on the stack stands for the existing lines,
            // so size 1 means that their first new corner has just been set.
            if (m_pickUp == 1 && m_stack.size() == 1) {
                host::db::ObjectPtr<host::db::Line> source(item.sourceLine,
                                                           host::db::OpenMode::ForWrite);
                if (source) {
                    // The existing line runs on up to the new corner instead of a new line.
                    const Point3d start = m_prev[i].startPoint();
                    // The end that lies at the segment's start stays where it is and the opposite
                    // end moves to the corner.
                    if (source->start().distanceTo(start) <= source->end().distanceTo(start))
                        source->setEndPoint(m_prev[i].endPoint());
                    else
                        source->setStartPoint(m_prev[i].endPoint());
                    lengthened = true;
                }
            }
            if (!lengthened)
                addLine(m_prev[i].startPoint(), m_prev[i].endPoint(), item);
            // A gap between the two segments is the chamfer. It is drawn as a line of its own when
            // the points differ by more than the tolerance.
            if (!m_prev[i].endPoint().isEqualTo(m_cur[i].startPoint(), m_tol))
                addLine(m_prev[i].endPoint(), m_cur[i].startPoint(), item);
        }
    }
    // The state before the step is saved, with m_w in world coordinates, because the UCS may be
    // another one when it is taken back.
    m_stack.push_back({m_w, m_p, m_p0, m_s, m_n});
    if (m_pickUp == -1 && m_stack.size() == 1) {
        // The branch starts on the lines it leaves.
        for (int i = 0; i < count; ++i) {
            const auto source = readLine(items[i].sourceLine);
            if (!source)
                continue;
            const host::geom::Line3d a(m_cur[i].startPoint(), m_cur[i].endPoint());
            const host::geom::Line3d b(source->startPoint(), source->endPoint());
            // A line without length has no direction to intersect with, so its branch keeps the
            // start it has.
            if (a.direction().isZeroLength() || b.direction().isZeroLength())
                continue;
            if (auto meet = a.intersectWith(b)) {
                m_cur[i].set(*meet, m_cur[i].endPoint());
                preview().current[i].start = *meet;
            }
        }
    }
    // Pushed together with m_stack, so both stacks keep the same depth and takeBack can pop them
    // in pairs. The old m_prev must be saved before it is overwritten.
    m_prevStack.push_back(m_prev);
    m_prev = m_cur;
    m_w = m_g;
    // The up vector of the finished segment, from its side and direction: side -Y and direction +X
    // give +Z. It needs the old m_p, so m_p moves on afterwards.
    m_n = m_o.crossProduct(m_w - m_p).normal();
    m_p0 = m_p;
    m_p = m_w;
    if (m_is3D) {
        const Vector3d d = m_p - m_p0;
        // The Y axis points away from the side of the bundle, which keeps the up vector as the
        // normal. Without a side a vector perpendicular to the segment is used.
        const Point3d yPoint = m_o.isZeroLength() ? m_w - d.perpVector() : m_w - m_o;
        setUcsThreePoints(m_w, m_w + d, yPoint);
        if (!g_isometric) {
            GETSETVAR snapAngle("SNAPANG", 5001, 1, 0);
            // The snap angle counts from the UCS X axis, which now follows the segment, so 0 lines
            // the crosshairs up with the pipe.
            snapAngle.set(0.0);
        }
    }
    // Converted after the UCS has been set, since the coordinates must fit the new system.
    m_w = worldToUcsPoint(m_w);
}

// Adds an item that continues an existing line. Layer, linetype and weight come from the line,
// colour and chamfer from its medium. Gives -1 when either cannot be found.
int CTraceDrawer::addItemFromLine(host::db::ObjectId source, double step, const CString& mediumKey)
{
    host::db::ObjectPtr<host::db::Line> line(source);
    const auto medium = frame3d::tvxMedienManager::instance().getAtDictkuerzel(mediumKey);
    if (!line || !medium)
        return -1;
    const int index = addTraceItem(step, medium->colour, line->layerId(), line->linetype(),
                                   line->lineWeight(), medium->chamferDistance * m_unit);
    // The id links the item to its existing line, so that the first segment can start on it and
    // commitSegment can lengthen it.
    traceItems()[index].sourceLine = source;
    return index;
}

// Looks for an existing bundle at the start point and replaces the trace items with its lines.
// Returns 1 when the point is near the line's end and the route goes on from there, -1 when it
// branches off, and 0 when nothing is picked up and the defined items stay.
int CTraceDrawer::pickUpExistingRoute(const Point3d& d)
{
    // The medium of an existing line is read from its layer, which needs the layer manager.
    if (!m_layerManager)
        return 0;
    const std::vector<host::db::ObjectId> lines = CollectObjectsOfClass("AcDbLine");
    const host::db::ObjectId first = FilterSingleObjectAtPoint(lines, d, "AcDbLine");
    const auto firstLine = readLine(first);
    if (!firstLine)
        return 0;
    // Another storey's route is none to go on with: where the storeys' plans lie over one another,
    // a route begun on its start is the storey worked on's own.
    if (const CString storey = shared::storeys::storeyOf(first);
        !storey.IsEmpty() && storey != shared::storeys::currentStorey())
        return 0;
    auto mediumOf = [](host::db::ObjectId id) {
        host::db::ObjectPtr<host::db::Line> line(id);
        CString key;
        if (!line || !getMediumKeyOfLayer(CString(line->layer()), key))
            return CString();
        return key;
    };
    const CString firstMedium = mediumOf(first);
    if (firstMedium.IsEmpty() || firstMedium.CompareNoCase(frame3d::kNoMedium) == 0)
        return 0;
    // 1 seen, 2 seen on a layer that does not show.
    std::map<std::string, int> seen{{firstMedium.str(), 1}};
    std::vector<double> offsets;
    // The offsets of the defined route are collected now, before the items may be cleared, because
    // the search width depends on them.
    for (const tTraceItem& item : traceItems())
        offsets.push_back(item.offset);
    const double width = pickUpSearchWidth(m_unit, offsets);

    struct Entry {
        host::db::ObjectId line;
        double step;
        CString medium;
    };
    std::vector<Entry> bundle{{first, 0.0, firstMedium}};
    const auto [nearEnd, farEnd] = endsByNearness(*firstLine, d);
    // Points out of the line at the near end. The other lines of the bundle have to be parallel to
    // it.
    const Vector3d dir = nearEnd - farEnd;
    if (dir.isParallelTo(Vector3d::kZAxis, m_tol))
        return 0;
    const bool nearStart = d.distanceTo(nearEnd) < kPickUpNear * m_unit;
    // A candidate is entered here before it is checked, so that a rejected line is not found again
    // and the search moves on.
    std::vector<host::db::ObjectId> taken{first};
    const host::geom::Tol t2(m_unit, host::geom::Tol::global().equalVector());
    Point3d q = d;
    std::optional<Vector3d> side;
    for (;;) {
        // The search goes from line to line: it looks for the nearest pipe around q, and q then
        // moves onto the line that was accepted.
        const int index = findNearestPipe(lines, q, q, width, kPickUpShortest * m_unit, nullptr, t2,
                                          nearStart ? 1 : 0, &taken);
        if (index < 0)
            break;
        const host::db::ObjectId id = lines[index];
        taken.push_back(id);
        const CString medium = mediumOf(id);
        const auto line = readLine(id);
        if (!line || medium.IsEmpty() || medium.CompareNoCase(frame3d::kNoMedium) == 0)
            continue;
        // A medium is accepted once per bundle, with the exception of "RL", which may occur
        // repeatedly.
        if (seen.count(medium.str()) && medium != "RL")
            continue;
        const Vector3d along = line->endPoint() - line->startPoint();
        if (!along.isParallelTo(dir, m_tol))
            continue;
        const Point3d foot =
            host::geom::Line3d(line->startPoint(), line->endPoint()).closestPointTo(q);
        const Vector3d v = foot - q;
        // The first neighbour fixes the direction across the bundle; later ones must lie along the
        // same direction, which keeps out lines from another level.
        if (!side)
            side = v;
        else if (!v.isParallelTo(*side, m_tol))
            continue;
        // The step is the distance from the line accepted before, as addTraceItem expects: lines
        // at 0, 10 and 25 are entered with 0, 10 and 15.
        bundle.push_back({id, foot.distanceTo(q), medium});
        int mark = 1;
        host::db::ObjectPtr<host::db::Line> entity(id);
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(entity ? entity->layerId()
                                                                     : host::db::ObjectId());
        if (layer && (layer->isOff() || layer->isFrozen()))
            mark = 2;
        seen[medium.str()] = mark;
        q = foot;
    }
    // A single line is no bundle; returning before the items are cleared leaves the defined route
    // in force.
    if (bundle.size() < 2)
        return 0;
    clearTraceItems();
    for (const Entry& entry : bundle)
        if (seen[entry.medium.str()] != 2)
            addItemFromLine(entry.line, entry.step, entry.medium);
    return nearStart ? 1 : -1;
}

// Tells whether a change of level must be refused because the UCS has been turned away from the
// last segment; the message is shown here. Without a fixed segment, or with X along, against or
// perpendicular to it, the change is allowed.
bool CTraceDrawer::checkLevelChange(double& angle)
{
    angle = 0.0;
    if (!fixed())
        return false;
    const Vector3d v = m_p - m_p0;
    if (v.isPerpendicularTo(m_xAxis))
        return false;
    const double a = angleInPlane(v, m_xAxis, m_yAxis);
    if (near(a, 360.0) || near(a, 0.0))
        return false;
    if (near(std::fabs(a), 180.0)) {
        angle = 180.0;
        return false;
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  translate("Ebenenwechsel können nicht gleichzeitig mit einem Richtungswechsel "
                            "stattfinden!\nAktuelle Richtungsänderung zur letzten Leitung: %.2f")
                      .GetString(),
                  -a);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    return true;
}

// Takes back the last segment, in the drawing through the undo mark and in the members through the
// two stacks.
void CTraceDrawer::takeBack()
{
    if (!fixed())
        return;
    acedCommandS(RTSTR, "_UNDO", RTSTR, "_BACK", RTNONE);
    const Snapshot last = m_stack.back();
    m_stack.pop_back();
    m_w = last.w;
    m_p = last.p;
    m_p0 = last.p0;
    m_s = last.s;
    m_n = last.n;
    m_prev = m_prevStack.back();
    m_prevStack.pop_back();
    // The undo has also put the UCS back, so the plane is read again before the saved world point
    // is converted into it.
    updatePlaneFromUcs();
    m_w = worldToUcsPoint(m_w);
}

// Carries out one keyword of the point prompt. The result false ends the route and comes from
// "Ende" alone; refused or cancelled inputs return true, so the prompt comes back.
bool CTraceDrawer::handleKeyword(const CString& keyWord)
{
    double levelAngle = 0.0;
    auto allowed = [&] { return !checkLevelChange(levelAngle); };
    auto turnRefused = [&] {
        // Bundles cannot turn and change level in the same corner; a single line has no neighbours
        // to keep parallel and may.
        if (m_tilted && m_lineCount > 1) {
            refuse("Winkeländerungen können nicht gleichzeitig mit einem Ebenenwechsel "
                   "stattfinden!");
            return true;
        }
        return false;
    };
    ads_point base;
    toAdsPoint(m_w, base);
    if (keyWord == "Andere") {
        // Reversing this vector reverses the side that updatePreview derives from it, so the
        // bundle changes to the other side of the path.
        m_s = -m_s;
    } else if (keyWord == "Gefälle") {
        if (!allowed())
            return true;
        if (m_yAxis.z > 1e-10 && m_lineCount > 1) {
            refuse("Gefälle können nur eingestellt werden, wenn die Ebene nicht seitlich "
                   "gekippt ist!");
            return true;
        }
        char prompt[128];
        std::snprintf(prompt, sizeof prompt, translate("\nGefälle in %% <%.2f>: ").GetString(),
                      slopePercentOfAngle(m_slope));
        double value = 0.0;
        const int status = acedGetReal(prompt, &value);
        if (status != RTNORM && status != RTNONE)
            return true;
        // Enter confirms the slope shown in the prompt; a cancel has already returned above
        // without a change.
        if (status == RTNONE)
            value = slopePercentOfAngle(m_slope);
        const auto slope = slopeAngleOfPercent(value);
        if (!slope) {
            refuse("Ungültiges Gefälle.");
            return true;
        }
        // The angle is kept in degrees for the UCS, the percentage as typed for the message under
        // "Lotrecht".
        m_slope = *slope;
        m_slopePercent = value;
        setSlopeAngle(m_slope);
    } else if (keyWord == "Neigen") {
        if (!allowed())
            return true;
        double angle = 0.0;
        // The angle arrives in radians and is converted to the degrees that the UCS command takes.
        if (acedGetAngle(base, translate("\num wieviel Grad neigen: ").GetString(), &angle) ==
            RTNORM)
            rotateUcsY(angle / kDegree);
    } else if (keyWord == "aoNeigen" || keyWord == "auNeigen") {
        if (allowed())
            rotateUcsY(keyWord == "aoNeigen" ? 15.0 : -15.0);
    } else if (keyWord == "Lotrecht") {
        if (!allowed())
            return true;
        double angle = 90.0;
        // When X already rises by the set slope, just the remainder is turned: with a slope of 2
        // degrees, 88 more reach the vertical.
        if (m_slope != 0.0 && std::fabs(m_yAxis.z) <= 1e-10 &&
            std::fabs(m_slope - elevation(m_xAxis)) <= 1e-10)
            angle = 90.0 - m_slope;
        rotateUcsY(angle);
        // The turn has led back from the vertical to a level plane, so the slope set earlier is
        // applied again.
        if (m_normal.isParallelTo(Vector3d::kZAxis) && m_slope != 0.0) {
            acutPrintf(
                translate("\ndas Gefälle von %.2f%% ist wieder eingestellt worden").GetString(),
                m_slopePercent);
            setSlopeAngle(m_slope);
        }
    } else if (keyWord == "Drehen") {
        if (turnRefused())
            return true;
        // The turn that brings X onto the last segment. It is what Enter chooses; with X already
        // on the segment, or no segment fixed, it is 0.
        double a = angleInPlane(m_p - m_p0, m_xAxis, m_yAxis);
        if (!fixed() || near(a, 0.0) || near(a, 360.0))
            a = 0.0;
        char prompt[256];
        std::snprintf(prompt, sizeof prompt,
                      translate("\naktuelle Abweichung zur letzten Leitung: %.2f\nUm wieviel Grad "
                                "verdrehen: ")
                          .GetString(),
                      -a);
        // While the angle is asked for, the preview rests and ortho is off, so that the angle can
        // be chosen freely. Both are restored before the status is checked, which covers a cancel
        // too.
        removePointHook();
        GETSETVAR ortho("ORTHOMODE", 5003);
        const int orthoBefore = ortho.getInt();
        ortho.set(0);
        double angle = 0.0;
        const int status = acedGetAngle(base, prompt, &angle);
        ortho.set(orthoBefore);
        installPointHook();
        if (status != RTNORM && status != RTNONE)
            return true;
        const double turn = status == RTNORM ? angle / kDegree : a;
        // The point must stay where it is while the UCS turns under it, so it is carried over in
        // world coordinates.
        const Point3d w = ucsToWorldPoint(m_w);
        rotateUcsZ(turn);
        m_w = worldToUcsPoint(w);
        if (m_lineCount == 1 && m_slope != 0.0)
            rotateUcsY(m_slope);
    } else if (keyWord == "alDrehen" || keyWord == "arDrehen") {
        if (turnRefused())
            return true;
        const Point3d w = ucsToWorldPoint(m_w);
        rotateUcsZ(keyWord == "alDrehen" ? 15.0 : -15.0);
        m_w = worldToUcsPoint(w);
    } else if (keyWord == "Ausrichten") {
        if (m_tilted)
            return true;
        const Point3d w = ucsToWorldPoint(m_w);
        if (m_normal.isParallelTo(Vector3d::kZAxis)) {
            const Vector3d v = m_p - m_p0;
            // With X along the last segment this turns it to world X: a segment at 30 degrees is
            // answered with -30.
            rotateUcsZ(-std::atan2(v.y, v.x) / kDegree);
        } else if (m_normal.isPerpendicularTo(Vector3d::kZAxis)) {
            double e = elevation(m_xAxis);
            double turn = 0.0;
            // A level X axis is turned by a quarter, and one that stands upright is brought back
            // to level; at other angles the user is asked which is wanted.
            if (near(e, 0.0) || near(e, -90.0)) {
                turn = 90.0;
            } else if (near(e, 90.0)) {
                turn = -90.0;
            } else {
                TvxKeyWordManager choice;
                choice.init(translate("\nSenkrecht oder Waagerecht ausrichten?: "
                                      "|CMD|<Senkrecht|Senkrecht><Waagerecht|Waagerecht>"));
                acedInitGet(0, choice.getKeyWordList().GetString());
                char answer[128] = {};
                if (acedGetKword(choice.getPrompt().GetString(), answer) != RTNORM)
                    return true;
                if (e < 0.0)
                    e += 360.0;
                const bool down = m_yAxis.z < 0.0;
                if (choice.getInternalKeyWord(answer) == "Senkrecht")
                    turn = down ? e - 90.0 : 90.0 - e;
                else
                    turn = down ? 180.0 - e : -e;
            }
            rotateUcsZ(turn);
        }
        m_w = worldToUcsPoint(w);
    } else if (keyWord == "Höhe") {
        if (!allowed())
            return true;
        if (std::fabs(m_yAxis.z) > 1e-10) {
            refuse("Gefälle können nur eingestellt werden, wenn die Ebene nicht seitlich "
                   "gekippt ist!");
            return true;
        }
        host::geom::Plane plane;
        Point3d above;
        if (!getPunktVertikal(plane, above, m_p, 3))
            return true;
        if (std::fabs(above.z - m_p.z) <= 1e-10) {
            refuse("Höhe ist bereits vorhanden.");
            return true;
        }
        const Point3d e(m_p.x, m_p.y, above.z);
        // The input goes on in the plane it had, at the new height.
        TvxUcs keeper;
        // commitSegment expects the target in UCS coordinates, although the new point is known in
        // world coordinates.
        m_g = worldToUcsPoint(e);
        updatePreview(e);
        commitSegment();
        moveUcsOrigin(e);
        Point3d origin;
        Vector3d x, y, z;
        keeper.saved().getCoordSystem(origin, x, y, z);
        // The saved axes are kept and just the origin is replaced, because commitSegment may have
        // turned X into the riser.
        keeper.setSaved(host::geom::Matrix3d::alignCoordSys(e, x, y, z));
        keeper.restore();
        updatePlaneFromUcs();
        m_w = worldToUcsPoint(e);
        GETSETVAR ortho("ORTHOMODE", 5003, 1, 0);
        // The user's ortho mode is noted at the first height change only; a second one in a row
        // would otherwise note the 1 that was set here.
        if (!m_orthoByHeight) {
            m_orthoBefore = ortho.getInt();
            m_orthoByHeight = true;
        }
        ortho.set(1);
    } else if (keyWord == "Zurück") {
        takeBack();
    } else if (keyWord == "eBene") {
        GETSETVAR snapAngle("SNAPANG", 5001, 1, 0);
        // Switches the snap angle between 0 and 45 degrees; the value is given in radians.
        snapAngle.set(snapAngle.getDouble() == 0.0 ? kPi / 4 : 0.0);
    } else if (keyWord == "Ende") {
        return false;
    }
    return true;
}

// Draws the last segments, which were still waiting for a next corner.
void CTraceDrawer::finishRoute()
{
    // A continued route has one entry for the existing lines, which are already in the drawing, so
    // a second one is needed before there is something new to draw.
    const std::size_t needed = m_pickUp == 1 ? 2 : 1;
    if (m_stack.size() < needed)
        return;
    std::vector<tTraceItem>& items = traceItems();
    const int count = std::min<int>(m_lineCount, static_cast<int>(items.size()));
    for (int i = 0; i < count; ++i) {
        const host::geom::Line3d line(m_prev[i].startPoint(), m_prev[i].endPoint());
        if (line.direction().isZeroLength())
            continue;
        // Each line ends at the foot of the perpendicular from the last point, so the whole bundle
        // ends flush.
        addLine(m_prev[i].startPoint(), line.closestPointTo(m_p), items[i]);
    }
}

// Runs the input of one route: start point, pick-up of an existing bundle, then points and
// keywords until the end. Between the steps m_w is held in UCS coordinates, m_p in world
// coordinates.
void CTraceDrawer::drawRoute()
{
    updatePlaneFromUcs();
    plantools::app::UndoGroupGuard undo;
    ads_point picked;
    if (acedGetPoint(nullptr, translate("\nStartpunkt: ").GetString(), picked) != RTNORM)
        return;
    const Point3d start(picked[0], picked[1], picked[2]);
    const Point3d d = ucsToWorldPoint(start);
    // The start is dropped onto the UCS plane, while the pick-up searches at the point as it was
    // picked.
    m_w = ucsToWorldPoint(Point3d(start.x, start.y, 0.0));
    m_pickUp = pickUpExistingRoute(d);
    if (m_pickUp == 1 && !traceItems().empty()) {
        if (auto source = readLine(traceItems().front().sourceLine)) {
            const auto [nearEnd, farEnd] = endsByNearness(*source, d);
            // The existing stretch is treated as the first segment, from its far to its near end,
            // and committed below, so that the next corner can join to it.
            m_w = farEnd;
            m_g = nearEnd;
        }
    } else if (m_pickUp == -1) {
        m_w = d;
    }
    // Counted after the pick-up, which may have replaced the items with a different number of
    // lines.
    m_lineCount = static_cast<int>(traceItems().size());
    m_cur.assign(m_lineCount, LineSeg3d());
    m_prev.assign(m_lineCount, LineSeg3d());
    TracePreview& shown = preview();
    shown.current.assign(m_lineCount, PreviewLine{});
    shown.chamfer.assign(m_lineCount, PreviewLine{});
    shown.previous.assign(m_lineCount, PreviewLine{});

    m_p = m_w;
    m_s = m_n = m_normal;
    if (m_is3D)
        moveUcsOrigin(m_w);
    m_w = worldToUcsPoint(m_w);
    installPointHook();
    if (m_pickUp == 1) {
        // Converted after the origin has been moved, since commitSegment reads the point in the
        // current UCS.
        m_g = worldToUcsPoint(m_g);
        commitSegment();
    }

    // A plan run after an isometric one starts square again and keeps that; any other plan run
    // gives the snap angle back at the end. An isometric run keeps what "eBene" chose.
    double snapBefore = 0.0;
    {
        GETSETVAR current("SNAPANG", 5001, 1, 0);
        snapBefore = current.getDouble();
    }
    const bool squareAgain = !g_isometric && g_previousIsometric && snapBefore != 0.0;
    GETSETVAR snapAngle("SNAPANG", 5001, 1, g_isometric || squareAgain ? 0 : 1);
    if (squareAgain)
        snapAngle.set(0.0);
    GETSETVAR ortho("ORTHOMODE", 5003, 1, 0);
    if (g_isometric && ortho.getInt() == 0)
        ortho.set(1);
    // Noted for the next run, after the value of the run before has been used above.
    g_previousIsometric = g_isometric;

    for (;;) {
        const char* prompt = nullptr;
        if (m_is3D)
            prompt = fixed()
                         ? "\nEnde/Gefälle/Neigen/Drehen/Lotrecht/Ausrichten/Höhe/Zurück/<nach "
                           "Punkt>: |CMD|<Ende|Ende|Ende><Gefälle|Gefälle|Gefälle>"
                           "<Neigen|Neigen|Neigen><Drehen|Drehen|Drehen><Lotrecht|Lotrecht|"
                           "Lotrecht><Ausrichten|Ausrichten|Ausrichten><Höhe|Höhe|Höhe>"
                           "<Zurück|Zurück|Zurück>"
                         : "\nEnde/Andere seite/Gefälle/Drehen/Lotrecht/<nach Punkt>: "
                           "|CMD|<Ende|Ende|Ende><Andere|Andere|Andere><Gefälle|Gefälle|Gefälle>"
                           "<Neigen|Neigen|Neigen><Drehen|Drehen|Drehen><Lotrecht|Lotrecht|"
                           "Lotrecht>";
        else if (g_isometric)
            prompt = fixed() ? "\nEnde/Drehen/eBene/Zurück/<nach Punkt>: "
                               "|CMD|<Ende|Ende|Ende><Drehen|Drehen|Drehen><eBene|eBene|Ebene>"
                               "<Zurück|Zurück|Zurück>"
                             : "\nEnde/Andere seite/Drehen/eBene/<nach Punkt>: "
                               "|CMD|<Ende|Ende|Ende><Andere|Andere|Andere><Drehen|Drehen|"
                               "Drehen><eBene|eBene|Ebene>";
        else
            prompt = fixed() ? "\nEnde/Drehen/Zurück/<nach Punkt>: "
                               "|CMD|<Ende|Ende|Ende><Drehen|Drehen|Drehen><Zurück|Zurück|Zurück>"
                             : "\nEnde/Andere seite/Drehen/<nach Punkt>: "
                               "|CMD|<Ende|Ende|Ende><Andere|Andere|Andere><Drehen|Drehen|Drehen>";
        TvxKeyWordManager keyWords;
        keyWords.init(translate(prompt));
        acedInitGet(0, keyWords.getKeyWordList().GetString());
        ads_point base;
        toAdsPoint(m_w, base);
        const int status = acedGetPoint(base, keyWords.getPrompt().GetString(), picked);
        if (status == RTNORM) {
            // The height of a snapped point is dropped, so the route stays in the UCS plane.
            m_g = Point3d(picked[0], picked[1], 0.0);
            // The same point again would give a segment without direction, so the prompt is
            // repeated.
            if (m_g.isEqualTo(m_w))
                continue;
            // The side lines and corners are worked out with squares of lengths: a segment whose
            // square is no finite number would give them none. The point is asked for again.
            if (!std::isfinite((m_g - m_w).lengthSqrd())) {
                refuse("Der Punkt liegt zu weit vom letzten Punkt entfernt.");
                continue;
            }
            if (m_lineCount == 1 && m_slope != 0.0 &&
                std::fabs(ucsToWorldPoint(m_w).z - ucsToWorldPoint(m_g).z) <= m_unit) {
                const Vector3d rel = (m_g - m_w).rotatedBy(m_slope * kDegree, Vector3d::kXAxis);
                m_g = m_w + rel;
            }
            commitSegment();
            // The ortho mode forced by "Höhe" holds for one segment; after it the user's own mode
            // comes back.
            if (m_orthoByHeight) {
                ortho.set(m_orthoBefore);
                m_orthoByHeight = false;
            }
            continue;
        }
        if (status == kKeyword) {
            char input[512] = {};
            acedGetInput(input, sizeof input);
            if (handleKeyword(keyWords.getInternalKeyWord(input)))
                continue;
        }
        // "Ende", Enter and a cancel all arrive here, so the last segment is drawn in each case.
        finishRoute();
        if (m_orthoByHeight) {
            ortho.set(m_orthoBefore);
            m_orthoByHeight = false;
        }
        break;
    }
    removePointHook();
    // Converted before the world system is set, because the conversion depends on the UCS of the
    // route.
    const Point3d w = ucsToWorldPoint(m_w);
    SetWCS();
    // The height of the last point is left in the UCS origin, from where restoreUcsKeepElevation
    // in routeCommand takes it.
    setUCS(Point3d(0.0, 0.0, w.z), Vector3d::kXAxis, Vector3d::kYAxis);
}

void runRouteDrawing()
{
    if (traceItems().empty()) {
        refuse("Es wurden keine Trassendaten eingetragen!");
        return;
    }
    plantools::app::UndoGroupGuard undo;
    {
        CTraceDrawer drawer;
        g_running = &drawer;
        drawer.drawRoute();
        // Cleared before the drawer goes out of scope, so that the hook does not reach a destroyed
        // object.
        g_running = nullptr;
    }
    TracePreview& shown = preview();
    shown.current.clear();
    shown.chamfer.clear();
    shown.previous.clear();
}

// Turns the route definition into trace items, runs the drawing and brings the former UCS back at
// the height the route ended on.
void routeCommand()
{
    loadActiveRouteDefinition(false);
    const TraceItemList& definition = routeDefinitions().items;
    if (definition.empty()) {
        refuse("Die Trasse ist nicht definiert.");
        return;
    }
    plantools::app::CStoreyItemsLock storeyLock;
    const double unit = setting("ZEICHNUNGSEINHEIT", 2, 1.0);
    // The chamfer factor that the pipe tools define; a drawing without it chamfers at the
    // media's own distances.
    const double factor = setting("VXD_FASENFAKTOR", 2, 1.0);
    g_isometric = settingInt("FR3D_ZEICHNUNGSTYP", 2, 0) > 2;
    clearTraceItems();
    for (const auto& item : definition) {
        // Rows without trade or medium, and those set to no medium, have no layer to draw on and
        // are passed over.
        if (item.trade.IsEmpty() || item.medium.IsEmpty() ||
            item.medium.CompareNoCase(frame3d::kNoMedium) == 0)
            continue;
        const auto medium = frame3d::tvxMedienManager::instance().getAtDictkuerzel(item.medium);
        if (!medium)
            continue;
        // Distances in the definition are free of the drawing unit and are scaled here; the
        // chamfer also gets the factor of the pipe tools.
        addTraceItem(item.offset * unit, medium->colour,
                     FrameworkHelpers::GetLayerId(item.trade, "ZEICHNEN", item.medium, true),
                     medium->linetype, medium->lineweight, medium->chamferDistance * factor * unit);
    }
    GETSETVAR ucsFollow("UCSFOLLOW", 5003);
    // Otherwise the view would turn to the plan of the new UCS each time the route changes it.
    ucsFollow.set(0);
    // Saves the user's UCS before the drawing moves it.
    TvxUcs keeper;
    runRouteDrawing();
    DesktopUtils::PostMessageW("SelectMedien", deskshell::kDesktopMsgNotify,
                               reinterpret_cast<WPARAM>("TRASSE"), 0);
    restoreUcsKeepElevation(keeper);
}

} // namespace plantools::connect::Trasse
