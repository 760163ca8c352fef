// A distance measured on the command line and put into a page's edit.
#include "platform/frame3dui/HoleAbstand.h"

#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Page {
    CWnd wnd;
    CWnd* edit;
    Page() : edit(wnd.AddControl(1755, "Abstand", mfc::ControlKind::Edit, "40")) {}
};

TEST(SendHoleAbstand, PutsTheMeasuredDistanceIntoTheEdit)
{
    struct Row {
        std::vector<std::string> input;
        int mode;
        const char* text;
    };
    // Two points 3-4-5 apart, a typed number, decimals kept or rounded away.
    const Row rows[] = {
        {{"0,0", "180,240"}, 0, "300"},    {{"10,10", "10,22.5"}, 0, "13"},
        {{"10,10", "10,22.5"}, 1, "12.5"}, {{"1250.25"}, 1, "1250.25"},
        {{"1250.25"}, 0, "1250"},          {{"0.0004"}, 1, "0"},
    };
    auto& ed = host::editor::editor();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input.front() + " mode " + std::to_string(row.mode));
        ed.reset();
        Page page;
        ed.commandLine().appendScript(row.input, "test");
        EXPECT_EQ(SendHoleAbstand(page.edit, row.mode), TRUE);
        EXPECT_EQ(page.edit->GetWindowText(), CString(row.text));
    }
    ed.reset();
}

// Distances beyond an integer's range keep their digits; one beyond a double's range (two
// points at the ends of the double's range) has none and leaves the edit as it was.
TEST(SendHoleAbstand, DistancesBeyondTheIntegersRange)
{
    auto& ed = host::editor::editor();
    const std::vector<std::string> typed = {"1e20"};
    ed.reset();
    {
        Page page;
        ed.commandLine().appendScript(typed, "test");
        EXPECT_EQ(SendHoleAbstand(page.edit, 0), TRUE);
        EXPECT_EQ(page.edit->GetWindowText(), CString("100000000000000000000"));
    }
    ed.reset();
    {
        Page page;
        ed.commandLine().appendScript({"-1e308,0", "1e308,0"}, "test");
        EXPECT_EQ(SendHoleAbstand(page.edit, 0), FALSE);
        EXPECT_EQ(page.edit->GetWindowText(), CString("40"));
    }
    ed.reset();
}

TEST(SendHoleAbstand, CancelOrNoEditLeavesEverythingAsItWas)
{
    auto& ed = host::editor::editor();
    ed.reset();
    Page page;
    EXPECT_EQ(SendHoleAbstand(page.edit, 0), FALSE) << "no answer: the user pressed Escape";
    EXPECT_EQ(page.edit->GetWindowText(), CString("40"));
    ed.reset();
    ed.commandLine().appendScript({"500"}, "test");
    EXPECT_EQ(SendHoleAbstand(nullptr, 0), FALSE);
    ed.reset();
}

} // namespace
