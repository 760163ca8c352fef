// The host's built-in commands, each doing its work on the current drawing.
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/LayoutCommand.h"
#include "platform/host/editor/MoveAndStyleCommands.h"
#include "platform/host/editor/PlotCommand.h"

#include "platform/host/app/Application.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/ComplexEntity.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/CommandUndo.h"
#include "platform/host/editor/CopyCommands.h"
#include "platform/host/editor/CurveCommands.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/editor/internal/Text.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Plane.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace host::editor {

using host::db::Database;
using host::db::Entity;
using host::db::LayerTableRecord;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::SymbolTable;
using host::geom::Matrix3d;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Angles in this code are in radians; this is the half turn used for the sweep of a fillet's arc
// and, halved, for the default quarter turn of UCS X, Y and Z.
constexpr double kCommandPi = 3.14159265358979323846;

using text::upper;

// CECOLOR as an entity colour index: BYLAYER 256, BYBLOCK 0, else the number.
int currentColor(Editor& ed)
{
    // An unset CECOLOR counts as BYLAYER, and the upper-casing makes "bylayer" and "ByLayer" match
    // too.
    const std::string c = upper(ed.sysVars().getString("CECOLOR").value_or("BYLAYER"));
    if (c == "BYLAYER")
        return host::db::kColorByLayer;
    if (c == "BYBLOCK")
        return host::db::kColorByBlock;
    char* end = nullptr;
    long v = std::strtol(c.c_str(), &end, 10);
    // The whole text has to be a number from 0 to 256: "7" gives 7, while "300" is out of range
    // and "7A" leaves the parse standing at the A, so both fall back to BYLAYER.
    return (*end == '\0' && v >= 0 && v <= 256) ? static_cast<int>(v) : host::db::kColorByLayer;
}

// Appends a new entity to model space with the current layer, colour, linetype and line weight.
std::optional<ObjectId> addEntity(Editor& ed, Database& db, std::unique_ptr<Entity> entity)
{
    // The database's defaults go on first, because the settings read below replace parts of them;
    // in the other order the defaults would win.
    entity->setDatabaseDefaults(db);
    entity->setColorIndex(currentColor(ed));
    const std::string ltype = ed.sysVars().getString("CELTYPE").value_or("BYLAYER");
    // A CELTYPE that names no linetype of this drawing is passed over without a message, and the
    // entity keeps the linetype it got from the defaults.
    if (!db.findLinetype(ltype).isNull())
        entity->setLinetype(db.findLinetype(ltype));
    entity->setLineWeight(ed.sysVars().getInt("CELWEIGHT").value_or(host::db::kLineWeightByLayer));
    // Ownership passes to the drawing here, so the entity may no longer be touched through the
    // pointer; callers go on with the returned id.
    auto id = db.appendToModelSpace(std::move(entity));
    if (!id) {
        ed.failCommand("Cannot add the object: " + id.error().message);
        return std::nullopt;
    }
    return *id;
}

// Erases an object, or brings it back when `erasing` is false. The third argument of the open is
// the reverse of `erasing`, since an object to be restored is at that moment an erased one and has
// to be opened as such. Gives false when the object cannot be opened or refuses, so that callers
// can keep account of what really went.
bool eraseEntity(ObjectId id, bool erasing = true)
{
    ObjectPtr<Entity> e(id, OpenMode::ForWrite, !erasing);
    return e && e->erase(erasing).ok();
}

// The objects a command works on: the pick-first set when the command takes it, else asked for.
// A command that changes them leaves those on locked layers out; when that leaves none, it goes
// on with none, asking what it asks, so that a script's answers keep in step.
std::optional<std::vector<ObjectId>> objectsFor(Editor& ed, Database& db, bool toEdit = true)
{
    auto& pickFirst = selectionState().pickFirst;
    if (!pickFirst.empty()) {
        // The set may have been made some time before the command runs, so ids that have become
        // invalid or erased since are dropped. If none is left, the command asks for objects as if
        // there had been no set.
        std::vector<ObjectId> ids;
        for (ObjectId id : pickFirst)
            if (id.isValid() && !id.isErased())
                ids.push_back(id);
        // The pick-first set serves one command: it is emptied even when nothing in it was usable,
        // or the next command would work on the same objects again.
        pickFirst.clear();
        if (!ids.empty()) {
            // The previous selection keeps the objects as they were picked, before those on locked
            // layers are taken out.
            selectionState().previous = ids;
            return toEdit ? withoutLocked(ed, ids) : ids;
        }
    }
    // No value means that the selection was broken off and the caller should stop; an empty list
    // is a valid result with which the caller carries on through its remaining prompts.
    auto r = selectObjects(ed, db);
    if (!r.ok())
        return std::nullopt;
    return toEdit ? withoutLocked(ed, r.value) : r.value;
}

// --- LINE -------------------------------------------------------------------------------------

void lineCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto first = ed.getPoint("Specify first point: ");
    if (!first.ok())
        return;
    // Points stay in UCS coordinates, as the prompts give and take them, and are turned into world
    // coordinates when a segment is made. There is one point more than there are segments, and
    // Undo keeps this by taking one from each list.
    std::vector<Point3d> points{first.value};
    std::vector<ObjectId> segments;
    for (;;) {
        // Three points mean two segments, the fewest that a closing segment can turn into a
        // triangle.
        const bool canClose = points.size() >= 3;
        ed.initGet(0, canClose ? "Close Undo" : "Undo");
        auto next = ed.getPoint(canClose ? "Specify next point or [Close/Undo]: "
                                         : "Specify next point or [Undo]: ",
                                points.back());
        if (next.status == PromptStatus::Keyword) {
            if (next.keyword == "Undo") {
                // With no segment left the start point remains, so the command asks again from
                // there and `points` is not emptied, which `points.back()` relies on.
                if (segments.empty()) {
                    ed.commandLine().printLine("All segments already undone.");
                    continue;
                }
                // The segment is already in the drawing, so undoing it inside the command means
                // erasing the object, not just forgetting the point.
                eraseEntity(segments.back());
                segments.pop_back();
                points.pop_back();
                continue;
            }
            // Close is treated as a next point equal to the first one. The status stays Keyword,
            // which ends the command after the segment has been added below.
            next.value = points.front(); // Close
        } else if (!next.ok()) {
            // Enter and a cancel both end here. Segments drawn so far stay, since each was added
            // to the drawing as soon as its point was given.
            return;
        }
        auto id = addEntity(ed, *db,
                            std::make_unique<host::db::Line>(ed.ucsToWorld(points.back()),
                                                             ed.ucsToWorld(next.value)));
        if (!id)
            return;
        segments.push_back(*id);
        points.push_back(next.value);
        if (next.status == PromptStatus::Keyword)
            return;
    }
}

// --- PLINE ------------------------------------------------------------------------------------

void plineCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto start = ed.getPoint("Specify start point: ");
    if (!start.ok())
        return;
    // Unlike LINE, which adds each segment at once, this collects points in UCS coordinates and
    // makes a single object after the loop.
    std::vector<Point3d> points{start.value};
    double width = 0.0;
    bool closed = false;
    for (;;) {
        const bool canClose = points.size() >= 3;
        ed.initGet(0, canClose ? "Close Width Undo" : "Width Undo");
        auto next = ed.getPoint(canClose ? "Specify next point or [Close/Width/Undo]: "
                                         : "Specify next point or [Width/Undo]: ",
                                points.back());
        if (next.status == PromptStatus::Keyword) {
            if (next.keyword == "Undo") {
                // The start point cannot be undone: the list has to keep one point for the next
                // prompt's base point.
                if (points.size() > 1)
                    points.pop_back();
                continue;
            }
            if (next.keyword == "Width") {
                // The width holds for the whole polyline, not from the current point on, so the
                // last one given counts. Enter keeps the width shown in the prompt; any other
                // failure ends the drawing of points.
                ed.initGet(kNoNegative, "");
                auto w = ed.getDist("Specify width <" + Editor::formatReal(width) + ">: ",
                                    points.back());
                if (w.ok())
                    width = w.value;
                else if (w.status != PromptStatus::None)
                    break;
                continue;
            }
            // Closing sets a flag instead of repeating the first point, so the polyline has no
            // double vertex at its start.
            closed = true;
            break;
        }
        // Ending the prompt in any way leads to the code below, which builds the polyline from the
        // points gathered so far.
        if (!next.ok())
            break;
        points.push_back(next.value);
    }
    // A single point makes no segment, so nothing is added.
    if (points.size() < 2)
        return;
    // The polyline lies in the UCS's XY plane; its vertices are given in that plane.
    const Vector3d normal = ucsNormal(ed);
    // A lightweight polyline stores 2D vertices plus one normal and one elevation. World points
    // are therefore turned into the coordinates of the plane across the normal, where x and y
    // become the vertex and z the height above the origin.
    const Matrix3d toPlane = Matrix3d::worldToPlane(normal);
    auto pl = std::make_unique<host::db::LwPolyline>();
    double elevation = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        Point3d p = ed.ucsToWorld(points[i]).transformedBy(toPlane);
        // There is one elevation for the whole object, so the last point's height is the one that
        // remains; points at other heights are flattened onto it.
        elevation = p.z;
        pl->addVertexAt(static_cast<unsigned>(i), Point2d(p.x, p.y));
    }
    pl->setNormal(normal);
    pl->setElevation(elevation);
    pl->setClosed(closed);
    // Without a width above zero the polyline's own default is left as it is.
    if (width > 0.0)
        pl->setConstantWidth(width);
    addEntity(ed, *db, std::move(pl));
}

// --- CIRCLE -----------------------------------------------------------------------------------

void circleCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    ed.initGet(0, "2P");
    auto c = ed.getPoint("Specify center point for circle or [2P]: ");
    Point3d center;
    double radius = 0.0;
    // The one keyword offered is 2P, so no comparison of its text is needed.
    if (c.status == PromptStatus::Keyword) {
        auto a = ed.getPoint("Specify first end point of circle's diameter: ");
        if (!a.ok())
            return;
        auto b = ed.getPoint("Specify second end point of circle's diameter: ", a.value);
        if (!b.ok())
            return;
        // The two points are the ends of a diameter: 0,0 and 6,8 give the centre 3,4 and, with a
        // distance of 10 between them, the radius 5.
        center = Point3d((a.value.x + b.value.x) / 2, (a.value.y + b.value.y) / 2,
                         (a.value.z + b.value.z) / 2);
        radius = a.value.distanceTo(b.value) / 2;
    } else {
        if (!c.ok())
            return;
        center = c.value;
        // Zero and negative answers are refused at the prompt, and `center` is the base point, so
        // that a point can stand for the distance.
        ed.initGet(kNoZero | kNoNegative, "Diameter");
        auto r = ed.getDist("Specify radius of circle or [Diameter]: ", center);
        if (r.status == PromptStatus::Keyword) {
            ed.initGet(kNoZero | kNoNegative, "");
            auto d = ed.getDist("Specify diameter of circle: ", center);
            if (!d.ok())
                return;
            radius = d.value / 2;
        } else if (r.ok()) {
            radius = r.value;
        } else {
            return;
        }
    }
    // This matters for 2P: two equal points pass both prompts but give a radius of zero.
    if (radius <= 0.0) {
        ed.failCommand("The radius must be greater than zero.");
        return;
    }
    // The centre is converted to world coordinates and the circle lies across the UCS's Z axis.
    // The radius needs no conversion as long as the UCS keeps lengths, as a turned or moved one
    // does.
    addEntity(ed, *db,
              std::make_unique<host::db::Circle>(ed.ucsToWorld(center), ucsNormal(ed), radius));
}

// --- ERASE, OOPS ------------------------------------------------------------------------------

void eraseCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = objectsFor(ed, *db);
    if (!ids)
        return;
    // Only objects that were in fact erased are noted, so OOPS does not touch one that refused.
    std::vector<ObjectId> erased;
    for (ObjectId id : *ids)
        if (eraseEntity(id))
            erased.push_back(id);
    // The list is replaced, not added to: OOPS brings back the objects of the last ERASE alone,
    // and an ERASE that removed nothing leaves it nothing to restore.
    selectionState().lastErased = erased;
}

// Restores what the last ERASE noted in `lastErased`, independently of the undo steps, so commands
// run in between keep their effect. The list is emptied afterwards, and a second OOPS finds
// nothing.
void oopsCommand(Editor& ed)
{
    if (!commandDrawing(ed))
        return;
    auto& last = selectionState().lastErased;
    if (last.empty()) {
        ed.commandLine().printLine("Nothing to restore.");
        return;
    }
    for (ObjectId id : last)
        eraseEntity(id, false);
    last.clear();
}

// --- U, UNDO ----------------------------------------------------------------------------------

void uCommand(Editor& ed)
{
    if (!commandDrawing(ed))
        return;
    // One step is taken back per call; a false result means that no step was left.
    if (!commandUndo().undoOne())
        ed.commandLine().printLine("Everything has been undone");
}

// A number, or Enter for one, takes back that many steps; the keywords steer how the undo steps
// are grouped and marked. Keywords are compared in the spelling of the initGet list, capitals
// included, so a change to one has to be made in both places.
void undoCommand(Editor& ed)
{
    if (!commandDrawing(ed))
        return;
    CommandUndo& undo = commandUndo();
    ed.initGet(kNoZero | kNoNegative, "Auto BEgin Group End Mark Back");
    auto r =
        ed.getInt("Enter the number of operations to undo or [Auto/BEgin/End/Mark/Back] <1>: ");
    if (r.status == PromptStatus::None || r.ok()) {
        // Zero and negative numbers are refused by the prompt, so the loop runs at least once. It
        // stops at the first step that cannot be undone: asking for 10 with 3 steps left undoes 3
        // and prints the message once.
        const int steps = r.ok() ? r.value : 1;
        for (int i = 0; i < steps; ++i)
            if (!undo.undoOne()) {
                ed.commandLine().printLine("Everything has been undone");
                break;
            }
        return;
    }
    if (r.status != PromptStatus::Keyword)
        return;
    const std::string& kw = r.keyword;
    if (kw == "Auto") {
        ed.initGet(0, "ON OFF");
        auto mode = ed.getKword("Enter UNDO Auto mode [ON/OFF] <On>: ");
        // Enter takes the default shown in the prompt, which is On; a cancel matches neither
        // branch and leaves the mode alone.
        if (mode.status == PromptStatus::None)
            undo.setAutoMode(true);
        else if (mode.ok())
            undo.setAutoMode(mode.value == "ON");
    } else if (kw == "BEgin" || kw == "Group") {
        undo.beginUserGroup();
    } else if (kw == "End") {
        undo.endUserGroup();
    } else if (kw == "Mark") {
        undo.mark();
    } else if (kw == "Back") {
        // The count returned is used for the message alone; the steps have been taken back by the
        // time it is printed.
        const int steps = undo.back();
        ed.commandLine().printLine(steps == 0 ? "Nothing to undo"
                                              : std::to_string(steps) + " step(s) undone");
    }
}

// --- BREAK ------------------------------------------------------------------------------------

void breakCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    // The object can come in three ways: as a set of ids, as a single id or as a point in the
    // text. Only a point sets `first`, and whether `first` is set decides below which break points
    // are asked for.
    ObjectId id;
    std::optional<Point3d> first;
    // A selection set handed in by code answers "Select object:" without a pick point.
    auto token = ed.nextToken("Select object: ");
    if (!token)
        return;
    // BREAK works on one object, so only the first of a set counts. An empty set falls through to
    // the tests that follow.
    if (auto* ids = std::any_cast<std::vector<ObjectId>>(&token->payload); ids && !ids->empty()) {
        id = ids->front();
    } else if (auto* one = std::any_cast<ObjectId>(&token->payload)) {
        id = *one;
    } else if (auto p = Editor::parsePoint(token->text)) {
        // The hit test wants world coordinates, while the typed point is in the UCS.
        auto hit = entityAtPoint(*db, ed.ucsToWorld(*p), ed.pickTolerance());
        if (!hit) {
            ed.commandLine().printLine("Nothing selected at " + token->text + ".");
            ed.cancel("the script's pick found no object");
            return;
        }
        id = *hit;
        // The point that picked the object is also the first break point, unless the answer First
        // replaces it. It is kept in UCS coordinates like the prompts' answers, and both are
        // converted together further down.
        first = *p;
    } else {
        ed.commandLine().printLine("Invalid pick: \"" + token->text + "\".");
        ed.cancel("the script's answer does not fit the prompt");
        return;
    }
    Point3d second;
    // First drops the pick point, which sends control into the next block to ask for both points
    // anew.
    if (first) {
        ed.initGet(0, "First");
        auto r = ed.getPoint("Specify second break point or [First point]: ", *first);
        if (r.status == PromptStatus::Keyword)
            first.reset();
        else if (!r.ok())
            return;
        else
            second = r.value;
    }
    if (!first) {
        auto a = ed.getPoint("Specify first break point: ");
        if (!a.ok())
            return;
        first = a.value;
        auto b = ed.getPoint("Specify second break point: ", *first);
        if (!b.ok())
            return;
        second = b.value;
    }
    // The typed open doubles as the test of kind: an object that is no curve gives an empty
    // pointer here.
    ObjectPtr<host::db::Curve> curve(id, OpenMode::ForWrite);
    if (!curve) {
        ed.failCommand("Cannot break this object.");
        return;
    }
    // Picks rarely lie exactly on the curve, so both are moved to its nearest point first; a
    // parameter can then be asked for at a point that is on the curve.
    const Point3d a = curve->getClosestPointTo(ed.ucsToWorld(*first));
    const Point3d b = curve->getClosestPointTo(ed.ucsToWorld(second));
    auto pa = curve->getParamAtPoint(a);
    auto pb = curve->getParamAtPoint(b);
    if (!pa || !pb) {
        ed.failCommand("Cannot break this object.");
        return;
    }
    std::vector<std::unique_ptr<Entity>> keep;
    // A circle has no start or end, so the order of the points matters, unlike in the other
    // branch. Breaking from 0 to 90 degrees makes an arc from 90 round to 0, which keeps the other
    // 270 degrees.
    if (auto* circle = dynamic_cast<host::db::Circle*>(curve.get())) {
        // The part from the first point counter-clockwise to the second goes; an arc stays.
        keep.push_back(std::make_unique<host::db::Arc>(circle->center(), circle->normal(),
                                                       circle->radius(), *pb, *pa));
        keep.back()->setPropertiesFrom(*circle);
    } else {
        // Elsewhere the order of the two points does not matter: the part between them is the
        // same, and the split parameters are given in rising order.
        double lo = std::min(*pa, *pb), hi = std::max(*pa, *pb);
        if (hi - lo <= 1e-12) {
            // One point given twice: the object is split there into two, nothing goes.
            auto halves = curve->getSplitCurves({lo});
            if (!halves) {
                ed.failCommand("Cannot break this object: " + halves.error().message);
                return;
            }
            for (auto& piece : *halves)
                if (piece)
                    keep.push_back(std::move(piece));
        } else {
            auto pieces = curve->getSplitCurves({lo, hi});
            if (!pieces) {
                ed.failCommand("Cannot break this object: " + pieces.error().message);
                return;
            }
            // Pieces run start..lo, lo..hi, hi..end, less the empty ones at the ends.
            const bool atStart = lo <= curve->startParam() + 1e-12;
            const bool atEnd = hi >= curve->endParam() - 1e-12;
            size_t index = 0;
            for (auto& piece : *pieces) {
                // The piece to drop is the one from lo to hi. On a curve running from 0 to 10, a
                // break at 3 and 5 gives 0..3, 3..5, 5..10 and index 1 goes; a break at 0 and 4
                // gives 0..4, 4..10 and index 0 goes, as no piece comes before it.
                const bool isMiddle = (atStart ? index == 0 : index == 1);
                ++index;
                (void)atEnd;
                if (!isMiddle && piece)
                    keep.push_back(std::move(piece));
            }
        }
    }
    // The original goes only now, after the steps that can refuse: each return above leaves it
    // whole. It is needed until here, since the pieces are computed from it.
    curve->erase();
    curve.close();
    for (auto& piece : keep)
        if (auto added = db->appendToModelSpace(std::move(piece)); !added)
            ed.failCommand("Cannot add the remaining part: " + added.error().message);
}

// --- CHAMFER, FILLET --------------------------------------------------------------------------

struct Corner {
    // May lie off both lines, as the lines are prolonged to meet.
    Point3d at;         // where the two lines meet
    Point3d farA, farB; // the ends that stay
};

// Asks for an object that must be a line, with no value when the prompt gives none. It serves the
// second object of CHAMFER and FILLET; the first has a prompt of its own because it may be
// answered with Polyline.
std::optional<EntityPick> pickLine(Editor& ed, Database& db, std::string_view prompt)
{
    auto pick =
        selectEntity(ed, db, prompt, [](const Entity& e) { return e.isKindOf<host::db::Line>(); });
    if (!pick.ok())
        return std::nullopt;
    return pick.value;
}

// The part of each line that stays is the one on the side of its pick point; a pick at the
// corner itself (or one handed in without a point) keeps the longer part.
std::optional<Corner> cornerOf(const host::db::Line& a, const std::optional<Point3d>& pickA,
                               const host::db::Line& b, const std::optional<Point3d>& pickB)
{
    // The false argument asks for the crossing of the unbounded lines, so two lines that stop
    // short of each other still have a corner. No crossing is taken as parallel by the caller.
    auto x = segmentIntersection2d(a.start(), a.end(), b.start(), b.end(), false);
    if (!x)
        return std::nullopt;
    auto keptEnd = [&](const host::db::Line& l, const std::optional<Point3d>& pick) {
        const Point3d& longer =
            l.start().distanceTo(*x) > l.end().distanceTo(*x) ? l.start() : l.end();
        if (!pick)
            return longer;
        // The signs of the two products tell which end lies on the pick's side of the corner. For
        // a line from 0,0 to 10,0 with the corner at 4,0 and a pick at 7,0, `side` is 3,0; the
        // start gives -12 and the end 18, so the end is kept.
        const Vector3d side = *pick - *x;
        const double s = (l.start() - *x).dotProduct(side);
        const double e = (l.end() - *x).dotProduct(side);
        // The pick decides nothing when it sits on the corner or when both ends lie on the same
        // side of it, as they do for a line that has to be prolonged; the farther end is taken
        // then.
        if (side.length() < 1e-9 || (s > 0) == (e > 0))
            return longer;
        return s > 0 ? l.start() : l.end();
    };
    return Corner{*x, keptEnd(a, pickA), keptEnd(b, pickB)};
}

// Moves the end of a line that is nearer to the corner to a new point.
void moveNearEnd(host::db::Line& line, const Point3d& corner, const Point3d& to)
{
    if (line.start().distanceTo(corner) < line.end().distanceTo(corner))
        line.setStartPoint(to);
    else
        line.setEndPoint(to);
}

