// Folder and path functions: "\" accepted as separator, the user's XDG folders for Windows' ones.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>

// The temporary folder ($TMPDIR, else /tmp) with a trailing separator. Returns its length;
// when the buffer is too small, the size needed with the terminator, and nothing is copied.
DWORD GetTempPathW(DWORD size, LPTSTR buffer);
inline DWORD GetTempPath(DWORD size, LPTSTR buffer) { return GetTempPathW(size, buffer); }

namespace win {

// A path written the Windows way as a path of this system: "\" becomes "/".
std::string toNativePath(std::string_view path);
// The temporary folder with a trailing "/".
std::string tempFolder();
// The user's local application-data folder: $XDG_DATA_HOME, else ~/.local/share (no trailing "/").
std::string localAppDataFolder();

} // namespace win

// 0 when the file or folder exists (mode 0) or allows the access asked for (2 write, 4 read,
// 6 both), else -1 with errno set; the path may use "\" separators.
int _waccess(LPCTSTR path, int mode);
