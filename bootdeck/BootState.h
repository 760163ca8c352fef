// The process-wide state of bootdeck and the operations its parts call on one another.
#pragma once

#include "bootdeck/EditionTable.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"
#include <memory>

class TARVEXVARS;
namespace shared {
class DelayLoadedLibrary;
} // namespace shared
namespace basekit {
class CDllModule;
class CTranslationModule;
} // namespace basekit

namespace bootdeck {

struct BootState {
    HINSTANCE instance = nullptr;
    bool extensionModuleInitialised = false;
    std::unique_ptr<basekit::CDllModule> module;
    const basekit::CTranslationModule* translation = nullptr;
    tEditionInfo edition;
    bool hostSupported = false;
    TARVEXVARS* store = nullptr;
    int startFailed = 0;
    bool loadingDone = false;
};

BootState& state();

// catalogkit, whose functions bootdeck binds on their first call.
shared::DelayLoadedLibrary& catalogkit();

// The host release year this build serves.
int hostRelease();
// Fills the edition record; false for an edition not in the table or of the wrong version.
bool setUpEdition();
// Library entry: 1 attach, 0 detach; TRUE or FALSE.
BOOL bootdeckDllMain(HINSTANCE instance, DWORD reason, void* reserved);
// Whether attach succeeded (the host's load of bootdeck fails otherwise).
bool attached();
// The settings store of cadkitdb, taken again when an unload forgot it while bootdeck itself
// stayed loaded (another module still held it); false when cadkitdb offers none.
bool takeSettingsStore();

// A folder or name of `kind` of bootdeck's module identity.
CString folderOf(int kind);
// The own base name: the file name up to its first "_" ("bootdeck").
CString ownBaseName();

// Host messages and start-up.
int entryPoint(int message, void* appId);
bool onInitApp();
void onLoadDwg();
void onUnloadApp();
bool failStart();
void setFrameTitle();
void registerCommands();
void invokeLisp();

} // namespace bootdeck
