// Tests of the fittings context on a drawing: clean-up, bends and tees placed with their blocks.
#include "plantools/connect/fittings/CFittingsContext.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ReportMark.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "tests/plantools/connect/ConnTestDrawing.h"
#include "tests/plantools/connect/FittingTestRun.h"

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/TempGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <utility>

using namespace host::db;
using host::geom::Point3d;

namespace {

// A placed block as plain values. The scale is the factor along x, which the tests compare with
// the length of the fitting's legs.
struct Placed {
    std::string block;
    Point3d at;
    double scale;
};

// Collects each block reference in model space, whatever its name. Blocks other than fittings,
// such as the error markers, are returned as well.
std::vector<Placed> fittingsOf(ConnTestDrawing& drawing)
{
    std::vector<Placed> out;
    ObjectPtr<BlockTableRecord> model(drawing.database.modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        ObjectPtr<BlockReference> reference(id);
        if (reference)
            out.push_back(
                {reference->blockName(), reference->position(), reference->scaleFactors().sx});
    }
    return out;
}

// Lists the lines that still exist. An entity of another kind does not open as a Line and drops
// out.
std::vector<ObjectId> linesOf(ConnTestDrawing& drawing)
{
    std::vector<ObjectId> out;
    ObjectPtr<BlockTableRecord> model(drawing.database.modelSpaceId());
    for (ObjectId id : model->entityIds())
        if (ObjectPtr<Line>(id))
            out.push_back(id);
    return out;
}

// Compares start with start and end with end, so a line that was turned round fails too. A failed
// assertion leaves this helper but not the calling test, which is why each call passes a text that
// names its line.
void expectLine(ObjectId id, const Point3d& start, const Point3d& end, const char* what)
{
    ObjectPtr<Line> line(id);
    ASSERT_TRUE(line) << what;
    EXPECT_LT(line->start().distanceTo(start), 1e-9) << what;
    EXPECT_LT(line->end().distanceTo(end), 1e-9) << what;
}

// The angle runs from the x axis towards y and the height is kept. From (100,0,0), 90 degrees and
// a length of 20 give (100,20,0).
Point3d polar(const Point3d& from, double degrees, double length)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return {from.x + length * std::cos(a), from.y + length * std::sin(a), from.z};
}

} // namespace

// The angle at the corner is snapped to a fitting class and the block's legs follow that class,
// not the drawn angle. At 134.2 degrees the FIT_R135 is placed: the second line was drawn at 180 -
// 134.2 = 45.8 degrees, its near end moves to 20 units along 45 degrees, and its far end stays
// where it was.
TEST(CFittingsContext, BendsOfTheSnappedClassShortenTheirLines)
{
    struct Case {
        double interior; // degrees between the two lines at the corner
        const char* block;
        double aimed; // direction of the second line from the corner after placement
    };
    const Case cases[] = {
        {90.0, "FIT_R90", 90.0},    {134.2, "FIT_R135", 135.0}, {142.6, "FIT_R150", 150.0},
        {170.0, "FIT_R165", 165.0}, {10.0, "FIT_R15", 15.0},
    };
    for (const Case& c : cases) {
        FittingRun run;
        const Point3d corner{100, 0, 0};
        // The first line comes from the left; the second leaves at the interior angle to it.
        const ObjectId a = run.drawing.addLine({0, 0, 0}, corner);
        const ObjectId b = run.drawing.addLine(corner, polar(corner, 180.0 - c.interior, 100));
        run.context.insertFittingsForIds({a, b});
        const auto placed = fittingsOf(run.drawing);
        ASSERT_EQ(placed.size(), 1u) << c.block;
        EXPECT_EQ(placed[0].block, c.block);
        EXPECT_LT(placed[0].at.distanceTo(corner), 1e-9) << c.block;
        // The scale equals the leg length. A scale of 20 therefore shortens the first line from
        // 100 to 80.
        EXPECT_DOUBLE_EQ(placed[0].scale, 20.0) << c.block;
        expectLine(a, {0, 0, 0}, {80, 0, 0}, c.block);
        expectLine(b, polar(corner, 180.0 - c.aimed, 20), polar(corner, 180.0 - c.interior, 100),
                   c.block);
        EXPECT_TRUE(run.context.m_errorPoints.empty());
    }
}

// The class comes from the smaller angle between the branch and the run. A branch at 135 degrees
// from the right-hand part is 45 degrees from the left-hand one and gets the FIT_T45.
TEST(CFittingsContext, TeesOfTheirBranchClass)
{
    struct Case {
        double branch; // degrees from the right-hand run
        const char* block;
    };
    const Case cases[] = {{90.0, "FIT_T"}, {60.0, "FIT_T60"}, {135.0, "FIT_T45"}};
    for (const Case& c : cases) {
        FittingRun run;
        run.context.m_tidyLines = 0; // keep the run in two lines
        const Point3d p{100, 0, 0};
        const ObjectId left = run.drawing.addLine({0, 0, 0}, p);
        const ObjectId right = run.drawing.addLine(p, {200, 0, 0});
        const ObjectId branch = run.drawing.addLine(p, polar(p, c.branch, 100));
        run.context.insertFittingsForIds({left, right, branch});
        const auto placed = fittingsOf(run.drawing);
        ASSERT_EQ(placed.size(), 1u) << c.block;
        EXPECT_EQ(placed[0].block, c.block);
        // The run opens by one leg of 20 on either side of the junction at 100.
        expectLine(left, {0, 0, 0}, {80, 0, 0}, c.block);
        expectLine(right, {120, 0, 0}, {200, 0, 0}, c.block);
    }
}

