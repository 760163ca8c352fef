// The outlet blocks of manifolds and floor manifolds, and the drinking-water heater component
// with the drawing's mirrored-text setting.
#include "plantools/SchemeGenerator/SgBlockNames.h"
#include "plantools/SchemeGenerator/SgTradeXData.h"
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "plantools/SchemeGenerator/drawing/CSgPipeRunManifold.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Database.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"
#include "tests/platform/win/TempDir.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Draws manifolds, flat stations and a drinking-water heater into a test scheme and checks which
// blocks and pipes land in the drawing, and where. A test gives a symbol its block name, position
// and insertion point, puts chains and connection points into its draw data, and then calls one
// drawing function directly. That order matters, because the drawing functions read what was
// stored before the call. Chains are given the addresses of symbols in the document or in
// m_consumers, so these must stay in place while a chain is in use. Medium 8 is cold water, 16
// warm water and 32 circulation throughout.
const std::filesystem::path kValve = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" /
                                     "Symbol Toolbars" / "Sanitaer" / "Symbols" / "S_VALVE.dxf";

// GoogleTest builds a new fixture object for each test, so the scheme, the outlet folder and
// m_consumers start fresh in each one. Rows inside one test do share them, which is why some loops
// reset state by hand.
class SgManifoldBlocksTest : public TradeSchemeFixture {
protected:
    // The order is fixed: the base fixture first, then the scheme with its storeys and strand,
    // then the drawing, which is fetched and prepared only once these exist.
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        m_doc.newScheme(CSgFiler::kSanitary);
        // Two storeys, index 0 and 1, so that a symbol position starting with 1 lies above another
        // storey.
        for (int i = 0; i < 2; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
        }
        m_doc.insertStrang(0);
        // 32 is the highest medium number the tests draw, so cold water (8), warm water (16) and
        // circulation (32) all lie within the limit.
        m_doc.getStrangData(0).MaxPipeType = 32;
        m_drawing = m_doc.getDrawing();
        ASSERT_TRUE(m_drawing->prepare());
        // Outlet block files of every count, all drawn alike, in a folder of this test's own:
        // tests running side by side would otherwise rewrite the files while another reads them.
        m_folder = m_outlets.path();
        // With an empty folder the paths below would become relative, and the copies would land in
        // the working directory.
        ASSERT_FALSE(m_folder.empty());
        // Each file holds the same valve drawing, so only the name tells the blocks apart. That is
        // enough for tests of names and positions; tests that need real outlet points switch to
        // the shipped folder.
        for (const char* name : {"VV_R01", "VV_R02", "VV_R03", "VV_L03", "VV_R16", "VV_L16"})
            std::filesystem::copy_file(kValve, m_folder / (std::string(name) + ".dxf"),
                                       std::filesystem::copy_options::overwrite_existing);
        m_drawing->fittingsFolder = CString((m_folder.string() + "/").c_str());
    }

    // A chain of the medium: the given symbol first, then `count` consumers; consumers whose
    // index is in `looped` have their loop flag set.
    std::unique_ptr<SG::tSymbolChain> chainOf(SG::tSymbol* first, int count, int medium,
                                              std::vector<int> looped = {})
    {
        // The chain belongs to the caller, but its symbols don't: `first` and the consumers must
        // outlive it.
        auto chain = std::make_unique<SG::tSymbolChain>(medium);
        // Passing null for `first` gives a chain that starts directly with the consumers.
        if (first)
            chain->addSymbol(first, true);
        // Resizing to the same count keeps the elements with their state and addresses, so several
        // chains of equal length can share them. A larger count may move the vector and leave
        // earlier chains with stale addresses.
        m_consumers.resize(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            SG::tSymbol& consumer = m_consumers[static_cast<std::size_t>(k)];
            consumer.setBlockName("S_WC");
            // The position reads storey 1, strand 0, side 1, and k as the running number, which
            // keeps the consumers' positions distinct.
            consumer.drawState.pos = SG::tSymbolPos(1, 0, 1, k);
            const bool loop = std::find(looped.begin(), looped.end(), k) != looped.end();
            // Both loop entries get the same value, so the result doesn't depend on which of the
            // two is read. They are written for unlooped consumers too, because the elements may
            // be left over from an earlier call.
            consumer.LoopMode[0] = consumer.LoopMode[1] = loop ? 1 : 0;
            chain->addSymbol(&consumer, true);
        }
        return chain;
    }

    // Borrowed from m_doc, which must outlive it; the fixture never deletes it.
    CSgDrawing* m_drawing = nullptr;
    win::test::TempDir m_outlets;
    std::filesystem::path m_folder;
    std::vector<SG::tSymbol> m_consumers;
};

} // namespace

