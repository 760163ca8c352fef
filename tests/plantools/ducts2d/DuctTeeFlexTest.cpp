// Tests of T-pieces and flexible ducts: the penetration marks and side rule, round and
// rectangular T-pieces drawn at the run end, T-pieces inserted into drawn straight ducts, the
// corrugation spacing and symbol, the flexible duct's input, and RUNDROHR and FLEXROHR.
#include "plantools/ducts2d/Kanal2dRun.h"
#include "plantools/ducts2d/KanalCommand.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

TEST(DuctTeeRules, PenetrationDepthOfARoundBranchIntoTheMainDuct)
{
    struct Row {
        double t, b, depth;
    };
    // t - sqrt(t^2 - (b/2)^2), and t itself once the branch is as wide as the main duct.
    const Row rows[] = {{125, 150, 125 - 100},
                        {125, 100, 125 - std::sqrt(125.0 * 125 - 50 * 50)},
                        {250, 200, 250 - std::sqrt(250.0 * 250 - 100 * 100)},
                        {125, 250, 125},
                        {125, 400, 125},
                        {100, 0, 0}};
    for (const Row& r : rows)
        EXPECT_NEAR(Kanal2d::teePenetration(r.t, r.b), r.depth, 1e-9) << r.t << " " << r.b;
}

TEST(DuctTeeRules, TheDirectionShownGivesTheBranchSide)
{
    struct Row {
        double degrees;
        int orientation;
    };
    const Row rows[] = {{-10, Kanal2d::kOrientUp},    {-50, Kanal2d::kOrientRight},
                        {0, Kanal2d::kOrientUp},      {45, Kanal2d::kOrientUp},
                        {46, Kanal2d::kOrientLeft},   {135, Kanal2d::kOrientLeft},
                        {136, Kanal2d::kOrientDown},  {225, Kanal2d::kOrientDown},
                        {226, Kanal2d::kOrientRight}, {315, Kanal2d::kOrientRight},
                        {316, Kanal2d::kOrientUp},    {360 + 90, Kanal2d::kOrientLeft}};
    for (const Row& r : rows)
        EXPECT_EQ(Kanal2d::teeOrientationForAngle(r.degrees * kDeg), r.orientation) << r.degrees;
}

TEST(DuctFlexRules, CorrugationSpacingDoublesWhileMoreThanAThousandSymbolsWouldFit)
{
    struct Row {
        double length, pitch, unit, spacing;
    };
    const Row rows[] = {{30000, 20, 1, 40},       // 1500 would fit
                        {20000, 20, 1, 20},       // exactly 1000: kept
                        {30, 20, 0.001, 0.04},    // a metre drawing
                        {1e7, 75, 1, 75 * 256.0}, // 10 km
                        {5000, 0, 1, 0},          // no pitch: no symbols, no endless doubling
                        {5000, -5, 1, 0}};
    for (const Row& r : rows)
        EXPECT_NEAR(Kanal2d::flexSymbolSpacing(r.length, r.pitch, r.unit), r.spacing, 1e-12)
            << r.length << " " << r.pitch;
}

