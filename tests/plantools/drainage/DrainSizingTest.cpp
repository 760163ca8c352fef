// Drain sizing: the counts and the gutter limits, and the roof drain dialog sizing a flat roof
// and a box gutter drawn into the drawing, then spreading the drains over the roof.
#include "plantools/drainage/DrainSizing.h"
#include "plantools/drainage/FlatRoofDrawing.h"
#include "tests/plantools/drainage/RoofDrainFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

class DrainSizingTest : public RoofDrainFixture {
protected:
    static std::string text(CDachablaufDlg& dlg, int id) { return textOf(dlg, id); }
    std::vector<host::geom::Point3d> drains() { return drainPositions(); }
};

} // namespace

TEST(DrainCounts, EachCountRoundsUpOncePastATenth)
{
    struct Case {
        double q, qa, load;
        int minimum, recommended;
    };
    const Case cases[] = {
        {4.5, 2.0, 100, 3, 3}, // 2.25 + 0.9
        {4.1, 2.0, 100, 2, 2}, // 2.05 + 0.9 = 2.95
        {8.0, 2.0, 80, 4, 5},  // 4 / 0.8 + 0.9 = 5.9
        {0.01, 2.0, 100, 0, 0},
        {4.0, 0.0, 100, 0, 0},    // no capacity: nothing counted
        {-4.0, 2.0, 100, -2, -2}, // -2 + 0.9 = -1.1, as before
        // A load that is no finite number, or beyond any count, counts nothing.
        {std::nan(""), 2.0, 100, 0, 0},
        {INFINITY, 2.0, 100, 0, 0},
        {-INFINITY, 2.0, 100, 0, 0},
        {1e300, 2.0, 100, 0, 0},
        {-1e300, 2.0, 100, 0, 0},
        {1.0, 1e-320, 100, 0, 0},
    };
    for (const Case& c : cases) {
        const DrainCounts counts = drainCounts(c.q, c.qa, c.load);
        EXPECT_EQ(counts.minimum, c.minimum) << c.q << "/" << c.qa;
        EXPECT_EQ(counts.recommended, c.recommended) << c.q << "/" << c.qa;
    }
    // Beyond the most drains a roof is sized for, nothing is counted and the design says so; a
    // flow of no number is no design of one drain either.
    struct Bound {
        double q, qa, load;
        bool tooMany;
        int recommended;
    };
    const Bound bounds[] = {
        {10000.0, 1.0, 100, false, 10000}, {10000.1, 1.0, 100, true, 0},
        {8001.0, 1.0, 80, true, 0},        {1e8, 12.0, 80, true, 0},
        {std::nan(""), 2.0, 100, true, 0}, {INFINITY, 2.0, 100, true, 0},
    };
    for (const Bound& b : bounds) {
        const DrainCounts counts = drainCounts(b.q, b.qa, b.load);
        EXPECT_EQ(counts.tooMany, b.tooMany) << b.q << "/" << b.qa;
        EXPECT_EQ(counts.recommended, b.recommended) << b.q << "/" << b.qa;
    }
    struct Gutter {
        double width, height, slope, angle;
        bool allowed;
    };
    const Gutter gutters[] = {
        {220, 150, 10, 60, true},   {220, 150, 0, 0, true},      {219.9, 150, 5, 30, false},
        {300, 149, 5, 30, false},   {300, 200, -0.1, 30, false}, {300, 200, 10.1, 30, false},
        {300, 200, 5, 60.5, false}, {300, 200, 5, -1, false},
    };
    for (const Gutter& g : gutters)
        EXPECT_EQ(gutterDimensionsAllowed(g.width, g.height, g.slope, g.angle), g.allowed)
            << g.width << " " << g.height << " " << g.slope << " " << g.angle;
}

