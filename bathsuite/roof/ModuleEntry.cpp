// The library entry of bathsuite and its exports to the host.
#include "bathsuite/roof/ApplicationParts.h"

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

#include "shared/ModuleSkeleton.h"
#include "shared/storeys/StoreyPick.h"

#include "platform/basekit/CNumString.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"

#include <memory>
#include <new>
#include <optional>

namespace bathsuite::roof {
namespace {

void attach(HINSTANCE instance)
{
    app::montaroModeRef() = app::defaultMontaroMode(CRegUtil::getRegCompany());
    app::application() = new (std::nothrow) app::CApp(instance, applicationParts());
    // Walls, frames and products of the storeys lie over one another in the plan: every pick by
    // a point takes those of the storey worked on.
    shared::storeys::holdPickRule();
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
}

int entryPoint(int message, void* packet)
{
    return shared::forwardToApplication(app::application(), message, packet);
}

// The module's static objects end with the application object; nothing of the module may stay
// with the settings store, the number fields or the service registry once its code is unmapped,
// even when no unload message (or a failed one) came before.
void end()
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
    shared::storeys::releasePickRule();
}

} // namespace
} // namespace bathsuite::roof

// The dynamic loader has no library entry with a result: attach runs when the library is mapped;
// without an application object every host message fails, so the host's load fails.
__attribute__((constructor)) static void bathsuiteAttach()
{
    shared::startModule(
        {&bathsuite::roof::attach, &bathsuite::roof::entryPoint, &bathsuite::roof::end});
}

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* packet)
{
    return shared::moduleEntryPoint(message, packet);
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
