// CLogger: the process's one log, a text file per start in a log folder.
#include "platform/basekit/CLogger.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace basekit {
namespace {

namespace fs = std::filesystem;

struct LogState {
    std::mutex mutex;
    std::string folder;
    std::string file;
    // The last log this process made: only that one is opened again, never a file found there.
    std::string created;
    bool refusalSaid = false;
    std::FILE* out = nullptr;
};

LogState& state()
{
    static LogState s;
    return s;
}

std::string timeText(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}

void writeLine(LogState& s, const std::string& line)
{
    if (!s.out)
        return;
    std::fputs(line.c_str(), s.out);
    std::fputc('\n', s.out);
    std::fflush(s.out);
}

} // namespace

void CLogger::SetLogDir(const CString& folder)
{
    std::lock_guard lock(state().mutex);
    state().folder = folder.str();
}

CString CLogger::GetLogDir()
{
    std::lock_guard lock(state().mutex);
    return CString(state().folder);
}

namespace {

// The names the suite gives its logs, "TARVEX_<yyyymmdd>_<hhmmss>_<pid>.log": only these are ever
// removed, whatever else a user keeps in the folder (or in a folder the log folder leads to).
bool isOwnLogName(const std::string& name)
{
    static constexpr std::string_view kPrefix = "TARVEX_";
    static constexpr std::string_view kSuffix = ".log";
    if (name.size() <= kPrefix.size() + 16 + kSuffix.size() || name.rfind(kPrefix, 0) != 0 ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return false;
    const std::string_view middle(name.data() + kPrefix.size(),
                                  name.size() - kPrefix.size() - kSuffix.size());
    const auto digits = [](std::string_view text) {
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return middle.size() > 16 && digits(middle.substr(0, 8)) && middle[8] == '_' &&
           digits(middle.substr(9, 6)) && middle[15] == '_' && digits(middle.substr(16));
}

// A log of the folder that a purge may remove: its name, when it was last written.
struct OwnLog {
    std::string name;
    struct timespec written {};
};

bool newer(const OwnLog& a, const OwnLog& b)
{
    if (a.written.tv_sec != b.written.tv_sec)
        return a.written.tv_sec > b.written.tv_sec;
    if (a.written.tv_nsec != b.written.tv_nsec)
        return a.written.tv_nsec > b.written.tv_nsec;
    return a.name > b.name;
}

// The suite's own logs in the log folder, the running one left out. The folder is opened without
// following a link (a log folder that is a link is not the suite's to clean: nothing is listed),
// and only plain files are listed, never a link. `folder` gets the folder's descriptor (or -1).
std::vector<OwnLog> ownLogs(const LogState& s, int& folder)
{
    std::vector<OwnLog> logs;
    folder = -1;
    if (s.folder.empty())
        return logs;
    folder = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return logs;
    const int listed = ::dup(folder);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return logs;
    }
    const std::string running = fs::path(s.file).filename().string();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isOwnLogName(name) || (!s.file.empty() && name == running))
            continue;
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        logs.push_back({name, status.st_mtim});
    }
    ::closedir(dir);
    return logs;
}

