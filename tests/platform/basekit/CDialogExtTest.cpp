// The dialog base: a modal run with queued answers, the kept window position, layout of control
// rectangles.
#include "platform/basekit/CDialogExt.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/DialogEx.h"
#include "platform/host/app/UiDriver.h"
#include "tests/platform/basekit/OwnRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The tests put a probe dialog through its life without a user. A modal run takes its input from
// answers queued in the UI driver; other tests create the window and call its methods, or lay out
// controls without creating it. On creation the probe translates its captions, names its registry
// value and restores the kept position; destroying the window writes the position back. The UI
// driver and the translation manager are shared between tests and are reset around their use,
// while the registry belongs to the fixture.
constexpr const char* kDialogsKey = "Software\\Tarvex\\plantools\\Dialogs";

// 4711 has to stay out of this list, since the tests use it as the id of a control that does not
// exist.
enum : int {
    kEditLength = 1615,
    kCheckShow = 1616,
    kLabel = 1617,
    kButtonA = 1700,
    kButtonB = 1701,
    kButtonC = 1702,
    kGroup = 1800
};

// A dialog of the suite: an edit and a check box bound to members, a label, three buttons.
class CDlgProbe : public CDialogExt {
public:
    // The names given to the dialog and its controls are the keys by which queued answers find
    // them, for example DlgProbe and Länge. The rectangle is 300 x 200 at (100, 50), and the
    // window sizes expected below are worked out from it.
    explicit CDlgProbe(const CTranslationModule* module = nullptr)
        : CDialogExt(3045), m_module(module)
    {
        setDialogName("DlgProbe");
        SetWindowText("Materialinfo");
        AddControl(kEditLength, "Länge", mfc::ControlKind::Edit);
        AddControl(kCheckShow, "Anzeigen", mfc::ControlKind::CheckBox, "Heizkörper ausfüllen");
        AddControl(kLabel, "Label", mfc::ControlKind::Static, "Etage");
        AddControl(kButtonA, "A", mfc::ControlKind::Button, "&Datei");
        AddControl(kButtonB, "B", mfc::ControlKind::Button, "B");
        AddControl(kButtonC, "C", mfc::ControlKind::Button, "C");
        AddControl(kGroup, "Gruppe", mfc::ControlKind::Static, "");
        MoveWindow(CRect(100, 50, 400, 250));
    }

    BOOL OnInitDialog() override
    {
        DialogEx::OnInitDialog(this, 3045u << 16, m_module);
        // The path has to be set before restoring, which reads the position from there. The name
        // DlgProbe gives the value name DlgProbe_WndPos.
        SetRegistryPath(kDialogsKey, "DlgProbe");
        // -1 for both coordinates leaves the window where it is when no position is kept.
        m_restored = RestorePosition(TRUE, -1, -1);
        return TRUE;
    }

    int m_length = 250;
    int m_show = 0;
    BOOL m_restored = FALSE;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kEditLength, m_length);
        // The range check follows the exchange of the same field because it tests the member just
        // filled; a failure, as with 20000, stops the closing with OK and the dialog stays open.
        DDV_MinMaxInt(dx, m_length, 0, 10000);
        DDX_Check(dx, kCheckShow, m_show);
    }

private:
    const CTranslationModule* m_module;
};

class CDialogExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(
            [this](std::string_view line) { m_lines.emplace_back(line); });
    }
    void TearDown() override
    {
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(nullptr);
    }
    static std::string keptPosition(const char* valueName = "DlgProbe_WndPos")
    {
        return CRegUtil::GetProfileStringCurUser(kDialogsKey, valueName).str();
    }
    static CRect windowRect(const CDialogExt& dlg)
    {
        CRect r;
        dlg.GetWindowRect(r);
        return r;
    }
    static CRect itemRect(const CDialogExt& dlg, int id)
    {
        CRect r;
        EXPECT_TRUE(dlg.GetDlgItemRect(id, r));
        return r;
    }

    basekit::test::OwnRegistry m_registry;
    // Initialised from m_registry, so it has to be declared after it.
    const fs::path m_dir = m_registry.folder();
    std::vector<std::string> m_lines;
};

