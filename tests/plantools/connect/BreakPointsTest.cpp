// Tests of the pending gap list and of splitting pipe lines at the gaps.
#include "plantools/connect/engine/BreakPoints.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <vector>

using namespace host::db;
using host::geom::LineSeg3d;
using host::geom::Point3d;

namespace {

using Piece = std::pair<Point3d, Point3d>;

// One row of the split table. The fields newEnd and pieces are compared only where splits is true,
// which is why the rows without a split leave them empty.
struct SplitCase {
    const char* name;
    LineSeg3d line;
    std::vector<tBreakPair> pairs;
    bool splits;
    Point3d newEnd;
    std::vector<Piece> pieces;
};

// The pending gaps are kept in a list outside the test objects, so it is emptied before and after
// each test. A gap left behind would otherwise be cut into the next test's line.
class PendingGaps : public ::testing::Test {
protected:
    void SetUp() override { clearPendingBreakPoints(); }
    void TearDown() override { clearPendingBreakPoints(); }
};

} // namespace

// A split shortens the line to newEnd and lists the remaining stretches as pieces. For gaps 4-6
// and 2-3 on a line from 0 to 10, the line ends at 2 and the pieces are 3-4 and 6-10. A gap that
// reaches up to the start cuts nothing there, and one that ends at the line's end leaves no piece
// behind it.
TEST(LineSplit, PiecesBetweenAndAfterTheGaps)
{
    const LineSeg3d line({0, 0, 0}, {10, 0, 0});
    const std::vector<SplitCase> cases = {
        {"gaps out of order",
         line,
         {{{4, 0, 0}, {6, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}},
         true,
         {2, 0, 0},
         {{{3, 0, 0}, {4, 0, 0}}, {{6, 0, 0}, {10, 0, 0}}}},
        {"gap against the line",
         line,
         {{{6, 0, 0}, {4, 0, 0}}},
         true,
         {4, 0, 0},
         {{{6, 0, 0}, {10, 0, 0}}}},
        {"line starts behind its only gap", line, {{{-2, 0, 0}, {0, 0, 0}}}, false, {}, {}},
        {"line starts behind its first gap",
         line,
         {{{-2, 0, 0}, {0, 0, 0}}, {{5, 0, 0}, {7, 0, 0}}},
         true,
         {5, 0, 0},
         {{{7, 0, 0}, {10, 0, 0}}}},
        {"gap at the line's end", line, {{{8, 0, 0}, {10, 0, 0}}}, true, {8, 0, 0}, {}},
        {"single crossing twice",
         line,
         {{{5, 0, 0}, {5, 0, 0}}},
         true,
         {5, 0, 0},
         {{{5, 0, 0}, {10, 0, 0}}}},
        {"line drawn backwards",
         LineSeg3d({10, 0, 0}, {0, 0, 0}),
         {{{2, 0, 0}, {3, 0, 0}}, {{6, 0, 0}, {4, 0, 0}}},
         true,
         {6, 0, 0},
         {{{4, 0, 0}, {3, 0, 0}}, {{2, 0, 0}, {0, 0, 0}}}},
        {"no gap", line, {}, false, {}, {}},
    };
    for (const SplitCase& c : cases) {
        // Names the row in a failure message, since every row runs through the same checks.
        SCOPED_TRACE(c.name);
        const std::optional<tLineSplit> split = planLineSplit(c.line, c.pairs);
        // This check comes before the optional is read and ends the whole test on a mismatch, so
        // the lines below never dereference an empty split.
        ASSERT_EQ(split.has_value(), c.splits);
        if (!split)
            continue;
        EXPECT_EQ(split->newEnd, c.newEnd);
        EXPECT_EQ(split->pieces, c.pieces);
    }
}

// Two things are put in order: the ends within a pair, so that {-1,-3} becomes {-3,-1}, and the
// pairs themselves by their place along the line. The gap behind the start therefore comes first,
// ahead of 1-3 and 8-9.
TEST(LineSplit, GapsBehindTheStartComeFirst)
{
    const LineSeg3d line({0, 0, 0}, {10, 0, 0});
    const std::vector<tBreakPair> ordered = orderBreakPairsAlongLine(
        line, {{{3, 0, 0}, {1, 0, 0}}, {{-1, 0, 0}, {-3, 0, 0}}, {{8, 0, 0}, {9, 0, 0}}});
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0].first, Point3d(-3, 0, 0));
    EXPECT_EQ(ordered[0].second, Point3d(-1, 0, 0));
    EXPECT_EQ(ordered[1].first, Point3d(1, 0, 0));
    EXPECT_EQ(ordered[2].first, Point3d(8, 0, 0));
}

