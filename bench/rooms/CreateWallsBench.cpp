// CreateWalls as a user runs it (the dialog answered with every storey, Generieren pressed) on a
// storey of 100, 400 and 1,600 room contours: a grid of 4 m rooms parted by walls of 240 inside
// a storey outline. Each run after the first replaces the walls of the one before.
#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"
#include "housedesk/rooms/WallGenerator.h"

#include "bench/BenchHost.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <benchmark/benchmark.h>

namespace {

// A new drawing with a storey outline round `cells` x `cells` room contours of 3760 x 3760.
void createWallsBenchDrawing(int cells)
{
    (void)host::app::documentManager().newDocument();
    using namespace housedesk::app;
    defineHousedeskVariables1(vars());
    defineHousedeskVariables2(vars());
    defineFrameworkComponents();
    vars()->make_set("GM_DRAWING_MODE", 0, 2);
    vars()->make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
    LayerNameParts parts;
    frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = "EG";
    frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "RAUMKONT";
    frame3d::partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
    const CString layer = *tvxFrameworkManager::instance().getLayername(parts, true);
    auto contour = [&](tvxDbContourArea::EType type, double x0, double y0, double x1, double y1) {
        tvxDbContourArea a;
        a.setContour({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
        a.setType(type);
        a.append(nullptr, layer);
    };
    constexpr double kGrid = 4000.0;
    contour(tvxDbContourArea::kStorey, -120, -120, cells * kGrid + 120, cells * kGrid + 120);
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j)
            contour(tvxDbContourArea::kRoom, i * kGrid + 120, j * kGrid + 120,
                    (i + 1) * kGrid - 120, (j + 1) * kGrid - 120);
}

int createWallsBenchCount()
{
    host::db::ObjectPtr<host::db::BlockTableRecord> space(
        host::db::workingDatabase()->modelSpaceId());
    int walls = 0;
    for (host::db::ObjectId id : space->entityIds())
        if (AecDbWall w; w.open(id))
            ++walls;
    return walls;
}

struct CreateWallsBenchHost : BenchHost {
    CreateWallsBenchHost() : BenchHost("create_walls_bench") {}
};

CreateWallsBenchHost* gCreateWallsBenchHost = nullptr;

void BM_CreateWalls(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    createWallsBenchDrawing(cells);
    for (auto _ : state) {
        host::app::uiDriver().queueDialogAnswer(
            {"CDlgCreateWalls", {{"AlleGeschosse", "1"}}, "Generieren"});
        housedesk::rooms::cmdCreateWalls();
    }
    // Two walls a row of rooms inside and one on each side: 2 (cells + 1) lines, merged along.
    const int walls = createWallsBenchCount();
    if (walls < 2 * (cells + 1))
        state.SkipWithError("the walls were not made");
    state.counters["rooms"] = cells * cells;
    state.counters["walls"] = walls;
    state.SetComplexityN(cells * cells);
}
BENCHMARK(BM_CreateWalls)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithHost(argc, argv, gCreateWallsBenchHost);
}
