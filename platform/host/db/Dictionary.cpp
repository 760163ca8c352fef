// Dictionary entries by case-insensitive key.
#include "platform/host/db/Dictionary.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/SymbolTable.h"

#include <charconv>

namespace host::db {

// Keeps two indexes in step: entries by upper-case key, and pairs of object and key that let
// nameAt answer without a walk. Both setAt overloads check the key, turn "*" into a free anonymous
// key and end in enter, which, like remove, updates both indexes and the lowest free anonymous
// number. An entry whose object was erased stays listed: getAt hides it and setAt lets its key be
// taken over, while entries still returns it.
ObjectId Dictionary::getAt(std::string_view key) const
{
    auto it = m_entries.find(upperKey(key));
    if (it == m_entries.end() || it->second.id.isErased())
        return ObjectId();
    return it->second.id;
}

std::string Dictionary::uniqueAnonymousKey() const
{
    // Every number below m_anonymousFrom is taken, so adding many anonymous entries stays
    // linear while the lowest free number is still the one given out.
    for (int n = m_anonymousFrom;; ++n) {
        std::string key = "*A" + std::to_string(n);
        // This asks only whether the key is listed, so an erased object's entry still holds its
        // number until it is removed.
        if (!m_entries.count(key))
            return key;
    }
}

void Dictionary::enter(std::string upper, Entry entry)
{
    // Every anonymous key below the lowest free number is taken and that one is free, so only
    // entering that very key moves the number on: other keys need no look-ups of "*A<n>".
    const bool takesLowestFree = anonymousNumber(upper) == m_anonymousFrom;
    auto it = m_entries.find(upper);
    if (it != m_entries.end()) {
        // The old pair must go while it->second still holds the old id; after the assignment it
        // could not be found, and nameAt would go on answering for the replaced object.
        m_keysById.erase({it->second.id, upper});
        it->second = std::move(entry);
    } else {
        it = m_entries.emplace(upper, std::move(entry)).first;
    }
    m_keysById.emplace(it->second.id, std::move(upper));
    // With "*A2" listed and the mark at 1, entering "*A1" moves the mark to 3.
    if (takesLowestFree)
        while (m_entries.count("*A" + std::to_string(m_anonymousFrom)))
            ++m_anonymousFrom;
}

int Dictionary::anonymousNumber(std::string_view upper)
{
    int n = 0;
    if (upper.size() < 3 || upper[0] != '*' || upper[1] != 'A')
        return 0;
    // The digits must run to the end of the key: "*A12" gives 12, while "*A12B" and a number too
    // large for int give 0.
    const auto [p, ec] = std::from_chars(upper.data() + 2, upper.data() + upper.size(), n);
    return ec == std::errc() && p == upper.data() + upper.size() ? n : 0;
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
    // The entry needs the new id, so it is made last; when the database refuses the object,
    // nothing is listed.
    if (!id)
        return id;
    enter(std::move(upper), Entry{name, *id});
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
    // Entering the same id under its own key again is allowed and only renews the stored spelling.
    if (existing != m_entries.end() && existing->second.id != id && !existing->second.id.isErased())
        return dbError(ErrorStatus::DuplicateKey, "key \"" + name + "\" is taken");
    assertWriteEnabled();
    enter(std::move(upper), Entry{name, id});
    return tvx::success();
}

bool Dictionary::remove(std::string_view key)
{
    auto it = m_entries.find(upperKey(key));
    if (it == m_entries.end())
        return false;
    assertWriteEnabled();
    m_keysById.erase({it->second.id, it->first});
    // A freed lower number becomes the next one given out: with "*A1" to "*A4" listed, removing
    // "*A2" takes the mark from 5 back to 2.
    if (const int n = anonymousNumber(it->first); n > 0 && n < m_anonymousFrom)
        m_anonymousFrom = n;
    m_entries.erase(it);
    return true;
}

std::string Dictionary::nameAt(ObjectId id) const
{
    // The first key in key order, should the object be listed under several.
    auto it = m_keysById.lower_bound({id, std::string()});
    // The empty string sorts before any key, so the search lands on the object's first pair, or on
    // another id or the end when it is not listed.
    if (it == m_keysById.end() || it->first != id)
        return {};
    return m_entries.at(it->second).key;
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
        // Entries owned elsewhere are mere references and keep their state.
        if (obj && obj->ownerId() == objectId())
            obj->erase(erasing);
    }
}

} // namespace host::db
