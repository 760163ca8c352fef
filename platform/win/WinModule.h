// Module handles and library loading over the dynamic loader, with Win32 names and error codes.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

using FARPROC = void (*)();
using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

enum : DWORD {
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_NO_MORE_FILES = 18,
    LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008,
};

// The calling thread's last error, as the Win32 functions set it.
DWORD GetLastError();
void SetLastError(DWORD code);

// Loads a library by path ("\" separators accepted), resolving every symbol now and keeping
// its symbols to itself (no library can take over another's entry points). Loading an already
// loaded library gives the same handle and counts one more reference. Null on failure, with
// GetLastError ERROR_MOD_NOT_FOUND for a missing file and ERROR_BAD_EXE_FORMAT for a file
// that is not a loadable library; win::lastErrorText() tells the loader's reason.
HMODULE LoadLibraryW(LPCTSTR file);
// Flags are accepted; the path given is always the one loaded.
HMODULE LoadLibraryExW(LPCTSTR file, HANDLE reserved, DWORD flags);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// The handle of a library that is already loaded (no reference is added), else null;
// null asks for the program itself.
HMODULE GetModuleHandleW(LPCTSTR name);
// The module's file path; null asks for the program. Returns the length copied; a buffer that
// is too small gets the truncated, terminated path, the return is `size` and the last error
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPTSTR buffer, DWORD size);

inline HMODULE LoadLibrary(LPCTSTR file)
{
    return LoadLibraryW(file);
}
inline HMODULE LoadLibraryEx(LPCTSTR file, HANDLE reserved, DWORD flags)
{
    return LoadLibraryExW(file, reserved, flags);
}
inline HMODULE GetModuleHandle(LPCTSTR name)
{
    return GetModuleHandleW(name);
}
inline DWORD GetModuleFileName(HMODULE module, LPTSTR buffer, DWORD size)
{
    return GetModuleFileNameW(module, buffer, size);
}

namespace win {

// The loader's reason for the calling thread's last failure, empty when there was none.
std::string lastErrorText();
void setLastError(DWORD code, std::string text);

// The module that holds this address (a function or variable of it), without adding a
// reference: how a library finds its own instance handle.
HMODULE moduleFromAddress(const void* address);
// The module's file path; empty when the handle is not a loaded module.
std::string moduleFileName(HMODULE module);

} // namespace win
