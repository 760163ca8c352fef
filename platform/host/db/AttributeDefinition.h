// An attribute definition in a block: tag, prompt, default text and flags.
#pragma once

#include "platform/host/db/Text.h"

namespace host::db {

// Attribute flags (group 70).
inline constexpr int kAttributeInvisible = 1;
// Each flag is a separate bit, so they add up in one number: invisible and preset together are 9.
inline constexpr int kAttributeConstant = 2;
// Stays set when an attribute takes over the definition's flags, unlike the constant and preset
// bits.
inline constexpr int kAttributeVerify = 4;
inline constexpr int kAttributePreset = 8;

// Describes an attribute within a block: the default text is the Text base's own string, and tag,
// prompt, flags and field length are added here. Attribute::setAttributeFromBlock() reads it to
// fill a reference's attribute, taking all of these but the prompt. Of the flags, constant and
// preset stay behind, so a definition with flags 11 gives an attribute with flags 1.
class AttributeDefinition : public Text {
public:
    AttributeDefinition() = default;
    AttributeDefinition(const geom::Point3d& position, std::string defaultText, std::string tag,
                        std::string prompt, double height = 2.5)
        : Text(position, std::move(defaultText), height), m_tag(std::move(tag)),
          m_prompt(std::move(prompt))
    {
    }
    AttributeDefinition(const AttributeDefinition&) = default;
    AttributeDefinition& operator=(const AttributeDefinition&) = default;

    const char* className() const override { return "AcDbAttributeDefinition"; }
    const char* dxfName() const override { return "ATTDEF"; }

    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag)
    {
        assertWriteEnabled();
        m_tag = std::move(tag);
    }
    const std::string& prompt() const { return m_prompt; }
    void setPrompt(std::string prompt)
    {
        assertWriteEnabled();
        m_prompt = std::move(prompt);
    }
    int flags() const { return m_flags; }
    // Replaces all bits at once; verify and preset have no setter of their own and are set through
    // here.
    void setFlags(int f)
    {
        assertWriteEnabled();
        m_flags = static_cast<std::int16_t>(f);
    }
    bool isInvisible() const { return m_flags & kAttributeInvisible; }
    void setInvisible(bool on) { setFlag(kAttributeInvisible, on); }
    bool isConstant() const { return m_flags & kAttributeConstant; }
    void setConstant(bool on) { setFlag(kAttributeConstant, on); }
    bool isVerifiable() const { return m_flags & kAttributeVerify; }
    bool isPreset() const { return m_flags & kAttributePreset; }
    int fieldLength() const { return m_fieldLength; }
    void setFieldLength(int n)
    {
        assertWriteEnabled();
        m_fieldLength = static_cast<std::int16_t>(n);
    }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    // Sets or clears one bit and leaves the others: with flags 12, switching on 1 gives 13, and
    // switching off 4 then gives 9. The cast is needed because the bit operations yield an int.
    void setFlag(int bit, bool on)
    {
        assertWriteEnabled();
        m_flags = static_cast<std::int16_t>(on ? (m_flags | bit) : (m_flags & ~bit));
    }

    std::string m_tag;
    std::string m_prompt;
    std::int16_t m_flags = 0;
    std::int16_t m_fieldLength = 0;
};

} // namespace host::db
