// The heating main manifold on its own: runs of strands with equal temperatures, the heights of
// the lanes in a low storey and the armature runs of the flow and return lanes.
#include "plantools/SchemeGenerator/drawing/CSgManifoldHeating.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/AssemblyFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::geom::Point3d;

namespace {

class CSgManifoldHeatingTest : public AssemblyFixture {
protected:
    void SetUp() override
    {
        SchemeStoreFixture::SetUp();
        for (const char* name : {"H_701", "H_STRV"})
            ASSERT_TRUE(loadLibraryBlock("Heizung", name)) << name;
        setUpScheme(CSgFiler::kHeating, 3);
        // Every strand holds a symbol in storey 1, so that all three are drawn.
        for (int j = 0; j < 3; ++j)
            m_doc.getSymbol({1, j, 1, 0}).setBlockName("H_701");
        m_drawing->getSymbols(true);
        m_drawing->collectDrawnStrands();
        m_manifold.setBlockName("H_MainManifold");
        m_manifold.type = SG::eMainManifold;
        m_manifold.drawState.pos = {0, 0, 0, 0};
        m_manifold.drawState.insertionPoint = Point3d(1000, 500, 0);
    }
    void temperatures(std::initializer_list<std::tuple<double, double, int>> strands)
    {
        int i = 0;
        for (const auto& [flow, back, mixed] : strands) {
            SG::tStrangData& data = m_doc.getStrangData(i++);
            data.VLTemp = flow;
            data.RLTemp = back;
            data.SingleMixed = mixed;
        }
    }

    SG::tSymbol m_manifold;
};

} // namespace

TEST_F(CSgManifoldHeatingTest, StrandsOfEqualTemperaturesShareASocket)
{
    ASSERT_EQ(m_drawing->getDrawnStrands(), (std::vector<int>{0, 1, 2}));
    struct Row {
        std::initializer_list<std::tuple<double, double, int>> strands;
        std::vector<std::pair<int, int>> ranges;
    } rows[] = {
        {{{70, 50, 0}, {70, 50, 0}, {55, 45, 0}}, {{0, 1}, {2, 2}}},
        {{{70, 50, 0}, {70, 50, 1}, {70, 50, 0}}, {{0, 0}, {1, 1}, {2, 2}}},
        {{{70, 50, 0}, {70, 50, 0}, {70, 50, 0}}, {{0, 2}}},
    };
    for (const Row& row : rows) {
        temperatures(row.strands);
        CSgManifoldHeating data;
        ASSERT_TRUE(data.buildSockets(m_drawing, m_manifold));
        std::vector<std::pair<int, int>> ranges;
        for (const SG::tRange& r : data.ranges)
            ranges.emplace_back(r.min, r.max);
        EXPECT_EQ(ranges, row.ranges);
        ASSERT_EQ(data.sockets.size(), row.ranges.size());
        EXPECT_TRUE(data.hasSocketForStrand(2));
        EXPECT_EQ(data.findSocket(2, nullptr), data.sockets.back().get());
        EXPECT_EQ(data.sockets.back()->section, &m_manifold.Section1);
    }
}

TEST_F(CSgManifoldHeatingTest, LanesRiseLessInALowStorey)
{
    temperatures({{70, 50, 0}, {70, 50, 0}, {55, 45, 0}});
    m_doc.getStorey(0).Height = 2000;
    CSgManifoldHeating data;
    EXPECT_FALSE(data.layout(m_manifold)) << "no sockets";
    ASSERT_TRUE(data.buildSockets(m_drawing, m_manifold));
    ASSERT_TRUE(data.layout(m_manifold));
    // Two runs in a storey 2000 high: k = 2000 / (2 x 100 + 2400). The flow lanes stand 500
    // apart from the manifold's point and rise 1625 k, the second 100 more; the return lanes
    // start (200, 100) beside them and end 100 lower still. Each top lies a lane offset lower.
    const double k = 2000.0 / 2600.0;
    const double o1 = m_drawing->getLaneOffset(1);
    const double o2 = m_drawing->getLaneOffset(2);
    struct Row {
        int socket, lane;
        Point3d bottom;
        double top;
    } rows[] = {
        {0, 0, {1000, 500, 0}, 500 + 1625 * k - o1},
        {1, 0, {1500, 500, 0}, 500 + 100 + 1625 * k - o1},
        {0, 1, {1200, 600, 0}, 600 + 1625 * k - o2 - 100},
        {1, 1, {1700, 600, 0}, 600 + 100 + 1625 * k - o2 - 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.socket << "/" << row.lane);
        const tLineSeg& lane = data.sockets[static_cast<std::size_t>(row.socket)]
                                   ->lanes[static_cast<std::size_t>(row.lane)]
                                   .lanePipe;
        EXPECT_TRUE(lane.m_start.isEqualTo(row.bottom));
        EXPECT_NEAR(lane.m_end.x, row.bottom.x, 1e-9);
        EXPECT_NEAR(lane.m_end.y, row.top, 1e-9);
    }
}

