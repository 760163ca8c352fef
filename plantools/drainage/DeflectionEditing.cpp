// Reshaping a right-angle deflection of a pipe drawn as lines, with its bends made anew.
#include "plantools/drainage/DeflectionEditing.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "plantools/connect/symbols/SymbolInsert.h"

#include "shared/storeys/StoreyPick.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/LineSeg3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

namespace DG {

double deflectionChamferLength(int form, double fitScale, double chamferAllowance, double unit)
{
    const double base = 2.0 * fitScale + chamferAllowance;
    if (form == kTwoBends45)
        return std::min(base * 0.9 / std::numbers::sqrt2, 100.0) * unit;
    if (form == kTwoBends45WithPipe)
        return std::max(base * 1.1 / std::numbers::sqrt2, 200.0) * unit;
    return 0.0;
}

bool isDeflection(const Vector3d& a, const Vector3d& b)
{
    if (a.isZeroLength() || b.isZeroLength())
        return false;
    return std::fabs(a.angleTo(b) - std::numbers::pi / 2) <= 5.0 * std::numbers::pi / 180.0;
}

} // namespace DG

namespace {

struct DeflectionLine {
    ObjectId id;
    Point3d start;
    Point3d end;
};

void deflectionSay(const char* text)
{
    host::editor::acutPrintf("%s", translate(text).GetString());
}

std::optional<Point3d> deflectionCorner(const DeflectionLine& a, const DeflectionLine& b)
{
    if (a.start.isEqualTo(a.end) || b.start.isEqualTo(b.end))
        return std::nullopt;
    return host::geom::Line3d(a.start, a.end).intersectWith(host::geom::Line3d(b.start, b.end));
}

// From the corner along the line: towards its start, or its end when the start lies on the corner.
Vector3d deflectionDirection(const DeflectionLine& line, const Point3d& corner)
{
    const Point3d& to = line.start.isEqualTo(corner) ? line.end : line.start;
    Vector3d d = to - corner;
    return d.isZeroLength() ? d : d.normal();
}

// Whether the line is a chamfer of the corner: it lies between the points where it meets the two
// corner lines, each on its line's side of the corner, whether or not bends sit at its ends.
bool deflectionJoins(const DeflectionLine& line, const DeflectionLine& a, const DeflectionLine& b,
                     const Point3d& corner)
{
    const auto onA = deflectionCorner(line, a);
    const auto onB = deflectionCorner(line, b);
    if (!onA || !onB || onA->isEqualTo(*onB))
        return false;
    if ((*onA - corner).dotProduct(deflectionDirection(a, corner)) <= 0.0 ||
        (*onB - corner).dotProduct(deflectionDirection(b, corner)) <= 0.0)
        return false;
    const host::geom::LineSeg3d between(*onA, *onB);
    return between.isOn(line.start) && between.isOn(line.end);
}

// The line's end nearer to the corner moves to the point.
void deflectionMoveNearEnd(const DeflectionLine& line, const Point3d& corner, const Point3d& to)
{
    host::db::ObjectPtr<host::db::Line> entity(line.id, host::db::OpenMode::ForWrite);
    if (!entity)
        return;
    if (entity->end().distanceTo(corner) <= entity->start().distanceTo(corner))
        entity->setEndPoint(to);
    else
        entity->setStartPoint(to);
}

double deflectionSetting(TARVEXVARS* store, const char* key, double fallback)
{
    const double v = store ? store->getDouble(key, 2, fallback) : fallback;
    return std::isfinite(v) && v < 1e300 ? v : fallback;
}

} // namespace

