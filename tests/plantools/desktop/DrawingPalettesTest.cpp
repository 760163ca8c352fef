// The drawing and settings palettes: snap-angle switches, the linetype scale from the factor, the
// fallback of a linetype the drawing lacks, lineweights shown in millimetres, and the settings
// page writing into the drawing.
#include "plantools/desktop/CDlgEinstellungen.h"
#include "plantools/desktop/CDlgZeichnen.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/db/Database.h"
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plantools::desktop;

TEST(DrawingPalette, SnapAngleSwitches)
{
    struct Case {
        double angle;
        bool zero;
        bool quarter;
    };
    const Case cases[] = {{0.0, true, false},
                          {0.7853981634, false, true},
                          {0.7853981633974483, false, true},
                          {0.79, false, false},
                          {1e-12, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isSnapAngleZero(c.angle), c.zero) << c.angle;
        EXPECT_EQ(isSnapAngle45(c.angle), c.quarter) << c.angle;
    }
}

TEST(SettingsPalette, LinetypeScaleFallbackAndLineweights)
{
    // With 0 as first argument the other three are multiplied: 2 * 50 * 1 = 100, and below 1 * 50
    // * 10 = 500. With 1 the factor stands alone, so 2 stays 2. The page test further down shows
    // that this argument is PSLTSCALE.
    EXPECT_DOUBLE_EQ(lineTypeScale(0, 2.0, 50.0, 1.0), 100.0);
    EXPECT_DOUBLE_EQ(lineTypeScale(1, 2.0, 50.0, 1.0), 2.0);
    EXPECT_DOUBLE_EQ(lineTypeScale(0, 1.0, 50.0, 10.0), 500.0);

    const std::vector<std::string> withDashDot{"Continuous", "STRICHPUNKT", "VERDECKT"};
    const std::vector<std::string> plain{"Continuous", "VERDECKT"};
    EXPECT_EQ(chooseLinetype(withDashDot, "VERD", "STRICHPUNKT"), "VERDECKT") << "by its start";
    // Nothing in the list starts with "MITTE", so the second name is taken. In the plain list that
    // name is absent too, which leaves "Continuous".
    EXPECT_EQ(chooseLinetype(withDashDot, "MITTE", "STRICHPUNKT"), "STRICHPUNKT");
    EXPECT_EQ(chooseLinetype(plain, "MITTE", "STRICHPUNKT"), "Continuous");
    EXPECT_EQ(chooseLinetype({}, "MITTE", "STRICHPUNKT"), "");

    // Lineweights are whole hundredths of a millimetre, and the text keeps two decimals even for
    // 0.
    EXPECT_EQ(lineWeightText(25), "0.25");
    EXPECT_EQ(lineWeightText(0), "0.00");
    EXPECT_EQ(lineWeightText(211), "2.11");
    EXPECT_EQ(standardLineWeights().size(), 24u);
}

namespace {

class SettingsPageTest : public StoreHostFixture {
protected:
    SettingsPageTest() : StoreHostFixture("tvx_settingspage") {}
};

} // namespace

