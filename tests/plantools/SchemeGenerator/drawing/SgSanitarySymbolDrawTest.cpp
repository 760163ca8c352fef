// The drinking-water symbols the sanitary drawing draws by their type: floor manifolds, garden
// valves, fresh-water stations, pipe-run manifolds and flat stations.
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "plantools/SchemeGenerator/drawing/CSgPipeRunManifold.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CNode.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

#include <filesystem>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Places single symbols in a small scheme and checks what drawSymbol makes of them. The fixture
// builds the scheme and borrows its drawing; place fills the block name, position, insertion point
// and layer in a symbol, and drawSymbol then works on that symbol. Results are read from three
// places: the returned number, the symbol's drawState (entityId for a single reference, drawData
// for connection data) and the entities in the database. Settings such as the block properties or
// the list of house connections have to be in place before drawSymbol is called.
const std::filesystem::path kSymbolDrawData =
    std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";
const std::filesystem::path kSymbolDrawSymbols =
    kSymbolDrawData / "Symbol Toolbars" / "Sanitaer" / "Symbols";

// Each test gets a fresh scheme from SetUp, but within one test the drawn entities pile up in the
// database, so later counts include what earlier draws left there.
class SgSanitarySymbolDrawTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        m_doc.newScheme(CSgFiler::kSanitary);
        // Storeys 0 to 3 are needed because the tests place symbols up to storey 3. At 3000 each,
        // storey 1 starts at 3000 and storey 2 at 6000, which is why the insertion points have y
        // values such as 3400 and 6500.
        for (int i = 0; i < 4; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
        }
        m_doc.insertStrang(0);
        m_doc.getStrangData(0).MaxPipeType = 32;
        m_drawing = dynamic_cast<CSgDrawingSanitary*>(m_doc.getDrawing());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // m_drawing without checking it again.
        ASSERT_NE(m_drawing, nullptr);
        ASSERT_TRUE(m_drawing->prepare());
        // The expected coordinates are plain sums such as 2000 + 50, which match only while one
        // scheme unit is one drawing unit.
        ASSERT_EQ(m_drawing->unit, 1.0);
        m_drawing->symbolFolder = CString((kSymbolDrawSymbols.string() + "/").c_str());
        // The layer must exist before its id is looked up; the id goes into each placed symbol,
        // while the checks compare the layer by name.
        ensureLayer("SYM");
        m_layer = db().findLayer("SYM");
    }

    // The symbol at the grid position with the block, at the point on the symbol layer.
    SG::tSymbol& place(const SG::tSymbolPos& at, const char* block, const Point3d& point)
    {
        // This is a reference into the scheme, and only the fields below are set: an entityId or
        // drawData from an earlier draw at the same position stays in the symbol unless the test
        // clears it.
        SG::tSymbol& symbol = m_doc.getSymbol(at);
        symbol.setBlockName(block);
        symbol.drawState.pos = at;
        symbol.drawState.insertionPoint = point;
        symbol.drawState.layerId = m_layer;
        return symbol;
    }

    // The symbol file of the symbol's block says whether it is drawn exploded.
    void setExplode(const SG::tSymbol& symbol, int explode)
    {
        // The properties are stored under the block name, not for one symbol, so a second call for
        // the same block replaces the first. Call it after place, which sets that name, and before
        // drawSymbol.
        SG::tSymbolProps props;
        props.Explode = explode;
        m_drawing->setBlockProps(symbol.BlockName, props);
    }

    // Belongs to the scheme; the fixture only borrows it and does not delete it.
    CSgDrawingSanitary* m_drawing = nullptr;
    ObjectId m_layer;
};

} // namespace

