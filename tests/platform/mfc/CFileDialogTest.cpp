// Tests of the file chooser answered by the host's UI driver.
#include "platform/mfc/CFileDialog.h"

#include "platform/host/app/UiDriver.h"
#include "platform/win/WinUi.h"

#include <gtest/gtest.h>

namespace {

// Drives the file chooser without a screen: an answer queued in the host's UI driver becomes the
// chosen path, and a dialog that finds the queue empty returns IDCANCEL and tells the driver so.
// The driver is shared, so the test resets it before and after use.
TEST(CFileDialog, TakesTheQueuedAnswerOrIsCancelled)
{
    auto& driver = host::app::uiDriver();
    driver.reset();
    std::vector<std::string> printed;
    driver.setPrinter([&](std::string_view line) { printed.emplace_back(line); });

    driver.queueFileAnswer("C:\\Projekte\\Haus A\\Liste.v2");
    CFileDialog open(TRUE, "xlsx", nullptr, OFN_FILEMUSTEXIST, "Excel (*.xlsx)|*.xlsx||");
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "C:\\Projekte\\Haus A\\Liste.v2");
    EXPECT_EQ(open.GetFileName(), "Liste.v2");
    EXPECT_EQ(open.GetFileExt(), "v2");
    EXPECT_EQ(open.GetFileTitle(), "Liste");

    // The answer has no extension, so the default "xlsx" is appended; "Liste.v2" above keeps its
    // own.
    driver.queueFileAnswer("/tmp/export/Stueckliste");
    CFileDialog save(FALSE, "xlsx");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), "/tmp/export/Stueckliste.xlsx");

    CFileDialog unanswered(TRUE);
    unanswered.m_ofn.lpstrTitle = "Vorlage wählen";
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.cancelRequested());
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(printed.back().find("Vorlage wählen"), std::string::npos);

    driver.reset();
    // The printer captures the local vector by reference and must not outlive it.
    driver.setPrinter(nullptr);
}

} // namespace