TEST(CFittingsContext, WithoutItsBlockAFittingLeavesItsLinesWhole)
{
    // A folder that holds no fittings: neither a bend nor a tee can be placed, and their lines
    // keep meeting at their corner instead of ending short of it.
    FittingRun run;
    // Replaces the folder the fixture had set. The clean-up is switched off as well, since it
    // would join the two halves of the run into one line.
    run.context.m_fittingsFolder =
        (std::filesystem::temp_directory_path() / "tvx_no_fittings").string() + "/";
    run.context.m_tidyLines = 0;
    const ObjectId a = run.drawing.addLine({0, 0, 0}, {100, 0, 0});
    const ObjectId b = run.drawing.addLine({100, 0, 0}, {100, 100, 0});
    // The tee stands 500 units above the bend, so neither corner can affect the other within the
    // one run.
    const ObjectId left = run.drawing.addLine({0, 500, 0}, {100, 500, 0});
    const ObjectId right = run.drawing.addLine({100, 500, 0}, {200, 500, 0});
    const ObjectId branch = run.drawing.addLine({100, 500, 0}, {100, 600, 0});
    run.context.insertFittingsForIds({a, b, left, right, branch});
    EXPECT_TRUE(fittingsOf(run.drawing).empty());
    expectLine(a, {0, 0, 0}, {100, 0, 0}, "bend, first line");
    expectLine(b, {100, 0, 0}, {100, 100, 0}, "bend, second line");
    expectLine(left, {0, 500, 0}, {100, 500, 0}, "tee, left run");
    expectLine(right, {100, 500, 0}, {200, 500, 0}, "tee, right run");
    expectLine(branch, {100, 500, 0}, {100, 600, 0}, "tee, branch");
}

// The leg is half of what remains of the short line after a unit at each end. A length of 6 gives
// (6 - 2) / 2 = 2, which is placed with a warning. A length of 3 would leave 0.5, and the corner
// is reported as an error without a block.
TEST(CFittingsContext, ShortLinesGiveErrorsAndWarnings)
{
    struct Case {
        double length;
        bool placed;
        bool error;
        bool warning;
    };
    // Scale 20, unit 1: a 3-unit line takes no fitting, a 6-unit one a 2-unit leg.
    const Case cases[] = {{3.0, false, true, false}, {6.0, true, false, true}};
    for (const Case& c : cases) {
        FittingRun run;
        const ObjectId a = run.drawing.addLine({0, 0, 0}, {100, 0, 0});
        const ObjectId b = run.drawing.addLine({100, 0, 0}, {100, c.length, 0});
        run.context.insertFittingsForIds({a, b});
        const auto placed = fittingsOf(run.drawing);
        ASSERT_EQ(placed.size(), c.placed ? 1u : 0u) << c.length;
        EXPECT_EQ(run.context.m_errorPoints.size(), c.error ? 1u : 0u) << c.length;
        EXPECT_EQ(run.context.m_warningPoints.size(), c.warning ? 1u : 0u) << c.length;
        if (c.placed) {
            EXPECT_DOUBLE_EQ(placed[0].scale, 2.0);
            expectLine(b, {100, 2, 0}, {100, 6, 0}, "short leg");
        }
    }
}

// A riser about as short as the snap tolerance (10: scale 20, unit 1) from a connection up to a
// level run: the bend sits at the top corner with the reduced leg, the run stays level. Its foot
// lies within the tolerance of the run's start too, yet is no corner of it.
TEST(CFittingsContext, AShortRiserBendsAtItsTopAndTheRunStaysLevel)
{
    // Worked through: a height of 10 gives a leg of (10 - 2) / 2 = 4, so the riser ends at 6 and
    // the level run starts at x = 4. A height of 12 gives a leg of 5 and a riser that ends at 7.
    for (const double height : {10.0, 12.0}) {
        FittingRun run;
        const ObjectId riser = run.drawing.addLine({0, 0, 0}, {0, 0, height});
        const ObjectId level = run.drawing.addLine({0, 0, height}, {640, 0, height});
        run.context.insertFittingsForIds({riser, level});
        const auto placed = fittingsOf(run.drawing);
        // A second block here would mean that the riser's foot had been taken for a corner as
        // well.
        ASSERT_EQ(placed.size(), 1u) << height;
        EXPECT_EQ(placed[0].block, "FIT_R90") << height;
        EXPECT_LT(placed[0].at.distanceTo({0, 0, height}), 1e-9) << height;
        // The leg shrinks to half the riser less a unit each side: a warning, no error.
        const double leg = (height - 2.0) / 2.0;
        EXPECT_DOUBLE_EQ(placed[0].scale, leg) << height;
        expectLine(riser, {0, 0, 0}, {0, 0, height - leg}, "riser");
        expectLine(level, {leg, 0, height}, {640, 0, height}, "level run");
        EXPECT_TRUE(run.context.m_errorPoints.empty()) << height;
        EXPECT_EQ(run.context.m_warningPoints.size(), 1u) << height;
    }
}
// The clean-up works on the first line of a group: it keeps its id and grows to 80, while the
// duplicate and the continuation are erased. An erased line no longer opens, which is how the test
// recognises it.
TEST(CFittingsContext, CleanUpErasesDuplicatesAndMergesLines)
{
    FittingRun run;
    const ObjectId a = run.drawing.addLine({0, 0, 0}, {50, 0, 0});
    const ObjectId b = run.drawing.addLine({0, 0, 0}, {50, 0, 0});
    const ObjectId c = run.drawing.addLine({50, 0, 0}, {80, 0, 0});
    // Switches off the placing, so that the run does nothing but tidy the lines.
    run.context.m_placeFittings = 0;
    run.context.insertFittingsForIds({a, b, c});
    EXPECT_TRUE(ObjectPtr<Line>(a));
    EXPECT_FALSE(ObjectPtr<Line>(b));
    EXPECT_FALSE(ObjectPtr<Line>(c));
    expectLine(a, {0, 0, 0}, {80, 0, 0}, "merged");
    EXPECT_TRUE(fittingsOf(run.drawing).empty());
}

TEST(CFittingsContext, OnlyListedLayersTakePart)
{
    FittingRun run;
    const ObjectId a = run.drawing.addLine({0, 0, 0}, {100, 0, 0});
    const ObjectId b = run.drawing.addLine({100, 0, 0}, {100, 100, 0});
    // Added twice on purpose: a layer is listed once. A null id, tried below, is not listed at
    // all.
    run.context.addLayer(run.drawing.database.layerZeroId());
    run.context.addLayer(run.drawing.database.layerZeroId());
    EXPECT_EQ(run.context.m_layers.size(), 1u);
    run.context.clearLayers();
    run.context.addLayer(ObjectId());
    EXPECT_TRUE(run.context.m_layers.empty());
    // A layer the lines are not on: nothing happens.
    run.context.m_layers.push_back(b); // any id that is no layer of these lines
    run.context.insertFittingsForIds({a, b});
    EXPECT_TRUE(fittingsOf(run.drawing).empty());
    expectLine(a, {0, 0, 0}, {100, 0, 0}, "untouched");
}

