// Groups kept from a file in one block per list: what goes in comes out, also after texts are
// replaced by longer or shorter ones, taken from the list itself, or the list is copied.
#include "platform/host/db/RawGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host::db;

namespace {

std::vector<GroupRef> listed(const RawGroups& groups)
{
    return std::vector<GroupRef>(groups.begin(), groups.end());
}

TEST(RawGroups, HandOutEveryGroupAsItWentIn)
{
    RawGroups groups{{100, "AcDbEntity"}, {440, "33554661"}};
    groups.push_back(1, "", false);
    groups.push_back(310, std::string(3000, 'A'), true);
    groups.push_back(GroupRef{1000, std::string_view("a\0b", 3), false});
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups.front(), (GroupRef{100, "AcDbEntity", false}));
    EXPECT_EQ(groups[1], (GroupRef{440, "33554661", false}));
    EXPECT_EQ(groups[2].text, "");
    EXPECT_EQ(groups[3], (GroupRef{310, std::string(3000, 'A'), true}));
    EXPECT_EQ(groups.back().text, std::string_view("a\0b", 3));
    EXPECT_EQ(groups.end() - groups.begin(), 5);
    EXPECT_TRUE(RawGroups().empty());
}

TEST(RawGroups, ReplacedTextsReadBackAndCopiesCompareEqual)
{
    RawGroups groups{{10, "1.5"}, {20, "2.25"}, {1, "Kugelhahn DN15"}};
    groups.setText(0, "0.5");                     // as long: in place
    groups.setText(1, "1234567.125");             // longer: beyond the others
    groups.setText(2, groups[2].text.substr(10)); // shorter, a view of the list itself
    groups.push_back(3, groups[1].text);          // a view of the list while it grows
    groups.setText(0, groups[3].text);            // longer, a view of the list itself
    const std::vector<GroupRef> expected = {
        {10, "1234567.125"}, {20, "1234567.125"}, {1, "DN15"}, {3, "1234567.125"}};
    EXPECT_EQ(listed(groups), expected);

    RawGroups copy = groups; // holds only the texts in use
    EXPECT_EQ(listed(copy), expected);
    EXPECT_EQ(copy, groups);
    copy.setText(2, "DN20");
    EXPECT_NE(copy, groups);
    RawGroups assigned;
    assigned = copy;
    EXPECT_EQ(assigned, copy);
    assigned.clear();
    EXPECT_TRUE(assigned.empty());
    EXPECT_NE(assigned, copy);
}

} // namespace
