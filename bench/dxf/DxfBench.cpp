// Writing and reading DXF: a drawing of 100,000 entities in this process (time per operation),
// then ones of 100,000 and 1,000,000 entities, each step in a process of its own so that its peak
// memory is its own, beside the figures of ezdxf on the same file where the Python package is
// installed, with the ratios.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/GroupReader.h"
#include "platform/host/dxf/internal/DxfReader.h"

#include "bench/BenchProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace host::db;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr int kPerKind = 25000;

// kPerKind each of lines with extended data, circles, lightweight polylines and block
// references with one attribute, on a grid of 10 m cells 500 cells wide.
std::unique_ptr<Database> buildDrawing(int perKind = kPerKind)
{
    auto db = std::make_unique<Database>();
    (void)db->registerApp("TARVEX");
    auto* layers = cast<SymbolTable>(db->layerTableId().object());
    const ObjectId pipes = *layers->add(std::make_unique<LayerTableRecord>("ROHR_HEIZUNG_VL"));
    auto* blocks = cast<SymbolTable>(db->blockTableId().object());
    const ObjectId valveId = *blocks->add(std::make_unique<BlockTableRecord>("VENTIL"));
    auto* valve = cast<BlockTableRecord>(valveId.object());
    (void)valve->appendEntity(std::make_unique<Line>(Point3d(-50, -25, 0), Point3d(50, 25, 0)));
    (void)valve->appendEntity(std::make_unique<Line>(Point3d(-50, 25, 0), Point3d(50, -25, 0)));
    (void)valve->appendEntity(
        std::make_unique<AttributeDefinition>(Point3d(0, 40, 0), "DN?", "DN", "Nennweite", 20.0));
    auto* model = cast<BlockTableRecord>(db->modelSpaceId().object());
    for (int i = 0; i < perKind; ++i) {
        const double x = (i % 500) * 10.0 + 0.125;
        const double y = (i / 500) * 10.0 + 0.375;
        auto line = std::make_unique<Line>(Point3d(x, y, 0), Point3d(x + 7.5, y + 2.25, 0));
        line->setLayer(pipes);
        Line* linePtr = line.get();
        (void)model->appendEntity(std::move(line));
        (void)linePtr->setXData(
            {{1001, "TARVEX"}, {1000, "VL"}, {1070, i % 7}, {1040, 28.0 + i % 5}});

        (void)model->appendEntity(
            std::make_unique<Circle>(Point3d(x + 2, y + 5, 0), Vector3d::kZAxis, 1.5));

        auto lw = std::make_unique<LwPolyline>();
        lw->appendVertex({Point2d(x, y + 1), 0.0, 0.0, 0.0});
        lw->appendVertex({Point2d(x + 4, y + 1), 0.5, 0.0, 0.0});
        lw->appendVertex({Point2d(x + 4, y + 4), 0.0, 0.0, 0.0});
        lw->appendVertex({Point2d(x, y + 4), 0.0, 0.0, 0.0});
        lw->setClosed(true);
        (void)model->appendEntity(std::move(lw));

        auto insert = std::make_unique<BlockReference>(Point3d(x + 5, y + 5, 0), valveId);
        insert->setRotation(0.25 * (i % 4));
        BlockReference* insertPtr = insert.get();
        (void)model->appendEntity(std::move(insert));
        (void)insertPtr->appendAttribute(std::make_unique<Attribute>(
            Point3d(x + 5, y + 6, 0), "DN" + std::to_string(15 + i % 6 * 5), "DN", 2.5));
    }
    db->setDbmod(0);
    return db;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes on Linux
}

const Database& drawing()
{
    static const std::unique_ptr<Database> db = buildDrawing();
    return *db;
}

const std::string& drawingText()
{
    static const std::string text = host::dxf::writeDxfString(drawing());
    return text;
}

