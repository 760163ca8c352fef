// The house connection row on its own: which side it runs to, where each armature of the row
// stands and how the pipes join them.
#include "plantools/SchemeGenerator/drawing/CSgHouseConnection.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgTradeXData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnTrinkw.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/AssemblyFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class CSgHouseConnectionTest : public AssemblyFixture {
protected:
    void SetUp() override
    {
        SchemeStoreFixture::SetUp();
        for (const char* name :
             {"S_VALVE", "S_FILTER", "S_NONRETURN_VALVE_COMB", "S_HWZ_L", "S_HWZ_R"})
            ASSERT_TRUE(loadSanitaryBlock(name)) << name;
        setUpScheme(CSgFiler::kSanitary);
    }
    void place(SG::tSymbol& house, const char* block, int side, int slot)
    {
        house.setBlockName(block);
        house.type = SG::eHouseConnection;
        house.drawState.pos = {0, 0, side, slot};
        house.drawState.insertionPoint = Point3d(1000, 500, 0);
    }
    // A Swiss document with a garden valve and its house connection prepared at (1000, 500),
    // running to the right, its 5LU pipe 0.6 below the basement ceiling.
    void prepareGardenRow(SG::tSymbol& house, CSgHouseConnection& data)
    {
        ASSERT_TRUE(loadSanitaryBlock("S_VALVE_W_DRAIN"));
        m_doc.EditionName = "Quelmark";
        auto* sanitary = dynamic_cast<CSgDrawingSanitary*>(m_drawing);
        ASSERT_NE(sanitary, nullptr);
        sanitary->gardenValves.push_back(&m_gardenValve);
        SG::tHouseConnData values;
        values.ceilingDistance = 0.6;
        // A row without filter and pressure reducer: the garden branch leaves it first.
        values.filterReducerUnit = 1;
        values.filter = 0;
        values.reducer = 0;
        place(house, "HouseConnection", 1, 0);
        *house.getHouseConnData() = values;
        ASSERT_TRUE(data.prepare(m_drawing, house, nullptr));
    }
    // The component length recorded on the drawn line from a to b.
    double recordedLength(const Point3d& a, const Point3d& b)
    {
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Line> line(id);
                line && ((line->start().isEqualTo(a) && line->end().isEqualTo(b)) ||
                         (line->start().isEqualTo(b) && line->end().isEqualTo(a)))) {
                const SgXData::ResultBuffer record = SgXData::readRecord(id, "TVX_TW_BT");
                return record.size() >= 6 ? record[5].asDouble() : -1;
            }
        return -1;
    }
    std::vector<std::pair<std::string, double>> row()
    {
        std::vector<std::pair<std::string, double>> out;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                out.emplace_back(block ? block->name() : "", ref->position().x);
            }
        return out;
    }

    SG::tSymbol m_gardenValve;
};

} // namespace

TEST_F(CSgHouseConnectionTest, TheSideIsTheSymbolsOwnOrAwayFromWhatItFeeds)
{
    EXPECT_EQ(pickBySide(0, "L", "R"), "L");
    EXPECT_EQ(pickBySide(1, "L", "R"), "R");
    EXPECT_EQ(pickBySide(-1, "L", "R"), "");
    struct Row {
        int side, slot;
        bool withReference;
        int expected;
    } rows[] = {
        {0, 0, false, 0}, {1, 0, false, 1},
        {0, 1, true, 0}, // further out on the left than the counter in slot 0: before it
        {0, 0, true, 1}, // the same place counts as not before
        {1, 1, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.side << "/" << r.slot << "/" << r.withReference);
        SG::tSymbol house;
        place(house, "HouseConnection", r.side, r.slot);
        SG::tSymbol counter;
        counter.drawState.pos = {0, 0, 0, 0};
        CSgHouseConnection data;
        EXPECT_FALSE(data.isPrepared());
        EXPECT_FALSE(data.draw(house, true)) << "not prepared";
        ASSERT_TRUE(data.prepare(m_drawing, house, r.withReference ? &counter : nullptr));
        EXPECT_EQ(data.side, r.expected);
        house.drawState.pos.side = 1 - r.side;
        EXPECT_TRUE(data.prepare(m_drawing, house, nullptr));
        EXPECT_EQ(data.side, r.expected) << "prepared once";
    }
}

