// A vertex of an old-style polyline: 2D (bulge, widths), 3D, polyface-mesh vertex or face record.
#pragma once

#include "platform/host/db/Entity.h"

#include <array>
#include <vector>

namespace host::db {

// Vertex flags as the file stores them (group 70).
inline constexpr int kVertexExtraForFit = 1;
inline constexpr int kVertexCurveFitTangent = 2;
inline constexpr int kVertexSplineFit = 8;
inline constexpr int kVertexSplineFrame = 16;
inline constexpr int kVertex3dPolyline = 32;
inline constexpr int kVertex3dMesh = 64;
inline constexpr int kVertexPolyfaceMesh = 128;

class Vertex : public Entity {
public:
    Vertex() = default;
    explicit Vertex(const geom::Point3d& position, int flags = 0)
        : m_position(position), m_flags(static_cast<std::int16_t>(flags))
    {
    }

    const char* className() const override;
    const char* dxfName() const override { return "VERTEX"; }

    // For 2D vertices in the polyline's plane (z = elevation), otherwise world coordinates.
    const geom::Point3d& position() const { return m_position; }
    void setPosition(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_position = p;
    }
    double bulge() const { return m_bulge; }
    void setBulge(double b)
    {
        assertWriteEnabled();
        m_bulge = b;
    }
    double startWidth() const { return m_startWidth; }
    double endWidth() const { return m_endWidth; }
    void setWidths(double start, double end);
    double tangent() const { return m_tangent; }
    void setTangent(double t)
    {
        assertWriteEnabled();
        m_tangent = t;
    }
    int flags() const { return m_flags; }
    void setFlags(int f)
    {
        assertWriteEnabled();
        m_flags = static_cast<std::int16_t>(f);
    }
    bool isFaceRecord() const
    {
        return (m_flags & kVertexPolyfaceMesh) && !(m_flags & kVertex3dMesh);
    }
    // 1-based mesh vertex indices of a face record; negative hides the edge starting there.
    const std::array<std::int16_t, 4>& faceIndices() const { return m_faceIndices; }
    void setFaceIndices(const std::array<std::int16_t, 4>& indices);

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    geom::Point3d m_position;
    double m_bulge = 0.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    double m_tangent = 0.0;
    std::array<std::int16_t, 4> m_faceIndices{0, 0, 0, 0};
    std::int16_t m_flags = 0;
};

// The vertices that make a polyline's shape, in order: live ones, without spline frame points.
std::vector<const Vertex*> shapeVertices(const std::vector<ObjectId>& ids);

} // namespace host::db
