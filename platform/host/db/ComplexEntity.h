// The base of entities that own sub-entities followed by an end mark: polylines with vertex
// entities, polyface meshes and block references with attributes.
#pragma once

#include "platform/host/db/Entity.h"

#include <vector>

namespace host::db {

class ComplexEntity : public Entity {
public:
    // In order, erased ones included (check isErased).
    const std::vector<ObjectId>& subEntityIds() const { return m_subEntities; }
    ObjectId sequenceEndId() const { return m_sequenceEnd; }
    // Makes the end mark (with the given handle when not null) unless there is one; the entity
    // must be in a database. Appending makes one too, so readers call this first to keep the
    // file's handle.
    tvx::Result<ObjectId> ensureSequenceEnd(Handle handle = Handle());

protected:
    ComplexEntity() = default;
    ComplexEntity(const ComplexEntity&) = default;
    ComplexEntity& operator=(const ComplexEntity&) = default;

    // Adds the sub-entity to this entity's database, owned by this entity, which must be in one.
    tvx::Result<ObjectId> appendOwned(std::unique_ptr<Entity> sub, Handle handle);
    // Erases every sub-entity and lets go of them, so that un-erasing this entity later does not
    // bring them back; the end mark stays. Undo restores the list and the sub-entities.
    void dropSubEntities();
    // Sub-entities go and come back with their owner.
    void onErase(bool erasing) override;
    // A copy owns nothing yet.
    void onCloned() override;

private:
    std::vector<ObjectId> m_subEntities;
    ObjectId m_sequenceEnd;
};

} // namespace host::db