// A log is locked by the process that writes it for as long as it writes it (the system lets the
// lock go when the process ends, however it ends). The log is opened without following a link
// and without waiting; -1 when it is gone, is no plain file or is locked: a running process still
// writes it. Otherwise the descriptor, holding the lock, so that no process takes the log up
// while it is removed.
int lockFinishedLog(int folder, const std::string& name)
{
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isFinished(int folder, const OwnLog& log)
{
    const int fd = lockFinishedLog(folder, log.name);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Removes the logs whose writers have ended; a log some process still writes stays.
int removeLogs(int folder, const std::vector<OwnLog>& logs)
{
    int removed = 0;
    for (const OwnLog& log : logs) {
        const int fd = lockFinishedLog(folder, log.name);
        if (fd < 0)
            continue;
        if (::unlinkat(folder, log.name.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace

int CLogger::PurgeLogFiles(int days)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    int folder = -1;
    std::vector<OwnLog> logs = ownLogs(s, folder);
    if (folder < 0)
        return 0;
    const std::time_t limit = std::time(nullptr) - static_cast<std::time_t>(days) * 24 * 3600;
    std::vector<OwnLog> old;
    for (OwnLog& log : logs)
        if (log.written.tv_sec < limit)
            old.push_back(std::move(log));
    const int removed = removeLogs(folder, old);
    ::close(folder);
    return removed;
}

int CLogger::KeepNewestLogFiles(int count)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    int folder = -1;
    std::vector<OwnLog> logs = ownLogs(s, folder);
    if (folder < 0)
        return 0;
    // The one being written counts among the newest. The logs other running processes write
    // are never removed and do not count: runs at once must not take each other's logs away,
    // nor have the ended runs' logs removed for them.
    std::erase_if(logs, [folder](const OwnLog& log) { return !isFinished(folder, log); });
    const std::size_t keep =
        static_cast<std::size_t>(std::max(0, count - (s.file.empty() ? 0 : 1)));
    int removed = 0;
    if (logs.size() > keep) {
        std::sort(logs.begin(), logs.end(), newer);
        logs.erase(logs.begin(), logs.begin() + static_cast<std::ptrdiff_t>(keep));
        removed = removeLogs(folder, logs);
    }
    ::close(folder);
    return removed;
}

bool CLogger::Start()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.out)
        return true;
    if (s.folder.empty())
        return false;
    std::error_code ec;
    fs::create_directories(s.folder, ec);
    const std::string name =
        "TARVEX_" + timeText("%Y%m%d_%H%M%S") + "_" + std::to_string(getpid()) + ".log";
    const std::string path = (fs::path(s.folder) / name).string();
    // A new file of its own, never one found at its name: a link planted there would have the log
    // written wherever it leads. Only this process's own earlier log (started again within the
    // same second) is taken up again.
    const int flags = path == s.created
                          ? O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC
                          : O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = -1;
    // Locked for as long as this process writes it, which tells a purge of another process to
    // leave it. A purge may have taken the new file for an ended run's in the moment before the
    // lock: it is made again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0)
            break;
        struct stat status {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0)
            break;
        ::close(fd);
        fd = -1;
        errno = EAGAIN;
    }
    std::FILE* out = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (!out) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        // Said once: the run goes on without a log.
        if (!s.refusalSaid) {
            s.refusalSaid = true;
            std::fprintf(stderr, "No log is kept: \"%s\" cannot be made (%s).\n", path.c_str(),
                         err == EEXIST ? "something is there already" : std::strerror(err));
        }
        return false;
    }
    s.out = out;
    s.file = path;
    s.created = path;
    return true;
}

void CLogger::Stop()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.out)
        std::fclose(s.out);
    s.out = nullptr;
    s.file.clear();
}

bool CLogger::IsStarted()
{
    std::lock_guard lock(state().mutex);
    return state().out != nullptr;
}

CString CLogger::GetLogFile()
{
    std::lock_guard lock(state().mutex);
    return CString(state().file);
}

void CLogger::WriteStartup(const CString& revision)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    writeLine(s, "==== " + timeText("%Y-%m-%d %H:%M:%S") + " start, process " +
                     std::to_string(getpid()));
    writeLine(s, "==== " + revision.str());
}

void CLogger::Write(const char* tag, const char* format, ...)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.out)
        return;
    if (!format) {
        writeLine(s, timeText("%Y-%m-%d %H:%M:%S") + " [" + (tag ? tag : "") + "] ");
        return;
    }
    char fixed[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(fixed, sizeof fixed, format, args);
    va_end(args);
    std::string text;
    if (needed >= static_cast<int>(sizeof fixed)) {
        text.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(static_cast<std::size_t>(needed));
    } else if (needed > 0) {
        text = fixed;
    }
    va_end(copy);
    writeLine(s, timeText("%Y-%m-%d %H:%M:%S") + " [" + (tag ? tag : "") + "] " + text);
}

} // namespace basekit
