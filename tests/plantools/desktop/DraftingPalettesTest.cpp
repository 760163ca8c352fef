// The drafting palettes: the draw-and-modify layout for a width, what the buttons paste, the
// property switches over EIGWECHSMODUS, node and slash excluding each other, an overlong search
// text refused, and the chamfer factor taken into the settings.
#include "plantools/desktop/DraftingPalettes.h"
#include "plantools/desktop/AnnotationPalettes.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace plantools::desktop;

namespace {

// Takes the next pasted input off the queue, or gives no value when none is waiting; each call
// therefore moves on by one input.
std::optional<std::string> paletteInput()
{
    return host::editor::editor().commandLine().nextInput("Befehl: ");
}

// Five buttons share a row, with gaps of 3 between them and at both edges. For width 158 that is 5
// x 28 + 6 x 3 = 158, and the 17 buttons need four rows, so the height is 4 x 28 + 5 x 3 = 127.
TEST(DrawUtilsLayout, ButtonsFollowTheWidth)
{
    struct Case {
        int width, side, rows, perRow, height;
    } cases[] = {
        {158, 28, 4, 5, 127},
        {118, 20, 4, 5, 95},
        {198, 36, 4, 5, 159},
    };
    for (const Case& c : cases) {
        const DrawUtilsLayout layout = layoutDrawUtils(c.width, CDlgDrawUtils::kCount);
        ASSERT_EQ(layout.buttons.size(), 17u) << c.width;
        EXPECT_EQ(layout.buttons[0], CRect(3, 3, 3 + c.side, 3 + c.side)) << c.width;
        EXPECT_EQ(layout.height, c.height) << c.width;
        // The button at index perRow is the first of the second row and starts at the left edge
        // again.
        EXPECT_EQ(layout.buttons[c.perRow].left, 3) << c.width;
        // The last button of the first row: for side 28 its left edge is 3 + 4 x 31 = 127, and its
        // right edge at 155 leaves the closing gap of 3.
        EXPECT_EQ(layout.buttons[c.perRow - 1].left, 3 + (c.perRow - 1) * (c.side + 3));
    }
    const DrawUtilsLayout pinned = layoutDrawUtils(158, CDlgDrawUtils::kCount);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(pinned.buttons[i].top, 3 + 31 * (i / 5)) << i; // rows at 3, 34, 65, 96
    // Six gaps of 3 take 18 already, more than the width of 17, so the layout gives an empty list
    // instead of buttons with no or negative size.
    EXPECT_TRUE(layoutDrawUtils(17, 17).buttons.empty()) << "no room for a button";
}

class DraftingPalettesTest : public StoreHostFixture {
protected:
    DraftingPalettesTest() : StoreHostFixture("tvx_draftpal") {}
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function. The wrapper stops
        // this one as well, so the test does not run on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        // Empties the queue by reading until nothing comes back, so each test starts with the
        // inputs of its own buttons.
        while (paletteInput()) {
        }
    }
};

TEST_F(DraftingPalettesTest, DrawUtilsButtonsPasteTheirCommands)
{
    CDlgDrawUtils palette;
    ASSERT_TRUE(palette.Create(CDlgDrawUtils::kTemplateId, nullptr));
    CRect rect;
    ASSERT_TRUE(palette.GetDlgItemRect(3094, rect));
    // Third column and second row of the 158 wide layout: left 3 + 2 x 31 = 65, top 3 + 31 = 34,
    // each side 28 long.
    EXPECT_EQ(rect, CRect(65, 34, 93, 62));
    EXPECT_EQ(palette.GetTooltip(3094), "Drehen um Basispunkt");
    ASSERT_TRUE(palette.pressButton("DrehenUmBasispunkt"));
    EXPECT_EQ(paletteInput(), std::optional<std::string>("_rotateRaster"));
    // The button was pressed by its control name; the palette must have mapped it to the same id
    // whose rectangle and tooltip were checked above.
    EXPECT_EQ(palette.lastCommandId(), 3094);
    ASSERT_TRUE(palette.pressButton("Abrunden"));
    EXPECT_EQ(paletteInput(), std::optional<std::string>("_fillet"));
    // A notification other than a click runs nothing.
    palette.OnCmdMsg(3087, 6, nullptr, nullptr);
    EXPECT_EQ(paletteInput(), std::nullopt);
    palette.DestroyWindow();
}

