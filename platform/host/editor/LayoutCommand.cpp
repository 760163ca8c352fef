// -LAYOUT: "Set" makes a layout current ("Model" for model space), "?" lists the layouts.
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

} // namespace

void registerLayoutCommand(Editor& editor)
{
    Editor* ed = &editor;
    editor.commandStack().addCommand(kHostCommandGroup, "-LAYOUT", "-LAYOUT", kCmdModal,
                                     [ed] { layoutCommand(*ed); });
}

} // namespace host::editor
