// The converter's graph and layout on small nets built in a drawing: sections cut into entities,
// the graph of a heating net with its runs, rows, lanes and node positions, the rules that
// change the order or leave nodes out, the branch-line chains, and a net with a ring.
#include "plantools/converter/CScConverter.h"

#include "plantools/converter/CScConfig.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "tests/plantools/converter/ConverterFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using SC::tvxNetBauteil;
using SC::tvxNetTeilstrecke;

class ScGraphLayoutTest : public ConverterFixture {
protected:
    void SetUp() override
    {
        ConverterFixture::SetUp();
        // KG, EG, OG1, OG2, DG one above the other, 3000 high, EG at 0.
        auto& storeys = tvxGeschossManager::instance();
        for (tvxGeschossRecord record : storeys.getAll()) {
            record.elevation = record.number * 3000.0;
            record.height = 3000.0;
            record.floorBuildUp = 100.0;
            record.slabThickness = 200.0;
            ASSERT_TRUE(storeys.updateRec(record).ok());
        }
        writeFile("Symbol Toolbars/Heizung/Converter_Heating.inf", "<Converter>\n</Converter>\n");
        writeFile("Symbol Toolbars/Sanitaer/Converter_Sanitary.inf", "<Converter>\n</Converter>\n");
        // A block 600 wide whose insertion point lies 100 from its left end.
        defineBlock("HK_22", lineParts({-100, 0, 0}, {500, 0, 0}));
        defineBlock("HK_33", lineParts({-100, 0, 0}, {500, 0, 0}));
    }
    static std::vector<std::unique_ptr<host::db::Entity>> lineParts(const Point3d& a,
                                                                    const Point3d& b)
    {
        std::vector<std::unique_ptr<host::db::Entity>> parts;
        parts.push_back(std::make_unique<host::db::Line>(a, b));
        return parts;
    }

    CScConverter& engine(int netType)
    {
        m_config.startNew(netType);
        publish(netType);
        CScConverter& engine = *m_config.getEngine();
        engine.setStandardDataFolder(CString(dataFolder().string() + "/"));
        EXPECT_TRUE(engine.setUp());
        return engine;
    }
    static CString layer(const char* storey) { return storeyLayer(storey); }

    // A component of the net: a block reference of `block` at `at` on `storey`'s layer with one
    // attribute per connection point, or a line from `at` to `to` for a pipe.
    struct tPoint {
        const char* tag;
        Point3d at;
    };
    tvxNetBauteil* block(const char* name, const char* storey, const Point3d& at,
                         std::vector<tPoint> points, int kind = 0)
    {
        if (db().findBlock(name).isNull())
            defineBlock(name, {});
        auto ref = std::make_unique<host::db::BlockReference>(at, db().findBlock(name));
        const ObjectId id = add(std::move(ref), layer(storey).str());
        host::db::ObjectPtr<host::db::BlockReference> open(id, host::db::OpenMode::ForWrite);
        auto* component = newComponent(tvxNetBauteil::kBlock, id);
        for (const tPoint& p : points) {
            (void)open->appendAttribute(std::make_unique<host::db::Attribute>(p.at, "", p.tag));
            connect(component, p.at);
        }
        if (kind != 0)
            m_module.kinds[component->key] = kind;
        return component;
    }
    tvxNetBauteil* pipe(const Point3d& from, const Point3d& to)
    {
        const ObjectId id = add(std::make_unique<host::db::Line>(from, to));
        auto* component = newComponent(tvxNetBauteil::kPipe, id);
        connect(component, from);
        connect(component, to);
        return component;
    }
    tvxNetBauteil* newComponent(int kind, ObjectId id)
    {
        tvxNetBauteil& component = m_net->addComponent();
        component.kind = kind;
        component.id = id;
        component.key = ++m_keys;
        return &component;
    }
    static void connect(tvxNetBauteil* component, const Point3d& at)
    {
        component->connections.add().position = at;
    }
    // Joins the connections of two components that lie at the same point.
    static void join(tvxNetBauteil* a, tvxNetBauteil* b)
    {
        for (SC::tvxNetAnschluss& ca : a->connections)
            for (SC::tvxNetAnschluss& cb : b->connections)
                if (ca.position.isEqualTo(cb.position)) {
                    ca.connected = b;
                    cb.connected = a;
                }
    }
    // A section of the components in order, appended to the plant's one flow path.
    tvxNetTeilstrecke* section(std::vector<tvxNetBauteil*> components)
    {
        auto made = std::make_unique<tvxNetTeilstrecke>();
        made->key = ++m_keys;
        for (std::size_t i = 0; i < components.size(); ++i) {
            made->components.push_back(components[i]);
            m_plant->graph.sectionOfComponent[components[i]] = made.get();
            if (i > 0)
                join(components[i - 1], components[i]);
        }
        m_flow->sections.push_back(made.get());
        m_net->sections.push_back(std::move(made));
        return m_net->sections.back().get();
    }
    void startNet(CScConverter& converter)
    {
        m_net = &converter.net();
        m_net->clear();
        m_net->plants.push_back(std::make_unique<SC::tvxNetAnlage>());
        m_plant = m_net->plants.back().get();
        m_plant->flowPaths.push_back(std::make_unique<SC::tvxNetFliessweg>());
        m_flow = m_plant->flowPaths.back().get();
    }

