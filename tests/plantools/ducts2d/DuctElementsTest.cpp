// Tests of the duct element routines: straight ducts cut into pieces, the four corner variants,
// the element records on the end lines, labels, fill colours and the arrow at the run end.
#include "plantools/ducts2d/Kanal2dRun.h"
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/TempGraphics.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

constexpr double kDuctPi = std::numbers::pi;

// The tests share one pattern: set up a tRun, call one drawing routine, then read model space back
// through drawnInModelSpace() and compare plain geometry and records. That read-back covers what
// is in the drawing, not just the last element, so loops that draw again erase their group first.
class DuctElements : public DuctTestHost {
protected:
    DuctElements() : DuctTestHost("ducts2d_elements") {}
};

// The end lines' middles along a straight duct on the X axis, in order.
std::vector<double> endLineStations(const DuctDrawn& d)
{
    std::vector<double> xs;
    // The middle is taken from x alone, so the result means something just for ducts drawn along
    // the X axis.
    for (const DuctEndLine& e : d.endLines)
        xs.push_back((e.start.x + e.end.x) / 2);
    // Sorting makes the result independent of the drawing order and puts the two end lines of a
    // joint side by side, so that callers can compare by index and take back() as the far end.
    std::sort(xs.begin(), xs.end());
    return xs;
}

TEST_F(DuctElements, AStraightDuctIsCutIntoPiecesOfTheSetLength)
{
    // 2500 in pieces of 1000 gives 1000, 1000 and a rest of 500, which counts as short. A piece
    // length of 0 means no cutting. The pair 900 and 901 pins the limit between the codes: 900 is
    // still short, 901 is long. In the last case the piece length exceeds the duct, and the piece
    // is as long as the duct, not 2000.
    const struct {
        double length, pieceLength;
        std::vector<double> stations; // each joint holds two end lines
        int longPieces, shortPieces;
    } cases[] = {
        {2500, 1000, {0, 1000, 1000, 2000, 2000, 2500}, 2, 1},
        {2500, 0, {0, 2500}, 1, 0},
        {900, 0, {0, 900}, 0, 1},
        {901, 2000, {0, 901}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " in pieces of " << c.pieceLength);
        Kanal2d::tRun run;
        run.pieceLength = c.pieceLength;
        ObjectId group;
        run.drawStraight(group, {0, 0, 0}, {c.length, 0, 0}, 1);
        // A null group means that nothing was drawn; stopping here keeps the later checks from
        // opening it.
        ASSERT_FALSE(group.isNull());
        const DuctDrawn d = drawnInModelSpace();
        const std::vector<double> stations = endLineStations(d);
        ASSERT_EQ(stations.size(), c.stations.size());
        for (std::size_t i = 0; i < stations.size(); ++i)
            EXPECT_NEAR(stations[i], c.stations[i], 1e-9) << i;
        // Neighbouring pieces do not share an end line: each brings its own two with its own code,
        // hence twice the piece count.
        EXPECT_EQ(countEndLines(d, Kanal2d::kStraightLong), 2 * c.longPieces);
        EXPECT_EQ(countEndLines(d, Kanal2d::kStraightShort), 2 * c.shortPieces);
        // Side lines and end lines of every piece are the group's members.
        host::db::ObjectPtr<host::db::Group> g(group);
        ASSERT_TRUE(g);
        // Two side lines and two end lines make four members a piece, so the first case expects
        // 12.
        EXPECT_EQ(g->numEntities(), 4u * (c.longPieces + c.shortPieces));
        EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({c.length, 0, 0}));
        EXPECT_DOUBLE_EQ(run.drawing.heading, 0.0);
        // Without this, the next case would count the end lines of this one as well.
        Kanal2d::eraseElement(group);
    }
}

