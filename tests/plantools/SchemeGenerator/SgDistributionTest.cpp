// The distribution drawers on their own: side strands between storeys, the vertical connection
// of a consumer with the sewerage slant, and the stub of a tee on its lane.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDrawing.h"
#include "plantools/SchemeGenerator/SgDrawingTrades.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/plantools/SchemeGenerator/SchemeStoreFixture.h"

#include <gtest/gtest.h>

#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class SgDistributionTest : public SchemeStoreFixture {
protected:
    // Builds a scheme with one storey and one strand and returns the drawing that m_doc hands out,
    // so the reference depends on the fixture's document. EXPECT is used because ASSERT would need
    // a function returning void.
    CSgDrawing& drawing(int trade)
    {
        m_doc.newScheme(trade);
        m_doc.insertStorey(0);
        m_doc.insertStrang(0);
        CSgDrawing* d = m_doc.getDrawing();
        EXPECT_TRUE(d->prepare());
        return *d;
    }
    // The rows of a table share one drawing database. Without this step lines() would also return
    // what the previous row drew, and the line counts would no longer fit.
    void clearModelSpace()
    {
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
                entity)
                (void)entity->erase();
    }
    // The media are written as plain numbers in the tests, hence the cast to the enum.
    static ConnTypes::tAttrData point(int medium, const Point3d& at)
    {
        ConnTypes::tAttrData data;
        data.medium = static_cast<ConnTypes::EPipeType>(medium);
        data.position = at;
        return data;
    }

    CSgFiler m_doc;
};

} // namespace

TEST_F(SgDistributionTest, SideStrandsAreStraightUpTo40ApartAndCrossOverAtTwoThirds)
{
    // A distance of exactly 40 still gives one straight line, 41 gives three. The sign of dx does
    // not matter for the choice, as -40 and -300 show.
    struct Row {
        double dx;
        std::size_t lines;
    } rows[] = {{40, 1}, {41, 3}, {-40, 1}, {-300, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dx);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSanitary);
        SG::tSymbol start;
        start.setBlockName("PipeRunStart");
        start.type = SG::ePipeRunStart;
        SG::tSymbol end;
        end.setBlockName("PipeRunEnd");
        end.type = SG::ePipeRunEnd;
        // The points are created for medium 8, the same medium the chain below is built with.
        // Their y values, 1000 and 4000, give the height of 3000 that is split at two thirds.
        start.drawState.getAttrConn(8, true)->data.position = Point3d(1000, 1000, 0);
        end.drawState.getAttrConn(8, true)->data.position = Point3d(1000 + row.dx, 4000, 0);
        SG::tSymbolChain chain(8);
        chain.addSymbol(&start, true);
        chain.addSymbol(&end, true);
        chain.name = "Nebenstrang";
        d.drawBranchStrand(chain);
        const auto drawn = lines();
        ASSERT_EQ(drawn.size(), row.lines);
        // Index 0 is the horizontal piece, so the order in which the three lines are drawn is part
        // of the expectation.
        if (row.lines == 3) {
            // 1000 + 2/3 x 3000
            EXPECT_TRUE(drawn[0].first.isEqualTo(Point3d(1000, 3000, 0)));
            EXPECT_TRUE(drawn[0].second.isEqualTo(Point3d(1000 + row.dx, 3000, 0)));
        }
    }
    // A pipe-run end without its position yet draws nothing.
    clearModelSpace();
    CSgDrawing& d = drawing(CSgFiler::kSanitary);
    SG::tSymbol start;
    start.type = SG::ePipeRunStart;
    SG::tSymbol end;
    end.type = SG::ePipeRunEnd;
    // Only start gets a connection point here; end keeps an empty draw state.
    start.drawState.getAttrConn(8, true)->data.position = Point3d(1000, 1000, 0);
    SG::tSymbolChain chain(8);
    chain.addSymbol(&start, true);
    chain.addSymbol(&end, true);
    d.drawBranchStrand(chain);
    EXPECT_TRUE(lines().empty());
}