TEST_F(CSgHouseConnectionTest, TheStandardRowStandsAtItsDistancesAwayFromTheStrand)
{
    // S_VALVE reaches 200 either side of its point, the other armatures 100. Each distance is
    // taken from the outlet of the armature before: valve 200 from the point (inlet on it),
    // filter 256 on, non-return valve 178 on, meter 150 on.
    struct Row {
        int side;
        std::vector<std::pair<std::string, double>> blocks;
    } rows[] = {
        {1,
         {{"S_VALVE", 1200},
          {"S_FILTER", 1656},
          {"S_NONRETURN_VALVE_COMB", 1934},
          {"S_HWZ_R", 2184}}},
        {0,
         {{"S_VALVE", 800}, {"S_FILTER", 344}, {"S_NONRETURN_VALVE_COMB", 66}, {"S_HWZ_L", -184}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.side);
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Entity> e(id, host::db::OpenMode::ForWrite); e)
                (void)e->erase();
        SG::tSymbol house;
        place(house, "HouseConnection", r.side, 0);
        auto* data = SgDraw::getDrawData<CSgHouseConnection>(house);
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(data->prepare(m_drawing, house, nullptr));
        ASSERT_TRUE(data->draw(house, true));
        const auto drawn = row();
        ASSERT_EQ(drawn.size(), r.blocks.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].first, r.blocks[i].first);
            EXPECT_DOUBLE_EQ(drawn[i].second, r.blocks[i].second) << drawn[i].first;
        }
        // Pipes join each outlet to the next inlet: the distance less the next armature's
        // half length.
        const double s = r.side == 1 ? 1 : -1;
        const std::vector<std::pair<double, double>> pipes = {
            {1400, 1556}, {1756, 1834}, {2034, 2084}};
        ASSERT_EQ(lines().size(), pipes.size());
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            const double a = 1000 + s * (pipes[i].first - 1000);
            const double b = 1000 + s * (pipes[i].second - 1000);
            EXPECT_TRUE(lines()[i].first.isEqualTo(Point3d(a, 500, 0))) << i;
            EXPECT_TRUE(lines()[i].second.isEqualTo(Point3d(b, 500, 0))) << i;
        }
        // The meter is the symbol's entity; the extents run from the point to the meter's end.
        EXPECT_EQ(house.drawState.entityId, data->armatures.back()->findMedium(8)->blockId);
        EXPECT_DOUBLE_EQ(r.side == 1 ? house.drawState.extents.maxPoint().x
                                     : -house.drawState.extents.minPoint().x,
                         1284);
        EXPECT_EQ(data->armatures.size(), 4u);
    }
}

TEST_F(CSgHouseConnectionTest, AnUnknownHouseConnectionBlockDrawsNothing)
{
    SG::tSymbol house;
    place(house, "S_VALVE", 1, 0);
    CSgHouseConnection data;
    ASSERT_TRUE(data.prepare(m_drawing, house, nullptr));
    EXPECT_FALSE(data.draw(house, false));
    EXPECT_TRUE(row().empty());
    EXPECT_TRUE(lines().empty());
}

namespace {

// The drinking-water calculation as the installation hands it out, noting what it is given.
class HandOverTrinkw : public CQxRnTrinkw {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    bool circulationColourQuestion() override { return false; }
    bool getEntityMedia(const CString&, float&, float&) override { return false; }
    bool linkObjects(const CString&, const CString&) override { return false; }
    CString getLabelText(const CString&) override { return {}; }
    void setArmatureValues(const CString& handle, const std::vector<float>& values) override
    {
        given.emplace_back(handle, values);
    }
    std::vector<std::pair<CString, std::vector<float>>> given;
};

// The shipped valve block under the names of the Swiss armatures.
void loadAs(const char* name)
{
    const std::filesystem::path file = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" /
                                       "Symbol Toolbars" / "Sanitaer" / "Symbols" / "S_VALVE.dxf";
    ASSERT_FALSE(BlockDefLoad(CString(file.string().c_str()), name).isNull()) << name;
}

} // namespace

