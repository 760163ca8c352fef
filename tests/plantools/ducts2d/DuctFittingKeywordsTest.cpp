// Tests of KANAL's fitting keywords: the start asked for when the run has none, the fitting
// dialog's values taken into the run, the settings written, and the run end kept afterwards.
#include "plantools/ducts2d/Kanal2dRun.h"
#include "plantools/ducts2d/KanalCommand.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using host::geom::Point3d;

namespace {

// Runs KANAL from start to finish by feeding it scripted command lines and prepared dialog
// answers, then checks three results: the end lines drawn, the settings written back and the
// stored run end. The fixture registers the command for each test and removes it again, and small
// helpers feed input and read results. A dialog answer has to be queued before the script that
// opens the dialog, because the script is run at once. Settings and the stored run end carry over
// from one KANAL call to the next within a test, so several tests build on that or clear it on
// purpose.
class DuctFittingKeywords : public DuctTestHost {
protected:
    DuctFittingKeywords() : DuctTestHost("ducts2d_fitting_keywords") {}

    void SetUp() override
    {
        // If the base set-up fails, this returns at once, so no command is registered on a
        // half-built host.
        ASSERT_NO_FATAL_FAILURE(DuctTestHost::SetUp());
        host::app::uiDriver().reset();
        host::editor::editor().commandStack().addCommand(
            "TVXDUCTKEYWORDS", "KANAL", "KANAL", 0, [] { plantools::ducts2d::kanalCommand(); });
    }
    void TearDown() override
    {
        // The group name must match the one given to addCommand, or the command would stay
        // registered for the next test.
        host::editor::editor().commandStack().removeGroup("TVXDUCTKEYWORDS");
        host::app::uiDriver().reset();
        DuctTestHost::TearDown();
    }

