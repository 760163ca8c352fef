// The splash window: shown only with an image, kept up for its minimum time on the host's clock.
#include "platform/basekit/CDynSplashWnd.h"

#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the splash window on the event loop's clock, which the tests move by hand with advance
// instead of waiting. The window is one instance shared by all tests, so SetUp destroys it and
// sets its text and minimum time anew. A printer gathers the lines the window writes into m_lines,
// which serve as the record of what was shown and closed.
class CDynSplashWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::app::eventLoop().reset();
        host::app::uiDriver().setPrinter(
            [this](std::string_view line) { m_lines.emplace_back(line); });
        m_image =
            fs::temp_directory_path() / ("basekit_splash_" + std::to_string(::getpid()) + ".png");
        std::ofstream(m_image) << "png";
        splash().Destroy();
        splash().SetText("");
        splash().SetMinShowTime(3000);
        // Cleared last, so that lines written while the window is being reset do not count for the
        // test.
        m_lines.clear();
    }
    void TearDown() override
    {
        splash().Destroy();
        host::app::eventLoop().reset();
        // The printer holds a pointer to this fixture and must go before the fixture does.
        host::app::uiDriver().setPrinter(nullptr);
        fs::remove(m_image);
    }
    static CDynSplashWnd& splash() { return CDynSplashWnd::GetInstance(); }
    fs::path m_image;
    std::vector<std::string> m_lines;
};

TEST_F(CDynSplashWndTest, ReleasedEarlyItStaysForItsMinimumTime)
{
    ASSERT_TRUE(splash().SetImageFile(m_image.c_str()));
    splash().Show(true, nullptr);
    splash().SetText("Module werden geladen ...");
    host::app::eventLoop().advance(1000);
    splash().SetText("");
    splash().Show(false, nullptr);
    EXPECT_TRUE(splash().IsVisible());
    // 1000 have passed before the release, so this makes 2999, one short of the minimum of 3000;
    // the next step of 1 reaches it and closes the window.
    host::app::eventLoop().advance(1999);
    EXPECT_TRUE(splash().IsVisible());
    host::app::eventLoop().advance(1);
    EXPECT_FALSE(splash().IsVisible());
    // The empty text set just before the release writes no line of its own.
    const std::vector<std::string> expected = {
        "Splash: " + m_image.string(), "Splash: Module werden geladen ...", "Splash: closed"};
    EXPECT_EQ(m_lines, expected);
}

TEST_F(CDynSplashWndTest, ReleasedLateItClosesAtOnce)
{
    ASSERT_TRUE(splash().SetImageFile(m_image.c_str()));
    splash().Show(true, nullptr);
    host::app::eventLoop().advance(3000);
    splash().Show(false, nullptr);
    EXPECT_FALSE(splash().IsVisible());
}

TEST_F(CDynSplashWndTest, WithoutImageNothingIsShownButTheTextIsKept)
{
    EXPECT_FALSE(splash().SetImageFile((m_image.string() + ".fehlt").c_str()));
    splash().Show(true, nullptr);
    splash().SetText("Planungs-Modul wird geladen...");
    EXPECT_FALSE(splash().IsVisible());
    EXPECT_EQ(splash().GetText(), "Planungs-Modul wird geladen...");
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(CDynSplashWndTest, DestroyClosesAtOnceAndCancelsThePendingClose)
{
    ASSERT_TRUE(splash().SetImageFile(m_image.c_str()));
    splash().Show(true, nullptr);
    splash().Show(false, nullptr);
    splash().Destroy();
    EXPECT_FALSE(splash().IsVisible());
    // Runs well past the minimum of 3000: a close still pending from the release would fire here
    // and add a third line.
    host::app::eventLoop().advance(5000);
    EXPECT_EQ(m_lines.size(), 2u); // shown, closed once
}

} // namespace
