// Module loading and the system registry as modules call them.
#include "platform/host/app/AcRx.h"

#include "platform/host/app/Application.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/app/UiDriver.h"

namespace host::app {

// Gives modules a C-style interface to the module manager and the application's registry, keeping
// no state here. Null file names are passed on as empty strings, and results are reduced to a
// bool, a pointer or a command-line code. Failure messages reach the command line only through
// acedArxLoad, acedArxUnload and acrxLoadModule with printIt set.
bool acrxLoadModule(const char* fileName, bool printIt, bool asCmd)
{
    (void)asCmd;
    tvx::Status st = moduleManager().loadModule(fileName ? fileName : "");
    if (!st && printIt)
        uiDriver().print(st.error().message);
    return st.ok();
}

bool acrxUnloadModule(const char* fileName, bool asCmd)
{
    (void)asCmd;
    return moduleManager().unloadModule(fileName ? fileName : "").ok();
}

int acedArxLoad(const char* fileName)
{
    // Printing is switched on because the code returned here cannot carry the reason for a
    // failure.
    return acrxLoadModule(fileName, true) ? 5100 : -5001;
}

int acedArxUnload(const char* fileName)
{
    tvx::Status st = moduleManager().unloadModule(fileName ? fileName : "");
    if (!st)
        uiDriver().print(st.error().message);
    return st ? 5100 : -5001;
}

void* acrxModuleHandle(const char* fileName)
{
    return moduleManager().handleOf(fileName ? fileName : "");
}

bool acrxIsModuleLoaded(const char* fileName)
{
    return moduleManager().isLoaded(fileName ? fileName : "");
}

bool acrxUnlockApplication(void* appId)
{
    // Each of the two flag calls passes nullopt for the flag it does not mean to set.
    return moduleManager().setFlags(appId, true, std::nullopt);
}

bool acrxRegisterAppMDIAware(void* appId)
{
    return moduleManager().setFlags(appId, std::nullopt, true);
}

bool acrxIsApplicationLocked(const char* fileName)
{
    const LoadedModule* m = moduleManager().find(fileName ? fileName : "");
    // A name for which no module is found counts as not locked.
    return m && !m->unlocked;
}

void* SysRegistry::at(const char* name) const
{
    // A null name is answered here, since it must not be turned into a string_view.
    return name ? application().registryAt(name) : nullptr;
}

void* SysRegistry::atPut(const char* name, void* object)
{
    return name ? application().registryAdd(name, object) : nullptr;
}

void* SysRegistry::remove(const char* name)
{
    return name ? application().registryRemove(name) : nullptr;
}

SysRegistry* acrxSysRegistry()
{
    static SysRegistry registry;
    return &registry;
}

} // namespace host::app
