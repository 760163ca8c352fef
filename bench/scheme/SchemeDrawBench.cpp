// The scheme draw pipeline on drinking-water schemes of 5 to 20 storeys by 30 strands, every
// side holding two symbols: preparation, storey records, layout, measuring and placing. Each run
// draws into a fresh drawing, as a user's first draw does; reports growth with the cell count
// and the process's peak memory.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDrawing.h"
#include "plantools/app/FrameworkComponents.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/DrawingObjects.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

using namespace host::db;
using host::geom::Point3d;

const char* const kBlocks[] = {"S_461", "S_BENCH_A", "S_BENCH_B"};

// A drawing as a user has it: a system, plan type and trade chosen, the symbol blocks at hand.
std::unique_ptr<Database> makeDrawing()
{
    auto db = std::make_unique<Database>();
    setWorkingDatabase(db.get());
    plantools::app::defineFrameworkComponents();
    tvxAnlageRecord system;
    system.dictKey = system.layerKey = system.designation = "A";
    tvxAnlagenManager::instance().appendRec(system);
    tvxAnlagenManager::instance().setActSelection("A");
    tvxPlanartRecord plan;
    plan.dictKey = plan.layerKey = plan.designation = "S";
    tvxPlanartenManager::instance().appendRec(plan);
    tvxPlanartenManager::instance().setActSelection("S");
    tvxGewerkRecord trade;
    trade.dictKey = trade.layerKey = trade.designation = "S";
    tvxGewerkeManager::instance().appendRec(trade);
    FrameworkHelpers::appendMedium("ohne Medium", "$OHNE$", "X", 256, -1, "Continuous");
    auto* blocks = cast<SymbolTable>(db->blockTableId().object());
    for (const char* name : kBlocks) {
        const ObjectId id = *blocks->add(std::make_unique<BlockTableRecord>(name));
        auto* block = cast<BlockTableRecord>(id.object());
        (void)block->appendEntity(
            std::make_unique<Line>(Point3d(-150, 0, 0), Point3d(150, 300, 0)));
        (void)block->appendEntity(
            std::make_unique<Circle>(Point3d(0, 150, 0), host::geom::Vector3d::kZAxis, 100));
    }
    return db;
}

std::unique_ptr<CSgFiler> makeScheme(int storeys, int strands)
{
    auto doc = std::make_unique<CSgFiler>();
    doc->newScheme(CSgFiler::kSanitary);
    for (int i = 0; i < storeys; ++i)
        doc->insertStorey(i);
    for (int j = 0; j < strands; ++j)
        doc->insertStrang(j);
    for (int i = 0; i < storeys; ++i)
        for (int j = 0; j < strands; ++j)
            for (int side = 0; side < 2; ++side)
                for (int slot = 0; slot < 2; ++slot)
                    doc->getSymbol({i, j, side, slot})
                        .setBlockName(kBlocks[(i + j + side + slot) % 3]);
    return doc;
}

long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_DrawScheme(benchmark::State& state)
{
    const int storeys = static_cast<int>(state.range(0));
    const int strands = 30;
    std::size_t drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Database> db = makeDrawing();
        auto store = std::make_unique<TARVEXVARS>(db.get());
        plantools::app::settingsStore() = store.get();
        std::unique_ptr<CSgFiler> doc = makeScheme(storeys, strands);
        state.ResumeTiming();

        const bool ok = doc->getDrawing()->Draw(SG::tDrawOptions());

        state.PauseTiming();
        auto* model = cast<BlockTableRecord>(db->modelSpaceId().object());
        drawn = model->entityIds().size();
        if (!ok)
            state.SkipWithError("the scheme was not drawn");
        doc.reset();
        plantools::app::settingsStore() = nullptr;
        store.reset();
        setWorkingDatabase(nullptr);
        db.reset();
        state.ResumeTiming();
    }
    if (drawn != static_cast<std::size_t>(storeys * strands * 4))
        state.SkipWithError("not every symbol was drawn");
    state.counters["symbols"] = static_cast<double>(drawn);
    state.counters["peak_kB"] = static_cast<double>(peakMemoryKb());
    state.SetComplexityN(storeys * strands);
}

BENCHMARK(BM_DrawScheme)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
