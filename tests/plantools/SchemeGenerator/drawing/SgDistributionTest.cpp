// The distribution drawers on their own: side strands between storeys, the vertical connection
// of a consumer with the sewerage slant, and the stub of a tee on its lane.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/ModuleConnServices.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/SchemeStoreFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Base of the tests that draw into model space. Each of them builds its scheme in m_doc through
// drawing() and then calls one drawer directly, so any state that drawer reads (mediums,
// positions, sides) is filled in by the test itself.
class SgDistributionTest : public SchemeStoreFixture {
protected:
    // Starts a new scheme with one storey and one strand, both at index 0, and returns its drawing
    // after prepare(). The tests call it again for each table row, so the edits a row makes to
    // symbols and strand data are set up afresh. The check on prepare() is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    CSgDrawing& drawing(int trade)
    {
        m_doc.newScheme(trade);
        m_doc.insertStorey(0);
        m_doc.insertStrang(0);
        CSgDrawing* d = m_doc.getDrawing();
        EXPECT_TRUE(d->prepare());
        return *d;
    }
    // Erases the placed entities but leaves the block table alone. Definitions loaded or added
    // earlier therefore survive, which lets a test load its blocks once and still count lines and
    // references from zero in the next row.
    void clearModelSpace()
    {
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
                entity)
                (void)entity->erase();
    }
    // A placed component with one attribute per connection point (tag, position).
    ObjectId addComponent(const std::vector<std::pair<std::string, Point3d>>& points)
    {
        // The empty definition is shared: the first call adds it, later calls find it by name.
        // Adding it without the lookup would ask the table for a second record of the same name.
        ObjectId block = db().findBlock("COMPONENT");
        if (block.isNull()) {
            // The table is open for write just inside this block, so the pointer is gone before
            // the reference is appended to model space.
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("COMPONENT"));
        }
        // The reference sits at the origin without rotation, so the attribute positions given by
        // the caller are drawing coordinates as they stand.
        const ObjectId id =
            *db().appendToModelSpace(std::make_unique<host::db::BlockReference>(Point3d(), block));
        // The reference was handed over to the database above, so it is opened again by its id to
        // receive its attributes.
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        for (const auto& [tag, at] : points)
            (void)reference->appendAttribute(std::make_unique<host::db::Attribute>(at, "", tag));
        return id;
    }
    // Gives position and rotation (in radians) of the references in model space whose definition
    // has this name. Entities of another type fail to open as a block reference and are passed
    // over, so lines and circles do not disturb the result.
    std::vector<std::pair<Point3d, double>> blockRefs(const std::string& name)
    {
        std::vector<std::pair<Point3d, double>> out;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> def(ref->blockTableRecord());
                if (def && def->name() == name)
                    out.emplace_back(ref->position(), ref->rotation());
            }
        return out;
    }
    // Takes the two ends in either order, so a test using it does not depend on the direction in
    // which the drawer ran the line. Tests that care about direction compare the pairs from
    // lines() themselves.
    bool hasLine(const Point3d& a, const Point3d& b)
    {
        for (const auto& [from, to] : lines())
            if ((from.isEqualTo(a) && to.isEqualTo(b)) || (from.isEqualTo(b) && to.isEqualTo(a)))
                return true;
        return false;
    }
    // Storey 0's cell of strand 0 bound to its strand data, with a riser of the medium at x.
    SG::tStrang& cellWithRiser(int medium, double x)
    {
        // The cell and its strand data are linked by hand here. A second call with another medium
        // replaces that medium's lane and leaves the first one standing, which is how a test gets
        // a warm and a circulation riser in one strand.
        SG::tStrang& cell = m_doc.getStrang(0, 0);
        SG::tStrangData& data = m_doc.getStrangData(0);
        cell.strangData = &data;
        data.strandIndex = 0;
        // The riser starts as a single piece from 0 to 5000. A drawer that interrupts it leaves
        // two pieces, so the size of run tells whether it was cut.
        data.getLane(medium).run = {tLineSeg(Point3d(x, 0, 0), Point3d(x, 5000, 0))};
        // Emptied so that the levels found afterwards are those the drawer under test has noted on
        // this lane.
        data.getLane(medium).positions.clear();
        return cell;
    }
    // A symbol placed with one connection point (tag at 1000,1600) whose chain of the medium
    // gets its connection points prepared.
    void prepareBoxed(CSgDrawing& d, SG::tSymbol& symbol, const char* block, const char* tag,
                      int medium)
    {
        // Both medium fields are set by hand because the chain's preparation is called directly,
        // outside a complete drawing run.
        d.currentMedium = d.effectiveMedium = medium;
        symbol.setBlockName(block);
        // The placed component is what ties the symbol to a connection point: its attribute
        // supplies the tag and the position that the preparation turns into an entry of the draw
        // state.
        symbol.drawState.entityId = addComponent({{tag, {1000, 1600, 0}}});
        SG::tSymbolChain chain(medium);
        chain.addSymbol(&symbol, true);
        d.prepareChainConnections(chain, 0);
    }
    // A connection point with medium and position filled in and the other fields left at their
    // defaults, for tests that put a point into the draw state without placing a component.
    static ConnTypes::tAttrData point(int medium, const Point3d& at)
    {
        ConnTypes::tAttrData data;
        data.medium = static_cast<ConnTypes::EPipeType>(medium);
        data.position = at;
        return data;
    }

    // Holds storeys, strands and settings for the test. References taken from it, such as cells,
    // strand data and the drawing, are fetched again after each drawing() call.
    CSgFiler m_doc;
};

} // namespace

TEST_F(SgDistributionTest, SideStrandsAreStraightUpTo40ApartAndCrossOverAtTwoThirds)
{
    // The rows 40 and 41 pin the limit as inclusive: 40 apart is still one slanting line, 41 needs
    // three. The negative rows show that the size of the offset counts, whichever way the strand
    // moves.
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
        // The ends are given their positions directly, as if their storeys had been drawn before.
        // With true the entry for medium 8 is created when the symbol has none yet.
        start.drawState.getAttrConn(8, true)->data.position = Point3d(1000, 1000, 0);
        end.drawState.getAttrConn(8, true)->data.position = Point3d(1000 + row.dx, 4000, 0);
        SG::tSymbolChain chain(8);
        chain.addSymbol(&start, true);
        chain.addSymbol(&end, true);
        chain.name = "Nebenstrang";
        d.drawBranchStrand(chain);
        const auto drawn = lines();
        ASSERT_EQ(drawn.size(), row.lines);
        // The first line drawn is the horizontal crossover. For dx 41 it runs from (1000, 3000) to
        // (1041, 3000); the two upright pieces are covered by the count alone.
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
    // The start gets an entry for medium 8, the end none. The drawer has to notice this itself,
    // otherwise it would run a line to a position that was never set.
    start.drawState.getAttrConn(8, true)->data.position = Point3d(1000, 1000, 0);
    SG::tSymbolChain chain(8);
    chain.addSymbol(&start, true);
    chain.addSymbol(&end, true);
    d.drawBranchStrand(chain);
    EXPECT_TRUE(lines().empty());
}