    // The first line is the command name; the rest answer its prompts in order, so points and
    // keywords must stand where KANAL asks for them. All input is worked off before this returns,
    // and results can be read straight afterwards.
    static void kanalLines(const std::vector<std::string>& lines)
    {
        auto& ed = host::editor::editor();
        ed.commandLine().appendScript(lines, "test");
        ed.runInput();
    }
    // The controls are pairs of control name and typed text. Controls not listed keep what the
    // dialog proposes, so an empty list confirms the proposal as it stands.
    static void answerFitting(const std::string& button,
                              std::vector<std::pair<std::string, std::string>> controls = {})
    {
        host::app::uiDriver().queueDialogAnswer(
            host::app::DialogAnswer{"DlgKanalbauteile", std::move(controls), button});
    }
    static Kanal2d::tDrawing storedRunEnd()
    {
        Kanal2d::tDrawing state;
        Kanal2d::loadDrawingState(state);
        return state;
    }
    double settingValue(const char* key)
    {
        // A failed read is reported with the key but does not stop the test: ASSERT cannot be used
        // in a function that returns a value. The -1 matches no value expected here.
        double value = -1;
        EXPECT_TRUE(m_store->get(key, value, 2)) << key;
        return value;
    }
};

TEST_F(DuctFittingKeywords, ATransitionContinuesTheRunWithItsOutletSize)
{
    answerFitting("OK", {{"Wert5", "300"}});
    kanalLines({"KANAL", "0,0", "1000,0", "Übergang"});
    const DuctDrawn d = drawnInModelSpace();
    // 500 long, both sides in by 100: centred, code 158, the outlet 300 wide at 1500.
    const DuctEndLine* outlet = endLineAt(d, {1500, 0, 0});
    ASSERT_NE(outlet, nullptr);
    EXPECT_EQ(outlet->element, 158);
    EXPECT_DOUBLE_EQ(outlet->width, 300);
    EXPECT_DOUBLE_EQ(settingValue("KANAL2D_BREITE"), 300);
    EXPECT_TRUE(storedRunEnd().lastPoint.isEqualTo({1500, 0, 0}));
}

TEST_F(DuctFittingKeywords, AFittingWithoutARunEndAsksForTheStart)
{
    answerFitting("OK", {{"Wert5", "300"}, {"Wert1", "600"}});
    // The keyword comes first, so KANAL asks for a start and a direction. From 100,100 at 90
    // degrees, the length of 600 puts the outlet at y = 100 + 600 = 700.
    kanalLines({"KANAL", "Übergang", "100,100", "90"});
    const DuctDrawn drawnOutlet = drawnInModelSpace();
    const DuctEndLine* outlet = endLineAt(drawnOutlet, {100, 700, 0});
    ASSERT_NE(outlet, nullptr);
    EXPECT_DOUBLE_EQ(outlet->width, 300);

    // Cancelled at the start: nothing drawn, nothing stored.
    Kanal2d::tDrawing reset;
    // Saving a fresh state clears the run end left by the transition. Without this ETage would go
    // on from there and never ask for the start that "*" cancels.
    Kanal2d::saveDrawingState(reset);
    const std::size_t before = drawnInModelSpace().endLines.size();
    kanalLines({"KANAL", "ETage", "*"});
    EXPECT_EQ(drawnInModelSpace().endLines.size(), before);
    EXPECT_FALSE(Kanal2d::isSetPoint(storedRunEnd().lastPoint));
}

TEST_F(DuctFittingKeywords, ABreechesEndsTheStoredRunSoTheNextKanalStartsAfresh)
{
    kanalLines({"KANAL", "0,0", "2000,0", "Ende"});
    // The breeches below is given no points, so it depends on this stored end.
    ASSERT_TRUE(storedRunEnd().lastPoint.isEqualTo({2000, 0, 0}));
    answerFitting("OK");
    kanalLines({"KANAL", "Hosenstück"});
    const DuctDrawn d = drawnInModelSpace();
    // One inlet and two outlets. With two ways on, neither becomes the run end, which is why the
    // stored point is unset afterwards.
    EXPECT_EQ(countEndLines(d, 166), 3);
    EXPECT_FALSE(Kanal2d::isSetPoint(storedRunEnd().lastPoint));
    EXPECT_DOUBLE_EQ(settingValue("KANAL2D_BREITE"), 250);
}

TEST_F(DuctFittingKeywords, RoundRunsGetNoBreechesAndKeepTheirDiameterAfterAnOffset)
{
    define("KANAL2D_TYP", 1, 0);
    // No dialog answer is queued here: the round run passes over Hosenstück, stays active and
    // takes "Ende" as its next input.
    kanalLines({"KANAL", "0,0", "1000,0", "Hosenstück", "Ende"});
    EXPECT_EQ(countEndLines(drawnInModelSpace(), 166), 0);
    EXPECT_TRUE(storedRunEnd().lastPoint.isEqualTo({1000, 0, 0}));

    answerFitting("OK");
    kanalLines({"KANAL", "ETage"});
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(countEndLines(d, 262), 2);
    // The offset moved the round duct 100 to the left over the proposed 500.
    const DuctEndLine* outlet = endLineAt(d, {1500, 100, 0});
    ASSERT_NE(outlet, nullptr);
    EXPECT_DOUBLE_EQ(outlet->diameter, 250);
    EXPECT_DOUBLE_EQ(settingValue("KANAL2D_DURCHMESSER"), 250);
    // The round offset must leave the rectangular size alone, ready for a later change of shape.
    EXPECT_DOUBLE_EQ(settingValue("KANAL2D_BREITE"), 500);
    EXPECT_DOUBLE_EQ(settingValue("KANAL2D_HOEHE"), 300);
}

TEST_F(DuctFittingKeywords, AShapeTransitionTurnsTheRunRound)
{
    answerFitting("OK", {{"Wert5", "250"}});
    kanalLines({"KANAL", "0,0", "1000,0", "Rohrübergang"});
    int type = -1;
    ASSERT_TRUE(m_store->get("KANAL2D_TYP", type, 2));
    EXPECT_EQ(type, 1);
    EXPECT_DOUBLE_EQ(settingValue("KANAL2D_DURCHMESSER"), 250);
    const DuctDrawn drawnRound = drawnInModelSpace();
    const DuctEndLine* round = endLineAt(drawnRound, {1500, 0, 0});
    ASSERT_NE(round, nullptr);
    EXPECT_DOUBLE_EQ(round->diameter, 250);
    EXPECT_TRUE(storedRunEnd().lastPoint.isEqualTo({1500, 0, 0}));
}

} // namespace

