// Sub-entity lists of complex entities and their end marks.
#include "platform/host/db/SequenceEnd.h"

#include "platform/host/db/Database.h"

namespace host::db {

// Gives the list its one end mark: an existing mark is returned as it is and the handle is then
// not used. m_sequenceEnd is set only on success, so a later call can try again.
tvx::Result<ObjectId> SubEntityList::ensureSequenceEnd(Entity& owner, Handle handle)
{
    if (m_sequenceEnd.isValid())
        return m_sequenceEnd;
    Database* db = owner.database();
    if (!db)
        return dbError(ErrorStatus::NotInDatabase, "owner is not in a database");
    auto mark = std::make_unique<SequenceEnd>();
    mark->setPropertiesFrom(owner);
    owner.assertWriteEnabled();
    tvx::Result<ObjectId> id = db->addObject(std::move(mark), owner.objectId(), handle);
    if (id)
        m_sequenceEnd = *id;
    return id;
}

tvx::Result<ObjectId> SubEntityList::append(Entity& owner, std::unique_ptr<Entity> sub, Handle handle)
{
    Database* db = owner.database();
    if (!db)
        return dbError(ErrorStatus::NotInDatabase, "owner is not in a database");
    if (!sub)
        return dbError(ErrorStatus::InvalidInput, "no sub-entity");
    // Only a sub-entity without a layer takes the owner's; one that was set stays.
    if (sub->layerId().isNull())
        sub->setLayer(owner.layerId());
    owner.assertWriteEnabled();
    tvx::Result<ObjectId> id = db->addObject(std::move(sub), owner.objectId(), handle);
    if (!id)
        return id;
    // Recorded only after the database has accepted the object, so the list holds no id of a
    // failed add.
    m_ids.push_back(*id);
    if (tvx::Result<ObjectId> mark = ensureSequenceEnd(owner, Handle()); !mark)
        return mark;
    return id;
}

// Passing false brings the same objects back, which works because the ids stay in the list. Ids
// without an object are skipped.
void SubEntityList::erase(bool erasing)
{
    for (ObjectId id : m_ids)
        if (DbObject* obj = id.object())
            obj->erase(erasing);
    if (DbObject* obj = m_sequenceEnd.object())
        obj->erase(erasing);
}

} // namespace host::db
