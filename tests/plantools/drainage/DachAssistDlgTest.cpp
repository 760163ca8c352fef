// The roof assistant: its captions and pages, Enter closing nothing, the pages by drawing type,
// values kept across pages, tabs and refreshes, the checks that keep a roof or gutter from being
// drawn, the area picked from the drawing, and the coefficient written into what it draws.
#include "plantools/drainage/CDachAssistDlg.h"
#include "plantools/drainage/RoofDrainXData.h"
#include "tests/plantools/drainage/RoofReferences.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace db = host::db;

class DachAssistDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::editor::editor().reset();
        host::app::uiDriver().reset();
        plantools::app::settingsStore() = &store;
        roofAssistRunoffCoefficient() = 1.0;
    }
    void TearDown() override
    {
        if (dlg.GetSafeHwnd())
            dlg.DestroyWindow();
        plantools::app::settingsStore() = nullptr;
        host::editor::editor().reset();
        roofAssistRunoffCoefficient() = 1.0;
    }

    void open() { ASSERT_TRUE(dlg.Create(CDachAssistDlg::IDD, nullptr)); }
    void type(const std::string& input) { host::editor::editor().commandLine().paste(input); }
    std::string text(CWnd& window, int id)
    {
        CString out;
        window.GetDlgItemText(id, out);
        return out.str();
    }
    bool shown(CWnd& window, int id) { return window.GetDlgItem(id)->IsWindowVisible() != FALSE; }
    // The references in model space.
    std::vector<db::ObjectId> references() { return modelSpaceReferences(drawing.database); }
    RESBUFCLASS listOf(db::ObjectId id) { return designListOf(id); }

    TestDrawing drawing;
    TARVEXVARS store{&drawing.database};
    CDachAssistDlg dlg;
};

double real(const RESBUFCLASS& list, int position)
{
    return std::get<double>(list.Items().at(static_cast<std::size_t>(position)).value);
}

TEST_F(DachAssistDlgTest, ItsCaptionsPagesAndDefaultsShowAndEnterClosesNothing)
{
    store.make_set("REGENSPENDE", 250.0, 2);
    dlg.readRainSettings();
    open();
    EXPECT_EQ(dlg.GetWindowText().str(), "3D Flachdach/Kastenrinne");
    EXPECT_EQ(dlg.tabControl.GetCount(), 2);
    CString tab;
    dlg.tabControl.GetText(1, tab);
    EXPECT_EQ(tab.str(), "Kastenrinne");
    EXPECT_EQ(text(dlg, CDachAssistDlg::kRainIntensity), "250");
    EXPECT_EQ(text(dlg, CDachAssistDlg::kCenturyRain), "500");
    EXPECT_EQ(text(dlg, CDachAssistDlg::kCoefficient), "1");
    EXPECT_EQ(text(dlg, CDachAssistDlg::kRainSettings),
              "Berechnungsverfahren und Regenspende einstellen...");
    EXPECT_EQ(text(dlg, IDCANCEL), "&Beenden");
    EXPECT_EQ(dlg.GetTooltip(CDachAssistDlg::kDraw).str(), "Flachdach/ Rinne einzeichnen");
    // The module ships the table and pick buttons' bitmaps and the gutter's picture.
    for (const char* bitmap : {"1149.png", "1147.png", "1146.png"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TVX_STAGE_DIR) /
                                            "Planbench/plantools_2k8x64.res/Bitmaps" / bitmap))
            << bitmap;

    // The flat-roof page shows, with its defaults; the gutter page waits hidden.
    CDachAssistFlachdachDlg& flat = *dlg.flatRoofPage;
    CDachAssistRinneDlg& gutter = *dlg.gutterPage;
    EXPECT_TRUE(flat.IsWindowVisible());
    EXPECT_FALSE(gutter.IsWindowVisible());
    EXPECT_EQ(text(flat, CDachAssistFlachdachDlg::kName), "<Eingabe>");
    EXPECT_EQ(text(flat, CDachAssistFlachdachDlg::kStorageLevel), "100");
    EXPECT_EQ(text(flat, CDachAssistFlachdachDlg::kOverflowEdge), "55");
    EXPECT_EQ(text(flat, CDachAssistFlachdachDlg::kCircular), "kreisrundes Flachdach");
    EXPECT_EQ(flat.GetTooltip(CDachAssistFlachdachDlg::kPickRoof).str(),
              "Fläche aus Zeichnung abgreifen");
    ASSERT_TRUE(dlg.setControlValue("Tab", "Kastenrinne").ok());
    EXPECT_EQ(text(gutter, CDachAssistRinneDlg::kWidth), "250");
    EXPECT_EQ(text(gutter, CDachAssistRinneDlg::kAngle), "15");
    EXPECT_EQ(text(gutter, CDachAssistRinneDlg::kHeight), "200");
    EXPECT_EQ(text(gutter, CDachAssistRinneDlg::kRoofArea), "1000");

    // Enter on the dialog or on a page closes nothing.
    ASSERT_TRUE(dlg.pressButton("OK").ok());
    ASSERT_TRUE(gutter.pressButton("OK").ok());
    EXPECT_TRUE(dlg.isOpen());
    EXPECT_TRUE(gutter.IsWindowVisible());
    ASSERT_TRUE(dlg.pressButton("Beenden").ok());
    EXPECT_FALSE(dlg.isOpen());
}

