// Layer properties.
#include "platform/host/db/LayerTableRecord.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"

#include <cmath>

namespace host::db {

// Checks a layer's values before storing them in 16-bit fields: the setters that return a status
// refuse a value out of range before they touch the record. Transparency is held as an alpha, with
// a negative value for none. Joining a database settles the linetype.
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

std::optional<int> LayerTableRecord::transparencyAlpha() const
{
    // 0 is a valid alpha (clear), so only a negative value means none.
    if (m_alpha < 0)
        return std::nullopt;
    return m_alpha;
}

tvx::Status LayerTableRecord::setTransparencyAlpha(int alpha)
{
    if (alpha < 0 || alpha > 255)
        return dbError(ErrorStatus::InvalidInput, "alpha must be 0..255");
    assertWriteEnabled();
    m_alpha = static_cast<std::int16_t>(alpha);
    return tvx::success();
}

tvx::Status LayerTableRecord::setTransparencyAlphaPercent(double alphaShare)
{
    // Written as a negation so that NaN is refused too.
    if (!(alphaShare >= 0.0 && alphaShare <= 1.0))
        return dbError(ErrorStatus::InvalidInput, "alpha percent must be 0..1");
    // Rounded to the nearest step: 0.5 gives 127.5 and so 128.
    return setTransparencyAlpha(static_cast<int>(std::lround(alphaShare * 255.0)));
}

void LayerTableRecord::onAppended()
{
    // An id from another database would not hold here, so it gives way to the continuous linetype.
    if (m_linetype.isNull() || m_linetype.database() != database())
        m_linetype = database()->continuousLinetypeId();
}

} // namespace host::db
