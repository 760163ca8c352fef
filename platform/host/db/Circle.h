// A full circle in the plane of its normal.
#pragma once

#include "platform/host/db/Curve.h"

#include <algorithm>

namespace host::db {

// m_normal is kept at unit length: the constructor and setNormal normalise it, and the point
// queries, which project with v.dotProduct(m_normal), depend on that. The setters call
// assertWriteEnabled before they assign, since the copy taken for undo has to hold the old value.
class Circle : public Curve {
public:
    Circle() = default;
    Circle(const geom::Point3d& center, const geom::Vector3d& normal, double radius)
        : m_center(center), m_normal(normal.normal()), m_radius(radius)
    {
    }

    const char* className() const override { return "AcDbCircle"; }
    const char* dxfName() const override { return "CIRCLE"; }

    const geom::Point3d& center() const { return m_center; }
    void setCenter(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_center = p;
    }
    double radius() const { return m_radius; }
    void setRadius(double r)
    {
        assertWriteEnabled();
        m_radius = r;
    }
    const geom::Vector3d& normal() const { return m_normal; }
    void setNormal(const geom::Vector3d& n)
    {
        assertWriteEnabled();
        // Only the direction of n is kept: (0,0,5) is stored as (0,0,1).
        m_normal = n.normal();
    }
    double thickness() const { return m_thickness; }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

    // Parameter = angle from the X axis of the circle's plane (arbitrary-axis rule), 0..2pi.
    bool isClosed() const override { return true; }
    double startParam() const override { return 0.0; }
    double endParam() const override;
    tvx::Result<geom::Point3d> getPointAtParam(double param) const override;
    tvx::Result<double> getParamAtPoint(const geom::Point3d& point) const override;
    // The extend flag changes nothing here, because a closed curve has no ends to run past.
    geom::Point3d getClosestPointTo(const geom::Point3d& point, bool extend = false) const override;
    double getDistAtParam(double param) const override
    {
        // Arc length is radius times angle, so the polygon that Curve sums as a fallback is not
        // needed. The clamp caps it at one turn: with radius 2, parameter pi gives 2pi and
        // parameter 7 gives the full 4pi. Curve's length() gets the circumference from here.
        return m_radius * std::clamp(param, 0.0, endParam());
    }
    tvx::Result<EntityList> getSplitCurves(const std::vector<double>& params) const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    geom::Point3d m_center;
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_radius = 1.0;
    double m_thickness = 0.0;
};

} // namespace host::db
