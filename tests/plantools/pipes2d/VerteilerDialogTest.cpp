// Tests of the manifold dialogs and the inline-part palette, run headless with queued answers.
#include "plantools/pipes2d/CDlgEinbauteile.h"
#include "plantools/pipes2d/CDlgVerteilerAufbau.h"
#include "plantools/pipes2d/VerteilerSettingsDialogs.h"
#include "plantools/pipes2d/VerteilerSocketDialogs.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/Controls.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"

#include <gtest/gtest.h>

using host::app::DialogAnswer;

namespace {

class VerteilerDialogs : public PipeTestHost {
protected:
    VerteilerDialogs() : PipeTestHost("pipes2d_verteiler_dialogs") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PipeTestHost::SetUp());
        plantools::pipes2d::pipeEnvironment().standardDataFolder = [] {
            return shippedMaterials().string() + "/";
        };
        define("VERTEILER_RESTHOEHE", 200, 3);
        define("VERTEILER_STUTZENABSTAND", 150, 3);
        define("VERTEILER_RANDABSTAND", 100, 3);
        define("VERTEILER_DICHTUNG", 2.0, 3);
        define("VERTEILER_SCHWEISSSPALT", 2.0, 3);
        define("VERTEILER_POSNUMMERN", 1, 3);
        host::app::uiDriver().reset();
    }
    void TearDown() override
    {
        host::app::uiDriver().reset();
        PipeTestHost::TearDown();
    }

    static void answer(const std::string& dialog, const std::string& button,
                       std::vector<std::pair<std::string, std::string>> controls = {})
    {
        host::app::uiDriver().queueDialogAnswer(DialogAnswer{dialog, std::move(controls), button});
    }
};

TEST_F(VerteilerDialogs, ScrollingStaysWithinTheLastPage)
{
    {
        answer("DlgVerteilerAufbau", "Ende");
        answer("DlgVerteilerAufbau", "Rechts");
        answer("DlgVerteilerAufbau", "Cancel");
        CDlgVerteilerAufbau dialog;
        dialog.DoModal();
        EXPECT_EQ(dialog.firstVisible(), 24);
        EXPECT_EQ(dialog.GetDlgItem(CDlgVerteilerAufbau::kFirstHead)->GetWindowText(), "25");
    }
    answer("DlgVerteilerAufbau", "Rechts");
    answer("DlgVerteilerAufbau", "Rechts");
    answer("DlgVerteilerAufbau", "Rechts");
    answer("DlgVerteilerAufbau", "Ende");
    answer("DlgVerteilerAufbau", "Links");
    answer("DlgVerteilerAufbau", "Anfang");
    answer("DlgVerteilerAufbau", "Links");
    answer("DlgVerteilerAufbau", "Cancel");
    CDlgVerteilerAufbau dialog;
    dialog.DoModal();
    EXPECT_EQ(dialog.firstVisible(), 0);
    EXPECT_EQ(dialog.GetWindowText(), "Verteiler - [neu]");
}

TEST_F(VerteilerDialogs, OnlyTheFirstFiveLevelHeightsReachTheComposition)
{
    answer("DlgVerteilerAufbau", "Rechts", {{"Hoehe1", "500"}, {"Hoehe6", "999"}});
    answer("DlgVerteilerAufbau", "Cancel");
    CDlgVerteilerAufbau dialog;
    dialog.DoModal();
    EXPECT_DOUBLE_EQ(dialog.aufbau().levelHeights[0], 500.0);
    EXPECT_DOUBLE_EQ(dialog.aufbau().levelHeights[5], 0.0);
}

TEST_F(VerteilerDialogs, CancelledDataDialogKeepsTheNewKind)
{
    answer("DlgVerteilerAufbau", "Verteiler");
    answer("DlgVerteilerDaten", "Cancel", {{"Verteilertyp", "Rundrohrverteiler"}});
    answer("DlgVerteilerAufbau", "Cancel");
    CDlgVerteilerAufbau dialog;
    dialog.DoModal();
    EXPECT_EQ(dialog.aufbau().kind, 0);
    EXPECT_EQ(dialog.aufbau().bodyDn, 100);
    EXPECT_EQ(dialog.aufbau().raster, -1);
    // The kind name changes only with OK.
    EXPECT_EQ(dialog.aufbau().kindName, "Kompaktverteiler");
}

