// The sanitary scheme drawn as a user draws it: a new drawing in the host with its framework, the
// shipped sanitary symbols read from the symbol library, and a house of N storeys by M strands
// with the house connection and the water heater in the basement and a washbasin, a WC and a
// shower on every storey of every strand, in cold and warm water. Only the draw is timed: the
// checks, the chains, risers, fittings and the report of open pipe ends. Reports the time per
// storey strand at each size and the process's peak memory.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgTradeFactory.h"
#include "plantools/app/FrameworkComponents.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/Application.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/session/HostSession.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;

const std::filesystem::path kData = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";
const char* const kBlocks[] = {"HouseConnection", "WWB_Direkt", "S_Waschtisch", "S_WC",
                               "S_Dusche",        "S_VALVE"};
const char* const kConsumers[] = {"S_Waschtisch", "S_WC", "S_Dusche"};

long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

// The shipped symbol files give the scheme symbols their media; read once for the program.
bool collectSymbolFiles()
{
    static const bool collected = planlib::CSymbolFileManager::GetInstance().CollectFiles(
                                      CString((kData / "planlib").string().c_str())) > 0;
    return collected;
}

// A user's new drawing in the host: a chosen system and plan type, the sanitary trade, the
// scheme's components and media and the sanitary symbol blocks. Empty when a symbol is missing.
class UserDrawing {
public:
    bool open()
    {
        host::session::HostOptions options;
        options.echo = false;
        host::session::startHost(
            options, [](const std::string& path) { return host::dxf::readDxfFile(path); },
            [](const host::db::Database& db, const std::string& path) {
                return host::dxf::writeDxfFile(db, path);
            });
        m_started = true;
        auto doc = host::app::documentManager().newDocument();
        if (!doc)
            return false;
        m_db = (*doc)->database();
        m_store = std::make_unique<TARVEXVARS>(m_db);
        plantools::app::settingsStore() = m_store.get();

        plantools::app::defineFrameworkComponents();
        tvxAnlageRecord system;
        system.dictKey = system.layerKey = system.designation = "A";
        tvxPlanartRecord plan;
        plan.dictKey = plan.layerKey = plan.designation = "S";
        tvxGewerkRecord trade;
        trade.dictKey = trade.layerKey = trade.designation = "S";
        if (!tvxAnlagenManager::instance().appendRec(system).ok() ||
            !tvxAnlagenManager::instance().setActSelection("A").ok() ||
            !tvxPlanartenManager::instance().appendRec(plan).ok() ||
            !tvxPlanartenManager::instance().setActSelection("S").ok() ||
            !tvxGewerkeManager::instance().appendRec(trade).ok() ||
            !FrameworkHelpers::appendMedium("ohne Medium", "$OHNE$", "X", 256, -1, "Continuous")
                 .ok())
            return false;
        setupSchemeDrawing();
        const std::filesystem::path symbols = kData / "Symbol Toolbars" / "Sanitaer" / "Symbols";
        for (const char* name : kBlocks)
            if (BlockDefLoad(CString((symbols / (std::string(name) + ".dxf")).string().c_str()),
                             name)
                    .isNull())
                return false;
        return true;
    }
    ~UserDrawing()
    {
        plantools::app::settingsStore() = nullptr;
        m_store.reset();
        if (m_started) {
            host::session::stopHost();
            host::app::application().reset();
        }
    }
    host::db::Database& db() { return *m_db; }

private:
    bool m_started = false;
    host::db::Database* m_db = nullptr;
    std::unique_ptr<TARVEXVARS> m_store;
};

