// Tests of symbol insertion from chosen symbols: block definitions kept or replaced when exploding,
// trade layers left by a loaded block, mirror exceptions, missing files, the pair link record
// and the block-into-pipe service's refusals and alignment.
#include "plantools/connect/symbols/SymbolInsert.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/app/StoreHostFixture.h"
#include "tests/plantools/connect/ConnTestDrawing.h"
#include "tests/platform/win/TempDir.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "platform/planlib/DlgSymbols.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

using host::db::BlockReference;
using host::db::Line;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
namespace fs = std::filesystem;

namespace {

// Shared ground for the command tests. A test sets its values in m_store, writes block files into
// m_files, chooses a symbol through a generated symbol file, runs the command with its answers as
// strings, and then reads the result back from model space. Settings, layers and pipes have to be
// in place before the command runs. The block file is read by the command, not by choose, so a
// symbol can be chosen whose file does not exist.
class SymbolInsertTest : public StoreHostFixture {
protected:
    SymbolInsertTest() : StoreHostFixture("tvx_symbolinsert") {}

    void TearDown() override
    {
        // The chosen symbol and the collected symbol files live outside the fixture, in static
        // state and a singleton. Without these two calls the next test would start with the symbol
        // chosen here.
        DlgSymbols::ClearSymbol();
        CSymbolFileManager::GetInstance().Reset();
        StoreHostFixture::TearDown();
    }

    // A block file whose model space holds a line on each layer and the points P1 and P2.
    void writeBlockFile(const std::string& name, const std::vector<std::string>& layers)
    {
        host::db::Database file;
        double y = 0;
        for (const std::string& layer : layers) {
            // Layer "0" belongs to a new database from the start, so it is not added a second
            // time.
            if (layer != "0") {
                ObjectPtr<host::db::SymbolTable> table(file.layerTableId(), OpenMode::ForWrite);
                (void)table->add(std::make_unique<host::db::LayerTableRecord>(layer));
            }
            // The lines are stacked one unit apart: {"VL", "RL"} gives one at y 0 on VL and one at
            // y 1 on RL, both from x -2 to 2.
            const ObjectId id = *file.appendToModelSpace(
                std::make_unique<Line>(Point3d(-2, y, 0), Point3d(2, y, 0)));
            ObjectPtr<Line> line(id, OpenMode::ForWrite);
            line->setLayer(file.findLayer(layer));
            y += 1;
        }
        // The points sit at the ends of the first line, on y 0, however many layers there are.
        // Their distance of 4 is the gap that the help line test expects in a pipe: a symbol at x
        // 500 ends the first piece at 498.
        for (const auto& [tag, x] : {std::pair{"P1", -2.0}, {"P2", 2.0}}) {
            auto definition = std::make_unique<host::db::AttributeDefinition>();
            definition->setTag(tag);
            definition->setPosition({x, 0, 0});
            (void)file.appendToModelSpace(std::move(definition));
        }
        // A failed ASSERT leaves this helper but not the test that called it; the test runs on and
        // fails later for want of the file.
        ASSERT_TRUE(host::dxf::writeDxfFile(file, m_files.path() / (name + ".dxf")).ok());
    }

    // Chooses a symbol of the block with the leaves given, from a symbol file of its own.
    void choose(const std::string& block, const std::string& leaves)
    {
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before CollectFiles reads it. A second call in one test overwrites
        // the same test.sym. The leaves must come as whole lines with their indentation and
        // newline, such as "\t\tExplode=1\n".
        std::ofstream(m_files.path() / "test.sym")
            << "<Test>\n\t<Symbol>\n\t\tSymbolsDir=" << m_files.path().string()
            << "\n\t\tBlockName=" << block << "\n"
            << leaves << "\t</Symbol>\n</Test>\n";
        ASSERT_GT(CSymbolFileManager::GetInstance().CollectFiles(m_files.path().string()), 0);
        ASSERT_TRUE(DlgSymbols::SelectSymbol(block.c_str()));
    }

