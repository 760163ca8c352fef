// Loading and unloading host modules by file name over the dynamic linker, and sending them host
// messages.
#pragma once

#include "platform/Result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::app {

// The host messages by their numbers.
enum class AppMsg : int {
    Null = 0,
    InitApp = 1,
    UnloadApp = 2,
    LoadDwg = 3,
    UnloadDwg = 4,
    InvokeSubr = 5,
    Save = 9,
    PreQuit = 13,
    InitDialog = 14,
};

// What an entry point answers.
enum class AppRet : int { Ok = 0, Error = 3 };

// The host's API release that modules are built for.
inline constexpr int kApiVersion = 22;

// The exports every module has, with C linkage.
using EntryPointFn = int (*)(int msg, void* pkt);
using ApiVersionFn = int (*)();

struct LoadedModule {
    std::string path;     // as the dynamic linker opened it
    std::string fileName; // last path component
    void* handle = nullptr;
    EntryPointFn entryPoint = nullptr;
    bool unlocked = false; // the module allowed its unloading
    bool mdiAware = false; // the module copes with several open drawings
};

class ModuleManager {
public:
    ~ModuleManager();

    // Folders searched, in order, for a module given by a relative name (the stage folder first).
    void setSearchPath(std::vector<std::string> folders) { m_searchPath = std::move(folders); }
    const std::vector<std::string>& searchPath() const { return m_searchPath; }

    // Opens the library, checks its exports and API version, sends it InitApp, then LoadDwg for
    // the open drawing. Loading a module that is loaded already succeeds and does nothing.
    // Fails with a message (missing file, no entry point, wrong release, refused) and leaves
    // nothing loaded.
    tvx::Status loadModule(std::string_view name);
    // Sends UnloadApp and closes the library. A module that answers with an error stays loaded
    // unless force is set (the host quits).
    tvx::Status unloadModule(std::string_view name, bool force = false);
    void unloadAll();

    // By full path or by file name, "\" accepted as separator, without regard to case.
    const LoadedModule* find(std::string_view name) const;
    bool isLoaded(std::string_view name) const { return find(name) != nullptr; }
    // The dynamic linker's handle of a loaded module.
    void* handleOf(std::string_view name) const;
    // Which loaded module a handle belongs to (the module's own handle when it asks who it is).
    const LoadedModule* findByHandle(const void* handle) const;
    std::vector<std::string> loadedModules() const;

    // Records what a module says of itself (by its handle); false for an unknown handle.
    bool setFlags(const void* handle, std::optional<bool> unlocked, std::optional<bool> mdiAware);

    // Sends one message to one module; a module that throws answers Error.
    AppRet sendMessage(const LoadedModule& module, AppMsg msg, void* pkt);
    // Sends a message to every module in load order (reverse for UnloadDwg).
    void broadcast(AppMsg msg, void* pkt);

    // The module whose entry point is running (LISP functions it defines belong to it).
    const LoadedModule* currentModule() const { return findByHandle(m_current); }

    // Called for LoadDwg after a module's InitApp: the host hands in the open drawing, if any.
    void setDrawingPacket(std::function<void*()> packet) { m_drawingPacket = std::move(packet); }
    // Called when a module has gone (its LISP functions and commands must go with it).
    void setUnloadHook(std::function<void(const LoadedModule&)> hook)
    {
        m_unloadHook = std::move(hook);
    }
    // Messages about failures go here (the command line).
    void setPrinter(std::function<void(std::string_view)> printer)
    {
        m_printer = std::move(printer);
    }

private:
    std::string resolve(std::string_view name) const;
    void report(const std::string& message) const;

    std::vector<LoadedModule> m_modules;
    std::vector<std::string> m_searchPath;
    void* m_current = nullptr;
    std::function<void*()> m_drawingPacket;
    std::function<void(const LoadedModule&)> m_unloadHook;
    std::function<void(std::string_view)> m_printer;
};

ModuleManager& moduleManager();

} // namespace host::app
