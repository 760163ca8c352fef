// Tests of the duct palette and the duct configuration dialog: the buttons paste their commands
// after the page is stored, the shape switch changes faces, fields and settings, the fill toggle
// recolours the ventilation trade's layers, and the configuration round trip checks its ranges.
#include "plantools/app/FrameworkComponents.h"
#include "plantools/ducts2d/CDlgKanal.h"
#include "plantools/ducts2d/CDlgKanalConfig.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using plantools::ducts2d::CDlgKanal;

namespace {

// Each test gets a real palette window on top of the host's drawing and settings store. Tests work
// the controls by name through the palette and then look at three places: the settings store, the
// input waiting on the editor's command line, and the palette's own controls and faces.
class DuctPalette : public DuctTestHost {
protected:
    DuctPalette() : DuctTestHost("ducts2d_palette") {}

    void SetUp() override
    {
        // An ASSERT inside the base SetUp only leaves that function. The wrapper passes the
        // failure on, so no palette is created on a host that did not come up.
        ASSERT_NO_FATAL_FAILURE(DuctTestHost::SetUp());
        host::app::uiDriver().reset();
        // The settings are written before the palette is created, because a new page takes its
        // contents from the store.
        define("KANAL2D_EINBAUEN", 0, 1);
        define("KANAL2D_VERSATZ", 0.0, 0);
        // Starting at 2 matters: the button test expects 0 afterwards, and that value can then
        // only come from a pressed button.
        define("NACHKOMMASTELLEN", 2, 1);
        define("KANAL2D_GERAETEFARBE", 254, 1);
        define("KANAL2D_FLEXWELLENABSTAND", 75.0, 1);
        define("KANAL2D_FLANSCHBREITE", 20.0, 0);
        m_palette = std::make_unique<CDlgKanal>();
        ASSERT_TRUE(m_palette->Create(CDlgKanal::kTemplateId));
    }
    void TearDown() override
    {
        // Taking down runs against the order of setting up: first the window, then its object,
        // then the queued dialog answers, and the host last, while the palette no longer needs it.
        m_palette->DestroyWindow();
        m_palette.reset();
        host::app::uiDriver().reset();
        DuctTestHost::TearDown();
    }

