// Tests of the command-button palette base: one entry per control id, and only a plain click on
// a button's id runs its command.
#include "plantools/drafting/CCommandButtonsDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class RecordingButtonPalette : public CCommandButtonsDialog {
public:
    RecordingButtonPalette() : CCommandButtonsDialog(3075, nullptr) {}

    void OnCommandButton(int controlId, const CString& command) override
    {
        runs.emplace_back(controlId, command.GetString());
    }

    std::vector<std::pair<int, std::string>> runs;
};

} // namespace

TEST(CommandButtonsTest, AnIdAddedAgainKeepsItsEntryAndButtonAndTakesTheNewCommand)
{
    RecordingButtonPalette palette;
    palette.AddCommandButton(1001, "Fasen", 0, "Fasen", "ANFASEN\r");
    palette.AddCommandButton(1002, "Runden", 1, "Runden", "ANRUNDEN\r");
    const CButton* button = palette.commandButtons().front().button.get();

    CString& text = palette.AddCommandButton(1001, "Fasen2", 5, "anders", "._MULTIPLE ._FILLET\r");

    ASSERT_EQ(palette.commandButtons().size(), 2u);
    const auto& entry = palette.commandButtons().front();
    EXPECT_EQ(entry.button.get(), button);
    EXPECT_STREQ(entry.command.GetString(), "._MULTIPLE ._FILLET\r");
    EXPECT_STREQ(text.GetString(), "._MULTIPLE ._FILLET\r");
    // Picture and tooltip are the entry's own business.
    EXPECT_EQ(entry.imageIndex, 0);
    EXPECT_STREQ(entry.tooltip.GetString(), "Fasen");
    // The control still answers to its first name.
    ASSERT_TRUE(palette.pressButton("Fasen"));
    ASSERT_EQ(palette.runs.size(), 1u);
    EXPECT_EQ(palette.runs[0], std::make_pair(1001, std::string("._MULTIPLE ._FILLET\r")));
}

TEST(CommandButtonsTest, OnlyAPlainCommandOnAButtonIdRunsItsCommand)
{
    RecordingButtonPalette palette;
    palette.AddCommandButton(1001, "Fasen", 0, "Fasen", "ANFASEN\r");
    int ownHandlerRuns = 0;
    palette.AddControl(1500, "Mehrfach", mfc::ControlKind::Button);
    palette.setClickHandler(1500, [&] { ++ownHandlerRuns; });
    palette.setClickHandler(1001, [&] { ++ownHandlerRuns; });

    // A focus notification on the button's id runs nothing.
    EXPECT_FALSE(palette.OnCmdMsg(1001, 6, nullptr, nullptr));
    EXPECT_TRUE(palette.runs.empty());
    EXPECT_EQ(palette.lastCommandId(), 1001);

    // A click runs the command, then the palette's own handler for the same id.
    EXPECT_TRUE(palette.OnCmdMsg(1001, 0, nullptr, nullptr));
    ASSERT_EQ(palette.runs.size(), 1u);
    EXPECT_EQ(palette.runs[0].second, "ANFASEN\r");
    EXPECT_EQ(ownHandlerRuns, 1);

    // A control that is no command button reaches only its own handler.
    EXPECT_FALSE(palette.OnCmdMsg(1500, 0, nullptr, nullptr));
    EXPECT_EQ(palette.runs.size(), 1u);
    EXPECT_EQ(ownHandlerRuns, 2);
    EXPECT_EQ(palette.lastCommandId(), 1500);
}