// A consumer takes an outlet unless the one before it is looped. With three consumers and the
// first looped, consumer 0 takes an outlet, consumer 1 hangs on it and consumer 2 takes another,
// which makes 2.
TEST_F(SgManifoldBlocksTest, OutletsAreCountedWithoutTheConsumersBehindALoop)
{
    // Declared outside the loop so that it outlives the chains that are given its address.
    SG::tSymbol manifold;
    manifold.setBlockName("S_45_Manifold");
    struct Row {
        const char* name;
        bool inChain;
        int consumers;
        std::vector<int> looped;
        int outlets;
    };
    // The first row leaves the manifold out of the chain and expects the full 20: the count itself
    // isn't limited to 16, although the block chosen for 20 consumers is the one for 16.
    const Row rows[] = {
        {"twenty in a row, none looped", false, 20, {}, 20},
        {"from the manifold, none looped", true, 3, {}, 3},
        // The second hangs on the looped first; the third has its own outlet again.
        {"from the manifold, the first looped", true, 3, {0}, 2},
        {"from the manifold, two looped in series", true, 3, {0, 1}, 1},
        {"nothing fed", true, 0, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The chain is rebuilt for each row, since both the number of consumers and their loop
        // flags change.
        auto chain = chainOf(row.inChain ? &manifold : nullptr, row.consumers, 8, row.looped);
        EXPECT_EQ(m_drawing->countManifoldOutlets(*chain, manifold, 8), row.outlets);
    }
}

// Three media get identical chains and connection points on one manifold, so differences in the
// result can only come from the medium.
TEST_F(SgManifoldBlocksTest, FloorManifoldsGetAnOutletBlockForColdAndWarmWaterOnly)
{
    SG::tSymbol& floor = m_doc.getSymbol({1, 0, 1, 0});
    floor.setBlockName("S_45_Manifold");
    floor.drawState.pos = SG::tSymbolPos(1, 0, 1, 0);
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(floor);
    ASSERT_NE(armature, nullptr);
    // The three chains share m_consumers. This works because each asks for 3 consumers, so the
    // vector doesn't move after the first round.
    for (int medium : {8, 16, 32}) {
        SgDraw::tArmature::tMedium* record = armature->getMedium(medium, true);
        auto chain = chainOf(&floor, 3, medium);
        // The sub-chain has to be in the medium's record before the block is inserted: the insert
        // call gets only the symbol and the medium, and the 3 in the block name comes from the
        // three consumers.
        CSgDrawing::setSubChain(*record, chain);
        auto point = std::make_unique<SG::tAttrConn>();
        point->points[0] = Point3d(1000, 2000, 0);
        record->connections.push_back(std::move(point));
    }
    const ObjectId cold = m_drawing->insertFloorManifoldBlock(floor, 8);
    const ObjectId warm = m_drawing->insertFloorManifoldBlock(floor, 16);
    // Circulation has no outlet letter: nothing is loaded or drawn.
    EXPECT_TRUE(m_drawing->insertFloorManifoldBlock(floor, 32).isNull());
    // These stop the test if a block wasn't drawn, because the checks below index element 0.
    ASSERT_EQ(blocks("VV_R03").size(), 1u);
    ASSERT_EQ(blocks("VV_L03").size(), 1u);
    EXPECT_EQ(blocks("VV_R03")[0].id, cold);
    EXPECT_EQ(blocks("VV_L03")[0].id, warm);
    // Cold water 100 right of its point, warm water 100 left, both 100 below.
    EXPECT_TRUE(blocks("VV_R03")[0].at.isEqualTo({1100, 1900, 0}));
    EXPECT_TRUE(blocks("VV_L03")[0].at.isEqualTo({900, 1900, 0}));
    // Counts the whole model space, so a block drawn for circulation under some other name would
    // show up here too.
    EXPECT_EQ(modelSpace().size(), 2u);
}

// The connection type decides first and the number of consumers only afterwards. A ring with 5
// consumers still takes the two-outlet block for cold water, while single connections take one
// outlet per consumer, up to 16.
TEST_F(SgManifoldBlocksTest, ManifoldBlocksFollowTheConnectionType)
{
    // The plastic block isn't among the files copied in SetUp, so it is defined in the drawing
    // itself.
    defineSymbol("pex_starr", 10, 10, {});
    struct Row {
        const char* type;
        int medium;
        int consumers;
        const char* block;
    };
    // The last row has 20 consumers but expects "VV_R16": beyond 16 the largest bar is used. The
    // two ring rows differ only in medium, which shows that warm water takes the plastic block.
    const Row rows[] = {
        {"ConnType_Ring", 8, 5, "VV_R02"},     {"ConnType_Ring", 16, 5, "pex_starr"},
        {"ConnType_Reihe", 8, 5, "pex_starr"}, {"ConnType_Einzel", 8, 3, "VV_R03"},
        {"ConnType_Einzel", 8, 20, "VV_R16"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " " << row.medium);
        SG::tSymbol manifold;
        // The connection type is carried by the symbol's block name; there is no separate field
        // for it here.
        manifold.setBlockName(row.type);
        manifold.drawState.pos = SG::tSymbolPos(1, 0, 0, 0);
        manifold.drawState.insertionPoint = Point3d(3000, 4000, 0);
        auto chain = chainOf(&manifold, row.consumers, row.medium);
        // Points into the manifold's draw data, so it is valid only within this round of the loop,
        // like the manifold itself.
        auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(manifold);
        CSgDrawing::setSubChain(*armature->getMedium(row.medium, true), chain);
        const ObjectId id = m_drawing->insertManifoldBlock(manifold, row.medium, 0.0, 0.0);
        // The id is opened right below, so a null one has to end the test here.
        ASSERT_FALSE(id.isNull());
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        // A reference doesn't hold the block's name itself; it is read from the block definition
        // the reference points to.
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        EXPECT_EQ(block->name(), row.block);
        // The id is also kept in the medium's record, where later steps can find the drawn bar.
        EXPECT_EQ(armature->findMedium(row.medium)->blockId, id);
    }
}

TEST_F(SgManifoldBlocksTest, ARingDistributionGetsOneBlockPerLane)
{
    defineSymbol("pex_starr", 10, 10, {});
    // The editions that draw warm water first: the lane offsets are warm 0, circulation 50 and
    // cold water 100 (twice the layout distance).
    m_doc.EditionName = "Tarvex Standard";
    // Both calls come after the edition name is set, because the order of the media, and so the
    // lane offsets checked below, depends on it.
    m_drawing->fillMediaList();
    m_drawing->assignStrandMedia();
    SG::tSymbol& ring = m_doc.getSymbol({1, 0, 0, 0});
    ring.setBlockName("ConnType_Ring");
    ring.drawState.pos = SG::tSymbolPos(1, 0, 0, 0);
    ring.drawState.insertionPoint = Point3d(1000, 2000, 0);
    EXPECT_EQ(m_drawing->insertManifoldLaneBlocks(ring), 3);
    // On the left side the blocks step right by their offset and down by it; cold water takes
    // the standard block, warm water and circulation the plastic one.
    const std::vector<Reference> standard = blocks("VV_R01");
    // Index 0 is warm water at offset 0 and index 1 circulation at offset 50, so the checks also
    // fix the order in which the lanes are drawn.
    const std::vector<Reference> plastic = blocks("pex_starr");
    ASSERT_EQ(standard.size(), 1u);
    ASSERT_EQ(plastic.size(), 2u);
    // The offset goes right and down alike: cold water with 100 lands at (1000 + 100, 2000 - 100),
    // circulation with 50 at (1050, 1950).
    EXPECT_TRUE(standard[0].at.isEqualTo({1100, 1900, 0}));
    EXPECT_TRUE(plastic[0].at.isEqualTo({1000, 2000, 0}));
    EXPECT_TRUE(plastic[1].at.isEqualTo({1050, 1950, 0}));
    // The test puts no draw data on the ring, so a tArmature found here shows that the insertion
    // created it and recorded the block ids there.
    auto* armature = dynamic_cast<SgDraw::tArmature*>(ring.drawState.drawData.get());
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->findMedium(8)->blockId, standard[0].id);
}

// Mirrtext is a setting of the whole drawing. If drawing the heater changed it for good, texts
// mirrored later would turn out differently.
TEST_F(SgManifoldBlocksTest, AWaterHeaterLeavesTheMirroredTextSettingAsItFoundIt)
{
    // The component holds a nested tank block, which gives its extents.
    defineSymbol("TANK", 100, 600, {});
    // Both component names are defined alike, so the test doesn't depend on which of the two the
    // drawing picks.
    for (const char* name : {"X_TEKomponenteN_V2", "X_TEZKomponenteN_V2"}) {
        // Created anew for each name, because defineBlock takes over the entities.
        std::vector<std::unique_ptr<host::db::Entity>> parts;
        parts.push_back(
            std::make_unique<host::db::BlockReference>(Point3d(), db().findBlock("TANK")));
        defineBlock(name, std::move(parts));
    }
    // The heater function belongs to the sanitary drawing, so the general pointer is cast and the
    // cast checked before use.
    auto* sanitary = dynamic_cast<CSgDrawingSanitary*>(m_drawing);
    ASSERT_NE(sanitary, nullptr);
    // Both values are needed: code that left the setting at one fixed value would pass with one of
    // them and fail with the other.
    for (bool setting : {false, true}) {
        SCOPED_TRACE(setting);
        db().setMirrtext(setting);
        SG::tSymbol& heater = m_doc.getSymbol({0, 0, 1, 0});
        heater.setBlockName("WWB_Direkt");
        heater.drawState.pos = SG::tSymbolPos(0, 0, 1, 0);
        heater.drawState.insertionPoint = Point3d(500, 100, 0);
        ASSERT_TRUE(sanitary->drawWaterHeaterBlock(heater, CSgDrawing::kMeasureFlag));
        EXPECT_EQ(db().mirrtext(), setting);
    }
    // A block name without a heater component must be refused by the return value.
    SG::tSymbol other;
    other.setBlockName("S_WC");
    EXPECT_FALSE(sanitary->drawWaterHeaterBlock(other, 0)) << "no component for it";
}