TEST_F(SgDistributionTest, SewerageConsumersEndInASlantTowardsTheirPipe)
{
    // The slant takes half the height above the pipe, but at most 100. So 150 gives 75, 199 gives
    // 99.5, 200 just reaches the limit and 300 stays at it.
    struct Row {
        double above;
        double slant;
    } rows[] = {{150, 75}, {300, 100}, {200, 100}, {199, 99.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.above);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSewerage);
        d.currentMedium = d.effectiveMedium = 128;
        SG::tSymbol sink;
        sink.setBlockName("S_28");
        sink.drawState.addAttrData(point(128, Point3d(1000, 1000 + row.above, 0)));
        double x = 0;
        // The pipe starts at 1500, to the right of the sink at 1000, so the slant leans right. The
        // x handed back is where the slant meets the pipe, not the sink's own x: for 150 above it
        // is 1075.
        ASSERT_TRUE(d.connectConsumer(sink, Point3d(1500, 1000, 0), x, 0));
        EXPECT_DOUBLE_EQ(x, 1000 + row.slant);
        bool slantFound = false;
        bool upright = false;
        // The order of the lines is left open, so the flags collect over all of them. The
        // direction does matter: both pieces must run downwards, for 150 above from (1000, 1150)
        // to (1000, 1075) and on to (1075, 1000).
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
    // Without a point for the medium the call reports false. The caller can tell this from a
    // consumer that is connected already, which reports true.
    EXPECT_FALSE(d.connectConsumer(basin, Point3d(0, 0, 0), x, 0)) << "no connection point";
    basin.drawState.addAttrData(point(8, Point3d(950, 1600, 0)));
    ASSERT_TRUE(d.connectConsumer(basin, Point3d(500, 1475, 0), x, 0));
    // For water the line drops straight down, so x is the point's own 950 and not the 500 where
    // the pipe starts.
    EXPECT_DOUBLE_EQ(x, 950);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_TRUE(lines()[0].second.isEqualTo(Point3d(950, 1475, 0)));
    // Cleared so that the repeated call has to supply x again. Callers need it on a later call
    // too, even though nothing more is drawn.
    x = 0;
    EXPECT_TRUE(d.connectConsumer(basin, Point3d(500, 1475, 0), x, 0));
    EXPECT_DOUBLE_EQ(x, 950);
    EXPECT_EQ(lines().size(), 1u) << "its vertical line is there already";
    // Prepared only: no line is drawn.
    SG::tSymbol shower;
    shower.drawState.addAttrData(point(8, Point3d(2000, 1600, 0)));
    // The last argument is 1 here and 0 in the calls above that draw. The call still succeeds, so
    // its result does not tell whether a line was added.
    EXPECT_TRUE(d.connectConsumer(shower, Point3d(1500, 1475, 0), x, 1));
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(SgDistributionTest, ATeeStandsOnItsLaneAndMovesTheSegmentsEnd)
{
    // The lanes lie 70 apart: medium 8 keeps the segment's x, 16 moves it by 70, 32 by 140, as
    // 2000 becomes 2140 in the third row. The water stubs go 70 straight up; the sewerage stub
    // keeps the end at 2000 and slants 100 across and 100 up.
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
        // Built anew for each row because the drawer changes it: the end named by edge is moved to
        // the foot of the stub.
        tLineSeg segment(Point3d(1000, 500, 0), Point3d(2000, 500, 0));
        ASSERT_TRUE(d.drawTeeBranches(tee, row.medium, segment, row.edge));
        // Edge 0 means the segment's start, 1 its end. The stub must begin exactly at the moved
        // end, or pipe and tee would not join.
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
    // Takes the place of the trade's own assembly drawing: it draws nothing and notes what it was
    // called with. The tests below can therefore check the selection made by drawDeviceChain()
    // without block files or a database.
    int drawDevicePart(EDeviceKind kind, SG::tSymbolChain& /*chain*/, SG::tSymbol& start,
                       SG::tSymbolEntity& second) override
    {
        calls.push_back({kind, &start, &second});
        // The marker differs from the 0 that drawDeviceChain() gives when no assembly fits, so a 7
        // in the result proves both that this method was reached and that its answer was passed
        // on.
        return 7;
    }
    // Keeps addresses, not copies, so a test can check that the very symbol and chain entity were
    // handed over. They are valid as long as the row's chain and symbols live.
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
    // An assembly is drawn when its type belongs to the trade: the main manifold to sanitary and
    // heating, the water counters and the house connection to sanitary, the gas meters to gas. The
    // last rows change one thing each on a sanitary chain: three entities, one entity, or a type
    // that is no assembly. The kind is not compared where the result is 0.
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
        // Setting the trade is enough here: no storeys or strands are inserted, since the probe
        // takes everything from the chain it is given.
        doc.setTrade(row.trade);
        DevicePartProbe probe(&doc);
        SG::tSymbol start;
        start.type = row.type;
        SG::tSymbol other;
        SG::tSymbolChain chain(8);
        chain.addSymbol(&start, true);
        // The start symbol is the first entity, so the count begins at 1: three entities add the
        // other symbol twice, one entity adds it not at all.
        for (int i = 1; i < row.entities; ++i)
            chain.addSymbol(&other, true);
        EXPECT_EQ(probe.drawDeviceChain(chain), row.result);
        // An ASSERT, because the checks below read calls[0]. A result of 0 must also mean that the
        // probe was not reached, not just that it answered with nothing.
        ASSERT_EQ(probe.calls.size(), row.result ? 1u : 0u);
        if (row.result) {
            EXPECT_EQ(probe.calls[0].kind, row.kind);
            EXPECT_EQ(probe.calls[0].start, &start);
            // The second argument is the chain's own element, compared by address, so an assembly
            // can change the entity in its chain. A copy would lose such changes.
            EXPECT_EQ(probe.calls[0].second, &chain.entities[1]);
        }
    }
}

// The chain has two entities and the trade fits the counter, so the entity count and the trade are
// no reason to refuse it. What stops it is the strand in first place: the type is read from a
// start symbol, not from the second entity.
TEST(SgDeviceChainTest, AChainWithoutAStartSymbolDrawsNothing)
{
    CSgFiler doc;
    doc.setTrade(CSgFiler::kSanitary);
    DevicePartProbe probe(&doc);
    SG::tStrang strand;
    SG::tSymbol counter;
    counter.type = SG::eMultiWaterCounter;
    SG::tSymbolChain chain(8);
    chain.addStrang(&strand, true);
    chain.addSymbol(&counter, true);
    EXPECT_EQ(probe.drawDeviceChain(chain), 0);
    EXPECT_TRUE(probe.calls.empty());
}

namespace {

// Root of the block drawings some tests load. The loads are asserted, so a file that cannot be
// read stops the test at that point and does not show up later as wrong geometry.
const std::filesystem::path kDistributionData =
    std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";

} // namespace

