// STROMPFAD: from a start point n terminals side by side at the spacing, each with a vertical
// line of the length the user shows, in one undo group.
#include "plantools/drafting/commands/CurrentPaths.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/drafting/commands/DraftingSettings.h"

#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace plantools::drafting {
namespace {

using host::editor::Editor;
using host::geom::Point3d;
using plantools::app::translate;

// Wraps plain text as a command token without objects; the second member is for tokens that hand
// over a selection.
host::editor::CommandLine::Token pathToken(const std::string& text)
{
    return {text, {}};
}

} // namespace

CString terminalBlockName(int type)
{
    // The cast lets one comparison cover both bounds: -1 becomes a huge unsigned number, fails
    // kind < 4 and ends up at 4. Type 2 gives 3 and so "KL3.dwg".
    const unsigned kind = static_cast<unsigned>(type);
    CString name;
    name.Format("KL%u.dwg", kind < 4 ? kind + 1 : 4u);
    return name;
}

CString currentPathsRefusal(int count, double spacing)
{
    CString text;
    // The count is tested first, so it alone is named when both values are out of bounds. The
    // spacing test is written as a negated <= because a comparison with NaN is false: NaN is
    // refused this way, while a plain > would let it pass. A count of 0 is accepted and draws
    // nothing.
    if (count < 0 || count > kMostCurrentPaths)
        text.Format(translate("Die Anzahl der Strompfade %d liegt nicht zwischen 0 und %d; es "
                              "wird nichts gezeichnet.")
                        .GetString(),
                    count, kMostCurrentPaths);
    else if (!(std::fabs(spacing) <= kMostCurrentPathSpacing))
        text.Format(translate("Der Abstand der Strompfade %g liegt nicht zwischen %g und %g; es "
                              "wird nichts gezeichnet.")
                        .GetString(),
                    spacing, -kMostCurrentPathSpacing, kMostCurrentPathSpacing);
    return text;
}

void strompfadCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    TARVEXVARS* store = plantools::app::settingsStore();
    const plantools::app::CApp* app = plantools::app::application();
    if (!db || !store || !app)
        return;
    GETSETVAR ortho("ORTHOMODE", host::db::RTSHORT);
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    GETSETVAR snapMode("SNAPMODE", host::db::RTSHORT);
    GETSETVAR snapUnit("SNAPUNIT", 5002);
    GETSETVAR snapBase("SNAPBASE", 5002);
    GETSETVAR attReq("ATTREQ", host::db::RTSHORT);

    const double s = draftingSetting(*store, "MASSSTAB", 1.0);
    const double u = draftingSetting(*store, "ZEICHNUNGSEINHEIT", 1.0);
    const double a = draftingSetting(*store, "STROMPFAD_ABSTAND", 3.75);
    const int type = store->getInt("STROMPFAD_TYP", 2, 2);
    const int n = store->getInt("STROMPFAD_ANZAHL", 2, 10);
    // The palette keeps both within their bounds; the configuration file may not.
    if (const CString refusal = currentPathsRefusal(n, a); !refusal.IsEmpty()) {
        ed.failCommand(refusal.str());
        return;
    }
    // The block file is looked up before the first prompt and before a system variable is changed,
    // so a missing file costs the user no input.
    const CString wanted = app->getStandardDataFolder() + "Tools\\" + terminalBlockName(type);
    const auto found = host::dxf::findBlockFile(wanted.str(), {});
    if (!found) {
        plantools::app::showFileNotFound(basekit::toSlashes(wanted).str());
        return;
    }

    auto start = ed.getPoint(translate("\nStartpunkt:").str());
    if (!start.ok())
        return;
    Point3d p = start.value;
    // With ortho on and the snap grid based at the start point, the length is shown straight along
    // an axis in even steps. At a spacing of 3.75 the grid is 3.75 across and 1.875 up.
    const int orthoBefore = ortho.getInt();
    ortho.set(1);
    snapBase.set(Point3d(p.x, p.y, 0.0));
    snapUnit.set(Point3d(a, a / 2, 0.0));
    snapMode.set(1);
    auto length = ed.getDist(translate("\nY-Länge:").str(), p);
    // Cancelling ends the command before anything is drawn. Any other answer without a distance,
    // such as Enter, goes on with length 0, which places the terminals without lines.
    if (length.status == host::editor::PromptStatus::Cancel)
        return;
    ortho.set(orthoBefore);
    const double l = length.ok() ? length.value : 0.0;

    // Opened after the last prompt and alive until the function returns, so the inserts and lines
    // form one undo step even when the loop stops early.
    plantools::app::UndoGroupGuard undo;
    // Running object snaps could pull the insertion points given below onto nearby geometry, and
    // with ATTREQ on, INSERT would ask for attribute values that the token list does not supply.
    osmode.set(0);
    attReq.set(0);
    const std::string scale = Editor::formatReal(u * s);
    for (int i = 1; i <= n; ++i) {
        // The tokens answer INSERT in its fixed order: block, insertion point, X scale, Y scale,
        // rotation. The point stays in user coordinates, as commands expect them.
        const auto status = ed.commandS({pathToken("._INSERT"), pathToken(found->string()),
                                         pathToken(Editor::formatPoint(p)), pathToken(scale),
                                         pathToken(scale), pathToken("0")});
        // A failed insert stops the row; the terminals placed before it stay in the drawing.
        if (status != host::editor::PromptStatus::Normal)
            return;
        // The line is added directly to the database, which needs world coordinates, hence the
        // conversion of both ends. The length is taken as the user showed it, without the scale.
        if (l != 0.0) {
            const Point3d from = ed.ucsToWorld(p);
            const Point3d to = ed.ucsToWorld(Point3d(p.x, p.y + l, p.z));
            if (!host::editor::addEntityAsCurrent(ed, *db,
                                                  std::make_unique<host::db::Line>(from, to)))
                return;
        }
        // The spacing is scaled like the block: 3.75 at scale 50 and unit 1 moves on by 187.5, so
        // the fifth terminal stands 750 from the start. A negative spacing runs the row towards
        // negative X.
        p.x += a * s * u;
    }
}

} // namespace plantools::drafting
