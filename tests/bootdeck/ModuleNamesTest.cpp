// Tests of module names: matching, digits, suffixes, older names.
#include "bootdeck/ModuleNames.h"

#include <gtest/gtest.h>

namespace bootdeck {
namespace {

// A key must equal the entry once trailing digits are dropped. It is no prefix test: "frame3d"
// does not match "frame3dui19", yet "plantools1" matches "plantools19", because both come down to
// "plantools".
TEST(ModuleNames, MatchIgnoresCaseAndTrailingDigitsOnly)
{
    struct Row {
        const char* entry;
        const char* key;
        bool expected;
    };
    const Row rows[] = {
        {"frame3dui19", "frame3dui", true},  {"frame3dui19", "frame3dui19", true},
        {"frame3dui19", "FRAME3DUI", true},  {"frame3dui19", "frame3d", false},
        {"frame3d", "frame3d", true},        {"frame3d", "frame3dui", false},
        {"plantools19", "plantools1", true}, {"cadkitarx", "cadkit", false},
        {"pipe3dui19", "pipe3d", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.entry) + " / " + r.key);
        EXPECT_EQ(matchesModuleName(r.entry, r.key), r.expected);
    }
}

TEST(ModuleNames, TrailingDigitsTrimmed)
{
    EXPECT_EQ(trimTrailingDigits("plantools19"), CString("plantools"));
    EXPECT_EQ(trimTrailingDigits("pipe3dui19"), CString("pipe3dui"));
    // Trimming stops at the last character that is not a digit, so the 3 in "frame3d" survives
    // behind its final "d".
    EXPECT_EQ(trimTrailingDigits("frame3d"), CString("frame3d")) << "inner digits stay";
    EXPECT_EQ(trimTrailingDigits("hostlink"), CString("hostlink"));
}

TEST(ModuleNames, SuffixDigitByHostRelease)
{
    // The digits follow no single formula: 17 gives 7, 18 gives 0, 19 gives 3. Release 18 really
    // uses 0, as "_2k0x64.dbx" below shows, and 16 and 24 give 0 too, so a 0 alone does not tell
    // these cases apart.
    const std::pair<int, int> rows[] = {{16, 0}, {17, 7}, {18, 0}, {19, 3}, {20, 5},
                                        {21, 7}, {22, 8}, {23, 9}, {24, 0}};
    for (auto [major, digit] : rows) {
        SCOPED_TRACE(major);
        EXPECT_EQ(hostSuffixDigit(major), digit);
    }
    EXPECT_EQ(dbxSuffixFor(22), CString("_2k8x64.dbx"));
    EXPECT_EQ(dbxSuffixFor(18), CString("_2k0x64.dbx"));
}

TEST(ModuleNames, ArxSuffixIsTheOwnNameBehindTheBaseName)
{
    // The base name is cut off the front and the rest is kept whole, including an extra part such
    // as "_oem" and the extension.
    EXPECT_EQ(arxSuffixFor("bootdeck_2k8x64.arx", "bootdeck"), CString("_2k8x64.arx"));
    EXPECT_EQ(arxSuffixFor("bootdeck_2k8x64_oem.arx", "bootdeck"), CString("_2k8x64_oem.arx"));
}

TEST(ModuleNames, OlderNameAskedUnderThisVersion)
{
    CString current;
    // The answer comes back through the second argument, so it is compared only after a true
    // result. One version back is accepted, two are not.
    ASSERT_TRUE(olderModuleName("plantools18", current));
    EXPECT_EQ(current, CString("plantools19"));
    EXPECT_FALSE(olderModuleName("plantools17", current));
}

} // namespace
} // namespace bootdeck
