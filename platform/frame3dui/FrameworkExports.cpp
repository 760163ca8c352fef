// The exports of the framework's user-interface library: host entry and start-up notice.
#include "platform/frame3dui/ConfigurationDialog.h"
#include "platform/frame3dui/FrameworkCommands.h"
#include "platform/frame3dui/FrameworkPages.h"
#include "platform/frame3dui/PrintDialog.h"
#include "platform/frame3dui/tvxApplicationManager.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/PlotCommand.h"

#include <optional>

namespace {

// The host plots at the scale the framework keeps for the drawing ("MASSSTAB", the n of 1:n).
std::optional<double> drawingScale()
{
    TARVEXVARS* store = GetTarvexVarsPtr();
    double scale = 0.0;
    if (store && store->get("MASSSTAB", scale, 0) && scale > 0)
        return scale;
    return std::nullopt;
}

} // namespace

extern "C" {

// The modules' application objects do the framework's work; the library itself offers its
// configuration dialog when the host's options dialog starts, its print dialog, and its desktop
// pages with the commands they run.
int acrxEntryPoint(int msg, void* /*pkt*/)
{
    if (msg == static_cast<int>(host::app::AppMsg::InitDialog))
        frame3dui::onHostOptionsDialog();
    auto& commands = host::editor::editor().commandStack();
    if (msg == static_cast<int>(host::app::AppMsg::InitApp)) {
        commands.addCommand(frame3dui::kFrameworkCommandGroup, frame3dui::kPrintCommand,
                            frame3dui::kPrintCommand, 0, &frame3dui::printCommand);
        frame3dui::registerFrameworkCommands();
        frame3dui::addFrameworkPages();
        host::editor::setDrawingScaleSource(&drawingScale);
    }
    if (msg == static_cast<int>(host::app::AppMsg::UnloadApp)) {
        host::editor::setDrawingScaleSource(nullptr);
        frame3dui::removeFrameworkPages();
        commands.removeGroup(frame3dui::kFrameworkCommandGroup);
    }
    return static_cast<int>(host::app::AppRet::Ok);
}

int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}

// Called by the start-up once every module of the edition has been loaded.
void OnAutoLoadingDone()
{
    tvxApplicationManager::instance().setAutoLoadingDone();
}
}
