// The room search options: the width settings as the capture reads them, their rounding, and
// the options dialog run as a user runs it (answered by the host's dialog driver).
#include "housedesk/rooms/RoomSearchOptions.h"
#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/rooms/CDlgRoomSearchOptions.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"

#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace housedesk::rooms {
namespace {

// A separator closes a piece, so "115;175;240;" gives three numbers and ";" gives a single 0,
// while an empty piece in the middle, as in "240;;115", keeps its place as 0. Reading a piece
// stops at the first character that does not belong to the number: "12x" is 12 and "abc" is 0.
// Values outside the int range end at INT_MAX or INT_MIN instead of wrapping.
TEST(HousedeskRoomSearchOptions, SplitToIntsReadsEachPieceAsANumber)
{
    const struct {
        const char* text;
        std::vector<int> ints;
    } rows[] = {
        {"115;175;240;", {115, 175, 240}},
        {"240;;115", {240, 0, 115}},
        {"", {}},
        {";", {0}},
        {"12x;abc;-5", {12, 0, -5}},
        {"99999999999;-99999999999", {INT_MAX, INT_MIN}},
    };
    for (const auto& row : rows) {
        // The 7 must be gone afterwards: splitToInts replaces the contents of the vector, also
        // when the text is empty, and does not append to them.
        std::vector<int> out{7};
        splitToInts(row.text, ';', out);
        EXPECT_EQ(out, row.ints) << row.text;
    }
}

// A default tWidthSettings rounds by the list, mode 1 by the step, and another mode returns the
// width as it came. 697.5 lies 62.5 from both 635 and 760, and the smaller wins. The list stops
// applying above 1.05 x 2135 = 2241.75, so 2240 still becomes 2135 but 2300.4 is only rounded to
// 2300. By the step, 117.5 / 5 = 23.5 goes up to 24 x 5 = 120, and 112.4 / 5 = 22.48 down to 110.
TEST(HousedeskRoomSearchOptions, RoundingByListOrStep)
{
    tWidthSettings standard;
    const std::vector<int> openings{510,  635,  760,  885,  1010, 1135, 1260,
                                    1385, 1510, 1635, 1760, 1885, 2010, 2135};
    tWidthSettings stepped;
    stepped.mode = 1;
    stepped.step = 5;
    tWidthSettings noStep = stepped;
    noStep.step = 0;
    tWidthSettings other;
    other.mode = 2;
    const struct {
        const char* what;
        // A reference to one of the locals above, so these must be declared before the table and
        // outlive it.
        const tWidthSettings& settings;
        std::vector<int> list;
        double x;
        double rounded;
    } rows[] = {
        {"nearest standard width", standard, openings, 700.0, 760.0},
        {"equal distance: the smaller", standard, openings, 697.5, 635.0},
        {"beyond 1.05 x the largest: to the millimetre", standard, openings, 2300.4, 2300.0},
        {"up to 1.05 x the largest: the largest", standard, openings, 2240.0, 2135.0},
        {"below the list", standard, openings, 100.0, 510.0},
        {"empty list", standard, {}, 123.4, 123.4},
        {"step 5, half way: up", stepped, {}, 117.5, 120.0},
        {"step 5, nearer below", stepped, {}, 112.4, 110.0},
        {"step 0", noStep, {}, 112.4, 112.4},
        {"unknown mode", other, openings, 700.0, 700.0},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(roundToStandard(row.x, row.list, row.settings), row.rounded) << row.what;
}

// Gives each test an application whose setting variables are defined and then filled with known
// values. A test changes them through m_store or queues answers for the dialog, and then checks
// the store or the global widthSettings(). Since the driver, the store pointer and the width
// settings are shared by the whole process, both SetUp and TearDown put state back.
class HousedeskRoomSearchSettings : public PrivateHostFixture {
protected:
    HousedeskRoomSearchSettings() : PrivateHostFixture("housedesk_roomsearch") {}
    void SetUp() override
    {
        PrivateHostFixture::SetUp();
        host::app::uiDriver().reset();
        m_app = std::make_unique<app::CApp>(nullptr, shared::ApplicationParts{});
        m_store = app::settingsStore();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(m_store, nullptr);
        m_app->defineVariables1(m_store);
        m_app->defineVariables2(m_store);
        // The user's settings outlive a drawing: each test starts from the defaults.
        m_store->set("GM_WALL_WIDTH_MODE", 0, 5);
        m_store->set("GM_WIDTH_ROUNDTO", 1, 5);
        m_store->set("GM_WALL_WIDTHS", CString("115;175;240;300;360;"), 5);
        m_store->set("GM_OPENING_WIDTHS",
                     CString("510;635;760;885;1010;1135;1260;1385;1510;1635;1760;1885;2010;2135;"),
                     5);
        m_store->set("GM_MIXED_TEMP", 1, 5);
        m_store->set("GM_OPP_APPARTMENT_HEATED", 1, 5);
        m_store->set("GM_ROOM_LABEL_BLOCK", CString("GMRoomLabel.dwg"), 1);
    }
    void TearDown() override
    {
        // Counted before the driver is reset. A leftover answer means that the dialog ended, or
        // never opened, before the test's script was played to its end.
        EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 0u) << "an answer was not used";
        host::app::uiDriver().reset();
        m_app->onUnload();
        m_app.reset();
        // These accessors return references, so the assignments clear the module-wide pointers
        // themselves. Without resetting widthSettings() too, the lists read by one test would
        // still be there in the next.
        app::settingsStore() = nullptr;
        app::translationModule() = nullptr;
        widthSettings() = tWidthSettings();
        PrivateHostFixture::TearDown();
    }
    // Queues one step of a dialog run: the controls to fill, in the given order, then the button.
    // The button "-" leaves the dialog open, so that the next queued answer goes on in the same
    // run.
    static void answer(std::vector<std::pair<std::string, std::string>> controls,
                       const std::string& button)
    {
        host::app::uiDriver().queueDialogAnswer(
            {"CDlgRoomSearchOptions", std::move(controls), button});
    }
    // Every setting the dialog edits, as one text.
    std::string settingsText() const
    {
        // With all the settings in one string, a single comparison proves that a cancelled or
        // refused dialog changed none of them.
        std::string text;
        for (const char* key : {"GM_WALL_WIDTH_MODE", "GM_WIDTH_ROUNDTO", "GM_MIXED_TEMP",
                                "GM_OPP_APPARTMENT_HEATED"})
            text += std::string(key) + "=" + std::to_string(m_store->getInt(key, 0, -99)) + ";";
        for (const char* key : {"GM_WALL_WIDTHS", "GM_OPENING_WIDTHS", "GM_ROOM_LABEL_BLOCK"})
            text += std::string(key) + "=" + m_store->getString(key, 0).str() + ";";
        return text;
    }

    std::unique_ptr<app::CApp> m_app;
    // Not owned: a copy of the pointer in app::settingsStore(), valid for use between SetUp and
    // TearDown.
    TARVEXVARS* m_store = nullptr;
};

TEST_F(HousedeskRoomSearchSettings, DefaultsRoundOpeningsByTheListAndWallsByTheStep)
{
    readWidthSettings();
    EXPECT_EQ(widthSettings().wallWidths, (std::vector<int>{115, 175, 240, 300, 360}));
    ASSERT_EQ(widthSettings().openingWidths.size(), 14u);
    EXPECT_DOUBLE_EQ(roundOpeningWidth(700.0), 760.0);
    EXPECT_DOUBLE_EQ(roundOpeningWidth(697.5), 635.0);
    EXPECT_DOUBLE_EQ(roundOpeningWidth(2300.4), 2300.0);
    // 250 is 10 from 240 and 50 from 300, so the list decides here; the step of 1 would have left
    // 250 as it is.
    EXPECT_DOUBLE_EQ(roundWallWidth(250.0), 240.0);

    // "Zeichnungsmaße verwenden" with the step 5: the lists are not read at all.
    ASSERT_TRUE(m_store->set("GM_WALL_WIDTH_MODE", 1, 5));
    ASSERT_TRUE(m_store->set("GM_WIDTH_ROUNDTO", 5, 5));
    // Rounding works on the global widthSettings(), so changes in the store count only after this
    // second read. It must also empty the lists that the first read filled.
    readWidthSettings();
    EXPECT_TRUE(widthSettings().wallWidths.empty());
    EXPECT_TRUE(widthSettings().openingWidths.empty());
    EXPECT_DOUBLE_EQ(roundWallWidth(117.5), 120.0);
    EXPECT_DOUBLE_EQ(roundWallWidth(112.4), 110.0);
    // The same 697.5 that the list took to 635 is now 139.5 steps of 5, rounded up to 140 x 5 =
    // 700.
    EXPECT_DOUBLE_EQ(roundOpeningWidth(697.5), 700.0);
}

// The two lists are treated differently. "240;;115" splits into 240, 0, 115, and the wall list
// drops the 0 before sorting. "900;0;;760;" holds a written zero and an empty piece, which both
// reach the sorted opening list as 0.
TEST_F(HousedeskRoomSearchSettings, ListsAreCleanedAndSortedButStoredAsTheUserWroteThem)
{
    ASSERT_TRUE(m_store->set("GM_WALL_WIDTHS", CString("240;;115"), 5));
    ASSERT_TRUE(m_store->set("GM_OPENING_WIDTHS", CString("900;0;;760;"), 5));
    readWidthSettings();
    EXPECT_EQ(widthSettings().wallWidths, (std::vector<int>{115, 240}));
    // Zeros stay in the opening list.
    EXPECT_EQ(widthSettings().openingWidths, (std::vector<int>{0, 0, 760, 900}));
    EXPECT_EQ(m_store->getString("GM_WALL_WIDTHS", 1), CString("240;;115"));
    EXPECT_EQ(m_store->getString("GM_OPENING_WIDTHS", 1), CString("900;0;;760;"));
}

TEST_F(HousedeskRoomSearchSettings, DialogOkStoresTheModeAndStepCancelStoresNothing)
{
    const std::string before = settingsText();
    // The same edits as in the OK run below, so that only the button can explain why nothing is
    // stored.
    answer({{"Zeichnungsmasse", "1"}, {"RundenAuf", "5"}, {"Mischtemperatur", "0"}}, "Abbrechen");
    EXPECT_EQ(runRoomSearchOptions(), IDCANCEL);
    EXPECT_EQ(settingsText(), before);

    // Kept as an object, because the checks after DoModal() need its label text and the enabled
    // state of its controls, which runRoomSearchOptions() does not hand out.
    CDlgRoomSearchOptions dialog;
    answer({{"Zeichnungsmasse", "1"}, {"RundenAuf", "5"}, {"Mischtemperatur", "0"}}, "OK");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(m_store->getInt("GM_WALL_WIDTH_MODE", 0, -1), 1);
    EXPECT_EQ(m_store->getInt("GM_WIDTH_ROUNDTO", 0, -1), 5);
    EXPECT_EQ(m_store->getInt("GM_MIXED_TEMP", 0, -1), 0);
    EXPECT_EQ(m_store->getInt("GM_OPP_APPARTMENT_HEATED", 0, -1), 1);
    // The list fields were disabled on OK, yet their stored text must survive for a later return
    // to the standard widths.
    EXPECT_EQ(m_store->getString("GM_WALL_WIDTHS", 0), CString("115;175;240;300;360;"));
    // The label block kept its setting, although the dialog shows only its short name.
    EXPECT_EQ(m_store->getString("GM_ROOM_LABEL_BLOCK", 1), CString("GMRoomLabel.dwg"));
    EXPECT_EQ(dialog.labelBlock(), CString("GMRoomLabel"));
    // With the drawing's own widths only the step can be edited.
    EXPECT_FALSE(dialog.GetDlgItem(CDlgRoomSearchOptions::kWallWidths)->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CDlgRoomSearchOptions::kOpeningWidths)->IsWindowEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(CDlgRoomSearchOptions::kRoundTo)->IsWindowEnabled());
}

