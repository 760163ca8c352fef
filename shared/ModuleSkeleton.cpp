// The life of a user-interface module.
#include "shared/ModuleSkeleton.h"

#include "shared/ModulePath.h"
#include "shared/ModuleState.h"

#include "platform/mfc/CDynLinkLibrary.h"

namespace shared {
namespace {

AFX_EXTENSION_MODULE g_extension{};
CDynLinkLibrary* g_dynLinkLibrary = nullptr;
ModuleHooks g_hooks;

void detach()
{
    // The resource chain must not keep a record of a library that is going away.
    delete g_dynLinkLibrary;
    g_dynLinkLibrary = nullptr;
    AfxTermExtensionModule(g_extension);
}

struct EndGuard {
    ~EndGuard()
    {
        if (g_hooks.end)
            g_hooks.end();
        detach();
    }
};

} // namespace

void startModule(const ModuleHooks& hooks)
{
    static EndGuard guard;
    g_hooks = hooks;
    const HINSTANCE instance = ownInstance();
    if (!AfxInitExtensionModule(g_extension, instance))
        return;
    moduleInstance() = instance;
    resourceInstance() = instance;
    if (g_hooks.attach)
        g_hooks.attach(instance);
    g_dynLinkLibrary = new CDynLinkLibrary(g_extension);
}

int moduleEntryPoint(int message, void* packet)
{
    return g_hooks.entryPoint ? g_hooks.entryPoint(message, packet) : kRetError;
}

} // namespace shared