TEST_F(CSgManifoldHeatingTest, TheArmatureRunsFollowTheStrandsOptions)
{
    temperatures({{70, 50, 0}, {70, 50, 0}, {70, 50, 0}});
    SG::tStrangData& options = m_doc.getStrangData(0);
    options.ControlValveType = 2;
    options.PumpMedium = 1;
    options.Filter = 0;
    m_doc.getStorey(0).Height = 3000;
    CSgManifoldHeating data;
    ASSERT_TRUE(data.buildSockets(m_drawing, m_manifold));
    ASSERT_TRUE(data.layout(m_manifold));
    CSgManifoldSocketHeating& socket = *data.sockets[0];
    socket.drawArmatures(m_manifold, 0);
    socket.drawArmatures(m_manifold, 1);
    // Flow from b = 500 + 200 + 100: the static regulating valve's shut-off 250 up, the pump
    // 300 further, the check valve 250 further, the closing shut-off 250 above that. Return
    // from b = 600 + 200: the regulating valve 250 up, then at least 800 above b and 250 more
    // for the closing shut-off.
    using Run = std::vector<std::pair<std::string, double>>;
    const Run flow = {{"H_701", 1050}, {"H_PUMP2", 1350}, {"H_731", 1600}, {"H_701", 1850}};
    const Run back = {{"H_STRV", 1050}, {"H_701", 1850}};
    for (int lane = 0; lane < 2; ++lane) {
        SCOPED_TRACE(lane);
        Run drawn;
        for (const auto& armature : socket.getLaneSymbols(lane + 1))
            drawn.emplace_back(armature->BlockName.GetString(),
                               armature->drawState.insertionPoint.y);
        EXPECT_EQ(drawn, lane == 0 ? flow : back);
        EXPECT_FALSE(socket.lanes[static_cast<std::size_t>(lane)].lanePipe.m_id.isNull());
    }
}

