// N items composed from one structure workbook, as KvrnCompose does it after its dialogs: the
// module drawings read, one block and one drawing per item, the parts lists and text files
// written. The time per item must stay flat as N grows.
#include "examples/KvrnExample.h"
#include "plantools/facility/KvrnCompose.h"

#include "platform/host/db/Database.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

void composeItems(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = fs::temp_directory_path() / ("kvrn-bench-" + std::to_string(n));
    fs::remove_all(folder);
    fs::create_directories(folder / "ein");
    if (!examples::writeKvrnExample(folder / "ein", n)) {
        state.SkipWithError("the example cannot be written");
        return;
    }
    const std::string workbook = (folder / "ein" / "Struktur.xlsx").string();
    plantools::facility::kvrn::RunState run;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder / "aus");
        fs::create_directories(folder / "aus");
        auto drawing = std::make_unique<host::db::Database>();
        host::db::setWorkingDatabase(drawing.get());
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            plantools::facility::kvrnComposeRun(run, workbook, (folder / "aus").string(), ""));
        state.PauseTiming();
        host::db::setWorkingDatabase(nullptr);
        drawing.reset();
        state.ResumeTiming();
    }
    // Every fourth item is not composed.
    state.counters["items"] = n - n / 4;
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(n - n / 4),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    fs::remove_all(folder);
}

BENCHMARK(composeItems)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
