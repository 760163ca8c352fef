// The library entry of bathsuite and its exports to the host.
#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/construction/MontageBesonderheiten.h"
#include "bathsuite/construction/ProfileCommands.h"
#include "bathsuite/walls/CApp.h"
#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/CommandTable.h"
#include "bathsuite/walls/ComponentCommands.h"
#include "bathsuite/walls/ModuleGlobals.h"
#include "bathsuite/walls/SettingsDefinitions.h"
#include "bathsuite/walls/WallService.h"

#include "shared/ModulePath.h"

#include "platform/basekit/CNumString.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <memory>
#include <new>
#include <optional>

namespace bathsuite::walls {
namespace {

constexpr int kRetError = 3;

AFX_EXTENSION_MODULE g_extension{};
CDynLinkLibrary* g_dynLinkLibrary = nullptr;

BOOL attach(HINSTANCE instance)
{
    if (!AfxInitExtensionModule(g_extension, instance))
        return FALSE;
    moduleInstance() = instance;
    resourceInstance() = instance;
    montaroModeRef() = defaultMontaroMode(CRegUtil::getRegCompany());
    application() = new (std::nothrow) CApp(instance);
    setConstructHandler(&construction::constructCommand);
    construction::installProfileCommands();
    // A wall that gained an opening gets a new frame; its weight decides the overweight warning.
    setWallFrameBuilder([](host::db::ObjectId body) -> std::optional<double> {
        std::unique_ptr<construction::CIwKonstruktion> frame =
            construction::getKonstruktionOfEntity(body, true);
        if (!frame)
            return std::nullopt;
        return frame->getWeight();
    });
    // Component insertion takes frame feet and the speciality file from the construction.
    setConstructionServices({[](std::array<bool, 5>& values, const CString& key, int wallKind) {
                                 return construction::getMontageBesonderheiten(values, key,
                                                                               wallKind, -1, -1);
                             },
                             [] { construction::loadMontageBesonderheiten(true); }});
    g_dynLinkLibrary = new CDynLinkLibrary(g_extension);
    return TRUE;
}

void detach()
{
    // The resource chain must not keep a record of a library that is going away.
    delete g_dynLinkLibrary;
    g_dynLinkLibrary = nullptr;
    AfxTermExtensionModule(g_extension);
}

BOOL bathsuiteDllMain(HINSTANCE instance, DWORD reason)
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

// The module's static objects end with the application object; nothing of the module may stay
// with the settings store, the number fields or the service registry once its code is unmapped,
// even when no unload message (or a failed one) came before.
struct StaticEnd {
    ~StaticEnd()
    {
        releaseVorwandDialog();
        releaseMountingHeightPage();
        if (CApp* app = application()) {
            application() = nullptr;
            delete app;
        }
        if (TARVEXVARS* store = settingsStore())
            store->RemoveDwgInitFunc(&defineBathsuiteVariables2);
        CNumString::RemoveMacro(kCladdingMacro);
        unregisterWallServices();
        setWallFrameBuilder(nullptr);
        bathsuiteDllMain(moduleInstance(), 0);
    }
};

} // namespace
} // namespace bathsuite::walls

// The dynamic loader has no library entry with a result: attach runs when the library is mapped;
// without an application object every host message fails, so the host's load fails.
__attribute__((constructor)) static void bathsuiteAttach()
{
    static bathsuite::walls::StaticEnd end;
    bathsuite::walls::bathsuiteDllMain(shared::ownInstance(), 1);
}

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* packet)
{
    bathsuite::walls::CApp* app = bathsuite::walls::application();
    if (!app)
        return bathsuite::walls::kRetError;
    return app->entryPoint(message, packet);
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
