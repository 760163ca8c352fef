// Tests of the line-network clean-up of automatic fittings over work records.
#include "plantools/connect/fittings/FittingCleanup.h"

#include <gtest/gtest.h>

#include <algorithm>

using host::geom::Point3d;
using namespace FittingCleanup;

namespace {

// Every line gets the same layer, colour and linetype unless a test passes others, so two lines
// differ in kind only where a case says so. Every other field of the record keeps its default.
LineRecord line(Point3d a, Point3d b, const char* layer = "PIPE", int colour = 1,
                const char* linetype = "CONTINUOUS")
{
    LineRecord r;
    r.start = a;
    r.end = b;
    r.layer = layer;
    r.colorIndex = colour;
    r.linetype = linetype;
    return r;
}

// Two layers count as one network only when their names are equal, which keeps the merge tests
// independent of any real layer rules: "PIPE" joins "PIPE" but not "GAS".
const SameNetwork kSameLayer = [](const std::string& a, const std::string& b) { return a == b; };

} // namespace

TEST(FittingCleanup, OverlapsMergedIntoOneLine)
{
    // The limit allows gaps below 0.02: in the gap case 10.019 - 10 = 0.019 still merges, while
    // 10.021 is refused in LinesOfAnotherKindStayApart.
    const double d = 0.02;
    struct Case {
        const char* what;
        std::vector<LineRecord> lines;
        long erased;
        Point3d start; // the line left over
        Point3d end;
    };
    const Case cases[] = {
        {"two identical lines",
         {line({0, 0, 0}, {10, 0, 0}), line({0, 0, 0}, {10, 0, 0})},
         1,
         {0, 0, 0},
         {10, 0, 0}},
        {"end to end",
         {line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {25, 0, 0})},
         1,
         {0, 0, 0},
         {25, 0, 0}},
        {"end to end with a gap inside the limit",
         {line({0, 0, 0}, {10, 0, 0}), line({10.019, 0, 0}, {25, 0, 0})},
         1,
         {0, 0, 0},
         {25, 0, 0}},
        {"the second holds the first",
         {line({2, 0, 0}, {3, 0, 0}), line({0, 0, 0}, {10, 0, 0})},
         1,
         {0, 0, 0},
         {10, 0, 0}},
        {"a chain of three",
         {line({0, 0, 0}, {5, 0, 0}), line({5, 0, 0}, {9, 0, 0}), line({12, 0, 0}, {9, 0, 0})},
         2,
         {0, 0, 0},
         {12, 0, 0}},
    };
    for (const Case& c : cases) {
        // The merge edits the records in place, so it works on a copy; c.lines must keep the
        // original ends for the comparison by index further down.
        std::vector<LineRecord> lines = c.lines;
        Changes changes;
        EXPECT_EQ(mergeOverlaps(lines, d, kSameLayer, changes), c.erased) << c.what;
        EXPECT_EQ(static_cast<long>(changes.erasedLines.size()), c.erased) << c.what;
        int left = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].deleted)
                continue;
            ++left;
            // Either direction passes, because a merge may leave the surviving line turned round.
            // Only the two end positions matter here, not which one is the start.
            const bool sameSense =
                lines[i].start.distanceTo(c.start) < 1e-9 && lines[i].end.distanceTo(c.end) < 1e-9;
            const bool reversed =
                lines[i].start.distanceTo(c.end) < 1e-9 && lines[i].end.distanceTo(c.start) < 1e-9;
            EXPECT_TRUE(sameSense || reversed) << c.what;
            // The survivor must be listed as rewritten exactly when its ends differ from those it
            // had at the same index. Two identical lines leave it unchanged and unlisted; end to
            // end, it grows from 10 to 25 and must be listed. The test does not fix which index
            // survives.
            const bool changed =
                !(lines[i].start == c.lines[i].start && lines[i].end == c.lines[i].end);
            const bool listed =
                std::find(changes.rewrittenLines.begin(), changes.rewrittenLines.end(), i) !=
                changes.rewrittenLines.end();
            EXPECT_EQ(listed, changed) << c.what;
        }
        EXPECT_EQ(left, 1) << c.what;
    }
}