TEST_F(SgDistributionTest, SewerageConsumersEndInASlantTowardsTheirPipe)
{
    // The slant takes half the height above the pipe, up to 100: 150 gives 75 and 199 gives 99.5,
    // while 200 reaches the limit and 300 stays at it.
    struct Row {
        double above;
        double slant;
    } rows[] = {{150, 75}, {300, 100}, {200, 100}, {199, 99.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.above);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSewerage);
        // connectConsumer is called directly here, so the test sets both media itself, to the
        // medium of the sink's connection point.
        d.currentMedium = d.effectiveMedium = 128;
        SG::tSymbol sink;
        sink.setBlockName("S_28");
        sink.drawState.addAttrData(point(128, Point3d(1000, 1000 + row.above, 0)));
        double x = 0;
        // x comes back as the place where the connection meets the pipe. The pipe point at 1500
        // lies right of the sink at 1000, so the slant runs to the right and x is 1000 plus the
        // slant.
        ASSERT_TRUE(d.connectConsumer(sink, Point3d(1500, 1000, 0), x, 0));
        EXPECT_DOUBLE_EQ(x, 1000 + row.slant);
        bool slantFound = false;
        bool upright = false;
        // The lines may come in any order, so each one is compared with both expected pieces. The
        // direction of a piece does count: from the sink down, then along the slant.
        for (const auto& [a, b] : lines()) {
            slantFound = slantFound || (a.isEqualTo(Point3d(1000, 1000 + row.slant, 0)) &&
                                        b.isEqualTo(Point3d(1000 + row.slant, 1000, 0)));
            upright = upright || (a.isEqualTo(Point3d(1000, 1000 + row.above, 0)) &&
                                  b.isEqualTo(Point3d(1000, 1000 + row.slant, 0)));
        }
        EXPECT_TRUE(slantFound);
        EXPECT_TRUE(upright);
    }
}

