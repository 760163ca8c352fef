// TEILAENDERN: the stretch between two break points gets the palette's properties.
#include "plantools/drafting/commands/PartChange.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/editor/SelectionPrompt.h"

#include <algorithm>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace plantools::drafting {
namespace {

// Snap mode bit for "nearest", which pulls the pick onto the closest point of the object.
constexpr int kNearestSnap = 512;

// The same point goes in as first and second break point, so the object is split there without a
// gap.
void partChangeBreakAt(ObjectId id, const Point3d& pointUcs)
{
    using host::editor::Editor;
    (void)host::editor::editor().commandS({{"._BREAK", {}},
                                           {"", std::vector<ObjectId>{id}},
                                           {Editor::formatPoint(pointUcs), {}},
                                           {Editor::formatPoint(pointUcs), {}}});
}

// Callers pass UCS points, while the search wants world coordinates. An empty result means nothing
// lies within the pick tolerance.
std::optional<ObjectId> partChangeObjectAt(host::db::Database& db, const Point3d& pointUcs)
{
    host::editor::Editor& ed = host::editor::editor();
    return host::editor::entityAtPoint(db, ed.ucsToWorld(pointUcs), ed.pickTolerance());
}

void applyPartChange(ObjectId id)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return;
    ObjectPtr<host::db::Entity> piece(id, OpenMode::ForWrite);
    if (!piece)
        return;
    // A bit mask: 1 colour, 2 layer, 4 linetype, 8 lineweight. With 7 (1+2+4) the lineweight stays
    // as it is; with 9 only colour and lineweight change.
    const int mode = store->getInt("TEILAEND_MODUS", 1, 7);
    if (mode & 1)
        (void)piece->setColorIndex(store->getInt("TEILAEND_FARBE", 1, 7));
    if (mode & 2) {
        const CString designation = store->getString("TEILAEND_LAYER", 1);
        // An unknown designation leaves the medium part unset, and the layer name is then built
        // from the remaining parts. The piece keeps its layer if no name comes back.
        LayerNameParts parts;
        if (auto medium = tvxMedienManager::instance().getAtBezeichnung(designation))
            frame3d::partOf(parts, frame3d::LayerPart::Medium) = medium->getDictkuerzel();
        auto layer = tvxFrameworkManager::instance().getLayername(parts, true);
        if (layer.ok())
            (void)piece->setLayer(layer->str());
    }
    if (mode & 4)
        (void)piece->setLinetype(store->getString("TEILAEND_LTYP", 1).str());
    if (mode & 8) {
        const double width = store->getDouble("TEILAEND_LSTAERKE", 1, 0.25);
        (void)piece->setLineWeight(plantools::app::roundUpToLineWeight(width * 10.0));
    }
}

} // namespace

std::vector<CString> partChangeMedia()
{
    std::vector<CString> out;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return out;
    // Without an active trade this list stays empty and every medium is offered. Keys are compared
    // without regard to case.
    std::vector<CString> deactivated;
    if (auto trade = tvxGewerkeManager::instance().getActSelection(db))
        deactivated = trade->deactivatedMedia;
    for (const tvxMediumRecord& medium : tvxMedienManager::instance().getAll(db)) {
        const bool off = std::any_of(deactivated.begin(), deactivated.end(), [&](const CString& k) {
            return k.CompareNoCase(medium.getDictkuerzel()) == 0;
        });
        if (!off)
            out.push_back(medium.getBezeichnung());
    }
    return out;
}

void teilAendernCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto pick = host::editor::selectEntity(ed, *db, "Select object: ");
    if (!pick.ok())
        return;
    // This one point is the base for both prompts and later identifies the piece to change, so it
    // has to lie on the object. Without a snap result the raw pick is used.
    const Point3d at = ed.osnap(pick.value.point, kNearestSnap).value_or(pick.value.point);
    auto first = ed.getPoint(plantools::app::translate("\n1. Bruchpunkt: ").str(), at);
    if (!first.ok())
        return;
    auto second = ed.getPoint(plantools::app::translate("\n2. Bruchpunkt: ").str(), at);
    if (!second.ok())
        return;

    // Declared outside the block below, so it is still in place when the closing undo command
    // runs.
    GETSETVAR cmdecho("CMDECHO", host::db::RTSHORT);
    cmdecho.set(0);
    bool found = false;
    {
        plantools::app::UndoGroupGuard undoGroup;
        // The break points reach the command as coordinates, and running object snaps could shift
        // them to nearby geometry.
        GETSETVAR osmode("OSMODE", host::db::RTSHORT);
        osmode.set(0);
        partChangeBreakAt(pick.value.id, first.value);
        // After the first cut the picked id may stand for either half, so the half under the pick
        // point is looked up again. Picked at 50 on a line from 0 to 100 with breaks at 30 and 70:
        // the first cut leaves 30 to 100 at the pick, the second cuts that to 30 to 70.
        if (auto broken = partChangeObjectAt(*db, at))
            partChangeBreakAt(*broken, second.value);
        // The pick point decides which piece is changed, not the two break points.
        if (auto piece = partChangeObjectAt(*db, at)) {
            found = true;
            applyPartChange(*piece);
        }
    }
    // Nothing at the pick point after the breaks: the command's own group, closed now, is
    // taken back whole, so the breaks do not stay behind.
    if (!found)
        (void)ed.commandS({{"._U", {}}});
}

} // namespace plantools::drafting
