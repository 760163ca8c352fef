// The registry kept as one text file per user: hives, keys and typed values.
#include "platform/win/Registry.h"

#include "platform/Escapes.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/win/TextConv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

namespace win {
namespace {

namespace fs = std::filesystem;

// Holds typed values under hives and key paths in memory and mirrors them in one text file. A read
// or change of keys takes the mutex and has refreshIfChanged compare the file's time and size with
// those last seen; load rebuilds m_tree when they differ. Changes go through commit, which alters
// a copy of the tree, has save write it whole and only then makes it the current one. Keys lie in
// one flat map per hive under their lower-case path, so parent and subkey are related by path
// prefix alone. formatData and quote write the text that parseData and unquote read.
constexpr std::string_view kHeader = "TARVEX registry 1";
// Windows' own limit of key nesting. A file's key line names every key on its path, so a deeper
// one would make the reader create a key for each of its many prefixes.
constexpr std::size_t kMaxRegistryKeyDepth = 512;

struct HiveName {
    Hive hive;
    std::string_view name;
};
// Used both ways: save turns a Hive into its name, load finds the Hive by an exact, case-sensitive
// match. A new Hive needs a row here, or save would write its key lines without a hive name and
// load would refuse them as an unknown hive.
constexpr HiveName kHiveNames[] = {
    {Hive::ClassesRoot, "HKEY_CLASSES_ROOT"},
    {Hive::CurrentUser, "HKEY_CURRENT_USER"},
    {Hive::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {Hive::Users, "HKEY_USERS"},
};

struct TypeName {
    RegType type;
    std::string_view name;
};
// The word between "=" and ":" on a value line. A new RegType needs a row here and a case in
// parseData, or the file that save writes could not be loaded again.
constexpr TypeName kTypeNames[] = {
    {RegType::String, "sz"},   {RegType::ExpandString, "expand_sz"},
    {RegType::Binary, "hex"},  {RegType::Dword, "dword"},
    {RegType::Qword, "qword"},
};

std::string_view hiveName(Hive hive)
{
    for (const auto& h : kHiveNames)
        if (h.hive == hive)
            return h.name;
    return {};
}

std::string_view typeName(RegType type)
{
    for (const auto& t : kTypeNames)
        if (t.type == type)
            return t.name;
    return {};
}

// The names of a key path: empty names (leading, trailing or doubled "\") are dropped.
std::vector<std::string> splitPath(std::string_view path)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    // Ends once pos has passed the end of the path. "\Software\\App\" gives "Software" and "App";
    // an empty path or one of backslashes alone gives no names, which the callers take as the
    // hive's root.
    while (pos <= path.size()) {
        std::size_t end = path.find('\\', pos);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > pos)
            names.emplace_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return names;
}

// Joins the first `count` names, which must not be more than there are. For "Software" and "App",
// count 1 gives "Software", 2 gives "Software\App", and 0 gives the empty path of the hive's root.
std::string joinPath(const std::vector<std::string>& names, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            out += '\\';
        out += names[i];
    }
    return out;
}

bool hasControlChar(std::string_view s)
{
    // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 character would be
    // negative there and count as control characters.
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A string value's escapes: the backslash, the quote that ends it, line breaks and tab by letter,
// the other control characters in hex.
constexpr tvx::EscapeSet kEscapes{"\\\"nrt", "\\\"\n\r\t", true};

bool isControl(unsigned char c)
{
    return c < 0x20;
}

// Serves value names as well as text data. With quotes and line breaks escaped, an entry stays on
// one line, which load needs because it reads the file line by line.
std::string quote(std::string_view s)
{
    std::string out = "\"";
    tvx::appendEscaped(out, s, kEscapes, isControl);
    return out + "\"";
}

// Reads a quoted string at `pos`; leaves `pos` behind the closing quote.
std::optional<std::string> unquote(std::string_view line, std::size_t& pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    ++pos;
    auto text = tvx::unescapeUntil(line, pos, "\"", kEscapes);
    // A text that runs to the end of the line has no closing quote and is refused. When nothing is
    // returned, pos may already have moved.
    if (!text || pos >= line.size())
        return std::nullopt;
    ++pos;
    return std::move(*text);
}

// Reads plain decimal digits up to `max`; a sign, a space or an empty text gives nothing. `max`
// must be at least 9, or the subtraction in the range check would wrap.
std::optional<std::uint64_t> parseNumber(std::string_view s, std::uint64_t max)
{
    // The largest 64-bit number, 18446744073709551615, has 20 digits. Leading zeros count towards
    // the length too.
    if (s.empty() || s.size() > 20)
        return std::nullopt;
    std::uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Checks before multiplying, so that n cannot overflow. With max 4294967295 and n
        // 429496729, the digit 5 passes, as (max - 5) / 10 is 429496729; the digit 6 is refused,
        // as (max - 6) / 10 is 429496728.
        if (n > (max - digit) / 10)
            return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

// Puts the lowest byte first by shifting, whatever the byte order of the machine: 300 in 4 bytes
// becomes 2c 01 00 00. RegValue::number turns it back.
std::string littleEndian(std::uint64_t n, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((n >> (8 * i)) & 0xff);
    return out;
}

std::string formatData(const RegValue& v)
{
    if (v.isText())
        return quote(v.bytes);
    // number() gives nothing for binary data, which therefore goes on to the hex digits below.
    if (auto n = v.number())
        return std::to_string(*n);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (char c : v.bytes) {
        // Without the unsigned type a byte from 0x80 up could be negative and index outside the
        // digits. The byte 0xa7 gives kHex[10] and kHex[7], so "a7".
        const auto u = static_cast<unsigned char>(c);
        out += kHex[u >> 4];
        out += kHex[u & 15];
    }
    return out;
}

// The counterpart of formatData. The data must fit the type as a whole; anything else gives
// nothing, and load then treats the file as damaged.
std::optional<RegValue> parseData(RegType type, std::string_view data)
{
    switch (type) {
    case RegType::String:
    case RegType::ExpandString: {
        std::size_t pos = 0;
        auto text = unquote(data, pos);
        // Text behind the closing quote is refused: for "a"x, pos is 3 after the quote while the
        // data has 4 characters.
        if (!text || pos != data.size())
            return std::nullopt;
        return RegValue::text(*text, type);
    }
    case RegType::Dword:
        if (auto n = parseNumber(data, 0xffffffffu))
            return RegValue::dword(static_cast<std::uint32_t>(*n));
        return std::nullopt;
    case RegType::Qword:
        if (auto n = parseNumber(data, ~std::uint64_t{0}))
            return RegValue::qword(*n);
        return std::nullopt;
    case RegType::Binary: {
        // Each byte takes two digits, so an odd count cannot be right. No digits at all is a
        // valid, empty binary value.
        if (data.size() % 2)
            return std::nullopt;
        std::string raw;
        for (std::size_t i = 0; i < data.size(); i += 2) {
            const int hi = tvx::hexDigit(data[i]);
            const int lo = tvx::hexDigit(data[i + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            raw += static_cast<char>(hi * 16 + lo);
        }
        return RegValue::binary(raw);
    }
    }
    return std::nullopt;
}

tvx::Error failure(LONG code, std::string message)
{
    return tvx::Error{static_cast<int>(code), std::move(message)};
}

// A free name beside the file for setting a damaged copy aside: earlier copies are kept.
fs::path damagedName(const fs::path& file)
{
    fs::path target = file;
    target += ".damaged";
    std::error_code ec;
    // Gives "registry.damaged" first, then "registry.damaged.2", "registry.damaged.3" and so on,
    // each built from the plain name again so that the suffixes do not pile up. If exists itself
    // fails it returns false, which ends the search with the name at hand.
    for (int n = 2; fs::exists(target, ec); ++n) {
        target = file;
        target += ".damaged." + std::to_string(n);
    }
    return target;
}

} // namespace

RegValue RegValue::text(std::string_view s, RegType type)
{
    return RegValue{type, std::string(s)};
}
RegValue RegValue::dword(std::uint32_t n)
{
    return RegValue{RegType::Dword, littleEndian(n, 4)};
}
RegValue RegValue::qword(std::uint64_t n)
{
    return RegValue{RegType::Qword, littleEndian(n, 8)};
}
RegValue RegValue::binary(std::string_view raw)
{
    return RegValue{RegType::Binary, std::string(raw)};
}

std::optional<std::uint64_t> RegValue::number() const
{
    // The type decides how many bytes are expected. A DWORD or QWORD whose bytes have another
    // length gives nothing rather than a number made from part of them.
    const std::size_t size = type == RegType::Dword ? 4 : type == RegType::Qword ? 8 : 0;
    if (size == 0 || bytes.size() != size)
        return std::nullopt;
    std::uint64_t n = 0;
    // Adds each byte at its place: 2c 01 00 00 is 44 + 1 * 256 = 300. The cast to unsigned char
    // keeps a byte such as 0xff from being sign-extended over the higher bytes.
    for (std::size_t i = 0; i < size; ++i)
        n |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return n;
}

// A damaged file does not make construction fail: the object is usable with an empty tree, and
// loadStatus tells why.
Registry::Registry(fs::path file) : m_file(std::move(file))
{
    m_loadStatus = load();
}

tvx::Status Registry::loadStatus() const
{
    return m_loadStatus;
}

fs::path Registry::defaultFile()
{
    // A variable that is set but empty counts as not set, here and for the two below.
    if (const char* env = std::getenv("TVX_REGISTRY_FILE"); env && *env)
        return env;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return fs::path(xdg) / "tarvex" / "registry";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".config" / "tarvex" / "registry";
}

// Replaces m_tree by what the file holds, or leaves it empty when the file is missing or refused.
// Pointers into the old tree are invalid afterwards.
tvx::Status Registry::load()
{
    m_tree.clear();
    m_seenTime.reset();
    m_seenSize = 0;
    std::error_code ec;
    if (!fs::exists(m_file, ec))
        return tvx::success();
    // Taken before the content is read: if another process changes the file during the read, the
    // stamp is the older one and the next access reads again. It is also set before the check for
    // a plain file, so that refreshIfChanged finds a pipe or device unchanged and does not come
    // back here each time.
    m_seenTime = fs::last_write_time(m_file, ec);
    m_seenSize = fs::file_size(m_file, ec);
    // A pipe or device in the registry's place is neither read (it could wait for ever) nor
    // moved aside as damaged: it is not the suite's. The registry starts empty and is not
    // written there; it is said once, not at every look at the registry.
    if (!fs::is_regular_file(m_file, ec)) {
        const std::string message = "registry file " + m_file.string() + " is no plain file";
        std::cerr << message << '\n';
        return failure(ERROR_REGISTRY_CORRUPT, message);
    }

    std::ifstream in(m_file, std::ios::binary);
    std::string problem;
    int lineNo = 0;
    // Filled apart from m_tree, so that a file with an error on a late line leaves none of its
    // earlier keys behind.
    Tree tree;
    if (!in) {
        problem = "cannot be read";
    } else {
        std::string line;
        // The key that value lines belong to. It may be kept while more keys are added, since a
        // std::map does not move its elements; namesSeen relies on the same.
        Key* current = nullptr;
        std::map<const Key*, std::set<std::string>> namesSeen;
        Hive currentHive = Hive::CurrentUser;
        while (problem.empty() && std::getline(in, line)) {
            ++lineNo;
            // Lines ended by CR LF are accepted too.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The first line must be the header exactly. A file with nothing after it is a valid,
            // empty registry, while one without any line is reported as empty further down.
            if (lineNo == 1) {
                if (line != kHeader)
                    problem = "does not begin with \"" + std::string(kHeader) + "\"";
                continue;
            }
            if (line.empty())
                continue;
            if (line.front() == '[') {
                if (line.back() != ']') {
                    problem = "key line without closing bracket";
                    continue;
                }
                // The line has at least two characters here, as a lone "[" fails the bracket test.
                // Only the outer brackets are cut off, so a key name may itself contain "]".
                auto names = splitPath(std::string_view(line).substr(1, line.size() - 2));
                auto h = names.empty()
                             ? nullptr
                             : std::find_if(std::begin(kHiveNames), std::end(kHiveNames),
                                            [&](const HiveName& n) { return n.name == names[0]; });
                if (!h || h == std::end(kHiveNames)) {
                    problem = "unknown hive";
                    continue;
                }
                currentHive = h->hive;
                names.erase(names.begin());
                // Counts the names below the hive: 512 pass, 513 do not. createKey has the same
                // limit, so that what it accepts can be loaded again.
                if (names.size() > kMaxRegistryKeyDepth) {
                    problem = "key nested deeper than " + std::to_string(kMaxRegistryKeyDepth) +
                              " levels";
                    continue;
                }
                auto& keys = tree[currentHive];
                std::string path;
                // Adds the hive's root and every parent on the way, even if the file has no line
                // for them. "Software\App" makes the keys "", "software" and "software\app", and
                // `current` ends on the last one.
                for (std::size_t i = 0; i <= names.size(); ++i) {
                    if (i > 0)
                        path += (i > 1 ? "\\" : "") + names[i - 1];
                    auto& k = keys[toLowerCase(path)];
                    // The first spelling of a key stays. A later key line that differs only in
                    // case leads to the same key and goes on adding values to it.
                    if (k.path.empty())
                        k.path = path;
                    current = &k;
                }
                continue;
            }
            if (!current) {
                problem = "value before any key";
                continue;
            }
            std::size_t pos = 0;
            auto name = unquote(line, pos);
            // Searched behind the name, so that a colon inside the name does not count. In
            // "a:b"=sz:"c:d" the name ends at pos 5 and the colon found is at 8, which leaves "sz"
            // as the type.
            const auto colon = line.find(':', pos);
            if (!name || pos >= line.size() || line[pos] != '=' || colon == std::string::npos) {
                problem = "malformed value line";
                continue;
            }
            const std::string_view type = std::string_view(line).substr(pos + 1, colon - pos - 1);
            auto t = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                  [&](const TypeName& n) { return n.name == type; });
            std::optional<RegValue> value;
            if (t != std::end(kTypeNames))
                value = parseData(t->type, std::string_view(line).substr(colon + 1));
            // Covers both a type word that is not in kTypeNames and data that does not fit its
            // type.
            if (!value) {
                problem = "unreadable value \"" + *name + "\"";
                continue;
            }
            // A set of the names each key has so far: searching the key's values for each new
            // one made a key of many values take quadratic time.
            if (!namesSeen[current].insert(toLowerCase(*name)).second) {
                problem = "value \"" + *name + "\" given twice";
                continue;
            }
            // Appended in file order, which keeps the order that valueNames promises across a save
            // and load.
            current->values.emplace_back(*name, std::move(*value));
        }
        if (problem.empty() && lineNo == 0)
            problem = "is empty";
    }
    if (problem.empty()) {
        m_tree = std::move(tree);
        return tvx::success();
    }

    // Never silently drop what the user had: move the damaged file aside and say where.
    std::string message = "registry file " + m_file.string() + " is damaged";
    if (lineNo > 0)
        message += " (line " + std::to_string(lineNo) + ": " + problem + ")";
    else
        message += " (" + problem + ")";
    const fs::path aside = damagedName(m_file);
    fs::rename(m_file, aside, ec);
    if (ec)
        message += "; it could not be set aside: " + ec.message();
    else
        message += "; it was set aside as " + aside.string() + " and the registry starts empty";
    // With the file moved away and no stamp, refreshIfChanged sees nothing new and returns early.
    // That keeps the reason in m_loadStatus until a file is there again and is loaded.
    m_seenTime.reset();
    m_seenSize = 0;
    std::cerr << message << '\n';
    return failure(ERROR_REGISTRY_CORRUPT, message);
}

// Writes the tree it is given and not m_tree, so that commit can still drop the change if the
// write fails.
tvx::Status Registry::save(const Tree& tree)
{
    std::ostringstream out;
    out << kHeader << '\n';
    for (const auto& [hive, keys] : tree) {
        // Every key gets its own line, even one without values, as an empty key would be lost
        // otherwise. The map's order puts a parent before its subkeys, because a path sorts before
        // any longer path that begins with it.
        for (const auto& [folded, key] : keys) {
            out << '\n' << '[' << hiveName(hive);
            if (!key.path.empty())
                out << '\\' << key.path;
            out << "]\n";
            for (const auto& [name, value] : key.values)
                out << quote(name) << '=' << typeName(value.type) << ':' << formatData(value)
                    << '\n';
        }
    }
    const std::string text = out.str();

    std::error_code ec;
    // The error code is not looked at here; the outcome of the write below decides.
    if (m_file.has_parent_path())
        fs::create_directories(m_file.parent_path(), ec);
    // Replaced whole through a staging file made anew beside it: a failed write keeps the
    // registry that was there, and no name known in advance can be a planted link. A new
    // registry is readable by its owner only, as the settings may hold paths and names.
    if (const tvx::Status written = host::dxf::writeFileAtomically(m_file, text, 0600); !written) {
        // A setting that was not kept must not pass unseen: callers of the registry functions
        // rarely look at their result. What was done stays; the run has failed.
        const std::string message = "registry file " + m_file.string() +
                                    " could not be written: " + written.error().message;
        host::editor::editor().failPartly(message);
        return failure(ERROR_WRITE_FAULT, message);
    }
    // Remembers the file as just written, so that the next access does not take the process's own
    // write for a foreign change and read it back.
    m_seenTime = fs::last_write_time(m_file, ec);
    m_seenSize = fs::file_size(m_file, ec);
    return tvx::success();
}

// Must be called with m_mutex held, and before findKey, since a reload invalidates the pointers
// that findKey gave.
void Registry::refreshIfChanged()
{
    std::error_code ec;
    const bool exists = fs::exists(m_file, ec);
    // Missing now and not seen before: nothing has changed. A file that was seen and is now gone
    // goes on to load, which empties the tree.
    if (!exists && !m_seenTime)
        return;
    if (exists && m_seenTime) {
        const auto time = fs::last_write_time(m_file, ec);
        const auto size = fs::file_size(m_file, ec);
        if (time == *m_seenTime && size == m_seenSize)
            return;
    }
    m_loadStatus = load();
}

// Looks up without creating anything. Splitting and joining the path first makes "\Software\\App\"
// and "software\app" find the same key. A hive's root is found only once something has been stored
// in that hive, so callers handle the empty path themselves.
Registry::Key* Registry::findKey(Hive hive, std::string_view path)
{
    auto names = splitPath(path);
    auto h = m_tree.find(hive);
    if (h == m_tree.end())
        return nullptr;
    auto k = h->second.find(toLowerCase(joinPath(names, names.size())));
    return k == h->second.end() ? nullptr : &k->second;
}

template <typename Change> tvx::Status Registry::commit(Change change)
{
    // The change works on a copy, so an error from it or from save leaves m_tree as it was, in
    // step with the file.
    Tree next = m_tree;
    if (auto status = change(next); !status)
        return status;
    // The suite sets the same values at every start; writing them again would only cost the
    // start a synced write of the whole file.
    if (next == m_tree)
        return tvx::success();
    if (auto status = save(next); !status)
        return status;
    m_tree = std::move(next);
    return tvx::success();
}

bool Registry::hasKey(Hive hive, std::string_view path)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    // A hive's root exists even when nothing has been stored in it yet.
    return findKey(hive, path) != nullptr || splitPath(path).empty();
}

tvx::Status Registry::createKey(Hive hive, std::string_view path)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    // Key paths are written to the file without escapes, unlike value names. A line break in one
    // would split its key line and make the file unreadable.
    if (hasControlChar(path))
        return failure(ERROR_INVALID_PARAMETER, "a key name cannot hold control characters");
    if (splitPath(path).size() > kMaxRegistryKeyDepth)
        return failure(ERROR_INVALID_PARAMETER, "a key cannot be nested deeper than " +
                                                    std::to_string(kMaxRegistryKeyDepth) +
                                                    " levels");
    if (findKey(hive, path))
        return tvx::success();
    return commit([&](Tree& tree) -> tvx::Status {
        const auto names = splitPath(path);
        auto& keys = tree[hive];
        // Goes from the hive's root (i = 0) down to the key itself, so that no key is without its
        // parents. Keys already there keep their spelling and values.
        for (std::size_t i = 0; i <= names.size(); ++i) {
            const std::string p = joinPath(names, i);
            auto& k = keys[toLowerCase(p)];
            if (k.path.empty())
                k.path = p;
        }
        return tvx::success();
    });
}

tvx::Status Registry::deleteKey(Hive hive, std::string_view path)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    const auto names = splitPath(path);
    if (names.empty())
        return failure(ERROR_ACCESS_DENIED, "a hive cannot be deleted");
    if (!findKey(hive, path))
        return failure(ERROR_FILE_NOT_FOUND, "no key " + std::string(path));
    // subKeyNames locks m_mutex again, which is why it is a recursive mutex. Deleting a key that
    // has subkeys would leave them without a parent, as the erase below removes a single entry.
    if (auto subs = subKeyNames(hive, path); subs && !subs->empty())
        return failure(ERROR_ACCESS_DENIED, "key " + std::string(path) + " still has subkeys");
    return commit([&](Tree& tree) -> tvx::Status {
        tree[hive].erase(toLowerCase(joinPath(names, names.size())));
        return tvx::success();
    });
}

