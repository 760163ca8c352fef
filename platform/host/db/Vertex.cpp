// Polyline vertices.
#include "platform/host/db/Vertex.h"

namespace host::db {

// Names a vertex by its flag bits, stores its values and collects the vertices that draw a
// polyline. A face record carries indices instead of a position, so the position-based methods
// treat it apart.
const char* Vertex::className() const
{
    // The order matters because the bits overlap: 128 alone is a face record, 128 + 64 = 192 is a
    // polyface mesh vertex, and 64 alone is a polygon mesh vertex.
    if (isFaceRecord())
        return "AcDbFaceRecord";
    if (m_flags & kVertexPolyfaceMesh)
        return "AcDbPolyFaceMeshVertex";
    if (m_flags & kVertex3dMesh)
        return "AcDbPolygonMeshVertex";
    if (m_flags & kVertex3dPolyline)
        return "AcDb3dPolylineVertex";
    return "AcDb2dVertex";
}

void Vertex::setWidths(double start, double end)
{
    assertWriteEnabled();
    m_startWidth = start;
    m_endWidth = end;
}

void Vertex::setFaceIndices(const std::array<std::int16_t, 4>& indices)
{
    assertWriteEnabled();
    m_faceIndices = indices;
}

tvx::Status Vertex::transformBy(const geom::Matrix3d& m)
{
    // 2D vertices are moved by their polyline, which knows the plane.
    if (isFaceRecord())
        return tvx::success();
    assertWriteEnabled();
    m_position.transformBy(m);
    return tvx::success();
}

tvx::Result<geom::Extents3d> Vertex::getGeomExtents() const
{
    if (isFaceRecord())
        return dbError(ErrorStatus::NullExtents, "a face record has no position");
    // A single point, so the box has no size.
    return geom::Extents3d(m_position, m_position);
}

// Keeps the order of the ids and skips those that do not lead to a vertex. The pointers are not
// owned and must not outlive the vertices.
std::vector<const Vertex*> shapeVertices(const std::vector<ObjectId>& ids)
{
    std::vector<const Vertex*> out;
    for (ObjectId id : ids) {
        const auto* v = cast<Vertex>(id.object());
        // Spline frame points are construction data, not part of the shape.
        if (v && !v->isErased() && !(v->flags() & kVertexSplineFrame))
            out.push_back(v);
    }
    return out;
}

} // namespace host::db
