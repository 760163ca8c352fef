// FARBAENDERN run as a user runs it over generated drawings of N entities (lines, circles and
// texts on three layers; the lines on two of them change), RedrawRadiators over N radiators
// that carry a redraw mark, and NUMERIEREN over N numbered blocks. The time per entity (per
// radiator, per block) must stay flat as N grows.
#include "bench/BenchHost.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/drafting/commands/BlockNumbering.h"
#include "plantools/drafting/commands/TextCommands.h"
#include "plantools/equipment/RadiatorData.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "plantools/equipment/RadiatorServices.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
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

// The process id in the name keeps two runs at the same time apart, and every call within one
// process gives the same path.
fs::path draftingBenchFolder()
{
    return fs::temp_directory_path() / ("tvx_drafting_bench_" + std::to_string(::getpid()));
}

// A host of its own with one new drawing.
bool startDraftingHost()
{
    // The library may call a benchmark function several times while it settles the number of
    // iterations, and two benchmarks share this host. The static flag lets the host start once per
    // process, and later calls return at once.
    static bool started = false;
    if (started)
        return true;
    host::session::startHost(privateHostOptions(draftingBenchFolder()), nullptr, nullptr);
    started = true;
    return true;
}

void draftingBenchLayers(host::db::Database& db)
{
    ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(), OpenMode::ForWrite);
    // Only layers the drawing lacks are added, so a call on a drawing that already has some of the
    // three adds no second one.
    for (const char* name : {"A", "B", "C"})
        if (db.findLayer(name).isNull())
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>(name));
}

// N entities: of each five, three lines (on A, B and C), a circle on A and a text on B.
void fillDrawing(host::db::Database& db, int count)
{
    draftingBenchLayers(db);
    // Indexed by k % 5, in step with the choice of entity type below. The line on C tests the
    // command's choice by layer; the circle on A and the text on B test its choice by element
    // type, since they lie on picked layers but must keep their colour.
    static const char* const kLayers[] = {"A", "B", "C", "A", "B"};
    for (int k = 0; k < count; ++k) {
        // A grid of 100 entities to a row, 100 units apart: k = 250 stands at (5000, 200). The
        // lines are 50 long and the circles have a radius of 20, so neighbours do not touch.
        const double x = (k % 100) * 100.0, y = (k / 100) * 100.0;
        std::unique_ptr<host::db::Entity> e;
        if (k % 5 < 3)
            e = std::make_unique<host::db::Line>(Point3d(x, y, 0), Point3d(x + 50, y, 0));
        else if (k % 5 == 3)
            e = std::make_unique<host::db::Circle>(Point3d(x, y, 0), host::geom::Vector3d::kZAxis,
                                                   20.0);
        else
            e = std::make_unique<host::db::Text>(Point3d(x, y, 0), "T", 10.0);
        (void)e->setLayer(kLayers[k % 5]);
        (void)db.appendToModelSpace(std::move(e));
    }
}

// Registers the command under a bench name, feeds it its answers as a script and takes the name
// away again. The caller times all of this, not the command alone.
void runFarbAendern()
{
    host::editor::Editor& editor = host::editor::editor();
    editor.commandStack().addCommand("DRAFTBENCH", "FARBBENCH", "FARBBENCH", 0,
                                     [] { plantools::drafting::farbAendernCommand(); });
    // Queued before runInput, so that a message box raised while the script runs finds its answer
    // waiting.
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdYes);
    // Picks the layers A and B and the element type Linie, then gives 1, the colour index that the
    // caller's check counts.
    editor.commandLine().appendScript(
        {"FARBBENCH", "Layer", "A", "Layer", "B", "Elementtyp", "Linie", "", "", "1", "", ""},
        "bench");
    editor.runInput();
    // Each call registers the command anew, so the group must not outlive the call.
    editor.commandStack().removeGroup("DRAFTBENCH");
}

