// Drawings whose one reference in model space nests blocks 4 to 8 deep, each inserting the next
// ten times (10^4 to 10^8 lines once expanded), and a chain of 2,429 blocks of which every fiftieth
// inserts the next twice: the extents of the reference, worked out after the drawing changed
// (cold) and asked again (kept), and PLOT of a sheet with a viewport onto it. The extents must
// grow with the definitions (a few more per level), not with the expansion (tenfold per level);
// a plot draws what it shows up to the bound on expanding references and is refused beyond it at
// the cost of the definitions.
#include "bench/BenchHost.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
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

// "B3": a letter and a number (built by appending: GCC's -Wrestrict takes "B" + std::to_string
// at -O3 for an overlapping copy).
std::string blockName(char letter, int number)
{
    std::string name(1, letter);
    name += std::to_string(number);
    return name;
}

ObjectId newBlock(host::db::Database& db, const std::string& name)
{
    ObjectPtr<host::db::SymbolTable> table(db.blockTableId(), OpenMode::ForWrite);
    auto added = table->add(std::make_unique<host::db::BlockTableRecord>(name));
    return added ? *added : ObjectId();
}

void append(ObjectId block, std::unique_ptr<host::db::Entity> entity)
{
    ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
    if (record)
        (void)record->appendEntity(std::move(entity));
}

double fannedOutWidth(int levels)
{
    return 9.0 * (std::pow(11.0, levels) - 1.0) / 10.0;
}

// Blocks B0 ... B<levels-1>, each inserting the next ten times side by side, the last holding ten
// lines; one reference to B0 in model space, and a sheet "Blatt" on A3 with a viewport onto all of
// it. `turned`: every reference at an angle of its own, so that no two paths place a block alike.
// The reference's id.
ObjectId fillFannedOut(host::db::Database& db, int levels, bool turned = false)
{
    std::vector<ObjectId> blocks;
    for (int i = 0; i < levels; ++i)
        blocks.push_back(newBlock(db, blockName('B', i)));
    for (int i = 0; i < levels; ++i)
        for (int k = 0; k < 10; ++k) {
            if (i + 1 < levels) {
                auto reference = std::make_unique<host::db::BlockReference>(
                    Point3d(k * std::pow(11.0, levels - i - 1), 0, 0), blocks[i + 1]);
                if (turned)
                    reference->setRotation(0.01 * k + 0.001 * i);
                append(blocks[i], std::move(reference));
            } else
                append(blocks[i],
                       std::make_unique<host::db::Line>(Point3d(k, 0, 0), Point3d(k, 1, 0)));
        }
    const auto reference =
        db.appendToModelSpace(std::make_unique<host::db::BlockReference>(Point3d(), blocks[0]));
    auto sheet = host::db::createLayout(db, "Blatt");
    if (!sheet)
        return {};
    ObjectPtr<host::db::Layout> layout(*sheet, OpenMode::ForWrite);
    host::db::PlotSettings paper;
    paper.paperWidth = 420;
    paper.paperHeight = 297;
    layout->setPlotSettings(paper);
    const ObjectId block = layout->blockTableRecordId();
    layout.close();
    auto viewport = std::make_unique<host::db::Viewport>();
    viewport->setCenterPoint(Point3d(210, 148.5, 0));
    viewport->setWidth(400);
    viewport->setHeight(277);
    viewport->setNumber(2);
    (void)viewport->setViewHeight(fannedOutWidth(levels));
    viewport->setViewCenter(host::geom::Point2d(fannedOutWidth(levels) / 2, 0.5));
    append(block, std::move(viewport));
    return reference ? *reference : ObjectId();
}

// C0 ... C2428, each holding a line and inserting the next, every fiftieth twice.
ObjectId fillChain(host::db::Database& db)
{
    constexpr int kBlocks = 2429;
    std::vector<ObjectId> blocks;
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(newBlock(db, blockName('C', i)));
    for (int i = 0; i < kBlocks; ++i) {
        append(blocks[i], std::make_unique<host::db::Line>(Point3d(), Point3d(1, 0, 0)));
        for (int k = 0; i + 1 < kBlocks && k < (i % 50 == 0 ? 2 : 1); ++k)
            append(blocks[i],
                   std::make_unique<host::db::BlockReference>(Point3d(1, k, 0), blocks[i + 1]));
    }
    const auto reference =
        db.appendToModelSpace(std::make_unique<host::db::BlockReference>(Point3d(), blocks[0]));
    return reference ? *reference : ObjectId();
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
