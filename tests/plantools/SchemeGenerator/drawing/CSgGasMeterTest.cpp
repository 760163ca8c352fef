// The gas meter row and the multi gas meter on their own: which blocks the meter data choose,
// how each block is turned, mirrored and moved onto the one before it, and the meters of a
// multi gas meter side by side with their risers.
#include "plantools/SchemeGenerator/drawing/CSgGasMeter.h"
#include "plantools/SchemeGenerator/drawing/CSgMultiGasMeter.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgBlockNames.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"
#include "plantools/connect/engine/CConnEngine.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/AssemblyFixture.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// One block reference read back from model space. The rotation is in radians, and an x scale of -1
// means the block was mirrored, which swaps its left and right pins without turning it.
struct PlacedMeter {
    std::string name;
    Point3d at;
    double rotation;
    double sx;
};

// Fixture for both meter classes. It works on a gas scheme with real library blocks, so the
// expected coordinates in the tests follow from the pins of those blocks and change if the pins
// move.
class CSgGasMeterTest : public AssemblyFixture {
protected:
    // The blocks are loaded before the scheme is set up, and a failed load ends SetUp there, so
    // the test body does not run. G_AEH_GS and G_VB are left out because single tests define them
    // with the content they need.
    void SetUp() override
    {
        SchemeStoreFixture::SetUp();
        for (const char* name :
             {"G_AEH", "G_AEH_TAE", "G_AH", "G_AH_GS", "G_DRG_GS", "G_GZE", "G_GZZ"})
            ASSERT_TRUE(loadLibraryBlock("Gas", name)) << name;
        setUpScheme(CSgFiler::kGas);
    }
    // Erases whatever model space holds, opening each entity for writing first. Tests that draw
    // several times need it between rounds, since placed() would otherwise count the blocks of
    // earlier rounds too.
    void clearModelSpace()
    {
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Entity> e(id, host::db::OpenMode::ForWrite); e)
                (void)e->erase();
    }
    // Lists the block references in model space order, which the tests compare with the order of
    // drawing. Lines and other entities fail the typed open and are skipped. A reference whose
    // block record cannot be opened is kept with an empty name, so it still counts.
    std::vector<PlacedMeter> placed()
    {
        std::vector<PlacedMeter> out;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                out.push_back({block ? block->name() : "", ref->position(), ref->rotation(),
                               ref->scaleFactors().sx});
            }
        return out;
    }
};

// A quarter turn clockwise. It takes a straight block's P1 from (-200, 0) to (0, 200) and its P2
// from (200, 0) to (0, -200), so the inlet of a shut-off at (1000, 3000) lies at (1000, 3200).
constexpr double kQuarter = -std::numbers::pi / 2;

} // namespace

