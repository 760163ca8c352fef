// Tests of the system-variable table: types, ranges, read-only, parsing.
#include "platform/host/editor/SysVars.h"

#include <gtest/gtest.h>

using namespace host::editor;
using host::geom::Point3d;

TEST(SysVars, SetChecksTypeRangeAndReadOnly)
{
    SysVars vars;
    struct Row {
        const char* name;
        SysVarValue value;
        bool ok;
    };
    const Row rows[] = {
        {"cmdecho", 0, true},
        {"CMDECHO", 2, false},
        {"OSMODE", 32767, true},
        {"OSMODE", 32768, false},
        {"OSMODE", -1, false},
        {"FILLETRAD", 5, true}, // an integer is a real
        {"FILLETRAD", std::string("5"), false},
        {"CLAYER", std::string("SAN"), true},
        {"VIEWSIZE", 100.0, false}, // read only
        {"NOSUCHVAR", 1, false},
        {"LASTPOINT", Point3d(1, 2, 3), true},
        // Line weights take the special values: -1 by layer, -2 by block, -3 default.
        {"LWDEFAULT", -3, true},
        {"LWDEFAULT", -4, false},
        {"LWDEFAULT", 212, false},
        {"CELWEIGHT", -3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vars.set(row.name, row.value).ok(), row.ok);
    }
    EXPECT_EQ(*vars.getInt("CMDECHO"), 0);
    EXPECT_EQ(*vars.getInt("OSMODE"), 32767);
    EXPECT_DOUBLE_EQ(*vars.getReal("FILLETRAD"), 5.0);
    EXPECT_EQ(*vars.getString("clayer"), "SAN");
    EXPECT_EQ(*vars.getInt("LWDEFAULT"), -3);
    EXPECT_DOUBLE_EQ(*vars.getReal("VIEWSIZE"), 297.0);
    vars.setInternal("VIEWSIZE", 100.0);
    EXPECT_DOUBLE_EQ(*vars.getReal("VIEWSIZE"), 100.0);
    ASSERT_TRUE(vars.set("SNAPBASE", Point3d(1, 2, 3)));
    EXPECT_EQ(*vars.getPoint("SNAPBASE"), Point3d(1, 2, 0));
    vars.resetDrawingVariables();
    EXPECT_EQ(*vars.getString("CLAYER"), "0");
    EXPECT_EQ(*vars.getInt("OSMODE"), 32767); // kept in the profile, not the drawing
}

TEST(SysVars, ParsesTextByType)
{
    SysVars vars;
    EXPECT_EQ(std::get<int>(*vars.parse("OSMODE", "512")), 512);
    EXPECT_FALSE(vars.parse("OSMODE", "5x"));
    EXPECT_DOUBLE_EQ(std::get<double>(*vars.parse("TEXTSIZE", "3.5")), 3.5);
    EXPECT_FALSE(vars.parse("TEXTSIZE", ""));
    EXPECT_EQ(std::get<Point3d>(*vars.parse("LASTPOINT", "1,2")), Point3d(1, 2, 0));
    EXPECT_EQ(std::get<Point3d>(*vars.parse("LASTPOINT", "1,2,3")), Point3d(1, 2, 3));
    EXPECT_FALSE(vars.parse("LASTPOINT", "1"));
    EXPECT_FALSE(vars.parse("LASTPOINT", "1,2,3,4"));
    EXPECT_EQ(std::get<std::string>(*vars.parse("CLAYER", "A B")), "A B");
}