    // The line runs from 0,0 to 7,7, unlike the -2,0 to 2,0 of a written block file. After an
    // insertion the coordinates therefore tell whether the drawing's own definition or the file
    // was used.
    ObjectId defineBlock(const std::string& name)
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        const ObjectId id = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        ObjectPtr<host::db::BlockTableRecord> record(id, OpenMode::ForWrite);
        (void)record->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(7, 7, 0)));
        return id;
    }

    // Saved, and checked by the independent reader.
    void saveAndCheck(const std::string& name)
    {
        const fs::path path = m_files.path() / name;
        auto saved = host::dxf::writeDxfFile(*m_db, path);
        // The checker is started only when the drawing was written; a write error is reported with
        // the writer's own message instead of a reader complaining about a missing file.
        ASSERT_TRUE(saved.ok()) << saved.error().message;
        const tvxtest::PythonRun check = tvxtest::checkDxf({path.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }

    // The ids are returned by value, so the caller walks a snapshot: entities added later need a
    // new call.
    std::vector<ObjectId> modelSpace() const
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        return space->entityIds();
    }

    // Holds the block files, test.sym and the saved drawings, and is the SymbolsDir of the chosen
    // symbols. As a member it outlives a TearDown and SetUp made inside a test, so the files of
    // earlier rows are still there.
    win::test::TempDir m_files;
};

} // namespace

// The file and the drawing both have a block named EVENTIL with different geometry. Reloading it
// from the file would change the symbol already placed at -500, so the drawing's definition has to
// win.
TEST_F(SymbolInsertTest, ExplodeKeepsADefinitionThatPlacedSymbolsStillUse)
{
    writeBlockFile("EVENTIL", {"0"});
    const ObjectId old = defineBlock("EVENTIL");
    const ObjectId placed =
        *m_db->appendToModelSpace(std::make_unique<BlockReference>(Point3d(-500, 0, 0), old));
    choose("EVENTIL", "\t\tExplode=1\n");
    runAsCommand(&plantools::connect::insertSymbolCommand, {"100,100"});

    EXPECT_EQ(m_db->findBlock("EVENTIL"), old);
    EXPECT_TRUE(ObjectPtr<BlockReference>(placed));
    // The new symbol came from the kept definition and was exploded into its line.
    int exploded = 0;
    // ObjectPtr<Line> is null for an id of another class, such as the reference at -500, so line
    // is tested before its points are read. The kept definition put at 100,100 gives 100,100 to
    // 107,107; the file's line would have started at 98,100.
    for (ObjectId id : modelSpace())
        if (ObjectPtr<Line> line(id);
            line && line->start().isEqualTo({100, 100, 0}) && line->end().isEqualTo({107, 107, 0}))
            ++exploded;
    EXPECT_EQ(exploded, 1);
}

// The counterpart of the test above: no reference uses the old definition, so the file may replace
// it. Two runs with the same chosen symbol follow, the second after the block file has been
// removed.
TEST_F(SymbolInsertTest, ExplodeReloadsAnUnusedDefinitionAndKeepsItWhenTheFileIsGone)
{
    writeBlockFile("EVENTIL", {"0"});
    const ObjectId old = defineBlock("EVENTIL");
    choose("EVENTIL", "\t\tExplode=1\n");
    runAsCommand(&plantools::connect::insertSymbolCommand, {"100,100"});
    // The fresh definition from the file: its line runs from -2,0 to 2,0.
    int fromFile = 0;
    // The file's line starts 2 to the left of the insertion point, 100 - 2 = 98. The old
    // definition would have left a line starting at 100,100.
    for (ObjectId id : modelSpace())
        if (ObjectPtr<Line> line(id); line && line->start().isEqualTo({98, 100, 0}))
            ++fromFile;
    EXPECT_EQ(fromFile, 1);
    // The replacement is a new record, so the name now leads to a different id; an id kept from
    // before the command no longer stands for the block of that name.
    EXPECT_NE(m_db->findBlock("EVENTIL"), old);

    // Without the file the definition the drawing has stays and serves.
    fs::remove(m_files.path() / "EVENTIL.dxf");
    // Taken after the first run, so this is the definition loaded from the file, not the one the
    // test made. The symbol is still chosen, and choose need not be called again.
    const ObjectId current = m_db->findBlock("EVENTIL");
    runAsCommand(&plantools::connect::insertSymbolCommand, {"300,100"});
    EXPECT_EQ(m_db->findBlock("EVENTIL"), current);
}