TEST_F(SettingsPageTest, TheFactorSetsTheDrawingsLinetypeScaleAndAMissingLinetypeFallsBack)
{
    // The settings have to exist before Create, because the page fills its controls from them.
    // Scale 50 and unit 1 are the numbers behind the linetype scales expected below.
    m_store->make("MASSSTAB", 50.0, 1);
    m_store->make("ZEICHNUNGSEINHEIT", 1.0, 1);
    m_store->make("LTFAKTOR", 1.0, 1);
    m_store->make("LTYP_ACHSEN", CString("MITTE_FEHLT"), 1);
    m_store->make("LTYP_VERDECKT", CString("VERDECKT"), 1);
    m_store->make("LST_ACHSEN", 25, 1);
    m_store->make("LST_VERDECKT", 18, 1);
    m_store->make("COLOR_ACHSEN", 7, 1);
    m_store->make("COLOR_VERDECKT", 7, 1);
    m_store->make("SCHRAFFUR_NAME", CString("SOLID"), 1);
    m_store->make("SCHRAFFUR_FAKTOR", 1.0, 1);
    m_store->make("SCHRAFFUR_WINKEL", 0.0, 1);
    m_store->make("KANAL2D_REGENAUTO", 1, 1);
    CDlgEinstellungen page;
    ASSERT_TRUE(page.Create(CDlgEinstellungen::kTemplateId, nullptr));
    // The drawing lists no dash-dot linetype: "Continuous" is shown and kept.
    EXPECT_EQ(m_store->getString("LTYP_ACHSEN", 2), "Continuous");
    CString weight;
    page.GetDlgItemText(CDlgEinstellungen::kAchsenStaerke, weight);
    auto* combo = static_cast<CComboBox*>(page.GetDlgItem(CDlgEinstellungen::kAchsenStaerke));
    // GetCurSel gives -1 when nothing is selected, and GetLBText must not be asked for that index,
    // hence the ASSERT.
    ASSERT_GE(combo->GetCurSel(), 0);
    CString shown;
    combo->GetLBText(combo->GetCurSel(), shown);
    EXPECT_EQ(shown, "0.25");

    // PSLTSCALE is 0 here, so factor 2 gives 2 * 50 * 1 = 100. The same "2" is entered again after
    // the switch to 1 and then gives 2: the scale is worked out anew on each entry, even if the
    // text is unchanged.
    GETSETVAR("PSLTSCALE", 5003, 0, 0).set(0);
    ASSERT_TRUE(page.setControlValue("Linientypfaktor", "2"));
    EXPECT_DOUBLE_EQ(m_db->ltscale(), 100.0);
    GETSETVAR("PSLTSCALE", 5003, 0, 0).set(1);
    ASSERT_TRUE(page.setControlValue("Linientypfaktor", "2"));
    EXPECT_DOUBLE_EQ(m_db->ltscale(), 2.0);
    // Fill mode and a lineweight chosen go into the drawing and the settings.
    ASSERT_TRUE(page.setControlValue("Fuellen", "0"));
    EXPECT_FALSE(m_db->fillmode());
    ASSERT_TRUE(page.setControlValue("VerdeckteLinienStaerke", "0.35"));
    // The chosen text goes back to hundredths: "0.35" is stored as 35, replacing the 18 from
    // above.
    EXPECT_EQ(m_store->getInt("LST_VERDECKT", 2), 35);
    ASSERT_TRUE(page.setControlValue("MittellinienFarbe", "3"));
    EXPECT_EQ(m_store->getInt("COLOR_ACHSEN", 2), 3);
    page.DestroyWindow();
}

namespace {

class DrawingPaletteTest : public StoreHostFixture {
protected:
    DrawingPaletteTest() : StoreHostFixture("tvx_drawingpalette") {}
};

std::string currentLayer()
{
    return GETSETVAR("CLAYER", 5005, 0, 0).getString().str();
}

} // namespace

TEST_F(DrawingPaletteTest, SwitchesFollowTheConstructionLayerAndTheSnapAngle)
{
    m_store->make("KLAYER_SAVED", CString(""), 0);
    CDlgZeichnen page;
    ASSERT_TRUE(page.Create(CDlgZeichnen::kTemplateId, nullptr));
    EXPECT_EQ(page.currentItem(), 0) << "no stored aid: the first";
    ASSERT_EQ(page.items().size(), 5u);
    EXPECT_EQ(page.items()[4]->name, "Zoom");
    EXPECT_TRUE(page.isPressed(CDlgZeichnen::kFang0));

    // Pressed, the construction layer becomes current; released, the layer before comes back.
    ASSERT_TRUE(page.pressButton("Konstruktionslayer"));
    EXPECT_TRUE(page.isPressed(CDlgZeichnen::kKonstruktion));
    EXPECT_EQ(currentLayer(), "Konstruktion");
    // The layer that was current is kept in this setting while the construction layer is on; the
    // second press goes back to it.
    EXPECT_EQ(m_store->getString("KLAYER_SAVED", 2), "0");
    ASSERT_TRUE(page.pressButton("Konstruktionslayer"));
    EXPECT_FALSE(page.isPressed(CDlgZeichnen::kKonstruktion));
    EXPECT_EQ(currentLayer(), "0");

    ASSERT_TRUE(page.pressButton("Fangwinkel45"));
    EXPECT_DOUBLE_EQ(GETSETVAR("SNAPANG", 5001, 0, 0).getDouble(), 0.7853981633974483);
    EXPECT_TRUE(page.isPressed(CDlgZeichnen::kFang45));
    EXPECT_FALSE(page.isPressed(CDlgZeichnen::kFang0));
    // Set by hand to a near angle: neither switch after the next refresh.
    GETSETVAR("SNAPANG", 5001, 0, 0).set(0.79);
    // Changing SNAPANG does not touch the buttons by itself. UpdateData(FALSE) carries state
    // towards the controls, and there the pressed states are worked out again from the variable.
    page.UpdateData(FALSE);
    EXPECT_FALSE(page.isPressed(CDlgZeichnen::kFang45));
    EXPECT_FALSE(page.isPressed(CDlgZeichnen::kFang0));
    page.DestroyWindow();
}
