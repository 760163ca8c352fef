// KREUZUNG: at each picked crossing the symbol "Kreuzung.dwg" along the chosen pipe, scaled to
// the crossing width; the pipe is cut in the symbol's gap and the symbol takes the pipe's layer.
#include "plantools/drafting/commands/PipeCrossings.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/drafting/commands/DraftingSettings.h"

#include "platform/basekit/CLocalizer.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"
#include "shared/storeys/StoreyPick.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace plantools::drafting {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::editor::PromptStatus;
using plantools::app::translate;

// The symbol along a line pipe, its gap cut out of the pipe, on the pipe's layer. Other kinds
// of pipe get no symbol.
void placeCrossing(const CString& symbol, ObjectId pipe, const host::geom::Point3d& pointUcs,
                   double scale)
{
    // The pipe is open only inside this block, so it is released again before it is handed on to
    // be cut. Anything that is not a line returns here, before an undo group or a symbol exists.
    double rotation = 0.0;
    {
        ObjectPtr<host::db::Line> line(pipe);
        if (!line)
            return;
        // The direction in plan, in world coordinates; a height difference is ignored. From (0,0)
        // to (10,10) this gives 45 degrees, and drawn the other way round minus 135.
        const host::geom::Vector3d along = line->end() - line->start();
        rotation = std::atan2(along.y, along.x);
    }
    // Insertion, cut and layer change of one crossing are undone in a single step.
    plantools::app::UndoGroupGuard undo;
    const host::geom::Point3d at = host::editor::editor().ucsToWorld(pointUcs);
    CTarvexInsert inserter;
    inserter.setAcadInsertMode(true);
    // The angle was measured in world coordinates but is handed over relative to the UCS, whereas
    // the position above is passed as a world point.
    const double alongPipe = worldAngleToUcs(rotation);
    const ObjectId placed = inserter.insert(symbol, false, CString(), &at, &alongPipe,
                                            host::geom::Scale3d{scale, scale, scale});
    inserter.setAcadInsertMode(false);
    // Without a symbol there is no gap to cut, so the pipe stays whole.
    if (placed.isNull())
        return;
    // Filled by the cut with the layer of the pipe. If it stays empty, the symbol keeps the layer
    // it was inserted on.
    std::string pipeLayer;
    (void)breakPipesAtBlock(placed, pipe, pipeLayer);
    if (pipeLayer.empty())
        return;
    if (ObjectPtr<host::db::BlockReference> reference(placed, host::db::OpenMode::ForWrite);
        reference)
        (void)reference->setLayer(pipeLayer);
}

} // namespace

// Runs until a prompt is left without an answer or no object lies at the point. The settings are
// read once before the loop; only the width can change while it runs.
void kreuzungCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    TARVEXVARS* store = plantools::app::settingsStore();
    const plantools::app::CApp* app = plantools::app::application();
    if (!db || !store || !app)
        return;
    double width = draftingSetting(*store, "KREUZUNGSBREITE", 3.0);
    const double scale = draftingSetting(*store, "MASSSTAB", 1.0);
    const double unit = draftingSetting(*store, "ZEICHNUNGSEINHEIT", 1.0);
    // Used only to show the width in its prompt. Values outside 0 to 16 fall back to 2.
    int decimals = store->getInt("NACHKOMMASTELLEN", 2, 2);
    if (decimals < 0 || decimals > 16)
        decimals = 2;
    const CString symbol =
        CLocalizer::GetLocalizedFile(app->getStandardDataFolder() + "Tools\\Kreuzung.dwg");
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    // The user's own snap setting. Intersection snap is on only while the crossing point is asked
    // for, and this value is put back right afterwards, before any branch can leave the loop.
    const int snap = osmode.getInt();

    TvxKeyWordManager keywords;
    for (;;) {
        keywords.init(translate("\nBreite/<Kreuzungspunkt>: |CMD|<Breite|Breite>"));
        ed.initGet(0, keywords.getKeyWordList().str());
        osmode.set(host::editor::kOsnapInt);
        auto answer = ed.getPoint(keywords.getPrompt().str());
        osmode.set(snap);
        if (answer.status == PromptStatus::Keyword) {
            if (keywords.getInternalKeyWord(CString(answer.keyword)) != "Breite")
                continue;
            // The translated text is itself the format string, so each translation has to keep the
            // "%.*f" that takes the decimals and the width.
            char prompt[128];
            std::snprintf(prompt, sizeof prompt, translate("\nBreite <%.*f>: ").GetString(),
                          decimals, width);
            // Cancel ends the command. An empty answer keeps the width and leads back to the point
            // prompt.
            auto entered = ed.getDist(prompt);
            if (entered.status == PromptStatus::Cancel)
                return;
            if (entered.ok()) {
                width = entered.value;
                // Stored at once, so the next run starts with this width, and the palette is told
                // to refresh.
                store->set("KREUZUNGSBREITE", width, 2);
                DesktopUtils::UpdateData("DlgKreuzung", 0);
            }
            continue;
        }
        if (!answer.ok())
            return;
        // The loop goes on after the message, so a usable width can be entered through the
        // keyword.
        if (width <= 0.0) {
            AfxMessageBox(translate("Kreuzungsbreite ist ungültig!").GetString(),
                          MB_ICONEXCLAMATION);
            continue;
        }
        const auto there =
            CollectObjectsAtPoint(ed.ucsToWorld(answer.value), 1, ed.pickTolerance());
        if (there.empty())
            return;
        ObjectId pipe = there.front();
        // A single object is taken without asking. With several, the user says which pipe the
        // symbol follows and which is cut.
        if (there.size() > 1) {
            auto chosen =
                shared::storeys::selectEntity(ed, *db, translate("\nLeitung wählen: ").str());
            if (!chosen.ok())
                return;
            pipe = chosen.value.id;
        }
        // With unit 1, scale 50 and width 3 the symbol is inserted at factor 150.
        placeCrossing(symbol, pipe, answer.value, unit * scale * width);
    }
}

} // namespace plantools::drafting