TEST_F(SgDistributionTest, BoxedPointsGetAConnectorBoxWhoseEndsTheConsumerLinesLeaveFrom)
{
    ASSERT_FALSE(
        BlockDefLoad(CString((kDistributionData / "Fittings" / "Dose.dxf").string().c_str()),
                     "Dose")
            .isNull());
    // The box is 20 long (the engine's default connector size): turned along the pipe for a
    // looped point (cold loop flag, or the loop-end mark on circulation), across it otherwise.
    struct Row {
        // loopMode goes into LoopMode[0] and mask into the symbol's mediumMask. The pipe starts at
        // (1500, 1475), so along the pipe the far end (1020, 1600) is nearer, about 496 against
        // 515. Across it the inner end (1000, 1600) wins, about 515 against 521. That gives the
        // firstX values 1020 and 1000.
        const char* tag;
        int medium;
        int loopMode;
        int mask;
        double rotation;
        Point3d secondEnd;
        double firstX;
    } rows[] = {
        {"KWA1", 8, 1, 0, 0.0, {1020, 1600, 0}, 1020},
        {"KWA1", 8, -1, 0, std::numbers::pi / 2, {1000, 1620, 0}, 1000},
        {"ZWA1", 32, -1, 0x8000, 0.0, {1020, 1600, 0}, 1020},
        {"ZWA1", 32, -1, 0, std::numbers::pi / 2, {1000, 1620, 0}, 1000},
    };
    // The engine places its boxes through the module's services; a fresh engine afterwards.
    ModuleConnServices services;
    // Declared after services and therefore destroyed before it, so the engine never outlives the
    // services it was given. As a destructor it also runs when an ASSERT leaves the test early,
    // which keeps this engine away from later tests.
    struct EngineGuard {
        ~EngineGuard() { CConnEngine::destroyInstance(); }
    } guard;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.tag << " " << row.loopMode << " " << row.mask);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSanitary);
        // The engine is a single shared instance that lives on through the rows, so services,
        // defaults and installation type are set again for each of them.
        CConnEngine::getInstance()->setServices(&services);
        CConnEngine::getInstance()->resetDefaults();
        CConnEngine::getInstance()->setInstallationType("WHA");
        SG::tSymbol basin;
        basin.LoopMode[0] = row.loopMode;
        basin.drawState.mediumMask = row.mask;
        prepareBoxed(d, basin, "S_Waschtisch", row.tag, row.medium);

        const auto boxes = blockRefs("Dose");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].first.isEqualTo(Point3d(1000, 1600, 0)));
        EXPECT_NEAR(boxes[0].second, row.rotation, 1e-9);
        // Asked with false, so no entry is created by the question: a null here would mean that
        // the preparation did not find the component's attribute.
        SG::tAttrConn* point = basin.drawState.getAttrConn(row.medium, false);
        ASSERT_NE(point, nullptr);
        ASSERT_NE(point->connector, nullptr);
        // A reference into the symbol's draw state, not a copy. The marks that connectConsumer()
        // sets on the ends further down are therefore visible through it.
        const SgDraw::tTeePlacement& record = *point->connector;
        // The orientation is 1 for a box along the pipe and 0 for one across it, matching the
        // rotations 0 and a quarter turn.
        EXPECT_EQ(record.orientation, row.rotation == 0.0 ? 1 : 0);
        EXPECT_TRUE(record.ends[0].data.position.isEqualTo(Point3d(1000, 1600, 0)));
        EXPECT_TRUE(record.ends[1].data.position.isEqualTo(row.secondEnd));
        EXPECT_EQ(record.ends[0].data.GetTag(), "XW1");
        EXPECT_EQ(record.ends[1].data.GetTag(), "XW2");

        // The consumer line leaves from the end nearest to the pipe.
        double x = 0;
        ASSERT_TRUE(d.connectConsumer(basin, Point3d(1500, 1475, 0), x, 0));
        EXPECT_DOUBLE_EQ(x, row.firstX);
        const Point3d first = row.firstX == 1020 ? row.secondEnd : Point3d(1000, 1600, 0);
        EXPECT_TRUE(hasLine(first, Point3d(first.x, 1475, 0)));
        // The end a line leaves from is marked as used. This mark is what the search for a free
        // end goes by on the next call.
        EXPECT_EQ(record.ends[row.firstX == 1020 ? 1 : 0].used, 1);
        // In the row with the box across the pipe both ends have x 1000. The second line is still
        // told apart by its start, (1000, 1620) against (1000, 1600), and a third call finds no
        // end left.
        if (row.medium == 32) {
            // Circulation takes only free ends: a second line leaves from the other one.
            ASSERT_TRUE(d.connectConsumer(basin, Point3d(1500, 1475, 0), x, 0));
            const Point3d other = row.firstX == 1020 ? Point3d(1000, 1600, 0) : row.secondEnd;
            EXPECT_DOUBLE_EQ(x, other.x);
            EXPECT_TRUE(hasLine(other, Point3d(other.x, 1475, 0)));
            EXPECT_FALSE(d.connectConsumer(basin, Point3d(1500, 1475, 0), x, 0))
                << "both ends are taken";
        }
    }
    // A sewerage point through a box is marked by a circle of the connector size instead.
    clearModelSpace();
    CSgDrawing& d = drawing(CSgFiler::kSewerage);
    SG::tSymbol sink;
    prepareBoxed(d, sink, "S_28", "SWA1", 128);
    EXPECT_TRUE(blockRefs("Dose").empty());
    int circles = 0;
    for (ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::Circle> circle(id); circle) {
            ++circles;
            EXPECT_TRUE(circle->center().isEqualTo(Point3d(1000, 1600, 0)));
            EXPECT_DOUBLE_EQ(circle->radius(), 20);
        }
    EXPECT_EQ(circles, 1);
    ASSERT_NE(sink.drawState.getAttrConn(128, false), nullptr);
    // The point itself exists but has no box record, so a later search has to answer with the
    // point and not with box ends.
    EXPECT_EQ(sink.drawState.getAttrConn(128, false)->connector, nullptr);
    clearModelSpace();
    // The drawing is still the sewerage one. The water point gets its box all the same, so the
    // choice between box and circle follows the medium and not the trade.
    SG::tSymbol basin;
    prepareBoxed(d, basin, "S_Waschtisch", "KWA1", 8);

    // The water point's box carries the scheme's installation type.
    const auto boxes = blockRefs("Dose");
    ASSERT_EQ(boxes.size(), 1u);
    // It is enough that one reference carries the type. The attributes are read from the placed
    // reference, so a value that stood just in the block definition would not count.
    bool typed = false;
    for (ObjectId id : modelSpace())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
            for (ObjectId a : ref->attributeIds())
                if (host::db::ObjectPtr<host::db::Attribute> attribute(a);
                    attribute && attribute->tag() == "TYP")
                    typed = typed || attribute->textString() == "WHA";
    EXPECT_TRUE(typed);
}

