// The search for open pipe ends, as the scheme drawing's error report runs it (the connection
// engine indexes the drawing's points, then lists the open ends on the pipe layers), on drawings
// of 1,000 to 100,000 pipes: copies of a small network with a chain of bends, a tee, a pipe off
// a connection point and a joint whose ends lie a little apart. Only the index and the search
// are timed; building the drawing is not. Reports the time per pipe (wall and processor time) and
// the peak memory. Each size runs warm (from the caches the last run left) and cold (after the
// caches were filled with other bytes).
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr int kColumns = 100;
constexpr double kPitchX = 10000.0;
constexpr double kPitchY = 5000.0;
constexpr int kPipesPerNetwork = 10;
constexpr int kOpenEndsPerNetwork = 8;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The processor time of this process: on a shared machine the steadier figure.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct Drawing {
    host::db::Database database;
    ObjectId layer;
    ObjectId block;

    Drawing()
    {
        host::db::setWorkingDatabase(&database);
        ObjectPtr<host::db::SymbolTable> layers(database.layerTableId(), OpenMode::ForWrite);
        layer = *layers->add(std::make_unique<host::db::LayerTableRecord>("H-VL"));
        ObjectPtr<host::db::SymbolTable> blocks(database.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("Heizkoerper"));
    }
    ~Drawing() { host::db::setWorkingDatabase(nullptr); }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    void addPipe(const Point3d& a, const Point3d& b)
    {
        auto line = std::make_unique<host::db::Line>(a, b);
        line->setLayer(layer);
        (void)database.appendToModelSpace(std::move(line));
    }

    void addComponent(const Point3d& point)
    {
        const ObjectId id = *database.appendToModelSpace(
            std::make_unique<host::db::BlockReference>(Point3d(), block));
        ObjectPtr<host::db::BlockReference> reference(id, OpenMode::ForWrite);
        (void)reference->appendAttribute(std::make_unique<host::db::Attribute>(point, "", "VL"));
    }

    // Ten pipes with eight open ends: a chain of four (its two far ends), a tee of three (its
    // three far ends), one off a radiator's point (its far end) and two whose joint lies 0.3
    // apart, within the point tolerance (their far ends).
    void addNetwork(const Vector3d& o)
    {
        const Point3d chain[] = {
            {0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {2000, 1000, 0}, {2000, 2000, 0}};
        for (int k = 1; k < 5; ++k)
            addPipe(chain[k - 1] + o, chain[k] + o);
        const Point3d centre = Point3d(3000, 500, 0) + o;
        addPipe(Point3d(3000, 0, 0) + o, centre);
        addPipe(centre, Point3d(3000, 1000, 0) + o);
        addPipe(centre, Point3d(3500, 500, 0) + o);
        addComponent(Point3d(4000, 0, 0) + o);
        addPipe(Point3d(4000, 0, 0) + o, Point3d(4000, 800, 0) + o);
        addPipe(Point3d(5000, 0, 0) + o, Point3d(5000, 700, 0) + o);
        addPipe(Point3d(5000.3, 700, 0) + o, Point3d(5600, 700, 0) + o);
    }
};

// More bytes than the last-level cache holds, written over before a cold run: the drawing and
// the engine's tables then come from memory, as after a user's other work, where a warm run of a
// small drawing finds them all in the core's own caches.
std::vector<char>& cacheSweeper()
{
    static std::vector<char> bytes = [] {
        const long lastLevel = sysconf(_SC_LEVEL3_CACHE_SIZE) > 0 ? sysconf(_SC_LEVEL3_CACHE_SIZE)
                                                                  : sysconf(_SC_LEVEL2_CACHE_SIZE);
        const std::size_t size =
            std::clamp<std::size_t>(2 * static_cast<std::size_t>(std::max(lastLevel, 0L)),
                                    std::size_t(64) << 20, std::size_t(1) << 30);
        return std::vector<char>(size, 1);
    }();
    return bytes;
}

void sweepCaches()
{
    std::vector<char>& bytes = cacheSweeper();
    for (std::size_t k = 0; k < bytes.size(); k += 64)
        ++bytes[k];
    benchmark::DoNotOptimize(bytes.data());
}

void runOpenPipeEnds(benchmark::State& state, bool cold)
{
    const int pipes = static_cast<int>(state.range(0));
    const int copies = pipes / kPipesPerNetwork;
    Drawing drawing;
    for (int c = 0; c < copies; ++c)
        drawing.addNetwork({(c % kColumns) * kPitchX, (c / kColumns) * kPitchY, 0.0});
    CConnEngine engine;
    double fastest = std::numeric_limits<double>::infinity();
    double leastProcessor = std::numeric_limits<double>::infinity();
    std::size_t found = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            sweepCaches();
            state.ResumeTiming();
        }
        const double cpuStart = processSeconds();
        const auto start = std::chrono::steady_clock::now();
        engine.indexDrawingPoints(&drawing.database);
        std::vector<Point3d> ends;
        engine.findOpenPipeEnds({drawing.layer}, ends);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        fastest = std::min(fastest, seconds);
        leastProcessor = std::min(leastProcessor, processSeconds() - cpuStart);
        found = ends.size();
    }
    if (found != static_cast<std::size_t>(copies * kOpenEndsPerNetwork))
        state.SkipWithError("the search did not find every copy's open ends");
    state.counters["us_per_pipe"] = fastest / pipes * 1e6;
    state.counters["cpu_us_per_pipe"] = leastProcessor / pipes * 1e6;
    state.counters["open_ends"] = static_cast<double>(found);
    // The cold runs' process also holds the bytes that sweep the caches.
    if (!cold)
        state.counters["peak_MB"] = peakMegabytes();
}

void BM_OpenPipeEnds(benchmark::State& state)
{
    runOpenPipeEnds(state, false);
}

void BM_OpenPipeEndsCold(benchmark::State& state)
{
    runOpenPipeEnds(state, true);
}

// The smaller drawings run more often: their fastest run is then as little disturbed by other
// work on the machine as that of the larger ones.
BENCHMARK(BM_OpenPipeEnds)
    ->Arg(1000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPipeEnds)
    ->Arg(10000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPipeEnds)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPipeEndsCold)
    ->Arg(1000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPipeEndsCold)
    ->Arg(10000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPipeEndsCold)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
