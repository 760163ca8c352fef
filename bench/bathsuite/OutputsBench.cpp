// Position numbering and the saw list of generated drawings with 1,000 to 100,000 profile
// blocks: the time per profile should stay flat as the drawing grows.
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/outputs/PositionNumbers.h"
#include "bathsuite/outputs/SawList.h"

#include "bench/BenchHost.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using host::db::ObjectId;

// Keeps one host and at most one open drawing for all benchmarks. Ids from `newDrawing` belong to
// that drawing, so they must not be used after the next call, which closes it.
class OutputsBenchHost {
public:
    OutputsBenchHost() : m_host("outputs_bench") {}

    // A new drawing with `count` profiles of 250 different lengths.
    std::vector<ObjectId> newDrawing(int count)
    {
        if (m_document)
            (void)host::app::documentManager().closeDocument(m_document);
        auto document = host::app::documentManager().newDocument();
        m_document = document.ok() ? *document : nullptr;
        // The variables must be defined before the next line can set one of them.
        bathsuite::app::defineBathsuiteVariables2(bathsuite::app::vars());
        bathsuite::app::vars()->set("STL_GANZEWAND", 0, bathsuite::app::kSaveConfig);
        host::db::Database* db = host::db::workingDatabase();
        ObjectId block;
        {
            // The inner scope closes the block table, open for write, before any reference is
            // appended.
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("Profil"));
        }
        std::vector<ObjectId> ids;
        ids.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // The X scale carries the length: 300 + ((i * 37) % 250) * 18, so i = 1 gives 966 and
            // i = 7 gives 462, up to 4782. As 37 and 250 share no factor, each run of 250 profiles
            // has every length once; 1,000 profiles hold each four times.
            auto ref = std::make_unique<host::db::BlockReference>(
                host::geom::Point3d(i * 10.0, 0, 0), block);
            (void)ref->setScaleFactors(host::geom::Scale3d{300.0 + (i * 37) % 250 * 18.0, 1, 1});
            ids.push_back(*db->appendToModelSpace(std::move(ref)));
        }
        return ids;
    }

private:
    BenchHost m_host;
    host::app::Document* m_document = nullptr;
};

// Made and ended by main: the host must go before the libraries' own statics do.
OutputsBenchHost* gOutputsBenchHost = nullptr;

// Valid only once the host exists, so call it from a running benchmark, not while benchmarks are
// being registered.
OutputsBenchHost& outputsBenchHost()
{
    return *gOutputsBenchHost;
}

// The rate flag gives count * iterations / time, and the invert flag turns it into seconds per
// profile: 1,000 profiles, 100 iterations in 2 s give 20 µs.
void perProfile(benchmark::State& state, int count)
{
    state.counters["profiles"] = count;
    state.counters["per_profile"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RenumberProfiles(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // Built outside the timed loop. The ids are dropped because `positionComponent` takes no
    // arguments.
    outputsBenchHost().newDrawing(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(bathsuite::outputs::positionComponent());
    perProfile(state, count);
}

void BM_SawList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<ObjectId> ids = outputsBenchHost().newDrawing(count);
    // Numbers the profiles once before the loop, so the saw list's time leaves it out.
    bathsuite::outputs::positionComponent();
    for (auto _ : state) {
        bathsuite::outputs::tSaegeliste list;
        if (!bathsuite::outputs::collectSawPieces(list, ids))
            state.SkipWithError("no saw list");
        bathsuite::outputs::listRailsOptimized(list);
        bathsuite::outputs::listPiecesSorted(list);
        benchmark::DoNotOptimize(list.rails.size());
    }
    perProfile(state, count);
}

// Needs no drawing: times the optimiser alone on plain lengths.
void BM_RailOptimiser(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<unsigned> lengths;
    // Lengths run from 300 to 4999, and i = 1 gives 3519. They repeat only after 4,700 pieces. The
    // product is an int, so counts above about 271,000 would overflow it.
    for (int i = 0; i < count; ++i)
        lengths.push_back(300u + static_cast<unsigned>((i * 7919) % 4700));
    for (auto _ : state) {
        bathsuite::outputs::CMinStabVerschnitt optimiser;
        std::vector<std::vector<unsigned>> rails;
        benchmark::DoNotOptimize(optimiser.optimize(lengths, rails));
    }
    perProfile(state, count);
}

} // namespace

BENCHMARK(BM_RenumberProfiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SawList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RailOptimiser)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarksWithHost(argc, argv, gOutputsBenchHost);
}