// Loading this block brings its layers VL and RL into the drawing, while its lines are moved to
// trade layers. That leaves both medium layers without the block's lines, and the test checks
// which of them is removed.
TEST_F(SymbolInsertTest, LayersLeftByALoadedBlockGoOnlyWhenNothingStandsOnThem)
{
    writeBlockFile("HVENTIL", {"VL", "RL"});
    // Something of the drawing still stands on "VL"; nothing on "RL".
    {
        // VL exists before the block is loaded. The inner scope closes the layer table again
        // before the command needs it.
        ObjectPtr<host::db::SymbolTable> table(m_db->layerTableId(), OpenMode::ForWrite);
        (void)table->add(std::make_unique<host::db::LayerTableRecord>("VL"));
    }
    // This pipe is what keeps VL alive. It lies at y 500, well away from the insertion point
    // 100,100, so the symbol does not touch it.
    auto pipe = std::make_unique<Line>(Point3d(0, 500, 0), Point3d(100, 500, 0));
    (void)pipe->setLayer("VL");
    (void)m_db->appendToModelSpace(std::move(pipe));
    choose("HVENTIL", "");
    runAsCommand(&plantools::connect::insertSymbolCommand, {"100,100"});
    EXPECT_FALSE(m_db->findLayer("VL").isNull());
    EXPECT_TRUE(m_db->findLayer("RL").isNull());
    ObjectPtr<host::db::BlockTableRecord> block(m_db->findBlock("HVENTIL"));
    ASSERT_TRUE(block);
    // The definition also holds the attribute definitions P1 and P2; the cast to Line passes over
    // them. Both lines, from VL and from RL, have to end on a layer whose name carries the trade
    // part H.
    for (ObjectId id : block->entityIds()) {
        if (ObjectPtr<Line> line(id); line) {
            EXPECT_NE(line->layer().find("_H_"), std::string::npos) << line->layer();
        }
    }
}

// With mirroring switched on a symbol gets a negative X scale unless its block name starts with
// one of the excepted prefixes. XVDD_12 contains VDD_ but does not start with it, so it is
// mirrored to -1 while VDD_12 keeps 1.
TEST_F(SymbolInsertTest, MirroredSymbolsExceptValvesWithAFlowDirection)
{
    m_store->make_set("SYMBOLE_MIRROR", 1, 2);
    writeBlockFile("VDD_12", {"0"});
    writeBlockFile("XVDD_12", {"0"});
    struct Row {
        const char* block;
        double sx;
    };
    for (const Row& row : {Row{"VDD_12", 1.0}, Row{"XVDD_12", -1.0}}) {
        SCOPED_TRACE(row.block);
        choose(row.block, "");
        runAsCommand(&plantools::connect::insertSymbolCommand, {"100,100"});
        ObjectId placed;
        // On the second pass the symbol of the first row still stands at the same point, so the
        // reference is found by its block name, not by its position.
        for (ObjectId id : modelSpace())
            if (ObjectPtr<BlockReference> ref(id); ref && ref->blockName() == row.block)
                placed = id;
        ObjectPtr<BlockReference> ref(placed);
        ASSERT_TRUE(ref);
        EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, row.sx);
    }
}

// Choosing succeeds because it needs just the entry in test.sym. The missing file shows when the
// command tries to load the block, and the command then has to stop before it adds a reference.
TEST_F(SymbolInsertTest, MissingBlockFileIsReportedAndNothingPlaced)
{
    choose("FEHLT", "");
    runAsCommand(&plantools::connect::insertSymbolCommand, {"100,100"});
    // Named as the drawing read in place of the ".dwg": the ".dxf".
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find("FEHLT.dxf"), std::string::npos)
        << host::app::uiDriver().lastMessageBoxText();
    EXPECT_TRUE(modelSpace().empty());
}

// The link is extended data under the application name TARVEX, and the other block is named by its
// handle given as hexadecimal text.
TEST_F(SymbolInsertTest, PairLinkRecordNamesTheOtherBlock)
{
    const ObjectId a =
        *m_db->appendToModelSpace(std::make_unique<BlockReference>(Point3d(), defineBlock("A")));
    ASSERT_TRUE(writePairLink(a, "1F"));
    ObjectPtr<BlockReference> ref(a);
    const host::db::ResultBuffer groups = ref->xData("TARVEX");
    // In extended data 1001 is the application name, 1002 a brace, 1000 a string and 1005 a
    // handle. The comparison goes by position, so the empty strings count: dropping one would
    // shift the entries behind it.
    const std::vector<std::pair<int, std::string>> expected = {
        {1001, "TARVEX"}, {1002, "{"}, {1000, ""}, {1000, "Standard Bauteile"},
        {1000, ""},       {1002, "}"}};
    // One group more than the list: the handle closes the record and is compared on its own below,
    // as a handle and not as a string. Asserting the size first keeps groups[k] within bounds.
    ASSERT_EQ(groups.size(), expected.size() + 1);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(groups[k].code(), expected[k].first);
        EXPECT_EQ(groups[k].asString(), expected[k].second);
    }
    EXPECT_EQ(groups.back().code(), 1005);
    EXPECT_EQ(groups.back().asHandle().toString(), "1F");
}

