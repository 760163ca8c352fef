// The macros of number fields.
#include "platform/basekit/CNumString.h"

#include <gtest/gtest.h>

namespace {

// Answers for the exact name DICKE and returns false for others before touching value, so the
// caller's text survives a refusal.
bool thickness(const CString& name, CString& value)
{
    if (name != "DICKE")
        return false;
    value = "12.50";
    return true;
}

TEST(CNumString, MacrosAnswerByNameUntilRemoved)
{
    CString value = "vorher";
    EXPECT_FALSE(CNumString::ExpandMacro("DICKE", value));
    CNumString::DefineMacro("DICKE", &thickness);
    // The same function is registered under a name it refuses, which separates a macro that is
    // defined from one that delivers a value.
    CNumString::DefineMacro("ANDERS", &thickness);
    EXPECT_TRUE(CNumString::ExpandMacro("DICKE", value));
    EXPECT_EQ(value, CString("12.50"));
    value = "vorher";
    EXPECT_FALSE(CNumString::ExpandMacro("ANDERS", value)) << "the macro does not handle it";
    EXPECT_EQ(value, CString("vorher"));
    EXPECT_TRUE(CNumString::RemoveMacro("DICKE"));
    EXPECT_FALSE(CNumString::RemoveMacro("DICKE"));
    EXPECT_FALSE(CNumString::HasMacro("DICKE"));
    EXPECT_TRUE(CNumString::RemoveMacro("ANDERS"));
}

// A field with one word of its own, as the suite's fields define theirs.
class WordField : public CNumString {
public:
    WordField() : CNumString("%.1f") {}

protected:
    // The comparison ignores case, so the row "Voll" matches "voll" and yields 2600. Returning
    // false leaves the word unrecognised, as with "zeigen".
    bool examineVariables(const CString& word, double& value) const override
    {
        if (word.CompareNoCase("voll") != 0)
            return false;
        value = 2600.0;
        return true;
    }
};

TEST(CNumString, ValueOfNumbersWordsAndMacros)
{
    CNumString::DefineMacro("DICKE", &thickness);
    const struct {
        const char* text;
        bool valid;
        double value;
    } rows[] = {
        {"1150", true, 1150},  {" 12,5 ", true, 12.5}, {"", true, 0},        {"Voll", true, 2600},
        {"DICKE", true, 12.5}, {"12 mm", false, 0},    {"zeigen", false, 0}, {"1e999", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        WordField field;
        field.SetString(row.text);
        double value = -99.0;
        EXPECT_EQ(field.Evaluate(value), row.valid);
        // Refused text has to read as 0. "1e999" belongs there because it is beyond the range of a
        // double.
        EXPECT_DOUBLE_EQ(field.GetValue(), row.value);
    }
    CNumString::RemoveMacro("DICKE");
    WordField field;
    // 12.25 is exact in binary, so "%.1f" meets a true tie and rounds to the even digit: 12.2, not
    // 12.3.
    field.SetValue(12.25);
    EXPECT_EQ(field.GetString(), CString("12.2"));
}

} // namespace
