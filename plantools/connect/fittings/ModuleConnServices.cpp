// ModuleConnServices: the connection engine's services over the module's globals.
#include "plantools/connect/fittings/ModuleConnServices.h"
#include "plantools/app/CApp.h"
#include "plantools/app/Einbauart.h"
#include "plantools/app/IsoViews.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"

TARVEXVARS* ModuleConnServices::settings()
{
    return plantools::app::settingsStore();
}

std::string ModuleConnServices::activeTradeAbbreviation()
{
    return std::string(tvxGewerkeManager::instance().getActDictkuerzel().GetString());
}

std::string ModuleConnServices::selectedInstallationTypeKey()
{
    return std::string(getSelectedEinbauartKey().GetString());
}

std::string ModuleConnServices::translate(const std::string& text)
{
    return std::string(plantools::app::translate(text.c_str()).GetString());
}

std::string ModuleConnServices::dataFolder()
{
    plantools::app::CApp* app = plantools::app::application();
    return app ? std::string(app->Get(9).GetString()) : std::string();
}

void ModuleConnServices::showMessageBox(const std::string& text, int icon)
{
    // MB_OK with the icon code (16 stop, 48 exclamation, 64 information).
    host::app::uiDriver().messageBox("TARVEX", text, static_cast<unsigned>(icon));
}

std::optional<std::vector<FrameworkConnection>>
ModuleConnServices::frameworkConnections(host::db::ObjectId /*id*/)
{
    // The framework's connected objects are not part of the drawing database yet: no object
    // is one.
    return std::nullopt;
}

bool ModuleConnServices::isIso45Block(host::db::ObjectId blockId)
{
    return ::isIso45Block(blockId);
}

int ModuleConnServices::transformToIso(host::db::ObjectId& blockId)
{
    return Iso::transformBlockReference(blockId);
}
