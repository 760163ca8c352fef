// The module-wide state of plantools: instance handles, the application object, settings store and
// translation module, which every tool of the module reads.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class TARVEXVARS;
namespace host::db {
class Database;
}
namespace basekit {
class CTranslationModule;
}

namespace plantools::app {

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

// A source text through the module's translation module; without one the text less its context.
CString translate(const char* text);

// Tools above the spine lend the desktop build the function that adds their items; the build
// runs it after its own items. Null takes it back.
using DesktopItemsFunc = void (*)();
DesktopItemsFunc& toolDesktopItems();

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