namespace {

TEST_F(DuctFittingKeywords, ATeeAtTheRunEndAndAFlexibleDuctFromTheRunLoop)
{
    define("KANAL2D_TYP", 1, 0);
    kanalLines({"KANAL", "0,0", "1000,0", "Ende"});
    // The proposed round T-piece: 2 x 50 + 250 long, its right branch of 250 in the middle, the
    // stub 50 beyond the side.
    answerFitting("OK");
    kanalLines({"KANAL", "Tstück"});
    DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(countEndLines(d, 264), 3);
    // Along the run the branch middle lies at 1000 + 50 + 125 = 1175; to the right it lies half
    // the diameter plus the stub away, 125 + 50 = 175. The run itself ends at 1000 + 350 = 1350.
    ASSERT_NE(endLineAt(d, {1175, -175, 0}), nullptr);
    EXPECT_DOUBLE_EQ(endLineAt(d, {1175, -175, 0})->diameter, 250);
    EXPECT_NE(endLineAt(d, {1350, 0, 0}), nullptr);
    EXPECT_TRUE(storedRunEnd().lastPoint.isEqualTo({1350, 0, 0}));
    EXPECT_DOUBLE_EQ(settingValue("KANAL2D_DURCHMESSER"), 250);

    // Without any branch the round T-piece is refused and nothing is drawn.
    answerFitting("OK", {{"Wert6", "0"}});
    kanalLines({"KANAL", "Tstück"});
    EXPECT_EQ(m_messages, (std::vector<std::string>{"Ungültige Abzweig-Breite!"}));
    EXPECT_EQ(countEndLines(drawnInModelSpace(), 264), 3);

    // Flex draws a flexible duct of the diameter and keeps the run end.
    kanalLines({"KANAL", "Flex", "0,-1000", "2000,-1000", ""});
    d = drawnInModelSpace();
    EXPECT_EQ(countEndLines(d, 252), 2);
    ASSERT_NE(endLineAt(d, {0, -1000, 0}), nullptr);
    EXPECT_DOUBLE_EQ(endLineAt(d, {0, -1000, 0})->diameter, 250);
    EXPECT_TRUE(storedRunEnd().lastPoint.isEqualTo({1350, 0, 0}));
}

} // namespace

