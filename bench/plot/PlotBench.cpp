// PLOT run as a user runs it on sheets of growing size, for its time and for its memory.
//
// Time: N viewports, each over its own cell of a drawing of N objects (circles, and a text, the
// cell's number, on every tenth cell), and the sheet written as a PDF. The time per viewport must
// stay flat as N grows: each view takes the objects of its own frame, not all of the drawing.
//
// Memory (`--table`): sheets whose viewports each show all of a drawing of 4,000 lines, of 1,000
// texts each of a height of its own, of 1,000 filled squares, or one text of millions of
// characters, printed in a process of their own for each size: what the print adds to the process's
// peak memory, against the points, texts and fills it draws. It must grow linearly, by no more than
// the plot counts for each (PlotCost), so that a print at the bound stays within the memory the
// bound names.
#include "bench/BenchHost.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/PlotCommand.h"
#include "platform/host/editor/PlotPicture.h"
#include "platform/host/session/HostSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::editor::PlotCost;
using host::geom::Point2d;
using host::geom::Point3d;

fs::path plotBenchFolder()
{
    return fs::temp_directory_path() / ("tvx_plot_bench_" + std::to_string(::getpid()));
}

// A sheet "Blatt" of `side` x `side` mm; its block.
host::db::ObjectId addSheet(host::db::Database& db, double side)
{
    auto sheet = host::db::createLayout(db, "Blatt");
    if (!sheet)
        return {};
    ObjectPtr<host::db::Layout> layout(*sheet, OpenMode::ForWrite);
    host::db::PlotSettings paper;
    paper.paperWidth = side;
    paper.paperHeight = side;
    layout->setPlotSettings(paper);
    return layout->blockTableRecordId();
}

// A viewport of 10 x 10 mm at (x, y) on the sheet showing `height` of model space around `centre`.
bool addViewport(host::db::BlockTableRecord& block, int number, double x, double y,
                 const Point2d& centre, double height)
{
    auto vp = std::make_unique<host::db::Viewport>();
    vp->setCenterPoint(Point3d(x, y, 0));
    vp->setWidth(10);
    vp->setHeight(10);
    vp->setNumber(number);
    (void)vp->setViewHeight(height);
    vp->setViewCenter(centre);
    return static_cast<bool>(block.appendEntity(std::move(vp)));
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
    const host::db::ObjectId sheet = addSheet(db, side * 10.0 + 100);
    if (sheet.isNull())
        return false;
    ObjectPtr<host::db::BlockTableRecord> block(sheet, OpenMode::ForWrite);
    for (int i = 0; i < count; ++i)
        if (!addViewport(*block, i + 2, 50 + (i % side) * 10.0, 50 + (i / side) * 10.0,
                         Point2d((i % side) * 1000.0 + 500, (i / side) * 1000.0 + 500), 1000))
            return false;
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

// ---- Memory against what a print draws ----

// What a sheet's viewports show: each viewport all of model space.
enum class Drawn { Lines, Texts, Fills, LongText };

constexpr int kLines = 4000;
constexpr int kFills = 1000;

// The process's resident memory now and at its peak, in bytes.
std::pair<double, double> residentBytes()
{
    std::ifstream status("/proc/self/status");
    double now = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            now = std::strtod(line.c_str() + 6, nullptr) * 1024.0;
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    }
    return {now, peak};
}

