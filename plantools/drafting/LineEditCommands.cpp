// Editing pipe lines in plans: chamfer and fillet corners with stored distances, join lines,
// break a line, pull a jog into it, bring objects to one construction height.
#include "plantools/drafting/LineEditCommands.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/drafting/LineUtils.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3dui/PunktVertikal.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Ellipse.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/geom/Matrix3d.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::editor::PromptStatus;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// Runs the interactive commands that edit lines in a plan: each prompts for picks, keywords or
// points, then changes the objects itself, scripts a host command or hands the work to LineUtils.
// Distances and the join mode live in the settings store, so they last from one call to the next
// and LineUtils can read the same values. System variables are changed through local GETSETVAR
// objects, whose lifetime decides how long a change holds. Picked points are in user coordinates
// while object geometry is in world coordinates, so points are converted where the two meet.
double lineEditSetting(const char* name, double fallback)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    const double value = settings ? settings->getDouble(name, 2, DBL_MAX) : DBL_MAX;
    return value == DBL_MAX ? fallback : value;
}

void storeLineEditSetting(const char* name, double value)
{
    if (TARVEXVARS* settings = plantools::app::settingsStore())
        settings->make_set(name, value, 0);
}

std::string lineEditFormat(const CString& pattern, const char* argument)
{
    // The argument takes the place of the two characters of %s, so pattern length plus argument
    // length plus one holds the result with its end mark. For the pattern "Trimmen %s" and "(ist
    // aktiv)" that is 10 + 11 + 1 = 22 bytes for a text of 19 characters.
    std::vector<char> buffer(pattern.GetLength() + std::string(argument).size() + 1);
    std::snprintf(buffer.data(), buffer.size(), pattern.GetString(), argument);
    return buffer.data();
}

std::string lineEditFormat(const CString& pattern, double argument)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern.GetString(), argument);
    return buffer;
}

bool isLineEditCurve(const Entity& e, bool with3d)
{
    // 3D polylines pass when with3d is set, which lineCornerCommand does for fillets but not for
    // chamfers.
    return e.isKindOf<host::db::Line>() || e.isKindOf<host::db::LwPolyline>() ||
           e.isKindOf<host::db::Polyline2d>() || (with3d && e.isKindOf<host::db::Polyline3d>());
}

// ANFASEN and ANRUNDEN: the distance asked by keyword, a main line, then connection lines until
// none is picked.
void lineCornerCommand(bool fillet)
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    GETSETVAR preview("SELECTIONPREVIEW", 5003);
    preview.set(3);
    // Both chamfer distances, the radius and the trim mode are captured before any prompt, so the
    // user's own values come back on each way out, including a cancel in the middle.
    GETSETVAR chamferA("CHAMFERA", 5001);
    GETSETVAR chamferB("CHAMFERB", 5001);
    GETSETVAR radius("FILLETRAD", 5001);
    GETSETVAR trimMode("TRIMMODE", 5003);
    const char* key = fillet ? "ANRUNDENABSTAND" : "ANFASENABSTAND";
    // The stored distance is kept without the drawing unit and multiplied by it just before use.
    // With a unit of 0.01, the default 200 becomes 2 in the drawing.
    double distance = lineEditSetting(key, 200.0);
    const double unit = lineEditSetting("ZEICHNUNGSEINHEIT", 1.0);
    const auto accept = [fillet](const Entity& e) { return isLineEditCurve(e, fillet); };

    host::editor::EntityPick main;
    for (;;) {
        TvxKeyWordManager keyWords;
        keyWords.init(translate(fillet ? "\nRadius/<Hauptlinie wählen>: |CMD|<Radius|Radius>"
                                       : "\nAbstand/<Hauptlinie wählen>: |CMD|<Abstand|Abstand>"));
        ed.initGet(0, keyWords.getKeyWordList().str());
        auto pick = host::editor::selectEntity(ed, *db, keyWords.getPrompt().str(), accept);
        if (pick.status == PromptStatus::Keyword) {
            auto entered = ed.getReal(lineEditFormat(
                translate(fillet ? "\nRadius <%.2f>: " : "\nAbstand <%.2f>: "), distance));
            // A typed value is stored at once and shown in the next prompt. Cancel ends the
            // command, while Enter keeps the old distance and asks for the main line again.
            if (entered.ok()) {
                distance = entered.value;
                storeLineEditSetting(key, distance);
            } else if (entered.status == PromptStatus::Cancel) {
                return;
            }
            continue;
        }
        if (!pick.ok())
            return;
        main = pick.value;
        break;
    }
    if (fillet) {
        radius.set(unit * distance);
    } else {
        chamferA.set(unit * distance);
        chamferB.set(unit * distance);
    }
    trimMode.set(1);
    // The main line and its first pick point serve for each connection line in turn. That works
    // for a plain line because filletOrChamfer gives it back its ends when the host has shortened
    // it. The first pick that fails ends the command.
    for (;;) {
        auto next = host::editor::selectEntity(
            ed, *db, translate("\nAnschlusslinie wählen: ").str(), accept);
        if (!next.ok())
            return;
        LineUtils::filletOrChamfer(main.id, main.point, next.value.id, next.value.point, fillet);
    }
}

