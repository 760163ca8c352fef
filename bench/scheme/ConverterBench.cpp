// The scheme converter's graph and layout on heating nets of 100 to 100,000 pipes: a main line
// through a tee every other pipe, each tee feeding a radiator, all in one storey row. The time
// per pipe should stay flat as the net grows.
#include "plantools/app/CalcModules.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/converter/CScConfig.h"
#include "plantools/converter/CScConverter.h"

#include "bench/BenchHost.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using SC::tvxNetBauteil;

class ConverterBenchModule : public CQxRnModuleExports {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    int isComponentOfKind(std::uint64_t key, int kind) override
    {
        return key < kinds.size() && kinds[key] == kind ? 1 : 0;
    }
    void setKind(std::uint64_t key, int kind)
    {
        if (key >= kinds.size())
            kinds.resize(key + 1, 0);
        kinds[key] = static_cast<std::uint8_t>(kind);
    }
    // A module answers from its own records, here a table by key (the bench's keys are dense):
    // a hash of 100,000 entries would miss the cache on every question and time the stand-in
    // module instead of the converter.
    std::vector<std::uint8_t> kinds;
};

struct ConverterBenchHost : BenchHost {
    ConverterBenchHost() : BenchHost("converter_bench") {}
};

ConverterBenchHost* gConverterBenchHost = nullptr;

// A net of `pipes` pipes in the working drawing: a boiler, then pipe, tee, pipe, radiator
// repeated, the main line's pipes and tees in one section each with the branch in another. The
// drawing's entities are made into `drawn` when it is empty, else those are taken in turn, so
// that a second net of the same size lies on the same entities.
class ConverterBenchNet {
public:
    ConverterBenchNet(SC::tNet& net, ConverterBenchModule& module, int pipes,
                      std::vector<ObjectId>& drawn)
        : m_net(net), m_module(module), m_drawn(drawn)
    {
        m_db = host::db::workingDatabase();
        m_layer = layerOf("OG1");
        net.clear();
        net.plants.push_back(std::make_unique<SC::tvxNetAnlage>());
        m_plant = net.plants.back().get();
        m_plant->flowPaths.push_back(std::make_unique<SC::tvxNetFliessweg>());
        SC::tvxNetFliessweg* flow = m_plant->flowPaths.back().get();
        tvxNetBauteil* previous = block("KESSEL", {0, 0, 3000}, 2, 0);
        std::vector<tvxNetBauteil*> main{previous};
        for (int i = 0; i < pipes / 2; ++i) {
            const double x = 1000.0 * i;
            tvxNetBauteil* feed = line({x, 0, 3000}, {x + 1000, 0, 3000});
            link(previous, previous->connections.size() - 1, feed, 0);
            tvxNetBauteil* tee = block("FIT_T", {x + 1000, 0, 3000}, 3, 3);
            link(feed, 1, tee, 0);
            main.push_back(feed);
            main.push_back(tee);
            flow->sections.push_back(section(main));
            main.clear();
            tvxNetBauteil* branch = line({x + 1000, 0, 3000}, {x + 1000, 500, 3000});
            link(tee, 1, branch, 0);
            tvxNetBauteil* radiator = block("HK_22", {x + 1000, 500, 3100}, 1, 1);
            link(branch, 1, radiator, 0);
            flow->sections.push_back(section({branch, radiator}));
            previous = tee;
        }
    }

private:
    CString layerOf(const char* storey)
    {
        LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey;
        const auto name = tvxFrameworkManager::instance().getLayername(parts, true);
        return name ? *name : CString("0");
    }
    tvxNetBauteil* add(int kind, ObjectId id, int connections)
    {
        tvxNetBauteil& component = m_net.addComponent();
        component.kind = kind;
        component.id = id;
        component.key = ++m_keys;
        component.connections.reserve(static_cast<std::size_t>(connections));
        for (int i = 0; i < connections; ++i)
            (void)component.connections.add();
        return &component;
    }
    tvxNetBauteil* line(const Point3d& a, const Point3d& b)
    {
        const ObjectId id = draw([&] {
            auto entity = std::make_unique<host::db::Line>(a, b);
            (void)entity->setLayer(m_layer.str());
            return *m_db->appendToModelSpace(std::move(entity));
        });
        tvxNetBauteil* pipe = add(tvxNetBauteil::kPipe, id, 2);
        pipe->connections[0].position = a;
        pipe->connections[1].position = b;
        return pipe;
    }
    tvxNetBauteil* block(const char* name, const Point3d& at, int connections, int kind)
    {
        const ObjectId id = draw([&] {
            ObjectId definition = m_db->findBlock(name);
            if (definition.isNull()) {
                host::db::ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(),
                                                                  host::db::OpenMode::ForWrite);
                definition = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
            }
            auto entity = std::make_unique<host::db::BlockReference>(at, definition);
            (void)entity->setLayer(m_layer.str());
            return *m_db->appendToModelSpace(std::move(entity));
        });
        tvxNetBauteil* component = add(tvxNetBauteil::kBlock, id, connections);
        for (SC::tvxNetAnschluss& c : component->connections)
            c.position = at;
        // As the import reads them.
        component->blockName = m_net.name(name);
        component->layerName = m_net.name(m_layer.str());
        if (kind != 0)
            m_module.setKind(component->key, kind);
        return component;
    }
    // The next entity of the drawing, made by `make` when the drawing has no more.
    template <typename Make> ObjectId draw(Make make)
    {
        if (m_taken == m_drawn.size())
            m_drawn.push_back(make());
        return m_drawn[m_taken++];
    }
    static void link(tvxNetBauteil* a, std::size_t ca, tvxNetBauteil* b, std::size_t cb)
    {
        a->connections[ca].connected = b;
        b->connections[cb].connected = a;
    }
    SC::tvxNetTeilstrecke* section(const std::vector<tvxNetBauteil*>& components)
    {
        auto made = std::make_unique<SC::tvxNetTeilstrecke>();
        made->key = ++m_keys;
        made->components = components;
        for (tvxNetBauteil* c : components)
            m_plant->graph.sectionOfComponent[c] = made.get();
        m_net.sections.push_back(std::move(made));
        return m_net.sections.back().get();
    }

    SC::tNet& m_net;
    ConverterBenchModule& m_module;
    std::vector<ObjectId>& m_drawn;
    std::size_t m_taken = 0;
    host::db::Database* m_db = nullptr;
    SC::tvxNetAnlage* m_plant = nullptr;
    CString m_layer;
    std::uint64_t m_keys = 0;
};

