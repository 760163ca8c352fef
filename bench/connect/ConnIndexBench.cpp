// Point index of the connection engine: 10,000 to 100,000 pipe lines with one component for
// every ten lines, indexed and every connection point looked up; reports growth with size.
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/host/db/DrawingObjects.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace host::db;
using host::geom::Point3d;

struct BenchDrawing {
    std::unique_ptr<Database> db;
    std::vector<Point3d> connectionPoints;
};

// Lines of 7.5 units on a 10-unit grid; each component is a radiator with a flow and a return
// attribute standing on the free ends of two of the lines.
BenchDrawing buildDrawing(int lines)
{
    BenchDrawing out;
    out.db = std::make_unique<Database>();
    auto* blocks = cast<SymbolTable>(out.db->blockTableId().object());
    const ObjectId heaterBlock = *blocks->add(std::make_unique<BlockTableRecord>("HK_22"));
    auto* model = cast<BlockTableRecord>(out.db->modelSpaceId().object());
    const int columns = 500;
    for (int i = 0; i < lines; ++i) {
        const double x = (i % columns) * 10.0 + 0.125;
        const double y = (i / columns) * 10.0 + 0.375;
        (void)model->appendEntity(std::make_unique<Line>(Point3d(x, y, 0), Point3d(x + 7.5, y, 0)));
    }
    for (int c = 0; c < lines / 10; ++c) {
        const int i = c * 10;
        const double x = (i % columns) * 10.0 + 0.125;
        const double y = (i / columns) * 10.0 + 0.375;
        auto reference = std::make_unique<BlockReference>(Point3d(x, y, 0), heaterBlock);
        BlockReference* ref = reference.get();
        (void)model->appendEntity(std::move(reference));
        const Point3d flow(x, y, 0);
        const Point3d back(x + 17.5, y, 0);
        (void)ref->appendAttribute(std::make_unique<Attribute>(flow, "", "VL"));
        (void)ref->appendAttribute(std::make_unique<Attribute>(back, "", "RL"));
        out.connectionPoints.push_back(flow);
        out.connectionPoints.push_back(back);
    }
    return out;
}

void BM_IndexAndLookUp(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    BenchDrawing drawing = buildDrawing(lines);
    CConnEngine engine;
    int found = 0;
    for (auto _ : state) {
        engine.indexDrawingPoints(drawing.db.get());
        found = 0;
        for (const Point3d& point : drawing.connectionPoints) {
            ObjectId pipe, attribute, owner;
            found += engine.findPipeEndAtPoint(point, pipe);
            found += engine.findAttributeAtPoint(point, attribute, owner);
        }
        benchmark::DoNotOptimize(found);
    }
    // Every point stands on a pipe end and on its own attribute.
    if (found != 2 * static_cast<int>(drawing.connectionPoints.size()))
        state.SkipWithError("a connection point was not found in the index");
    state.counters["points"] = static_cast<double>(drawing.connectionPoints.size());
    state.SetComplexityN(lines);
}

BENCHMARK(BM_IndexAndLookUp)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