TEST_F(DachAssistDlgTest, ThePagesFollowTheDrawingType)
{
    struct Case {
        int drawingType;
        const char* title;
        bool areaEdit;
        const char* startArea;
    };
    for (const Case& c : {Case{1, "Strangschema Flachdach/Kastenrinne", true, "1000"},
                          Case{2, "3D Flachdach/Kastenrinne", false, nullptr},
                          Case{0, "3D Flachdach/Kastenrinne", false, nullptr}}) {
        SCOPED_TRACE(c.drawingType);
        store.make_set("FR3D_ZEICHNUNGSTYP", c.drawingType, 2);
        CDachAssistDlg assistant;
        ASSERT_TRUE(assistant.Create(CDachAssistDlg::IDD, nullptr));
        CDachAssistFlachdachDlg& flat = *assistant.flatRoofPage;
        EXPECT_EQ(assistant.GetWindowText().str(), c.title);
        EXPECT_EQ(shown(flat, CDachAssistFlachdachDlg::kRoofArea), c.areaEdit);
        EXPECT_EQ(shown(flat, CDachAssistFlachdachDlg::kRoofAreaLabel), c.areaEdit);
        EXPECT_EQ(shown(flat, CDachAssistFlachdachDlg::kPickRoof), c.areaEdit);
        EXPECT_EQ(shown(flat, CDachAssistFlachdachDlg::kCircular), !c.areaEdit);
        EXPECT_EQ(flat.GetWindowText().str(),
                  c.areaEdit ? "Strangschema Flachdach/ Kastenrinne" : "3D Flachdach/ Kastenrinne");
        if (c.startArea) {
            EXPECT_EQ(text(flat, CDachAssistFlachdachDlg::kRoofArea), c.startArea);
        }
        // Outside scheme drawings nothing is inserted yet: the area text stays empty.
        EXPECT_EQ(text(flat, CDachAssistFlachdachDlg::kInsertedArea), "");
        assistant.DestroyWindow();
    }
}

TEST_F(DachAssistDlgTest, ATypedRoofAreaSurvivesEveryRefreshOfTheDialog)
{
    // In a scheme drawing the area starts at 1000 once; what the user types stays through the
    // refreshes that reopening, the rainfall values and the mouse coming back make.
    store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
    open();
    ASSERT_TRUE(dlg.setControlValue("Dachfläche", "250").ok());
    EXPECT_EQ(dlg.roofArea, 250.0);
    dlg.refresh();
    dlg.onMouseMove();
    dlg.ShowWindow(SW_HIDE);
    dlg.ShowWindow(SW_RESTORE);
    dlg.refresh();
    EXPECT_EQ(dlg.roofArea, 250.0);
    EXPECT_EQ(text(*dlg.flatRoofPage, CDachAssistFlachdachDlg::kRoofArea), "250");
    // Another drawing type starts it anew: nothing measured yet.
    store.make_set("FR3D_ZEICHNUNGSTYP", 2, 2);
    dlg.refresh();
    EXPECT_EQ(dlg.roofArea, 0.0);
}

