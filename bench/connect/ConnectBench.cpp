// The connection commands on generated drawings, run in a host with the suite loaded: the rigid
// connection (ANBINDEN_STARR over everything selected) on 100 to 100,000 components, copies of
// the connection example spaced out of each other's reach, and the fittings run (FITTINGS) on
// networks of 1,000 to 100,000 lines, copies of a heating network with bends, tees and a
// crossing, a route (TRASSE) along 250 to 4,000 picked points, a pipe run (ROHR) along 100 to
// 10,000 points and a duct run (KANAL) of 100 to 5,000 legs. Only the command is timed; opening
// the drawing is not. Reports the time per component, line, point or leg (wall and processor
// time) and the peak memory of the process.
#include "bench/BenchHost.h"
#include "examples/ConnectExample.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::geom::Point3d;
using host::geom::Vector3d;

// Copies stand on a grid of 50 columns; a copy's reach (2000 units of pipe search, the next
// room's radiator 8 m beyond the pipes) stays far inside its cell.
constexpr int kColumns = 50;
constexpr double kExamplePitchX = 40000.0;
constexpr double kExamplePitchY = 20000.0;
constexpr double kNetworkPitchX = 12000.0;
constexpr double kNetworkPitchY = 6000.0;

fs::path& workFolder()
{
    static fs::path folder;
    return folder;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

Vector3d copyOffset(int copy, double pitchX, double pitchY)
{
    return {(copy % kColumns) * pitchX, (copy / kColumns) * pitchY, 0.0};
}

// The window that holds every copy.
std::string selectAll(int copies, double pitchX, double pitchY)
{
    const int rows = (copies + kColumns - 1) / kColumns;
    char text[160];
    std::snprintf(text, sizeof text, "#select W -2000,-2000 %.0f,%.0f", kColumns * pitchX,
                  rows * pitchY);
    return text;
}

std::size_t modelSpaceCount()
{
    host::db::Database* db = host::db::workingDatabase();
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db ? db->modelSpaceId()
                                                             : host::db::ObjectId());
    return space ? space->entityIds().size() : 0;
}

// Makes a drawing in a new document and writes it; the path, or empty when it failed.
template <typename Compose> fs::path makeDrawing(const std::string& name, Compose compose)
{
    static std::map<std::string, fs::path> made;
    if (auto found = made.find(name); found != made.end())
        return found->second;
    auto& documents = host::app::documentManager();
    auto document = documents.newDocument();
    if (!document)
        return {};
    const bool composed = compose(*(*document)->database());
    const fs::path path = workFolder() / (name + ".dxf");
    const bool written =
        composed && host::dxf::writeDxfFile(*(*document)->database(), path.string());
    (void)documents.closeDocument(*document);
    return made[name] = written ? path : fs::path();
}

struct Run {
    double seconds = 0.0;
    double cpuSeconds = 0.0; // the process's processor time: on a shared machine the steadier
    std::size_t added = 0;   // entities the command left in model space beyond the drawing's
    bool failed = false;
};

// Opens the drawing, runs the script's lines and times that, and closes the drawing unsaved.
Run runOn(const fs::path& drawing, const std::vector<std::string>& script)
{
    Run run;
    auto& documents = host::app::documentManager();
    auto document = documents.openDocument(drawing.string());
    if (!document) {
        run.failed = true;
        return run;
    }
    const std::size_t before = modelSpaceCount();
    host::editor::Editor& editor = host::editor::editor();
    const int failedBefore = editor.failedCommands();
    const double cpuStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    editor.commandLine().appendScript(script, "bench");
    editor.runInput();
    const auto end = std::chrono::steady_clock::now();
    run.seconds = std::chrono::duration<double>(end - start).count();
    run.cpuSeconds = processSeconds() - cpuStart;
    run.failed = editor.failedCommands() != failedBefore;
    run.added = modelSpaceCount() - before;
    // TVX_BENCH_KEEP names a folder that takes the drawing as the command left it, so that two
    // builds' results can be compared file against file.
    if (const char* keep = std::getenv("TVX_BENCH_KEEP"); keep && *keep)
        (void)host::dxf::writeDxfFile(*(*document)->database(),
                                      (fs::path(keep) / drawing.filename()).string());
    (void)documents.closeDocument(*document);
    return run;
}

