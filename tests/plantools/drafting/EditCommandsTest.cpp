// Tests of EIGWECHS and RotateRaster run as a user runs them: which properties go over for each
// mode, by-layer properties passed on as by layer, and the system variables RotateRaster sets
// coming back.
#include "plantools/drafting/commands/EditCommands.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// Runs the two editing commands through the editor with scripted picks and compares the entities
// before and after. Props gathers the four properties EIGWECHS can carry over, so that one
// comparison shows both what changed and what had to stay. The tests draw their entities first and
// then call run, whose picks rely on the coordinates used for drawing.
struct Props {
    int colour;
    std::string layer;
    std::string linetype;
    int weight;
    bool operator==(const Props&) const = default;
};

class EditCommandsTest : public StoreHostFixture {
protected:
    EditCommandsTest() : StoreHostFixture("tvx_editcmds") {}

    // The answers follow the command's name in one script, so their order must match the order of
    // the prompts. An empty string is Enter. The temporary command is removed afterwards because
    // the next run registers the same name again.
    static void run(void (*command)(), const std::vector<std::string>& lines)
    {
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("EDITTEST", "EDITTEST", "EDITTEST", 0, command);
        std::vector<std::string> script = {"EDITTEST"};
        script.insert(script.end(), lines.begin(), lines.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("EDITTEST");
    }

    // Takes the drawing's defaults before appending, which puts the line on the current layer with
    // the current colour, linetype and weight. The tests count on layer "0" and linetype ByLayer
    // from here.
    ObjectId line(const Point3d& a, const Point3d& b)
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId(), OpenMode::ForWrite);
        auto l = std::make_unique<host::db::Line>(a, b);
        l->setDatabaseDefaults(*m_db);
        return *space->appendEntity(std::move(l));
    }

    // A red reference on layer ROT, linetype Continuous, weight 0.50, at y = 100; a target at
    // y = 0 with by-layer linetype, colour 3, weight 0.25.
    void drawPair()
    {
        {
            // The inner block closes the layer table before setLayer looks up ROT. A test that
            // calls drawPair repeatedly comes here with ROT already in the table; the result of
            // the add is not checked.
            ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>("ROT"));
        }
        m_reference = line({0, 100, 0}, {1000, 100, 0});
        {
            ObjectPtr<host::db::Line> ref(m_reference, OpenMode::ForWrite);
            (void)ref->setLayer("ROT");
            (void)ref->setColorIndex(1);
            ref->setLinetype(m_db->continuousLinetypeId());
            (void)ref->setLineWeight(50);
        }
        m_target = line({0, 0, 0}, {1000, 0, 0});
        ObjectPtr<host::db::Line> target(m_target, OpenMode::ForWrite);
        (void)target->setColorIndex(3);
        (void)target->setLineWeight(25);
    }

    // Reads the properties as set on the entity itself, so by layer shows as colour 256, linetype
    // "ByLayer" and weight -1, not as the layer's own values.
    Props props(ObjectId id) const
    {
        ObjectPtr<host::db::Entity> e(id);
        return {e->colorIndex(), e->layer(), e->linetype(), e->lineWeight()};
    }

    ObjectId m_reference, m_target;
};

TEST_F(EditCommandsTest, ModeAnswersCarryTheChosenPropertiesOver)
{
    const Props before{3, "0", "ByLayer", 25};
    // The mode is a sum of 1 for colour, 2 for layer, 4 for linetype and 8 for lineweight. The
    // answer "5" is 1 + 4, so colour and linetype go over although the stored mode 15 would take
    // the lot. The stored mode counts for Enter and "Modus": 8 moves the weight from 25 to 50 and
    // nothing else.
    struct Case {
        std::string answer;
        int storedMode;
        Props expected;
    } cases[] = {
        {"5", 15, {1, "0", "Continuous", 25}},      // colour and linetype only
        {"Layer", 15, {3, "ROT", "ByLayer", 25}},   // a keyword
        {"Alles", 0, {1, "ROT", "Continuous", 50}}, // all four
        {"", 8, {3, "0", "ByLayer", 50}},           // Enter: the palette's choice
        {"Modus", 2, {3, "ROT", "ByLayer", 25}},    // "Modus": the same
        {"", 0, before},                            // mode 0 changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer + " / " + std::to_string(c.storedMode));
        drawPair();
        m_store->set("EIGWECHSMODUS", c.storedMode, 0);
        ASSERT_EQ(props(m_target), before);
        // Answers in order: the mode, a pick on the target at y = 0, Enter to end the selection,
        // then a pick on the reference at y = 100.
        run(&plantools::drafting::eigWechsCommand, {c.answer, "500,0", "", "500,100"});
        EXPECT_EQ(props(m_target), c.expected);
        EXPECT_EQ(props(m_reference), (Props{1, "ROT", "Continuous", 50}));
        // Both lines go before the next round draws a new pair in the same place; otherwise the
        // picks would meet two lines lying on each other.
        ObjectPtr<host::db::Entity>(m_target, OpenMode::ForWrite)->erase();
        ObjectPtr<host::db::Entity>(m_reference, OpenMode::ForWrite)->erase();
    }
}