// The main line has no end at the junction. The run first splits it at 100 and then places the tee
// as if two lines had met there, so a third line appears in the drawing.
TEST(CFittingsContext, LineEndingOnAnotherSplitsItForATee)
{
    struct Case {
        double branch;
        const char* block;
    };
    const Case cases[] = {{90.0, "FIT_T"}, {60.0, "FIT_T60"}};
    for (const Case& c : cases) {
        FittingRun run;
        const ObjectId main = run.drawing.addLine({0, 0, 0}, {200, 0, 0});
        // Drawn from the far point to the junction, so the branch's end is what the tee moves.
        const ObjectId branch = run.drawing.addLine(polar({100, 0, 0}, c.branch, 100), {100, 0, 0});
        run.context.insertFittingsForIds({main, branch});
        const auto placed = fittingsOf(run.drawing);
        ASSERT_EQ(placed.size(), 1u) << c.block;
        EXPECT_EQ(placed[0].block, c.block);
        EXPECT_LT(placed[0].at.distanceTo({100, 0, 0}), 1e-9) << c.block;
        // The main line keeps its left part; the right part is a new line.
        expectLine(main, {0, 0, 0}, {80, 0, 0}, c.block);
        const auto lines = linesOf(run.drawing);
        EXPECT_EQ(lines.size(), 3u) << c.block;
        // The id of the new right-hand part is not handed back by the run. It is found as the line
        // that is neither the main line nor the branch.
        for (ObjectId id : lines)
            if (id != main && id != branch)
                expectLine(id, {120, 0, 0}, {200, 0, 0}, c.block);
        expectLine(branch, polar({100, 0, 0}, c.branch, 100), polar({100, 0, 0}, c.branch, 20),
                   c.block);
    }
}

// A filter that returns 0 refuses the split. Without a split no line ends at the branch's foot on
// the main line, so there is no place for a tee.
TEST(CFittingsContext, SplitFilterKeepsALineWhole)
{
    FittingRun run;
    const ObjectId main = run.drawing.addLine({0, 0, 0}, {200, 0, 0});
    const ObjectId branch = run.drawing.addLine({100, 0, 0}, {100, 100, 0});
    run.context.m_splitFilter = [](ObjectId*) { return 0; };
    run.context.insertFittingsForIds({main, branch});
    EXPECT_TRUE(fittingsOf(run.drawing).empty());
    expectLine(main, {0, 0, 0}, {200, 0, 0}, "kept whole");
}

TEST(CFittingsContext, SplitNotificationNamesBothLines)
{
    // The notification is a plain function: it can only write to statics, which a run before
    // this one may have filled.
    static ObjectId notifiedOld;
    static ObjectId notifiedNew;
    notifiedOld = ObjectId();
    notifiedNew = ObjectId();
    FittingRun run;
    const ObjectId main = run.drawing.addLine({0, 0, 0}, {200, 0, 0});
    run.context.m_splitNotification = [](ObjectId* old, ObjectId* added) {
        notifiedOld = *old;
        notifiedNew = *added;
    };
    // Fills the work list without a full run, so that splitLine can be called alone with the index
    // 0 for the main line.
    run.context.sortEntities({main});
    // The point is 5 units from the end at (200,0,0), and the snap tolerance is 10. The split is
    // refused and the notification is not called.
    EXPECT_FALSE(run.context.splitLine(0, {200, 5, 0})); // within the snap tolerance of an end
    EXPECT_TRUE(notifiedOld.isNull());
    ASSERT_TRUE(run.context.splitLine(0, {50, 0, 0}));
    EXPECT_EQ(notifiedOld, main);
    expectLine(main, {0, 0, 0}, {50, 0, 0}, "old part");
    expectLine(notifiedNew, {50, 0, 0}, {200, 0, 0}, "new part");
    // The new part is also entered in the work list behind the old one, so later steps of a run
    // see both.
    ASSERT_EQ(run.context.m_lines.size(), 2u);
    EXPECT_EQ(run.context.m_lines[1].id, notifiedNew);
}

namespace {

// Lines from the far points at `directions` (degrees) to the junction, 100 long.
std::vector<ObjectId> star(ConnTestDrawing& drawing, const Point3d& at,
                           const std::vector<double>& directions)
{
    std::vector<ObjectId> ids;
    for (double d : directions)
        ids.push_back(drawing.addLine(polar(at, d, 100), at));
    return ids;
}

} // namespace

// Neither line ends at the crossing, so both must be split there before the block can be placed.
// With cross tees switched off, lines that merely cross are not split and stay whole.
TEST(CFittingsContext, CrossingLinesGetACrossTeeOnlyWhenCrossTeesAreOn)
{
    for (int crossTees : {1, 0}) {
        FittingRun run;
        run.context.m_crossTees = crossTees;
        const ObjectId a = run.drawing.addLine({0, 0, 0}, {200, 0, 0});
        const ObjectId b = run.drawing.addLine({100, -100, 0}, {100, 100, 0});
        run.context.insertFittingsForIds({a, b});
        const auto placed = fittingsOf(run.drawing);
        if (!crossTees) {
            EXPECT_TRUE(placed.empty());
            expectLine(a, {0, 0, 0}, {200, 0, 0}, "no split");
            continue;
        }
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].block, "FIT_KT");
        EXPECT_LT(placed[0].at.distanceTo({100, 0, 0}), 1e-9);
        // Four lines, each ending a leg length from the crossing.
        const auto lines = linesOf(run.drawing);
        EXPECT_EQ(lines.size(), 4u);
        for (ObjectId id : lines) {
            ObjectPtr<Line> line(id);
            // Which end of a part lies at the crossing depends on the side it is on, so the nearer
            // one is measured.
            const double near = std::min(line->start().distanceTo({100, 0, 0}),
                                         line->end().distanceTo({100, 0, 0}));
            EXPECT_NEAR(near, 20.0, 1e-9);
        }
    }
}

