// The module-wide state of housedesk: instance handles, the application object, the settings store
// and translation module the framework fills in, and the resource switch of its dialogs.
#pragma once

#include "shared/ModuleState.h"

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

namespace housedesk::app {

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

} // namespace housedesk::app