    CScConfig m_config;
    SC::tNet* m_net = nullptr;
    SC::tvxNetAnlage* m_plant = nullptr;
    SC::tvxNetFliessweg* m_flow = nullptr;
    std::uint64_t m_keys = 0;
};

TEST_F(ScGraphLayoutTest, HorizontalRunsTakeTheirBendsAndEveryVerticalPipeStartsAnEntity)
{
    CScConverter& converter = engine(1);
    startNet(converter);
    tvxNetBauteil* a = pipe({0, 0, 0}, {1000, 0, 0});
    tvxNetBauteil* bend = block("FIT_R90", "EG", {1000, 0, 0}, {}, 2);
    tvxNetBauteil* b = pipe({1000, 0, 0}, {1000, 1000, 0});
    tvxNetBauteil* c = pipe({1000, 1000, 0}, {0, 1000, 0});
    tvxNetBauteil* up = pipe({0, 1000, 0}, {0, 1000, 3000});
    tvxNetBauteil* up2 = pipe({0, 1000, 3000}, {0, 1000, 6000});
    tvxNetBauteil* valve = block("VENTIL", "OG2", {0, 1000, 6000}, {}, 2);
    tvxNetBauteil* d = pipe({0, 1000, 6000}, {500, 1000, 6000});
    tvxNetTeilstrecke* s = section({a, bend, b, c, up, up2, valve, d});
    converter.buildSectionEntities(*s);
    ASSERT_EQ(s->entities.size(), 5u);
    EXPECT_EQ(s->entities[0]->kind, 0);
    EXPECT_EQ(s->entities[0]->pipes, (std::vector<tvxNetBauteil*>{a, bend, b, c}));
    EXPECT_EQ(s->entities[1]->pipes, std::vector<tvxNetBauteil*>{up});
    EXPECT_EQ(s->entities[2]->pipes, std::vector<tvxNetBauteil*>{up2});
    // A bend block that is no "FIT_R" is a block entity of its own.
    EXPECT_EQ(s->entities[3]->kind, 1);
    ASSERT_TRUE(s->entities[3]->block);
    EXPECT_EQ(s->entities[3]->block->component, valve);
    EXPECT_EQ(s->entities[4]->pipes, std::vector<tvxNetBauteil*>{d});
}

