// Module handles and library loading over the dynamic loader, with Win32 names and error codes.
#include "platform/win/WinModule.h"

#include "platform/win/WinPaths.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <unistd.h>

namespace win {
namespace {

thread_local DWORD t_lastError = 0;
thread_local std::string t_lastErrorText;

std::string takeLoaderError()
{
    const char* text = ::dlerror();
    return text ? text : "";
}

HMODULE toModule(void* handle)
{
    return reinterpret_cast<HMODULE>(handle);
}
void* toHandle(HMODULE module)
{
    return reinterpret_cast<void*>(module);
}

// The path of a loaded library whose file name is `name`; empty when none is. Windows finds an
// already loaded library by its bare name wherever it was loaded from; the dynamic loader only
// by the path it was loaded with, so a library loaded from a folder off the search path would
// otherwise not be found again by its name.
std::string loadedPathOfBareName(const std::string& name)
{
    struct Search {
        const std::string* name;
        std::string found;
    } search{&name, {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            if (std::filesystem::path(info->dlpi_name).filename() == *s->name) {
                s->found = info->dlpi_name;
                return 1;
            }
            return 0;
        },
        &search);
    return search.found;
}

// The name to give the dynamic loader: a bare name of a library that is loaded already becomes
// that library's path.
std::string loaderName(const std::string& path)
{
    if (path.find('/') != std::string::npos)
        return path;
    const std::string loaded = loadedPathOfBareName(path);
    return loaded.empty() ? path : loaded;
}

} // namespace

std::string lastErrorText()
{
    return t_lastErrorText;
}

void setLastError(DWORD code, std::string text)
{
    t_lastError = code;
    t_lastErrorText = std::move(text);
}

HMODULE moduleFromAddress(const void* address)
{
    if (!address)
        return nullptr;
    // The loaded object whose segments hold the address. dladdr would find it too, but it also
    // looks for the nearest symbol by walking the object's whole symbol table, which made each
    // call cost as much as the module is large: the suite asks many times while it starts.
    struct Search {
        std::uintptr_t address;
        bool found = false;
        std::string name;
    } search{reinterpret_cast<std::uintptr_t>(address), false, {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD)
                    continue;
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (s->address >= start && s->address - start < segment.p_memsz) {
                    s->found = true;
                    s->name = info->dlpi_name ? info->dlpi_name : "";
                    return 1;
                }
            }
            return 0;
        },
        &search);
    if (!search.found)
        return nullptr;
    // The program itself is listed without a name.
    void* handle = search.name.empty() ? ::dlopen(nullptr, RTLD_NOW)
                                       : ::dlopen(search.name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    ::dlclose(handle); // do not keep the reference NOLOAD added
    return toModule(handle);
}

std::string moduleFileName(HMODULE module)
{
    std::error_code ec;
    const auto self = [&ec] {
        return std::filesystem::read_symlink("/proc/self/exe", ec).string();
    };
    if (!module)
        return self();
    link_map* map = nullptr;
    if (::dlinfo(toHandle(module), RTLD_DI_LINKMAP, &map) != 0 || !map) {
        takeLoaderError();
        return {};
    }
    // The program's own entry has an empty name.
    if (!map->l_name || !*map->l_name)
        return self();
    return std::filesystem::absolute(map->l_name, ec).lexically_normal().string();
}

} // namespace win

DWORD GetLastError()
{
    return win::t_lastError;
}

void SetLastError(DWORD code)
{
    win::setLastError(code, {});
}

HMODULE LoadLibraryExW(LPCTSTR file, HANDLE, DWORD)
{
    if (!file || !*file) {
        win::setLastError(ERROR_INVALID_PARAMETER, "no library name given");
        return nullptr;
    }
    const std::string path = win::toNativePath(file);
    void* handle = ::dlopen(win::loaderName(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        win::setLastError(ERROR_SUCCESS, {});
        return win::toModule(handle);
    }
    std::string reason = win::takeLoaderError();
    // A name with a folder part that does not exist is "not found"; anything else that the
    // loader refused (wrong format, unresolved symbol) is a bad library.
    std::error_code ec;
    const bool hasFolder = path.find('/') != std::string::npos;
    const bool missing = hasFolder ? !std::filesystem::exists(path, ec)
                                   : reason.find("No such file") != std::string::npos;
    win::setLastError(missing ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT,
                      "cannot load library " + std::string(file) + ": " + reason);
    return nullptr;
}

HMODULE LoadLibraryW(LPCTSTR file)
{
    return LoadLibraryExW(file, nullptr, 0);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module || !name) {
        win::setLastError(ERROR_INVALID_HANDLE, "no module or no name given");
        return nullptr;
    }
    win::takeLoaderError();
    void* symbol = ::dlsym(win::toHandle(module), name);
    if (!symbol) {
        win::setLastError(ERROR_PROC_NOT_FOUND,
                          "no entry point " + std::string(name) + ": " + win::takeLoaderError());
        return nullptr;
    }
    win::setLastError(ERROR_SUCCESS, {});
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module || ::dlclose(win::toHandle(module)) != 0) {
        win::setLastError(ERROR_INVALID_HANDLE, "cannot free library: " + win::takeLoaderError());
        return FALSE;
    }
    return TRUE;
}

HMODULE GetModuleHandleW(LPCTSTR name)
{
    void* handle = ::dlopen(name ? win::loaderName(win::toNativePath(name)).c_str() : nullptr,
                            RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        win::setLastError(ERROR_MOD_NOT_FOUND,
                          "library " + std::string(name ? name : "") + " is not loaded");
        win::takeLoaderError();
        return nullptr;
    }
    ::dlclose(handle); // asking does not keep the library loaded
    return win::toModule(handle);
}

DWORD GetModuleFileNameW(HMODULE module, LPTSTR buffer, DWORD size)
{
    const std::string path = win::moduleFileName(module);
    if (path.empty()) {
        win::setLastError(ERROR_MOD_NOT_FOUND, "not a loaded module");
        return 0;
    }
    if (!buffer || size == 0) {
        win::setLastError(ERROR_INSUFFICIENT_BUFFER, {});
        return 0;
    }
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        win::setLastError(ERROR_INSUFFICIENT_BUFFER, "the buffer is too small for " + path);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    win::setLastError(ERROR_SUCCESS, {});
    return static_cast<DWORD>(path.size());
}
