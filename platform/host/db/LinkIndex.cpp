/*
 * Answers which objects name a given handle in their extended data, from an index kept per
 * database serial number. The first query for a database reads all its objects and registers the
 * index as a reactor; after that, append and modify notifications pass each object through the
 * same update step. Two maps are kept in step: one from target to sources answers queries, the
 * other from source to targets lets an update withdraw what the object named before. The index
 * holds a reference to its database, so forgetLinkIndex has to drop it when that database goes
 * away.
 */
#include "platform/host/db/LinkIndex.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/DbObject.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace host::db {
namespace {

constexpr int kHandleGroup = 1005;

// The handles an object's extended data names.
std::vector<std::uint64_t> targetsOf(const DbObject& object)
{
    std::vector<std::uint64_t> targets;
    if (!object.hasAnyXData())
        return targets;
    for (const TypedValue& v : object.allXData())
        if (v.code() == kHandleGroup) {
            const std::uint64_t key = v.asHandle().value;
            // A zero handle names nothing and repeats count once, so 5, 0, 5, 7 gives 5, 7 in
            // order of first mention.
            if (key != 0 && std::find(targets.begin(), targets.end(), key) == targets.end())
                targets.push_back(key);
        }
    return targets;
}

// Kept up to date by the database's notifications; built from every object at the first query.
class LinkIndex final : public DatabaseReactor {
public:
    explicit LinkIndex(Database& db) : m_db(db)
    {
        for (ObjectId id : db.objectIds())
            if (const DbObject* object = id.object())
                note(*object);
        db.addReactor(this);
    }
    ~LinkIndex() override = default;
    LinkIndex(const LinkIndex&) = delete;
    LinkIndex& operator=(const LinkIndex&) = delete;

    void objectAppended(const Database&, const DbObject& object) override { note(object); }
    void objectModified(const Database&, const DbObject& object) override { note(object); }
    // Erased objects stay listed: undo may bring them back, and queries skip them.

    std::vector<ObjectId> linking(Handle target) const
    {
        std::vector<ObjectId> out;
        auto it = m_byTarget.find(target.value);
        if (it == m_byTarget.end())
            return out;
        for (std::uint64_t value : it->second) {
            const ObjectId id = m_db.getObjectId(Handle(value));
            if (const DbObject* object = id.object(); object && !object->isErased())
                out.push_back(id);
        }
        return out;
    }

private:
    void note(const DbObject& object)
    {
        const std::uint64_t self = object.objectId().handle().value;
        if (self == 0)
            return;
        std::vector<std::uint64_t> targets = targetsOf(object);
        auto known = m_targetsOf.find(self);
        if (known == m_targetsOf.end() && targets.empty())
            return;
        if (known != m_targetsOf.end()) {
            // A modification that leaves the links as they were ends here, with neither map
            // touched.
            if (known->second == targets)
                return;
            for (std::uint64_t old : known->second)
                if (auto it = m_byTarget.find(old); it != m_byTarget.end()) {
                    it->second.erase(self);
                    // Dropping emptied sets keeps m_byTarget to the handles that some object still
                    // names.
                    if (it->second.empty())
                        m_byTarget.erase(it);
                }
        }
        for (std::uint64_t target : targets)
            m_byTarget[target].insert(self);
        if (targets.empty())
            m_targetsOf.erase(self);
        else
            m_targetsOf[self] = std::move(targets);
    }

    Database& m_db;
    // The inner set is ordered, which is what gives linking its results by rising handle.
    std::unordered_map<std::uint64_t, std::set<std::uint64_t>> m_byTarget;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> m_targetsOf;
};

std::map<std::uint64_t, std::unique_ptr<LinkIndex>>& indexes()
{
    static std::map<std::uint64_t, std::unique_ptr<LinkIndex>> all;
    return all;
}

} // namespace

std::vector<ObjectId> objectsLinkingTo(Database& db, Handle target)
{
    // Looking up an unknown serial number creates an empty slot, which the next step fills.
    std::unique_ptr<LinkIndex>& index = indexes()[db.serialNumber()];
    if (!index)
        index = std::make_unique<LinkIndex>(db);
    return index->linking(target);
}

namespace internal {

void forgetLinkIndex(std::uint64_t databaseSerial)
{
    indexes().erase(databaseSerial);
}

} // namespace internal

} // namespace host::db
