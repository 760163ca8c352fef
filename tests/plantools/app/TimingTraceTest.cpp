// Tests of TimingTrace and its named counters on the host's virtual clock.
#include "plantools/app/TimingTrace.h"

#include "platform/host/app/EventLoop.h"

#include <gtest/gtest.h>

namespace plantools::app {
namespace {

class TimingTraceTest : public ::testing::Test {
protected:
    void SetUp() override { host::app::eventLoop().reset(); }
    void TearDown() override { host::app::eventLoop().reset(); }
};

TEST_F(TimingTraceTest, NeverStartedCountsNothing)
{
    TimingStats stats;
    {
        TimingTrace trace("Load", "loading", &stats);
    }
    EXPECT_TRUE(stats.names.empty());
    EXPECT_TRUE(stats.totals.empty());
}

TEST_F(TimingTraceTest, RunningAndPausedTracesAddTheirTimeAndPrintNothing)
{
    TimingStats stats;
    // A user's standard error holds the run's errors: a timing line there reads as one.
    ::testing::internal::CaptureStderr();
    {
        TimingTrace a("Draw", "drawing", &stats);
        a.start();
        host::app::eventLoop().advance(40);
        EXPECT_EQ(a.format(), CString("Time for 'drawing': 40 msec\n"));
        EXPECT_EQ(a.format("other"), CString("Time for 'other': 40 msec\n"));
        TimingTrace b("Scan", "scanning", &stats);
        b.start();
        host::app::eventLoop().advance(10);
        b.pause();
        host::app::eventLoop().advance(100);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // b ends first: 10 ms up to its pause; a runs 150 ms.
    ASSERT_EQ(stats.names.size(), 2u);
    EXPECT_EQ(stats.names[0], CString("Scan"));
    EXPECT_EQ(stats.totals[CString("Scan")], 10u);
    EXPECT_EQ(stats.totals[CString("Draw")], 150u);
}

TEST_F(TimingTraceTest, NamedCounterKeepsFirstOrderAndSums)
{
    TimingStats stats;
    addToNamedCounter(stats, "b", 5);
    addToNamedCounter(stats, "a", 1);
    std::uint32_t* b = addToNamedCounter(stats, "b", 7);
    EXPECT_EQ(*b, 12u);
    ASSERT_EQ(stats.names.size(), 2u);
    EXPECT_EQ(stats.names[0], CString("b"));
    EXPECT_EQ(stats.names[1], CString("a"));
}

} // namespace
} // namespace plantools::app