// Four lines end at one point, and their directions choose the block. Two opposite pairs at right
// angles give the cross tee. Branches at 45 and 315 degrees both lean 45 degrees towards the same
// half of the run and give the FIT_DA45.
TEST(CFittingsContext, FourEndsAtAJunction)
{
    struct Case {
        const char* what;
        std::vector<double> directions;
        int reserve;
        const char* block; // empty: nothing placed
    };
    const Case cases[] = {
        {"square cross", {0, 180, 90, 270}, 0, "FIT_KT"},
        {"double branch", {0, 180, 45, 315}, 0, "FIT_DA45"},
        {"30-degree cross reserved", {0, 180, 30, 210}, 1, ""},
    };
    for (const Case& c : cases) {
        FittingRun run;
        run.context.m_crossTees = c.reserve ? 0 : 1;
        // With reserving on and cross tees off, the crossing is entered in m_foundCrossTees and no
        // block is placed.
        run.context.m_reserveCrossings = c.reserve;
        run.context.m_tidyLines = 0; // opposite ends would merge into crossing lines
        const Point3d at{500, 500, 0};
        const auto ids = star(run.drawing, at, c.directions);
        run.context.insertFittingsForIds(ids);
        const auto placed = fittingsOf(run.drawing);
        if (*c.block == '\0') {
            EXPECT_TRUE(placed.empty()) << c.what;
            EXPECT_EQ(run.context.m_foundCrossTees.size(), 1u) << c.what;
            continue;
        }
        ASSERT_EQ(placed.size(), 1u) << c.what;
        EXPECT_EQ(placed[0].block, c.block) << c.what;
        for (std::size_t i = 0; i < ids.size(); ++i)
            expectLine(ids[i], polar(at, c.directions[i], 100), polar(at, c.directions[i], 20),
                       c.what);
    }
}

// A circle stands for a riser. A line end close to its rim is moved onto it: with radius 15 around
// x = 100, the end at 85.5 goes to 85. The bend is placed at the centre, takes the radius as its
// scale and replaces the circle.
TEST(CFittingsContext, LineEndsOnACircleGetOneRiserBend)
{
    for (int reaching : {1, 2}) {
        FittingRun run;
        const ObjectId circle = *run.drawing.database.appendToModelSpace(
            std::make_unique<Circle>(Point3d{100, 0, 0}, host::geom::Vector3d::kZAxis, 15.0));
        std::vector<ObjectId> ids = {circle, run.drawing.addLine({0, 0, 0}, {85.5, 0, 0})};
        if (reaching == 2)
            ids.push_back(run.drawing.addLine({100, 200, 0}, {100, 15.5, 0}));
        run.context.insertFittingsForIds(ids);
        // One entry is made for each line end that reaches the circle, so two lines give two
        // entries for the same circle. There is still one bend.
        EXPECT_EQ(run.context.m_foundCircles.size(), static_cast<std::size_t>(reaching));
        const auto placed = fittingsOf(run.drawing);
        ASSERT_EQ(placed.size(), 1u) << reaching;
        EXPECT_EQ(placed[0].block, "FIT_R90K");
        EXPECT_LT(placed[0].at.distanceTo({100, 0, 0}), 1e-9);
        EXPECT_DOUBLE_EQ(placed[0].scale, 15.0);
        EXPECT_FALSE(ObjectPtr<Circle>(circle));
        expectLine(ids[1], {0, 0, 0}, {85, 0, 0}, "moved onto the rim");
    }
}

// The legs of 20 enclose 15 degrees, so their ends are 2 * 20 * sin(7.5) = 5.2 units apart, which
// is less than the snap tolerance of 10. Judged by distance alone, the second run would see a new
// corner there.
TEST(CFittingsContext, SecondRunAddsNoFittingAtPlacedLegs)
{
    FittingRun run;
    const Point3d corner{100, 0, 0};
    // A 15-degree bend: its leg ends lie closer together than the snap tolerance.
    run.drawing.addLine({0, 0, 0}, corner);
    run.drawing.addLine(corner, polar(corner, 165.0, 100));
    run.context.insertFittingsForIds(linesOf(run.drawing));
    ASSERT_EQ(fittingsOf(run.drawing).size(), 1u);

    // The second run gets everything in model space, so it sees the block placed by the first one.
    // Its list is not limited to the lines.
    std::vector<ObjectId> all;
    ObjectPtr<BlockTableRecord> model(run.drawing.database.modelSpaceId());
    all = model->entityIds();
    // The model space is closed before the second run, which works on it itself.
    model.close();
    run.context.insertFittingsForIds(all);
    EXPECT_EQ(fittingsOf(run.drawing).size(), 1u);
    EXPECT_TRUE(run.context.m_errorPoints.empty());
}

