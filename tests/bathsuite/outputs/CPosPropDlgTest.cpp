// The position-number settings dialog: what it shows from the settings, what its switches do,
// and what it writes back on OK (and not on Cancel).
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/outputs/CPosPropDlg.h"

#include "platform/basekit/CHelpManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace bathsuite::outputs;
using bathsuite::app::kSaveAnyLevel;

class PositionSettingsDialog : public WallTestDrawing {
protected:
    PositionSettingsDialog() : WallTestDrawing("bathsuite_position_dialog") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        // The module-wide settings the dialog edits, as the module defines them at load.
        bathsuite::app::defineBathsuiteVariables1(bathsuite::app::vars(), 0);
    }
    TARVEXVARS& store() { return *bathsuite::app::vars(); }
};

TEST_F(PositionSettingsDialog, OkWritesTheAnswersAndKeepsALineTypeTheListLacks)
{
    store().set("DIGITS_POSNR", 0, kSaveAnyLevel);
    store().set("LTYP_POSRAHMEN", CString("STRICHPUNKT_ALT"), kSaveAnyLevel);
    store().set("POSNR_RAHMEN_FAKTOR", 0.0, kSaveAnyLevel);
    host::app::uiDriver().queueDialogAnswer({"CPosPropDlg",
                                             {{"Texthoehe", "0.05"},
                                              {"Automatisch", "0"},
                                              {"GroesseBerechnen", "1"},
                                              {"RahmenfarbeName", "blau"},
                                              {"Prefix", "P"},
                                              {"Rechteck", "1"}},
                                             "OK"});
    CPosPropDlg dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(store().getDouble("POS_TXT_HOEHE", kSaveAnyLevel), 0.1);
    EXPECT_EQ(store().getInt("DIGITS_POSNR", kSaveAnyLevel), 3);
    EXPECT_DOUBLE_EQ(store().getDouble("POSNR_RAHMEN_FAKTOR", kSaveAnyLevel), 1.3);
    EXPECT_EQ(store().getInt("FARBE_POSRAHMEN", kSaveAnyLevel), 5);
    EXPECT_EQ(store().getString("POSNR_PREFIX", kSaveAnyLevel), "P");
    EXPECT_EQ(store().getInt("POSNR_RAHMEN", kSaveAnyLevel), 1);
    // Not in the list, so the combo showed nothing: the stored name stays, not an empty one.
    EXPECT_EQ(store().getString("LTYP_POSRAHMEN", kSaveAnyLevel), "STRICHPUNKT_ALT");
    EXPECT_EQ(store().getString("LTYP_POSLINIE", kSaveAnyLevel), "Continuous");
}

TEST_F(PositionSettingsDialog, OpensFromTheSettingsAndCancelWritesNothing)
{
    store().set("DIGITS_POSNR", 0, kSaveAnyLevel);
    store().set("POS_TXT_HOEHE", 12.5, kSaveAnyLevel);
    {
        CPosPropDlg dialog;
        host::app::uiDriver().queueDialogAnswer(
            {"CPosPropDlg", {{"Texthoehe", "5.0"}, {"Stellenanzahl", "4"}}, "Cancel"});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.autoDigits, 1) << "no digits is the automatic count";
        EXPECT_EQ(dialog.textColourName, "rot");
    }
    EXPECT_DOUBLE_EQ(store().getDouble("POS_TXT_HOEHE", kSaveAnyLevel), 12.5);
    EXPECT_EQ(store().getInt("DIGITS_POSNR", kSaveAnyLevel), 0);

    EXPECT_EQ(posColourIndex("Grün"), 3);
    EXPECT_EQ(posColourIndex("253"), 253);
    EXPECT_EQ(posColourIndex("lila"), -1);
    EXPECT_EQ(posColourName(7), "weiß");
}

// A colour picked on a button shows its name beside it and is what OK stores; a name typed
// afterwards into the field wins again.
TEST_F(PositionSettingsDialog, AColourPickedOnAButtonNamesItselfAndIsStored)
{
    host::app::uiDriver().queueDialogAnswer({"CPosPropDlg",
                                             {{"Textfarbe", "grün"},
                                              {"Rahmenfarbe", "30"},
                                              {"Linienfarbe", "blau"},
                                              {"LinienfarbeName", "gelb"}},
                                             "OK"});
    CPosPropDlg dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.textColourName, "grün");
    EXPECT_EQ(dialog.frameColourName, "30");
    EXPECT_EQ(store().getInt("POS_FARBE_NR", kSaveAnyLevel), 3);
    EXPECT_EQ(store().getInt("FARBE_POSRAHMEN", kSaveAnyLevel), 30);
    EXPECT_EQ(store().getInt("FARBE_POSLINIE", kSaveAnyLevel), 2);

    // What is no colour is refused on the button and leaves its colour as it was.
    EXPECT_FALSE(dialog.setControlValue("Textfarbe", "lila"));
    EXPECT_EQ(dialog.textColour, 3);
}

// Of two refused values the user is told about the one the dialog checks first: the frame width
// before the number of digits, although the digits stand before it in the dialog.
TEST_F(PositionSettingsDialog, OfTwoRefusedValuesTheFrameWidthIsToldAndNothingIsStored)
{
    store().set("DIGITS_POSNR", 3, kSaveAnyLevel);
    store().set("POSNR_RAHMEN_FAKTOR", 0.0, kSaveAnyLevel);
    store().set("POSNR_RAHMEN_BREITE", 8.0, kSaveAnyLevel);
    keepShownMessages();
    host::app::uiDriver().queueDialogAnswer(
        {"CPosPropDlg", {{"Stellenanzahl", "100000"}, {"Breite", "-1"}}, "OK"});
    CPosPropDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const std::string shown = takeShown();
    EXPECT_NE(shown.find("Geben Sie eine Zahl zwischen 0 und 1e+07 ein."), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("ganze Zahl"), std::string::npos) << shown;
    EXPECT_EQ(store().getInt("DIGITS_POSNR", kSaveAnyLevel), 3);
    EXPECT_DOUBLE_EQ(store().getDouble("POSNR_RAHMEN_BREITE", kSaveAnyLevel), 8.0);
}

TEST_F(PositionSettingsDialog, HelpOpensTheShippedPageOfItsTopicAndLeavesTheDialogOpen)
{
    const CString page = CHelpManager::TopicFile(CPosPropDlg::kHelpId);
    EXPECT_TRUE(page.str().ends_with("/Data/Help/36B40000.html")) << page.str();
    ASSERT_TRUE(std::filesystem::exists(page.str())) << page.str();

    win::clearShellRequests();
    host::app::uiDriver().queueDialogAnswer({"CPosPropDlg", {}, "Hilfe"});
    host::app::uiDriver().queueDialogAnswer({"CPosPropDlg", {}, "Cancel"});
    CPosPropDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(win::shellRequests().size(), 1u);
    EXPECT_EQ(win::shellRequests()[0].verb, "open");
    EXPECT_EQ(win::shellRequests()[0].file, page.str());

    // A topic without a page opens nothing and says so.
    EXPECT_FALSE(CHelpManager::OpenHelpTopic(0x7FFF0000u));
    EXPECT_EQ(win::shellRequests().size(), 1u);
}