TEST_F(SgDistributionTest, AConsumerIsConnectedOnceAndNeedsAPoint)
{
    CSgDrawing& d = drawing(CSgFiler::kSanitary);
    d.currentMedium = d.effectiveMedium = 8;
    SG::tSymbol basin;
    basin.setBlockName("S_Waschtisch");
    double x = 0;
    EXPECT_FALSE(d.connectConsumer(basin, Point3d(0, 0, 0), x, 0)) << "no connection point";
    basin.drawState.addAttrData(point(8, Point3d(950, 1600, 0)));
    // The line keeps the x of the basin's point, 950, and ends at the y of the given pipe point,
    // 1475. The x of the pipe point, 500, does not enter the result.
    ASSERT_TRUE(d.connectConsumer(basin, Point3d(500, 1475, 0), x, 0));
    EXPECT_DOUBLE_EQ(x, 950);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_TRUE(lines()[0].second.isEqualTo(Point3d(950, 1475, 0)));
    // Cleared so that the second call has to deliver x again even though it draws nothing.
    x = 0;
    EXPECT_TRUE(d.connectConsumer(basin, Point3d(500, 1475, 0), x, 0));
    EXPECT_DOUBLE_EQ(x, 950);
    EXPECT_EQ(lines().size(), 1u) << "its vertical line is there already";
    // Prepared only: no line is drawn.
    SG::tSymbol shower;
    shower.drawState.addAttrData(point(8, Point3d(2000, 1600, 0)));
    EXPECT_TRUE(d.connectConsumer(shower, Point3d(1500, 1475, 0), x, 1));
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(SgDistributionTest, ATeeStandsOnItsLaneAndMovesTheSegmentsEnd)
{
    // Edge 0 moves the start of the segment, edge 1 its end. The expected feet show the lanes 70
    // apart: medium 8 stays at 1000, 16 goes to 1070, and 32 moves the end from 2000 to 2140. The
    // stub rises 70 straight up, except for sewerage, where it slants from (2000, 500) to (2100,
    // 600).
    struct Row {
        int trade;
        int medium;
        int edge;
        Point3d foot;
        Point3d top;
    } rows[] = {
        {CSgFiler::kSanitary, 8, 0, {1000, 500, 0}, {1000, 570, 0}},
        {CSgFiler::kSanitary, 16, 0, {1070, 500, 0}, {1070, 570, 0}},
        {CSgFiler::kSanitary, 32, 1, {2140, 500, 0}, {2140, 570, 0}},
        {CSgFiler::kSewerage, 128, 1, {2000, 500, 0}, {2100, 600, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.medium);
        clearModelSpace();
        CSgDrawing& d = drawing(row.trade);
        SG::tSymbol tee;
        tee.setBlockName("TPeace");
        tee.type = SG::eTPeace;
        tee.ConnMode = 4;
        tLineSeg segment(Point3d(1000, 500, 0), Point3d(2000, 500, 0));
        // The segment is changed in place, so it is built anew for each row.
        ASSERT_TRUE(d.drawTeeBranches(tee, row.medium, segment, row.edge));
        const Point3d& moved = row.edge == 0 ? segment.m_start : segment.m_end;
        EXPECT_TRUE(moved.isEqualTo(row.foot));
        ASSERT_EQ(lines().size(), 1u);
        EXPECT_TRUE(lines()[0].first.isEqualTo(row.foot));
        EXPECT_TRUE(lines()[0].second.isEqualTo(row.top));
        // The stub is the tee's connection line: a second call leaves it.
        EXPECT_TRUE(d.drawTeeBranches(tee, row.medium, segment, row.edge));
        EXPECT_EQ(lines().size(), 1u);
    }
}

namespace {

// Records which assembly a device chain reaches and answers with a marker result.
class DevicePartProbe : public CSgDrawingTrade {
public:
    using CSgDrawingTrade::CSgDrawingTrade;
    // The result 7 is a marker that lets the test tell an answer passed on from this method from
    // the 0 of a chain that reaches no assembly.
    int drawDevicePart(EDeviceKind kind, SG::tSymbolChain& /*chain*/, SG::tSymbol& start,
                       SG::tSymbolEntity& second) override
    {
        calls.push_back({kind, &start, &second});
        return 7;
    }
    // The pointers refer to the symbol and to the entity inside the caller's chain, so they may be
    // used only while that chain lives and does not grow.
    struct Call {
        EDeviceKind kind;
        SG::tSymbol* start;
        SG::tSymbolEntity* second;
    };
    std::vector<Call> calls;
};

} // namespace

TEST(SgDeviceChainTest, ReachesTheTradeOfTheAssemblyOnlyForTwoEntityChains)
{
    using Kind = CSgDrawing::EDeviceKind;
    // For rows with result 0 no call is expected, so their kind is left empty and is not looked
    // at.
    struct Row {
        int trade;
        int type;
        int entities;
        int result;
        Kind kind;
    } rows[] = {
        {CSgFiler::kSanitary, SG::eMainManifold, 2, 7, Kind::kMainManifold},
        {CSgFiler::kHeating, SG::eMainManifold, 2, 7, Kind::kMainManifold},
        {CSgFiler::kGas, SG::eMainManifold, 2, 0, {}},
        {CSgFiler::kSewerage, SG::eMainManifold, 2, 0, {}},
        {CSgFiler::kSanitary, SG::eMultiWaterCounter, 2, 7, Kind::kMultiWaterCounter},
        {CSgFiler::kHeating, SG::eMultiWaterCounter, 2, 0, {}},
        {CSgFiler::kSanitary, SG::eHouseConnection, 2, 7, Kind::kHouseConnection},
        {CSgFiler::kGas, SG::eHouseConnection, 2, 0, {}},
        {CSgFiler::kGas, SG::eMultiGasMeter, 2, 7, Kind::kMultiGasMeter},
        {CSgFiler::kSanitary, SG::eMultiGasMeter, 2, 0, {}},
        {CSgFiler::kSanitary, SG::eMainManifold, 3, 0, {}},
        {CSgFiler::kSanitary, SG::eMainManifold, 1, 0, {}},
        {CSgFiler::kSanitary, SG::ePipeRunStart, 2, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.trade << "/" << row.type << "/" << row.entities);
        CSgFiler doc;
        doc.setTrade(row.trade);
        DevicePartProbe probe(&doc);
        SG::tSymbol start;
        start.type = row.type;
        SG::tSymbol other;
        SG::tSymbolChain chain(8);
        chain.addSymbol(&start, true);
        for (int i = 1; i < row.entities; ++i)
            chain.addSymbol(&other, true);
        EXPECT_EQ(probe.drawDeviceChain(chain), row.result);
        // This has to stop the test on a mismatch, because calls[0] is read next.
        ASSERT_EQ(probe.calls.size(), row.result ? 1u : 0u);
        if (row.result) {
            EXPECT_EQ(probe.calls[0].kind, row.kind);
            EXPECT_EQ(probe.calls[0].start, &start);
            // Comparing addresses shows that the part gets the chain's own second entity.
            EXPECT_EQ(probe.calls[0].second, &chain.entities[1]);
        }
    }
}

TEST(SgDeviceChainTest, AChainWithoutAStartSymbolDrawsNothing)
{
    CSgFiler doc;
    doc.setTrade(CSgFiler::kSanitary);
    DevicePartProbe probe(&doc);
    SG::tStrang strand;
    SG::tSymbol counter;
    counter.type = SG::eMultiWaterCounter;
    SG::tSymbolChain chain(8);
    // The chain has two entities and its counter would be drawn for this trade, but the first
    // entity is a strand, so there is no symbol to take as the start.
    chain.addStrang(&strand, true);
    chain.addSymbol(&counter, true);
    EXPECT_EQ(probe.drawDeviceChain(chain), 0);
    EXPECT_TRUE(probe.calls.empty());
}
