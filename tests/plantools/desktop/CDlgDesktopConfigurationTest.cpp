// The configuration page: settings read and written with their save types, the valve check box
// and its dependents, the file pickers, the editions, the framework's dialog around it, and the
// converter launchers with missing programs.
#include "plantools/desktop/CDlgDesktopConfiguration.h"
#include "plantools/desktop/ConverterLaunchers.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/Edition.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3dui/ConfigurationDialog.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

using namespace plantools::desktop;
using Page = CDlgDesktopConfiguration;

namespace {

// Checks the configuration page by itself and inside the framework's dialog, together with the
// file name rules of its pickers and the launchers for the converters. Each test gets its own
// database, store and starting settings, while the edition, the current settings store, the UI
// driver and the event loop are shared by the whole process; the constructor therefore prepares
// them and the destructor puts them back. Input goes either straight into a page's controls by
// name or, for a dialog or picker, into the UI driver's queue before the call that opens it. The
// outcome is then read from the store, the controls or the last message box.
class ConfigurationPageTest : public ::testing::Test {
protected:
    ConfigurationPageTest()
    {
        host::db::setWorkingDatabase(&database);
        // Configuration values live as long as the process: none of another test may count.
        TARVEXVARS::erase();
        TARVEXVARS::eraseConfig();
        // Code that is not handed a store reaches this fixture's store through this process-wide
        // pointer. It must be cleared again before the fixture ends, since the store is a member
        // and goes with it.
        plantools::app::settingsStore() = &store;
        host::app::uiDriver().reset();
        host::app::eventLoop().reset();
        // Keeps the running edition in the form ReadFromString takes, name, colon, edition and
        // number: TARVEX, Professional and 19 give "TARVEX:Professional19". The destructor reads
        // it back, so a test may switch editions freely.
        m_edition = basekit::Edition::GetVersionName() + ":" + basekit::Edition::GetEditionName() +
                    CString(std::to_string(basekit::Edition::GetVersionNr()));
        // The tests rely on these starting values: the valve box is on, so its block fields start
        // enabled, and the pump and preventer blocks are empty, so a picker can be opened from an
        // empty field.
        store.make("HK_FILLCOLOR", 3, 1);
        store.make("HK_FUELLEN", 1, 1);
        store.make("HK_EQUALSIZE", 0, 1);
        store.make("HK_DRAW_VALVE", 1, 1);
        store.make("HK_LAST_USED_LABEL", "HK_Label.dwg", 1);
        store.make("HK_VALVE_BLOCK", "TV.dwg", 1);
        store.make("HK_PUMP_BLOCK", "", 1);
        store.make("HK_PREVENTER_BLOCK", "", 1);
        store.make("ANBINDEN_PRESELECT_MEDIUM", 1, 1);
        store.make("HK_TEXTMITHERSTELLER", 1, 5);
        store.make("HK_BODENABSTAND", 100.0, 5);
        store.make("HK_WANDABSTAND", 30.0, 5);
    }
    // Everything that points at the members is reset here, because the store and the database are
    // destroyed only after this body has run.
    ~ConfigurationPageTest() override
    {
        basekit::Edition::ReadFromString(m_edition);
        host::app::eventLoop().reset();
        host::app::uiDriver().reset();
        plantools::app::settingsStore() = nullptr;
        TARVEXVARS::erase();
        TARVEXVARS::eraseConfig();
        host::db::setWorkingDatabase(nullptr);
    }
    // The control is used without a null check, so the id must belong to a control of the page.
    bool enabled(const Page& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }

    // The database has to be declared before the store, which is built from its address; members
    // are destroyed in reverse order, so the store also goes first.
    host::db::Database database;
    TARVEXVARS store{&database};
    CString m_edition;
};

} // namespace

