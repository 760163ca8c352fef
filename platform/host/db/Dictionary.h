// A dictionary: objects by key (case-insensitive), owned or referenced, in key order.
#pragma once

#include "platform/host/db/DbObject.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace host::db {

class Dictionary : public DbObject {
public:
    const char* className() const override { return "AcDbDictionary"; }
    const char* dxfName() const override { return "DICTIONARY"; }

    // Null when absent or erased.
    ObjectId getAt(std::string_view key) const;
    bool has(std::string_view key) const { return !getAt(key).isNull(); }
    // Adds a new object under key, owned by this dictionary (which must be in a database).
    // The key "*" makes an anonymous entry "*A<n>". A key in use is refused.
    tvx::Result<ObjectId> setAt(std::string_view key, std::unique_ptr<DbObject> object,
                                Handle handle = Handle());
    // Enters an object that is already in the database (a reader's forward reference).
    tvx::Status setAt(std::string_view key, ObjectId id);
    // Removes the entry (the object stays, no longer listed); false when absent.
    bool remove(std::string_view key);
    // The key of an entry; empty when the object is not listed.
    std::string nameAt(ObjectId id) const;
    // Entries with their keys as first written, in key order.
    std::vector<std::pair<std::string, ObjectId>> entries() const;
    // Calls f(key, id) for each entry in key order, without copying them (writers of large
    // drawings). The dictionary must not change while it runs.
    template <typename F> void forEachEntry(F&& f) const
    {
        for (const auto& [upper, entry] : m_entries)
            f(std::string_view(entry.key), entry.id);
    }
    std::size_t numEntries() const { return m_entries.size(); }

    // Whether entries are hard-owned (group 280) and the merge style (group 281).
    bool isHardOwner() const { return m_hardOwner; }
    void setHardOwner(bool on)
    {
        assertWriteEnabled();
        m_hardOwner = on;
    }
    int mergeStyle() const { return m_mergeStyle; }
    void setMergeStyle(int s)
    {
        assertWriteEnabled();
        m_mergeStyle = static_cast<std::int16_t>(s);
    }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
    void onErase(bool erasing) override;

private:
    struct Entry {
        std::string key;
        ObjectId id;
    };
    std::string uniqueAnonymousKey() const;
    void enter(std::string upper, Entry entry);
    // n of an anonymous key "*A<n>", otherwise 0.
    static int anonymousNumber(std::string_view upper);

    std::map<std::string, Entry> m_entries; // by upper-case key
    // (object, upper-case key) of every entry: the key of an object without a walk of them all.
    std::set<std::pair<ObjectId, std::string>> m_keysById;
    // Every anonymous key "*A<n>" with n below this is taken.
    int m_anonymousFrom = 1;
    std::int16_t m_mergeStyle = 1;
    bool m_hardOwner = false;
};

} // namespace host::db