TEST_F(CDialogExtTest, ModalRunTakesTheQueuedAnswerAndKeepsThePosition)
{
    host::app::uiDriver().queueDialogAnswer(
        {"DlgProbe", {{"Länge", "1200"}, {"Anzeigen", "1"}}, "OK"});
    CDlgProbe dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_length, 1200);
    EXPECT_EQ(dlg.m_show, 1);
    EXPECT_FALSE(dlg.m_restored); // nothing kept yet: the window stayed where it was
    // No position was kept before, so this is the constructor's rectangle, written as left, top,
    // right, bottom when the modal run ended.
    EXPECT_EQ(keptPosition(), "100,50,400,250");
    EXPECT_EQ(dlg.GetRegistryValueName(), "DlgProbe_WndPos");
}

TEST_F(CDialogExtTest, RefusedValueKeepsTheDialogOpenForTheNextAnswer)
{
    host::app::uiDriver().queueDialogAnswer({"DlgProbe", {{"Länge", "20000"}}, "OK"});
    // The first value exceeds 10000 and is refused, so the same modal run goes on to this second
    // answer.
    host::app::uiDriver().queueDialogAnswer({"DlgProbe", {{"Länge", "300"}}, "OK"});
    CDlgProbe dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_length, 300);
}

TEST_F(CDialogExtTest, UnansweredDialogIsCancelledAndMembersStay)
{
    CDlgProbe dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_length, 250);
    EXPECT_TRUE(host::app::uiDriver().takeCancelRequest());
}

// The first kept rectangle is 500 x 400. A fixed dialog takes just its corner and keeps 300 x 200,
// giving right 10 + 300 = 310 and bottom 20 + 200 = 220. A value that can't be read in full, or
// whose left and right are both 10, is passed over and the window stays put.
TEST_F(CDialogExtTest, RestoresTheKeptPositionAndOnlyAResizableDialogsSize)
{
    struct Case {
        const char* name;
        const char* kept;
        bool resizable;
        CRect expected;
        bool restored;
    };
    // The window is 300 x 200 at (100, 50) before restoring.
    const Case cases[] = {
        {"fixed size: position only", "10,20,510,420", false, CRect(10, 20, 310, 220), true},
        {"resizable: position and size", "10,20,510,420", true, CRect(10, 20, 510, 420), true},
        {"negative screen position", "-40,-30,260,170", false, CRect(-40, -30, 260, 170), true},
        {"damaged value", "10;20;510;420", true, CRect(100, 50, 400, 250), false},
        {"too few numbers", "10,20,510", true, CRect(100, 50, 400, 250), false},
        {"trailing text", "10,20,510,420x", true, CRect(100, 50, 400, 250), false},
        {"empty rectangle", "10,20,10,420", true, CRect(100, 50, 400, 250), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CRegUtil::WriteProfileStringCurUser(kDialogsKey, "DlgProbe_WndPos", c.kept));
        CDlgProbe dlg;
        // Create runs OnInitDialog and with it the restoring, so resizing has to be switched on
        // first.
        dlg.EnableResizing(c.resizable);
        EXPECT_TRUE(dlg.Create(3045));
        EXPECT_EQ(dlg.m_restored, c.restored ? TRUE : FALSE);
        EXPECT_EQ(windowRect(dlg), c.expected);
        dlg.DestroyWindow();
    }
}

TEST_F(CDialogExtTest, MovedWindowIsWrittenBackAndReadByTheNextDialog)
{
    {
        CDlgProbe dlg;
        dlg.EnableResizing();
        ASSERT_TRUE(dlg.Create(3045));
        dlg.MoveWindow(CRect(30, 40, 530, 340));
        EXPECT_TRUE(dlg.DestroyWindow());
        // A second destroy finds no window and writes nothing over the kept position.
        dlg.MoveWindow(CRect(0, 0, 50, 50));
        EXPECT_FALSE(dlg.DestroyWindow());
    }
    EXPECT_EQ(keptPosition(), "30,40,530,340");
    CDlgProbe next;
    next.EnableResizing();
    ASSERT_TRUE(next.Create(3045));
    EXPECT_TRUE(next.m_restored);
    EXPECT_EQ(windowRect(next), CRect(30, 40, 530, 340));
}

