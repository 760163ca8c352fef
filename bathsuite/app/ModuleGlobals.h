// The module-wide state of bathsuite: instance handles, the application object, settings store and
// translation module, the product-line switch and the wall requests parked by the named service.
#pragma once

#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

#include <optional>

class TARVEXVARS;
namespace basekit {
class CTranslationModule;
}

namespace bathsuite::app {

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

// The module's resources for the time of a scope, the previous ones back on every path.
class ModuleResourceScope {
public:
    ModuleResourceScope() : m_previous(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(resourceInstance());
    }
    ~ModuleResourceScope() { AfxSetResourceHandle(m_previous); }
    ModuleResourceScope(const ModuleResourceScope&) = delete;
    ModuleResourceScope& operator=(const ModuleResourceScope&) = delete;

private:
    HINSTANCE m_previous;
};

// The settings store the module reads: the one the framework handed over, else the process's.
TARVEXVARS* vars();

// A source text through the module's translation module; without one the text less its context.
CString translate(const char* text);

// The product line: 1 the Montaro system, 0 the Stavik system.
int& montaroModeRef();
inline int montaroMode()
{
    return montaroModeRef();
}
// The edition's default product line: Montaro when the suite runs for the company "Talvo".
int defaultMontaroMode(const CString& regCompany);

// Wall requests that the named service received and the import command has not taken yet, oldest
// first: a second request before the command ran must not replace the first.
void parkWallRequest(const CString& treeText);
std::optional<CString> takeWallRequest();
int parkedWallRequestCount();
void clearWallRequests();

} // namespace bathsuite::app
