// The module-wide state of housedesk: instance handles, the application object, the settings store
// and translation module the framework fills in, and the resource switch of its dialogs.
#pragma once

#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class TARVEXVARS;
namespace basekit {
class CTranslationModule;
}

namespace housedesk::app {

class CApp;

// Filled by the library entry; null before attach.
HINSTANCE& moduleInstance();
// The handle dialogs and pages select before they load resources.
HINSTANCE& resourceInstance();
// The one application object; null before attach and after static destruction.
CApp*& application();
// Filled by the framework through the references the application object hands over.
TARVEXVARS*& settingsStore();
basekit::CTranslationModule*& translationModule();

// The settings store the module reads: the one the framework handed over, else the process's.
TARVEXVARS* vars();

// A source text through the module's translation module; without one the text less its context.
CString translate(const char* text);

// The module's resources for the time of a scope, the previous ones back on every path.
class ModuleResourceScope {
public:
    ModuleResourceScope() : m_previous(AfxGetResourceHandle())
    {
        if (resourceInstance())
            AfxSetResourceHandle(resourceInstance());
    }
    ~ModuleResourceScope() { AfxSetResourceHandle(m_previous); }
    ModuleResourceScope(const ModuleResourceScope&) = delete;
    ModuleResourceScope& operator=(const ModuleResourceScope&) = delete;

private:
    HINSTANCE m_previous;
};

} // namespace housedesk::app