TEST_F(SgSanitarySymbolDrawTest, AFloorManifoldIsDrawnWithTheShippedBlockUnmirrored)
{
    // The test defines no S_45 block of its own, so the shipped file has to be there for the
    // drawing to find one.
    ASSERT_TRUE(std::filesystem::exists(kSymbolDrawSymbols / "S_45.dxf"));
    // Both sides alike: the block is never mirrored, whatever side the manifold stands on.
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        // The symbol's block is named S_45_Manifold, yet the reference must show S_45: the drawn
        // block is chosen by the symbol's type, not taken from its name.
        SG::tSymbol& floor = place(SG::tSymbolPos(1, 0, side, 0), "S_45_Manifold",
                                   Point3d(1000 + 2000 * side, 3400, 0));
        EXPECT_EQ(m_drawing->drawSymbol(floor, 0), 1);
        host::db::ObjectPtr<host::db::BlockReference> ref(floor.drawState.entityId);
        ASSERT_TRUE(ref);
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        EXPECT_EQ(block->name(), "S_45") << "not the symbol's own block";
        EXPECT_TRUE(ref->position().isEqualTo(floor.drawState.insertionPoint));
        EXPECT_EQ(ref->rotation(), 0.0);
        // A block mirrored left to right would have a negative x scale, and its cold and warm
        // feeds would change sides.
        EXPECT_EQ(ref->scaleFactors().sx, 1.0);
        EXPECT_EQ(ref->layer(), "SYM");
        // Its feeds: cold water 100 right of the point, warm water 100 left, at its foot.
        ConnTypes::AttrArray cold;
        ConnTypes::AttrArray warm;
        // Exactly one connection must be found before element 0 is read below. For side 1 the
        // point is x = 3000, so cold water is expected at 3100 and warm water at 2900.
        ASSERT_EQ(
            CConnEngine::getInstance()->getConnections(floor.drawState.entityId, 8, false, cold),
            1);
        ASSERT_EQ(
            CConnEngine::getInstance()->getConnections(floor.drawState.entityId, 16, false, warm),
            1);
        const double x = 1000 + 2000 * side;
        EXPECT_TRUE(cold[0].position.isEqualTo({x + 100, 3400, 0}));
        EXPECT_TRUE(warm[0].position.isEqualTo({x - 100, 3400, 0}));
    }
    EXPECT_EQ(blocks("S_45").size(), 2u);
}