// What a conversion needs around it: a new drawing with its storeys and settings store, the
// net type's mapping file and the calculation module; all let go at the end.
class ConverterBenchSetup {
public:
    explicit ConverterBenchSetup(benchmark::State& state)
        : m_data(std::filesystem::temp_directory_path() / "tvx-converter-bench")
    {
        (void)host::app::documentManager().newDocument();
        // The new drawing's storeys come with the staged data; without them no node would have
        // a storey and the layout would place nothing.
        if (tvxGeschossManager::instance().getAll().empty()) {
            state.SkipWithError("the drawing has no storeys (is the data staged?)");
            return;
        }
        m_store = std::make_unique<TARVEXVARS>(host::db::workingDatabase());
        plantools::app::settingsStore() = m_store.get();
        std::filesystem::create_directories(m_data / "Symbol Toolbars" / "Heizung");
        std::ofstream(m_data / "Symbol Toolbars" / "Heizung" / "Converter_Heating.inf")
            << "<Converter>\n</Converter>\n";
        NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", &module);
        plantools::app::calcModules() = plantools::app::CalcModules();
        m_ready = true;
    }
    ~ConverterBenchSetup()
    {
        if (!m_ready)
            return;
        NamedValueStore::instance().remove("QXRNHEIZUNG2_PTR");
        plantools::app::calcModules() = plantools::app::CalcModules();
        plantools::app::settingsStore() = nullptr;
        std::filesystem::remove_all(m_data);
    }
    ConverterBenchSetup(const ConverterBenchSetup&) = delete;
    ConverterBenchSetup& operator=(const ConverterBenchSetup&) = delete;

    bool ready() const { return m_ready; }
    // A converter of a new run for the heating net type, set up; null (the benchmark told)
    // when the set-up fails.
    CScConverter* converter(benchmark::State& state, CScConfig& config)
    {
        config.startNew(1);
        CScConverter& converter = *config.getEngine();
        converter.setStandardDataFolder(CString(m_data.string() + "/"));
        if (!converter.setUp()) {
            state.SkipWithError("the converter could not be set up");
            return nullptr;
        }
        return &converter;
    }

    ConverterBenchModule module;

private:
    std::filesystem::path m_data;
    std::unique_ptr<TARVEXVARS> m_store;
    bool m_ready = false;
};

void reportPerPipe(benchmark::State& state, int pipes)
{
    state.counters["per_pipe"] = benchmark::Counter(static_cast<double>(pipes),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.SetComplexityN(pipes);
}

// One converter converting the same net again and again: from the second pass on it reuses the
// records of the pass before.
void BM_ConvertNet(benchmark::State& state)
{
    const int pipes = static_cast<int>(state.range(0));
    ConverterBenchSetup setup(state);
    CScConfig config;
    CScConverter* converter = setup.ready() ? setup.converter(state, config) : nullptr;
    if (!converter)
        return;
    std::vector<ObjectId> drawn;
    ConverterBenchNet net(converter->net(), setup.module, pipes, drawn);
    for (auto _ : state) {
        converter->buildGraphs();
        converter->layout();
        benchmark::DoNotOptimize(converter->net().plants.front()->runs.size());
    }
    reportPerPipe(state, pipes);
}
BENCHMARK(BM_ConvertNet)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// As a user's command converts a net: once, by a converter of a new run that has made no
// records yet. The drawing is made once; each pass's new converter and its net (as the import
// leaves it) are made outside the timing.
void BM_ConvertNetOnce(benchmark::State& state)
{
    const int pipes = static_cast<int>(state.range(0));
    ConverterBenchSetup setup(state);
    if (!setup.ready())
        return;
    std::vector<ObjectId> drawn;
    for (auto _ : state) {
        state.PauseTiming();
        auto config = std::make_unique<CScConfig>();
        CScConverter* converter = setup.converter(state, *config);
        if (!converter)
            return;
        ConverterBenchNet net(converter->net(), setup.module, pipes, drawn);
        state.ResumeTiming();
        converter->buildGraphs();
        converter->layout();
        benchmark::DoNotOptimize(converter->net().plants.front()->runs.size());
        state.PauseTiming();
        config.reset();
        state.ResumeTiming();
    }
    reportPerPipe(state, pipes);
}
BENCHMARK(BM_ConvertNetOnce)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A fixed number of passes, about two million pipes converted at every size, for timing the
// whole program from outside (two builds compared run by run): the timed loop above runs for a
// fixed time instead.
void BM_ConvertNetPasses(benchmark::State& state)
{
    BM_ConvertNet(state);
}
BENCHMARK(BM_ConvertNetPasses)->Arg(100)->Iterations(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNetPasses)->Arg(1000)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNetPasses)->Arg(5000)->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNetPasses)->Arg(10000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNetPasses)->Arg(20000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNetPasses)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithHost(argc, argv, gConverterBenchHost);
}