// CHAMFER and FILLET share everything but the shape of the joint: two lines are picked, their
// corner is found, a point is measured off along each line, and a straight line or an arc joins
// the two points. The checks that can refuse come before either line is changed.
void cornerCommand(Editor& ed, bool fillet)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    if (fillet)
        ed.initGet(0, "Polyline");
    auto firstPick = selectEntity(
        ed, *db, fillet ? "Select first object or [Polyline]: " : "Select first line: ");
    // Polyline is the one keyword offered, and only to FILLET; that work is done elsewhere and
    // ends the command.
    if (firstPick.status == PromptStatus::Keyword) {
        filletPolylineCommand(ed, *db);
        return;
    }
    if (!firstPick.ok())
        return;
    // The first prompt takes any kind of object, so the kind is checked here. The object is open
    // only within this statement, and is released before it is opened for writing further down.
    if (ObjectPtr<Entity> e(firstPick.value.id); !e || !e->isKindOf<host::db::Line>()) {
        ed.commandLine().printLine("The object picked is of the wrong kind.");
        ed.cancel("the script's pick found an object of the wrong kind");
        return;
    }
    std::optional<EntityPick> first = firstPick.value;
    auto second = pickLine(ed, *db, fillet ? "Select second object: " : "Select second line: ");
    if (!second)
        return;
    // One line has no corner with itself, and the code below would open the same object twice for
    // writing.
    if (first->id == second->id) {
        ed.failCommand("Cannot use the same line twice.");
        return;
    }
    ObjectPtr<host::db::Line> a(first->id, OpenMode::ForWrite);
    ObjectPtr<host::db::Line> b(second->id, OpenMode::ForWrite);
    // Objects handed in by code come without a pick point.
    const auto pickOf = [&](const EntityPick& pick, const host::db::Line& line) {
        const Point3d at = ed.ucsToWorld(pick.point);
        return host::geom::Line3d(line.start(), line.end()).distanceTo(at) <= ed.pickTolerance()
                   ? std::optional<Point3d>(at)
                   : std::nullopt;
    };
    auto corner = cornerOf(*a, pickOf(*first, *a), *b, pickOf(*second, *b));
    if (!corner) {
        ed.failCommand("Lines are parallel.");
        return;
    }
    // Unit vectors from the corner towards the ends that stay, so multiplying by a distance gives
    // the point that far along each line.
    const Vector3d da = (corner->farA - corner->at).normal();
    const Vector3d db2 = (corner->farB - corner->at).normal();
    const double lenA = corner->farA.distanceTo(corner->at);
    const double lenB = corner->farB.distanceTo(corner->at);
    // Both new ends start at the corner. With a radius of zero or chamfer distances of zero they
    // stay there, and the lines meet in a sharp corner with no joint.
    Point3d endA = corner->at, endB = corner->at;
    std::unique_ptr<Entity> joint;
    if (fillet) {
        const double r = ed.sysVars().getReal("FILLETRAD").value_or(0.0);
        if (r > 0.0) {
            // Tangent points lie t = r / tan(θ/2) from the corner; the centre on the bisector.
            const double theta = da.angleTo(db2);
            const double t = r / std::tan(theta / 2.0);
            // A tangent point beyond the end that stays would not lie on the line any more, so
            // such a radius is refused while both lines are still unchanged.
            if (t > lenA || t > lenB) {
                ed.failCommand("Radius is too large.");
                return;
            }
            endA = corner->at + da * t;
            endB = corner->at + db2 * t;
            const Vector3d bis = (da + db2).normal();
            const Point3d centre = corner->at + bis * (r / std::sin(theta / 2.0));
            // The angles of the tangent points as seen from the centre, in world X and Y, which
            // fits the Z axis given to the arc as its normal.
            double s = std::atan2(endA.y - centre.y, endA.x - centre.x);
            double e = std::atan2(endB.y - centre.y, endB.x - centre.x);
            // The arc runs counter-clockwise over the short way between the tangent points.
            double sweep = std::fmod(e - s + 4 * kCommandPi, 2 * kCommandPi);
            // Adding two full turns keeps the remainder positive. With a corner at 0,0, lines
            // along +X and +Y and radius 5, the centre is 5,5, s is -90° and e is 180°; the sweep
            // of 270° is over half a turn, so they are swapped and the arc runs from 180° to 270°.
            if (sweep > kCommandPi)
                std::swap(s, e);
            joint = std::make_unique<host::db::Arc>(centre, Vector3d::kZAxis, r, s, e);
        }
    } else {
        // The first distance belongs to the line picked first, the second to the other, so the
        // order of picking matters when they differ. Distances 2 and 3 on lines along +X and +Y
        // from 0,0 give a joint from 2,0 to 0,3.
        const double ca = ed.sysVars().getReal("CHAMFERA").value_or(0.0);
        const double cb = ed.sysVars().getReal("CHAMFERB").value_or(0.0);
        if (ca > lenA || cb > lenB) {
            ed.failCommand("Distance is too large.");
            return;
        }
        endA = corner->at + da * ca;
        endB = corner->at + db2 * cb;
        // One distance above zero is enough for a joint; if both are zero it would be a line
        // without length.
        if (ca > 0.0 || cb > 0.0)
            joint = std::make_unique<host::db::Line>(endA, endB);
    }
    // With TRIMMODE at 0 the two lines keep their ends and only the joint is added; an unset
    // variable counts as 1.
    if (ed.sysVars().getInt("TRIMMODE").value_or(1) != 0) {
        moveNearEnd(*a, corner->at, endA);
        moveNearEnd(*b, corner->at, endB);
    }
    if (joint) {
        // The joint takes its properties from the line picked first, not from the current settings
        // as newly drawn objects do. This has to come before that line is closed.
        joint->setPropertiesFrom(*a);
        a.close();
        b.close();
        if (auto added = db->appendToModelSpace(std::move(joint)); !added)
            ed.failCommand("Cannot add the joint: " + added.error().message);
    }
}

// --- STRETCH ----------------------------------------------------------------------------------

