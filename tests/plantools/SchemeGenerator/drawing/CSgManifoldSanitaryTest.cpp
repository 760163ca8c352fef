// The drinking-water main manifold on its own: strand groups by outlet number, sockets along
// the header, chain levels below it and the socket a chain leaves from.
#include "plantools/SchemeGenerator/drawing/CSgManifoldSanitary.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/AssemblyFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class CSgManifoldSanitaryTest : public AssemblyFixture {
protected:
    void SetUp() override
    {
        SchemeStoreFixture::SetUp();
        ASSERT_TRUE(loadSanitaryBlock("S_VALVE_W_DRAIN"));
        setUpScheme(CSgFiler::kSanitary, 3);
        m_manifold.setBlockName("S_MainManifold");
        m_manifold.type = SG::eMainManifold;
        m_manifold.drawState.pos = {0, 0, 0, 0};
        m_manifold.drawState.insertionPoint = Point3d(1000, 500, 0);
    }
    // The groups as strand indices.
    std::vector<std::vector<int>> groups(const CSgManifoldSanitary& data)
    {
        std::vector<std::vector<int>> out;
        for (const auto& group : data.strandGroups) {
            out.emplace_back();
            for (const SG::tStrangData* strand : group)
                out.back().push_back(strand->strandIndex);
        }
        return out;
    }

    SG::tSymbol m_manifold;
};

} // namespace

TEST_F(CSgManifoldSanitaryTest, StrandsAreGroupedByTheirOutletNumbers)
{
    struct Row {
        std::vector<int> outlets;
        std::vector<std::vector<int>> groups;
    } rows[] = {
        {{-1, -1, -1}, {{0}, {1}, {2}}},
        {{-1, 1, 1}, {{0}, {1, 2}}},
        {{-1, 0, 0}, {{0, 1, 2}}}, // unnumbered: the group of its place in the range
        {{2, 2, 0}, {{2}, {0, 1}}},
        {{-1, 0, -1}, {{0, 1}, {2}}}, // beyond the numbered groups: a group of its own
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.outlets[0] << row.outlets[1] << row.outlets[2]);
        for (int i = 0; i < 3; ++i)
            m_doc.getStrangData(i).OutletNr = row.outlets[static_cast<std::size_t>(i)];
        CSgManifoldSanitary data;
        data.collectSockets(m_drawing, m_manifold, false);
        EXPECT_EQ(groups(data), row.groups);
    }
}

TEST_F(CSgManifoldSanitaryTest, SocketsStandAlongTheHeaderAndSetTheLevelsOfTheirChains)
{
    auto* data = SgDraw::getDrawData<CSgManifoldSanitary>(m_manifold);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->layout(m_manifold)) << "no sockets yet";
    ASSERT_TRUE(data->buildSockets(m_drawing, m_manifold));
    ASSERT_EQ(data->sockets.size(), 3u);
    ASSERT_TRUE(data->layout(m_manifold));
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(data->sockets[j]->index, static_cast<int>(j));
        EXPECT_TRUE(
            data->sockets[j]->socketPipe.m_start.isEqualTo(Point3d(1000 + 500.0 * j, 500, 0)));
        EXPECT_TRUE(data->servesStrand(static_cast<int>(j)));
    }
    EXPECT_FALSE(data->servesStrand(3));
    EXPECT_DOUBLE_EQ(m_manifold.drawState.extents.maxPoint().x, 2000);

    // A chain to the third strand leaves (170 + 2 x 85) = 340 below the given level; a level
    // once set stays.
    SG::tSymbolChain chain(8);
    chain.addSymbol(&m_manifold, true);
    chain.addStrang(&m_doc.getStrang(0, 2), true);
    ASSERT_TRUE(data->setChainLevel(chain, chain.entities[1], 3000));
    EXPECT_DOUBLE_EQ(chain.sortLevel, 2660);
    ASSERT_TRUE(data->setChainLevel(chain, chain.entities[1], 5000));
    EXPECT_DOUBLE_EQ(chain.sortLevel, 2660);
    SG::tSymbol other;
    other.type = SG::eValve;
    SG::tSymbolEntity valve;
    valve.symbol = &other;
    EXPECT_FALSE(data->setChainLevel(chain, valve, 3000));
}

TEST_F(CSgManifoldSanitaryTest, AChainLeavesItsSocketOverTheDrainValve)
{
    auto* data = SgDraw::getDrawData<CSgManifoldSanitary>(m_manifold);
    ASSERT_TRUE(data->buildSockets(m_drawing, m_manifold));
    ASSERT_TRUE(data->layout(m_manifold));
    SG::tSymbolChain chain(8);
    chain.sortLevel = 2745;
    chain.addSymbol(&m_manifold, true);
    chain.addStrang(&m_doc.getStrang(0, 1), true);
    tLineSeg pipe(Point3d(1600, 2745, 0), Point3d(5000, 2745, 0));
    ASSERT_TRUE(data->connectChain(chain, m_manifold, chain.entities[1], pipe, 0));
    // The pipe's end moves over the second socket (1500); the drain valve stands 200 up the
    // socket, turned upright (its pins 200 either side: inlet on the header, outlet at 900),
    // the socket pipe runs on to the chain's level, and the header comes from the manifold's
    // point, no socket before being drawn.
    EXPECT_TRUE(pipe.m_start.isEqualTo(Point3d(1500, 2745, 0)));
    EXPECT_TRUE(hasLine({1500, 900, 0}, {1500, 2745, 0}));
    EXPECT_TRUE(hasLine({1000, 500, 0}, {1500, 500, 0}));
    int valves = 0;
    for (ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            ++valves;
            EXPECT_TRUE(ref->position().isEqualTo(Point3d(1500, 700, 0)));
        }
    EXPECT_EQ(valves, 1);
    const std::size_t drawn = modelSpace().size();
    ASSERT_TRUE(data->connectChain(chain, m_manifold, chain.entities[1], pipe, 0));
    EXPECT_EQ(modelSpace().size(), drawn) << "a socket is drawn once";

    // Without a chain level the pipe drops by 170 and 85 per socket before it.
    chain.sortLevel = DBL_MAX;
    SG::tSymbolChain third(8);
    third.addSymbol(&m_manifold, true);
    third.addStrang(&m_doc.getStrang(0, 2), true);
    tLineSeg level(Point3d(5000, 3000, 0), Point3d(2100, 3000, 0));
    ASSERT_TRUE(data->connectChain(third, m_manifold, third.entities[1], level, 1));
    EXPECT_TRUE(level.m_end.isEqualTo(Point3d(2000, 2660, 0)));
    EXPECT_TRUE(level.m_start.isEqualTo(Point3d(5000, 2660, 0)));
    EXPECT_TRUE(hasLine({1000, 500, 0}, {2000, 500, 0})) << "the header from the manifold";

    SG::tSymbol valve;
    valve.type = SG::eValve;
    SG::tSymbolEntity part;
    part.symbol = &valve;
    EXPECT_FALSE(data->connectChain(chain, m_manifold, part, pipe, 0));
}