TEST_F(SgDistributionTest, APointWithoutBoxIsItsOwnConnectorWhileTheFilterAdmitsIt)
{
    // The last argument of findNextFreeConn() is the filter: -1 admits a point whatever its mark,
    // 1 admits unused ones, 0 used ones. The checks go through these values first for the point
    // alone and then for a box with two ends.
    SG::tAttrConn conn;
    conn.data = point(8, Point3d(10, 0, 0));
    const Point3d near(0, 0, 0);
    EXPECT_EQ(SG::tSymbolDrawState::findNextFreeConn(conn, near, -1), &conn);
    EXPECT_EQ(SG::tSymbolDrawState::findNextFreeConn(conn, near, 1), &conn);
    EXPECT_EQ(SG::tSymbolDrawState::findNextFreeConn(conn, near, 0), nullptr);
    // With the mark set the two filtered answers swap: 1 now refuses the point and 0 admits it.
    conn.used = 1;
    EXPECT_EQ(SG::tSymbolDrawState::findNextFreeConn(conn, near, 1), nullptr);
    EXPECT_EQ(SG::tSymbolDrawState::findNextFreeConn(conn, near, 0), &conn);
    // With a box only its ends answer, nearest first, filtered by their own marks.
    conn.connector = std::make_unique<SgDraw::tTeePlacement>();
    // The ends lie 5 and 1 away from the reference position, so the second one is the nearest. The
    // point's own mark is still set from above, yet filter 1 finds an unused end below: with a box
    // that mark no longer takes part.
    conn.connector->ends[0].data.position = Point3d(0, 5, 0);
    conn.connector->ends[1].data.position = Point3d(0, 1, 0);
    EXPECT_EQ(SG::tSymbolDrawState::findNextFreeConn(conn, near, -1), &conn.connector->ends[1]);
    conn.connector->ends[1].used = 1;
    // The nearer end is used now, so the farther one at distance 5 is the answer. Distance decides
    // just among the ends that pass the filter.
    EXPECT_EQ(SG::tSymbolDrawState::findNextFreeConn(conn, near, 1), &conn.connector->ends[0]);
    EXPECT_EQ(SG::tSymbolDrawState::findNextFreeConn(conn, near, 0), &conn.connector->ends[1]);
    conn.connector->ends[0].used = 1;
    // With both ends used the search gives null and does not fall back on the point the box
    // belongs to.
    EXPECT_EQ(SG::tSymbolDrawState::findNextFreeConn(conn, near, 1), nullptr);
}

TEST_F(SgDistributionTest, AFloorManifoldGetsItsCirculationLineOnTheLaneItsSideCounts)
{
    // Warm riser at x 500, circulation riser at 600; the warm branch leaves at 1000 towards a
    // floor manifold at 3000: the circulation line runs 70 above it from the counted lane's
    // riser to the branch's end.
    struct Row {
        // The count of the manifold's side selects the lane: 0 draws nothing, 1 starts from the
        // warm riser at 500, 2 from the circulation riser at 600.
        int count;
        double fromX;
        int lane;
    } rows[] = {{0, 0, 0}, {1, 500, 16}, {2, 600, 32}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSanitary);
        // The returned cell is not needed here because the next call returns the same one. After
        // both calls the strand holds two risers.
        cellWithRiser(16, 500);
        SG::tStrang& cell = cellWithRiser(32, 600);
        SG::tStrangData& data = m_doc.getStrangData(0);
        SG::tSymbol manifold;
        manifold.setBlockName("S_45_Manifold");
        // The manifold stands on side 1, so the count is put on sides[1]. The two have to agree,
        // since the drawer reads the count of the manifold's own side.
        manifold.drawState.pos.side = 1;
        cell.sides[1].layoutValue = row.count;
        SG::tSection section;
        d.drawManifoldCirculation(cell, manifold, 0, 1000, 3000, section);
        if (row.lane == 0) {
            EXPECT_TRUE(lines().empty());
            continue;
        }
        ASSERT_EQ(lines().size(), 1u);
        EXPECT_TRUE(hasLine(Point3d(row.fromX, 1070, 0), Point3d(3000, 1070, 0)));
        const auto& levels = data.getLane(row.lane).positions;
        // The level must be noted on the lane the line starts from, so that the riser is known to
        // have a branch at 1070.
        EXPECT_NE(std::find(levels.begin(), levels.end(), 1070.0), levels.end());
        // The warm riser is interrupted where the circulation line crosses back into it.
        EXPECT_EQ(data.getLane(16).run.size(), row.lane == 16 ? 2u : 1u);
        // The gap reaches from the warm branch at 1000 to the circulation line at 1070. Left
        // whole, the riser would join the two directly and the loop through the manifold would be
        // bridged.
        if (row.lane == 16) {
            EXPECT_DOUBLE_EQ(data.getLane(16).run[0].m_end.y, 1000);
            EXPECT_DOUBLE_EQ(data.getLane(16).run[1].m_start.y, 1070);
        }
    }
}

TEST_F(SgDistributionTest, AWaterHeatersArmatureHangsBelowItsPipeAndMeetsItBesideTheRiser)
{
    // A valve (points 200 either side) or an upright water meter (250) right of the warm riser
    // at 500, on the heater's pipe at 1000: 310 below the pipe, the block at (1500, 690); its
    // point nearer the riser leads 100 towards it and up to the pipe, where the pipe ends.
    struct Row {
        const char* block;
        double half;
    } rows[] = {{"S_VALVE", 200}, {"S_4102", 250}};
    const std::int32_t position[2] = {0, 0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSanitary);
        ASSERT_FALSE(BlockDefLoad(CString((kDistributionData / "Symbol Toolbars" / "Sanitaer" /
                                           "Symbols" / (std::string(row.block) + ".dxf"))
                                              .string()
                                              .c_str()),
                                  row.block)
                         .isNull());
        d.currentMedium = d.effectiveMedium = 16;
        SG::tStrang& cell = cellWithRiser(16, 500);
        SG::tSymbol armature;
        armature.setBlockName(row.block);
        // The strand and side link the armature to its riser, and the insertion point supplies x
        // 1500. Its y of 0 is not used as it stands: the height comes from the pipe, 1000 - 310 =
        // 690.
        armature.drawState.pos.strand = 0;
        armature.drawState.pos.side = 1;
        armature.drawState.insertionPoint = Point3d(1500, 0, 0);
        SG::tSymbolChain chain(16);
        chain.addStrang(&cell, true);
        chain.addSymbol(&armature, true);
        chain.name = "Wassererwärmer";
        // The segment begins without length at the riser. The drawer moves its end to where the
        // armature's lead meets the pipe.
        tLineSeg s(Point3d(500, 1000, 0), Point3d(500, 1000, 0));
        ASSERT_TRUE(d.drawLineSegment(chain, 0, 1, position, s, 0));

        // For S_VALVE the nearer point is at 1500 - 200 = 1300 and the pipe ends at 1200; for
        // S_4102 they are 1250 and 1150.
        const double inner = 1500 - row.half;
        const auto placed = blockRefs(row.block);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_TRUE(placed[0].first.isEqualTo(Point3d(1500, 690, 0)));
        EXPECT_DOUBLE_EQ(placed[0].second, 0.0);
        EXPECT_TRUE(hasLine(Point3d(inner, 690, 0), Point3d(inner - 100, 690, 0)));
        EXPECT_TRUE(hasLine(Point3d(inner - 100, 690, 0), Point3d(inner - 100, 1000, 0)));
        EXPECT_TRUE(hasLine(Point3d(500, 1000, 0), Point3d(inner - 100, 1000, 0)));
        EXPECT_TRUE(s.m_end.isEqualTo(Point3d(inner - 100, 1000, 0)));
        // The record hangs on the symbol, not on the chain. Its current point is where the next
        // line of this medium continues, so it must lie at the end of the pipe and still be
        // unused.
        auto* own = SgDraw::getDrawData<SgDraw::tArmature>(armature);
        ASSERT_NE(own, nullptr);
        SgDraw::tArmature::tMedium* record = own->findMedium(16);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->current, nullptr);
        EXPECT_TRUE(record->current->data.position.isEqualTo(Point3d(inner - 100, 1000, 0)));
        EXPECT_EQ(record->current->used, 0) << "free for the armature's own branch";
    }

    // Without a link to the armature's strand the chain cannot find its riser.
    CSgDrawing& d = drawing(CSgFiler::kSanitary);
    d.currentMedium = d.effectiveMedium = 16;
    SG::tStrang& cell = cellWithRiser(16, 500);
    SG::tSymbol valve;
    valve.setBlockName("S_VALVE");
    // The cell's data has strand index 0, while the valve names strand 1. That one difference
    // breaks the link.
    valve.drawState.pos.strand = 1;
    SG::tSymbolChain lone(16);
    lone.addStrang(&cell, true);
    lone.addSymbol(&valve, true);
    lone.name = "Wassererwärmer";
    tLineSeg t(Point3d(500, 2000, 0), Point3d(500, 2000, 0));
    // The call throws and does not return false, so a caller cannot mistake the broken link for a
    // segment with nothing to draw. The kind of exception is left open.
    EXPECT_ANY_THROW(d.drawLineSegment(lone, 0, 1, position, t, 0));
}