TEST_F(DraftingPalettesTest, EditCommandButtonsPasteAndStandInOneColumn)
{
    CDlgEditierBefehle palette;
    ASSERT_TRUE(palette.Create(CDlgEditierBefehle::kTemplateId, nullptr));
    EXPECT_EQ(palette.commandButtons().size(), 15u);
    ASSERT_TRUE(palette.pressButton("Verbinden"));
    EXPECT_EQ(paletteInput(), std::optional<std::string>("TVXVERBINDEN"));
    ASSERT_TRUE(palette.pressButton("Abrunden"));
    // Both commands arrive as one input with a blank between them, so a single read returns the
    // complete text.
    EXPECT_EQ(paletteInput(), std::optional<std::string>("._MULTIPLE ._FILLET"));
    CRect first, last;
    ASSERT_TRUE(palette.GetDlgItemRect(1943, first));
    ASSERT_TRUE(palette.GetDlgItemRect(1481, last));
    EXPECT_EQ(last.left, first.left);
    // Fifteen buttons in one column are 14 steps apart, each a button height plus a gap of 3. The
    // ids do not rise with the position: 1943 is the first button and 1481 the last.
    EXPECT_EQ(last.top, first.top + 14 * (first.Height() + 3));
    CString caption;
    palette.GetDlgItemText(1951, caption);
    EXPECT_EQ(caption, "Kopieren + Drehen <");
    palette.DestroyWindow();
}

TEST_F(DraftingPalettesTest, PropertySwitchesReadAndWriteTheModeBits)
{
    // The mode is a sum of bits: 5 = 1 + 4 switches on colour and linetype and leaves the layer
    // bit, 2, off.
    m_store->make("EIGWECHSMODUS", 5, 0);
    CDlgEigenschaften palette;
    ASSERT_TRUE(palette.Create(CDlgEigenschaften::kTemplateId, nullptr));
    EXPECT_EQ(palette.IsDlgButtonChecked(CDlgEigenschaften::kColour), 1u);
    EXPECT_EQ(palette.IsDlgButtonChecked(CDlgEigenschaften::kLayer), 0u);
    EXPECT_EQ(palette.IsDlgButtonChecked(CDlgEigenschaften::kLinetype), 1u);
    ASSERT_TRUE(palette.setControlValue("Linienstaerke", "1"));
    ASSERT_TRUE(palette.setControlValue("Farbe", "0"));
    // Switching lineweight on adds 8 and switching colour off takes away 1, so 5 becomes 12. The
    // linetype bit, 4, must survive both changes.
    EXPECT_EQ(m_store->getInt("EIGWECHSMODUS", 0), 12);
    palette.DestroyWindow();
}