TEST_F(HousedeskRoomSearchSettings, DialogEnablesOnlyTheFieldsOfTheChosenMode)
{
    const std::string before = settingsText();
    // Standard widths (the default): the step cannot be typed into, so the answer does not fit
    // and the dialog ends without storing.
    answer({{"RundenAuf", "5"}}, "OK");
    EXPECT_EQ(runRoomSearchOptions(), IDCANCEL);
    // After switching to the drawing's widths the lists cannot be typed into.
    answer({{"Zeichnungsmasse", "1"}}, "-");
    // Played in the same dialog run as the answer before it: the mode is switched first, then the
    // typing into the disabled list makes the run end with IDCANCEL.
    answer({{"Wandstaerken", "100;"}}, "OK");
    EXPECT_EQ(runRoomSearchOptions(), IDCANCEL);
    // The label block is shown, not typed.
    answer({{"Raumbeschrifter", "Other"}}, "OK");
    EXPECT_EQ(runRoomSearchOptions(), IDCANCEL);
    EXPECT_EQ(settingsText(), before);

    answer({{"Zeichnungsmasse", "1"}}, "-");
    // The order of the controls matters: "Standardmasse" must come first, as it enables the two
    // lists that are filled after it.
    answer({{"Standardmasse", "1"}, {"Wandstaerken", "100;200;"}, {"Oeffnungsmasse", "800;"}},
           "OK");
    EXPECT_EQ(runRoomSearchOptions(), IDOK);
    EXPECT_EQ(m_store->getInt("GM_WALL_WIDTH_MODE", 0, -1), 0);
    EXPECT_EQ(m_store->getString("GM_WALL_WIDTHS", 0), CString("100;200;"));
    EXPECT_EQ(m_store->getString("GM_OPENING_WIDTHS", 0), CString("800;"));
}

