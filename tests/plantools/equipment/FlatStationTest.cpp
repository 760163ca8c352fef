// The flat station: its dialog parameters, its block file and side, the order and skipping of
// its pipe prompts, the drawing and connecting of a shipped station, and its removal with the
// split pipes joined again and the fittings giving back their pipe ends.
#include "plantools/equipment/FlatStation.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/equipment/FlatStationData.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "platform/planlib/CDlgWohnungsstation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using ConnTypes::EPipeType;
using ConnTypes::tPipeData;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

namespace fs = std::filesystem;

// Built from the source directory set at compile time, so the tests find the shipped station files
// from whatever folder they are started in.
const fs::path kStations = fs::path(TVX_SOURCE_DIR) / "data/Data/planlib/Wohnungsstationen";

// Gives each test its own drawing and settings. The connection engine, the settings pointer, the
// command line, the dialog driver, the pending break points and the named module pointer outlive a
// test, so the constructor sets them up and the destructor puts them back.
struct FlatStationTest : ::testing::Test {
    FlatStationTest() : services(drawing.database)
    {
        // The application's settings pointer now points into this fixture. It is valid just as
        // long as the services member lives, which is why the destructor sets it to null.
        plantools::app::settingsStore() = &services.store;
        engine = CConnEngine::getInstance();
        engine->setServices(&services);
        services.folder = std::string(TVX_SOURCE_DIR) + "/data/Data/";
        // FITSCALE gets 20 and ZEICHNUNGSEINHEIT gets 1, both stored as reals.
        for (const char* name : {"ZEICHNUNGSEINHEIT", "FITSCALE"})
            services.store.make_set(name, std::string(name) == "FITSCALE" ? 20.0 : 1.0, 2);
        // With 0 the stations are drawn from their plan file; the 3D test sets this value to 2.
        services.store.make_set("FR3D_ZEICHNUNGSTYP", 0, 2);
        services.store.make_set("MASSSTAB", 50.0, 2);
        services.store.make_set("ANBINDEN_KNOTENSETZEN", 0, 2);
        services.store.make_set("ANBINDEN_TOLERANZ", 10.0, 2);
        // Answers, transcripts and break points left by an earlier test would otherwise be taken
        // up by this one.
        host::editor::editor().commandLine().clear();
        host::app::uiDriver().reset();
        clearPendingBreakPoints();
    }
    // Runs before the members are destroyed, so the engine and the settings pointer are detached
    // while the services they refer to still exist.
    ~FlatStationTest() override
    {
        clearPendingBreakPoints();
        NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", nullptr);
        host::editor::editor().commandLine().clear();
        host::app::uiDriver().reset();
        engine->setServices(nullptr);
        CConnEngine::destroyInstance();
        plantools::app::settingsStore() = nullptr;
    }

    // Adds a line as a pipe on the named layer, creating the layer on first use. The pipes of the
    // drawing tests differ in medium by nothing but this layer name.
    ObjectId pipeOn(const char* layerName, const Point3d& a, const Point3d& b)
    {
        ObjectId layer;
        {
            // The inner block closes the layer table again before the line is added and opened for
            // writing.
            ObjectPtr<host::db::SymbolTable> layers(drawing.database.layerTableId(),
                                                    OpenMode::ForWrite);
            layer = layers->getAt(layerName);
            if (layer.isNull())
                layer = *layers->add(std::make_unique<host::db::LayerTableRecord>(layerName));
        }
        const ObjectId pipe = drawing.addLine(a, b);
        // The temporary pointer closes the line at the end of the statement, so the layer is set
        // before a command looks at the pipe.
        ObjectPtr<host::db::Line>(pipe, OpenMode::ForWrite)->setLayer(layer);
        return pipe;
    }

    // A station block that can be picked: a bar across it at y 300.
    ObjectId stationBlock(const std::vector<ConnTestDrawing::Point>& points)
    {
        // The definition is made once per drawing. Further calls insert another reference to it,
        // with connection points of their own.
        if (drawing.database.findBlock("HS_TE_WoSt_L").isNull()) {
            ObjectId block;
            {
                // The block table is closed at the end of this scope, before the new record is
                // opened to receive its bar.
                ObjectPtr<host::db::SymbolTable> blocks(drawing.database.blockTableId(),
                                                        OpenMode::ForWrite);
                block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("HS_TE_WoSt_L"));
            }
            ObjectPtr<host::db::BlockTableRecord>(block, OpenMode::ForWrite)
                ->appendEntity(
                    std::make_unique<host::db::Line>(Point3d(-200, 300, 0), Point3d(200, 300, 0)))
                .ok();
        }
        return drawing.addComponent("HS_TE_WoSt_L", points);
    }

    // An erased or null id cannot be opened, and that counts as not alive.
    static bool alive(ObjectId id) { return static_cast<bool>(ObjectPtr<host::db::Entity>(id)); }

    // Accepts the line in either direction, because joining may keep the direction of either
    // piece. A failed ASSERT here leaves this helper but not the calling test.
    static void expectLine(ObjectId id, const Point3d& a, const Point3d& b)
    {
        ObjectPtr<host::db::Line> line(id);
        ASSERT_TRUE(line);
        EXPECT_TRUE((line->start().isEqualTo(a) && line->end().isEqualTo(b)) ||
                    (line->start().isEqualTo(b) && line->end().isEqualTo(a)))
            << line->start().x << "," << line->start().y << " - " << line->end().x << ","
            << line->end().y;
    }

    // The drawing must be declared before the services: members are built in this order, and the
    // services are constructed from the drawing's database.
    ConnTestDrawing drawing;
    FakeConnServices services;
    CConnEngine* engine = nullptr;
};

