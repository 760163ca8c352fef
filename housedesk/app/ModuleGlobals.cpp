// The module-wide state of housedesk.
#include "housedesk/app/ModuleGlobals.h"

#include "platform/basekit/CTranslationModule.h"
#include "platform/cadkitdb/TARVEXVARS.h"

namespace housedesk::app {
namespace {

HINSTANCE g_housedeskInstance = nullptr;
HINSTANCE g_housedeskResources = nullptr;
CApp* g_housedeskApp = nullptr;
TARVEXVARS* g_housedeskStore = nullptr;
basekit::CTranslationModule* g_housedeskTranslation = nullptr;

} // namespace

HINSTANCE& moduleInstance()
{
    return g_housedeskInstance;
}

HINSTANCE& resourceInstance()
{
    return g_housedeskResources;
}

CApp*& application()
{
    return g_housedeskApp;
}

TARVEXVARS*& settingsStore()
{
    return g_housedeskStore;
}

basekit::CTranslationModule*& translationModule()
{
    return g_housedeskTranslation;
}

TARVEXVARS* vars()
{
    return g_housedeskStore ? g_housedeskStore : GetTarvexVarsPtr();
}

CString translate(const char* text)
{
    if (g_housedeskTranslation)
        return g_housedeskTranslation->TranslateText(text);
    return basekit::CTranslationModule::StripContext(CString(text));
}

} // namespace housedesk::app
