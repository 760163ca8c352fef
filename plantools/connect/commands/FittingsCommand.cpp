// The FITTINGS command: places fittings on the line systems the user picks, removes them again or
// shows the shortest line.
#include "plantools/connect/commands/ConnectCommands.h"

#include "plantools/app/CHighlightList.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "platform/basekit/AdvMessageBox.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"
#include "shared/storeys/StoreyPick.h"

#include <cstdio>

namespace plantools::connect {
namespace {

using plantools::app::translate;

// entSel hands back its status as a plain int, so the enum value is cast once here for the
// comparison in insertFittingsCommand.
constexpr int kKeyword = static_cast<int>(host::editor::PromptStatus::Keyword);

// Reads with the same 2 that askWithWarningSwitch writes with, so a warning switched off there
// comes back as 0 here. Without a settings store the fallback decides; the callers pass 1, so
// warnings are shown and markers refreshed.
int setting(const char* name, int fallback)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    return settings ? settings->getInt(name, 2, fallback) : fallback;
}

// Asks with the "Warnungen zeigen" check box; unticking it turns the warnings off for good.
int askWithWarningSwitch(const CString& text, UINT style)
{
    BOOL ticked = TRUE;
    const int answer =
        advMessageBox(text, translate("Hinweis"), style, translate("Warnungen zeigen"), &ticked);
    // The tick and the answer are independent: a No with the box unticked still stores 0. The
    // dialog is refreshed even when there is no store to write to.
    if (!ticked) {
        if (TARVEXVARS* settings = plantools::app::settingsStore())
            settings->set("FITWARNING", 0, 2);
        DesktopUtils::UpdateData("DlgFittings", FALSE);
    }
    return answer;
}

// Highlights the picked entity and gives its layer to the context.
void takePick(const host::db::ads_name picked, CFittingsContext& context,
              plantools::app::CHighlightList& highlights)
{
    // A pick without an object id is dropped before it is highlighted. One whose entity cannot be
    // opened stays highlighted but gives the context no layer.
    host::db::ObjectId id;
    if (host::db::acdbGetObjectId(id, picked) != 0)
        return;
    host::editor::acedRedraw(picked, 3);
    highlights.m_ids.Add(id);
    host::db::ObjectId layer;
    {
        // The inner block closes the entity before the context is called with its layer.
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            return;
        layer = entity->layerId();
    }
    context.addLayerOfEntity(layer);
}

// Puts the highlighted entities back on every way out.
struct HighlightScope {
    plantools::app::CHighlightList list{4};
    ~HighlightScope() { list.clear(); }
};

} // namespace

// Works in two phases: the picks gather layers in the context, then one of three modes acts on
// them. The first prompt takes either an entity, which means inserting, or a keyword for removing
// or for the shortest line. A cancel in the first phase returns before the context is told to
// insert or remove anything.
void insertFittingsCommand()
{
    using host::db::RTCAN;
    using host::db::RTNORM;
    HighlightScope highlights;
    GETSETVAR ucsFollow("UCSFOLLOW", 5003);
    GETSETVAR gridMode("GRIDMODE", 5003);
    gridMode.set(0);

    TvxKeyWordManager keyWords(true);
    keyWords.init(translate("entFernen/Kürzeste leitung zeigen/<Element aus 1.Leitungssystem "
                            "wählen>: |CMD|<entFernen|entFernen|Fittings entfernen>"
                            "<Kürzeste|Kürzeste|Kürzeste Leitung zeigen>"));
    host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
    host::db::ads_name picked{};
    host::db::ads_point point{};
    const int first = shared::storeys::entSel(keyWords.getPrompt().GetString(), picked, point);
    enum class Mode { Insert, Remove, Shortest } mode = Mode::Insert;
    if (first == kKeyword) {
        char input[512] = {};
        host::editor::acedGetInput(input, sizeof input);
        const CString keyWord = keyWords.getInternalKeyWord(input);
        if (keyWord == "entFernen")
            mode = Mode::Remove;
        else if (keyWord == "Kürzeste")
            mode = Mode::Shortest;
        else
            return;
    } else if (first != RTNORM) {
        return;
    }
    // The question comes before the context exists, so every answer but Yes leaves without a pick
    // being collected. With FITWARNING at 0 the removal goes ahead unasked.
    if (mode == Mode::Remove && setting("FITWARNING", 1) &&
        askWithWarningSwitch(
            translate("Beim Entfernen von Fittings werden getrennte Leitungen wieder verbunden.\n"
                      "Dabei entstehen teilweise neue Elemente in der Zeichnung.\n\n"
                      "Eventuell bereits hinterlegte Definitionen aus den pipenetberechnungen\n"
                      "(Material, Leitungslängen, etc.) können dabei verlorengehen!\n\n"
                      "Wollen Sie wirklich Fittings entfernen?"),
            MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;

    CFittingsContext context;
    host::editor::acedRedraw(nullptr, 4);
    // Number shown in the next prompt. Inserting has already used the first pick for system 1, so
    // its loop starts by asking for 2; the keyword modes picked nothing yet and start at 1.
    int lineSystem = 1;
    if (mode == Mode::Insert) {
        takePick(picked, context, highlights.list);
        lineSystem = 2;
    }
    for (;;) {
        char prompt[256];
        std::snprintf(prompt, sizeof prompt,
                      translate("\nElement aus %d.Leitungssystem wählen: ").GetString(),
                      lineSystem);
        const int answer = shared::storeys::entSel(prompt, picked, point);
        if (answer == RTCAN)
            return; // nothing has changed yet
        // Any status other than a pick or a cancel ends the collecting, and the mode runs with the
        // layers gathered so far.
        if (answer != RTNORM)
            break;
        takePick(picked, context, highlights.list);
        ++lineSystem;
    }
    // Cleared here rather than left to HighlightScope, whose destructor runs only after the mode
    // has done its work on the drawing.
    highlights.list.clear();

    // Created after the last pick, so the returns above never reach it; it covers whichever mode
    // runs.
    plantools::app::UndoGroupGuard undo;
    switch (mode) {
    case Mode::Insert: {
        ucsFollow.set(0);
        context.insertFittingsForSelection();
        if (setting("FITSTATE", 1))
            context.refreshFittingMarkers(true);
        host::editor::acedRedraw(nullptr, 4);
        const CString report(context.reportText());
        // Errors are reported whatever FITWARNING says and without the check box. Warnings alone
        // are shown only while the switch is on, and a run with neither stays silent.
        if (context.m_errorPoints.empty()) {
            if (!context.m_warningPoints.empty() && setting("FITWARNING", 1))
                askWithWarningSwitch(report, MB_OK | MB_ICONEXCLAMATION);
        } else {
            AfxMessageBox(report, MB_ICONEXCLAMATION);
        }
        break;
    }
    case Mode::Remove: {
        // Read before the markers are refreshed with false, so the decision to bring them back
        // rests on the setting as it was before the removal.
        const int markers = setting("FITSTATE", 1);
        ucsFollow.set(0);
        context.refreshFittingMarkers(false);
        context.removeFittings();
        host::editor::acedRedraw(nullptr, 4);
        if (markers)
            context.refreshFittingMarkers(true);
        break;
    }
    case Mode::Shortest:
        context.showShortestLine();
        host::editor::acutPrintf(
            "%s", translate("\nHinweis: gelber Pfeil -> Leitung senkrecht.").GetString());
        break;
    }
}

} // namespace plantools::connect
