// LEGENDE run as a user runs it over a drawing of N symbol references (pumps and valves of the
// heating trade, the valves half of them on a turned and scaled reference): the legend has two
// symbol rows whatever N is, and the time per reference must stay flat as N grows.
#include "bench/BenchHost.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/drafting/commands/Legend.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// Times the legend command on a drawing full of symbol references and checks how many rows it
// drew. Each pass makes a new drawing, lets fillSymbols define two blocks and place the
// references, installs a settings store for that drawing and runs the command from a script.
// legendRows then tells the legend's own references from the placed ones by their position in
// model space, so nothing else may be added before the command runs. The host is set up around the
// whole run by main.
struct LegendBenchHost : BenchHost {
    LegendBenchHost() : BenchHost("legend_bench") {}
};

// Made and ended by main, as every benchmark's host.
LegendBenchHost* gLegendBenchHost = nullptr;

// Makes a block of a single circle centred on the insertion point. A failed add gives back a
// default ObjectId, which fillSymbols does not look at.
ObjectId defineSymbol(host::db::Database& db, const char* name, double radius)
{
    ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
    auto block = std::make_unique<host::db::BlockTableRecord>(name);
    auto added = blocks->add(std::move(block));
    if (!added)
        return {};
    // The table is let go before the new record is opened for writing through its id.
    blocks.close();
    ObjectPtr<host::db::BlockTableRecord> def(*added, OpenMode::ForWrite);
    (void)def->appendEntity(
        std::make_unique<host::db::Circle>(Point3d(0, 0, 0), host::geom::Vector3d::kZAxis, radius));
    return *added;
}

// The pattern repeats every four: i = 0 and 2 are pumps, 1 is a valve turned by 0.5 and scaled by
// 2, 3 is a plain valve. Turned and plain valves share one block, so they must end up in one row.
void fillSymbols(host::db::Database& db, int count)
{
    const ObjectId pump = defineSymbol(db, "Pumpe", 5);
    const ObjectId valve = defineSymbol(db, "Absperrventil", 3);
    // Opened after both definitions and held through the loop, so a reference costs one append and
    // no reopening.
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    for (int i = 0; i < count; ++i) {
        auto ref = std::make_unique<host::db::BlockReference>(Point3d(100.0 * i, 0, 0),
                                                              i % 2 ? valve : pump);
        if (i % 4 == 1) {
            ref->setRotation(0.5);
            (void)ref->setScaleFactors({2, 2, 2});
        }
        ref->setDatabaseDefaults(db);
        (void)space->appendEntity(std::move(ref));
    }
}

// Relies on fillSymbols having put exactly count entities into an empty model space and on the ids
// coming in the order of appending: index count is then the first entity the command drew.
// Entities that do not open as a block reference add 0, so lines or texts of a legend are not
// taken for rows.
int legendRows(host::db::Database& db, int count)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    const auto ids = space->entityIds();
    int rows = 0;
    for (std::size_t i = static_cast<std::size_t>(count); i < ids.size(); ++i)
        rows += ObjectPtr<host::db::BlockReference>(ids[i]) ? 1 : 0;
    return rows;
}

void legendeOverSymbols(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // Stands ahead of the loop, so collecting the symbol files is not part of the time per
    // reference.
    CSymbolFileManager::GetInstance().CollectFiles(
        CString((fs::path(TVX_STAGE_DIR) / "Data/planlib/").string()));
    host::editor::Editor& editor = host::editor::editor();
    for (auto _ : state) {
        state.PauseTiming();
        if (!host::app::documentManager().newDocument()) {
            state.SkipWithError("no drawing");
            return;
        }
        host::db::Database* db = host::db::workingDatabase();
        fillSymbols(*db, count);
        TARVEXVARS::erase();
        TARVEXVARS store(db);
        // The global takes the bare address of a store that lives on the stack of this pass.
        plantools::app::settingsStore() = &store;
        editor.commandStack().addCommand("LEGENDBENCH", "LEGENDBENCH", "LEGENDBENCH", 0,
                                         [] { plantools::drafting::legendeCommand(); });
        state.ResumeTiming();
        // The last answer, 0,-1000, lies well below the references, which are all inserted at y =
        // 0.
        editor.commandLine().appendScript({"LEGENDBENCH", "H", "0,-1000"}, "bench");
        editor.runInput();
        state.PauseTiming();
        editor.commandStack().removeGroup("LEGENDBENCH");
        if (legendRows(*db, count) != 2) {
            state.SkipWithError("the legend has not one row per symbol");
            return;
        }
        // The store dies at the end of the loop body, so the global must let go of it first.
        plantools::app::settingsStore() = nullptr;
        (void)host::app::documentManager().closeDocument(
            host::app::documentManager().curDocument());
        state.ResumeTiming();
    }
    // Gives N to the linear fit asked for below; with sizes ten times apart, growth steeper than
    // linear shows as a poor fit.
    state.SetComplexityN(count);
    state.counters["per_reference_us"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(legendeOverSymbols)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

// Written out in place of BENCHMARK_MAIN because the host pointer has to go along with the
// arguments.
int main(int argc, char** argv)
{
    return runBenchmarksWithHost(argc, argv, gLegendBenchHost);
}
