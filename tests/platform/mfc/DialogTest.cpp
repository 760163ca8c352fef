// Tests of headless dialogs run by queued answers: controls, data exchange, checks, handlers.
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/Controls.h"

#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using host::app::DialogAnswer;
using mfc::ControlKind;

class CDlgRohr : public CDialog {
    DECLARE_DYNAMIC(CDlgRohr)

public:
    CDlgRohr() : CDialog(3004)
    {
        AddControl(IDOK, "OK", ControlKind::Button, "OK");
        AddControl(IDCANCEL, "Cancel", ControlKind::Button, "Abbrechen");
        AddControl(1001, "Hoehe", ControlKind::Edit);
        AddControl(1002, "Faktor", ControlKind::Edit);
        AddControl(1003, "Daemmung", ControlKind::CheckBox, "Dämmung");
        AddControl(1004, "Links", ControlKind::Radio);
        AddControl(1005, "Mitte", ControlKind::Radio);
        AddControl(1006, "Rechts", ControlKind::Radio);
        AddControl(1007, "Material", ControlKind::Combo);
        AddControl(1008, "Medium", ControlKind::ListBox);
        AddControl(1009, "Holen", ControlKind::Button, "Abmessung holen");
        AddControl(1010, "Bild", ControlKind::Image);
        setClickHandler(1009, [this] { ++clicks; });
        setSelectionHandler(1007, [this] { ++materialChanges; });
    }

    BOOL OnInitDialog() override
    {
        SetWindowText("Rohrleitung");
        auto* material = static_cast<CComboBox*>(GetDlgItem(1007));
        for (const char* m : {"Kupfer", "Stahl", "Kunststoff"})
            material->AddString(m);
        auto* medium = static_cast<CListBox*>(GetDlgItem(1008));
        for (const char* m : {"VL", "RL"})
            medium->AddString(m);
        ++initCalls;
        return CDialog::OnInitDialog();
    }

    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 1007, m_material);
        DDX_Text(dx, 1001, height);
        DDV_MinMaxInt(dx, height, 100, 3000);
        DDX_Text(dx, 1002, factor);
        DDV_MinMaxDouble(dx, factor, 0.5, 2.0);
        DDX_Check(dx, 1003, insulated);
        DDX_Radio(dx, 1004, side);
        DDX_CBIndex(dx, 1007, material);
        DDX_LBIndex(dx, 1008, medium);
    }

    int height = 1200;
    double factor = 1.0;
    int insulated = 0;
    int side = 1;
    int material = 0;
    int medium = 0;
    int clicks = 0;
    int materialChanges = 0;
    int initCalls = 0;
    CComboBox m_material;
};
IMPLEMENT_DYNAMIC(CDlgRohr, CDialog)

class DialogDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(
            [this](std::string_view line) { m_printed.emplace_back(line); });
    }
    void TearDown() override
    {
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(nullptr);
    }
    void queue(DialogAnswer answer) { host::app::uiDriver().queueDialogAnswer(std::move(answer)); }
    bool printed(const std::string& part) const
    {
        for (const auto& line : m_printed)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> m_printed;
};