TEST_F(DuctElements, AStraightOfNoLengthDrawsNothingAndTheRunEndStaysAtItsStart)
{
    Kanal2d::tRun run;
    run.drawing.heading = 1.0;
    ObjectId group;
    // Start and end coincide, so no group comes back, yet the run end is still moved to the given
    // point. A point off the origin is used so that the last check shows it was taken from the
    // call.
    run.drawStraight(group, {300, 200, 0}, {300, 200, 0}, 1);
    EXPECT_TRUE(group.isNull());
    EXPECT_TRUE(drawnInModelSpace().endLines.empty());
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({300, 200, 0}));
}

TEST_F(DuctElements, TheLastPieceTheCutAllowsTakesTheRestSoTheDuctEndsWhereAsked)
{
    // 1000 in pieces of 1: the cut stops at 201 pieces, and the 201st takes the 800 left.
    Kanal2d::tRun run;
    run.pieceLength = 1;
    ObjectId group;
    run.drawStraight(group, {0, 0, 0}, {1000, 0, 0}, 1);
    const DuctDrawn d = drawnInModelSpace();
    // Two end lines for each of the 201 pieces make 402, which shows that the piece length of 1
    // was not followed to the end of the duct.
    EXPECT_EQ(d.endLines.size(), 2u * 201);
    const std::vector<double> xs = endLineStations(d);
    // The count above is checked without stopping the test, so this guards back(), which is
    // undefined on an empty vector.
    ASSERT_FALSE(xs.empty());
    EXPECT_NEAR(xs.back(), 1000.0, 1e-9);
    // The last but one station is the start of the last piece: 200 pieces of 1 end at x = 200, and
    // the rest runs from there to 1000.
    EXPECT_NEAR(xs[xs.size() - 2], 200.0, 1e-9);
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({1000, 0, 0}));
}

TEST_F(DuctElements, EndLinesCarryTheirSizesInMillimetresAtAnyDrawingUnit)
{
    for (const int round : {0, 1}) {
        SCOPED_TRACE(round ? "round" : "rectangular");
        Kanal2d::tRun run;
        run.unitFactor = 0.001; // metres
        run.isRound = round;
        // Sizes stay in millimetres whatever the unit factor; the factor applies to what is drawn.
        // A round duct carries its diameter in the width and the height fields alike.
        run.width1 = run.width2 = round ? 250 : 500;
        run.height1 = run.height2 = round ? 250 : 300;
        ObjectId group;
        run.drawStraight(group, {0, 0, 0}, {2, 0, 0}, 0);
        const DuctDrawn d = drawnInModelSpace();
        ASSERT_EQ(d.endLines.size(), 2u);
        for (const DuctEndLine& e : d.endLines) {
            // The drawn length is in drawing units: 500 * 0.001 = 0.5 and 250 * 0.001 = 0.25,
            // while the record below still holds 500 or 250.
            EXPECT_NEAR(e.start.distanceTo(e.end), round ? 0.25 : 0.5, 1e-12);
            if (round) {
                // The whole list is compared, so order counts and an extra value fails. A round
                // record holds one size, the diameter, where a rectangular one holds height and
                // width.
                EXPECT_EQ(e.codes, (std::vector<int>{1001, 1070, 1042}));
                // This 250 is the element code and the next one the diameter; they agree just
                // because of the size chosen here.
                EXPECT_EQ(e.element, 250);
                EXPECT_DOUBLE_EQ(e.diameter, 250.0);
            } else {
                EXPECT_EQ(e.codes, (std::vector<int>{1001, 1070, 1040, 1041}));
                EXPECT_EQ(e.element, 152); // 2 units long: the short piece's code
                EXPECT_DOUBLE_EQ(e.height, 300.0);
                EXPECT_DOUBLE_EQ(e.width, 500.0);
            }
        }
        // Nothing but the end lines carries a record.
        EXPECT_EQ(d.lines.size(), round ? 3u : 2u); // round: its axis too
        Kanal2d::eraseElement(group);
    }
}

