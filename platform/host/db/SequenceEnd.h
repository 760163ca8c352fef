// The end mark of a complex entity (polyline vertices, block reference attributes).
#pragma once

#include "platform/host/db/Entity.h"

namespace host::db {

class SequenceEnd : public Entity {
public:
    const char* className() const override { return "AcDbSequenceEnd"; }
    const char* dxfName() const override { return "SEQEND"; }
    tvx::Result<geom::Extents3d> getGeomExtents() const override
    {
        return dbError(ErrorStatus::NullExtents, "end mark has no extents");
    }

protected:
    tvx::Status subTransformBy(const geom::Matrix3d&) override { return tvx::success(); }
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
};

} // namespace host::db
