// Tests of the layer manager's dialog: states written into the layer table on OK, a mixed node
// leaving each layer as it was, the function kept for the next time.
#include "plantools/drafting/commands/CLayerVerwaltung.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/app/UiDriver.h"

#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <string>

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
