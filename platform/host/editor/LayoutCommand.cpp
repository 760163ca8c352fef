// -LAYOUT: "Set" makes a layout current ("Model" for model space), "?" lists the layouts.
// MSPACE works a sheet in one of its viewports, PSPACE on its paper again.
#include "platform/host/editor/LayoutCommand.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"

#include <string>

namespace host::editor {
namespace {

void layoutCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    ed.initGet(0, "Set ?");
    auto option = ed.getKword("Enter layout option [Set/?] <Set>: ");
    if (option.status == PromptStatus::Cancel)
        return;
    if (option.ok() && option.value == "?") {
        for (const std::string& name : host::db::layoutNames(*db))
            ed.commandLine().printLine(name);
        return;
    }
    const std::string current = host::db::currentLayoutName(*db);
    auto name = ed.getString("Enter layout to make current <" + current + ">: ", true);
    if (name.status == PromptStatus::Cancel)
        return;
    if (!name.ok() || name.value.empty())
        return;
    if (auto st = host::db::setCurrentLayout(*db, name.value); !st)
        ed.failCommand(st.error().message);
}

// The drawing whose current sheet the command works on; null, and the command failed, in model
// space.
host::db::Database* sheetDrawing(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (db && host::db::currentLayoutName(*db) == host::db::kModelLayout) {
        ed.failCommand("** Command not allowed in Model Tab **");
        return nullptr;
    }
    return db;
}

void modelSpaceCommand(Editor& ed)
{
    host::db::Database* db = sheetDrawing(ed);
    if (!db || host::db::inViewportModelSpace(*db))
        return;
    // The first viewport of the sheet that is on.
    const host::db::ObjectId layout = host::db::findLayout(*db, host::db::currentLayoutName(*db));
    for (host::db::ObjectId id : host::db::layoutViewports(layout))
        if (host::db::setCurrentViewport(*db, id) && host::db::inViewportModelSpace(*db))
            return;
    ed.failCommand("There are no active model space viewports.");
}

void paperSpaceCommand(Editor& ed)
{
    host::db::Database* db = sheetDrawing(ed);
    if (!db)
        return;
    if (auto st = host::db::setCurrentViewport(*db, {}); !st)
        ed.failCommand(st.error().message);
}

} // namespace

void registerLayoutCommand(Editor& editor)
{
    Editor* ed = &editor;
    editor.commandStack().addCommand(kHostCommandGroup, "-LAYOUT", "-LAYOUT", kCmdModal,
                                     [ed] { layoutCommand(*ed); });
    editor.commandStack().addCommand(kHostCommandGroup, "MSPACE", "MSPACE", kCmdModal,
                                     [ed] { modelSpaceCommand(*ed); });
    editor.commandStack().addCommand(kHostCommandGroup, "PSPACE", "PSPACE", kCmdModal,
                                     [ed] { paperSpaceCommand(*ed); });
}

} // namespace host::editor
