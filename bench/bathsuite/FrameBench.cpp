// A row of 10 to 1,000 pre-walls standing end to end in front of a building wall drawn as one
// plan line per wall: each drawn under a new number as placing draws it, and each constructed as
// BP_Construct does it (couplings with its neighbours found, the building walls and pre-walls at
// its ends, the previous frame erased, the modules read and checked, the frame computed and
// inserted), the panelling list and the bill of materials of the whole row. The time per wall
// should stay flat as the row grows.
//
// A wall's number is its plan type in the layer names, and the numbers count through the whole
// drawing, whatever the storey. The default layer mask gives the plan type two characters, so a
// drawing holds at most 99 numbered walls; the benchmark widens the part to four characters, as
// a user does in the layer manager, to draw one row of up to 9,999 walls.
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/construction/CIwKonsGeo.h"
#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/outputs/BillOfMaterials.h"
#include "bathsuite/outputs/PanellingPieces.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/LayerComponents.h"

#include "bench/BenchHost.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using bathsuite::walls::CVorwand;
using host::geom::Point3d;
using host::geom::Vector3d;

// A host of its own in a private folder, as a new user starts it.
class Host {
public:
    Host() : m_host("bathsuite_bench")
    {
        bathsuite::construction::setElementDataFolder(TVX_SOURCE_DIR "/data/Data/bathsuite/");
    }
    ~Host() { bathsuite::construction::setElementDataFolder(CString()); }

    // A fresh drawing with the module's settings and layers, and the building wall behind a row
    // of `count` walls: one plan line along the back of each.
    void newDrawing(int count)
    {
        auto document = host::app::documentManager().newDocument();
        m_document = document.ok() ? *document : nullptr;
        bathsuite::app::defineBathsuiteVariables2(bathsuite::app::vars());
        bathsuite::walls::defineLayerComponents();
        m_masked = FrameworkHelpers::ChangeLayerMask(
                       "<<EEE>>_<<AA>>_<<G>>_<<PPPP>>_<<KKKKKKKK>>_<<MMMMMM>>", 0, 1)
                       .ok();
        // The building's component, which the framework's configuration brings in a user's
        // drawing.
        FrameworkHelpers::appendKomponente("Wände", "WÄNDE", "WÄNDE", 7, 25);
        const CString layer = FrameworkHelpers::GetLayerNameFor("A", "WÄNDE", "", true);
        host::db::Database* db = host::db::workingDatabase();
        m_masked = m_masked && !layer.IsEmpty() && db != nullptr;
        for (int i = 0; m_masked && i < count; ++i) {
            const double x0 = 1000.0 + 1200.0 * i;
            auto line = db->appendToModelSpace(std::make_unique<host::db::Line>(
                Point3d(x0, 2000, 0), Point3d(x0 + 1200, 2000, 0)));
            m_masked = line.ok() && tvxLayerUtil::setLayername(*line, layer);
        }
    }
    bool masked() const { return m_masked; }

    void closeDrawing()
    {
        if (m_document)
            (void)host::app::documentManager().closeDocument(m_document);
        m_document = nullptr;
    }

private:
    BenchHost m_host;
    host::app::Document* m_document = nullptr;
    bool m_masked = false;
};

// `count` pre-walls of 1200 x 1200 x 200 end to end along world X.
std::vector<std::unique_ptr<CVorwand>> drawRow(int count)
{
    std::vector<std::unique_ptr<CVorwand>> walls;
    for (int i = 0; i < count; ++i) {
        auto wall = std::make_unique<CVorwand>();
        const double x0 = 1000.0 + 1200.0 * i;
        wall->wallType = 0;
        wall->wallKind = bathsuite::walls::InstWall::VORWAND;
        wall->claddingThickness = 12.5;
        wall->startPoint = Point3d(x0, 2000, 0);
        wall->endPoint = Point3d(x0 + 1200, 2000, 0);
        wall->yAxis = Vector3d(1, 0, 0);
        wall->xAxis = Vector3d(0, -1, 0);
        wall->length = 1200;
        wall->depth = 200;
        wall->height1 = wall->height2 = 1200;
        wall->assignNewNumber();
        // A wall that is not drawn under its own number would not be a wall of the row.
        if (!wall->draw() || wall->wallNumber != i + 1)
            return {};
        walls.push_back(std::move(wall));
    }
    return walls;
}