TEST_F(CSgManifoldHeatingTest, TheGeneratorAndTheTankAreFedFromTheirOwnSockets)
{
    temperatures({{70, 50, 0}, {70, 50, 0}, {70, 50, 0}});
    m_doc.getStorey(0).Height = 3000;
    CSgManifoldHeating data;
    ASSERT_TRUE(data.buildSockets(m_drawing, m_manifold));
    // A boiler and a hot water tank (no valve, a flow pump) after the strands' socket.
    SG::tSymbol boiler;
    boiler.setBlockName("X_KESSELKomponente_V");
    boiler.type = SG::eHeatGenerator;
    SG::tSymbol tank;
    tank.setBlockName("X_TE_SIB_V");
    tank.type = SG::eHotWaterTank;
    tank.getHotWaterTankData();
    for (SG::tSymbol* attached : {&boiler, &tank}) {
        auto socket = std::make_unique<CSgManifoldSocketHeating>();
        socket->symbol = attached;
        socket->section = &attached->Section1;
        socket->drawing = m_drawing;
        socket->index = static_cast<int>(data.sockets.size());
        data.sockets.push_back(std::move(socket));
        ConnTypes::tAttrData point;
        point.medium = static_cast<ConnTypes::EPipeType>(1);
        point.position = Point3d(5000, 600, 0);
        attached->drawState.addAttrData(point);
    }
    ASSERT_TRUE(data.layout(m_manifold));

    // The boiler's socket (1) stands 500 right of the strands' one and rises 1450; the tank's
    // (2) 500 further and rises 1550. Each moves the pipe's end onto its lane and draws the
    // lane; the tank's lane carries its armature run from b = 500 + 200 + 100, and a header
    // piece joins it to the boiler's socket before it.
    struct Row {
        SG::tSymbol* symbol;
        double x, top;
    } rows[] = {{&boiler, 1500, 1950}, {&tank, 2000, 2050}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.symbol->BlockName.GetString());
        SG::tSymbolChain chain(1);
        chain.addSymbol(&m_manifold, true);
        chain.addSymbol(row.symbol, true);
        tLineSeg pipe(Point3d(0, row.top, 0), Point3d(5000, row.top, 0));
        ASSERT_TRUE(data.connectChain(chain, m_manifold, chain.entities[1], pipe, 0));
        EXPECT_TRUE(pipe.m_start.isEqualTo({row.x, row.top, 0}));
        EXPECT_TRUE(pipe.m_end.isEqualTo({5000, row.top, 0})) << "the chain connects the symbol";
    }
    EXPECT_TRUE(hasLine({1500, 500, 0}, {1500, 1950, 0})) << "the boiler's bare lane";
    EXPECT_TRUE(data.sockets[1]->getLaneSymbols(1).empty());
    using Run = std::vector<std::pair<std::string, double>>;
    Run drawn;
    for (const auto& armature : data.sockets[2]->getLaneSymbols(1))
        drawn.emplace_back(armature->BlockName.GetString(), armature->drawState.insertionPoint.y);
    EXPECT_EQ(drawn, (Run{{"H_701", 800}, {"H_PUMP2", 1350}, {"H_731", 1600}, {"H_701", 1850}}));
    // The closing shut-off's outlet (200 above it) reaches the lane's top.
    const SG::tAttrConn* outlet = data.sockets[2]->lanes[0].current;
    ASSERT_NE(outlet, nullptr);
    EXPECT_TRUE(outlet->data.position.isEqualTo({2000, 2050, 0}));
    EXPECT_TRUE(hasLine({1500, 500, 0}, {2000, 500, 0})) << "the header from the boiler's socket";

    // A symbol without a point of the lane's medium, or without a socket, is not connected.
    SG::tSymbolChain back(2);
    back.addSymbol(&m_manifold, true);
    back.addSymbol(&boiler, true);
    tLineSeg pipe(Point3d(0, 1900, 0), Point3d(5000, 1900, 0));
    EXPECT_FALSE(data.connectChain(back, m_manifold, back.entities[1], pipe, 0));
    SG::tSymbol stranger;
    stranger.setBlockName("X_WP_V");
    SG::tSymbolChain other(1);
    other.addSymbol(&m_manifold, true);
    other.addSymbol(&stranger, true);
    EXPECT_FALSE(data.connectChain(other, m_manifold, other.entities[1], pipe, 0));
    EXPECT_TRUE(pipe.m_start.isEqualTo({0, 1900, 0})) << "the pipe is left alone";
}

TEST_F(CSgManifoldHeatingTest, AnEndSocketsNeighbourIsTheNextDrawnSocketInwards)
{
    // Five sockets; the second feeds a strand that no chain reaches, so it is not drawn.
    CSgManifoldHeating data;
    data.drawing = m_drawing;
    SG::tSymbol attached;
    for (int i = 0; i < 5; ++i) {
        auto socket = std::make_unique<CSgManifoldSocketHeating>();
        socket->index = i;
        socket->drawing = m_drawing;
        if (i == 1)
            socket->range.extend(0);
        else
            socket->symbol = &attached;
        data.sockets.push_back(std::move(socket));
    }
    ASSERT_FALSE(data.sockets[1]->isDrawn());
    const struct {
        int socket, neighbour;
    } rows[] = {{0, 2}, {4, 3}, {1, -1}, {2, -1}, {3, -1}};
    for (const auto& row : rows) {
        CSgManifoldSocketHeating* found =
            data.findNeighbourSocket(*data.sockets[static_cast<std::size_t>(row.socket)]);
        EXPECT_EQ(found ? found->index : -1, row.neighbour) << row.socket;
    }
    // A single socket has no neighbour.
    data.sockets.resize(1);
    EXPECT_EQ(data.findNeighbourSocket(*data.sockets[0]), nullptr);
}
