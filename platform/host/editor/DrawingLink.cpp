// Ties the editor to the current drawing.
#include "platform/host/editor/DrawingLink.h"

#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/HeaderLimits.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/CommandUndo.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Osnap.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/editor/internal/Text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace host::editor {

using host::db::Database;
using host::db::TypedValue;

namespace {

// Variables a drawing keeps in its header under "$NAME", with the group code of their value.
struct HeaderVar {
    const char* name;
    int code;
};
constexpr HeaderVar kHeaderVars[] = {
    {"CECOLOR", 62},   {"CELTYPE", 6}, {"CELWEIGHT", 370}, {"CHAMFERA", 40}, {"CHAMFERB", 40},
    {"FILLETRAD", 40}, {"LUPREC", 70}, {"ORTHOMODE", 70},  {"TEXTSIZE", 40}, {"TRACEWID", 40},
    {"LUNITS", 70},    {"AUNITS", 70}, {"AUPREC", 70},     {"ANGBASE", 50},  {"ANGDIR", 70},
    {"PDMODE", 70},    {"PDSIZE", 40}, {"PSLTSCALE", 70},
};

// The user coordinate system a drawing keeps: its origin and axes in world coordinates, under
// the header variables other CAD programs read too. A drawing in the world system keeps none.
constexpr const char* kUcsOrigin = "$UCSORG";
constexpr const char* kUcsXAxis = "$UCSXDIR";
constexpr const char* kUcsYAxis = "$UCSYDIR";

std::optional<host::geom::Point3d> headerPoint(const Database& db, const char* name)
{
    for (const auto& [key, groups] : db.otherHeaderVariables())
        if (key == name && !groups.empty() && groups.front().code() == 10 &&
            groups.front().type() == host::db::ValueType::Point) {
            const host::geom::Point3d p = groups.front().asPoint();
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                return p;
        }
    return std::nullopt;
}

// The system the drawing was saved in; the world system when it keeps none or one whose axes
// make no system.
host::geom::Matrix3d storedUcs(const Database& db)
{
    using host::geom::Vector3d;
    const auto origin = headerPoint(db, kUcsOrigin);
    const auto x = headerPoint(db, kUcsXAxis);
    const auto y = headerPoint(db, kUcsYAxis);
    if (!origin || !x || !y)
        return host::geom::Matrix3d::kIdentity;
    const Vector3d xAxis = Vector3d(x->x, x->y, x->z).normal();
    const Vector3d z = xAxis.crossProduct(Vector3d(y->x, y->y, y->z)).normal();
    if (xAxis.isZeroLength() || z.isZeroLength())
        return host::geom::Matrix3d::kIdentity;
    return host::geom::Matrix3d::alignCoordSys(*origin, xAxis, z.crossProduct(xAxis), z);
}

// The view the editor shows of the drawing, as the drawing keeps it. A view as it was read keeps
// the width it was saved with; a view the host set is as wide as the host's.
void storeView(const SysVars& vars, Database& db)
{
    const auto centre = vars.getPoint("VIEWCTR");
    const auto height = vars.getReal("VIEWSIZE");
    if (!centre || !height)
        return;
    host::db::DrawingView view{{centre->x, centre->y}, *height, host::db::kViewAspect};
    if (const auto& kept = db.activeView();
        kept && kept->center == view.center && kept->height == view.height)
        view.aspect = kept->aspect;
    db.setActiveView(view);
}

void storeUcs(const host::geom::Matrix3d& ucs, Database& db)
{
    auto& header = db.otherHeaderVariables();
    std::erase_if(header, [](const auto& entry) {
        return entry.first == kUcsOrigin || entry.first == kUcsXAxis || entry.first == kUcsYAxis;
    });
    if (ucs.isEqualTo(host::geom::Matrix3d::kIdentity))
        return;
    host::geom::Point3d origin;
    host::geom::Vector3d x, y, z;
    ucs.getCoordSystem(origin, x, y, z);
    header.emplace_back(kUcsOrigin, host::db::ResultBuffer{TypedValue(10, origin)});
    header.emplace_back(kUcsXAxis,
                        host::db::ResultBuffer{TypedValue(10, host::geom::Point3d(x.x, x.y, x.z))});
    header.emplace_back(kUcsYAxis,
                        host::db::ResultBuffer{TypedValue(10, host::geom::Point3d(y.x, y.y, y.z))});
}

// The drawing whose system the editor holds.
Database* g_ucsDrawing = nullptr;

std::string layerName(const Database& db)
{
    host::db::ObjectPtr<host::db::LayerTableRecord> layer(db.clayer());
    return layer ? layer->name() : std::string("0");
}

// The number CVPORT gives the viewport a drawing is worked in: 2 for model space, 1 for the
// paper of a layout, else the viewport's own.
int currentViewportNumber(Database& db)
{
    if (host::db::currentLayoutName(db) == host::db::kModelLayout)
        return 2;
    host::db::ObjectPtr<host::db::Viewport> viewport(host::db::currentViewport(db));
    return viewport ? viewport->number() : 1;
}

// TILEMODE 1 goes to model space, 0 to the paper layout worked in last.
tvx::Status setTileMode(Database& db, int on)
{
    if (on == 1)
        return host::db::setCurrentLayout(db, host::db::kModelLayout);
    if (host::db::currentLayoutName(db) != host::db::kModelLayout)
        return tvx::success();
    host::db::ObjectPtr<host::db::Layout> paper(host::db::layoutOfBlock(db.paperSpaceId()));
    if (!paper)
        return tvx::Status::failure(5, "The drawing has no paper layout.");
    return host::db::setCurrentLayout(db, paper->layoutName());
}

// CVPORT on a layout: 1 works on its paper, another number in the viewport of that number.
tvx::Status setViewportNumber(Database& db, int number)
{
    if (host::db::currentLayoutName(db) == host::db::kModelLayout)
        return number == 2 ? tvx::success()
                           : tvx::Status::failure(5, "Model space has only viewport 2.");
    if (number == 1)
        return host::db::setCurrentViewport(db, {});
    const host::db::ObjectId layout = host::db::findLayout(db, host::db::currentLayoutName(db));
    for (host::db::ObjectId id : host::db::layoutViewports(layout)) {
        host::db::ObjectPtr<host::db::Viewport> viewport(id);
        if (viewport && viewport->number() == number && viewport->isOn()) {
            viewport.close();
            return host::db::setCurrentViewport(db, id);
        }
    }
    return tvx::Status::failure(5, "The layout has no viewport " + std::to_string(number) +
                                       " that is on.");
}

tvx::Status checkChange(const std::string& name, const SysVarValue& value)
{
    Database* db = host::db::workingDatabase();
    if (name == "TILEMODE" && db)
        return setTileMode(*db, std::get<int>(value));
    if (name == "CVPORT" && db)
        return setViewportNumber(*db, std::get<int>(value));
    if (name == "CLAYER") {
        const std::string& layer = std::get<std::string>(value);
        if (!db)
            return tvx::success();
        host::db::ObjectId id = db->findLayer(layer);
        if (id.isNull())
            return tvx::Status::failure(5, "Cannot find layer \"" + layer + "\".");
        host::db::ObjectPtr<host::db::LayerTableRecord> rec(id);
        if (rec && rec->isFrozen())
            return tvx::Status::failure(6, "Cannot set current layer to a frozen layer.");
        db->setClayer(id);
        return tvx::success();
    }
    if (name == "CECOLOR") {
        const std::string c = text::upper(std::get<std::string>(value));
        char* end = nullptr;
        long n = std::strtol(c.c_str(), &end, 10);
        // 0 and 256 are the numbers of by block and by layer.
        if (c != "BYLAYER" && c != "BYBLOCK" && (c.empty() || *end != '\0' || n < 0 || n > 256))
            return tvx::Status::failure(5,
                                        "Invalid colour \"" + std::get<std::string>(value) + "\".");
        return tvx::success();
    }
    if (name == "CELTYPE") {
        const std::string& lt = std::get<std::string>(value);
        if (db && db->findLinetype(lt).isNull())
            return tvx::Status::failure(5, "Cannot find linetype \"" + lt + "\".");
        return tvx::success();
    }
    if (name == "PDMODE") {
        if (!host::db::isPointMode(std::get<int>(value)))
            return tvx::Status::failure(
                5, "Requires a point figure 0 to 4, plus 32 for a circle and 64 for a square.");
    }
    if (name == "MIRRTEXT" && db)
        db->setMirrtext(std::get<int>(value) != 0);
    return tvx::success();
}

} // namespace

