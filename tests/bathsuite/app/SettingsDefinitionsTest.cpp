// The settings of bathsuite: the configuration group, the per-drawing copies and the registered
// application names.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bathsuite::app;

namespace {

// Checks the settings in two stages: first the definition lists by themselves, then the same
// definitions written into the store of a test drawing. The second stage depends on order, because
// the drawing variables take their values from the configuration at the moment they are defined,
// after the new drawing is open. Configuration values and the Montaro mode outlast a single test,
// so the tests set the values they rely on and the fixture puts the mode back.
double claddingDefault(int montaro)
{
    // std::get throws if the cladding is ever defined as something other than a double, so a
    // changed type fails the test instead of being converted.
    for (const VarDefinition& d : bathsuiteVariables1(montaro))
        if (CString(d.key) == "IW_VERKLEIDUNGSDICKE_CFG")
            return std::get<double>(d.value);
    // No expected cladding is negative, so a missing key shows up as a failed comparison.
    return -1;
}

TEST(BathsuiteSettings, GroupsAndCladdingByProductLine)
{
    EXPECT_EQ(bathsuiteVariables1(0).size(), 34u);
    EXPECT_DOUBLE_EQ(claddingDefault(1), 18.0);
    EXPECT_DOUBLE_EQ(claddingDefault(0), 20.0);
    for (const VarDefinition& d : bathsuiteVariables1(0))
        EXPECT_EQ(d.saveType, kSaveConfig) << d.key;
    EXPECT_EQ(bathsuiteVariables3().size(), 22u);
    EXPECT_EQ(drawingConfigCopies().size(), 10u);
    // begin() and end() come from two separate calls, so registeredAppNames() must refer to the
    // same storage each time. Strings are built to compare text rather than pointers, and the
    // order of the names counts too.
    EXPECT_EQ(std::vector<std::string>(registeredAppNames().begin(), registeredAppNames().end()),
              (std::vector<std::string>{"TARVEX_Iwand", "TARVEX_IwEinricht", "TARVEX_PRODUCT",
                                        "TARVEX_POSKREIS", "TARVEX_POSNR"}));
}

class SettingsDrawing : public WallTestDrawing {
protected:
    SettingsDrawing() : WallTestDrawing("bathsuite_settings") {}
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, so a test that switched the mode to 1
        // cannot pass it on to the next.
        montaroModeRef() = 0;
        WallTestDrawing::TearDown();
    }
};

TEST_F(SettingsDrawing, DrawingStartsFromTheConfigurationAndRegistersItsNames)
{
    TARVEXVARS* store = vars();
    defineBathsuiteVariables1(store, 0);
    // Configuration values live as long as the process: each that the test reads is set here.
    store->set("IW_VERKLEIDUNGSDICKE_CFG", 20.0, kSaveConfig);
    store->set("IW_MAX_STABLAENGE_CFG", 4500.0, kSaveConfig);
    store->set("IW_VORMONTAGE_CFG", 1, kSaveConfig);
    // A fresh drawing: its values come from the configuration at this moment.
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    defineBathsuiteVariables2(store);
    // The drawing's copy goes by the configuration key without its _CFG ending.
    EXPECT_DOUBLE_EQ(store->getDouble("IW_MAX_STABLAENGE", kSaveDrawing), 4500.0);
    EXPECT_EQ(store->getInt("IW_VORMONTAGE", kSaveDrawing), 1);
    EXPECT_DOUBLE_EQ(store->getDouble("IW_VERKLEIDUNGSDICKE", kSaveDrawing), 20.0);
    EXPECT_EQ(store->getInt("DIGITS_POSNR", kSaveDrawing), 2);
    EXPECT_DOUBLE_EQ(store->getDouble(kDrawingUnitKey, kSaveDrawing), 1.0)
        << "the drawing unit is always defined";
    for (const char* name : registeredAppNames()) {
        host::db::resbuf* found = host::db::acdbTblSearch("APPID", name, 0);
        // An expectation, not an assertion, so that the loop goes on and reports each missing
        // name.
        EXPECT_NE(found, nullptr) << name;
        host::db::acutRelRb(found);
    }
    // Defined again: values stay and no name is registered twice.
    store->set("IW_MAX_STABLAENGE", 3000.0, kSaveDrawing);
    defineBathsuiteVariables2(store);
    // 3000 differs from the configured 4500, so copying the configuration a second time would be
    // noticed.
    EXPECT_DOUBLE_EQ(store->getDouble("IW_MAX_STABLAENGE", kSaveDrawing), 3000.0);
}

TEST_F(SettingsDrawing, MontaroResetsTheCladdingOfConfigurationAndNewDrawings)
{
    TARVEXVARS* store = vars();
    defineBathsuiteVariables1(store, 0);
    store->set("IW_VERKLEIDUNGSDICKE_CFG", 20.0, kSaveConfig);
    montaroModeRef() = 1;
    defineBathsuiteVariables1(store, 1);
    EXPECT_DOUBLE_EQ(store->getDouble("IW_VERKLEIDUNGSDICKE_CFG", kSaveConfig), 18.0);

    // The new drawing's template brought another cladding: the configuration wins.
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    store->make("IW_VERKLEIDUNGSDICKE", 12.5, kSaveDrawing);
    defineBathsuiteVariables2(store);
    // The three candidates differ, so 18 can only be the configuration's value, not the template's
    // 12.5 or the earlier 20.
    EXPECT_DOUBLE_EQ(store->getDouble("IW_VERKLEIDUNGSDICKE", kSaveDrawing), 18.0);
    EXPECT_TRUE(isUnsavedDrawingName(""));
    EXPECT_FALSE(isUnsavedDrawingName("/home/plan/bad.dxf"));
}

} // namespace