TEST_F(HousedeskRoomSearchSettings, ChosenLabelBlockIsStoredRelativeToTheModuleFolderOnly)
{
    // Queued ahead of the run, because the file choice opens from inside the dialog. The button
    // "RaumbeschrifterWaehlen" takes this path and leaves the dialog open for the OK that follows.
    host::app::uiDriver().queueFileAnswer((m_dir / "labels" / "MyLabel.dwg").string());
    answer({}, "RaumbeschrifterWaehlen");
    answer({}, "OK");
    CDlgRoomSearchOptions dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(m_store->getString("GM_ROOM_LABEL_BLOCK", 1),
              CString((m_dir / "labels" / "MyLabel.dwg").string().c_str()));
    // TearDown counts only dialog answers, so the use of the file answer is checked here.
    EXPECT_EQ(host::app::uiDriver().pendingFileAnswers(), 0u);

    // The folder is compared without regard to case and cut off together with its slash:
    // "/OPT/TVX/Raum.dwg" under "/opt/tvx" leaves "Raum.dwg". A path outside the folder, or an
    // empty folder, keeps the full path.
    const struct {
        const char* chosen;
        const char* folder;
        const char* setting;
    } rows[] = {
        {"/opt/tvx/Data/Labels/Raum.dwg", "/opt/tvx", "Data/Labels/Raum.dwg"},
        {"/OPT/TVX/Raum.dwg", "/opt/tvx", "Raum.dwg"},
        {"/home/me/Raum.dwg", "/opt/tvx", "/home/me/Raum.dwg"},
        {"/home/me/Raum.dwg", "", "/home/me/Raum.dwg"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(labelBlockSettingFor(row.chosen, row.folder), CString(row.setting)) << row.chosen;
}

} // namespace
} // namespace housedesk::rooms