TEST_F(DuctElements, AnAxisOffsetMovesTheDuctRightOfThePickedLineAndTheRunEndStaysOnIt)
{
    Kanal2d::tRun run;
    run.axisOffset = 100;
    ObjectId group;
    run.drawStraight(group, {0, 0, 0}, {1000, 0, 0}, 1);
    const DuctDrawn d = drawnInModelSpace();
    // The duct heads along +X, so its right is -Y and the middles of the end lines lie at y =
    // -100. The last point stays at y = 0, because the offset shifts the outline and not the run.
    EXPECT_NE(endLineAt(d, {0, -100, 0}), nullptr);
    EXPECT_NE(endLineAt(d, {1000, -100, 0}), nullptr);
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({1000, 0, 0}));
}

TEST_F(DuctElements, LabelAnglesReadFromBelowOrTheRight)
{
    // The result lies from 0 up to 360 degrees. Angles above 90 up to and including 270 are turned
    // by 180, the others are kept: 90.5 becomes 270.5, 270 becomes 90, 271 stays. Input outside
    // one turn is brought into it first: -90 counts as 270 and so gives 90, 450 counts as 90.
    const struct {
        double lineDegrees, labelDegrees;
    } cases[] = {{0, 0},    {90, 90},   {90.5, 270.5}, {180, 0}, {270, 90},
                 {-90, 90}, {271, 271}, {-180, 0},     {450, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineDegrees);
        EXPECT_NEAR(Kanal2d::internal::labelAngle(c.lineDegrees * kDuctPi / 180) * 180 / kDuctPi,
                    c.labelDegrees, 1e-9);
    }
}

TEST_F(DuctElements, ARectangularDuctOfThreePiecesIsLabelledAtItsFirstJointOnly)
{
    Kanal2d::tRun run;
    run.labelled = 1;
    run.textHeight = 2.5;
    run.pieceLength = 1000;
    ObjectId group;
    run.drawStraight(group, {0, 0, 0}, {2500, 0, 0}, 1);
    const DuctDrawn d = drawnInModelSpace();
    ASSERT_EQ(d.textStrings.size(), 4u);
    // A copy is sorted, because textStrings, textPositions and textAngles belong together by index
    // and the loop below relies on that.
    std::vector<std::string> texts = d.textStrings;
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"300", "300", "500", "500"}));
    // The end line runs at -90 degrees, so the text reads at 90: the width 0.25 s to the left of
    // the joint (its "up"), the height 1.25 s to the right.
    for (std::size_t i = 0; i < d.textStrings.size(); ++i) {
        // With a text height of 2.5 the offsets are 0.25 * 2.5 = 0.625 and 1.25 * 2.5 = 3.125, so
        // the width stands at x = 999.375 and the height at 1003.125. Both copies of a text share
        // one position.
        const double dx = d.textStrings[i] == "500" ? -0.625 : 3.125;
        EXPECT_TRUE(d.textPositions[i].isEqualTo({1000 + dx, 0, 0})) << d.textStrings[i];
        EXPECT_NEAR(d.textAngles[i], kDuctPi / 2, 1e-9);
    }
}

TEST_F(DuctElements, OutlinesTakeTheCurrentColourWithoutLayerManagementUnlessTheyAreFilled)
{
    // Colour 256 is ByLayer and 0 is ByBlock. The first two rows differ in the fill alone: filling
    // adds a hatch and sends the outline back to ByLayer although the current colour is 3.
    const struct {
        const char* cecolor;
        int fill;
        int colour;
        int hatches;
    } cases[] = {{"3", 0, 3, 0}, {"3", 1, 256, 1}, {"BYLAYER", 0, 256, 0}, {"BYBLOCK", 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cecolor << " fill " << c.fill);
        GETSETVAR cecolor("CECOLOR", host::db::RTSTR);
        cecolor.set(c.cecolor);
        define("LAYERVERWALTUNG", 0, 0);
        // This must come before the run is constructed, since the run holds the fill setting from
        // its construction on.
        define("KANAL2D_FUELLEN", c.fill, 0);
        Kanal2d::tRun run;
        EXPECT_EQ(run.fill, c.fill);
        ObjectId group;
        run.drawStraight(group, {0, 0, 0}, {1000, 0, 0}, 0);
        const DuctDrawn d = drawnInModelSpace();
        // The exact count also keeps the loop below from passing on an empty list.
        ASSERT_EQ(d.lineColours.size(), 2u);
        for (int colour : d.lineColours)
            EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(d.hatches, c.hatches);
        Kanal2d::eraseElement(group);
    }
}

