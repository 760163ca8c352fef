// An attribute of a block reference: tag, text and flags.
#pragma once

#include "platform/host/db/AttributeDefinition.h"

namespace host::db {

// Holds the text of one block reference's attribute: the text itself lives in the Text base, while
// tag, flags and field length are added here. setAttributeFromBlock() fills it from a definition
// and places it by the block transform. The flags are one bit mask using the kAttribute bits, and
// the setters check for write access first.
class Attribute : public Text {
public:
    Attribute() = default;
    Attribute(const geom::Point3d& position, std::string text, std::string tag, double height = 2.5)
        : Text(position, std::move(text), height), m_tag(std::move(tag))
    {
    }
    Attribute(const Attribute&) = default;
    Attribute& operator=(const Attribute&) = default;

    const char* className() const override { return "AcDbAttribute"; }
    const char* dxfName() const override { return "ATTRIB"; }

    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag)
    {
        assertWriteEnabled();
        m_tag = std::move(tag);
    }
    int flags() const { return m_flags; }
    // Replaces the whole mask, so bits missing from f are cleared.
    void setFlags(int f)
    {
        assertWriteEnabled();
        m_flags = static_cast<std::int16_t>(f);
    }
    bool isInvisible() const { return m_flags & kAttributeInvisible; }
    // Changes the one bit and keeps the rest: flags 4 become 5 when switched on and 4 again when
    // switched off.
    void setInvisible(bool on)
    {
        assertWriteEnabled();
        m_flags = static_cast<std::int16_t>(on ? (m_flags | kAttributeInvisible)
                                               : (m_flags & ~kAttributeInvisible));
    }
    // False after setAttributeFromBlock(), which strips this bit from the definition's flags.
    bool isConstant() const { return m_flags & kAttributeConstant; }
    int fieldLength() const { return m_fieldLength; }
    void setFieldLength(int n)
    {
        assertWriteEnabled();
        m_fieldLength = static_cast<std::int16_t>(n);
    }

    // Takes the definition's text properties, tag, flags and default text, placed by the block
    // transform of the reference.
    void setAttributeFromBlock(const AttributeDefinition& definition,
                               const geom::Matrix3d& blockTransform);

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::string m_tag;
    std::int16_t m_flags = 0;
    std::int16_t m_fieldLength = 0;
};

} // namespace host::db