// The basement (storey 0) holds the house connection and the water heater on the first strand;
// storeys 1..storeys hold a washbasin, a WC and a shower on every strand.
std::unique_ptr<CSgFiler> makeHouse(int storeys, int strands)
{
    auto doc = std::make_unique<CSgFiler>();
    doc->newScheme(CSgFiler::kSanitary);
    for (int i = 0; i <= storeys; ++i) {
        doc->insertStorey(i);
        doc->getStorey(i).Height = 3000;
        doc->getStorey(i).Bodenaufbau = 100;
        doc->getStorey(i).Deckendicke = 200;
    }
    for (int j = 0; j < strands; ++j) {
        doc->insertStrang(j);
        doc->getStrangData(j).MaxPipeType = 16;
        doc->getStrangData(j).Name = CString(("Strang " + std::to_string(j + 1)).c_str());
    }
    doc->getSymbol({0, 0, 0, 0}).setBlockName("HouseConnection");
    doc->getSymbol({0, 0, 0, 1}).setBlockName("WWB_Direkt");
    for (int i = 1; i <= storeys; ++i)
        for (int j = 0; j < strands; ++j) {
            SG::tStrangSide& side = doc->getStrang(i, j).sides[1];
            int slot = 0;
            for (const char* name : kConsumers) {
                if (slot >= side.symbols.GetSize())
                    side.insertSlot(side.symbols.GetSize());
                doc->getSymbol({i, j, 1, slot++}).setBlockName(name);
            }
        }
    doc->settings.DrawSheetFormat = 0;
    return doc;
}

// The drawn block references by block name, and the lines.
struct Drawn {
    std::map<std::string, int> blocks;
    int lines = 0;
};

Drawn countDrawn(host::db::Database& db)
{
    Drawn out;
    ObjectPtr<host::db::BlockTableRecord> model(db.modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
            if (block)
                ++out.blocks[block->name()];
        } else if (ObjectPtr<host::db::Line> line(id); line) {
            ++out.lines;
        }
    }
    return out;
}

void BM_DrawSanitaryScheme(benchmark::State& state)
{
    const int storeys = static_cast<int>(state.range(0));
    const int strands = static_cast<int>(state.range(1));
    if (!collectSymbolFiles()) {
        state.SkipWithError("the shipped symbol files were not found");
        return;
    }
    Drawn drawn;
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        auto drawing = std::make_unique<UserDrawing>();
        if (!drawing->open()) {
            state.SkipWithError("the drawing could not be set up");
            break;
        }
        std::unique_ptr<CSgFiler> doc = makeHouse(storeys, strands);
        CSgDrawing* scheme = doc->getDrawing();
        if (scheme == nullptr) {
            state.SkipWithError("the scheme has no drawing");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = scheme->Draw(SG::tDrawOptions());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        fastest = std::min(fastest, seconds);
        if (!ok) {
            state.SkipWithError("the scheme was not drawn");
            break;
        }
        drawn = countDrawn(drawing->db());
        doc.reset();
        drawing.reset();
    }
    if (state.error_occurred())
        return;
    const int cells = storeys * strands;
    for (const char* name : kConsumers)
        if (drawn.blocks[name] != cells) {
            state.SkipWithError("not every consumer was drawn");
            return;
        }
    // Every consumer hangs on its branch, and every branch leaves a riser.
    if (drawn.lines < 3 * cells) {
        state.SkipWithError("the chains were not piped");
        return;
    }
    if (drawn.blocks["Error"] != 0) {
        state.SkipWithError("the drawing reports open pipe ends");
        return;
    }
    state.counters["cells"] = cells;
    state.counters["lines"] = drawn.lines;
    state.counters["ms_per_cell"] = fastest / cells * 1e3;
    state.counters["peak_kB"] = static_cast<double>(peakMemoryKb());
    state.SetComplexityN(cells);
}

// Storeys and strands grow apart, then together. Only the drawing is timed, by hand: the
// fastest run per size is the one least disturbed by other work on the machine.
BENCHMARK(BM_DrawSanitaryScheme)
    ->Args({4, 4})
    ->Args({8, 8})
    ->Args({16, 8})
    ->Args({32, 8})
    ->Args({8, 16})
    ->Args({8, 32})
    ->Args({16, 16})
    ->Args({32, 32})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The scheme documents get their drawing engines from the drawing level, as in the module.
    installTradeDrawings();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    planlib::CSymbolFileManager::GetInstance().Reset();
    return 0;
}