namespace {

// Real drawings with their connection points, for tests that follow pipes to a bar's inlet or
// outlets. The copies made in SetUp contain only the valve.
const std::filesystem::path kShippedFittings =
    std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Fittings";

// A distribution feeding consumers on storey 1: the distribution at (1050, 600) with outlets
// 50 apart from x 1000 at y 500, the consumers 500 apart from x 2000 at y 2000, each with an
// inlet 20 left and an outlet 20 right of its point.
class SgManifoldChainTest : public SgManifoldBlocksTest {
protected:
    // Builds a point whose position and both end points coincide, so a pipe starts or ends at the
    // same place whichever of them is read.
    static std::unique_ptr<SG::tAttrConn> point(const Point3d& at, int medium)
    {
        auto conn = std::make_unique<SG::tAttrConn>();
        conn->data.position = conn->points[0] = conn->points[1] = at;
        conn->data.medium = static_cast<ConnTypes::EPipeType>(medium);
        return conn;
    }

    // A flat station whose drawing holds the station part "HS_TE_1" and its floor-heating
    // manifold "FBH_4", placed at (500, 700).
    SG::tSymbol& explodingFlatStation()
    {
        // The file only has to exist under the station's name. The parts the tests look for come
        // from the block of the same name defined below.
        const std::filesystem::path file = m_folder / "WoSt_HS.dxf";
        std::filesystem::copy_file(kShippedFittings / "VV_R02.dxf", file,
                                   std::filesystem::copy_options::overwrite_existing);
        // Both parts must be defined before the station, since its references look them up by
        // name.
        defineSymbol("HS_TE_1", 100, 100, {});
        defineSymbol("FBH_4", 50, 50, {});
        std::vector<std::unique_ptr<host::db::Entity>> parts;
        // The station part sits at the station's base point, so after exploding it lies exactly at
        // the insertion point (500, 700). The floor-heating manifold lies 300 to its right.
        parts.push_back(std::make_unique<host::db::BlockReference>(Point3d(0, 0, 0),
                                                                   db().findBlock("HS_TE_1")));
        parts.push_back(std::make_unique<host::db::BlockReference>(Point3d(300, 0, 0),
                                                                   db().findBlock("FBH_4")));
        defineBlock("WoSt_HS", std::move(parts));
        SG::tSymbol& station = m_doc.getSymbol({1, 0, 0, 0});
        station.setBlockName("WoSt");
        station.drawState.pos = SG::tSymbolPos(1, 0, 0, 0);
        station.drawState.insertionPoint = Point3d(500, 700, 0);
        return station;
    }

    // Builds the distribution, its three outlets and three consumers, and sets the drawing's
    // current medium and layer. The caller still has to set the chain's sortLevel. It appends to
    // the distribution's outlets, so the symbol's draw state must be reset before a second call.
    std::unique_ptr<SG::tSymbolChain> distributionChain(const char* type, int medium,
                                                        std::vector<int> looped = {})
    {
        SG::tSymbol& distribution = m_doc.getSymbol({1, 0, 0, 0});
        distribution.setBlockName(type);
        distribution.drawState.pos = SG::tSymbolPos(1, 0, 0, 0);
        distribution.drawState.insertionPoint = Point3d(1050, 600, 0);
        auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(distribution);
        // A reference to the list in the medium's record, so the points pushed below go straight
        // into the distribution's draw data.
        auto& outlets = armature->getMedium(medium, true)->connections;
        for (int k = 0; k < 3; ++k)
            outlets.push_back(point({1000.0 + 50 * k, 500, 0}, medium));
        // Makes chainOf create new consumers. Kept ones would still hold the connection points of
        // an earlier call, and the new points would be added behind them. Chains from earlier
        // calls lose their consumers here.
        m_consumers.clear();
        auto chain = chainOf(&distribution, 3, medium, std::move(looped));
        for (int k = 0; k < 3; ++k) {
            SG::tSymbol& consumer = m_consumers[static_cast<std::size_t>(k)];
            consumer.drawState.insertionPoint = Point3d(2000.0 + 500 * k, 2000, 0);
            // The inlet goes in first and the outlet second; consumer 0 at x 2000 gets them at
            // 1980 and 2020.
            auto& own = m_drawing->getConnectionList(consumer, medium);
            own.push_back(
                point(consumer.drawState.insertionPoint - host::geom::Vector3d(20, 0, 0), medium));
            own.push_back(
                point(consumer.drawState.insertionPoint + host::geom::Vector3d(20, 0, 0), medium));
        }
        // drawManifoldChain isn't told the medium or the layer by its arguments, so both have to
        // be set on the drawing beforehand.
        m_drawing->effectiveMedium = medium;
        m_drawing->currentPipeLayer = db().findLayer("0");
        return chain;
    }
};

} // namespace

