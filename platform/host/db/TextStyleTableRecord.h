// A text style: font files, fixed height, width factor and oblique angle.
#pragma once

#include "platform/host/db/SymbolTableRecord.h"

namespace host::db {

// Holds the settings of one text style as plain values behind setters that demand write access and
// store what they are given. The name lives in the base class, whose setName keeps the owning
// table's index in step and whose erase check protects the style "Standard". Changing a value here
// does not touch the texts that refer to the style.
class TextStyleTableRecord : public SymbolTableRecord {
public:
    TextStyleTableRecord() = default;
    // Sets the name directly, without validation; in this state the record has no table yet.
    explicit TextStyleTableRecord(std::string name) : SymbolTableRecord(std::move(name)) {}

    const char* className() const override { return "AcDbTextStyleTableRecord"; }
    const char* dxfName() const override { return "STYLE"; }

    const std::string& fileName() const { return m_fileName; }
    void setFileName(std::string f)
    {
        assertWriteEnabled();
        m_fileName = std::move(f);
    }
    const std::string& bigFontFileName() const { return m_bigFont; }
    void setBigFontFileName(std::string f)
    {
        assertWriteEnabled();
        m_bigFont = std::move(f);
    }
    // 0 when texts choose their own height.
    double textSize() const { return m_textSize; }
    void setTextSize(double h)
    {
        assertWriteEnabled();
        m_textSize = h;
    }
    double xScale() const { return m_xScale; }
    void setXScale(double f)
    {
        assertWriteEnabled();
        m_xScale = f;
    }
    double obliquingAngle() const { return m_oblique; }
    void setObliquingAngle(double a)
    {
        assertWriteEnabled();
        m_oblique = a;
    }
    double priorSize() const { return m_priorSize; }
    void setPriorSize(double h)
    {
        assertWriteEnabled();
        m_priorSize = h;
    }
    // Generation flags (group 71): 2 backwards, 4 upside down.
    int generationFlags() const { return m_generation; }
    // Replaces all bits at once, so both effects together need 2 + 4 = 6.
    void setGenerationFlags(int f)
    {
        assertWriteEnabled();
        m_generation = static_cast<std::int16_t>(f);
    }

protected:
    // Paired with restoreData: both work on the full TextStyleTableRecord type, so its fields are
    // included.
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::string m_fileName = "txt";
    std::string m_bigFont;
    // Zero by default, so a new style leaves the height to each text.
    double m_textSize = 0.0;
    double m_xScale = 1.0;
    double m_oblique = 0.0;
    // Independent of m_textSize: setting one does not update the other.
    double m_priorSize = 2.5;
    std::int16_t m_generation = 0;
};

} // namespace host::db
