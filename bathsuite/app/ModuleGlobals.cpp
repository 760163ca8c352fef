// The module-wide state of bathsuite.
#include "bathsuite/app/ModuleGlobals.h"

#include "platform/basekit/CTranslationModule.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <deque>

namespace bathsuite::app {
namespace {

HINSTANCE g_moduleInstance = nullptr;
HINSTANCE g_resourceInstance = nullptr;
CApp* g_application = nullptr;
TARVEXVARS* g_settingsStore = nullptr;
basekit::CTranslationModule* g_translationModule = nullptr;
int g_montaroMode = 0;

std::deque<CString>& wallRequests()
{
    static std::deque<CString> requests;
    return requests;
}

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

TARVEXVARS* vars()
{
    return g_settingsStore ? g_settingsStore : GetTarvexVarsPtr();
}

CString translate(const char* text)
{
    if (g_translationModule)
        return g_translationModule->TranslateText(text);
    return basekit::CTranslationModule::StripContext(CString(text));
}

int& montaroModeRef()
{
    return g_montaroMode;
}

int defaultMontaroMode(const CString& regCompany)
{
    return regCompany == CString("Talvo") ? 1 : 0;
}

void parkWallRequest(const CString& treeText)
{
    wallRequests().push_back(treeText);
}

std::optional<CString> takeWallRequest()
{
    if (wallRequests().empty())
        return std::nullopt;
    CString text = wallRequests().front();
    wallRequests().pop_front();
    return text;
}

int parkedWallRequestCount()
{
    return static_cast<int>(wallRequests().size());
}

void clearWallRequests()
{
    wallRequests().clear();
}

} // namespace bathsuite::app
