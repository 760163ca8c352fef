// Module loading and the system registry as modules call them, over the module manager and the
// application's registry.
#pragma once

namespace host::app {

// Loads a module by file name; printIt puts a failure on the command line. True when loaded.
bool acrxLoadModule(const char* fileName, bool printIt, bool asCmd = false);
bool acrxUnloadModule(const char* fileName, bool asCmd = false);
// The command-line flavour: 5100 (normal) when done, -5001 (error) otherwise.
int acedArxLoad(const char* fileName);
int acedArxUnload(const char* fileName);

// What the dynamic linker answers about a loaded module: its handle (null when not loaded).
void* acrxModuleHandle(const char* fileName);
bool acrxIsModuleLoaded(const char* fileName);
// A module allows unloading and says it copes with several drawings; both are recorded.
bool acrxUnlockApplication(void* appId);
bool acrxRegisterAppMDIAware(void* appId);
bool acrxIsApplicationLocked(const char* fileName);

// The host's named objects ("AcEditor", "ACAD_REGISTERED_COMMANDS", services modules add).
class SysRegistry {
public:
    void* at(const char* name) const;
    // Returns the object that was there before, if any.
    void* atPut(const char* name, void* object);
    void* remove(const char* name);
};
SysRegistry* acrxSysRegistry();

} // namespace host::app
