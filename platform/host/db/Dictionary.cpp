// Dictionary entries by case-insensitive key.
#include "platform/host/db/Dictionary.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/SymbolTable.h"

namespace host::db {

ObjectId Dictionary::getAt(std::string_view key) const
{
    auto it = m_entries.find(upperKey(key));
    if (it == m_entries.end() || it->second.id.isErased())
        return ObjectId();
    return it->second.id;
}

std::string Dictionary::uniqueAnonymousKey() const
{
    for (int n = 1;; ++n) {
        std::string key = "*A" + std::to_string(n);
        if (!m_entries.count(key))
            return key;
    }
}

tvx::Result<ObjectId> Dictionary::setAt(std::string_view key, std::unique_ptr<DbObject> object,
                                        Handle handle)
{
    Database* db = database();
    if (!db)
        return dbError(ErrorStatus::NotInDatabase, "dictionary is not in a database");
    if (key.empty())
        return dbError(ErrorStatus::InvalidKey, "empty dictionary key");
    std::string name = key == "*" ? uniqueAnonymousKey() : std::string(key);
    std::string upper = upperKey(name);
    auto existing = m_entries.find(upper);
    if (existing != m_entries.end() && !existing->second.id.isErased())
        return dbError(ErrorStatus::DuplicateKey, "key \"" + name + "\" is taken");
    assertWriteEnabled();
    tvx::Result<ObjectId> id = db->addObject(std::move(object), objectId(), handle);
    if (!id)
        return id;
    m_entries[upper] = Entry{name, *id};
    return id;
}

tvx::Status Dictionary::setAt(std::string_view key, ObjectId id)
{
    if (key.empty())
        return dbError(ErrorStatus::InvalidKey, "empty dictionary key");
    if (id.isNull())
        return dbError(ErrorStatus::NullObjectId, "null object id");
    std::string name = key == "*" ? uniqueAnonymousKey() : std::string(key);
    std::string upper = upperKey(name);
    auto existing = m_entries.find(upper);
    if (existing != m_entries.end() && existing->second.id != id && !existing->second.id.isErased())
        return dbError(ErrorStatus::DuplicateKey, "key \"" + name + "\" is taken");
    assertWriteEnabled();
    m_entries[upper] = Entry{name, id};
    return tvx::success();
}

bool Dictionary::remove(std::string_view key)
{
    auto it = m_entries.find(upperKey(key));
    if (it == m_entries.end())
        return false;
    assertWriteEnabled();
    m_entries.erase(it);
    return true;
}

std::string Dictionary::nameAt(ObjectId id) const
{
    for (const auto& [upper, entry] : m_entries)
        if (entry.id == id)
            return entry.key;
    return {};
}

std::vector<std::pair<std::string, ObjectId>> Dictionary::entries() const
{
    std::vector<std::pair<std::string, ObjectId>> out;
    out.reserve(m_entries.size());
    for (const auto& [upper, entry] : m_entries)
        out.emplace_back(entry.key, entry.id);
    return out;
}

void Dictionary::onErase(bool erasing)
{
    // Erasing a dictionary erases what it owns.
    for (const auto& [upper, entry] : m_entries) {
        DbObject* obj = entry.id.object();
        if (obj && obj->ownerId() == objectId())
            obj->erase(erasing);
    }
}

} // namespace host::db
