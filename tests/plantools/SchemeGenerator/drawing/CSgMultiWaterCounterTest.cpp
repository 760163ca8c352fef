// The multi water counter on its own: the order of its meter places, the header and riser
// heights of its layout, the meter of each place and the pipes to the flats it feeds.
#include "plantools/SchemeGenerator/drawing/CSgMultiWaterCounter.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/AssemblyFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class CSgMultiWaterCounterTest : public AssemblyFixture {
protected:
    void SetUp() override
    {
        SchemeStoreFixture::SetUp();
        ASSERT_TRUE(loadSanitaryBlock("S_WWZ"));
        setUpScheme(CSgFiler::kSanitary);
        m_counter.setBlockName("MultiWaterCounter");
        m_counter.type = SG::eMultiWaterCounter;
        m_counter.drawState.pos = {0, 0, 0, 0};
        m_counter.drawState.insertionPoint = Point3d(1000, 500, 0);
        m_data = SgDraw::getDrawData<CSgMultiWaterCounter>(m_counter);
        ASSERT_NE(m_data, nullptr);
        ASSERT_TRUE(m_data->prepare(m_drawing, m_counter, false));
    }
    std::vector<std::pair<Point3d, double>> meters()
    {
        std::vector<std::pair<Point3d, double>> out;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                if (block && block->name() == "S_WWZ")
                    out.emplace_back(ref->position(), ref->rotation());
            }
        return out;
    }

    SG::tSymbol m_counter;
    CSgMultiWaterCounter* m_data = nullptr;
};

} // namespace

TEST_F(CSgMultiWaterCounterTest, SocketsGoByStrandAndThenFromTheTopStoreyDown)
{
    EXPECT_FALSE(m_data->layout(m_counter)) << "no sockets yet";
    for (auto [storey, strand] :
         {std::pair(1, 0), std::pair(1, 1), std::pair(2, 0), std::pair(2, 1), std::pair(2, 0)})
        m_data->addSocket({storey, strand});
    ASSERT_EQ(m_data->sockets.size(), 4u) << "a flat has one place only";
    ASSERT_TRUE(m_data->layout(m_counter));
    const std::vector<std::pair<int, int>> order = {{2, 0}, {1, 0}, {2, 1}, {1, 1}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        const CSgMultiWaterCounterSocket& socket = *m_data->sockets[i];
        EXPECT_TRUE(socket.position.equals(order[i].first, order[i].second));
        EXPECT_EQ(socket.index, static_cast<int>(i));
        // Header points 200 apart from the insertion point; the riser tops (500 + 70 x 4) above.
        EXPECT_TRUE(socket.socketPipe.m_start.isEqualTo(Point3d(1000 + 200.0 * i, 500, 0)));
        EXPECT_TRUE(socket.socketPipe.m_end.isEqualTo(Point3d(1000 + 200.0 * i, 1280, 0)));
    }
    // Three header pieces between the four places, each the counter's own.
    ASSERT_EQ(lines().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hasLine({1000 + 200.0 * i, 500, 0}, {1200 + 200.0 * i, 500, 0})) << i;
    EXPECT_EQ(m_data->ids.size(), 3u);
    EXPECT_TRUE(m_counter.drawState.extents.minPoint().isEqualTo(Point3d(1000, 500, 0)));
    EXPECT_TRUE(m_counter.drawState.extents.maxPoint().isEqualTo(Point3d(1600, 500, 0)));
    const CSgMultiWaterCounterSocket* found = m_data->findSocket({2, 1}, nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->index, 2);
    EXPECT_EQ(m_data->findSocket({0, 1}, nullptr), nullptr);
}