// Seconds per wall: the iteration's time shared by its walls.
void countPerWall(benchmark::State& state, int count)
{
    state.counters["walls"] = count;
    state.counters["per_wall"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DrawRow(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Host session;
    for (auto _ : state) {
        state.PauseTiming();
        session.newDrawing(count);
        if (!session.masked()) {
            state.SkipWithError("the layer mask could not be widened or the building not drawn");
            break;
        }
        state.ResumeTiming();
        std::vector<std::unique_ptr<CVorwand>> walls = drawRow(count);
        state.PauseTiming();
        const bool drawn = !walls.empty();
        walls.clear();
        session.closeDrawing();
        state.ResumeTiming();
        if (!drawn) {
            state.SkipWithError("the row was not drawn");
            break;
        }
    }
    if (!state.error_occurred())
        countPerWall(state, count);
}

void BM_ConstructRow(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Host session;
    int built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.newDrawing(count);
        std::vector<std::unique_ptr<CVorwand>> walls =
            session.masked() ? drawRow(count) : decltype(drawRow(count))();
        if (walls.empty()) {
            state.SkipWithError("the row was not drawn");
            break;
        }
        state.ResumeTiming();
        built = 0;
        for (auto& wall : walls) {
            auto construction = bathsuite::construction::CIwKonstruktion::create(wall.get(), true);
            benchmark::DoNotOptimize(construction.get());
            built += construction ? 1 : 0;
        }
        state.PauseTiming();
        walls.clear();
        session.closeDrawing();
        state.ResumeTiming();
    }
    if (state.error_occurred())
        return;
    if (built != count)
        state.SkipWithError("not every wall was constructed");
    countPerWall(state, count);
}

// The panelling list of the whole row, as the print topic builds it: every wall's construction
// rebuilt without inserting, its surfaces taken and all laid out on boards once.
void BM_PanellingList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Host session;
    session.newDrawing(count);
    std::vector<std::unique_ptr<CVorwand>> walls =
        session.masked() ? drawRow(count) : decltype(drawRow(count))();
    if (walls.empty()) {
        state.SkipWithError("the row was not drawn");
        return;
    }
    std::vector<host::db::ObjectId> bodies;
    for (const auto& wall : walls)
        bodies.push_back(wall->bodyId);
    std::size_t boards = 0;
    for (auto _ : state) {
        bathsuite::outputs::tBeplankungsliste list;
        bathsuite::outputs::buildPanellingList(list, bodies);
        boards = list.boards.size();
        benchmark::DoNotOptimize(list.boards.data());
    }
    state.counters["boards"] = static_cast<double>(boards);
    countPerWall(state, count);
    walls.clear();
    session.closeDrawing();
}

// The bill of materials of the whole row after every wall was framed, as its print topic
// collects it: the walls picked by their bodies, each wall's frame blocks added, counted, the
// panelling list laid out and the rails cut from stock, and the article rows made.
void BM_BillOfMaterials(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Host session;
    session.newDrawing(count);
    std::vector<std::unique_ptr<CVorwand>> walls =
        session.masked() ? drawRow(count) : decltype(drawRow(count))();
    if (walls.empty()) {
        state.SkipWithError("the row was not drawn");
        return;
    }
    std::vector<host::db::ObjectId> bodies;
    for (const auto& wall : walls) {
        if (!bathsuite::construction::CIwKonstruktion::create(wall.get(), true)) {
            state.SkipWithError("not every wall was constructed");
            return;
        }
        bodies.push_back(wall->bodyId);
    }
    bathsuite::app::vars()->set("STL_GANZEWAND", 1, bathsuite::app::kSaveConfig);
    double rails = 0;
    for (auto _ : state) {
        bathsuite::outputs::CStueckliste bom;
        bom.collect(bodies);
        bom.makeArticles();
        rails = bom.rails.quantity;
        benchmark::DoNotOptimize(bom.articles.data());
    }
    state.counters["rails"] = rails;
    countPerWall(state, count);
    walls.clear();
    session.closeDrawing();
}

} // namespace

// The long rows run once: each takes seconds, and their time per wall is what is compared.
BENCHMARK(BM_DrawRow)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRow)->Arg(400)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructRow)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructRow)->Arg(400)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PanellingList)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanellingList)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BillOfMaterials)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillOfMaterials)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