TEST_F(SgSanitarySymbolDrawTest, AGardenValveIsDrawnUpToOneStoreyAboveTheHouseConnection)
{
    defineSymbol("S_Auslaufventil_5LU", 20, 40, {});
    SG::tSymbol& first = place(SG::tSymbolPos(0, 0, 0, 0), "HouseConnection", Point3d(500, 0, 0));
    SG::tSymbol second;
    struct Row {
        const char* name;
        std::vector<int> houseStoreys; // in list order; the first one counts
        int valveStorey;
        bool drawn;
    };
    // A valve is left out when its storey is more than one above that of the first house
    // connection. With houses in {0, 2} and the valve in 2 the difference is 2 - 0 = 2, so it is
    // not drawn although the second house shares its storey. With the house in 2 and the valve in
    // 1 it is -1, so it is drawn.
    const Row rows[] = {
        {"in the house connection's storey", {0}, 0, true},
        {"one storey above it", {0}, 1, true},
        {"two storeys above it", {0}, 2, false},
        {"three storeys above it", {0}, 3, false},
        {"one above a house connection upstairs", {1}, 2, true},
        {"two above the first of two", {0, 2}, 2, false},
        {"below the house connection", {2}, 1, true},
        {"without a house connection", {}, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The list holds bare pointers, one of them to the local symbol second. The last row has
        // no house, so the list ends empty and keeps no pointer past the test.
        m_drawing->houseConnections.clear();
        SG::tSymbol* house[2] = {&first, &second};
        for (std::size_t k = 0; k < row.houseStoreys.size(); ++k) {
            house[k]->drawState.pos = SG::tSymbolPos(row.houseStoreys[k], 0, 0, 0);
            m_drawing->houseConnections.push_back(house[k]);
        }
        SG::tSymbol& valve = place(SG::tSymbolPos(row.valveStorey, 0, 1, 0), "S_Auslaufventil_5LU",
                                   Point3d(2000, 3000.0 * row.valveStorey + 500, 0));
        // Several rows use the same valve position. The row with house 1 and valve 2 draws the
        // valve, and the next row, also with valve 2, expects none: without this reset the old id
        // would still be there and the null check would fail.
        valve.drawState.entityId = ObjectId();
        // Valves drawn for earlier rows remain in the model space, so only the growth counts.
        const std::size_t before = blocks("S_Auslaufventil_5LU").size();
        EXPECT_EQ(m_drawing->drawSymbol(valve, 0), row.drawn ? 1 : 0);
        EXPECT_EQ(blocks("S_Auslaufventil_5LU").size(), before + (row.drawn ? 1 : 0));
        EXPECT_EQ(valve.drawState.entityId.isNull(), !row.drawn);
    }
}

TEST_F(SgSanitarySymbolDrawTest, AFreshWaterStationIsExplodedIntoItsConnectionsOrDrawnWhole)
{
    // The station: 200 wide and 300 high over its point, its cold feed leaving its foot 50
    // right of the point and its warm outlet 50 left of it, both 50 long.
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    const Point3d c[4] = {{-100, 0, 0}, {100, 0, 0}, {100, 300, 0}, {-100, 300, 0}};
    // The modulo closes the box: for i = 3 the line runs from c[3] back to c[0].
    for (int i = 0; i < 4; ++i)
        parts.push_back(std::make_unique<host::db::Line>(c[i], c[(i + 1) % 4]));
    parts.push_back(std::make_unique<host::db::Line>(Point3d(50, 0, 0), Point3d(50, -50, 0)));
    parts.push_back(std::make_unique<host::db::Line>(Point3d(-50, 0, 0), Point3d(-50, -50, 0)));
    // Both attribute definitions sit at the free ends of the feeds, the same points that are
    // expected as connections after the explode.
    parts.push_back(std::make_unique<host::db::AttributeDefinition>(Point3d(50, -50, 0), "", "KW1",
                                                                    "KW1", 10.0));
    parts.push_back(std::make_unique<host::db::AttributeDefinition>(Point3d(-50, -50, 0), "", "WW1",
                                                                    "WW1", 10.0));
    // Ownership of the entities passes to the block, so parts must not be used afterwards.
    defineBlock("HS_TE_FWS", std::move(parts));

    // Exploded: the reference goes; its lines stay on the symbol's layer, the connections
    // are taken from the feeds' ends at the point (2000, 3500) moved by (+-50, -50).
    SG::tSymbol& exploded = place(SG::tSymbolPos(1, 0, 0, 0), "HS_TE_FWS", Point3d(2000, 3500, 0));
    setExplode(exploded, 1);
    EXPECT_EQ(m_drawing->drawSymbol(exploded, 0), 1);
    EXPECT_TRUE(blocks("HS_TE_FWS").empty());
    EXPECT_TRUE(exploded.drawState.entityId.isNull());
    // With the reference gone there is no single entity to point to, so the connections in
    // drawData are what the symbol keeps of its drawing.
    auto* connection = dynamic_cast<SgDraw::tHeaterConn*>(exploded.drawState.drawData.get());
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->points[0].isEqualTo({2050, 3450, 0})) << "cold water";
    EXPECT_TRUE(connection->points[1].isEqualTo({1950, 3450, 0})) << "warm water";
    EXPECT_FALSE(findLine({2050, 3500, 0}, {2050, 3450, 0}, "SYM").isNull());
    EXPECT_FALSE(findLine({1950, 3500, 0}, {1950, 3450, 0}, "SYM").isNull());
    EXPECT_FALSE(findLine({1900, 3800, 0}, {2100, 3800, 0}, "SYM").isNull());
    // Four box edges and two feeds.
    EXPECT_EQ(segments().size(), 6u);
    for (const Segment& s : segments())
        EXPECT_EQ(s.layer, "SYM");

    // Kept whole: drawn as any symbol, its reference standing at its point.
    SG::tSymbol& whole = place(SG::tSymbolPos(2, 0, 0, 0), "HS_TE_FWS", Point3d(2000, 6500, 0));
    setExplode(whole, 0);
    EXPECT_EQ(m_drawing->drawSymbol(whole, 0), 1);
    const std::vector<Reference> drawn = blocks("HS_TE_FWS");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(whole.drawState.entityId, drawn[0].id);
    EXPECT_TRUE(drawn[0].at.isEqualTo({2000, 6500, 0}));
    EXPECT_EQ(whole.drawState.drawData, nullptr);
    // The lines of the whole station stay inside its block, so the count of loose lines does not
    // grow.
    EXPECT_EQ(segments().size(), 6u);

    // A station whose block is found nowhere is not drawn, exploded or not.
    for (int explode : {1, 0}) {
        SCOPED_TRACE(explode);
        SG::tSymbol& missing =
            place(SG::tSymbolPos(3, 0, 0, 0), "HS_TEZ_FWS", Point3d(2000, 9500, 0));
        setExplode(missing, explode);
        EXPECT_EQ(m_drawing->drawSymbol(missing, 0), 0);
        EXPECT_TRUE(missing.drawState.entityId.isNull());
    }
    // Six lines from the exploded station and one reference from the whole one; the two failed
    // draws must leave nothing behind.
    EXPECT_EQ(modelSpace().size(), 7u);
}