TEST_F(DialogDriver, OkTakesTheAnsweredControlsIntoTheMembers)
{
    CDlgRohr dlg;
    queue({"CDlgRohr",
           {{"Hoehe", "2500"},
            {"Faktor", "1,5"},
            {"Daemmung", "1"},
            {"Rechts", "1"},
            {"Material", "Stahl"},
            {"Medium", "RL"},
            {"Bild", "Fittings\\Dose.bmp"}},
           "OK"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(dlg.height, 2500);
    EXPECT_DOUBLE_EQ(dlg.factor, 1.5);
    EXPECT_EQ(dlg.insulated, 1);
    EXPECT_EQ(dlg.side, 2);
    EXPECT_EQ(dlg.material, 1);
    EXPECT_EQ(dlg.medium, 1);
    EXPECT_EQ(dlg.materialChanges, 1);
    // The member control is a view on the dialog's control.
    EXPECT_EQ(dlg.m_material.GetCurSel(), 1);
    CString text;
    dlg.m_material.GetLBText(2, text);
    EXPECT_EQ(text, "Kunststoff");
    EXPECT_FALSE(dlg.isOpen());
    EXPECT_FALSE(host::app::uiDriver().cancelRequested());
}

TEST_F(DialogDriver, InitialValuesReachTheControls)
{
    CDlgRohr dlg;
    dlg.factor = 0.75;
    queue({"", {}, "Cancel"});
    dlg.DoModal();
    const std::string state = dlg.describe();
    EXPECT_NE(state.find("Dialog \"CDlgRohr\" \"Rohrleitung\""), std::string::npos) << state;
    EXPECT_NE(state.find("  Hoehe (edit) = 1200\n"), std::string::npos) << state;
    EXPECT_NE(state.find("  Faktor (edit) = 0.75\n"), std::string::npos) << state;
    EXPECT_NE(state.find("  Mitte (radio) = 1\n"), std::string::npos) << state;
    EXPECT_NE(state.find("  Links (radio) = 0\n"), std::string::npos) << state;
    EXPECT_NE(state.find("  Material (combo) = Kupfer\n"), std::string::npos) << state;
    EXPECT_NE(state.find("  Daemmung (check box) = 0\n"), std::string::npos) << state;
}

// A two-line list box (a roof drain's name over its kind) holds entries with a line break: the
// host shows each on one line, its break as a blank, and a script names it so.
TEST_F(DialogDriver, ATwoLineListEntryIsShownAndAnsweredOnOneLine)
{
    CDialog dlg(3005);
    dlg.AddControl(IDOK, "OK", ControlKind::Button, "OK");
    dlg.AddControl(1001, "Dachabläufe", ControlKind::ListBox);
    auto* drains = static_cast<CListBox*>(dlg.GetDlgItem(1001));
    for (const char* entry : {"Nordal D 100\r\nDruckablauf DN 100",
                              "Nordal D 70\r\nDruckablauf DN 70", "Nordal\nRD 70\rRinne"})
        drains->AddString(entry);

    ASSERT_TRUE(dlg.setControlValue("Dachabläufe", "Nordal D 70 Druckablauf DN 70"));
    EXPECT_EQ(drains->GetCurSel(), 1);
    ASSERT_TRUE(dlg.setControlValue("Dachabläufe", "Nordal RD 70 Rinne"));
    EXPECT_EQ(drains->GetCurSel(), 2);
    // The entry as it is still names it.
    ASSERT_TRUE(dlg.setControlValue("Dachabläufe", "Nordal D 100\r\nDruckablauf DN 100"));
    EXPECT_EQ(drains->GetCurSel(), 0);

    const std::string state = dlg.describe();
    EXPECT_NE(state.find("  Dachabläufe (list box) = Nordal D 100 Druckablauf DN 100\n"),
              std::string::npos)
        << state;
    EXPECT_EQ(state.find('\r'), std::string::npos) << state;

    const tvx::Status wrong = dlg.setControlValue("Dachabläufe", "Nordal D 70");
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().message.find("\"Nordal D 70 Druckablauf DN 70\""), std::string::npos)
        << wrong.error().message;
    EXPECT_EQ(wrong.error().message.find('\r'), std::string::npos) << wrong.error().message;
}

TEST_F(DialogDriver, RangeChecksKeepTheDialogOpenUntilAValueFits)
{
    struct Case {
        const char* name;
        const char* height;
        const char* factor;
        bool accepted;
    };
    const Case cases[] = {
        {"lowest height", "100", "1", true},
        {"below lowest height", "99", "1", false},
        {"highest height", "3000", "1", true},
        {"above highest height", "3001", "1", false},
        {"no number", "12a", "1", false},
        {"empty", "", "1", false},
        {"lowest factor", "500", "0.5", true},
        {"factor just below", "500", "0.49", false},
        {"highest factor with comma", "500", "2,0", true},
        {"factor above", "500", "2.01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_printed.clear();
        CDlgRohr dlg;
        queue({"CDlgRohr", {{"Hoehe", c.height}, {"Faktor", c.factor}}, "OK"});
        const INT_PTR result = dlg.DoModal();
        if (c.accepted) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(std::to_string(dlg.height), c.height);
        } else {
            // The check told the user and kept the dialog; with no second answer it was cancelled.
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(dlg.height, 1200);
            EXPECT_TRUE(printed("Geben Sie")) << (m_printed.empty() ? "" : m_printed[0]);
            EXPECT_TRUE(printed("*Cancel*"));
        }
        host::app::uiDriver().reset();
    }
}

TEST_F(DialogDriver, AFailedCheckIsCorrectedByTheNextAnswer)
{
    CDlgRohr dlg;
    queue({"CDlgRohr", {{"Hoehe", "50"}}, "OK"});
    queue({"CDlgRohr", {{"Hoehe", "150"}}, "OK"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.height, 150);
    EXPECT_TRUE(printed("Geben Sie eine ganze Zahl zwischen 100 und 3000 ein."));
    EXPECT_FALSE(printed("*Cancel*"));
}

TEST_F(DialogDriver, CancelKeepsTheMembers)
{
    CDlgRohr dlg;
    queue({"CDlgRohr", {{"Hoehe", "2000"}, {"Daemmung", "1"}}, "Cancel"});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.height, 1200);
    EXPECT_EQ(dlg.insulated, 0);
    EXPECT_FALSE(host::app::uiDriver().cancelRequested());
}

TEST_F(DialogDriver, OpenModelessDialogTakesItsAnswersAtOnce)
{
    auto& driver = host::app::uiDriver();
    {
        CDlgRohr palette;
        ASSERT_TRUE(palette.Create(3004, nullptr));
        // What the script does in the open window happens now, not when a modal dialog asks.
        queue({"CDlgRohr", {{"Hoehe", "1500"}}, "Holen"});
        EXPECT_EQ(palette.clicks, 1);
        EXPECT_EQ(palette.GetDlgItem(1001)->GetWindowText(), CString("1500"));
        EXPECT_EQ(driver.pendingDialogAnswers(), 0u);
        // An answer for any dialog, or another one, waits in the queue as before.
        queue({"", {}, "OK"});
        queue({"CDlgAnders", {}, "OK"});
        EXPECT_EQ(driver.pendingDialogAnswers(), 2u);
        // A hidden window cannot be used: the answer waits for a dialog of that name, and one
        // left unused says the window was not shown.
        palette.ShowWindow(SW_HIDE);
        queue({"CDlgRohr", {}, "Holen", "run.scr:7"});
        EXPECT_EQ(palette.clicks, 1);
        EXPECT_EQ(driver.pendingDialogAnswers(), 3u);
        EXPECT_EQ(driver.unusedAnswers().back(),
                  "run.scr:7: the answer for dialog \"CDlgRohr\" was not used: its window is not "
                  "shown and no such dialog came.");
        driver.reset();
    }
    // Gone with its window: a later answer of that name waits for a modal dialog again.
    queue({"CDlgRohr", {}, "OK"});
    EXPECT_EQ(driver.pendingDialogAnswers(), 1u);
}

// A palette closed with its button only hides; a modal dialog of the same name run later takes
// the answers meant for it, and so does it while the palette is shown, being in front of it.
TEST_F(DialogDriver, AModalDialogTakesItsAnswersBeforeAPaletteOfItsName)
{
    auto& driver = host::app::uiDriver();
    CDlgRohr palette;
    ASSERT_TRUE(palette.Create(3004, nullptr));
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "palette shown" : "palette closed");
        palette.ShowWindow(shown ? SW_SHOW : SW_HIDE);
        CDlgRohr dialog;
        // The answer comes while the modal dialog waits for it, as a script's next line does.
        driver.setAnswerSource([&](host::app::UiDriver::AnswerKind) {
            queue({"CDlgRohr", {{"Hoehe", "1800"}}, "OK"});
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.height, 1800);
        EXPECT_EQ(palette.GetDlgItem(1001)->GetWindowText(), CString("1200"));
        EXPECT_FALSE(printed("*Cancel*"));
        driver.setAnswerSource(nullptr);
    }
    // With no modal dialog of its name running, the shown palette takes them again.
    queue({"CDlgRohr", {}, "Holen"});
    EXPECT_EQ(palette.clicks, 1);
}

