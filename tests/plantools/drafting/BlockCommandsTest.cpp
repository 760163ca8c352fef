// Tests of the block commands run as a user runs them: a valve taken out of its pipe and cut into
// it again where it is moved, turned, mirrored, copied, scaled or exchanged; deleted with its pipe
// closed; nested blocks exploded; copied texts keeping their direction.
#include "plantools/drafting/commands/BlockCommands.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/CopyCommands.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/geom/Plane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using host::db::Line;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

constexpr double kBlockCmdPi = 3.14159265358979323846;

struct BlockCmdSegment {
    Point3d a, b;
};

class BlockCommandsTest : public StoreHostFixture {
protected:
    BlockCommandsTest() : StoreHostFixture("tvx_blockcmds") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        m_store->make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        defineBlock("VENTIL", {{"P1", {-2, 0, 0}}, {"P2", {2, 0, 0}}});
    }

    static void run(void (*handler)(), const std::vector<std::string>& answers)
    {
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("BLOCKCMDTEST", "BLOCKCMDTEST", "BLOCKCMDTEST", 0,
                                         [handler] { handler(); });
        std::vector<std::string> script = {"BLOCKCMDTEST"};
        script.insert(script.end(), answers.begin(), answers.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("BLOCKCMDTEST");
    }

    // A block with a body line across and generic points at the places (block units).
    ObjectId defineBlock(const char* name,
                         const std::vector<std::pair<const char*, Point3d>>& points)
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        const ObjectId block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        blocks.close();
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        (void)record->appendEntity(std::make_unique<Line>(Point3d(-2, -1, 0), Point3d(2, 1, 0)));
        for (const auto& [tag, at] : points) {
            auto definition = std::make_unique<host::db::AttributeDefinition>();
            definition->setTag(tag);
            definition->setPosition(at);
            (void)record->appendEntity(std::move(definition));
        }
        return block;
    }

    ObjectId addLine(const Point3d& a, const Point3d& b)
    {
        return *m_db->appendToModelSpace(std::make_unique<Line>(a, b));
    }

    // The pipe 0..2000 on y = 0 with the valve (points 50 either side) at 500, cut at it.
    ObjectId valveInPipe()
    {
        addLine({0, 0, 0}, {2000, 0, 0});
        const ObjectId valve = TarvexInsert("VENTIL", {500, 0, 0}, 0.0, {25, 25, 25});
        std::string layer;
        EXPECT_EQ(breakPipesAtBlock(valve, ObjectId(), layer), 1);
        EXPECT_EQ(lines().size(), 2u);
        return valve;
    }

    std::vector<BlockCmdSegment> lines() const
    {
        std::vector<BlockCmdSegment> out;
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<Line> line(id); line && !line->isErased()) {
                Point3d a = line->start(), b = line->end();
                if (b.x < a.x || (b.x == a.x && b.y < a.y))
                    std::swap(a, b);
                out.push_back({a, b});
            }
        std::sort(out.begin(), out.end(), [](const BlockCmdSegment& l, const BlockCmdSegment& r) {
            return l.a.y != r.a.y ? l.a.y < r.a.y : l.a.x < r.a.x;
        });
        return out;
    }

    std::vector<ObjectId> references() const
    {
        std::vector<ObjectId> out;
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::BlockReference> ref(id); ref && !ref->isErased())
                out.push_back(id);
        return out;
    }

    static bool near(const Point3d& a, const Point3d& b) { return a.distanceTo(b) < 1e-6; }

    // The pipe lies on y = 0 cut exactly at each pair of points (x values).
    void expectPipeCutAt(const std::vector<std::pair<double, double>>& gaps, double end = 2000)
    {
        std::vector<BlockCmdSegment> expected;
        double from = 0;
        for (const auto& [a, b] : gaps) {
            expected.push_back({{from, 0, 0}, {a, 0, 0}});
            from = b;
        }
        expected.push_back({{from, 0, 0}, {end, 0, 0}});
        const auto found = lines();
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t k = 0; k < found.size(); ++k) {
            EXPECT_TRUE(near(found[k].a, expected[k].a) && near(found[k].b, expected[k].b))
                << k << ": " << found[k].a.x << ".." << found[k].b.x;
        }
    }
};

} // namespace

