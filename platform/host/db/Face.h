// A 3D face: three or four corners in world coordinates with per-edge visibility.
#pragma once

#include "platform/host/db/Entity.h"

#include <array>

namespace host::db {

class Face : public Entity {
public:
    Face() = default;
    // A triangle repeats its third corner as the fourth.
    Face(const geom::Point3d& p1, const geom::Point3d& p2, const geom::Point3d& p3,
         const geom::Point3d& p4)
        : m_points{p1, p2, p3, p4}
    {
    }

    const char* className() const override { return "AcDbFace"; }
    const char* dxfName() const override { return "3DFACE"; }

    const geom::Point3d& vertexAt(int index) const { return m_points.at(index); }
    void setVertexAt(int index, const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_points.at(index) = p;
    }
    // Invisible-edge bits (group 70): 1 first edge, 2 second, 4 third, 8 fourth.
    int invisibleEdges() const { return m_invisibleEdges; }
    void setInvisibleEdges(int bits)
    {
        assertWriteEnabled();
        m_invisibleEdges = static_cast<std::int16_t>(bits & 15);
    }
    bool isEdgeVisibleAt(int index) const { return !(m_invisibleEdges & (1 << index)); }

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::array<geom::Point3d, 4> m_points;
    std::int16_t m_invisibleEdges = 0;
};

} // namespace host::db
