// tNetGeometry: a polyface net as the wall tools build it, and its reading from, creation as and
// writing back to a polyface mesh of the drawing.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <array>
#include <vector>

// Vertices and faces are numbered from 1 (entry 0 is left empty). A face holds four vertex
// indices: a triangle repeats its first vertex, a negative index hides the edge that starts at
// that vertex. The face table starts with room for 128 faces and grows when a net needs more.
class tNetGeometry {
public:
    using Face = std::array<int, 4>;
    static constexpr int kInitialFaces = 128;

    tNetGeometry();

    int vertexCount() const { return static_cast<int>(m_vertices.size()) - 1; }
    int faceCount() const { return static_cast<int>(m_faces.size()) - 1; }

    // The index of the new vertex or face.
    int addVertex(const host::geom::Point3d& point);
    int addFace(int a, int b, int c, int d);
    int addTriangle(int a, int b, int c) { return addFace(a, b, c, a); }

    // 1 to vertexCount(), 1 to faceCount().
    const host::geom::Point3d& vertex(int index) const { return m_vertices.at(index); }
    host::geom::Point3d& vertex(int index) { return m_vertices.at(index); }
    const Face& face(int index) const { return m_faces.at(index); }
    Face& face(int index) { return m_faces.at(index); }

    void clear();

private:
    std::vector<host::geom::Point3d> m_vertices;
    std::vector<Face> m_faces;
};

// Reads the polyface mesh `id` into `net`; false (net emptied) when it is no polyface mesh.
bool getPNet(host::db::ObjectId id, tNetGeometry& net);
// A new polyface mesh in model space on the layer (made when missing) in the colour; the null
// id when the net is empty, uses a vertex it does not have or is too large for a mesh.
host::db::ObjectId makePNet(const tNetGeometry& net, const CString& layer, int colour);
// Gives the mesh the net's vertices and faces, keeping its identity; false when it is no mesh or
// the net is not valid, and then the mesh is unchanged.
bool modifyPNet(host::db::ObjectId id, const tNetGeometry& net);
