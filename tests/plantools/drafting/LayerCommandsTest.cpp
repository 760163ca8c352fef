// Tests of the layer commands run as a user runs them: a layer chosen by a pick or by its name,
// names that hold wildcard characters matched exactly, the current layer refused, a missing
// layer refused without a change.
#include "plantools/drafting/commands/LayerCommands.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// The fixture draws lines on named layers, drives a command with scripted answers and reads the
// outcome back from the database. Lines in one test lie at different heights y, so a pick such as
// "50,20" names exactly one of them.
class LayerCommandsTest : public StoreHostFixture {
protected:
    LayerCommandsTest() : StoreHostFixture("tvx_layercmds") {}

    // Registers the handler as a temporary command and feeds the script its name first, then the
    // answers, which the command's prompts consume in order. The script must be complete before
    // runInput starts. Removing the group afterwards lets the next call register the same name
    // again.
    static void run(void (*handler)(), const std::vector<std::string>& answers)
    {
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("LAYERCMDTEST", "LAYERCMDTEST", "LAYERCMDTEST", 0,
                                         [handler] { handler(); });
        std::vector<std::string> script = {"LAYERCMDTEST"};
        script.insert(script.end(), answers.begin(), answers.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("LAYERCMDTEST");
    }

    // Creates the layer only if it is not there yet, so several lines can share a layer and a test
    // may call this freely.
    void layer(const char* name)
    {
        if (!m_db->findLayer(name).isNull())
            return;
        ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
        (void)layers->add(std::make_unique<host::db::LayerTableRecord>(name));
    }

    // A line from (0,y) to (100,y) on the layer.
    ObjectId addLine(double y, const char* layerName)
    {
        // The layer has to exist before the line is assigned to it. The result of setLayer is
        // discarded, so a refused name would not show up here.
        layer(layerName);
        auto line = std::make_unique<host::db::Line>(Point3d(0, y, 0), Point3d(100, y, 0));
        (void)line->setLayer(layerName);
        return *m_db->appendToModelSpace(std::move(line));
    }

    // An object that does not open gives a marker text instead of a dereferenced null pointer, so
    // a comparison with a layer name fails and prints what happened.
    std::string layerOf(ObjectId id) const
    {
        ObjectPtr<host::db::Entity> e(id);
        return e ? e->layer() : std::string("(erased)");
    }
    // An erased object does not open.
    bool erased(ObjectId id) const
    {
        ObjectPtr<host::db::Entity> e(id);
        return !e || e->isErased();
    }

    // The live objects of the drawing on the layer.
    std::vector<ObjectId> on(const char* layerName) const
    {
        // Searches model space by layer name instead of by known ids, so it also finds objects a
        // command has created. The name is compared as plain text, without wildcards.
        std::vector<ObjectId> ids;
        ObjectPtr<host::db::BlockTableRecord> model(m_db->modelSpaceId());
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<host::db::Entity> e(id); e && !e->isErased() && e->layer() == layerName)
                ids.push_back(id);
        return ids;
    }

    // Looks the layer up anew on every call, so an expectation sees the state after the last
    // command. Check the result before using it where the layer may be missing.
    ObjectPtr<host::db::LayerTableRecord> record(const char* name) const
    {
        return ObjectPtr<host::db::LayerTableRecord>(m_db->findLayer(name));
    }
};

} // namespace

// Each wildcard character gets a backquote in front of it, and the backquote itself is doubled.
// Letters and digits pass unchanged, while a blank is escaped too.
TEST(LayerNamePattern, EscapesEveryWildcardCharacter)
{
    using plantools::drafting::exactNamePattern;
    EXPECT_EQ(exactNamePattern("SAN"), "SAN");
    EXPECT_EQ(exactNamePattern("A.1"), "A`.1");
    EXPECT_EQ(exactNamePattern("E#*?,~[x]`@-"), "E`#`*`?`,`~`[x`]```@`-");
    EXPECT_EQ(exactNamePattern("mit Leer"), "mit` Leer");
}