class DuctTeeFlex : public DuctTestHost {
protected:
    DuctTeeFlex() : DuctTestHost("ducts2d_tee_flex") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DuctTestHost::SetUp());
        define("KANAL2D_EINBAUEN", 0, 0);
        define("KANAL2D_FLEXWELLENABSTAND", 75.0, 1);
        define("COLOR_ACHSEN", 7, 1);
        define("LST_ACHSEN", 25, 1);
    }

    static void rectangularTee(Kanal2d::tRun& run)
    {
        run.isRound = 0;
        run.partLength = 600;
        run.width1 = run.width2 = run.branchWidth = 500;
        run.height1 = run.height2 = 300;
        run.teeOffsets = {500, 50, 50};
        run.teeOption = 0;
        run.leadBranch = 50;
        run.flangeWidth = 0;
        run.labelled = 0;
        run.pieceLength = 2000;
        run.drawing.lastPoint = Kanal2d::unsetPoint();
    }
    static void roundTee(Kanal2d::tRun& run, double d1, double d2)
    {
        run.isRound = 1;
        run.partLength = 500;
        run.width1 = run.height1 = d1;
        run.width2 = run.height2 = d2;
        run.branchWidth = 200;
        run.branchHeight = 0;
        run.teeOffsets = {0, 50, 150};
        run.labelled = 0;
        run.pieceLength = 2000;
        run.drawing.lastPoint = Kanal2d::unsetPoint();
    }
    static bool hasLine(const DuctDrawn& d, const Point3d& a, const Point3d& b)
    {
        for (const auto& [s, e] : d.lines)
            if ((s.distanceTo(a) < 1e-6 && e.distanceTo(b) < 1e-6) ||
                (s.distanceTo(b) < 1e-6 && e.distanceTo(a) < 1e-6))
                return true;
        return false;
    }
    // Middles of the end lines of the element code, "x,y" rounded to 0.001.
    static std::vector<std::string> endLineMiddles(const DuctDrawn& d, int code)
    {
        std::vector<std::string> out;
        for (const DuctEndLine& e : d.endLines)
            if (e.element == code) {
                char text[64];
                std::snprintf(text, sizeof text, "%g,%g",
                              std::round((e.start.x + e.end.x) / 2 * 1000) / 1000,
                              std::round((e.start.y + e.end.y) / 2 * 1000) / 1000);
                out.push_back(text);
            }
        std::sort(out.begin(), out.end());
        return out;
    }
    static int polylines()
    {
        int n = 0;
        host::db::ObjectPtr<host::db::BlockTableRecord> model(
            host::db::workingDatabase()->modelSpaceId());
        for (ObjectId id : model->entityIds())
            if (host::db::ObjectPtr<host::db::LwPolyline> p(id); p && !p->isErased())
                ++n;
        return n;
    }
    static void answer(std::vector<std::string> lines)
    {
        host::editor::editor().commandLine().appendScript(lines, "test");
    }
};

TEST_F(DuctTeeFlex, ARoundTeeHasItsBranchStubsAndPenetrationMarks)
{
    Kanal2d::tRun run;
    roundTee(run, 250, 250);
    ObjectId group;
    run.drawTee(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientLeft);
    ASSERT_FALSE(group.isNull());
    const DuctDrawn d = drawnInModelSpace();
    // Inlet and outlet of 250, the left branch of 200 centred p = 150 from the inlet, its end
    // k = 50 beyond the main duct's side.
    EXPECT_EQ(endLineMiddles(d, 264), (std::vector<std::string>{"0,0", "150,175", "500,0"}));
    const DuctEndLine* branch = endLineAt(d, {150, 175, 0});
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->codes, (std::vector<int>{1001, 1070, 1042}));
    EXPECT_DOUBLE_EQ(branch->diameter, 200);
    // The saddle: 125 - sqrt(125^2 - 100^2) = 50 deep, from both corners of the stub.
    EXPECT_TRUE(hasLine(d, {50, 125, 0}, {150, 75, 0}));
    EXPECT_TRUE(hasLine(d, {150, 75, 0}, {250, 125, 0}));
    EXPECT_TRUE(hasLine(d, {150, 75, 0}, {150, 175, 0}));
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({500, 0, 0}));
    EXPECT_DOUBLE_EQ(run.drawing.heading, 0);
}