// A refusal is a null answer with the drawing left untouched. Three requests are tried: none at
// all, one without the BlockName leaf, and one whose name climbs out of the symbol folder with
// "..".
TEST_F(SymbolInsertTest, ServiceRefusesRequestsWithoutABlockInItsFolder)
{
    EXPECT_EQ(insertBlockToPipeHandler(nullptr), nullptr);
    basekit::CNode empty("Request");
    EXPECT_EQ(insertBlockToPipeHandler(&empty), nullptr);
    basekit::CNode climbing("Request");
    climbing.AddLeaf("BlockName", "..\\..\\Fremd\\Block");
    EXPECT_EQ(insertBlockToPipeHandler(&climbing), nullptr);
    EXPECT_TRUE(modelSpace().empty());
}

// A block's direction is that of its points P1 and P2. V lies along X and must be turned to follow
// the upright line; W already follows it and stays as it is; X has one point and so no direction.
TEST(SymbolAlignment, BlocksTurnAlongTheLineUnlessAlreadyAlong)
{
    ConnTestDrawing drawing;
    const ObjectId line = drawing.addLine({0, 0, 0}, {0, 1000, 0});
    const ObjectId across =
        drawing.addComponent("V", {{"P1", "", {-50, 0, 0}}, {"P2", "", {50, 0, 0}}});
    ASSERT_EQ(alignBlockToLine(across, line), 1);
    CConnEngine* engine = CConnEngine::getInstance();
    ConnTypes::tAttrData p1, p2;
    // The points are looked up again after the turn, because the test is about where the
    // attributes of the reference now lie, not the positions passed to addComponent.
    ASSERT_TRUE(engine->findConnectionByTag(across, "P1", p1));
    ASSERT_TRUE(engine->findConnectionByTag(across, "P2", p2));
    EXPECT_TRUE((p2.position - p1.position).isParallelTo({0, 1, 0}));
    // Turned by a quarter about the origin, P1 goes from -50,0 to a place 50 up or down the Y
    // axis. Its x must be 0, or the block would have left the line.
    EXPECT_NEAR(p1.position.x, 0.0, 1e-9);

    // P1 lies above P2, so the block points down while the line runs up. Turning it by 180 degrees
    // would be needless, and the rotation has to stay 0.
    const ObjectId along =
        drawing.addComponent("W", {{"P1", "", {0, 50, 0}}, {"P2", "", {0, -50, 0}}});
    ASSERT_EQ(alignBlockToLine(along, line), 1);
    ObjectPtr<BlockReference> ref(along);
    EXPECT_DOUBLE_EQ(ref->rotation(), 0.0) << "either sense counts as along";
    const ObjectId without = drawing.addComponent("X", {{"P1", "", {0, 0, 0}}});
    // The return value 0 means that nothing was aligned; 1 is also returned for a block that
    // already lay along the line.
    EXPECT_EQ(alignBlockToLine(without, line), 0);
}

