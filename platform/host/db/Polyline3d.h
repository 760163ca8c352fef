// A 3D polyline whose vertices are sub-entities in world coordinates.
#pragma once

#include "platform/host/db/ComplexEntity.h"
#include "platform/host/db/Vertex.h"

namespace host::db {

class Polyline3d : public ComplexEntity {
public:
    const char* className() const override { return "AcDb3dPolyline"; }
    const char* dxfName() const override { return "POLYLINE"; }

    tvx::Result<ObjectId> appendVertex(std::unique_ptr<Vertex> vertex, Handle handle = Handle());
    const std::vector<ObjectId>& vertexIds() const { return subEntityIds(); }

    bool isClosed() const { return m_closed; }
    void setClosed(bool closed)
    {
        assertWriteEnabled();
        m_closed = closed;
    }
    // Smooth type (group 75): 0 none, 5 quadratic, 6 cubic.
    int curveType() const { return m_curveType; }
    void setCurveType(int t)
    {
        assertWriteEnabled();
        m_curveType = static_cast<std::int16_t>(t);
    }

    tvx::Result<geom::Extents3d> getGeomExtents() const override;
    // The box it would have after m, as a moved copy cannot tell: the copy owns no vertices.
    tvx::Result<geom::Extents3d> extentsAfter(const geom::Matrix3d& m) const;
    tvx::Result<EntityList> explode() const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::int16_t m_curveType = 0;
    bool m_closed = false;
};

} // namespace host::db