// The objects are chosen by a crossing window: line ends and polyline vertices inside it move by
// the displacement, objects wholly inside move as a whole, the rest stays.
void stretchCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto how = ed.nextToken("Select objects to stretch by crossing-window or crossing-polygon...\n"
                            "Select objects: ");
    if (!how)
        return;
    std::string option = upper(how->text);
    // A leading underscore, which marks a command's international name, is dropped, so "_c" and
    // "C" both pass.
    if (!option.empty() && option.front() == '_')
        option.erase(0, 1);
    if (option != "C") {
        ed.failCommand("Stretch needs a crossing window (C).");
        return;
    }
    auto c1 = ed.getPoint("Specify first corner: ");
    if (!c1.ok())
        return;
    auto c2 = ed.getCorner("Specify opposite corner: ", c1.value);
    if (!c2.ok())
        return;
    // Enter ends the selection.
    for (;;) {
        auto more = ed.nextToken("Select objects: ");
        if (!more)
            return;
        // Enter is an empty text without a payload. A selection handed in by code may have an
        // empty text as well, so the payload has to be looked at too. Further answers are read and
        // passed over: the window alone decides what is stretched.
        if (more->text.find_first_not_of(" \t") == std::string::npos && !more->payload.has_value())
            break;
    }
    auto base = ed.getPoint("Specify base point or [Displacement] <Displacement>: ");
    if (!base.ok())
        return;
    auto to = ed.getPoint("Specify second point: ", base.value);
    if (!to.ok())
        return;
    // The corners may be given in any order, so they are sorted into a lower and an upper bound
    // for each axis.
    const double x0 = std::min(c1.value.x, c2.value.x), x1 = std::max(c1.value.x, c2.value.x);
    const double y0 = std::min(c1.value.y, c2.value.y), y1 = std::max(c1.value.y, c2.value.y);
    // The window's corners are UCS coordinates, so each world point is turned back into the UCS
    // before it is compared. Points on the edge count as inside, and height plays no part.
    const auto inside = [&](const Point3d& world) {
        const Point3d p = ed.worldToUcs(world);
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    };
    // Taking the difference of two converted points leaves the UCS's origin out and keeps its
    // rotation, which makes this a displacement in world directions.
    const Vector3d move = ed.ucsToWorld(to.value) - ed.ucsToWorld(base.value);
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    if (!space)
        return;
    // The ids are copied and the block closed again before its objects are opened one by one, so
    // the later writes do not run while it is held open.
    const std::vector<ObjectId> all = space->entityIds();
    space.close();
    // What the crossing takes, as every selection does: nothing on a layer that is off or
    // frozen (another storey's objects at the same spot of the plan), nothing changed on a
    // locked one.
    std::vector<ObjectId> taken;
    for (ObjectId id : all) {
        if (id.isErased())
            continue;
        ObjectPtr<Entity> e(id);
        if (!e || onHiddenLayer(*e))
            continue;
        bool reached = false;
        // These tests mirror the ones that do the moving further down: a line needs one end
        // inside, a polyline one vertex, and anything else both corners of its extents. A change
        // to one set of tests needs the same change in the other.
        if (const auto* line = dynamic_cast<const host::db::Line*>(e.get())) {
            reached = inside(line->start()) || inside(line->end());
        } else if (const auto* polyline = dynamic_cast<const host::db::LwPolyline*>(e.get())) {
            for (unsigned k = 0; k < polyline->numVerts() && !reached; ++k)
                reached = inside(polyline->getPoint3dAt(k));
        } else if (auto extents = e->getGeomExtents()) {
            reached = inside(extents->minPoint()) && inside(extents->maxPoint());
        }
        if (reached)
            taken.push_back(id);
    }
    for (ObjectId id : withoutLocked(ed, taken)) {
        ObjectPtr<Entity> e(id, OpenMode::ForWrite);
        if (!e)
            continue;
        if (auto* line = dynamic_cast<host::db::Line*>(e.get())) {
            // Each end is tested by itself. With one end inside the line is stretched, with both
            // inside it moves as a whole without changing its length.
            if (inside(line->start()))
                line->setStartPoint(line->start() + move);
            if (inside(line->end()))
                line->setEndPoint(line->end() + move);
        } else if (auto* polyline = dynamic_cast<host::db::LwPolyline*>(e.get())) {
            for (unsigned k = 0; k < polyline->numVerts(); ++k) {
                const Point3d v = polyline->getPoint3dAt(k);
                if (inside(v))
                    (void)polyline->setPointAt(k, Point2d(v.x + move.x, v.y + move.y));
            }
        } else if (auto extents = e->getGeomExtents();
                   extents && inside(extents->minPoint()) && inside(extents->maxPoint())) {
            (void)e->transformBy(Matrix3d::translation(move));
        }
    }
}

// --- MIRROR, EXPLODE, CHPROP ------------------------------------------------------------------

// Turns the objects about a base point by an angle in the UCS plane.
void rotateCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = objectsFor(ed, *db);
    if (!ids)
        return;
    auto base = ed.getPoint("Specify base point: ");
    if (!base.ok())
        return;
    auto angle = ed.getAngle("Specify rotation angle: ", base.value);
    if (!angle.ok())
        return;
    // The axis runs through the base point along the UCS's Z axis, both in world coordinates, as
    // the entities' own geometry is.
    const Matrix3d m = Matrix3d::rotation(angle.value, ucsNormal(ed), ed.ucsToWorld(base.value));
    transformCommandObjects(ed, *ids, m, "rotate");
}

// Mirrors in place when the sources are to go, else adds mirrored copies and leaves the sources.
// Objects on locked layers are left out beforehand in both cases, as the question about erasing
// comes after the selection.
void mirrorCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = objectsFor(ed, *db);
    if (!ids)
        return;
    auto p1 = ed.getPoint("Specify first point of mirror line: ");
    if (!p1.ok())
        return;
    auto p2 = ed.getPoint("Specify second point of mirror line: ", p1.value);
    if (!p2.ok())
        return;
    // Two equal points give no direction, and the cross product that makes the plane's normal
    // would have no length.
    if (p1.value.isEqualTo(p2.value)) {
        ed.failCommand("The mirror line needs two different points.");
        return;
    }
    ed.initGet(0, "Yes No");
    auto erase = ed.getKword("Erase source objects? [Yes/No] <No>: ");
    if (erase.status == PromptStatus::Cancel)
        return;
    // Enter gives no value and so means No, the default in the prompt; only a cancel stops the
    // command.
    const bool eraseSource = erase.ok() && erase.value == "Yes";
    // The mirror is the plane through the line upright on the UCS: heights stay as they are.
    const Point3d from = ed.ucsToWorld(p1.value);
    // The plane's normal is the line's direction crossed with the UCS normal. A line from 0,0 to
    // 0,5 with Z upright gives the normal 1,0,0, so a point at x = 3 goes to x = -3 and its y and
    // z stay.
    const Point3d to = ed.ucsToWorld(p2.value);
    const Matrix3d m = Matrix3d::mirroring(
        host::geom::Plane(from, (to - from).crossProduct(ucsNormal(ed)).normal()));
    // Erasing the sources is done by moving the objects themselves, so they keep their ids and
    // whatever refers to them still finds them.
    if (eraseSource) {
        transformCommandObjects(ed, *ids, m, "mirror");
        return;
    }
    for (ObjectId id : *ids) {
        ObjectPtr<Entity> e(id, OpenMode::ForRead);
        if (!e)
            continue;
        // The kind is read while the object is open, for the message below, and the object is
        // closed before it is copied by its id.
        const std::string kind = e->dxfName();
        e.close();
        // The copy takes what the object owns along: a mesh its vertices, a block its attributes.
        if (auto copy = appendTransformedCopy(*db, id, m); !copy)
            ed.commandLine().printLine("Cannot mirror a " + kind + ": " + copy.error().message);
    }
}

// Replaces each object by its parts in model space. It runs in two passes: the first counts what
// the block references would make and may refuse the whole command, the second explodes. An object
// that cannot be exploded is left as it is and counted for the message at the end.
void explodeCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = objectsFor(ed, *db);
    if (!ids)
        return;
    // What the references make, one level each, comes from the command's share of the expansion
    // bound, all of it before anything is exploded: many references to a large block would make
    // the drawing many times larger than its file.
    host::db::WalkExpansion expansion;
    for (ObjectId id : *ids)
        if (ObjectPtr<host::db::BlockReference> reference(id);
            reference && !expansion->takeExploded(*reference)) {
            ed.failCommand("Nothing exploded: the selected " + host::db::expansionBoundText() +
                           ".");
            return;
        }
    int exploded = 0;
    for (ObjectId id : *ids) {
        ObjectPtr<Entity> e(id, OpenMode::ForWrite);
        if (!e)
            continue;
        // A refusal comes before anything is erased, so the object survives it.
        auto parts = e->explode();
        if (!parts)
            continue;
        // A block's meshes and polylines keep their vertices in objects of their own, and its
        // references their attributes: those members are copied with what they own, or a mesh
        // of the block would come out empty. The parts come in the order of the block's members.
        std::vector<ObjectId> members;
        // Both stay empty or neutral for an object that is no block reference, and its parts are
        // then added just as explode gave them.
        Matrix3d place;
        if (const auto* reference = dynamic_cast<const host::db::BlockReference*>(e.get())) {
            // Transform and members are read before the reference is erased and closed. Members
            // that are not entities are passed over, as the list is to be compared with the parts
            // one by one.
            place = reference->blockTransform();
            if (ObjectPtr<host::db::BlockTableRecord> record(reference->blockTableRecord()); record)
                for (ObjectId member : record->entityIds())
                    if (host::db::cast<Entity>(member.object()) != nullptr)
                        members.push_back(member);
        }
        e->erase();
        e.close();
        for (std::size_t i = 0; i < parts->size(); ++i) {
            // Part i can be traced to member i only if both lists are equally long. If explode
            // gave more or fewer parts, the positions say nothing, and each part is added as it
            // came.
            const auto* owner = i < members.size() && members.size() == parts->size()
                                    ? host::db::cast<host::db::ComplexEntity>(members[i].object())
                                    : nullptr;
            // A member with objects of its own is copied from the block by id and placed with the
            // reference's transform, and the exploded part for it is dropped. Adding both would
            // put the object into the drawing twice.
            if (owner != nullptr && !owner->subEntityIds().empty())
                (void)appendTransformedCopy(*db, members[i], place);
            else
                db->appendToModelSpace(std::move((*parts)[i]));
        }
        ++exploded;
    }
    // The count compares with the objects selected, so those that could not be opened are included
    // with those whose explode was refused.
    if (static_cast<size_t>(exploded) < ids->size())
        ed.commandLine().printLine(std::to_string(ids->size() - exploded) +
                                   " object(s) could not be exploded.");
}

