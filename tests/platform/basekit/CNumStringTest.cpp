// The macros of number fields.
#include "platform/basekit/CNumString.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
