// The state every user-interface module keeps for its life.
#include "shared/ModuleState.h"

#include "platform/basekit/CTranslationModule.h"
#include "platform/cadkitdb/TARVEXVARS.h"

namespace shared {
namespace {

// These pointers start null and are handed out by reference, so that startModule() can set the
// handles through the accessors, while vars() and translate() check theirs on each call and fall
// back when it is null.
HINSTANCE g_moduleInstance = nullptr;
HINSTANCE g_resourceInstance = nullptr;
TARVEXVARS* g_settingsStore = nullptr;
basekit::CTranslationModule* g_translationModule = nullptr;

} // namespace

HINSTANCE& moduleInstance()
{
    return g_moduleInstance;
}

HINSTANCE& resourceInstance()
{
    return g_resourceInstance;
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
    // Without a translation module the text still goes through StripContext.
    return basekit::CTranslationModule::StripContext(CString(text));
}

} // namespace shared