TEST_F(CSgHouseConnectionTest, TheSwissRowHandsItsArmaturesValuesToTheCalculation)
{
    for (const char* name : {"SIA410_FILTER_DRV", "SVGW_DEA", "SIA410_HWZ_R"})
        loadAs(name);
    m_doc.EditionName = "Quelmark";
    ASSERT_TRUE(m_doc.useSwissVariants());
    SG::tHouseConnData values;
    values.booster = 1;
    values.minPressure = 300000;
    for (const bool noCalculation : {false, true}) {
        SCOPED_TRACE(noCalculation);
        HandOverTrinkw module;
        NamedValueStore::instance().setPointer("QXRNTRINKW_PTR",
                                               static_cast<CQxRnModuleExports*>(&module));
        SG::tSymbol house;
        place(house, "HouseConnection", 1, 0);
        *house.getHouseConnData() = values;
        CSgHouseConnection data;
        ASSERT_TRUE(data.prepare(m_drawing, house, nullptr));
        ASSERT_TRUE(data.draw(house, noCalculation));
        NamedValueStore::instance().setPointer("QXRNTRINKW_PTR", nullptr);
        ASSERT_EQ(data.armatures.size(), 3u);
        if (noCalculation) {
            EXPECT_TRUE(module.given.empty());
            continue;
        }
        auto handle = [&](std::size_t i) {
            return CString(data.armatures[i]->findMedium(8)->blockId.handle().toString().c_str());
        };
        // The reducer's drop and setting, the booster's lift, then the meter's mode, minimum
        // pressure, pipe loss and meter loss, each with its own block's handle.
        const std::vector<std::pair<CString, std::vector<float>>> expected = {
            {handle(0), {static_cast<float>(values.getReducerPressureDrop()), 400000.0F}},
            {handle(1), {static_cast<float>(values.getBoosterLift())}},
            {handle(2), {0.0F, 300000.0F, 20000.0F, 65000.0F}},
        };
        EXPECT_EQ(module.given, expected);
    }
}

TEST_F(CSgHouseConnectionTest, TheGardenBranchRisesFromTheRowToThePipeRunEnd)
{
    SG::tSymbol house;
    CSgHouseConnection data;
    prepareGardenRow(house, data);
    SG::tSymbol end;
    end.setBlockName("PipeRunEnd");
    end.type = SG::ePipeRunEnd;
    end.drawState.insertionPoint = Point3d(1600, 2000, 0);
    SG::tSymbolChain chain(8);
    chain.addSymbol(&house, true);
    chain.addSymbol(&end, true);
    EXPECT_EQ(data.drawGardenBranch(chain, house, chain.entities[1]), 0) << "no branch yet";
    // Without a manifold the branch starts 150 along the row from the point (1000, 500) (no
    // filter or reducer moved the row's end) and rises 400.
    ASSERT_TRUE(data.draw(house, true));
    ASSERT_NE(data.gardenBranch, nullptr);
    EXPECT_TRUE(data.gardenBranch->m_start.isEqualTo(Point3d(1150, 500, 0)));
    EXPECT_TRUE(data.gardenBranch->m_end.isEqualTo(Point3d(1150, 900, 0)));
    EXPECT_TRUE(hasLine(Point3d(1000, 500, 0), Point3d(1150, 500, 0)));

    // It reaches 115 below the pipe-run end, turns to its x and up to its point; the drain
    // valve (200 either side) stands 200 above the start, so the branch runs on from its upper
    // end and nothing is left below it.
    ASSERT_EQ(data.drawGardenBranch(chain, house, chain.entities[1]), 1);
    EXPECT_EQ(row().back(), std::make_pair(std::string("S_VALVE_W_DRAIN"), 1150.0));
    EXPECT_TRUE(hasLine(Point3d(1150, 900, 0), Point3d(1150, 1885, 0)));
    EXPECT_TRUE(hasLine(Point3d(1150, 1885, 0), Point3d(1600, 1885, 0)));
    EXPECT_TRUE(hasLine(Point3d(1600, 1885, 0), Point3d(1600, 2000, 0)));
    // With the pipe from the branch to the meter beyond it.
    EXPECT_EQ(lines().size(), 5u);
    // The piece above the drain is the pipe 0.6 below the basement ceiling; the others count
    // as short.
    for (const auto& [a, b, length] :
         {std::tuple(Point3d(1150, 900, 0), Point3d(1150, 1885, 0), 0.6),
          std::tuple(Point3d(1150, 1885, 0), Point3d(1600, 1885, 0), 0.0001),
          std::tuple(Point3d(1600, 1885, 0), Point3d(1600, 2000, 0), 0.0001)})
        EXPECT_NEAR(recordedLength(a, b), length, 1e-12) << a.y;

    // A floor distribution or nothing further does not take the branch.
    SG::tSymbol other;
    other.setBlockName("S_WC");
    chain.entities[1].symbol = &other;
    EXPECT_EQ(data.drawGardenBranch(chain, house, chain.entities[1]), 0);
}

