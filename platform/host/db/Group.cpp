// Group membership.
#include "platform/host/db/Group.h"

#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ErrorStatus.h"

#include <algorithm>

namespace host::db {

std::string Group::name() const
{
    // The name is not stored in the group: the owning dictionary is searched for the entry holding
    // this group's id.
    const auto* dict = cast<Dictionary>(ownerId().object());
    return dict ? dict->nameAt(objectId()) : std::string();
}

bool Group::isAnonymous() const
{
    std::string n = name();
    return !n.empty() && n[0] == '*';
}

tvx::Status Group::append(ObjectId entity)
{
    if (entity.isNull())
        return dbError(ErrorStatus::NullObjectId, "null entity id");
    // A group that is in no database yet skips this test and takes ids from anywhere.
    if (database() && entity.database() != database())
        return dbError(ErrorStatus::WrongDatabase, "entity of another database");
    if (has(entity))
        return tvx::success();
    assertWriteEnabled();
    m_members.push_back(entity);
    // The id stays in the list even when it opens to no object; only the reactor is then left out.
    if (DbObject* member = entity.object(); member && isDatabaseResident())
        member->addPersistentReactor(objectId());
    return tvx::success();
}

tvx::Status Group::remove(ObjectId entity)
{
    auto it = std::find(m_members.begin(), m_members.end(), entity);
    if (it == m_members.end())
        return dbError(ErrorStatus::KeyNotFound, "entity is not in the group");
    assertWriteEnabled();
    m_members.erase(it);
    if (DbObject* member = entity.object(); member && isDatabaseResident())
        member->removePersistentReactor(objectId());
    return tvx::success();
}

bool Group::has(ObjectId entity) const
{
    return std::find(m_members.begin(), m_members.end(), entity) != m_members.end();
}

void Group::clear()
{
    // Going through remove() takes the group's reactor off each member, which emptying the vector
    // would not. The loop ends because an id taken from the list is found there.
    while (!m_members.empty())
        remove(m_members.back());
}

std::vector<ObjectId> Group::allEntityIds() const
{
    std::vector<ObjectId> out;
    // numEntities() counts this filtered list, so it can be smaller than memberIds().
    for (ObjectId id : m_members)
        if (id.isValid() && !id.isErased())
            out.push_back(id);
    return out;
}

} // namespace host::db
