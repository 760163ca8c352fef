// A polyface mesh: mesh vertices followed by face records, all sub-entities.
#pragma once

#include "platform/host/db/ComplexEntity.h"
#include "platform/host/db/Vertex.h"

#include <array>

namespace host::db {

class PolyFaceMesh : public ComplexEntity {
public:
    const char* className() const override { return "AcDbPolyFaceMesh"; }
    const char* dxfName() const override { return "POLYLINE"; }

    // Vertices must come before the faces that use them. Face indices are 1-based, a negative
    // index hides the edge that starts there and 0 ends a triangle.
    tvx::Result<ObjectId> appendVertex(const geom::Point3d& position, Handle handle = Handle());
    tvx::Result<ObjectId> appendFace(const std::array<std::int16_t, 4>& indices,
                                     Handle handle = Handle());
    // For readers: a vertex or face record made elsewhere.
    tvx::Result<ObjectId> appendSubEntity(std::unique_ptr<Vertex> vertex, Handle handle = Handle());
    // Replaces the vertices and faces: in place when the counts stay, else by new sub-entities.
    // Nothing changes when a face uses a vertex that the new list does not have.
    tvx::Status setGeometry(const std::vector<geom::Point3d>& vertices,
                            const std::vector<std::array<std::int16_t, 4>>& faces);
    int numVertices() const { return m_numVertices; }
    int numFaces() const { return m_numFaces; }
    // The vertex positions and face index lists, in order.
    std::vector<geom::Point3d> vertexPositions() const;
    std::vector<std::array<std::int16_t, 4>> faces() const;

    tvx::Status transformBy(const geom::Matrix3d& m) override;
    tvx::Result<geom::Extents3d> getGeomExtents() const override;
    // The box it would have after m, as a moved copy cannot tell: the copy owns no vertices.
    tvx::Result<geom::Extents3d> extentsAfter(const geom::Matrix3d& m) const;
    // One 3D face per face record, its hidden edges hidden.
    tvx::Result<EntityList> explode() const override;

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::int32_t m_numVertices = 0;
    std::int32_t m_numFaces = 0;
};

} // namespace host::db
