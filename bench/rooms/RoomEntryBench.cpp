// The room entry "InputRoomRectangle" as a user runs it (two corners, the label's point, the room
// data dialog answered) in drawings that already hold 1,000, 10,000 and 100,000 rooms. Each run
// enters rooms beside the others; its time per room must not grow with the drawing, so that
// entering all the rooms of a building costs in proportion to their number.
#include "bench/BenchHost.h"
#include "bench/BenchProcess.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kGrid = 4000.0;
constexpr int kRoomsPerRun = 20;

// The lines of a script that enters a room of 3760 x 3760 in grid cell (i, j).
void roomEntryScript(std::vector<std::string>& lines, int i, int j, int number)
{
    const double x0 = i * kGrid + 120, y0 = j * kGrid + 120;
    const double x1 = x0 + kGrid - 240, y1 = y0 + kGrid - 240;
    lines.push_back("#dialog CDlgRoomData | Nr=" + std::to_string(number) +
                    " | Bezeichnung=Buero | OK");
    lines.push_back("InputRoomRectangle");
    lines.push_back(std::to_string(x0) + "," + std::to_string(y0));
    lines.push_back(std::to_string(x1) + "," + std::to_string(y1));
    lines.push_back(std::to_string((x0 + x1) / 2) + "," + std::to_string((y0 + y1) / 2));
}

void runScript(const std::vector<std::string>& lines)
{
    host::editor::Editor& ed = host::editor::editor();
    ed.commandLine().appendScript(lines, "room_entry_bench");
    ed.runInput();
}

