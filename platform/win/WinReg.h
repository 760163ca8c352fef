// The Win32 registry functions over win::Registry. Texts are UTF-8 (TCHAR is char); string data
// is returned with its terminator and sizes count bytes, as the Win32 functions do.
#pragma once

#include "platform/win/WinTypes.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

// A 64-bit time split into two halves. RegEnumKeyExW hands it back as zero, so it tells nothing
// about when a key changed.
struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

// These handles are fixed numbers, not addresses of records. KeyTable::find compares with the same
// four values, so both lists must change together. The cast starts from uintptr_t, so a 64-bit
// build keeps 0x80000000 without sign extension.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003u});

// Value types, dispositions and access bits share one enum and partly the same numbers: 1 is
// REG_SZ, REG_CREATED_NEW_KEY and KEY_QUERY_VALUE. What a number means follows from the parameter
// it travels in.
enum : DWORD {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    // RegSetValueExW takes this type only with a size of exactly 8, as it takes REG_DWORD only
    // with 4.
    REG_QWORD = 11,
    REG_OPTION_NON_VOLATILE = 0,
    REG_CREATED_NEW_KEY = 1,
    REG_OPENED_EXISTING_KEY = 2,
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    // A combined mask: KEY_READ contains KEY_QUERY_VALUE and KEY_ENUMERATE_SUB_KEYS (1 + 8), and
    // KEY_WRITE after it contains KEY_SET_VALUE and KEY_CREATE_SUB_KEY (2 + 4).
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
    // The two view flags travel in the access argument, which opening and creating ignore, so both
    // lead to the same key.
    KEY_WOW64_64KEY = 0x0100,
    KEY_WOW64_32KEY = 0x0200,
};

// Access rights are accepted and not enforced: the file belongs to the user.
LONG RegOpenKeyExW(HKEY key, LPCTSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExW(HKEY key, LPCTSTR subKey, DWORD reserved, LPTSTR keyClass, DWORD options,
                     REGSAM access, const void* security, PHKEY result, LPDWORD disposition);
LONG RegQueryValueExW(HKEY key, LPCTSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
LONG RegSetValueExW(HKEY key, LPCTSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// Each handle that opening or creating returns owns a record until it is closed here, even when
// two handles name the same key.
LONG RegCloseKey(HKEY key);
// nameSize: in, the buffer's size in characters; out, the name's length without terminator.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPTSTR keyClass, LPDWORD classSize, FILETIME* lastWrite);
LONG RegEnumValueW(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegDeleteValueW(HKEY key, LPCTSTR name);
// A key with subkeys is refused (ERROR_ACCESS_DENIED).
LONG RegDeleteKeyW(HKEY key, LPCTSTR subKey);

// The names without W are functions that forward to the W forms; with TCHAR as char both take the
// same UTF-8 text.
inline LONG RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    return RegOpenKeyExW(key, subKey, options, access, result);
}
inline LONG RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD reserved, LPTSTR keyClass, DWORD options,
                           REGSAM access, const void* security, PHKEY result, LPDWORD disposition)
{
    return RegCreateKeyExW(key, subKey, reserved, keyClass, options, access, security, result,
                           disposition);
}
inline LONG RegQueryValueEx(HKEY key, LPCTSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                            LPDWORD size)
{
    return RegQueryValueExW(key, name, reserved, type, data, size);
}
inline LONG RegSetValueEx(HKEY key, LPCTSTR name, DWORD reserved, DWORD type, const BYTE* data,
                          DWORD size)
{
    return RegSetValueExW(key, name, reserved, type, data, size);
}
inline LONG RegEnumKeyEx(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD reserved,
                         LPTSTR keyClass, LPDWORD classSize, FILETIME* lastWrite)
{
    return RegEnumKeyExW(key, index, name, nameSize, reserved, keyClass, classSize, lastWrite);
}
inline LONG RegEnumValue(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD reserved,
                         LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return RegEnumValueW(key, index, name, nameSize, reserved, type, data, dataSize);
}
inline LONG RegDeleteValue(HKEY key, LPCTSTR name)
{
    return RegDeleteValueW(key, name);
}
inline LONG RegDeleteKey(HKEY key, LPCTSTR subKey)
{
    return RegDeleteKeyW(key, subKey);
}
