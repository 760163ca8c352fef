// The library entry of bathsuite and its exports to the host.
#include "bathsuite/roof/ModuleParts.h"

#include "bathsuite/outputs/WallOutputs.h"

#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/construction/MontageBesonderheiten.h"

#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/ComponentCommands.h"
#include "bathsuite/walls/WallService.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"

#include "shared/ModulePath.h"

#include "platform/basekit/CNumString.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <memory>
#include <new>
#include <optional>

namespace bathsuite::roof {
namespace {

constexpr int kRetError = 3;

AFX_EXTENSION_MODULE g_extension{};
CDynLinkLibrary* g_dynLinkLibrary = nullptr;

BOOL attach(HINSTANCE instance)
{
    if (!AfxInitExtensionModule(g_extension, instance))
        return FALSE;
    app::moduleInstance() = instance;
    app::resourceInstance() = instance;
    app::montaroModeRef() = app::defaultMontaroMode(CRegUtil::getRegCompany());
    app::application() = new (std::nothrow) app::CApp(instance, moduleParts());
    // A wall of another drawing cannot be changed or deleted from the wall dialog.
    app::drawingSwitchHook() = [] {
        if (walls::CVorwandDlg* dialog = walls::vorwandDialog())
            dialog->enableEdit(false);
    };
    // A corner wall's mounting plan is a layout of the wall outputs.
    walls::wallLayoutServices() = {&outputs::getIwLayout, &outputs::setCurrentLayoutId,
                                   &outputs::setupWallViewports};
    // A wall that gained an opening gets a new frame; its weight decides the overweight warning.
    walls::setWallFrameBuilder([](host::db::ObjectId body) -> std::optional<double> {
        std::unique_ptr<construction::CIwKonstruktion> frame =
            construction::getKonstruktionOfEntity(body, true);
        if (!frame)
            return std::nullopt;
        return frame->getWeight();
    });
    // Component insertion takes frame feet and the speciality file from the construction.
    walls::setConstructionServices(
        {[](std::array<bool, 5>& values, const CString& key, int wallKind) {
             return construction::getMontageBesonderheiten(values, key, wallKind, -1, -1);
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
        walls::releaseVorwandDialog();
        walls::releaseMountingHeightPage();
        if (app::CApp* app = app::application()) {
            app::application() = nullptr;
            delete app;
        }
        if (TARVEXVARS* store = app::settingsStore())
            store->RemoveDwgInitFunc(&app::defineBathsuiteVariables2);
        CNumString::RemoveMacro(walls::kCladdingMacro);
        walls::unregisterWallServices();
        walls::setWallFrameBuilder(nullptr);
        bathsuiteDllMain(app::moduleInstance(), 0);
    }
};

} // namespace
} // namespace bathsuite::roof

// The dynamic loader has no library entry with a result: attach runs when the library is mapped;
// without an application object every host message fails, so the host's load fails.
__attribute__((constructor)) static void bathsuiteAttach()
{
    static bathsuite::roof::StaticEnd end;
    bathsuite::roof::bathsuiteDllMain(shared::ownInstance(), 1);
}

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* packet)
{
    bathsuite::app::CApp* app = bathsuite::app::application();
    if (!app)
        return bathsuite::roof::kRetError;
    return app->entryPoint(message, packet);
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
