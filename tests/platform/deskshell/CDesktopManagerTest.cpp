// Tests of the headless desktop: items by name, pages through factories, handlers, desktop
// messages, removal per module and the "#desktop" script directive.
#include "platform/deskshell/CDesktopManager.h"

#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/WinModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using deskshell::IDesktopMessageTarget;
using mfc::ControlKind;

// The factory and the handler are plain functions without a context argument, so they report
// through these globals, which SetUp puts back before each test.
std::vector<std::string> g_pressed;
int g_pagesMade = 0;
int g_pagesGone = 0;
bool g_factoryFails = false;

// A page that records what reaches it: clicks on its button, desktop messages and data exchanges.
// The second base is the interface through which the desktop delivers messages to it.
class CTestPage : public CDialog, public IDesktopMessageTarget {
public:
    CTestPage() : CDialog(3041)
    {
        // The second argument is the name by which setControlValue and the script directive find a
        // control, as in "Laenge=120"; the number serves the dialog calls.
        AddControl(IDOK, "OK", ControlKind::Button, "OK");
        AddControl(1001, "Laenge", ControlKind::Edit);
        AddControl(1002, "Holen", ControlKind::Button, "Holen");
        setClickHandler(1002, [this] { ++clicks; });
        ++g_pagesMade;
    }
    ~CTestPage() override { ++g_pagesGone; }

    LRESULT OnDesktopMessage(UINT msg, WPARAM, LPARAM lParam, const CString& text) override
    {
        // Joined as number, text and lParam, for example "2025 TRASSE 0", so that a test can
        // compare a message as one string.
        messages.push_back(std::to_string(msg) + " " + text.str() + " " + std::to_string(lParam));
        return 0;
    }

    CString length;
    int clicks = 0;
    std::vector<std::string> messages;
    std::vector<BOOL> exchanges;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        exchanges.push_back(dx->m_bSaveAndValidate);
        // Moves the value in the direction dx carries: from the control to length when saving,
        // otherwise from length to the control.
        DDX_Text(dx, 1001, length);
    }
};

// Returns 1 with the page in the reference, or 0 with a null page. The caller takes over a page
// handed out and has to destroy it.
int pageFactory(CWnd*& page, CWnd* parent)
{
    // Set first, so that neither failing return leaves an old pointer with the caller.
    page = nullptr;
    if (g_factoryFails)
        return 0;
    auto* dlg = new CTestPage;
    if (!dlg->Create(3041, parent)) {
        // The page has not been handed out yet, so nobody else would delete it.
        delete dlg;
        return 0;
    }
    page = dlg;
    return 1;
}

// One handler serves all the items, so the name it is given is the one thing that tells them
// apart.
void handler(CString item)
{
    g_pressed.push_back(item.str());
}

class CDesktopManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pressed.clear();
        g_pagesMade = g_pagesGone = 0;
        g_factoryFails = false;
        // The script tests compare failedDirectives() with exact numbers, so each test begins with
        // a reset editor.
        host::editor::editor().reset();
    }
    // The desktop is a single instance shared by the tests. Items left behind would add to the six
    // that the next build() makes.
    void TearDown() override { desktop().RemoveControls(self()); }

    static CDesktopManager& desktop() { return *CDesktopManager::GetDesktopManager(); }
    static HMODULE self()
    {
        // The address of a function in this test program is enough to find the module it belongs
        // to.
        return win::moduleFromAddress(reinterpret_cast<const void*>(&pageFactory));
    }
    static CTestPage* page(const char* name)
    {
        // Gives null for an unknown item, for an item whose page has not been made yet and for a
        // page of another class. It never makes a page itself.
        return dynamic_cast<CTestPage*>(desktop().findItem(name) ? desktop().findItem(name)->page
                                                                 : nullptr);
    }
    // Puts six items on the desktop without making a page. A failed ASSERT leaves build() but not
    // the test that called it.
    void build()
    {
        const _PlacementInfo placement(3, "", 1, 0);
        ASSERT_EQ(desktop().AddStaticWnd("DlgZeichnen", nullptr, placement, &pageFactory), 1);
        ASSERT_EQ(desktop().AddExpandWnd("DlgLeitung", nullptr, placement, "Leitungen", nullptr,
                                         &handler, &pageFactory, 0),
                  1);
        ASSERT_EQ(desktop().AddButton("bnTextstilAendern", nullptr, placement, "Textstil ändern <",
                                      nullptr, &handler),
                  1);
        // The button has no caption, so describe() lists it by its name without a quoted text.
        ASSERT_EQ(desktop().AddButton("bnHygieneSettings", nullptr, placement, nullptr, nullptr,
                                      &handler),
                  1);
        ASSERT_EQ(desktop().AddLabel("labEntwStep1", nullptr, placement, "Schritt 1"), 1);
        // Deliberately the same name as the button above: a second item is added, and the first is
        // neither replaced nor a reason to refuse.
        ASSERT_EQ(desktop().AddButton("bnTextstilAendern", nullptr, placement, "Textstil ändern <",
                                      nullptr, &handler),
                  1);
    }
    static std::vector<std::string> transcriptFrom(std::size_t first)
    {
        const auto& all = host::editor::editor().commandLine().transcript();
        // The lower of the two numbers keeps the start inside the transcript. With first at 10 and
        // 4 lines present the range is empty instead of starting past the end.
        return {all.begin() + static_cast<long>(std::min(first, all.size())), all.end()};
    }
};