namespace {

// An offset in the plane keeps its one height: the height typed is the outlet's too, as the run
// going on from it is.
TEST_F(DuctFittingKeywords, ARectangularOffsetKeepsTheTypedHeightAtBothEnds)
{
    answerFitting("OK", {{"Wert1", "700"}, {"Wert2", "200"}, {"Wert5", "300"}, {"Wert6", "250"}});
    kanalLines({"KANAL", "0,0", "1000,0", "ETage"});
    const DuctDrawn d = drawnInModelSpace();
    const DuctEndLine* inlet = nullptr;
    const DuctEndLine* outlet = nullptr;
    for (const DuctEndLine& e : d.endLines) {
        // Either offset code is accepted. The two ends are told apart by x: 1350 is halfway
        // between the inlet at 1000 and the outlet at 1700. The pointers refer into d, which must
        // outlive them.
        if (e.element != 162 && e.element != 163)
            continue;
        (e.start.x < 1350 ? inlet : outlet) = &e;
    }
    ASSERT_NE(inlet, nullptr);
    ASSERT_NE(outlet, nullptr);
    // From 1000,0 to the left by 250: the outlet 300 wide from 500 down to 200.
    EXPECT_DOUBLE_EQ(outlet->start.x, 1700);
    // The inlet's left side at y = 250 moves by 250 to 500. The outlet is 300 wide, so its right
    // side is at 200 and its middle at (500 + 200) / 2 = 350.
    EXPECT_DOUBLE_EQ((outlet->start.y + outlet->end.y) / 2, 350);
    EXPECT_DOUBLE_EQ(inlet->height, 200);
    EXPECT_DOUBLE_EQ(outlet->height, 200);
    EXPECT_DOUBLE_EQ(outlet->width, 300);
    EXPECT_DOUBLE_EQ(settingValue("KANAL2D_HOEHE"), 200);
}

// A T-piece whose branch turns up or down is seen across its height, one section throughout: the
// run goes on in that section, a wide in plan and b high, whatever "d" says.
TEST_F(DuctFittingKeywords, ARunGoesOnInTheSectionOfATeeTurningUpOrDown)
{
    for (const char* orientation : {"Oben", "Unten"}) {
        SCOPED_TRACE(orientation);
        Kanal2d::tDrawing reset;
        // The first pass leaves a run end at 1800,0 and a section of 200 x 400; run end and sizes
        // are set back so both orientations start alike.
        Kanal2d::saveDrawingState(reset);
        define("KANAL2D_BREITE", 500.0, 0);
        define("KANAL2D_HOEHE", 300.0, 0);
        answerFitting("OK", {{orientation, "1"},
                             {"Wert1", "800"},
                             {"Wert2", "200"},
                             {"Wert3", "400"},
                             {"Wert4", "350"}});
        kanalLines({"KANAL", "0,0", "1000,0", "Tstück"});
        // Wert2 and Wert3 become width and height; the 350 typed in Wert4 must show up in neither.
        EXPECT_DOUBLE_EQ(settingValue("KANAL2D_BREITE"), 200);
        EXPECT_DOUBLE_EQ(settingValue("KANAL2D_HOEHE"), 400);
        EXPECT_TRUE(storedRunEnd().lastPoint.isEqualTo({1800, 0, 0}));
        host::app::uiDriver().reset();
    }
}

TEST_F(DuctFittingKeywords, EveryFittingKeywordReachesItsDialogAndWritesItsSettingsBack)
{
    using Controls = std::vector<std::pair<std::string, std::string>>;
    // One KANAL call: the keyword, the shape it starts from, the dialog it should open and the
    // values typed there.
    struct Row {
        const char* keyword;
        int round;
        const char* dialog;
        Controls controls;
        // What the settings hold afterwards; the run starts from 500 x 300, diameter 250.
        double width, height, diameter;
        int type;
    };
    // The same control means different things by fitting: Wert4 sets the height for a rectangular
    // Übergang but the width for a Tstück. Rohrübergang flips the type and writes only the size of
    // the new shape, so 500 x 300 survives beside the new diameter 315. Hosenstück has no round
    // row because round runs refuse it.
    const std::vector<Row> rows = {
        {"Bogen", 0, "DlgKanalbauteile", {{"Wert5", "400"}}, 400, 300, 250, 0},
        {"Bogen", 1, "DlgKanalbauteile", {}, 500, 300, 250, 1},
        {"Übergang", 0, "DlgKanalbauteile", {{"Wert4", "200"}, {"Wert5", "400"}}, 400, 200, 250, 0},
        {"Übergang", 1, "DlgKanalbauteile", {{"Wert1", "300"}, {"Wert3", "200"}}, 500, 300, 200, 1},
        {"Rohrübergang", 0, "DlgKanalbauteile", {{"Wert5", "315"}}, 500, 300, 315, 1},
        {"Rohrübergang",
         1,
         "DlgKanalbauteile",
         {{"Wert2", "200"}, {"Wert3", "400"}},
         400,
         200,
         250,
         0},
        {"ETage", 0, "DlgKanalbauteile", {{"Wert5", "400"}}, 400, 300, 250, 0},
        {"ETage", 1, "DlgKanalbauteile", {}, 500, 300, 250, 1},
        {"Tstück", 0, "DlgKanalbauteile", {{"Wert4", "400"}}, 400, 300, 250, 0},
        {"Tstück", 1, "DlgKanalbauteile", {{"Wert4", "200"}}, 500, 300, 200, 1},
        {"Hosenstück", 0, "DlgKanalbauteile", {{"Wert4", "200"}}, 200, 300, 250, 0},
        {"EInbauteil", 0, "DlgKanalEinbauteile", {}, 500, 300, 250, 0},
        {"EInbauteil", 1, "DlgKanalEinbauteile", {}, 500, 300, 250, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.keyword) + (row.round ? " round" : " rectangular"));
        Kanal2d::tDrawing reset;
        Kanal2d::saveDrawingState(reset);
        // KANAL writes these settings itself, so each row has to set all four again or it would
        // start from the previous row's result.
        define("KANAL2D_TYP", row.round, 0);
        define("KANAL2D_BREITE", 500.0, 0);
        define("KANAL2D_HOEHE", 300.0, 0);
        define("KANAL2D_DURCHMESSER", 250.0, 0);
        host::app::uiDriver().queueDialogAnswer(
            host::app::DialogAnswer{row.dialog, row.controls, "OK"});
        kanalLines({"KANAL", "0,0", "1000,0", row.keyword});
        // The answer is queued under the dialog's name, so none left over shows that the keyword
        // really opened that dialog.
        EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 0u);
        EXPECT_DOUBLE_EQ(settingValue("KANAL2D_BREITE"), row.width);
        EXPECT_DOUBLE_EQ(settingValue("KANAL2D_HOEHE"), row.height);
        EXPECT_DOUBLE_EQ(settingValue("KANAL2D_DURCHMESSER"), row.diameter);
        EXPECT_EQ(m_store->getInt("KANAL2D_TYP", 2, -1), row.type);
        // Drops an answer a failed row did not use, so that it cannot reach the next row's dialog.
        host::app::uiDriver().reset();
    }
}

} // namespace
