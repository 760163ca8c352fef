// Tests of the manifold dialogs and the inline-part palette, run headless with queued answers.
#include "plantools/pipes2d/CDlgEinbauteile.h"
#include "plantools/pipes2d/CDlgRohrleitung.h"
#include "plantools/pipes2d/CDlgVerteilerAufbau.h"
#include "plantools/pipes2d/CPipeContext.h"
#include "plantools/pipes2d/ModalDialogWait.h"
#include "plantools/pipes2d/VerteilerSettingsDialogs.h"
#include "plantools/pipes2d/VerteilerSocketDialogs.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/Controls.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using host::app::DialogAnswer;

namespace {

// The dialogs run without a screen: a test queues its answers first, then DoModal() takes them in
// order. A nested dialog's answer stands right after the answer that opens it, and a button that
// does not close a dialog leaves it open for the next answer. The composition and the controls can
// still be read after DoModal() has returned.
class VerteilerDialogs : public PipeTestHost {
protected:
    VerteilerDialogs() : PipeTestHost("pipes2d_verteiler_dialogs") {}

    void SetUp() override
    {
        // A fatal failure in the base set-up would otherwise just leave that function. The wrapper
        // ends this one too, so no setting is defined on a half-built host.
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
        // Answers left over from an earlier test would be taken by the first dialog here, so the
        // driver is reset before and after a test.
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

// The 32 sockets are shown eight at a time, so the last page begins at index 24 and its first
// heading reads 25, counted from 1. "Ende" jumps there and "Rechts" must not go further; in the
// second run "Links" after "Anfang" must stay at 0.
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

TEST_F(VerteilerDialogs, EveryLevelHeightFieldReachesTheComposition)
{
    // The fields are numbered from 1 and the heights from 0, so Hoehe6 lands in levelHeights[5].
    // "Rechts" serves as a button that takes the fields over and leaves the dialog open. The
    // values stay in the composition although the dialog is then cancelled.
    answer("DlgVerteilerAufbau", "Rechts",
           {{"Hoehe1", "500"}, {"Hoehe6", "999"}, {"Hoehe8", "120"}});
    answer("DlgVerteilerAufbau", "Cancel");
    CDlgVerteilerAufbau dialog;
    dialog.DoModal();
    EXPECT_DOUBLE_EQ(dialog.aufbau().levelHeights[0], 500.0);
    EXPECT_DOUBLE_EQ(dialog.aufbau().levelHeights[5], 999.0);
    EXPECT_DOUBLE_EQ(dialog.aufbau().levelHeights[7], 120.0);
}

TEST_F(VerteilerDialogs, CancelledDataDialogKeepsTheNewKind)
{
    // Choosing the kind writes to the composition at once: kind 0, the round-pipe body, with DN
    // 100 and no raster. Cancel does not take this back, so code that reads the composition after
    // a cancelled data dialog must expect the new kind.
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

TEST_F(VerteilerDialogs, AnotherKindBringsATypeOfItsOwnForTheLoad)
{
    // A compact manifold (100 x 100 for up to 120 kW) carrying 40 kW turned into a round-pipe
    // one: the 40 kW need int(2 * sqrt(40 / (20 * 1.163) / 3600 * 10^6 / pi)) = 24 mm, the first
    // round type DN 100; and back to compact: the first compact type again.
    answer("DlgVerteilerAufbau", "Stutzen1");
    answer("DlgVerteilerStutzen", "OK", {{"Leistung", "40"}, {"Dimension", "50"}});
    answer("DlgVerteilerAufbau", "Verteiler");
    answer("DlgVerteilerDaten", "OK", {{"Verteilertyp", "Rundrohrverteiler"}});
    answer("DlgVerteilerAufbau", "Cancel");
    CDlgVerteilerAufbau dialog;
    dialog.DoModal();
    EXPECT_EQ(dialog.aufbau().kind, 0);
    EXPECT_EQ(dialog.aufbau().bodyDn, 100);
    EXPECT_EQ(dialog.aufbau().edgeDistance, 150);

    // The second run starts from a new composition and first confirms a DN200 body. Neither that
    // size nor its edge distance may survive the change back, which has to choose by the load
    // again and land on 100 x 100.
    answer("DlgVerteilerAufbau", "Stutzen1");
    answer("DlgVerteilerStutzen", "OK", {{"Leistung", "40"}, {"Dimension", "50"}});
    answer("DlgVerteilerAufbau", "Verteiler");
    answer("DlgVerteilerDaten", "OK", {{"Verteilertyp", "Rundrohrverteiler"}, {"Typ", "DN200"}});
    answer("DlgVerteilerAufbau", "Verteiler");
    answer("DlgVerteilerDaten", "OK", {{"Verteilertyp", "Kompaktverteiler"}});
    answer("DlgVerteilerAufbau", "Cancel");
    CDlgVerteilerAufbau back;
    back.DoModal();
    EXPECT_EQ(back.aufbau().kind, 1);
    EXPECT_EQ(back.aufbau().compactWidth, 100);
    EXPECT_EQ(back.aufbau().compactHeight, 100);
    EXPECT_EQ(back.aufbau().edgeDistance, 100);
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

    // 11 consoles are refused and the dialog stays open, which is why a second answer follows. It
    // enters just the count, since the type chosen before is still set. With 3 the dialog closes
    // and writes consoleCount.
    answer("DlgVerteilerDaten", "OK", {{"Typ", "100x100"}, {"KonsolenAnzahl", "11"}});
    answer("DlgVerteilerDaten", "OK", {{"KonsolenAnzahl", "3"}});
    CDlgVerteilerDaten without(nullptr, a);
    EXPECT_EQ(without.DoModal(), IDOK);
    EXPECT_FALSE(without.GetDlgItem(CDlgVerteilerDaten::kRaster)->IsWindowEnabled());
    // A type without raster shows an empty text, not the -1 that marks it in the type data.
    EXPECT_EQ(without.GetDlgItem(CDlgVerteilerDaten::kRasterText)->GetWindowText(), "");
    EXPECT_EQ(a.consoleCount, 3);
}

TEST_F(VerteilerDialogs, ConfigurationWritesTheSettingsOnlyWithValidFields)
{
    tVerteilerAufbau a;
    a.init();
    // "abc" is no number, so OK keeps the dialog open and stores nothing; the queued Cancel then
    // ends it. The check reads the settings, where a wrongly accepted value would outlast the
    // dialog.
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
    // Nothing is entered for socket 2: OK alone has to give it the return's name and flag and take
    // the load of 40 and DN 65 over from socket 1.
    answer("DlgVerteilerStutzen", "OK");
    // The button names count socket and level from 1, so Bauteil1_1 is sockets[0].slots[0]. A
    // mixer to the right needs its counterpart on the next socket: it writes a connection to the
    // left, with DN 65, into the same level of socket 2. The double pump further down therefore
    // goes on level 2.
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

TEST_F(VerteilerDialogs, AMixersConnectionShowsInThePartnerColumn)
{
    answer("DlgVerteilerAufbau", "Stutzen1");
    answer("DlgVerteilerStutzen", "OK", {{"Leistung", "40"}, {"Dimension", "65"}});
    // Nothing was entered for socket 2; the mixer alone puts the connection into it. At level 3 it
    // leaves two empty levels below the connection, and these have to be closed with pipe pieces.
    answer("DlgVerteilerAufbau", "Bauteil1_3");
    answer("DlgVerteilerBauteil", "OK",
           {{"Bauteil", "Mischer nach rechts, hinten"}, {"Einbaulaenge", "300"}});
    answer("DlgVerteilerAufbau", "Cancel");
    CDlgVerteilerAufbau dialog;
    dialog.DoModal();
    // The component controls are numbered in blocks of eight, one block for a column: column 1,
    // level 2 is kFirstComponent + 10. The image file name is the number of the kind as text, so
    // it can be compared with the constants.
    auto image = [&](int column, int level) {
        return dialog.GetDlgItem(CDlgVerteilerAufbau::kFirstComponent + 8 * column + level)
            ->state()
            .imageFile;
    };
    EXPECT_EQ(image(0, 2), "1101");
    EXPECT_EQ(image(1, 2), CString(std::to_string(kBauteilAnschlussLinksHinten)));
    // The partner's gaps below became pipes, shown too.
    EXPECT_EQ(image(1, 0), CString(std::to_string(kBauteilRohr)));
}

TEST_F(VerteilerDialogs, ComponentNeedsALengthAndTheLowestLevelHasNoFittingChoice)
{
    tVerteilerAufbau a;
    a.init();
    // The valve dialog further down looks its length up in the context, so the material file must
    // be open and the F1 list read before the dialog runs.
    a.context.m_path = CString((shippedMaterials() / "2D-Rohr" / "DIN 2448.rmd").string());
    ASSERT_EQ(a.context.openMaterialFile(), 1);
    ASSERT_EQ(a.context.readInstallLengths("F1:"), 1);
    a.sockets[0].name = "Vorlauf";
    a.sockets[0].dn = 50;
    a.sockets[0].pn = 6;
    // A pump has no length list: its length must be typed, until then OK keeps the dialog.
    answer("DlgVerteilerBauteil", "OK", {{"Bauteil", "Pumpe"}});
    // 2001 is outside the accepted range, so the dialog stays open a second time, and 320 closes
    // it. The kind chosen in the first answer is kept throughout.
    answer("DlgVerteilerBauteil", "OK", {{"Einbaulaenge", "2001"}});
    answer("DlgVerteilerBauteil", "OK", {{"Einbaulaenge", "320"}});
    // The last two arguments are socket and level, counted from 0. Level 0 has no component below
    // it, so the choice to leave out the fitting piece is disabled; the valve at level 1 has it.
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
    // The test calls the timer handler itself, as no message loop runs here that would deliver the
    // timer.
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
    // The line receives the name of the command, the length and the number of the kind, in this
    // order. The PN goes another way, through the setting ROHR_PNIN.
    EXPECT_EQ(line.nextInput(""), "EINBAUTEIL");
    EXPECT_EQ(line.nextInput(""), "300");
    EXPECT_EQ(line.nextInput(""), "2");
    EXPECT_EQ(m_store->getInt("ROHR_PNIN", 2, 0), 16);
    ASSERT_NE(rememberedInlinePartButton(), nullptr);
    EXPECT_EQ(rememberedInlinePartButton()->GetDlgCtrlID(), 1489);
    palette.DestroyWindow();
}

TEST_F(VerteilerDialogs, AFailedSaveKeepsTheCompositionDialogOpen)
{
    namespace fs = std::filesystem;
    const fs::path folder = m_dir / "verteiler";
    fs::create_directories(folder);
    const std::string good = (folder / "heizung.ver").string();
    // VERTEILERNAME holds the path of the last manifold file, which the dialog reads on opening.
    // Empty means a new composition, and a successful save writes the path back.
    define("VERTEILERNAME", CString(), 3);
    auto& ui = host::app::uiDriver();
    // A pump edited, saved to a folder that does not exist: told, the path stays empty.
    answer("DlgVerteilerAufbau", "Bauteil1_1");
    answer(
        "DlgVerteilerBauteil", "OK",
        {{"Bauteil", "Pumpe"}, {"Dimension", "50"}, {"Druckstufe", "6"}, {"Einbaulaenge", "300"}});
    answer("DlgVerteilerAufbau", "Speichern");
    // The dialog asks for the file before it can report the failure, although the answers are
    // queued the other way round: message boxes and file questions draw their answers separately.
    ui.queueMessageBoxAnswer(IDOK);
    ui.queueFileAnswer((m_dir / "fehlt" / "x.ver").string());
    // Closing without a path asks; Yes saves, here where it works.
    answer("DlgVerteilerAufbau", "OK");
    ui.queueMessageBoxAnswer(IDYES);
    ui.queueFileAnswer(good);
    {
        CDlgVerteilerAufbau dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.path(), CString(good));
    }
    EXPECT_TRUE(fs::exists(good));
    EXPECT_EQ(m_store->getString("VERTEILERNAME", 2, CString()), CString(good));

    // With a current path the close saves without asking; when that fails (the folder went
    // away while the dialog was open) the user is told and the composition stays open to be
    // saved elsewhere.
    define("VERTEILERNAME", CString(good), 3);
    answer("DlgVerteilerAufbau", "Bauteil2_1");
    answer(
        "DlgVerteilerBauteil", "OK",
        {{"Bauteil", "Pumpe"}, {"Dimension", "50"}, {"Druckstufe", "6"}, {"Einbaulaenge", "300"}});
    // The source is called while the dialog is open, after the file has been read. The flag makes
    // it act once: the folder goes, then OK meets the failing save and Cancel ends the dialog.
    // Without it further calls would queue more answers.
    bool removed = false;
    ui.setAnswerSource([&](host::app::UiDriver::AnswerKind) {
        if (removed)
            return;
        removed = true;
        fs::remove_all(folder);
        answer("DlgVerteilerAufbau", "OK");
        answer("DlgVerteilerAufbau", "Cancel");
    });
    CDlgVerteilerAufbau dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The lambda refers to local variables of this test, so it is taken out before they go out of
    // scope.
    ui.setAnswerSource(nullptr);
    EXPECT_EQ(dialog.path(), CString(good));
    EXPECT_EQ(ui.lastMessageBoxText(), "Datei konnte nicht gespeichert werden.");
}

TEST_F(VerteilerDialogs, APartsListThatCannotBeWrittenIsTold)
{
    const char* before = std::getenv("TMPDIR");
    // A copy, because the text getenv() points to may change with the setenv() below. Afterwards
    // the pointer just tells whether the variable was set.
    const std::string kept = before ? before : "";
    const std::filesystem::path missing = m_dir / "fehlt";
    ::setenv("TMPDIR", missing.string().c_str(), 1);
    auto& ui = host::app::uiDriver();
    answer("DlgVerteilerAufbau", "Stutzen1");
    answer("DlgVerteilerStutzen", "OK", {{"Leistung", "40"}, {"Dimension", "65"}});
    answer("DlgVerteilerAufbau", "Drucken");
    ui.queueMessageBoxAnswer(IDOK);
    answer("DlgVerteilerAufbau", "Cancel");
    {
        CDlgVerteilerAufbau dialog;
        dialog.DoModal();
    }
    // An empty variable is not the same as an absent one, so it is removed again if it was not set
    // before. The restore waits until the dialog is gone, so the whole run sees the folder that
    // does not exist.
    if (before)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(ui.lastMessageBoxText(),
              "Datei konnte nicht gespeichert werden.\n" + (missing / "Verteiler.txt").string());
}

TEST_F(VerteilerDialogs, RefusedFilesAndNamesAreToldAndChangeNothing)
{
    namespace fs = std::filesystem;
    const fs::path full = m_dir / "voll.ver";
    const fs::path bad = m_dir / "zuviel.ver";
    {
        // The streams close at the end of this block. Otherwise the dialog could read files whose
        // last part is still buffered.
        std::ofstream good(full, std::ios::binary);
        std::ofstream out(bad, std::ios::binary);
        good << "STUTZEN:\n";
        out << "STUTZEN:\n";
        // The files differ just in their 33rd socket, so the count is the reason for the refusal.
        // A socket line holds name, DN, PN, load and return flag.
        for (int i = 0; i < 33; ++i) {
            out << 'S' << i + 1 << ":50:6:10.00:0\nBAUTEILE:\nENDE_BAUTEILE:\n";
            if (i < 32)
                good << 'S' << i + 1 << ":50:6:10.00:0\nBAUTEILE:\nENDE_BAUTEILE:\n";
        }
        good << "ENDE_STUTZEN:\n";
        out << "ENDE_STUTZEN:\n";
    }
    auto& ui = host::app::uiDriver();
    answer("DlgVerteilerAufbau", "Stutzen1");
    // A name with ':' is refused; the dialog stays open for another.
    answer("DlgVerteilerStutzen", "OK", {{"Bezeichnung", "Nord:Vorlauf"}});
    answer("DlgVerteilerStutzen", "OK", {{"Bezeichnung", "Nord Vorlauf"}});
    // 32 sockets loaded; a file with 33 is refused and the 32 stay.
    answer("DlgVerteilerAufbau", "Laden");
    ui.queueFileAnswer(full.string());
    answer("DlgVerteilerAufbau", "Laden");
    ui.queueFileAnswer(bad.string());
    // Inserting at 32 would push the used socket 32 out.
    answer("DlgVerteilerAufbau", "Einfuegen");
    answer("DlgVerteilerStutzenInsert", "OK", {{"StutzenNr", "32"}});
    answer("DlgVerteilerAufbau", "Cancel");
    CDlgVerteilerAufbau dialog;
    dialog.DoModal();
    ASSERT_EQ(m_messages.size(), 3u) << ::testing::PrintToString(m_messages);
    // The colon separates the fields of a socket line in the file, so a name with one would shift
    // the DN, PN and load behind it when read back.
    EXPECT_EQ(m_messages[0], "Die Bezeichnung darf keinen Doppelpunkt (':') enthalten.");
    std::string refusal = "Die Verteilerdatei enthält mehr als 32 Stutzen.\n";
    refusal += bad.string();
    EXPECT_EQ(m_messages[1], refusal);
    EXPECT_EQ(m_messages[2], "Stutzen 32 würde verloren gehen: es wird nichts eingefügt.");
    // The name typed at the start is gone because the first file replaced it. S1 and S32 show that
    // neither the refused file nor the refused insertion moved a socket, and the path still names
    // the file that was read.
    EXPECT_EQ(dialog.aufbau().sockets[0].name, "S1");
    EXPECT_EQ(dialog.aufbau().sockets[31].name, "S32");
    EXPECT_EQ(dialog.path(), CString(full.string()));
}

std::string bytesOf(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as stored, so the comparisons hold byte by byte. A file that
    // cannot be opened gives an empty string, which is why the test asserts that its first reading
    // is not empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(VerteilerDialogs, TheLastManifoldIsReadOnOpeningAndAnUnreadOneIsNeverOverwritten)
{
    namespace fs = std::filesystem;
    const fs::path saved = m_dir / "zwei.ver";
    auto& ui = host::app::uiDriver();
    define("VERTEILERNAME", CString(), 3);
    // Two circuits drawn up and saved.
    answer("DlgVerteilerAufbau", "Stutzen1");
    answer("DlgVerteilerStutzen", "OK", {{"Leistung", "40"}, {"Dimension", "65"}});
    answer("DlgVerteilerAufbau", "Stutzen2");
    answer("DlgVerteilerStutzen", "OK");
    answer("DlgVerteilerAufbau", "Bauteil1_1");
    answer("DlgVerteilerBauteil", "OK", {{"Bauteil", "Pumpe"}, {"Einbaulaenge", "300"}});
    answer("DlgVerteilerAufbau", "Speichern");
    ui.queueFileAnswer(saved.string());
    answer("DlgVerteilerAufbau", "OK");
    {
        CDlgVerteilerAufbau dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    const std::string written = bytesOf(saved);
    ASSERT_FALSE(written.empty());

    // Opened again: the composition is the file's, and closing unchanged leaves it as it was.
    answer("DlgVerteilerAufbau", "OK");
    {
        CDlgVerteilerAufbau dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.path(), CString(saved.string()));
        EXPECT_EQ(dialog.GetWindowText(), "Verteiler - [zwei.ver]");
        EXPECT_EQ(dialog.aufbau().sockets[0].name, "Vorlauf");
        EXPECT_EQ(dialog.aufbau().sockets[1].name, "Rücklauf");
        EXPECT_EQ(dialog.aufbau().sockets[0].slots[0].kind, 1104);
        EXPECT_EQ(dialog.aufbau().sockets[0].slots[0].length, 300);
    }
    EXPECT_EQ(bytesOf(saved), written);
    EXPECT_TRUE(m_messages.empty()) << ::testing::PrintToString(m_messages);

    // A file that cannot be read is named; an edit closed afterwards asks where to save instead
    // of writing over it.
    const fs::path refused = m_dir / "kaputt.ver";
    // The temporary stream is closed at the end of the statement, so the text can be read back on
    // the next line. The socket list breaks off without its end marks, which makes the file
    // unreadable for the dialog.
    std::ofstream(refused, std::ios::binary) << "STUTZEN:\nS1:50:6:10.00:0\n";
    const std::string refusedBytes = bytesOf(refused);
    const fs::path missing = m_dir / "fehlt.ver";
    // Both failures must end alike: a file that is refused and a file that does not exist. The
    // messages are cleared at the start of a round so that the one message counted belongs to this
    // opening.
    for (const fs::path& last : {refused, missing}) {
        m_messages.clear();
        define("VERTEILERNAME", CString(last.string()), 3);
        answer("DlgVerteilerAufbau", "Bauteil1_1");
        answer("DlgVerteilerBauteil", "OK",
               {{"Bauteil", "Pumpe"},
                {"Dimension", "50"},
                {"Druckstufe", "6"},
                {"Einbaulaenge", "300"}});
        answer("DlgVerteilerAufbau", "OK");
        // No closes the dialog without saving, and DoModal() still gives IDOK. The question comes
        // because the path was left empty; had it kept the refused file, OK would have written
        // there without asking.
        ui.queueMessageBoxAnswer(IDNO);
        CDlgVerteilerAufbau dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(dialog.path().IsEmpty());
        EXPECT_EQ(ui.lastMessageBoxText(), "Verteileraufbau sichern?");
        ASSERT_EQ(m_messages.size(), 1u) << ::testing::PrintToString(m_messages);
        EXPECT_NE(m_messages[0].find(last.string()), std::string::npos);
    }
    EXPECT_EQ(bytesOf(refused), refusedBytes);
    EXPECT_FALSE(fs::exists(missing));
    // The messages are those of the last round, the one with the file that does not exist.
    EXPECT_EQ(m_messages[0],
              "Die Verteilerdatei konnte nicht gelesen werden.\n" + missing.string());
}

// The caption and every text the dialog shows.
std::pair<std::string, std::vector<std::string>> textsOf(const CWnd& dialog)
{
    std::vector<std::string> texts;
    for (const CWnd* control : dialog.controls())
        texts.push_back(control->GetWindowText().str());
    return {dialog.GetWindowText().str(), texts};
}

TEST_F(VerteilerDialogs, DialogsShowTheirCaptionsAndLabels)
{
    tVerteilerAufbau a;
    a.init();
    // The dialogs are built but not run: caption and labels are there after the constructor. They
    // must be pushed in the order of the expected list below, because the two are matched by
    // index.
    std::vector<std::pair<std::string, std::vector<std::string>>> shown;
    {
        CDlgVerteilerConfig d(nullptr, a);
        shown.push_back(textsOf(d));
        CDlgVerteilerDaten data(nullptr, a);
        shown.push_back(textsOf(data));
        CDlgVerteilerStutzen socket(nullptr, a, a.sockets[0], 0);
        shown.push_back(textsOf(socket));
        CDlgVerteilerBauteil part(nullptr, a, a.sockets[0], a.sockets[0].slots[0], 0, 0);
        shown.push_back(textsOf(part));
        CDlgVerteilerStutzenCopy copy(nullptr, a);
        shown.push_back(textsOf(copy));
        CDlgVerteilerStutzenDelete erase(nullptr, a);
        shown.push_back(textsOf(erase));
        CDlgVerteilerStutzenInsert insert(nullptr, a);
        shown.push_back(textsOf(insert));
        CDlgMatInfo info(nullptr, "DIN2448.rmd", "Stahl", "");
        shown.push_back(textsOf(info));
        CDlgVerteilerAufbau composition;
        shown.push_back(textsOf(composition));
    }
    const std::pair<const char*, std::vector<std::string>> expected[] = {
        {"Verteiler-Konfiguration",
         {"Resthöhe über letztem Bauteil", "lichter Abstand zwischen 2 Stutzen (Flanschen) in mm",
          "Abstand vom Verteilerbalken-Rand zum ersten Stutzen", "Dichtungsstärke", "Schweißspalt",
          "Positionsnummern"}},
        {"Verteiler - Daten",
         {"Verteilertyp", "Druckstufe", "Raster", "größter Stutzen :", "Spreizung [K]",
          "Geschwindigkeit [m/s]", "aktuelle Gesamtleistung", "[kW]", "[m3/h]", "[l/s]",
          "Standkonsolen", "Höhe", "[mm]", "Anzahl", "aktuelle Verteiler-Gesamthöhe :"}},
        {"Stutzen - Daten",
         {"Bezeichnung", "Vorlauf", "Rücklauf", "Stutzen-Leistung", "[kW]", "[m3/h]", "[l/s]",
          "Druckstufe", "Dimension"}},
        {"Bauteil - Daten",
         {"Stutzen :", "Typ :", "Ebene :", "Dimension", "Druckstufe", "Einbaulänge",
          "kein Paßstück zum unteren Bauteil"}},
        {"Stutzen kopieren",
         {"von Stutzen-Nr.", "nach Stutzen-Nr.", "Rücklaufstutzen mitkopieren"}},
        {"Stutzen löschen", {"Stutzen-Nr.", "Rücklaufstutzen mitlöschen"}},
        {"Stutzen einfügen", {"an Stutzen-Nr.", "Rücklaufstutzen miteinfügen"}},
        {"Materialinfo", {"Datei:", "Titel:", "Kommentar:", "OK"}},
        {"", {"Beenden", "Hilfe", "Laden...", "Speichern...", "Zeichnen <"}},
    };
    ASSERT_EQ(std::size(expected), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        // An empty caption in the list means that it is not compared, as for the composition
        // dialog, whose caption depends on the file. Labels are looked up by text, so their order
        // and further controls do not matter.
        if (*expected[i].first) {
            EXPECT_EQ(shown[i].first, expected[i].first);
        }
        for (const std::string& text : expected[i].second)
            EXPECT_NE(std::find(shown[i].second.begin(), shown[i].second.end(), text),
                      shown[i].second.end())
                << text;
    }
}

TEST_F(VerteilerDialogs, SocketNumbersOutsideTheManifoldAreRefused)
{
    tVerteilerAufbau a;
    a.init();
    // Valid numbers run from 1 to 32. The 0 and the 33 are paired with a valid number, so a
    // refusal has one cause, and the dialog stays open until Cancel.
    answer("DlgVerteilerStutzenCopy", "OK", {{"VonStutzen", "0"}, {"NachStutzen", "3"}});
    answer("DlgVerteilerStutzenCopy", "OK", {{"VonStutzen", "1"}, {"NachStutzen", "33"}});
    answer("DlgVerteilerStutzenCopy", "Cancel");
    CDlgVerteilerStutzenCopy copy(nullptr, a);
    EXPECT_EQ(copy.DoModal(), IDCANCEL);
    // A compact manifold offers the return socket, a round-pipe one does not.
    EXPECT_TRUE(copy.GetDlgItem(CDlgVerteilerStutzenCopy::kWithReturn)->IsWindowEnabled());
    EXPECT_EQ(copy.m_withReturn, 1);
    // With kind 0 the box is disabled and m_withReturn comes out as 0, so a caller can go by the
    // value without asking for the kind.
    a.kind = 0;
    answer("DlgVerteilerStutzenDelete", "OK", {{"StutzenNr", "5"}});
    CDlgVerteilerStutzenDelete erase(nullptr, a);
    EXPECT_EQ(erase.DoModal(), IDOK);
    EXPECT_EQ(erase.m_number, 5);
    EXPECT_EQ(erase.m_withReturn, 0);
    EXPECT_FALSE(erase.GetDlgItem(CDlgVerteilerStutzenDelete::kWithReturn)->IsWindowEnabled());
}

class PipePalette : public VerteilerDialogs {
protected:
    void SetUp() override
    {
        // The palette tests start with no pipe being drawn (ROHR_MODUS 0), no insulation, bend
        // type 3D and VL as the selected medium.
        ASSERT_NO_FATAL_FAILURE(VerteilerDialogs::SetUp());
        define("ROHR_MODUS", 0, 3);
        define("ROHR_ISO", 0.0, 3);
        define("ROHR_BOGENTYP", CString("3D"), 3);
        ASSERT_TRUE(frame3d::tvxMedienManager::instance().setActSelection("VL").ok());
    }
    // Empties the command line and returns what was waiting, so the next comparison sees just what
    // the next button gives.
    std::vector<std::string> pasted()
    {
        std::vector<std::string> lines;
        auto& line = host::editor::editor().commandLine();
        while (line.hasInput())
            lines.push_back(line.nextInput("").value_or(""));
        return lines;
    }
};

TEST_F(PipePalette, ButtonsStartTheRunOrChooseItsEnd)
{
    define("ROHR_DNIN", 50, 3);
    define("ROHR_DNOUT", 50, 3);
    // On the heap, so that the palette can be destroyed within the test and the remembered button
    // checked afterwards.
    auto palette = std::make_unique<CDlgRohrleitung>();
    ASSERT_TRUE(palette->Create(CDlgRohrleitung::kTemplateId));
    palette->OnTimer(CDlgRohrleitung::kTimer);
    // Opening the palette keeps the configured size.
    EXPECT_EQ(m_store->getInt("ROHR_DNIN", 2, 0), 50);
    EXPECT_EQ(palette->GetDlgItem(CDlgRohrleitung::kDnIn)->GetWindowText(), "50");

    // Equal sizes have no reducer.
    EXPECT_FALSE(palette->GetDlgItem(1497)->IsWindowEnabled());
    ASSERT_TRUE(palette->setControlValue("DNAusgang", "32"));
    EXPECT_TRUE(palette->GetDlgItem(1497)->IsWindowEnabled());
    EXPECT_EQ(m_store->getInt("ROHR_DNOUT", 2, 0), 32);
    // ROHR_MODUS is 0, so the button first starts the command and then gives its keyword. It
    // leaves 1 behind, which changes what the next button pastes.
    ASSERT_TRUE(palette->pressButton("Reduzierung, konzentrisch"));
    EXPECT_EQ(pasted(), (std::vector<std::string>{"ROHR", "_RKonz"}));
    EXPECT_EQ(m_store->getInt("ROHR_MODUS", 2, 0), 1);
    EXPECT_EQ(palette->GetDlgItem(CDlgRohrleitung::kSymbolPlace)->GetWindowText(),
              "Symbol am Leitungsende");
    ASSERT_NE(rememberedPipeButton(), nullptr);
    EXPECT_EQ(rememberedPipeButton()->GetDlgCtrlID(), 1497);

    // While the pipe is drawn a button gives only its keyword; a socket starts anew.
    ASSERT_TRUE(palette->pressButton("Kappe"));
    EXPECT_EQ(pasted(), (std::vector<std::string>{"_KAppe"}));
    // The cap ends the run, so the mode is back at 0. The default of -1 tells a stored 0 from a
    // missing value.
    EXPECT_EQ(m_store->getInt("ROHR_MODUS", 2, -1), 0);
    // The mode is set to 1 by hand to show that a socket does not go by it: ROHR is pasted once
    // more, and the mode ends at 0.
    define("ROHR_MODUS", 1, 3);
    ASSERT_TRUE(palette->pressButton("Stutzen"));
    EXPECT_EQ(pasted(), (std::vector<std::string>{"ROHR", "_STutzen"}));
    EXPECT_EQ(m_store->getInt("ROHR_MODUS", 2, -1), 0);
    palette->DestroyWindow();
    // A page that goes leaves no button behind for a command to reach.
    palette.reset();
    EXPECT_EQ(rememberedPipeButton(), nullptr);
}

TEST_F(PipePalette, InsulationAndBendTypeFollowTheMaterial)
{
    // DN 100 has no 50 % thickness: that choice is not offered, a free one is.
    plantools::pipes2d::pipeEnvironment().standardDataFolder = [this] {
        return m_materials.string() + "/";
    };
    // The last two numbers of a pipe row are the thicknesses for 50 % and 100 %: DN 50 has 25 and
    // 50, DN 100 has 0 and 100. The 0 means that there is no such thickness, which disables the
    // choice.
    writeMaterial("DIN2448.rmd", "Tarvex - Rohrmaterialdatei\r\nBEZEICHNUNG:Test:\r\n"
                                 "INHALT:\r\n6:50:100:\r\nENDE\r\n"
                                 "BOGENTYPEN:\r\n10D:\r\n3D:\r\nENDE\r\n"
                                 "ROHRE:\r\n50:0:60.3:2.9:4.11:25:50:\r\n"
                                 "100:0:114.3:3.6:9.83:0:100:\r\nENDE\r\n");
    define("ROHR_BOGENTYP", CString("10D"), 3);
    CDlgRohrleitung palette;
    ASSERT_TRUE(palette.Create(CDlgRohrleitung::kTemplateId));
    palette.OnTimer(CDlgRohrleitung::kTimer);
    EXPECT_FALSE(palette.GetDlgItem(CDlgRohrleitung::kIsoHalf)->IsWindowEnabled());
    ASSERT_TRUE(palette.setControlValue("Iso100", "1"));
    EXPECT_DOUBLE_EQ(m_store->getDouble("ROHR_ISO", 2, 0.0), 100.0);
    // The free choice starts from the thickness in force, 100, and not from 0. The typed 35 then
    // replaces it in the settings.
    ASSERT_TRUE(palette.setControlValue("IsoFrei", "1"));
    EXPECT_EQ(palette.insulationChoice(), 3);
    EXPECT_DOUBLE_EQ(palette.insulationThickness(), 100.0);
    ASSERT_TRUE(palette.setControlValue("Isolierdicke", "35"));
    EXPECT_DOUBLE_EQ(m_store->getDouble("ROHR_ISO", 2, 0.0), 35.0);

    EXPECT_EQ(palette.GetDlgItem(CDlgRohrleitung::kBendType)->GetWindowText(), "10D");
    ASSERT_TRUE(palette.setControlValue("Bogentyp", "3D"));
    // The checks follow a pressed button: by the time the command is pasted, the bend type must
    // stand in the context as well as in the settings.
    ASSERT_TRUE(palette.pressButton("gerades Rohrende"));
    EXPECT_EQ(palette.context().m_bendType, "3D");
    EXPECT_EQ(m_store->getString("ROHR_BOGENTYP", 2, CString()), "3D");
    palette.DestroyWindow();
}

TEST_F(PipePalette, FilledDisplayRecoloursPipesAndDropsLeftoverFills)
{
    using namespace host::db;
    Database* db = workingDatabase();
    ASSERT_TRUE(tvxFrameworkManager::instance().setLayerMgrActive(true).ok());
    ASSERT_FALSE(tvxLayerUtil::getLayerId("FUELLUNG", 7).isNull());
    // Draws a 100 x 10 rectangle as a fill and returns its id. The loop carries one bulge for a
    // vertex, and 0 makes a straight edge.
    auto hatchOn = [&](const char* layer) {
        auto hatch = std::make_unique<Hatch>();
        HatchLoop loop;
        loop.type = kHatchLoopPolyline | kHatchLoopExternal;
        loop.vertices = {{0, 0}, {100, 0}, {100, 10}, {0, 10}};
        loop.bulges = {0.0, 0.0, 0.0, 0.0};
        (void)hatch->appendLoop(loop);
        EXPECT_TRUE(hatch->setLayer(layer).ok());
        return *db->appendToModelSpace(std::move(hatch));
    };
    ObjectId block;
    {
        ObjectPtr<SymbolTable> blocks(db->blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<BlockTableRecord>("S_KA100"));
    }
    const ObjectId cap =
        *db->appendToModelSpace(std::make_unique<BlockReference>(host::geom::Point3d(), block));
    const ObjectId fill = hatchOn("FUELLUNG");
    const ObjectId leftover = hatchOn("FUELLUNG");
    // The first group is a pipe with a symbol and its fill. The second holds a fill alone, and by
    // that the palette tells a leftover from a pipe.
    ASSERT_FALSE(CreateGroup({cap, fill}, "vxd_pipe_1").isNull());
    ASSERT_FALSE(CreateGroup({leftover}, "vxd_pipe_2").isNull());

    // The layer is opened anew at a call and closed on return, so it is not held open while the
    // palette changes it.
    auto hidden = [] {
        ObjectPtr<LayerTableRecord> layer(tvxLayerUtil::getLayerId("FUELLUNG"));
        return layer->isFrozen() || layer->isOff();
    };
    CDlgRohrleitung palette;
    ASSERT_TRUE(palette.Create(CDlgRohrleitung::kTemplateId));
    ASSERT_TRUE(palette.setControlValue("Fuellen", "0"));
    // With the fill off the cap takes the colour of its layer, index 256; with the fill on it gets
    // colour 7.
    EXPECT_EQ(ObjectPtr<Entity>(cap)->colorIndex(), 256);
    EXPECT_TRUE(hidden());
    // The group of fills alone was what was left of an erased pipe.
    EXPECT_FALSE(ObjectPtr<Entity>(leftover));
    EXPECT_FALSE(GroupExists("vxd_pipe_2"));
    EXPECT_TRUE(GroupExists("vxd_pipe_1"));
    ASSERT_TRUE(palette.setControlValue("Fuellen", "1"));
    EXPECT_EQ(ObjectPtr<Entity>(cap)->colorIndex(), 7);
    EXPECT_FALSE(hidden());

    // Pipes drawn with the fill off hide it on their fill layer; the palette brings it back.
    define("ROHR_FUELLEN", 0, 5);
    CPipeContext drawing;
    drawing.m_hatchLayer = "FUELLUNG";
    drawing.prepareFill();
    // The name is read after prepareFill(), which may put another layer into m_hatchLayer. With
    // the fill off that layer is frozen, and the hatch is moved to it to stand for a pipe drawn in
    // this state.
    const CString fillLayer = drawing.m_hatchLayer;
    EXPECT_TRUE(ObjectPtr<Entity>(fill, OpenMode::ForWrite)->setLayer(fillLayer.str()).ok());
    EXPECT_TRUE(ObjectPtr<LayerTableRecord>(tvxLayerUtil::getLayerId(fillLayer))->isFrozen());
    // The palette already stands at 1, so it goes to 0 first and the second value is a real
    // change.
    ASSERT_TRUE(palette.setControlValue("Fuellen", "0"));
    ASSERT_TRUE(palette.setControlValue("Fuellen", "1"));
    ObjectPtr<LayerTableRecord> shown(tvxLayerUtil::getLayerId(fillLayer));
    EXPECT_FALSE(shown->isFrozen());
    EXPECT_FALSE(shown->isOff());
    shown.close();
    palette.DestroyWindow();
}

} // namespace
