// Dialog controls bound to settings variables.
#include "platform/cadkitdb/DDX_TvxVars.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWnd.h"

#include <gtest/gtest.h>

namespace {

// Moves values between dialog controls and a TARVEXVARS store in both directions. Page builds a
// window with one control for each kind of binding, and exchange runs the DDX functions over it:
// with save false the settings go to the controls, with save true the controls go to the store.
// define has to fill the store before the first exchange. The tests load the page, alter some
// controls, save and then read the store.
struct Page {
    CWnd wnd;
    Page()
    {
        wnd.AddControl(1514, "Fuellen", mfc::ControlKind::CheckBox, "gefüllte Darstellung");
        // The flag true opens the radio group, which 1815 below joins; the setting holds the
        // position in the group, 0 for 1801 and 1 for 1815.
        wnd.AddControl(1801, "Eckig", mfc::ControlKind::Radio, "", true);
        wnd.AddControl(1815, "Rund", mfc::ControlKind::Radio);
        wnd.AddControl(1423, "Breite", mfc::ControlKind::Edit);
        wnd.AddControl(1755, "Hinten", mfc::ControlKind::Edit);
        wnd.AddControl(1200, "Name", mfc::ControlKind::Edit);
    }
    // Returns whether the exchange went through; a failed save is undone as a dialog's
    // UpdateData does, after the exchange functions have returned.
    bool exchange(bool save, TARVEXVARS& store)
    {
        CDataExchange dx(&wnd, save ? TRUE : FALSE);
        // The names come as temporaries, as a dialog's literals do.
        DDX_TvxVarsCheck(&dx, 1514, CString("KANAL2D_FUELLEN"), &store);
        DDX_TvxVarsRadio(&dx, 1801, CString("KANAL2D_TYP"), &store);
        DDX_TvxVarsDouble(&dx, 1423, CString("KANAL2D_BREITE"), &store);
        // The order of these calls matters: once one of them has refused its field, the later ones
        // take nothing more.
        DDX_TvxVarsInt(&dx, 1755, CString("ANBINDEN_NACHHINTEN"), &store);
        DDX_TvxVarsString(&dx, 1200, CString("VERTEILERNAME"), &store);
        // Only a save changes the store, so only a failed save has settings to put back.
        if (dx.failed() && save)
            dx.undo();
        return !dx.failed();
    }
};

// The names have to match those used in exchange, and the type of each value fixes the kind of
// variable, hence 500.0 for the width. back is the starting value of the integer field, so that a
// test can tell it from what it types.
void define(TARVEXVARS& store, int back)
{
    store.make("KANAL2D_FUELLEN", 1, 0);
    store.make("KANAL2D_TYP", 1, 0);
    store.make("KANAL2D_BREITE", 500.0, 0);
    store.make("ANBINDEN_NACHHINTEN", back, 0);
    store.make("VERTEILERNAME", "HKV 1", 0);
}

} // namespace

TEST(DDX_TvxVars, ControlsShowTheSettingsAndWriteThemBack)
{
    host::db::Database db;
    TARVEXVARS store(&db);
    define(store, 0);

    Page page;
    EXPECT_TRUE(page.exchange(false, store));
    EXPECT_EQ(page.wnd.IsDlgButtonChecked(1514), 1u);
    // The setting 1 means the second button of the group.
    EXPECT_EQ(page.wnd.IsDlgButtonChecked(1815), 1u);
    // A whole number is shown without decimals.
    EXPECT_EQ(page.wnd.GetDlgItem(1423)->GetWindowText(), "500");
    EXPECT_EQ(page.wnd.GetDlgItem(1200)->GetWindowText(), "HKV 1");

    page.wnd.CheckDlgButton(1514, 0);
    page.wnd.CheckRadioButton(1801, 1815, 1801);
    // The decimal comma is accepted and gives 312.5.
    page.wnd.SetDlgItemText(1423, "312,5");
    page.wnd.SetDlgItemText(1755, "-40");
    page.wnd.SetDlgItemText(1200, "Verteiler OG");
    EXPECT_TRUE(page.exchange(true, store));
    EXPECT_EQ(store.getInt("KANAL2D_FUELLEN", 0), 0);
    EXPECT_EQ(store.getInt("KANAL2D_TYP", 0), 0);
    EXPECT_EQ(store.getDouble("KANAL2D_BREITE", 0), 312.5);
    EXPECT_EQ(store.getInt("ANBINDEN_NACHHINTEN", 0), -40);
    EXPECT_EQ(store.getString("VERTEILERNAME", 0), "Verteiler OG");
}

TEST(DDX_TvxVars, ARefusedEntryWritesNothing)
{
    host::db::Database db;
    TARVEXVARS store(&db);
    define(store, 7);
    Page page;
    // Loading first gives every control a valid value, so that only the entry altered below can be
    // refused.
    page.exchange(false, store);
    // No number can be read from this. The width comes before the integer field, so the valid -40
    // is not taken either and the 7 stays.
    page.wnd.SetDlgItemText(1423, "breit");
    page.wnd.SetDlgItemText(1755, "-40");
    EXPECT_FALSE(page.exchange(true, store));
    EXPECT_EQ(store.getDouble("KANAL2D_BREITE", 0), 500.0);
    EXPECT_EQ(store.getInt("ANBINDEN_NACHHINTEN", 0), 7); // after the failure nothing more is taken
}

TEST(DDX_TvxVars, AFieldRefusedAfterOthersPutsTheirSettingsBack)
{
    host::db::Database db;
    TARVEXVARS store(&db);
    define(store, 7);
    Page page;
    page.exchange(false, store);
    page.wnd.CheckDlgButton(1514, 0);
    page.wnd.SetDlgItemText(1423, "312,5");
    page.wnd.SetDlgItemText(1755, "hinten"); // refused: the fields before it were taken
    // By the time the fourth field is refused, the check box's 0 and the width 312.5 have been
    // taken; the undo in exchange returns them to 1 and 500.
    EXPECT_FALSE(page.exchange(true, store));
    EXPECT_EQ(store.getInt("KANAL2D_FUELLEN", 0), 1);
    EXPECT_EQ(store.getDouble("KANAL2D_BREITE", 0), 500.0);
    EXPECT_EQ(store.getInt("ANBINDEN_NACHHINTEN", 0), 7);
    // The name comes after the refused field and still has its loaded text.
    EXPECT_EQ(store.getString("VERTEILERNAME", 0), "HKV 1");
}
