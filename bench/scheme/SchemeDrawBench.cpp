// The scheme draw pipeline on drinking-water schemes of 5 to 20 storeys by 30 strands, every
// side holding two symbols: preparation, storey records, layout, measuring and placing, and the
// chains of every storey strand drawn as pipes off their risers, with the fittings pass and the
// report of open pipe ends. Each run
// draws into a fresh drawing, as a user's first draw does; reports growth with the cell count
// and the process's peak memory.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDrawing.h"
#include "plantools/SchemeGenerator/SgDrawingTrades.h"
#include "plantools/app/FrameworkComponents.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/fittings/EntityOps.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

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
    FrameworkHelpers::appendKomponente("ZEICHNEN", "ZEICHNEN", "ZEICHNEN", 7, 25);
    FrameworkHelpers::appendMedium("Kaltwasser", "TWK", "TWK", 4, -1, "Continuous");
    auto* blocks = cast<SymbolTable>(db->blockTableId().object());
    for (const char* name : kBlocks) {
        const ObjectId id = *blocks->add(std::make_unique<BlockTableRecord>(name));
        auto* block = cast<BlockTableRecord>(id.object());
        (void)block->appendEntity(
            std::make_unique<Line>(Point3d(-150, 0, 0), Point3d(150, 300, 0)));
        (void)block->appendEntity(
            std::make_unique<Circle>(Point3d(0, 150, 0), host::geom::Vector3d::kZAxis, 100));
        // The cold-water point the pipe of its chain ends at.
        auto point =
            std::make_unique<AttributeDefinition>(Point3d(-150, 0, 0), "", "KW1", "KW1", 10.0);
        point->setInvisible(true);
        (void)block->appendEntity(std::move(point));
    }
    return db;
}

std::unique_ptr<CSgFiler> makeScheme(int storeys, int strands)
{
    auto doc = std::make_unique<CSgFiler>();
    doc->newScheme(CSgFiler::kSanitary);
    for (int i = 0; i < storeys; ++i) {
        doc->insertStorey(i);
        doc->getStorey(i).Height = 3000;
    }
    for (int j = 0; j < strands; ++j) {
        doc->insertStrang(j);
        doc->getStrangData(j).MaxPipeType = 8;
    }
    for (int i = 0; i < storeys; ++i)
        for (int j = 0; j < strands; ++j)
            for (int side = 0; side < 2; ++side)
                for (int slot = 0; slot < 2; ++slot)
                    doc->getSymbol({i, j, side, slot})
                        .setBlockName(kBlocks[(i + j + side + slot) % 3]);
    return doc;
}

// Every storey strand becomes one cold-water chain that leaves its riser; the risers follow.
class BenchDrawing : public CSgDrawingSanitary {
public:
    using CSgDrawingSanitary::CSgDrawingSanitary;
    int drawScheme() override
    {
        for (int i = 0; i < storeyCount; ++i)
            for (int j : drawnStrands) {
                auto chain = buildStrandChain(i, j, 8, nullptr);
                if (!chain)
                    continue;
                chain->setSkipOfFirstStrang(1);
                finishChain(chain, CString());
            }
        drawAllChains();
        for (int j : drawnStrands) {
            const SG::tStrangLane& lane = getDocument()->getStrangData(j).lanes[0];
            if (lane.positions.empty())
                continue;
            const double x = getRiserX(j, 8);
            const tLineSeg run = lane.getRun();
            addCreatedId(addLineOnLayer(Point3d(x, run.m_start.y, 0), Point3d(x, run.m_end.y, 0),
                                        lane.layerId));
        }
        return 1;
    }
};

int countLines(Database& db)
{
    int n = 0;
    auto* model = cast<BlockTableRecord>(db.modelSpaceId().object());
    for (ObjectId id : model->entityIds()) {
        n += ObjectPtr<Line>(id) ? 1 : 0;
    }
    return n;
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
    int pipes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Database> db = makeDrawing();
        auto store = std::make_unique<TARVEXVARS>(db.get());
        plantools::app::settingsStore() = store.get();
        std::unique_ptr<CSgFiler> doc = makeScheme(storeys, strands);
        auto drawing = std::make_unique<BenchDrawing>(doc.get());
        state.ResumeTiming();

        const bool ok = drawing->Draw(SG::tDrawOptions());

        state.PauseTiming();
        drawn = 0;
        auto* model = cast<BlockTableRecord>(db->modelSpaceId().object());
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<BlockReference> ref(id); ref)
                drawn += cast<BlockTableRecord>(ref->blockTableRecord().object())
                                     ->name()
                                     .rfind("S_", 0) == 0
                             ? 1
                             : 0;
        pipes = countLines(*db);
        drawing.reset();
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
    else if (pipes < storeys * strands * 4)
        state.SkipWithError("the chains were not piped");
    state.counters["symbols"] = static_cast<double>(drawn);
    state.counters["pipes"] = pipes;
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