// A heating net: a boiler in EG with a tee (branch) in EG; one riser to a tee in OG1 with a
// radiator, on to a tee in OG2 with a radiator; a second tee in EG whose riser feeds a tee and a
// radiator in OG1.
class ScHeatingNetTest : public ScGraphLayoutTest {
protected:
    void build(CScConverter& converter)
    {
        startNet(converter);
        boiler = block("KESSEL", "EG", {0, 0, 0}, {{"VL", {0, 0, 0}}});
        tvxNetBauteil* p0 = pipe({0, 0, 0}, {1000, 0, 0});
        t0 = block("FIT_T", "EG", {1000, 0, 0},
                   {{"VL", {1000, 0, 0}}, {"VL", {1000, 0, 1}}, {"VL", {1001, 0, 0}}}, 3);
        section({boiler, p0, t0});
        tvxNetBauteil* riser1 = pipe({1000, 0, 1}, {1000, 0, 3000});
        t1 = block("FIT_T", "OG1", {1000, 0, 3000},
                   {{"VL", {1000, 0, 3000}}, {"VL", {1001, 0, 3000}}, {"VL", {1000, 0, 3001}}}, 3);
        join(t0, riser1);
        section({riser1, t1});
        tvxNetBauteil* branch1 = pipe({1001, 0, 3000}, {1500, 0, 3000});
        r1 = block("HK_22", "OG1", {1500, 0, 3100}, {{"VL", {1500, 0, 3000}}}, 1);
        join(t1, branch1);
        join(branch1, r1);
        section({branch1, r1});
        tvxNetBauteil* riser2 = pipe({1000, 0, 3001}, {1000, 0, 6000});
        t2 = block("FIT_T", "OG2", {1000, 0, 6000},
                   {{"VL", {1000, 0, 6000}}, {"VL", {1001, 0, 6000}}}, 3);
        join(t1, riser2);
        section({riser2, t2});
        tvxNetBauteil* branch2 = pipe({1001, 0, 6000}, {1500, 0, 6000});
        r2 = block("HK_22", "OG2", {1500, 0, 6100}, {{"VL", {1500, 0, 6000}}}, 1);
        join(t2, branch2);
        join(branch2, r2);
        section({branch2, r2});
        tvxNetBauteil* across = pipe({1001, 0, 0}, {5000, 0, 0});
        t3 = block("FIT_T", "EG", {5000, 0, 0}, {{"VL", {5000, 0, 0}}, {"VL", {5000, 0, 1}}}, 3);
        join(t0, across);
        section({across, t3});
        tvxNetBauteil* riser3 = pipe({5000, 0, 1}, {5000, 0, 3000});
        t4 = block("FIT_T", "OG1", {5000, 0, 3000},
                   {{"VL", {5000, 0, 3000}}, {"VL", {5001, 0, 3000}}}, 3);
        join(t3, riser3);
        section({riser3, t4});
        tvxNetBauteil* branch3 = pipe({5001, 0, 3000}, {5500, 0, 3000});
        r3 = block("HK_33", "OG1", {5500, 0, 3100}, {{"VL", {5500, 0, 3000}}}, 1);
        join(t4, branch3);
        join(branch3, r3);
        section({branch3, r3});
    }
    const SC::tGraphNode& node(CScConverter& converter, tvxNetBauteil* component)
    {
        const SC::tGraphNode* found = converter.net().plants[0]->graph.findNode(component);
        EXPECT_NE(found, nullptr);
        static const SC::tGraphNode none;
        return found ? *found : none;
    }

    tvxNetBauteil* boiler = nullptr;
    tvxNetBauteil* t0 = nullptr;
    tvxNetBauteil* t1 = nullptr;
    tvxNetBauteil* t2 = nullptr;
    tvxNetBauteil* t3 = nullptr;
    tvxNetBauteil* t4 = nullptr;
    tvxNetBauteil* r1 = nullptr;
    tvxNetBauteil* r2 = nullptr;
    tvxNetBauteil* r3 = nullptr;
};

TEST_F(ScHeatingNetTest, TheGraphFollowsTheSectionsFromTheBoilerToEveryRadiator)
{
    CScConverter& converter = engine(1);
    build(converter);
    converter.buildGraphs();
    const SC::tGraph& graph = converter.net().plants[0]->graph;
    ASSERT_NE(graph.root, nullptr);
    EXPECT_EQ(graph.root->component, boiler);
    // Boiler > t0 > (t1 > (r1, t2 > r2), t3 > t4 > r3).
    auto children = [&](tvxNetBauteil* c) {
        std::vector<tvxNetBauteil*> out;
        for (const SC::tGraphConn& way : node(converter, c).connections)
            out.push_back(way.node ? way.node->component : nullptr);
        return out;
    };
    EXPECT_EQ(children(boiler), std::vector<tvxNetBauteil*>{t0});
    EXPECT_EQ(children(t0), (std::vector<tvxNetBauteil*>{t1, t3}));
    EXPECT_EQ(children(t1), (std::vector<tvxNetBauteil*>{r1, t2}));
    EXPECT_EQ(children(t2), std::vector<tvxNetBauteil*>{r2});
    EXPECT_EQ(children(t3), std::vector<tvxNetBauteil*>{t4});
    EXPECT_EQ(children(r1), std::vector<tvxNetBauteil*>{});
    // The way into a branch knows the branch's arriving connection; an end way its section.
    EXPECT_EQ(node(converter, t0).connections[0].end, &t1->connections[0]);
    EXPECT_EQ(node(converter, t1).connections[0].sections.size(), 1u);
    // Storeys from the layers; names and connection points from the drawing.
    EXPECT_EQ(node(converter, boiler).storey, 0);
    EXPECT_EQ(node(converter, t1).storey, 1);
    EXPECT_EQ(node(converter, r2).storey, 2);
    EXPECT_EQ(node(converter, r1).name, "HK_22");
    EXPECT_EQ(node(converter, t1).attributes.size(), 3u);
    EXPECT_TRUE(node(converter, t1).hasMedium(1));
    EXPECT_FALSE(node(converter, t1).hasMedium(2));
}

