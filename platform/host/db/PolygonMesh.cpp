// M×N polygon meshes: their grid of vertices, faces, moves and explosion into 3D faces.
#include "platform/host/db/PolygonMesh.h"

#include "platform/host/db/Face.h"

namespace host::db {

// Keeps a grid as a flat, row-by-row list of vertex sub-entities and works out its faces on
// demand. Appending vertices and setting the size are separate steps, so list and size may
// disagree while a mesh is being filled. faceCorners joins the two into quadrilaterals and gives
// none until the count is M times N; explode makes one Face from each. Moves and boxes use the
// vertices directly and need no full grid.
tvx::Result<ObjectId> PolygonMesh::appendVertex(std::unique_ptr<Vertex> vertex, Handle handle)
{
    if (vertex)
        vertex->setFlags((vertex->flags() | kVertex3dMesh) & ~kVertexPolyfaceMesh);
    return appendOwned(std::move(vertex), handle);
}

tvx::Result<ObjectId> PolygonMesh::appendVertex(const geom::Point3d& position, Handle handle)
{
    return appendVertex(std::make_unique<Vertex>(position, kVertex3dMesh), handle);
}

tvx::Status PolygonMesh::setSize(int m, int n)
{
    // The upper bound also keeps the 16-bit casts below exact. A refusal leaves both sizes as they
    // were.
    if (m < 2 || n < 2 || m > kMaxSize || n > kMaxSize)
        return dbError(ErrorStatus::InvalidInput, "a polygon mesh needs 2 to " +
                                                      std::to_string(kMaxSize) +
                                                      " vertices in either direction");
    assertWriteEnabled();
    m_mSize = static_cast<std::int16_t>(m);
    m_nSize = static_cast<std::int16_t>(n);
    return tvx::success();
}

void PolygonMesh::setSurface(int mDensity, int nDensity, int type)
{
    assertWriteEnabled();
    m_mDensity = static_cast<std::int16_t>(mDensity);
    m_nDensity = static_cast<std::int16_t>(nDensity);
    m_surfaceType = static_cast<std::int16_t>(type);
}

std::vector<geom::Point3d> PolygonMesh::vertexPositions() const
{
    std::vector<geom::Point3d> out;
    // Erased vertices are left out and so do not count towards M x N.
    for (ObjectId id : subEntityIds())
        if (const auto* v = cast<Vertex>(id.object()); v && !v->isErased())
            out.push_back(v->position());
    return out;
}

std::vector<std::array<geom::Point3d, 4>> PolygonMesh::faceCorners() const
{
    const std::vector<geom::Point3d> v = vertexPositions();
    const std::size_t m = static_cast<std::size_t>(m_mSize);
    const std::size_t n = static_cast<std::size_t>(m_nSize);
    std::vector<std::array<geom::Point3d, 4>> out;
    // Guards the lookup below too, which computes its index from m and n alone.
    if (v.size() != m * n)
        return out;
    // An open direction has one face fewer than vertices: 4 x 3 gives 3 * 2 = 6 faces when open
    // and 4 * 3 = 12 when closed both ways.
    const std::size_t rows = m_mClosed ? m : m - 1;
    const std::size_t columns = m_nClosed ? n : n - 1;
    out.reserve(rows * columns);
    // The remainder wraps a closed direction: with 4 rows, row 4 reads row 0. An open direction
    // stops short of that.
    const auto at = [&](std::size_t i, std::size_t j) { return v[(i % m) * n + (j % n)]; };
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < columns; ++j)
            out.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
    // The corners of each face run round its edge, so explode can hand them to Face in this order.
    return out;
}

tvx::Status PolygonMesh::transformBy(const geom::Matrix3d& m)
{
    assertWriteEnabled();
    for (ObjectId id : subEntityIds())
        if (auto* v = cast<Vertex>(id.object()))
            v->transformBy(m);
    return tvx::success();
}

tvx::Result<geom::Extents3d> PolygonMesh::getGeomExtents() const
{
    return extentsAfter(geom::Matrix3d::kIdentity);
}

tvx::Result<geom::Extents3d> PolygonMesh::extentsAfter(const geom::Matrix3d& m) const
{
    geom::Extents3d e;
    for (const geom::Point3d& p : vertexPositions())
        e.addPoint(p.transformedBy(m));
    if (e.isEmpty())
        return dbError(ErrorStatus::NullExtents, "mesh without vertices");
    return e;
}

tvx::Result<EntityList> PolygonMesh::explode() const
{
    const auto faces = faceCorners();
    if (faces.empty())
        return dbError(ErrorStatus::NotApplicable,
                       "a polygon mesh whose vertices are not M x N has no faces to explode");
    EntityList out;
    out.reserve(faces.size());
    for (const auto& corners : faces) {
        auto face = std::make_unique<Face>(corners[0], corners[1], corners[2], corners[3]);
        face->setPropertiesFrom(*this);
        out.push_back(std::move(face));
    }
    return out;
}

} // namespace host::db