TEST_F(DrainSizingTest, APickedFlatRoofIsSizedAndItsDrainsSpreadOverIt)
{
    store.make_set("KONSTRUKTIONSHOEHE", 3000.0, 2);
    // A hall roof of 40 × 50 m: 2000 m² at 300 l/(s·ha) give 60 l/s.
    RoofAssistValues roof;
    roof.roofName = "Halle";
    roof.overflowEdgeHeight = 55.0;
    host::editor::editor().commandLine().paste("0,0\n40000,0\n40000,50000\n0,50000\nSchließen\n");
    drawFlatRoof(roof);
    EXPECT_NEAR(roof.roofArea, 2000.0, 1e-9);

    CDachablaufDlg dlg(0, nullptr);
    ASSERT_TRUE(dlg.Create(CDachablaufDlg::IDD, nullptr));
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing2),
              "Empfohlene Anzahl Abläufe: ...Objekt auswählen!");
    EXPECT_FALSE(dlg.GetDlgItem(CDachablaufDlg::kAutomatisch)->IsWindowEnabled());
    // Nordal D 100 takes 12 l/s at 55 mm: 5 drains at least, 60 / 12 / 0.8 + 0.9 → 7 advised.
    host::editor::editor().commandLine().paste("20000,0\n");
    ASSERT_TRUE(dlg.pressButton("Auslegung <").ok());
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing1), "Vorauslegung: Halle (2000.0 m²)");
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing2),
              "Empfohlene Anzahl Abläufe: 7 Stck. (Min. 5 Stck.)");
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing4), "Q(Belastung) = 60.0 l/s");
    EXPECT_EQ(dlg.recCountRoof, 7);
    EXPECT_TRUE(dlg.hasRectangle());
    EXPECT_TRUE(dlg.GetDlgItem(CDachablaufDlg::kAutomatisch)->IsWindowEnabled());

    // Seven raised to eight, 2 × 4 over the 40 × 50 m roof, on the roof at its height.
    ASSERT_TRUE(dlg.pressButton("Automatisch zeichnen").ok());
    const auto placed = drains();
    ASSERT_EQ(placed.size(), 8u);
    for (std::size_t k = 0; k < placed.size(); ++k) {
        EXPECT_NEAR(placed[k].x, k < 4 ? 10000 : 30000, 1e-6) << k;
        EXPECT_NEAR(placed[k].y, 6250 + 12500 * (k % 4), 1e-6) << k;
        EXPECT_NEAR(placed[k].z, 3000, 1e-6) << k;
    }
    // The placement used up the sizing.
    EXPECT_EQ(dlg.recCountRoof, 0);
    EXPECT_FALSE(dlg.GetDlgItem(CDachablaufDlg::kAutomatisch)->IsWindowEnabled());
    dlg.DestroyWindow();
}

// A roof 40 × 10 m with 1e8 m² of facade draining onto it asks for some 300,000 drains: the
// sizing refuses, naming the bound, and leaves nothing to place. So does a guide line asked for
// more drains than that; an ordinary roof is sized as before.
TEST_F(DrainSizingTest, ADesignOfMoreDrainsThanTheBoundIsRefusedAndNothingIsPlaced)
{
    RoofAssistValues roof;
    roof.roofName = "Halle";
    roof.overflowEdgeHeight = 55.0;
    roof.facadeArea = 1e8;
    host::editor::editor().commandLine().paste("0,0\n40000,0\n40000,10000\n0,10000\nSchließen\n");
    drawFlatRoof(roof);

    CDachablaufDlg dlg(0, nullptr);
    ASSERT_TRUE(dlg.Create(CDachablaufDlg::IDD, nullptr));
    auto& driver = host::app::uiDriver();
    host::editor::editor().commandLine().paste("20000,0\n");
    ASSERT_TRUE(dlg.pressButton("Auslegung <").ok());
    EXPECT_EQ(driver.lastMessageBoxText(),
              "Die Auslegung ergibt mehr als 10000 Abläufe für dieses Objekt; so viele werden "
              "weder ausgelegt noch gezeichnet. Teilen Sie die Fläche auf.");
    EXPECT_EQ(dlg.recCountRoof, 0);
    EXPECT_EQ(dlg.minCountRoof, 0);
    EXPECT_FALSE(dlg.GetDlgItem(CDachablaufDlg::kAutomatisch)->IsWindowEnabled());
    EXPECT_FALSE(dlg.pressButton("Automatisch zeichnen").ok()) << "nothing to place";
    EXPECT_TRUE(drains().empty());

    // By a guide line: 10,001 drains are refused, 3 placed.
    ASSERT_TRUE(dlg.setControlValue("mit Hilfslinie", "1").ok());
    host::editor::editor().commandLine().paste("0,5000\n40000,5000\n10001\n");
    ASSERT_TRUE(dlg.pressButton("Zeichnen <").ok());
    EXPECT_EQ(driver.lastMessageBoxText(), "Abbruch: Die Anzahl sollte höchstens 10000 sein!");
    EXPECT_TRUE(drains().empty());
    host::editor::editor().commandLine().paste("0,5000\n30000,5000\n3\n");
    ASSERT_TRUE(dlg.pressButton("Zeichnen <").ok());
    EXPECT_EQ(drains().size(), 3u);
    dlg.DestroyWindow();
}