void linkEditorToDrawings(Editor& editor)
{
    DrawingHooks hooks;
    hooks.commandStarting = [](int flags) {
        if (!(flags & kCmdUsePickSet))
            selectionState().pickFirst.clear();
    };
    hooks.beginCommandUndo = [] { commandUndo().beginCommand(); };
    hooks.endCommandUndo = [] { commandUndo().endCommand(); };
    hooks.rollbackCommand = [] { commandUndo().rollbackCommand(); };
    hooks.rollbackWholeCommand = [] { commandUndo().rollbackWholeCommand(); };
    hooks.watchChanges = [] { commandUndo().watchChanges(); };
    hooks.nonFiniteChange = [] { return commandUndo().nonFiniteChange(); };
    Editor* ed = &editor;
    hooks.osnap = [ed](int mode, const host::geom::Point3d& pick,
                       const std::optional<host::geom::Point3d>& base,
                       double aperture) -> std::optional<host::geom::Point3d> {
        Database* db = host::db::workingDatabase();
        if (!db)
            return std::nullopt;
        std::optional<host::geom::Point3d> from = base;
        if (!from)
            if (auto last = ed->sysVars().getPoint("LASTPOINT"))
                from = ed->ucsToWorld(*last);
        return osnapPoint(*db, mode, pick, from, aperture);
    };
    editor.setDrawingHooks(std::move(hooks));
    editor.sysVars().setChangeHook(checkChange);
    editor.sysVars().setReadHook([](const std::string& name) -> std::optional<SysVarValue> {
        Database* db = host::db::workingDatabase();
        if (!db)
            return std::nullopt;
        if (name == "DBMOD")
            return SysVarValue(db->dbmod());
        // Commands and tools make a layer current on the drawing itself (-LAYER Make): the
        // variable always tells the drawing's current layer.
        if (name == "CLAYER")
            return SysVarValue(layerName(*db));
        if (name == "TILEMODE")
            return SysVarValue(host::db::currentLayoutName(*db) == host::db::kModelLayout ? 1 : 0);
        if (name == "CVPORT")
            return SysVarValue(currentViewportNumber(*db));
        host::app::Document* doc = host::app::documentManager().documentOf(db);
        if (name == "DWGNAME" && doc)
            return SysVarValue(doc->docTitle());
        if (name == "DWGPREFIX" && doc && !doc->fileName().empty()) {
            std::string folder = std::filesystem::path(doc->fileName()).parent_path().string();
            return SysVarValue(folder.empty() ? folder : folder + "/");
        }
        return std::nullopt;
    });
}