// The picks do not name the pipes to work on but their layers. Picking y 0 and y 400 selects HZ_VL
// and HZ_RL, so the unpicked pipes at 200 and 600 get symbols too, while the one at 800 on ANDERE
// is crossed and passed over.
TEST_F(SymbolInsertTest, HelpLinePlacesOneSymbolOnEveryCrossedPipeOfThePickedLayers)
{
    m_store->make_set("SYMBOLE_USE_HELPLINE", 1, 2);
    writeBlockFile("HVENTIL", {"0"});
    for (const char* layer : {"HZ_VL", "HZ_RL", "ANDERE"}) {
        ObjectPtr<host::db::SymbolTable> table(m_db->layerTableId(), OpenMode::ForWrite);
        (void)table->add(std::make_unique<host::db::LayerTableRecord>(layer));
    }
    const std::pair<double, const char*> pipes[] = {
        {0, "HZ_VL"}, {200, "HZ_VL"}, {400, "HZ_RL"}, {600, "HZ_VL"}, {800, "ANDERE"}};
    for (const auto& [y, layer] : pipes) {
        const ObjectId id = *m_db->appendToModelSpace(
            std::make_unique<Line>(Point3d(0, y, 0), Point3d(1000, y, 0)));
        // The layer is set once the line is in the drawing, by the id that the drawing's own layer
        // table gives.
        ObjectPtr<Line>(id, OpenMode::ForWrite)->setLayer(m_db->findLayer(layer));
    }
    choose("HVENTIL", "");
    // Two pipes picked (one of each heating layer), Enter, then the help line across all five.
    runAsCommand(&plantools::connect::insertSymbolCommand,
                 {"100,0", "100,400", "", "500,-100", "500,900"});

    // Cutting a pipe leaves several lines in its place, so model space is sorted into references
    // and lines and then searched by coordinates, not by the ids of the original pipes.
    std::vector<Point3d> symbols;
    std::vector<std::pair<Point3d, Point3d>> lines;
    for (ObjectId id : modelSpace()) {
        if (ObjectPtr<BlockReference> ref(id); ref) {
            symbols.push_back(ref->position());
            EXPECT_NEAR(ref->rotation(), 0.0, 1e-9) << "along its pipe, Y towards the end point";
        } else if (ObjectPtr<Line> line(id); line) {
            lines.emplace_back(line->start(), line->end());
        }
    }
    // Five pipes are crossed and the one on ANDERE drops out, which leaves four.
    ASSERT_EQ(symbols.size(), 4u);
    for (double y : {0.0, 200.0, 400.0, 600.0}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(std::count_if(symbols.begin(), symbols.end(),
                                [&](const Point3d& p) {
                                    return p.isEqualTo({500, y, 0});
                                }),
                  1);
        // The pipe is cut at the symbol's points 2 either side.
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [&](const auto& l) {
                          // The help line stands at x 500 and P1 lies 2 before the insertion
                          // point, so the first piece runs from 0 to 498.
                          return l.first.isEqualTo({0, y, 0}) && l.second.isEqualTo({498, y, 0});
                      }),
                  1);
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) {
                                return l.second.isEqualTo({1000, 800, 0});
                            }),
              1)
        << "the pipe of another layer stays whole";
}

// The typed point has no height; z comes from the settings. A construction height of 2.5 times a
// drawing unit of 1000 gives 2500.
TEST_F(SymbolInsertTest, ThreeDimensionalDrawingsPlaceAtTheConstructionHeight)
{
    m_store->make_set("FR3D_ZEICHNUNGSTYP", 2, 2);
    m_store->make_set("KONSTRUKTIONSHOEHE", 2.5, 2);
    m_store->make_set("ZEICHNUNGSEINHEIT", 1000.0, 2);
    writeBlockFile("HVENTIL", {"0"});
    choose("HVENTIL", "");
    runAsCommand(&plantools::connect::insertSymbolCommand, {"100,100"});
    // The command also leaves the origin of the user coordinate system at that height, and the
    // point 100,100 is taken in it.
    EXPECT_DOUBLE_EQ(getUCSOrigin().z, 2500.0);
    for (ObjectId id : modelSpace()) {
        if (ObjectPtr<BlockReference> ref(id); ref) {
            EXPECT_DOUBLE_EQ(ref->position().z, 2500.0);
        }
    }
}

// KWA1 and WWA1 form a pair and exchange positions. KWA2 has no WWA2 to go with it and must not
// move.
TEST(SymbolSwap, OnlyPairsOfColdAndHotPointsThroughBoxesChangePlaces)
{
    ConnTestDrawing drawing;
    std::vector<ObjectId> ids;
    // The ids come back in the order of the points given: 0 is KWA1, 1 is KWA2 and 2 is WWA1.
    const ObjectId block = drawing.addComponent(
        "WT", {{"KWA1", "", {-10, 0, 0}}, {"KWA2", "", {-20, 0, 0}}, {"WWA1", "", {10, 0, 0}}},
        &ids);
    swapColdHotConnections(block);
    // Opens the attribute anew at each call, so it reads the position after the swap.
    const auto at = [](ObjectId id) {
        ObjectPtr<host::db::Attribute> attribute(id);
        return attribute->position();
    };
    EXPECT_TRUE(at(ids[0]).isEqualTo({10, 0, 0}));
    EXPECT_TRUE(at(ids[2]).isEqualTo({-10, 0, 0}));
    EXPECT_TRUE(at(ids[1]).isEqualTo({-20, 0, 0})) << "the second cold point has no partner";
}