TEST(CFittingsContext, ProblemPointsGetMarkersOnTheReportLayer)
{
    FittingRun run;
    const std::string errorFile =
        (std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "plantools" / "Error").string();
    // The marker block has to be defined in the drawing before the run that places the markers.
    ASSERT_FALSE(BlockDefLoad(CString(errorFile), "Error").isNull());
    // Two corners far apart, one of each kind. The 3-unit line at x = 100 gives an error and no
    // bend, and the 6-unit line at x = 400 gives a bend with short legs and a warning.
    const ObjectId a = run.drawing.addLine({0, 0, 0}, {100, 0, 0});
    const ObjectId b = run.drawing.addLine({100, 0, 0}, {100, 3, 0}); // too short
    const ObjectId c = run.drawing.addLine({300, 0, 0}, {400, 0, 0});
    const ObjectId d = run.drawing.addLine({400, 0, 0}, {400, 6, 0}); // reduced legs
    run.context.insertFittingsForIds({a, b, c, d});
    int errors = 0, warnings = 0, bends = 0;
    double errorScale = 0.0, warningScale = 0.0;
    ObjectPtr<BlockTableRecord> model(run.drawing.database.modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        ObjectPtr<BlockReference> reference(id);
        if (!reference)
            continue;
        if (reference->blockName() != "Error") {
            ++bends;
            continue;
        }
        EXPECT_EQ(reference->layer(), "Report");
        // Both kinds of marker use the block Error, so they are told apart by their position.
        if (reference->position().distanceTo({100, 0, 0}) < 1e-9) {
            ++errors;
            errorScale = reference->scaleFactors().sx;
        } else if (reference->position().distanceTo({400, 0, 0}) < 1e-9) {
            ++warnings;
            warningScale = reference->scaleFactors().sx;
        }
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(bends, 1);
    // Error markers are a third larger than warning markers.
    EXPECT_NEAR(errorScale * 15.0, warningScale * 20.0, 1e-9);
}

namespace {

// A drawing with named layers, each made on first use, and lines on them.
struct LayerRun : FittingRun {
    // Returns the id of the named layer and makes the layer if the drawing does not have it, so a
    // test may name a layer as often as it likes.
    ObjectId layer(const std::string& name)
    {
        ObjectId id = drawing.database.findLayer(name);
        if (id.isNull()) {
            ObjectPtr<SymbolTable> layers(drawing.database.layerTableId(), OpenMode::ForWrite);
            id = *layers->add(std::make_unique<LayerTableRecord>(name));
        }
        return id;
    }
    ObjectId lineOn(const std::string& name, const Point3d& a, const Point3d& b)
    {
        const ObjectId layerId = layer(name);
        const ObjectId id = drawing.addLine(a, b);
        ObjectPtr<Line>(id, OpenMode::ForWrite)->setLayer(layerId);
        return id;
    }
    // Gives the names in the order in which the layers were listed, which the expected vectors
    // depend on.
    std::vector<std::string> listedNames()
    {
        std::vector<std::string> names;
        for (ObjectId id : context.m_layers)
            names.push_back(ObjectPtr<LayerTableRecord>(id)->name());
        return names;
    }
};

} // namespace

// Each row asks whether two layers may be joined. The field mixed is the third argument of
// sameNetwork and stands for permission to mix media. It helps some pairs, such as warm water with
// its circulation, and never helps flow and return.
TEST(CFittingsContext, LayerManagementJoinsLayersByTheirMedia)
{
    struct Case {
        const char* a;
        const char* b;
        bool mixed;
        bool joined;
    };
    const Case cases[] = {
        // One medium in different storeys is one network, even where media may not mix.
        {"EG_1_S_GR_ZEICHNEN_SW", "OG2_1_S_GR_ZEICHNEN_SW", false, true},
        // Flow never joins return, nor cooling flow its return, even where media may mix.
        {"EG_1_H_GR_ZEICHNEN_VL", "EG_1_H_GR_ZEICHNEN_RL", false, false},
        {"EG_1_H_GR_ZEICHNEN_VL", "OG1_1_H_GR_ZEICHNEN_RL", true, false},
        {"EG_1_K_GR_ZEICHNEN_VLK", "EG_1_K_GR_ZEICHNEN_RLK", true, false},
        // Gas never joins another medium; water media only as warm water with circulation.
        {"EG_1_H_GR_ZEICHNEN_GAS", "EG_1_H_GR_ZEICHNEN_VL", true, false},
        {"EG_1_S_GR_ZEICHNEN_TWW", "EG_1_S_GR_ZEICHNEN_TWZ", true, true},
        {"EG_1_S_GR_ZEICHNEN_TWZ", "EG_1_S_GR_ZEICHNEN_TWW", true, true},
        {"EG_1_S_GR_ZEICHNEN_TWK", "EG_1_S_GR_ZEICHNEN_TWW", true, false},
        {"EG_1_S_GR_ZEICHNEN_SW", "EG_1_S_GR_ZEICHNEN_TWK", true, false},
        // Waste water joins its ventilation; no medium of one trade joins one of another.
        {"EG_1_S_GR_ZEICHNEN_SW", "EG_1_S_GR_ZEICHNEN_SWL", true, true},
        {"EG_1_S_GR_ZEICHNEN_TWK", "EG_1_H_GR_ZEICHNEN_VL", true, false},
        // A layer of no medium joins any.
        {"EG_1_H_GR_ZEICHNEN_$OHNE$", "EG_1_H_GR_ZEICHNEN_RL", true, true},
    };
    // One context serves all rows on purpose: the decisions it keeps pile up and are compared
    // after the loop.
    LayerRun run;
    run.context.m_layerManagement = 1;
    // The tables are prepared before the first question, once layer management has been switched
    // on.
    run.context.prepareMediumTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(run.context.sameNetwork(c.a, c.b, c.mixed), c.joined);
        // A kept decision gives the same answer in either order.
        EXPECT_EQ(run.context.sameNetwork(c.b, c.a, c.mixed), c.joined);
    }
    // The refusals made while mixing was allowed, in the order of the rows and each followed by a
    // semicolon. The same pair was also asked in reverse but is entered once. The refusal of the
    // EG flow and return pair came with mixing not allowed and does not appear here.
    EXPECT_EQ(run.context.m_mixedRefused["EG_1_H_GR_ZEICHNEN_VL"],
              "OG1_1_H_GR_ZEICHNEN_RL;EG_1_H_GR_ZEICHNEN_GAS;EG_1_S_GR_ZEICHNEN_TWK;");
    EXPECT_EQ(run.context.m_sameMedium["OG2_1_S_GR_ZEICHNEN_SW"], "EG_1_S_GR_ZEICHNEN_SW;");

    // Without layer management names carry no media: different layers join only where mixing is
    // allowed.
    LayerRun plain;
    EXPECT_TRUE(plain.context.sameNetwork("GAS", "WASSER", true));
    EXPECT_FALSE(plain.context.sameNetwork("GAS", "WASSER", false));
    EXPECT_TRUE(plain.context.sameNetwork("GAS", "GAS", false));
}

