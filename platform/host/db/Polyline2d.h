// An old-style 2D polyline whose vertices are sub-entities (in its plane, at its elevation).
#pragma once

#include "platform/host/db/ComplexEntity.h"
#include "platform/host/db/Vertex.h"

namespace host::db {

class Polyline2d : public ComplexEntity {
public:
    const char* className() const override { return "AcDb2dPolyline"; }
    const char* dxfName() const override { return "POLYLINE"; }

    // Appends a vertex owned by this polyline, which must be in a database.
    tvx::Result<ObjectId> appendVertex(std::unique_ptr<Vertex> vertex, Handle handle = Handle());
    const std::vector<ObjectId>& vertexIds() const { return subEntityIds(); }

    bool isClosed() const { return m_flags & 1; }
    void setClosed(bool closed)
    {
        assertWriteEnabled();
        m_flags = static_cast<std::int16_t>(closed ? (m_flags | 1) : (m_flags & ~1));
    }
    // The file's polyline flags (group 70): 1 closed, 2 curve fit, 4 spline fit, 128 linetype
    // generation.
    int flags() const { return m_flags; }
    void setFlags(int f)
    {
        assertWriteEnabled();
        m_flags = static_cast<std::int16_t>(f);
    }
    double elevation() const { return m_elevation; }
    void setElevation(double e)
    {
        assertWriteEnabled();
        m_elevation = e;
    }
    const geom::Vector3d& normal() const { return m_normal; }
    void setNormal(const geom::Vector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    double defaultStartWidth() const { return m_startWidth; }
    double defaultEndWidth() const { return m_endWidth; }
    void setDefaultWidths(double start, double end);
    double thickness() const { return m_thickness; }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }
    // Smooth-surface type (group 75): 0 none, 5 quadratic, 6 cubic, 8 Bezier.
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
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_elevation = 0.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    double m_thickness = 0.0;
    std::int16_t m_flags = 0;
    std::int16_t m_curveType = 0;
};

} // namespace host::db