TEST_F(ConfigurationPageTest, SettingsAreReadIntoTheControlsAndAppliedWithTheirSaveTypes)
{
    Page page(&store);
    page.Create(Page::kTemplateId);
    EXPECT_EQ(page.GetDlgItem(Page::kFillColour)->GetWindowText(), "3");
    EXPECT_EQ(page.IsDlgButtonChecked(Page::kFill), 1u);
    EXPECT_EQ(page.GetDlgItem(Page::kValveBlock)->GetWindowText(), "TV.dwg");
    // ANBINDEN_PRESELECT_MEDIUM was made as 1, which selects the current medium; choosing the
    // other button further down stores 0.
    EXPECT_EQ(page.GetCheckedRadioButton(Page::kAllPipes, Page::kCurrentMedium),
              Page::kCurrentMedium);
    EXPECT_EQ(page.GetDlgItem(Page::kDrawValve)->GetWindowText(),
              "Thermostatventil/Heizungspumpe zeichnen");

    ASSERT_TRUE(page.setControlValue("Fuellen", "0"));
    ASSERT_TRUE(page.setControlValue("Fuellfarbe", "140"));
    ASSERT_TRUE(page.setControlValue("HoeheUeberFussboden", "150.5"));
    ASSERT_TRUE(page.setControlValue("AlleAnschluesse", "1"));
    ASSERT_TRUE(page.setControlValue("Pumpe", "P.dwg"));
    // In MFC, TRUE moves the contents of the controls into the page's members, FALSE the other way
    // round. OnApply follows once the members hold the new values.
    ASSERT_TRUE(page.UpdateData(TRUE));
    EXPECT_TRUE(page.isModified());
    page.OnApply();

    EXPECT_EQ(store.getInt("HK_FUELLEN", 1), 0);
    EXPECT_EQ(store.getInt("HK_FILLCOLOR", 1), 140);
    EXPECT_EQ(store.getInt("ANBINDEN_PRESELECT_MEDIUM", 1), 0);
    EXPECT_EQ(store.getString("HK_PUMP_BLOCK", 1), "P.dwg");
    EXPECT_DOUBLE_EQ(store.getDouble("HK_BODENABSTAND", 0), 150.5);
    // The wall distance was never edited: applying the whole page has to write back the 30.0 it
    // had read, or leave it alone.
    EXPECT_DOUBLE_EQ(store.getDouble("HK_WANDABSTAND", 0), 30.0);
    page.DestroyWindow();
}

// Every edit of the page carries the label that says what it is for, right before it.
TEST_F(ConfigurationPageTest, EveryEditHasItsLabel)
{
    // The page is not created as a window here; its controls and their order can already be asked
    // for after construction.
    Page page(&store);
    const std::vector<CWnd*> controls = page.controls();
    // Left is the name by which the control is found, right the text the user sees, so only the
    // right side has umlauts.
    const std::pair<const char*, const char*> rows[] = {
        {"Fuellfarbe", "Füllfarbe"},
        {"Beschrifterblock", "Beschrifterblock"},
        {"Pumpe", "Pumpe"},
        {"Rueckflussverhinderer", "Rückflussverhinderer"},
        {"HoeheUeberFussboden", "Höhe über Fussboden"},
        {"Wandabstand", "Wandabstand"},
    };
    for (const auto& [edit, text] : rows) {
        SCOPED_TRACE(edit);
        const auto at = std::find(controls.begin(), controls.end(), page.findControl(edit));
        // Both checks guard the step back below: the edit must be in the list and must not be its
        // first control, or there would be no element before it.
        ASSERT_NE(at, controls.end());
        ASSERT_NE(at, controls.begin());
        EXPECT_EQ((*(at - 1))->state().kind, mfc::ControlKind::Static);
        EXPECT_EQ(CWnd::controlValue(**(at - 1)), text);
    }
}