// The two places test different paths. At 100 the flow line would have to be split for the branch,
// while at 500 two lines already end. In the last row the branch without a medium fits at 100,
// where both sides are flow, but not at 500 between flow and return, which leaves one tee.
TEST(CFittingsContext, ATeeNeverJoinsTwoMedia)
{
    // A flow line from 0 to 200; a line ending on its middle and one ending where two flow
    // lines meet at 500. Only a branch of the flow gets its tee; a return branch, or a branch
    // of no medium between flow and return, leaves the lines whole and places nothing.
    struct Case {
        const char* branch;
        const char* run2;
        std::size_t tees;
    };
    const Case cases[] = {
        {"EG_1_H_GR_ZEICHNEN_VL", "EG_1_H_GR_ZEICHNEN_VL", 2},
        {"EG_1_H_GR_ZEICHNEN_RL", "EG_1_H_GR_ZEICHNEN_VL", 0},
        {"EG_1_H_GR_ZEICHNEN_$OHNE$", "EG_1_H_GR_ZEICHNEN_RL", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.branch) + " / " + c.run2);
        LayerRun run;
        run.context.m_layerManagement = 1;
        run.context.prepareMediumTables();
        const std::string flow = "EG_1_H_GR_ZEICHNEN_VL";
        const ObjectId run1 = run.lineOn(flow, {0, 0, 0}, {200, 0, 0});
        run.lineOn(c.branch, {100, 300, 0}, {100, 0, 0});
        run.lineOn(flow, {300, 0, 0}, {500, 0, 0});
        run.lineOn(c.run2, {500, 0, 0}, {700, 0, 0});
        run.lineOn(c.branch, {500, 300, 0}, {500, 0, 0});
        // Some rows name the same layer more than once. That does no harm, because a layer already
        // listed is not added again.
        for (const char* layer : {"EG_1_H_GR_ZEICHNEN_VL", c.branch, c.run2})
            run.context.addLayer(run.layer(layer));
        // Without this, the two flow lines that meet at 500 in the first rows would be merged into
        // one, and the place would no longer be a junction of line ends.
        run.context.m_tidyLines = 0;
        run.context.insertFittingsForSelection();
        std::size_t tees = 0;
        for (const Placed& placed : fittingsOf(run.drawing))
            tees += placed.block == "FIT_T" ? 1 : 0;
        EXPECT_EQ(tees, c.tees);
        if (c.tees == 0)
            expectLine(run1, {0, 0, 0}, {200, 0, 0}, "the flow line stays whole");
    }
}

// The mark belongs to the line that brings its own end to the junction. The rows go through it on
// the branch, on the run and on neither, and the last row shows that it does not override the rule
// for gas.
TEST(CFittingsContext, ALineDrawnAcrossMediaOnPurposeJoinsThemAtItsOwnEnds)
{
    // A run from 0 to 200 and a branch from (100,-300) ending on its middle. A branch a tool
    // drew from one medium to the other on purpose (marked) cuts the run and gets its tee, on
    // the run's layer, also after the fittings were taken out and set again; a mark on the run
    // alone does not join an unmarked branch of another medium, and gas never joins.
    struct Case {
        const char* run;
        const char* branch;
        bool markBranch;
        bool markRun;
        bool joined;
    };
    const Case cases[] = {
        {"EG_1_H_GR_ZEICHNEN_VL", "EG_1_H_GR_ZEICHNEN_RL", true, false, true},
        {"EG_1_K_GR_ZEICHNEN_VLK", "EG_1_K_GR_ZEICHNEN_RLK", true, false, true},
        {"EG_1_H_GR_ZEICHNEN_RL", "EG_1_H_GR_ZEICHNEN_VL", true, false, true},
        {"EG_1_H_GR_ZEICHNEN_VL", "EG_1_H_GR_ZEICHNEN_RL", false, false, false},
        {"EG_1_H_GR_ZEICHNEN_VL", "EG_1_H_GR_ZEICHNEN_RL", false, true, false},
        {"EG_1_H_GR_ZEICHNEN_VL", "EG_1_H_GR_ZEICHNEN_GAS", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.branch) + " onto " + c.run + (c.markBranch ? ", marked" : ""));
        LayerRun run;
        TARVEXVARS store(&run.drawing.database);
        plantools::app::settingsStore() = &store;
        const ObjectId runLine = run.lineOn(c.run, {0, 0, 0}, {200, 0, 0});
        const ObjectId branch = run.lineOn(c.branch, {100, -300, 0}, {100, 0, 0});
        if (c.markBranch)
            markMediaJoin(branch);
        if (c.markRun)
            markMediaJoin(runLine);
        // Each call works with a new context, so nothing passes from the insertion to the removal
        // and on to the second insertion except what is in the drawing.
        const auto fit = [&](bool remove) {
            CFittingsContext context(&run.drawing.database, &store);
            context.m_fittingsFolder = run.context.m_fittingsFolder;
            context.m_printMessages = 0;
            context.m_tidyLines = 0;
            context.m_layerManagement = 1;
            context.addLayer(run.layer(c.run));
            context.addLayer(run.layer(c.branch));
            if (remove)
                context.removeFittings();
            else
                context.insertFittingsForSelection();
        };
        fit(false);
        std::vector<Placed> tees = fittingsOf(run.drawing);
        if (!c.joined) {
            EXPECT_TRUE(tees.empty());
            expectLine(runLine, {0, 0, 0}, {200, 0, 0}, "the run stays whole");
            expectLine(branch, {100, -300, 0}, {100, 0, 0}, "the branch stays as drawn");
            continue;
        }
        // Legs of the full fitting size (20): the run cut at 80 and 120, the branch ends 20
        // below it.
        ASSERT_EQ(tees.size(), 1u);
        EXPECT_EQ(tees[0].block, "FIT_T");
        EXPECT_LT(tees[0].at.distanceTo({100, 0, 0}), 1e-9);
        expectLine(runLine, {0, 0, 0}, {80, 0, 0}, "the run up to the tee");
        expectLine(branch, {100, -300, 0}, {100, -20, 0}, "the branch up to the tee");
        // Counts the block references on the run's layer. One of them proves that the tee took the
        // layer of the run and not that of the branch.
        std::size_t onRunLayer = 0;
        ObjectPtr<BlockTableRecord> model(run.drawing.database.modelSpaceId());
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<BlockReference> tee(id); tee && tee->layer() == c.run)
                ++onRunLayer;
        EXPECT_EQ(onRunLayer, 1u);
        fit(true);
        ASSERT_TRUE(fittingsOf(run.drawing).empty());
        // The branch is not marked again. Its mark has to have survived both the cutting and the
        // rejoining of the lines.
        fit(false);
        tees = fittingsOf(run.drawing);
        ASSERT_EQ(tees.size(), 1u) << "set again after the removal";
        EXPECT_LT(tees[0].at.distanceTo({100, 0, 0}), 1e-9);
    }
}