TEST_F(PendingGaps, SplitsTheLineOnItsLayer)
{
    ConnTestDrawing drawing;
    ObjectId layer;
    {
        // The inner block gives up the write access to the layer table as soon as the layer
        // exists. The line is handled the same way below, before the split opens it.
        ObjectPtr<SymbolTable> layers(drawing.database.layerTableId(), OpenMode::ForWrite);
        layer = *layers->add(std::make_unique<LayerTableRecord>("H-VL"));
    }
    const ObjectId pipe = drawing.addLine({0, 0, 0}, {10, 0, 0});
    {
        ObjectPtr<Line> line(pipe, OpenMode::ForWrite);
        line->setLayer(layer);
    }
    // The gap further along is entered first, so the order of the resulting pieces cannot come
    // from the order of entry.
    addPendingBreakPoints({4, 0, 0}, {6, 0, 0});
    addPendingBreakPoints({2, 0, 0}, {3, 0, 0});

    std::vector<ObjectId> ids;
    // The count includes the original line. It keeps its id as the first piece and is cut back to
    // 0-2, while the two others are new lines that take over its layer.
    ASSERT_EQ(splitLineAtBreakPoints(pipe, ids), 3);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], pipe);
    const std::vector<Piece> expected = {
        {{0, 0, 0}, {2, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}, {{6, 0, 0}, {10, 0, 0}}};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ObjectPtr<Line> line(ids[i]);
        ASSERT_TRUE(line);
        EXPECT_EQ(Piece(line->start(), line->end()), expected[i]);
        EXPECT_EQ(line->layerId(), layer);
    }
}

// Tells two results apart: -1 when there are no pending gaps or the entity is no line, and 0 when
// there are gaps but none opens the line. With 0 the id list still holds the untouched pipe.
TEST_F(PendingGaps, NothingToSplitOrNothingToOpen)
{
    ConnTestDrawing drawing;
    const ObjectId pipe = drawing.addLine({0, 0, 0}, {10, 0, 0});
    std::vector<ObjectId> ids;
    EXPECT_EQ(splitLineAtBreakPoints(pipe, ids), -1);

    // This gap runs from the pipe's start away from it, so it only touches the line at 0.
    addPendingBreakPoints({0, 0, 0}, {-2, 0, 0});
    EXPECT_EQ(splitLineAtBreakPoints(pipe, ids), 0);
    EXPECT_EQ(ids, std::vector<ObjectId>{pipe});
    ObjectPtr<Line> line(pipe);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->end(), Point3d(10, 0, 0));
    line.close();

    // This is a polyline. The gap added above is still pending, so the -1 comes from the kind of
    // entity and not from an empty list.
    const ObjectId circle = drawing.addPolyline({{0, 0}, {1, 0}});
    EXPECT_EQ(splitLineAtBreakPoints(circle, ids), -1);
}

// With trim set, the pipe is cut at the first point and keeps the side nearer the target: cut at
// 40, a target at x = 0 keeps 0-40 and one at x = 90 keeps 40-100, with a gap of no length.
// Without it, a gap that covers an end moves that end to the gap's far side, provided adjustEnds
// is set. A gap inside the pipe leaves its ends alone and is only put in order.
TEST(LineSplit, LoopGapCutIntoThePipe)
{
    struct Case {
        const char* name;
        Point3d first;
        std::optional<Point3d> second;
        Point3d target;
        bool trim;
        bool adjustEnds;
        Piece pipeAfter;
        Piece gap;
    };
    const std::vector<Case> cases = {
        {"trim towards the end",
         {40, 0, 0},
         std::nullopt,
         {0, 5, 0},
         true,
         true,
         {{0, 0, 0}, {40, 0, 0}},
         {{40, 0, 0}, {40, 0, 0}}},
        {"trim towards the start",
         {40, 0, 0},
         std::nullopt,
         {90, 5, 0},
         true,
         true,
         {{40, 0, 0}, {100, 0, 0}},
         {{40, 0, 0}, {40, 0, 0}}},
        {"gap ordered along the pipe",
         {60, 0, 0},
         Point3d(40, 0, 0),
         {},
         false,
         true,
         {{0, 0, 0}, {100, 0, 0}},
         {{40, 0, 0}, {60, 0, 0}}},
        {"gap over the start",
         {10, 0, 0},
         Point3d(-5, 0, 0),
         {},
         false,
         true,
         {{10, 0, 0}, {100, 0, 0}},
         {{-5, 0, 0}, {10, 0, 0}}},
        {"gap reaching the end",
         {90, 0, 0},
         Point3d(100, 0, 0),
         {},
         false,
         true,
         {{0, 0, 0}, {90, 0, 0}},
         {{90, 0, 0}, {100, 0, 0}}},
        {"gap over the start, ends kept",
         {10, 0, 0},
         Point3d(-5, 0, 0),
         {},
         false,
         false,
         {{0, 0, 0}, {100, 0, 0}},
         {{-5, 0, 0}, {10, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, because cutLoopGap changes the pipe it is given.
        LineSeg3d pipe({0, 0, 0}, {100, 0, 0});
        const tBreakPair gap = cutLoopGap(pipe, c.first, c.second, c.target, c.trim, c.adjustEnds);
        EXPECT_EQ(Piece(pipe.startPoint(), pipe.endPoint()), c.pipeAfter);
        EXPECT_EQ(Piece(gap.first, gap.second), c.gap);
    }
}
