// A straight line between two points.
#pragma once

#include "platform/host/db/Curve.h"

#include <algorithm>

namespace host::db {

// Holds a straight segment as two end points, with a normal and a thickness beside them. Length is
// not stored but computed from the points, and it doubles as the end parameter, so moving an end
// shifts the parameter range at once. Setters assert write access before changing a field.
class Line : public Curve {
public:
    Line() = default;
    Line(const geom::Point3d& start, const geom::Point3d& end) : m_start(start), m_end(end) {}

    const char* className() const override { return "AcDbLine"; }
    const char* dxfName() const override { return "LINE"; }

    const geom::Point3d& start() const { return m_start; }
    const geom::Point3d& end() const { return m_end; }
    void setStartPoint(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_start = p;
    }
    void setEndPoint(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_end = p;
    }
    const geom::Vector3d& normal() const { return m_normal; }
    void setNormal(const geom::Vector3d& n)
    {
        assertWriteEnabled();
        // Stored at unit length, whatever the length of the vector given.
        m_normal = n.normal();
    }
    double thickness() const { return m_thickness; }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

    // Parameter = distance from the start.
    double startParam() const override { return 0.0; }
    // Computed on each call; parameters kept from before an end point moved may no longer be in
    // range.
    double endParam() const override { return m_start.distanceTo(m_end); }
    tvx::Result<geom::Point3d> getPointAtParam(double param) const override;
    tvx::Result<double> getParamAtPoint(const geom::Point3d& point) const override;
    geom::Point3d getClosestPointTo(const geom::Point3d& point, bool extend = false) const override;
    double getDistAtParam(double param) const override
    {
        // Parameter and distance are the same here. Out-of-range values are clamped rather than
        // refused as in getPointAtParam: on a length of 10, -3 gives 0 and 12 gives 10.
        return std::clamp(param, 0.0, endParam());
    }
    tvx::Result<EntityList> getSplitCurves(const std::vector<double>& params) const override;

protected:
    // Asserts write access itself, as the setters do, because it changes the fields directly.
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    geom::Point3d m_start;
    geom::Point3d m_end;
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_thickness = 0.0;
};

} // namespace host::db