// Returns a copy, which stays valid when the tree is reloaded or changed later.
std::optional<RegValue> Registry::value(Hive hive, std::string_view path, std::string_view name)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    const Key* key = findKey(hive, path);
    if (!key)
        return std::nullopt;
    const std::string folded = toLowerCase(name);
    for (const auto& [n, v] : key->values)
        if (toLowerCase(n) == folded)
            return v;
    return std::nullopt;
}

tvx::Status Registry::setValue(Hive hive, std::string_view path, std::string_view name,
                               const RegValue& value)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    // The hive's root needs no createKey: the empty path passes here, and the lookup in the change
    // below adds the root if it is not there.
    if (!findKey(hive, path) && !splitPath(path).empty())
        return failure(ERROR_FILE_NOT_FOUND, "no key " + std::string(path));
    const auto names = splitPath(path);
    return commit([&](Tree& tree) -> tvx::Status {
        auto& key = tree[hive][toLowerCase(joinPath(names, names.size()))];
        const std::string folded = toLowerCase(name);
        for (auto& [n, v] : key.values)
            if (toLowerCase(n) == folded) {
                // Only the data is replaced: the value keeps its place in the order and the case
                // of the name it was first set with.
                v = value;
                return tvx::success();
            }
        key.values.emplace_back(std::string(name), value);
        return tvx::success();
    });
}