// Checks that each block of the row is placed so that its inlet pin falls on the outlet pin of the
// block before it, and that the row's two free ends are recorded as the gas connections.
TEST_F(CSgGasMeterTest, TheRowFollowsTheMeterData)
{
    // Block pins: angle shut-offs P1 (-200, 0), P2 (0, -200); straight shut-offs and
    // regulators P1 (-200, 0), P2 (200, 0); meters P1 (-300, 0), P2 (300, 0). The meter
    // stands at (1000, 3000); its outlet is the pin nearest to 500 below that.
    struct Row {
        const char* what;
        // The six values are, in order: one-pipe (0) or two-pipe (1) meter; plain (0), TAE (1) or
        // GS (2) shut-off; angle (0) or straight (1) form; outlet shut-off; regulator; GS on the
        // regulator.
        SG::tGasMeterData data;
        int side;
        // In drawing order. In the first row the mirrored shut-off at (1000, 3000) has its P2 at
        // (1000, 2800). The meter's P2 (300, 0) goes onto it, which puts the meter at (700, 2800)
        // and its free P1 at (400, 2800).
        std::vector<PlacedMeter> blocks;
        // The free ends of the whole row, not of the meter. With an outlet shut-off at (400,
        // 3000), its P2 sits on the meter's pin (400, 2800) and its P1 (200, 3000) becomes the
        // outlet.
        Point3d inlet, outlet;
    } rows[] = {
        {"one-pipe, angle, TAE, left: the shut-off mirrored, the meter on its P2",
         {0, 1, 0, 0, 0, 0},
         0,
         {{"G_AEH_TAE", {1000, 3000, 0}, 0, -1}, {"G_GZE", {700, 2800, 0}, 0, 1}},
         {1200, 3000, 0},
         {400, 2800, 0}},
        {"two-pipe, straight, regulator with GS, right: both turned down",
         {1, 0, 1, 0, 1, 1},
         1,
         {{"G_AH", {1000, 3000, 0}, kQuarter, 1},
          {"G_DRG_GS", {1000, 2600, 0}, kQuarter, 1},
          {"G_GZZ", {1300, 2400, 0}, 0, 1}},
         {1000, 3200, 0},
         {1600, 2400, 0}},
        {"one-pipe, straight, GS, left: the shut-off with its flow monitor turned down",
         {0, 2, 1, 0, 0, 0},
         0,
         {{"G_AH_GS", {1000, 3000, 0}, kQuarter, 1}, {"G_GZE", {700, 2800, 0}, 0, 1}},
         {1000, 3200, 0},
         {400, 2800, 0}},
        {"with the outlet shut-off: turned the other way, hung on the meter's outlet",
         {0, 1, 0, 1, 0, 0},
         0,
         {{"G_AEH_TAE", {1000, 3000, 0}, 0, -1},
          {"G_GZE", {700, 2800, 0}, 0, 1},
          {"G_AEH", {400, 3000, 0}, 0, 1}},
         {1200, 3000, 0},
         {200, 3000, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        clearModelSpace();
        SG::tSymbol meter;
        meter.setBlockName("GasMeter");
        meter.type = 51;
        // The third value is the side, 0 for left and 1 for right, and the fourth is the slot on
        // that side. The side decides which way the meter extends from the shut-off.
        meter.drawState.pos = {0, 0, row.side, 0};
        meter.drawState.insertionPoint = Point3d(1000, 3000, 0);
        CSgGasMeter* data = m_drawing->getGasMeterDrawData(meter);
        ASSERT_NE(data, nullptr);
        // The order of these calls matters: draw() returns false until a drawing is set, and again
        // until the symbol has meter data. Writing the data any earlier would take away the second
        // case.
        EXPECT_FALSE(data->draw(meter, nullptr)) << "no drawing yet";
        EXPECT_EQ(data->setDrawing(m_drawing, meter), 1);
        EXPECT_FALSE(data->draw(meter, nullptr)) << "no meter data";
        *meter.getGasMeterData() = row.data;
        ASSERT_TRUE(data->draw(meter, nullptr));

        const std::vector<PlacedMeter> drawn = placed();
        // This has to be a fatal check, because the loop below indexes row.blocks with the number
        // of drawn blocks.
        ASSERT_EQ(drawn.size(), row.blocks.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(drawn[i].name);
            EXPECT_EQ(drawn[i].name, row.blocks[i].name);
            EXPECT_TRUE(drawn[i].at.isEqualTo(row.blocks[i].at))
                << drawn[i].at.x << "," << drawn[i].at.y;
            EXPECT_NEAR(drawn[i].rotation, row.blocks[i].rotation, 1e-9);
            EXPECT_DOUBLE_EQ(drawn[i].sx, row.blocks[i].sx);
        }
        EXPECT_EQ(data->ids.size(), row.blocks.size());
        const SgDraw::tArmature::tMedium* gas = data->findMedium(8192);
        ASSERT_NE(gas, nullptr);
        ASSERT_EQ(gas->connections.size(), 2u);
        // Connection 0 is the inlet and connection 1 the outlet.
        EXPECT_TRUE(gas->connections[0]->data.position.isEqualTo(row.inlet));
        EXPECT_TRUE(gas->connections[1]->data.position.isEqualTo(row.outlet));
        EXPECT_EQ(meter.drawState.entityId, gas->blockId) << "the meter body";
    }
}

// The storey's height and text pick the level. With the base at 2000 and the top at 4800, the
// meter lands at 3000 or at 6000. A negative height or the text "-1" gives the upper position,
// while "-1a" does not, so a leading "-1" is not enough.
TEST_F(CSgGasMeterTest, AMeterAtTheHouseEntryStandsAboveItsStoreysLevels)
{
    SG::tStorey& storey = m_doc.getStorey(0);
    storey.runtime[kBaseLevel] = 2000;
    storey.runtime[kTopLevel] = 4800;
    struct Row {
        int height;
        const char* third;
        double y;
    } rows[] = {{3000, "", 3000}, {-3000, "", 6000}, {3000, "-1", 6000}, {3000, "-1a", 3000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.height << " '" << row.third << "'");
        storey.Height = row.height;
        storey.extraText = row.third;
        SG::tSymbol meter;
        meter.type = 51;
        meter.drawState.pos = {0, 0, 0, 1};
        meter.drawState.insertionPoint = Point3d(1000, 0, 0);
        *meter.getGasMeterData() = SG::tGasMeterData{};
        SG::tSymbol entry;
        entry.drawState.pos = {0, 0, 0, 0};
        CSgGasMeter data;
        data.setDrawing(m_drawing, meter);
        // The result is not checked, as the test is about the insertion point that draw() writes
        // back into the symbol. The meter's own y of 0 is replaced because the entry stands on the
        // same side.
        data.draw(meter, &entry);
        EXPECT_DOUBLE_EQ(meter.drawState.insertionPoint.y, row.y);
        entry.drawState.pos.side = 1;
        // The first draw moved the point, so it is put back to 0. Otherwise the next check could
        // not tell an untouched point from one moved again.
        meter.drawState.insertionPoint.y = 0;
        data.draw(meter, &entry);
        EXPECT_DOUBLE_EQ(meter.drawState.insertionPoint.y, 0) << "an entry on the other side";
    }
}

// A false result does not mean that nothing was drawn: blocks placed before the failure stay in
// the drawing. The first case fails for want of an outlet pin, the second for want of a meter
// block.
TEST_F(CSgGasMeterTest, AMissingBlockEndsTheRowWithWhatWasDrawn)
{
    SG::tSymbol meter;
    meter.type = 51;
    meter.drawState.pos = {0, 0, 1, 0};
    meter.drawState.insertionPoint = Point3d(1000, 3000, 0);
    // A shut-off of the drawing without connection points gives the row no outlet.
    defineBlock("G_AEH_GS", {});
    *meter.getGasMeterData() = SG::tGasMeterData{0, 2, 0, 0, 0, 0};
    CSgGasMeter data;
    data.setDrawing(m_drawing, meter);
    EXPECT_FALSE(data.draw(meter, nullptr));
    ASSERT_EQ(placed().size(), 1u);
    EXPECT_EQ(placed()[0].name, "G_AEH_GS");
    clearModelSpace();
    // Same symbol and data, now with the plain shut-off. G_AEH has its pins, so the row gets past
    // it and fails at the meter instead.
    meter.getGasMeterData()->shutOff = 0;
    meter.getGasMeterData()->meterKind = 2; // no meter body of that kind
    EXPECT_FALSE(data.draw(meter, nullptr));
    ASSERT_EQ(placed().size(), 1u) << "the shut-off stays";
    EXPECT_EQ(placed()[0].name, "G_AEH");
}

// The name is built from the data alone, so no fixture is needed. The outlet shut-off adds "2V" at
// the end, after the regulator's parts.
TEST(CSgMultiGasMeterFile, TheMeterBlockFileFollowsTheMeterData)
{
    struct Row {
        SG::tGasMeterData data;
        // Vertical wins over the straight form: the same two-pipe data gives "ZWEIROHR_DG" when
        // false and "ZWEIROHR_ECK_VERT" when true.
        bool vertical;
        const char* file;
    } rows[] = {
        {{0, 0, 0, 0, 0, 0}, true, "EINROHR_ECK_VERT.dwg"},
        {{1, 0, 1, 0, 0, 0}, false, "ZWEIROHR_DG.dwg"},
        {{1, 0, 1, 0, 0, 0}, true, "ZWEIROHR_ECK_VERT.dwg"},
        {{0, 1, 0, 1, 1, 1}, false, "EINROHR_ECK_TAE_DRG_GS_2V.dwg"},
        {{0, 2, 1, 0, 1, 0}, false, "EINROHR_DG_GS_DRG.dwg"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(gasMeterFileName(row.data, row.vertical), row.file);
}

TEST_F(CSgGasMeterTest, AMultiGasMeterSetsItsMetersSideBySideWithRisersToTheirLevels)
{
    // An empty block is enough here, since this test looks only at where the connection block
    // stands and that the socket refers to it.
    defineBlock("G_VB", {});
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(
        std::make_unique<host::db::Line>(Point3d(-200, -300, 0), Point3d(200, -300, 0)));
    parts.push_back(std::make_unique<host::db::Line>(Point3d(-200, 300, 0), Point3d(200, 300, 0)));
    parts.push_back(
        std::make_unique<host::db::BlockReference>(Point3d(0, 0, 0), getBlockDefId("G_GZE")));
    parts.push_back(
        std::make_unique<host::db::BlockReference>(Point3d(-100, -300, 0), getBlockDefId("G_VB")));
    parts.push_back(std::make_unique<host::db::AttributeDefinition>(Point3d(-100, -300, 0), "",
                                                                    "P1", "P1", 10.0));
    parts.push_back(std::make_unique<host::db::AttributeDefinition>(Point3d(100, 300, 0), "", "P2",
                                                                    "P2", 10.0));
    // This is the name that all-zero data gives for the vertical form, without ".dwg". The block
    // must exist before draw() is called.
    defineBlock("EINROHR_ECK_VERT", std::move(parts));

    SG::tSymbol meter;
    meter.setBlockName("MultiGasMeter");
    meter.type = 53;
    meter.drawState.pos = {0, 0, 0, 0};
    meter.drawState.insertionPoint = Point3d(1000, 500, 0);
    *meter.getGasMeterData() = SG::tGasMeterData{};
    CSgMultiGasMeter* data = m_drawing->getMultiGasMeterDrawData(meter);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->draw(meter, 0)) << "no sockets";
    ASSERT_TRUE(data->prepare(m_drawing, meter, false));
    // The sockets are added with storey 1 before storey 2, yet the row is expected with storey 2
    // first. The order within the row therefore comes from strand and storey, not from the order
    // of adding.
    for (auto [storey, strand] : {std::pair(1, 0), std::pair(2, 0), std::pair(1, 1)})
        data->addSocket({storey, strand});
    ASSERT_TRUE(data->draw(meter, 0));

    // Meters 600 apart (the nested meter body is the widest part) from the symbol's point, in
    // socket order (strand 0 storey 2, strand 0 storey 1, strand 1 storey 1); each exploded:
    // its body and connection block stay, the insert goes. Risers from the outlets (100, 300)
    // up (500 + 70 x 3) = 710.
    std::vector<Point3d> bodies;
    std::vector<Point3d> joints;
    for (const PlacedMeter& p : placed()) {
        // A name other than these two, such as that of the meter block itself, would mean that an
        // insert was left unexploded.
        if (p.name == "G_GZE")
            bodies.push_back(p.at);
        else if (p.name == "G_VB")
            joints.push_back(p.at);
        else
            ADD_FAILURE() << "left in the drawing: " << p.name;
    }
    ASSERT_EQ(bodies.size(), 3u);
    ASSERT_EQ(joints.size(), 3u);
    const std::vector<std::pair<int, int>> order = {{2, 0}, {1, 0}, {1, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The blocks and the sockets share one index, so sockets[i] must belong to the i-th meter
        // from the left.
        const double x = 1000 + 600.0 * i;
        EXPECT_TRUE(bodies[i].isEqualTo(Point3d(x, 500, 0)));
        EXPECT_TRUE(joints[i].isEqualTo(Point3d(x - 100, 200, 0)));
        const CSgMultiGasMeterSocket& socket = *data->sockets[i];
        EXPECT_TRUE(socket.position.equals(order[i].first, order[i].second));
        EXPECT_FALSE(socket.connectionBlock.isNull());
        EXPECT_TRUE(socket.riserPipe.m_start.isEqualTo(Point3d(x + 100, 800, 0)));
        EXPECT_TRUE(socket.riserPipe.m_end.isEqualTo(Point3d(x + 100, 1510, 0)));
    }
    // The extents cover the whole row: the first body starts at 1000 - 300 = 700 and the last ends
    // at 2200 + 300 = 2500.
    EXPECT_DOUBLE_EQ(meter.drawState.extents.minPoint().x, 700);
    EXPECT_DOUBLE_EQ(meter.drawState.extents.maxPoint().x, 2500);

    // The second flat of strand 0: its riser 70 lower, its pipe across 70 further than the
    // strand's axis, and from there up to the flat's branch level.
    m_doc.getStrangData(0).axisX[0] = 4000;
    SG::tSymbolChain chain(8192);
    // The meter becomes entity 0 and the strand entity 1, which is the one handed to
    // connectChain() as the target.
    chain.addSymbol(&meter, true);
    chain.addStrang(&m_doc.getStrang(1, 0), true);
    ASSERT_TRUE(data->connectChain(chain, meter, chain.entities[1]));
    // The flat is storey 1 of strand 0, the second socket, so its outlet is at x = 1600 + 100 =
    // 1700. Its pipe turns at 1510 - 70 = 1440, and runs to 4000 + 70 = 4070, which keeps it clear
    // of the first flat's level.
    EXPECT_TRUE(hasLine({1700, 800, 0}, {1700, 1440, 0})) << "the riser";
    EXPECT_TRUE(hasLine({1700, 1440, 0}, {4070, 1440, 0})) << "across";

    // A meter block without its connection block stops the row after the first meter.
    SG::tSymbol bare;
    bare.type = 53;
    bare.drawState.insertionPoint = Point3d(0, 5000, 0);
    *bare.getGasMeterData() = SG::tGasMeterData{};
    CSgMultiGasMeter other;
    other.prepare(m_drawing, bare, false);
    other.addSocket({1, 0});
    other.addSocket({2, 0});
    std::vector<std::unique_ptr<host::db::Entity>> plain;
    plain.push_back(
        std::make_unique<host::db::BlockReference>(Point3d(0, 0, 0), getBlockDefId("G_GZE")));
    plain.push_back(std::make_unique<host::db::AttributeDefinition>(Point3d(-100, -300, 0), "",
                                                                    "P1", "P1", 10.0));
    plain.push_back(std::make_unique<host::db::AttributeDefinition>(Point3d(100, 300, 0), "", "P2",
                                                                    "P2", 10.0));
    // The first row's blocks are still in model space, so the check below compares against this
    // count instead of an absolute number.
    const std::size_t before = placed().size();
    // Changed after prepare() and still effective, so the kind is read when drawing. With kind 0,
    // draw() would find the complete block defined earlier and succeed.
    bare.getGasMeterData()->meterKind = 1; // "ZWEIROHR_ECK_VERT"
    defineBlock("ZWEIROHR_ECK_VERT", std::move(plain));
    EXPECT_FALSE(other.draw(bare, 0));
    EXPECT_EQ(placed().size(), before + 1) << "one meter body, then the row stops";
}

// Checks that the pins of a nested connection piece are still found after the meter block is
// exploded, and that the pipe joins the closest pair of ends.
TEST_F(CSgGasMeterTest, TheMainShutoffIsPipedToTheRowsConnectionPiece)
{
    // The connection piece declares its header ends P1 (-300, 0) and P2 (300, 0); nested in the
    // meter block, its reference carries no attributes of its own.
    std::vector<std::unique_ptr<host::db::Entity>> piece;
    piece.push_back(std::make_unique<host::db::Line>(Point3d(-300, 0, 0), Point3d(300, 0, 0)));
    for (const auto& [tag, x] : {std::pair("P1", -300.0), std::pair("P2", 300.0)})
        piece.push_back(
            std::make_unique<host::db::AttributeDefinition>(Point3d(x, 0, 0), "", tag, tag, 10.0));
    defineBlock("G_VB", std::move(piece));
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(
        std::make_unique<host::db::BlockReference>(Point3d(0, 0, 0), getBlockDefId("G_VB")));
    parts.push_back(
        std::make_unique<host::db::BlockReference>(Point3d(0, 300, 0), getBlockDefId("G_GZE")));
    parts.push_back(
        std::make_unique<host::db::AttributeDefinition>(Point3d(0, 0, 0), "", "P1", "P1", 10.0));
    parts.push_back(
        std::make_unique<host::db::AttributeDefinition>(Point3d(0, 500, 0), "", "P2", "P2", 10.0));
    defineBlock("EINROHR_ECK_VERT", std::move(parts));

    SG::tSymbol meter;
    meter.setBlockName("MultiGasMeter");
    meter.type = 53;
    meter.drawState.pos = {0, 0, 0, 1};
    meter.drawState.insertionPoint = Point3d(1000, 500, 0);
    *meter.getGasMeterData() = SG::tGasMeterData{};
    CSgMultiGasMeter* data = m_drawing->getMultiGasMeterDrawData(meter);
    ASSERT_TRUE(data->prepare(m_drawing, meter, false));
    data->addSocket({1, 0});
    data->addSocket({2, 0});
    ASSERT_TRUE(data->draw(meter, 0));

    // The exploded pieces keep their header ends: (700, 500) and (1300, 500) for the first.
    ConnTypes::AttrArray ends;
    // The ends come from the attribute definitions of G_VB, moved by the insertion point: 1000 -
    // 300 = 700 and 1000 + 300 = 1300.
    CConnEngine::getInstance()->getConnections(data->sockets[0]->connectionBlock, 0x400, true,
                                               ends);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(ends[0].position.isEqualTo({700, 500, 0}));
    EXPECT_TRUE(ends[1].position.isEqualTo({1300, 500, 0}));

    // The main shut-off further out on the left side comes before the row: it feeds the first
    // meter's nearer end from its nearer point, the library valve's P2 (200, 0).
    SG::tSymbol shutOff;
    shutOff.setBlockName("G_AH");
    shutOff.type = 52;
    // Same side as the meter but slot 2 against the meter's 1, which is what places the shut-off
    // before the row.
    shutOff.drawState.pos = {0, 0, 0, 2};
    shutOff.drawState.insertionPoint = Point3d(-200, 600, 0);
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(shutOff);
    // The shut-off is not drawn by its own class here, so its gas record is created and given a
    // block by hand. The insert must stand at the symbol's insertion point. Its P2 then lies at
    // (-200 + 200, 600) = (0, 600).
    armature->getMedium(8192, true)->blockId = TarvexInsert("G_AH", Point3d(-200, 600, 0));
    SG::tSymbolChain chain(8192);
    chain.addSymbol(&meter, true);
    chain.addSymbol(&shutOff, true);
    ASSERT_TRUE(data->connectChain(chain, meter, chain.entities[1]));
    // The header end at 700 is taken rather than the one at 1300, and the pipe is a single direct
    // line although the two points differ in height.
    EXPECT_TRUE(hasLine({700, 500, 0}, {0, 600, 0})) << "from P1 to the shut-off's outlet";
}
