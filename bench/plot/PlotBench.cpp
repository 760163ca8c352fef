// PLOT run as a user runs it on sheets of growing size: N viewports, each over its own cell of a
// drawing of N objects (circles, and a text, the cell's number, on every tenth cell), and the sheet
// written as a PDF. The time per viewport must stay flat as N grows: each view takes the objects of
// its own frame, not all of the drawing.
#include "bench/BenchHost.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point2d;
using host::geom::Point3d;

fs::path plotBenchFolder()
{
    return fs::temp_directory_path() / ("tvx_plot_bench_" + std::to_string(::getpid()));
}

// Cells 1000 apart on a square grid; a sheet "Blatt" with a viewport of 10 x 10 mm at 1:100 over
// each cell.
bool fillSheet(host::db::Database& db, int count)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        const Point3d centre((i % side) * 1000.0 + 500, (i / side) * 1000.0 + 500, 0);
        if (i % 10 == 0)
            (void)db.appendToModelSpace(
                std::make_unique<host::db::Text>(centre, std::to_string(i), 200.0));
        else
            (void)db.appendToModelSpace(
                std::make_unique<host::db::Circle>(centre, host::geom::Vector3d::kZAxis, 300.0));
    }
    auto sheet = host::db::createLayout(db, "Blatt");
    if (!sheet)
        return false;
    ObjectPtr<host::db::Layout> layout(*sheet, OpenMode::ForWrite);
    host::db::PlotSettings paper;
    paper.paperWidth = side * 10.0 + 100;
    paper.paperHeight = side * 10.0 + 100;
    layout->setPlotSettings(paper);
    ObjectPtr<host::db::BlockTableRecord> block(layout->blockTableRecordId(), OpenMode::ForWrite);
    layout.close();
    for (int i = 0; i < count; ++i) {
        auto vp = std::make_unique<host::db::Viewport>();
        vp->setCenterPoint(Point3d(50 + (i % side) * 10.0, 50 + (i / side) * 10.0, 0));
        vp->setWidth(10);
        vp->setHeight(10);
        vp->setNumber(i + 2);
        (void)vp->setViewHeight(1000);
        vp->setViewCenter(Point2d((i % side) * 1000.0 + 500, (i / side) * 1000.0 + 500));
        if (!block->appendEntity(std::move(vp)))
            return false;
    }
    return true;
}

void plotSheetOfViewports(benchmark::State& state)
{
    static bool started = false;
    if (!started) {
        host::session::startHost(privateHostOptions(plotBenchFolder()), nullptr, nullptr);
        started = true;
    }
    const int count = static_cast<int>(state.range(0));
    host::editor::Editor& editor = host::editor::editor();
    const fs::path pdf = plotBenchFolder() / "blatt.pdf";
    for (auto _ : state) {
        state.PauseTiming();
        if (!host::app::documentManager().newDocument() ||
            !fillSheet(*host::db::workingDatabase(), count)) {
            state.SkipWithError("no sheet");
            return;
        }
        editor.commandLine().appendScript({"FILEDIA", "0", "-LAYOUT", "Set", "Blatt"}, "bench");
        editor.runInput();
        state.ResumeTiming();
        editor.commandLine().appendScript({"PLOT", pdf.string()}, "bench");
        editor.runInput();
        state.PauseTiming();
        std::error_code ec;
        if (!fs::exists(pdf, ec)) {
            state.SkipWithError("the sheet was not plotted");
            return;
        }
        fs::remove(pdf, ec);
        (void)host::app::documentManager().closeDocument(
            host::app::documentManager().curDocument());
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.counters["per_viewport_us"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(plotSheetOfViewports)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