// While a modal dialog is shown, the palettes opened before it stand behind it: what the script
// does in them waits until the host waits for input again with the dialog gone (or hidden for a
// pick), in the order given. The palettes the modal dialog opens itself can be used, and go with
// it.
TEST_F(DialogDriver, APaletteBehindAModalDialogTakesItsAnswersWhenTheDialogIsGone)
{
    auto& driver = host::app::uiDriver();
    CDlgRohr palette;
    ASSERT_TRUE(palette.Create(3004, nullptr));

    class CDlgMitPalette : public CDialog {
    public:
        CDlgMitPalette() : CDialog(3005) { setDialogName("MitPalette"); }
        BOOL OnInitDialog() override
        {
            own.Create(3004, this);
            return CDialog::OnInitDialog();
        }
        CDlgRohr own;
    } owner;
    driver.setAnswerSource([&](host::app::UiDriver::AnswerKind) {
        queue({"CDlgRohr", {}, "Holen"});
        queue({"MitPalette", {}, "OK"});
    });
    EXPECT_EQ(owner.DoModal(), IDOK);
    driver.setAnswerSource(nullptr);
    EXPECT_EQ(owner.own.clicks, 1);
    EXPECT_EQ(palette.clicks, 0);
    // Gone with the dialog that opened it: the old palette takes the next.
    queue({"CDlgRohr", {}, "Holen"});
    EXPECT_EQ(owner.own.clicks, 1);
    EXPECT_EQ(palette.clicks, 1);

    bool frontShown = true;
    driver.beginModalDialog([] { return std::string("Vorne"); }, [&] { return frontShown; });
    queue({"CDlgRohr", {{"Hoehe", "1700"}}, "-"});
    queue({"CDlgRohr", {}, "Holen"});
    driver.deliverWaitingAnswers();
    EXPECT_EQ(palette.clicks, 1);
    EXPECT_EQ(driver.pendingDialogAnswers(), 2u);
    // Hidden for a pick in the drawing, the modal dialog stands in front of nothing.
    frontShown = false;
    driver.deliverWaitingAnswers();
    EXPECT_EQ(palette.clicks, 2);
    EXPECT_EQ(palette.GetDlgItem(1001)->GetWindowText(), CString("1700"));
    EXPECT_EQ(driver.pendingDialogAnswers(), 0u);
    // Shown again; the answer waits until the dialog has ended.
    frontShown = true;
    queue({"CDlgRohr", {}, "Holen"});
    driver.endModalDialog();
    EXPECT_EQ(palette.clicks, 2);
    driver.deliverWaitingAnswers();
    EXPECT_EQ(palette.clicks, 3);
    EXPECT_EQ(driver.pendingDialogAnswers(), 0u);
}

