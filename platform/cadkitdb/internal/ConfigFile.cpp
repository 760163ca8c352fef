// Reading the user's configuration file and writing a run's changes into it.
#include "platform/cadkitdb/internal/ConfigFile.h"

#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cadkitdb {
namespace {

namespace fs = std::filesystem;

std::string fileName(const std::string& path)
{
    return std::string("Konfigurationsdatei '") + path + "'";
}

// The whole text of the file; empty for a missing file.
tvx::Result<std::string> readConfigText(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return std::string();
    // Looked at before it is opened: opening a pipe in its place would wait for a writer.
    if (!fs::is_regular_file(path, ec))
        return tvx::Error{1,
                          fileName(path) + " ist keine gewöhnliche Datei und wird nicht gelesen."};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return tvx::Error{1, fileName(path) + " kann nicht gelesen werden."};
    // Read in pieces up to one byte beyond the bound, which tells a file too large for one, also
    // one that grew after it was looked at.
    std::string text;
    char piece[1 << 16];
    while (text.size() <= kMostConfigBytes && in.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return tvx::Error{1, fileName(path) + " kann nicht gelesen werden."};
    if (text.size() > kMostConfigBytes)
        return tvx::Error{1, fileName(path) + " ist größer als " +
                                 std::to_string(kMostConfigBytes >> 20) +
                                 " MB und keine Konfiguration."};
    return text;
}

// One line of the file without its line break (and a '\r' before it).
struct ConfigLine {
    std::string_view raw; // as the file holds it, the break left out
    std::string_view text;
};

template <typename Fn> void forEachLine(std::string_view text, Fn&& fn)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        ConfigLine line{text.substr(at, end - at), text.substr(at, end - at)};
        if (!line.text.empty() && line.text.back() == '\r')
            line.text.remove_suffix(1);
        fn(line);
        at = end + 1;
    }
}

// The name and record of a line; nothing for a line that holds no setting (empty, a comment)
// and `bad` for one that cannot be read.
struct ParsedLine {
    bool entry = false;
    bool bad = false;
    std::string name;
    VarRecord record;
};

ParsedLine parseLine(std::string_view line)
{
    ParsedLine parsed;
    if (line.empty() || line[0] == '#')
        return parsed;
    parsed.entry = true;
    const std::size_t t1 = line.find('\t');
    const std::size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    std::optional<VarValue> value;
    int saveType = -1;
    if (t2 != std::string_view::npos) {
        const std::string_view type = line.substr(t1 + 1, t2 - t1 - 1);
        if (type.size() == 1 && type[0] >= '0' && type[0] <= '5')
            saveType = type[0] - '0';
        value = decodeValue(std::string(line.substr(t2 + 1)));
    }
    parsed.name = t1 == std::string_view::npos ? std::string() : std::string(line.substr(0, t1));
    if (!value || saveType < 0 || !isValidVarName(parsed.name)) {
        parsed.bad = true;
        return parsed;
    }
    parsed.record = VarRecord{std::move(*value), saveType};
    return parsed;
}

std::string lineFor(const std::string& name, const VarRecord& record)
{
    return name + '\t' + std::to_string(record.saveType) + '\t' + encodeValue(record.value);
}

