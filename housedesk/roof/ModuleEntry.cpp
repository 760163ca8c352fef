// The library entry of housedesk and its exports to the host.
#include "housedesk/roof/ModuleParts.h"

#include "housedesk/building/BuildingServices.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"

#include "shared/ModulePath.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <new>

namespace housedesk::roof {
namespace {

constexpr int kRetError = 3;

AFX_EXTENSION_MODULE g_housedeskExtension{};
CDynLinkLibrary* g_housedeskDynLink = nullptr;

BOOL housedeskAttach(HINSTANCE instance)
{
    if (!AfxInitExtensionModule(g_housedeskExtension, instance))
        return FALSE;
    app::moduleInstance() = instance;
    app::resourceInstance() = instance;
    app::application() = new (std::nothrow) app::CApp(instance, moduleParts());
    g_housedeskDynLink = new CDynLinkLibrary(g_housedeskExtension);
    return TRUE;
}

void housedeskDetach()
{
    // The resource chain must not keep a record of a library that is going away.
    delete g_housedeskDynLink;
    g_housedeskDynLink = nullptr;
    AfxTermExtensionModule(g_housedeskExtension);
}

BOOL housedeskDllMain(HINSTANCE instance, DWORD reason)
{
    switch (reason) {
    case 1:
        return housedeskAttach(instance);
    case 0:
        housedeskDetach();
        return TRUE;
    default:
        return TRUE;
    }
}

// Nothing of the module may stay with the settings store or the service registry once its code is
// unmapped, even when no unload message (or a failed one) came before.
struct HousedeskStaticEnd {
    ~HousedeskStaticEnd()
    {
        if (app::CApp* app = app::application()) {
            app::application() = nullptr;
            delete app;
        }
        if (TARVEXVARS* store = app::settingsStore())
            store->RemoveDwgInitFunc(&app::defineHousedeskVariables2);
        building::unregisterBuildingServices();
        housedeskDllMain(app::moduleInstance(), 0);
    }
};

} // namespace
} // namespace housedesk::roof

// The dynamic loader has no library entry with a result: attach runs when the library is mapped;
// without an application object every host message fails, so the host's load fails.
__attribute__((constructor)) static void housedeskAttachOnLoad()
{
    static housedesk::roof::HousedeskStaticEnd end;
    housedesk::roof::housedeskDllMain(shared::ownInstance(), 1);
}

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* packet)
{
    housedesk::app::CApp* app = housedesk::app::application();
    if (!app)
        return housedesk::roof::kRetError;
    return app->entryPoint(message, packet);
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