TEST_F(DialogDriver, ButtonHandlerRunsAndTheDialogStaysOpen)
{
    CDlgRohr dlg;
    queue({"CDlgRohr", {}, "Holen"});
    queue({"CDlgRohr", {}, "Holen"});
    queue({"CDlgRohr", {}, "OK"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.clicks, 2);
}

TEST_F(DialogDriver, UnansweredOrMisfittingAnswersCancelAndSayWhy)
{
    struct Case {
        const char* name;
        std::vector<DialogAnswer> answers;
        const char* message;
        size_t left;
    };
    const Case cases[] = {
        {"no answer", {}, "*Cancel* (no answer for dialog \"CDlgRohr\")", 0},
        {"answer for another dialog", {{"CDlgAndere", {}, "OK"}}, "*Cancel*", 1},
        {"unknown control", {{"CDlgRohr", {{"Breite", "5"}}, "OK"}}, "no control \"Breite\"", 0},
        {"unknown button", {{"CDlgRohr", {}, "Weiter"}}, "no button \"Weiter\"", 0},
        {"item not in the list",
         {{"CDlgRohr", {{"Medium", "GAS"}}, "OK"}},
         "control \"Medium\" (list box) has no item \"GAS\"; it lists \"VL\", \"RL\"",
         0},
        // A combo read by its index is a drop-down list: a value in no item is refused, not
        // dropped.
        {"item not in a combo's list",
         {{"CDlgRohr", {{"Material", "Messing"}}, "OK", "rohr.scr:7"}},
         "rohr.scr:7: dialog \"CDlgRohr\": control \"Material\" (combo) has no item "
         "\"Messing\"",
         0},
        {"check box value", {{"CDlgRohr", {{"Daemmung", "ja"}}, "OK"}}, "cannot take \"ja\"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::app::uiDriver().reset();
        m_printed.clear();
        for (const auto& a : c.answers)
            queue(a);
        CDlgRohr dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.height, 1200);
        EXPECT_TRUE(printed(c.message)) << (m_printed.empty() ? "" : m_printed.back());
        EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), c.left);
        // The command that opened the dialog is cancelled: its caller counts the failure.
        EXPECT_TRUE(host::app::uiDriver().cancelRequested());
    }
}

