// Writing and reading a drawing of 100,000 entities as DXF: time per operation and peak memory.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

using namespace host::db;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr int kPerKind = 25000;

// 25,000 each of lines with extended data, circles, lightweight polylines and block references
// with one attribute, spread over a plan of 5 km by 5 km.
std::unique_ptr<Database> buildDrawing()
{
    auto db = std::make_unique<Database>();
    (void)db->registerApp("TARVEX");
    auto* layers = cast<SymbolTable>(db->layerTableId().object());
    const ObjectId pipes = *layers->add(std::make_unique<LayerTableRecord>("ROHR_HEIZUNG_VL"));
    auto* blocks = cast<SymbolTable>(db->blockTableId().object());
    const ObjectId valveId = *blocks->add(std::make_unique<BlockTableRecord>("VENTIL"));
    auto* valve = cast<BlockTableRecord>(valveId.object());
    (void)valve->appendEntity(std::make_unique<Line>(Point3d(-50, -25, 0), Point3d(50, 25, 0)));
    (void)valve->appendEntity(std::make_unique<Line>(Point3d(-50, 25, 0), Point3d(50, -25, 0)));
    (void)valve->appendEntity(
        std::make_unique<AttributeDefinition>(Point3d(0, 40, 0), "DN?", "DN", "Nennweite", 20.0));
    auto* model = cast<BlockTableRecord>(db->modelSpaceId().object());
    for (int i = 0; i < kPerKind; ++i) {
        const double x = (i % 500) * 10.0 + 0.125;
        const double y = (i / 500) * 10.0 + 0.375;
        auto line = std::make_unique<Line>(Point3d(x, y, 0), Point3d(x + 7.5, y + 2.25, 0));
        line->setLayer(pipes);
        Line* linePtr = line.get();
        (void)model->appendEntity(std::move(line));
        (void)linePtr->setXData(
            {{1001, "TARVEX"}, {1000, "VL"}, {1070, i % 7}, {1040, 28.0 + i % 5}});

        (void)model->appendEntity(
            std::make_unique<Circle>(Point3d(x + 2, y + 5, 0), Vector3d::kZAxis, 1.5));

        auto lw = std::make_unique<LwPolyline>();
        lw->appendVertex({Point2d(x, y + 1), 0.0, 0.0, 0.0});
        lw->appendVertex({Point2d(x + 4, y + 1), 0.5, 0.0, 0.0});
        lw->appendVertex({Point2d(x + 4, y + 4), 0.0, 0.0, 0.0});
        lw->appendVertex({Point2d(x, y + 4), 0.0, 0.0, 0.0});
        lw->setClosed(true);
        (void)model->appendEntity(std::move(lw));

        auto insert = std::make_unique<BlockReference>(Point3d(x + 5, y + 5, 0), valveId);
        insert->setRotation(0.25 * (i % 4));
        BlockReference* insertPtr = insert.get();
        (void)model->appendEntity(std::move(insert));
        (void)insertPtr->appendAttribute(std::make_unique<Attribute>(
            Point3d(x + 5, y + 6, 0), "DN" + std::to_string(15 + i % 6 * 5), "DN", 2.5));
    }
    db->setDbmod(0);
    return db;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes on Linux
}

const Database& drawing()
{
    static const std::unique_ptr<Database> db = buildDrawing();
    return *db;
}

const std::string& drawingText()
{
    static const std::string text = host::dxf::writeDxfString(drawing());
    return text;
}

void BM_WriteDxf(benchmark::State& state)
{
    const Database& db = drawing();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = host::dxf::writeDxfString(db);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadDxf(benchmark::State& state)
{
    const std::string& text = drawingText();
    for (auto _ : state) {
        auto db = host::dxf::readDxfString(text);
        if (!db.ok())
            state.SkipWithError(db.error().message.c_str());
        benchmark::DoNotOptimize(db);
    }
    state.counters["entities"] = 4.0 * kPerKind;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