// Each iteration gets a drawing of its own, because the command changes the colours for good and a
// second run on the same drawing would find its lines already red. Making, checking and closing
// the drawing happen with the timer paused.
void farbAendernOverEntities(benchmark::State& state)
{
    if (!startDraftingHost()) {
        state.SkipWithError("the host did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!host::app::documentManager().newDocument()) {
            state.SkipWithError("no drawing");
            return;
        }
        host::db::Database* db = host::db::workingDatabase();
        fillDrawing(*db, count);
        TARVEXVARS::erase();
        TARVEXVARS store(db);
        // The global takes the address of a local of the loop body, so it must be reset before the
        // iteration ends.
        plantools::app::settingsStore() = &store;
        state.ResumeTiming();
        runFarbAendern();
        state.PauseTiming();
        // Two lines of every five are on A or B: those and only those are red now.
        int red = 0;
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            red += ObjectPtr<host::db::Entity>(id)->colorIndex() == 1;
        // Closed by hand, as the pointer would otherwise hold model space open until the end of
        // the loop body, after the document has been closed.
        space.close();
        // Each full five gives two red lines, and in a started five the first two entities are the
        // lines on A and B. For 1000 entities that is 400; for 7 it is 2 + 2 = 4.
        if (red != (count / 5) * 2 + std::min(count % 5, 2)) {
            state.SkipWithError("FARBAENDERN changed the wrong entities");
            return;
        }
        plantools::app::settingsStore() = nullptr;
        (void)host::app::documentManager().closeDocument(
            host::app::documentManager().curDocument());
        // The timer has to run again here, because the next iteration begins by pausing it.
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    // The rate is count times iterations over the measured time, and kInvert turns it into time
    // per entity: 100 ms for 10,000 entities comes out as 10 microseconds.
    state.counters["per_entity_us"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Complexity fits the times of the three sizes to a straight line, using the N that SetComplexityN
// reported for each.
BENCHMARK(farbAendernOverEntities)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

tRadiatorData draftingBenchRadiator()
{
    tRadiatorData data;
    // Clears the whole record, so that the fields not set below are zero.
    std::memset(&data, 0, sizeof data);
    setRadiatorText(data.manufacturer, 64, "Kermi");
    setRadiatorText(data.type, 64, "22");
    data.heatOutput = 850;
    data.height = 600;
    data.depth = 100;
    data.length = 1000;
    setRadiatorText(data.connectionCode, 5, "ABU");
    return data;
}

// Works on a bare database made the working one, without opening a document. Only the redraw
// command is timed; drawing the radiators beforehand is not.
void redrawMarkedRadiators(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<host::db::Database>();
        host::db::setWorkingDatabase(database.get());
        TARVEXVARS::erase();
        TARVEXVARS store(database.get());
        plantools::app::settingsStore() = &store;
        store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
        store.make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        store.make_set("HK_DRAW_VALVE", 0, 1);
        for (int k = 0; k < count; ++k) {
            Heizkoerper::tDrawData record;
            record.data = draftingBenchRadiator();
            record.pump = 1;
            // Radiators 1000 long at a pitch of 1500 leave gaps of 500. A null id means that the
            // radiator was not drawn, and the run is then given up, since it would time fewer than
            // count.
            if (record.drawRadiator({k * 1500.0, 0, 0}, 0.0, "Set#1", ObjectId()).isNull()) {
                state.SkipWithError("a radiator was not drawn");
                return;
            }
        }
        state.ResumeTiming();
        Heizkoerper::redrawRadiatorsCommand();
        state.PauseTiming();
        if (store.getInt("HZ_NEUERFASSEN", 2, 0) != 1)
            state.SkipWithError("HZ_NEUERFASSEN was not set");
        // Both globals are cleared before the objects they point to are destroyed.
        plantools::app::settingsStore() = nullptr;
        host::db::setWorkingDatabase(nullptr);
        database.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(redrawMarkedRadiators)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// NUMERIEREN run as a user runs it over N block references with a numbering attribute, laid
// out in a grid of 100 columns; the time per block must stay flat as N grows.
// N references of one block, each with an attribute NR, 100 to a row, 10 units apart.
ObjectId fillNumberingDrawing(host::db::Database& db, int count)
{
    ObjectId def;
    {
        // The inner blocks close the table, and then the record, before the references to the
        // block are made.
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        def = *blocks->add(std::make_unique<host::db::BlockTableRecord>("NR_BENCH"));
    }
    {
        ObjectPtr<host::db::BlockTableRecord> record(def, OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(-2, 0, 0), Point3d(2, 0, 0)));
    }
    ObjectId last;
    for (int k = 0; k < count; ++k) {
        const Point3d at((k % 100) * 10.0, (k / 100) * 10.0, 0);
        // The reference enters model space first, which gives it the id through which it is opened
        // to take its attribute. After the loop, last names the reference with index count - 1,
        // whose label the caller checks.
        last = *db.appendToModelSpace(std::make_unique<host::db::BlockReference>(at, def));
        ObjectPtr<host::db::BlockReference> ref(last, OpenMode::ForWrite);
        (void)ref->appendAttribute(std::make_unique<host::db::Attribute>(at, "", "NR"));
    }
    return last;
}

void numerierenOverBlocks(benchmark::State& state)
{
    if (!startDraftingHost()) {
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
        TARVEXVARS store(db);
        plantools::app::settingsStore() = &store;
        editor.commandStack().addCommand("NUMBENCH", "NUMBENCH", "NUMBENCH", 0,
                                         [] { plantools::drafting::numerierenCommand(); });
        // The script is only queued here, with the timer still paused; runInput then works it off
        // as the one timed step.
        editor.commandLine().appendScript({"NUMBENCH", "ALL", ""}, "bench");
        state.ResumeTiming();
        editor.runInput();
        state.PauseTiming();
        editor.commandStack().removeGroup("NUMBENCH");
        // The last block stands in column 100 (or fewer) of the top row.
        ObjectPtr<host::db::BlockReference> ref(last);
        ObjectPtr<host::db::Attribute> attribute(ref->attributeIds().front());
        const int columns = count < 100 ? count : 100;
        // The label is the column counted from 1, a dot and a letter for the row, which starts
        // again at A after 26 rows. For 1000 blocks the last one is in column 100 of row index 9,
        // so "100.J"; for 10,000 the row index is 99, 99 % 26 is 21, and the label is "100.V".
        std::string expected = std::to_string(((count - 1) % 100) + 1) + ".";
        expected += static_cast<char>('A' + ((count - 1) / 100) % 26);
        if (columns > 0 && attribute->textString() != expected) {
            state.SkipWithError(("wrong label " + attribute->textString()).c_str());
            return;
        }
        // The attribute and its reference are closed before the document that holds them.
        attribute.close();
        ref.close();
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
BENCHMARK(numerierenOverBlocks)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

// Stands outside the unnamed namespace because it defines main.
BENCHMARK_MAIN();
