// The whole conversion of an IFC model into a new drawing (storeys, walls with an opening and a
// window each, storey table, storeys and layers of the objects): generated files of 100, 1,000
// and 5,000 walls on 1, 10 and 50 storeys, which should grow linearly with the walls, and the
// corpus files' times. Doors standing in no wall and storeys whose walls stand over one another,
// at three sizes each, and their growth as table rows.
#include "housedesk/ifc/CIfcImporter.h"

#include "bench/BenchProcess.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/support/IfcGrowthFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A project in millimetres with `storeys` storeys 3000 apart and `walls` walls spread over them,
// each 5000 long, 240 thick and 2800 high, with an opening filled by a window.
std::string makeIfcImportBenchFile(int walls, int storeys)
{
    std::ostringstream out;
    out << "ISO-10303-21;\nHEADER;\nFILE_NAME('bench','');\nENDSEC;\nDATA;\n"
           "#1=IFCPROJECT('p',$,'P',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n"
           "#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
           "#4=IFCSITE('s',$,'S',$,$,$,$,$,.ELEMENT.,$,$,$,$,$);\n"
           "#5=IFCBUILDING('b',$,'B',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
           "#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n"
           // Shared geometry: origin, placement, Z, the wall's body and axis, the opening's body.
           "#20=IFCCARTESIANPOINT((0.,0.,0.));\n#21=IFCAXIS2PLACEMENT3D(#20,$,$);\n"
           "#22=IFCDIRECTION((0.,0.,1.));\n#23=IFCCARTESIANPOINT((2500.,0.));\n"
           "#24=IFCAXIS2PLACEMENT2D(#23,$);\n#25=IFCRECTANGLEPROFILEDEF(.AREA.,$,#24,5000.,240.);\n"
           "#26=IFCEXTRUDEDAREASOLID(#25,#21,#22,2800.);\n"
           "#27=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#26));\n"
           "#28=IFCCARTESIANPOINT((0.,0.));\n#29=IFCCARTESIANPOINT((5000.,0.));\n"
           "#30=IFCPOLYLINE((#28,#29));\n#31=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(#30));\n"
           "#32=IFCPRODUCTDEFINITIONSHAPE($,$,(#31,#27));\n"
           "#33=IFCCARTESIANPOINT((500.,120.));\n#34=IFCAXIS2PLACEMENT2D(#33,$);\n"
           "#35=IFCRECTANGLEPROFILEDEF(.AREA.,$,#34,1000.,240.);\n"
           "#36=IFCEXTRUDEDAREASOLID(#35,#21,#22,1000.);\n"
           "#37=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#36));\n"
           "#38=IFCPRODUCTDEFINITIONSHAPE($,$,(#37));\n"
           "#39=IFCCARTESIANPOINT((1000.,-120.,900.));\n#40=IFCAXIS2PLACEMENT3D(#39,$,$);\n";
    long next = 1000;
    std::ostringstream storeyList;
    std::ostringstream contained;
    const int perStorey = (walls + storeys - 1) / storeys;
    int wall = 0;
    for (int s = 0; s < storeys; ++s) {
        const long point = next++;
        const long axes = next++;
        const long placement = next++;
        const long storey = next++;
        out << '#' << point << "=IFCCARTESIANPOINT((0.,0.," << s * 3000 << ".));\n#" << axes
            << "=IFCAXIS2PLACEMENT3D(#" << point << ",$,$);\n#" << placement
            << "=IFCLOCALPLACEMENT($,#" << axes << ");\n#" << storey << "=IFCBUILDINGSTOREY('g" << s
            << "',$,'G" << s << "',$,$,#" << placement << ",$,$,.ELEMENT.," << s * 3000 << ".);\n";
        storeyList << (s ? ",#" : "#") << storey;
        std::ostringstream list;
        for (int k = 0; k < perStorey && wall < walls; ++k, ++wall) {
            const long wallPoint = next++;
            const long wallAxes = next++;
            const long wallPlacement = next++;
            const long wallId = next++;
            const long openingPlacement = next++;
            const long openingId = next++;
            const long windowPlacement = next++;
            const long windowId = next++;
            const long voids = next++;
            const long fills = next++;
            out << '#' << wallPoint << "=IFCCARTESIANPOINT((0.," << k * 1000 << ".,0.));\n#"
                << wallAxes << "=IFCAXIS2PLACEMENT3D(#" << wallPoint << ",$,$);\n#" << wallPlacement
                << "=IFCLOCALPLACEMENT(#" << placement << ",#" << wallAxes << ");\n#" << wallId
                << "=IFCWALLSTANDARDCASE('w" << wall << "',$,'W" << wall << "',$,$,#"
                << wallPlacement << ",#32,$);\n#" << openingPlacement << "=IFCLOCALPLACEMENT(#"
                << wallPlacement << ",#40);\n#" << openingId << "=IFCOPENINGELEMENT('o" << wall
                << "',$,'O',$,$,#" << openingPlacement << ",#38,$);\n#" << windowPlacement
                << "=IFCLOCALPLACEMENT(#" << openingPlacement << ",#21);\n#" << windowId
                << "=IFCWINDOW('f" << wall << "',$,'F',$,$,#" << windowPlacement
                << ",$,$,1000.,1000.);\n#" << voids << "=IFCRELVOIDSELEMENT('v',$,$,$,#" << wallId
                << ",#" << openingId << ");\n#" << fills << "=IFCRELFILLSELEMENT('f',$,$,$,#"
                << openingId << ",#" << windowId << ");\n";
            list << (k ? ",#" : "#") << wallId << ",#" << windowId;
        }
        const long relation = next++;
        contained << '#' << relation << "=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,("
                  << list.str() << "),#" << storey << ");\n";
    }
    out << contained.str() << "#9=IFCRELAGGREGATES('r',$,$,$,#5,(" << storeyList.str()
        << "));\nENDSEC;\nEND-ISO-10303-21;\n";
    return out.str();
}

