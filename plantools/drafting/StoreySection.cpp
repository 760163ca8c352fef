// The storey section and GESCHOSSSCHNITT.
#include "plantools/drafting/StoreySection.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

constexpr double kSectionPi = 3.14159265358979323846;

// A missing store, a missing key (DBL_MAX comes back), zero, a negative number and NaN all give
// the fallback, so callers can multiply and divide by the result.
double sectionSetting(TARVEXVARS* store, const char* key, double fallback)
{
    const double value = store ? store->getDouble(key, 2, DBL_MAX) : DBL_MAX;
    return value == DBL_MAX || !(value > 0) ? fallback : value;
}

// One section's drawing state, filled once by drawGeschossSchnitt and handed to each line and
// text. z and textHeight are in the section's own coordinates; place is applied last.
struct SectionPen {
    ObjectId layer;
    int textColour = 7;
    double z = 0;
    double textHeight = 0;
    host::geom::Matrix3d place; // from the section's coordinates to the world
};

// Into the current space, from the section's coordinates into the world.
void sectionEntity(const SectionPen& pen, std::unique_ptr<host::db::Entity> entity)
{
    if (!pen.layer.isNull())
        entity->setLayer(pen.layer);
    // The entity is complete before it is moved, so a text's point, alignment and turn go to the
    // world together.
    if (!pen.place.isEqualTo(host::geom::Matrix3d()))
        (void)entity->transformBy(pen.place);
    // release() gives up ownership here: the pointer no longer deletes the entity after the call.
    ObjektEinfuegen(entity.release());
}

void sectionLine(const SectionPen& pen, double x1, double y1, double x2, double y2)
{
    sectionEntity(pen,
                  std::make_unique<host::db::Line>(Point3d(x1, y1, pen.z), Point3d(x2, y2, pen.z)));
}

// Upright text, centred on its point, at the height of the section's lines.
void sectionText(const SectionPen& pen, double x, double y, const CString& value)
{
    auto text = std::make_unique<host::db::Text>(Point3d(x, y, pen.z), value.str(), pen.textHeight);
    // A quarter turn in radians, so the text reads upwards.
    text->setRotation(kSectionPi / 2);
    text->setHorizontalMode(host::db::TextHorzMode::Center);
    text->setAlignmentPoint(Point3d(x, y, pen.z));
    (void)text->setColorIndex(pen.textColour);
    sectionEntity(pen, std::move(text));
}

} // namespace