TEST_F(DialogDriver, AnswersAreMatchedByTheDialogsName)
{
    // An answer for a dialog that never comes waits; the dialog takes the answer naming it.
    queue({"CDlgAndere", {}, "OK", "plan.scr:1"});
    queue({"CDlgRohr", {{"Hoehe", "2000"}}, "OK", "plan.scr:2"});
    CDlgRohr dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.height, 2000);
    EXPECT_EQ(host::app::uiDriver().unusedAnswers(),
              std::vector<std::string>{"plan.scr:1: the answer for dialog \"CDlgAndere\" was not "
                                       "used: no such dialog came."});
    // An answer naming no dialog is taken by the next one, in the order given.
    host::app::uiDriver().reset();
    queue({"", {{"Hoehe", "300"}}, "OK"});
    queue({"CDlgRohr", {{"Hoehe", "400"}}, "OK"});
    CDlgRohr first;
    EXPECT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(first.height, 300);
}

TEST_F(DialogDriver, ADropDownComboTakesTypedTextAndAPaletteCountsABadAnswer)
{
    class CDlgTyped : public CDlgRohr {
        BOOL OnInitDialog() override
        {
            const BOOL shown = CDlgRohr::OnInitDialog();
            static_cast<CComboBox*>(GetDlgItem(1007))->setDropDownList(false);
            return shown;
        }
    };
    CDlgTyped typed;
    queue({"CDlgRohr", {{"Material", "Messing"}}, "-"});
    queue({"CDlgRohr", {}, "Cancel"});
    typed.DoModal();
    EXPECT_EQ(typed.m_material.GetCurSel(), -1);

    // In an open palette nothing is cancelled; the run is told of the failure.
    CDlgRohr palette;
    ASSERT_TRUE(palette.Create(3004, nullptr));
    palette.ShowWindow(SW_SHOW);
    queue({"CDlgRohr", {{"Breite", "5"}}, "-", "plan.scr:9"});
    EXPECT_TRUE(printed("plan.scr:9: dialog \"CDlgRohr\": no control \"Breite\""));
    EXPECT_EQ(host::app::uiDriver().badAnswers(), 1);
    EXPECT_FALSE(host::app::uiDriver().cancelRequested());
    palette.DestroyWindow();
}

