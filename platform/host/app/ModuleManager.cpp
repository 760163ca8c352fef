// Loading and unloading host modules over dlopen; host messages to their entry points.
#include "platform/host/app/ModuleManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

namespace host::app {

namespace fs = std::filesystem;

namespace {

// Opens shared libraries as modules, talks to them through one entry point and keeps their records
// in load order. Loading turns the name into a full path, opens the library, checks its two
// exports and records it before the first message goes out. Unloading asks the module, lets the
// host drop what belongs to it, then removes the record and closes the library. Module code can
// call back in here and change the list, so a module is looked up again by its handle after a
// message rather than through an old pointer.
std::string slashes(std::string_view name)
{
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool sameName(std::string_view a, std::string_view b)
{
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // have.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

ModuleManager::~ModuleManager()
{
    // Libraries stay mapped at process exit: their static objects may still be referenced by
    // others' destructors. The host unloads modules explicitly before it ends.
}

void ModuleManager::report(const std::string& message) const
{
    if (m_printer)
        m_printer(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

std::string ModuleManager::resolve(std::string_view name) const
{
    const std::string given = slashes(name);
    std::error_code ec;
    // A name with a folder part skips the search path and is taken as it stands, relative to the
    // working directory if not absolute: "sub\x.so" becomes "sub/x.so".
    if (fs::path(given).is_absolute() || given.find('/') != std::string::npos)
        return fs::exists(given, ec) ? fs::absolute(given, ec).lexically_normal().string()
                                     : std::string();
    // The first folder that has the file wins, so the order of the search path decides between
    // files of the same name. The working directory is tried last.
    for (const std::string& folder : m_searchPath) {
        fs::path candidate = fs::path(folder) / given;
        if (fs::exists(candidate, ec))
            return fs::absolute(candidate, ec).lexically_normal().string();
    }
    if (fs::exists(given, ec))
        return fs::absolute(given, ec).lexically_normal().string();
    return {};
}

const LoadedModule* ModuleManager::find(std::string_view name) const
{
    const std::string wanted = slashes(name);
    // A name with a separator must match the whole stored path, a bare one just the last
    // component. Normalising lets "/a/../b/x.so" find the module stored as "/b/x.so".
    const bool byPath = wanted.find('/') != std::string::npos;
    for (const LoadedModule& m : m_modules) {
        if (byPath ? sameName(m.path, fs::path(wanted).lexically_normal().string()) ||
                         sameName(m.path, wanted)
                   : sameName(m.fileName, wanted))
            return &m;
    }
    return nullptr;
}

void* ModuleManager::handleOf(std::string_view name) const
{
    const LoadedModule* m = find(name);
    return m ? m->handle : nullptr;
}

// A null handle finds nothing, since loadModule records no module without a handle; this is how
// currentModule answers null while no entry point runs.
const LoadedModule* ModuleManager::findByHandle(const void* handle) const
{
    for (const LoadedModule& m : m_modules)
        if (m.handle == handle)
            return &m;
    return nullptr;
}

bool ModuleManager::setFlags(const void* handle, std::optional<bool> unlocked,
                             std::optional<bool> mdiAware)
{
    for (LoadedModule& m : m_modules) {
        if (m.handle != handle)
            continue;
        // An empty optional leaves its flag as it was, so a module can report one property without
        // touching the other.
        if (unlocked)
            m.unlocked = *unlocked;
        if (mdiAware)
            m.mdiAware = *mdiAware;
        return true;
    }
    return false;
}

std::vector<std::string> ModuleManager::loadedModules() const
{
    std::vector<std::string> names;
    for (const LoadedModule& m : m_modules)
        names.push_back(m.path);
    return names;
}

AppRet ModuleManager::sendMessage(const LoadedModule& module, AppMsg msg, void* pkt)
{
    // Messages nest when a module's handler causes another message. Putting the previous handle
    // back afterwards makes currentModule name the outer module again.
    void* previous = m_current;
    m_current = module.handle;
    // Stays Error if the entry point throws before it has returned a value.
    int result = static_cast<int>(AppRet::Error);
    try {
        result = module.entryPoint(static_cast<int>(msg), pkt);
    } catch (...) {
        report("Module " + module.fileName + " failed on host message " +
               std::to_string(static_cast<int>(msg)) + ".");
    }
    m_current = previous;
    // Any answer other than 0 counts as Error, not just 3.
    return result == static_cast<int>(AppRet::Ok) ? AppRet::Ok : AppRet::Error;
}

void ModuleManager::broadcast(AppMsg msg, void* pkt)
{
    // Copy the handles first: a module may load or unload others while it handles the message.
    std::vector<void*> handles;
    for (const LoadedModule& m : m_modules)
        handles.push_back(m.handle);
    if (msg == AppMsg::UnloadDwg)
        std::reverse(handles.begin(), handles.end());
    // Looking each handle up again skips modules unloaded by an earlier receiver; one loaded
    // during the loop is not in the copied list.
    for (void* h : handles)
        if (const LoadedModule* m = findByHandle(h))
            sendMessage(*m, msg, pkt);
}

tvx::Status ModuleManager::loadModule(std::string_view name)
{
    if (name.empty())
        return tvx::Status::failure(1, "No module name given.");
    const std::string path = resolve(name);
    if (path.empty())
        return tvx::Status::failure(2, "Module file not found: " + std::string(name));
    if (find(path))
        return tvx::success();
    // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of at some later
    // call. RTLD_LOCAL keeps the module's symbols from satisfying those of libraries loaded after
    // it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        return tvx::Status::failure(3, "Cannot load module " + path + ": " +
                                           (why ? why : "unknown error"));
    }
    // A library that was already mapped (linked in, or loaded under another name) is still one
    // module: dlopen hands back the same handle.
    if (findByHandle(handle)) {
        // Gives back the extra reference that this dlopen took; the one held for the recorded
        // module remains.
        dlclose(handle);
        return tvx::success();
    }
    auto entry = reinterpret_cast<EntryPointFn>(dlsym(handle, "acrxEntryPoint"));
    if (!entry) {
        dlclose(handle);
        return tvx::Status::failure(4, "Module " + path +
                                           " has no \"acrxEntryPoint\" export; not loaded.");
    }
    auto version = reinterpret_cast<ApiVersionFn>(dlsym(handle, "acrxGetApiVersion"));
    if (!version) {
        dlclose(handle);
        return tvx::Status::failure(5, "Module " + path +
                                           " has no \"acrxGetApiVersion\" export; not loaded.");
    }
    const int api = version();
    // The release must match exactly: a module answering 21 or 23 is turned away before its entry
    // point is ever called.
    if (api != kApiVersion) {
        dlclose(handle);
        return tvx::Status::failure(6, "Module " + path + " was built for host API " +
                                           std::to_string(api) + ", this host has " +
                                           std::to_string(kApiVersion) + "; not loaded.");
    }
    // The record goes in before InitApp is sent, so the module can already be found by its handle
    // while it initialises.
    LoadedModule module{path, fs::path(path).filename().string(), handle, entry, false, false};
    m_modules.push_back(module);
    if (sendMessage(m_modules.back(), AppMsg::InitApp, handle) != AppRet::Ok) {
        // The module may have registered things before refusing; let the host drop them.
        if (m_unloadHook)
            m_unloadHook(m_modules.back());
        m_modules.pop_back();
        dlclose(handle);
        return tvx::Status::failure(7, "Module " + path + " refused to initialise; not loaded.");
    }
    // The module is looked up afresh because InitApp may have changed the list. A null drawing
    // means none is open, and the answer to LoadDwg does not affect the result of the load.
    if (m_drawingPacket)
        if (void* drawing = m_drawingPacket())
            if (const LoadedModule* m = findByHandle(handle))
                sendMessage(*m, AppMsg::LoadDwg, drawing);
    return tvx::success();
}

tvx::Status ModuleManager::unloadModule(std::string_view name, bool force)
{
    const LoadedModule* found = find(name);
    if (!found)
        return tvx::Status::failure(2, "Module not loaded: " + std::string(name));
    // Kept apart from the record, because the pointer may no longer be valid once the module has
    // run.
    void* handle = found->handle;
    AppRet ret = sendMessage(*found, AppMsg::UnloadApp, handle);
    found = findByHandle(handle); // the module may have unloaded others meanwhile
    if (!found)
        return tvx::success();
    if (ret != AppRet::Ok && !force)
        return tvx::Status::failure(8, "Module " + found->fileName + " refused to unload.");
    // The hook gets a copy, which stays valid whatever happens to the list. It runs before dlclose
    // because functions the module registered have their code in the library, which must still be
    // mapped while they are dropped.
    LoadedModule gone = *found;
    if (m_unloadHook)
        m_unloadHook(gone);
    m_modules.erase(std::remove_if(m_modules.begin(), m_modules.end(),
                                   [&](const LoadedModule& m) { return m.handle == handle; }),
                    m_modules.end());
    dlclose(handle);
    return tvx::success();
}

void ModuleManager::unloadAll()
{
    // The last loaded goes first. Force is needed for the loop to end: a module that refused would
    // otherwise stay at the back. The path is copied since unloading erases the record it comes
    // from.
    while (!m_modules.empty()) {
        const std::string path = m_modules.back().path;
        unloadModule(path, true);
    }
}

ModuleManager& moduleManager()
{
    static ModuleManager manager;
    return manager;
}

} // namespace host::app