// With layer management on, picking one layer also lists the layers that differ from it in the
// storey at the front. OG2 with the same number and medium is added; another medium (TWK) and
// another number (EG_2) are not.
TEST(CFittingsContext, PickedLayerAddsItsLineSystem)
{
    LayerRun run;
    const ObjectId picked = run.layer("EG_1_S_GR_ZEICHNEN_SW");
    run.layer("OG2_1_S_GR_ZEICHNEN_SW");
    run.layer("EG_1_S_GR_ZEICHNEN_TWK");
    run.layer("EG_2_S_GR_ZEICHNEN_SW");
    const ObjectId text = run.layer("EG_1_S_GR_TEXTE_SW");

    run.context.addLayerOfEntity(picked);
    EXPECT_EQ(run.listedNames(), (std::vector<std::string>{"EG_1_S_GR_ZEICHNEN_SW"}))
        << "without layer management only the layer itself";

    run.context.clearLayers();
    run.context.m_layerManagement = 1;
    // The text layer is tried while the list is empty, so anything it added would show at once.
    run.context.addLayerOfEntity(text);
    EXPECT_TRUE(run.context.m_layers.empty()) << "a text layer adds nothing";
    run.context.addLayerOfEntity(picked);
    EXPECT_EQ(run.listedNames(),
              (std::vector<std::string>{"EG_1_S_GR_ZEICHNEN_SW", "OG2_1_S_GR_ZEICHNEN_SW"}));
}

// The four lines meet at (100,0), two on the waste water layer and two on the branch layer. Both
// layers are listed in each round, so it is the media that decide: ventilation joins the waste
// water in one cross tee, while TWK stays apart and nothing is placed.
TEST(CFittingsContext, DrainageCrossingJoinsItsVentilationWhenBothAreListed)
{
    for (const char* branch : {"EG_1_S_GR_ZEICHNEN_SWL", "EG_1_S_GR_ZEICHNEN_TWK"}) {
        SCOPED_TRACE(branch);
        LayerRun run;
        run.context.m_layerManagement = 1;
        run.context.m_crossTees = 1;
        const std::string runLayer = "EG_1_S_GR_ZEICHNEN_SW";
        const std::vector<ObjectId> ids = {
            run.lineOn(runLayer, {0, 0, 0}, {100, 0, 0}),
            run.lineOn(runLayer, {100, 0, 0}, {200, 0, 0}),
            run.lineOn(branch, {100, 0, 0}, {100, 100, 0}),
            run.lineOn(branch, {100, 0, 0}, {100, -100, 0}),
        };
        run.context.addLayer(run.layer(runLayer));
        run.context.addLayer(run.layer(branch));
        // Keeps the opposite lines apart. The clean-up would merge each pair into a single line
        // through the crossing.
        run.context.m_tidyLines = 0;
        run.context.insertFittingsForIds(ids);
        const auto placed = fittingsOf(run.drawing);
        if (std::string(branch).ends_with("SWL")) {
            ASSERT_EQ(placed.size(), 1u);
            EXPECT_EQ(placed[0].block, "FIT_KT");
        } else {
            EXPECT_TRUE(placed.empty());
        }
    }
}

// The selection run needs two things, a listed layer and an open space, and each is taken away
// once. The last run then shows that the corner on layer Q gets no bend, because that layer is not
// listed.
TEST(CFittingsContext, SelectionRunTakesTheListedLayersOfTheWholeDrawing)
{
    LayerRun run;
    // A corner on each of two layers.
    run.lineOn("P", {0, 0, 0}, {100, 0, 0});
    run.lineOn("P", {100, 0, 0}, {100, 100, 0});
    run.lineOn("Q", {300, 0, 0}, {400, 0, 0});
    run.lineOn("Q", {400, 0, 0}, {400, 100, 0});

    run.context.insertFittingsForSelection();
    EXPECT_TRUE(fittingsOf(run.drawing).empty()) << "no listed layer: nothing happens";

    run.context.addLayer(run.layer("P"));
    run.context.closeSpace();
    run.context.insertFittingsForSelection();
    EXPECT_TRUE(fittingsOf(run.drawing).empty()) << "no space to place into";

    // The first context has given up its space, so a new one is used. It is made without a
    // database or a store and still works on this drawing.
    CFittingsContext fresh{nullptr, nullptr};
    fresh.m_fittingsFolder = run.context.m_fittingsFolder;
    fresh.m_printMessages = 0;
    fresh.addLayer(run.layer("P"));
    fresh.insertFittingsForSelection();
    std::vector<std::string> blocks;
    for (const Placed& p : fittingsOf(run.drawing)) {
        blocks.push_back(p.block);
        EXPECT_LT(p.at.distanceTo({100, 0, 0}), 1e-9);
    }
    EXPECT_EQ(blocks, (std::vector<std::string>{"FIT_R90"}));
    EXPECT_TRUE(fresh.m_lines.empty()) << "work lists are emptied after the run";
}

// The first two lines overlap between 40 and 60. The first one is stretched to 100 and the second
// erased. The line of no length goes too, while the one at the corner has another direction and is
// not merged.
TEST(CFittingsContext, AnalysingLinesTidiesWithoutPlacing)
{
    LayerRun run;
    const ObjectId a = run.lineOn("P", {0, 0, 0}, {60, 0, 0});
    const ObjectId b = run.lineOn("P", {40, 0, 0}, {100, 0, 0});
    const ObjectId c = run.lineOn("P", {100, 0, 0}, {100, 100, 0});
    const ObjectId zero = run.lineOn("P", {300, 0, 0}, {300, 0, 0});
    run.context.addLayer(run.layer("P"));
    run.context.analyseLines();
    expectLine(a, {0, 0, 0}, {100, 0, 0}, "overlap merged");
    EXPECT_FALSE(ObjectPtr<Line>(b));
    EXPECT_FALSE(ObjectPtr<Line>(zero));
    expectLine(c, {100, 0, 0}, {100, 100, 0}, "corner untouched");
    EXPECT_TRUE(fittingsOf(run.drawing).empty());
}