TEST_F(CSgMultiWaterCounterTest, EachFlatGetsItsMeterAndAPipeToItsOwnRiser)
{
    // Three places: two flats of strand 0, one of strand 1. Tops 500 + 70 x 3 = 710 above the
    // header before each place is lowered by its index times 70.
    for (auto [storey, strand] : {std::pair(2, 0), std::pair(1, 0), std::pair(1, 1)})
        m_data->addSocket({storey, strand});
    ASSERT_TRUE(m_data->layout(m_counter));
    m_doc.getStrangData(0).axisX[0] = 3000;
    m_doc.getStrangData(1).axisX[0] = 5000;
    const double offset0 = m_drawing->getRiserLaneOffset(0, 8);
    const double offset1 = m_drawing->getRiserLaneOffset(1, 8);

    struct Row {
        int storey, strand;
        double headerX, topY, endX;
    } rows[] = {
        {2, 0, 1000, 1210, 3000 + offset0},
        {1, 0, 1200, 1140, 3070 + offset0}, // the strand's second flat: 70 lower, 70 further
        {1, 1, 1400, 1070, 5000 + offset1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.storey << "/" << row.strand);
        SG::tSymbolChain chain(8);
        chain.addSymbol(&m_counter, true);
        chain.addStrang(&m_doc.getStrang(row.storey, row.strand), true);
        ASSERT_TRUE(m_data->connectChain(chain, m_counter, chain.entities[1]));
        // The meter stands 200 up the place's pipe, turned upright: its inlet 50 above the
        // header, its outlet 350 above it, piped on to the top.
        EXPECT_TRUE(hasLine({row.headerX, 500, 0}, {row.headerX, 550, 0}));
        EXPECT_TRUE(hasLine({row.headerX, 850, 0}, {row.headerX, row.topY, 0}));
        EXPECT_TRUE(hasLine({row.headerX, row.topY, 0}, {row.endX, row.topY, 0}));
        // Without branches drawn the flat's riser rises to its branch level.
        const SG::tStrangLane& lane = m_doc.getStrangData(row.strand).getLane(8);
        ASSERT_FALSE(lane.run.empty());
        EXPECT_TRUE(lane.run.front().m_start.isEqualTo(Point3d(row.endX, row.topY, 0)));
        EXPECT_TRUE(lane.run.front().m_id.isNull());
    }
    const auto placed = meters();
    ASSERT_EQ(placed.size(), 3u);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(placed[i].first.isEqualTo(Point3d(1000 + 200.0 * i, 700, 0))) << i;
        EXPECT_NEAR(placed[i].second, 1.5707963267948966, 1e-9);
    }
    SG::tSymbolChain unknown(8);
    unknown.addSymbol(&m_counter, true);
    unknown.addStrang(&m_doc.getStrang(2, 1), true);
    EXPECT_FALSE(m_data->connectChain(unknown, m_counter, unknown.entities[1]))
        << "a flat without a place";
}

TEST_F(CSgMultiWaterCounterTest, TheHouseConnectionJoinsTheOuterPlaceOnItsSide)
{
    for (auto [storey, strand] : {std::pair(2, 0), std::pair(1, 0), std::pair(1, 1)})
        m_data->addSocket({storey, strand});
    ASSERT_TRUE(m_data->layout(m_counter));
    struct Row {
        int slot;
        double stubX;
    } rows[] = {{1, 850}, {-1, 1550}}; // left of the counter: the first place; else the last
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        SG::tSymbol house;
        house.setBlockName("HouseConnection");
        house.type = SG::eHouseConnection;
        house.drawState.pos = {0, 0, 0, row.slot};
        SG::tSymbolChain chain(8);
        chain.addSymbol(&m_counter, true);
        chain.addSymbol(&house, true);
        EXPECT_FALSE(m_data->connectChain(chain, m_counter, chain.entities[1]))
            << "the house connection has no pipe yet";
        // Its pipe ends 300 below the header: that end moves under the stub and rises to it.
        SG::tAttrConn* conn = house.drawState.getAttrConn(8, true);
        tLineSeg pipe(Point3d(200, 200, 0), Point3d(600, 200, 0));
        m_drawing->connectionPipes[conn] = pipe.Draw();
        ASSERT_TRUE(m_data->connectChain(chain, m_counter, chain.entities[1]));
        const double headerX = row.slot > 0 ? 1000 : 1400;
        EXPECT_TRUE(hasLine({headerX, 500, 0}, {row.stubX, 500, 0}));
        EXPECT_TRUE(hasLine({200, 200, 0}, {row.stubX, 200, 0}));
        EXPECT_TRUE(hasLine({row.stubX, 200, 0}, {row.stubX, 500, 0}));
        m_drawing->connectionPipes.erase(conn);
    }
}
