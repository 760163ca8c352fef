// The basic Windows type names, handles and constants the suite's code is written with.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;

// Text is UTF-8 throughout: TCHAR is char.
using TCHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

#ifndef TRUE
// Guarded because another header may have defined it already.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A module handle is the handle dlopen gave for the loaded library.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

// Only declared, so a handle can be passed and compared but not dereferenced, and the compiler
// keeps window, key and module handles apart.
struct HWND__;
using HWND = HWND__*;

// An HKEY carries either one of the predefined numbers or the address of a record in the
// registry's key table; both are only compared.
struct HKEY__;
using HKEY = HKEY__*;

// Packs red into the lowest byte, then green and blue: RGB(255, 128, 0) is 0x0080FF. Each part is
// cut to 8 bits, so 256 becomes 0.
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr int GetRValue(COLORREF c)
{
    return static_cast<int>(c & 0xff);
}
constexpr int GetGValue(COLORREF c)
{
    return static_cast<int>((c >> 8) & 0xff);
}
// The shift brings blue down to the lowest byte and the mask drops what lies above: 0x0A80FF gives
// 10.
constexpr int GetBValue(COLORREF c)
{
    return static_cast<int>((c >> 16) & 0xff);
}

// Win32 error codes the stand-ins return.
enum : LONG {
    // Success is zero, so a result has to be compared with this and not tested as true.
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_WRITE_FAULT = 29,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_MOD_NOT_FOUND = 126,
    ERROR_PROC_NOT_FOUND = 127,
    ERROR_BAD_EXE_FORMAT = 193,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_BADDB = 1009,
    ERROR_REGISTRY_CORRUPT = 1015,
};

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
