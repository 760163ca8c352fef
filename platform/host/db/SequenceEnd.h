// The end mark of a complex entity (polyline vertices, block reference attributes).
#pragma once

#include "platform/host/db/Entity.h"

namespace host::db {

class SequenceEnd : public Entity {
public:
    const char* className() const override { return "AcDbSequenceEnd"; }
    const char* dxfName() const override { return "SEQEND"; }
    tvx::Status transformBy(const geom::Matrix3d&) override { return tvx::success(); }
    tvx::Result<geom::Extents3d> getGeomExtents() const override
    {
        return dbError(ErrorStatus::NullExtents, "end mark has no extents");
    }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
};

// The owned sub-entities of a complex entity and its end mark.
class SubEntityList {
public:
    const std::vector<ObjectId>& ids() const { return m_ids; }
    ObjectId sequenceEnd() const { return m_sequenceEnd; }
    // Adds the sub-entity to owner's database, owned by owner, keeping an end mark after it;
    // owner must be in a database.
    tvx::Result<ObjectId> append(Entity& owner, std::unique_ptr<Entity> sub, Handle handle);
    // Makes the end mark (with the given handle when not null) unless there is one.
    tvx::Result<ObjectId> ensureSequenceEnd(Entity& owner, Handle handle);
    void erase(bool erasing);
    void clear() { m_ids.clear(); }

private:
    std::vector<ObjectId> m_ids;
    ObjectId m_sequenceEnd;
};

} // namespace host::db