TEST(FittingCleanup, ALineGrownByAMergeTakesTheLinesItReachesOnlyThen)
{
    // The third line lies beyond the first until the second is merged into it; far-away lines
    // in between must not change the outcome.
    std::vector<LineRecord> lines = {line({0, 0, 0}, {10, 0, 0}), line({9, 0, 0}, {20, 0, 0}),
                                     line({19.5, 0, 0}, {30, 0, 0})};
    // Each of these lines is 20 long and starts 20 after the end of the one before (1000 to 1020,
    // then 1040 to 1060), so none merges with a neighbour and the expected count stays at 2.
    for (int i = 0; i < 50; ++i)
        lines.push_back(line({1000.0 + 40 * i, 500, 0}, {1020.0 + 40 * i, 500, 0}));
    Changes changes;
    EXPECT_EQ(mergeOverlaps(lines, 0.02, kSameLayer, changes), 2);
    EXPECT_EQ(lines[0].start, Point3d(0, 0, 0));
    EXPECT_EQ(lines[0].end, Point3d(30, 0, 0));
    EXPECT_TRUE(lines[1].deleted && lines[2].deleted);
    EXPECT_EQ(changes.erasedLines, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(changes.rewrittenLines, std::vector<std::size_t>{0});
}

TEST(FittingCleanup, AGrownLineWalksOnOnlyPastTheLineItTookIn)
{
    // Line 1 lies beyond line 0 until line 2 is merged into it: listed before line 2, it is not
    // walked again by line 0 but takes line 0 in on its own walk. A long run of pieces merged one
    // by one into its first piece, with a stub at every joint, ends as one line with its stubs.
    std::vector<LineRecord> lines = {line({0, 0, 0}, {10, 0, 0}), line({19.5, 0, 0}, {30, 0, 0}),
                                     line({9, 0, 0}, {20, 0, 0})};
    Changes changes;
    EXPECT_EQ(mergeOverlaps(lines, 0.02, kSameLayer, changes), 2);
    EXPECT_EQ(changes.erasedLines, (std::vector<std::size_t>{2, 0}));
    const auto spans = [](const LineRecord& r, const Point3d& a, const Point3d& b) {
        return (r.start == a && r.end == b) || (r.start == b && r.end == a);
    };
    EXPECT_TRUE(spans(lines[1], {0, 0, 0}, {30, 0, 0}));
    EXPECT_EQ(changes.rewrittenLines, std::vector<std::size_t>{1});

    std::vector<LineRecord> run;
    // Pieces get the even indices and stubs the odd ones, 800 records in all. The checks below
    // rely on this: stub k is run[2 * k + 1], and the diagonal run starts at index 800.
    for (int k = 0; k < 400; ++k) {
        run.push_back(line({100.0 * k, 0, 0}, {100.0 * (k + 1), 0, 0}));
        run.push_back(line({100.0 * k, 0, 0}, {100.0 * k, 50, 0}));
    }
    // The diagonal run of pieces, listed from its far end: each grows the first piece backwards.
    for (int k = 400; k-- > 0;)
        run.push_back(line({10.0 * k, 1000 + 10.0 * k, 0}, {10.0 * (k + 1), 1010 + 10.0 * k, 0}));
    Changes grown;
    // Each run of 400 pieces shrinks to its first one, which erases 399 per run. A merged stub
    // would raise the count.
    EXPECT_EQ(mergeOverlaps(run, 0.02, kSameLayer, grown), 399 + 399);
    EXPECT_EQ(run[0].end, Point3d(40000, 0, 0));
    EXPECT_TRUE(spans(run[800], {0, 1000, 0}, {4000, 5000, 0}));
    // Each stub starts on a joint of the run but stands square to it, so touching alone must not
    // be enough for a merge.
    for (int k = 0; k < 400; ++k)
        EXPECT_FALSE(run[2 * k + 1].deleted) << "stub " << k;
    EXPECT_EQ(grown.rewrittenLines, (std::vector<std::size_t>{0, 800}));
}

TEST(FittingCleanup, LinesOfAnotherKindStayApart)
{
    const LineRecord base = line({0, 0, 0}, {10, 0, 0});
    struct Case {
        const char* what;
        LineRecord other;
    };
    // The first three lines cover the base line exactly and differ only in kind, so geometry
    // cannot be what keeps them apart. The last three share its kind and fail on position or
    // direction.
    const Case cases[] = {
        {"other colour", line({0, 0, 0}, {10, 0, 0}, "PIPE", 2)},
        {"other linetype", line({0, 0, 0}, {10, 0, 0}, "PIPE", 1, "HIDDEN")},
        {"other network", line({0, 0, 0}, {10, 0, 0}, "GAS")},
        {"gap beyond the limit", line({10.021, 0, 0}, {20, 0, 0})},
        {"at an angle", line({10, 0, 0}, {20, 1, 0})},
        {"parallel beside", line({0, 1, 0}, {10, 1, 0})},
    };
    for (const Case& c : cases) {
        std::vector<LineRecord> lines = {base, c.other};
        Changes changes;
        EXPECT_EQ(mergeOverlaps(lines, 0.02, kSameLayer, changes), 0) << c.what;
        EXPECT_FALSE(lines[0].deleted || lines[1].deleted) << c.what;
        EXPECT_TRUE(changes.rewrittenLines.empty()) << c.what;
    }
}

TEST(FittingCleanup, ZeroLengthLinesDropped)
{
    // With the limit at 1e-4, a length of 0.00005 is dropped and 0.0002 stays.
    std::vector<LineRecord> lines = {line({0, 0, 0}, {0.00005, 0, 0}),
                                     line({0, 0, 0}, {0.0002, 0, 0}), line({3, 3, 0}, {3, 3, 0}),
                                     line({0, 0, 0}, {10, 0, 0})};
    lines[2].deleted = true; // already gone: not counted again
    Changes changes;
    EXPECT_EQ(dropZeroLength(lines, 1e-4, changes), 1);
    EXPECT_TRUE(lines[0].deleted);
    EXPECT_FALSE(lines[1].deleted);
    EXPECT_FALSE(lines[3].deleted);
    EXPECT_EQ(changes.erasedLines, std::vector<std::size_t>{0});
}

TEST(FittingCleanup, DuplicateCirclesAndFittingPointsDropped)
{
    const double d = 0.02;
    std::vector<CircleRecord> circles(3);
    circles[0].centre = {0, 0, 0};
    circles[1].centre = {0.01, 0, 0}; // the later duplicate goes
    circles[2].centre = {5, 0, 0};
    std::vector<PointRecord> points(4);
    // This point lies 0.01 from the centre of circles[2], inside the limit. A circle wins over a
    // fitting point at the same place, so the point goes and the circle stays.
    points[0].point = {5.01, 0, 0}; // on a circle's centre
    points[1].point = {8, 0, 0};
    points[2].point = {8, 0.019, 0}; // the later duplicate goes
    // It is 0.05 from points[1] and 0.031 from points[2], beyond the limit from both, so it stays
    // whichever of them is kept.
    points[3].point = {8, 0.05, 0};
    Changes changes;
    dropDuplicates(circles, points, d, changes);
    EXPECT_EQ(changes.erasedCircles, std::vector<std::size_t>{1});
    EXPECT_EQ(changes.erasedPoints, (std::vector<std::size_t>{0, 2}));
    EXPECT_FALSE(circles[0].deleted || circles[2].deleted);
    EXPECT_FALSE(points[1].deleted || points[3].deleted);
}