TEST_F(VerteilerDialogs, DataDialogDisablesTheRasterOfATypeWithout)
{
    tVerteilerAufbau a;
    a.init();
    a.typeDataPath = CString((shippedMaterials() / "2D-Rohr" / "Verteiler.par").string());
    ASSERT_TRUE(loadVerteilerTypes(a));
    answer("DlgVerteilerDaten", "Cancel", {{"Typ", "120x120"}});
    CDlgVerteilerDaten withRaster(nullptr, a);
    withRaster.DoModal();
    EXPECT_TRUE(withRaster.GetDlgItem(CDlgVerteilerDaten::kRaster)->IsWindowEnabled());
    EXPECT_EQ(withRaster.GetDlgItem(CDlgVerteilerDaten::kRasterText)->GetWindowText(), "250");

    answer("DlgVerteilerDaten", "OK", {{"Typ", "100x100"}, {"KonsolenAnzahl", "11"}});
    answer("DlgVerteilerDaten", "OK", {{"KonsolenAnzahl", "3"}});
    CDlgVerteilerDaten without(nullptr, a);
    EXPECT_EQ(without.DoModal(), IDOK);
    EXPECT_FALSE(without.GetDlgItem(CDlgVerteilerDaten::kRaster)->IsWindowEnabled());
    EXPECT_EQ(without.GetDlgItem(CDlgVerteilerDaten::kRasterText)->GetWindowText(), "");
    EXPECT_EQ(a.consoleCount, 3);
}

TEST_F(VerteilerDialogs, ConfigurationWritesTheSettingsOnlyWithValidFields)
{
    tVerteilerAufbau a;
    a.init();
    answer("DlgVerteilerConfig", "OK", {{"Resthoehe", "abc"}});
    answer("DlgVerteilerConfig", "Cancel");
    CDlgVerteilerConfig refused(nullptr, a);
    refused.DoModal();
    EXPECT_EQ(m_store->getInt("VERTEILER_RESTHOEHE", 2, 0), 200);

    answer("DlgVerteilerConfig", "OK", {{"Resthoehe", "250"}, {"Dichtung", "3.5"}});
    CDlgVerteilerConfig taken(nullptr, a);
    EXPECT_EQ(taken.DoModal(), IDOK);
    EXPECT_EQ(a.restHeight, 250);
    EXPECT_DOUBLE_EQ(a.gasket, 3.5);
    EXPECT_EQ(m_store->getInt("VERTEILER_RESTHOEHE", 2, 0), 250);
    EXPECT_DOUBLE_EQ(m_store->getDouble("VERTEILER_DICHTUNG", 2, 0.0), 3.5);
}

TEST_F(VerteilerDialogs, SocketsAreNamedInPairsAndMixersPlaceTheirConnection)
{
    answer("DlgVerteilerAufbau", "Stutzen1");
    answer("DlgVerteilerStutzen", "OK", {{"Leistung", "40"}, {"Dimension", "65"}});
    answer("DlgVerteilerAufbau", "Stutzen2");
    answer("DlgVerteilerStutzen", "OK");
    answer("DlgVerteilerAufbau", "Bauteil1_1");
    answer("DlgVerteilerBauteil", "OK",
           {{"Bauteil", "Mischer nach rechts, seitlich"}, {"Einbaulaenge", "300"}});
    answer("DlgVerteilerAufbau", "Bauteil2_2");
    answer("DlgVerteilerBauteil", "OK", {{"Bauteil", "Doppelpumpe"}, {"Einbaulaenge", "400"}});
    answer("DlgVerteilerAufbau", "Cancel");
    CDlgVerteilerAufbau dialog;
    dialog.DoModal();
    const tVerteilerAufbau& a = dialog.aufbau();
    EXPECT_EQ(a.sockets[0].name, "Vorlauf");
    EXPECT_DOUBLE_EQ(a.sockets[0].load, 40.0);
    EXPECT_EQ(a.sockets[0].dn, 65);
    // The second socket of a compact manifold is the first one's return.
    EXPECT_EQ(a.sockets[1].name, "Rücklauf");
    EXPECT_EQ(a.sockets[1].isReturn, 1);
    EXPECT_DOUBLE_EQ(a.sockets[1].load, 40.0);
    EXPECT_EQ(a.sockets[1].dn, 65);
    EXPECT_EQ(a.sockets[0].slots[0].kind, 1100);
    EXPECT_EQ(a.sockets[0].slots[0].edited, 1);
    EXPECT_EQ(a.sockets[1].slots[0].kind, kBauteilAnschlussLinksSeitlich);
    EXPECT_EQ(a.sockets[1].slots[0].dn, 65);
    EXPECT_EQ(a.sockets[1].slots[1].kind, kBauteilDoppelpumpe);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
              "Beachten Sie bitte die Einbaubreite der Doppelpumpe bei den Stutzenabständen!");
}