// The point moved onto the object by the nearest-point snap, when something is near.
Point3d lineEditNearest(const Point3d& pointUcs)
{
    constexpr int kNearest = 512;
    return host::editor::editor().osnap(pointUcs, kNearest).value_or(pointUcs);
}

// The host's break of one object at one point (user coordinates).
void lineEditBreakAt(ObjectId id, const Point3d& pointUcs)
{
    using host::editor::Editor;
    (void)host::editor::editor().commandS({{"._BREAK", {}},
                                           {"", std::vector<ObjectId>{id}},
                                           {Editor::formatPoint(pointUcs), {}},
                                           {Editor::formatPoint(pointUcs), {}}});
}

// A point's height put on the plane at `height`, by the drawing's vertical.
Point3d lineEditOnPlane(const Point3d& p, double height)
{
    return Point3d(p.x, p.y, height);
}

// Moves one object onto the horizontal plane at the height, by its kind.
void lineEditFlatten(Entity& e, double height)
{
    // Shifts the whole object along the world Z axis so that its reference point lands on the
    // height. A centre at z = 3 with a target of 5 moves by +2. The shift does not turn the
    // object, so one that is tilted stays tilted.
    const auto lift = [&](const Point3d& at) {
        (void)e.transformBy(host::geom::Matrix3d::translation(Vector3d(0, 0, height - at.z)));
    };
    // One branch runs for each object, chosen by its class. Kinds with a single reference point
    // are shifted as a whole; lines, polylines and meshes have each vertex set, because their
    // points can lie at different heights. An object of another kind is left as it is.
    if (auto* reference = dynamic_cast<host::db::BlockReference*>(&e)) {
        lift(reference->position());
    } else if (auto* point = dynamic_cast<host::db::PointEnt*>(&e)) {
        lift(point->position());
        point->setThickness(0.0);
    } else if (auto* text = dynamic_cast<host::db::Text*>(&e)) {
        lift(text->position());
        text->setThickness(0.0);
    } else if (auto* circle = dynamic_cast<host::db::Circle*>(&e)) {
        lift(circle->center());
        circle->setThickness(0.0);
    } else if (auto* ellipse = dynamic_cast<host::db::Ellipse*>(&e)) {
        lift(ellipse->center());
    } else if (auto* arc = dynamic_cast<host::db::Arc*>(&e)) {
        lift(arc->center());
        arc->setThickness(0.0);
    } else if (auto* line = dynamic_cast<host::db::Line*>(&e)) {
        line->setStartPoint(lineEditOnPlane(line->start(), height));
        line->setEndPoint(lineEditOnPlane(line->end(), height));
        line->setThickness(0.0);
    } else if (auto* polyline = dynamic_cast<host::db::Polyline2d*>(&e)) {
        // Vertices of a 2D polyline are stored in the polyline's own plane. The matrix is built
        // from the old normal, and the old elevation is read in the loop, so both have to stay
        // unchanged until the vertices are converted.
        const auto toWorld = host::geom::Matrix3d::planeToWorld(polyline->normal());
        for (ObjectId id : polyline->vertexIds()) {
            ObjectPtr<host::db::Vertex> v(id, OpenMode::ForWrite);
            if (!v)
                continue;
            const Point3d world = Point3d(v->position().x, v->position().y, polyline->elevation())
                                      .transformBy(toWorld);
            v->setPosition(Point3d(world.x, world.y, height));
        }
        // With the normal on world Z, plane coordinates and world X and Y are the same, so the
        // positions written above are now read correctly.
        polyline->setNormal(Vector3d::kZAxis);
        polyline->setElevation(height);
        polyline->setThickness(0.0);
    } else if (auto* polyline3d = dynamic_cast<host::db::Polyline3d*>(&e)) {
        for (ObjectId id : polyline3d->vertexIds())
            if (ObjectPtr<host::db::Vertex> v(id, OpenMode::ForWrite); v)
                v->setPosition(lineEditOnPlane(v->position(), height));
    } else if (auto* lw = dynamic_cast<host::db::LwPolyline*>(&e)) {
        // All points are read before the normal changes, because the same stored 2D values would
        // give other 3D points under the new normal. The second loop then writes X and Y back for
        // a plane that lies flat.
        std::vector<Point3d> points;
        for (unsigned k = 0; k < lw->numVerts(); ++k)
            points.push_back(lw->getPoint3dAt(k));
        lw->setNormal(Vector3d::kZAxis);
        for (unsigned k = 0; k < points.size(); ++k)
            (void)lw->setPointAt(k, host::geom::Point2d(points[k].x, points[k].y));
        lw->setElevation(height);
        lw->setThickness(0.0);
    } else if (auto* mesh = dynamic_cast<host::db::PolyFaceMesh*>(&e)) {
        // Face records list which vertices form a face and have no place of their own, so they are
        // passed over.
        for (ObjectId id : mesh->subEntityIds())
            if (ObjectPtr<host::db::Vertex> v(id, OpenMode::ForWrite); v && !v->isFaceRecord())
                v->setPosition(lineEditOnPlane(v->position(), height));
    }
}

} // namespace

