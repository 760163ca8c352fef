// Tests of the construction layer command and of the pick-up of an object's properties: the
// layer set and reset through the layer kept in KLAYER_SAVED, emptied, and the colour numbers
// by block and by layer made current.
#include "plantools/drafting/commands/ConstructionLayer.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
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

// Runs the construction layer handlers on a test drawing and checks the system variables and
// entities they leave behind. Handlers that prompt go through run, which feeds scripted answers to
// the editor, while the palette's functions are called directly. Both ways leave the layer that
// was current in KLAYER_SAVED, so a reset has a layer to go back to once a set has come before it.
class ConstructionLayerTest : public StoreHostFixture {
protected:
    ConstructionLayerTest() : StoreHostFixture("tvx_klayer") {}

    void SetUp() override
    {
        // A fatal assertion returns only from the function it stands in. Without this wrapper a
        // failed base set-up would let the lines below go on with a store that may not be there.
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        m_store->make("KLAYER", CString("Konstruktion"), 1);
        m_store->make("KLAYER_SAVED", CString(""), 0);
    }

    // Registers the handler as a temporary command, queues its name with the answers behind it and
    // lets the editor work through them. An empty answer is Enter. The group is removed at the end
    // so that the next run can register the same name with another handler.
    static void run(void (*handler)(), const std::vector<std::string>& answers)
    {
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("KLAYERTEST", "KLAYERTEST", "KLAYERTEST", 0,
                                         [handler] { handler(); });
        std::vector<std::string> script = {"KLAYERTEST"};
        script.insert(script.end(), answers.begin(), answers.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("KLAYERTEST");
    }

    ObjectId addLine(double y, const char* layerName, int colour = 256)
    {
        // Adding the layer only when it is missing lets several lines share one layer, and lets a
        // test draw on the layer the command has made.
        if (m_db->findLayer(layerName).isNull()) {
            ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>(layerName));
        }
        auto line = std::make_unique<host::db::Line>(Point3d(0, y, 0), Point3d(100, y, 0));
        (void)line->setLayer(layerName);
        (void)line->setColorIndex(colour);
        return *m_db->appendToModelSpace(std::move(line));
    }

    static std::string var(const char* name)
    {
        return GETSETVAR(name, 5005, 0, 0).getString().str();
    }
};

} // namespace

TEST_F(ConstructionLayerTest, SetResetAndEmptyTheConstructionLayer)
{
    const ObjectId keep = addLine(0, "SAN");
    GETSETVAR("CLAYER", 5005, 0, 0).set("SAN");
    // Enter is "Setzen": the layer is made and becomes current, the old one is kept.
    run(&plantools::drafting::klayerCommand, {""});
    EXPECT_EQ(var("CLAYER"), "Konstruktion");
    EXPECT_EQ(m_store->getString("KLAYER_SAVED", 2), "SAN");
    const ObjectId help = addLine(10, "Konstruktion");
    // The reset comes before the erasing, so the construction layer is emptied while SAN is
    // current.
    run(&plantools::drafting::klayerCommand, {"Zurücksetzen"});
    EXPECT_EQ(var("CLAYER"), "SAN");
    run(&plantools::drafting::klayerCommand, {"Löschen"});
    EXPECT_FALSE(ObjectPtr<host::db::Entity>(help)) << "erased";
    EXPECT_TRUE(ObjectPtr<host::db::Entity>(keep));
    EXPECT_FALSE(m_db->findLayer("Konstruktion").isNull()) << "the layer stays";
    // An empty setting sets nothing.
    m_store->set("KLAYER", CString(""), 2);
    run(&plantools::drafting::klayerCommand, {"Setzen"});
    EXPECT_EQ(var("CLAYER"), "SAN");
}

TEST_F(ConstructionLayerTest, ThePalettesSwitchKeepsTheLayerThatWasCurrent)
{
    addLine(0, "HZG");
    GETSETVAR("CLAYER", 5005, 0, 0).set("HZG");
    plantools::drafting::switchConstructionLayer(true);
    EXPECT_EQ(var("CLAYER"), plantools::drafting::constructionLayerName().str());
    ObjectPtr<host::db::LayerTableRecord> made(
        m_db->findLayer(plantools::drafting::constructionLayerName().str()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->colorIndex(), 6);
    // Closes the record before the switch back and the erasing, which would otherwise run while
    // this test still holds the layer open.
    made.close();
    EXPECT_EQ(m_store->getString("KLAYER_SAVED", 2), "HZG");
    const ObjectId help = addLine(10, plantools::drafting::constructionLayerName().GetString());
    plantools::drafting::switchConstructionLayer(false);
    EXPECT_EQ(var("CLAYER"), "HZG");
    plantools::drafting::eraseConstructionLayer();
    EXPECT_FALSE(ObjectPtr<host::db::Entity>(help));
}

TEST_F(ConstructionLayerTest, EigHolenMakesTheColourNumberCurrent)
{
    ASSERT_TRUE(tvxFrameworkManager::instance().setLayerMgrActive(false).ok());
    struct Case {
        int colour;
        const char* expected;
    };
    // By block, by layer and a plain colour: CECOLOR is expected as the bare number in each case,
    // 256 and not a word such as BYLAYER.
    const Case cases[] = {{0, "0"}, {256, "256"}, {3, "3"}};
    double y = 0;
    for (const Case& c : cases) {
        addLine(y, "SAN", c.colour);
        GETSETVAR("CLAYER", 5005, 0, 0).set("0");
        // The lines run from x = 0 to 100, so x = 50 hits the middle, and the step of 10 in y
        // keeps each pick on its own line. The cast gives "50,10"; a double would be written as
        // "10.000000".
        run(&plantools::drafting::eigHolenCommand, {"50," + std::to_string(static_cast<int>(y))});
        EXPECT_EQ(var("CECOLOR"), c.expected) << c.colour;
        EXPECT_EQ(var("CLAYER"), "SAN");
        y += 10;
    }
}
