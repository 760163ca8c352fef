// CNumString: number fields whose text may name a macro, a value that is computed when it is
// asked for (a cladding thickness the wall tools keep in the settings), or a word of the field.
#pragma once

#include "platform/mfc/CString.h"

class CDataExchange;

namespace basekit {

class CNumString {
public:
    // Answers the value of the macro `name` as text; false when it does not handle the name.
    using MacroFn = bool (*)(const CString& name, CString& value);

    // A later definition of the same name replaces the earlier one.
    static void DefineMacro(const CString& name, MacroFn fn);
    // False when no macro of that name was defined. A module that defined one takes it away
    // before its code goes.
    static bool RemoveMacro(const CString& name);
    static bool HasMacro(const CString& name);
    // The macro's value; false (and `value` unchanged) when no macro of that name is defined or
    // it did not answer.
    static bool ExpandMacro(const CString& name, CString& value);

    // A field with the number format its values are written with ("%.0f", "%.1f" ...).
    explicit CNumString(const char* format = "%g");
    virtual ~CNumString();
    CNumString(const CNumString&) = default;
    CNumString& operator=(const CNumString&) = default;

    const CString& GetString() const { return m_text; }
    void SetString(const CString& text) { m_text = text; }
    const CString& GetFormat() const { return m_format; }
    // The text becomes the value in the field's number format.
    virtual void SetValue(double value);
    // The value of the text: a number, a word the field knows (examineVariables) or a macro
    // whose value is a number; false when the text is none of these.
    bool Evaluate(double& value) const;
    // The value, 0 when the text has none.
    double GetValue() const;
    bool IsValid() const
    {
        double unused = 0.0;
        return Evaluate(unused);
    }

protected:
    // The value of a word of the field; false when the word is none of its words.
    virtual bool examineVariables(const CString& word, double& value) const;

private:
    CString m_text;
    CString m_format;
};

} // namespace basekit

using basekit::CNumString;

// Data exchange of number fields: loading puts the field's text into the control (a combo selects
// the item of that text, else takes it as typed text); saving takes the control's text and
// refuses one that has no value. The whole-number forms write a number typed with decimals back
// rounded; the decimal form keeps it.
void DDX_CBNumiString(CDataExchange* dx, int id, basekit::CNumString& field);
void DDX_CBNumfString(CDataExchange* dx, int id, basekit::CNumString& field);
void DDX_NumiString(CDataExchange* dx, int id, basekit::CNumString& field);
