// 3D faces.
#include "platform/host/db/Face.h"

namespace host::db {

tvx::Status Face::subTransformBy(const geom::Matrix3d& m)
{
    assertWriteEnabled();
    // Corners are kept in world coordinates, so a matrix, even a non-uniform scale, applies to
    // each directly and nothing is refused.
    for (geom::Point3d& p : m_points)
        p.transformBy(m);
    return tvx::success();
}

tvx::Result<geom::Extents3d> Face::getGeomExtents() const
{
    geom::Extents3d e;
    for (const geom::Point3d& p : m_points)
        e.addPoint(p);
    return e;
}

} // namespace host::db