namespace {

// A plain copy of what the isometric tests compare, free of open objects. The line is kept in
// drawing coordinates because an isometric form shows in the geometry of the definition and not in
// the reference's rotation.
struct PlacedSymbol {
    std::string block;
    Point3d at;
    double rotation = 0.0;
    // The line of the symbol's definition, placed where the reference puts it.
    Point3d lineStart, lineEnd;
};

// Returns one entry per block reference in model space, in the order of the space. If a definition
// has several lines the last one is kept; if it has none, both line points stay at their defaults.
std::vector<PlacedSymbol> placedSymbols(host::db::Database& db)
{
    std::vector<PlacedSymbol> found;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<BlockReference> ref(id);
        if (!ref)
            continue;
        PlacedSymbol symbol{ref->blockName(), ref->position(), ref->rotation(), {}, {}};
        ObjectPtr<host::db::BlockTableRecord> def(ref->blockTableRecord());
        for (ObjectId part : def->entityIds())
            if (ObjectPtr<Line> line(part); line) {
                // The reference's transform takes in its position, scale and rotation: -2,0 in the
                // definition becomes 198,300 for an unturned symbol at 200,300.
                symbol.lineStart = line->start().transformedBy(ref->blockTransform());
                symbol.lineEnd = line->end().transformedBy(ref->blockTransform());
            }
        found.push_back(symbol);
    }
    return found;
}

// Points typed as text are rounded to ten decimals, so exact comparison with the computed ones
// would fail.
bool near(const Point3d& a, const Point3d& b)
{
    return a.distanceTo(b) < 1e-6;
}

} // namespace

