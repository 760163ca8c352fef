// Tests of the fittings drawn from the fitting dialog: bends to the side and out of the plane,
// transitions, shape transitions, offsets and breeches, with the blocks they insert.
#include "plantools/ducts2d/Kanal2dRun.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Solid.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/ducts2d/DuctTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

constexpr double kFitTestPi = std::numbers::pi;

struct FittingBlockRef {
    std::string name;
    Point3d position;
    double sx = 0, sy = 0, rotation = 0;
};

std::vector<FittingBlockRef> fittingBlockRefs()
{
    using namespace host::db;
    std::vector<FittingBlockRef> refs;
    ObjectPtr<BlockTableRecord> model(workingDatabase()->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<BlockReference> ref(id); ref && !ref->isErased()) {
            ObjectPtr<BlockTableRecord> block(ref->blockTableRecord());
            refs.push_back({block ? block->name() : std::string(), ref->position(),
                            ref->scaleFactors().sx, ref->scaleFactors().sy, ref->rotation()});
        }
    return refs;
}

int fittingSolidCount()
{
    using namespace host::db;
    int n = 0;
    ObjectPtr<BlockTableRecord> model(workingDatabase()->modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<Solid> solid(id); solid && !solid->isErased())
            ++n;
    return n;
}

bool hasFittingLine(const DuctDrawn& d, const Point3d& a, const Point3d& b)
{
    auto same = [&](const Point3d& p, const Point3d& q) { return p.distanceTo(q) < 1e-6; };
    for (const auto& [s, e] : d.lines)
        if ((same(s, a) && same(e, b)) || (same(s, b) && same(e, a)))
            return true;
    // Lines drawn after an element's record carry it as well.
    for (const DuctEndLine& l : d.endLines)
        if ((same(l.start, a) && same(l.end, b)) || (same(l.start, b) && same(l.end, a)))
            return true;
    return false;
}

class DuctFittings : public DuctTestHost {
protected:
    DuctFittings() : DuctTestHost("ducts2d_fittings") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DuctTestHost::SetUp());
        // The shipped symbols where the routines look for them.
        const std::filesystem::path shipped =
            std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Duct";
        std::filesystem::create_directories(m_materials / "Duct");
        for (const char* name : {"Mond.dxf", "Etage.dxf"})
            std::filesystem::copy_file(shipped / name, m_materials / "Duct" / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // A rectangular 500 x 300 run without flanges or labels, its end at the origin heading east
    // with the arrow shown.
    static void plainRun(Kanal2d::tRun& run)
    {
        run.flangeWidth = 0;
        run.labelled = 0;
        run.leadIn = run.leadOut = run.leadBranch = 50;
        run.innerRadius = 100;
        run.drawing.lastPoint = {0, 0, 0};
        run.drawing.active = 1;
    }
};

TEST(DuctShippedBlocks, EveryBlockTheDuctToolsInsertByNameShips)
{
    const std::filesystem::path data = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";
    for (const char* file : {"Duct/Mond.dxf", "Duct/Etage.dxf", "Duct/2dKanal.mat"})
        EXPECT_TRUE(std::filesystem::exists(data / file)) << file;
}