// The valve leaves a whole pipe behind and cuts the pipe where it arrives; turned half round it
// sits in the same gap again.
TEST_F(BlockCommandsTest, MovedOrTurnedValveIsCutIntoItsPipeWhereItLands)
{
    struct Case {
        void (*command)();
        std::string answer;
        Point3d at;
        double rotation;
        std::vector<std::pair<double, double>> gaps;
    };
    const std::vector<Case> cases = {
        {&plantools::drafting::moveBlockCommand, "1500,0", {1500, 0, 0}, 0.0, {{1450, 1550}}},
        {&plantools::drafting::rotBlockCommand, "180", {500, 0, 0}, kBlockCmdPi, {{450, 550}}},
    };
    for (const Case& c : cases) {
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId(), OpenMode::ForWrite);
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Entity> e(id, OpenMode::ForWrite); e)
                (void)e->erase();
        space.close();
        const ObjectId valve = valveInPipe();
        run(c.command, {"500,0", c.answer});
        ObjectPtr<host::db::BlockReference> ref(valve);
        ASSERT_TRUE(ref && !ref->isErased()) << c.answer;
        EXPECT_TRUE(near(ref->position(), c.at)) << c.answer;
        EXPECT_NEAR(ref->rotation(), c.rotation, 1e-9) << c.answer;
        ref.close();
        expectPipeCutAt(c.gaps);
    }
}

TEST_F(BlockCommandsTest, AValveTurnedAcrossItsPipeLeavesThePipeWhole)
{
    valveInPipe();
    run(&plantools::drafting::rotBlockCommand, {"500,0", "90"});
    expectPipeCutAt({});
}

// A plain line has no reference point: the box says so and nothing changes.
TEST_F(BlockCommandsTest, PlainLineCannotBeMovedOrCopied)
{
    addLine({0, 1000, 0}, {1000, 1000, 0});
    for (void (*command)() :
         {&plantools::drafting::moveBlockCommand, &plantools::drafting::copyBlockCommand}) {
        host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
        run(command, {"500,1000", "2000,2000"});
        const auto found = lines();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(near(found[0].a, {0, 1000, 0}) && near(found[0].b, {1000, 1000, 0}));
    }
    // COPYBLOCK finds the line's start point as group 10: no block, said on the command line.
    const auto& transcript = host::editor::editor().commandLine().transcript();
    EXPECT_TRUE(std::any_of(transcript.begin(), transcript.end(), [](const std::string& line) {
        return line.find("Gewähltes Element ist kein Block.") != std::string::npos;
    }));
    run(&plantools::drafting::moveBlockCommand, {"500,1000", "2000,2000"});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Das gewählte Bauteil lässt sich mit dieser Funktion nicht bearbeiten.");
    EXPECT_EQ(lines().size(), 1u);
}

// "Mehrfach": one copy after the other until an insertion is cancelled; each copy is cut in.
TEST_F(BlockCommandsTest, RepeatedCopiesAreEachCutIntoThePipe)
{
    valveInPipe();
    m_store->make_set("COPYBLOCKDREHUNG", 0, 1);
    run(&plantools::drafting::copyBlockCommand, {"Mehrfach", "500,0", "900,0", "1300,0", "1700,0"});
    EXPECT_EQ(references().size(), 4u);
    expectPipeCutAt({{450, 550}, {850, 950}, {1250, 1350}, {1650, 1750}});
    EXPECT_EQ(m_store->getInt("COPYBLOCKDREHUNG", 2, -1), 0);
}

