// Folder and path functions: "\" accepted as separator, the user's XDG folders for Windows' ones.
#pragma once

#include "platform/win/WinModule.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>

// The temporary folder ($TMPDIR, else /tmp) with a trailing separator. Returns its length;
// when the buffer is too small, the size needed with the terminator, and nothing is copied.
DWORD GetTempPathW(DWORD size, LPTSTR buffer);
inline DWORD GetTempPath(DWORD size, LPTSTR buffer)
{
    return GetTempPathW(size, buffer);
}

namespace win {

// A path written the Windows way as a path of this system: "\" becomes "/".
std::string toNativePath(std::string_view path);
// The temporary folder with a trailing "/".
std::string tempFolder();
// The folder of the temporary folder that only the user may use, made when missing, with a
// trailing "/"; empty when it cannot be made or is not the user's own (a link, another owner,
// open to others).
std::string privateTempFolder();
// A new empty file named after `fileName` with a unique part before its extension, in a folder
// of the temporary folder that only the user may use; empty when none can be made. The
// temporary folder is shared by every user: no other user's file or link can stand in its place.
std::string newPrivateTempFile(std::string_view fileName);
// The user's local application-data folder: $XDG_DATA_HOME, else ~/.local/share (no trailing "/").
std::string localAppDataFolder();
// The user's state folder, where logs belong: $XDG_STATE_HOME, else ~/.local/state (no trailing
// "/").
std::string stateFolder();
// The same folder, made with its parents when it is missing: on Windows it always exists. Empty
// when it is not there and cannot be made (a file in the way, no right to create it).
std::string existingLocalAppDataFolder();

} // namespace win

// 0 when the file or folder exists (mode 0) or allows the access asked for (2 write, 4 read,
// 6 both), else -1 with errno set; the path may use "\" separators.
int _waccess(LPCTSTR path, int mode);

enum : DWORD {
    FILE_ATTRIBUTE_DIRECTORY = 0x10,
    FILE_ATTRIBUTE_NORMAL = 0x80,
};

constexpr int MAX_PATH = 260;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes = 0;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    char cFileName[MAX_PATH] = {};
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using WIN32_FIND_DATA = WIN32_FIND_DATAW;

// A folder walk: `pattern` is a folder and a name pattern with * and ? ("C:\Daten\*.dwg",
// "*.*" is every name). "." and ".." are not reported. Returns INVALID_HANDLE_VALUE when
// nothing matches (GetLastError ERROR_FILE_NOT_FOUND) or the folder is missing
// (ERROR_PATH_NOT_FOUND).
HANDLE FindFirstFileW(LPCTSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);
inline HANDLE FindFirstFile(LPCTSTR pattern, LPWIN32_FIND_DATAW data)
{
    return FindFirstFileW(pattern, data);
}
inline BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATAW data)
{
    return FindNextFileW(find, data);
}
