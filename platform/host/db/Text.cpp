// Single-line text: placement under transformations and estimated extents.
#include "platform/host/db/Text.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/db/internal/KeptGeometry.h"

#include <cmath>

namespace host::db {
namespace {

// A multi-line attribute (or its definition) keeps its text as a text part of its own after
// "Embedded Object": place (10), direction (11), height, widths and box (40-43, 46), rotation.
internal::KeptKind textKeptKind(int code, bool embedded)
{
    using internal::KeptKind;
    // Before it, the attribute part repeats the alignment point (11) for the multi-line form.
    if (!embedded)
        return code == 11 ? KeptKind::Point : KeptKind::Other;
    // From here the codes belong to the embedded part, where 11 is a direction and not a point:
    // moving the text shifts a point but must leave a direction as it is.
    switch (code) {
    case 10:
        return KeptKind::Point;
    case 11:
        return KeptKind::Direction;
    case 40:
    case 41:
    case 42:
    case 43:
    case 46:
        return KeptKind::Length;
    case 50:
        return KeptKind::Degrees;
    default:
        return KeptKind::Other;
    }
}

} // namespace

// Gives an empty string when the style id is null or does not lead to a table record.
std::string Text::textStyleName() const
{
    const auto* style = cast<SymbolTableRecord>(m_style.object());
    return style ? style->name() : std::string();
}

// Copies field by field so that the identity, owner and layer of this object stay its own. A new
// field in Text must be added here too. The style is copied as an id, so it may still point into
// the other text's database until onAppended runs.
void Text::copyTextFrom(const Text& other)
{
    assertWriteEnabled();
    m_position = other.m_position;
    m_alignmentPoint = other.m_alignmentPoint;
    m_text = other.m_text;
    m_style = other.m_style;
    m_normal = other.m_normal;
    m_height = other.m_height;
    m_rotation = other.m_rotation;
    m_widthFactor = other.m_widthFactor;
    m_oblique = other.m_oblique;
    m_thickness = other.m_thickness;
    m_horzMode = other.m_horzMode;
    m_vertMode = other.m_vertMode;
    m_generation = other.m_generation;
}

void Text::onAppended()
{
    Entity::onAppended();
    // A style id is of use only within its own database. A foreign style is replaced by the one of
    // the same name here, and a null style or an unmatched name falls back to the database's
    // textstyle().
    if (m_style.isNull() || m_style.database() != database()) {
        const auto* foreign = cast<SymbolTableRecord>(m_style.object());
        ObjectId byName = foreign ? database()->findTextStyle(foreign->name()) : ObjectId();
        m_style = byName.isNull() ? database()->textstyle() : byName;
    }
}

tvx::Status Text::subTransformBy(const geom::Matrix3d& m)
{
    // Tested before anything is written, so a refused transformation leaves the text unchanged.
    if (!m.isUniScaledOrtho())
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "a text cannot be scaled non-uniformly");
    assertWriteEnabled();
    // The rotation is an angle within the plane of the normal, so it is turned into a world
    // direction while the old normal and rotation are still in place. For a quarter turn about Z,
    // rotation 0 gives direction (1,0,0), which becomes (0,1,0) and is measured below as a quarter
    // turn.
    geom::Vector3d direction = internal::directionInPlane(m_rotation, m_normal).transformedBy(m);
    m_position.transformBy(m);
    m_alignmentPoint.transformBy(m);
    m_height *= internal::uniformScale(m);
    // The kept groups are transformed with both the old and the new normal, so the old one is
    // saved before it is replaced.
    const geom::Vector3d normal = m_normal;
    m_normal = internal::transformNormal(m, m_normal);
    // Must follow the update of m_normal, because the angle is measured in the new plane.
    m_rotation = internal::angleInPlane(direction, m_normal);
    internal::transformKeptGroups(*this, m, textKeptKind, normal, m_normal);
    // A reflection turns the text's writing direction round.
    if (internal::mirrors(m))
        m_generation = static_cast<std::int16_t>(m_generation ^ 2);
    return tvx::success();
}

tvx::Result<geom::Extents3d> Text::getGeomExtents() const
{
    geom::Extents3d e;
    // A false result means that there is no box to give, and it is reported as an error instead of
    // returning the unfilled extents.
    if (!internal::textExtents(*this, m_position, m_alignmentPoint, m_height, m_normal, m_rotation,
                               e))
        return dbError(ErrorStatus::NullExtents, "empty text");
    return e;
}

} // namespace host::db
