// TEXTLINIE: for each picked text one reference line to the pipes.
#include "plantools/drafting/commands/TextRefLines.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitarx/DrawTextRefLine.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "shared/storeys/StoreyPick.h"

#include <cstdio>
#include <vector>

using host::db::ObjectId;

namespace plantools::drafting {

// Nodes are tested first, so the arguments 1, 1, 1 give kRefLineNodes | kRefLineEndOnly and the
// slash setting has no effect, while 0, 1, 0 gives kRefLineSlashes by itself.
int textRefLineMode(int nodes, int slashes, int endOnly)
{
    int mode = 0;
    if (nodes)
        mode = kRefLineNodes;
    else if (slashes)
        mode = kRefLineSlashes;
    if (mode && endOnly)
        mode |= kRefLineEndOnly;
    return mode;
}

void textLinieCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!db || !store)
        return;
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);

    std::vector<ObjectId> layers;
    // With another value than 1 the user is not asked for pipes and DrawTextRefLine receives an
    // empty layer list.
    if (store->getInt("TEXTLINIE_SELECT_MEDIUMS", 2, 0) == 1) {
        const CString format = plantools::app::translate("\n%i. Leitung wählen: ");
        for (int n = 1;; ++n) {
            char prompt[128];
            // The translated format must keep its one integer placeholder for n; a prompt longer
            // than the buffer is cut at 127 characters.
            std::snprintf(prompt, sizeof prompt, format.GetString(), n);
            auto pipe = shared::storeys::selectEntity(ed, *db, prompt);
            // The first pick that yields nothing ends the list; the layers gathered so far are
            // used.
            if (!pipe.ok())
                break;
            host::db::ObjectPtr<host::db::Entity> e(pipe.value.id);
            if (e)
                layers.push_back(e->layerId());
        }
    }
    // Read once before the loop, so one run of the command draws its lines in a single mode.
    const int mode = textRefLineMode(store->getInt("TEXTLINIE_KNOTEN", 2, 1),
                                     store->getInt("TEXTLINIE_STRICH", 2, 0),
                                     store->getInt("TEXTLINIE_KNOTENMODUS", 2, 1));
    for (;;) {
        auto text = host::editor::selectEntity(
            ed, *db, plantools::app::translate("\nTextelement wählen: ").str());
        // A pick without a result is the way out of the loop. The result of DrawTextRefLine is
        // ignored, so a text that gets no line does not stop the next pick.
        if (!text.ok())
            return;
        (void)DrawTextRefLine(text.value.id, ed.ucsToWorld(text.value.point), mode, layers);
    }
}

} // namespace plantools::drafting
