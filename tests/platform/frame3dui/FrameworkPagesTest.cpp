// Tests of the framework's desktop pages: what they show of the drawing, the commands their
// controls run, the storey lock, the notices that make them show the drawing anew, and their
// removal with the framework.
#include "platform/frame3dui/FrameworkPages.h"

#include "platform/deskshell/CDesktopManager.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/mfc/CDialog.h"
#include "tests/platform/frame3dui/FrameworkHost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Controls = std::vector<std::pair<std::string, std::string>>;

// The tests fill in controls and press buttons through the desktop manager, then compare the
// page's description with what the framework's managers hold. Both sides are needed: a page can
// show something the drawing does not have.
class FrameworkPages : public FrameworkHost {
protected:
    FrameworkPages() : FrameworkHost("frame3dui_pages") {}

    static CDesktopManager& desktop() { return *CDesktopManager::GetDesktopManager(); }

    // What the page shows, as `#desktop show` prints it.
    static std::string shown(const char* page)
    {
        // A missing page fails the expectation but does not end the test; the empty string
        // returned then makes the caller's own checks fail. ensurePage supplies the dialog for the
        // item before it is described.
        deskshell::DesktopItem* item = desktop().findItem(page);
        EXPECT_NE(item, nullptr) << page;
        auto* dialog = item ? dynamic_cast<CDialog*>(desktop().ensurePage(*item)) : nullptr;
        return dialog ? dialog->describe() : std::string();
    }

    // Controls are pairs of label and text, and their order counts where one control fills the
    // list of the next. Leave the button out when a choice alone should run the command.
    static tvx::Status set(const char* page, const Controls& controls,
                           const std::string& button = "")
    {
        return desktop().setPageControls(page, controls, button);
    }
};

// The added newline makes the line match up to its end: "= 2000" is not found in "= 20000".
bool shows(const std::string& description, const std::string& line)
{
    return description.find(line + "\n") != std::string::npos;
}

TEST_F(FrameworkPages, TheFrameworksPagesStandFirstOnTheDesktop)
{
    const std::vector<std::string> lines = desktop().describe();
    // Must be an ASSERT: the next check builds a range up to begin() + 5, which would run past a
    // shorter list.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(
        std::vector<std::string>(lines.begin(), lines.begin() + 5),
        (std::vector<std::string>{"page SelectMedien", "page Geschosse", "page SelectGeschossHoehe",
                                  "page Räume", "page Installationswände"}));
}

TEST_F(FrameworkPages, TradeAndMediumChosenOnThePageRunTheCommand)
{
    // The starting state: a trade is chosen but no medium, and the list offers only the media of
    // that trade.
    std::string page = shown(frame3dui::kMediaPage);
    EXPECT_TRUE(shows(page, "  Gewerk (combo) = Heizung")) << page;
    EXPECT_TRUE(shows(page, "  Medium (combo) = ohne Medium")) << page;
    EXPECT_TRUE(shows(page, "  Medium: ohne Medium | Vorlauf | Rücklauf")) << page;

    // The media list follows the trade at once, so its medium can be chosen next.
    ASSERT_TRUE(set(frame3dui::kMediaPage, {{"Gewerk", "Lüftung"}, {"Medium", "Abluft"}}).ok());
    EXPECT_EQ(tvxGewerkeManager::instance().getActDictkuerzel(), CString("L"));
    EXPECT_EQ(tvxMedienManager::instance().getActDictkuerzel(), CString("ABL"));
    page = shown(frame3dui::kMediaPage);
    EXPECT_TRUE(shows(page, "  Medium (combo) = Abluft")) << page;
    // The layer name is put together from the current choices: storey EG, system 1, trade L, plan
    // type GR and, at the end, medium ABL.
    EXPECT_TRUE(shows(page, "  Layer (static) = EG_1_L_GR_ZEICHNEN_ABL")) << page;

    // A medium typed that the drawing lacks: the command says so, the page shows the drawing.
    const int failed = ed().failedCommands();
    // set() succeeds although the command it triggers is refused; its status covers only the
    // handling of the page. The failure shows in the editor's count, so that is saved first.
    ASSERT_TRUE(set(frame3dui::kMediaPage, {{"Medium", "Wasser"}}).ok());
    EXPECT_EQ(ed().failedCommands(), failed + 1);
    EXPECT_TRUE(said("Ein Medium \"Wasser\" gibt es in der Zeichnung nicht."));
    EXPECT_TRUE(shows(shown(frame3dui::kMediaPage), "  Medium (combo) = Abluft"));

    // Taken back like the command it ran.
    ASSERT_EQ(run({"U"}), 0);
    // One U reaches the choice of Abluft, so the refused Wasser left no undo step of its own.
    EXPECT_TRUE(shows(shown(frame3dui::kMediaPage), "  Medium (combo) = ohne Medium"));
}

