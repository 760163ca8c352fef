// Polyface meshes: vertices, face records and their counts.
#include "platform/host/db/PolyFaceMesh.h"

#include "platform/host/db/Face.h"

#include <cstdlib>

namespace host::db {
namespace {

// A face may use only the vertices there are, and needs three of them.
tvx::Status checkFace(const std::array<std::int16_t, 4>& indices, std::int64_t vertexCount)
{
    // Indices are 1-based and signed, so both i and -i are held against the count: with 4
    // vertices, 4 and -4 pass while 5 and -5 fail. Negation is done in int, so even -32768 does
    // not overflow. A 0 passes here and is dealt with below.
    for (std::int16_t i : indices)
        if (i > vertexCount || -i > vertexCount)
            return dbError(ErrorStatus::InvalidIndex,
                           "face uses vertex " + std::to_string(i) + " that does not exist");
    // Only the fourth place may be 0: {1, 2, 3, 0} is a triangle, {1, 2, 0, 3} is refused.
    if (indices[0] == 0 || indices[1] == 0 || indices[2] == 0)
        return dbError(ErrorStatus::InvalidInput, "a face needs at least three vertices");
    return tvx::success();
}

} // namespace

tvx::Result<ObjectId> PolyFaceMesh::appendVertex(const geom::Point3d& position, Handle handle)
{
    // Both flags mark a mesh vertex; appendFace sets kVertexPolyfaceMesh alone.
    return appendSubEntity(std::make_unique<Vertex>(position, kVertexPolyfaceMesh | kVertex3dMesh),
                           handle);
}

tvx::Result<ObjectId> PolyFaceMesh::appendFace(const std::array<std::int16_t, 4>& indices,
                                               Handle handle)
{
    // Counts only the vertices appended so far: a face naming vertex 4 is refused while
    // m_numVertices is 3.
    if (tvx::Status valid = checkFace(indices, m_numVertices); !valid)
        return valid.error();
    // A face record has no place of its own; it carries indices and keeps the default position.
    auto face = std::make_unique<Vertex>(geom::Point3d(), kVertexPolyfaceMesh);
    face->setFaceIndices(indices);
    return appendSubEntity(std::move(face), handle);
}

// Both append methods end here, so the counts are raised in one place. Face indices are not
// checked on this path; appendFace does that before it calls.
tvx::Result<ObjectId> PolyFaceMesh::appendSubEntity(std::unique_ptr<Vertex> vertex, Handle handle)
{
    if (!vertex)
        return dbError(ErrorStatus::InvalidInput, "no vertex");
    // Must be asked before the move below gives the vertex away.
    bool face = vertex->isFaceRecord();
    tvx::Result<ObjectId> id = appendOwned(std::move(vertex), handle);
    // A failed append leaves both counts as they were.
    if (id) {
        if (face)
            ++m_numFaces;
        else
            ++m_numVertices;
    }
    return id;
}

tvx::Status PolyFaceMesh::setGeometry(const std::vector<geom::Point3d>& vertices,
                                      const std::vector<std::array<std::int16_t, 4>>& faces)
{
    const auto count = static_cast<std::int64_t>(vertices.size());
    // Checked against the new list, not m_numVertices, and before the first write, so that a
    // refused face leaves the old mesh whole.
    for (const auto& face : faces)
        if (tvx::Status valid = checkFace(face, count); !valid)
            return valid;
    std::vector<Vertex*> oldVertices;
    std::vector<Vertex*> oldFaces;
    // Erased sub-entities are left out, since only live ones can be reused in place.
    for (ObjectId id : subEntityIds())
        if (auto* v = cast<Vertex>(id.object()); v && !v->isErased())
            (v->isFaceRecord() ? oldFaces : oldVertices).push_back(v);
    assertWriteEnabled();
    // Both counts must match. Reuse keeps the sub-entities and their ids; going from 6 faces to 5
    // takes the rebuild below even when the vertices are equal in number.
    if (oldVertices.size() == vertices.size() && oldFaces.size() == faces.size()) {
        for (std::size_t i = 0; i < vertices.size(); ++i)
            oldVertices[i]->setPosition(vertices[i]);
        for (std::size_t i = 0; i < faces.size(); ++i)
            oldFaces[i]->setFaceIndices(faces[i]);
        return tvx::success();
    }
    // The counts are zeroed with the drop because the appends below raise them again from nothing.
    // Vertices go first, as appendFace checks each index against m_numVertices.
    dropSubEntities();
    m_numVertices = 0;
    m_numFaces = 0;
    for (const geom::Point3d& p : vertices)
        if (tvx::Result<ObjectId> id = appendVertex(p); !id)
            return id.error();
    for (const auto& face : faces)
        if (tvx::Result<ObjectId> id = appendFace(face); !id)
            return id.error();
    return tvx::success();
}

std::vector<geom::Point3d> PolyFaceMesh::vertexPositions() const
{
    std::vector<geom::Point3d> out;
    // Face records share the list and are filtered out, so entry k of the result is the vertex
    // that faces call k + 1.
    for (ObjectId id : subEntityIds())
        if (const auto* v = cast<Vertex>(id.object()); v && !v->isFaceRecord())
            out.push_back(v->position());
    return out;
}

std::vector<std::array<std::int16_t, 4>> PolyFaceMesh::faces() const
{
    std::vector<std::array<std::int16_t, 4>> out;
    for (ObjectId id : subEntityIds())
        if (const auto* v = cast<Vertex>(id.object()); v && v->isFaceRecord())
            out.push_back(v->faceIndices());
    return out;
}

tvx::Status PolyFaceMesh::transformBy(const geom::Matrix3d& m)
{
    assertWriteEnabled();
    // Face records hold only indices, so they follow the moved vertices without a change.
    for (ObjectId id : subEntityIds())
        if (auto* v = cast<Vertex>(id.object()); v && !v->isFaceRecord())
            v->transformBy(m);
    return tvx::success();
}

tvx::Result<geom::Extents3d> PolyFaceMesh::getGeomExtents() const
{
    geom::Extents3d e;
    for (const geom::Point3d& p : vertexPositions())
        e.addPoint(p);
    if (e.isEmpty())
        return dbError(ErrorStatus::NullExtents, "mesh without vertices");
    return e;
}

tvx::Result<geom::Extents3d> PolyFaceMesh::extentsAfter(const geom::Matrix3d& m) const
{
    geom::Extents3d e;
    // Each vertex is moved before it is added; moving the finished box instead would give too
    // large a box under a rotation.
    for (const geom::Point3d& p : vertexPositions())
        e.addPoint(p.transformedBy(m));
    if (e.isEmpty())
        return dbError(ErrorStatus::NullExtents, "mesh without vertices");
    return e;
}

tvx::Result<EntityList> PolyFaceMesh::explode() const
{
    const std::vector<geom::Point3d> vertices = vertexPositions();
    const auto count = static_cast<int>(vertices.size());
    EntityList out;
    for (const auto& face : faces()) {
        int corners = 0;
        // Counts the corners up to the first 0, so every index read below is non-zero and
        // abs(index) - 1 is at least 0.
        while (corners < 4 && face[static_cast<std::size_t>(corners)] != 0)
            ++corners;
        std::array<geom::Point3d, 4> points;
        bool sound = corners >= 3;
        int hidden = 0;
        for (int i = 0; i < corners && sound; ++i) {
            const int index = face[static_cast<std::size_t>(i)];
            // The range test has to come before the lookup, because records taken by
            // appendSubEntity were not checked.
            sound = std::abs(index) <= count;
            if (sound)
                points[static_cast<std::size_t>(i)] =
                    vertices[static_cast<std::size_t>(std::abs(index) - 1)];
            // Bit i hides the edge that starts at corner i: {1, -2, 3, 4} gives 2.
            if (index < 0)
                hidden |= 1 << i;
        }
        // One unusable face is passed over and the others still explode.
        if (!sound)
            continue;
        // A triangle repeats its third corner, its closing edge being the third edge.
        if (corners == 3) {
            points[3] = points[2];
            // The closing edge of a triangle now runs from the repeated corner, so its bit is
            // copied: {1, 2, -3, 0} gives 4, then 12.
            if (hidden & 4)
                hidden |= 8;
        }
        auto piece = std::make_unique<Face>(points[0], points[1], points[2], points[3]);
        piece->setPropertiesFrom(*this);
        piece->setInvisibleEdges(hidden);
        out.push_back(std::move(piece));
    }
    if (out.empty())
        return dbError(ErrorStatus::NotApplicable, "a mesh without faces has nothing to explode");
    return out;
}

} // namespace host::db
