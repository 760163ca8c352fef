// PURGE of a chain of unused blocks, each inserting the next, as a user runs it on a drawing of
// 2,000, 4,000 and 8,000 such blocks: every block goes in one run, and the time grows with the
// chain (a walk over the drawing for every block taken made it grow with its square).
#include "bench/BenchHost.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/session/HostSession.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

void startBareHost()
{
    static bool started = false;
    if (!started) {
        host::session::startHost(
            privateHostOptions(fs::temp_directory_path() /
                               ("tvx_purge_bench_" + std::to_string(::getpid()))),
            nullptr, nullptr);
        started = true;
    }
}

// A new drawing holding `count` blocks K0 ... K(count-1), each inserting the next, the last a
// line; nothing inserts K0.
bool newChain(int count)
{
    startBareHost();
    if (!host::app::documentManager().newDocument())
        return false;
    host::db::Database& db = *host::db::workingDatabase();
    ObjectId next;
    for (int i = count - 1; i >= 0; --i) {
        ObjectPtr<host::db::SymbolTable> table(db.blockTableId(), OpenMode::ForWrite);
        const auto id =
            table->add(std::make_unique<host::db::BlockTableRecord>("K" + std::to_string(i)));
        if (!id)
            return false;
        table.close();
        ObjectPtr<host::db::BlockTableRecord> block(*id, OpenMode::ForWrite);
        std::unique_ptr<host::db::Entity> part;
        if (next.isNull())
            part = std::make_unique<host::db::Line>(host::geom::Point3d(0, 0, 0),
                                                    host::geom::Point3d(1, 0, 0));
        else
            part = std::make_unique<host::db::BlockReference>(host::geom::Point3d(), next);
        if (!block->appendEntity(std::move(part)))
            return false;
        next = *id;
    }
    return true;
}

// The processor seconds of PURGE on a new chain of `count` blocks; negative when it failed or
// left a block of the chain.
double purgeChain(int count)
{
    if (!newChain(count))
        return -1.0;
    const double seconds = benchRunScript({"PURGE", "", ""}, "bench");
    const bool all =
        host::db::workingDatabase()->findBlock("K0").isNull() &&
        host::db::workingDatabase()->findBlock("K" + std::to_string(count - 1)).isNull();
    (void)host::app::documentManager().closeDocument(host::app::documentManager().curDocument());
    return all ? seconds : -1.0;
}

void BM_PurgeChain(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double seconds = purgeChain(count);
        if (seconds < 0) {
            state.SkipWithError("PURGE failed or left a block of the chain");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["blocks"] = count;
}
BENCHMARK(BM_PurgeChain)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The bench runner's rows: the time at each size and the growth from 2,000 to 8,000 blocks,
// 4 for linear growth, 16 for quadratic.
int printTable()
{
    double first = 0, last = 0;
    for (const int count : {2000, 4000, 8000}) {
        const double seconds = purgeChain(count);
        benchTableRow("PURGE of a chain of " + std::to_string(count) + " blocks", seconds * 1e3, 0,
                      "ms", 0, "all purged", seconds >= 0, "-");
        (count == 2000 ? first : last) = seconds;
    }
    const double growth = first > 0 ? last / first : 0;
    benchTableRow("PURGE of a chain, 8,000 / 2,000 blocks (linear: 4, quadratic: 16)", growth, 0,
                  "x", 0, "< 8", growth > 0 && growth < 8, "-");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--table") == 0)
            return printTable();
    return runBenchmarks(argc, argv);
}
