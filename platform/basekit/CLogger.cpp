// CLogger: the process's one log, a text file per start in a log folder.
#include "platform/basekit/CLogger.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace basekit {
namespace {

namespace fs = std::filesystem;

struct LogState {
    std::mutex mutex;
    std::string folder;
    std::string file;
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

int CLogger::PurgeLogFiles(int days)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    if (s.folder.empty() || !fs::is_directory(s.folder, ec))
        return 0;
    const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24) * days;
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(s.folder, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".log")
            continue;
        if (entry.path().string() == s.file)
            continue;
        const auto written = entry.last_write_time(ec);
        if (!ec && written < limit && fs::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

int CLogger::KeepNewestLogFiles(int count)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    if (s.folder.empty() || !fs::is_directory(s.folder, ec))
        return 0;
    std::vector<std::pair<fs::file_time_type, fs::path>> logs;
    for (const auto& entry : fs::directory_iterator(s.folder, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".log" ||
            entry.path().string() == s.file)
            continue;
        logs.emplace_back(entry.last_write_time(ec), entry.path());
    }
    // The one being written counts among the newest.
    const size_t keep = static_cast<size_t>(std::max(0, count - (s.file.empty() ? 0 : 1)));
    if (logs.size() <= keep)
        return 0;
    std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    int removed = 0;
    for (size_t i = keep; i < logs.size(); ++i)
        if (fs::remove(logs[i].second, ec))
            ++removed;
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
    s.out = std::fopen(path.c_str(), "a");
    if (!s.out)
        return false;
    s.file = path;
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