TEST_F(FrameworkPages, StoreysAreAddedRenamedReLevelledAndRemovedOnThePages)
{
    // The top storey reaches 8250 + 2750 = 11000, so the new one sits exactly on it. Touching
    // levels do not count as an overlap.
    ASSERT_TRUE(
        set(frame3dui::kStoreysPage, {{"Name", "Dach"}, {"Kote", "11000"}, {"Höhe", "1500"}}, "Neu")
            .ok());
    std::string page = shown(frame3dui::kStoreysPage);
    // The calls below rename, re-level and activate without naming a storey; they rely on the new
    // one being selected here.
    EXPECT_TRUE(shows(page, "  Geschosse (list box) = Dach")) << "the new storey is chosen";
    EXPECT_TRUE(shows(page, "  Kürzel (edit) = DAC")) << page;
    ASSERT_TRUE(
        set(frame3dui::kStoreysPage, {{"Name", "Spitzboden"}, {"Kürzel", "SPB"}}, "Umbenennen")
            .ok());
    ASSERT_TRUE(set(frame3dui::kStoreysPage, {{"Höhe", "2000"}}, "Höhen ändern").ok());
    ASSERT_TRUE(set(frame3dui::kStoreysPage, {}, "Aktivieren").ok());
    // The key DAC from the first name stays in the dictionary while the layer key becomes SPB. The
    // star comes from the activation and 2000 from the height change.
    EXPECT_EQ(storeyLines().back(), "*DAC/SPB Spitzboden 4 11000 2000");
    page = shown(frame3dui::kStoreyHeightPage);
    EXPECT_TRUE(shows(page, "  Geschoss (static) = Spitzboden")) << page;
    EXPECT_TRUE(shows(page, "  Höhe (edit) = 2000")) << page;

    // The height page re-levels the current storey.
    ASSERT_TRUE(set(frame3dui::kStoreyHeightPage, {{"Kote", "12000"}}, "Übernehmen").ok());
    // Only the level was entered, so the height stays 2000. The gap between 11000 and 12000 is
    // accepted.
    EXPECT_EQ(storeyLines().back(), "*DAC/SPB Spitzboden 4 12000 2000");

    // The current storey is deleted, so another has to become current: the star moves to DG, the
    // next one below.
    ASSERT_TRUE(set(frame3dui::kStoreysPage, {{"Geschosse", "Spitzboden"}}, "Löschen").ok());
    EXPECT_EQ(storeyLines().size(), 5u);
    EXPECT_EQ(storeyLines().back(), "*DG/DG Dachgeschoss 3 8250 2750");
    // The storey below took over.
    EXPECT_TRUE(shows(shown(frame3dui::kStoreysPage),
                      "  Geschosse: Dachgeschoss | 2. Obergeschoss | 1. Obergeschoss | "
                      "Erdgeschoss | Kellergeschoss"));
}

TEST_F(FrameworkPages, SystemAndPlanTypeAreChosenOnTheirPages)
{
    ASSERT_TRUE(set(frame3dui::kPlanTypesPage, {{"Planart", "Schlitzplanung"}}).ok());
    EXPECT_EQ(tvxPlanartenManager::instance().getActDictkuerzel(), CString("SP"));
    EXPECT_TRUE(shows(shown(frame3dui::kSystemsPage), "  Anlage (combo) = Anlage 1"));
}