TEST_F(VerteilerDialogs, ComponentNeedsALengthAndTheLowestLevelHasNoFittingChoice)
{
    tVerteilerAufbau a;
    a.init();
    a.context.m_path = CString((shippedMaterials() / "2D-Rohr" / "DIN 2448.rmd").string());
    ASSERT_EQ(a.context.openMaterialFile(), 1);
    ASSERT_EQ(a.context.readInstallLengths("F1:"), 1);
    a.sockets[0].name = "Vorlauf";
    a.sockets[0].dn = 50;
    a.sockets[0].pn = 6;
    // A pump has no length list: its length must be typed, until then OK keeps the dialog.
    answer("DlgVerteilerBauteil", "OK", {{"Bauteil", "Pumpe"}});
    answer("DlgVerteilerBauteil", "OK", {{"Einbaulaenge", "2001"}});
    answer("DlgVerteilerBauteil", "OK", {{"Einbaulaenge", "320"}});
    CDlgVerteilerBauteil dialog(nullptr, a, a.sockets[0], a.sockets[0].slots[0], 0, 0);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.GetDlgItem(CDlgVerteilerBauteil::kNoFitting)->IsWindowEnabled());
    EXPECT_EQ(a.sockets[0].slots[0].kind, 1104);
    EXPECT_EQ(a.sockets[0].slots[0].length, 320);
    EXPECT_EQ(a.sockets[0].slots[0].dn, 50);

    // A valve takes its length from the F1 list of its DN.
    answer("DlgVerteilerBauteil", "OK", {{"Bauteil", "Absperrventil F1"}, {"Dimension", "80"}});
    CDlgVerteilerBauteil valve(nullptr, a, a.sockets[0], a.sockets[0].slots[1], 0, 1);
    EXPECT_EQ(valve.DoModal(), IDOK);
    EXPECT_EQ(a.sockets[0].slots[1].length, 310);
    EXPECT_TRUE(valve.GetDlgItem(CDlgVerteilerBauteil::kNoFitting)->IsWindowEnabled());
}

TEST_F(VerteilerDialogs, PalettePastesEinbauteilWithLengthAndKind)
{
    CDlgEinbauteile palette;
    ASSERT_TRUE(palette.Create(CDlgEinbauteile::kTemplateId));
    palette.OnTimer(CDlgEinbauteile::kTimer);
    auto& line = host::editor::editor().commandLine();

    ASSERT_TRUE(palette.setControlValue("Einbaulaenge", "0"));
    ASSERT_TRUE(palette.pressButton("Ventil"));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Ungültige Einbaulänge!");
    EXPECT_FALSE(line.hasInput());

    ASSERT_TRUE(palette.setControlValue("Einbaulaenge", "300"));
    ASSERT_TRUE(palette.setControlValue("PN", "16"));
    ASSERT_TRUE(palette.pressButton("Ventil"));
    EXPECT_EQ(line.nextInput(""), "EINBAUTEIL");
    EXPECT_EQ(line.nextInput(""), "300");
    EXPECT_EQ(line.nextInput(""), "2");
    EXPECT_EQ(m_store->getInt("ROHR_PNIN", 2, 0), 16);
    EXPECT_EQ(rememberedInlinePartButton(), palette.GetDlgItem(1489));
    palette.DestroyWindow();
}

} // namespace