// Each row is one insertion on one line in a drawing of its own. A turn into the view goes into a
// generated definition named after the block and its angle, while the reference itself keeps
// rotation 0. The last two rows are the exceptions: a block that is already an isometric form, and
// a drawing of type 0.
TEST_F(SymbolInsertTest, IsometricDrawingsDrawSymbolsInTheViewAlongTheirLine)
{
    // These give the end of the block's line after the turn: 2,0 becomes 2*c30,1 at 30 degrees and
    // r2,r2 at 45 degrees, as 2*cos 45 is the root of 2.
    const double c30 = std::cos(std::numbers::pi / 6), r2 = std::sqrt(2.0);
    struct Row {
        int drawingType;
        const char* block;
        // The insertion point is the middle of the line, so the symbol always has pipe on both
        // sides.
        Point3d lineFrom, lineTo, at;
        const char* expectedBlock;
        Point3d expectedStart, expectedEnd; // relative to the insertion point
    };
    // The block's line runs from (-2, 0) to (2, 0). On a line at 30 degrees it is turned into
    // the view at 30 degrees; on a vertical line drawn at 45 degrees; on a line along X it
    // already lies in the view.
    const Row rows[] = {
        {4,
         "EVENTIL",
         {100, 100, 0},
         {100 + 200 * c30, 200, 0},
         {100 + 100 * c30, 150, 0},
         "EVENTIL_ISO30",
         {-2 * c30, -1, 0},
         {2 * c30, 1, 0}},
        {4, "EVENTIL", {0, 300, 0}, {400, 300, 0}, {200, 300, 0}, "EVENTIL", {-2, 0, 0}, {2, 0, 0}},
        {4,
         "EVENTIL",
         {500, 0, 0},
         {500, 400, 0},
         {500, 200, 0},
         "EVENTIL_ISO45",
         {-r2, -r2, 0},
         {r2, r2, 0}},
        {4,
         "EVENTIL_ISO45",
         {100, 100, 0},
         {100 + 200 * c30, 200, 0},
         {100 + 100 * c30, 150, 0},
         "EVENTIL_ISO45",
         {-2, 0, 0},
         {2, 0, 0}},
        {0,
         "EVENTIL",
         {100, 100, 0},
         {100 + 200 * c30, 200, 0},
         {100 + 100 * c30, 150, 0},
         "EVENTIL",
         {-2, 0, 0},
         {2, 0, 0}},
    };
    int run = 0;
    for (const Row& row : rows) {
        // The trace text also advances the counter. After this statement run is 1 for the first
        // row, and that is the value the save at the end of the loop body tests.
        SCOPED_TRACE(std::string(row.block) + " type " + std::to_string(row.drawingType) + " run " +
                     std::to_string(run++));
        // The framework has already called SetUp once and will call TearDown once more, so tearing
        // down first keeps the pairs balanced. The settings have to follow SetUp in every row,
        // since the fixture is set up afresh.
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        m_store->make_set("FR3D_ZEICHNUNGSTYP", row.drawingType, 2);
        m_store->make_set("SYMBOLE_MULTIPLE", 0, 2);
        writeBlockFile(row.block, {"0"});
        (void)m_db->appendToModelSpace(std::make_unique<Line>(row.lineFrom, row.lineTo));
        choose(row.block, "");
        char answer[64];
        // Ten decimals keep the typed point within 1e-10 of the slanted line; coarser text could
        // put it beside the line that the symbol has to find.
        std::snprintf(answer, sizeof answer, "%.10f,%.10f", row.at.x, row.at.y);
        runAsCommand(&plantools::connect::insertSymbolCommand, {answer});

        const auto symbols = placedSymbols(*m_db);
        ASSERT_EQ(symbols.size(), 1u) << "the flat reference gives way to its isometric form";
        EXPECT_EQ(symbols[0].block, row.expectedBlock);
        EXPECT_TRUE(near(symbols[0].at, row.at));
        EXPECT_DOUBLE_EQ(symbols[0].rotation, 0.0);
        // Subtracting the origin turns the expected point into a vector, which can be added to the
        // insertion point. In the first row 186.603,150 plus -1.732,-1 gives 184.871,149.
        EXPECT_TRUE(near(symbols[0].lineStart, row.at + (row.expectedStart - Point3d())))
            << symbols[0].lineStart.x << "," << symbols[0].lineStart.y;
        EXPECT_TRUE(near(symbols[0].lineEnd, row.at + (row.expectedEnd - Point3d())))
            << symbols[0].lineEnd.x << "," << symbols[0].lineEnd.y;
        // A drawing with a generated isometric definition is one that other readers open.
        if (run == 1)
            saveAndCheck("iso.dxf");
    }
}

// The isometric form also has to come out when the symbols are placed by a help line. Two upright
// pipes need the turned definition; the short pipe between them runs along X and keeps the plain
// one.
TEST_F(SymbolInsertTest, HelpLineDrawsSymbolsOnPipesUpwardsInTheViewInTheirIsometricForm)
{
    m_store->make_set("FR3D_ZEICHNUNGSTYP", 4, 2);
    m_store->make_set("SYMBOLE_USE_HELPLINE", 1, 2);
    writeBlockFile("HVENTIL", {"0"});
    {
        ObjectPtr<host::db::SymbolTable> table(m_db->layerTableId(), OpenMode::ForWrite);
        (void)table->add(std::make_unique<host::db::LayerTableRecord>("HZ_VL"));
    }
    const std::pair<Point3d, Point3d> pipes[] = {{{100, 0, 0}, {100, 1000, 0}},
                                                 {{300, 0, 0}, {300, 1000, 0}},
                                                 {{150, 500, 0}, {250, 500, 0}}};
    for (const auto& [from, to] : pipes) {
        const ObjectId id = *m_db->appendToModelSpace(std::make_unique<Line>(from, to));
        ObjectPtr<Line>(id, OpenMode::ForWrite)->setLayer(m_db->findLayer("HZ_VL"));
    }
    choose("HVENTIL", "");
    // One pick is enough here, as the three pipes share a layer. The help line climbs 200 over 400
    // units, so it meets x 100 at y 450, x 200 at y 500 and x 300 at y 550.
    runAsCommand(&plantools::connect::insertSymbolCommand, {"100,100", "", "0,400", "400,600"});

    auto symbols = placedSymbols(*m_db);
    // The order in model space depends on how the command went through the pipes. Sorted by x,
    // index 0 and 2 are the upright pipes and 1 is the one across.
    std::sort(symbols.begin(), symbols.end(),
              [](const auto& a, const auto& b) { return a.at.x < b.at.x; });
    ASSERT_EQ(symbols.size(), 3u);
    // On the upright pipes the symbol, turned by 90 degrees along the pipe, becomes a
    // reference without rotation to a definition drawn upwards in the view.
    for (const std::size_t k : {0u, 2u}) {
        EXPECT_EQ(symbols[k].block, "HVENTIL_ISO45R90");
        EXPECT_DOUBLE_EQ(symbols[k].rotation, 0.0);
        // The line stands upright exactly through the insertion point. Its length stays 4, and the
        // absolute value allows for either sense along the pipe.
        EXPECT_NEAR(symbols[k].lineStart.x, symbols[k].at.x, 1e-9);
        EXPECT_NEAR(std::fabs(symbols[k].lineEnd.y - symbols[k].lineStart.y), 4.0, 1e-9);
    }
    EXPECT_TRUE(near(symbols[0].at, {100, 450, 0}));
    EXPECT_TRUE(near(symbols[2].at, {300, 550, 0}));
    EXPECT_EQ(symbols[1].block, "HVENTIL") << "a pipe across the view keeps the plain symbol";
    EXPECT_TRUE(near(symbols[1].at, {200, 500, 0}));
}