// "Drehung" with "Ja" asks each copy's rotation and is kept in the setting.
TEST_F(BlockCommandsTest, RotationAskedWhenTheUserSaysSo)
{
    valveInPipe();
    run(&plantools::drafting::copyBlockCommand, {"Drehung", "Ja", "500,0", "1200,0", "180"});
    EXPECT_EQ(m_store->getInt("COPYBLOCKDREHUNG", 2, -1), 1);
    const auto refs = references();
    ASSERT_EQ(refs.size(), 2u);
    ObjectPtr<host::db::BlockReference> copy(refs[1]);
    EXPECT_NEAR(copy->rotation(), kBlockCmdPi, 1e-9);
    EXPECT_TRUE(near(copy->position(), {1200, 0, 0}));
}

// Mirrored about the upright through x = 1000 the valve lands at 1500. With "Ja" the host may
// make the copy and erase the original (a host that does so is put in place of MIRROR here):
// the copy must still be cut into its pipe, and the pipe is closed where the original was.
// With "Nein" both stay, both in the pipe.
TEST_F(BlockCommandsTest, MirroredValvesAreCutInWhetherTheOldOnesGoOrStay)
{
    host::editor::Editor& editor = host::editor::editor();
    ASSERT_TRUE(editor.commandStack().removeCommand(host::editor::kHostCommandGroup, "MIRROR"));
    editor.commandStack().addCommand("MIRRORCOPY", "MIRROR", "MIRROR", 0, [&editor] {
        auto chosen = host::editor::selectObjects(editor, *host::db::workingDatabase());
        auto p1 = editor.getPoint("First point: ");
        auto p2 = editor.getPoint("Second point: ");
        editor.initGet(0, "Yes No");
        auto erase = editor.getKword("Erase? ");
        const Point3d a = p1.value, b = p2.value;
        const auto m = host::geom::Matrix3d::mirroring(
            host::geom::Plane(a, (b - a).crossProduct(host::geom::Vector3d::kZAxis).normal()));
        for (ObjectId id : chosen.value) {
            (void)host::editor::appendTransformedCopy(*host::db::workingDatabase(), id, m);
            if (erase.ok() && erase.value == "Yes")
                if (ObjectPtr<host::db::Entity> e(id, OpenMode::ForWrite); e)
                    (void)e->erase();
        }
    });
    for (const char* answer : {"Ja", "Nein"}) {
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Entity> e(id, OpenMode::ForWrite); e)
                (void)e->erase();
        space.close();
        const ObjectId valve = valveInPipe();
        run(&plantools::drafting::mirrorBlockCommand,
            {"500,0", "", "1000,-100", "1000,100", answer});
        const auto refs = references();
        if (std::string(answer) == "Ja") {
            ASSERT_EQ(refs.size(), 1u) << answer;
            EXPECT_NE(refs[0], valve);
            // The pipe is whole where the valve was.
            expectPipeCutAt({{1450, 1550}});
        } else {
            ASSERT_EQ(refs.size(), 2u) << answer;
            expectPipeCutAt({{450, 550}, {1450, 1550}});
        }
    }
    editor.commandStack().removeGroup("MIRRORCOPY");
    host::editor::registerHostCommands(editor);
}

// DELBLOCK closes the pipe and erases the valve; a plain entity is simply deleted.
TEST_F(BlockCommandsTest, DeletedValveLeavesItsPipeWhole)
{
    const ObjectId valve = valveInPipe();
    const ObjectId other = addLine({0, 1000, 0}, {100, 1000, 0});
    run(&plantools::drafting::delBlockCommand, {"500,0", "50,1000", ""});
    EXPECT_TRUE(valve.isErased());
    EXPECT_TRUE(other.isErased());
    expectPipeCutAt({});
}

// The factor scales the valve about its insertion point; the pipe is cut at the new points.
TEST_F(BlockCommandsTest, ScaledValveIsCutAtItsNewPoints)
{
    const ObjectId valve = valveInPipe();
    run(&plantools::drafting::blockVariaCommand, {"2", "500,0", ""});
    ObjectPtr<host::db::BlockReference> ref(valve);
    EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, 50.0);
    ref.close();
    expectPipeCutAt({{400, 600}});
}