TEST_F(CDesktopManagerTest, ItemsInOrderWithRepeatedNames)
{
    build();
    const std::vector<std::string> expected{
        "page DlgZeichnen",
        "expandable DlgLeitung \"Leitungen\"",
        "button bnTextstilAendern \"Textstil ändern <\"",
        "button bnHygieneSettings",
        "label labEntwStep1 \"Schritt 1\"",
        "button bnTextstilAendern \"Textstil ändern <\"",
    };
    EXPECT_EQ(desktop().describe(), expected);
    EXPECT_EQ(g_pagesMade, 0) << "pages are made when first needed";
    const _PlacementInfo placement;
    // An empty name and a missing factory are both refused with 0, and the count of six below
    // shows that neither left an item behind.
    EXPECT_EQ(desktop().AddButton("", nullptr, placement, "ohne Namen", nullptr, &handler), 0);
    EXPECT_EQ(desktop().AddStaticWnd("DlgOhne", nullptr, placement, nullptr), 0);
    EXPECT_EQ(desktop().items().size(), 6u);
}

TEST_F(CDesktopManagerTest, PressingRunsTheHandlerWithTheItemName)
{
    build();
    struct Row {
        const char* item;
        bool ok;
    };
    // The last three fail for different reasons: a label and a plain page have no handler, and the
    // last name is not on the desktop.
    const Row rows[] = {
        {"bnTextstilAendern", true}, {"bnHygieneSettings", true}, {"DlgLeitung", true},
        {"labEntwStep1", false},     {"DlgZeichnen", false},      {"bnFehlt", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        EXPECT_EQ(desktop().pressItem(row.item).ok(), row.ok);
    }
    // The names stand in the order of pressing, and the three failed presses added nothing.
    EXPECT_EQ(g_pressed,
              (std::vector<std::string>{"bnTextstilAendern", "bnHygieneSettings", "DlgLeitung"}));
    EXPECT_NE(page("DlgLeitung"), nullptr) << "an expandable page opens with its header";
    // Pressing DlgZeichnen failed without making its page, so the page of DlgLeitung is the one
    // counted.
    EXPECT_EQ(g_pagesMade, 1);
}

TEST_F(CDesktopManagerTest, FailedFactoryHandsOutNoPageAndIsNotAskedAgain)
{
    build();
    g_factoryFails = true;
    EXPECT_FALSE(DesktopUtils::CreateExpandingWindow("DlgLeitung"));
    g_factoryFails = false;
    // The factory would succeed now, but the failure is remembered. Had it been asked again,
    // g_pagesMade would be 1 below.
    EXPECT_FALSE(DesktopUtils::CreateExpandingWindow("DlgLeitung"));
    EXPECT_FALSE(DesktopUtils::CreateExpandingWindow("DlgZeichnen")) << "not an expandable page";
    EXPECT_FALSE(DesktopUtils::CreateExpandingWindow("bnFehlt"));
    EXPECT_EQ(g_pagesMade, 0);
}

TEST_F(CDesktopManagerTest, DataExchangeOfAPage)
{
    build();
    // The exchange needs the page and makes it when it is missing, which is why page() finds one
    // on the next line.
    EXPECT_TRUE(DesktopUtils::UpdateData("DlgZeichnen", FALSE));
    CTestPage* dlg = page("DlgZeichnen");
    ASSERT_NE(dlg, nullptr);
    // Changes the control alone; length receives the 250 through the exchange with TRUE.
    ASSERT_TRUE(dlg->setControlValue("Laenge", "250").ok());
    EXPECT_TRUE(DesktopUtils::UpdateData("DlgZeichnen", TRUE));
    EXPECT_EQ(dlg->length, CString("250"));
    EXPECT_FALSE(DesktopUtils::UpdateData("bnTextstilAendern", FALSE)) << "a button has no page";
    EXPECT_FALSE(DesktopUtils::UpdateData("bnFehlt", FALSE));
}

TEST_F(CDesktopManagerTest, MessagesArriveOnTheLoop)
{
    build();
    ASSERT_TRUE(DesktopUtils::CreateExpandingWindow("DlgLeitung"));
    {
        // WPARAM carries a plain pointer to this text, and the string is gone when the block ends,
        // before the loop runs. The test passes because the text is copied while posting.
        std::string text = "ENABLE";
        EXPECT_TRUE(DesktopUtils::PostMessageW("bnTextstilAendern", 2025,
                                               reinterpret_cast<WPARAM>(text.c_str()), 0));
        std::string variable = "TRASSE";
        EXPECT_TRUE(DesktopUtils::PostMessageW("DlgLeitung", 2025,
                                               reinterpret_cast<WPARAM>(variable.c_str()), 0));
        // Changes the string after posting: the page must still receive "TRASSE".
        variable = "overwritten before delivery";
    }
    // For 2026 the WPARAM is a page pointer and not a text. The number of the message decides how
    // the parameter is read.
    EXPECT_TRUE(DesktopUtils::PostMessageW("DlgLeitung", 2026,
                                           reinterpret_cast<WPARAM>(page("DlgLeitung")), 0));
    EXPECT_FALSE(DesktopUtils::PostMessageW("bnFehlt", 2025, 0, 0));
    EXPECT_TRUE(desktop().findItem("bnTextstilAendern")->enabled) << "nothing before the loop runs";

    host::app::eventLoop().runUntilIdle();
    // With the text "ENABLE", lParam is the new state: the 0 posted above disables the button, the
    // 1 posted below enables it again.
    EXPECT_FALSE(desktop().findItem("bnTextstilAendern")->enabled);
    // The press is refused although a second button of the same name stands on the desktop.
    EXPECT_FALSE(desktop().pressItem("bnTextstilAendern").ok());
    // One entry only: 2026 does not arrive at the page as a message but is kept by the desktop as
    // the item's linked page.
    EXPECT_EQ(page("DlgLeitung")->messages, (std::vector<std::string>{"2025 TRASSE 0"}));
    EXPECT_EQ(desktop().findItem("DlgLeitung")->linkedPage, page("DlgLeitung"));

    std::string text = "ENABLE";
    DesktopUtils::PostMessageW("bnTextstilAendern", 2025, reinterpret_cast<WPARAM>(text.c_str()),
                               1);
    host::app::eventLoop().runUntilIdle();
    EXPECT_TRUE(desktop().pressItem("bnTextstilAendern").ok());
}

TEST_F(CDesktopManagerTest, RemovesOnlyTheItemsOfTheModule)
{
    build();
    ASSERT_TRUE(DesktopUtils::CreateExpandingWindow("DlgLeitung"));
    // A function of DesktopUtils supplies the address of a module that put no items on the
    // desktop, so removing by it must take nothing away.
    const HMODULE other =
        win::moduleFromAddress(reinterpret_cast<const void*>(&DesktopUtils::UpdateData));
    EXPECT_EQ(desktop().RemoveControls(other), 0);
    // All six go, including the label, which has neither a handler nor a factory.
    EXPECT_EQ(desktop().RemoveControls(self()), 6);
    EXPECT_TRUE(desktop().items().empty());
    // DlgLeitung was opened and DlgZeichnen was not, so there is a single page to destroy.
    EXPECT_EQ(g_pagesGone, 1) << "the desktop destroys the pages it made";
    EXPECT_EQ(desktop().RemoveControls(self()), 0);
}

TEST_F(CDesktopManagerTest, ScriptDirectivePressesListsAndSetsPageControls)
{
    build();
    auto& ed = host::editor::editor();
    // Taken before the script runs, so that the search below sees the lines of this script alone.
    const std::size_t before = ed.commandLine().transcript().size();
    // In a page directive the page name comes first, then steps parted by "|": "Laenge=120" sets a
    // control, and a bare name such as "Holen" clicks it. The steps run from left to right.
    ed.commandLine().appendScript({"#desktop press bnHygieneSettings",
                                   "#desktop DlgZeichnen|Laenge=120|Holen", "#desktop list",
                                   "#desktop press bnFehlt", "#desktop DlgZeichnen|Breite=3"},
                                  "desk.scr");
    // appendScript only queues the lines; they are carried out here.
    ed.runInput();
    EXPECT_EQ(g_pressed, (std::vector<std::string>{"bnHygieneSettings"}));
    ASSERT_NE(page("DlgZeichnen"), nullptr);
    EXPECT_EQ(page("DlgZeichnen")->clicks, 1);
    CString length;
    // Read from the control, since the directive sets the control and no exchange has carried the
    // value into length.
    page("DlgZeichnen")->GetDlgItemText(1001, length);
    EXPECT_EQ(length, CString("120"));
    const auto lines = transcriptFrom(before);
    // The dialog number appears in the list because the directive before it has already made the
    // page.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  page DlgZeichnen [Dialog 3041]"),
              lines.end());
    // Both failures are counted, so the script goes on after the first.
    EXPECT_EQ(ed.commandLine().failedDirectives(), 2) << "an unknown item and an unknown control";
}

