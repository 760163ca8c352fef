// Attributes take their definition's properties when a block is inserted.
#include "platform/host/db/Attribute.h"

#include "platform/host/db/internal/EntityGeometry.h"

#include <cmath>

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
    if (transformBy(blockTransform))
        return;
    // A reference scaled unevenly stretches its texts as it does its lines: the height follows
    // the scale up the letters, the width factor the scale along them over that.
    const geom::Matrix3d& m = blockTransform;
    const geom::Vector3d along = internal::directionInPlane(rotation(), normal());
    const geom::Vector3d up = normal().crossProduct(along);
    const geom::Vector3d movedAlong = along.transformedBy(m);
    const geom::Vector3d movedUp = up.transformedBy(m);
    const double alongScale = movedAlong.length();
    // Only the part of the moved up vector square to the baseline raises the letters.
    const double upScale =
        alongScale > 0.0 ? movedAlong.crossProduct(movedUp).length() / alongScale : 0.0;
    setPosition(position().transformedBy(m));
    setAlignmentPoint(alignmentPoint().transformedBy(m));
    if (!(alongScale > 0.0) || !(upScale > 0.0) || !std::isfinite(alongScale / upScale))
        return;
    const geom::Vector3d movedNormal = internal::transformNormal(m, normal());
    setHeight(height() * upScale);
    setWidthFactor(widthFactor() * alongScale / upScale);
    setNormal(movedNormal);
    setRotation(internal::angleInPlane(movedAlong, movedNormal));
    // A reflection turns the text's writing direction round.
    if (internal::mirrors(m))
        setGenerationFlags(generationFlags() ^ 2);
}

} // namespace host::db