TEST_F(SgDistributionTest, SewerStubsFollowTheBranchSettingAndTheSide)
{
    // A sewerage segment from its strand (riser at 800) at level 500 towards a consumer at
    // 2000. k x 100 long stubs drop from k x 100 along the segment to k x 100 below its start.
    struct Row {
        // With setting 0 the right side gets a stub of double size, with 1 a single one. With 2 it
        // depends on the S_77 symbols: a single stub for one on the right, a double one if the
        // left has one too. Setting 3 gives no stub even with both. Example for k 2: the segment
        // starts at (1000, 500) and the stub ends at (800, 300).
        int branch;
        int side;
        bool ownS77;
        bool leftS77;
        double k; // 0: no stub
    } rows[] = {
        {0, 0, false, false, 1}, {0, 1, false, false, 2}, {1, 1, false, false, 1},
        {2, 0, false, false, 0}, {2, 1, true, false, 1},  {2, 1, true, true, 2},
        {3, 1, true, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.branch << "/" << row.side << "/" << row.ownS77 << row.leftS77);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSewerage);
        m_doc.settings.SewerBranch = row.branch;
        d.currentMedium = d.effectiveMedium = 128;
        SG::tStrang& cell = cellWithRiser(128, 800);
        SG::tStrangData& data = m_doc.getStrangData(0);
        // Both sides are emptied first, so an S_77 is present just where the row's flags put it.
        cell.sides[0].symbols.SetSize(0);
        cell.sides[1].symbols.SetSize(0);
        SG::tSymbol drain;
        drain.setBlockName("S_77");
        if (row.ownS77)
            cell.sides[row.side].appendSymbol(drain);
        // Restricted to side 1, because for side 0 the left side is the own side and ownS77
        // already covers it.
        if (row.leftS77 && row.side == 1)
            cell.sides[0].appendSymbol(drain);
        cell.sides[row.side].side = row.side;
        SG::tSymbol sink;
        sink.setBlockName("S_28");
        SG::tSymbolChain chain(128);
        chain.addStrang(&cell, true);
        chain.addSymbol(&sink, true);
        tLineSeg line(Point3d(800, 500, 0), Point3d(2000, 500, 0));
        // The segment is placed as a real line and linked through m_id. The drawer has to shorten
        // that entity too, not just the segment in memory; the check of the line from 800 + step
        // to 2000 depends on it.
        line.m_id = addLineOnLayer(line.m_start, line.m_end, ObjectId());
        d.drawSewerStub(chain, 0, 1, nullptr, cell.sides[row.side], line, 500);
        const auto& levels = data.getLane(128).positions;
        // Exactly one level is noted: where the stub meets the riser, or the segment's own level
        // when there is no stub. A second one would claim a branch that is not drawn.
        ASSERT_EQ(levels.size(), 1u);
        if (row.k == 0) {
            EXPECT_EQ(lines().size(), 1u);
            EXPECT_DOUBLE_EQ(levels[0], 500) << "the riser reaches the segment";
            continue;
        }
        const double step = row.k * 100;
        EXPECT_TRUE(hasLine(Point3d(800 + step, 500, 0), Point3d(800, 500 - step, 0)));
        EXPECT_TRUE(hasLine(Point3d(800 + step, 500, 0), Point3d(2000, 500, 0)))
            << "the segment starts where the stub does";
        EXPECT_DOUBLE_EQ(levels[0], 500 - step);
    }

    // With a sewer connection on the right the stub rises from 100 beside the riser.
    clearModelSpace();
    CSgDrawing& d = drawing(CSgFiler::kSewerage);
    d.currentMedium = d.effectiveMedium = 128;
    SG::tStrang& cell = cellWithRiser(128, 800);
    SG::tStrangData& data = m_doc.getStrangData(0);
    SG::tSymbol sewer;
    sewer.setBlockName("S_98");
    sewer.drawState.pos.side = 1;
    SG::tSymbolChain chain(128);
    chain.addStrang(&cell, true);
    chain.addSymbol(&sewer, true);
    tLineSeg line(Point3d(800, 500, 0), Point3d(2000, 500, 0));
    line.m_id = addLineOnLayer(line.m_start, line.m_end, ObjectId());
    // The sewer symbol is passed as the fourth argument, which is null in the rows above. It turns
    // the stub upwards, so the riser is met at 500 + 100 = 600 and not below 500.
    d.drawSewerStub(chain, 0, 1, &sewer, cell.sides[1], line, 500);
    EXPECT_TRUE(hasLine(Point3d(900, 500, 0), Point3d(800, 600, 0)));
    EXPECT_TRUE(hasLine(Point3d(900, 500, 0), Point3d(2000, 500, 0)));
    EXPECT_EQ(data.getLane(128).positions, std::vector<double>{600});
}

