// A script's dialog answers: 10,000 dialogs each take their answer while a number of answers for
// a dialog that never comes wait in the queue (0 to 100,000). The time per dialog stays the same
// however many wait.
#include "platform/host/app/UiDriver.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_DialogsTakeTheirAnswers(benchmark::State& state)
{
    const auto waiting = static_cast<int>(state.range(0));
    constexpr int kDialogs = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        host::app::UiDriver driver;
        for (int i = 0; i < waiting; ++i)
            driver.queueDialogAnswer({"Raumdaten", {}, "OK", "run.scr:" + std::to_string(i + 1)});
        state.ResumeTiming();
        for (int i = 0; i < kDialogs; ++i) {
            driver.queueDialogAnswer({"Units", {{"LUPREC", "2"}}, "OK", "run.scr"});
            benchmark::DoNotOptimize(driver.takeDialogAnswer("Units"));
            benchmark::DoNotOptimize(driver.queuedAnswerNames("PointStyle"));
        }
        state.PauseTiming();
        if (driver.pendingDialogAnswers() != static_cast<size_t>(waiting))
            state.SkipWithError("an answer went to the wrong dialog");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDialogs);
}

BENCHMARK(BM_DialogsTakeTheirAnswers)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