tvx::Status Registry::deleteValue(Hive hive, std::string_view path, std::string_view name)
{
    std::lock_guard lock(m_mutex);
    // value() does the refresh here as well, under the same recursive lock, so the change below
    // works on the tree that was just checked.
    if (!value(hive, path, name))
        return failure(ERROR_FILE_NOT_FOUND, "no value " + std::string(name));
    const auto names = splitPath(path);
    return commit([&](Tree& tree) -> tvx::Status {
        auto& values = tree[hive][toLowerCase(joinPath(names, names.size()))].values;
        const std::string folded = toLowerCase(name);
        std::erase_if(values, [&](const auto& v) { return toLowerCase(v.first) == folded; });
        return tvx::success();
    });
}

std::optional<std::vector<std::string>> Registry::subKeyNames(Hive hive, std::string_view path)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    const auto names = splitPath(path);
    if (!names.empty() && !findKey(hive, path))
        return std::nullopt;
    std::vector<std::string> out;
    // The closing backslash keeps "softwareold" from passing as a subkey of "software". For the
    // root the prefix is empty and every key of the hive matches.
    const std::string prefix =
        names.empty() ? std::string() : toLowerCase(joinPath(names, names.size())) + "\\";
    for (const auto& [folded, key] : m_tree[hive]) {
        if (folded.empty() || folded.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view rest = std::string_view(folded).substr(prefix.size());
        // A rest without a backslash is a direct subkey: under "software", "software\app" counts
        // and "software\app\v1" does not. The name is cut from the end of key.path by the length
        // of the folded rest, to give it in its own case; this relies on toLowerCase keeping the
        // length of a name.
        if (!rest.empty() && rest.find('\\') == std::string_view::npos)
            out.push_back(key.path.substr(key.path.size() - rest.size()));
    }
    return out;
}

std::optional<std::vector<std::string>> Registry::valueNames(Hive hive, std::string_view path)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    const Key* key = findKey(hive, path);
    // A root that holds nothing yet gives an empty list, any other missing key gives nothing.
    if (!key)
        return splitPath(path).empty() ? std::optional(std::vector<std::string>{}) : std::nullopt;
    std::vector<std::string> out;
    for (const auto& v : key->values)
        out.push_back(v.first);
    return out;
}

Registry& registry()
{
    static std::mutex mutex;
    static std::unique_ptr<Registry> instance;
    std::lock_guard lock(mutex);
    // Worked out anew at each call, so that a change of the environment variables is noticed.
    const fs::path file = Registry::defaultFile();
    if (!instance || instance->file() != file)
        instance = std::make_unique<Registry>(file);
    return *instance;
}

} // namespace win