// Each name with a wildcard is paired with a neighbour it would match as a pattern: the dot in
// "A.1" stands for any character that is not a letter or digit, so it fits "A-1"; "E#" fits "E1",
// and "[K]1" fits "K1". An unescaped name would therefore change the neighbour as well.
TEST_F(LayerCommandsTest, WildcardCharactersInANameCatchOnlyThatLayer)
{
    const ObjectId dot = addLine(0, "A.1");
    const ObjectId dash = addLine(10, "A-1");
    const ObjectId hash = addLine(20, "E#");
    const ObjectId digit = addLine(30, "E1");
    const ObjectId bracket = addLine(40, "[K]1");
    const ObjectId other = addLine(50, "K1");
    // DELLAYER by typed name, ELAYER "Löschen" by a pick.
    run(&plantools::drafting::delLayerCommand, {"LA", "A.1"});
    EXPECT_TRUE(erased(dot));
    EXPECT_FALSE(erased(dash));
    // The point lies on the line at y 20, so the pick yields "E#". A name taken from a picked
    // object needs the same escaping as a typed one.
    run(&plantools::drafting::elayerCommand, {"Löschen", "50,20"});
    EXPECT_TRUE(erased(hash));
    EXPECT_FALSE(erased(digit));
    // MOVELAYER "[K]1" onto "E1": "K1" stays where it was.
    run(&plantools::drafting::moveLayerCommand, {"Q", "[K]1", "Z", "E1"});
    EXPECT_EQ(layerOf(bracket), "E1");
    EXPECT_EQ(layerOf(other), "K1");
    // COPYLAYER "A-1" onto a new layer "A@": the copy lies on it, the source keeps its object.
    run(&plantools::drafting::copyLayerCommand, {"Q", "A-1", "Z", "A@"});
    EXPECT_EQ(layerOf(dash), "A-1");
    // The count must be one before front() is called, since front() on an empty vector is
    // undefined. It also shows that the source's single line was copied once.
    ASSERT_EQ(on("A@").size(), 1u);
    const ObjectId copy = on("A@").front();
    EXPECT_NE(copy, dash);
    ObjectPtr<host::db::Line> copied(copy);
    ASSERT_TRUE(copied);
    // The copy lies exactly over its source, the line at y 10; only the layer differs.
    EXPECT_EQ(copied->start(), Point3d(0, 10, 0));
    EXPECT_EQ(copied->end(), Point3d(100, 10, 0));
    EXPECT_EQ(on("A.1").size(), 0u);
}

// Two lines share the source layer and only one of them is ever picked, so the second shows that
// the whole layer is moved and not just the picked object.
TEST_F(LayerCommandsTest, APickedObjectOrATypedNameWithBlanksChoosesTheLayer)
{
    const ObjectId a = addLine(0, "Bestand alt");
    const ObjectId b = addLine(10, "Bestand alt");
    const ObjectId target = addLine(20, "Neu");
    // The source by a pick, the target typed with a blank.
    run(&plantools::drafting::moveLayerCommand, {"50,0", "Z", "Bestand alt"});
    EXPECT_EQ(layerOf(a), "Bestand alt") << "a layer onto itself changes nothing";
    run(&plantools::drafting::moveLayerCommand, {"Q", "Bestand alt", "50,20"});
    EXPECT_EQ(layerOf(a), "Neu");
    EXPECT_EQ(layerOf(b), "Neu");
    EXPECT_EQ(layerOf(target), "Neu");
    EXPECT_FALSE(m_db->findLayer("Bestand alt").isNull()) << "the emptied layer stays";
}

TEST_F(LayerCommandsTest, AMissingLayerIsRefusedAndNothingChanges)
{
    const ObjectId a = addLine(0, "SAN");
    struct Case {
        void (*handler)();
        std::vector<std::string> answers;
    };
    // Moving is tried with a missing target and with a missing source. Copying appears only with a
    // missing source, because it creates a target that does not exist.
    const Case cases[] = {
        {&plantools::drafting::moveLayerCommand, {"Q", "SAN", "Z", "FEHLT"}},
        {&plantools::drafting::moveLayerCommand, {"Q", "FEHLT", "Z", "SAN"}},
        {&plantools::drafting::copyLayerCommand, {"Q", "FEHLT", "Z", "SAN"}},
        {&plantools::drafting::delLayerCommand, {"LA", "FEHLT"}},
    };
    for (const Case& c : cases) {
        // The answer has to be queued before the run, because the message box opens while the
        // script is being processed.
        host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
        run(c.handler, c.answers);
        EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Ungültiger Layername.");
        // No answer left over proves that this case really opened a box. The text alone could
        // still be that of the case before.
        EXPECT_EQ(host::app::uiDriver().pendingMessageBoxAnswers(), 0u);
        EXPECT_EQ(layerOf(a), "SAN");
        EXPECT_FALSE(erased(a));
        // The refused name must not have been created as a layer on the way.
        EXPECT_TRUE(m_db->findLayer("FEHLT").isNull());
    }
    // The count catches a stray copy, which the checks on the original line would miss.
    EXPECT_EQ(on("SAN").size(), 1u);
    // An empty layer: nothing selected, nothing changed.
    layer("LEER");
    run(&plantools::drafting::delLayerCommand, {"LA", "LEER"});
    run(&plantools::drafting::copyLayerCommand, {"Q", "LEER", "Z", "NEU"});
    // Copying from an empty layer stops before the target is created, so "NEU" does not appear.
    EXPECT_TRUE(m_db->findLayer("NEU").isNull());
    EXPECT_EQ(on("SAN").size(), 1u);
}

