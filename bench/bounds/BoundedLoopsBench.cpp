// The loops whose count, step or reach a value chooses, at their bounds, as the user runs them:
//   STROMPFAD        1000 current paths (the bound), and 2,000,000 refused
//   roof drains      a flat roof of 40 × 10 m whose facade asks for 10,000 drains (the bound),
//                    sized and placed by "Automatisch zeichnen", and one of 1e8 m² refused
//   edge search      ROHR "TSeite" on a bare line beside 2,000 others running up over 100 m, the
//                    branch point 1e300 above, in the view of a new drawing and at ZOOMMSTAB 1e-7:
//                    the search walks up the whole drawing and finds no edge (the user is then
//                    asked for it)
// Each run takes a process of its own, started with the suite as bootdeck loads it; processor
// seconds, what the run made and peak memory are printed plainly. The scheme files' load has a
// program of its own, scheme_load_bench.
//
//   bounded_loops_bench            every figure
//   bounded_loops_bench --table    the bench runner's rows
#include "bench/BenchHost.h"
#include "bench/BenchProcess.h"

#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The processor seconds the lines take in the current drawing, whether or not a command failed.
double runLines(const std::vector<std::string>& lines)
{
    host::editor::Editor& editor = host::editor::editor();
    const double start = benchCpuSeconds();
    editor.commandLine().appendScript(lines, "bounded_loops_bench");
    editor.runInput();
    return benchCpuSeconds() - start;
}

std::size_t referencesNamed(const host::db::Database& db, const std::string& prefix)
{
    std::size_t count = 0;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id);
            ref && ref->blockName().rfind(prefix, 0) == 0)
            ++count;
    return count;
}

// One run with the suite in a process of its own: `prepare` sets the drawing up (its time not
// counted), `lines` are timed, `count` tells what they made. Prints "seconds count peak-MB".
int suiteRun(const std::function<void(host::db::Database&)>& prepare,
             const std::vector<std::string>& lines,
             const std::function<std::size_t(host::db::Database&)>& count)
{
    std::string pattern = (fs::temp_directory_path() / "tvx-bounds-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()) ||
        !startStagedSuite(pattern, std::getenv("TVX_BENCH_ECHO") != nullptr)) {
        std::fprintf(stderr, "the suite did not start\n");
        return 1;
    }
    double seconds = -1.0;
    std::size_t made = 0;
    if (auto document = host::app::documentManager().newDocument()) {
        host::db::Database& db = *(*document)->database();
        prepare(db);
        seconds = runLines(lines);
        made = count(db);
        (void)host::app::documentManager().closeDocument(*document);
    }
    host::app::moduleManager().unloadAll();
    host::session::stopHost();
    host::app::application().reset();
    fs::remove_all(pattern);
    std::printf("\n%.6f %zu %.1f\n", seconds, made, benchPeakMegabytes());
    return 0;
}

int strompfad(int paths)
{
    return suiteRun([](host::db::Database&) {},
                    {"(tvxsetvar \"STROMPFAD_ANZAHL\" " + std::to_string(paths) + ")", "STROMPFAD",
                     "0,0", "0,100"},
                    [](host::db::Database& db) { return referencesNamed(db, "KL"); });
}

int roof(const std::string& facade)
{
    return suiteRun(
        [&facade](host::db::Database&) {
            runLines({"DACHASSISTENT",
                      "#dialog DachAssist | Bezeichnung=Halle | zus. Fassadenfläche=" + facade +
                          " | Zeichnen <",
                      "0,0", "40000,0", "40000,10000", "0,10000", "Schließen",
                      "#dialog DachAssist | Beenden"});
        },
        {"DACHABLAUF",
         "#dialog Dachablauf | Hersteller=Nordal | Tab=Dachablauf | "
         "Dachabläufe=Nordal D 100 Druckablauf DN 100 | Auslegung <",
         "20000,0", "#dialog Dachablauf | Automatisch zeichnen", "#dialog Dachablauf | Beenden"},
        [](host::db::Database& db) { return referencesNamed(db, "DACHABLAUF_"); });
}

// 2,000 lines 50 apart over 100 m, each running up beside the ray and none across it, and the
// bare line the tee is set on.
void linesOverAHundredMetres(host::db::Database& db)
{
    for (int i = 0; i < 2000; ++i) {
        const double x = 2000.0 + 50 * i;
        auto line = std::make_unique<host::db::Line>(host::geom::Point3d(x, 0, 0),
                                                     host::geom::Point3d(x, 100000, 0));
        line->setDatabaseDefaults(db);
        (void)db.appendToModelSpace(std::move(line));
    }
    auto bare = std::make_unique<host::db::Line>(host::geom::Point3d(0, 0, 0),
                                                 host::geom::Point3d(1500, 0, 0));
    bare->setDatabaseDefaults(db);
    (void)db.appendToModelSpace(std::move(bare));
}

