// Entities of unknown types.
#include "platform/host/db/Proxy.h"

namespace host::db {

tvx::Status ProxyEntity::transformBy(const geom::Matrix3d&)
{
    return dbError(ErrorStatus::NotApplicable,
                   quoted(m_dxfType) + " is not understood and cannot be moved");
}

tvx::Result<geom::Extents3d> ProxyEntity::getGeomExtents() const
{
    return dbError(ErrorStatus::NullExtents, quoted(m_dxfType) + " is not understood");
}

} // namespace host::db