TEST_F(SgDistributionTest, SidesWithALoopedDistributionCountTheirCirculation)
{
    // Two storeys of one strand with warm water and circulation; storey 1 is the top one.
    enum { kNone, kMeter, kDistribution, kLoopedDistribution };
    // The count is read as in the manifold test: 0 no circulation, 1 on the warm lane, 2 on the
    // circulation lane. When both sides need circulation they must not share a lane, so the left
    // takes 2 and the right 1. The floor manifold rows show that a plain distribution opposite
    // also moves the right side to 1, which it does not do without the manifold.
    struct Row {
        const char* name;
        int storey;
        int side;
        int own;     // what else the counted side holds
        int partner; // what the other side holds
        bool floorManifold;
        int count;
    } rows[] = {
        {"top, left, no meters, partner empty", 1, 0, kNone, kNone, false, 2},
        {"top, right, partner looped too", 1, 1, kNone, kLoopedDistribution, false, 1},
        {"top, right, partner not looped", 1, 1, kNone, kDistribution, false, 2},
        {"top, left, partner looped too", 1, 0, kNone, kLoopedDistribution, false, 2},
        {"top, both meters, left", 1, 0, kMeter, kMeter, false, 2},
        {"top, both meters, right", 1, 1, kMeter, kMeter, false, 1},
        {"top, own meter only", 1, 1, kMeter, kNone, false, 2},
        {"top, partner meter only", 1, 0, kNone, kMeter, false, 1},
        {"basement below the top", 0, 0, kNone, kNone, false, 0},
        {"floor manifold, partner distribution", 1, 1, kNone, kDistribution, true, 1},
        {"floor manifold, partner empty", 1, 1, kNone, kNone, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSgFiler doc;
        doc.newScheme(CSgFiler::kSanitary);
        doc.insertStorey(0);
        doc.insertStorey(1);
        doc.insertStrang(0);
        // Takes the strand up to medium 32, the circulation. Without that medium there would be
        // nothing to count.
        doc.getStrangData(0).MaxPipeType = 32;
        const char* looped = row.floorManifold ? "S_45_Manifold" : "ConnType_Reihe";
        // Puts one of the listed things into a slot. Without a floor manifold, plain and looped
        // distributions use the same block and differ in LoopMode[1] alone; beside a floor
        // manifold the plain one is a ConnType_Reihe.
        auto place = [&](int side, int what, int slot) {
            SG::tSymbol& symbol = doc.getSymbol({row.storey, 0, side, slot});
            if (what == kMeter)
                symbol.setBlockName("S_4102");
            else if (what == kDistribution || what == kLoopedDistribution)
                symbol.setBlockName(what == kDistribution && row.floorManifold ? "ConnType_Reihe"
                                                                               : looped);
            if (what == kLoopedDistribution)
                symbol.LoopMode[1] = 1;
        };
        // The counted symbol takes slot 0 of its side. Whatever else that side holds goes to slot
        // 1 so as not to replace it, while the partner uses slot 0 of the other side.
        doc.getSymbol({row.storey, 0, row.side, 0}).setBlockName(looped);
        if (row.own != kNone)
            place(row.side, row.own, 1);
        if (row.partner != kNone)
            place(1 - row.side, row.partner, 0);
        // Something in the top storey, so that storey 1 is the strand's top.
        if (row.storey == 0)
            doc.getSymbol({1, 0, 0, 0}).setBlockName("S_Waschtisch");
        SG::tSymbol& counted = doc.getSymbol({row.storey, 0, row.side, 0});
        counted.LoopMode[1] = 1;
        // The counting belongs to the sanitary drawing, so the general pointer is cast. A null
        // would mean that the document made a drawing of another trade.
        auto* d = dynamic_cast<CSgDrawingSanitary*>(doc.getDrawing());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->prepare());
        // The counting relies on what these calls set up: the strand's media and the collected
        // symbols with their sides linked to the strand. They therefore come after prepare() and
        // before countCirculation().
        d->assignStrandMedia();
        d->getSymbols(true);
        SG::tStrangSide& side = doc.getStrang(row.storey, 0).sides[row.side];
        // Counting has to look at the opposite side and at the storeys above, which it can reach
        // through the owner. The link is asserted first so that a failed setup stops here.
        ASSERT_NE(side.owner, nullptr);
        d->countCirculation(side, counted, row.floorManifold);
        EXPECT_EQ(side.layoutValue, row.count);
    }
}

TEST_F(SgDistributionTest, LoopedWaterMetersCountTheirCirculation)
{
    // With meters on both sides the left takes 2 and the right 1; a meter alone takes 2. Below the
    // top storey the count is 1, where a looped distribution without meters gives 0. A meter
    // without the loop flag is not counted at all.
    struct Row {
        int storey;
        int side;
        bool partnerMeter;
        int loopMode;
        int count;
    } rows[] = {
        {1, 0, true, 1, 2},  {1, 1, true, 1, 1},  {1, 1, false, 1, 2},
        {0, 0, false, 1, 1}, {1, 0, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.storey << "/" << row.side << "/"
                                          << row.partnerMeter << "/" << row.loopMode);
        CSgFiler doc;
        doc.newScheme(CSgFiler::kSanitary);
        doc.insertStorey(0);
        doc.insertStorey(1);
        doc.insertStrang(0);
        doc.getStrangData(0).MaxPipeType = 32;
        // Keeps storey 1 the strand's top when the meter stands in storey 0. Slot 3 leaves slot 0
        // free for the meter of the rows in storey 1.
        doc.getSymbol({1, 0, 0, 3}).setBlockName("S_Waschtisch");
        SG::tSymbol& meter = doc.getSymbol({row.storey, 0, row.side, 0});
        meter.setBlockName("S_4102");
        meter.LoopMode[1] = row.loopMode;
        if (row.partnerMeter)
            doc.getSymbol({row.storey, 0, 1 - row.side, 0}).setBlockName("S_4102");
        auto* d = dynamic_cast<CSgDrawingSanitary*>(doc.getDrawing());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->prepare());
        d->assignStrandMedia();
        d->getSymbols(true);
        SG::tStrangSide& side = doc.getStrang(row.storey, 0).sides[row.side];
        d->countMeterCirculation(side, meter);
        EXPECT_EQ(side.layoutValue, row.count);
    }
}

TEST_F(SgDistributionTest, GasConsumersGetTheirShutOffSetIntoTheirLine)
{
    // A gas appliance 500 above its pipe: the shut-off stands 78 + 50 down its line, turned a
    // quarter; a line of 256 or less has it in its middle. Only the gas drawing sets it in.
    struct Row {
        // The pipe lies at 1500. For 500 the shut-off is at 2000 - 128 = 1872, for 257 at 1757 -
        // 128 = 1629. For 256 the middle is 1500 + 128 = 1628, the same as counting 128 down from
        // the top, so the two rules meet without a jump.
        int trade;
        double above;
        double y; // of the shut-off; 0: none
    } rows[] = {
        {CSgFiler::kGas, 500, 1872},
        {CSgFiler::kGas, 257, 1629},
        {CSgFiler::kGas, 256, 1628},
        {CSgFiler::kSanitary, 500, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.trade << " " << row.above);
        clearModelSpace();
        CSgDrawing& d = drawing(row.trade);
        // An empty definition is enough, since just the position and rotation of the reference are
        // checked. It is added once and found again in later rows because clearing model space
        // keeps it.
        if (db().findBlock("G_AH_TAE").isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            (void)blocks->add(std::make_unique<host::db::BlockTableRecord>("G_AH_TAE"));
        }
        d.currentMedium = d.effectiveMedium = 8192;
        SG::tSymbol boiler;
        boiler.setBlockName("G_Therme");
        const double top = 1500 + row.above;
        boiler.drawState.addAttrData(point(8192, Point3d(1000, top, 0)));
        double x = 0;
        ASSERT_TRUE(d.connectConsumer(boiler, Point3d(1500, 1500, 0), x, 0));
        const auto shutoffs = blockRefs("G_AH_TAE");
        // The sanitary row uses the same medium and the same consumer, so the trade alone accounts
        // for the shut-off not being there.
        if (row.y == 0) {
            EXPECT_TRUE(shutoffs.empty());
            continue;
        }
        ASSERT_EQ(shutoffs.size(), 1u);
        const double y = row.y;
        EXPECT_TRUE(shutoffs[0].first.isEqualTo(Point3d(1000, y, 0)));
        EXPECT_NEAR(shutoffs[0].second, std::numbers::pi / 2, 1e-9);
        // The shut-off has no symbol of its own: it is recorded in the armature data of the
        // consumer whose line it stands in, and its entity id is the last one added there.
        auto* own = SgDraw::getDrawData<SgDraw::tArmature>(boiler);
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own->findMedium(8192), nullptr);
        ASSERT_FALSE(own->ids.empty());
        host::db::ObjectPtr<host::db::BlockReference> ref(own->ids.back());
        ASSERT_TRUE(ref);
        EXPECT_TRUE(ref->position().isEqualTo(Point3d(1000, y, 0)));
    }
}