TEST_F(EditCommandsTest, ByLayerReferencePassesByLayerOn)
{
    drawPair();
    const ObjectId plain = line({0, 200, 0}, {1000, 200, 0});
    {
        ObjectPtr<host::db::Line> byLayer(plain, OpenMode::ForWrite);
        (void)byLayer->setColorIndex(256);
        (void)byLayer->setLineWeight(-1);
        // The target gets a linetype of its own, so that ByLayer in the result must have come from
        // the reference. With the default it would have been there from the start.
        ObjectPtr<host::db::Line> target(m_target, OpenMode::ForWrite);
        target->setLinetype(m_db->continuousLinetypeId());
    }
    ASSERT_EQ(props(plain), (Props{256, "0", "ByLayer", -1}));
    run(&plantools::drafting::eigWechsCommand, {"Alles", "500,0", "", "500,200"});
    EXPECT_EQ(props(m_target), (Props{256, "0", "ByLayer", -1}));
}

TEST_F(EditCommandsTest, NoReferencePickedChangesNothing)
{
    drawPair();
    // The pick at (5000,5000) lies far from both lines and the Enter after it leaves the reference
    // prompt. The target must keep its values even though "Alles" was chosen.
    run(&plantools::drafting::eigWechsCommand, {"Alles", "500,0", "", "5000,5000", ""});
    EXPECT_EQ(props(m_target), (Props{3, "0", "ByLayer", 25}));
}

TEST_F(EditCommandsTest, RotateRasterTurnsAboutTheInsertionPointAndRestoresTheVariables)
{
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("RASTER"));
    }
    {
        // The definition holds a line from (0,0) to (100,0). Inserted at (500,500) it runs to
        // (600,500), which is why the pick at (550,500) finds the reference.
        ObjectPtr<host::db::BlockTableRecord> def(block, OpenMode::ForWrite);
        (void)def->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 0, 0)));
    }
    ObjectId ref;
    {
        ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId(), OpenMode::ForWrite);
        ref = *space->appendEntity(
            std::make_unique<host::db::BlockReference>(Point3d(500, 500, 0), block));
    }
    auto& vars = host::editor::editor().sysVars();
    ASSERT_TRUE(vars.set("ORTHOMODE", 0).ok());
    // A value other than 0, so a command that switched object snap off and left it so would show
    // in the last check.
    ASSERT_TRUE(vars.set("OSMODE", 37).ok());
    run(&plantools::drafting::rotateRasterCommand, {"550,500", "90"});
    ObjectPtr<host::db::BlockReference> turned(ref);
    // The 90 typed in degrees is stored as an angle in radians. The unchanged position shows that
    // the turn was made about the insertion point and not about the picked point.
    EXPECT_NEAR(turned->rotation(), M_PI / 2, 1e-9);
    EXPECT_LT(turned->position().distanceTo({500, 500, 0}), 1e-9);
    EXPECT_EQ(vars.getInt("ORTHOMODE"), 0);
    EXPECT_EQ(vars.getInt("OSMODE"), 37);
}

TEST_F(EditCommandsTest, RotateRasterTakesOnlyBlockReferences)
{
    const ObjectId l = line({0, 0, 0}, {1000, 0, 0});
    // The line is picked and Enter follows. Had it been accepted, 90 would have turned it and its
    // end would have left (1000,0).
    run(&plantools::drafting::rotateRasterCommand, {"500,0", "", "90"});
    ObjectPtr<host::db::Line> same(l);
    EXPECT_LT(same->end().distanceTo({1000, 0, 0}), 1e-9);
}

} // namespace
