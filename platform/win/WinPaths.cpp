// Folder and path functions: "\" accepted as separator, the user's XDG folders for Windows' ones.
#include "platform/win/WinPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    // Callers append names directly, so "/var/tmp" becomes "/var/tmp/" and "/tmp/" stays as it is.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string privateTempFolder()
{
    // A folder of the user's own that nobody else can write: not a link, owned by the user,
    // closed to everyone else.
    std::string folder = tempFolder();
    const uid_t user = ::getuid();
    folder += "tarvex-" + std::to_string(user);
    // An existing entry is no failure yet; the checks below decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    // lstat looks at the entry itself, so a link to a folder fails the S_ISDIR test. The mask 077
    // covers all group and other rights: mode 0750 leaves 050 and is refused.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user ||
        (info.st_mode & 077) != 0)
        return {};
    return folder + "/";
}

std::string newPrivateTempFile(std::string_view fileName)
{
    // The file goes into the user's own temporary folder under a name made anew for each file.
    std::string folder = privateTempFolder();
    if (folder.empty())
        return {};
    folder.pop_back();
    std::string name(fileName);
    // The last dot starts the suffix: "plan.dwg" becomes "plan-XXXXXX.dwg" and "a.tar.gz" becomes
    // "a.tar-XXXXXX.gz". Without a dot the suffix is empty.
    const std::size_t dot = name.rfind('.');
    const std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot);
    name.resize(name.size() - suffix.size());
    std::string path = folder + "/" + name + "-XXXXXX" + suffix;
    // mkstemps replaces the X's inside the path and creates the file in the same step, so the name
    // stays taken once the descriptor is closed. It needs the suffix length to find the X's, 4 for
    // ".dwg".
    const int fd = ::mkstemps(path.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

std::string localAppDataFolder()
{
    // A variable that is set but empty counts as unset. The folder is only named here, not
    // created.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

std::string stateFolder()
{
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state";
}

std::string existingLocalAppDataFolder()
{
    const std::string folder = localAppDataFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error of the creation is not looked at, since this test alone decides whether the folder
    // is there.
    return std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

} // namespace win

DWORD GetTempPathW(DWORD size, LPTSTR buffer)
{
    const std::string folder = win::tempFolder();
    // The size must also cover the terminator: for "/tmp/" a size of 5 copies nothing and returns
    // 6, while a size of 6 copies the path and returns 5.
    if (!buffer || size <= folder.size())
        return static_cast<DWORD>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<DWORD>(folder.size());
}

int _waccess(LPCTSTR path, int mode)
{
    // Any bit other than 2 and 4 is refused, so mode 1 gives EINVAL.
    if (!path || (mode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    const int how = mode == 0 ? F_OK : ((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0);
    return ::access(win::toNativePath(path).c_str(), how) == 0 ? 0 : -1;
}

namespace win {
namespace {

// A snapshot of one walk: the matches as name and path, and the index of the entry that
// FindNextFileW reports next. Files added to the folder later do not appear.
struct FindState {
    std::vector<std::pair<std::string, std::filesystem::path>> entries;
    std::size_t next = 0;
};

std::mutex& findMutex()
{
    static std::mutex m;
    return m;
}

// Owns the open walks, keyed by the address of their state, which is also the handle. Access it
// only with findMutex held.
std::map<HANDLE, std::unique_ptr<FindState>>& findStates()
{
    static std::map<HANDLE, std::unique_ptr<FindState>> states;
    return states;
}

void fill(const std::string& name, const std::filesystem::path& path, LPWIN32_FIND_DATAW data)
{
    std::error_code ec;
    *data = WIN32_FIND_DATAW{};
    const bool folder = std::filesystem::is_directory(path, ec);
    data->dwFileAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    if (!folder) {
        const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(path, ec));
        // The size is split into 32-bit halves: 5 GiB (0x140000000) gives high 1 and low
        // 0x40000000.
        data->nFileSizeLow = static_cast<DWORD>(size & 0xffffffffu);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    // Names longer than 259 bytes are cut so that the terminator fits.
    std::snprintf(data->cFileName, sizeof data->cFileName, "%s", name.c_str());
}

} // namespace
} // namespace win

HANDLE FindFirstFileW(LPCTSTR pattern, LPWIN32_FIND_DATAW data)
{
    if (!pattern || !data) {
        win::setLastError(ERROR_INVALID_PARAMETER, "no pattern or no result record");
        return INVALID_HANDLE_VALUE;
    }
    const std::filesystem::path full(win::toNativePath(pattern));
    // A pattern without a folder part, such as "*.dwg", searches the current folder.
    const std::filesystem::path folder = full.has_parent_path() ? full.parent_path() : ".";
    std::string mask = full.filename().string();
    if (mask == "*.*") // every name, with or without a dot, as on Windows
        mask = "*";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        win::setLastError(ERROR_PATH_NOT_FOUND, "no folder " + folder.string());
        return INVALID_HANDLE_VALUE;
    }
    auto state = std::make_unique<win::FindState>();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Windows matches names regardless of case.
        if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            state->entries.emplace_back(name, entry.path());
    }
    // The directory iterator promises no order; sorting makes the walk go by name.
    std::sort(state->entries.begin(), state->entries.end());
    if (state->entries.empty()) {
        win::setLastError(ERROR_FILE_NOT_FOUND, "nothing matches " + std::string(pattern));
        return INVALID_HANDLE_VALUE;
    }
    win::fill(state->entries[0].first, state->entries[0].second, data);
    // The first match is already in the caller's record, so the next call starts with the second.
    state->next = 1;
    // The address is taken before the move below empties the pointer. The lock is needed only for
    // the map, so the folder is read without holding it.
    HANDLE handle = state.get();
    std::lock_guard lock(win::findMutex());
    win::findStates().emplace(handle, std::move(state));
    return handle;
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data)
{
    // Held until the record is filled, so that a FindClose on another thread cannot destroy the
    // state in between.
    std::lock_guard lock(win::findMutex());
    auto it = win::findStates().find(find);
    if (it == win::findStates().end() || !data) {
        win::setLastError(ERROR_INVALID_HANDLE, "not a folder walk");
        return FALSE;
    }
    auto& state = *it->second;
    if (state.next >= state.entries.size()) {
        // Reaching the end does not close the walk; its state stays in the map until FindClose.
        win::setLastError(ERROR_NO_MORE_FILES, {});
        return FALSE;
    }
    win::fill(state.entries[state.next].first, state.entries[state.next].second, data);
    ++state.next;
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    std::lock_guard lock(win::findMutex());
    // Erasing destroys the state. A later walk may get the same address, so a closed handle must
    // not be used again. A handle that is not in the map, such as INVALID_HANDLE_VALUE, gives
    // FALSE.
    return win::findStates().erase(find) ? TRUE : FALSE;
}
