// KNOTEN: at each picked point a donut of the node diameter, optionally in the colour and on the
// layer of the object found there.
#include "plantools/drafting/commands/JunctionNodes.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/drafting/commands/DraftingSettings.h"

#include "platform/cadkitarx/DrawTextRefLine.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/Selection.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cstdio>
#include <string>

namespace plantools::drafting {
namespace {

using host::editor::PromptStatus;
using plantools::app::translate;

// Shared by the check on entry and the one made for each picked point in knotenCommand.
void refusedDiameter()
{
    AfxMessageBox(translate("Knotendurchmesser ist ungültig!").GetString(), MB_ICONEXCLAMATION);
}

// The mode prompt: 0 or 1, asked again for any other number; Enter keeps the current mode.
// False when the user cancelled.
bool askMode(host::editor::Editor& ed, int& mode)
{
    // The prompt is built once, so it shows the mode on entry for as long as the question is
    // repeated; mode itself is written only for a valid answer.
    char prompt[256];
    std::snprintf(prompt, sizeof prompt,
                  translate("\nFarbe und Layer von evtl. vorhandenem Element übernehmen "
                            "0=nein/1=ja <%d>: ")
                      .GetString(),
                  mode);
    for (;;) {
        auto answer = ed.getInt(prompt);
        if (answer.status == PromptStatus::None)
            return true;
        // Enter has been dealt with above, so what ends here is a cancel or a failed input, and
        // the caller then ends the whole command.
        if (!answer.ok())
            return false;
        if (answer.value == 0 || answer.value == 1) {
            mode = answer.value;
            return true;
        }
        host::editor::acutPrintf("%s", translate("\n0 oder 1 eingeben!").GetString());
    }
}

} // namespace

void knotenCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!db || !store)
        return;
    double diameter = draftingSetting(*store, "KNOTENDURCHMESSER", 1.0);
    // Exactly zero ends the command before the first prompt. A negative diameter gets past this
    // line and is refused at each picked point, which leaves the user the chance to enter another
    // with "Durchmesser".
    if (diameter == 0.0) {
        refusedDiameter();
        return;
    }
    int mode = store->getInt("KNOTENMODUS", 2, 1);
    int decimals = store->getInt("NACHKOMMASTELLEN", 2, 2);
    // The value becomes the precision of %.*f in the diameter prompt. Outside 0 to 16 it falls
    // back to 2, so that 3.14159 is shown as 3.14.
    if (decimals < 0 || decimals > 16)
        decimals = 2;
    const double scale = draftingSetting(*store, "MASSSTAB", 1.0);
    const double unit = draftingSetting(*store, "ZEICHNUNGSEINHEIT", 1.0);
    GETSETVAR cmdEcho("CMDECHO", host::db::RTSHORT);
    GETSETVAR colour("CECOLOR", host::db::RTSTR);
    GETSETVAR layer("CLAYER", host::db::RTSTR);
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    // The values on entry are kept because the loop changes these variables and puts them back in
    // each pass, so that the next prompt finds the user's own settings.
    const int snap = osmode.getInt();
    const int echo = cmdEcho.getInt();
    const CString currentColour = colour.getString();
    const CString currentLayer = layer.getString();

    TvxKeyWordManager keywords;
    for (;;) {
        keywords.init(translate("\nDurchmesser/Modus/<Knotenpunkt>: "
                                "|CMD|<Durchmesser|Durchmesser><Modus|Modus>"));
        ed.initGet(0, keywords.getKeyWordList().str());
        // Snapping to intersections holds for the point prompt alone. It is undone right after the
        // answer and before the status is looked at, so every way out of the loop and the distance
        // prompt below have the user's snaps again.
        osmode.set(host::editor::kOsnapInt);
        auto answer = ed.getPoint(keywords.getPrompt().str());
        osmode.set(snap);
        if (answer.status == PromptStatus::Keyword) {
            const CString keyword = keywords.getInternalKeyWord(CString(answer.keyword));
            if (keyword == "Durchmesser") {
                char prompt[128];
                std::snprintf(prompt, sizeof prompt,
                              translate("\nDurchmesser <%.*f>: ").GetString(), decimals, diameter);
                auto entered = ed.getDist(prompt);
                // Cancelling ends the command, while Enter keeps the diameter and returns to the
                // point prompt.
                if (entered.status == PromptStatus::Cancel)
                    return;
                if (entered.ok()) {
                    diameter = entered.value;
                    // Stored at once and not at the end, so the new diameter outlasts a later
                    // cancel; the "DlgKnoten" data is then updated to match.
                    store->set("KNOTENDURCHMESSER", diameter, 2);
                    DesktopUtils::UpdateData("DlgKnoten", 0);
                }
            } else if (keyword == "Modus") {
                if (!askMode(ed, mode))
                    return;
                store->set("KNOTENMODUS", mode, 2);
                DesktopUtils::UpdateData("DlgKnoten", 0);
            }
            continue;
        }
        if (!answer.ok())
            return;
        if (diameter <= 0.0) {
            refusedDiameter();
            continue;
        }
        // The picked point is in user coordinates; the search for objects and the donut both work
        // with the world point.
        const host::geom::Point3d centre = ed.ucsToWorld(answer.value);
        if (mode == 1) {
            // Where storeys drawn over one another each have a line there, the node takes the
            // layer of the one a pick takes.
            const auto there = CollectObjectsAtPoint(centre, 1, ed.pickTolerance());
            // With nothing at the point, the node is drawn with the current layer and colour.
            if (!there.empty()) {
                host::db::ObjectPtr<host::db::Entity> first(host::editor::chosenAt(there, centre));
                if (first) {
                    layer.set(CString(first->layer()));
                    colour.set(CString(std::to_string(first->colorIndex())));
                }
            }
        }
        // The donut is added with the current properties, which is why mode 1 sets CLAYER and
        // CECOLOR beforehand. Its inner size 0 makes it a full dot; scale 50, diameter 1.5 and
        // unit 1 give an outer size of 75.
        cmdEcho.set(0);
        (void)host::editor::addEntityAsCurrent(
            ed, *db, MakeDonut(centre, 0.0, scale * diameter * unit, UserXInPlan()));
        cmdEcho.set(echo);
        // Back to the values from the start of the command; otherwise the next node placed on
        // empty ground would inherit layer and colour from this one. The mode cannot have changed
        // since the test above, so both tests agree.
        if (mode == 1) {
            colour.set(currentColour);
            layer.set(currentLayer);
        }
    }
}

} // namespace plantools::drafting