TEST_F(SgSanitarySymbolDrawTest, TheShippedFreshWaterStationIsExplodedIntoItsThreePoints)
{
    // setExplode is not called here: the block properties come from loadBlockProps, which runs
    // once the shipped symbol files have been collected.
    ASSERT_GT(collectShippedSymbolFiles(), 0);
    m_drawing->loadBlockProps("S", "Generator_Sanitary");
    planlib::CSymbolFileManager::GetInstance().Reset();
    SG::tSymbol& station =
        place(SG::tSymbolPos(1, 0, 1, 0), "X_TEZ_FWS_HS_V", Point3d(2000, 3500, 0));
    EXPECT_EQ(m_drawing->drawSymbol(station, 0), 1);
    EXPECT_TRUE(blocks("X_TEZ_FWS_HS_V").empty());
    auto* connection = dynamic_cast<SgDraw::tHeaterConn*>(station.drawState.drawData.get());
    ASSERT_NE(connection, nullptr);
    // The stubs' lower ends: 100 left of the point, under it and 100 right, 50 below it.
    const Point3d expected[3] = {{1900, 3450, 0}, {2000, 3450, 0}, {2100, 3450, 0}};
    // A slot joins the two arrays: points holds the connection point and lines the id of a line
    // left from the explode, which must still open as a line in the database.
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(connection->points[static_cast<std::size_t>(slot)].isEqualTo(expected[slot]));
        host::db::ObjectPtr<host::db::Line> stub(connection->lines[static_cast<std::size_t>(slot)]);
        ASSERT_TRUE(stub);
        EXPECT_EQ(stub->layer(), "SYM");
    }
}

TEST_F(SgSanitarySymbolDrawTest, APipeRunManifoldOnlyKeepsTheDrawingForItsChains)
{
    SG::tSymbol& manifold =
        place(SG::tSymbolPos(0, 0, 0, 0), "S_PipeRunManifold", Point3d(1500, 500, 0));
    // The second pass draws a symbol that already carries its data, so a repeated call must work
    // too. The pointer is fetched anew each time because drawData may have been replaced. The
    // result is 1 although no entity is made.
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(m_drawing->drawSymbol(manifold, flag), 1);
        auto* data = dynamic_cast<CSgPipeRunManifold*>(manifold.drawState.drawData.get());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->drawing, m_drawing);
    }
    EXPECT_TRUE(manifold.drawState.entityId.isNull());
    EXPECT_TRUE(modelSpace().empty()) << "its bars come with the chains";
}

TEST_F(SgSanitarySymbolDrawTest, AFlatStationIsDrawnAsItsStationFileSays)
{
    // The station file: a plain 2 x 1 box; the drawing holds no block of its name.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tvx-sg-wost";
    std::filesystem::create_directories(folder);
    // The folder is not removed after the test, and copy_file throws if the target exists, so a
    // second run needs the overwrite option.
    std::filesystem::copy_file(kSymbolDrawSymbols / "S_VALVE.dxf", folder / "WoSt_S.dxf",
                               std::filesystem::copy_options::overwrite_existing);
    SG::tSymbol& station = place(SG::tSymbolPos(1, 0, 0, 0), "WoSt", Point3d(800, 3600, 0));
    basekit::CNode tree("DrawStation");
    // The tree names a .dwg while the folder holds only the .dxf copy; the test expects the
    // station to be drawn from it all the same.
    tree.AddLeaf("BlockFile2D", (folder / "WoSt_S.dwg").string().c_str());
    tree.AddLeaf("Explode", 0);
    // The tree has to be written into the symbol's text before drawSymbol is called.
    tree.WriteToString(station.getWaterHeaterText());

    EXPECT_EQ(m_drawing->drawSymbol(station, 0), 1);
    // The block is named after the file, WoSt_S, not after the symbol's own block name WoSt. With
    // Explode at 0 it stays one reference, whose id the symbol keeps.
    const std::vector<Reference> drawn = blocks("WoSt_S");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(station.drawState.entityId, drawn[0].id);
    EXPECT_TRUE(drawn[0].at.isEqualTo({800, 3600, 0}));
    EXPECT_EQ(drawn[0].layer, "SYM");
}
