// An M×N polygon mesh: M rows of N vertices (sub-entities in world coordinates), each direction
// open or closed; its faces are the quadrilaterals between neighbouring rows and columns.
#pragma once

#include "platform/host/db/ComplexEntity.h"
#include "platform/host/db/Vertex.h"

#include <array>
#include <vector>

namespace host::db {

class PolygonMesh : public ComplexEntity {
public:
    // The most vertices a direction may have: the file keeps the counts as 16-bit numbers.
    static constexpr int kMaxSize = 32767;

    const char* className() const override { return "AcDbPolygonMesh"; }
    const char* dxfName() const override { return "POLYLINE"; }

    // Vertices in row order: row 0 from column 0 to N-1, then row 1 ...
    tvx::Result<ObjectId> appendVertex(std::unique_ptr<Vertex> vertex, Handle handle = Handle());
    tvx::Result<ObjectId> appendVertex(const geom::Point3d& position, Handle handle = Handle());
    const std::vector<ObjectId>& vertexIds() const { return subEntityIds(); }

    // M and N (DXF 71 and 72): 2..kMaxSize each.
    int mSize() const { return m_mSize; }
    int nSize() const { return m_nSize; }
    tvx::Status setSize(int m, int n);
    // Closed in the M direction (the last row joins the first) and in the N direction.
    bool isMClosed() const { return m_mClosed; }
    bool isNClosed() const { return m_nClosed; }
    void setClosed(bool mClosed, bool nClosed)
    {
        assertWriteEnabled();
        m_mClosed = mClosed;
        m_nClosed = nClosed;
    }
    // Smooth surface densities (73, 74) and type (75: 0 none, 5 quadratic, 6 cubic, 8 Bezier),
    // kept for other programs: no surface is fitted here.
    int mDensity() const { return m_mDensity; }
    int nDensity() const { return m_nDensity; }
    int surfaceType() const { return m_surfaceType; }
    void setSurface(int mDensity, int nDensity, int type);

    std::vector<geom::Point3d> vertexPositions() const;
    // The corners of each face, row by row; none while the vertices are not M × N.
    std::vector<std::array<geom::Point3d, 4>> faceCorners() const;

    tvx::Status transformBy(const geom::Matrix3d& m) override;
    tvx::Result<geom::Extents3d> getGeomExtents() const override;
    // The box it would have after m, as a moved copy cannot tell: the copy owns no vertices.
    tvx::Result<geom::Extents3d> extentsAfter(const geom::Matrix3d& m) const;
    // One 3D face per face of the mesh.
    tvx::Result<EntityList> explode() const override;

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::int16_t m_mSize = 2;
    std::int16_t m_nSize = 2;
    std::int16_t m_mDensity = 0;
    std::int16_t m_nDensity = 0;
    std::int16_t m_surfaceType = 0;
    bool m_mClosed = false;
    bool m_nClosed = false;
};

} // namespace host::db
