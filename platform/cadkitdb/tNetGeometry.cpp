// Polyface nets and their meshes.
#include "platform/cadkitdb/tNetGeometry.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

using MeshFaces = std::vector<std::array<std::int16_t, 4>>;

// The mesh stores indices as 16-bit numbers; a net that does not fit is refused, not cut.
bool toMeshFaces(const tNetGeometry& net, MeshFaces& out)
{
    // With at most 32767 vertices, the range check on each index below also ensures that the cast
    // to 16 bits loses nothing.
    if (net.vertexCount() > std::numeric_limits<std::int16_t>::max())
        return false;
    out.clear();
    for (int f = 1; f <= net.faceCount(); ++f) {
        std::array<std::int16_t, 4> face{};
        for (int k = 0; k < 4; ++k) {
            const int index = net.face(f)[k];
            // The sign only marks a hidden edge, so the size alone is compared. With 4 vertices,
            // -4 passes, while 5 and 0 refuse the whole net.
            if (index == 0 || std::abs(index) > net.vertexCount())
                return false;
            face[k] = static_cast<std::int16_t>(index);
        }
        out.push_back(face);
    }
    return true;
}

// Leaves out the empty entry 0, so net vertex 1 becomes element 0 of the list, while the faces
// keep counting from 1.
std::vector<host::geom::Point3d> vertexList(const tNetGeometry& net)
{
    std::vector<host::geom::Point3d> out;
    for (int v = 1; v <= net.vertexCount(); ++v)
        out.push_back(net.vertex(v));
    return out;
}

} // namespace

tNetGeometry::tNetGeometry()
{
    clear();
}

// Entry 0 is always filled, so the count after the push is the new index: the first vertex takes
// the size from 1 to 2 and returns 1.
int tNetGeometry::addVertex(const host::geom::Point3d& point)
{
    m_vertices.push_back(point);
    return vertexCount();
}

// Indices are not checked here but in toMeshFaces, when the net goes to a mesh. A face may
// therefore be added before its vertices.
int tNetGeometry::addFace(int a, int b, int c, int d)
{
    m_faces.push_back({a, b, c, d});
    return faceCount();
}

// Puts the filler entry 0 back into both tables. Without it the counts would be -1 and the first
// vertex would get index 0.
void tNetGeometry::clear()
{
    m_vertices.assign(1, host::geom::Point3d());
    m_faces.assign(1, Face{0, 0, 0, 0});
    m_faces.reserve(kInitialFaces + 1);
}

bool getPNet(host::db::ObjectId id, tNetGeometry& net)
{
    net.clear();
    host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id, host::db::OpenMode::ForRead);
    if (!mesh.ok())
        return false;
    for (const host::geom::Point3d& p : mesh->vertexPositions())
        net.addVertex(p);
    for (const auto& f : mesh->faces()) {
        // The file form ends a triangle with 0; the net repeats the first vertex instead.
        const int last = f[3] == 0 ? f[0] : f[3];
        net.addFace(f[0], f[1], f[2], last);
    }
    return true;
}

host::db::ObjectId makePNet(const tNetGeometry& net, const CString& layer, int colour)
{
    MeshFaces faces;
    // The net is checked before anything in the drawing is touched, so a refused net leaves
    // neither a layer nor a mesh behind.
    if (net.vertexCount() == 0 || !toMeshFaces(net, faces))
        return {};
    auto mesh = std::make_unique<host::db::PolyFaceMesh>();
    if (!layer.IsEmpty()) {
        const host::db::ObjectId layerId = tvxLayerUtil::getLayerId(layer, 7);
        if (layerId.isNull())
            return {};
        mesh->setLayer(layerId);
    }
    mesh->setColorIndex(colour);
    const host::db::ObjectId id = ObjektEinfuegen(mesh.release());
    if (id.isNull())
        return {};
    // The mesh is inserted without geometry and filled once it is open again. If filling fails it
    // is erased, so that no empty mesh stays in the drawing.
    host::db::ObjectPtr<host::db::PolyFaceMesh> open(id, host::db::OpenMode::ForWrite);
    if (!open.ok() || !open->setGeometry(vertexList(net), faces).ok()) {
        if (open.ok())
            open->erase();
        return {};
    }
    return id;
}

bool modifyPNet(host::db::ObjectId id, const tNetGeometry& net)
{
    MeshFaces faces;
    if (net.vertexCount() == 0 || !toMeshFaces(net, faces))
        return false;
    // Opened for writing only after the net has been converted, which is why an invalid net cannot
    // alter the mesh.
    host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id, host::db::OpenMode::ForWrite);
    return mesh.ok() && mesh->setGeometry(vertexList(net), faces).ok();
}
