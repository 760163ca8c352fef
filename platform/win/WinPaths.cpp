// Folder and path functions: "\" accepted as separator, the user's XDG folders for Windows' ones.
#include "platform/win/WinPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace win {

std::string toNativePath(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string tempFolder()
{
    const char* env = std::getenv("TMPDIR");
    std::string folder = env && *env ? env : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string localAppDataFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

} // namespace win

DWORD GetTempPathW(DWORD size, LPTSTR buffer)
{
    const std::string folder = win::tempFolder();
    if (!buffer || size <= folder.size())
        return static_cast<DWORD>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<DWORD>(folder.size());
}

int _waccess(LPCTSTR path, int mode)
{
    if (!path || (mode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    const int how = mode == 0 ? F_OK : ((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0);
    return ::access(win::toNativePath(path).c_str(), how) == 0 ? 0 : -1;
}
