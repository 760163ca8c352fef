// Tests of the headless UI driver: message box defaults and answers, dialog and file answers.
#include "platform/host/app/UiDriver.h"

#include <gtest/gtest.h>

using namespace host::app;

TEST(UiDriver, MessageBoxDefaultButtonFollowsTypeBits)
{
    struct Row {
        unsigned type;
        int expected;
    };
    const Row rows[] = {
        {0x00, kIdOk},      // MB_OK
        {0x01, kIdOk},      // MB_OKCANCEL
        {0x101, kIdCancel}, // MB_OKCANCEL | MB_DEFBUTTON2
        {0x02, kIdAbort},   // MB_ABORTRETRYIGNORE
        {0x202, kIdIgnore}, // ... | MB_DEFBUTTON3
        {0x03, kIdYes},     // MB_YESNOCANCEL
        {0x103, kIdNo},
        {0x203, kIdCancel},
        {0x04 | 0x20, kIdYes}, // MB_YESNO | MB_ICONQUESTION
        {0x104, kIdNo},
        {0x304, kIdYes},   // a fourth button that the set lacks falls back to the
                           // first
        {0x05, kIdRetry},  // MB_RETRYCANCEL
        {0x06, kIdCancel}, // MB_CANCELTRYCONTINUE
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(UiDriver::defaultButton(row.type), row.expected);
    }
}

TEST(UiDriver, MessageBoxPrintsAndTakesQueuedAnswerFirst)
{
    UiDriver driver;
    std::vector<std::string> lines;
    driver.setPrinter([&](std::string_view l) { lines.emplace_back(l); });
    driver.queueMessageBoxAnswer(kIdNo);
    EXPECT_EQ(driver.messageBox("Planbench", "Weiter?", 0x24), kIdNo);
    EXPECT_EQ(driver.messageBox("Planbench", "Fehler", 0x10), kIdOk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Planbench] (32) Weiter?");
    EXPECT_EQ(lines[1], "[Planbench] (16) Fehler");
}

// Answers are matched by the dialog's name, not by their order: an answer naming another dialog
// is passed over and stays for it; one naming none answers the next dialog that comes.
TEST(UiDriver, DialogAnswerGoesOnlyToNamedDialog)
{
    UiDriver driver;
    driver.queueDialogAnswer({"Settings", {{"Width", "20"}}, "OK", "a.scr:1"});
    driver.queueDialogAnswer({"", {}, "Cancel", "a.scr:2"});
    driver.queueDialogAnswer({"Other", {}, "OK", "a.scr:3"});
    auto any = driver.takeDialogAnswer("Third");
    ASSERT_TRUE(any);
    EXPECT_EQ(any->button, "Cancel");
    EXPECT_FALSE(driver.takeDialogAnswer("Third"));
    EXPECT_TRUE(driver.nextAnswerNames("Other"));
    EXPECT_FALSE(driver.nextAnswerNames("Third"));
    auto other = driver.takeDialogAnswer("Other");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->source, "a.scr:3");
    // The answer for a dialog that never came is named with its line.
    EXPECT_EQ(
        driver.unusedAnswers(),
        std::vector<std::string>{
            "a.scr:1: the answer for dialog \"Settings\" was not used: no such dialog came."});
    auto first = driver.takeDialogAnswer("Settings");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->controls.at(0).second, "20");
    EXPECT_TRUE(driver.unusedAnswers().empty());
}

// A dialog takes the first given of the answers naming it and those naming none, whatever waits
// for other dialogs; its answers go in the order given, and those left are named in that order.
TEST(UiDriver, ADialogTakesTheFirstGivenOfItsAnswersAndThoseNamingNone)
{
    UiDriver driver;
    for (int i = 0; i < 1000; ++i)
        driver.queueDialogAnswer({"Never", {}, "OK", "a.scr:" + std::to_string(i + 1)});
    driver.queueDialogAnswer({"Units", {}, "first", "b.scr:1"});
    driver.queueDialogAnswer({"", {}, "any", "b.scr:2"});
    driver.queueDialogAnswer({"Units", {}, "second", "b.scr:3"});
    driver.queueDialogAnswer({"PointStyle", {}, "point", "b.scr:4"});
    EXPECT_TRUE(driver.queuedAnswerNames("Units"));
    EXPECT_TRUE(driver.queuedAnswerNames(""));
    for (const char* button : {"first", "any", "second"}) {
        auto answer = driver.takeDialogAnswer("Units");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->button, button);
    }
    EXPECT_FALSE(driver.queuedAnswerNames("Units"));
    EXPECT_FALSE(driver.takeDialogAnswer("Units"));
    EXPECT_FALSE(driver.queuedAnswerNames(""));
    EXPECT_EQ(driver.pendingDialogAnswers(), 1001u);

    // Given again after all were taken, an answer naming none comes before a later named one.
    driver.queueDialogAnswer({"", {}, "any again", "b.scr:5"});
    driver.queueDialogAnswer({"PointStyle", {}, "point again", "b.scr:6"});
    for (const char* button : {"point", "any again", "point again"}) {
        auto answer = driver.takeDialogAnswer("PointStyle");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->button, button);
    }
    const std::vector<std::string> unused = driver.unusedAnswers();
    ASSERT_EQ(unused.size(), 1000u);
    EXPECT_EQ(unused.front(),
              "a.scr:1: the answer for dialog \"Never\" was not used: no such dialog came.");
    EXPECT_EQ(unused.back().substr(0, 11), "a.scr:1000:");
    driver.reset();
    EXPECT_EQ(driver.pendingDialogAnswers(), 0u);
    EXPECT_FALSE(driver.queuedAnswerNames("Never"));
}

TEST(UiDriver, UnansweredDialogRequestsCancelOnce)
{
    UiDriver driver;
    std::vector<std::string> lines;
    driver.setPrinter([&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_FALSE(driver.takeFileAnswer());
    driver.reportUnanswered("dialog \"Settings\"");
    EXPECT_TRUE(driver.takeCancelRequest());
    EXPECT_FALSE(driver.takeCancelRequest());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Settings"), std::string::npos);
}
