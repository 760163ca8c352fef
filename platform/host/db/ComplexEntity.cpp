// Sub-entities and end marks of complex entities.
#include "platform/host/db/ComplexEntity.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/SequenceEnd.h"

namespace host::db {

tvx::Result<ObjectId> ComplexEntity::ensureSequenceEnd(Handle handle)
{
    // A mark already there wins and the handle passed in is then ignored, so appendOwned can call
    // this after each append and only the first one makes a mark.
    if (m_sequenceEnd.isValid())
        return m_sequenceEnd;
    Database* db = database();
    if (!db)
        return dbError(ErrorStatus::NotInDatabase, "entity is not in a database");
    auto mark = std::make_unique<SequenceEnd>();
    mark->setPropertiesFrom(*this);
    assertWriteEnabled();
    tvx::Result<ObjectId> id = db->addObject(std::move(mark), objectId(), handle);
    if (id)
        m_sequenceEnd = *id;
    return id;
}

tvx::Result<ObjectId> ComplexEntity::appendOwned(std::unique_ptr<Entity> sub, Handle handle)
{
    Database* db = database();
    if (!db)
        return dbError(ErrorStatus::NotInDatabase, "entity is not in a database");
    if (!sub)
        return dbError(ErrorStatus::InvalidInput, "no sub-entity");
    // A layer chosen by the caller is kept; an unset one follows the owner.
    if (sub->layerId().isNull())
        sub->setLayer(layerId());
    assertWriteEnabled();
    tvx::Result<ObjectId> id = db->addObject(std::move(sub), objectId(), handle);
    if (!id)
        return id;
    m_subEntities.push_back(*id);
    if (tvx::Result<ObjectId> mark = ensureSequenceEnd(); !mark)
        return mark;
    return id;
}

void ComplexEntity::dropSubEntities()
{
    // This has to come before the erasing and clearing: the copy taken for undo must still hold
    // the full list.
    assertWriteEnabled();
    for (ObjectId id : m_subEntities)
        if (DbObject* obj = id.object())
            obj->erase(true);
    m_subEntities.clear();
}

void ComplexEntity::onErase(bool erasing)
{
    for (ObjectId id : m_subEntities)
        if (DbObject* obj = id.object())
            obj->erase(erasing);
    if (DbObject* obj = m_sequenceEnd.object())
        obj->erase(erasing);
}

void ComplexEntity::onCloned()
{
    // The copied ids still name the original's sub-entities and end mark. If they were kept,
    // erasing the copy would run through onErase and erase what belongs to the original.
    m_subEntities.clear();
    m_sequenceEnd = ObjectId();
}

} // namespace host::db