TEST_F(CSgHouseConnectionTest, TheGardenBranchRisesToTheOutletOfAFloorDistribution)
{
    // A floor distribution at (1600, 2000) takes the branch through its outlet block, turned
    // half round: "VV_L01" on the right side, "VV_R01" on the left (points P1 at the block's
    // point, P2 100 along the bar, P3 50 along and 50 up). Turned, the bar runs the other way
    // and P3 hangs below it. The branch rises from (1150, 500) to the bar's level and joins the
    // outlet nearest to its own foot at that level.
    const std::string shipped =
        (std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Fittings").string() + "/";
    struct Row {
        int side;
        const char* block; // nullptr: no outlet block to be had
        double outletX;
    } rows[] = {
        // P1 (1600, 2000) 450 away; P2 (1700, 2000) and P3 (1650, 1950) further.
        {1, "VV_L01", 1600},
        // P2 (1500, 2000) 350 away; P3 (1550, 1950) and P1 further.
        {0, "VV_R01", 1500},
        // Without an outlet block there is nothing to rise to: no branch is drawn.
        {0, nullptr, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.block ? r.block : "no block");
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Entity> e(id, host::db::OpenMode::ForWrite); e)
                (void)e->erase();
        m_drawing->fittingsFolder = CString((r.block ? shipped : "/nonexistent/").c_str());
        SG::tSymbol house;
        CSgHouseConnection data;
        prepareGardenRow(house, data);
        ASSERT_TRUE(data.draw(house, true));
        const std::size_t rowLines = lines().size();
        SG::tSymbol distribution;
        distribution.setBlockName("ConnType_Einzel");
        distribution.type = SG::eConnType;
        distribution.drawState.pos = {0, 0, r.side, 0};
        distribution.drawState.insertionPoint = Point3d(1600, 2000, 0);
        SG::tSymbolChain chain(8);
        chain.addSymbol(&house, true);
        chain.addSymbol(&distribution, true);
        if (!r.block) {
            EXPECT_EQ(data.drawGardenBranch(chain, house, chain.entities[1]), 0);
            EXPECT_EQ(lines().size(), rowLines);
            continue;
        }
        ASSERT_EQ(data.drawGardenBranch(chain, house, chain.entities[1]), 1);

        // The outlet block stands on the distribution's point, turned by 180 degrees, and is
        // the distribution's cold-water block; the outlet taken is marked used.
        ObjectId outletBlock;
        for (ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
                host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
                if (block && block->name() == r.block) {
                    outletBlock = id;
                    EXPECT_TRUE(ref->position().isEqualTo(Point3d(1600, 2000, 0)));
                    EXPECT_NEAR(ref->rotation(), std::numbers::pi, 1e-12);
                }
            }
        ASSERT_FALSE(outletBlock.isNull());
        const SgDraw::tArmature::tMedium* record =
            SgDraw::getDrawData<SgDraw::tArmature>(distribution)->findMedium(8);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->blockId, outletBlock);
        int used = 0;
        for (const auto& c : record->connections)
            if (c->used) {
                ++used;
                EXPECT_TRUE(c->data.position.isEqualTo(Point3d(r.outletX, 2000, 0)));
            }
        EXPECT_EQ(used, 1);

        // The drain valve 200 above the branch's start, the branch on from its upper end to
        // the bar's level and across to the outlet. The piece above the drain is the 5LU pipe
        // below the ceiling; the pipe across counts as short.
        EXPECT_EQ(row().back().first, "S_VALVE_W_DRAIN");
        EXPECT_TRUE(hasLine(Point3d(1150, 900, 0), Point3d(1150, 2000, 0)));
        EXPECT_TRUE(hasLine(Point3d(1150, 2000, 0), Point3d(r.outletX, 2000, 0)));
        EXPECT_EQ(lines().size(), rowLines + 2);
        EXPECT_NEAR(recordedLength(Point3d(1150, 900, 0), Point3d(1150, 2000, 0)), 0.6, 1e-12);
        EXPECT_NEAR(recordedLength(Point3d(1150, 2000, 0), Point3d(r.outletX, 2000, 0)), 0.0001,
                    1e-12);
    }
}