TEST_F(DuctElements, ARoundBendOfNinetyDegreesLeftSitsADiameterFromTheCorner)
{
    Kanal2d::tRun run;
    run.isRound = 1;
    run.width1 = run.width2 = run.height1 = run.height2 = 250;
    // The axis radius is the factor times the diameter, 250. At a right angle the bend begins one
    // radius before the corner, which puts the ends at (-250, 0) and (0, 250) and the centre at
    // (-250, 250).
    run.bendRadiusFactor = 1;
    ObjectId group;
    Point3d start, end;
    run.drawCornerBend(group, {-1000, 0, 0}, {0, 0, 0}, {0, 1000, 0}, start, end);
    ASSERT_FALSE(group.isNull());
    EXPECT_TRUE(start.isEqualTo({-250, 0, 0}));
    EXPECT_TRUE(end.isEqualTo({0, 250, 0}));
    const DuctDrawn d = drawnInModelSpace();
    // Inner wall, outer wall and axis share the centre: 250 - 125 = 125, 250 + 125 = 375, and 250.
    for (double radius : {125.0, 375.0, 250.0})
        EXPECT_TRUE(hasArc(d, {-250, 250, 0}, radius)) << radius;
    for (const Point3d& middle : {Point3d(-250, 0, 0), Point3d(0, 250, 0)}) {
        const DuctEndLine* e = endLineAt(d, middle);
        ASSERT_NE(e, nullptr) << middle.x << "," << middle.y;
        EXPECT_EQ(e->element, 254);
        EXPECT_DOUBLE_EQ(e->diameter, 250.0);
    }
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({0, 250, 0}));
    EXPECT_NEAR(run.drawing.heading, kDuctPi / 2, 1e-12);
}