TEST_F(ScHeatingNetTest, RunsRowsLanesAndPositions)
{
    CScConverter& converter = engine(1);
    build(converter);
    converter.buildGraphs();
    converter.layout();
    const auto& runs = converter.net().plants[0]->runs;
    ASSERT_EQ(runs.size(), 3u);
    // The plant's own run: the boiler's storey EG with the boiler and both tees of EG.
    ASSERT_EQ(runs[0]->levels.size(), 1u);
    EXPECT_EQ(runs[0]->levels[0]->storeyNumber, 0);
    EXPECT_EQ(runs[0]->levels[0]->storeyKey, "EG");
    ASSERT_EQ(runs[0]->levels[0]->nodes.size(), 3u);
    // The first riser's run: rows OG1 (t1, r1) and OG2 (t2, r2).
    ASSERT_EQ(runs[1]->levels.size(), 2u);
    EXPECT_EQ(runs[1]->levels[0]->storeyNumber, 1);
    EXPECT_EQ(runs[1]->levels[0]->storeyKey, "OG1");
    EXPECT_DOUBLE_EQ(runs[1]->levels[0]->bottom, 3000.0);
    EXPECT_DOUBLE_EQ(runs[1]->levels[0]->reference, 3100.0);
    EXPECT_DOUBLE_EQ(runs[1]->levels[0]->top, 6000.0);
    ASSERT_EQ(runs[1]->levels[0]->nodes.size(), 2u);
    EXPECT_EQ(runs[1]->levels[1]->storeyNumber, 2);
    // Lanes of media 1 and 2 at the run's start and 120 right of it.
    EXPECT_EQ(runs[0]->lanes[0].medium, 1);
    EXPECT_DOUBLE_EQ(runs[0]->lanes[0].lower.x, 0.0);
    EXPECT_EQ(runs[0]->lanes[1].medium, 2);
    EXPECT_DOUBLE_EQ(runs[0]->lanes[1].upper.x, 120.0);
    EXPECT_FALSE(runs[0]->lanes[0].used());

    // Boiler and tees have no extents; the radiator reaches from -100 to 500 about its
    // insertion point. Each run starts 500 right of the run before's right edge.
    const struct {
        tvxNetBauteil* component;
        double x;
        double y;
    } placed[] = {
        {boiler, 300, 0},       {t0, 600, 0},           {t3, 900, 0},
        {t1, 1400 + 300, 3000}, {r1, 1400 + 700, 3100}, {t2, 1400 + 300, 6000},
        {r2, 1400 + 700, 6100}, {t4, 3100 + 300, 3000}, {r3, 3100 + 700, 3100},
    };
    for (const auto& p : placed) {
        SCOPED_TRACE(p.x);
        EXPECT_DOUBLE_EQ(node(converter, p.component).position.x, p.x);
        EXPECT_DOUBLE_EQ(node(converter, p.component).position.y, p.y);
    }
    EXPECT_DOUBLE_EQ(runs[1]->lanes[0].lower.x, 1400.0);
    EXPECT_DOUBLE_EQ(runs[1]->lanes[1].lower.x, 1520.0);
    EXPECT_DOUBLE_EQ(runs[2]->lanes[0].lower.x, 3100.0);
}

