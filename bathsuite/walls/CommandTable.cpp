// The command table of bathsuite.
#include "bathsuite/walls/CommandTable.h"

#include "bathsuite/outputs/WallOutputs.h"
#include "bathsuite/walls/AlcoveCommand.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/ComponentCommands.h"
#include "bathsuite/walls/FrameCommandHooks.h"
#include "bathsuite/walls/ModuleGlobals.h"

#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <array>

namespace bathsuite::walls {
namespace {

// Binds each command name to its flags and handler in one constant table, hands the table out as a
// span and registers it entry by entry with the host's command stack. BP_Construct is reached
// through a handler pointer set at run time; while that pointer is null, the command prints a
// notice instead.
CommandHandler g_constructHandler = nullptr;

constexpr int kModal = 0;
constexpr int kUsePickSet = 2;

// The count is part of the type and has to grow with the list: a count too small does not compile,
// one too large leaves trailing entries with a null name and handler.
const std::array<CommandEntry, 21> kCommands{{
    {"BP_InstallWall", kModal, &installWallCommand},
    {"BP_CutWall", kModal, &cutWallCommand},
    {"BP_InsertComponent", kModal, &insertComponentCommand},
    {"BP_RemoveComponent", kModal, &removeComponentCommand},
    {"BP_Construct", kModal, &constructCommand},
    {"BP_DrawProfile", kModal, &drawProfileCommand},
    {"BP_DrawConnector", kModal, &drawConnectorCommand},
    {"BP_DrawDoubleConnector", kModal, &drawDoubleConnectorCommand},
    {"BP_DrawAlcove", kModal, &drawAlcoveCommand},
    {"BP_ChangeProfileLength", kModal, &changeProfileLengthCommand},
    {"BP_DrawOpening", kModal, &drawOpeningCommand},
    {"BP_DefineIwVpProps", kModal, &outputs::defineIwVpPropsCommand},
    {"BP_PositionComponent", kModal, &outputs::positionComponentCommand},
    {"BP_IwLayout", kUsePickSet, &outputs::iwLayoutCommand},
    {"BP_SawLabels", kModal, &outputs::sawLabelsCommand},
    {"BP_ShowCatalog", kModal, &showCatalogCommand},
    {"BP_Label", kModal, &labelCommand},
    {"BP_DimWall", kModal, &outputs::dimWallCommand},
    {"BP_UpdatePosnr", kModal, &outputs::updatePosnrCommand},
    {"BP_MeasureDistance", kModal, &measureDistanceCommand},
    {"BP_InsertIwFromFile", kModal, &insertIwFromFileCommand},
}};

} // namespace

std::span<const CommandEntry> commandTable()
{
    return kCommands;
}

void addCommandTable(host::editor::CommandStack& stack, const CString& group)
{
    // The host refuses a name another group holds and reports it; the rest still come in.
    for (const CommandEntry& entry : kCommands)
        stack.addCommand(group.str(), entry.name, entry.name, entry.flags, entry.handler);
}

void commandNotAvailable()
{
    // The name is that of the command now running, so one function can serve several commands, but
    // only while they are active.
    const std::string name = host::editor::editor().activeCommandName();
    const CString text = translate("@Befehl@Der Befehl ist in dieser Version nicht verfügbar:");
    host::editor::acutPrintf("\n%s %s\n", text.GetString(), name.c_str());
}

void constructCommand()
{
    // Tested at each call, so a handler installed after registration still takes effect.
    if (g_constructHandler)
        g_constructHandler();
    else
        commandNotAvailable();
}

void setConstructHandler(CommandHandler handler)
{
    // Replaces the former handler; null brings the notice back.
    g_constructHandler = handler;
}

} // namespace bathsuite::walls
