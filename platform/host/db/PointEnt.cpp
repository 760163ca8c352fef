// Point entities.
#include "platform/host/db/PointEnt.h"

#include "platform/host/db/internal/EntityGeometry.h"

namespace host::db {

// Moves a point and turns its normal by the same matrix, and gives a box whose two corners are
// both the position.
tvx::Status PointEnt::subTransformBy(const geom::Matrix3d& m)
{
    assertWriteEnabled();
    m_position.transformBy(m);
    m_normal = internal::transformNormal(m, m_normal);
    return tvx::success();
}

tvx::Result<geom::Extents3d> PointEnt::getGeomExtents() const
{
    return geom::Extents3d(m_position, m_position);
}

} // namespace host::db
