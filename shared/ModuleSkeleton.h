// The life of a user-interface module: its extension module and place in the resource chain, the
// attach when its library is mapped, the end guard when its statics go, and the host's entry.
#pragma once

#include "platform/win/WinTypes.h"

namespace shared {

// The host's code for a message the module cannot take (no application object).
inline constexpr int kRetError = 3;

// What a module adds to the skeleton; null members do nothing.
struct ModuleHooks {
    // When the library is mapped, with the handles set and before the module joins the resource
    // chain: makes the application object and lends the tools what they need.
    void (*attach)(HINSTANCE instance) = nullptr;
    // The host's message for the application object; kRetError while there is none.
    int (*entryPoint)(int message, void* packet) = nullptr;
    // When the module's statics end, whether or not an unload message came before: takes back
    // what the module lent the host and the framework, and deletes the application object. The
    // module then leaves the resource chain.
    void (*end)() = nullptr;
};

// Called once from the library's constructor function. The end guard is made here, so statics
// made before this call (the editor reactor a module hands the host, say) outlive it.
void startModule(const ModuleHooks& hooks);

// The exported "acrxEntryPoint" of the module forwards here.
int moduleEntryPoint(int message, void* packet);

// The application object's answer, or kRetError without one.
template <class App> int forwardToApplication(App* application, int message, void* packet)
{
    return application ? application->entryPoint(message, packet) : kRetError;
}

} // namespace shared
