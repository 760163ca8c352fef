// Tests of the layer manager's dialog: states written into the layer table on OK, a mixed node
// leaving each layer as it was, the function kept for the next time; on a sheet, freezing in the
// viewport worked in alone.
#include "plantools/drafting/commands/CLayerVerwaltung.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/app/UiDriver.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::db::ObjectPtr;
using host::db::OpenMode;

namespace {

class CLayerVerwaltungTest : public StoreHostFixture {
protected:
    CLayerVerwaltungTest() : StoreHostFixture("tvx_layerverw") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        m_store->make("LAYERMODUS", 1, 0);
        m_store->make("LAYERLEVELS", 5, 0);
        // Names that do not fit the mask: every layer hangs under "Sonstige".
        m_store->make("FR3D_LAYERMASKE", CString("<<EEEEEE>>_<<MMMMMM>>"), 0);
        for (const char* name : {"EG-VL", "OG-VL", "EG-RL", "Bemassung"}) {
            ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
            (void)layers->add(std::make_unique<host::db::LayerTableRecord>(name));
        }
        layer("EG-VL", OpenMode::ForWrite)->setIsOff(true);
    }

    ObjectPtr<host::db::LayerTableRecord> layer(const char* name,
                                                OpenMode mode = OpenMode::ForRead) const
    {
        return ObjectPtr<host::db::LayerTableRecord>(m_db->findLayer(name), mode);
    }

    static void answer(std::vector<std::pair<std::string, std::string>> controls,
                       const std::string& button = "OK")
    {
        host::app::uiDriver().queueDialogAnswer({"LayerVerwaltung", std::move(controls), button});
    }
};

} // namespace

TEST_F(CLayerVerwaltungTest, OkWritesTheClickedStatesAndLeavesMixedOnesAlone)
{
    // On/off; OK without a click changes nothing.
    answer({{"EinAus", "1"}});
    plantools::drafting::layerVerwaltungCommand();
    EXPECT_TRUE(layer("EG-VL")->isOff());
    EXPECT_FALSE(layer("OG-VL")->isOff());
    EXPECT_EQ(m_store->getInt("LAYERMODUS", 2), 0) << "the function is kept";

    // Everything is under "Sonstige" (no name fits the mask): a click on one layer switches it.
    answer({{"Layer", "Sonstige\\OG-VL"}, {"Layer", "Sonstige\\EG-VL"}});
    plantools::drafting::layerVerwaltungCommand();
    EXPECT_FALSE(layer("EG-VL")->isOff());
    EXPECT_TRUE(layer("OG-VL")->isOff());
    EXPECT_FALSE(layer("EG-RL")->isOff());

    // Freezing the whole group; the current layer gives way to layer "0". Cancel writes nothing.
    GETSETVAR("CLAYER", 5005, 0, 0).set("EG-RL");
    answer({{"FrierenTauen", "1"}, {"Layer", "Sonstige"}}, "Abbrechen");
    plantools::drafting::layerVerwaltungCommand();
    EXPECT_FALSE(layer("EG-RL")->isFrozen());
    answer({{"FrierenTauen", "1"}, {"Layer", "Sonstige"}});
    plantools::drafting::layerVerwaltungCommand();
    for (const char* name : {"EG-VL", "OG-VL", "EG-RL", "Bemassung"})
        EXPECT_TRUE(layer(name)->isFrozen()) << name;
    EXPECT_EQ(m_db->clayer(), m_db->layerZeroId());
    EXPECT_EQ(host::app::uiDriver().pendingMessageBoxAnswers(), 0u);
}

TEST_F(CLayerVerwaltungTest, TheSliderGivesTheLevelsAndAnUnknownNodeIsRefused)
{
    answer({{"Ebenen", "5"}}, "-");
    answer({{"Layer", "Fehlt"}});
    plantools::drafting::layerVerwaltungCommand();
    EXPECT_EQ(m_store->getInt("LAYERLEVELS", 2), 0) << "the slider at the top is one level";
    EXPECT_TRUE(layer("EG-VL")->isOff()) << "the refused answer cancelled the dialog";
}

TEST_F(CLayerVerwaltungTest, OnASheetLayersAreFrozenAndThawedInTheViewportWorkedInAlone)
{
    (void)m_store->set("LAYERMODUS", 0, 2);
    // A sheet with two viewports onto model space.
    auto sheet = host::db::createLayout(*m_db, "Blatt");
    ASSERT_TRUE(sheet);
    {
        ObjectPtr<host::db::Layout> layout(*sheet);
        ObjectPtr<host::db::BlockTableRecord> paper(layout->blockTableRecordId(),
                                                    OpenMode::ForWrite);
        for (int number : {2, 3}) {
            auto vp = std::make_unique<host::db::Viewport>();
            vp->setCenterPoint(host::geom::Point3d(100.0 * number, 100, 0));
            vp->setWidth(80);
            vp->setHeight(80);
            vp->setNumber(number);
            ASSERT_TRUE(paper->appendEntity(std::move(vp)));
        }
    }
    host::editor::Editor& editor = host::editor::editor();
    editor.commandLine().appendScript({"-LAYOUT", "Set", "Blatt"}, "test");
    editor.runInput();
    const std::vector<host::db::ObjectId> viewports = host::db::layoutViewports(*sheet);
    ASSERT_EQ(viewports.size(), 3u);
    const auto frozenIn = [&](std::size_t i) {
        return ObjectPtr<host::db::Viewport>(viewports[i])->frozenLayers();
    };

    // Switching layers on and off is not offered on a sheet: the answer is refused.
    answer({{"EinAus", "1"}, {"Layer", "Sonstige\\OG-VL"}});
    plantools::drafting::layerVerwaltungCommand();
    for (std::size_t i = 0; i < viewports.size(); ++i)
        EXPECT_TRUE(frozenIn(i).empty()) << i;
    EXPECT_FALSE(layer("OG-VL")->isOff());

    // The dialog goes into the sheet's first viewport and freezes there.
    editor.commandLine().appendScript({"PSPACE"}, "test");
    editor.runInput();
    answer({{"Layer", "Sonstige\\OG-VL"}});
    plantools::drafting::layerVerwaltungCommand();
    EXPECT_EQ(editor.sysVars().getInt("CVPORT"), 2);
    EXPECT_EQ(frozenIn(1), std::vector<host::db::ObjectId>{m_db->findLayer("OG-VL")});
    EXPECT_TRUE(frozenIn(0).empty()) << "the paper keeps the layer";
    EXPECT_TRUE(frozenIn(2).empty()) << "the other viewport keeps the layer";
    EXPECT_FALSE(layer("OG-VL")->isFrozen()) << "model space and other sheets keep it";
    EXPECT_TRUE(layer("EG-VL")->isOff()) << "a layer's own states are not touched";
    EXPECT_EQ(m_store->getInt("LAYERMODUS", 2), 1);

    // The tree shows what is frozen in that viewport: clicking the layer again thaws it there.
    answer({{"Layer", "Sonstige\\OG-VL"}});
    plantools::drafting::layerVerwaltungCommand();
    EXPECT_TRUE(frozenIn(1).empty());
}