TEST_F(DuctFittings, BendsToTheSideTurnAtTheirConstructedCorner)
{
    const struct {
        const char* name;
        int round, curved, orientation;
        double angle;
        Point3d end;
    } cases[] = {
        // D 200, factor 1: the corner 200 ahead, the bend ending 200 to its left.
        {"round bend left", 1, 1, 0, 90, {200, 200, 0}},
        {"round bend right", 1, 1, 3, 90, {200, -200, 0}},
        // Rectangular 500 wide, inner radius 100, leads 50: tan 45 x 350 + 50 each way.
        {"rectangular bend left", 0, 1, 0, 90, {400, 400, 0}},
        // Elbow of a round duct: (D / 2) / tan 45 + lead.
        {"round elbow left", 1, 0, 0, 90, {150, 150, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kanal2d::tRun run;
        plainRun(run);
        run.isRound = c.round;
        run.curvedBends = c.curved;
        run.bendRadiusFactor = 1;
        if (c.round)
            run.width1 = run.width2 = run.height1 = run.height2 = 200;
        run.bendAngle = c.angle * kFitTestPi / 180;
        ObjectId group;
        run.drawBend(group, {0, 0, 0}, {100, 0, 0}, c.orientation);
        ASSERT_FALSE(group.isNull());
        EXPECT_TRUE(run.drawing.lastPoint.isEqualTo(c.end))
            << run.drawing.lastPoint.x << "," << run.drawing.lastPoint.y;
        Kanal2d::eraseElement(group);
    }
}

TEST_F(DuctFittings, ARoundBendUpShowsTheMoonAndOneDownItsHiddenNearHalf)
{
    for (int orientation : {Kanal2d::kOrientUp, Kanal2d::kOrientDown}) {
        SCOPED_TRACE(orientation);
        Kanal2d::tRun run;
        plainRun(run);
        run.isRound = 1;
        run.width1 = run.width2 = run.height1 = run.height2 = 200;
        run.bendRadiusFactor = 1;
        run.hiddenColour = 2;
        ObjectId group;
        run.drawBend(group, {0, 0, 0}, {100, 0, 0}, orientation);
        ASSERT_FALSE(group.isNull());
        const DuctDrawn d = drawnInModelSpace();
        // Both half circles about the end 200 ahead; the inlet line carries the record.
        EXPECT_EQ(d.arcs.size(), 2u);
        for (const auto& [centre, radius] : d.arcs) {
            EXPECT_TRUE(centre.isEqualTo({200, 0, 0}));
            EXPECT_DOUBLE_EQ(radius, 100);
        }
        const DuctEndLine* inlet = endLineAt(d, {0, 0, 0});
        ASSERT_NE(inlet, nullptr);
        EXPECT_EQ(inlet->element, 254);
        EXPECT_DOUBLE_EQ(inlet->diameter, 200);
        const auto refs = fittingBlockRefs();
        if (orientation == Kanal2d::kOrientUp) {
            ASSERT_EQ(refs.size(), 1u);
            EXPECT_EQ(refs[0].name, "Mond");
            EXPECT_TRUE(refs[0].position.isEqualTo({200, 0, 0}));
            EXPECT_DOUBLE_EQ(refs[0].sx, 200);
        } else {
            EXPECT_TRUE(refs.empty());
        }
        // The run is finished either way.
        EXPECT_FALSE(Kanal2d::isSetPoint(run.drawing.lastPoint));
        Kanal2d::eraseElement(group);
    }
}

TEST_F(DuctFittings, ARectangularBendUpIsSeenAcrossItsHeight)
{
    for (int orientation : {Kanal2d::kOrientUp, Kanal2d::kOrientDown}) {
        SCOPED_TRACE(orientation);
        Kanal2d::tRun run;
        plainRun(run);
        run.bendAngle = kFitTestPi / 2;
        ObjectId group;
        run.drawBend(group, {0, 0, 0}, {100, 0, 0}, orientation);
        const DuctDrawn d = drawnInModelSpace();
        // Up: d = r sin 90 + lead + lead cos 90 = 150; down: 150 as well; e = 500.
        EXPECT_TRUE(hasFittingLine(d, {150, -150, 0}, {150, 150, 0}));
        const DuctEndLine* inlet = endLineAt(d, {0, 0, 0});
        ASSERT_NE(inlet, nullptr);
        EXPECT_EQ(inlet->element, 154);
        EXPECT_DOUBLE_EQ(inlet->height, 500); // the vertical dimension
        EXPECT_DOUBLE_EQ(inlet->width, 300);  // the width in plan
        // No flange: no line reaches beyond the duct's sides.
        for (const auto& [s, e] : d.lines)
            EXPECT_LE(std::max(std::fabs(s.y), std::fabs(e.y)), 150 + 1e-6);
        for (const DuctEndLine& l : d.endLines)
            EXPECT_LE(std::max(std::fabs(l.start.y), std::fabs(l.end.y)), 150 + 1e-6);
        if (orientation == Kanal2d::kOrientUp) {
            EXPECT_EQ(fittingSolidCount(), 2);
        } else {
            EXPECT_EQ(fittingSolidCount(), 0);
            // Apex Q = far left corner moved right 75 and back 125.
            EXPECT_TRUE(hasFittingLine(d, {150, 150, 0}, {525, 75, 0}));
        }
        EXPECT_FALSE(Kanal2d::isSetPoint(run.drawing.lastPoint));
        Kanal2d::eraseElement(group);
    }
}

TEST_F(DuctFittings, TransitionCodesAndEnds)
{
    const struct {
        const char* name;
        int round, orientation;
        double w1, w2, s1;
        int code;
        Point3d outletCentre;
        double offsetAfter;
    } cases[] = {
        {"both sides in by 100", 0, 0, 500, 300, -100, 158, {500, 0, 0}, -100},
        {"the left side straight", 0, 0, 500, 300, 0, 159, {500, 100, 0}, 0},
        {"to the right, the right side straight", 0, 3, 500, 300, 0, 159, {500, -100, 0}, -0.0},
        {"to the right, widening by 100 each side", 0, 3, 300, 500, 100, 158, {500, 0, 0}, -100},
        {"round, centred", 1, 0, 250, 200, -25, 258, {500, 0, 0}, -25},
        {"round, one side straight", 1, 0, 250, 200, 0, 259, {500, 25, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kanal2d::tRun run;
        plainRun(run);
        run.isRound = c.round;
        run.width1 = c.w1;
        run.width2 = c.w2;
        run.offset1 = c.s1;
        run.partLength = 500;
        run.teeOffsets[2] = 50;
        ObjectId group;
        run.drawTransition(group, {0, 0, 0}, {100, 0, 0}, c.orientation);
        ASSERT_FALSE(group.isNull());
        const DuctDrawn d = drawnInModelSpace();
        EXPECT_EQ(countEndLines(d, c.code), 2);
        const DuctEndLine* outlet = endLineAt(d, c.outletCentre);
        ASSERT_NE(outlet, nullptr);
        if (c.round)
            EXPECT_DOUBLE_EQ(outlet->diameter, c.w2);
        else
            EXPECT_DOUBLE_EQ(outlet->width, c.w2);
        EXPECT_TRUE(run.drawing.lastPoint.isEqualTo(c.outletCentre));
        EXPECT_DOUBLE_EQ(run.offset1, c.offsetAfter);
        Kanal2d::eraseElement(group);
    }
    // Round ducts do not turn up or down.
    Kanal2d::tRun run;
    plainRun(run);
    run.isRound = 1;
    ObjectId group;
    run.drawTransition(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientUp);
    EXPECT_TRUE(group.isNull());
    EXPECT_TRUE(drawnInModelSpace().lines.empty());
}

TEST_F(DuctFittings, ATransitionUpIsAPlanSymbolTheUserTurnsIntoPlace)
{
    Kanal2d::tRun run;
    plainRun(run);
    run.partLength = 500;
    run.width2 = 400;
    run.height2 = 200;
    // The angle the host's rotation pauses for comes from the user.
    host::editor::editor().commandLine().appendScript({"90"}, "test");
    ObjectId group;
    run.drawTransition(group, {1000, 0, 0}, {1100, 0, 0}, Kanal2d::kOrientUp);
    ASSERT_FALSE(group.isNull());
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_TRUE(d.endLines.empty()); // a symbol without element records
    // The inlet rectangle 500 x 300 about the start, turned by 90 degrees about it: its side
    // from P1 (750, 150) to P2 (1250, 150) now runs from (850, -250) to (850, 250).
    EXPECT_TRUE(hasFittingLine(d, {850, -250, 0}, {850, 250, 0}));
    EXPECT_EQ(fittingSolidCount(), 2);
    EXPECT_FALSE(Kanal2d::isSetPoint(run.drawing.lastPoint));
}

TEST_F(DuctFittings, AShapeTransitionFromARoundRunGoesOnFromItsRectangularEnd)
{
    Kanal2d::tRun run;
    plainRun(run);
    run.isRound = 1;
    run.partLength = 500;
    run.width1 = 500;
    run.height1 = 300;
    run.width2 = run.height2 = 250;
    run.offset1 = -125; // centred: (500 - 250) / 2 in on each side
    ObjectId group;
    run.drawShapeTransition(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientLeft, 1);
    ASSERT_FALSE(group.isNull());
    const DuctDrawn d = drawnInModelSpace();
    // Drawn backwards from the rectangular end 500 ahead; the round end at the run end.
    const DuctEndLine* rect = endLineAt(d, {500, 0, 0});
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->element, 258);
    EXPECT_DOUBLE_EQ(rect->width, 500);
    EXPECT_DOUBLE_EQ(rect->height, 300);
    const DuctEndLine* round = endLineAt(d, {0, 0, 0});
    ASSERT_NE(round, nullptr);
    EXPECT_DOUBLE_EQ(round->diameter, 250);
    EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({500, 0, 0}));
    EXPECT_DOUBLE_EQ(run.drawing.heading, 0);

    // Off centre, the side moving by -50 on either hand: the round end stays on the run's end and
    // the rectangular end moves off the axis by (250 / 2 + 50 - 500 / 2) = -75 to the right (to
    // the left for the right-hand side), where the run goes on.
    for (const auto& [orientation, rectCentre] :
         {std::pair{Kanal2d::kOrientLeft, Point3d{500, 75, 0}},
          std::pair{Kanal2d::kOrientRight, Point3d{500, -75, 0}}}) {
        SCOPED_TRACE(orientation);
        Kanal2d::eraseElement(group);
        run.isRound = 1;
        run.offset1 = -50;
        run.drawShapeTransition(group, {0, 0, 0}, {100, 0, 0}, orientation, 1);
        const DuctDrawn off = drawnInModelSpace();
        const DuctEndLine* roundEnd = endLineAt(off, {0, 0, 0});
        ASSERT_NE(roundEnd, nullptr);
        EXPECT_DOUBLE_EQ(roundEnd->diameter, 250);
        const DuctEndLine* rectEnd = endLineAt(off, rectCentre);
        ASSERT_NE(rectEnd, nullptr);
        EXPECT_DOUBLE_EQ(rectEnd->width, 500);
        EXPECT_TRUE(run.drawing.lastPoint.isEqualTo(rectCentre));
    }

    // From a rectangular run the round end is the new run end.
    Kanal2d::eraseElement(group);
    Kanal2d::tRun rect2;
    plainRun(rect2);
    rect2.partLength = 500;
    rect2.width2 = rect2.height2 = 250;
    rect2.offset1 = -125;
    rect2.drawShapeTransition(group, {0, 0, 0}, {0, 100, 0}, Kanal2d::kOrientLeft, 0);
    EXPECT_TRUE(rect2.drawing.lastPoint.isEqualTo({0, 500, 0}));
    EXPECT_DOUBLE_EQ(rect2.drawing.heading, kFitTestPi / 2);
}

TEST_F(DuctFittings, TheSlantCorrectionOfOffsets)
{
    const struct {
        double length, w1, w2, s, lead, g;
    } cases[] = {
        {500, 400, 400, 400, 50, 400}, // fmin = 500 = L: the full width
        {450, 400, 400, 400, 50, 0},   // shorter than fmin
        {250, 200, 200, 300, 50, 0},   // s beyond the width: fmin = 2 l + b = 300
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Kanal2d::offsetSlantCorrection(c.length, c.w1, c.w2, c.s, c.lead), c.g)
            << c.length << " " << c.s;
    // Otherwise the construction gives a positive correction that keeps the slant's width.
    const double g = Kanal2d::offsetSlantCorrection(1000, 400, 400, 200, 50);
    EXPECT_GT(g, 0);
    EXPECT_LT(g, 400);
}

TEST_F(DuctFittings, OffsetsSidewaysAndUpOrDown)
{
    {
        Kanal2d::tRun run;
        plainRun(run);
        run.width1 = run.width2 = 400;
        run.partLength = 1000;
        run.offset1 = 200;
        ObjectId group;
        run.drawOffset(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientLeft);
        const DuctDrawn d = drawnInModelSpace();
        const DuctEndLine* outlet = endLineAt(d, {1000, 200, 0});
        ASSERT_NE(outlet, nullptr);
        EXPECT_EQ(outlet->element, 162);
        EXPECT_DOUBLE_EQ(outlet->width, 400);
        EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({1000, 200, 0}));
        Kanal2d::eraseElement(group);
    }
    {
        // Round, shorter than its minimum length: the slants start and end at the leads.
        Kanal2d::tRun run;
        plainRun(run);
        run.isRound = 1;
        run.width1 = run.width2 = run.height1 = run.height2 = 200;
        run.partLength = 250;
        run.offset1 = 300;
        ObjectId group;
        run.drawOffset(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientRight);
        const DuctDrawn d = drawnInModelSpace();
        EXPECT_TRUE(hasFittingLine(d, {50, -100, 0}, {200, -400, 0}));
        const DuctEndLine* outlet = endLineAt(d, {250, -300, 0});
        ASSERT_NE(outlet, nullptr);
        EXPECT_EQ(outlet->element, 262);
        EXPECT_DOUBLE_EQ(outlet->diameter, 200);
        Kanal2d::eraseElement(group);
        // Round ducts have no offset up or down.
        run.drawOffset(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientUp);
        EXPECT_TRUE(group.isNull());
    }
    {
        Kanal2d::tRun run;
        plainRun(run);
        run.width1 = 500;
        run.width2 = 400;
        run.partLength = 900;
        run.offset1 = 200;
        ObjectId group;
        run.drawOffset(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientUp);
        const auto refs = fittingBlockRefs();
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_EQ(refs[0].name, "Etage");
        EXPECT_TRUE(refs[0].position.isEqualTo({450, 0, 0}));
        EXPECT_DOUBLE_EQ(refs[0].sx, -100); // mirrored for a step up
        EXPECT_DOUBLE_EQ(refs[0].sy, 300);
        const DuctDrawn drawnOutlet = drawnInModelSpace();
        const DuctEndLine* outlet = endLineAt(drawnOutlet, {900, 0, 0});
        ASSERT_NE(outlet, nullptr);
        EXPECT_EQ(outlet->element, 163);
        EXPECT_DOUBLE_EQ(outlet->height, 400);
        EXPECT_TRUE(run.drawing.lastPoint.isEqualTo({900, 0, 0}));
    }
}

TEST_F(DuctFittings, ABreechesSplitsTheDuctAndFinishesTheRun)
{
    Kanal2d::tRun run;
    plainRun(run);
    run.width1 = 1000;
    run.width2 = run.branchWidth = 400;
    run.teeOffsets[1] = 50;
    run.offset1 = 75;
    run.partLength = 500;
    ObjectId group;
    run.drawBreeches(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientLeft);
    ASSERT_FALSE(group.isNull());
    const DuctDrawn d = drawnInModelSpace();
    EXPECT_EQ(countEndLines(d, 166), 3);
    for (const Point3d& middle : {Point3d(500, 225, 0), Point3d(500, -225, 0)}) {
        const DuctEndLine* outlet = endLineAt(d, middle);
        ASSERT_NE(outlet, nullptr) << middle.y;
        EXPECT_DOUBLE_EQ(outlet->width, 400);
        EXPECT_DOUBLE_EQ(outlet->height, 300);
    }
    // The notch reaches g0 / 2 behind the outlets' lead ends.
    EXPECT_TRUE(hasFittingLine(d, {450, 25, 0}, {425, 0, 0}));
    EXPECT_TRUE(hasFittingLine(d, {425, 0, 0}, {450, -25, 0}));
    EXPECT_FALSE(Kanal2d::isSetPoint(run.drawing.lastPoint));
    Kanal2d::eraseElement(group);

    // A round run gets none, and its run is finished all the same.
    Kanal2d::tRun round;
    plainRun(round);
    round.isRound = 1;
    round.drawBreeches(group, {0, 0, 0}, {100, 0, 0}, Kanal2d::kOrientLeft);
    EXPECT_TRUE(group.isNull());
    EXPECT_FALSE(Kanal2d::isSetPoint(round.drawing.lastPoint));
}

} // namespace
