// A point entity.
#pragma once

#include "platform/host/db/Entity.h"

namespace host::db {

// Holds a point's position and normal together with a thickness and an angle, all plain values
// that the getters return without conversion. Each setter asserts write access before it stores,
// so a failed assertion comes before any change. Copying for clones and restoring from a copy go
// through the shared cloneDataOf and restoreDataOf helpers.
class PointEnt : public Entity {
public:
    PointEnt() = default;
    explicit PointEnt(const geom::Point3d& position) : m_position(position) {}

    const char* className() const override { return "AcDbPoint"; }
    const char* dxfName() const override { return "POINT"; }

    const geom::Point3d& position() const { return m_position; }
    void setPosition(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_position = p;
    }
    const geom::Vector3d& normal() const { return m_normal; }
    void setNormal(const geom::Vector3d& n)
    {
        assertWriteEnabled();
        // The length of n is dropped: (0, 0, 2) is stored as (0, 0, 1).
        m_normal = n.normal();
    }
    double thickness() const { return m_thickness; }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }
    // Angle of the X axis for point display modes (group 50).
    double ecsRotation() const { return m_ecsRotation; }
    void setEcsRotation(double a)
    {
        assertWriteEnabled();
        m_ecsRotation = a;
    }

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    geom::Point3d m_position;
    // A new point faces along world Z.
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_thickness = 0.0;
    double m_ecsRotation = 0.0;
};

} // namespace host::db