// Sets the medium and leaves the rest at its defaults, which is enough where the prompts are
// answered by a callback that looks at the medium alone.
tPipeData entryOf(EPipeType medium)
{
    tPipeData entry;
    entry.medium = medium;
    return entry;
}

} // namespace

TEST(FlatStationParam, TheFilterIsPassedUnlessItIsNoFilter)
{
    struct Case {
        const char* typed;
        bool hasFilter;
    };
    // An empty text is still passed on as a filter; just the word "NoFilter" leaves the leaf out.
    for (const Case& c : {Case{"NoFilter", false}, Case{"", true}, Case{"Vitotrans 353", true}}) {
        SCOPED_TRACE(c.typed);
        const auto param = FlatStation::makeStationParam(CString(c.typed), 2);
        EXPECT_EQ(param->GetName(), "Param");
        const basekit::CLeaf* filter = param->GetLeaf(CString("CatFilter"));
        // Stops the case if the leaf is there against expectation or missing, so the value is
        // compared where a filter is due.
        ASSERT_EQ(filter != nullptr, c.hasFilter);
        if (filter) {
            EXPECT_EQ(filter->GetValue(), c.typed);
        }
        EXPECT_EQ(param->GetIntLeafValue(nullptr, "ZTyp"), 2);
    }
}