// Model space of the kind drawn, within 1000 x 1000 around (500, 500), and a sheet of viewports
// each showing all of it: `count` viewports over 4,000 lines or 1,000 fills, or one viewport over
// `count` texts.
bool fillMemorySheet(host::db::Database& db, Drawn drawn, int count)
{
    int viewports = count;
    switch (drawn) {
    case Drawn::Lines:
        for (int i = 0; i < kLines; ++i) {
            const double x = (i % 64) * 15.0, y = (i / 64) * 15.0;
            (void)db.appendToModelSpace(
                std::make_unique<host::db::Line>(Point3d(x, y, 0), Point3d(x + 10, y + 7, 0)));
        }
        break;
    case Drawn::Texts: {
        // Each of a height of its own: cairo keeps a font scaled to each.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        for (int i = 0; i < count; ++i)
            (void)db.appendToModelSpace(std::make_unique<host::db::Text>(
                Point3d((i % side) * 1000.0 / side, (i / side) * 1000.0 / side, 0),
                std::to_string(100000 + i), 2.0 + i * 1e-5));
        viewports = 1;
        break;
    }
    case Drawn::LongText:
        // One text of `count` characters starting in the view: cairo takes all of it, however
        // far beyond the sheet it runs.
        {
            // Printable characters of one byte in turn, as a text holds them; characters of two
            // and three bytes keep 3 and 6 bytes more each (measured).
            std::string text;
            text.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                text += static_cast<char>('!' + i % 94);
            (void)db.appendToModelSpace(
                std::make_unique<host::db::Text>(Point3d(0, 500, 0), text, 20.0));
        }
        viewports = 1;
        break;
    case Drawn::Fills:
        for (int i = 0; i < kFills; ++i) {
            const double x = (i % 32) * 30.0, y = (i / 32) * 30.0;
            (void)db.appendToModelSpace(std::make_unique<host::db::Solid>(
                Point3d(x, y, 0), Point3d(x + 20, y, 0), Point3d(x, y + 20, 0),
                Point3d(x + 20, y + 20, 0)));
        }
        break;
    }
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(viewports))));
    const host::db::ObjectId sheet = addSheet(db, side * 10.0 + 20);
    if (sheet.isNull())
        return false;
    ObjectPtr<host::db::BlockTableRecord> block(sheet, OpenMode::ForWrite);
    for (int i = 0; i < viewports; ++i)
        if (!addViewport(*block, i + 2, 15 + (i % side) * 10.0, 15 + (i / side) * 10.0,
                         Point2d(500, 500), 1100))
            return false;
    return true;
}

// One print in this process: the sheet built, the peak reset, the sheet printed; prints what the
// print added to the peak, in bytes, its seconds and whether it was plotted. Run in a process of
// its own.
int printOnce(Drawn drawn, int count)
{
    host::session::startHost(privateHostOptions(plotBenchFolder()), nullptr, nullptr);
    host::editor::Editor& editor = host::editor::editor();
    if (!host::app::documentManager().newDocument() ||
        !fillMemorySheet(*host::db::workingDatabase(), drawn, count))
        return 1;
    editor.commandLine().appendScript({"FILEDIA", "0", "-LAYOUT", "Set", "Blatt"}, "bench");
    editor.runInput();
    const fs::path pdf = plotBenchFolder() / "blatt.pdf";
    // The kernel's peak starts anew from what the process holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = residentBytes().first;
    const auto start = std::chrono::steady_clock::now();
    editor.commandLine().appendScript({"PLOT", pdf.string()}, "bench");
    editor.runInput();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peak = residentBytes().second;
    std::error_code ec;
    const bool plotted = fs::exists(pdf, ec);
    fs::remove_all(plotBenchFolder(), ec);
    std::printf("%.0f %.3f %d\n", peak - before, seconds, plotted ? 1 : 0);
    return 0;
}

struct Measured {
    double units = 0; // points, texts or fills
    double bytes = 0; // what the print added to the peak
    double seconds = 0;
    bool plotted = false;
};

const char* kindName(Drawn drawn)
{
    return drawn == Drawn::Lines      ? "lines"
           : drawn == Drawn::Texts    ? "texts"
           : drawn == Drawn::LongText ? "long-text"
                                      : "fills";
}

Measured measure(const std::string& self, Drawn drawn, int count)
{
    std::string command = "'";
    command += self;
    command += "' --print-once ";
    command += kindName(drawn);
    command += ' ';
    command += std::to_string(count);
    const std::vector<double> figures = benchFiguresOf(command);
    Measured m;
    m.units = drawn == Drawn::Lines ? 2.0 * kLines * count
              : drawn == Drawn::Texts || drawn == Drawn::LongText
                  ? count
                  : static_cast<double>(kFills) * count;
    if (figures.size() == 3) {
        m.bytes = figures[0];
        m.seconds = figures[1];
        m.plotted = figures[2] > 0;
    }
    return m;
}