void anfasenCommand()
{
    lineCornerCommand(false);
}

void anrundenCommand()
{
    lineCornerCommand(true);
}

void tvxVerbindenCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    // Corners are made with trimming; the user's own setting comes back when the command ends.
    GETSETVAR trimMode("TRIMMODE", 5003);
    trimMode.set(1);
    TARVEXVARS* settings = plantools::app::settingsStore();
    // Mode 1 is the L form, where both lines are cut at the corner; 0 is the T form, where the
    // first line runs on. Without a stored value, 1 applies.
    int mode = settings ? settings->getInt("STUTZENMODUS", 2, 1) : 1;
    const auto onlyLines = [](const Entity& e) { return e.isKindOf<host::db::Line>(); };
    for (;;) {
        GETSETVAR preview("SELECTIONPREVIEW", 5003);
        preview.set(3);
        const CString state = translate(mode == 1 ? "(ist aktiv)" : "(ist nicht aktiv)");
        // The state text goes in before the keyword manager splits the string, so the prompt shows
        // the current mode. LForm and TForm are added to the keyword part alone: they can be
        // typed, but the prompt text does not name them.
        const std::string text = lineEditFormat(
            translate("\nTrimmen %s/<1.Objekt (Grenzkante) wählen>: |CMD|<Trimmen|Trimmen>"),
            state.GetString());
        TvxKeyWordManager keyWords;
        keyWords.init(CString((text + "<LForm|LForm><TForm|TForm>").c_str()));
        ed.initGet(0, keyWords.getKeyWordList().str());
        auto first = host::editor::selectEntity(ed, *db, keyWords.getPrompt().str(), onlyLines);
        if (first.status == PromptStatus::Keyword) {
            // The typed word is turned into its internal name first, so the comparisons do not
            // depend on the language of the prompt. Trimmen toggles the mode, while LForm and
            // TForm set it directly.
            const CString key = keyWords.getInternalKeyWord(first.keyword.c_str());
            if (key == "Trimmen")
                mode = mode == 1 ? 0 : 1;
            else if (key == "LForm")
                mode = 1;
            else if (key == "TForm")
                mode = 0;
            else
                return;
            // connectLines takes no mode argument but reads STUTZENMODUS from the store, so a
            // change has to be written before the next join.
            if (settings)
                settings->make_set("STUTZENMODUS", mode, 0);
            continue;
        }
        if (first.status == PromptStatus::Cancel)
            return;
        // A click that finds no line, or Enter, asks again. Cancel is what ends the command.
        if (!first.ok())
            continue;
        host::editor::EntityPick second;
        for (;;) {
            auto pick = host::editor::selectEntity(ed, *db, translate("\n2.Objekt wählen: ").str(),
                                                   onlyLines);
            if (pick.status == PromptStatus::Cancel)
                return;
            // Picking the first line once more is refused here and the prompt repeats, since a
            // line cannot be joined with itself.
            if (pick.ok() && pick.value.id != first.value.id) {
                second = pick.value;
                break;
            }
        }
        Point3d firstPick = first.value.point, secondPick = second.point;
        GETSETVAR pickBox("PICKBOX", 5003);
        // The host's corner commands find the lines again by these points. With a pick box under 7
        // a point slightly off the line could miss it, so both picks are moved onto the nearest
        // object first.
        if (pickBox.isKnown() && pickBox.getInt() < 7) {
            firstPick = lineEditNearest(firstPick);
            secondPick = lineEditNearest(secondPick);
        }
        // The join and its possible follow-up joins form one undo step.
        plantools::app::beginUndoGroup();
        const int joined =
            LineUtils::connectLines(first.value.id, firstPick, second.id, secondPick, false);
        // A result of 2 means that the lines do not meet and a connecting line was drawn between
        // them, with both lines still unchanged.
        if (joined == 2) {
            // Both pipe ends go to the connecting line, at its middle.
            const ObjectId connecting = LineUtils::lastConnectingLine();
            // The id and the midpoint are copied before the two calls below, because each call may
            // overwrite what LineUtils remembers. The midpoint is kept in world coordinates, while
            // connectLines expects picks in user coordinates.
            const Point3d middle = ed.worldToUcs(LineUtils::lastConnectingLineMidpoint());
            (void)LineUtils::connectLines(first.value.id, firstPick, connecting, middle, false);
            (void)LineUtils::connectLines(second.id, secondPick, connecting, middle, false);
        }
        plantools::app::endUndoGroup();
    }
}

void trennenCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto pick = host::editor::selectEntity(ed, *db, translate("\nObjekt wählen: ").str());
    if (!pick.ok())
        return;
    (void)host::editor::acedRedraw(nullptr, 0);
    auto at = ed.getPoint(translate("\nBruchpunkt: ").str());
    if (!at.ok())
        return;
    // Echo and object snap are switched off after the point has been asked, so the user can still
    // snap to it, while the scripted break takes the coordinates exactly as given.
    GETSETVAR echo("CMDECHO", 5003);
    echo.set(0);
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    lineEditBreakAt(pick.value.id, at.value);
}

void zupfenCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto pick = host::editor::selectEntity(ed, *db, translate("\nObjekt wählen: ").str());
    if (!pick.ok())
        return;
    // The snap first, while OSMODE still allows it; then no snap may move the break point.
    const Point3d at = lineEditNearest(pick.value.point);
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    GETSETVAR echo("CMDECHO", 5003);
    echo.set(0);
    lineEditBreakAt(pick.value.id, at);
    const double unit = lineEditSetting("ZEICHNUNGSEINHEIT", 1.0);
    // The line is already broken at this stage, so a cancel here leaves two pieces that touch at
    // the break point.
    auto to = ed.getPoint(translate("\nneuer Punkt: ").str(), at);
    if (!to.ok())
        return;
    using host::editor::Editor;
    // The two corners span a crossing window of 2 units to each side of the break point. For a
    // point at (10, 10) and a unit of 1 it runs from (12, 12) to (8, 8). STRETCH moves the ends
    // inside the window, so both new ends travel together to the new point and the far ends stay.
    // Other objects with ends in the window move too.
    const Point3d c1(at.x + 2 * unit, at.y + 2 * unit, at.z);
    const Point3d c2(at.x - 2 * unit, at.y - 2 * unit, at.z);
    (void)ed.commandS({{"._STRETCH", {}},
                       {"_C", {}},
                       {Editor::formatPoint(c1), {}},
                       {Editor::formatPoint(c2), {}},
                       {"", {}},
                       {Editor::formatPoint(at), {}},
                       {Editor::formatPoint(to.value), {}}});
}

void ebnenCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto chosen = host::editor::selectObjects(ed, *db, translate("Objekte wählen: ").str());
    if (!chosen.ok())
        return;
    TvxKeyWordManager keyWords;
    keyWords.init(translate("\nalle Objekte ändern auf die Konstruktionshöhe/<0.0>: "
                            "|CMD|<Konstruktionshöhe|Konstruktionshöhe>") +
                  translate("<Geschoßtabelle|Geschoßtabelle><Höhe|Höhe>"));
    ed.initGet(0, keyWords.getKeyWordList().str());
    // The objects are chosen before the height is asked, and a cancel at this prompt leaves them
    // untouched.
    auto entered = ed.getReal(keyWords.getPrompt().str());
    double height = 0.0;
    if (entered.status == PromptStatus::Cancel)
        return;
    if (entered.ok() || entered.status == PromptStatus::None) {
        // A typed height (Enter for 0) counts from the plane the user works on, as a typed point
        // does: on an upper storey of a stacked drawing 0 is that storey's floor, not the ground
        // floor's. The storey-table input below gives an absolute height already.
        height = ed.ucsToWorld(Point3d(0.0, 0.0, entered.ok() ? entered.value : 0.0)).z;
    } else if (entered.status == PromptStatus::Keyword) {
        // All three keywords lead to the same input, and the point's world Z is taken without
        // conversion.
        host::geom::Plane plane;
        Point3d point;
        if (getPunktVertikal(plane, point, Point3d(), 3))
            height = point.z;
    }
    // Objects that cannot be opened for writing are passed over, and the rest are still flattened.
    for (ObjectId id : chosen.value)
        if (ObjectPtr<Entity> e(id, OpenMode::ForWrite); e)
            lineEditFlatten(*e, height);
}

} // namespace plantools::drafting