// A new drawing whose first room is entered by the command (its layers, label block and
// variables made as a user makes them), then `rooms` - 1 more contours on its layer, in a
// square of cells `side` wide.
int roomEntryBenchDrawing(int rooms)
{
    (void)host::app::documentManager().newDocument();
    std::vector<std::string> lines{"#desktop DlgDrawingMode | Nebeneinander=1"};
    roomEntryScript(lines, 0, 0, 1);
    runScript(lines);
    host::db::Database* db = host::db::workingDatabase();
    CString layer;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (host::db::ObjectId id : space->entityIds())
            if (tvxDbContourArea a; a.open(id)) {
                host::db::ObjectPtr<host::db::Entity> e(id);
                layer = CString(e->layer().c_str());
            }
    }
    if (layer.IsEmpty())
        return 0;
    int side = 1;
    while (side * side < rooms)
        ++side;
    for (int n = 1; n < rooms; ++n) {
        const int i = n % side, j = n / side;
        const double x0 = i * kGrid + 120, y0 = j * kGrid + 120;
        const double x1 = x0 + kGrid - 240, y1 = y0 + kGrid - 240;
        tvxDbContourArea a;
        a.setContour({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
        a.setType(tvxDbContourArea::kRoom);
        a.append(db, layer);
    }
    return side;
}

struct RoomEntryBenchHost : BenchHost {
    RoomEntryBenchHost() : BenchHost("room_entry_bench")
    {
        const std::filesystem::path start =
            std::filesystem::path(benchStageDir()) / "Basis" / "bootdeck_2k8x64.arx";
        (void)host::app::moduleManager().loadModule(start.string());
        (void)host::app::eventLoop().runUntilIdle();
    }
};

RoomEntryBenchHost* gRoomEntryBenchHost = nullptr;

int contourCount()
{
    host::db::ObjectPtr<host::db::BlockTableRecord> space(
        host::db::workingDatabase()->modelSpaceId());
    int count = 0;
    for (host::db::ObjectId id : space->entityIds())
        if (tvxDbContourArea a; a.open(id))
            ++count;
    return count;
}

void BM_RoomEntry(benchmark::State& state)
{
    const int rooms = static_cast<int>(state.range(0));
    const int side = roomEntryBenchDrawing(rooms);
    if (side == 0) {
        state.SkipWithError("the first room was not entered");
        return;
    }
    int row = side;
    int entered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> lines;
        for (int i = 0; i < kRoomsPerRun; ++i)
            roomEntryScript(lines, i, row, rooms + entered + i + 1);
        state.ResumeTiming();
        runScript(lines);
        entered += kRoomsPerRun;
        ++row;
    }
    if (contourCount() != rooms + entered)
        state.SkipWithError("not every room was entered");
    state.counters["rooms"] = rooms;
    // Seconds per room entered (shown with an SI prefix: "m" is milliseconds).
    state.counters["s_per_room"] = benchmark::Counter(
        kRoomsPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoomEntry)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Processor seconds per room entered into a drawing of `rooms` rooms: the best of three runs of
// kRoomsPerRun entries each. 0 when the drawing could not be made.
double secondsPerRoom(int rooms)
{
    const int side = roomEntryBenchDrawing(rooms);
    if (side == 0)
        return 0;
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        std::vector<std::string> lines;
        for (int i = 0; i < kRoomsPerRun; ++i)
            roomEntryScript(lines, i, side + run, rooms + run * kRoomsPerRun + i + 1);
        // Processor time: on a machine shared with other work the wall time mostly counts the
        // waiting for a processor.
        const double start = benchCpuSeconds();
        runScript(lines);
        const double seconds = (benchCpuSeconds() - start) / kRoomsPerRun;
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return contourCount() == rooms + 3 * kRoomsPerRun ? best : 0;
}

// The rows of the bench runner's table: the time per room in a small and a large drawing, and
// the growth exponent of entering all of a building's rooms that follows from them.
void roomEntryTable()
{
    RoomEntryBenchHost host;
    const double small = secondsPerRoom(1000);
    const double large = secondsPerRoom(100000);
    benchTableRow("Room entry InputRoomRectangle, processor time per room among 1,000 rooms",
                  small * 1e3, 0, "ms", 0, "", small > 0);
    benchTableRow("Room entry InputRoomRectangle, processor time per room among 100,000 rooms",
                  large * 1e3, 0, "ms", 0, "", large > 0);
    const double exponent =
        small > 0 && large > 0 ? 1.0 + std::log(large / small) / std::log(100.0) : 0;
    benchTableRow("Room entry, growth exponent of entering 1k to 100k rooms", exponent, 0, "", 0,
                  "<= 1.1", exponent > 0 && exponent <= 1.1);
}

// Processor seconds for entering the rooms from `from` to `to` (exclusive) one after another by
// the command in the current drawing, in a square of cells `side` wide; negative when a room was
// not entered.
double enterRooms(int from, int to, int side)
{
    std::vector<std::string> lines;
    for (int n = from; n < to; ++n)
        roomEntryScript(lines, n % side, n / side, n + 1);
    const double start = benchCpuSeconds();
    runScript(lines);
    const double seconds = benchCpuSeconds() - start;
    return contourCount() == to ? seconds : -1.0;
}

// A building's rooms entered one after another by the command, each with its label, up to
// `rooms`: the time per room of each doubling, and the growth exponent of the whole.
int growRooms(int rooms)
{
    RoomEntryBenchHost host;
    (void)host::app::documentManager().newDocument();
    runScript({"#desktop DlgDrawingMode | Nebeneinander=1"});
    int side = 1;
    while (side * side < rooms)
        ++side;
    std::printf("%10s %14s\n", "rooms", "ms per room");
    int done = 0;
    double first = 0, last = 0;
    int firstSize = 0, lastSize = 0;
    for (int upTo = 128; done < rooms; upTo *= 2) {
        const int to = std::min(upTo, rooms);
        const double seconds = enterRooms(done, to, side);
        if (seconds < 0) {
            std::printf("rooms %d to %d were not all entered\n", done + 1, to);
            return 1;
        }
        const double perRoom = seconds / (to - done);
        std::printf("%10d %14.3f\n", to, perRoom * 1e3);
        if (firstSize == 0)
            first = perRoom, firstSize = to;
        last = perRoom, lastSize = to;
        done = to;
    }
    if (lastSize > firstSize && first > 0)
        std::printf("growth exponent of entering the rooms: %.2f\n",
                    1.0 + std::log(last / first) / std::log(double(lastSize) / firstSize));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--grow")
        return growRooms(std::atoi(argv[2]));
    if (argc > 1 && std::string(argv[1]) == "--table") {
        roomEntryTable();
        return 0;
    }
    return runBenchmarksWithHost(argc, argv, gRoomEntryBenchHost);
}