TEST_F(DachAssistDlgTest, PageValuesAreCheckedAtOnceAndSharedAcrossTabs)
{
    open();
    auto& driver = host::app::uiDriver();
    // The overflow edge must stay below the backwater height.
    driver.queueMessageBoxAnswer(host::app::kIdOk);
    const auto refused = dlg.setControlValue("Höhe bis Überlaufkante", "100");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, mfc::kRefusedByCheck);
    EXPECT_EQ(dlg.overflowEdgeHeight, 55.0);
    ASSERT_TRUE(dlg.setControlValue("Höhe bis Überlaufkante", "99").ok());
    EXPECT_EQ(dlg.overflowEdgeHeight, 99.0);
    driver.queueMessageBoxAnswer(host::app::kIdOk);
    EXPECT_FALSE(dlg.setControlValue("Abflussbeiwert", "1.5").ok());
    ASSERT_TRUE(dlg.setControlValue("Abflussbeiwert", "0.8").ok());
    EXPECT_EQ(roofAssistRunoffCoefficient(), 0.8);

    // The facade area is one value for both pages; switching tabs keeps what was typed.
    ASSERT_TRUE(dlg.setControlValue("zus. Fassadenfläche", "40").ok());
    ASSERT_TRUE(dlg.setControlValue("Tab", "Kastenrinne").ok());
    EXPECT_EQ(text(*dlg.gutterPage, CDachAssistRinneDlg::kFacadeArea), "40");
    dlg.gutterPage->SetDlgItemText(CDachAssistRinneDlg::kSlope, "3");
    ASSERT_TRUE(dlg.setControlValue("Tab", "Flachdach").ok());
    EXPECT_EQ(dlg.gutterSlope, 3.0);
    EXPECT_EQ(dlg.currentTab, 0);
}

TEST_F(DachAssistDlgTest, RoofsAndGuttersAreDrawnWithTheDialogsValuesOnlyWhenTheyPassTheChecks)
{
    open();
    auto& driver = host::app::uiDriver();
    ASSERT_TRUE(dlg.setControlValue("Abflussbeiwert", "0.5").ok());

    // A gutter narrower than 220 mm is refused and not drawn.
    ASSERT_TRUE(dlg.setControlValue("Tab", "Kastenrinne").ok());
    dlg.gutterPage->SetDlgItemText(CDachAssistRinneDlg::kWidth, "100");
    driver.queueMessageBoxAnswer(host::app::kIdOk);
    type("0,0\n5000,0\n");
    ASSERT_TRUE(dlg.pressButton("Zeichnen <").ok());
    EXPECT_TRUE(references().empty());
    EXPECT_EQ(driver.lastMessageBoxText(), "Geben Sie eine Zahl zwischen 220 und 1000 ein.");
    host::editor::editor().reset();

    // Within the limits it is drawn with the gutter's values and the coefficient.
    ASSERT_TRUE(dlg.setControlValue("b", "300").ok());
    type("0,0\n5000,0\n");
    ASSERT_TRUE(dlg.pressButton("Zeichnen <").ok());
    ASSERT_EQ(references().size(), 1u);
    RESBUFCLASS list = listOf(references().front());
    EXPECT_EQ(std::get<std::string>(list.Items().at(1).value), "KASTENRINNE");
    EXPECT_EQ(real(list, 4), 0.5);
    EXPECT_EQ(real(list, 7), 5000.0) << "the length";
    EXPECT_EQ(real(list, 8), 300.0) << "b";
    EXPECT_EQ(dlg.gutterLength, 5000.0);

    // A flat roof whose overflow edge is not below the backwater height is not drawn.
    ASSERT_TRUE(dlg.setControlValue("Tab", "Flachdach").ok());
    dlg.flatRoofPage->SetDlgItemText(CDachAssistFlachdachDlg::kOverflowEdge, "100");
    driver.queueMessageBoxAnswer(host::app::kIdOk);
    type("0,0\n10000,0\n10000,10000\n0,10000\n\n");
    ASSERT_TRUE(dlg.pressButton("Zeichnen <").ok());
    EXPECT_EQ(references().size(), 1u);
    host::editor::editor().reset();
    ASSERT_TRUE(dlg.setControlValue("Höhe bis Überlaufkante", "60").ok());
    type("0,0\n10000,0\n10000,10000\n0,10000\n\n");
    ASSERT_TRUE(dlg.pressButton("Zeichnen <").ok());
    ASSERT_EQ(references().size(), 2u);
    list = listOf(references().back());
    EXPECT_EQ(std::get<std::string>(list.Items().at(1).value), "FLACHDACH");
    EXPECT_EQ(real(list, 3), 100.0) << "the measured area";
    EXPECT_EQ(real(list, 4), 0.5);
    EXPECT_EQ(real(list, 5), 60.0);
    EXPECT_EQ(text(*dlg.flatRoofPage, CDachAssistFlachdachDlg::kInsertedArea),
              "Eingefügte Fläche: 100.0 m²");
}