TEST_F(FrameworkPages, TheStoreyLockRefusesTheStoreyPagesUntilItEnds)
{
    shown(frame3dui::kStoreysPage);
    // The first parameter points to the text ENABLE and the second is the switch: 0 locks, 1
    // unlocks. The message is posted and read later, so the text must still exist then, as a
    // string literal does.
    for (const char* page : {frame3dui::kStoreyHeightPage, frame3dui::kStoreysPage})
        DesktopUtils::PostMessageW(page, deskshell::kDesktopMsgNotify,
                                   reinterpret_cast<WPARAM>("ENABLE"), 0);
    // Posted messages take effect only when the loop runs; without this the pages would still
    // accept changes.
    host::app::eventLoop().runUntilIdle();
    // The same input is used under the lock and after it, so its success later proves that only
    // the lock stood in the way.
    const Controls roof{{"Name", "Dach"}, {"Kote", "11000"}, {"Höhe", ""}};
    auto refused = set(frame3dui::kStoreysPage, roof, "Neu");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("gesperrt"), std::string::npos);
    EXPECT_FALSE(set(frame3dui::kStoreyHeightPage, {}, "Übernehmen").ok());
    // The refusal must come before anything is written: the drawing still has its five storeys.
    EXPECT_EQ(storeyLines().size(), 5u);
    EXPECT_TRUE(set(frame3dui::kMediaPage, {{"Gewerk", "Gas"}}).ok()) << "media are no storeys";

    for (const char* page : {frame3dui::kStoreyHeightPage, frame3dui::kStoreysPage})
        DesktopUtils::PostMessageW(page, deskshell::kDesktopMsgNotify,
                                   reinterpret_cast<WPARAM>("ENABLE"), 1);
    host::app::eventLoop().runUntilIdle();
    EXPECT_TRUE(set(frame3dui::kStoreysPage, roof, "Neu").ok());
    EXPECT_EQ(storeyLines().size(), 6u);
}

TEST_F(FrameworkPages, ANoticeOrADataExchangeShowsTheDrawingAnew)
{
    // Shows the page once with the old state, so that there is something outdated to refresh
    // later.
    shown(frame3dui::kMediaPage);
    // Changed behind the page's back, as the route and pipe tools do.
    ASSERT_TRUE(tvxGewerkeManager::instance().setActSelection("S").ok());
    ASSERT_TRUE(tvxMedienManager::instance().setActSelection("TWK").ok());
    // Setting the managers directly runs no command and sends no notice, so the page still shows
    // the old trade. This makes sure that the refresh below is caused by the notice.
    EXPECT_TRUE(shows(shown(frame3dui::kMediaPage), "  Gewerk (combo) = Heizung"));
    DesktopUtils::PostMessageW(frame3dui::kMediaPage, deskshell::kDesktopMsgNotify,
                               reinterpret_cast<WPARAM>("TRASSE"), 0);
    host::app::eventLoop().runUntilIdle();
    std::string page = shown(frame3dui::kMediaPage);
    EXPECT_TRUE(shows(page, "  Gewerk (combo) = Sanitär")) << page;
    EXPECT_TRUE(shows(page, "  Medium (combo) = Trinkwasser kalt")) << page;

    ASSERT_TRUE(tvxMedienManager::instance().setActSelection("SW").ok());
    // As in MFC, 0 moves data from the program to the controls. The call works at once, without a
    // run of the event loop.
    EXPECT_TRUE(DesktopUtils::UpdateData(frame3dui::kMediaPage, 0));
    EXPECT_TRUE(shows(shown(frame3dui::kMediaPage), "  Medium (combo) = Schmutzwasser"));
}

TEST_F(FrameworkPages, ThePagesAndCommandsGoWithTheFramework)
{
    // The page is brought up first, so the unload has to remove one that is in use.
    shown(frame3dui::kMediaPage);
    ASSERT_TRUE(host::app::moduleManager()
                    .unloadModule(std::string(TVX_STAGE_DIR) + "/Basis/frame3dui_2k8x64.arx")
                    .ok());
    EXPECT_EQ(desktop().findItem(frame3dui::kMediaPage), nullptr);
    // The run counts one failed command, because the name is no longer registered.
    EXPECT_EQ(run({"TvxGeschosse", ""}), 1) << "an unknown command";
    // A command's end no longer reaches pages that are gone.
    EXPECT_EQ(run({"REGEN"}), 0);
}

} // namespace
