// Tests of the UI loop: posted work, repeating timers, virtual time, the tick bound.
#include "platform/host/app/EventLoop.h"

#include <gtest/gtest.h>

#include <vector>

using host::app::EventLoop;

TEST(EventLoop, TimersFireInDueOrderOnVirtualTime)
{
    EventLoop loop;
    std::vector<std::pair<char, uint64_t>> fired;
    // Declared before the call because the callback captures it by reference; the id is assigned
    // before the loop runs and calls the callback.
    unsigned a = 0;
    a = loop.setTimer(300, [&] {
        fired.push_back({'a', loop.nowMs()});
        // The count covers the entries of both timers. The firings are a at 300, b at 500 and a at
        // 600, so the third entry is a's second tick, which kills it.
        if (fired.size() >= 3)
            loop.killTimer(a);
    });
    unsigned b = 0;
    b = loop.setTimer(500, [&] {
        fired.push_back({'b', loop.nowMs()});
        loop.killTimer(b);
    });
    EXPECT_TRUE(loop.runUntilIdle());
    // a at 300 and 600, b at 500, a at 900 (third tick kills it)... b is killed after its first.
    std::vector<std::pair<char, uint64_t>> expected = {{'a', 300}, {'b', 500}, {'a', 600}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(loop.nowMs(), 600u);
}

TEST(EventLoop, PostedWorkRunsBeforeTimersAndCanPostMore)
{
    EventLoop loop;
    std::vector<int> order;
    unsigned t = 0;
    // Even a timer with no delay waits until posted work is done, including work that was posted
    // by other posted work.
    t = loop.setTimer(0, [&] {
        order.push_back(3);
        loop.killTimer(t);
    });
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(2); });
    });
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EventLoop, NeverStoppingTimerIsCutShort)
{
    EventLoop loop;
    unsigned ticks = 0;
    loop.setTimer(10, [&] { ++ticks; });
    EXPECT_FALSE(loop.runUntilIdle());
    // The timer repeats until the bound ends the run, and the false result tells this from an idle
    // loop. Virtual time has then moved 10 ms for each tick.
    EXPECT_EQ(ticks, EventLoop::kMaxTicksPerRun);
    EXPECT_EQ(loop.nowMs(), 10u * EventLoop::kMaxTicksPerRun);
}

TEST(EventLoop, AdvanceFiresOnlyWhatFallsDue)
{
    EventLoop loop;
    unsigned ticks = 0;
    unsigned id = loop.setTimer(3000, [&] { ++ticks; });
    EXPECT_TRUE(loop.advance(2999));
    EXPECT_EQ(ticks, 0u);
    // Time adds up over calls: 2999 ms is one short of the 3000 ms due time, and the next single
    // millisecond fires the timer.
    EXPECT_TRUE(loop.advance(1));
    EXPECT_EQ(ticks, 1u);
    EXPECT_EQ(loop.nowMs(), 3000u);
    loop.killTimer(id);
    EXPECT_FALSE(loop.hasTimer(id));
    // With its only timer killed the loop is idle at once, so the tick count stays at 1.
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(ticks, 1u);
}