// Works through pairs of a property and a value until a prompt is left without an answer, applying
// each pair to all the selected objects before the next is asked for.
void chpropCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = objectsFor(ed, *db);
    if (!ids)
        return;
    for (;;) {
        ed.initGet(0, "Color LAyer LType LWeight");
        auto kw = ed.getKword("Enter property to change [Color/LAyer/LType/LWeight]: ");
        if (!kw.ok())
            return;
        auto value = ed.getString("Enter new value: ", true);
        if (!value.ok())
            return;
        const std::string v = value.value;
        for (ObjectId id : *ids) {
            ObjectPtr<Entity> e(id, OpenMode::ForWrite);
            if (!e)
                continue;
            tvx::Status st = tvx::success();
            // Each branch leaves its result in `st`, so one check after them serves all four
            // properties. An object that cannot be opened does not reach this point and is skipped
            // silently.
            if (kw.value == "LAyer") {
                st = e->setLayer(v);
            } else if (kw.value == "LType") {
                st = e->setLinetype(v);
            } else if (kw.value == "Color") {
                const std::string u = upper(v);
                int c = u == "BYLAYER"   ? host::db::kColorByLayer
                        : u == "BYBLOCK" ? host::db::kColorByBlock
                                         : std::atoi(v.c_str());
                st = e->setColorIndex(c);
            } else {
                st = e->setLineWeight(std::atoi(v.c_str()));
            }
            // The first refusal ends the command: the remaining objects are not tried with this
            // value and no further property is asked for.
            if (!st) {
                ed.failCommand("Cannot set " + kw.value + " to \"" + v +
                               "\": " + st.error().message);
                return;
            }
        }
    }
}

// --- UCS, ZOOM, REGEN, QUEDEL -----------------------------------------------------------------

std::vector<Matrix3d>& ucsHistory()
{
    // The list lives as long as the process and is shared by all calls, whichever drawing is
    // current. The last entry is the UCS in force before the latest change.
    static std::vector<Matrix3d> history;
    return history;
}

// Each option works out a new matrix in `next`, and the end of the function saves the old one and
// sets the new one. Previous leaves early instead, since it takes from the history and must not
// add to it.
void ucsCommand(Editor& ed)
{
    ed.initGet(0, "World Previous ORigin X Y Z 3point");
    auto r = ed.getPoint("Specify origin of UCS or [World/Previous/ORigin/X/Y/Z/3point] <World>: ");
    const Matrix3d before = ed.ucs();
    Matrix3d next = before;
    if (r.status == PromptStatus::Cancel)
        return;
    if (r.status == PromptStatus::None ||
        (r.status == PromptStatus::Keyword && r.keyword == "World")) {
        // The identity matrix makes UCS and world coordinates the same.
        next = Matrix3d();
    } else if (r.ok()) {
        // The shift is multiplied from the left and so acts in world directions: the origin moves
        // and the axes keep their directions. With the origin at world 10,0,0 and unturned axes,
        // the answer 5,0 is world 15,0,0, the shift is 5,0,0 and the new origin is 15,0,0.
        next = Matrix3d::translation(ed.ucsToWorld(r.value) - ed.ucsToWorld(Point3d())) * before;
    } else if (r.keyword == "Previous") {
        if (ucsHistory().empty()) {
            ed.commandLine().printLine("No previous UCS.");
            return;
        }
        // The present UCS is not saved here, so repeated Previous answers go back step by step
        // instead of switching between two systems.
        ed.setUcs(ucsHistory().back());
        ucsHistory().pop_back();
        return;
    } else if (r.keyword == "ORigin") {
        auto o = ed.getPoint("Specify new origin point <0,0,0>: ");
        if (o.status == PromptStatus::Cancel)
            return;
        // The default is 0,0,0 in the current UCS, which is its own origin, so Enter leaves the
        // UCS where it is.
        const Point3d at = o.ok() ? o.value : Point3d();
        next = Matrix3d::translation(ed.ucsToWorld(at) - ed.ucsToWorld(Point3d())) * before;
    } else if (r.keyword == "X" || r.keyword == "Y" || r.keyword == "Z") {
        auto a = ed.getAngle("Specify rotation angle about " + r.keyword + " axis <90>: ");
        if (a.status == PromptStatus::Cancel)
            return;
        const double angle = a.ok() ? a.value : kCommandPi / 2;
        const Vector3d axis = r.keyword == "X"   ? Vector3d::kXAxis
                              : r.keyword == "Y" ? Vector3d::kYAxis
                                                 : Vector3d::kZAxis;
        // Multiplied from the right, the rotation takes place in the UCS's own coordinates, about
        // its own axis and origin. From the left it would turn the system about the world axis.
        next = before * Matrix3d::rotation(angle, axis);
    } else if (r.keyword == "3point") {
        auto o = ed.getPoint("Specify new origin point <0,0,0>: ");
        if (!o.ok())
            return;
        auto px = ed.getPoint("Specify point on positive portion of X-axis: ", o.value);
        if (!px.ok())
            return;
        auto py = ed.getPoint("Specify point on positive-Y portion of the UCS XY plane: ", o.value);
        if (!py.ok())
            return;
        const Point3d ow = ed.ucsToWorld(o.value);
        const Vector3d x = (ed.ucsToWorld(px.value) - ow).normal();
        // The third point need not lie square to the X axis, only off it. With X along 1,0,0 and a
        // third point at 3,2 from the origin, the cross product is 0,0,2, so Z is 0,0,1, and Z
        // crossed with X gives the Y axis 0,1,0.
        Vector3d z = x.crossProduct(ed.ucsToWorld(py.value) - ow).normal();
        // Catches a second point equal to the origin and a third one on the line of the X axis;
        // neither fixes a plane, and a UCS without usable axes must not reach setUcs.
        if (x.isZeroLength() || z.isZeroLength()) {
            ed.failCommand("The three points do not define a plane.");
            return;
        }
        next = Matrix3d::alignCoordSys(ow, x, z.crossProduct(x), z);
    }
    // Reached only when a new UCS was worked out, so refused and cancelled calls leave no entry
    // for Previous.
    ucsHistory().push_back(before);
    ed.setUcs(next);
}

// A view higher than a double holds would be saved as one of infinities.
constexpr const char* kViewTooLarge = "The view would be larger than a number holds; the view is "
                                      "unchanged.";

