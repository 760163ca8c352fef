// Solids and traces: four corners in the plane of the normal.
#include "platform/host/db/Solid.h"

#include "platform/host/db/internal/EntityGeometry.h"

namespace host::db {

tvx::Status PlanarQuad::subTransformBy(const geom::Matrix3d& m)
{
    geom::Vector3d normal = internal::transformNormal(m, m_normal);
    // Read from right to left: old plane to world, the transformation, world to new plane. It
    // needs the old m_normal, which is therefore replaced last.
    geom::Matrix3d inPlane =
        geom::Matrix3d::worldToPlane(normal) * m * geom::Matrix3d::planeToWorld(m_normal);
    assertWriteEnabled();
    for (geom::Point3d& p : m_points)
        p.transformBy(inPlane);
    m_normal = normal;
    return tvx::success();
}

tvx::Result<geom::Extents3d> PlanarQuad::getGeomExtents() const
{
    // The corners are stored in plane coordinates and must be taken to the world before they are
    // measured.
    geom::Matrix3d toWorld = geom::Matrix3d::planeToWorld(m_normal);
    geom::Extents3d e;
    for (const geom::Point3d& p : m_points)
        e.addPoint(p.transformedBy(toWorld));
    return e;
}

} // namespace host::db