    // Drains the command line instead of peeking at it. Each call therefore returns only what was
    // pasted since the last one, and comparing the whole list also catches a line too many.
    static std::vector<std::string> pasted()
    {
        std::vector<std::string> lines;
        auto& line = host::editor::editor().commandLine();
        while (line.hasInput())
            lines.push_back(line.nextInput("").value_or(""));
        return lines;
    }
    // The value starts at -1, so a missing key leaves a defined number besides the failed
    // expectation. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    double setting(const char* key)
    {
        double value = -1;
        EXPECT_TRUE(m_store->get(key, value, 2)) << key;
        return value;
    }
    // The fallback -1 is a value none of the tests expect, so a missing key fails the comparison
    // at the caller.
    int intSetting(const char* key) { return m_store->getInt(key, 2, -1); }
    bool enabled(int id) { return m_palette->GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    std::unique_ptr<CDlgKanal> m_palette;
};

// Covers the order that matters to the commands: a pasted command reads its sizes from the store
// when it runs, so the page's edits must be there before the command line gets its input.
TEST_F(DuctPalette, EveryButtonPastesItsCommandAfterThePageIsStored)
{
    // The page shows the settings.
    EXPECT_EQ(m_palette->GetDlgItem(CDlgKanal::kWidth)->GetWindowText(), "500");
    EXPECT_EQ(m_palette->GetDlgItem(CDlgKanal::kHeight)->GetWindowText(), "300");
    // Leaving an edit stores it: the command pasted next finds the new width.
    ASSERT_TRUE(m_palette->setControlValue("Breite", "600"));
    EXPECT_DOUBLE_EQ(setting("KANAL2D_BREITE"), 600);

    // Each entry lists the complete input a button leaves. With KANAL the command name and its
    // keyword are two separate lines, since the keyword answers the command's prompt. Spelling is
    // compared exactly, capitals and umlauts included.
    const std::vector<std::pair<const char*, std::vector<std::string>>> buttons = {
        {"bnGerader", {"KANAL", "_Gerader"}},
        {"bnBogen", {"KANAL", "_Bogen"}},
        {"bnUebergang", {"KANAL", "_Übergang"}},
        {"bnRohruebergang", {"KANAL", "_Rohrübergang"}},
        {"bnEtage", {"KANAL", "_ETage"}},
        {"bnTstueck", {"KANAL", "_Tstück"}},
        {"bnHosenstueck", {"KANAL", "_Hosenstück"}},
        {"bnEinbauteil", {"KANAL", "_EInbauteil"}},
        {"Anfang", {"HOLEANFANG"}},
        {"Anschluss", {"HOLEANSCHLUSS"}},
        {"BeschriftenButton", {"KANAL", "_Beschriften"}},
        {"Editieren", {"EINBAUTEILEDIT"}},
        {"Loeschen", {"KANAL", "_Löschen"}},
        {"DimHilfe", {"DIMHILFE"}},
    };
    for (const auto& [button, lines] : buttons) {
        // Because pasted() empties the command line after every press, the lines of one button
        // cannot turn up in the comparison of the next.
        SCOPED_TRACE(button);
        ASSERT_TRUE(m_palette->pressButton(button));
        EXPECT_EQ(pasted(), lines);
    }
    // The connection command shows its sizes without decimals.
    EXPECT_EQ(intSetting("NACHKOMMASTELLEN"), 0);

    // Every element face the palette shows ships with the module.
    const std::filesystem::path bitmaps =
        std::filesystem::path(TVX_SOURCE_DIR) / "plantools" / "res" / "Bitmaps";
    // The faces are looked up in the source tree under their resource number, for example
    // 1031.png. The range takes in both shapes with their bend and elbow variants.
    for (UINT id = 1031; id <= 1048; ++id)
        EXPECT_TRUE(std::filesystem::exists(bitmaps / (std::to_string(id) + ".png"))) << id;
}

// The second face exists twice per shape, so it takes two numbers: 1032 with bends and 1033 with
// elbows, 1041 and 1042 for round. Later faces shift by one: round index 0 is 1040, but index 6 is
// 1047. The round numbers checked here lie nine above the rectangular ones, as with 1038 and 1047.
TEST_F(DuctPalette, TheShapeSwitchChangesFacesFieldsTooltipAndTheBreechesButton)
{
    EXPECT_TRUE(enabled(CDlgKanal::kWidth));
    EXPECT_FALSE(enabled(CDlgKanal::kDiameter));
    EXPECT_EQ(m_palette->imageOf(1).bitmap, 1032u);
    EXPECT_EQ(m_palette->GetTooltip(CDlgKanal::kBreechesButton), "Hosenstück");

    // Round: the round faces, the diameter field, and the breeches button offers flexible duct.
    define("KANAL2D_WINKEL", 1, 0);
    ASSERT_TRUE(m_palette->setControlValue("Rund", "1"));
    EXPECT_EQ(intSetting("KANAL2D_TYP"), 1);
    EXPECT_FALSE(enabled(CDlgKanal::kWidth));
    EXPECT_FALSE(enabled(CDlgKanal::kHeight));
    EXPECT_TRUE(enabled(CDlgKanal::kDiameter));
    EXPECT_EQ(m_palette->imageOf(0).bitmap, 1040u);
    EXPECT_EQ(m_palette->imageOf(0).name, "IDB_KANALRUND1");
    EXPECT_EQ(m_palette->imageOf(1).bitmap, 1042u);
    EXPECT_EQ(m_palette->imageOf(1).name, "IDB_KANALRUND2WINKEL");
    EXPECT_EQ(m_palette->imageOf(6).bitmap, 1047u);
    EXPECT_EQ(m_palette->GetTooltip(CDlgKanal::kBreechesButton), "Flexrohr");
    // The button keeps its name and place in both shapes. Its keyword must change together with
    // the tooltip, or the palette would offer one element and start another.
    ASSERT_TRUE(m_palette->pressButton("bnHosenstueck"));
    EXPECT_EQ(pasted(), (std::vector<std::string>{"KANAL", "_Flex"}));
    // Boegen and Winkel drive a single setting: choosing the first stores 0, choosing the second
    // stores 1, and the face follows at once.
    ASSERT_TRUE(m_palette->setControlValue("Boegen", "1"));
    EXPECT_EQ(intSetting("KANAL2D_WINKEL"), 0);
    EXPECT_EQ(m_palette->imageOf(1).bitmap, 1041u);
    EXPECT_EQ(m_palette->imageOf(1).name, "IDB_KANALRUND2");

    // Back to rectangular with elbows: the mitred face of the rectangular set.
    ASSERT_TRUE(m_palette->setControlValue("Winkel", "1"));
    ASSERT_TRUE(m_palette->setControlValue("Rechteck", "1"));
    EXPECT_EQ(intSetting("KANAL2D_TYP"), 0);
    EXPECT_EQ(intSetting("KANAL2D_WINKEL"), 1);
    EXPECT_TRUE(enabled(CDlgKanal::kWidth));
    EXPECT_FALSE(enabled(CDlgKanal::kDiameter));
    EXPECT_EQ(m_palette->imageOf(1).bitmap, 1033u);
    EXPECT_EQ(m_palette->imageOf(1).name, "IDB_KANAL2WINKEL");
    EXPECT_EQ(m_palette->imageOf(6).bitmap, 1038u);
    ASSERT_TRUE(m_palette->pressButton("bnHosenstueck"));
    EXPECT_EQ(pasted(), (std::vector<std::string>{"KANAL", "_Hosenstück"}));

    // A command that changed the shape refreshes the page from the settings.
    define("KANAL2D_TYP", 1, 0);
    m_palette->UpdateData(FALSE);
    EXPECT_TRUE(enabled(CDlgKanal::kDiameter));
    EXPECT_EQ(m_palette->imageOf(1).bitmap, 1042u);
}

// Follows four layers through the toggle: two drawing layers and one fill layer of trade L, and
// one drawing layer of trade H that must stay untouched.
TEST_F(DuctPalette, TheFillToggleRecoloursTheVentilationLayers)
{
    // The module defines its components (the fills' among them) in every drawing.
    plantools::app::defineFrameworkComponents();
    auto& fw = tvxFrameworkManager::instance();
    // Builds a layer name from its three parts and returns an empty string on failure. A lambda
    // that returns a value cannot use ASSERT, so the loop after the four calls stops the test if a
    // name is empty.
    auto layerOf = [&](const char* trade, const char* component, const char* medium) {
        LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = trade;
        frame3d::partOf(parts, frame3d::LayerPart::Komponente) = component;
        frame3d::partOf(parts, frame3d::LayerPart::Medium) = medium;
        const auto name = fw.getLayername(parts, true);
        EXPECT_TRUE(name) << trade << " " << component << " " << medium;
        return name ? *name : CString();
    };
    const CString supply = layerOf("L", "ZEICHNEN", "ZUL");
    const CString exhaust = layerOf("L", "ZEICHNEN", "ABL");
    const CString fills = layerOf("L", "SCHRAFF", "ZUL");
    const CString heating = layerOf("H", "ZEICHNEN", "VL");
    for (const CString* name : {&supply, &exhaust, &fills, &heating})
        ASSERT_FALSE(name->IsEmpty());
    // Opens the record anew on every call. Used as a temporary, it lives only until the end of the
    // expectation, so each check reads the current state and no record is held while the palette
    // changes the layers.
    auto layer = [](const CString& name) {
        host::db::ObjectPtr<host::db::SymbolTable> table(
            host::db::workingDatabase()->layerTableId());
        return host::db::ObjectPtr<host::db::LayerTableRecord>(table->getAt(name.str()));
    };
    // The expected colour comes from the medium's definition instead of a literal. The key must be
    // a known one, as the result is used without a check.
    auto mediumColour = [](const char* key) {
        return tvxMedienManager::instance().getAtDictkuerzel(key)->colour;
    };
    // Gives the heating layer the colour 3 as a control: both directions of the toggle have to
    // leave it at 3.
    ASSERT_TRUE(tvxLayerUtil::modifyLayer(heating, CString(), -3, 3, -1));

    ASSERT_TRUE(m_palette->setControlValue("Fuellen", "1"));
    EXPECT_EQ(intSetting("KANAL2D_FUELLEN"), 1);
    EXPECT_EQ(layer(supply)->colorIndex(), 7);
    EXPECT_EQ(layer(exhaust)->colorIndex(), 7);
    EXPECT_FALSE(layer(fills)->isOff());
    EXPECT_EQ(layer(heating)->colorIndex(), 3);

    ASSERT_TRUE(m_palette->setControlValue("Fuellen", "0"));
    EXPECT_EQ(intSetting("KANAL2D_FUELLEN"), 0);
    EXPECT_EQ(layer(supply)->colorIndex(), mediumColour("ZUL"));
    EXPECT_EQ(layer(exhaust)->colorIndex(), mediumColour("ABL"));
    // Makes sure the medium's colour differs from the filled colour 7. If both were 7, the check
    // on the supply layer above would hold without any recolouring.
    EXPECT_NE(layer(supply)->colorIndex(), 7);
    EXPECT_TRUE(layer(fills)->isOff());
    EXPECT_EQ(layer(heating)->colorIndex(), 3);

    // Without layer management nothing but the setting changes.
    define("LAYERVERWALTUNG", 0, 0);
    ASSERT_TRUE(fw.setLayerMgrActive(false).ok());
    ASSERT_TRUE(m_palette->setControlValue("Fuellen", "1"));
    EXPECT_EQ(intSetting("KANAL2D_FUELLEN"), 1);
    EXPECT_NE(layer(supply)->colorIndex(), 7);
    EXPECT_TRUE(layer(fills)->isOff());
}

TEST_F(DuctPalette, TheConfigurationChecksItsRangesAndWritesBackOnlyOnOk)
{
    define("KANAL2D_REGENAUTO", 0, 1);
    // The answer has to be queued before the button is pressed, because the dialog takes it while
    // the press is being handled. The reset afterwards drops anything left over, so no case can be
    // served by the answer of an earlier one.
    auto configure = [&](std::vector<std::pair<std::string, std::string>> controls,
                         const std::string& button = "OK") {
        host::app::uiDriver().queueDialogAnswer(
            host::app::DialogAnswer{"DlgKanalConfig", std::move(controls), button});
        ASSERT_TRUE(m_palette->pressButton("Konfiguration"));
        host::app::uiDriver().reset();
    };
    // Refused values keep the dialog open; nobody answers again and nothing is written.
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"Bogenradius", "0.4"},   {"Bogenradius", "5.5"},     {"Uebergangslaenge", "99"},
        {"Anlaengung", "501"},    {"Innenradius", "-1"},      {"Schusslaenge", "5001"},
        {"Flanschbreite", "101"}, {"Wellenabstand", "10001"}, {"Farbe", "257"},
    };
    for (const auto& [control, value] : refused) {
        SCOPED_TRACE(std::string(control) + "=" + value);
        // The regeneration switch goes along as a change that is valid by itself. It must stay 0
        // too, which shows that one refused field holds back the whole dialog and not just itself.
        configure({{control, value}, {"Regenerieren", "1"}});
        EXPECT_DOUBLE_EQ(setting("KANAL2D_BOGENRADIUS"), 1.0);
        EXPECT_DOUBLE_EQ(setting("KANAL2D_UEBERGANGSLAENGE"), 500);
        EXPECT_DOUBLE_EQ(setting("KANAL2D_ANLAENGUNG"), 50);
        EXPECT_EQ(intSetting("KANAL2D_GERAETEFARBE"), 254);
        EXPECT_EQ(intSetting("KANAL2D_REGENAUTO"), 0);
    }
    // The limits themselves are taken.
    configure({{"Bogenradius", "0.5"}});
    EXPECT_DOUBLE_EQ(setting("KANAL2D_BOGENRADIUS"), 0.5);
    // Two fields change in one answer, one at its upper and one at its lower limit, and both must
    // arrive.
    configure({{"Bogenradius", "5"}, {"Uebergangslaenge", "100"}});
    EXPECT_DOUBLE_EQ(setting("KANAL2D_BOGENRADIUS"), 5);
    EXPECT_DOUBLE_EQ(setting("KANAL2D_UEBERGANGSLAENGE"), 100);

