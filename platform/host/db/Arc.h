// A circular arc counter-clockwise about its normal from the start to the end angle.
#pragma once

#include "platform/host/db/Curve.h"

namespace host::db {

// Stores an arc as centre, unit normal, radius and two angles, and answers the curve operations
// from them. The angles are kept as given; totalAngle() alone settles how far the arc runs, and
// the parameter range follows from it. Setters check for write access before they change a field,
// and the curve operations read the fields afresh, so nothing derived needs updating.
class Arc : public Curve {
public:
    // The defaults describe a full unit circle about the Z axis, because equal angles mean a whole
    // turn.
    Arc() = default;
    // Angles in radians in the arc's plane, measured from its arbitrary-axis X direction.
    Arc(const geom::Point3d& center, const geom::Vector3d& normal, double radius, double startAngle,
        double endAngle)
        : m_center(center), m_normal(normal.normal()), m_radius(radius), m_startAngle(startAngle),
          m_endAngle(endAngle)
    {
    }

    const char* className() const override { return "AcDbArc"; }
    const char* dxfName() const override { return "ARC"; }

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
    // Normalized because the curve operations use it as a unit vector for distances from the
    // plane. The angles stay as they are but are now measured from the new plane's X direction, so
    // the end points move.
    void setNormal(const geom::Vector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    double startAngle() const { return m_startAngle; }
    // Also shifts the parameter range, which begins at exactly this value, negative ones included.
    void setStartAngle(double a)
    {
        assertWriteEnabled();
        m_startAngle = a;
    }
    double endAngle() const { return m_endAngle; }
    // Setting this equal to the start angle gives a full circle, not an empty arc.
    void setEndAngle(double a)
    {
        assertWriteEnabled();
        m_endAngle = a;
    }
    double thickness() const { return m_thickness; }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }
    // The swept angle, in (0, 2pi].
    double totalAngle() const;

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

    // Parameter = angle; the end parameter is start + totalAngle.
    double startParam() const override { return m_startAngle; }
    // Can exceed 2pi: a start of 3pi/2 and an end of pi/2 give 5pi/2.
    double endParam() const override { return m_startAngle + totalAngle(); }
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
    geom::Point3d m_center;
    // Kept at unit length by the constructor and setNormal().
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_radius = 1.0;
    double m_startAngle = 0.0;
    double m_endAngle = 0.0;
    double m_thickness = 0.0;
};

} // namespace host::db
