// The installation-type page: the shared list and choice, the stored key, and the key the
// connection engine gives new connector boxes.
#include "plantools/desktop/CDlgEinbauart.h"

#include "plantools/app/Einbauart.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/fittings/ModuleConnServices.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Database.h"
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

using plantools::desktop::CDlgEinbauart;

namespace {

// Gives each test an empty drawing with its own settings store, and publishes both through the
// process-wide pointers that the page, the list functions and the connection services work on. The
// type list is global as well, so it is cleared before and after each test; otherwise entries
// appended by one test would show up in the next.
class EinbauartPageTest : public ::testing::Test {
protected:
    EinbauartPageTest()
    {
        host::db::setWorkingDatabase(&database);
        TARVEXVARS::erase();
        plantools::app::settingsStore() = &store;
        host::app::uiDriver().reset();
        host::app::eventLoop().reset();
        store.make("EINBAUART_KZL", "", 0);
        clearEinbauartList();
    }
    ~EinbauartPageTest() override
    {
        // This body runs before the members are destroyed, so the global pointers are reset while
        // the store and the database still exist.
        clearEinbauartList();
        host::app::eventLoop().reset();
        host::app::uiDriver().reset();
        plantools::app::settingsStore() = nullptr;
        TARVEXVARS::erase();
        host::db::setWorkingDatabase(nullptr);
    }

    // Must stay declared before the store, which takes its address: members are built in this
    // order and destroyed in reverse.
    host::db::Database database;
    TARVEXVARS store{&database};
};

TEST_F(EinbauartPageTest, TheChosenTypeIsStoredAndIsTheKeyOfNewConnectorBoxes)
{
    CDlgEinbauart page;
    page.Create(CDlgEinbauart::kTemplateId);
    // The list is loaded once the page is open: only the none entry, chosen.
    host::app::eventLoop().runUntilIdle();
    auto* combo = static_cast<CComboBox*>(page.GetDlgItem(CDlgEinbauart::kEinbauart));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 1);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(store.getString("EINBAUART_KZL", 2), "_NONE_");
    EXPECT_EQ(database.dbmod(), 0) << "loading the list does not modify the drawing";

    EXPECT_TRUE(appendEinbauart("Unterputz", "UP"));
    EXPECT_TRUE(appendEinbauart("Vorwand", "VW"));
    // Refused because the key VW is already taken, although the name differs. The combo therefore
    // ends up with three entries: none, UP and VW.
    EXPECT_FALSE(appendEinbauart("Vorwand doppelt", "VW"));
    fillEinbauartCombo(*combo);
    ASSERT_EQ(combo->GetCount(), 3);

    ModuleConnServices services;
    EXPECT_EQ(services.selectedInstallationTypeKey(), "");
    ASSERT_TRUE(page.setControlValue("Einbauart", "Vorwand").ok());
    EXPECT_EQ(store.getString("EINBAUART_KZL", 2), "VW");
    EXPECT_EQ(services.selectedInstallationTypeKey(), "VW");

    // The none entry gives boxes no type.
    ASSERT_TRUE(page.setControlValue("Einbauart", "keine").ok());
    EXPECT_EQ(store.getString("EINBAUART_KZL", 2), "_NONE_");
    EXPECT_EQ(services.selectedInstallationTypeKey(), "");

    // A stored key selects its entry when the page is filled again; an unknown one the none
    // entry.
    store.set("EINBAUART_KZL", "UP", 0);
    page.UpdateData(FALSE);
    // Index 1, because the none entry holds index 0 and UP was appended first.
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(services.selectedInstallationTypeKey(), "UP");
    store.set("EINBAUART_KZL", "XX", 0);
    page.UpdateData(FALSE);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(getSelectedEinbauartKey(), "");
    page.DestroyWindow();
}

TEST_F(EinbauartPageTest, AStoredKeyTheListNoLongerHasFallsBackToNone)
{
    store.set("EINBAUART_KZL", "ALT", 0);
    // Clears the modified mark after the test's own write, so the later check measures only what
    // loading the list does, including its replacement of ALT by _NONE_.
    database.setDbmod(0);
    loadEinbauartList();
    EXPECT_EQ(selectedEinbauartIndex(), 0);
    EXPECT_EQ(store.getString("EINBAUART_KZL", 2), "_NONE_");
    EXPECT_EQ(database.dbmod(), 0);
    EXPECT_EQ(getSelectedEinbauartKey(), "");
    // Indexes on either side of the list give an empty key, the same answer as for the none entry.
    EXPECT_EQ(einbauartKeyAt(-1), "");
    EXPECT_EQ(einbauartKeyAt(5), "");
}

} // namespace
