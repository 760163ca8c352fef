// Drawings whose one reference in model space nests blocks 4 to 8 deep, each inserting the next
// ten times (10^4 to 10^8 lines once expanded), and a chain of 2,429 blocks of which every fiftieth
// inserts the next twice: the extents of the reference, worked out after the drawing changed
// (cold) and asked again (kept), and PLOT of a sheet with a viewport onto it. The extents must
// grow with the definitions (a few more per level), not with the expansion (tenfold per level);
// a plot draws what it shows up to the bound on expanding references and is refused beyond it at
// the cost of the definitions.
#include "bench/BenchHost.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"
#include "tests/support/NestedBlocksDrawing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

fs::path benchFolder()
{
    return fs::temp_directory_path() / ("tvx_nested_bench_" + std::to_string(::getpid()));
}

void startBareHost()
{
    static bool started = false;
    if (!started) {
        host::session::startHost(privateHostOptions(benchFolder()), nullptr, nullptr);
        started = true;
    }
}

// The fanned-out blocks of `levels` levels (turned: each reference its own way) with a sheet
// onto them; the reference's id.
ObjectId fillFannedOut(host::db::Database& db, int levels, bool turned = false)
{
    const ObjectId reference = tvxtest::addFannedOutBlocks(db, levels, "B", turned);
    return tvxtest::addSheetOnto(db, tvxtest::fannedOutWidth(levels)) ? reference : ObjectId();
}

ObjectId fillChain(host::db::Database& db)
{
    return tvxtest::addBlockChain(db);
}

// A change of the drawing, so that what is kept per block is worked out anew.
void touch(ObjectId reference)
{
    ObjectPtr<host::db::BlockReference> open(reference, OpenMode::ForWrite);
    if (open)
        open->setPosition(open->position());
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double coldExtents = 0; // s
    double keptExtents = 0; // s
    double plot = 0;        // s
    bool plotted = false;
};

// A new drawing filled by `fill`; its reference's extents cold and kept (the best of a few runs),
// and, with a sheet, PLOT of it.
Figures measure(const std::function<ObjectId(host::db::Database&)>& fill, bool sheet)
{
    startBareHost();
    Figures figures;
    if (!host::app::documentManager().newDocument())
        return figures;
    const ObjectId reference = fill(*host::db::workingDatabase());
    figures.coldExtents = figures.keptExtents = 1e9;
    for (int run = 0; run < 5; ++run) {
        touch(reference);
        figures.coldExtents =
            std::min(figures.coldExtents, secondsOf([&] {
                         benchmark::DoNotOptimize(
                             ObjectPtr<host::db::BlockReference>(reference)->getGeomExtents());
                     }));
        figures.keptExtents =
            std::min(figures.keptExtents, secondsOf([&] {
                         benchmark::DoNotOptimize(
                             ObjectPtr<host::db::BlockReference>(reference)->getGeomExtents());
                     }));
    }
    if (sheet) {
        host::editor::Editor& editor = host::editor::editor();
        const fs::path pdf = benchFolder() / "tief.pdf";
        editor.commandLine().appendScript({"FILEDIA", "0", "-LAYOUT", "Set", "Blatt"}, "bench");
        editor.runInput();
        touch(reference);
        figures.plot = secondsOf([&] {
            editor.commandLine().appendScript({"PLOT", pdf.string()}, "bench");
            editor.runInput();
        });
        std::error_code ec;
        figures.plotted = fs::exists(pdf, ec);
        fs::remove(pdf, ec);
    }
    (void)host::app::documentManager().closeDocument(host::app::documentManager().curDocument());
    return figures;
}

void extentsOfNestedBlocks(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Figures figures =
            measure([&](host::db::Database& db) { return fillFannedOut(db, levels); }, false);
        state.SetIterationTime(figures.coldExtents);
    }
    state.counters["lines_expanded"] = std::pow(10.0, levels);
}
BENCHMARK(extentsOfNestedBlocks)->DenseRange(4, 8)->UseManualTime()->Unit(benchmark::kMicrosecond);

void plotOfNestedBlocks(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    bool plotted = false;
    for (auto _ : state) {
        const Figures figures =
            measure([&](host::db::Database& db) { return fillFannedOut(db, levels); }, true);
        plotted = figures.plotted;
        state.SetIterationTime(figures.plot);
    }
    state.counters["plotted"] = plotted ? 1 : 0;
}
BENCHMARK(plotOfNestedBlocks)->DenseRange(4, 8)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bench runner's rows: for each depth the extents cold and kept and the plot, and the growth
// from 4 to 8 levels against the expansion's 10,000-fold.
int printTable()
{
    std::vector<Figures> byDepth;
    for (int levels = 4; levels <= 8; ++levels) {
        byDepth.push_back(
            measure([&](host::db::Database& db) { return fillFannedOut(db, levels); }, true));
        const Figures& f = byDepth.back();
        const std::string depth =
            std::to_string(levels) + " levels (10^" + std::to_string(levels) + " lines)";
        benchTableRow("nested blocks, extents cold: " + depth, f.coldExtents * 1e6, 0, "us", 0,
                      "grows with the definitions", true, "-");
        benchTableRow("nested blocks, extents kept: " + depth, f.keptExtents * 1e6, 0, "us", 0,
                      "grows with the definitions", true, "-");
        benchTableRow(std::string("nested blocks, PLOT of a sheet (") +
                          (f.plotted ? "drawn" : "refused") + "): " + depth,
                      f.plot * 1e3, 0, "ms", 0, levels <= 5 ? "drawn" : "refused",
                      f.plotted == (levels <= 5), "-");
    }
    const double growth = byDepth.back().coldExtents / byDepth.front().coldExtents;
    benchTableRow("nested blocks, extents cold 8 levels / 4 levels (expansion: 10^4)", growth, 0,
                  "x", 0, "< 10", growth < 10, "-");
    const double refused = byDepth[4].plot / byDepth[2].plot;
    benchTableRow("nested blocks, PLOT refused 8 levels / 6 levels (expansion: 10^2)", refused, 0,
                  "x", 0, "< 3", refused < 3, "-");
    const Figures turned =
        measure([](host::db::Database& db) { return fillFannedOut(db, 8, true); }, false);
    benchTableRow("nested blocks, extents cold: 8 levels, every reference turned its own way",
                  turned.coldExtents * 1e3, 0, "ms", 0, "< 1000 ms", turned.coldExtents < 1.0, "-");
    const Figures chain = measure(fillChain, false);
    benchTableRow("chain of 2,429 blocks (2^49 paths), extents cold", chain.coldExtents * 1e3, 0,
                  "ms", 0, "< 1000 ms", chain.coldExtents < 1.0, "-");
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