TEST_F(ScHeatingNetTest, ARingInTheNetEndsWithTheSameLayoutEveryTime)
{
    CScConverter& converter = engine(1);
    build(converter);
    // A pipe from the tee in OG2 back down to the first tee in EG closes a ring.
    connect(t2, {1000, 0, 6001});
    connect(t0, {1002, 0, 0});
    tvxNetBauteil* back = pipe({1000, 0, 6001}, {1002, 0, 0});
    back->connections[0].connected = t2;
    back->connections[1].connected = t0;
    t2->connections.back().connected = back;
    t0->connections.back().connected = back;
    auto ring = std::make_unique<tvxNetTeilstrecke>();
    ring->key = 999;
    ring->components = {back, t0};
    m_plant->graph.sectionOfComponent[back] = ring.get();
    m_flow->sections.push_back(ring.get());
    m_net->sections.push_back(std::move(ring));
    std::vector<double> first;
    for (int round = 0; round < 2; ++round) {
        converter.buildGraphs();
        converter.layout();
        std::vector<double> xs;
        for (const auto& run : converter.net().plants[0]->runs)
            for (const auto& level : run->levels)
                for (const SC::tGraphNode* n : level->nodes)
                    xs.push_back(n->position.x);
        if (round == 0)
            first = xs;
        else
            EXPECT_EQ(xs, first);
    }
    EXPECT_EQ(first.size(), 9u);
    // The ring's way back is in the graph; the tee it leads to is walked once.
    const SC::tGraphNode& top = node(converter, t2);
    ASSERT_EQ(top.connections.size(), 2u);
    EXPECT_EQ(top.connections[1].node->component, t0);
}

TEST_F(ScHeatingNetTest, ASecondPlantOverTheSameComponentsHasNodesOfItsOwn)
{
    CScConverter& converter = engine(1);
    build(converter);
    auto twin = std::make_unique<SC::tvxNetAnlage>();
    twin->flowPaths.push_back(std::make_unique<SC::tvxNetFliessweg>(*m_flow));
    twin->graph.sectionOfComponent = m_plant->graph.sectionOfComponent;
    m_net->plants.push_back(std::move(twin));
    // Each plant's placed nodes as component and position, in row order.
    using Placed = std::vector<std::tuple<const tvxNetBauteil*, double, double>>;
    auto placed = [&](const SC::tvxNetAnlage& plant) {
        Placed out;
        for (const auto& run : plant.runs)
            for (const auto& level : run->levels)
                for (const SC::tGraphNode* n : level->nodes)
                    out.emplace_back(n->component, n->position.x, n->position.y);
        return out;
    };
    Placed first;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        converter.buildGraphs();
        converter.layout();
        const SC::tGraph& one = m_net->plants[0]->graph;
        const SC::tGraph& two = m_net->plants[1]->graph;
        EXPECT_EQ(one.nodeCount(), 9u);
        EXPECT_EQ(two.nodeCount(), 9u);
        for (tvxNetBauteil* c : {boiler, t0, t1, t2, t3, t4, r1, r2, r3}) {
            ASSERT_NE(one.findNode(c), nullptr);
            ASSERT_NE(two.findNode(c), nullptr);
            EXPECT_TRUE(one.owns(one.findNode(c)));
            EXPECT_TRUE(two.owns(two.findNode(c)));
            EXPECT_EQ(one.findNode(c)->component, c);
            EXPECT_EQ(two.findNode(c)->component, c);
        }
        EXPECT_EQ(two.findNode(t1)->connections.size(), 2u);
        const Placed mine = placed(*m_net->plants[0]);
        EXPECT_EQ(mine.size(), 9u);
        EXPECT_EQ(placed(*m_net->plants[1]), mine);
        if (round == 0)
            first = mine;
        EXPECT_EQ(mine, first) << "a new pass over the records of the last one";
    }
}

TEST_F(ScGraphLayoutTest, EntitiesCutAgainKeepNothingOfTheLastCut)
{
    CScConverter& converter = engine(1);
    startNet(converter);
    tvxNetBauteil* valve = block("VENTIL", "EG", {0, 0, 0}, {});
    tvxNetBauteil* a = pipe({0, 0, 0}, {1000, 0, 0});
    tvxNetTeilstrecke* blockFirst = section({valve, a});
    converter.buildGraphs();
    ASSERT_EQ(blockFirst->entities.size(), 2u);
    EXPECT_EQ(blockFirst->entities[0]->kind, 1);
    // A section of one pipe now comes first: it is cut into the record that held the block.
    tvxNetBauteil* b = pipe({0, 1000, 0}, {1000, 1000, 0});
    tvxNetTeilstrecke* pipeFirst = section({b});
    m_flow->sections = {pipeFirst, blockFirst};
    converter.buildGraphs();
    ASSERT_EQ(pipeFirst->entities.size(), 1u);
    EXPECT_EQ(pipeFirst->entities[0]->kind, 0);
    EXPECT_FALSE(pipeFirst->entities[0]->block);
    EXPECT_EQ(pipeFirst->entities[0]->pipes, std::vector<tvxNetBauteil*>{b});
    ASSERT_EQ(blockFirst->entities.size(), 2u);
    ASSERT_TRUE(blockFirst->entities[0]->block);
    EXPECT_EQ(blockFirst->entities[0]->block->component, valve);
    EXPECT_TRUE(blockFirst->entities[0]->pipes.empty());
    EXPECT_EQ(blockFirst->entities[1]->pipes, std::vector<tvxNetBauteil*>{a});
    // A section no flow path holds any longer is cut into nothing.
    m_flow->sections = {blockFirst};
    converter.buildGraphs();
    EXPECT_TRUE(pipeFirst->entities.empty());
    EXPECT_EQ(blockFirst->entities.size(), 2u);
}