// Sets height and centre of the view so that the window between two opposite corners, given in any
// order, fits into it.
void setView(Editor& ed, const Point3d& a, const Point3d& b)
{
    // The view is as wide as a landscape sheet: a window wider than that sets the height by width.
    const double w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
    // Dividing the width by the view's aspect gives the height at which that width just fits; the
    // larger of the two heights shows the whole window.
    double size = std::max(h, w / host::db::kViewAspect);
    // Coordinates far apart can overflow in the subtraction. The check comes before either
    // variable is set, so a refusal leaves the old view complete.
    if (!std::isfinite(size)) {
        ed.failCommand(kViewTooLarge);
        return;
    }
    // Two equal points have no size; the view then keeps its height and only moves its centre
    // there.
    if (size <= 0.0)
        size = ed.sysVars().getReal("VIEWSIZE").value_or(297.0);
    ed.sysVars().setInternal("VIEWSIZE", size);
    // Halves first: the sum of two coordinates near a double's limit is none.
    ed.sysVars().setInternal("VIEWCTR", Point3d(a.x / 2 + b.x / 2, a.y / 2 + b.y / 2, 0.0));
}

// ZOOMMSTAB: the view at a drawing scale 1:n about its centre. The view stands for a landscape
// sheet, 297 high at 1:1 in a drawing of millimetres; at 1:n it shows n times as much.
void zoomToScaleCommand(Editor& ed)
{
    if (!commandDrawing(ed))
        return;
    // With zero and negative numbers refused at the prompt, the height worked out below is above
    // zero.
    ed.initGet(kNoZero | kNoNegative, "");
    auto n = ed.getReal("Enter the scale 1:n, n: ");
    if (!n.ok())
        return;
    // A scale so large that its view height is no finite number would be saved as such and
    // make every later view of the drawing one of infinities.
    const double size = 297.0 * n.value;
    if (!std::isfinite(size)) {
        ed.commandLine().printError("The scale 1:" + Editor::formatReal(n.value) +
                                    " is too large for a view; the view is unchanged.");
        return;
    }
    // Only the height changes and the centre stays. At 1:50 the height is 297 times 50, which is
    // 14850 drawing units.
    ed.sysVars().setInternal("VIEWSIZE", size);
    ed.commandLine().printLine("View at scale 1:" + Editor::formatReal(n.value) + ".");
}

void zoomCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    // kAcceptOther lets an answer through that is neither a point nor one of the options. It
    // arrives as a keyword holding the text as typed, and this is how a scale factor such as "2x"
    // gets here.
    ed.initGet(kAcceptOther, "All Extents Window Center");
    auto r = ed.getPoint("Specify corner of window or [All/Extents/Window/Center]: ");
    if (r.status == PromptStatus::Cancel || r.status == PromptStatus::None)
        return;
    // Holds the window's first corner. The ways that need no window return before the end, so it
    // is set when the opposite corner is asked for.
    std::optional<Point3d> a;
    if (r.status == PromptStatus::Keyword && r.keyword != "All" && r.keyword != "Extents" &&
        r.keyword != "Window" && r.keyword != "Center") {
        // A scale factor relative to the current view: "0.9x" shows a little more around it.
        const std::string text = r.keyword;
        const std::optional<double> factor =
            text.size() > 1 && (text.back() == 'x' || text.back() == 'X')
                ? Editor::parseReal(text.substr(0, text.size() - 1))
                : std::nullopt;
        // Refuses text without the final x, an x alone, and factors of zero or less; written as
        // "not greater than zero", the test also catches a value that is not a number.
        if (!factor || !(*factor > 0)) {
            ed.commandLine().printError("Requires a point, a scale factor (nX) or an option.");
            return;
        }
        // The view's height shrinks as the factor grows: from a height of 297, "2x" leads to 148.5
        // and "0.9x" to 330. The centre is not touched.
        const double size = ed.sysVars().getReal("VIEWSIZE").value_or(297.0) / *factor;
        if (!std::isfinite(size)) {
            ed.failCommand(kViewTooLarge);
            return;
        }
        ed.sysVars().setInternal("VIEWSIZE", size);
        return;
    }
    if (r.ok()) {
        // A point given at the first prompt is already the first corner, so Window is needed only
        // by those who name the option.
        a = r.value;
    } else if (r.keyword == "Window") {
        auto p = ed.getPoint("Specify first corner: ");
        if (!p.ok())
            return;
        a = p.value;
    } else if (r.keyword == "Center") {
        auto c = ed.getPoint("Specify center point: ");
        if (!c.ok())
            return;
        auto h = ed.getDist("Enter magnification or height: ");
        if (!h.ok())
            return;
        ed.sysVars().setInternal("VIEWSIZE", h.value);
        ed.sysVars().setInternal("VIEWCTR", c.value);
        return;
    } else {
        // All and Extents: whatever is drawn.
        host::geom::Extents3d ext;
        // Tells a drawing with something in it from an empty one; without any extents the view is
        // left as it is, as `ext` would hold no usable corners.
        bool any = false;
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space ? space->entityIds() : std::vector<ObjectId>{}) {
            ObjectPtr<Entity> e(id);
            if (!e)
                continue;
            if (auto x = e->getGeomExtents()) {
                ext.addExt(*x);
                any = true;
            }
        }
        if (any)
            setView(ed, ext.minPoint(), ext.maxPoint());
        return;
    }
    auto c = ed.getCorner("Specify opposite corner: ", *a);
    if (!c.ok())
        return;
    setView(ed, *a, c.value);
}

// The layers a name list names ("A,B"), made first when `make` is set; unknown names are
// reported and skipped.
std::vector<ObjectId> namedLayers(Editor& ed, Database& db, const std::string& list, bool make)
{
    std::vector<ObjectId> ids;
    std::size_t from = 0;
    // The bound includes the list's length so that the last name, which has no comma after it, is
    // read as well. For "A,B" the start goes from 0 to 2 and then to 4, past the length of 3,
    // which ends the loop.
    while (from <= list.size()) {
        std::size_t to = list.find(',', from);
        if (to == std::string::npos)
            to = list.size();
        std::string name = list.substr(from, to - from);
        // Blanks around a name are cut off. A name of blanks alone becomes empty and is skipped,
        // so "A, ,B" names two layers.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        from = to + 1;
        if (name.empty())
            continue;
        // A pattern ("EG_*") names every layer it matches; layers are made by their names only.
        if (!make && name.find_first_of("*?#@[~") != std::string::npos) {
            // Comparing the length before and after shows whether this one pattern matched
            // anything, whatever earlier names have added. A layer matched by two entries of the
            // list appears twice in the result.
            const std::size_t before = ids.size();
            ObjectPtr<SymbolTable> layers(db.layerTableId());
            if (layers)
                for (ObjectId layer : layers->liveRecordIds())
                    if (ObjectPtr<LayerTableRecord> record(layer);
                        record && wcMatch(record->name(), name))
                        ids.push_back(layer);
            if (ids.size() == before)
                ed.commandLine().printLine("No matching layer names found: \"" + name + "\".");
            continue;
        }
        ObjectId id;
        {
            // The inner block closes the table after the lookup, so that it is no longer held for
            // reading when the next step opens it for writing.
            ObjectPtr<SymbolTable> layers(db.layerTableId());
            id = layers ? layers->getAt(name) : ObjectId();
        }
        // An existing layer is used as it is, so Make and New on a known name create no second
        // one.
        if (id.isNull() && make) {
            ObjectPtr<SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
            if (layers)
                if (auto added = layers->add(std::make_unique<LayerTableRecord>(name)); added.ok())
                    id = *added;
        }
        // Also reached when a layer should have been made and the table refused it, as the id is
        // still null then.
        if (id.isNull())
            ed.commandLine().printLine("No matching layer names found: \"" + name + "\".");
        else
            ids.push_back(id);
    }
    return ids;
}

