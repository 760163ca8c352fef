// The room finding and labelling of RoomSearch on generated buildings of 50, 200 and 800 rooms:
// houses of two stacked storeys with 5 x 5 rooms each, side by side. The time per room should
// stay flat as the drawing grows.
#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"
#include "housedesk/rooms/RoomAnalysis.h"

#include "bench/BenchHost.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Names the layer that a storey's outline and its room contours share, so the two storeys of a
// house differ only in the storey part. When no layer name can be formed the result is an empty
// string.
CString roomSearchBenchLayer(const char* storey)
{
    LayerNameParts parts;
    frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey;
    frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "RAUMKONT";
    frame3d::partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
    const auto name = tvxFrameworkManager::instance().getLayername(parts, true);
    return name ? *name : CString();
}

void roomSearchBenchArea(tvxDbContourArea::EType type, double x0, double y0, double x1, double y1,
                         double z, const CString& layer)
{
    tvxDbContourArea area;
    area.setContour({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
    area.setType(type);
    area.append(nullptr, layer);
}

// The points are the ends of the wall's axis, so half of the width lies on either side of it. The
// height of 2550 stays below the storey step of 2750, which leaves 200 between a lower wall and
// the storey above.
void roomSearchBenchWall(double x0, double y0, double x1, double y1, double z, double width)
{
    AecDbWall wall;
    wall.set({x0, y0, z}, {x1, y1, z}, {0, 0, 1});
    wall.setInstanceWidth(width);
    wall.setBaseHeight(2550);
    wall.append();
}

// A new drawing with `rooms` rooms (a multiple of 50): houses of 5 x 5 rooms of 4 m on two
// storeys, 30 m apart, with outer walls 240 and partitions 115 on the 4 m grid, and a name text
// in every room.
void roomSearchBenchDrawing(int rooms)
{
    (void)host::app::documentManager().newDocument();
    using namespace housedesk::app;
    defineHousedeskVariables1(vars());
    defineHousedeskVariables2(vars());
    defineFrameworkComponents();
    vars()->make_set("GM_DRAWING_MODE", 1, 2);
    vars()->make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
    vars()->make_set("GM_ROOM_LABEL_BLOCK", TVX_SOURCE_DIR "/data/Data/housedesk/GMRoomLabel.dwg",
                     1);
    constexpr int kCells = 5;
    constexpr double kGrid = 4000.0;
    const auto faceOffset = [](int i) { return i == 0 || i == kCells ? 120.0 : 57.5; };
    host::db::Database* db = host::db::workingDatabase();
    // Counts on through all houses and storeys, so no two rooms of the drawing bear the same name.
    int n = 0;
    // Two storeys of 25 rooms make the 50. The division rounds down, so 120 would give two houses
    // with 100 rooms, and the count compared in BM_RoomSearch would not match.
    for (int house = 0; house < rooms / 50; ++house) {
        const double ox = house * 30000.0;
        for (const auto& [storey, z] : {std::pair{"EG", 0.0}, {"OG1", 2750.0}}) {
            const CString layer = roomSearchBenchLayer(storey);
            // The outline follows the outer faces of the 240 walls, 120 beyond their axes. A house
            // is thus 20240 wide, and at a step of 30000 there are 9760 free to the next one.
            roomSearchBenchArea(tvxDbContourArea::kStorey, ox - 120, -120,
                                ox + kCells * kGrid + 120, kCells * kGrid + 120, z, layer);
            // Six lines each way give 12 walls a storey. Each runs the whole length of the house
            // and crosses the others, so a room is bounded by pieces of four long walls and not by
            // walls of its own.
            for (int i = 0; i <= kCells; ++i) {
                const double w = i == 0 || i == kCells ? 240.0 : 115.0;
                roomSearchBenchWall(ox + i * kGrid, 0, ox + i * kGrid, kCells * kGrid, z, w);
                roomSearchBenchWall(ox, i * kGrid, ox + kCells * kGrid, i * kGrid, z, w);
            }
            for (int i = 0; i < kCells; ++i)
                for (int j = 0; j < kCells; ++j) {
                    // The contour lies on the inner wall faces: in the first house, column 0 runs
                    // from 120 to 3942.5 and column 1 from 4057.5 to 7942.5.
                    const double x0 = ox + i * kGrid + faceOffset(i);
                    const double x1 = ox + (i + 1) * kGrid - faceOffset(i + 1);
                    const double y0 = j * kGrid + faceOffset(j);
                    const double y1 = (j + 1) * kGrid - faceOffset(j + 1);
                    roomSearchBenchArea(tvxDbContourArea::kRoom, x0, y0, x1, y1, z, layer);
                    const std::string name = "Zimmer " + std::to_string(++n);
                    host::db::ObjectPtr<host::db::BlockTableRecord> space(
                        db->modelSpaceId(), host::db::OpenMode::ForWrite);
                    (void)space->appendEntity(std::make_unique<host::db::Text>(
                        host::geom::Point3d(x0 + 500, y0 + 500, z), name, 250.0));
                }
        }
    }
}

struct RoomSearchBenchHost : BenchHost {
    RoomSearchBenchHost() : BenchHost("room_search_bench") {}
};

// Made and ended by main, as every benchmark's host.
RoomSearchBenchHost* gRoomSearchBenchHost = nullptr;

void BM_RoomSearch(benchmark::State& state)
{
    const int rooms = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each pass searches a newly built drawing, so nothing that an earlier pass left behind
        // can change the work. Building it takes no part in the measured time.
        state.PauseTiming();
        roomSearchBenchDrawing(rooms);
        state.ResumeTiming();
        housedesk::rooms::CRoomAnalysis context;
        // The order matters: rooms are searched only after the check returns 1, and labels only
        // once rooms were found.
        const bool found = context.checkDrawing() == 1 && context.FindRooms();
        if (found)
            context.findLabels();
        if (!found || static_cast<int>(context.rooms.size()) != rooms)
            state.SkipWithError("the rooms were not found");
        benchmark::DoNotOptimize(context.rooms.size());
    }
    // The inverted rate gives seconds per room over all passes: 50 rooms in passes of 0.1 s show
    // as 2m, that is 2 ms.
    state.counters["per_room"] = benchmark::Counter(static_cast<double>(rooms),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.SetComplexityN(rooms);
}
BENCHMARK(BM_RoomSearch)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithHost(argc, argv, gRoomSearchBenchHost);
}