TEST_F(DialogDriver, DisabledControlsCannotBeUsed)
{
    class CDlgDisabled : public CDlgRohr {
        BOOL OnInitDialog() override
        {
            GetDlgItem(1001)->EnableWindow(FALSE);
            GetDlgItem(1009)->EnableWindow(FALSE);
            return CDlgRohr::OnInitDialog();
        }
    };
    for (const DialogAnswer& answer :
         {DialogAnswer{"", {{"Hoehe", "500"}}, "OK"}, DialogAnswer{"", {}, "Holen"}}) {
        CDlgDisabled dlg;
        queue(answer);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.height, 1200);
        EXPECT_EQ(dlg.clicks, 0);
        EXPECT_TRUE(printed("disabled"));
    }
}

TEST_F(DialogDriver, ModelessPaletteStaysOpenUntilDestroyed)
{
    CDlgRohr palette;
    ASSERT_TRUE(palette.Create(3004));
    EXPECT_TRUE(palette.isOpen());
    EXPECT_NE(palette.GetSafeHwnd(), nullptr);
    EXPECT_EQ(palette.initCalls, 1);
    EXPECT_TRUE(palette.setControlValue("Material", "Kunststoff"));
    EXPECT_EQ(palette.materialChanges, 1);
    EXPECT_TRUE(palette.setControlValue("Material", "Kunststoff")); // unchanged: no handler
    EXPECT_EQ(palette.materialChanges, 1);
    EXPECT_TRUE(palette.pressButton("Holen"));
    EXPECT_EQ(palette.clicks, 1);
    EXPECT_TRUE(palette.UpdateData(TRUE));
    EXPECT_EQ(palette.material, 2);
    palette.ShowWindow(SW_HIDE);
    EXPECT_FALSE(palette.IsWindowVisible());
    EXPECT_FALSE(palette.GetDlgItem(1001)->IsWindowVisible());
    EXPECT_TRUE(palette.DestroyWindow());
    EXPECT_FALSE(palette.isOpen());
    EXPECT_EQ(palette.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(palette.DestroyWindow());
}

// A palette closed by its own button only hides; shown again, a whole answer reaches it, and
// one that closes it part-way says what was not applied.
TEST_F(DialogDriver, APaletteShownAgainTakesWholeAnswers)
{
    CDlgRohr palette;
    ASSERT_TRUE(palette.Create(3004));
    queue({"CDlgRohr", {}, "Cancel"});
    EXPECT_FALSE(palette.isOpen());
    EXPECT_FALSE(palette.IsWindowVisible());
    palette.ShowWindow(SW_SHOW);
    EXPECT_TRUE(palette.isOpen());
    queue({"CDlgRohr", {{"Hoehe", "500"}, {"Material", "Kunststoff"}}, "Holen"});
    EXPECT_EQ(palette.GetDlgItem(1001)->GetWindowText(), "500");
    EXPECT_EQ(palette.materialChanges, 1);
    EXPECT_EQ(palette.clicks, 1);
    EXPECT_FALSE(printed("not applied"));

    // A selection handler that closes the palette: the height after it is not set.
    palette.setSelectionHandler(1007, [&palette] { palette.EndDialog(IDCANCEL); });
    queue({"CDlgRohr", {{"Material", "Stahl"}, {"Hoehe", "700"}}, "Holen"});
    EXPECT_EQ(palette.GetDlgItem(1001)->GetWindowText(), "500");
    EXPECT_EQ(palette.clicks, 1);
    EXPECT_TRUE(printed("Dialog \"CDlgRohr\" closed after Material; the rest of the answer is "
                        "not applied."));
    palette.DestroyWindow();
}

TEST_F(DialogDriver, WindowTimerCallsOnTimerUntilKilledOrDestroyed)
{
    struct CFocusBox : public CDialog {
        void OnTimer(UINT_PTR id) override
        {
            fired.push_back(id);
            KillTimer(id); // a one-shot, as the suite's controls use it
        }
        std::vector<UINT_PTR> fired;
    };
    host::app::eventLoop().reset();
    CFocusBox box;
    box.Create(1);
    EXPECT_EQ(box.SetTimer(1161, 10), 1161u);
    EXPECT_EQ(box.SetTimer(1024, 50), 1024u);
    host::app::eventLoop().advance(100);
    EXPECT_EQ(box.fired, (std::vector<UINT_PTR>{1161, 1024}));
    box.SetTimer(7, 10);
    box.DestroyWindow();
    host::app::eventLoop().advance(100);
    EXPECT_EQ(box.fired.size(), 2u);
    {
        CFocusBox gone;
        gone.SetTimer(8, 10);
    }
    host::app::eventLoop().advance(100); // the destroyed window's timer does not fire
    host::app::eventLoop().reset();
}

class CPageA : public CPropertyPage {
public:
    CPageA() : CPropertyPage(2010)
    {
        setDialogName("Eckform 1");
        AddControl(2001, "Laenge", ControlKind::Edit);
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 2001, length);
        DDV_MinMaxInt(dx, length, 1, 10);
    }
    BOOL OnSetActive() override
    {
        ++activations;
        return TRUE;
    }
    int length = 5;
    int activations = 0;
};