TEST(FlatStationBlockFile, ALeftStationMirroredIsTheRightOneUnmirrored)
{
    struct Case {
        const char* file2d;
        int mirror;
        bool threeD;
        const char* expected;
        bool mirrored;
    };
    // The side is the letter before the extension. Mirroring a left-hand file swaps that letter
    // for R and clears the flag, since swapping and mirroring together would give the left-hand
    // station again. The second row shows that the side is found in lower case too, and that the
    // new name ends in "_R.dwg". A name without a side stays as it is and sets the flag.
    const Case cases[] = {
        {"C:\\St\\HS_TE_WoSt_L.dwg", 1, false, "C:\\St\\HS_TE_WoSt_R.dwg", false},
        {"C:\\St\\hs_te_wost_l.DWG", 1, false, "C:\\St\\hs_te_wost_R.dwg", false},
        {"C:\\St\\HS_TE_WoSt_L.dwg", 0, false, "C:\\St\\HS_TE_WoSt_L.dwg", false},
        {"C:\\St\\Station.dwg", 1, false, "C:\\St\\Station.dwg", true},
        // In 3D the 3D file counts; it has no side here, so the insertion mirrors it.
        {"C:\\St\\HS_TE_WoSt_L.dwg", 1, true, "C:\\St\\Station3d.dwg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file2d);
        basekit::CNode station("DrawStation");
        station.AddLeaf("BlockFile2D", c.file2d);
        station.AddLeaf("BlockFile3D", "C:\\St\\Station3d.dwg");
        station.AddLeaf("Mirror", c.mirror);
        // Starts with the opposite of the expected value, so the check fails if the function
        // leaves the flag untouched.
        bool mirrored = !c.mirrored;
        EXPECT_EQ(FlatStation::stationBlockFile(station, c.threeD, mirrored), c.expected);
        EXPECT_EQ(mirrored, c.mirrored);
    }
}

TEST(FlatStationPipes, EntriesFollowTheMaskInPromptOrder)
{
    using V = std::vector<EPipeType>;
    // The mask is the sum of the media: 0x3B is 1 + 2 + 8 + 16 + 32, and 0x1B is the same without
    // 32. The result lists them in the order in which the pipes are asked for.
    EXPECT_EQ(FlatStation::stationPipeMedia(0x3B), (V{1, 2, 8, 16, 32}));
    EXPECT_EQ(FlatStation::stationPipeMedia(0x1B), (V{1, 2, 8, 16}));
    EXPECT_EQ(FlatStation::stationPipeMedia(0x18), (V{8, 16}));
    EXPECT_EQ(FlatStation::stationPipeMedia(0x02), V{}) << "a return alone asks nothing";
    EXPECT_EQ(FlatStation::stationPipeMedia(0x400), V{});
}

// The first pipe of a network decides about the whole network: declining 1 also drops 2, and
// declining 8 also drops 16 and 32. Declining a later pipe drops that pipe alone. A cancel returns
// -1 and empties the list, even if pipes were already picked.
TEST(FlatStationPipes, DecliningANetworkSkipsItsOtherPipes)
{
    struct Case {
        const char* name;
        std::vector<int> answers; // per prompt shown, in order
        std::vector<EPipeType> asked;
        std::vector<EPipeType> kept;
        int result;
    };
    const Case cases[] = {
        {"all picked", {1, 1, 1, 1, 1}, {1, 2, 8, 16, 32}, {1, 2, 8, 16, 32}, 5},
        {"no heating", {0, 1, 1, 1}, {1, 8, 16, 32}, {8, 16, 32}, 3},
        {"no drinking water", {1, 1, 0}, {1, 2, 8}, {1, 2}, 2},
        {"return declined alone", {1, 0, 1, 0, 1}, {1, 2, 8, 16, 32}, {1, 8, 32}, 3},
        {"cancel at hot water", {1, 1, 1, -1}, {1, 2, 8, 16}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tPipeData> entries;
        // A fresh list per case, because askStationPipes() removes the declined entries from the
        // list it is given.
        for (EPipeType medium : FlatStation::stationPipeMedia(0x3B))
            entries.push_back(entryOf(medium));
        std::vector<EPipeType> asked;
        std::size_t next = 0;
        // The callback notes which media were asked and plays back the answers: 1 picked, 0
        // declined, -1 cancelled. When the answers run out it cancels, so a prompt too many shows
        // as a wrong result. With the answers 1, 1, 0 the media 1, 2 and 8 are asked, 1 and 2 are
        // kept and the result is 2.
        const int result = FlatStation::askStationPipes(entries, [&](tPipeData& entry) {
            asked.push_back(entry.medium);
            return next < c.answers.size() ? c.answers[next++] : -1;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(asked, c.asked);
        // What is left in the list must match in order too, since the kept entries are compared as
        // a sequence.
        std::vector<EPipeType> kept;
        for (const tPipeData& entry : entries)
            kept.push_back(entry.medium);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(FlatStationTest, PiecesWithAGapBecomeOneLineFromFarEndToFarEnd)
{
    // Either piece may come first, and a piece may be given end first: the far ends stay.
    struct Case {
        Point3d a0, a1, b0, b1;
    };
    const Case cases[] = {
        {{0, 0, 0}, {400, 0, 0}, {600, 0, 0}, {1000, 0, 0}},
        {{600, 0, 0}, {1000, 0, 0}, {0, 0, 0}, {400, 0, 0}},
        {{400, 0, 0}, {0, 0, 0}, {1000, 0, 0}, {600, 0, 0}},
    };
    // In the second case the first piece runs from 600 to 1000 and the second from 0 to 400. Both
    // are 400 long, and the first one survives, stretched to 0 and 1000. Lines left from earlier
    // cases do not disturb this, as the joining gets its two pieces by id.
    for (const Case& c : cases) {
        const ObjectId first = drawing.addLine(c.a0, c.a1);
        const ObjectId second = drawing.addLine(c.b0, c.b1);
        EXPECT_EQ(FlatStation::rejoinSplitPipe(first, second), 1);
        expectLine(first, {0, 0, 0}, {1000, 0, 0});
        EXPECT_FALSE(alive(second));
    }
}

TEST_F(FlatStationTest, PiecesThatCannotBeJoinedAreLeftAlone)
{
    // Opposite directions.
    const ObjectId first = drawing.addLine({0, 0, 0}, {400, 0, 0});
    // Both pieces lie on one axis with a gap of 200, as in the joinable cases, but this one runs
    // towards smaller x. That alone makes the joining return 0, and neither piece may have been
    // changed by then.
    const ObjectId back = drawing.addLine({1000, 0, 0}, {600, 0, 0});
    EXPECT_EQ(FlatStation::rejoinSplitPipe(first, back), 0);
    expectLine(first, {0, 0, 0}, {400, 0, 0});
    expectLine(back, {1000, 0, 0}, {600, 0, 0});
    // Not a line.
    const ObjectId circle = *drawing.database.appendToModelSpace(
        std::make_unique<host::db::Circle>(Point3d(700, 0, 0), host::geom::Vector3d::kZAxis, 10.0));
    EXPECT_EQ(FlatStation::rejoinSplitPipe(first, circle), 0);
    // A null id takes the same path as an unsuitable entity: the result is 0 and the other piece
    // stays as it was.
    EXPECT_EQ(FlatStation::rejoinSplitPipe(ObjectId(), first), 0);
    expectLine(first, {0, 0, 0}, {400, 0, 0});
    EXPECT_TRUE(alive(circle));
}

TEST_F(FlatStationTest, OverlappingPiecesLeaveTheLongerOneOverTheirWholeReach)
{
    // The pieces are 400 and 500 long and overlap from 300 to 500. The longer one survives
    // although it is passed second, and it ends at the outermost points, 0 and 700. With pieces of
    // equal length, as in the gap test, the first one is kept.
    const ObjectId shorter = drawing.addLine({300, 0, 0}, {700, 0, 0});
    const ObjectId longer = drawing.addLine({0, 0, 0}, {500, 0, 0});
    EXPECT_EQ(FlatStation::rejoinSplitPipe(shorter, longer), 1);
    expectLine(longer, {0, 0, 0}, {700, 0, 0});
    EXPECT_FALSE(alive(shorter));
}

TEST_F(FlatStationTest, AStationWithoutRecordsLosesOnlyItsBlock)
{
    // No handle lists are stored for this station. The line that ends at its connection point must
    // therefore stay: removal goes by the recorded handles, not by what touches the block.
    const ObjectId station = stationBlock({{"VL1", "", {-150, -50, 0}}});
    const ObjectId pipe = drawing.addLine({-1000, -300, 0}, {1000, -300, 0});
    const ObjectId near = drawing.addLine({-150, -50, 0}, {-150, -300, 0});
    // The pick at 0,300 meets the bar of the test block.
    runAsCommand([] { FlatStation::removeFlatStation(); }, {"0,300"});
    EXPECT_FALSE(alive(station));
    EXPECT_TRUE(alive(pipe));
    EXPECT_TRUE(alive(near));
    // Nothing picked: nothing happens.
    const ObjectId other = stationBlock({});
    // A pick in empty space finds no station, and the command has to end without erasing anything.
    runAsCommand([] { FlatStation::removeFlatStation(); }, {"5000,5000"});
    EXPECT_TRUE(alive(other));
}

// Builds by hand the state that placing a station leaves behind, so the removal is tested without
// depending on the drawing code.
TEST_F(FlatStationTest, RemovalErasesWhatThePlacementMadeAndJoinsThePipe)
{
    const ObjectId station = stationBlock({{"VL1", "", {0, 600, 0}}});
    // With the reference at the origin, the bar lies at y 300 in the drawing, where the pick below
    // expects it.
    ObjectPtr<host::db::BlockReference>(station, OpenMode::ForWrite)->setPosition({0, 0, 0});
    // The pipe as the station's connections left it: two pieces with a gap, and the two lines
    // that met it there.
    const ObjectId left = drawing.addLine({-1000, 0, 0}, {-100, 0, 0});
    // The gap from -100 to 100 is where the station's two lines meet the pipe; after the removal
    // one line has to run from -1000 to 1000.
    const ObjectId right = drawing.addLine({100, 0, 0}, {1000, 0, 0});
    const ObjectId flow = drawing.addLine({-100, 600, 0}, {-100, 0, 0});
    const ObjectId back = drawing.addLine({100, 600, 0}, {100, 0, 0});
    // A bend at a corner of another pipe, placed with the station; the pipe ends at its points.
    const ObjectId bend =
        drawing.addComponent("FIT_R90", {{"P1", "", {2000, 10, 0}}, {"P2", "", {2010, 0, 0}}});
    // The block's own position is the corner at 2000,0, and its two points lie 10 away from it.
    // Once the bend is gone, both pipes have to be lengthened by those 10 up to the corner.
    ObjectPtr<host::db::BlockReference>(bend, OpenMode::ForWrite)->setPosition({2000, 0, 0});
    const ObjectId up = drawing.addLine({2000, 500, 0}, {2000, 10, 0});
    const ObjectId along = drawing.addLine({2010, 0, 0}, {3000, 0, 0});
    const ObjectId marker = *drawing.database.appendToModelSpace(
        std::make_unique<host::db::Circle>(Point3d(2000, 0, 0), host::geom::Vector3d::kZAxis, 5.0));
    // Stands in neither list and touches nothing, so it shows that the removal leaves other lines
    // alone.
    const ObjectId foreign = drawing.addLine({0, 2000, 0}, {500, 2000, 0});
    // Turns ids into the handle text in which the lists are kept with the station.
    auto handles = [](std::vector<ObjectId> ids) {
        plantools::app::IdArray list;
        for (const ObjectId& id : ids)
            list.Add(id);
        CString text;
        plantools::app::idsToHandleList(list, text);
        return text;
    };
    // The two lists are treated differently: what stands in ObjIds is erased, while the pieces in
    // BrkLineIds are joined. Both are stored on the station block, so the removal finds them from
    // the picked block.
    services.store.make_set("ObjIds", handles({flow, back, bend, marker}), 4, station);
    services.store.make_set("BrkLineIds", handles({left, right}), 4, station);

    runAsCommand([] { FlatStation::removeFlatStation(); }, {"0,300"});
    // The right-hand piece is not in ObjIds; it disappears because the left-hand piece takes over
    // its length.
    for (const ObjectId& id : {station, flow, back, bend, marker, right})
        EXPECT_FALSE(alive(id));
    expectLine(left, {-1000, 0, 0}, {1000, 0, 0});
    expectLine(up, {2000, 500, 0}, {2000, 0, 0});
    expectLine(along, {2000, 0, 0}, {3000, 0, 0});
    expectLine(foreign, {0, 2000, 0}, {500, 2000, 0});
}

namespace {

// Adds five long pipes and a complete station node to the fixture. The pipes lie 100 apart below
// the origin, each on the layer of its medium, so a pick such as 800,-400 meets just one of them.
struct StationDrawingTest : FlatStationTest {
    StationDrawingTest()
    {
        pipeOn("EG_1_H_GR_ZEICHNEN_VL", {-1000, -300, 0}, {1000, -300, 0});
        pipeOn("EG_1_H_GR_ZEICHNEN_RL", {-1000, -400, 0}, {1000, -400, 0});
        pipeOn("EG_1_S_GR_ZEICHNEN_TWK", {-1000, -500, 0}, {1000, -500, 0});
        pipeOn("EG_1_S_GR_ZEICHNEN_TWW", {-1000, -600, 0}, {1000, -600, 0});
        pipeOn("EG_1_S_GR_ZEICHNEN_TWZ", {-1000, -700, 0}, {1000, -700, 0});
        node.AddLeaf("BlockFile2D", (kStations / "HS_TEZ_WoSt_L.dwg").string().c_str());
        node.AddLeaf("Mirror", 0);
        node.AddLeaf("Explode", 0);
        // Type 0 is a station whose data are kept with the block; the test for another type sets 2
        // here.
        node.AddLeaf("StationType", 0);
        // These children are the parts that the drawing code stores apart from the station node.
        // Their values, such as 5000 for the heating and UPM3 for the pump, are looked for again
        // after the drawing.
        node.AddChild(CString("WOST"))->AddLeaf("Bezeichnung", "HS_TEZ_WoSt");
        basekit::CNode* pumps = node.AddChild(CString("PUMPEN_HZ"))->AddChild(CString("PUMPEN"));
        pumps->AddLeaf("Typ", "UPM3");
        node.AddChild(CString("HzEed"))->AddLeaf("Q", 5000.0);
        node.AddChild(CString("TwEed"))->AddLeaf("PWH-Temperatur", 55.0);
        node.AddChild(CString("FbhEed"))->AddLeaf("waermestrom", 1200.0);
    }

    // Draws a copy of the node: the drawing takes the stored parts out of the node it gets.
    ObjectId draw(const std::vector<std::string>& answers)
    {
        // Stays a null id if the drawing ends early, and the cancel test relies on that.
        ObjectId station;
        basekit::CNode copy(node);
        runAsCommand([&] { station = FlatStation::drawFlatStation(copy); }, answers);
        return station;
    }

    // The lines that run down from the station's foot (y -50) to a pipe, as start and end.
    std::vector<std::pair<Point3d, Point3d>> connections() const
    {
        // Recognises a connection by its start at y -50, so it works for stations placed at y 0
        // whose lines are drawn from the station towards the pipe. The five pipes start at y -300
        // and below and are not counted. The result keeps the order of the model space.
        std::vector<std::pair<Point3d, Point3d>> out;
        ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Line> line(id); line && std::abs(line->start().y + 50) < 1e-9)
                out.emplace_back(line->start(), line->end());
        return out;
    }

    // Tests change leaves of this node before drawing; draw() works on a copy, so the node can be
    // used again for the next station.
    basekit::CNode node{CString("DrawStation")};
};

using Segments = std::vector<std::pair<Point3d, Point3d>>;

// The left-hand station with circulation connected to the five pipes: flow and return 150 and 100
// left of the middle, cold and hot water 100 and 150 right, circulation under the middle; each
// point 50 below the foot, each line straight down to its pipe.
const Segments kEveryPointDown = {{{-150, -50, 0}, {-150, -300, 0}},
                                  {{-100, -50, 0}, {-100, -400, 0}},
                                  {{100, -50, 0}, {100, -500, 0}},
                                  {{150, -50, 0}, {150, -600, 0}},
                                  {{0, -50, 0}, {0, -700, 0}}};

// Compares place by place, so the order and the direction of the lines count, unlike in
// expectLine(). The sizes are compared first because the loop uses one index for both lists.
bool sameSegments(const Segments& actual, const Segments& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (!actual[i].first.isEqualTo(expected[i].first) ||
            !actual[i].second.isEqualTo(expected[i].second))
            return false;
    return true;
}

} // namespace

TEST_F(StationDrawingTest, EveryPointRunsStraightDownToThePipeOfItsMedium)
{
    // The first answer is the insertion point; the picks follow in prompt order: flow, return,
    // cold water, hot water, circulation.
    const ObjectId station =
        draw({"0,0", "800,-300", "800,-400", "800,-500", "800,-600", "800,-700"});
    ASSERT_FALSE(station.isNull());
    {
        ObjectPtr<host::db::BlockReference> placed(station);
        // The block takes the name of the file without its extension.
        EXPECT_EQ(placed->blockName(), "HS_TEZ_WoSt_L");
        EXPECT_DOUBLE_EQ(placed->scaleFactors().sx, 1.0);
    }
    EXPECT_TRUE(sameSegments(connections(), kEveryPointDown));
    // The connection lines are recorded with the station for its removal; no pipe was split
    // between two points of one medium.
    plantools::app::IdArray made;
    // Reads the list back the way the removal needs it: as handles that can be turned into ids
    // again.
    plantools::app::idsFromHandleList(services.store.getString("ObjIds", 4, station), made);
    EXPECT_EQ(made.GetSize(), 5);
    EXPECT_TRUE(services.store.getString("BrkLineIds", 4, station).IsEmpty());

    // The data: station and pump settings, the calculation values as extended data, and the
    // station node without the parts stored apart.
    std::unique_ptr<basekit::CNode> kept(
        basekit::CNode::ReadFromString(services.store.getString("DrawStation", 4, station)));
    // Ends the test here if the stored text cannot be read back, since the next lines use the
    // node.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetName(), "DrawStation");
    // The calculation and settings children have been taken out, and the leaf with the file path
    // is gone as well.
    EXPECT_EQ(kept->GetChildCount(), 0);
    EXPECT_FALSE(kept->GetLeaf(CString("BlockFile2D")));
    // The default of -1 tells a missing leaf from a stored 0.
    EXPECT_EQ(kept->GetIntLeafValue(nullptr, "StationType", -1), 0);
    EXPECT_NE(services.store.getString("WOST_DATEN", 4, station).Find("HS_TEZ_WoSt"), -1);
    EXPECT_NE(services.store.getString("PUMPENDATEN_WOST_HZ", 4, station).Find("UPM3"), -1);
    ObjectPtr<host::db::Entity> placed(station);
    const host::db::ResultBuffer heating = placed->xData("TVX_HZ_BT");
    ASSERT_EQ(heating.size(), 20u);
    // Entry 7 is the first one after the name and the six leading entries; in the type 0 layout of
    // 20 entries it holds Q.
    EXPECT_DOUBLE_EQ(heating[7].asDouble(), 5000.0);
    EXPECT_EQ(placed->xData("TVX_TW_BT").size(), 31u);
}

TEST_F(StationDrawingTest, DecliningANetworkLeavesItsPointsOpen)
{
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        Segments expected;
    };
    // One "Nicht" at the first pipe of a network is enough. In the first case it answers the flow
    // prompt, and the next answer is already the pick of the cold water pipe; in the second it
    // answers the cold water prompt, and no more answers are needed.
    const Case cases[] = {
        {"no heating",
         {"0,0", "Nicht", "800,-500", "800,-600", "800,-700"},
         {{{100, -50, 0}, {100, -500, 0}},
          {{150, -50, 0}, {150, -600, 0}},
          {{0, -50, 0}, {0, -700, 0}}}},
        {"no drinking water",
         {"0,0", "800,-300", "800,-400", "Nicht"},
         {{{-150, -50, 0}, {-150, -300, 0}}, {{-100, -50, 0}, {-100, -400, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId station = draw(c.answers);
        ASSERT_FALSE(station.isNull());
        EXPECT_TRUE(sameSegments(connections(), c.expected));
        // The next case starts from the pipes alone again.
        runAsCommand([] { FlatStation::removeFlatStation(); }, {"0,300"});
        // If the station or its lines stayed, the next case would count them among its own
        // connections, so the clean-up is checked too.
        EXPECT_FALSE(alive(station));
        EXPECT_TRUE(connections().empty());
    }
}

TEST_F(StationDrawingTest, ACancelWhilePickingPipesLeavesNothing)
{
    // The count includes the five pipes, so it has to come back to this number and not to zero.
    const std::size_t before = modelSpaceEntityCount(drawing.database);
    // The pick of the return pipe is cancelled.
    EXPECT_TRUE(draw({"0,0", "800,-300"}).isNull());
    // The insertion point and the flow pipe had already been given, so whatever was placed up to
    // the cancel must have been taken back.
    EXPECT_EQ(modelSpaceEntityCount(drawing.database), before);
    // A block file that cannot be placed places nothing and asks for nothing more.
    node.GetLeaf(CString("BlockFile2D"))->SetValue(CString("/nicht/da/Station.dwg"));
    // One answer is supplied here, because the drawing must give up after the insertion fails and
    // before it asks for pipes.
    EXPECT_TRUE(draw({"0,0"}).isNull());
    EXPECT_EQ(modelSpaceEntityCount(drawing.database), before);
}

TEST_F(StationDrawingTest, AMirroredLeftStationIsTheRightOneAndAnotherIsMirrored)
{
    node.GetLeaf(CString("Mirror"))->SetValue(1);
    // The two refusals answer the first prompt of each network, so this station is drawn without
    // connections.
    ObjectId station = draw({"0,0", "Nicht", "Nicht"});
    ASSERT_FALSE(station.isNull());
    {
        ObjectPtr<host::db::BlockReference> placed(station);
        EXPECT_EQ(placed->blockName(), "HS_TEZ_WoSt_R");
        // The right-hand file already holds the mirrored station; a scale of -1 on top would turn
        // it back.
        EXPECT_DOUBLE_EQ(placed->scaleFactors().sx, 1.0);
    }
    // Clears the origin, so that connections() below sees the lines of the second station alone.
    runAsCommand([] { FlatStation::removeFlatStation(); }, {"0,300"});

    // A station file without a side is mirrored in x: its flow point comes 150 right.
    const fs::path folder =
        fs::temp_directory_path() / ("flatstation-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    fs::create_directories(folder);
    // The folder gets a .dxf while the node below names a .dwg; the insertion has to find the one
    // in place of the other.
    fs::copy_file(kStations / "HS_TE_WoSt_L.dxf", folder / "Einzelstation.dxf",
                  fs::copy_options::overwrite_existing);
    node.GetLeaf(CString("BlockFile2D"))
        ->SetValue(CString((folder / "Einzelstation.dwg").string().c_str()));
    // The first "Nicht" declines the return alone, as the flow pipe was picked; the second one
    // declines the drinking water.
    station = draw({"0,0", "800,-300", "Nicht", "Nicht"});
    // Removed before the first ASSERT, so that a failure leaves no files behind. The block is in
    // the drawing by then and no longer needs its file.
    fs::remove_all(folder);
    ASSERT_FALSE(station.isNull());
    {
        ObjectPtr<host::db::BlockReference> placed(station);
        EXPECT_EQ(placed->blockName(), "Einzelstation");
        EXPECT_DOUBLE_EQ(placed->scaleFactors().sx, -1.0);
    }
    // The flow point at x -150 comes to 150 through the scale of -1, and its line still runs
    // straight down to the pipe at y -300.
    EXPECT_TRUE(sameSegments(connections(), {{{150, -50, 0}, {150, -300, 0}}}));
}

TEST_F(StationDrawingTest, AStationOfAnotherTypeKeepsNoData)
{
    // The node still holds its heating, drinking water and pump parts, so it is the type alone
    // that keeps them from being stored.
    node.GetLeaf(CString("StationType"))->SetValue(2);
    const ObjectId station = draw({"0,0", "Nicht", "Nicht"});
    ASSERT_FALSE(station.isNull());
    for (const char* key : {"DrawStation", "WOST_DATEN", "PUMPENDATEN_WOST_HZ"})
        EXPECT_TRUE(services.store.getString(key, 4, station).IsEmpty()) << key;
    ObjectPtr<host::db::Entity> placed(station);
    // The extended data must be missing altogether, not present with zeros.
    EXPECT_TRUE(placed->xData("TVX_HZ_BT").empty());
    EXPECT_TRUE(placed->xData("TVX_TW_BT").empty());
}

TEST_F(StationDrawingTest, TheCommandDrawsLoadsBackAndRemovesStationsUntilTheDialogIsClosed)
{
    // The folder is a static setting of the dialog class; it is emptied again after the command so
    // that it does not reach other tests.
    planlib::CDlgWohnungsstation::SetStationFolder(CString(kStations.string().c_str()));
    host::app::UiDriver& ui = host::app::uiDriver();
    // A mirrored station drawn and connected to the heating pipes; loaded back into the dialog
    // and drawn again as it was; the first one removed; the dialog closed.
    ui.queueDialogAnswer(
        {"Wohnungsstation", {{"Station", "HS_TEZ_WoSt"}, {"Gespiegelt", "1"}}, "OK"});
    // An empty list of controls leaves the dialog as it is, so the "OK" that follows draws the
    // station just as it was loaded.
    ui.queueDialogAnswer({"Wohnungsstation", {}, "Station holen"});
    ui.queueDialogAnswer({"Wohnungsstation", {}, "OK"});
    ui.queueDialogAnswer({"Wohnungsstation", {}, "Station entfernen"});
    ui.queueDialogAnswer({"Wohnungsstation", {}, "Cancel"});
    // The answers in order: the filter; insertion point, flow and return pipe and the refused
    // drinking water for the first station; the pick at 0,300 that loads it; insertion point and
    // two refusals for the second station; and the pick at 0,300 that removes the first one.
    runAsCommand(&FlatStation::wohnungsstationCommand,
                 {"NoFilter", "0,0", "800,-300", "800,-400", "Nicht", "0,300", "3000,0", "Nicht",
                  "Nicht", "0,300"});
    planlib::CDlgWohnungsstation::SetStationFolder(CString());
    // No answer may be left over: the command has to open the dialog again after each action until
    // it is cancelled.
    EXPECT_EQ(ui.pendingDialogAnswers(), 0u);
    bool asked = false;
    // The transcript shows that the station was really asked for and picked with 0,300, which the
    // end state of the drawing alone would not tell.
    for (const std::string& line : host::editor::editor().commandLine().transcript())
        asked |= line.find("Wohnungsstation wählen: 0,300") != std::string::npos;
    EXPECT_TRUE(asked);
    // The second station is the loaded one: mirrored left, so the right-hand block unmirrored.
    std::vector<ObjectId> blocks;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.database.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference>(id))
            blocks.push_back(id);
    // Two stations were drawn and one removed. The ASSERT also guards the access to the first
    // element.
    ASSERT_EQ(blocks.size(), 1u);
    ObjectPtr<host::db::BlockReference> second(blocks[0]);
    EXPECT_EQ(second->blockName(), "HS_TEZ_WoSt_R");
    // The position tells the two stations apart: the one at the origin was removed, and this one
    // was drawn from the loaded data.
    EXPECT_TRUE(second->position().isEqualTo({3000, 0, 0}));
    EXPECT_DOUBLE_EQ(second->scaleFactors().sx, 1.0);
    // The first one went with its connections.
    EXPECT_TRUE(connections().empty());
}

TEST_F(StationDrawingTest, AThreeDDrawingGetsTheStationsBodyConnectedLikeItsPlanSymbol)
{
    services.store.make_set("FR3D_ZEICHNUNGSTYP", 2, 2);
    // The plan file stays set in the node. Both files have the same name in different folders, so
    // a wrong choice would not show in the block name.
    node.AddLeaf("BlockFile3D", (kStations / "3D" / "HS_TEZ_WoSt_L.dwg").string().c_str());
    // The 3D insertion asks for the rotation too.
    const ObjectId station =
        draw({"0,0", "0", "800,-300", "800,-400", "800,-500", "800,-600", "800,-700"});
    ASSERT_FALSE(station.isNull());
    ObjectPtr<host::db::BlockReference> placed(station);
    EXPECT_EQ(placed->blockName(), "HS_TEZ_WoSt_L");
    // A box 400 wide, 150 deep and 600 high behind the base line, not the flat symbol.
    const host::geom::Extents3d box = *placed->getGeomExtents();
    // The plan symbol is flat, so the height of 600 shows that the 3D file was inserted. The lower
    // limit in y is -50, the level of the connection points, not the base line at 0.
    EXPECT_TRUE(box.minPoint().isEqualTo({-200, -50, 0})) << box.minPoint().y;
    EXPECT_TRUE(box.maxPoint().isEqualTo({200, 150, 600})) << box.maxPoint().z;
    // The lines must match those of the plan drawing, with z staying 0 at both ends.
    EXPECT_TRUE(sameSegments(connections(), kEveryPointDown));
}

// The same connection lines are expected from both forms of a station, so a point that differs
// between the two files of a pair would connect a 3D station wrongly.
TEST(FlatStationBlocks, EveryShippedStationHasItsBodyWithTheSameConnectionPoints)
{
    // The connection points of a station file, as tag and position.
    const auto pointsOf = [](const fs::path& file) {
        std::vector<std::string> out;
        // A file that cannot be read gives an empty list. For a plan file that fails the minimum
        // of four points, and for a 3D file it fails the comparison with the plan.
        auto db = host::dxf::readDxfFile(file);
        if (!db)
            return out;
        ObjectPtr<host::db::BlockTableRecord> space((*db)->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::AttributeDefinition> point(id); point) {
                // Three decimals make the comparison blind to tiny rounding differences between
                // the files, and snprintf cuts off a tag too long for the buffer instead of
                // writing past it.
                char text[96];
                std::snprintf(text, sizeof text, "%s %.3f %.3f %.3f", point->tag().c_str(),
                              point->position().x, point->position().y, point->position().z);
                out.emplace_back(text);
            }
        // The order of the points in the files does not matter, so both lists are sorted before
        // they are compared.
        std::sort(out.begin(), out.end());
        return out;
    };
    int stations = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kStations)) {
        // Passes over the 3D subfolder and other kinds of files; the 3D file is looked up by name
        // for each plan file found.
        if (!entry.is_regular_file() || entry.path().extension() != ".dxf")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++stations;
        const std::vector<std::string> plan = pointsOf(entry.path());
        EXPECT_GE(plan.size(), 4u);
        EXPECT_EQ(pointsOf(kStations / "3D" / entry.path().filename()), plan);
    }
    // Without this count, an empty folder would let the test pass with nothing checked. It has to
    // be raised when a station is added to the folder.
    EXPECT_EQ(stations, 4);
}