int edgeSearch(bool zoomed)
{
    std::vector<std::string> lines = {"TvxMedien", "Gewerk", "H", "TvxMedien", "Medium", "VL"};
    if (zoomed) {
        lines.push_back("ZOOMMSTAB");
        lines.push_back("1e-7");
    }
    // Up from the bare line beside all the others: no pipe edge, so the whole reach is walked.
    for (const char* line : {"ROHR", "TSeite", "1000,0", "", "1000,1e300", "#esc"})
        lines.emplace_back(line);
    return suiteRun([](host::db::Database& db) { linesOverAHundredMetres(db); }, lines,
                    [](host::db::Database&) { return std::size_t(1); });
}

// Each suite run in a process of its own: its figures, the last line of its output.
std::vector<double> inProcess(const char* self, const std::string& arguments)
{
    return benchFiguresOf("'" + std::string(self) + "' " + arguments);
}

void table(const char* self)
{
    const std::vector<double> paths = inProcess(self, "--strompfad 1000");
    const bool pathsOk = paths.size() == 3 && paths[1] == 1000;
    benchTableRow("STROMPFAD at its bound, 1000 paths: processor time", pathsOk ? paths[0] : 0, 0,
                  "s", 0, "< 1 s", pathsOk && paths[0] < 1.0);
    const std::vector<double> refused = inProcess(self, "--strompfad 2000000");
    const bool refusedOk = refused.size() == 3 && refused[1] == 0;
    benchTableRow("STROMPFAD of 2,000,000 paths refused", refusedOk ? refused[0] + 1e-9 : 0, 0, "s",
                  0, "< 0.1 s", refusedOk && refused[0] < 0.1);

    // 6,399,200 m² of facade and 400 m² of roof at 300 l/(s·ha): 96,000 l/s on Nordal D 100's
    // 12 l/s loaded to 80 %: 10,000 drains, a grid of 200 × 50.
    const std::vector<double> drains = inProcess(self, "--roof 6399200");
    const bool drainsOk = drains.size() == 3 && drains[1] == 10000;
    benchTableRow("roof drains at the bound, 10,000 placed: processor time",
                  drainsOk ? drains[0] : 0, 0, "s", 0, "< 10 s", drainsOk && drains[0] < 10.0);
    benchTableRow("roof drains at the bound, 10,000 placed: peak memory", drainsOk ? drains[2] : 0,
                  0, "MB", 0, "< 400 MB", drainsOk && drains[2] < 400);
    const std::vector<double> vast = inProcess(self, "--roof 1e8");
    const bool vastOk = vast.size() == 3 && vast[1] == 0;
    benchTableRow("roof drains for 1e8 m² of facade refused", vastOk ? vast[0] + 1e-9 : 0, 0, "s",
                  0, "< 1 s", vastOk && vast[0] < 1.0);

    for (const bool zoomed : {false, true}) {
        const std::vector<double> e = inProcess(self, zoomed ? "--edge-zoomed" : "--edge");
        const bool ok = e.size() == 3;
        benchTableRow(std::string("ROHR TSeite, edge search over 100 m to 1e300 away") +
                          (zoomed ? " after ZOOMMSTAB 1e-7" : ""),
                      ok ? e[0] : 0, 0, "s", 0, "< 2 s", ok && e[0] < 2.0);
    }
}

void printSuiteRow(const char* self, const char* what, const std::string& arguments)
{
    const std::vector<double> f = inProcess(self, arguments);
    if (f.size() != 3) {
        std::printf("%-58s failed\n", what);
        return;
    }
    std::printf("%-58s %10.3f %10.0f %10.1f\n", what, f[0], f[1], f[2]);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--strompfad" && argc > 2)
        return strompfad(std::atoi(argv[2]));
    if (mode == "--roof" && argc > 2)
        return roof(argv[2]);
    if (mode == "--edge" || mode == "--edge-zoomed")
        return edgeSearch(mode == "--edge-zoomed");
    if (mode == "--table") {
        table(argv[0]);
        return 0;
    }
    std::printf("%-58s %10s %10s %10s\n", "run with the suite", "cpu s", "made", "peak MB");
    printSuiteRow(argv[0], "STROMPFAD, 1000 paths (the bound)", "--strompfad 1000");
    printSuiteRow(argv[0], "STROMPFAD, 2,000,000 paths (refused)", "--strompfad 2000000");
    printSuiteRow(argv[0], "roof drains, facade 6,399,200 m² (10,000: the bound)",
                  "--roof 6399200");
    printSuiteRow(argv[0], "roof drains, facade 1e8 m² (refused)", "--roof 1e8");
    printSuiteRow(argv[0], "ROHR TSeite, no edge within 1e300, view of a new drawing", "--edge");
    printSuiteRow(argv[0], "ROHR TSeite, no edge within 1e300, ZOOMMSTAB 1e-7", "--edge-zoomed");

    return 0;
}
