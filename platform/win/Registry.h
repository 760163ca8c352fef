// The registry kept as one text file per user: hives, keys and typed values.
#pragma once

#include "platform/Result.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users };

// Registry value types by their Win32 numbers.
enum class RegType : DWORD { String = 1, ExpandString = 2, Binary = 3, Dword = 4, Qword = 11 };

// A typed value. Texts are held as UTF-8 without a terminator; numbers as little-endian bytes.
struct RegValue {
    RegType type = RegType::String;
    std::string bytes;

    static RegValue text(std::string_view s, RegType type = RegType::String);
    static RegValue dword(std::uint32_t n);
    static RegValue qword(std::uint64_t n);
    static RegValue binary(std::string_view raw);

    bool isText() const { return type == RegType::String || type == RegType::ExpandString; }
    // The number of a DWORD or QWORD value; nothing for other types.
    std::optional<std::uint64_t> number() const;

    friend bool operator==(const RegValue&, const RegValue&) = default;
};

// The store behind the Win32 registry functions. Key paths are written with "\" between
// names; keys and value names are found regardless of case and keep the case they were
// created with. Every change is written to the file at once (temporary file and rename), so
// a second process, or a second Registry on the same file, sees it. A file changed by another
// process is read again before the next access.
class Registry {
public:
    // Reads the file; a missing file is an empty registry.
    explicit Registry(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }
    // How the last read went. A damaged file is reported on stderr, set aside as
    // "<file>.damaged" and the store starts empty; this then holds the reason.
    tvx::Status loadStatus() const;

    bool hasKey(Hive hive, std::string_view path);
    // Creates the key and any missing parents; an existing key is fine.
    tvx::Status createKey(Hive hive, std::string_view path);
    // As on Windows, a key that still has subkeys is not deleted (ERROR_ACCESS_DENIED).
    tvx::Status deleteKey(Hive hive, std::string_view path);

    std::optional<RegValue> value(Hive hive, std::string_view path, std::string_view name);
    // The key must exist (ERROR_FILE_NOT_FOUND otherwise). An empty name is the default value.
    tvx::Status setValue(Hive hive, std::string_view path, std::string_view name,
                         const RegValue& value);
    tvx::Status deleteValue(Hive hive, std::string_view path, std::string_view name);

    // Names of the direct subkeys, sorted regardless of case; nothing when the key is missing.
    std::optional<std::vector<std::string>> subKeyNames(Hive hive, std::string_view path);
    // Value names in the order they were first set.
    std::optional<std::vector<std::string>> valueNames(Hive hive, std::string_view path);

    // Default file: $TVX_REGISTRY_FILE, else $XDG_CONFIG_HOME/tarvex/registry, else
    // ~/.config/tarvex/registry.
    static std::filesystem::path defaultFile();

private:
    struct Key {
        std::string path; // as created, for enumeration
        std::vector<std::pair<std::string, RegValue>> values;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Per hive: folded key path -> key. The hive's root is the key with the empty path.
    using Tree = std::map<Hive, std::map<std::string, Key>>;

    void refreshIfChanged();
    tvx::Status load();
    tvx::Status save(const Tree& tree);
    Key* findKey(Hive hive, std::string_view path);
    // Applies a change to a copy, writes it, and keeps it only when the write succeeded. A change
    // that leaves the registry as it was writes nothing.
    template <typename Change> tvx::Status commit(Change change);

    std::filesystem::path m_file;
    Tree m_tree;
    tvx::Status m_loadStatus = tvx::success();
    std::optional<std::filesystem::file_time_type> m_seenTime;
    std::uintmax_t m_seenSize = 0;
    std::recursive_mutex m_mutex;
};

// The process's registry, on Registry::defaultFile(); opened again when that file changes
// (a test or the host pointing TVX_REGISTRY_FILE elsewhere), so callers ask for it each time
// rather than keeping the reference.
Registry& registry();

} // namespace win
