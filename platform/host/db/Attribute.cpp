// Attributes take their definition's properties when a block is inserted.
#include "platform/host/db/Attribute.h"

namespace host::db {

void Attribute::setAttributeFromBlock(const AttributeDefinition& definition,
                                      const geom::Matrix3d& blockTransform)
{
    assertWriteEnabled();
    // The text part (position, height, style, alignment, default text) and the common properties.
    copyTextFrom(definition);
    setPropertiesFrom(definition);
    m_tag = definition.tag();
    m_flags =
        static_cast<std::int16_t>(definition.flags() & ~(kAttributeConstant | kAttributePreset));
    m_fieldLength = static_cast<std::int16_t>(definition.fieldLength());
    tvx::Status moved = transformBy(blockTransform);
    if (!moved) {
        // A non-uniformly scaled reference: the points follow, the text keeps its shape.
        setPosition(position().transformedBy(blockTransform));
        setAlignmentPoint(alignmentPoint().transformedBy(blockTransform));
    }
}

} // namespace host::db