TEST_F(ScHeatingNetTest, HotWaterLayersAreLeftOutWithWhatHangsBelowThem)
{
    CScConverter& converter = engine(1);
    build(converter);
    converter.buildGraphs();
    // The second tee in EG stands on a layer named for hot water after its first character.
    SC::tGraph& graph = converter.net().plants[0]->graph;
    graph.findNode(t3)->layer = "EG_TWW";
    converter.layout();
    EXPECT_EQ(converter.net().plants[0]->runs.size(), 2u);
    EXPECT_EQ(converter.net().plants[0]->runs[0]->levels[0]->nodes.size(), 2u);
    // A layer that begins with "_TWW" is not cut.
    converter.buildGraphs();
    graph.findNode(t3)->layer = "_TWW_EG";
    converter.layout();
    EXPECT_EQ(converter.net().plants[0]->runs.size(), 3u);
}

TEST_F(ScHeatingNetTest, ATeeWithTwoWaysVisitsTheP2WayFirst)
{
    CScConverter& converter = engine(1);
    startNet(converter);
    tvxNetBauteil* root = block("KESSEL", "OG1", {0, 0, 3000}, {{"VL", {0, 0, 3000}}});
    tvxNetBauteil* feed = pipe({0, 0, 3000}, {1000, 0, 3000});
    tvxNetBauteil* tee =
        block("VERTEILER", "OG1", {1000, 0, 3000},
              {{"P1", {1000, 0, 3000}}, {"P3", {1010, 0, 3000}}, {"P2", {1000, 10, 3000}}}, 3);
    section({root, feed, tee});
    tvxNetBauteil* left = pipe({1010, 0, 3000}, {2000, 0, 3000});
    tvxNetBauteil* ra = block("HK_22", "OG1", {2000, 0, 3100}, {{"VL", {2000, 0, 3000}}}, 1);
    join(tee, left);
    join(left, ra);
    section({left, ra});
    tvxNetBauteil* right = pipe({1000, 10, 3000}, {1000, 2000, 3000});
    tvxNetBauteil* rb = block("HK_33", "OG1", {1000, 2000, 3100}, {{"VL", {1000, 2000, 3000}}}, 1);
    join(tee, right);
    join(right, rb);
    section({right, rb});
    converter.buildGraphs();
    const SC::tGraphNode* teeNode = converter.net().plants[0]->graph.findNode(tee);
    ASSERT_NE(teeNode, nullptr);
    ASSERT_EQ(teeNode->connections.size(), 2u);
    // The way through P2 is the second way out, and it is placed first.
    ASSERT_EQ(teeNode->connections[1].node->component, rb);
    converter.layout();
    const auto& row = converter.net().plants[0]->runs.at(0)->levels.at(0)->nodes;
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[1]->component, tee);
    EXPECT_EQ(row[2]->component, rb);
    EXPECT_EQ(row[3]->component, ra);
}