// Held while a run reads, merges and writes the file: a lock on the file itself, so that nothing
// stands beside it. Every write puts a new file in its place, so a lock counts only while the
// file it is on is the one at the name: a run that got the lock of a file replaced meanwhile
// tries again on the one there now. The system lets a lock go when its process ends, however it
// ends.
class ConfigLock {
public:
    ConfigLock() = default;
    ConfigLock(const ConfigLock&) = delete;
    ConfigLock& operator=(const ConfigLock&) = delete;
    ~ConfigLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    tvx::Status take(const std::string& path)
    {
        // Another run holds it only while it writes; one that never lets go is waited for a
        // while, not for ever.
        constexpr auto kLongestWait = std::chrono::seconds(30);
        const auto until = std::chrono::steady_clock::now() + kLongestWait;
        for (;;) {
            if (m_fd < 0) {
                // A file not yet there is made empty, which reads as no settings. Never waiting
                // on a pipe in its place; a file the user made read-only is locked as it is.
                m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
                if (m_fd < 0 && errno == EACCES)
                    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                struct stat status {};
                if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
                    const int err = m_fd < 0 ? errno : EINVAL;
                    return tvx::Error{1, fileName(path) + " kann nicht gesperrt werden: " +
                                             std::strerror(err) + "."};
                }
            }
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                struct stat locked {
                }, named{};
                if (::fstat(m_fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
                    locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
                    return tvx::success();
                // The run before put a new file in place of the one this lock is on.
                ::close(m_fd);
                m_fd = -1;
                continue;
            }
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() >= until)
                return tvx::Error{1, fileName(path) + " ist von einem anderen Lauf gesperrt."};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    int m_fd = -1;
};

std::string namesOf(const ConfigVars& vars)
{
    std::string names;
    for (const auto& [name, record] : vars)
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

} // namespace

bool isValidVarName(const std::string& name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

ConfigContent parseConfigText(std::string_view text, const std::string& path)
{
    ConfigContent content;
    int lineNo = 0;
    forEachLine(text, [&](const ConfigLine& line) {
        ++lineNo;
        ParsedLine parsed = parseLine(line.text);
        if (!parsed.entry)
            return;
        if (parsed.bad) {
            content.problems.push_back(fileName(path) + ", Zeile " + std::to_string(lineNo) +
                                       ": Eintrag nicht lesbar, übersprungen.");
            return;
        }
        content.vars.emplace_back(std::move(parsed.name), std::move(parsed.record));
    });
    return content;
}

tvx::Result<ConfigContent> readConfigFile(const std::string& path)
{
    auto text = readConfigText(path);
    if (!text)
        return text.error();
    return parseConfigText(*text, path);
}

std::string mergeConfigText(std::string_view text, const ConfigVars& changes)
{
    // Names compare as the store compares them, without regard to case.
    std::map<std::string, const std::pair<std::string, VarRecord>*> changed;
    for (const auto& change : changes)
        changed[host::db::upperKey(change.first)] = &change;
    std::set<std::string> written;
    // The line break the file uses, for the lines added too.
    std::string_view lineBreak = "\n";
    std::string merged;
    merged.reserve(text.size() + 64 * changes.size());
    if (text.empty())
        merged += "# TARVEX\n";
    forEachLine(text, [&](const ConfigLine& line) {
        lineBreak = line.raw.size() > line.text.size() ? "\r\n" : "\n";
        const ParsedLine parsed = parseLine(line.text);
        const std::string key = parsed.entry ? host::db::upperKey(parsed.name) : std::string();
        const auto it = parsed.entry && !parsed.bad ? changed.find(key) : changed.end();
        if (it == changed.end()) {
            // A last line the file did not end gets its break here.
            merged.append(line.raw);
            merged += '\n';
            return;
        }
        if (written.insert(key).second) {
            merged += lineFor(it->second->first, it->second->second);
            merged += lineBreak;
        }
    });
    for (const auto& [key, change] : changed)
        if (!written.count(key))
            (merged += lineFor(change->first, change->second)) += lineBreak;
    return merged;
}

tvx::Status saveConfigChanges(const std::string& path, const ConfigVars& changes)
{
    if (changes.empty())
        return tvx::success();
    const std::string refused =
        " Die Einstellungen dieses Laufs wurden nicht gespeichert: " + namesOf(changes) + ".";
    ConfigLock lock;
    if (const tvx::Status locked = lock.take(path); !locked)
        return tvx::Error{1, locked.error().message + refused};
    // What is there now: another run or a hand edit may have changed it since this run read it.
    auto text = readConfigText(path);
    if (!text)
        return tvx::Error{1, text.error().message + refused};
    const ConfigContent now = parseConfigText(*text, path);
    if (!now.problems.empty())
        return tvx::Error{1, now.problems.front() + " " + fileName(path) +
                                 " ist beschädigt und bleibt unverändert." + refused};
    const std::string merged = mergeConfigText(*text, changes);
    if (merged == *text)
        return tvx::success();
    // Replaced whole through a staging file of its own: a failed write keeps the settings that
    // were there, and no fixed name beside the file can be a link planted to redirect it.
    if (const tvx::Status written = host::dxf::writeFileAtomically(path, merged); !written)
        return tvx::Error{1, fileName(path) +
                                 " kann nicht geschrieben werden: " + written.error().message};
    return tvx::success();
}

} // namespace cadkitdb