// The first consumer takes the outlet farthest right, at x 1100, the next ones 1050 and 1000. When
// the second is looped, the third pipe starts at the second's outlet, x 2520, and stays on its
// level 967 instead of leaving the distribution at 934.
TEST_F(SgManifoldChainTest, SingleConnectionsStepDownUnlessALoopCarriesTheNext)
{
    // The chain's level h = 1000; each consumer without a loop lowers the next pipe by 33.
    struct Row {
        const char* name;
        std::vector<int> looped;
        std::vector<std::pair<Point3d, Point3d>> pipes;
        std::vector<double> absent;
    };
    // `absent` lists heights at which no horizontal line may lie. 934 is the level the third pipe
    // would have if the loop were ignored.
    const Row rows[] = {
        {"none looped",
         {},
         {{{1100, 1000, 0}, {1980, 1000, 0}},
          {{1050, 967, 0}, {2480, 967, 0}},
          {{1000, 934, 0}, {2980, 934, 0}}},
         {}},
        {"the second looped",
         {1},
         {{{1100, 1000, 0}, {1980, 1000, 0}},
          {{1050, 967, 0}, {2480, 967, 0}},
          {{2520, 967, 0}, {2980, 967, 0}}},
         {934}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Two of the expected pipes are the same in both rows, and the first row draws one at 934.
        // Lines left over would satisfy or break the second row's checks.
        for (host::db::ObjectId id : modelSpace())
            host::db::ObjectPtr<host::db::Entity>(id, host::db::OpenMode::ForWrite)->erase();
        // Drops the distribution's outlets from the previous row; without this the second row
        // would have six instead of three. The position and insertion point go too, and
        // distributionChain sets them again.
        m_doc.getSymbol({1, 0, 0, 0}).drawState.reset();
        auto chain = distributionChain("ConnType_Einzel", 8, row.looped);
        chain->sortLevel = 1000;
        m_drawing->drawManifoldChain(*chain, -1);
        for (const auto& [a, b] : row.pipes)
            EXPECT_FALSE(findLine(a, b, "").isNull()) << a.x << "," << a.y;
        // Both ends must lie at the height for a match, so a vertical pipe that merely passes or
        // touches it doesn't count.
        for (double y : row.absent)
            for (const Segment& s : segments())
                EXPECT_FALSE(s.a.y == y && s.b.y == y) << y;
    }
}

// In a row only the first consumer is fed by the distribution; each following pipe runs from the
// outlet of one consumer (x + 20) to the inlet of the next (x - 20).
TEST_F(SgManifoldChainTest, ARowConnectsEachConsumerToTheNextAndRisesForALowerSlot)
{
    auto chain = distributionChain("ConnType_Reihe", 8);
    chain->sortLevel = 1000;
    // The third consumer stands in a lower slot than the second: its pipe runs 33 higher.
    m_doc.getSymbol({1, 0, 0, 0}).slot = 0;
    // The slots run 0, 1, 5, 2. The steps up to 1 and 5 leave the level at 1000; only the step
    // back from 5 to 2 raises the pipe, to 1000 + 33 = 1033.
    m_consumers[0].slot = 1;
    m_consumers[1].slot = 5;
    m_consumers[2].slot = 2;
    m_drawing->drawManifoldChain(*chain, -1);
    EXPECT_FALSE(findLine({1100, 1000, 0}, {1980, 1000, 0}, "").isNull());
    EXPECT_FALSE(findLine({2020, 1000, 0}, {2480, 1000, 0}, "").isNull());
    EXPECT_FALSE(findLine({2520, 1033, 0}, {2980, 1033, 0}, "").isNull());
}

// Two draws work together here: the warm chain leaves its pipe and a tee point in tempOptimised,
// and the circulation chain drawn afterwards uses them. The warm chain therefore has to come
// first.
TEST_F(SgManifoldChainTest, ATemperatureOptimisedWarmChainLeavesTheTeeOfItsCirculation)
{
    // The tee "FIT_TF" is loaded from the shipped folder; the fixture's own folder holds only
    // outlet bars.
    m_drawing->fittingsFolder = CString((kShippedFittings.string() + "/").c_str());
    m_doc.getStrang(1, 0).PipesPos[0] = 2;
    // Gives the 4850 expected below: 5000 less 150.
    m_doc.getStorey(1).runtime[kTopLevel] = 5000;
    // Also sets the current medium to 16 and fills m_consumers, which the circulation chain uses
    // again further down.
    auto warm = distributionChain("ConnType_Einzel", 16);
    warm->sortLevel = 1000;
    // Only the first consumer takes part.
    warm->setSymbolActive(&m_consumers[1], false);
    warm->setSymbolActive(&m_consumers[2], false);
    m_drawing->drawManifoldChain(*warm, -1);
    // The corner lies 150 below the storey's top, halfway between the distribution and the
    // consumer (1525); the warm pipe turns there up and runs across at 4850 to the consumer's
    // inlet; the tee point lies 150 short of that end.
    EXPECT_FALSE(findLine({1100, 1000, 0}, {1525, 1000, 0}, "").isNull());
    EXPECT_FALSE(findLine({1525, 1000, 0}, {1525, 4850, 0}, "").isNull());
    EXPECT_FALSE(findLine({1525, 4850, 0}, {1980, 4850, 0}, "").isNull());
    // A reference to the drawing's own state, not a copy, so later draws change what it shows.
    const CSgDrawing::tTempOptimised& state = m_drawing->tempOptimised;
    EXPECT_TRUE(state.teePoint.isEqualTo({1830, 4850, 0}));
    // Without a warm pipe the circulation would have nothing to set its tee into, so the test
    // stops here.
    ASSERT_FALSE(state.warmPipe.isNull());

    // The circulation sets the shipped tee into the warm pipe there.
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(m_doc.getSymbol({1, 0, 0, 0}));
    // The circulation's outlets lie 50 below the warm ones, at y 450, matching its chain level of
    // 950 against 1000.
    for (int k = 0; k < 3; ++k)
        armature->getMedium(32, true)->connections.push_back(point({1000.0 + 50 * k, 450, 0}, 32));
    // Built by hand, because a second distributionChain call would clear the consumers the warm
    // chain still points to.
    auto circulation = std::make_unique<SG::tSymbolChain>(32);
    circulation->addSymbol(&m_doc.getSymbol({1, 0, 0, 0}), true);
    circulation->addSymbol(&m_consumers[0], true);
    circulation->sortLevel = 950;
    m_drawing->getConnectionList(m_consumers[0], 32).push_back(point({2000, 1980, 0}, 32));
    // The warm chain left the medium at 16, so it has to be switched before the circulation is
    // drawn.
    m_drawing->effectiveMedium = 32;
    m_drawing->drawManifoldChain(*circulation, -1);
    const std::vector<Reference> tees = blocks("FIT_TF");
    ASSERT_EQ(tees.size(), 1u);
    EXPECT_TRUE(tees[0].at.isEqualTo({1830, 4850, 0}));

    // A new draw starts without the last draw's warm pipe.
    m_drawing->beginChainDrawing();
    EXPECT_TRUE(m_drawing->tempOptimised.warmPipe.isNull());
}

// One call draws the outlet bar, the feed line, the meter with its valve and the consumers' pipes.
// The shipped bar is needed because the pipes start at its real connection points.
TEST_F(SgManifoldChainTest, AFloorManifoldGetsItsShippedBarMeterValveAndConsumerPipes)
{
    m_drawing->fittingsFolder = CString((kShippedFittings.string() + "/").c_str());
    // The meter is defined here with its two connection points 100 to either side of its base
    // point.
    defineSymbol("S_Wasserzaehler_CHE", 100, 50, {{"P1", {-100, 0, 0}}, {"P2", {100, 0, 0}}});
    // Enters the consumers' pipe level below: 90 + 1000 + 99 = 1189.
    m_doc.getStorey(1).runtime[kBaseLevel] = 1000;
    m_drawing->currentPipeLayer = db().findLayer("0");
    m_drawing->effectiveMedium = 8;
    SG::tSymbol& floor = m_doc.getSymbol({1, 0, 1, 0});
    floor.setBlockName("S_45_Manifold_WZ_K");
    floor.drawState.pos = SG::tSymbolPos(1, 0, 1, 0);
    floor.drawState.insertionPoint = Point3d(1000, 1900, 0);
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(floor);
    SgDraw::tArmature::tMedium* record = armature->getMedium(8, true);
    // Its own point is fed by the riser already.
    record->connections.push_back(point({1000, 2000, 0}, 8));
    record->connections.back()->used = 1;
    auto chain = chainOf(&floor, 2, 8);
    // The consumers stand at x 1150 and 1300, so their inlets lie at 1130 and 1280. The first
    // inlet is left of its outlet at 1150, so that pipe runs backwards.
    for (int k = 0; k < 2; ++k) {
        SG::tSymbol& consumer = m_consumers[static_cast<std::size_t>(k)];
        consumer.drawState.insertionPoint = Point3d(1150.0 + 150 * k, 2500, 0);
        auto& own = m_drawing->getConnectionList(consumer, 8);
        own.push_back(point(consumer.drawState.insertionPoint - host::geom::Vector3d(20, 0, 0), 8));
        own.push_back(point(consumer.drawState.insertionPoint + host::geom::Vector3d(20, 0, 0), 8));
    }
    // From here on the chain is reached through the record, which is also where the draw call
    // takes it from.
    CSgDrawing::setSubChain(*record, chain);
    m_drawing->drawFloorManifoldChain(*record->subChain);

    // Two outlets: the shipped "VV_R02" 100 right of and below the manifold's point, its inlet
    // at its base point led across to the manifold's x.
    const std::vector<Reference> bar = blocks("VV_R02");
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_TRUE(bar[0].at.isEqualTo({1100, 1900, 0}));
    EXPECT_EQ(record->blockId, bar[0].id);
    // The bar stands at x 1100, so a 100 long line has to lead back to the manifold's x of 1000.
    EXPECT_FALSE(findLine({1100, 1900, 0}, {1000, 1900, 0}, "").isNull());
    // "Manifold_WZ_K" after the first letter: a cold-water meter 100 below the feed line, the
    // valve 150 below it, turned a quarter.
    const std::vector<Reference> meter = blocks("S_Wasserzaehler_CHE");
    ASSERT_EQ(meter.size(), 1u);
    EXPECT_TRUE(meter[0].at.isEqualTo({1000, 1800, 0}));
    const std::vector<Reference> valve = blocks("S_VALVE");
    ASSERT_EQ(valve.size(), 1u);
    // Measured from the meter, not from the feed line: 1900 - 100 = 1800 for the meter, then 1800
    // - 150 = 1650.
    EXPECT_TRUE(valve[0].at.isEqualTo({1000, 1650, 0}));
    EXPECT_NEAR(host::db::ObjectPtr<host::db::BlockReference>(valve[0].id)->rotation(),
                1.5707963267948966, 1e-12);
    // The consumers from the bar's outlets (50 above it, 50 and 100 from its inlet) at
    // L = 90 + 1000 + 3 x 33 = 1189, the second 33 lower.
    EXPECT_FALSE(findLine({1150, 1189, 0}, {1130, 1189, 0}, "").isNull());
    // The second pipe starts 50 further along the bar, at x 1200, and lies at 1189 - 33 = 1156.
    EXPECT_FALSE(findLine({1200, 1156, 0}, {1280, 1156, 0}, "").isNull());
}

// A left-handed file on the right side is replaced by its right-handed twin; only a file without a
// side is mirrored there. The catalogue row shows that a station whose stored path no longer
// exists is found through its catalogue key.
TEST_F(SgManifoldChainTest, AFlatStationIsDrawnFromTheFileOfItsSide)
{
    // Station files: a left-handed one with its right-handed twin, and one without a side.
    const std::filesystem::path folder = m_folder / "Stationen";
    std::filesystem::create_directories(folder);
    // The sources are ordinary outlet bars. Only the file names matter here, since the test checks
    // names, position and mirroring.
    for (const auto& [from, to] : {std::pair("VV_R02", "WoSt_L"), std::pair("VV_L02", "WoSt_R"),
                                   std::pair("VV_R03", "WoSt")})
        std::filesystem::copy_file(kShippedFittings / (std::string(from) + ".dxf"),
                                   folder / (std::string(to) + ".dxf"),
                                   std::filesystem::copy_options::overwrite_existing);
    // A catalogue that moved: its stations lie in its own "Stationen" folder now.
    const std::filesystem::path catalogs = m_folder / "Kataloge";
    std::filesystem::create_directories(catalogs / "Wost" / "Stationen");
    // The KEY entry ties this folder to the "CatId" in the station data. The temporary stream
    // closes at the end of the statement, so the file is complete before the catalogue folder is
    // set.
    std::ofstream(catalogs / "Wost" / "Katalog.infx") << "<Katalog>\nKEY=WOST\n</Katalog>\n";
    std::filesystem::copy_file(kShippedFittings / "VV_R04.dxf",
                               catalogs / "Wost" / "Stationen" / "WoSt_Kat.dxf",
                               std::filesystem::copy_options::overwrite_existing);
    // The catalogue manager is one shared instance, so this setting reaches beyond the test and is
    // cleared at its end.
    tvxCatalogManager::instance().setCatalogFolder(CString(catalogs.string().c_str()));

    // A null `catalog` leaves the catalogue key out of the station data; a null `block` means that
    // drawing must fail.
    struct Row {
        const char* name;
        int side;
        std::string file;
        const char* catalog;
        const char* block;
        bool mirrored;
    };
    // Joining with an empty name leaves a separator at the end, so the file names can simply be
    // appended.
    const std::string here = (folder / "").string();
    // The paths end in ".dwg" while only ".dxf" files exist in the folder, so the rows also depend
    // on the loader accepting the ".dxf" of the same name.
    const Row rows[] = {
        {"left-handed file on the right side", 1, here + "WoSt_L.dwg", nullptr, "WoSt_R", false},
        {"left-handed file on the left side", 0, here + "WoSt_L.dwg", nullptr, "WoSt_L", false},
        {"file without a side on the right", 1, here + "WoSt.dwg", nullptr, "WoSt", true},
        {"file without a side on the left", 0, here + "WoSt.dwg", nullptr, "WoSt", false},
        {"moved catalogue", 0, "C:\\Alt\\Kataloge\\Stationen\\WoSt_Kat.dwg", "WOST", "WoSt_Kat",
         false},
        {"missing file", 0, here + "Fehlt.dwg", nullptr, nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SG::tSymbol& station = m_doc.getSymbol({1, 0, row.side, 0});
        station.setBlockName("WoSt");
        station.drawState.pos = SG::tSymbolPos(1, 0, row.side, 0);
        station.drawState.insertionPoint = Point3d(500, 700, 0);
        // The rows for one side share a symbol. Without this the row for the file that doesn't
        // exist would still see the entity of the row before it.
        station.drawState.entityId = ObjectId();
        basekit::CNode tree("DrawStation");
        tree.AddLeaf("BlockFile2D", row.file.c_str());
        if (row.catalog)
            tree.AddLeaf("CatId", row.catalog);
        // The station data travels as text: the tree is written into the symbol, and
        // drawFlatStationBlock gets its file and catalogue key from there.
        tree.WriteToString(station.getWaterHeaterText());
        EXPECT_EQ(m_drawing->drawFlatStationBlock(station, 0), row.block != nullptr);
        // Nothing was drawn, so there is no reference to open, and the remaining checks are
        // skipped.
        if (!row.block) {
            EXPECT_TRUE(station.drawState.entityId.isNull());
            continue;
        }
        host::db::ObjectPtr<host::db::BlockReference> ref(station.drawState.entityId);
        ASSERT_TRUE(ref);
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        EXPECT_EQ(block->name(), row.block);
        EXPECT_TRUE(ref->position().isEqualTo({500, 700, 0}));
        // A negative x scale is how a mirrored reference shows. The right-handed twin must not
        // have one, or it would be turned back into a left-handed station.
        EXPECT_EQ(ref->scaleFactors().sx < 0, row.mirrored);
    }
    // Uses a position no row above has touched, so the symbol carries no station text.
    SG::tSymbol& bare = m_doc.getSymbol({1, 0, 0, 1});
    bare.setBlockName("WoSt");
    EXPECT_FALSE(m_drawing->drawFlatStationBlock(bare, 0)) << "no station data";
    // Otherwise later tests in the same process would look for catalogues in this test's temporary
    // folder.
    tvxCatalogManager::instance().setCatalogFolder(CString());
}

// The drawing code computes where pipes start from the connection points inside the shipped
// blocks. These checks tie the files to those numbers, so an edited block shows up here and not as
// a shifted pipe.
TEST_F(SgManifoldBlocksTest, ShippedBlocksCarryTheConnectionPointsTheDrawingLooksFor)
{
    const std::filesystem::path data = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";
    CConnEngine* engine = CConnEngine::getInstance();
    auto check = [&](const std::filesystem::path& file, const std::string& name, std::size_t count,
                     std::vector<std::pair<const char*, Point3d>> tagged) {
        SCOPED_TRACE(name);
        const ObjectId block =
            BlockDefLoad(CString((file / (name + ".dwg")).string().c_str()), CString(name.c_str()));
        ASSERT_FALSE(block.isNull());
        // Inserted at the origin without rotation, so the points read back equal the coordinates
        // inside the block.
        const ObjectId ref = TarvexInsert(CString(name.c_str()), Point3d());
        ConnTypes::AttrArray points;
        engine->getConnections(ref, 0xFFFF, true, points);
        EXPECT_EQ(points.size(), count);
        for (const auto& [tag, at] : tagged) {
            // A point of any medium ("P...") by its tag, a medium's point by its medium.
            ConnTypes::tAttrData found;
            // Tags starting with "P" are looked up by name. Others, such as "VL1", are first
            // turned into a medium, and the point of that medium is then taken.
            if (tag[0] == 'P') {
                ASSERT_TRUE(engine->findConnectionByTag(ref, tag, found)) << tag;
            } else {
                const ConnTypes::EPipeType medium = engine->getAttributeMedium(tag, "");
                for (const ConnTypes::tAttrData& p : points)
                    if (p.medium == medium)
                        found = p;
            }
            EXPECT_TRUE(found.position.isEqualTo(at)) << tag;
        }
    };
    // Every outlet bar the builder can name: the inlet at the base point, the far end 50 per
    // outlet and 50 more along the bar, one point per outlet.
    for (int side : {0, 1})
        for (int n = 1; n <= 16; ++n) {
            // For side 0 and n = 3 the far end is 50 x 4 = 200, the first outlet lies at 200 / 4 =
            // 50, and there are 3 + 2 = 5 points. Side 1 is the same to the left, with -200 and
            // -50.
            const double end = (side == 0 ? 50.0 : -50.0) * (n + 1);
            check(data / "Fittings", manifoldOutletBlockName(side, n).str(),
                  static_cast<std::size_t>(n) + 2,
                  {{"P1", {0, 0, 0}}, {"P2", {end, 0, 0}}, {"P3", {end / (n + 1), 50, 0}}});
        }
    // Every floor-heating manifold a dialog can ask for, 1 to 24 circuits, in front view and
    // (for plans) from above.
    for (int n = 1; n <= 24; ++n) {
        // The connections move left as circuits are added: for n = 4 they lie at x = -25 x 5 - 50
        // = -175. The front and top views share this x and differ only in height.
        check(data / "PTManifolds", floorHeatingManifoldBlockName(n).str(), 2,
              {{"VL1", {-25.0 * (n + 1) - 50, 300, 0}}, {"RL1", {-25.0 * (n + 1) - 50, 200, 0}}});
        CString top;
        // The number has two digits, so 4 circuits give "FBHVDL04".
        top.Format("FBHVDL%02d", n);
        check(data / "PTManifolds", top.str(), 2,
              {{"VL1", {-25.0 * (n + 1) - 50, 75, 0}}, {"RL1", {-25.0 * (n + 1) - 50, 35, 0}}});
    }
    const std::filesystem::path symbols = data / "Symbol Toolbars";
    for (const char* trade : {"Sanitaer", "Heizung"})
        check(symbols / trade / "Symbols", "pex_starr", 3, {{"P3", {0, 50, 0}}});
    // The bend's name depends on the trade, and each trade's file must be in its own symbol folder
    // with its ends 5 to either side.
    for (int trade : {CSgFiler::kSanitary, CSgFiler::kHeating, CSgFiler::kGas}) {
        const char* folder = trade == CSgFiler::kSanitary  ? "Sanitaer"
                             : trade == CSgFiler::kHeating ? "Heizung"
                                                           : "Gas";
        check(symbols / folder / "Symbols", riserBendBlockName(trade).str(), 2,
              {{"P1", {-5, 0, 0}}, {"P2", {5, 0, 0}}});
    }
    check(symbols / "Sanitaer" / "Symbols", "S_98", 1, {{"SW1", {0, 0, 0}}});
    check(symbols / "Sanitaer" / "Symbols", "S_RBL", 1, {{"P1", {0, 0, 0}}});
}

// The manifold stands in the basement and feeds both storeys. A consumer on its own storey gets a
// pipe below the basement's ceiling, those upstairs get theirs below their floor.
TEST_F(SgManifoldChainTest, APipeRunManifoldFeedsEachSideAtItsBranchLevel)
{
    // Basement levels 0 / 100 / 2800, first floor 3000 / 3100 / 5800; cold water lies in the
    // third lane, 100 (twice the layout distance) below the first.
    for (int i = 0; i < 2; ++i) {
        SG::tStorey& storey = m_doc.getStorey(i);
        storey.runtime[kBaseLevel] = 3000.0 * i;
        storey.runtime[kFloorLevel] = 3000.0 * i + 100;
        storey.runtime[kTopLevel] = 3000.0 * i + 2800;
    }
    m_drawing->effectiveMedium = 8;
    m_drawing->currentPipeLayer = db().findLayer("0");
    // The riser section's length of 4 is counted only for pipes that leave the basement, which the
    // sums at the end rely on.
    m_doc.getStrang(0, 0).Section.Length = 4;
    SG::tSymbol& manifold = m_doc.getSymbol({0, 0, 1, 0});
    manifold.setBlockName("S_PipeRunManifold");
    manifold.drawState.pos = SG::tSymbolPos(0, 0, 1, 0);
    manifold.drawState.insertionPoint = Point3d(520, 2800, 0);
    // The outlets lie at x 500, 520 and 540 and are used from the right: the basement consumer
    // gets 540, the first one upstairs 520 and the second 500.
    auto& outlets = m_drawing->getConnectionList(manifold, 8);
    for (int k = 0; k < 3; ++k)
        outlets.push_back(point({500.0 + 20 * k, 2700, 0}, 8));
    // One consumer beside the manifold in the basement, two on the first floor.
    const SG::tSymbolPos places[] = {{0, 0, 1, 1}, {1, 0, 1, 0}, {1, 0, 1, 1}};
    const Point3d at[] = {{1000, 2000, 0}, {1500, 3500, 0}, {2000, 3500, 0}};
    // The chain is built by hand because chainOf puts its consumers on storey 1 only. The vector
    // gets its full size before the loop, so the addresses handed out there stay valid.
    m_consumers.resize(3);
    auto chain = std::make_unique<SG::tSymbolChain>(8);
    chain->addSymbol(&manifold, true);
    for (std::size_t k = 0; k < 3; ++k) {
        SG::tSymbol& consumer = m_consumers[k];
        consumer.setBlockName("S_WC");
        consumer.LoopMode[0] = 0;
        consumer.drawState.pos = places[k];
        consumer.drawState.insertionPoint = at[k];
        // Different lengths for the two sections, so the sums show that both were added: 1 + 2 =
        // 3.
        consumer.Section0.Length = 1;
        consumer.Section1.Length = 2;
        m_drawing->getConnectionList(consumer, 8).push_back(point(at[k], 8));
        chain->addSymbol(&consumer, true);
    }
    m_drawing->drawPipeRunManifoldChain(*chain, manifold);

    // Beside the manifold: the basement's top 2800 - 25 - 100, raised by 175. Upstairs: the
    // floor 3100 - 25 - 100 for the first, 33 lower for the next on the same side.
    const ObjectId basement = findLine({540, 2850, 0}, {1000, 2850, 0}, "");
    const ObjectId first = findLine({520, 2975, 0}, {1500, 2975, 0}, "");
    const ObjectId second = findLine({500, 2942, 0}, {2000, 2942, 0}, "");
    ASSERT_FALSE(basement.isNull());
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // Each pipe carries its consumer's sections; upstairs the basement's riser section too.
    auto length = [&](const ObjectId& pipe) {
        for (const tDrawnSection& s : m_drawing->getDrawnSections())
            if (s.pipe == pipe)
                return s.section.Length;
        // No real length is negative, so a pipe without a drawn section can't match an expected
        // sum by chance.
        return -1.0;
    };
    EXPECT_EQ(length(basement), 3);
    // 1 + 2 from the consumer and 4 from the basement's riser section make 7; the basement
    // consumer stays at 3.
    EXPECT_EQ(length(first), 7);
    EXPECT_EQ(length(second), 7);
}

// The manifold interrupts a pipe of a chain that runs past it: connectChain sets the bar, shortens
// the caller's line and draws the link between them.
TEST_F(SgManifoldChainTest, APipeRunManifoldSetsItsBarOnThePassingPipe)
{
    m_drawing->fittingsFolder = CString((kShippedFittings.string() + "/").c_str());
    m_drawing->effectiveMedium = 8;
    m_drawing->currentPipeLayer = db().findLayer("0");
    auto* sanitary = dynamic_cast<CSgDrawingSanitary*>(m_drawing);
    ASSERT_NE(sanitary, nullptr);
    SG::tSymbol& manifold = m_doc.getSymbol({0, 0, 0, 0});
    manifold.setBlockName("S_PipeRunManifold");
    manifold.drawState.pos = SG::tSymbolPos(0, 0, 0, 0);
    manifold.drawState.insertionPoint = Point3d(1500, 0, 0);
    // The symbol owns this object; `data` below only borrows it and becomes invalid when the draw
    // data is replaced.
    manifold.drawState.drawData = std::make_unique<CSgPipeRunManifold>();
    auto* data = dynamic_cast<CSgPipeRunManifold*>(manifold.drawState.drawData.get());
    // Ties the object to the drawing and to its symbol before the first connectChain call, which
    // receives neither of them.
    EXPECT_EQ(data->setDrawing(sanitary, manifold), 1);
    SG::tSymbolChain passing(8);
    SG::tSymbolEntity& part = passing.addSymbol(&manifold, true);
    // The line is passed on and changed: its end moves to where the passing pipe has to stop.
    tLineSeg line(Point3d(0, 1000, 0), Point3d(2000, 1000, 0));
    EXPECT_FALSE(data->connectChain(passing, part, line, 1)) << "nothing fed yet";

    // The fed chain holds only the manifold and no consumer, yet the one-outlet bar is expected,
    // so a bar has at least one outlet.
    auto fed = std::make_unique<SG::tSymbolChain>(8);
    fed->addSymbol(&manifold, true);
    CSgDrawing::setSubChain(*data->getMedium(8, true), fed);
    ASSERT_TRUE(data->connectChain(passing, part, line, 1));
    // One outlet: the shipped "VV_R01" 100 above the pipe, turned half round, so that its far
    // end "P2" lies 100 left of its inlet; the pipe ends 100 beyond that end and rises to it.
    const std::vector<Reference> bar = blocks("VV_R01");
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_TRUE(bar[0].at.isEqualTo({1500, 1100, 0}));
    EXPECT_NEAR(host::db::ObjectPtr<host::db::BlockReference>(bar[0].id)->rotation(),
                std::numbers::pi, 1e-12);
    // The half turn puts the far end at 1500 - 100 = 1400, and another 100 gives the new end at
    // 1300. From there one line rises to 1100 and another runs across to 1400.
    EXPECT_TRUE(line.m_end.isEqualTo({1300, 1000, 0}));
    EXPECT_FALSE(findLine({1400, 1100, 0}, {1300, 1100, 0}, "").isNull());
    EXPECT_FALSE(findLine({1300, 1100, 0}, {1300, 1000, 0}, "").isNull());
    // Drawn once: the next chain part finds the bar in place.
    EXPECT_TRUE(data->connectChain(passing, part, line, 1));
    // The second call got the line already shortened, and it still reports success without adding
    // another bar.
    EXPECT_EQ(blocks("VV_R01").size(), 1u);
}

// Exploding replaces the station's reference by its parts. The symbol must then point to a part
// that still exists, and "HS_TE_1" takes that role.
TEST_F(SgManifoldChainTest, AnExplodingFlatStationKeepsItsStationPartAsItsEntity)
{
    SG::tSymbol& station = explodingFlatStation();
    basekit::CNode tree("DrawStation");
    tree.AddLeaf("BlockFile2D", (m_folder / "WoSt_HS.dwg").string().c_str());
    tree.AddLeaf("Explode", 1);
    tree.WriteToString(station.getWaterHeaterText());

    // Measuring (flag 1) leaves the station whole.
    ASSERT_TRUE(m_drawing->drawFlatStationBlock(station, 1));
    ASSERT_EQ(blocks("WoSt_HS").size(), 1u);
    EXPECT_EQ(station.drawState.entityId, blocks("WoSt_HS")[0].id);
    // The measured station is erased by hand; left in place, it would make the check for an empty
    // "WoSt_HS" list fail after the real draw.
    host::db::ObjectPtr<host::db::Entity>(station.drawState.entityId, host::db::OpenMode::ForWrite)
        ->erase();

    ASSERT_TRUE(m_drawing->drawFlatStationBlock(station, 0));
    EXPECT_TRUE(blocks("WoSt_HS").empty()) << "the station's own reference goes";
    const std::vector<Reference> part = blocks("HS_TE_1");
    ASSERT_EQ(part.size(), 1u);
    // The symbol's id moves from the exploded reference to the station part, so later steps can
    // still attach data to the symbol's entity.
    EXPECT_EQ(station.drawState.entityId, part[0].id);
    EXPECT_TRUE(part[0].at.isEqualTo({500, 700, 0}));
    const std::vector<Reference> floorHeating = blocks("FBH_4");
    ASSERT_EQ(floorHeating.size(), 1u);
    // The expected layer comes from the helper that builds layer names, so the check doesn't
    // depend on how the name is spelled.
    EXPECT_EQ(CString(floorHeating[0].layer.c_str()),
              FrameworkHelpers::GetLayerNameFor("H", "SYMBOLE", "$OHNE$", true));
}

namespace {

// Takes the place of the heating module and records what is handed over; the functions the test
// doesn't need return neutral values.
class FloorHeatingModule : public CQxRnHeizung2 {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return this; }
    CString getDataFolder() override { return {}; }
    bool linkObjects(const CString&, const CString&) override { return false; }
    // The record comes as raw bytes with values at fixed offsets: doubles at 0, 24 and 200, and a
    // 32-bit integer at 208. It must therefore be at least 212 bytes long. Copying with memcpy
    // works whatever the alignment of the record.
    void setManifoldData(const CString& handle, const unsigned char* record) override
    {
        handles.push_back(handle);
        std::memcpy(&heatFlow, record, sizeof heatFlow);
        std::memcpy(&pressureLoss, record + 24, sizeof pressureLoss);
        std::memcpy(&volume, record + 200, sizeof volume);
        std::memcpy(&circuits, record + 208, sizeof circuits);
    }
    // Gets one entry per call, so its size also shows how often the module was told.
    std::vector<CString> handles;
    double heatFlow = 0, pressureLoss = 0, volume = 0;
    std::int32_t circuits = 0;
};

} // namespace

// Follows the station data along two paths: the floor-heating values to the module, the rest onto
// the station part. The second path is checked in the live drawing and again after saving and
// reading back.
TEST_F(SgManifoldChainTest, AFlatStationsDataGoesToTheHeatingModuleAndOntoItsEntity)
{
    SG::tSymbol& station = explodingFlatStation();
    // Writes a full station tree of the given type into the symbol. Apart from the type the data
    // is always the same, so different results come from the type alone.
    auto stationTree = [&](int type) {
        basekit::CNode tree("DrawStation");
        tree.AddLeaf("BlockFile2D", (m_folder / "WoSt_HS.dwg").string().c_str());
        tree.AddLeaf("Explode", 1);
        tree.AddLeaf("StationType", type);
        tree.AddLeaf("Mirror", 0);
        tree.AddChild(std::make_unique<basekit::CNode>("WOST"))->AddLeaf("Typ", "Regudis");
        tree.AddChild(std::make_unique<basekit::CNode>("PUMPEN_HZ"))
            ->AddChild(std::make_unique<basekit::CNode>("PUMPEN"))
            ->AddLeaf("Pumpe", "UPM3");
        // AddChild returns a pointer to a node that the tree keeps, so it may be used only while
        // the tree lives.
        basekit::CNode* fbh = tree.AddChild(std::make_unique<basekit::CNode>("FbhEed"));
        fbh->AddLeaf("waermestrom", 3200.0);
        fbh->AddLeaf("druckverlust", 150.5);
        fbh->AddLeaf("volumen", 24.25);
        fbh->AddLeaf("heizkreise", 6);
        tree.AddChild(std::make_unique<basekit::CNode>("HzEed"))->AddLeaf("Q", 8.5);
        tree.AddChild(std::make_unique<basekit::CNode>("TwEed"))->AddLeaf("kv-Wert_PWC", 2.5);
        // Cleared first so that nothing of an earlier tree remains in the text when the type
        // changes.
        station.getWaterHeaterText().Empty();
        tree.WriteToString(station.getWaterHeaterText());
    };
    // Removes the parts of one draw, so that the next one can be checked for exactly one "FBH_4".
    auto eraseDrawn = [&] {
        for (const char* name : {"HS_TE_1", "FBH_4"})
            for (const Reference& r : blocks(name))
                host::db::ObjectPtr<host::db::Entity>(r.id, host::db::OpenMode::ForWrite)->erase();
    };

    // Without the heating module the station is drawn all the same.
    stationTree(0);
    ASSERT_TRUE(m_drawing->drawFlatStationBlock(station, 0));
    eraseDrawn();

    FloorHeatingModule module;
    // The store is shared by the whole process and keeps only the address. The module is passed as
    // its CQxRnModuleExports base, so the address stored is that of this base.
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR",
                                           static_cast<CQxRnModuleExports*>(&module));
    // The result is kept and checked only after the pointer has been cleared. A failing ASSERT
    // returns at once and would otherwise leave the store pointing at a local object that no
    // longer exists.
    const bool drawn = m_drawing->drawFlatStationBlock(station, 0);
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", nullptr);
    ASSERT_TRUE(drawn);
    const std::vector<Reference> floorHeating = blocks("FBH_4");
    ASSERT_EQ(floorHeating.size(), 1u);
    ASSERT_EQ(module.handles.size(), 1u);
    // The module gets the handle of the floor-heating manifold, not that of the station part.
    EXPECT_EQ(module.handles[0], CString(floorHeating[0].id.handle().toString().c_str()));
    EXPECT_EQ(module.heatFlow, 3200.0);
    EXPECT_EQ(module.pressureLoss, 150.5);
    EXPECT_EQ(module.volume, 24.25);
    EXPECT_EQ(module.circuits, 6);

    // The data stays on the station part and comes back from the saved drawing.
    const host::db::ObjectId entity = station.drawState.entityId;
    ASSERT_EQ(entity, blocks("HS_TE_1").at(0).id);
    // The name must match the one given to checkWithIndependentReader, since the file is read back
    // from this path.
    const std::filesystem::path saved =
        std::filesystem::temp_directory_path() / "tvx_flatstation.dxf";
    checkWithIndependentReader("tvx_flatstation.dxf");
    auto reread = host::dxf::readDxfFile(saved);
    ASSERT_TRUE(reread.ok()) << reread.error().message;
    // The database belongs to `reread`, which has to stay alive as long as file2 is used.
    host::db::Database& file2 = **reread;
    // An object id is valid only in its own database. The handle is kept in the saved drawing, so
    // it finds the same entity in both.
    const auto handle = entity.handle();
    for (host::db::Database* in : {&db(), &file2}) {
        const host::db::ObjectId id = in->getObjectId(handle);
        ASSERT_FALSE(id.isNull());
        // The records are read by position: index 7 must hold the 8.5 given as "Q" under "HzEed",
        // and index 17 of the water record the 2.5 from "TwEed".
        const SgXData::ResultBuffer heating = SgXData::readRecord(id, "TVX_HZ_BT");
        ASSERT_EQ(heating.size(), 20u) << "station type 0";
        EXPECT_EQ(heating[7].asDouble(), 8.5);
        const SgXData::ResultBuffer water = SgXData::readRecord(id, "TVX_TW_BT");
        ASSERT_EQ(water.size(), 31u);
        EXPECT_EQ(water[17].asDouble(), 2.5);
        // Bound to the database of this round, so the strings read come from the live drawing
        // first and then from the file.
        TARVEXVARS store(in);
        // ReadFromString hands over a new tree, which the unique_ptr deletes; the assertion
        // catches text that couldn't be read.
        std::unique_ptr<basekit::CNode> wost(
            basekit::CNode::ReadFromString(store.getString("WOST_DATEN", 4, id)));
        ASSERT_TRUE(wost);
        EXPECT_EQ(wost->GetStringLeafValue(nullptr, "Typ"), "Regudis");
        std::unique_ptr<basekit::CNode> pumps(
            basekit::CNode::ReadFromString(store.getString("PUMPENDATEN_WOST_HZ", 4, id)));
        ASSERT_TRUE(pumps);
        // What is stored is the inner "PUMPEN" node, without the "PUMPEN_HZ" node around it in the
        // station tree.
        EXPECT_EQ(pumps->GetName(), "PUMPEN");
        EXPECT_EQ(pumps->GetStringLeafValue(nullptr, "Pumpe"), "UPM3");
        EXPECT_TRUE(store.getString("PUMPENDATEN_WOST_Z", 4, id).IsEmpty()) << "no such pumps";
        std::unique_ptr<basekit::CNode> kept(
            basekit::CNode::ReadFromString(store.getString("DrawStation", 4, id)));
        ASSERT_TRUE(kept);
        // The remaining tree keeps simple settings such as "Explode" but loses its child nodes and
        // the path of the block file.
        EXPECT_EQ(kept->GetIntLeafValue(nullptr, "Explode"), 1);
        EXPECT_EQ(kept->GetChildCount(), 0) << "the parts stored apart are left out";
        EXPECT_EQ(kept->GetLeaf(CString("BlockFile2D")), nullptr);
    }

    // A station of another type keeps nothing.
    eraseDrawn();
    // Only the type changes from 0 to 2. The station is still drawn, but its entity gets neither
    // the records nor the stored tree.
    stationTree(2);
    ASSERT_TRUE(m_drawing->drawFlatStationBlock(station, 0));
    EXPECT_TRUE(SgXData::readRecord(station.drawState.entityId, "TVX_HZ_BT").empty());
    TARVEXVARS store(&db());
    EXPECT_TRUE(store.getString("DrawStation", 4, station.drawState.entityId).IsEmpty());
}
