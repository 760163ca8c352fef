// BO, BP, VMIT and WINKEL: points handed to the running command as typed input, and the snap
// angle set from a number, a slope, a picked direction or an object.
#include "plantools/drafting/commands/PointAngleAids.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/ducts2d/Kanal2dRun.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/mfc/CWnd.h"

#include <cmath>
#include <cstdio>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::editor::Editor;
using host::editor::PromptStatus;
using host::geom::Point3d;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// Turns picks into input for drawing commands: BO, BP and VMIT each work out a point in user
// coordinates and type it to the running command through aidsSendPoint, while WINKEL asks for an
// angle and stores it. Directions read from entities go through aidsUcsAngle, which takes world
// points and measures on the plane of the current UCS, so a pick has to become a world point
// before it is compared with entity geometry. BO takes both its base point and the snap angle from
// a line or block. WINKEL writes one angle to SNAPANG and to the saved duct drawing state, so the
// two agree.
constexpr double kAidsPi = 3.14159265358979323846;
// Result types of GETSETVAR.
constexpr int kAidsInt = 5003;
constexpr int kAidsReal = 5001;
constexpr int kAidsPoint = 5009;

// The direction from a to b (world points) on the plane of the current UCS, in [0, 2 pi).
double aidsUcsAngle(const Point3d& a, const Point3d& b)
{
    const Editor& ed = host::editor::editor();
    const Point3d ua = ed.worldToUcs(a);
    const Point3d ub = ed.worldToUcs(b);
    const double angle = std::atan2(ub.y - ua.y, ub.x - ua.x);
    // atan2 gives (-pi, pi], so the lower half turn is moved up by a full turn: straight down is
    // -pi/2 and becomes 3 pi/2.
    return angle < 0 ? angle + 2 * kAidsPi : angle;
}

void aidsSendPoint(const Point3d& ucsPoint)
{
    host::editor::editor().sendStringToExecute(formatSentPoint(ucsPoint));
}

// Nothing and WrongKind are kept apart so that BO can tell an empty spot from one holding
// unsuitable objects; without a working database the result is Nothing too.
enum class AidsPickResult { Found, Nothing, WrongKind };

// Fills `reference` from the first usable object in selection order, not the nearest one, and
// leaves it untouched unless the result is Found. The point it fills in is in world coordinates,
// the angle in user coordinates.
AidsPickResult aidsFindReference(const Point3d& pickUcs, BoReference& reference)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return AidsPickResult::Nothing;
    Editor& ed = host::editor::editor();
    const Point3d pick = ed.ucsToWorld(pickUcs);
    // Half the aperture, whole-number division, in drawing units.
    const int aperture = ed.sysVars().getInt("APERTURE").value_or(10);
    // An aperture of 7 gives 3, so the crossing window is 6 units wide.
    const double half = static_cast<double>(aperture / 2);
    const std::vector<ObjectId> found =
        host::editor::selectEntities(*db, host::editor::SelectMode::Crossing,
                                     {Point3d(pick.x - half, pick.y - half, pick.z),
                                      Point3d(pick.x + half, pick.y + half, pick.z)},
                                     nullptr, ed.pickTolerance());
    if (found.empty())
        return AidsPickResult::Nothing;
    for (ObjectId id : found) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        // A drag line is passed over like an object of the wrong kind, and the search goes on with
        // the next one.
        if (const auto* line = host::db::cast<host::db::Line>(entity.get());
            line && std::string(line->className()) != "AcDbDragLine") {
            // The end nearer to the pick becomes the reference and the angle points from there
            // along the line. For a line from (0,0) to (10,0) picked at (8,0) the point is (10,0)
            // and the angle pi; at equal distance the start wins.
            const bool startNearer = line->start().distanceTo(pick) <= line->end().distanceTo(pick);
            const Point3d near = startNearer ? line->start() : line->end();
            const Point3d far = startNearer ? line->end() : line->start();
            reference.point = near;
            reference.angle = aidsUcsAngle(near, far);
            return AidsPickResult::Found;
        }
        if (const auto* block = host::db::cast<host::db::BlockReference>(entity.get())) {
            const Point3d at = block->position();
            reference.point = at;
            // The rotation is turned into a second world point one unit away, so that aidsUcsAngle
            // can account for the UCS: 90 degrees in a UCS turned by 30 degrees about Z gives 60.
            reference.angle = aidsUcsAngle(at, Point3d(at.x + std::cos(block->rotation()),
                                                       at.y + std::sin(block->rotation()), at.z));
            return AidsPickResult::Found;
        }
    }
    return AidsPickResult::WrongKind;
}

