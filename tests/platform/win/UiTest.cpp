// Tests of ticks, timers and message boxes over the host's loop and UI driver.
#include "platform/win/WinUi.h"

#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises the Win32 tick, timer and message box calls against a host loop whose time moves only
// when a test advances it. Timer callbacks land in s_calls and printed boxes in m_printed. The
// host loop and UI driver outlive a single test, so the fixture resets them before and after each
// one.
class WinUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::app::eventLoop().reset();
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(
            [this](std::string_view line) { m_printed.emplace_back(line); });
        s_calls.clear();
    }
    void TearDown() override
    {
        host::app::eventLoop().reset();
        host::app::uiDriver().reset();
        // The printer captures this fixture, so it must be gone before the fixture is destroyed.
        host::app::uiDriver().setPrinter(nullptr);
        // One test switches to the monotonic clock; the others need ticks that follow the loop.
        win::setTickClock(win::TickClock::HostLoop);
    }

    struct Call {
        HWND window;
        UINT_PTR id;
        DWORD ticks;
    };
    static void record(HWND window, UINT message, UINT_PTR id, DWORD ticks)
    {
        EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
        s_calls.push_back({window, id, ticks});
    }
    // Static because record is a plain callback without a user pointer; SetUp must therefore clear
    // it.
    static inline std::vector<Call> s_calls;
    std::vector<std::string> m_printed;
};

TEST_F(WinUi, ThreadTimerFiresOnVirtualTimeUntilKilled)
{
    const DWORD start = GetTickCount();
    // Without a window the requested 77 is not binding, so the test goes on with the returned id.
    const UINT_PTR id = SetTimer(nullptr, 77, 100, &WinUi::record);
    ASSERT_NE(id, 0u);
    // 350 ms pass the deadlines at 100, 200 and 300; the one at 400 stays pending.
    host::app::eventLoop().advance(350);
    ASSERT_EQ(s_calls.size(), 3u);
    for (std::size_t i = 0; i < s_calls.size(); ++i) {
        EXPECT_EQ(s_calls[i].window, nullptr);
        EXPECT_EQ(s_calls[i].id, id);
        // A callback sees the time it was due, not the end of the advance: start + 100, + 200, +
        // 300.
        EXPECT_EQ(s_calls[i].ticks, start + 100 * (i + 1));
    }
    EXPECT_EQ(GetTickCount(), start + 350);
    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_FALSE(KillTimer(nullptr, id));
    host::app::eventLoop().advance(1000);
    EXPECT_EQ(s_calls.size(), 3u);
}

TEST_F(WinUi, WindowTimerWithTheSameIdIsReplaced)
{
    const HWND window = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(SetTimer(window, 5, 100, &WinUi::record), 5u);
    EXPECT_EQ(SetTimer(window, 5, 300, &WinUi::record), 5u);
    // Had the 100 ms timer survived its replacement, this would record three further calls.
    host::app::eventLoop().advance(300);
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].window, window);
    EXPECT_EQ(s_calls[0].id, 5u);
    EXPECT_TRUE(KillTimer(window, 5));
    EXPECT_FALSE(KillTimer(window, 5));
    EXPECT_EQ(SetTimer(window, 6, 100, nullptr), 0u);
}

TEST_F(WinUi, MessageBoxIsPrintedAndAnsweredByQueueOrDefault)
{
    // Yes is the default button of this box, so getting IDNO shows that the queued answer was
    // used.
    host::app::uiDriver().queueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, "Soll die Lage korrigiert werden?", "TARVEX",
                          MB_YESNO | MB_ICONEXCLAMATION),
              IDNO);
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_NE(m_printed[0].find("TARVEX"), std::string::npos);
    EXPECT_NE(m_printed[0].find("Soll die Lage korrigiert werden?"), std::string::npos);
    // 48 is MB_ICONEXCLAMATION alone; combined with MB_YESNO (4) the style would read 52.
    EXPECT_NE(m_printed[0].find("48"), std::string::npos);
    // Unanswered: the default button, the second one here.
    EXPECT_EQ(MessageBox(nullptr, "Weiter?", "TARVEX", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Fertig", "TARVEX", MB_OK), IDOK);
}

TEST_F(WinUi, MonotonicTicksDoNotFollowTheVirtualClock)
{
    win::setTickClock(win::TickClock::Monotonic);
    const DWORD before = GetTickCount();
    host::app::eventLoop().advance(10'000'000);
    // Ticks following the virtual clock would differ by the full 10,000,000; real time barely
    // moves here.
    EXPECT_LT(GetTickCount() - before, 10'000'000u);
}

} // namespace
