// The library entry of plantools and its exports to the host: the module's tools are wired to the
// spine here, the one place that knows them all.
#include "plantools/SchemeGenerator/drawing/SgDrawService.h"
#include "plantools/app/CApp.h"
#include "plantools/app/CEditorReactor.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/SettingsDefinitions.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/AcDbFittingsLayerReactor.h"
#include "plantools/connect/fittings/ModuleConnServices.h"
#include "plantools/connect/symbols/SymbolInsert.h"
#include "plantools/desktop/DesktopBuild.h"
#include "plantools/drainage/CDachAssistDlg.h"
#include "plantools/drainage/CDachablaufDlg.h"
#include "plantools/equipment/RadiatorServices.h"
#include "plantools/equipment/SprinklerRoomContour.h"
#include "plantools/facility/FmLabels.h"
#include "plantools/roof/CQxUiModule.h"
#include "plantools/roof/CommandTable.h"

#include "shared/ModuleSkeleton.h"
#include "shared/storeys/StoreyPick.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/Editor.h"

#include <new>

namespace plantools::roof {
namespace {

using app::application;
using app::CApp;

ModuleConnServices& connServices()
{
    static ModuleConnServices services;
    return services;
}

void attach(HINSTANCE instance)
{
    application() = new (std::nothrow) CApp(instance, commandTable());
    CConnEngine::setModuleServices(&connServices());
    // Pipes, mains and components of the storeys lie over one another in the plan: every pick by
    // a point takes those of the storey worked on.
    shared::storeys::holdPickRule();
    connect::installSymbolTools();
    // The markers of fittings follow their layers in every drawing the module meets.
    app::DrawingToolHooks& hooks = app::drawingToolHooks();
    hooks.initDrawing = [] { installFittingsLayerReactor(); };
    hooks.cleanupDatabase = &removeFittingsLayerReactor;
    hooks.unload = &deleteFittingsLayerReactor;
    Heizkoerper::installRadiatorTools();
    facility::installFacilityLabels();
    desktop::installDesktop();
    SgDrawService::install();
    drainage::installRoofDrainTools();
    CQxUiModule::installUsageUnitsLink();
}

int entryPoint(int message, void* packet)
{
    return shared::forwardToApplication(application(), message, packet);
}

// Neither the editor reactor nor the drawing definitions may stay with the host or the settings
// store once the module's code is unmapped, even when no unload message (or a failed one) came
// before.
void end()
{
    // The engine lives from its first use to the module's end.
    CConnEngine::destroyInstance();
    // No drawing may keep the fittings layer reactor once the module's code is gone.
    deleteFittingsLayerReactor();
    CConnEngine::setModuleServices(nullptr);
    if (CApp* app = application()) {
        application() = nullptr;
        delete app;
    }
    host::editor::editor().removeReactor(&app::CEditorReactor::getInstance());
    if (TARVEXVARS* store = app::settingsStore())
        store->RemoveDwgInitFunc(&app::definePlantoolsVariables2);
    drainage::releaseRoofDrainDialogs();
    drainage::releaseRoofAssistant();
    releaseSprinklerRoomPalette();
    CQxUiModule::removeUsageUnitsLink();
    shared::storeys::releasePickRule();
}

} // namespace
} // namespace plantools::roof

// The dynamic loader has no library entry with a result: attach runs when the library is mapped;
// without an application object every host message fails, so the host's load fails.
__attribute__((constructor)) static void plantoolsAttach()
{
    // Made before the skeleton's end guard, so the reactor outlives it.
    plantools::app::CEditorReactor::getInstance();
    shared::startModule(
        {&plantools::roof::attach, &plantools::roof::entryPoint, &plantools::roof::end});
}

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* packet)
{
    return shared::moduleEntryPoint(message, packet);
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