// Every reference of the old block becomes one of the new block, in the pipe; a first pick
// that is no block finds nothing to replace and says so.
TEST_F(BlockCommandsTest, ExchangedBlocksSitInThePipeAndANonBlockFindsNothing)
{
    defineBlock("SCHIEBER", {{"P1", {-1, 0, 0}}, {"P2", {1, 0, 0}}});
    const ObjectId valve = valveInPipe();
    const ObjectId model = TarvexInsert("SCHIEBER", {0, 3000, 0}, 0.0, {25, 25, 25});
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    run(&plantools::drafting::blockTauschenCommand, {"500,0", "0,3000", "", "", "500,0", ""});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "1 Element(e) ersetzt.");
    EXPECT_TRUE(valve.isErased());
    const auto refs = references();
    ASSERT_EQ(refs.size(), 2u);
    ObjectPtr<host::db::BlockReference> placed(refs[0] == model ? refs[1] : refs[0]);
    EXPECT_EQ(placed->blockName(), "SCHIEBER");
    EXPECT_TRUE(near(placed->position(), {500, 0, 0}));
    placed.close();
    expectPipeCutAt({{475, 525}});

    const ObjectId line = addLine({0, 5000, 0}, {100, 5000, 0});
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    run(&plantools::drafting::blockTauschenCommand, {"50,5000", "0,3000", "", "", "500,0", ""});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Kein passendes Element gefunden!");
    EXPECT_FALSE(line.isErased());
    EXPECT_EQ(references().size(), 2u);
}

// A block holding another block comes apart to its lines: no reference is left.
TEST_F(BlockCommandsTest, NestedBlocksAreExplodedToTheirElements)
{
    const ObjectId outer = defineBlock("AUSSEN", {});
    {
        ObjectPtr<host::db::BlockTableRecord> record(outer, OpenMode::ForWrite);
        (void)record->appendEntity(std::make_unique<host::db::BlockReference>(
            Point3d(10, 0, 0), m_db->findBlock("VENTIL")));
    }
    TarvexInsert("AUSSEN", {0, 0, 0}, 0.0, {1, 1, 1});
    run(&plantools::drafting::murSprungCommand, {"0,0", ""});
    EXPECT_TRUE(references().empty());
    EXPECT_EQ(lines().size(), 2u);
}

// Copies turned by 90 degrees: the texts among them keep the direction of their originals.
TEST_F(BlockCommandsTest, CopiedTextsKeepTheirDirectionWhenAsked)
{
    struct Case {
        int keep;
        double expected; // rotation of the copied text
    };
    for (const Case c : {Case{1, 0.3}, Case{0, 0.3 + kBlockCmdPi / 2}}) {
        m_store->make_set("COPYDREHTEXTE", c.keep, 1);
        auto text = std::make_unique<host::db::Text>(Point3d(0, 500 * c.keep, 0), "VL", 10.0);
        text->setRotation(0.3);
        const ObjectId original = *m_db->appendToModelSpace(std::move(text));
        addLine({0, 500.0 * c.keep + 50, 0}, {100, 500.0 * c.keep + 50, 0});
        const std::string y = std::to_string(500 * c.keep);
        run(&plantools::drafting::copyDrehCommand,
            {"0," + y, "0," + std::to_string(500 * c.keep + 50), "", "0,0", "1000,1000", "90"});
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        std::vector<ObjectId> texts;
        for (ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Text> t(id); t && id != original && !t->isErased() &&
                                                 t->textString() == "VL" && t->position().y > 900)
                texts.push_back(id);
        ASSERT_EQ(texts.size(), 1u) << c.keep;
        ObjectPtr<host::db::Text> copy(texts[0], OpenMode::ForWrite);
        EXPECT_NEAR(copy->rotation(), c.expected, 1e-9) << c.keep;
        // Turned about the second point (1000, 1000): the text's point went from (1000, y') to
        // (1000 - y', 1000).
        EXPECT_TRUE(near(copy->position(), {1000.0 - 500 * c.keep, 1000, 0})) << c.keep;
        (void)copy->erase();
    }
}