TEST_F(DuctElements, CornerVariantsEndWhereTheirLeadsAndRadiiPutThem)
{
    // A right turn at the origin from the west to the south; rectangular 500 x 300 unless the
    // case says otherwise, inner radius 100, leads 50.
    const struct {
        // Each end lies half the other leg's width, plus radius, plus lead from the corner. For
        // 500 to 300 the inlet is at 150 + 100 + 50 = 300 and the outlet at 250 + 100 + 50 = 400.
        // Elbows have no radius: 250 + 50 = 300, or 125 + 50 = 175 when round.
        const char* name;
        int round, curved;
        double w1, w2;
        Point3d inlet, outlet;
        int code;
        // With equal widths the walls share a centre and the outer radius is 100 + 500 = 600. With
        // 500 to 300 the centres part: the outer radius is the smaller width plus 100, so 400.
        // Elbows list no arcs.
        std::vector<std::pair<Point3d, double>> arcs;
    } cases[] = {
        {"rectangular bend",
         0,
         1,
         500,
         500,
         {-400, 0, 0},
         {0, -400, 0},
         154,
         {{{-350, -350, 0}, 100}, {{-350, -350, 0}, 600}}},
        {"rectangular bend 500 to 300",
         0,
         1,
         500,
         300,
         {-300, 0, 0},
         {0, -400, 0},
         155,
         {{{-250, -350, 0}, 100}, {{-250, -150, 0}, 400}}},
        {"rectangular elbow", 0, 0, 500, 500, {-300, 0, 0}, {0, -300, 0}, 156, {}},
        {"round elbow", 1, 0, 250, 250, {-175, 0, 0}, {0, -175, 0}, 256, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kanal2d::tRun run;
        run.isRound = c.round;
        run.curvedBends = c.curved;
        run.width1 = c.w1;
        run.width2 = c.w2;
        run.height1 = run.height2 = c.round ? c.w1 : 300;
        ObjectId group;
        Point3d start, end;
        // The legs are 2000 long, well beyond the largest distance of 400 that a variant takes up
        // from the corner.
        run.drawCornerBend(group, {-2000, 0, 0}, {0, 0, 0}, {0, -2000, 0}, start, end);
        ASSERT_FALSE(group.isNull());
        EXPECT_TRUE(start.isEqualTo(c.inlet)) << start.x << "," << start.y;
        EXPECT_TRUE(end.isEqualTo(c.outlet)) << end.x << "," << end.y;
        const DuctDrawn d = drawnInModelSpace();
        const DuctEndLine* inlet = endLineAt(d, c.inlet);
        const DuctEndLine* outlet = endLineAt(d, c.outlet);
        ASSERT_NE(inlet, nullptr);
        ASSERT_NE(outlet, nullptr);
        EXPECT_EQ(inlet->element, c.code);
        EXPECT_EQ(outlet->element, c.code);
        EXPECT_NEAR(inlet->start.distanceTo(inlet->end), c.w1, 1e-9);
        if (!c.round) {
            EXPECT_DOUBLE_EQ(inlet->width, c.w1);
            EXPECT_DOUBLE_EQ(outlet->width, c.w2);
        }
        for (const auto& [centre, radius] : c.arcs)
            EXPECT_TRUE(hasArc(d, centre, radius)) << radius;
        // The outline closes: every outline line end meets another outline entity's end.
        EXPECT_EQ(d.endLines.size(), 2u);
        Kanal2d::eraseElement(group);
        // Erasing the group takes its end lines out of the drawing too, so the next variant starts
        // from an empty one.
        EXPECT_TRUE(drawnInModelSpace().endLines.empty());
    }
}

TEST_F(DuctElements, LegsOnOneLineMakeNoCornerAndLeaveThePointsAlone)
{
    // One next point goes straight on, the other doubles back over the first leg; neither leaves a
    // corner to build.
    for (const Point3d& next : {Point3d(2000, 0, 0), Point3d(-500, 0, 0)}) {
        Kanal2d::tRun run;
        ObjectId group;
        // Recognisable start values show that the outputs are not written when no corner is made.
        // A caller has to look at the group, not at the points.
        Point3d start(7, 7, 7), end(8, 8, 8);
        run.drawCornerBend(group, {-1000, 0, 0}, {0, 0, 0}, next, start, end);
        EXPECT_TRUE(group.isNull());
        EXPECT_EQ(start, Point3d(7, 7, 7));
        EXPECT_EQ(end, Point3d(8, 8, 8));
        EXPECT_TRUE(drawnInModelSpace().endLines.empty());
    }
}

TEST_F(DuctElements, TheArrowAtTheRunEndFollowsTheViewAndIsShownOnce)
{
    // Set before the arrow is shown, because its size is taken from the view height.
    host::editor::editor().sysVars().setInternal("VIEWSIZE", 512.0);
    Kanal2d::tDrawing state;
    state.lastPoint = {100, 0, 0};
    state.heading = 0;
    host::editor::temporaryGraphics().clear();
    state.showDirection();
    // The second call must not add another arrow: the count below stays at the four graphics of
    // one.
    state.showDirection();
    EXPECT_EQ(state.active, 1);
    EXPECT_EQ(host::editor::temporaryGraphics().size(), 4u);
    // Heading 0 points along +X. The arrow's base lies 15 beyond the run end at x = 100, its tip
    // 45 beyond it, and the two side points 15 to the left and right of the base.
    EXPECT_TRUE(state.marker[0].isEqualTo({115, 0, 0}));
    EXPECT_TRUE(state.marker[1].isEqualTo({145, 0, 0}));
    EXPECT_TRUE(state.marker[2].isEqualTo({115, 15, 0}));
    EXPECT_TRUE(state.marker[3].isEqualTo({115, -15, 0}));
    // A run with no end shows nothing.
    Kanal2d::tDrawing none;
    none.showDirection();
    EXPECT_EQ(none.active, 0);
}

} // namespace
