// The library entry of plantools and its exports to the host.
#include "plantools/SchemeGenerator/drawing/SgDrawService.h"
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"
#include "plantools/app/CApp.h"
#include "plantools/app/CEditorReactor.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/RadiatorServices.h"
#include "plantools/app/SettingsDefinitions.h"
#include "plantools/app/facade/CQxUiModule.h"
#include "plantools/connect/commands/ConnectCommands.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/AcDbFittingsLayerReactor.h"
#include "plantools/connect/fittings/ModuleConnServices.h"
#include "plantools/desktop/DesktopBuild.h"
#include "plantools/drafting/LineEditCommands.h"
#include "plantools/drafting/StoreySection.h"
#include "plantools/drafting/commands/BlockCommands.h"
#include "plantools/drafting/commands/BlockNumbering.h"
#include "plantools/drafting/commands/MaintenanceCommands.h"
#include "plantools/drafting/commands/PointAngleAids.h"
#include "plantools/drafting/commands/TextCommands.h"
#include "plantools/drainage/CDachablaufDlg.h"
#include "plantools/drainage/CDlgDrainageGenerator.h"
#include "plantools/ducts2d/KanalCommand.h"
#include "plantools/equipment/FlatStation.h"
#include "plantools/equipment/ManifoldGenerators.h"
#include "plantools/equipment/RadiatorServices.h"
#include "plantools/facility/FMAttributDefinition.h"
#include "plantools/pipes2d/PipeRun.h"

#include "shared/ModulePath.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <new>

namespace plantools::app {
namespace {

constexpr int kRetError = 3;

AFX_EXTENSION_MODULE g_extension{};

ModuleConnServices& connServices()
{
    static ModuleConnServices services;
    return services;
}
CDynLinkLibrary* g_dynLinkLibrary = nullptr;

BOOL attach(HINSTANCE instance)
{
    if (!AfxInitExtensionModule(g_extension, instance))
        return FALSE;
    moduleInstance() = instance;
    resourceInstance() = instance;
    application() = new (std::nothrow) CApp(instance);
    CConnEngine::setModuleServices(&connServices());
    plantools::connect::installConnectCommands();
    plantools::pipes2d::installPipeCommands();
    plantools::ducts2d::installDuctCommands();
    plantools::drafting::installLineEditCommands();
    plantools::drafting::installBlockCommands();
    plantools::drafting::installTextCommands();
    plantools::drafting::installMaintenanceCommands();
    plantools::drafting::installPointAngleAids();
    plantools::drafting::installBlockNumbering();
    plantools::drafting::installStoreySection();
    plantools::facility::installFacilityCommands();
    Heizkoerper::installRadiatorTools();
    ManifoldGen::installManifoldGenerators();
    FlatStation::installFlatStationCommand();
    plantools::app::radiatorLabelXdataUpdate() = [](host::db::ObjectId radiator,
                                                    const CString& side1, const CString& side2) {
        return theQxUiModule().updateLabelXdata(radiator, side1, side2);
    };
    plantools::desktop::installDesktop();
    SgDrawService::install();
    installSchemeGeneratorCommand();
    plantools::drainage::installDrainageCommands();
    CQxUiModule::installUsageUnitsLink();
    g_dynLinkLibrary = new CDynLinkLibrary(g_extension);
    return TRUE;
}

void detach()
{
    plantools::drainage::releaseRoofDrainDialogs();
    plantools::app::radiatorLabelXdataUpdate() = nullptr;
    CQxUiModule::removeUsageUnitsLink();
    // The resource chain must not keep a record of a library that is going away.
    delete g_dynLinkLibrary;
    g_dynLinkLibrary = nullptr;
    AfxTermExtensionModule(g_extension);
}

BOOL plantoolsDllMain(HINSTANCE instance, DWORD reason)
{
    switch (reason) {
    case 1:
        return attach(instance);
    case 0:
        detach();
        return TRUE;
    default:
        return TRUE;
    }
}

// The module's static objects end with the application object; neither the editor reactor nor
// the drawing definitions may stay with the host or the settings store once the module's code is
// unmapped, even when no unload message (or a failed one) came before.
struct StaticEnd {
    ~StaticEnd()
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
        host::editor::editor().removeReactor(&CEditorReactor::getInstance());
        if (TARVEXVARS* store = settingsStore())
            store->RemoveDwgInitFunc(&definePlantoolsVariables2);
        plantoolsDllMain(moduleInstance(), 0);
    }
};

} // namespace
} // namespace plantools::app

// The dynamic loader has no library entry with a result: attach runs when the library is mapped;
// without an application object every host message fails, so the host's load fails.
__attribute__((constructor)) static void plantoolsAttach()
{
    // Made before the reactor's first use, so the reactor outlives this guard's end.
    plantools::app::CEditorReactor::getInstance();
    static plantools::app::StaticEnd end;
    plantools::app::plantoolsDllMain(shared::ownInstance(), 1);
}

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* packet)
{
    plantools::app::CApp* app = plantools::app::application();
    if (!app)
        return plantools::app::kRetError;
    return app->entryPoint(message, packet);
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