// Times the script on the drawing in each iteration and reports the time per unit (component or
// line) of the fastest iteration, the machine being shared, and the peak memory. One run before
// the timed ones is not counted: the first run of a command in a session loads its block files.
// Every copy must have gained the same entities: a command that failed or left copies alike
// unconnected measured nothing.
void measure(benchmark::State& state, const fs::path& drawing,
             const std::vector<std::string>& script, int copies, int units, const char* perUnit)
{
    if (drawing.empty()) {
        state.SkipWithError("the drawing could not be made");
        return;
    }
    Run last = runOn(drawing, script);
    double fastest = std::numeric_limits<double>::infinity();
    double leastProcessor = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        last = runOn(drawing, script);
        if (last.failed || last.added == 0 || last.added % static_cast<std::size_t>(copies)) {
            state.SkipWithError("the command failed or did not treat every copy alike");
            return;
        }
        state.SetIterationTime(last.seconds);
        fastest = std::min(fastest, last.seconds);
        leastProcessor = std::min(leastProcessor, last.cpuSeconds);
    }
    state.counters[perUnit] = fastest / units * 1e3;
    state.counters[std::string("cpu_") + perUnit] = leastProcessor / units * 1e3;
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["added"] = static_cast<double>(last.added);
}

void BM_RigidConnection(benchmark::State& state)
{
    const int components = static_cast<int>(state.range(0));
    const int copies = components / 5; // three radiators and two washbasins each
    const std::string data = (fs::path(benchStageDir()) / "Data").string();
    const fs::path drawing =
        makeDrawing("connect-" + std::to_string(components), [&](host::db::Database& db) {
            for (int c = 0; c < copies; ++c)
                if (!addConnectExample(db, data, copyOffset(c, kExamplePitchX, kExamplePitchY)))
                    return false;
            return true;
        });
    // The pass over the selection ends at the prompt for a further component: the radiator of
    // each copy's next room found no pipe.
    measure(state, drawing,
            {selectAll(copies, kExamplePitchX, kExamplePitchY), "ANBINDEN_STARR", ""}, copies,
            components, "ms_per_component");
}

// One network: on the flow layer kinks of 90, 135 and 150 degrees, a straight tee, a 60-degree
// tee and a crossing; on the return layer a 45-degree kink; a corner of cold water not picked.
constexpr int kLinesPerNetwork = 11;

bool addNetwork(host::db::Database& db, const Vector3d& offset)
{
    struct Chain {
        const char* trade;
        const char* medium;
        std::vector<Point3d> points;
    };
    static const Chain chains[] = {
        {"H",
         "VL",
         {{0, 0, 0},
          {1000, 0, 0},
          {1000, 1000, 0},
          {1707.1068, 1707.1068, 0},
          {1965.9258, 2673.0326, 0}}},
        {"H", "VL", {{500, 0, 0}, {500, -800, 0}}},
        {"H", "VL", {{1000, 500, 0}, {1692.8203, 900, 0}}},
        {"H", "VL", {{200, -400, 0}, {800, -400, 0}}},
        {"H", "RL", {{4000, 0, 0}, {5000, 0, 0}, {4300, 700, 0}}},
        {"S", "TWK", {{7000, 0, 0}, {8000, 0, 0}, {8000, 1000, 0}}},
    };
    for (const Chain& chain : chains) {
        // The framework makes the layer in the drawing the first time it is asked for it.
        frame3d::LayerNameParts parts{"EG", "1", chain.trade, "GR", "ZEICHNEN", chain.medium};
        const auto layer = frame3d::tvxFrameworkManager::instance().getLayername(parts, true);
        if (!layer)
            return false;
        for (std::size_t i = 1; i < chain.points.size(); ++i) {
            auto line = std::make_unique<host::db::Line>(chain.points[i - 1] + offset,
                                                         chain.points[i] + offset);
            line->setDatabaseDefaults(db);
            if (!line->setLayer(layer->str()) || !db.appendToModelSpace(std::move(line)))
                return false;
        }
    }
    return true;
}