TEST_F(ScGraphLayoutTest, TheGasBoilerHousingStandsLowerAndFitTeesGiveTheChainHeights)
{
    CScConverter& converter = engine(0);
    startNet(converter);
    tvxNetBauteil* root = block("X_THERME_HSG_3", "OG1", {0, 0, 4000}, {{"KW", {0, 0, 4000}}});
    tvxNetBauteil* feed = pipe({0, 0, 4000}, {1000, 0, 4000});
    tvxNetBauteil* sink =
        block("WT", "OG1", {1000, 0, 3900}, {{"KW", {1000, 0, 4000}}, {"WW", {1000, 0, 4050}}}, 1);
    section({root, feed, sink});
    converter.buildGraphs();
    converter.layout();
    const SC::tGraphNode* housing = converter.net().plants[0]->graph.findNode(root);
    ASSERT_NE(housing, nullptr);
    EXPECT_DOUBLE_EQ(housing->position.y, 4000.0 - 1200.0);

    // A sanitary row without a "FIT_T": warm water (16) at reference - 30, cold (8) at - 80.
    converter.buildChains();
    const auto& chains = converter.net().plants[0]->graph.chains;
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0]->medium, 16);
    EXPECT_EQ(chains[0]->name, "Rigid");
    EXPECT_EQ(chains[0]->state, 0);
    EXPECT_DOUBLE_EQ(chains[0]->height, 3100.0 - 30.0);
    EXPECT_EQ(chains[1]->medium, 8);
    EXPECT_DOUBLE_EQ(chains[1]->height, 3100.0 - 80.0);
    EXPECT_EQ(chains[1]->nodes.size(), 2u);
    EXPECT_EQ(chains[0]->nodes.size(), 1u);

    // With a "FIT_T" at y = h the chains are at h and h - 50.
    SC::tGraphNode* first = converter.net().plants[0]->runs[0]->levels[0]->nodes[0];
    first->name = "FIT_T";
    first->position.y = 3500.0;
    converter.net().plants[0]->graph.chains.clear();
    converter.buildChains();
    EXPECT_DOUBLE_EQ(chains[0]->height, 3500.0);
    EXPECT_DOUBLE_EQ(chains[1]->height, 3450.0);
}

TEST(ScSectionsOfComponentsTest, TablesOverTheSameComponentsKeepTheirOwnEntries)
{
    SC::tNet net;
    tvxNetBauteil& a = net.addComponent();
    tvxNetBauteil& b = net.addComponent();
    tvxNetBauteil& c = net.addComponent();
    tvxNetTeilstrecke s1;
    tvxNetTeilstrecke s2;
    SC::tSectionsOfComponents one;
    one[&a] = &s1;
    one[&b] = &s1;
    one[&b] = &s2;
    SC::tSectionsOfComponents two;
    two[&b] = &s1;
    two[&c] = &s2;
    SC::tSectionsOfComponents copy = one;
    SC::tSectionsOfComponents moved = std::move(two);
    // Built over again after being emptied: the components' old places are not trusted.
    one.clear();
    one[&c] = &s1;
    one[&a] = &s2;
    const struct {
        const SC::tSectionsOfComponents* table;
        std::vector<tvxNetTeilstrecke*> sections; // of a, b, c; null for none
    } cases[] = {
        {&one, {&s2, nullptr, &s1}},
        {&copy, {&s1, &s2, nullptr}},
        {&moved, {nullptr, &s1, &s2}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.table == &one ? "one" : row.table == &copy ? "copy" : "moved");
        const tvxNetBauteil* components[] = {&a, &b, &c};
        std::size_t entries = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto* found = row.table->find(components[i]);
            EXPECT_EQ(found ? found->second : nullptr, row.sections[i]);
            EXPECT_EQ(row.table->count(components[i]), row.sections[i] ? 1u : 0u);
            if (row.sections[i])
                EXPECT_EQ(row.table->at(components[i]), row.sections[i]);
            else
                EXPECT_THROW(row.table->at(components[i]), std::out_of_range);
            entries += row.sections[i] ? 1 : 0;
        }
        EXPECT_EQ(row.table->size(), entries);
    }
    EXPECT_TRUE(two.empty());
    EXPECT_EQ(two.find(&b), nullptr);
    // The entries in the order they were made.
    EXPECT_EQ(std::vector<SC::tSectionsOfComponents::value_type>(one.begin(), one.end()),
              (std::vector<SC::tSectionsOfComponents::value_type>{{&c, &s1}, {&a, &s2}}));
}

TEST_F(ScGraphLayoutTest, LanesKeepTheirHeightsSortedWithoutDuplicates)
{
    SC::tLane lane;
    EXPECT_FALSE(lane.used());
    for (double h : {3000.0, 1000.0, 3000.0, 2000.0, 500.0})
        lane.addHeight(h);
    EXPECT_EQ(lane.heights, (std::vector<double>{500, 1000, 2000, 3000}));
    EXPECT_DOUBLE_EQ(lane.lower.y, 500.0);
    EXPECT_DOUBLE_EQ(lane.upper.y, 3000.0);
    EXPECT_TRUE(lane.used());
    // A lane of a basement reaches only heights below zero.
    SC::tLane basement;
    basement.addHeight(-2500.0);
    EXPECT_TRUE(basement.used());
    EXPECT_DOUBLE_EQ(basement.upper.y, -2500.0);
}