TEST_F(ConfigurationPageTest, TheValveBoxEnablesItsBlocksAndHandsTheFocusToTheFirstOne)
{
    Page page(&store);
    page.Create(Page::kTemplateId);
    const int dependents[] = {Page::kValveBlock,     Page::kValveBlockPick,
                              Page::kPumpBlock,      Page::kPumpBlockPick,
                              Page::kPreventerBlock, Page::kPreventerBlockPick};
    // The box starts checked from HK_DRAW_VALVE, so it is cleared first; checking it again later
    // is then a real change.
    ASSERT_TRUE(page.setControlValue("Thermostatventil", "0"));
    for (int id : dependents)
        EXPECT_FALSE(enabled(page, id)) << id;
    // The label file does not depend on the valve and must stay usable, which also makes it a fit
    // place for the focus below.
    EXPECT_TRUE(enabled(page, Page::kLabelFile));

    page.GetDlgItem(Page::kLabelFile)->SetFocus();
    ASSERT_TRUE(page.setControlValue("Thermostatventil", "1"));
    for (int id : dependents)
        EXPECT_TRUE(enabled(page, id)) << id;
    // The focus moves with a delay, not while the box is being clicked: after 49 steps of the
    // event loop's clock it is still on the label file, and the 50th takes it to the valve block.
    host::app::eventLoop().advance(49);
    EXPECT_EQ(CWnd::GetFocus(), page.GetDlgItem(Page::kLabelFile));
    host::app::eventLoop().advance(1);
    EXPECT_EQ(CWnd::GetFocus(), page.GetDlgItem(Page::kValveBlock));
    page.DestroyWindow();
}