void BM_Fittings(benchmark::State& state)
{
    const int wanted = static_cast<int>(state.range(0));
    const int copies = std::max(1, static_cast<int>(std::lround(1.0 * wanted / kLinesPerNetwork)));
    const fs::path drawing =
        makeDrawing("fittings-" + std::to_string(wanted), [&](host::db::Database& db) {
            for (int c = 0; c < copies; ++c)
                if (!addNetwork(db, copyOffset(c, kNetworkPitchX, kNetworkPitchY)))
                    return false;
            return true;
        });
    // One line of each heating layer picked; the layers' lines of the whole drawing take part.
    measure(state, drawing,
            {"(tvxsetvar \"FITKREUZTSTUECKE\" 1)", "FITTINGS", "50,0", "4500,0", ""}, copies,
            copies * kLinesPerNetwork, "ms_per_line");
}

// The smaller drawings run more often: their fastest run is then as little disturbed by other
// work on the machine as that of the larger ones.
BENCHMARK(BM_RigidConnection)
    ->Arg(100)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidConnection)
    ->Arg(1000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidConnection)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidConnection)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fittings)->Arg(1000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fittings)->Arg(10000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fittings)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// TRASSE with the heating definition (flow and return 100 apart) along a staircase of picked
// points in an empty ground plan: every point turns by 90 degrees, so every corner of both lines
// is chamfered. Reports the time per picked point.
void BM_Route(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const fs::path drawing = makeDrawing("route", [](host::db::Database&) { return true; });
    std::vector<std::string> script{"TRASSE", "0,0"};
    for (int k = 1; k < points; ++k) {
        char point[64];
        std::snprintf(point, sizeof point, "%d,%d", 1000 * ((k + 1) / 2), 1000 * (k / 2));
        script.emplace_back(point);
    }
    script.emplace_back("");
    measure(state, drawing, script, 1, points, "ms_per_point");
}

BENCHMARK(BM_Route)->Arg(250)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Route)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Route)->Arg(4000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// ROHR in DN 50 along a staircase of picked points in an empty drawing: every point turns by 90
// degrees, so every point but the ends draws a bend and a straight piece, each a group of its
// own. Reports the time per picked point.
void BM_PipeRun(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const fs::path drawing = makeDrawing("pipe-run", [](host::db::Database&) { return true; });
    std::vector<std::string> script{"(tvxsetvar \"ROHR_DNIN\" 50)", "(tvxsetvar \"ROHR_DNOUT\" 50)",
                                    "ROHR"};
    for (int k = 0; k < points; ++k) {
        char point[64];
        std::snprintf(point, sizeof point, "%d,%d", 1000 * ((k + 1) / 2), 1000 * (k / 2));
        script.emplace_back(point);
    }
    script.emplace_back("");
    measure(state, drawing, script, 1, points, "ms_per_point");
}

BENCHMARK(BM_PipeRun)->Arg(100)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipeRun)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipeRun)->Arg(4000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipeRun)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// KANAL in 500 x 300 along a staircase of picked points in an empty ventilation drawing: every
// leg after the first turns by 90 degrees, so every leg draws a bend and shortens the straight
// before it. Reports the time per leg.
void BM_KanalRun(benchmark::State& state)
{
    const int legs = static_cast<int>(state.range(0));
    const fs::path drawing = makeDrawing("duct-run", [](host::db::Database& db) {
        return FrameworkHelpers::appendMedium("ohne Berechnung", "OB", "OB", 7, 35, "Continuous",
                                              &db)
                   .ok() &&
               frame3d::tvxMedienManager::instance().setActSelection("OB", &db).ok() &&
               frame3d::tvxGewerkeManager::instance().setActSelection("L", &db).ok();
    });
    std::vector<std::string> script{"KANAL"};
    for (int k = 0; k <= legs; ++k) {
        char point[64];
        std::snprintf(point, sizeof point, "%d,%d", 3000 * ((k + 1) / 2), 3000 * (k / 2));
        script.emplace_back(point);
    }
    script.emplace_back("Ende");
    measure(state, drawing, script, 1, legs, "ms_per_leg");
}

BENCHMARK(BM_KanalRun)->Arg(100)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KanalRun)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KanalRun)->Arg(5000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// The host with the suite from the build's stage, its user folders in a temporary folder.
bool startSuite()
{
    std::string pattern = (fs::temp_directory_path() / "tvx-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return false;
    workFolder() = pattern;
    return startStagedSuite(workFolder());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bool started = startSuite();
    if (started)
        benchmark::RunSpecifiedBenchmarks();
    else
        std::fprintf(stderr, "the suite could not be started from %s\n", benchStageDir().c_str());
    host::session::stopHost();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
    return started ? 0 : 1;
}
