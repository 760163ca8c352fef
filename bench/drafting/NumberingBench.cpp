// NUMERIEREN run as a user runs it over N block references with a numbering attribute, laid out
// in a grid of 100 columns (so 100 distinct X values and N / 100 distinct Y values). The time
// per block must stay flat as N grows.
#include "plantools/app/ModuleGlobals.h"
#include "plantools/drafting/commands/BlockNumbering.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/HostSession.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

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

// Times the numbering command on a grid of blocks and proves the result by one label. The host is
// started on the first call with its settings kept in a folder for this process. Each pass then
// makes a drawing, lets fillNumberingDrawing lay out the grid, installs a settings store and
// queues the script, all with the timer stopped, so that only the run of the input is measured.
// The id of the last block placed is carried from the filling to the check, which works out the
// label that block must have.
fs::path numberingBenchFolder()
{
    return fs::temp_directory_path() / ("tvx_numbering_bench_" + std::to_string(::getpid()));
}

// Later calls return at once, since the host stays up for the whole process while the benchmark
// function is entered again for each size.
bool startNumberingHost()
{
    static bool started = false;
    if (started)
        return true;
    // Creating the subfolders also creates their parent, where the registry file goes, so the
    // paths set below have a place to be written to.
    for (const char* sub : {"config", "data", "home"})
        fs::create_directories(numberingBenchFolder() / sub);
    host::app::HostOptions options;
    options.stageDir = TVX_STAGE_DIR;
    options.registryFile = (numberingBenchFolder() / "registry.txt").string();
    options.configHome = (numberingBenchFolder() / "config").string();
    options.dataHome = (numberingBenchFolder() / "data").string();
    options.homeDir = (numberingBenchFolder() / "home").string();
    options.echo = false;
    host::app::startHost(options, nullptr, nullptr);
    started = true;
    return true;
}

// N references of one block, each with an attribute NR, 100 to a row, 10 units apart.
ObjectId fillNumberingDrawing(host::db::Database& db, int count)
{
    ObjectId def;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        // The id outlives the table, which is closed at the end of this scope before the block
        // record itself is opened.
        def = *blocks->add(std::make_unique<host::db::BlockTableRecord>("NR_BENCH"));
    }
    {
        ObjectPtr<host::db::BlockTableRecord> record(def, OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(-2, 0, 0), Point3d(2, 0, 0)));
    }
    ObjectId last;
    for (int k = 0; k < count; ++k) {
        // The remainder gives the column and the whole-number division the row: k = 250 stands in
        // column 50 of row 2, at (500, 20).
        const Point3d at((k % 100) * 10.0, (k / 100) * 10.0, 0);
        last = *db.appendToModelSpace(std::make_unique<host::db::BlockReference>(at, def));
        // The reference goes into the database first and is then reopened by its id to receive the
        // attribute.
        ObjectPtr<host::db::BlockReference> ref(last, OpenMode::ForWrite);
        (void)ref->appendAttribute(std::make_unique<host::db::Attribute>(at, "", "NR"));
    }
    return last;
}

void numerierenOverBlocks(benchmark::State& state)
{
    if (!startNumberingHost()) {
        state.SkipWithError("the host did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    host::editor::Editor& editor = host::editor::editor();
    for (auto _ : state) {
        state.PauseTiming();
        if (!host::app::documentManager().newDocument()) {
            state.SkipWithError("no drawing");
            return;
        }
        host::db::Database* db = host::db::workingDatabase();
        const ObjectId last = fillNumberingDrawing(*db, count);
        TARVEXVARS::erase();
        // Built on the database of this pass, so a new one is needed for each drawing.
        TARVEXVARS store(db);
        plantools::app::settingsStore() = &store;
        editor.commandStack().addCommand("NUMBENCH", "NUMBENCH", "NUMBENCH", 0,
                                         [] { plantools::drafting::numerierenCommand(); });
        // Queued while the timer is stopped; nothing runs until runInput.
        editor.commandLine().appendScript({"NUMBENCH", "ALL", ""}, "bench");
        state.ResumeTiming();
        editor.runInput();
        state.PauseTiming();
        editor.commandStack().removeGroup("NUMBENCH");
        // The last block stands in column 100 (or fewer) of the top row.
        ObjectPtr<host::db::BlockReference> ref(last);
        // Each reference was given exactly one attribute, so the first is the one the command has
        // to fill.
        ObjectPtr<host::db::Attribute> attribute(ref->attributeIds().front());
        const int columns = count < 100 ? count : 100;
        // The label is the column counted from 1, a dot and a letter for the row, starting at A
        // for y = 0 and beginning again after 26 rows. For 1000 blocks the last is in column 100
        // of row 9, so 100.J; for 10000 the row is 99, 99 % 26 = 21, so 100.V.
        std::string expected = std::to_string(((count - 1) % 100) + 1) + ".";
        expected += static_cast<char>('A' + ((count - 1) / 100) % 26);
        if (columns > 0 && attribute->textString() != expected) {
            state.SkipWithError(("wrong label " + attribute->textString()).c_str());
            return;
        }
        // The attribute and its reference are closed before the document that owns them is closed.
        attribute.close();
        ref.close();
        // Cleared while the store still exists, as it ends with this pass.
        plantools::app::settingsStore() = nullptr;
        (void)host::app::documentManager().closeDocument(
            host::app::documentManager().curDocument());
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.counters["per_block_us"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The columns stay at 100 while the rows grow from 10 to 1000, so a cost that depends on the
// number of distinct Y values shows up in the larger sizes.
BENCHMARK(numerierenOverBlocks)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