TEST_F(CDesktopManagerTest, ScriptDirectiveShowsWhatAPageShows)
{
    build();
    auto& ed = host::editor::editor();
    const std::size_t before = ed.commandLine().transcript().size();
    ed.commandLine().appendScript({"#desktop DlgZeichnen|Laenge=75", "#desktop show DlgZeichnen",
                                   "#desktop show bnHygieneSettings", "#desktop show bnFehlt"},
                                  "show.scr");
    ed.runInput();
    const auto lines = transcriptFrom(before);
    // The page is made when first shown; its controls one a line with their values.
    const auto shown = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        // A shown control is listed with its name, its kind in brackets and its value.
        return line.find("Laenge (edit) = 75") != std::string::npos;
    });
    EXPECT_NE(shown, lines.end());
    EXPECT_EQ(ed.commandLine().failedDirectives(), 2) << "a button has no page; an unknown item";
}

TEST_F(CDesktopManagerTest, ScriptDirectiveShowsThePageControlsLineByLine)
{
    build();
    auto& ed = host::editor::editor();
    const std::size_t before = ed.commandLine().transcript().size();
    ed.commandLine().appendScript(
        {"#desktop DlgZeichnen|Laenge=120", "#desktop show DlgZeichnen", "#desktop show bnFehlt"},
        "show.scr");
    ed.runInput();
    const auto lines = transcriptFrom(before);
    const auto title = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        // rfind from position 0 can match at the start of the line only, so this asks whether the
        // line begins with "Dialog ".
        return line.rfind("Dialog ", 0) == 0;
    });
    ASSERT_NE(title, lines.end());
    // The search starts at the title, so the value has to follow it. The blank in "= 120" keeps an
    // echoed "Laenge=120" from matching.
    EXPECT_NE(std::find_if(
                  title, lines.end(),
                  [](const std::string& line) { return line.find("= 120") != std::string::npos; }),
              lines.end());
    EXPECT_EQ(ed.commandLine().failedDirectives(), 1) << "an unknown item";
}

} // namespace
