// A symbol's text record as extended data: the groups of its applications, and what an entity
// cannot carry.
#include "plantools/SchemeGenerator/SgSymbolXData.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/geom/Point3d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using host::geom::Point3d;

// Checks how a text record becomes a list of extended-data groups and a list of application names.
// Each application opens with a 1001 group, and its own groups follow in the order of the text. A
// group that does not fit is dropped without failing the record, while a text without an
// application, or one too large for an entity, is refused as a whole. The list is read through its
// cursor, from Rewind() on with Next().
TEST(SgSymbolXData, TextRecordsBecomeTheGroupsOfTheirApplications)
{
    RESBUFCLASS list;
    std::vector<CString> apps;
    EXPECT_FALSE(symbolXDataFromText("", list, apps));
    EXPECT_FALSE(symbolXDataFromText("<<< not a tree", list, apps));
    EXPECT_FALSE(symbolXDataFromText("<xData>\n</xData>\n", list, apps)) << "no application";

    // Every kind of group extended data carries; codes it cannot carry and values that do not
    // convert or do not fit are left out.
    ASSERT_TRUE(symbolXDataFromText("<xData>\n"
                                    "\t<APP_A>\n"
                                    "\t\t1000=text\n"
                                    "\t\t1002={\n"
                                    "\t\t1002=x\n"
                                    "\t\t1010=1:2:3\n"
                                    "\t\t1010=1:b:3\n"
                                    "\t\t1040=2.5\n"
                                    "\t\t1070=-5\n"
                                    "\t\t1070=70000\n"
                                    "\t\t1071=70000\n"
                                    "\t\t1004=0aff\n"
                                    "\t\t1004=0af\n"
                                    "\t\t1002=}\n"
                                    "\t\t1001=APP_C\n"
                                    "\t\tname=1\n"
                                    "\t</APP_A>\n"
                                    "\t<APP_B>\n"
                                    "\t\t1071=7\n"
                                    "\t</APP_B>\n"
                                    "</xData>\n",
                                    list, apps));
    // APP_C is missing: a 1001 written as a value inside APP_A opens no application, nor does it
    // appear as a group below.
    EXPECT_EQ(apps, (std::vector<CString>{"APP_A", "APP_B"}));
    std::vector<cadkitdb::ResbufItem> expected;
    expected.push_back({1001, std::string("APP_A")});
    expected.push_back({1000, std::string("text")});
    expected.push_back({1002, std::string("{")});
    expected.push_back({1010, Point3d(1, 2, 3)});
    expected.push_back({1040, 2.5});
    expected.push_back({1070, -5});
    // The same 70000 is dropped under 1070, which holds 16 bits and ends at 32767, but fits the 32
    // bits of 1071.
    expected.push_back({1071, 70000});
    // Two hex digits make a byte, so 0aff gives two bytes; 0af has a digit left over and is
    // dropped.
    expected.push_back({1004, std::vector<std::uint8_t>{0x0a, 0xff}});
    expected.push_back({1002, std::string("}")});
    expected.push_back({1001, std::string("APP_B")});
    expected.push_back({1071, 7});
    // The walk below goes only as far as the expected items, so a surplus group at the end would
    // show up here alone.
    ASSERT_EQ(list.GetCount(), static_cast<int>(expected.size()));
    ASSERT_EQ(apps.size(), 2u);
    list.Rewind();
    for (const cadkitdb::ResbufItem& item : expected) {
        ASSERT_NE(list.Current(), nullptr);
        EXPECT_EQ(list.Current()->code, item.code);
        EXPECT_TRUE(*list.Current() == item) << item.code;
        list.Next();
    }
}

TEST(SgSymbolXData, RecordsBeyondWhatAnEntityCarriesAreRefused)
{
    std::string text = "<xData>\n\t<APP>\n";
    // 100 strings of 200 characters make 20000 bytes, more than the 16 KB of extended data an
    // entity can hold. Each string on its own is short enough, so it is the sum that gets the
    // record refused.
    for (int i = 0; i < 100; ++i)
        text += "\t\t1000=" + std::string(200, 'x') + "\n";
    text += "\t</APP>\n</xData>\n";
    RESBUFCLASS list;
    std::vector<CString> apps;
    EXPECT_FALSE(symbolXDataFromText(text.c_str(), list, apps));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(apps.empty());
}