// WINKEL's angle prompt; the angle chosen, nothing when the snap angle is to stay.
std::optional<double> winkelAsk()
{
    Editor& ed = host::editor::editor();
    const double current = ed.sysVars().getReal("SNAPANG").value_or(0.0);
    const CString pattern = translate("\nWinkel eingeben oder Zeigen/%%/Objekt/<%.2f>: "
                                      "|CMD|<%%|%%><Objekt|Objekt><Zeigen|Zeigen>");
    // The pattern is a printf format: a translation must keep its single %.2f and double each
    // literal percent sign. After formatting, "%%" has become "%", which is the keyword compared
    // below. The extra 64 characters leave room for the number.
    std::vector<char> text(static_cast<std::size_t>(pattern.GetLength()) + 64);
    std::snprintf(text.data(), text.size(), pattern.GetString(), current * 180.0 / kAidsPi);
    TvxKeyWordManager keyWords;
    keyWords.init(CString(text.data()));
    ed.initGet(0, keyWords.getKeyWordList().str());
    const auto answer = ed.getReal(keyWords.getPrompt().str());
    if (answer.ok())
        return answer.value * kAidsPi / 180.0;
    // Enter keeps the angle; a cancelled prompt changes nothing either.
    if (answer.status != PromptStatus::Keyword)
        return std::nullopt;
    const CString keyword = keyWords.getInternalKeyWord(CString(answer.keyword));
    if (keyword == "Zeigen") {
        // The shown angle is returned without conversion, unlike the typed number above, which is
        // taken as degrees.
        const auto shown = ed.getAngle(translate("\nWinkel: ").str());
        if (!shown.ok())
            return std::nullopt;
        return shown.value;
    }
    if (keyword == "%") {
        const auto slope = ed.getReal(translate("\nSteigung oder Gefälle in %: ").str());
        if (slope.status == PromptStatus::Cancel)
            return std::nullopt;
        // Enter without a number counts as level and returns 0, which sets the snap angle, whereas
        // an empty optional leaves it alone. The object branch below uses 0 the same way for a
        // missed pick or an unsuitable object.
        if (!slope.ok())
            return 0.0;
        const std::optional<double> angle = winkelSlopeAngle(slope.value);
        if (!angle)
            host::editor::acutPrintf("%s", translate("\nUngültiges Gefälle.").GetString());
        return angle;
    }
    if (keyword == "Objekt") {
        host::db::Database* db = host::db::workingDatabase();
        if (!db)
            return 0.0;
        const auto pick = host::editor::selectEntity(ed, *db, "Select object: ");
        if (pick.status == PromptStatus::Cancel && ed.cancelled())
            return std::nullopt;
        if (!pick.ok())
            return 0.0;
        ObjectPtr<host::db::Entity> entity(pick.value.id);
        if (!entity)
            return 0.0;
        const std::string type = entity->dxfName();
        if (type == "POLYLINE" || type == "LWPOLYLINE") {
            // The segment test allows a distance of only 1e-10, so the pick is first moved onto
            // the polyline by the nearest snap; if that finds nothing, the raw pick is used.
            const Point3d onIt =
                ed.osnap(pick.value.point, host::editor::kOsnapNea).value_or(pick.value.point);
            return getPolylineSegmentAngle(pick.value.id, ed.ucsToWorld(onIt));
        }
        // A line is measured from start to end wherever it was picked, so its direction does not
        // depend on the nearer end as it does in BO.
        if (const auto* line = host::db::cast<host::db::Line>(entity.get()))
            return aidsUcsAngle(line->start(), line->end());
        return 0.0;
    }
    return std::nullopt;
}

// The distance of p from the line is the cross product's length divided by that of d: for a=(0,0),
// b=(10,0), p=(3,4) it is 40/10 = 4, so false. A point beyond b, such as (25,0), still passes.
bool aidsOnInfiniteLine(const Point3d& a, const Point3d& b, const Point3d& p)
{
    const host::geom::Vector3d d = b - a;
    const double length = d.length();
    // Coincident ends have no direction, and the division below would be by zero, so p has to
    // coincide with a.
    if (length < 1e-10)
        return p.distanceTo(a) < 1e-10;
    const host::geom::Vector3d w = p - a;
    return d.crossProduct(w).length() / length < 1e-10;
}

} // namespace

std::optional<BoReference> boReference(const Point3d& pickUcs)
{
    BoReference reference;
    if (aidsFindReference(pickUcs, reference) != AidsPickResult::Found)
        return std::nullopt;
    return reference;
}

// Three coordinates with eight digits before the decimal point take 60 characters, well within the
// buffer.
std::string formatSentPoint(const Point3d& p)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.10f,%.10f,%.10f\r", p.x, p.y, p.z);
    return text;
}

// The tolerance absorbs rounding from the conversion of degrees: a typed 90 becomes 0, while 45
// stays pi/4. Negative angles match none of the four values and pass through.
double winkelSnapAngle(double radians)
{
    for (double axis : {kAidsPi / 2, kAidsPi, 3 * kAidsPi / 2, 2 * kAidsPi})
        if (std::abs(radians - axis) < 1e-12)
            return 0.0;
    return radians;
}

// The limits themselves are allowed: 100 gives pi/4 and -100 gives 7 pi/4.
std::optional<double> winkelSlopeAngle(double percent)
{
    if (percent > 100 || percent < -100)
        return std::nullopt;
    const double angle = std::atan2(percent, 100.0);
    return angle < 0 ? angle + 2 * kAidsPi : angle;
}