TEST_F(DuctTeeFlex, ARoundTeeWideningOnIsDrawnFromItsLargerEnd)
{
    Kanal2d::tRun run;
    roundTee(run, 200, 250);
    ObjectId group;
    run.drawTee(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientLeft);
    const DuctDrawn d = drawnInModelSpace();
    // The 200 end at the start, the 250 end at 500; p is measured from the larger end, and the
    // left branch stays on the left.
    ASSERT_NE(endLineAt(d, {0, 0, 0}), nullptr);
    EXPECT_DOUBLE_EQ(endLineAt(d, {0, 0, 0})->diameter, 200);
    EXPECT_DOUBLE_EQ(endLineAt(d, {500, 0, 0})->diameter, 250);
    ASSERT_NE(endLineAt(d, {350, 175, 0}), nullptr);
    EXPECT_DOUBLE_EQ(endLineAt(d, {350, 175, 0})->diameter, 200);
    // The run goes on from the outlet, in the run's direction.
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({500, 0, 0}));
    EXPECT_DOUBLE_EQ(run.drawing.heading, 0);
}

TEST_F(DuctTeeFlex, ARectangularTeeToTheRightIsTheMirrorImage)
{
    Kanal2d::tRun run;
    rectangularTee(run);
    ObjectId group;
    run.drawTee(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientRight);
    const DuctDrawn d = drawnInModelSpace();
    // Branch 500 wide from 50 to 550, its end 50 beyond the right side; the reducer side on
    // the left runs from 50 to 550.
    EXPECT_EQ(endLineMiddles(d, 164), (std::vector<std::string>{"0,0", "300,-300", "600,0"}));
    for (const DuctEndLine& e : d.endLines) {
        EXPECT_EQ(e.codes, (std::vector<int>{1001, 1070, 1040, 1041}));
        EXPECT_DOUBLE_EQ(e.height, 300);
        EXPECT_DOUBLE_EQ(e.width, 500);
    }
    // The end lines are turned back so that they run as on the left-hand piece.
    const DuctEndLine* inlet = endLineAt(d, {0, 0, 0});
    ASSERT_NE(inlet, nullptr);
    EXPECT_LT(inlet->start.y, inlet->end.y);
    EXPECT_TRUE(hasLine(d, {50, 250, 0}, {550, 250, 0}));
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({600, 0, 0}));

    // Up: the plan with the height across and the opening between 50 and 550.
    Kanal2d::tRun up;
    rectangularTee(up);
    up.width1 = 500;
    up.height1 = 300;
    up.drawTee(group, {0, 2000, 0}, {100, 2000, 0}, Kanal2d::kOrientUp);
    const DuctDrawn u = drawnInModelSpace();
    EXPECT_EQ(endLineMiddles(u, 164).size(), 5u);
    EXPECT_TRUE(hasLine(u, {50, 2150, 0}, {50, 1850, 0}));
    EXPECT_TRUE(hasLine(u, {550, 2150, 0}, {550, 1850, 0}));
}

TEST_F(DuctTeeFlex, ATeeInsertedIntoAStraightCutsItWhereTheUserSaysAndTheRunTakesTheBranch)
{
    Kanal2d::tRun run;
    rectangularTee(run);
    straightDuct(run, {0, 0, 0}, {3000, 0, 0});
    rectangularTee(run);
    m_store->set("KANAL2D_EINBAUEN", 1, 2);
    // Measured to the branch's middle (p + 250 = 300): the piece from 700 to 1300; the direction
    // 73 degrees left of ahead puts the branch on the left.
    answer({"1000,250", "Mittig", "1000", "1000,1000"});
    run.insertTee(0);
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(endLineMiddles(d, 164), (std::vector<std::string>{"1000,300", "1300,0", "700,0"}));
    EXPECT_EQ(endLineMiddles(d, 152), (std::vector<std::string>{"0,0", "700,0"}));
    EXPECT_EQ(endLineMiddles(d, 150), (std::vector<std::string>{"1300,0", "3000,0"}));
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({1000, 300, 0}));
    EXPECT_NEAR(run.drawing.heading, std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(Kanal2d::teeReferenceCentred(), 1);
    Kanal2d::teeReferenceCentred() = 0;
}

