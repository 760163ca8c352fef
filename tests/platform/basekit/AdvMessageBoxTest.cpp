// advMessageBox: standard and own buttons, the check box, queued answers and the default button.
#include "platform/basekit/AdvMessageBox.h"

#include "platform/host/app/UiDriver.h"
#include "platform/win/WinUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests drive message boxes without a user: answers are queued in the UI driver, advMessageBox
// is called, and the returned button, the tick and the queues left over are compared. The driver
// is shared between tests, so the fixture resets it before and after each one and sends its
// printed lines into m_lines. One form of the call takes a style and a tick and returns a Windows
// button id; the other takes a button list split at semicolons and returns an index.
class AdvMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui().reset();
        ui().setPrinter([this](std::string_view line) { m_lines.emplace_back(line); });
    }
    void TearDown() override
    {
        ui().reset();
        // The printer holds this fixture's address, so it has to go before the fixture does.
        ui().setPrinter(nullptr);
    }
    static host::app::UiDriver& ui() { return host::app::uiDriver(); }
    std::vector<std::string> m_lines;
};

TEST_F(AdvMessageBoxTest, StandardButtonsWithCheckBox)
{
    struct Case {
        const char* what;
        UINT style;
        std::vector<int> boxAnswers;
        std::vector<std::pair<std::string, std::string>> tickAnswer; // empty: none queued
        int expected;
        BOOL tickedAfter;
    };
    // 0x34 is yes and no (4) with the warning icon (0x30); 0x100 on top makes the second button
    // the default, and 0x30 alone leaves a single OK.
    const Case cases[] = {
        {"no answer: default button Yes, tick kept", 0x34, {}, {}, IDYES, TRUE},
        {"second button as default", 0x134, {}, {}, IDNO, TRUE},
        {"answered No", 0x34, {IDNO}, {}, IDNO, TRUE},
        {"tick cleared by its text", 0x34, {IDYES}, {{"Warnungen zeigen", "0"}}, IDYES, FALSE},
        {"tick cleared as Check", 0x30, {}, {{"Check", "0"}}, IDOK, FALSE},
        {"unknown check box leaves the tick", 0x30, {}, {{"Andere", "0"}}, IDOK, TRUE},
        {"bad value leaves the tick", 0x30, {}, {{"Check", "ja"}}, IDOK, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui().reset();
        for (int a : c.boxAnswers)
            ui().queueMessageBoxAnswer(a);
        if (!c.tickAnswer.empty())
            ui().queueDialogAnswer({"Hinweis", c.tickAnswer, "OK"});
        BOOL ticked = TRUE;
        EXPECT_EQ(advMessageBox("Wollen Sie wirklich Fittings entfernen?", "Hinweis", c.style,
                                "Warnungen zeigen", &ticked),
                  c.expected);
        EXPECT_EQ(ticked, c.tickedAfter);
        EXPECT_EQ(ui().pendingMessageBoxAnswers(), 0u);
        // An answer naming an unknown check box or carrying a bad value is used up as well, so it
        // can't reach a later dialog.
        EXPECT_EQ(ui().pendingDialogAnswers(), 0u);
    }
}

TEST_F(AdvMessageBoxTest, PrintsCaptionIconTextAndCheckBox)
{
    BOOL ticked = TRUE;
    advMessageBox("Achtung", "Hinweis", 0x30, "Warnungen zeigen", &ticked);
    ASSERT_EQ(m_lines.size(), 1u);
    // The icon is printed as a decimal number: 0x30 is 48.
    EXPECT_EQ(m_lines[0], "[Hinweis] (48) Achtung\n[x] Warnungen zeigen");

    m_lines.clear();
    advMessageBox("Lage?", "1;2;3", 0x20, "Stavik-Konstruktion", nullptr, nullptr);
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0], "[Stavik-Konstruktion] (32) Lage?\n[1: 1] [2: 2] [3: 3]");
}

TEST_F(AdvMessageBoxTest, OwnButtonsGiveTheIndexOfTheOnePressed)
{
    struct Case {
        const char* what;
        const char* buttons;
        std::vector<int> boxAnswers;
        int expected;
    };
    // Answers count buttons from 1 while the result counts from 0: answer 4 gives 3 with four
    // buttons, but lies outside a list of three.
    const Case cases[] = {
        {"no answer: the first button", "1;2;3", {}, 0},
        {"first button", "1;2;3", {1}, 0},
        {"last button", "1;2;3;4", {4}, 3},
        {"number beyond the buttons", "1;2;3", {4}, basekit::kClosedWithoutButton},
        {"one button", "Weiter", {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui().reset();
        for (int a : c.boxAnswers)
            ui().queueMessageBoxAnswer(a);
        EXPECT_EQ(advMessageBox("Wählen", c.buttons, 0x20, "Stavik-Konstruktion", nullptr, nullptr),
                  c.expected);
    }
}

TEST_F(AdvMessageBoxTest, WithoutCheckBoxNoDialogAnswerIsTaken)
{
    // A dialog answer queued for a later dialog stays for it.
    ui().queueDialogAnswer({"", {{"Länge", "5"}}, "OK"});
    BOOL ticked = TRUE;
    // Leaving out either the text or the tick pointer drops the check box, hence two calls.
    EXPECT_EQ(advMessageBox("Text", "Hinweis", MB_YESNO, nullptr, &ticked), IDYES);
    EXPECT_EQ(advMessageBox("Text", "Hinweis", MB_YESNO, "Warnungen zeigen", nullptr), IDYES);
    EXPECT_EQ(ui().pendingDialogAnswers(), 1u);
    EXPECT_EQ(ticked, TRUE);
}

} // namespace
