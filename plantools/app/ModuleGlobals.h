// The module-wide state of plantools: instance handles, the application object, settings store and
// translation module, which every tool of the module reads.
#pragma once

#include "shared/ModuleState.h"

#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

namespace host::db {
class Database;
}

namespace plantools::app {

class CApp;

// The instance handles, settings store and translation module of the module.
using shared::moduleInstance;
using shared::resourceInstance;
using shared::settingsStore;
using shared::translate;
using shared::translationModule;

// The one application object; null before attach and after static destruction.
CApp*& application();

// Tools above the spine lend the desktop build the function that adds their items; the build
// runs it after its own items. Null takes it back.
using DesktopItemsFunc = void (*)();
DesktopItemsFunc& toolDesktopItems();

// The factory of the module's page in the framework's configuration dialog, lent by the desktop
// for the application information the desktop build registers; null while none was lent.
frame3dui::PageFactory& configPageFactory();

// The print callbacks of the symbol parts list, lent by the symbol tools for the print topic the
// desktop build registers; null members while no tool lent them.
struct PartsListPrinting {
    frame3dui::PrintPrepareFunc prepare = nullptr;
    frame3dui::PrintPagesFunc printPages = nullptr;
    frame3dui::PrintEndFunc endPrint = nullptr;
    frame3dui::PrintOutputFunc output = nullptr;
};
PartsListPrinting& partsListPrinting();

// The scheme net type a desktop button asks the SchemeGenerator command for: -1 none, 0 sanitary,
// 1 heating, 2 gas, 3 sewerage. The command sets it back to -1 once it used it.
int& requestedSchemeNetType();

// What tools above the spine do for each drawing: set up the drawing that has just become
// current, clean up a document's drawing before it closes or the module unloads, and let go of
// what they keep for all drawings. Null members do nothing.
struct DrawingToolHooks {
    void (*initDrawing)() = nullptr;
    void (*cleanupDatabase)(host::db::Database* database) = nullptr;
    // After every document was cleaned up at unload.
    void (*unload)() = nullptr;
};
DrawingToolHooks& drawingToolHooks();

} // namespace plantools::app