TEST_F(DrainSizingTest, WrongPicksTinyFlowsAndAnEmergencyHeadBelowTheOverflow)
{
    RoofAssistValues roof;
    roof.roofName = "";
    roof.overflowEdgeHeight = 55.0;
    roof.storageLevel = 30.0; // the backwater height under the overflow edge
    host::editor::editor().commandLine().paste("0,0\n1000,0\n1000,1000\n0,1000\n\n");
    drawFlatRoof(roof);
    roof.gutterName = "Rinne";
    roof.gutterRoofArea = 300.0;
    roof.gutterWidth = 250.0;
    roof.gutterHeight = 200.0;
    roof.gutterAngle = 15.0;
    roof.gutterSlope = 3.0;
    host::editor::editor().commandLine().paste("0,5000\n20000,5000\n");
    drawBoxGutter(roof);

    CDachablaufDlg dlg(0, nullptr);
    ASSERT_TRUE(dlg.Create(CDachablaufDlg::IDD, nullptr));
    // The gutter picked on the roof tab, the roof on the gutter tab.
    auto& driver = host::app::uiDriver();
    driver.queueMessageBoxAnswer(host::app::kIdOk);
    host::editor::editor().commandLine().paste("10000,5000\n");
    ASSERT_TRUE(dlg.pressButton("Auslegung <").ok());
    EXPECT_EQ(driver.lastMessageBoxText(), "Wählen Sie zunächst einen Rinnenablauf aus!");
    EXPECT_EQ(dlg.recCountRoof, 0);

    // One square metre: a tiny flow, still one drain; the name left empty is said so.
    host::editor::editor().commandLine().paste("500,0\n");
    ASSERT_TRUE(dlg.pressButton("Auslegung <").ok());
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing1), "Vorauslegung: Objektname undefiniert (1.0 m²)");
    EXPECT_EQ(dlg.minCountRoof, 1);
    EXPECT_EQ(dlg.recCountRoof, 1);

    // The emergency drain on this roof: the water cannot stand below the overflow edge, so
    // the head is 0 and the drain takes nothing.
    ASSERT_TRUE(dlg.setControlValue("Tab", "Not-Dachablauf").ok());
    driver.queueMessageBoxAnswer(host::app::kIdOk);
    host::editor::editor().commandLine().paste("500,0\n");
    ASSERT_TRUE(dlg.pressButton("Auslegung <").ok());
    host::editor::editor().commandLine().flush();
    const auto& lines = host::editor::editor().commandLine().transcript();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("die Wasserhöhe wird mit 0 mm angesetzt.") != std::string::npos;
    }));
    EXPECT_EQ(driver.lastMessageBoxText(), "Gewählter Ablauf hat keine Leistungsangabe!");
    EXPECT_EQ(dlg.recCountRoof, 0);

    // The gutter on the gutter tab: 300 m² give 9 l/s on 6 l/s drains; the trough is checked.
    ASSERT_TRUE(dlg.setControlValue("Tab", "Rinnenablauf").ok());
    host::editor::editor().commandLine().paste("10000,5000\n");
    ASSERT_TRUE(dlg.pressButton("Auslegung <").ok());
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing1), "Vorauslegung: Rinne (300.0 m²)");
    EXPECT_EQ(dlg.minCountGutter, 2);
    EXPECT_EQ(dlg.recCountGutter, 2);
    EXPECT_EQ(dlg.sizedGutterLength, 20000.0);
    EXPECT_EQ(dlg.sizedGutterHeight, 200.0);
    EXPECT_FALSE(text(dlg, CDachablaufDlg::kSizing3).empty());
    dlg.DestroyWindow();
}