    // Only the colour changed: the new index is written, the rest as it was.
    configure({{"Farbe", "3"}});
    EXPECT_EQ(intSetting("KANAL2D_GERAETEFARBE"), 3);
    EXPECT_DOUBLE_EQ(setting("KANAL2D_INNENRADIUS"), 100);
    EXPECT_DOUBLE_EQ(setting("KANAL2D_SCHUSSLAENGE"), 2000);
    EXPECT_DOUBLE_EQ(setting("KANAL2D_FLANSCHBREITE"), 20);
    EXPECT_DOUBLE_EQ(setting("KANAL2D_FLEXWELLENABSTAND"), 75);

    // Cancel writes nothing, the regeneration switch included.
    configure({{"Innenradius", "250"}, {"Regenerieren", "1"}}, "Abbrechen");
    EXPECT_DOUBLE_EQ(setting("KANAL2D_INNENRADIUS"), 100);
    EXPECT_EQ(intSetting("KANAL2D_REGENAUTO"), 0);
    // The same radius and switch as in the cancelled answer, now confirmed. Their arrival shows
    // that only the button kept them out before.
    configure({{"Innenradius", "250"}, {"Wellenabstand", "60"}, {"Regenerieren", "1"}});
    EXPECT_DOUBLE_EQ(setting("KANAL2D_INNENRADIUS"), 250);
    EXPECT_DOUBLE_EQ(setting("KANAL2D_FLEXWELLENABSTAND"), 60);
    EXPECT_EQ(intSetting("KANAL2D_REGENAUTO"), 1);
}