// -LAYER: makes layers, makes one current, switches layers on and off, freezes and thaws them,
// one option after the other until Enter.
void layerCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    for (;;) {
        ed.initGet(0, "Make Set New ON OFF Freeze Thaw");
        auto option = ed.getKword("Enter an option [Make/Set/New/ON/OFF/Freeze/Thaw]: ");
        if (!option.ok())
            return;
        const std::string& kw = option.value;
        auto names = ed.getString("Enter name list of layer(s): ", true);
        if (!names.ok())
            return;
        // Only these two options create layers. Set, ON, OFF, Freeze and Thaw report an unknown
        // name and pass on to the next.
        const bool make = kw == "Make" || kw == "New";
        for (ObjectId id : namedLayers(ed, *db, names.value, make)) {
            if (kw == "Make" || kw == "Set") {
                // With several names each becomes current in turn, so the last one stays current.
                db->setClayer(id);
                continue;
            }
            // The layer was already made by namedLayers while the list was read, and New does not
            // make it current.
            if (kw == "New")
                continue;
            ObjectPtr<LayerTableRecord> layer(id, OpenMode::ForWrite);
            if (!layer)
                continue;
            // The current layer receives newly drawn objects, so it is refused and the rest of the
            // list still goes through. Thaw needs no such test.
            if (kw == "Freeze" && id == db->clayer()) {
                ed.commandLine().printLine("Cannot freeze layer \"" + layer->name() +
                                           "\". It is the CURRENT layer.");
                continue;
            }
            // Four options are left at this point: ON and OFF set the one flag, Freeze and Thaw
            // the other, and the two flags do not affect each other.
            if (kw == "ON" || kw == "OFF")
                layer->setIsOff(kw == "OFF");
            else
                layer->setIsFrozen(kw == "Freeze");
        }
    }
}

} // namespace

// The UCS's Z axis in world coordinates, with length 1. Commands use it as the normal of what they
// draw and as the axis they turn about.
Vector3d ucsNormal(const Editor& ed)
{
    Point3d o;
    Vector3d x, y, z;
    ed.ucs().getCoordSystem(o, x, y, z);
    return z.normal();
}

// Gives other command sources access to the internal addEntity, so that their objects get the same
// current colour, linetype and line weight as those drawn here.
std::optional<ObjectId> addEntityAsCurrent(Editor& editor, Database& db,
                                           std::unique_ptr<Entity> entity)
{
    return addEntity(editor, db, std::move(entity));
}

void registerHostCommands(Editor& editor)
{
    // The commands keep this pointer for as long as they are registered, so the editor has to
    // outlive its command stack's entries.
    Editor* ed = &editor;
    CommandStack& stack = editor.commandStack();
    // Takes a plain function pointer, so a lambda passed in its place may not capture anything;
    // what it needs comes through the Editor argument. Each command gets the same text for both of
    // its names.
    auto add = [&](const char* name, int flags, void (*fn)(Editor&)) {
        stack.addCommand(kHostCommandGroup, name, name, flags, [ed, fn] { fn(*ed); });
    };
    add("LINE", kCmdModal, lineCommand);
    add("PLINE", kCmdModal, plineCommand);
    // The name some palettes paste for PLINE.
    add("POLYLINE", kCmdModal, plineCommand);
    add("CIRCLE", kCmdModal, circleCommand);
    // The pick-set flag goes with the commands here that fetch their objects through objectsFor,
    // which looks at the pick-first set before it asks.
    add("ERASE", kCmdUsePickSet, eraseCommand);
    add("OOPS", kCmdModal, oopsCommand);
    // U and UNDO work on the list of undo steps themselves and are flagged to leave no marker of
    // their own in it; otherwise U could end up taking back the U before it.
    add("U", kCmdNoUndoMarker, uCommand);
    add("UNDO", kCmdNoUndoMarker, undoCommand);
    add("BREAK", kCmdModal, breakCommand);
    add("STRETCH", kCmdModal, stretchCommand);
    add("CHAMFER", kCmdModal, [](Editor& e) { cornerCommand(e, false); });
    add("FILLET", kCmdModal, [](Editor& e) { cornerCommand(e, true); });
    add("MIRROR", kCmdUsePickSet, mirrorCommand);
    add("ROTATE", kCmdUsePickSet, rotateCommand);
    add("EXPLODE", kCmdUsePickSet, explodeCommand);
    add("CHPROP", kCmdUsePickSet, chpropCommand);
    add("UCS", kCmdModal, ucsCommand);
    add("-LAYER", kCmdModal, layerCommand);
    // Transparent commands can run in the middle of another one, so they must not disturb its
    // state; the zooms change only the view's variables.
    add("ZOOM", kCmdTransparent, zoomCommand);
    add("ZOOMMSTAB", kCmdTransparent, zoomToScaleCommand);
    // Repaints the screen, which takes away the temporary vectors drawn on it.
    add("REDRAW", kCmdTransparent, [](Editor&) { acedRedraw(nullptr, 0); });
    add("REGEN", kCmdModal, [](Editor& e) { e.commandLine().printLine("Regenerating model."); });
    // Ends the host after this command, as closing its window does; the run then saves and exits.
    add("QUIT", kCmdModal, [](Editor&) { host::app::application().closeWindow(); });
    // Runs before input in some commands; it has nothing to do in a headless host.
    add("QUEDEL", kCmdModal, [](Editor&) {});
    registerCopyCommands(editor);
    registerMoveAndStyleCommands(editor);
    registerPlotCommand(editor);
    registerLayoutCommand(editor);
}

// Every command that needs a drawing starts here. Without one the command is reported as failed
// and null comes back, so a caller has only to return and need not print anything.
Database* commandDrawing(Editor& editor)
{
    Database* db = host::db::workingDatabase();
    if (!db)
        editor.failCommand("No drawing is open.");
    return db;
}

// For commands that leave the chosen objects unchanged, which may therefore take those on locked
// layers too. No value means that the selection was broken off.
std::optional<std::vector<ObjectId>> commandObjects(Editor& editor, Database& db)
{
    return objectsFor(editor, db, false);
}

// For commands that change the chosen objects: those on locked layers are taken out, which can
// leave an empty list that is still a valid answer.
std::optional<std::vector<ObjectId>> commandObjectsToEdit(Editor& editor, Database& db)
{
    return objectsFor(editor, db, true);
}

// Applies one world matrix to each object in place, for ROTATE, for MIRROR with erased sources and
// for other commands; `verb` is put into the messages, as in "Cannot rotate a ...". An object's
// ordinary refusal is reported and the others still go on, while a result out of range stops
// everything.
void transformCommandObjects(Editor& editor, const std::vector<ObjectId>& ids, const Matrix3d& m,
                             const std::string& verb)
{
    size_t refused = 0;
    size_t tried = 0;
    for (ObjectId id : ids) {
        ObjectPtr<Entity> e(id, OpenMode::ForWrite);
        if (!e)
            continue;
        // Counts the objects that could be opened, so one that could not be is in neither number:
        // with five ids, one unopened and one refused, the message says 1 of 4.
        ++tried;
        if (auto st = e->transformBy(m); !st) {
            // A result beyond a double's range refuses the whole selection: the command is
            // taken back, as one step, and nothing moves.
            if (st.error().code == static_cast<int>(host::db::ErrorStatus::NotFinite)) {
                editor.failCommand("Cannot " + verb + " a " + std::string(e->dxfName()) + ": " +
                                   st.error().message + "; nothing is changed.");
                return;
            }
            editor.commandLine().printLine("Cannot " + verb + " a " + std::string(e->dxfName()) +
                                           ": " + st.error().message);
            ++refused;
        }
    }
    // What could follow stays where it went; the run is told that not everything did.
    if (refused > 0)
        editor.failPartly(std::to_string(refused) + " of " + std::to_string(tried) +
                          " object(s) could not " + verb + ".");
}

// Lets other sources set the view to a window by the same rules as ZOOM, including the refusal of
// a view too large for a double.
void zoomWindow(Editor& editor, const Point3d& a, const Point3d& b)
{
    setView(editor, a, b);
}

} // namespace host::editor