TEST_F(DrainSizingTest, AGutterTooSmallOrTooLittleRainIsHandledWithoutDividingByNoDrain)
{
    CDachablaufDlg dlg(0, nullptr);
    ASSERT_TRUE(dlg.Create(CDachablaufDlg::IDD, nullptr));
    ASSERT_TRUE(dlg.setControlValue("Tab", "Rinnenablauf").ok());
    const CDachablaufData* drain = dlg.getSelectedDrain();
    ASSERT_NE(drain, nullptr);
    auto& driver = host::app::uiDriver();
    driver.queueMessageBoxAnswer(host::app::kIdOk);
    EXPECT_FALSE(dlg.checkGutter(*drain, 5.0, 10000, 149, 250, 3, 15, 55));
    EXPECT_NE(driver.lastMessageBoxText().find("zul. Rinnenhöhe: >150 mm"), std::string::npos);
    EXPECT_EQ(dlg.sizedGutterLength, 0.0);
    // A trickle: no drain counted, the trough still checked as one run.
    EXPECT_TRUE(dlg.checkGutter(*drain, 0.001, 10000, 200, 250, 3, 15, 55));
    EXPECT_EQ(dlg.recCountGutter, 0);
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing3), "Rinnenleistung ausreichend!");
    EXPECT_EQ(dlg.sizedGutterLength, 10000.0);
    dlg.DestroyWindow();
}

TEST_F(DrainSizingTest, TheGeneratorsRoofIsSizedWhenItBorrowsTheDialog)
{
    CDgFiler doc;
    doc.actDrainageType = 0;
    doc.actNetType = 0;
    doc.roofs.emplace_back();
    DG::tRoof& roof = doc.roofs[0];
    roof.name = "Halle";
    roof.overflowEdgeHeight = 55.0;
    roof.storageLevel = 40.0;
    roof.getDraw()->area = 1000.0; // the generator's roof summary: 30 l/s
    DG::tSymbol symbol;
    CDachablaufDlg dlg(0, nullptr);
    dlg.dgFiler = &doc;
    dlg.dgRoof = &roof;
    dlg.dgSymbol = &symbol;
    ASSERT_TRUE(dlg.Create(CDachablaufDlg::IDD, nullptr));
    // Sized as the dialog opens: 30 / 12 + .9 → 3, 30 / 12 / .8 + .9 → 4.
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing1), "Vorauslegung: Halle (1000.0 m²)");
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing2),
              "Empfohlene Anzahl Abläufe: 4 Stck. (Min. 3 Stck.)");
    EXPECT_EQ(text(dlg, CDachablaufDlg::kSizing4), "Q(Belastung) = 30.0 l/s");
    EXPECT_EQ(dlg.recCountRoof, 4);
    dlg.DestroyWindow();

    // The emergency net with a backwater height under the overflow: the head is 0, the drain
    // takes nothing and nothing is counted.
    doc.actNetType = 1;
    CDachablaufDlg emergency(0, nullptr);
    emergency.dgFiler = &doc;
    emergency.dgRoof = &roof;
    emergency.dgSymbol = &symbol;
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    ASSERT_TRUE(emergency.Create(CDachablaufDlg::IDD, nullptr));
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Gewählter Ablauf hat keine Leistungsangabe!");
    EXPECT_EQ(emergency.recCountRoof, 0);
    emergency.DestroyWindow();
}
