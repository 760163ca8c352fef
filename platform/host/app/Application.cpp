// The host application's services, registry and main-window state.
#include "platform/host/app/Application.h"

namespace host::app {

// Holds the lookup table of named objects and resets the main window's state. The table stores
// bare pointers and never deletes them, so whoever adds an object keeps ownership and should
// remove the entry before destroying it.
void* Application::registryAt(std::string_view name) const
{
    auto it = m_registry.find(name);
    return it == m_registry.end() ? nullptr : it->second;
}

void* Application::registryAdd(std::string_view name, void* object)
{
    // Null here looks the same as "no previous object".
    if (name.empty())
        return nullptr;
    void* previous = registryAt(name);
    m_registry[std::string(name)] = object;
    return previous;
}

void* Application::registryRemove(std::string_view name)
{
    auto it = m_registry.find(name);
    if (it == m_registry.end())
        return nullptr;
    void* object = it->second;
    m_registry.erase(it);
    return object;
}

void Application::reset()
{
    // These values repeat the member initialisers; the registry is kept.
    m_title = "cadhost";
    m_icon.clear();
    m_status.clear();
    m_enabled = true;
    m_closeRequested = false;
    m_commandLineVisible = true;
}

Application& application()
{
    static Application app;
    return app;
}

} // namespace host::app