TEST_F(LayerCommandsTest, ElayerSwitchesThePickedLayerAndRefusesTheCurrentOne)
{
    addLine(0, "AUS");
    addLine(10, "FRIEREN");
    addLine(20, "SPERREN");
    const ObjectId current = addLine(30, "AKTUELL");
    run(&plantools::drafting::elayerCommand, {"Aus", "50,0"});
    run(&plantools::drafting::elayerCommand, {"Frieren", "50,10"});
    run(&plantools::drafting::elayerCommand, {"Sperren", "50,20"});
    // The records are dereferenced below, so a layer that cannot be opened ends the test here.
    ASSERT_TRUE(record("AUS") && record("FRIEREN") && record("SPERREN") && record("AKTUELL"));
    EXPECT_TRUE(record("AUS")->isOff());
    EXPECT_TRUE(record("FRIEREN")->isFrozen());
    EXPECT_TRUE(record("SPERREN")->isLocked());
    // The line on the locked layer can still be picked, which is how the layer is unlocked again.
    run(&plantools::drafting::elayerCommand, {"Entsperren", "50,20"});
    EXPECT_FALSE(record("SPERREN")->isLocked());
    // This makes "AKTUELL" the current layer, which the refusals in the loop below depend on.
    run(&plantools::drafting::elayerCommand, {"AKtuell", "50,30"});
    EXPECT_EQ(m_db->clayer(), m_db->findLayer("AKTUELL"));

    GETSETVAR echo("CMDECHO", 5003, 0, 0);
    // The value is noted before the refused calls, so the last check covers the command's early
    // exits too.
    const int echoBefore = echo.getInt();
    for (const char* action : {"Aus", "Frieren"}) {
        host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
        run(&plantools::drafting::elayerCommand, {action, "50,30"});
        EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
                  std::string(action) == "Aus"
                      ? "Der aktuelle Layer kann nicht ausgeschaltet werden!"
                      : "Der aktuelle Layer kann nicht gefroren werden!");
        // Both flags are checked after each action, so a refusal that still changed the layer
        // would be noticed.
        EXPECT_FALSE(record("AKTUELL")->isOff());
        EXPECT_FALSE(record("AKTUELL")->isFrozen());
    }
    EXPECT_FALSE(erased(current));
    EXPECT_EQ(GETSETVAR("CMDECHO", 5003, 0, 0).getInt(), echoBefore) << "CMDECHO comes back";
}

TEST_F(LayerCommandsTest, OnASheetElayerFreezesInTheViewportWorkedInAlone)
{
    addLine(10, "FRIEREN");
    layer("RAHMEN");
    // A sheet with two viewports onto model space, and a frame line on its paper.
    auto sheet = host::db::createLayout(*m_db, "Blatt");
    ASSERT_TRUE(sheet);
    ObjectId block;
    {
        ObjectPtr<host::db::Layout> layout(*sheet);
        // The block id is taken out of an inner scope, so the layout is closed again before its
        // paper block is opened for writing.
        block = layout->blockTableRecordId();
    }
    {
        ObjectPtr<host::db::BlockTableRecord> paper(block, OpenMode::ForWrite);
        for (int number : {2, 3}) {
            auto vp = std::make_unique<host::db::Viewport>();
            // The centres are at x 200 and 300 and each viewport is 80 wide, so they span 160 to
            // 240 and 260 to 340 without overlapping. Their top edge is at y 140, well below the
            // frame line at y 250.
            vp->setCenterPoint(Point3d(100.0 * number, 100, 0));
            vp->setWidth(80);
            vp->setHeight(80);
            vp->setNumber(number);
            ASSERT_TRUE(paper->appendEntity(std::move(vp)));
        }
        auto frame = std::make_unique<host::db::Line>(Point3d(0, 250, 0), Point3d(400, 250, 0));
        (void)frame->setLayer("RAHMEN");
        ASSERT_TRUE(paper->appendEntity(std::move(frame)));
    }
    host::editor::Editor& editor = host::editor::editor();
    // The sheet is made current and model space entered through a viewport before the command
    // runs; this state decides where ELAYER freezes.
    editor.commandLine().appendScript({"-LAYOUT", "Set", "Blatt", "MSPACE"}, "test");
    editor.runInput();
    // Worked in the first viewport, the pick takes model space.
    run(&plantools::drafting::elayerCommand, {"Frieren", "50,10"});
    // On the paper, the frame's layer is frozen in the sheet's paper viewport.
    editor.commandLine().appendScript({"PSPACE"}, "test");
    editor.runInput();
    run(&plantools::drafting::elayerCommand, {"Frieren", "200,250"});

    const std::vector<ObjectId> viewports = host::db::layoutViewports(*sheet);
    // The sheet's own paper viewport comes first, followed by the two added above.
    ASSERT_EQ(viewports.size(), 3u);
    // The auto return type yields a copy of the list, which stays valid after the temporary
    // viewport pointer is gone.
    const auto frozenIn = [&](std::size_t i) {
        return ObjectPtr<host::db::Viewport>(viewports[i])->frozenLayers();
    };
    // Comparing the whole list also rules out a second layer frozen in the same viewport.
    EXPECT_EQ(frozenIn(0), std::vector<ObjectId>{m_db->findLayer("RAHMEN")});
    EXPECT_EQ(frozenIn(1), std::vector<ObjectId>{m_db->findLayer("FRIEREN")});
    EXPECT_TRUE(frozenIn(2).empty()) << "the other viewport keeps the layer";
    EXPECT_FALSE(record("FRIEREN")->isFrozen()) << "model space and other sheets keep it";
    EXPECT_FALSE(record("RAHMEN")->isFrozen());
}