// Reading, the structure, the units and the whole conversion into a new drawing; the number of
// objects the drawing then holds, -1 when the conversion failed.
long importIfcBenchText(const std::string& text)
{
    housedesk::ifc::CIfcImporter importer;
    std::string message;
    if (!importer.loadText(text, message))
        return -1;
    importer.attachDatabase(std::make_unique<host::db::Database>());
    if (!importer.scanStructure())
        return -1;
    (void)importer.setLengthScale();
    if (!importer.convertModel())
        return -1;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(importer.database()->modelSpaceId());
    return space ? static_cast<long>(space->entityIds().size()) : -1;
}

void BM_IfcImportGenerated(benchmark::State& state)
{
    const int walls = static_cast<int>(state.range(0));
    const int storeys = static_cast<int>(state.range(1));
    const std::string text = makeIfcImportBenchFile(walls, storeys);
    long objects = 0;
    for (auto _ : state) {
        objects = importIfcBenchText(text);
        benchmark::DoNotOptimize(objects);
        if (objects < 0)
            state.SkipWithError("not imported");
    }
    // Each wall with its window: the objects the drawing holds.
    state.counters["objects"] = static_cast<double>(objects);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * walls);
    state.SetComplexityN(walls);
}
BENCHMARK(BM_IfcImportGenerated)
    ->ArgNames({"walls", "storeys"})
    ->ArgsProduct({{100, 1'000, 5'000}, {1, 10, 50}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The import of a file whose size grows with `n`, timed once per size; the seconds, or 0 when it
// failed.
double timeIfcImport(const std::string& text)
{
    const auto start = std::chrono::steady_clock::now();
    if (importIfcBenchText(text) < 0)
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Doors standing in no wall: each is left out and named in the report, at a cost that stays
// linear in the doors.
void BM_IfcImportStandaloneDoors(benchmark::State& state)
{
    const int doors = static_cast<int>(state.range(0));
    const std::string text = tvxtest::ifcStandaloneDoorsFile(doors);
    for (auto _ : state) {
        const double seconds = timeIfcImport(text);
        if (seconds <= 0)
            state.SkipWithError("not imported");
        state.SetIterationTime(std::max(seconds, 1e-9));
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.SetComplexityN(doors);
}
BENCHMARK(BM_IfcImportStandaloneDoors)
    ->ArgName("doors")
    ->Arg(37'500)
    ->Arg(75'000)
    ->Arg(150'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

// Storeys whose walls stand over one another: each storey's outline is made of its own walls.
void BM_IfcImportStackedStoreys(benchmark::State& state)
{
    const int storeys = static_cast<int>(state.range(0));
    const std::string text = tvxtest::ifcStackedStoreysFile(storeys);
    for (auto _ : state) {
        const double seconds = timeIfcImport(text);
        if (seconds <= 0)
            state.SkipWithError("not imported");
        state.SetIterationTime(std::max(seconds, 1e-9));
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.SetComplexityN(storeys);
}
BENCHMARK(BM_IfcImportStackedStoreys)
    ->ArgName("storeys")
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

void BM_IfcImportCorpus(benchmark::State& state, const std::string& file)
{
    const auto path = std::filesystem::path(TVX_TESTDATA_DIR) / "ifc" / file;
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("IFC corpus absent");
        return;
    }
    for (auto _ : state) {
        housedesk::ifc::CIfcImporter importer;
        std::string message;
        bool ok = importer.loadFile(path.string(), message);
        if (ok) {
            importer.attachDatabase(std::make_unique<host::db::Database>());
            ok = importer.scanStructure();
            (void)importer.setLengthScale();
            (void)importer.convertModel();
        }
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK_CAPTURE(BM_IfcImportCorpus, roof, std::string("Roof-01_BCAD.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, p1_cm, std::string("P1_cm.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, sample, std::string("tested_sample_project.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, openhouse, std::string("IfcOpenHouse_IFC4.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, openings, std::string("project0-openings.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, acad2010, std::string("acad2010_objects.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, revit2011, std::string("revit2011_wall1.ifc"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IfcImportCorpus, configuration,
                  std::string("building_element_configuration_wall.ifc"))
    ->Unit(benchmark::kMillisecond);

// The steps run in processes of their own: "--walls N FILE" writes a model of N walls with
// openings on one storey; "--structure FILE" reads a file and scans its structure, printing
// "seconds cpu_seconds peak_MB".
int runIfcBenchStep(int argc, char** argv)
{
    const std::string step = argv[1];
    if (step == "--walls" && argc == 4) {
        // With the whole header another reader needs (its schema above all).
        std::string text = makeIfcImportBenchFile(std::atoi(argv[2]), 1);
        const std::string brief = "FILE_NAME('bench','');\n";
        const auto at = text.find(brief);
        if (at != std::string::npos)
            text.replace(at, brief.size(),
                         "FILE_DESCRIPTION(('ViewDefinition [CoordinationView]'),'2;1');\n"
                         "FILE_NAME('bench.ifc','2026-01-01T00:00:00',(''),(''),'','','');\n"
                         "FILE_SCHEMA(('IFC2X3'));\n");
        std::ofstream(argv[3], std::ios::binary) << text;
        return 0;
    }
    if (step == "--structure" && argc == 3) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = benchCpuSeconds();
        housedesk::ifc::CIfcImporter importer;
        std::string message;
        if (!importer.loadFile(argv[2], message))
            return 1;
        importer.attachDatabase(std::make_unique<host::db::Database>());
        if (!importer.scanStructure())
            return 1;
        std::printf("%.4f %.4f %.1f\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                    benchCpuSeconds() - cpu, benchPeakMegabytes());
        return 0;
    }
    return 2;
}

// The folder holding node_modules/web-ifc, installed for the benchmarks only, outside the
// repository: TVX_BENCH_ANCHORS, else ~/.cache/tvx-bench-anchors.
std::string webIfcModules()
{
    const char* dir = std::getenv("TVX_BENCH_ANCHORS");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base =
        dir && *dir ? std::filesystem::path(dir)
        : home      ? std::filesystem::path(home) / ".cache/tvx-bench-anchors"
                    : std::filesystem::path();
    const auto modules = base / "node_modules";
    return std::filesystem::exists(modules / "web-ifc") ? modules.string() : std::string();
}

// One file read and scanned by this program and opened and walked by web-ifc, each in a fresh
// process, the processor time inside the process (the best of three; on a shared machine the
// wall time mostly counts the waiting) side by side: a row of the table.
void ifcSideBySide(const std::string& self, const std::string& what, const std::string& file,
                   double goal)
{
    const std::string modules = webIfcModules();
    double ours = 0, theirs = 0;
    for (int run = 0; run < 3; ++run) {
        const auto a = benchFiguresOf("'" + self + "' --structure '" + file + "'");
        if (a.size() == 3 && (ours == 0 || a[1] < ours))
            ours = a[1];
        if (modules.empty())
            continue;
        const auto b = benchFiguresOf(
            "NODE_PATH='" + modules +
            "' node '" TVX_SOURCE_DIR "/bench/ifc/webifc-structure.js' '" + file + "' 2>/dev/null");
        if (b.size() == 3 && (theirs == 0 || b[1] < theirs))
            theirs = b[1];
    }
    const double mb = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    char title[256];
    std::snprintf(title, sizeof title, "IFC read + structure, processor time, %s (%.1f MB)",
                  what.c_str(), mb);
    const double ratio = ours > 0 && theirs > 0 ? theirs / ours : 0;
    char goalText[32];
    std::snprintf(goalText, sizeof goalText, ">= %gx", goal);
    benchTableRow(title, ours, theirs, "s", ratio, goalText, ratio >= goal,
                  "web-ifc not installed");
}

// The import's time at a size and at four times that size: a row of the table with the ratio,
// about 4 when it grows linearly.
void ifcGrowthRow(const char* what, std::string (*make)(int), int small)
{
    const double a = timeIfcImport(make(small));
    const double b = timeIfcImport(make(4 * small));
    char title[200];
    std::snprintf(title, sizeof title, "IFC import, %s, %d to %d: time growth", what, small,
                  4 * small);
    const double ratio = a > 0 && b > 0 ? b / a : 0;
    benchTableRow(title, b, a, "s", ratio, "<= 6x (4x linear)", ratio > 0 && ratio <= 6.0);
}

// The rows of the table: the corpus files, then generated wall models of about 5 and 53 MB.
void ifcTable(const std::string& self)
{
    const auto corpus = std::filesystem::path(TVX_TESTDATA_DIR) / "ifc";
    if (std::filesystem::exists(corpus)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(corpus))
            if (entry.path().extension() == ".ifc" && entry.file_size() >= 100000)
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            ifcSideBySide(self, file.filename().string(), file.string(), 5.0);
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("tvx_ifc_table_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // About 520 bytes a wall with its opening and window: files of about 5 and 52 MB.
    for (const int walls : {10'000, 100'000}) {
        const std::string file = (dir / ("walls" + std::to_string(walls) + ".ifc")).string();
        if (std::system(
                ("'" + self + "' --walls " + std::to_string(walls) + " '" + file + "'").c_str()) ==
            0)
            ifcSideBySide(self, std::to_string(walls) + " walls with openings, one storey", file,
                          3.0);
    }
    std::filesystem::remove_all(dir);
    ifcGrowthRow("standalone doors", tvxtest::ifcStandaloneDoorsFile, 37'500);
    ifcGrowthRow("stacked storeys", tvxtest::ifcStackedStoreysFile, 200);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (argc > 1 && std::string(argv[1]) == "--table") {
        ifcTable(self);
        return 0;
    }
    if (argc > 1 && (std::string(argv[1]) == "--walls" || std::string(argv[1]) == "--structure"))
        return runIfcBenchStep(argc, argv);
    return runBenchmarks(argc, argv);
}