// Five lines are drawn and three fittings placed. The removal turns the cut lines back into the
// drawn ones, but takes out a cross tee only if the removing context has cross tees switched on.
TEST(CFittingsContext, RemovalJoinsTheLinesAgainAndKeepsCrossTeesWhenTheyAreOff)
{
    for (int crossTeesAtRemoval : {0, 1}) {
        SCOPED_TRACE(crossTeesAtRemoval);
        LayerRun run;
        // A tee at (100,0), a corner at (200,0) and a crossing at (100,300).
        run.lineOn("P", {0, 0, 0}, {200, 0, 0});
        run.lineOn("P", {100, 0, 0}, {100, 100, 0});
        run.lineOn("P", {200, 0, 0}, {200, -100, 0});
        run.lineOn("P", {0, 300, 0}, {200, 300, 0});
        run.lineOn("P", {100, 200, 0}, {100, 400, 0});
        run.context.addLayer(run.layer("P"));
        run.context.m_crossTees = 1;
        run.context.insertFittingsForSelection();
        // Block names are compared as a multiset, because the order in which the fittings are
        // placed does not matter here.
        std::multiset<std::string> placed;
        for (const Placed& p : fittingsOf(run.drawing))
            placed.insert(p.block);
        ASSERT_EQ(placed, (std::multiset<std::string>{"FIT_KT", "FIT_R90", "FIT_T"}));

        // A separate context does the removal, with its own cross tee flag. It finds the fittings
        // in the drawing and not in lists of the run that placed them.
        CFittingsContext removal{nullptr, nullptr};
        removal.m_printMessages = 0;
        removal.m_crossTees = crossTeesAtRemoval;
        removal.addLayer(run.layer("P"));
        removal.removeFittings();
        const auto left = fittingsOf(run.drawing);
        if (crossTeesAtRemoval) {
            EXPECT_TRUE(left.empty());
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left[0].block, "FIT_KT");
        }
        // The run through the tee is one line again, the branch and the corner meet at their
        // points; the crossing's lines are joined only with its cross tee gone.
        std::vector<std::pair<Point3d, Point3d>> lines;
        for (ObjectId id : linesOf(run.drawing)) {
            ObjectPtr<Line> line(id);
            lines.emplace_back(line->start(), line->end());
        }
        // Accepts a line in either direction, as rejoining may exchange its start and end.
        const auto has = [&](const Point3d& a, const Point3d& b) {
            for (const auto& [s, e] : lines)
                if ((s.distanceTo(a) < 1e-9 && e.distanceTo(b) < 1e-9) ||
                    (s.distanceTo(b) < 1e-9 && e.distanceTo(a) < 1e-9))
                    return true;
            return false;
        };
        EXPECT_TRUE(has({0, 0, 0}, {200, 0, 0}));
        EXPECT_TRUE(has({100, 0, 0}, {100, 100, 0}));
        EXPECT_TRUE(has({200, 0, 0}, {200, -100, 0}));
        EXPECT_EQ(has({0, 300, 0}, {200, 300, 0}), crossTeesAtRemoval == 1);
        // Three lines come from the tee and the corner. The crossing adds two when it is joined
        // again, and four while its cross tee still holds the parts separate, which makes 5 or 7.
        EXPECT_EQ(lines.size(), crossTeesAtRemoval ? 5u : 7u);
    }
}

TEST(CFittingsContext, RemovalWithoutFittingsOnlySaysSo)
{
    LayerRun run;
    const ObjectId a = run.lineOn("P", {0, 0, 0}, {100, 0, 0});
    run.context.m_printMessages = 1;
    run.context.removeFittings(); // no listed layer: not even the message
    run.context.addLayer(run.layer("P"));
    auto& transcript = host::editor::editor().commandLine();
    // Text still waiting from earlier output is written out first. Otherwise it would arrive after
    // the size has been noted and count as output of this run.
    transcript.flush();
    const std::size_t before = transcript.transcript().size();
    run.context.removeFittings();
    transcript.flush();
    std::string printed;
    // The new entries are joined before the search, so the message is found even if it was printed
    // in several parts.
    for (std::size_t i = before; i < transcript.transcript().size(); ++i)
        printed += transcript.transcript()[i];
    EXPECT_NE(printed.find("Keine Fittings zum Entfernen gefunden."), std::string::npos) << printed;
    expectLine(a, {0, 0, 0}, {100, 0, 0}, "untouched");
}

// In the first row the shortest line is the level one of 30 units, whose arrow has the colour -1.
// In the second it runs from (100,0,0) to (100,10,25), about 26.9 units long and rising, and the
// arrow has the colour 2.
TEST(CFittingsContext, ShortestLineGetsAnArrowYellowWhenItRises)
{
    struct Case {
        Point3d end;
        int colour;
    };
    for (const Case& c : {Case{{130, 0, 0}, -1}, Case{{100, 10, 25}, 2}}) {
        LayerRun run;
        run.lineOn("P", {0, 0, 0}, {100, 0, 0});
        run.lineOn("P", {100, 0, 0}, c.end);
        run.lineOn("P", {0, 500, 0}, {400, 500, 0});
        run.context.addLayer(run.layer("P"));
        // The temporary graphics are shared and outlast a single context, so vectors of an earlier
        // row are cleared before the new ones are checked.
        host::editor::temporaryGraphics().clear();
        run.context.showShortestLine();
        const auto& drawn = host::editor::temporaryGraphics();
        ASSERT_FALSE(drawn.empty());
        for (const auto& vector : drawn)
            EXPECT_EQ(vector.color, c.colour);
        EXPECT_TRUE(run.context.m_lines.empty());
    }
    // A listed layer without lines has no shortest line, so nothing may be drawn.
    LayerRun none;
    none.context.addLayer(none.layer("P"));
    host::editor::temporaryGraphics().clear();
    none.context.showShortestLine();
    EXPECT_TRUE(host::editor::temporaryGraphics().empty());
}

// A count of zero drops its part of the sentence, and two zeros give an empty text instead of a
// message about nothing.
TEST(CFittingsContext, ReportTextsByErrorsAndWarnings)
{
    struct Case {
        std::size_t errors;
        std::size_t warnings;
        const char* text;
    };
    const Case cases[] = {
        {2, 3,
         "Beim Einsetzen der Fittings sind 2 Fehler und 3 Warnungen an den markierten Stellen "
         "aufgetreten."},
        {1, 0, "Beim Einsetzen der Fittings sind 1 Fehler an den markierten Stellen aufgetreten."},
        {0, 4,
         "Beim Einsetzen der Fittings sind 4 Warnungen an den markierten Stellen aufgetreten."},
        {0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittingsReportText(c.errors, c.warnings), c.text);
    FittingRun run;
    // The report takes the number of entries and not their positions, so default points are
    // enough.
    run.context.m_errorPoints.assign(2, Point3d());
    run.context.m_warningPoints.assign(3, Point3d());
    EXPECT_EQ(run.context.reportText(), cases[0].text);
}
