// A linetype: description and its dash pattern (dashes positive, gaps negative, dots zero),
// with the text or shape elements of complex linetypes.
#pragma once

#include "platform/host/db/SymbolTableRecord.h"

#include <string>
#include <vector>

namespace host::db {

struct LinetypeDash {
    double length = 0.0;
    // Element type bits (group 74): 1 absolute rotation, 2 text, 4 shape; 0 for a plain dash.
    int complexType = 0;
    int shapeNumber = 0;
    std::string text;
    std::string styleName; // text style or shape file as the definition names it
    ObjectId style;
    double scale = 1.0;
    double rotation = 0.0; // radians
    double offsetX = 0.0;
    double offsetY = 0.0;
    bool operator==(const LinetypeDash&) const = default;
};

class LinetypeTableRecord : public SymbolTableRecord {
public:
    LinetypeTableRecord() = default;
    explicit LinetypeTableRecord(std::string name) : SymbolTableRecord(std::move(name)) {}

    const char* className() const override { return "AcDbLinetypeTableRecord"; }
    const char* dxfName() const override { return "LTYPE"; }

    const std::string& comments() const { return m_comments; }
    void setComments(std::string text)
    {
        assertWriteEnabled();
        m_comments = std::move(text);
    }
    const std::vector<LinetypeDash>& dashes() const { return m_dashes; }
    void setDashes(std::vector<LinetypeDash> dashes);
    // Sum of the absolute dash lengths.
    double patternLength() const;

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::string m_comments;
    std::vector<LinetypeDash> m_dashes;
};

} // namespace host::db