namespace plantools::drainage {

void editUmlenkungCommand()
{
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    applySymbolOsnap();
    namespace ed = host::editor;
    ed::ads_point first = {0, 0, 0};
    ed::ads_point second = {0, 0, 0};
    if (ed::acedGetPoint(nullptr, translate("\nElemente der Umlenkung wählen 1. Ecke:").GetString(),
                         first) != host::db::RTNORM ||
        ed::acedGetCorner(first, translate("\n2. Ecke:").GetString(), second) != host::db::RTNORM)
        return;
    host::db::resbuf* filter = host::db::acutBuildList(
        -4, "<OR", host::db::RTDXF0, "LINE", host::db::RTDXF0, "CIRCLE", -4, "<AND",
        host::db::RTDXF0, "INSERT", 2, "FIT_*", -4, "AND>", -4, "OR>", 0);
    ed::ads_name set = {0, 0};
    const int status = ed::acedSSGet("_C", first, second, filter, set);
    host::db::acutRelRb(filter);
    if (status != host::db::RTNORM)
        return;
    std::vector<DeflectionLine> lines;
    std::vector<ObjectId> fittings;
    int count = 0;
    ed::acedSSLength(set, &count);
    // Where the storeys' plans lie over one another the window also catches the other storeys'
    // pipes at that spot: the deflection is the storey worked on's own (or on layers of no storey).
    const CString storey = shared::storeys::currentStorey();
    for (int k = 0; k < count; ++k) {
        ed::ads_name name = {0, 0};
        ObjectId id;
        if (ed::acedSSName(set, k, name) != host::db::RTNORM)
            continue;
        (void)host::db::acdbGetObjectId(id, name);
        if (shared::storeys::onOtherStorey(id, storey))
            continue;
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            lines.push_back({id, line->start(), line->end()});
        else if (host::db::ObjectPtr<host::db::Circle> circle(id); circle)
            fittings.push_back(id);
        else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
            fittings.push_back(id);
    }
    ed::acedSSFree(set);
    if (lines.size() != 2 && lines.size() != 3) {
        deflectionSay("\nUngültige Auswahl !");
        return;
    }

    // Which two lines make the corner, and which one is the extra line.
    const auto x = deflectionCorner(lines[0], lines[1]);
    std::optional<Point3d> y;
    if (x && lines.size() == 3)
        y = deflectionCorner(lines[1], lines[2]);
    if (!x || (lines.size() == 3 && !y)) {
        deflectionSay("\nGewählte Linien haben keinen gemeinsamen Schnittpunkt!");
        return;
    }
    const Vector3d d1 = deflectionDirection(lines[0], *x);
    const Vector3d d2 = deflectionDirection(lines[1], *x);
    int a = -1;
    int b = -1;
    int extra = -1;
    if (DG::isDeflection(d1, d2)) {
        a = 0;
        b = 1;
        extra = lines.size() == 3 ? 2 : -1;
    } else if (lines.size() == 3) {
        const Vector3d d3 = deflectionDirection(lines[2], *y);
        if (DG::isDeflection(d1, d3)) {
            a = 0;
            b = 2;
            extra = 1;
        } else if (DG::isDeflection(d2, d3)) {
            a = 1;
            b = 2;
            extra = 0;
        }
    }
    if (a < 0) {
        deflectionSay("\nKeine 90 Grad Umlenkung gewählt !");
        return;
    }
    const DeflectionLine& lineA = lines[static_cast<std::size_t>(a)];
    const DeflectionLine& lineB = lines[static_cast<std::size_t>(b)];
    const auto corner = deflectionCorner(lineA, lineB);
    if (!corner) {
        deflectionSay("\nGewählte Linien haben keinen gemeinsamen Schnittpunkt!");
        return;
    }

    TvxKeyWordManager menu;
    menu.init(
        translate("|CMD|<0||Bogen 90 Grad><1||Bogen 45 Grad x 2><2||Bogen 45 Grad x 2 + Rohr>"));
    const CString choice = menu.getCommandFromContextMenu();
    if (choice.IsEmpty())
        return;
    const int form = std::atoi(choice.GetString());

    // The old bends go; a third line goes only when it is the chamfer between the corner's lines.
    std::vector<ObjectId> erase = fittings;
    if (extra >= 0 &&
        deflectionJoins(lines[static_cast<std::size_t>(extra)], lineA, lineB, *corner))
        erase.push_back(lines[static_cast<std::size_t>(extra)].id);
    (void)ElementeLoeschen(erase);

    const Vector3d u1 = deflectionDirection(lineA, *corner);
    const Vector3d u2 = deflectionDirection(lineB, *corner);
    TARVEXVARS* store = plantools::app::settingsStore();
    const double unit = deflectionSetting(store, "ZEICHNUNGSEINHEIT", 1.0);
    const double fitScale = deflectionSetting(store, "FITSCALE", 20.0);
    const double allowance = deflectionSetting(store, "AW_FASEOHNEROHR", 141.0);
    std::vector<ObjectId> bends;
    if (form == DG::kBend90) {
        deflectionMoveNearEnd(lineA, *corner, *corner);
        deflectionMoveNearEnd(lineB, *corner, *corner);
        bends = {lineA.id, lineB.id};
    } else if (form == DG::kTwoBends45 || form == DG::kTwoBends45WithPipe) {
        const double d = DG::deflectionChamferLength(form, fitScale, allowance, unit);
        const Point3d pa = *corner + u1 * d;
        const Point3d pb = *corner + u2 * d;
        deflectionMoveNearEnd(lineA, *corner, pa);
        deflectionMoveNearEnd(lineB, *corner, pb);
        // The chamfer takes the first line's layer, colour and other properties.
        std::unique_ptr<host::db::Line> chamfer;
        {
            host::db::ObjectPtr<host::db::Line> model(lineA.id);
            if (model) {
                chamfer = std::make_unique<host::db::Line>(pa, pb);
                chamfer->setPropertiesFrom(*model);
            }
        }
        const ObjectId added = chamfer ? ObjektEinfuegen(chamfer.release()) : ObjectId();
        bends = {lineA.id, lineB.id};
        if (!added.isNull())
            bends.push_back(added);
    }
    CFittingsContext fittingsContext;
    fittingsContext.refreshFittingMarkers(false);
    fittingsContext.insertFittingsForIds(bends);
    fittingsContext.refreshFittingMarkers(true, false);
}

} // namespace plantools::drainage