TEST_F(DachAssistDlgTest, TheRainfallButtonPastesTheCalculationCommandAndItsValuesAreTakenUp)
{
    open();
    store.make_set("REGENSPENDE", 280.0, 2);
    ASSERT_TRUE(dlg.pressButton("Berechnungsverfahren und Regenspende einstellen...").ok());
    const auto pasted = host::editor::editor().commandLine().nextInput("Befehl: ");
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted->find("_12056KONFIG"), std::string::npos) << *pasted;
    EXPECT_EQ(text(dlg, CDachAssistDlg::kRainIntensity), "280");
    // The pasted command sets its values later: the mouse coming back over the dialog from the
    // drawing takes them up.
    store.make_set("JAHRHUNDERTREGEN", 450.0, 2);
    dlg.onMouseMove();
    EXPECT_EQ(dlg.centuryRain, 450.0);
    EXPECT_EQ(text(dlg, CDachAssistDlg::kCenturyRain), "450");
}

TEST_F(DachAssistDlgTest, AnAreaIsPickedFromTheDrawingInSquareMetresToOneDecimal)
{
    struct Case {
        const char* name;
        const char* input;
        bool picked;
        double area;
    };
    // 1000 mm × 2345 mm is 2.345 m², shown as 2.3.
    for (const Case& c : {
             Case{"closed by the keyword", "0,0\n1000,0\n1000,2345\n0,2345\nSchließen\n", true,
                  2.3},
             Case{"closed on the start point", "0,0\n1000,0\n1000,2345\n0,2345\n0,0\n", true, 2.3},
             Case{"closed by Enter", "0,0\n1000,0\n1000,2345\n0,2345\n\n", true, 2.3},
             Case{"the keyword not offered before the third point", "0,0\n1000,0\nSchließen\n",
                  false, 7.0},
             Case{"Enter before there is an area", "0,0\n1000,0\n\n", false, 7.0},
             Case{"no start point", "\n", false, 7.0},
         }) {
        SCOPED_TRACE(c.name);
        host::editor::editor().reset();
        type(c.input);
        double area = 7.0;
        EXPECT_EQ(pickAreaFromDrawing(nullptr, area), c.picked);
        EXPECT_DOUBLE_EQ(area, c.area);
    }
    // In a drawing in metres (0.001 drawing units per millimetre) the same outline measures alike.
    store.make_set("ZEICHNUNGSEINHEIT", 0.001, 2);
    host::editor::editor().reset();
    type("0,0\n1,0\n1,2.345\n0,2.345\nSchließen\n");
    double area = 0.0;
    EXPECT_TRUE(pickAreaFromDrawing(nullptr, area));
    EXPECT_DOUBLE_EQ(area, 2.3);

    // The page's buttons put the picked area into the roof's or the facade's value.
    store.make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
    store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
    open();
    host::editor::editor().reset();
    type("0,0\n1000,0\n1000,2345\nSchließen\n");
    ASSERT_TRUE(dlg.pressButton("Dachfläche abgreifen").ok());
    EXPECT_DOUBLE_EQ(dlg.roofArea, 1.2);
    EXPECT_EQ(text(*dlg.flatRoofPage, CDachAssistFlachdachDlg::kRoofArea), "1.2");
    type("0,0\n2000,0\n2000,2000\n0,2000\n0,0\n");
    ASSERT_TRUE(dlg.pressButton("Fassadenfläche abgreifen").ok());
    EXPECT_DOUBLE_EQ(dlg.facadeArea, 4.0);
    EXPECT_DOUBLE_EQ(dlg.roofArea, 1.2) << "a pick keeps the other values";
}

} // namespace