TEST_F(CDialogExtTest, DefaultPlaceWhenNothingIsKept)
{
    CDlgProbe dlg;
    dlg.SetRegistryPath(kDialogsKey, "DlgOther_WndPos");
    // FALSE says that nothing was kept, yet the window moves: left becomes 5, and -1 leaves top at
    // 50. The next call then changes the top and leaves the 5 in place.
    EXPECT_FALSE(dlg.RestorePosition(TRUE, 5, -1));
    EXPECT_EQ(windowRect(dlg), CRect(5, 50, 305, 250));
    EXPECT_FALSE(dlg.RestorePosition(TRUE, -1, 7));
    EXPECT_EQ(windowRect(dlg), CRect(5, 7, 305, 207));
}

TEST_F(CDialogExtTest, ArrangesButtonsInRowsAndColumns)
{
    CDlgProbe dlg;
    ASSERT_TRUE(dlg.MoveControl(kButtonA, CRect(10, 20, 30, 30)));
    ASSERT_TRUE(dlg.MoveControl(kButtonB, CRect(0, 0, 15, 12)));
    ASSERT_TRUE(dlg.MoveControl(kButtonC, CRect(0, 0, 40, 18)));

    // Row of 34 x 34 buttons, 2 apart, behind A which keeps its top left.
    EXPECT_TRUE(dlg.ArrangeButtonRow(34, 34, 2, TRUE, TRUE, {kButtonA, kButtonB, kButtonC}));
    // The next button starts at the right edge plus the gap: 10 + 34 + 2 = 46, then 46 + 34 + 2 =
    // 82.
    EXPECT_EQ(itemRect(dlg, kButtonA), CRect(10, 20, 44, 54));
    EXPECT_EQ(itemRect(dlg, kButtonB), CRect(46, 20, 80, 54));
    EXPECT_EQ(itemRect(dlg, kButtonC), CRect(82, 20, 116, 54));

    // Column, own widths kept (-2), height 20, 10 apart.
    EXPECT_TRUE(dlg.ArrangeButtonRow(-2, 20, 10, FALSE, TRUE, {kButtonA, kButtonB, kButtonC}));
    EXPECT_EQ(itemRect(dlg, kButtonA), CRect(10, 20, 44, 40));
    EXPECT_EQ(itemRect(dlg, kButtonB), CRect(10, 50, 44, 70));
    EXPECT_EQ(itemRect(dlg, kButtonC), CRect(10, 80, 44, 100));

    // Without resizing the sizes stay; an unknown id is skipped and reported.
    ASSERT_TRUE(dlg.MoveControl(kButtonB, CRect(0, 0, 15, 12)));
    EXPECT_FALSE(dlg.ArrangeButtonRow(34, 34, 3, TRUE, FALSE, {kButtonA, 4711, kButtonB}));
    EXPECT_EQ(itemRect(dlg, kButtonA), CRect(10, 20, 44, 40));
    // The unknown id takes no room: A ends at 44, so B starts at 44 + 3 = 47 and keeps its 15 x
    // 12.
    EXPECT_EQ(itemRect(dlg, kButtonB), CRect(47, 20, 62, 32));
}

TEST_F(CDialogExtTest, PlacesControlsAndFitsTheDialog)
{
    CDlgProbe dlg;
    ASSERT_TRUE(dlg.MoveControl(kGroup, CRect(40, 30, 10, 5))); // given the wrong way round
    EXPECT_EQ(itemRect(dlg, kGroup), CRect(10, 5, 40, 30));
    EXPECT_TRUE(dlg.AdjustControlPos(kGroup, 3, 60));
    EXPECT_EQ(itemRect(dlg, kGroup), CRect(3, 60, 33, 85));
    CRect unplaced;
    // A control that exists but was given no rectangle is still found, with an empty one; the
    // unknown id further down fails instead.
    EXPECT_TRUE(dlg.GetDlgItemRect(kButtonC, unplaced));
    EXPECT_EQ(unplaced, CRect());

    // Client bottom 85 + 7: the window (top 50) becomes 92 high, its width stays 300.
    EXPECT_TRUE(dlg.AdjustDialogSize(kGroup, 7));
    EXPECT_EQ(windowRect(dlg), CRect(100, 50, 400, 142));
    CRect client;
    dlg.GetClientRect(client);
    EXPECT_EQ(client, CRect(0, 0, 300, 92));

    CRect none;
    EXPECT_FALSE(dlg.GetDlgItemRect(4711, none));
    EXPECT_FALSE(dlg.MoveControl(4711, CRect(0, 0, 1, 1)));
    EXPECT_FALSE(dlg.AdjustControlPos(4711, 1, 1));
    EXPECT_FALSE(dlg.AdjustDialogSize(4711, 0));
    EXPECT_EQ(windowRect(dlg), CRect(100, 50, 400, 142));
}

