// A lightweight polyline: 2D vertices in the plane of its normal at an elevation, each with a
// bulge (tan of a quarter of the arc's angle, positive counter-clockwise) and widths.
#pragma once

#include "platform/host/db/Curve.h"
#include "platform/host/geom/Point2d.h"

#include <vector>

namespace host::db {

struct LwVertex {
    geom::Point2d point;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
    bool operator==(const LwVertex&) const = default;
};

class LwPolyline : public Curve {
public:
    LwPolyline() = default;

    const char* className() const override { return "AcDbPolyline"; }
    const char* dxfName() const override { return "LWPOLYLINE"; }

    const std::vector<LwVertex>& vertices() const { return m_vertices; }
    unsigned numVerts() const { return static_cast<unsigned>(m_vertices.size()); }
    void addVertexAt(unsigned index, const geom::Point2d& point, double bulge = 0.0,
                     double startWidth = 0.0, double endWidth = 0.0);
    void appendVertex(const LwVertex& vertex);
    // All vertices at once (a reader's), in place of those there were.
    void setVertices(std::vector<LwVertex> vertices);
    tvx::Status removeVertexAt(unsigned index);
    tvx::Status setPointAt(unsigned index, const geom::Point2d& point);
    tvx::Status setBulgeAt(unsigned index, double bulge);
    tvx::Status setWidthsAt(unsigned index, double startWidth, double endWidth);
    geom::Point2d getPoint2dAt(unsigned index) const { return m_vertices.at(index).point; }
    // The vertex in world coordinates.
    geom::Point3d getPoint3dAt(unsigned index) const;
    double getBulgeAt(unsigned index) const { return m_vertices.at(index).bulge; }

    bool isClosed() const override { return m_closed; }
    void setClosed(bool closed)
    {
        assertWriteEnabled();
        m_closed = closed;
    }
    // A constant width applies to every segment; -1 when the widths differ (as the host reports
    // it).
    double constantWidth() const;
    tvx::Status setConstantWidth(double width);
    bool hasWidth() const;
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
    double thickness() const { return m_thickness; }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }
    bool plinegen() const { return m_plinegen; }
    void setPlinegen(bool on)
    {
        assertWriteEnabled();
        m_plinegen = on;
    }
    // The width every segment had when constantWidth was set (group 43 of the file).
    double storedConstantWidth() const { return m_constantWidth; }

    tvx::Result<geom::Extents3d> getGeomExtents() const override;
    // One line per straight segment and one arc per bulged segment.
    tvx::Result<EntityList> explode() const override;

    // Parameter i at vertex i, fractions along the segment between (by length for arcs too).
    double startParam() const override { return 0.0; }
    double endParam() const override;
    tvx::Result<geom::Point3d> getPointAtParam(double param) const override;
    tvx::Result<double> getParamAtPoint(const geom::Point3d& point) const override;
    geom::Point3d getClosestPointTo(const geom::Point3d& point, bool extend = false) const override;
    tvx::Result<EntityList> getSplitCurves(const std::vector<double>& params) const override;
    double getDistAtParam(double param) const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    unsigned segmentCount() const;
    geom::Point3d toWorld(const geom::Point2d& p) const;
    geom::Point2d toPlane(const geom::Point3d& p) const;

    std::vector<LwVertex> m_vertices;
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_elevation = 0.0;
    double m_thickness = 0.0;
    double m_constantWidth = 0.0;
    bool m_closed = false;
    bool m_plinegen = false;
};

} // namespace host::db