// Gathers the vertices of whichever polyline kind it gets into one list, then tests consecutive
// pairs in drawing order, so an earlier segment in line with the point wins over the one picked.
double getPolylineSegmentAngle(ObjectId id, const Point3d& worldPoint)
{
    ObjectPtr<host::db::Entity> entity(id);
    if (!entity)
        return 0.0;
    std::vector<Point3d> points;
    if (const auto* lw = host::db::cast<host::db::LwPolyline>(entity.get())) {
        for (unsigned i = 0; i < lw->numVerts(); ++i)
            points.push_back(lw->getPoint3dAt(i));
    } else if (const auto* p2 = host::db::cast<host::db::Polyline2d>(entity.get())) {
        // The height comes from the polyline's elevation rather than the vertex, because the
        // distance test is spatial and a differing z would make it fail.
        for (ObjectId v : p2->vertexIds())
            if (ObjectPtr<host::db::Vertex> vertex(v); vertex)
                points.push_back(
                    Point3d(vertex->position().x, vertex->position().y, p2->elevation()));
    } else if (const auto* p3 = host::db::cast<host::db::Polyline3d>(entity.get())) {
        for (ObjectId v : p3->vertexIds())
            if (ObjectPtr<host::db::Vertex> vertex(v); vertex)
                points.push_back(vertex->position());
    } else {
        return 0.0;
    }
    // Written as i + 1 < size because size - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (aidsOnInfiniteLine(points[i], points[i + 1], worldPoint))
            return aidsUcsAngle(points[i], points[i + 1]);
    return 0.0;
}

void boCommand()
{
    Editor& ed = host::editor::editor();
    GETSETVAR lastPoint("LASTPOINT", kAidsPoint);
    GETSETVAR snapAngle("SNAPANG", kAidsReal);
    GETSETVAR osMode("OSMODE", kAidsInt);
    GETSETVAR aperture("APERTURE", kAidsInt);
    const int savedOsMode = osMode.getInt();
    BoReference reference;
    for (;;) {
        // Set again for each attempt, so that the pick lands on an object; the loop ends with a
        // usable reference or when the prompt yields no point.
        osMode.set(host::editor::kOsnapNea);
        const auto pick = ed.getPoint(translate("\nBezugsobjekt wählen: ").str());
        if (!pick.ok())
            return;
        const AidsPickResult found = aidsFindReference(pick.value, reference);
        if (found == AidsPickResult::Found)
            break;
        AfxMessageBox(translate(found == AidsPickResult::Nothing
                                    ? "Kein Bezugsobjekt gefunden."
                                    : "Als Bezugs-Objekte dienen nur Linien und Blöcke!"),
                      MB_ICONEXCLAMATION);
    }
    // The angle has to be set before the second prompt, so that ortho mode follows the reference
    // object there. The user's own object snaps come back at the same time, since the nearest snap
    // was meant for the first pick only.
    snapAngle.set(reference.angle);
    osMode.set(savedOsMode);
    // The reference is a world point, but the prompt's base point is in user coordinates.
    const Point3d base = ed.worldToUcs(reference.point);
    const auto next = ed.getPoint(translate("\nneuen Punkt wählen: ").str(), base);
    if (next.ok())
        aidsSendPoint(next.value);
}

void bpCommand()
{
    Editor& ed = host::editor::editor();
    // LASTPOINT stays at the reference point, so that relative input refers to it.
    GETSETVAR lastPoint("LASTPOINT", kAidsPoint, 1, 0);
    const auto reference =
        ed.getPoint(translate("\nBezugspunkt wählen: ").str(), lastPoint.getPoint());
    if (!reference.ok())
        return;
    // Must come before the next prompt: with the reference at (10,10), typing @5,0 then means
    // (15,10).
    lastPoint.set(reference.value);
    const auto next = ed.getPoint(translate("\nneuen Punkt wählen: ").str(), reference.value);
    if (next.ok())
        aidsSendPoint(next.value);
}

void vmitCommand()
{
    Editor& ed = host::editor::editor();
    const auto first = ed.getPoint(translate("\n1. Punkt: ").str());
    if (!first.ok())
        return;
    const auto second = ed.getPoint(translate("\n2. Punkt: ").str(), first.value);
    if (!second.ok())
        return;
    const Point3d& a = first.value;
    const Point3d& b = second.value;
    // Halving the differences in all three coordinates gives (5,2,0) for (0,0,0) and (10,4,0).
    aidsSendPoint(Point3d(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2, a.z + (b.z - a.z) / 2));
}

void winkelCommand()
{
    const std::optional<double> chosen = winkelAsk();
    if (!chosen)
        return;
    const double angle = winkelSnapAngle(*chosen);
    GETSETVAR snapAngle("SNAPANG", kAidsReal, 1, 0);
    snapAngle.set(angle);
    // A duct drawn next starts in the new direction.
    Kanal2d::tDrawing drawing;
    // The saved state is loaded first, so that only the run and the heading change; the changes
    // are made on this local copy and take effect through the save at the end.
    Kanal2d::loadDrawingState(drawing);
    drawing.finishRun();
    drawing.heading = angle;
    Kanal2d::saveDrawingState(drawing);
}

} // namespace plantools::drafting