TEST_F(DuctTeeFlex, ARefusedOrCancelledInsertionLeavesTheDuctAsItWas)
{
    Kanal2d::tRun run;
    rectangularTee(run);
    straightDuct(run, {0, 0, 0}, {3000, 0, 0});
    m_store->set("KANAL2D_EINBAUEN", 1, 2);
    const std::vector<std::string> whole = endLineMiddles(drawnInModelSpace(), 150);
    ASSERT_EQ(whole.size(), 4u); // pieces of 2000 and 1000
    struct Case {
        const char* what;
        double length;
        std::vector<std::string> answers;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"too long", 3500, {"1000,250", "1000"}, {"T-Stück paßt nicht in diesen geraden Kanal!"}},
        {"distance cancelled", 600, {"1000,250", ""}, {}},
        {"direction cancelled", 600, {"1000,250", "1000", ""}, {}},
        {"too close, then cancelled",
         600,
         {"1000,250", "Seitlich", "10", ""},
         {"Abstand zu gering!"}},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        rectangularTee(run);
        run.partLength = c.length;
        answer(c.answers);
        run.insertTee(0);
        const DuctDrawn d = drawnInModelSpace();
        EXPECT_EQ(endLineMiddles(d, 150), whole) << c.what;
        EXPECT_TRUE(endLineMiddles(d, 164).empty()) << c.what;
        EXPECT_EQ(m_messages, c.messages) << c.what;
    }
}

TEST_F(DuctTeeFlex, ARoundTeeMeasuredToTheMiddleHasItsBranchCentreThere)
{
    Kanal2d::tRun run;
    roundTee(run, 250, 250);
    run.isRound = 1;
    straightDuct(run, {0, 0, 0}, {3000, 0, 0});
    roundTee(run, 250, 250);
    run.partLength = 600;
    run.teeOffsets = {0, 50, 300};
    m_store->set("KANAL2D_EINBAUEN", 1, 2);
    answer({"1000,125", "Mittig", "1000", "1000,1000"});
    run.insertTee(0);
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(endLineMiddles(d, 264), (std::vector<std::string>{"1000,175", "1300,0", "700,0"}));
    // From the other end, measured to the near side: the side at 2000, the middle at 1900; the
    // branch shown to the left of the way there is a right branch.
    answer({"2500,125", "Seitlich", "1000", "2500,1000"});
    run.teeOffsets = {0, 50, 300};
    run.partLength = 600;
    run.insertTee(0);
    const DuctDrawn e = drawnInModelSpace();
    EXPECT_NE(endLineAt(e, {1900, 175, 0}), nullptr);
    Kanal2d::teeReferenceCentred() = 0;
}

TEST_F(DuctTeeFlex, AFlexibleDuctOfOnePointOrCancelledLeavesNothing)
{
    Kanal2d::tRun run;
    run.width1 = 200;
    ObjectId group;
    answer({"0,0", ""});
    EXPECT_TRUE(run.drawFlex(group).isNull());
    EXPECT_EQ(polylines(), 0);
    answer({"Oben", "0,0", "1000,0"}); // then the input runs out: a cancel
    EXPECT_TRUE(run.drawFlex(group).isNull());
    EXPECT_EQ(polylines(), 0);
    EXPECT_TRUE(drawnInModelSpace().endLines.empty());
}

TEST_F(DuctTeeFlex, TheCorrugationBlockIsMadeOnceWithItsFivePoints)
{
    ASSERT_TRUE(Kanal2d::makeFlexBlock("flex_150", 150, 7, 25));
    const ObjectId block = getBlockDefId("flex_150");
    ASSERT_FALSE(block.isNull());
    std::vector<std::pair<Point3d, Point3d>> lines;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> record(block);
        for (ObjectId id : record->entityIds())
            if (host::db::ObjectPtr<host::db::Line> line(id); line && !line->isErased())
                lines.emplace_back(line->start(), line->end());
    }
    const double d = 150;
    const Point3d points[] = {
        {0, d / 2, 0}, {d / 15, d / 4, 0}, {0, 0, 0}, {-d / 15, -d / 4, 0}, {0, -d / 2, 0}};
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(lines[i].first.isEqualTo(points[i])) << i;
        EXPECT_TRUE(lines[i].second.isEqualTo(points[i + 1])) << i;
    }
    // The lines moved into the block; a second call keeps it as it is.
    EXPECT_FALSE(Kanal2d::makeFlexBlock("flex_150", 300, 1, 50));
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block);
    int kept = 0;
    for (ObjectId id : record->entityIds())
        kept += host::db::ObjectPtr<host::db::Line>(id) && !id.isErased() ? 1 : 0;
    EXPECT_EQ(kept, 4);
    EXPECT_TRUE(drawnInModelSpace().lines.empty());
}