void drawingActivated(Editor& editor, Database* db)
{
    commandUndo().attach(db);
    selectionState() = SelectionState();
    SysVars& vars = editor.sysVars();
    // Each drawing has its own user coordinate system: the one left keeps it for its return.
    host::geom::Matrix3d ucs = editor.ucs();
    // The view of the drawing shown so far goes with it, this one's included when it is shown
    // again: the variables are reset below.
    const bool shownOpen =
        g_ucsDrawing && host::app::documentManager().documentOf(g_ucsDrawing) != nullptr;
    if (shownOpen)
        storeView(vars, *g_ucsDrawing);
    if (db != g_ucsDrawing) {
        if (shownOpen)
            storeUcs(ucs, *g_ucsDrawing);
        g_ucsDrawing = db;
        ucs = db ? storedUcs(*db) : host::geom::Matrix3d::kIdentity;
    }
    vars.resetDrawingVariables();
    // After the reset, which took the system's variables with the others.
    editor.setUcs(ucs);
    if (!db)
        return;
    if (const auto& view = db->activeView()) {
        vars.setInternal("VIEWCTR", host::geom::Point3d(view->center.x, view->center.y, 0.0));
        vars.setInternal("VIEWSIZE", view->height);
    }
    vars.setInternal("CLAYER", layerName(*db));
    vars.setInternal("MIRRTEXT", db->mirrtext() ? 1 : 0);
    for (const auto& [name, groups] : db->otherHeaderVariables()) {
        // Only names spelled as the reader range-checks them ("$" and the variable): another
        // first character would carry a value past those checks into the variable.
        if (name.size() < 2 || name[0] != '$' || groups.empty())
            continue;
        const std::string bare = name.substr(1);
        for (const HeaderVar& hv : kHeaderVars) {
            if (bare != hv.name)
                continue;
            const TypedValue& g = groups.front();
            const SysVarDef* def = vars.definition(bare);
            if (!def)
                continue;
            if (std::holds_alternative<std::string>(def->defaultValue)) {
                // CECOLOR is kept as a colour number: 256 by layer, 0 by block.
                if (g.type() == host::db::ValueType::String)
                    vars.setInternal(bare, g.asString());
                else
                    vars.setInternal(bare, g.asInt() == 256 ? std::string("BYLAYER")
                                           : g.asInt() == 0 ? std::string("BYBLOCK")
                                                            : std::to_string(g.asInt()));
            } else if (std::holds_alternative<int>(def->defaultValue)) {
                vars.setInternal(bare, static_cast<int>(g.asInt()));
            } else if (std::holds_alternative<double>(def->defaultValue)) {
                vars.setInternal(bare, g.asDouble());
            }
        }
    }
}

void storeDrawingVariables(Editor& editor, Database& db)
{
    if (&db == g_ucsDrawing) {
        storeUcs(editor.ucs(), db);
        storeView(editor.sysVars(), db);
    }
    auto& header = db.otherHeaderVariables();
    for (const HeaderVar& hv : kHeaderVars) {
        auto value = editor.sysVars().get(hv.name);
        if (!value)
            continue;
        host::db::ResultBuffer groups;
        if (const std::string* s = std::get_if<std::string>(&*value)) {
            if (hv.code == 62) {
                const std::string u = text::upper(*s);
                const int colour = u == "BYLAYER" ? 256 : u == "BYBLOCK" ? 0 : std::atoi(u.c_str());
                groups.emplace_back(hv.code, colour);
            } else {
                groups.emplace_back(hv.code, *s);
            }
        } else if (const int* i = std::get_if<int>(&*value)) {
            groups.emplace_back(hv.code, *i);
        } else if (const double* d = std::get_if<double>(&*value)) {
            groups.emplace_back(hv.code, *d);
        }
        const std::string key = std::string("$") + hv.name;
        bool replaced = false;
        for (auto& [name, existing] : header)
            if (name == key) {
                existing = groups;
                replaced = true;
            }
        if (!replaced)
            header.emplace_back(key, groups);
    }
}

} // namespace host::editor