TEST_F(SgDistributionTest, SetApartMeterChainsHandTheirBranchesToTheArmaturesBeforeThem)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    auto* d = dynamic_cast<CSgDrawingSanitary*>(doc.getDrawing());
    ASSERT_NE(d, nullptr);
    // A set-apart chain [meter, valve A, valve B]: B carries the branch, A does not.
    SG::tSymbol meter;
    meter.setBlockName("S_4102");
    SG::tSymbol a;
    a.setBlockName("S_VALVE");
    SG::tSymbol b;
    b.setBlockName("S_VALVE");
    auto branch = std::make_unique<SG::tSymbolChain>(16);
    branch->addSymbol(&a, false);
    branch->addSymbol(&b, true);
    // The raw pointer is kept because ownership moves on twice: into B's record here and from
    // there into A's. Comparing it later shows that the same chain was handed over and not a new
    // one built.
    SG::tSymbolChain* branchChain = branch.get();
    SgDraw::getDrawData<SgDraw::tArmature>(b)->getMedium(16, true)->subChain = std::move(branch);
    std::vector<std::unique_ptr<SG::tSymbolChain>> setApart;
    setApart.push_back(std::make_unique<SG::tSymbolChain>(16));
    setApart[0]->addSymbol(&meter, true);
    setApart[0]->addSymbol(&a, true);
    setApart[0]->addSymbol(&b, true);
    // A stands in the heater's chain with the flag false, as it does in the branch. Both entries
    // are expected to be active after the call, so the step has to reach the two chains and not
    // just the set-apart one.
    SG::tSymbolChain heater(16);
    heater.addSymbol(&a, false);

    // The chain is walked from its end: the branch found on B goes to A, the armature before it,
    // and B is left without one.
    d->hangSetApartChains(heater, setApart);
    EXPECT_EQ(setApart[0]->entities.GetSize(), 2) << "the meter leaves the chain";
    EXPECT_EQ(SgDraw::getDrawData<SgDraw::tArmature>(b)->findMedium(16)->subChain, nullptr);
    SgDraw::tArmature::tMedium* taken = SgDraw::getDrawData<SgDraw::tArmature>(a)->findMedium(16);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->subChain.get(), branchChain);
    EXPECT_TRUE(branchChain->entities[0].isActive()) << "A stands in the branch it took";
    EXPECT_TRUE(heater.entities[0].isActive()) << "and in the heater's chain as its first";

    // An armature without a branch at the end stops the walk.
    SG::tSymbol c;
    c.setBlockName("S_VALVE");
    // This frees the first set-apart chain. The branch is not affected, since A's record owns it
    // by now.
    setApart.clear();
    setApart.push_back(std::make_unique<SG::tSymbolChain>(16));
    setApart[0]->addSymbol(&meter, true);
    setApart[0]->addSymbol(&a, true);
    setApart[0]->addSymbol(&c, true);
    // C comes last and carries nothing, so there is nothing to hand to A. A must keep the branch
    // it already has; overwriting it with C's empty one would destroy the chain.
    d->hangSetApartChains(heater, setApart);
    EXPECT_EQ(SgDraw::getDrawData<SgDraw::tArmature>(a)->findMedium(16)->subChain.get(),
              branchChain);
    // C does have a record for medium 16 after the call, but no chain in it.
    EXPECT_EQ(SgDraw::getDrawData<SgDraw::tArmature>(c)->findMedium(16)->subChain, nullptr);
}

TEST_F(SgDistributionTest, AWarmBranchToALeftFloorManifoldRisesForItsCirculation)
{
    // A warm branch from the strand (riser 500) to a floor manifold on the left side (point at
    // 3000): with circulation counted on both sides and no meter, the branch lies 70 higher and
    // the circulation line (count 1: on the warm lane) another 70 above it.
    std::vector<double> levels;
    for (bool counted : {false, true}) {
        SCOPED_TRACE(counted);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSanitary);
        d.currentMedium = d.effectiveMedium = 16;
        SG::tStrang& cell = cellWithRiser(16, 500);
        SG::tStorey& storey = m_doc.getStorey(0);
        // The storey is numbered and linked to the cell by hand, since no symbols are collected
        // before the drawer is called.
        storey.index = 0;
        cell.storey = &storey;
        SG::tSymbol manifold;
        manifold.setBlockName("S_45_Manifold");
        manifold.drawState.pos.side = 0;
        manifold.drawState.addAttrData(point(16, Point3d(3000, 1500, 0)));
        // The left side counts 1, so its circulation starts from the warm riser; the right counts
        // 2. Zero on both sides gives the level without circulation to compare with.
        cell.sides[0].layoutValue = counted ? 1 : 0;
        cell.sides[1].layoutValue = counted ? 2 : 0;
        SG::tSymbolChain chain(16);
        chain.addStrang(&cell, true);
        chain.addSymbol(&manifold, true);
        d.drawDistributionLine(chain);
        // The branch is the lower of the horizontal lines from the riser to the manifold.
        double branch = 1e9;
        // Takes lines that run from the riser at 500 to the manifold at 3000 on one level. With
        // circulation there are two of them, and the minimum picks the branch.
        for (const auto& [a, b] : lines())
            if (a.y == b.y && a.x == 500 && b.x == 3000)
                branch = std::min(branch, a.y);
        // The starting value of 1e9 is still there if no such line was drawn, and then the
        // remaining checks would have no meaning.
        ASSERT_LT(branch, 1e9);
        levels.push_back(branch);
        EXPECT_EQ(hasLine(Point3d(500, branch + 70, 0), Point3d(3000, branch + 70, 0)), counted);
        EXPECT_TRUE(hasLine(Point3d(3000, 1500, 0), Point3d(3000, branch, 0)))
            << "the manifold hangs on its branch";
    }
    ASSERT_EQ(levels.size(), 2u);
    // The level itself is not fixed by the test, only the rise: the two runs have the same
    // geometry, so the difference of 70 comes from the counts.
    EXPECT_DOUBLE_EQ(levels[1] - levels[0], 70);
}