TEST_F(ConfigurationPageTest, PickedFilesKeepTheirFolderOnlyOutsideTheBaseFolder)
{
    struct Row {
        const char* chosen;
        const char* stored;
    };
    // Only a file lying directly in the base folder is cut down to its name. One in a subfolder
    // keeps its full path, since the bare "TV.dwg" would no longer tell where it is; one from
    // elsewhere keeps it too.
    const Row rows[] = {
        {"/home/u/TARVEX/plantools/TV.dwg", "TV.dwg"},
        {"/home/u/TARVEX/plantools/Sub/TV.dwg", "/home/u/TARVEX/plantools/Sub/TV.dwg"},
        {"/srv/blocks/TV.dwg", "/srv/blocks/TV.dwg"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(storedFileName(row.chosen, "/home/u/TARVEX/plantools/"), row.stored)
            << row.chosen;
    // The way back for the picker: a bare name gets the given folder put in front, while a name
    // that already has a folder stays as it is.
    EXPECT_EQ(initialFileName("TV.dwg", "/home/u/data/"), "/home/u/data/TV.dwg");
    EXPECT_EQ(initialFileName("/srv/TV.dwg", "/home/u/data/"), "/srv/TV.dwg");

    Page page(&store);
    page.Create(Page::kTemplateId);
    // The answer must be queued before the button is pressed, because the picker is answered
    // within that call. The chosen file lies outside the base folder, so the field shows the full
    // path.
    host::app::uiDriver().queueFileAnswer("/srv/blocks/Pumpe.dwg");
    ASSERT_TRUE(page.pressButton("PumpeWaehlen"));
    EXPECT_EQ(page.GetDlgItem(Page::kPumpBlock)->GetWindowText(), "/srv/blocks/Pumpe.dwg");
    // An empty field opens the picker with "*"; a cancel keeps everything else.
    ASSERT_TRUE(page.pressButton("RueckflussverhindererWaehlen"));
    EXPECT_EQ(page.m_preventerBlock, "*");
    EXPECT_EQ(page.GetDlgItem(Page::kPreventerBlock)->GetWindowText(), "");
    // No answer was queued for the second picker, which is how it came to be cancelled; the
    // request left with the UI driver is taken so that it does not stay pending.
    host::app::uiDriver().takeCancelRequest();
    page.DestroyWindow();
}

TEST_F(ConfigurationPageTest, OnlyThePlanningEditionAsksWhichPipesAConnectionOffers)
{
    for (const char* edition : {"TARVEX:Professional19", "KELVORN:Basis19"}) {
        SCOPED_TRACE(edition);
        // The edition is switched before the page is built, and each round builds a new page, so
        // title and visible controls belong to this edition.
        ASSERT_TRUE(basekit::Edition::ReadFromString(edition));
        // rfind with position 0 only matches at the very start, so this is a prefix test: true for
        // "TARVEX:Professional19", false for "KELVORN:Basis19".
        const bool planning = std::string(edition).rfind("TARVEX", 0) == 0;
        Page page(&store);
        page.Create(Page::kTemplateId);
        EXPECT_EQ(page.GetWindowText(), planning ? "Planung" : "Heizkörper");
        for (int id : {Page::kConnectGroup, Page::kAllPipes, Page::kCurrentMedium})
            EXPECT_EQ(page.GetDlgItem(id)->IsWindowVisible(), planning ? TRUE : FALSE) << id;
        page.DestroyWindow();
    }
}

TEST_F(ConfigurationPageTest, TheFrameworkDialogShowsThePageOfEachApplicationAndAppliesIt)
{
    auto& apps = tvxApplicationManager::instance();
    // The framework makes the page itself through CreatePage, and the test hands it no store. The
    // values still have to arrive in this fixture's store, which the constructor made the current
    // one.
    apps.appendAppInfo("plantoolsTest", "Planung", 8.01, 0, &Page::CreatePage, nullptr, nullptr,
                       nullptr);
    // Queued first because the dialog call returns only when the dialog is closed: the answer
    // fills the two controls and then presses OK.
    host::app::uiDriver().queueDialogAnswer(
        {frame3dui::kConfigurationDialogName, {{"Wandabstand", "45"}, {"Fuellen", "0"}}, "OK"});
    EXPECT_EQ(frame3dui::showConfigurationDialog(), IDOK);
    EXPECT_DOUBLE_EQ(store.getDouble("HK_WANDABSTAND", 0), 45.0);
    EXPECT_EQ(store.getInt("HK_FUELLEN", 1), 0);

    // Cancelled: nothing is written, and the page reads the settings again next time.
    host::app::uiDriver().queueDialogAnswer(
        {frame3dui::kConfigurationDialogName, {{"Wandabstand", "99"}}, "Cancel"});
    EXPECT_EQ(frame3dui::showConfigurationDialog(), IDCANCEL);
    // Still the 45 of the first round, so the 99 typed before Cancel did not reach the store.
    EXPECT_DOUBLE_EQ(store.getDouble("HK_WANDABSTAND", 0), 45.0);
    // The application manager is a single instance for the process, so the entry would otherwise
    // show up in later tests. The checks above are all EXPECT, so a failed one does not skip this
    // line.
    apps.removeAppInfo("plantoolsTest");
}

TEST_F(ConfigurationPageTest, AConverterThatIsMissingIsReportedAndChangesNothing)
{
    startDxfConverter();
    // Comparing rfind with 0 asks that the message begins with this text and an opening quote. The
    // folder that follows depends on the installation, so only the end of the path is checked
    // next.
    EXPECT_EQ(
        host::app::uiDriver().lastMessageBoxText().rfind("Fehler beim Starten des Programms\n'", 0),
        0u)
        << host::app::uiDriver().lastMessageBoxText();
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find("DxfConv/DxfConv.exe'"),
              std::string::npos);
    startDwgConverter();
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find(
                  "DwgConv/DwgConv_2k8x64.arx' konnte nicht geladen werden."),
              std::string::npos)
        << host::app::uiDriver().lastMessageBoxText();
    // Nothing was pasted to run.
    EXPECT_FALSE(host::editor::editor().commandLine().nextInput("Befehl: "));

    struct Row {
        const char* own;
        const char* module;
    };
    // The ending after "plantools_2k8x64" carries over to the converter's name, so "_oemen" and
    // "_oemde" each lead to their own module. The last row has such an ending with nothing in
    // front of it and gets the plain module name.
    for (const Row& row : {Row{"plantools_2k8x64.arx", "DwgConv_2k8x64.arx"},
                           Row{"plantools_2k8x64_oemen.arx", "DwgConv_2k8x64_oemen.arx"},
                           Row{"plantools_2k8x64_oemde.arx", "DwgConv_2k8x64_oemde.arx"},
                           Row{"_oemen.arx", "DwgConv_2k8x64.arx"}})
        EXPECT_EQ(dwgConverterModuleName(row.own), row.module) << row.own;
}
