// The module-wide state of bathsuite: instance handles, the application object, settings store and
// translation module, the product-line switch and the wall requests parked by the named service.
#pragma once

#include "shared/ModuleState.h"

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

#include <optional>

namespace bathsuite::app {

class CApp;

// The instance handles, settings store and translation module of the module, and the resource
// switch of its dialogs.
using shared::moduleInstance;
using shared::ModuleResourceScope;
using shared::resourceInstance;
using shared::settingsStore;
using shared::translate;
using shared::translationModule;
using shared::vars;

// The one application object; null before attach and after static destruction.
CApp*& application();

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