void BM_WriteDxf(benchmark::State& state)
{
    const Database& db = drawing();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = host::dxf::writeDxfString(db);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadDxf(benchmark::State& state)
{
    const std::string& text = drawingText();
    for (auto _ : state) {
        auto db = host::dxf::readDxfString(text);
        if (!db.ok())
            state.SkipWithError(db.error().message.c_str());
        benchmark::DoNotOptimize(db);
    }
    state.counters["entities"] = 4.0 * kPerKind;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(5);

// A drawing as another program writes it, with much this model does not interpret: per unit an
// entity of a type nobody here knows, a proxy entity with its graphics as binary chunks, a line
// with extended data of two foreign applications and common groups the model keeps unread
// (transparency, shadow mode), and an object of a foreign type in a dictionary of its own; the
// file also carries a section of the foreign program. 3 entities and 1 object per unit.
std::string foreignDrawingText(int units)
{
    Database db;
    (void)db.registerApp("ACME_CAD");
    (void)db.registerApp("ACME_PLAN");
    const uint64_t model = db.modelSpaceId().handle().value;
    const uint64_t root = db.namedObjectsDictionaryId().handle().value;
    std::string text = host::dxf::writeDxfString(db);
    std::string entities, objects, section, store;
    uint64_t handle = 0x100000;
    const uint64_t storeHandle = handle++;
    char buf[1024];
    auto add = [&buf](std::string& out, int n) { out.append(buf, static_cast<size_t>(n)); };
    std::string chunk;
    for (int k = 0; k < 64; ++k) {
        std::snprintf(buf, sizeof buf, "%02X", (k * 37 + 11) & 0xFF);
        chunk += buf;
    }
    for (int i = 0; i < units; ++i) {
        const double x = (i % 500) * 10.0 + 0.125;
        const double y = (i / 500) * 10.0 + 0.375;
        add(entities,
            std::snprintf(buf, sizeof buf,
                          "  0\nACME_VALVE\n  5\n%llX\n330\n%llX\n100\nAcDbEntity\n  8\n0\n 62\n"
                          "     3\n100\nAcDbAcmeValve\n  1\nKugelhahn DN%d\n 10\n%.3f\n 20\n%.3f\n"
                          " 30\n0.0\n 40\n%.3f\n 70\n     %d\n 90\n        %d\n",
                          static_cast<unsigned long long>(handle++),
                          static_cast<unsigned long long>(model), 15 + i % 6 * 5, x, y, 1.5 + i % 4,
                          i % 3, i));
        add(entities,
            std::snprintf(buf, sizeof buf,
                          "  0\nACAD_PROXY_ENTITY\n  5\n%llX\n330\n%llX\n100\nAcDbEntity\n"
                          "  8\n0\n100\nAcDbProxyEntity\n 90\n      498\n 91\n      %d\n"
                          " 71\n     0\n 92\n      192\n",
                          static_cast<unsigned long long>(handle++),
                          static_cast<unsigned long long>(model), 500 + i % 7));
        for (int k = 0; k < 3; ++k)
            entities += "310\n" + chunk + "\n";
        entities += " 93\n       64\n310\n" + chunk + "\n 94\n        0\n 95\n     2004\n";
        add(entities,
            std::snprintf(buf, sizeof buf,
                          "  0\nLINE\n  5\n%llX\n330\n%llX\n100\nAcDbEntity\n  8\n0\n440\n"
                          "  33554661\n284\n     1\n100\nAcDbLine\n 10\n%.3f\n 20\n%.3f\n 30\n"
                          "0.0\n 11\n%.3f\n 21\n%.3f\n 31\n0.0\n1001\nACME_CAD\n1000\nLeitung %d\n"
                          "1002\n{\n1070\n     %d\n1040\n%.3f\n1002\n}\n1001\nACME_PLAN\n1071\n"
                          "       %d\n1010\n%.3f\n1020\n%.3f\n1030\n0.0\n",
                          static_cast<unsigned long long>(handle++),
                          static_cast<unsigned long long>(model), x, y, x + 7.5, y + 2.25, i, i % 9,
                          28.0 + i % 5, i, x, y));
        const uint64_t object = handle++;
        add(store, std::snprintf(buf, sizeof buf, "  3\nD%d\n350\n%llX\n", i,
                                 static_cast<unsigned long long>(object)));
        add(objects, std::snprintf(buf, sizeof buf,
                                   "  0\nACME_DATA\n  5\n%llX\n330\n%llX\n100\nAcDbAcmeData\n"
                                   "  1\nStrang %d\n 90\n        %d\n 40\n%.3f\n 10\n%.3f\n"
                                   " 20\n%.3f\n 30\n0.0\n310\n",
                                   static_cast<unsigned long long>(object),
                                   static_cast<unsigned long long>(storeHandle), i % 40, i,
                                   0.5 * (i % 11), x, y));
        objects.append(chunk, 0, 48);
        objects += "\n";
        if (i % 10 == 0)
            add(section, std::snprintf(buf, sizeof buf,
                                       "  0\nACME_RECORD\n  2\nR%d\n 90\n        %d\n  1\n"
                                       "Raum %d\n 40\n%.3f\n",
                                       i, i, i / 10, 2.5 + i % 3));
    }
    add(objects, std::snprintf(buf, sizeof buf,
                               "  0\nDICTIONARY\n  5\n%llX\n330\n%llX\n100\nAcDbDictionary\n"
                               "281\n     1\n",
                               static_cast<unsigned long long>(storeHandle),
                               static_cast<unsigned long long>(root)));
    objects += store;
    const std::string entitiesMark = "  2\nENTITIES\n";
    text.insert(text.find(entitiesMark) + entitiesMark.size(), entities);
    const std::string endsec = "  0\nENDSEC\n";
    text.insert(text.rfind(endsec), objects);
    text.insert(text.rfind(endsec) + endsec.size(),
                "  0\nSECTION\n  2\nACMEDATA\n" + section + endsec);
    return text;
}

constexpr int kForeignUnits = 25000;

const std::string& foreignText()
{
    static const std::string text = foreignDrawingText(kForeignUnits);
    return text;
}

// Reading and saving a drawing of another program, most of it kept rather than modelled.
void BM_ReadForeignDxf(benchmark::State& state)
{
    const std::string& text = foreignText();
    for (auto _ : state) {
        auto db = host::dxf::readDxfString(text);
        if (!db.ok())
            state.SkipWithError(db.error().message.c_str());
        benchmark::DoNotOptimize(db);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ReadForeignDxf)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteForeignDxf(benchmark::State& state)
{
    auto db = host::dxf::readDxfString(foreignText());
    if (!db.ok()) {
        state.SkipWithError(db.error().message.c_str());
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = host::dxf::writeDxfString(**db);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WriteForeignDxf)->Unit(benchmark::kMillisecond)->Iterations(5);

// Saving a drawing with many groups: the time per group must not grow with their number.
void BM_WriteGroups(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Database db;
    auto* model = cast<BlockTableRecord>(db.modelSpaceId().object());
    auto* groups = cast<Dictionary>(db.groupDictionaryId().object());
    for (int i = 0; i < count; ++i) {
        auto line = std::make_unique<Line>(Point3d(i, 0, 0), Point3d(i, 1, 0));
        const ObjectId lineId = *model->appendEntity(std::move(line));
        const std::string key = i % 2 == 0 ? std::string("*") : "ROHR" + std::to_string(i);
        const ObjectId groupId = *groups->setAt(key, std::make_unique<Group>("Rohr", true));
        (void)cast<Group>(groupId.object())->append(lineId);
    }
    for (auto _ : state) {
        std::string text = host::dxf::writeDxfString(db);
        benchmark::DoNotOptimize(text.data());
    }
    // Seconds per group (shown with an SI prefix: "u" is microseconds).
    state.counters["s_per_group"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteGroups)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Saving a drawing with many raster images, ten to a picture file: the time per image must not
// grow with their number.
void BM_WriteImages(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Database db;
    auto* model = cast<BlockTableRecord>(db.modelSpaceId().object());
    auto* nod = cast<Dictionary>(db.namedObjectsDictionaryId().object());
    auto* images =
        cast<Dictionary>((*nod->setAt(kImageDictionary, std::make_unique<Dictionary>())).object());
    ObjectId def;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            auto made = std::make_unique<RasterImageDef>();
            made->setSourceFileName("/plans/logo" + std::to_string(i / 10) + ".png");
            made->setSize(Point2d(640, 480));
            def = *images->setAt("logo" + std::to_string(i / 10), std::move(made));
        }
        auto image = std::make_unique<RasterImage>();
        (void)image->setImageDefId(def);
        (void)image->setOrientation(Point3d(i * 10.0, 0, 0), Vector3d(6.4, 0, 0),
                                    Vector3d(0, 4.8, 0));
        image->setImageSize(Point2d(640, 480));
        (void)model->appendEntity(std::move(image));
    }
    for (auto _ : state) {
        std::string text = host::dxf::writeDxfString(db);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["s_per_image"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteImages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double cpuSecondsSince(double start)
{
    return benchCpuSeconds() - start;
}

// The steps run in processes of their own: "write N FILE" and "read FILE", printing
// "seconds cpu_seconds peak_MB".
int runStep(int argc, char** argv)
{
    const std::string step = argv[1];
    if (step == "--write" && argc == 4) {
        const int entities = std::atoi(argv[2]);
        const auto db = buildDrawing(entities / 4);
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = benchCpuSeconds();
        if (!host::dxf::writeDxfFile(*db, argv[3]))
            return 1;
        std::printf("%.3f %.3f %.1f\n", secondsSince(start), cpuSecondsSince(startCpu),
                    benchPeakMegabytes());
        return 0;
    }
    if (step == "--foreign" && argc == 4) {
        std::ofstream(argv[3], std::ios::binary) << foreignDrawingText(std::atoi(argv[2]));
        return 0;
    }
    if (step == "--resave" && argc == 4) {
        auto db = host::dxf::readDxfFile(argv[2]);
        if (!db)
            return 1;
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = benchCpuSeconds();
        if (!host::dxf::writeDxfFile(**db, argv[3]))
            return 1;
        std::printf("%.3f %.3f %.1f\n", secondsSince(start), cpuSecondsSince(startCpu),
                    benchPeakMegabytes());
        return 0;
    }
    if (step == "--read-threads" && argc == 4) {
        // The entities built on this many threads from the first byte on, appended on this one:
        // to weigh that against reading on one thread on the machine at hand.
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = benchCpuSeconds();
        auto file = host::dxf::FileText::open(argv[3]);
        if (!file)
            return 1;
        host::dxf::detail::EntityThreads threads;
        threads.fromBytes = 0;
        threads.threads = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
        auto db = host::dxf::detail::DxfReader(**file, nullptr, threads).read();
        if (!db)
            return 1;
        std::printf("%.3f %.3f %.1f\n", secondsSince(start), cpuSecondsSince(startCpu),
                    benchPeakMegabytes());
        return 0;
    }
    if (step == "--read" && argc == 3) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = benchCpuSeconds();
        auto db = host::dxf::readDxfFile(argv[2]);
        if (!db)
            return 1;
        std::printf("%.3f %.3f %.1f\n", secondsSince(start), cpuSecondsSince(startCpu),
                    benchPeakMegabytes());
        return 0;
    }
    return 2;
}

// ezdxf reads the file (timed, peak memory after reading) and writes it again (timed): wall and
// processor seconds of the read, peak MB, wall and processor seconds of the write.
constexpr const char* kEzdxfScript = R"(
import sys, time, ezdxf
def peak():
    for line in open('/proc/self/status'):
        if line.startswith('VmHWM:'):
            return int(line.split()[1]) / 1024.0
t, c = time.perf_counter(), time.process_time()
doc = ezdxf.readfile(sys.argv[1])
r, rc = time.perf_counter() - t, time.process_time() - c
p = peak()
t, c = time.perf_counter(), time.process_time()
doc.saveas(sys.argv[2])
print('%.3f %.3f %.1f %.3f %.3f' % (r, rc, p, time.perf_counter() - t, time.process_time() - c))
)";

// Seconds of wall time a command takes as a whole process, with the numbers it printed last.
std::vector<double> timedFiguresOf(const std::string& command, double& wallSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> figures = benchFiguresOf(command);
    wallSeconds = secondsSince(start);
    return figures;
}

// A drawing of `entities` entities written and read by this program and by ezdxf, each step in a
// fresh process: the time inside the process, the whole process's wall time, the peak memory.
void sideBySide(const char* self, int entities)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tvx_dxf_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "plan.dxf").string();
    const std::string quotedSelf = "'" + std::string(self) + "'";
    double writeWall = 0, readWall = 0, ezWall = 0;
    const std::vector<double> write = timedFiguresOf(
        quotedSelf + " --write " + std::to_string(entities) + " '" + file + "'", writeWall);
    const std::vector<double> read =
        timedFiguresOf(quotedSelf + " --read '" + file + "'", readWall);
    double threadedWall = 0;
    const std::vector<double> threaded =
        timedFiguresOf(quotedSelf + " --read-threads 3 '" + file + "'", threadedWall);
    std::printf("\nDXF of %d entities (%.0f MB), each step in a fresh process:\n", entities,
                std::filesystem::exists(file)
                    ? static_cast<double>(std::filesystem::file_size(file)) / 1e6
                    : 0.0);
    if (read.size() == 3 && entities >= 1000000)
        benchTableRow("DXF read inside the process, " + std::to_string(entities) + " entities",
                      read[0], 0.0, "s", 0.0, "< 1.5 s", read[0] < 1.5);
    if (write.size() == 3 && read.size() == 3) {
        std::printf("  TARVEX  read %7.2f s (cpu %.2f s; process %.2f s)  peak %6.0f MB   "
                    "write %6.2f s (cpu %.2f s; peak %.0f MB with the drawing built)\n",
                    read[0], read[1], readWall, read[2], write[0], write[1], write[2]);
    } else {
        std::printf("  TARVEX  failed\n");
    }
    if (threaded.size() == 3)
        std::printf("  TARVEX  read %7.2f s (cpu %.2f s; process %.2f s)  peak %6.0f MB   with "
                    "the entities built on 3 threads (not the default)\n",
                    threaded[0], threaded[1], threadedWall, threaded[2]);
    const char* noEzdxf = std::getenv("TVX_DXF_BENCH_NO_EZDXF");
    const std::string python = "/usr/bin/python3";
    if ((noEzdxf && *noEzdxf && std::string(noEzdxf) != "0") ||
        std::system((python + " -c 'import ezdxf' 2>/dev/null").c_str()) != 0) {
        std::printf("  ezdxf   not installed (python3-ezdxf) or left out\n");
    } else {
        const std::string script = (dir / "ezdxf_bench.py").string();
        std::ofstream(script) << kEzdxfScript;
        // The whole process of ezdxf reads only, as ours does: its write is timed inside.
        const std::vector<double> ez = timedFiguresOf(
            python + " '" + script + "' '" + file + "' '" + (dir / "ezdxf.dxf").string() + "'",
            ezWall);
        if (ez.size() == 5 && read.size() == 3 && write.size() == 3) {
            std::printf("  ezdxf   read %7.2f s (cpu %.2f s; process %.2f s with its write)  peak "
                        "%6.0f MB   write %6.2f s (cpu %.2f s)\n",
                        ez[0], ez[1], ezWall, ez[2], ez[3], ez[4]);
            std::printf(
                "  ratio   read %.1fx faster inside the process (cpu %.1fx), %.1fx as whole "
                "processes (ezdxf's without its write); %.2f of the memory; write %.1fx "
                "faster (cpu %.1fx)\n",
                ez[0] / read[0], ez[1] / read[1], (ezWall - ez[3]) / readWall, read[2] / ez[2],
                ez[3] / write[0], ez[4] / write[1]);
            const double wholeRatio = (ezWall - ez[3]) / readWall;
            const double memoryShare = read[2] / ez[2];
            benchTableRow("DXF read, whole process, " + std::to_string(entities) + " entities",
                          readWall, ezWall - ez[3], "s", wholeRatio, ">= 50x", wholeRatio >= 50);
            benchTableRow("DXF read, peak memory, " + std::to_string(entities) + " entities",
                          read[2], ez[2], "MB", memoryShare, "<= 1/8 (0.125)",
                          memoryShare <= 0.125);
            benchTableRow("DXF write, inside the process, " + std::to_string(entities) +
                              " entities",
                          write[0], ez[3], "s", ez[3] / write[0], "faster", ez[3] > write[0]);
        } else {
            std::printf("  ezdxf   failed\n");
        }
    }
    std::filesystem::remove_all(dir);
}

// The sizes of TVX_DXF_BENCH_ENTITIES (a comma-separated list), 100,000 and 1,000,000 by default.
void drawingsSideBySide(const char* self)
{
    const char* list = std::getenv("TVX_DXF_BENCH_ENTITIES");
    std::string sizes = list && *list ? list : "100000,1000000";
    for (size_t at = 0; at < sizes.size();) {
        const size_t comma = std::min(sizes.find(',', at), sizes.size());
        const int entities = std::atoi(sizes.substr(at, comma - at).c_str());
        if (entities > 0)
            sideBySide(self, entities);
        at = comma + 1;
    }
}

// A foreign drawing read and saved again, each in a fresh process.
void foreignDrawing(const char* self)
{
    const int units = std::getenv("TVX_DXF_BENCH_FOREIGN_UNITS")
                          ? std::atoi(std::getenv("TVX_DXF_BENCH_FOREIGN_UNITS"))
                          : 100000;
    if (units <= 0)
        return;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tvx_dxf_foreign_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "foreign.dxf").string();
    const std::string quotedSelf = "'" + std::string(self) + "'";
    const bool made =
        std::system(
            (quotedSelf + " --foreign " + std::to_string(units) + " '" + file + "'").c_str()) == 0;
    const std::vector<double> read =
        made ? benchFiguresOf(quotedSelf + " --read '" + file + "'") : std::vector<double>();
    const std::vector<double> write =
        made ? benchFiguresOf(quotedSelf + " --resave '" + file + "' '" +
                              (dir / "again.dxf").string() + "'")
             : std::vector<double>();
    std::printf("\nForeign DXF of %d entities and %d objects (%.0f MB), each step in a fresh "
                "process:\n",
                3 * units, units,
                std::filesystem::exists(file)
                    ? static_cast<double>(std::filesystem::file_size(file)) / 1e6
                    : 0.0);
    if (read.size() == 3 && write.size() == 3)
        std::printf("  TARVEX  read %7.2f s (cpu %.2f s)  peak %7.0f MB   write %7.2f s (cpu %.2f "
                    "s; peak %.0f MB with the drawing read)\n",
                    read[0], read[1], read[2], write[0], write[1], write[2]);
    else
        std::printf("  TARVEX  failed\n");
    std::filesystem::remove_all(dir);
}

} // namespace

int main(int argc, char** argv)
{
    for (const char* step : {"--write", "--read", "--read-threads", "--foreign", "--resave"})
        if (argc > 1 && std::string(argv[1]) == step)
            return runStep(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    drawingsSideBySide(self.c_str());
    foreignDrawing(self.c_str());
    return 0;
}