TEST_F(ScGraphLayoutTest, ABasementPlantIsDrawnAndAStoreyTheDrawingLacksIsNamed)
{
    // A pump in KG (storey -1, 3000 below EG) feeds a tee in KG whose riser rises to a tee in EG
    // with a radiator; a second radiator hangs on a layer of a storey "XG" the drawing lacks.
    CScConverter& converter = engine(1);
    startNet(converter);
    tvxNetBauteil* pump = block("PUMPE", "KG", {0, 0, -2500}, {{"VL", {0, 0, -2500}}});
    tvxNetBauteil* main = pipe({0, 0, -2500}, {1000, 0, -2500});
    tvxNetBauteil* t0 =
        block("FIT_T", "KG", {1000, 0, -2500},
              {{"VL", {1000, 0, -2500}}, {"VL", {1000, 0, -2499}}, {"VL", {1001, 0, -2500}}}, 3);
    section({pump, main, t0});
    tvxNetBauteil* riser = pipe({1000, 0, -2499}, {1000, 0, 150});
    tvxNetBauteil* t1 =
        block("FIT_T", "KG", {1000, 0, 150}, {{"VL", {1000, 0, 150}}, {"VL", {1001, 0, 150}}}, 3);
    join(t0, riser);
    section({riser, t1});
    tvxNetBauteil* branch = pipe({1001, 0, 150}, {1500, 0, 150});
    tvxNetBauteil* radiator = block("HK_22", "EG", {1500, 0, 200}, {{"VL", {1500, 0, 150}}}, 1);
    join(t1, branch);
    join(branch, radiator);
    section({branch, radiator});
    tvxNetBauteil* along = pipe({1001, 0, -2500}, {3000, 0, -2500});
    const CString lost = "XG_1_H_GR_ZEICHNEN_VL";
    tvxNetBauteil* stranger = block("HK_33", "EG", {3000, 0, -2400}, {{"VL", {3000, 0, -2500}}}, 1);
    join(t0, along);
    join(along, stranger);
    section({along, stranger});
    converter.buildGraphs();
    converter.net().plants[0]->graph.findNode(stranger)->layer = lost;
    converter.net().plants[0]->graph.findNode(stranger)->storey = SC::kNoStorey;

    // The storeys by their records: the height of the riser's tee in EG gives EG, a height in
    // the basement the basement's number.
    EXPECT_EQ(converter.storeyTable().levels.front()->storeyNumber, -1);
    int storey = 99;
    EXPECT_TRUE(converter.storeyOfHeight(-1000, storey));
    EXPECT_EQ(storey, -1);
    EXPECT_EQ(converter.net().plants[0]->graph.findNode(t1)->storey, 0);

    converter.layout();
    const auto& runs = converter.net().plants[0]->runs;
    EXPECT_EQ(converter.net().plants[0]->baseStorey, -1);
    ASSERT_EQ(runs.size(), 2u);
    // The plant's run in the basement holds the pump and the tee; the riser's run EG.
    ASSERT_EQ(runs[0]->levels.size(), 1u);
    EXPECT_EQ(runs[0]->levels[0]->storeyKey, "KG");
    EXPECT_EQ(runs[0]->levels[0]->nodes.size(), 2u);
    ASSERT_EQ(runs[1]->levels.size(), 1u);
    EXPECT_EQ(runs[1]->levels[0]->storeyKey, "EG");
    EXPECT_EQ(runs[1]->levels[0]->nodes.size(), 2u);
    // The radiator on a layer of no storey of the drawing is left out and named by its layer.
    EXPECT_EQ(converter.unplacedStoreys(), (CScConverter::tUnplaced{{{lost, true}, 1}}));

    // Drawn, the basement's lanes start at its mid-height and rise to the ties under its
    // ceiling, 500 below EG's floor.
    converter.buildChains();
    converter.drawChains();
    ASSERT_TRUE(runs[0]->lanes[0].used());
    EXPECT_DOUBLE_EQ(runs[0]->lanes[0].upper.y, -2500.0);
}

} // namespace
