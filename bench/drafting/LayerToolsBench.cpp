// The layer manager's tree built over N framework layers (ten storeys, two media, N / 20
// components) and DELLAYER run as a user runs it on a layer of N lines among as many on another
// layer. The time per layer (per line) must stay flat as N grows.
#include "bench/BenchHost.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/drafting/commands/LayerCommands.h"
#include "plantools/drafting/commands/LayerTree.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// Times two layer tools at growing N and checks the outcome of each pass. frameworkLayers fills a
// LayerTree with pairs for all six mask parts and with the layers named from them, and the first
// benchmark builds that tree. The second starts the host once, then for each pass makes a new
// drawing, has fillLayers put lines on two layers, registers the command and drives it by a
// script. It then counts the lines left on both layers, and a wrong count ends the benchmark with
// an error.
constexpr const char* kBenchMask = "<<EEE>>_<<AA>>_<<G>>_<<PP>>_<<KKKKKKKK>>_<<MMMMMM>>";

// Adds 10 storeys x componentCount x 2 media, which equals count when count is a multiple of 20:
// 1000 gives 50 components and 10 x 50 x 2 = 1000 layers. Other counts round down, so 110 gives
// 100 layers, and below 20 the minimum of one component still gives 20.
plantools::drafting::LayerTree frameworkLayers(int count)
{
    using namespace plantools::drafting;
    LayerTree tree(kBenchMask);
    std::vector<LayerPartPair> storeys;
    for (int s = 0; s < 10; ++s)
        storeys.push_back({"Geschoss " + std::to_string(s), "S" + std::to_string(s)});
    std::vector<LayerPartPair> components;
    const int componentCount = std::max(1, count / 20);
    for (int c = 0; c < componentCount; ++c)
        components.push_back({"Komponente " + std::to_string(c), "K" + std::to_string(c)});
    // The first argument is the position of the part in kBenchMask, from 0, and has to agree with
    // the order in which the names are joined below, as in S3_1_H_GR_K12_VL.
    tree.setPairs(0, storeys);
    tree.setPairs(1, {{"Anlage 1", "1"}});
    tree.setPairs(2, {{"Heizung", "H"}});
    tree.setPairs(3, {{"Grundriss", "GR"}});
    tree.setPairs(4, components);
    tree.setPairs(5, {{"Vorlauf", "VL"}, {"Rücklauf", "RL"}});
    for (const LayerPartPair& s : storeys)
        for (const LayerPartPair& c : components)
            for (const char* m : {"VL", "RL"}) {
                LayerRecord layer;
                layer.name = s.key + "_1_H_GR_" + c.key + "_" + m;
                // The length of the key decides: K0 to K9 have two characters and are off, K10 to
                // K99 are on, K100 to K999 are off again. At count 100 there are only five
                // components, so all layers are off.
                layer.off = (c.key.size() % 2) == 0;
                tree.addLayer(layer);
            }
    return tree;
}

void layerTreeOverFrameworkLayers(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Filling the tree is on the clock together with build, so the time per layer covers both.
        plantools::drafting::LayerTree tree = frameworkLayers(count);
        tree.build(6);
        if (tree.nodes().size() < static_cast<std::size_t>(count)) {
            state.SkipWithError("the tree lacks leaves");
            return;
        }
        // Keeps the compiler from dropping the build as work nobody uses.
        benchmark::DoNotOptimize(tree.nodes().data());
    }
    state.SetComplexityN(count);
    // The inverted rate is the elapsed time divided by iterations x count, the cost of one layer,
    // which can be compared between the three sizes.
    state.counters["per_layer_us"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(layerTreeOverFrameworkLayers)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

fs::path layerBenchFolder()
{
    // The process id keeps two runs at the same time out of each other's folder.
    return fs::temp_directory_path() / ("tvx_layer_bench_" + std::to_string(::getpid()));
}

// Puts count lines on each layer, even i on A.1 and odd i on A-1. The names differ only at the
// dot, so a deletion that took A.1 as a regular expression would match A-1 too and fail the check
// in delLayerOnALayer.
void fillLayers(host::db::Database& db, int count)
{
    {
        ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
        for (const char* name : {"A.1", "A-1"})
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>(name));
    }
    for (int i = 0; i < 2 * count; ++i) {
        auto line = std::make_unique<host::db::Line>(Point3d(i, 0, 0), Point3d(i, 10, 0));
        (void)line->setLayer(i % 2 == 0 ? "A.1" : "A-1");
        (void)db.appendToModelSpace(std::move(line));
    }
}

void delLayerOnALayer(benchmark::State& state)
{
    // The benchmark library calls this function at least once for each size, but the host is
    // started once per process.
    static bool started = false;
    if (!started) {
        host::session::startHost(privateHostOptions(layerBenchFolder()), nullptr, nullptr);
        started = true;
    }
    const int count = static_cast<int>(state.range(0));
    host::editor::Editor& editor = host::editor::editor();
    for (auto _ : state) {
        // The command erases the lines it is timed on, so each pass needs a fresh drawing, built
        // off the clock.
        state.PauseTiming();
        if (!host::app::documentManager().newDocument()) {
            state.SkipWithError("no drawing");
            return;
        }
        host::db::Database* db = host::db::workingDatabase();
        fillLayers(*db, count);
        editor.commandStack().addCommand("LAYERBENCH", "DELLAYERBENCH", "DELLAYERBENCH", 0,
                                         [] { plantools::drafting::delLayerCommand(); });
        state.ResumeTiming();
        editor.commandLine().appendScript({"DELLAYERBENCH", "LA", "A.1"}, "bench");
        editor.runInput();
        state.PauseTiming();
        editor.commandStack().removeGroup("LAYERBENCH");
        // Both halves count: a line left on A.1 fails the first test, a line missing from A-1 the
        // second.
        if (!plantools::drafting::objectsOnLayer(*db, "A.1").empty() ||
            plantools::drafting::objectsOnLayer(*db, "A-1").size() !=
                static_cast<std::size_t>(count)) {
            state.SkipWithError("DELLAYER erased the wrong lines");
            return;
        }
        (void)host::app::documentManager().closeDocument(
            host::app::documentManager().curDocument());
        // PauseTiming needs a running timer, and the next pass begins with it.
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.counters["per_line_us"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(delLayerOnALayer)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