// The least-squares slope of bytes over units.
double slope(const std::vector<Measured>& runs)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Measured& m : runs)
        sx += m.units, sy += m.bytes, sxx += m.units * m.units, sxy += m.units * m.bytes;
    const double n = static_cast<double>(runs.size());
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The memory rows: for each kind, the bytes each unit adds (the slope over the sizes) against
// what the plot counts for it, and the growth exponent of what the larger prints add over the
// smallest (1: linear; the smallest print holds what every print loads once, cairo and its
// fonts); then the print of lines just under the bound.
int memoryTable(const std::string& self)
{
    // What the plot counts for one more unit of each kind, with its share of its line's.
    const double countedPoint = PlotCost::kPoint + PlotCost::kLine / 2.0;
    const double countedText = static_cast<double>(host::editor::plotTextBytes("100000"));
    const double countedFill = PlotCost::kOperation + 4 * PlotCost::kPoint;
    const struct {
        Drawn drawn;
        const char* what;
        const char* plural;
        std::vector<int> counts;
        double counted;
    } kinds[] = {
        // Viewports over 4,000 lines.
        {Drawn::Lines,
         "point of a line",
         "points of lines",
         {60, 120, 240, 480, 960},
         countedPoint},
        // Texts through one viewport.
        {Drawn::Texts,
         "text of a height of its own",
         "texts",
         {15000, 30000, 60000, 120000},
         countedText},
        // Viewports over 1,000 filled squares.
        {Drawn::Fills, "filled square", "filled squares", {15, 30, 60, 120}, countedFill},
        // One text of millions of characters: what cairo keeps for each of its glyphs.
        {Drawn::LongText,
         "character of one long text",
         "characters of one text",
         {1000000, 2000000, 4000000},
         static_cast<double>(PlotCost::kTextCharacter + PlotCost::kTextByte)},
    };
    for (const auto& kind : kinds) {
        std::vector<Measured> runs;
        for (int count : kind.counts) {
            const Measured m = measure(self, kind.drawn, count);
            std::printf("PLOT memory: %.0f %s: %.1f MB in %.1f s%s\n", m.units, kind.plural,
                        m.bytes / 1048576.0, m.seconds, m.plotted ? "" : " (not plotted)");
            if (m.plotted && m.bytes > 0)
                runs.push_back(m);
        }
        const double perUnit = runs.size() >= 2 ? slope(runs) : 0;
        char counted[64];
        std::snprintf(counted, sizeof counted, "<= %.0f B (counted)", kind.counted);
        benchTableRow(std::string("PLOT memory a ") + kind.what, perUnit, kind.counted, "B",
                      perUnit > 0 ? perUnit / kind.counted : 0, counted,
                      perUnit > 0 && perUnit <= kind.counted);
        std::vector<std::pair<double, double>> growth;
        for (std::size_t i = 1; i < runs.size(); ++i)
            growth.emplace_back(runs[i].units - runs[0].units, runs[i].bytes - runs[0].bytes);
        const double exponent = benchGrowthExponent(growth);
        benchTableRow(std::string("PLOT memory growth over ") + kind.plural, exponent, 0, "", 0,
                      "~1 (linear)", std::fabs(exponent - 1.0) < 0.1);
    }
    // The print of lines just under the bound, with the paper's pen: what it takes.
    const double perViewport = static_cast<double>(host::editor::kPlotViewportBytes) +
                               PlotCost::kOperation +
                               kLines * (2.0 * PlotCost::kPoint + PlotCost::kLine) +
                               5 * PlotCost::kPoint + PlotCost::kLine;
    const int atBound = static_cast<int>(
        static_cast<double>(host::editor::kPlotMostBytes - PlotCost::kOperation) / perViewport);
    const Measured bound = measure(self, Drawn::Lines, atBound);
    char goal[64];
    std::snprintf(goal, sizeof goal, "<= %zu MB (the bound)", host::editor::kPlotMostMegabytes);
    benchTableRow("PLOT just under the bound: " + std::to_string(atBound) +
                      " viewports over 4,000 lines, " +
                      std::to_string(static_cast<long>(bound.units)) + " points",
                  bound.bytes / 1048576.0, 0, "MB", 0, goal,
                  bound.plotted && bound.bytes / 1048576.0 <=
                                       static_cast<double>(host::editor::kPlotMostMegabytes));
    benchTableRow("PLOT just under the bound: time", bound.seconds, 0, "s", 0, "-", bound.plotted);
    const Measured over = measure(self, Drawn::Lines, atBound + 1);
    benchTableRow("PLOT of one viewport more: refused", over.seconds, 0, "s", 0, "refused",
                  !over.plotted && over.seconds > 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--print-once") == 0) {
        const std::string kind = argv[2];
        const Drawn drawn = kind == "lines"       ? Drawn::Lines
                            : kind == "texts"     ? Drawn::Texts
                            : kind == "long-text" ? Drawn::LongText
                                                  : Drawn::Fills;
        return printOnce(drawn, std::atoi(argv[3]));
    }
    if (argc == 2 && std::strcmp(argv[1], "--table") == 0)
        return memoryTable(fs::read_symlink("/proc/self/exe").string());
    return runBenchmarks(argc, argv);
}