TEST_F(SgDistributionTest, WaterMetersTurnScaleAndStandClearOfTheirNeighbours)
{
    // A meter at (1000, 500) on storey 0, strand 0. The riser family (S_4102, EN806_6_10_8)
    // stands across a horizontal pipe and along a riser; the others the other way round.
    struct Row {
        // The expected rotation is in degrees and the scale is a factor on the storey's symbol
        // scale. In the sixth row the meter moves from (1000, 500) to (800, 600): 200 to the left
        // for its side and 100 up for the routing. In the seventh it moves 200 to the right and
        // keeps its height.
        const char* block;
        int medium, side, turned, maxPipeType, routing;
        const char* opposite; // block on the other side of the storey strand
        bool counted;         // both sides count circulation and the right one has a meter
        Point3d at;
        double rotation;
        double scale; // of the symbol scale
    } rows[] = {
        {"S_WWZ", 8, 1, 0, 8, 0, nullptr, false, {1000, 500, 0}, 0, 1},
        {"S_WWZ", 8, 1, 1, 8, 0, nullptr, false, {1000, 500, 0}, 90, 1},
        {"S_4102", 8, 1, 0, 8, 0, nullptr, false, {1000, 500, 0}, 90, 1},
        {"S_4102", 8, 1, 1, 16, 0, nullptr, false, {1000, 500, 0}, 0, 0.5},
        {"EN806_6_10_8", 8, 1, 0, 8, 0, nullptr, false, {1000, 500, 0}, 90, 0.5},
        // Warm water on a riser moves out by 200 on its side, routed above 100 up.
        {"S_WWZ", 16, 0, 1, 8, 1, nullptr, false, {800, 600, 0}, 90, 1},
        {"S_WWZ", 16, 1, 1, 8, 0, nullptr, false, {1200, 500, 0}, 90, 1},
        {"S_WWZ", 8, 1, 0, 8, 0, "EN806_6_10_8", false, {1000, 547.5, 0}, 0, 1},
        {"S_WWZ", 16, 0, 0, 8, 0, nullptr, true, {1000, 600, 0}, 0, 1},
    };
    ASSERT_TRUE(loadSanitaryBlock("S_WWZ"));
    ASSERT_TRUE(loadSanitaryBlock("S_4102"));
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.block << " medium " << row.medium << " turned " << row.turned);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSanitary);
        // No file is loaded for this block; an empty definition will do because the test reads the
        // reference's placement alone.
        if (db().findBlock("EN806_6_10_8").isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            ASSERT_TRUE(blocks->add(std::make_unique<host::db::BlockTableRecord>("EN806_6_10_8")));
        }
        m_doc.getStrangData(0).MaxPipeType = row.maxPipeType;
        SG::tStrang& cell = m_doc.getStrang(0, 0);
        cell.PipesPos[0] = row.routing;
        SG::tSymbol& meter = m_doc.getSymbol({0, 0, row.side, 0});
        meter.setBlockName(row.block);
        // The position in the draw state repeats the address the symbol was fetched with: storey,
        // strand, side, slot. It has to match, since it leads from the meter to its neighbours and
        // to the strand's settings.
        meter.drawState.pos = {0, 0, row.side, 0};
        meter.drawState.insertionPoint = Point3d(1000, 500, 0);
        if (row.opposite)
            m_doc.getSymbol({0, 0, 1 - row.side, 0}).setBlockName(row.opposite);
        // For the left meter of the last row this supplies a meter on the right and a count on
        // both sides, and the meter then stands 100 higher.
        if (row.counted) {
            m_doc.getSymbol({0, 0, 1, 0}).setBlockName("S_WWZ");
            cell.sides[0].layoutValue = cell.sides[1].layoutValue = 1;
        }
        const ObjectId id = d.insertWaterMeterBlock(meter, row.medium, row.turned);
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        ASSERT_TRUE(ref);
        EXPECT_TRUE(ref->position().isEqualTo(row.at))
            << ref->position().x << ", " << ref->position().y;
        EXPECT_NEAR(ref->rotation(), row.rotation * std::numbers::pi / 180, 1e-12);
        // Read from the drawing and not written as a number, so the test checks the factor for the
        // block and stays independent of the symbol scale itself.
        const double base = d.getSymbolScale(0, 0).sx;
        EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, base * row.scale);
        auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(meter);
        ASSERT_NE(armature, nullptr);
        // The inserted block must also be noted under its medium, because later steps find the
        // meter's connection points through that record.
        EXPECT_EQ(armature->findMedium(row.medium)->blockId, id);
        m_doc.newScheme(CSgFiler::kSanitary);
    }
}

TEST_F(SgDistributionTest, AWaterMeterEndsItsLineClearOfTheValveBeforeIt)
{
    // A valve S_VALVE at (2000, 1000) (points 200 either side) and a meter S_WWZ (points 150
    // either side): the meter stands 200 beyond the valve's block on its own side, on the
    // line's level, and the line runs from the valve's point to the meter's nearer point.
    struct Row {
        // To the right the meter stands at 2000 + 200 + 200 = 2400 and its nearer point at 2400 -
        // 150 = 2250; to the left they are 1600 and 1750. The given x of 2600 or 1400 thus decides
        // the side and not the final place.
        double meterX;
        Point3d placed;
        Point3d from, to;
    } rows[] = {
        {2600, {2400, 1000, 0}, {2200, 1000, 0}, {2250, 1000, 0}},
        {1400, {1600, 1000, 0}, {1800, 1000, 0}, {1750, 1000, 0}},
    };
    for (const char* name : {"S_VALVE", "S_WWZ"})
        ASSERT_TRUE(loadSanitaryBlock(name)) << name;
    const std::int32_t position[2] = {0, 0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.meterX);
        clearModelSpace();
        CSgDrawing& d = drawing(CSgFiler::kSanitary);
        d.currentMedium = d.effectiveMedium = 8;
        SG::tSymbol valve;
        valve.setBlockName("S_VALVE");
        valve.type = SG::eValve;
        valve.drawState.pos = {0, 0, 1, 0};
        valve.drawState.insertionPoint = Point3d(2000, 1000, 0);
        // The valve is put in place before the segment is drawn, as it would be when the chain
        // reaches the meter. The line starts from the valve's connection points, so block and
        // points must exist first.
        const ObjectId block =
            d.insertArmatureBlock(valve, CString(), valve.drawState.insertionPoint, 0.0, 1.0, 8);
        ASSERT_FALSE(block.isNull());
        auto* record = SgDraw::getDrawData<SgDraw::tArmature>(valve)->getMedium(8, true);
        // Reads the points of the placed block into the valve's record. With the record empty the
        // segment would have no point at 2200 or 1800 to leave from.
        d.getConnections(block, 8, 1, record->connections);
        SG::tSymbol meter;
        meter.setBlockName("S_WWZ");
        meter.type = SG::eWaterMeter;
        meter.drawState.pos = {0, 0, 1, 1};
        meter.drawState.insertionPoint = Point3d(row.meterX, 0, 0);
        SG::tSymbolChain chain(8);
        chain.addSymbol(&valve, true);
        chain.addSymbol(&meter, true);
        // Starts without length in the middle of the valve; the level of 1000 is taken from here,
        // as the meter's own insertion point has y 0.
        tLineSeg s(Point3d(2000, 1000, 0), Point3d(2000, 1000, 0));
        ASSERT_TRUE(d.drawLineSegment(chain, 0, 1, position, s, 0));
        const auto placed = blockRefs("S_WWZ");
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_TRUE(placed[0].first.isEqualTo(row.placed));
        EXPECT_DOUBLE_EQ(placed[0].second, 0.0) << "lying on the pipe";
        EXPECT_TRUE(hasLine(row.from, row.to));
    }

    // Another drawing has no water meter ends.
    clearModelSpace();
    CSgDrawing& gas = drawing(CSgFiler::kGas);
    SG::tSymbol meter;
    meter.setBlockName("S_WWZ");
    meter.type = SG::eWaterMeter;
    SG::tStrang& cell = cellWithRiser(8, 500);
    SG::tSymbolChain chain(8);
    chain.addStrang(&cell, true);
    chain.addSymbol(&meter, true);
    tLineSeg s(Point3d(500, 1000, 0), Point3d(500, 1000, 0));
    // The gas drawing reports false and places no block, so a caller can see that this end of the
    // chain was not drawn.
    EXPECT_FALSE(gas.drawLineSegment(chain, 0, 1, position, s, 0));
    EXPECT_TRUE(blockRefs("S_WWZ").empty());
}
