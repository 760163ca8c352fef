// The drainage net analysis as the generator runs it before drawing (rebuild, collector splits,
// outlets and the flow walk) on documents of 1,000 to 100,000 pipe lines in one net: copies of a
// small roof net with a collector that a ground pipe splits, connection pipes from drains ending
// on collectors, and collectors meeting end to end. Only the analysis is timed; building the
// document is not. Reports the time per line (flat when the analysis is linear), wall and
// processor time, and the peak memory.
#include "plantools/drainage/NetAnalysis.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

namespace {

constexpr int kColumns = 50;
constexpr double kPitchX = 6000.0;
constexpr double kPitchY = 4000.0;
constexpr int kLinesPerCopy = 10;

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

void addLine(DG::tNet& net, int kind, DG::Point2d a, DG::Point2d b, double ox, double oy)
{
    DG::tPipeline* pipe = net.addPipeline();
    pipe->pipeType = kind;
    pipe->coord = {{a.x + ox, a.y + oy}, {b.x + ox, b.y + oy}};
    pipe->getDraw()->screenPoints = {{0, 0}};
}

void addCopy(DG::tNet& net, double ox, double oy)
{
    addLine(net, DG::kGroundPipe, {2000, 0}, {2000, -1000}, ox, oy);
    addLine(net, DG::kCollectingPipe, {0, 0}, {4000, 0}, ox, oy);
    addLine(net, DG::kCollectingPipe, {0, 1000}, {0, 0}, ox, oy);
    addLine(net, DG::kCollectingPipe, {4000, 1000}, {4000, 0}, ox, oy);
    const DG::Point2d drains[] = {{500, 500},  {1500, 500}, {2500, 500},
                                  {3500, 500}, {0, 1500},   {4000, 1500}};
    for (const DG::Point2d& d : drains) {
        const DG::Point2d to = d.y == 500 ? DG::Point2d(d.x, 0) : DG::Point2d(d.x, 1000);
        addLine(net, DG::kConnectingPipe, d, to, ox, oy);
        net.append(std::make_unique<DG::tSymbol>(DG::kRoofDrainSymbol, "DACHABLAUF_X",
                                                 DG::Point2d(d.x + ox, d.y + oy)));
    }
}

void BM_DrainageNetAnalysis(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const int copies = lines / kLinesPerCopy;
    double fastest = std::numeric_limits<double>::infinity();
    double leastProcessor = std::numeric_limits<double>::infinity();
    std::size_t outlets = 0, tPieces = 0;
    for (auto _ : state) {
        CDgFiler doc;
        doc.roofs.emplace_back();
        doc.roofs.back().coord = {{0, 0}, {1, 0}, {1, 1}};
        DG::tNet& net = doc.systems[1].nets[0];
        for (int c = 0; c < copies; ++c)
            addCopy(net, (c % kColumns) * kPitchX, (c / kColumns) * kPitchY);
        DG::tNetAnalysis analysis(&doc);
        const double cpuStart = processSeconds();
        const auto start = std::chrono::steady_clock::now();
        analysis.rebuild();
        analysis.splitCollectors();
        analysis.placeOutlets();
        const auto end = std::chrono::steady_clock::now();
        leastProcessor = std::min(leastProcessor, processSeconds() - cpuStart);
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        fastest = std::min(fastest, seconds);
        outlets = analysis.outletSymbols().size();
        tPieces = analysis.tPieces().size();
    }
    if (outlets != static_cast<std::size_t>(copies) || tPieces != static_cast<std::size_t>(copies))
        state.SkipWithError("the analysis did not find every copy's outlet and T-piece");
    state.counters["us_per_line"] = fastest / lines * 1e6;
    state.counters["cpu_us_per_line"] = leastProcessor / lines * 1e6;
    state.counters["outlets"] = static_cast<double>(outlets);
    state.counters["peak_MB"] = peakMegabytes();
}

BENCHMARK(BM_DrainageNetAnalysis)
    ->Arg(1000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrainageNetAnalysis)
    ->Arg(10000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrainageNetAnalysis)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
