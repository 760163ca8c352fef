// FindRoomContour's search on floors of about 100, 1,000 and 5,000 walls: a grid of 4 m rooms
// whose walls meet end to end, a pick in a room in the middle. The search looks only at the
// walls near the pick; what grows with the floor is the collection of the drawing's walls that
// every click makes.
#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"
#include "housedesk/building/Contour.h"
#include "housedesk/rooms/RoomAnalysis.h"

#include "bench/BenchHost.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"

#include <benchmark/benchmark.h>

namespace {

// A new drawing with a floor of `cells` x `cells` rooms of 4 m: 2 x cells x (cells + 1) walls.
void findRoomContourBenchDrawing(int cells)
{
    (void)host::app::documentManager().newDocument();
    using namespace housedesk::app;
    defineHousedeskVariables1(vars());
    defineHousedeskVariables2(vars());
    defineFrameworkComponents();
    vars()->make_set("GM_DRAWING_MODE", 0, 2);
    vars()->make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
    constexpr double kGrid = 4000.0;
    auto wall = [](double x0, double y0, double x1, double y1) {
        AecDbWall w;
        w.set({x0, y0, 0}, {x1, y1, 0}, {0, 0, 1});
        w.setInstanceWidth(175);
        w.setBaseHeight(2550);
        w.append();
    };
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j < cells; ++j) {
            wall(i * kGrid, j * kGrid, i * kGrid, (j + 1) * kGrid);
            wall(j * kGrid, i * kGrid, (j + 1) * kGrid, i * kGrid);
        }
}

struct FindRoomContourBenchHost : BenchHost {
    FindRoomContourBenchHost() : BenchHost("find_room_contour_bench") {}
};

FindRoomContourBenchHost* gFindRoomContourBenchHost = nullptr;

void BM_FindRoomContourPick(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    findRoomContourBenchDrawing(cells);
    const double middle = (cells / 2) * 4000.0 + 1500.0;
    for (auto _ : state) {
        housedesk::rooms::CRoomAnalysis context;
        housedesk::building::CContour contour;
        if (!context.findRoomContourAt({middle, middle, 0}, contour)) {
            state.SkipWithError("no room was found");
            break;
        }
        state.PauseTiming();
        ElementLoeschen(contour.areaId());
        state.ResumeTiming();
    }
    state.counters["walls"] = 2.0 * cells * (cells + 1);
    state.SetComplexityN(2 * cells * (cells + 1));
}
BENCHMARK(BM_FindRoomContourPick)
    ->Arg(7)
    ->Arg(22)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithHost(argc, argv, gFindRoomContourBenchHost);
}
