// Tests of the edition query and the suite's registry path.
#include "platform/frame3d/CHmWrapper.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/Edition.h"

#include <gtest/gtest.h>

namespace {

// Checks the edition read from a version name and the registry path built from the registry key,
// both kept outside any object and so still set after a test ends.
TEST(CHmWrapper, EditionValueFollowsTheVersionName)
{
    struct Row {
        const char* edition;
        int value; // -1: none of the values
    };
    const Row rows[] = {
        {"TARVEX:Professional19", 0}, {"TARVEX:Standard19", 0}, {"HYDROLUX:Basis12", 5},
        {"KALORIX:Pro19", 6},         {"Aquaterm:Planer19", 2}, {"KELVORN:Desk19", 7},
        {"OTHER:Pro19", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edition);
        ASSERT_TRUE(Edition::ReadFromString(row.edition));
        // Asking for each value shows that no second one matches; a row with -1 must match none.
        for (int v : {0, 2, 5, 6, 7, 8})
            EXPECT_EQ(HmVersionIs(v), v == row.value) << v;
    }
    // Restores an edition for tests that run later.
    Edition::ReadFromString("TARVEX:Professional19");
}

TEST(CHmWrapper, RegistryPathEndsInABackslash)
{
    CRegUtil::setRegistryKey("TARVEX", "bootdeck");
    EXPECT_EQ(CHmWrapper::getHmRegpath(), CString("Software\\TARVEX\\bootdeck\\"));
    // The closing backslash lets a caller append a subkey directly.
    EXPECT_EQ(CHmWrapper::getHmRegpath() + "plantools19" + "\\",
              CString("Software\\TARVEX\\bootdeck\\plantools19\\"));
}

} // namespace
