// The library entry of housedesk and its exports to the host.
#include "housedesk/roof/ApplicationParts.h"

#include "housedesk/rooms/BuildingServices.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"

#include "shared/ModuleSkeleton.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"

#include <new>

namespace housedesk::roof {
namespace {

void attach(HINSTANCE instance)
{
    app::application() = new (std::nothrow) app::CApp(instance, applicationParts());
}

int entryPoint(int message, void* packet)
{
    return shared::forwardToApplication(app::application(), message, packet);
}

// Nothing of the module may stay with the settings store or the service registry once its code is
// unmapped, even when no unload message (or a failed one) came before.
void end()
{
    if (app::CApp* app = app::application()) {
        app::application() = nullptr;
        delete app;
    }
    if (TARVEXVARS* store = app::settingsStore())
        store->RemoveDwgInitFunc(&app::defineHousedeskVariables2);
    rooms::unregisterBuildingServices();
}

} // namespace
} // namespace housedesk::roof

// The dynamic loader has no library entry with a result: attach runs when the library is mapped;
// without an application object every host message fails, so the host's load fails.
__attribute__((constructor)) static void housedeskAttachOnLoad()
{
    shared::startModule(
        {&housedesk::roof::attach, &housedesk::roof::entryPoint, &housedesk::roof::end});
}

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* packet)
{
    return shared::moduleEntryPoint(message, packet);
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
