// The module-wide state of plantools.
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CTranslationModule.h"

namespace plantools::app {
namespace {

HINSTANCE g_moduleInstance = nullptr;
HINSTANCE g_resourceInstance = nullptr;
CApp* g_application = nullptr;
TARVEXVARS* g_settingsStore = nullptr;
basekit::CTranslationModule* g_translationModule = nullptr;
DesktopItemsFunc g_toolDesktopItems = nullptr;

} // namespace

HINSTANCE& moduleInstance()
{
    return g_moduleInstance;
}

HINSTANCE& resourceInstance()
{
    return g_resourceInstance;
}

CApp*& application()
{
    return g_application;
}

TARVEXVARS*& settingsStore()
{
    return g_settingsStore;
}

basekit::CTranslationModule*& translationModule()
{
    return g_translationModule;
}

DesktopItemsFunc& toolDesktopItems()
{
    return g_toolDesktopItems;
}

frame3dui::PageFactory& configPageFactory()
{
    static frame3dui::PageFactory factory = nullptr;
    return factory;
}

PartsListPrinting& partsListPrinting()
{
    static PartsListPrinting printing;
    return printing;
}

int& requestedSchemeNetType()
{
    static int netType = -1;
    return netType;
}

DrawingToolHooks& drawingToolHooks()
{
    static DrawingToolHooks hooks;
    return hooks;
}

CString translate(const char* text)
{
    if (g_translationModule)
        return g_translationModule->TranslateText(text);
    return basekit::CTranslationModule::StripContext(CString(text));
}

} // namespace plantools::app