TEST_F(DraftingPalettesTest, NodeAndSlashExcludeEachOther)
{
    m_store->make("TEXTLINIE_KNOTEN", 1, 1);
    m_store->make("TEXTLINIE_STRICH", 0, 1);
    m_store->make("TEXTLINIE_KNOTENMODUS", 1, 1);
    m_store->make("TEXTLINIE_SELECT_MEDIUMS", 0, 1);
    m_store->make("KNOTENDURCHMESSER", 1.0, 0);
    CDlgBezugsLinie palette;
    ASSERT_TRUE(palette.Create(CDlgBezugsLinie::kTemplateId, nullptr));
    // The end-only switch belongs to the nodes: it can be used while nodes are on and is disabled
    // once the slash replaces them.
    EXPECT_TRUE(palette.GetDlgItem(CDlgBezugsLinie::kEndOnly)->IsWindowEnabled());
    ASSERT_TRUE(palette.setControlValue("Schraegstrich", "1"));
    EXPECT_EQ(palette.IsDlgButtonChecked(CDlgBezugsLinie::kNodes), 0u);
    EXPECT_FALSE(palette.GetDlgItem(CDlgBezugsLinie::kEndOnly)->IsWindowEnabled());
    EXPECT_EQ(m_store->getInt("TEXTLINIE_STRICH", 2), 1);
    // Turning the slash on has to write both settings, not only the one that was clicked;
    // otherwise the store would hold node and slash at the same time.
    EXPECT_EQ(m_store->getInt("TEXTLINIE_KNOTEN", 2), 0);
    ASSERT_TRUE(palette.setControlValue("Knoten", "1"));
    // The exclusion works in the other direction too: turning the nodes on again clears the stored
    // slash.
    EXPECT_EQ(m_store->getInt("TEXTLINIE_STRICH", 2), 0);
    ASSERT_TRUE(palette.setControlValue("Durchmesser", "1.5"));
    EXPECT_DOUBLE_EQ(m_store->getDouble("KNOTENDURCHMESSER", 2), 1.5);
    palette.DestroyWindow();
}

TEST_F(DraftingPalettesTest, SearchPaletteRefusesOverlongTextsAndPastesTheTakeCommands)
{
    m_store->make("SEARCHSTRING", CString("DN"), 0);
    m_store->make("REPLACESTRING", CString(""), 0);
    m_store->make("MATCHCASE", 0, 0);
    m_store->make("REPLACESELECT", 0, 0);
    CDlgSearchAndReplace palette;
    ASSERT_TRUE(palette.Create(CDlgSearchAndReplace::kTemplateId, nullptr));
    // Queued before the text is set, because a message box raised during that call takes its
    // answer from this queue.
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    ASSERT_TRUE(palette.setControlValue("Suchen", std::string(260, 'x')));
    EXPECT_EQ(m_store->getString("SEARCHSTRING", 2), "DN");
    CString shown;
    palette.GetDlgItemText(CDlgSearchAndReplace::kSearch, shown);
    // After the refusal the field shows the stored text again, so the display and the setting do
    // not drift apart.
    EXPECT_EQ(shown, "DN");
    // 259 characters are the longest text accepted and 260 the shortest refused, so the two calls
    // pin the limit from both sides.
    ASSERT_TRUE(palette.setControlValue("Suchen", std::string(259, 'x')));
    EXPECT_EQ(m_store->getString("SEARCHSTRING", 2).GetLength(), 259);
    ASSERT_TRUE(palette.setControlValue("Auswahl", "1"));
    EXPECT_EQ(m_store->getInt("REPLACESELECT", 2), 1);
    ASSERT_TRUE(palette.pressButton("ErsetzenWaehlen"));
    // Command and option are pasted as one input separated by a blank, unlike the desktop's
    // handlers, which paste an option as an input of its own.
    EXPECT_EQ(paletteInput(), std::optional<std::string>("_ERSETZEN _Ersetze"));
    palette.DestroyWindow();
}

TEST_F(DraftingPalettesTest, ChamferFactorGoesIntoTheSettings)
{
    m_store->make("VXD_FASENFAKTOR", 1.0, 0);
    CDlgFasenFaktor palette;
    ASSERT_TRUE(palette.Create(CDlgFasenFaktor::kTemplateId, nullptr));
    ASSERT_TRUE(palette.setControlValue("Fasenfaktor", "1.5"));
    // The text typed into the field must reach the store as a number straight away, with no button
    // pressed and the palette still open.
    EXPECT_DOUBLE_EQ(m_store->getDouble("VXD_FASENFAKTOR", 2), 1.5);
    palette.DestroyWindow();
}

} // namespace
