// Lazily bound imports of the maker's libraries, and the two hooks that serve them.
#include "shared/DelayLoad.h"

#include "shared/ModulePath.h"

#include "platform/basekit/LoadTarvexLib.h"
#include "platform/win/WinUi.h"

#include <cstring>

namespace shared {
namespace {

// True once the failure hook has shown its box for the current library load.
bool g_delayLoadMessageShown = false;

// The address doubles as a marker: isZeroFunction() compares against it, and DelayImport::get()
// then hands out a zero function of the import's own type instead.
long zeroFunction()
{
    return 0;
}

// Only the address counts. It is non-null and lies within this module's data, so it equals no
// library's handle.
int substituteTag = 0;

} // namespace

HMODULE substituteModule()
{
    return reinterpret_cast<HMODULE>(&substituteTag);
}

FARPROC delayLoadNotifyHook(unsigned notification, DelayLoadInfo* info)
{
    // Null sends resolve() on to a plain LoadLibraryW by name.
    if (notification != kDliNotePreLoadLibrary || !info || !info->library)
        return nullptr;
    // The flag is shared by all libraries, so each new load lets the next failure show a box
    // again.
    g_delayLoadMessageShown = false;
    const HINSTANCE own = ownInstance();
    if (GetModuleHandleW(info->library)) {
        // Loaded by name once more: the use count rises, as the import holds a reference.
        return reinterpret_cast<FARPROC>(LoadLibraryW(info->library));
    }
    if (std::strcmp(info->library, "basekit_140x64.dll") == 0) {
        HMODULE module = loadLibraryRelative(info->library, own, "Tools\\", true);
        if (!module)
            module = loadLibraryRelative(info->library, own, "..\\Tools\\", false);
        return reinterpret_cast<FARPROC>(module);
    }
    return reinterpret_cast<FARPROC>(LoadTarvexLib(info->library, own));
}

FARPROC delayLoadFailureHook(unsigned notification, DelayLoadInfo* info)
{
    if (notification != kDliFailLoadLib && notification != kDliFailGetProc)
        return nullptr;
    // For a missing library resolve() calls this hook twice in a row, first for the load and then
    // for the function. The flag keeps the second call silent.
    if (!g_delayLoadMessageShown) {
        const CString own = getModuleFilePath(ownInstance());
        const char* library = info && info->library ? info->library : "";
        CString text;
        if (notification == kDliFailLoadLib)
            text.Format("Error in %s!\nRequired program part %s cannot be found.", own.GetString(),
                        library);
        else
            text.Format(
                "Error in %s!\nRequired program part %s is not compatible with the current program "
                "version.\nMissing function: No. %d",
                own.GetString(), library, info ? static_cast<int>(info->ordinal) : 0);
        MessageBoxW(nullptr, text, "DLL Error", MB_OK);
    }
    g_delayLoadMessageShown = true;
    if (notification == kDliFailLoadLib)
        return reinterpret_cast<FARPROC>(substituteModule());
    return reinterpret_cast<FARPROC>(&zeroFunction);
}

bool isZeroFunction(FARPROC proc)
{
    return proc == reinterpret_cast<FARPROC>(&zeroFunction);
}

FARPROC DelayLoadedLibrary::resolve(const char* function, unsigned ordinal)
{
    DelayLoadInfo info;
    info.library = m_name;
    info.function = function;
    info.ordinal = ordinal;
    // A failed load stores the substitute here, which is non-null, so later calls do not search
    // for the library again until reset().
    if (!m_module) {
        m_module = reinterpret_cast<HMODULE>(delayLoadNotifyHook(kDliNotePreLoadLibrary, &info));
        if (!m_module)
            m_module = LoadLibraryW(m_name);
        if (!m_module) {
            info.lastError = GetLastError();
            m_module = reinterpret_cast<HMODULE>(delayLoadFailureHook(kDliFailLoadLib, &info));
        }
    }
    info.module = m_module;
    FARPROC proc = nullptr;
    // The substitute is no real module handle and must not reach GetProcAddress.
    if (m_module && m_module != substituteModule() && function)
        proc = GetProcAddress(m_module, function);
    // The hook answers kDliFailGetProc with the zero function, so the result is never null and
    // DelayImport can keep it.
    if (!proc)
        proc = delayLoadFailureHook(kDliFailGetProc, &info);
    return proc;
}

} // namespace shared