// The dialog is only constructed, never run, so the caption and labels must be in place from the
// constructor on.
TEST_F(DuctPalette, TheConfigurationDialogCarriesItsCaptionAndLabels)
{
    plantools::ducts2d::CDlgKanalConfig dialog;
    EXPECT_EQ(dialog.GetWindowText(), "Kanal-Konfiguration");
    const std::vector<std::pair<const char*, const char*>> labels = {
        {"UebergangslaengeText", "Vorschlagslänge für Übergänge"},
        {"AnlaengungText", "Anlängung für Übergänge in mm"},
        {"BogenradiusText", "Bogenradius (Faktor, 1 = 1D)"},
        {"Rundrohr", "Rundrohr"},
        {"InnenradiusText", "Innenradius für Bögen in mm"},
        {"RechteckKanal", "Rechteck-Kanal"},
        {"SchusslaengeText", "Schusslänge in mm"},
        {"FlanschbreiteText", "Flanschbreite in mm"},
        {"WellenabstandText", "Abstand für Wellen im Flexrohr"},
        {"FarbeText", "Füllfarbe für Einbauteile"},
        {"Regenerieren", "automatisches Regenerieren bei gefüllter Darstellung"},
    };
    for (const auto& [name, text] : labels) {
        CWnd* control = dialog.findControl(name);
        // ASSERT is needed here, since the next line dereferences the control.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->GetWindowText(), text) << name;
    }
}

} // namespace
