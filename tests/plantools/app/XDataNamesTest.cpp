// The module's application-name list and the registration of the names in a drawing.
#include "plantools/app/XDataNames.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/Ads.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using plantools::app::addXdataAppName;
using plantools::app::xdataAppNames;

namespace {

// Counts the items that carry code 5005 and hold exactly this spelling. For an item with another
// kind of value get_if returns null, so it is passed over.
long countName(const std::string& name)
{
    const auto& items = xdataAppNames().Items();
    return std::count_if(items.begin(), items.end(), [&](const cadkitdb::ResbufItem& item) {
        const auto* text = std::get_if<std::string>(&item.value);
        return item.code == 5005 && text && *text == name;
    });
}

bool isRegisteredName(const char* name)
{
    host::db::resbuf* entry = host::db::acdbTblSearch("APPID", name, 0);
    host::db::acutRelRb(entry);
    return entry != nullptr;
}

} // namespace

TEST(XDataNames, ListHoldsEachExactNameOnceInTheOrderAdded)
{
    // The list is module-wide and only grows: each run of the test adds names of its own.
    static int run = 0;
    // Repeating the tests within one process gives the suffixes 1, 2 and so on, so a second run
    // does not meet its own earlier names.
    const std::string suffix = std::to_string(++run);
    std::string a = "TVX_TEST_A_";
    a += suffix;
    std::string b = "TVX_TEST_B_";
    b += suffix;
    std::string lowerA = "tvx_test_a_";
    lowerA += suffix;
    // Other tests may already have added names, so the checks below are relative to this count.
    const int before = xdataAppNames().GetCount();
    addXdataAppName(a.c_str());
    addXdataAppName(b.c_str());
    addXdataAppName(a.c_str());
    EXPECT_EQ(countName(a), 1);
    // Names compare exactly here: another spelling is another entry.
    addXdataAppName(lowerA.c_str());
    EXPECT_EQ(countName(lowerA), 1);
    // Four calls add three entries, as the repeated name is dropped. The check also guards the
    // indexing below.
    ASSERT_EQ(xdataAppNames().GetCount(), before + 3);
    const auto& items = xdataAppNames().Items();
    // With 5 names beforehand, the new ones stand at 5, 6 and 7, the last being the lower-case
    // spelling.
    EXPECT_EQ(std::get<std::string>(items[static_cast<std::size_t>(before)].value), a);
    EXPECT_EQ(std::get<std::string>(items[static_cast<std::size_t>(before) + 1].value), b);
    EXPECT_EQ(std::get<std::string>(items.back().value), lowerA);
}

TEST(XDataNames, RegistrationListPutsTheCatalogueSecond)
{
    const std::vector<CString> rest = {"TVX_TW_BT",  "TVX_TW_ANS", "TVX_TW_MAT",   "TVX_TW_TS",
                                       "TVX_AW_BT",  "TVX_AW_ANS", "TVX_AW_MAT",   "TVX_AW_TS",
                                       "TVX_GAS_BT", "TVX_GAS_TS", "TARVEX_12056", "TARVEX_DRE",
                                       "TARVEX_SPR"};
    std::vector<CString> withCatalogue = {"TARVEX", "HK_KATALOG"};
    withCatalogue.insert(withCatalogue.end(), rest.begin(), rest.end());
    std::vector<CString> without = {"TARVEX"};
    without.insert(without.end(), rest.begin(), rest.end());
    // A catalogue name gives 15 names with the catalogue directly after TARVEX. An empty one gives
    // 14, with no blank entry in its place.
    EXPECT_EQ(plantools::app::xdataRegistrationNames("HK_KATALOG"), withCatalogue);
    EXPECT_EQ(plantools::app::xdataRegistrationNames(""), without);
}

TEST(XDataNames, RegistrationAddsMissingNamesAndLeavesExistingOnes)
{
    // Registration and search take no database argument, so a drawing has to be in place before
    // either is called.
    TestDrawing drawing;
    // One name of the list is registered beforehand, so the call below meets both an existing name
    // and missing ones.
    ASSERT_EQ(host::db::acdbRegApp("TVX_TW_BT"), host::db::RTNORM);
    // Shows that the new drawing lacks this name, so that finding it later is due to the
    // registration.
    ASSERT_FALSE(isRegisteredName("TARVEX_DRE"));
    plantools::app::registerXdataAppNames("HK_KATALOG");
    for (const CString& name : plantools::app::xdataRegistrationNames("HK_KATALOG"))
        EXPECT_TRUE(isRegisteredName(name)) << name.GetString();
    // A second registration finds every name and changes nothing.
    plantools::app::registerXdataAppNames("HK_KATALOG");
    // The last name of the list is still found, so the names already present did not cost the
    // drawing its entries.
    EXPECT_TRUE(isRegisteredName("TARVEX_SPR"));
}