TEST_F(CDialogExtTest, WidthsFitTheTexts)
{
    CDlgProbe dlg;
    for (int id : {kEditLength, kCheckShow, kLabel, kButtonA})
        ASSERT_TRUE(dlg.MoveControl(id, CRect(8, 8, 208, 22)));
    EXPECT_TRUE(dlg.AdjustControlWidths({kEditLength, kCheckShow, kLabel, kButtonA}));
    struct Case {
        const char* what;
        int id;
        int width;
    };
    // Widths are counted per character, not per byte: with ö and ü as one character each the check
    // box text has 20, so 20 x 6 + 16 = 136.
    const Case cases[] = {
        {"edit keeps its width", kEditLength, 200},
        {"check box: 20 characters x 6 + 16 for the box", kCheckShow, 136},
        {"label: 5 characters x 6 + 2", kLabel, 32},
        {"button: mnemonic mark takes no room, 5 x 6 + 12", kButtonA, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CRect r = itemRect(dlg, c.id);
        EXPECT_EQ(r.left, 8);
        EXPECT_EQ(r.Width(), c.width);
    }
    EXPECT_FALSE(dlg.AdjustControlWidths({4711, kButtonB}));
    // The unknown id makes the call return FALSE, but the known control is still fitted; one
    // character gives 6 + 12 = 18.
    EXPECT_EQ(itemRect(dlg, kButtonB).Width(), 6 + 12);
}

TEST_F(CDialogExtTest, ShowsHidesAndKeepsTooltips)
{
    CDlgProbe dlg;
    ASSERT_TRUE(dlg.Create(3045));
    EXPECT_TRUE(dlg.ShowWindows(SW_HIDE, {kButtonA, kButtonB}));
    EXPECT_FALSE(dlg.GetDlgItem(kButtonA)->IsWindowVisible());
    EXPECT_FALSE(dlg.GetDlgItem(kButtonB)->IsWindowVisible());
    EXPECT_TRUE(dlg.GetDlgItem(kButtonC)->IsWindowVisible());
    EXPECT_FALSE(dlg.ShowWindows(SW_SHOW, {kButtonA, 4711}));
    EXPECT_TRUE(dlg.GetDlgItem(kButtonA)->IsWindowVisible());

    EXPECT_TRUE(dlg.AddTooltip(kButtonA, "Wörterbuch-Datei öffnen"));
    EXPECT_TRUE(dlg.AddTooltip(dlg.GetDlgItem(kButtonB), "Laden..."));
    EXPECT_FALSE(dlg.AddTooltip(4711, "nirgends"));
    EXPECT_FALSE(dlg.AddTooltip(static_cast<const CWnd*>(nullptr), "nirgends"));
    EXPECT_EQ(dlg.GetTooltip(kButtonA), "Wörterbuch-Datei öffnen");
    EXPECT_EQ(dlg.GetTooltip(kButtonB), "Laden...");
    EXPECT_TRUE(dlg.AddTooltip(kButtonA, ""));
    EXPECT_EQ(dlg.GetTooltip(kButtonA), "");
    dlg.DestroyWindow();
}

TEST_F(CDialogExtTest, OnModifiedReadsTheControlsBack)
{
    CDlgProbe dlg;
    ASSERT_TRUE(dlg.Create(3045));
    EXPECT_FALSE(dlg.IsModified());
    dlg.SetDlgItemText(kEditLength, "640");
    dlg.CheckDlgButton(kCheckShow, BST_CHECKED);
    // OnModified both marks the dialog as modified and runs the exchange from controls to members,
    // so 640 reaches m_length without closing the dialog.
    dlg.OnModified();
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_EQ(dlg.m_length, 640);
    EXPECT_EQ(dlg.m_show, 1);
    dlg.DestroyWindow();
}

TEST_F(CDialogExtTest, InitialisationTranslatesCaptionsButNotData)
{
    const fs::path tables = m_dir / "tr";
    fs::create_directories(tables / "ENU");
    // The folder names the language and the file the module; a line holds the German text, a tab
    // and the translation. The stream is a temporary, closed at the end of the statement, so the
    // table is complete on disk before the module is added. The line for 250 would change the
    // edit's text if data were translated too.
    std::ofstream(tables / "ENU" / "dlgprobe.txt") << "Materialinfo\tMaterial info\n"
                                                      "Etage\tFloor\n"
                                                      "Heizkörper ausfüllen\tFill radiators\n"
                                                      "250\tzweihundertfünfzig\n";
    auto& manager = CTranslationManager::GetInstance();
    manager.Clear();
    const CTranslationModule* module = manager.AddModule("dlgprobe", tables.c_str());
    manager.SetLanguage("ENU");

    CDlgProbe dlg(module);
    ASSERT_TRUE(dlg.Create(3045));
    EXPECT_EQ(dlg.GetWindowText(), "Material info");
    CString text;
    dlg.GetDlgItemText(kLabel, text);
    EXPECT_EQ(text, "Floor");
    dlg.GetDlgItemText(kCheckShow, text);
    EXPECT_EQ(text, "Fill radiators");
    dlg.GetDlgItemText(kButtonA, text);
    EXPECT_EQ(text, "&Datei"); // no translation: stays German
    dlg.GetDlgItemText(kEditLength, text);
    EXPECT_EQ(text, "250"); // the member's value, not a translation
    dlg.DestroyWindow();
    // The manager is one instance for the process, so the table added here is dropped again for
    // later tests.
    manager.Clear();

    EXPECT_FALSE(DialogEx::OnInitDialog(nullptr, 0, module));
}

} // namespace

