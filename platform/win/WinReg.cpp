// The Win32 registry functions over win::Registry.
#include "platform/win/WinReg.h"

#include "platform/win/Registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace win {
namespace {

// Answers registry calls by turning the caller's HKEY into a hive and a path and passing that pair
// to win::registry(). Opening or creating a key puts an OpenKey record into one process-wide
// KeyTable and returns its address as the handle; the other calls fail with ERROR_INVALID_HANDLE
// when the handle is unknown. Data and names leave through copyOut and copyName, which keep the
// size rules. A record holds a path and no link to the key, so each call looks the key up afresh.
struct OpenKey {
    Hive hive;
    std::string path;
};

// Open keys by handle. A handle is the address of its record, so a stale or foreign handle
// is recognised instead of being dereferenced.
class KeyTable {
public:
    HKEY open(Hive hive, std::string path)
    {
        std::lock_guard lock(m_mutex);
        auto key = std::make_unique<OpenKey>(OpenKey{hive, std::move(path)});
        // The address is read before the unique_ptr is moved from, because it is null afterwards.
        // The record itself stays put on the heap, so the handle holds until close.
        HKEY handle = reinterpret_cast<HKEY>(key.get());
        m_keys.emplace(handle, std::move(key));
        return handle;
    }
    bool close(HKEY handle)
    {
        std::lock_guard lock(m_mutex);
        return m_keys.erase(handle) != 0;
    }
    // Returns a copy, so the caller can go on without the lock while another thread closes the
    // same handle. The predefined values are compared first, need no record and stand for a hive's
    // root, the empty path.
    std::optional<OpenKey> find(HKEY handle)
    {
        static constexpr std::pair<std::uintptr_t, Hive> kPredefined[] = {
            {0x80000000u, Hive::ClassesRoot},
            {0x80000001u, Hive::CurrentUser},
            {0x80000002u, Hive::LocalMachine},
            {0x80000003u, Hive::Users},
        };
        for (const auto& [value, hive] : kPredefined)
            if (reinterpret_cast<std::uintptr_t>(handle) == value)
                return OpenKey{hive, {}};
        std::lock_guard lock(m_mutex);
        auto it = m_keys.find(handle);
        if (it == m_keys.end())
            return std::nullopt;
        return *it->second;
    }

private:
    std::mutex m_mutex;
    std::map<HKEY, std::unique_ptr<OpenKey>> m_keys;
};

KeyTable& keyTable()
{
    static KeyTable table;
    return table;
}

// A null or empty sub names the parent itself. The separator goes in only between two parts:
// "Software" and "App" give "Software\App", while "Software" under a hive's root stays "Software".
std::string subPath(const OpenKey& parent, LPCTSTR sub)
{
    std::string path = parent.path;
    if (sub && *sub) {
        if (!path.empty())
            path += '\\';
        path += sub;
    }
    return path;
}

LONG codeOf(const tvx::Status& status)
{
    return status ? ERROR_SUCCESS : static_cast<LONG>(status.error().code);
}

// Hands out data as the Win32 functions do: the size alone when there is no buffer,
// ERROR_MORE_DATA with the needed size when the buffer is too small.
LONG copyOut(const std::string& bytes, LPBYTE data, LPDWORD size)
{
    // A stored text "abc" counts 4 bytes here with its terminator: with room for 3 the caller gets
    // ERROR_MORE_DATA and 4 in size, with room for 4 the bytes and the same 4.
    const auto needed = static_cast<DWORD>(bytes.size());
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const DWORD room = *size;
    *size = needed;
    if (!data)
        return ERROR_SUCCESS;
    if (room < needed)
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

// A text value as the caller's buffer sees it: with its terminator.
std::string dataBytes(const RegValue& value)
{
    return value.isText() ? value.bytes + '\0' : value.bytes;
}

LONG copyName(const std::string& name, LPTSTR buffer, LPDWORD size)
{
    if (!buffer || !size)
        return ERROR_INVALID_PARAMETER;
    // The two results count differently: for a name of 5 characters, a size of 5 fails and comes
    // back as 6, terminator included, while a size of 6 succeeds and comes back as 5.
    if (*size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

} // namespace
} // namespace win

LONG RegOpenKeyExW(HKEY key, LPCTSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto parent = win::keyTable().find(key);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    std::string path = win::subPath(*parent, subKey);
    if (!win::registry().hasKey(parent->hive, path))
        return ERROR_FILE_NOT_FOUND;
    *result = win::keyTable().open(parent->hive, std::move(path));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCTSTR subKey, DWORD, LPTSTR, DWORD, REGSAM, const void*,
                     PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto parent = win::keyTable().find(key);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    std::string path = win::subPath(*parent, subKey);
    auto& reg = win::registry();
    // Asked before creating, because afterwards the key exists either way and the disposition
    // could not tell the two cases apart.
    const bool existed = reg.hasKey(parent->hive, path);
    if (!existed)
        if (auto status = reg.createKey(parent->hive, path); !status)
            return win::codeOf(status);
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = win::keyTable().open(parent->hive, std::move(path));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCTSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    auto open = win::keyTable().find(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    auto value = win::registry().value(open->hive, open->path, name ? name : "");
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    // Written before the size check, so a caller that only asks for the size, or whose buffer is
    // too small, still learns the type.
    if (type)
        *type = static_cast<DWORD>(value->type);
    return win::copyOut(win::dataBytes(*value), data, size);
}

LONG RegSetValueExW(HKEY key, LPCTSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    auto open = win::keyTable().find(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    const char* bytes = reinterpret_cast<const char*>(data);
    win::RegValue value;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        // The text ends at its terminator or at the given size, whichever comes first.
        value =
            win::RegValue::text(std::string(bytes ? bytes : "", bytes ? strnlen(bytes, size) : 0),
                                static_cast<win::RegType>(type));
        break;
    case REG_DWORD:
    case REG_QWORD: {
        const DWORD width = type == REG_DWORD ? 4 : 8;
        // The exact width also shuts out null data, which can only have size 0 here, so building
        // the string reads 4 or 8 real bytes.
        if (size != width)
            return ERROR_INVALID_PARAMETER;
        value = win::RegValue{static_cast<win::RegType>(type), std::string(bytes, width)};
        break;
    }
    case REG_BINARY:
        value = win::RegValue::binary(std::string(bytes ? bytes : "", size));
        break;
    default:
        return ERROR_INVALID_PARAMETER;
    }
    return win::codeOf(win::registry().setValue(open->hive, open->path, name ? name : "", value));
}

LONG RegCloseKey(HKEY key)
{
    if (win::keyTable().close(key))
        return ERROR_SUCCESS;
    // Closing a predefined hive handle is allowed and does nothing.
    return win::keyTable().find(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The name list is fetched anew on each call, so index counts within the present subkeys, and
// deleting keys while counting up can skip some.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD, LPTSTR keyClass,
                   LPDWORD classSize, FILETIME* lastWrite)
{
    auto open = win::keyTable().find(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    auto names = win::registry().subKeyNames(open->hive, open->path);
    if (!names)
        return ERROR_FILE_NOT_FOUND;
    if (index >= names->size())
        return ERROR_NO_MORE_ITEMS;
    // The class is reported as empty. Its buffer is checked against the caller's classSize, so
    // this has to come before the size is zeroed.
    if (keyClass && classSize && *classSize > 0)
        keyClass[0] = '\0';
    if (classSize)
        *classSize = 0;
    if (lastWrite)
        *lastWrite = FILETIME{};
    return win::copyName((*names)[index], name, nameSize);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPTSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize)
{
    auto open = win::keyTable().find(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    auto& reg = win::registry();
    auto names = reg.valueNames(open->hive, open->path);
    if (!names)
        return ERROR_FILE_NOT_FOUND;
    if (index >= names->size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& valueName = (*names)[index];
    auto value = reg.value(open->hive, open->path, valueName);
    if (!value)
        return ERROR_NO_MORE_ITEMS;
    // The name has to fit before type or data are written. Once it does, nameSize holds the
    // length: after ERROR_MORE_DATA from the data, a name of 4 characters has left 4 there, and a
    // retry needs at least 5 again.
    if (LONG rc = win::copyName(valueName, name, nameSize); rc != ERROR_SUCCESS)
        return rc;
    if (type)
        *type = static_cast<DWORD>(value->type);
    return win::copyOut(win::dataBytes(*value), data, dataSize);
}

LONG RegDeleteValueW(HKEY key, LPCTSTR name)
{
    auto open = win::keyTable().find(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    return win::codeOf(win::registry().deleteValue(open->hive, open->path, name ? name : ""));
}

LONG RegDeleteKeyW(HKEY key, LPCTSTR subKey)
{
    auto open = win::keyTable().find(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    // subPath would turn an empty subKey into the open key's own path, and the call would aim at
    // that key instead of a subkey.
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    return win::codeOf(win::registry().deleteKey(open->hive, win::subPath(*open, subKey)));
}