class CPageB : public CPropertyPage {
public:
    CPageB() : CPropertyPage(2011)
    {
        setDialogName("Eckform 2");
        AddControl(2101, "Winkel", ControlKind::Edit);
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 2101, angle); }
    BOOL OnApply() override
    {
        ++applied;
        return CPropertyPage::OnApply();
    }
    double angle = 90;
    int applied = 0;
};

TEST_F(DialogDriver, PropertySheetSwitchesPagesAndAppliesThemOnOk)
{
    CPageA a;
    CPageB b;
    CPropertySheet sheet("Vorwand");
    sheet.setDialogName("Vorwand");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    // The bad length keeps page A shown, so the angle cannot be set: the answer is refused.
    queue({"Vorwand", {{"Laenge", "20"}, {"Winkel", "45"}}, "OK"});
    queue({"Vorwand", {{"Laenge", "7"}, {"Winkel", "45"}}, "OK"});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(a.length, 7);
    EXPECT_DOUBLE_EQ(b.angle, 45);
    EXPECT_EQ(b.applied, 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(printed("Geben Sie eine ganze Zahl zwischen 1 und 10 ein."));
    EXPECT_TRUE(
        printed("Dialog \"Vorwand\": Winkel=45 refused (page \"Eckform 1\" cannot be left); "
                "the rest of the answer is not applied."));
}

TEST_F(DialogDriver, PropertySheetChecksTheShownPageOnOk)
{
    CPageA a;
    CPageB b;
    CPropertySheet sheet("Vorwand", nullptr, 1);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    EXPECT_EQ(sheet.dialogName(), "Vorwand");
    queue({"Vorwand", {{"2101", "30"}}, "OK"}); // the angle's control by its id
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(b.angle, 30);
    EXPECT_EQ(a.activations, 0); // never shown, never created
    EXPECT_EQ(a.length, 5);
}

} // namespace

TEST_F(DialogDriver, DescribePrintsTheControlsAsTheyStandAndPressesNothing)
{
    CDlgRohr dlg;
    queue({"CDlgRohr", {{"Hoehe", "2500"}, {"@describe", ""}}, "OK"});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(printed("Dialog \"CDlgRohr\""));
    EXPECT_TRUE(printed("Hoehe (edit) = 2500"));
}

TEST_F(DialogDriver, APictureIsAskedForAndTheButtonDashPressesNone)
{
    CDlgRohr dlg;
    // "-" keeps the dialog open for the next answer; a dialog without a picture refuses
    // "@picture", which cancels it as a wrong answer does.
    queue({"CDlgRohr", {{"Hoehe", "2500"}}, "-"});
    queue({"CDlgRohr", {{"@picture", "/tmp/never-written.svg"}}, "OK"});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_TRUE(printed("the dialog has no picture"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.svg"));
}
