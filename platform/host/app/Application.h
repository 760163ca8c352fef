// The host application's services: release and product, the service registry, the main window.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace host::app {

// What a module asks the host about itself and its window.
class Application {
public:
    int releaseMajorVersion() const { return 22; }
    int releaseMinorVersion() const { return 0; }
    std::string companyName() const { return "TARVEX"; }
    std::string productName() const { return "cadhost"; }
    std::string versionString() const { return "22.0"; }
    std::string applicationName() const { return "cadhost"; }

    // The main window has no pixels here, but its state is real: modules set its title and icon,
    // disable it while they work and close it to end the host.
    const std::string& windowTitle() const { return m_title; }
    void setWindowTitle(std::string title) { m_title = std::move(title); }
    const std::string& windowIcon() const { return m_icon; }
    void setWindowIcon(std::string icon) { m_icon = std::move(icon); }
    bool windowEnabled() const { return m_enabled; }
    void enableWindow(bool on) { m_enabled = on; }
    // Closing the main window ends the host after the running command.
    void closeWindow() { m_closeRequested = true; }
    bool closeRequested() const { return m_closeRequested; }

    bool commandLineWindowVisible() const { return m_commandLineVisible; }
    void showCommandLineWindow(bool on) { m_commandLineVisible = on; }

    // The status bar's text.
    const std::string& statusText() const { return m_status; }
    void setStatusText(std::string text) { m_status = std::move(text); }

    // Named objects of the host and of modules, as the system registry hands them out.
    void* registryAt(std::string_view name) const;
    // Refuses an empty name; replaces an existing entry and returns the previous object.
    void* registryAdd(std::string_view name, void* object);
    void* registryRemove(std::string_view name);

    void reset();

private:
    std::string m_title = "cadhost";
    std::string m_icon;
    std::string m_status;
    bool m_enabled = true;
    bool m_closeRequested = false;
    bool m_commandLineVisible = true;
    std::map<std::string, void*, std::less<>> m_registry;
};

Application& application();

} // namespace host::app