TEST_F(DuctTeeFlex, RoundAndFlexibleDuctsRefuseSizesOfNoneAndKeepTheStoredRunEnd)
{
    for (const char* size : {"0", "-50"}) {
        m_messages.clear();
        answer({size});
        plantools::ducts2d::rundRohrCommand();
        answer({size});
        plantools::ducts2d::flexRohrCommand();
        EXPECT_EQ(m_messages,
                  (std::vector<std::string>{"Ungültiges Kanalmaß!", "Ungültiges Kanalmaß!"}))
            << size;
    }
    double diameter = 0;
    ASSERT_TRUE(m_store->get("KANAL2D_DURCHMESSER", diameter, 2));
    EXPECT_DOUBLE_EQ(diameter, 250);
    EXPECT_TRUE(drawnInModelSpace().endLines.empty());

    answer({"315", "0,0", "2000,0"});
    plantools::ducts2d::rundRohrCommand();
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(endLineMiddles(d, 250), (std::vector<std::string>{"0,0", "2000,0"}));
    ASSERT_TRUE(m_store->get("KANAL2D_DURCHMESSER", diameter, 2));
    EXPECT_DOUBLE_EQ(diameter, 315);
    Kanal2d::tDrawing stored;
    Kanal2d::loadDrawingState(stored);
    EXPECT_FALSE(Kanal2d::isSetPoint(stored.lastPoint));
}

} // namespace

namespace {

TEST_F(DuctTeeFlex, AFlexibleDuctWithOpenEndsIsFilledBetweenItsEdges)
{
    Kanal2d::tRun run;
    run.width1 = 200;
    run.fill = 1;
    run.hatchPattern = "SOLID";
    ObjectId group;
    answer({"0,0", "2000,0", "2000,-2000", ""});
    ASSERT_FALSE(run.drawFlex(group).isNull());
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(d.hatches, 1);
    EXPECT_EQ(endLineMiddles(d, 252), (std::vector<std::string>{"0,0", "2000,-2000"}));
    // The path became the axis: one polyline for it and one for each edge.
    EXPECT_EQ(polylines(), 3);
}

} // namespace

namespace {

TEST_F(DuctTeeFlex, ACounterTeeIsEnteredThroughItsBranch)
{
    // Round: the branch end lies on the run end, the main duct across it, 125 + 50 ahead and
    // starting p = 150 to the left; the run goes on along the main duct.
    Kanal2d::tRun run;
    roundTee(run, 250, 250);
    ObjectId group;
    run.drawTee(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientCounter);
    EXPECT_EQ(endLineMiddles(drawnInModelSpace(), 264),
              (std::vector<std::string>{"0,0", "175,-350", "175,150"}));
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({175, -350, 0}));
    EXPECT_NEAR(run.drawing.heading, -std::numbers::pi / 2, 1e-12);

    // Rectangular: 250 + 50 ahead and 250 + 50 to the left.
    Kanal2d::tRun rect;
    rectangularTee(rect);
    rect.drawTee(group, {0, 2000, 0}, {100, 2000, 0}, Kanal2d::kOrientCounter);
    EXPECT_EQ(endLineMiddles(drawnInModelSpace(), 164),
              (std::vector<std::string>{"0,2000", "300,1700", "300,2300"}));
}

} // namespace