// Moving adds the growth to both edges of a direction, stretching to the far edge alone: moving
// right and stretching the height turns (10, 20, 60, 40) into (40, 20, 90, 90). Mode 7, which has
// no name here, acts like the fixed one.
TEST_F(CDialogExtTest, AResizedDialogMovesAndStretchesItsAnchoredControls)
{
    // Each mode with the rectangle (10, 20, 60, 40) after the window grew by 30 x 50.
    struct Case {
        int mode;
        CRect expected;
    } cases[] = {
        {CWindowResizing::kFixed, CRect(10, 20, 60, 40)},
        {CWindowResizing::kMoveRightDown, CRect(40, 70, 90, 90)},
        {CWindowResizing::kStretchWidthMoveDown, CRect(10, 70, 90, 90)},
        {CWindowResizing::kStretchHeight, CRect(10, 20, 60, 90)},
        {CWindowResizing::kMoveRightStretchHeight, CRect(40, 20, 90, 90)},
        {CWindowResizing::kStretchBoth, CRect(10, 20, 90, 90)},
        {7, CRect(10, 20, 60, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const bool resizable : {true, false}) {
            CDlgProbe dlg;
            dlg.EnableResizing(resizable);
            dlg.MoveControl(kButtonA, CRect(10, 20, 60, 40));
            // The control gets its place and its mode while the window is still 300 x 200; the
            // next move makes it 330 x 250, the growth of 30 x 50 that the modes respond to.
            dlg.GetResizing().SetAligning(kButtonA, c.mode);
            dlg.MoveWindow(CRect(100, 50, 430, 300));
            CRect rect;
            dlg.GetDlgItemRect(kButtonA, rect);
            // Only a resizable dialog follows its size.
            EXPECT_EQ(rect, resizable ? c.expected : CRect(10, 20, 60, 40));
            // Shrinking back restores the place; moving without resizing changes nothing.
            dlg.MoveWindow(CRect(0, 0, 300, 200));
            dlg.GetDlgItemRect(kButtonA, rect);
            EXPECT_EQ(rect, CRect(10, 20, 60, 40));
        }
    }
}
