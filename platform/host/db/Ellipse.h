// An elliptical arc: centre, major axis (vector), normal, minor-to-major ratio and parameters.
#pragma once

#include "platform/host/db/Curve.h"

#include <cmath>

namespace host::db {

// Stores an elliptical arc as a centre, unit normal, major axis vector, ratio and two parameters,
// and derives the minor axis and the effective end on demand. Parameters are radians in the
// ellipse's own equation, counted from the major axis towards the minor axis. Each setter
// announces the write before it changes a member, so that undo can bring the earlier state back
// through restoreData.
class Ellipse : public Curve {
public:
    Ellipse() = default;
    // The major axis is kept as given and must be perpendicular to the normal, or the minor axis
    // will not have the length the ratio calls for.
    Ellipse(const geom::Point3d& center, const geom::Vector3d& normal,
            const geom::Vector3d& majorAxis, double radiusRatio, double startParam = 0.0,
            double endParam = 2.0 * M_PI)
        : m_center(center), m_normal(normal.normal()), m_majorAxis(majorAxis),
          m_radiusRatio(radiusRatio), m_startParam(startParam), m_endParam(endParam)
    {
    }

    const char* className() const override { return "AcDbEllipse"; }
    const char* dxfName() const override { return "ELLIPSE"; }

    const geom::Point3d& center() const { return m_center; }
    void setCenter(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_center = p;
    }
    const geom::Vector3d& normal() const { return m_normal; }
    const geom::Vector3d& majorAxis() const { return m_majorAxis; }
    // A normal along Z, a major axis of (2, 0, 0) and a ratio of 0.5 give (0, 1, 0).
    geom::Vector3d minorAxis() const { return m_normal.crossProduct(m_majorAxis) * m_radiusRatio; }
    double radiusRatio() const { return m_radiusRatio; }
    void set(const geom::Point3d& center, const geom::Vector3d& normal,
             const geom::Vector3d& majorAxis, double radiusRatio, double startParam,
             double endParam);
    // The end stays where it is: moving the start of a full ellipse from 0 to π/2 leaves an arc
    // from π/2 to 2π.
    void setStartParam(double p)
    {
        assertWriteEnabled();
        m_startParam = p;
    }
    void setEndParam(double p)
    {
        assertWriteEnabled();
        m_endParam = p;
    }

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

    bool isClosed() const override;
    double startParam() const override { return m_startParam; }
    double endParam() const override;
    tvx::Result<geom::Point3d> getPointAtParam(double param) const override;
    tvx::Result<double> getParamAtPoint(const geom::Point3d& point) const override;
    geom::Point3d getClosestPointTo(const geom::Point3d& point, bool extend = false) const override;
    tvx::Result<EntityList> getSplitCurves(const std::vector<double>& params) const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    geom::Point3d m_center;
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    // Its length is the major radius.
    geom::Vector3d m_majorAxis = geom::Vector3d::kXAxis;
    double m_radiusRatio = 1.0;
    double m_startParam = 0.0;
    // May lie below the start or more than a turn away; endParam() settles it.
    double m_endParam = 2.0 * M_PI;
};

} // namespace host::db