// Works in two passes: the first adds up the heights and decides between elevations and stacking,
// the second draws each band. Record heights and elevations are multiplied by the drawing unit on
// the way to coordinates.
bool drawGeschossSchnitt(const Point3d& start, double length, int /*unused*/, StoreyBands bands,
                         const std::vector<CString>* chosen, const host::geom::Matrix3d& place)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    const double scale = sectionSetting(store, "MASSSTAB", 1.0);
    const double unit = sectionSetting(store, "ZEICHNUNGSEINHEIT", 1.0);
    const int colour = store ? store->getInt("COLOR_025", 2, INT_MAX) : INT_MAX;
    SectionPen pen;
    pen.textColour = colour == INT_MAX ? 7 : colour;
    // With unit 1 and scale 50 the text is 125 high and the inset below 312.5, so the side strips
    // grow with the text they hold.
    pen.textHeight = unit * scale * 2.5;
    pen.z = start.z;
    pen.place = place;
    const double inset = pen.textHeight * 2.5;

    std::vector<tvxGeschossRecord> storeys = tvxGeschossManager::instance().getAll();
    // The choice overwrites the in-use flags of this local list only; the manager's own records
    // stay as they are.
    if (chosen)
        for (tvxGeschossRecord& storey : storeys)
            storey.inUse =
                std::find(chosen->begin(), chosen->end(), storey.dictKey) != chosen->end();
    double total = 0;
    double below = 0;
    bool belowRun = true;
    // The storeys drawn, lowest first by elevation; whether they stand one above the other.
    std::vector<const tvxGeschossRecord*> drawn;
    for (const tvxGeschossRecord& storey : storeys) {
        if (!storey.inUse)
            continue;
        total += std::abs(storey.height) * unit;
        // Only negative heights at the head of the list lower the start; the first zero or
        // positive height ends the run. With unit 1, heights -2500, 3000, 2800 give below = -2500
        // and total = 8300.
        if (storey.height >= 0)
            belowRun = false;
        if (belowRun)
            below += storey.height * unit;
        // These pointers reach into `storeys`, which must not grow or shrink from here on.
        if (storey.height != 0)
            drawn.push_back(&storey);
    }
    // Leaves before the layer is asked for or an entity is made, so a false result has drawn
    // nothing.
    if (total == 0)
        return false;
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const tvxGeschossRecord* a, const tvxGeschossRecord* b) {
                         return a->elevation < b->elevation;
                     });
    // Storeys whose elevations keep them apart stand at their elevations, basements below the
    // point: a converted scheme's heights are the 3D heights, and its storey bands must meet
    // them. Records without elevations of their own (all 0, overlapping) are stacked.
    bool atElevations = bands == StoreyBands::AtElevations;
    // Each storey must end at or below the floor of the next: one at 0 with height 3000 needs its
    // neighbour at 3000 or higher. Gaps are allowed, and 1e-6 absorbs rounding. Writing i + 1 <
    // size also keeps an empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < drawn.size(); ++i)
        if (!std::isfinite(drawn[i]->elevation) ||
            drawn[i]->elevation + std::abs(drawn[i]->height) > drawn[i + 1]->elevation + 1e-6)
            atElevations = false;
    // The loop tests the lower storey of each pair, so the topmost one, or a single one, is tested
    // here.
    if (!drawn.empty() && !std::isfinite(drawn.back()->elevation))
        atElevations = false;

    pen.layer = FrameworkHelpers::GetLayerId("", "GSCHNITT", "$OHNE$", true);
    Point3d left(start.x, start.y + below, start.z);
    Point3d right(left.x + length, left.y, left.z);
    // A negative length puts the second point to the left; after the swap, `left` has the smaller
    // x and the insets below point inwards.
    if (left.x > right.x)
        std::swap(left, right);
    double bottom = left.y;
    double top = left.y + total;
    // The side lines then run from the lowest floor to the top of the highest storey, across any
    // gaps between them.
    if (atElevations && !drawn.empty()) {
        bottom = start.y + drawn.front()->elevation * unit;
        top = start.y + (drawn.back()->elevation + std::abs(drawn.back()->height)) * unit;
    }
    double base = left.y;
    const double width = std::abs(length);
    const CString metre = plantools::app::translate("@Meter@m");
    // Goes through the list in its own order, not the sorted one, because stacked bands follow
    // that order.
    for (const tvxGeschossRecord& storey : storeys) {
        if (!storey.inUse || storey.height == 0)
            continue;
        if (atElevations)
            base = start.y + storey.elevation * unit;
        const double full = std::abs(storey.height) * unit;
        // With unit 1, height 3000 and slab 200 the clear height is 2800: the level line lies 2800
        // above the base and the slab's top line at 3000.
        const double clear = full - storey.slabThickness * unit;
        const double level = base + clear;
        sectionLine(pen, left.x, level, right.x, level);
        sectionLine(pen, left.x + inset, base, left.x + inset, level);
        sectionLine(pen, right.x - inset, base, right.x - inset, level);
        if (storey.slabThickness > 0)
            sectionLine(pen, left.x, base + full, right.x, base + full);
        if (storey.floorBuildUp > 0) {
            const double y = base + storey.floorBuildUp * unit;
            sectionLine(pen, left.x + inset, y, right.x - inset, y);
        }
        if (storey.suspendedCeiling > 0) {
            // The ceiling is measured down from the slab's underside, the floor build-up above up
            // from the storey's base.
            const double y = level - storey.suspendedCeiling * unit;
            sectionLine(pen, left.x + inset, y, right.x - inset, y);
        }
        const double middle = base + clear / 2;
        sectionText(pen, left.x + inset - inset / 3, middle, storey.designation);
        CString height;
        // Dividing by the unit gives back the record's own measure, so the figure does not depend
        // on the drawing unit: 2800 is written as 2.80.
        height.Format("%.2f %s", clear / unit * 0.001, metre.GetString());
        sectionText(pen, left.x + width - inset / 3, middle, height);
        // Carries the stack upwards; at elevations the next storey sets its own base instead.
        base += full;
    }
    sectionLine(pen, left.x, bottom, left.x, top);
    sectionLine(pen, left.x + width, bottom, left.x + width, top);
    return true;
}

namespace plantools::drafting {

void geschossSchnittCommand()
{
    using plantools::app::translate;
    TvxUcs ucs;
    host::editor::Editor& ed = host::editor::editor();
    // Both points are the user's, in the system current when the command started, and the
    // section is laid out along its X axis on its plane (a storey's floor where the storeys are
    // stacked), as everything the user draws there: the section is drawn in the user's
    // coordinates and then put where that system lies in the world.
    const host::geom::Matrix3d toWorld = ed.ucs();
    const auto picked = ed.getPoint(translate("\nvon Punkt: ").str());
    if (!picked.ok())
        return;
    const Point3d start = picked.value;
    GETSETVAR ortho("ORTHOMODE", 5003);
    ortho.set(1);
    TARVEXVARS* store = plantools::app::settingsStore();
    const int show = store ? store->getInt("GSCHNITT_LAENGE_ZEIGEN", 2, 1) : 1;
    const double given = store ? store->getDouble("GSCHNITT_LAENGE", 2, 0.0) : 0.0;
    double length = 0;
    // The second point is asked for unless the setting turns that off and a usable length is
    // stored; without a store it is asked for too.
    if (show != 0 || !(given > 0) || given == DBL_MAX) {
        const auto to = ed.getPoint(translate("\nnach Punkt: ").str(), start);
        if (!to.ok())
            return;
        // Only the x distance counts; a point to the left gives a negative length, which the
        // drawing function accepts.
        length = to.value.x - start.x;
    } else {
        length = given * sectionSetting(store, "ZEICHNUNGSEINHEIT", 1.0);
    }
    bool drawn = false;
    {
        // The inner scope ends the undo group before the message box or the zooms run.
        plantools::app::UndoGroupGuard undo;
        drawn = drawGeschossSchnitt(start, length, 0, StoreyBands::AtElevations, nullptr, toWorld);
    }
    if (!drawn) {
        AfxMessageBox(translate("Geschossschnitt kann nicht erstellt werden."), MB_ICONERROR);
        return;
    }
    // Zooms to the extents, then out to 0.9 of that, which leaves a margin around the drawing.
    ed.commandS({{"_ZOOM", {}}, {"_EX", {}}});
    ed.commandS({{"_ZOOM", {}}, {"0.9x", {}}});
    ed.commandS({{"_regen", {}}});
}

} // namespace plantools::drafting
