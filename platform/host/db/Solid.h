// Filled quadrilaterals in the plane of their normal: the 2D solid and the trace.
#pragma once

#include "platform/host/db/Entity.h"

#include <array>

namespace host::db {

// Corners in the file's order (the third and fourth are crossed: 1-2-4-3 is the outline).
class PlanarQuad : public Entity {
public:
    // The index runs from 0 to 3; at() throws std::out_of_range for others, a negative one
    // included, as it turns into a huge unsigned value.
    const geom::Point3d& pointAt(int index) const { return m_points.at(index); }
    void setPointAt(int index, const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_points.at(index) = p;
    }
    const geom::Vector3d& normal() const { return m_normal; }
    // The corners are not converted: they keep their plane coordinates, so a new normal moves the
    // figure in the world.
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

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    // Protected, so that only the derived classes, which supply the names and the cloning, can be
    // created.
    PlanarQuad() = default;
    PlanarQuad(const geom::Point3d& p1, const geom::Point3d& p2, const geom::Point3d& p3,
               const geom::Point3d& p4)
        : m_points{p1, p2, p3, p4}
    {
    }

private:
    // In coordinates of the plane of m_normal, not of the world; subTransformBy() rewrites both
    // together.
    std::array<geom::Point3d, 4> m_points;
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_thickness = 0.0;
};

// Adds no data to the quad, only its names and the type it is cloned as.
class Solid : public PlanarQuad {
public:
    Solid() = default;
    Solid(const geom::Point3d& p1, const geom::Point3d& p2, const geom::Point3d& p3,
          const geom::Point3d& p4)
        : PlanarQuad(p1, p2, p3, p4)
    {
    }
    const char* className() const override { return "AcDbSolid"; }
    const char* dxfName() const override { return "SOLID"; }

protected:
    // Overridden in each concrete class because *this must have that class as its static type
    // here; in the base it would be a PlanarQuad.
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
};

// Differs from Solid in its names and type only; corners, extents and transformation are shared.
class Trace : public PlanarQuad {
public:
    Trace() = default;
    Trace(const geom::Point3d& p1, const geom::Point3d& p2, const geom::Point3d& p3,
          const geom::Point3d& p4)
        : PlanarQuad(p1, p2, p3, p4)
    {
    }
    const char* className() const override { return "AcDbTrace"; }
    const char* dxfName() const override { return "TRACE"; }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
};

} // namespace host::db