// The outline in the block has to produce a separate hatch in model space, grouped with the
// reference so that both are handled as one, and afterwards one regeneration.
TEST_F(SymbolInsertTest, VentilationSymbolsGetTheirOutlineFilledAndTheDrawingRegenerated)
{
    // A duct grille: a closed 4 by 2 outline.
    fs::create_directories(m_files.path() / "Lueftung");
    {
        host::db::Database file;
        auto outline = std::make_unique<host::db::LwPolyline>();
        for (const auto& [x, y] : {std::pair{-2.0, -1.0}, {2.0, -1.0}, {2.0, 1.0}, {-2.0, 1.0}})
            outline->addVertexAt(outline->numVerts(), host::geom::Point2d(x, y));
        // Closing is done by the flag and not by repeating the first vertex, which is why the
        // hatch loop is expected to have four corners and not five.
        outline->setClosed(true);
        (void)file.appendToModelSpace(std::move(outline));
        ASSERT_TRUE(host::dxf::writeDxfFile(file, m_files.path() / "Lueftung" / "GITTER.dxf").ok());
    }
    m_store->make_set("SYMBOLE_MULTIPLE", 0, 2);
    m_store->make_set("KANAL2D_REGENAUTO", 1, 2);
    // The block name carries a subfolder, read relative to SymbolsDir.
    choose("Lueftung/GITTER", "");
    runAsCommand(&plantools::connect::insertSymbolCommand, {"50,60"});

    ObjectId block, hatch;
    for (ObjectId id : modelSpace()) {
        if (ObjectPtr<BlockReference>(id))
            block = id;
        if (ObjectPtr<host::db::Hatch>(id))
            hatch = id;
    }
    ASSERT_FALSE(block.isNull());
    ASSERT_FALSE(hatch.isNull());
    ObjectPtr<host::db::Hatch> fill(hatch);
    ASSERT_EQ(fill->loops().size(), 1u);
    std::vector<host::geom::Point2d> corners = fill->loops()[0].vertices;
    // The loop may start at any corner. Ordered by x and then y, the lower left corner comes first
    // and the upper right one last.
    std::sort(corners.begin(), corners.end(),
              [](const auto& a, const auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    ASSERT_EQ(corners.size(), 4u);
    // The outline reaches 2 to each side and 1 up and down from 50,60, which gives 48,59 and
    // 52,61: the hatch lies in drawing coordinates, not in those of the block.
    EXPECT_TRUE(corners[0].isEqualTo({48, 59}));
    EXPECT_TRUE(corners[3].isEqualTo({52, 61}));
    EXPECT_EQ(GetFirstGroupOfEntity(hatch), GetFirstGroupOfEntity(block));
    // The regeneration ran as the next command.
    int regens = 0;
    // The regeneration leaves its trace in the command line's transcript. Each line that contains
    // the command adds one, so a second regeneration would show as 2.
    for (const std::string& line : host::editor::editor().commandLine().transcript())
        regens += line.find("_regen") != std::string::npos;
    EXPECT_EQ(regens, 1);
}
