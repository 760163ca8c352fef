// Layer properties.
#include "platform/host/db/LayerTableRecord.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"

namespace host::db {

tvx::Status LayerTableRecord::setColorIndex(int index)
{
    if (index < 1 || index > 255)
        return dbError(ErrorStatus::InvalidInput, "layer colour must be 1..255");
    assertWriteEnabled();
    m_colorIndex = static_cast<std::int16_t>(index);
    return tvx::success();
}

tvx::Status LayerTableRecord::setLineWeight(int weight)
{
    if (weight != kLineWeightByDefault && (weight < 0 || weight > 211))
        return dbError(ErrorStatus::InvalidInput, "invalid layer lineweight");
    assertWriteEnabled();
    m_lineWeight = static_cast<std::int16_t>(weight);
    return tvx::success();
}

void LayerTableRecord::onAppended()
{
    if (m_linetype.isNull() || m_linetype.database() != database())
        m_linetype = database()->continuousLinetypeId();
}

} // namespace host::db
