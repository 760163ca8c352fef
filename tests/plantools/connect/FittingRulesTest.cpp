// Tests of the fitting rules: angle classes, leg lengths, the overlap clean-up and media joins.
#include "plantools/connect/fittings/FittingRules.h"

#include "tests/TestAngles.h"

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/BlockFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using host::geom::Point3d;
using namespace FittingRules;

namespace {

} // namespace

TEST(FittingRules, BendAnglesSnapToFifteenDegreeBlocks)
{
    struct Case {
        double degrees;
        int expected;
        const char* name;
    };
    // Angles go to the nearest multiple of 15, and an exact half goes down: 142.5 gives 135, 142.6
    // gives 150. The result is held between 15 and 165, so 179.9 still gets the 165 block and 1e-9
    // the 15 one.
    const Case cases[] = {
        {90.0, 90, "FIT_R90"},    {134.2, 135, "FIT_R135"}, {142.5, 135, "FIT_R135"},
        {142.6, 150, "FIT_R150"}, {170.0, 165, "FIT_R165"}, {10.0, 15, "FIT_R15"},
        {22.5, 15, "FIT_R15"},    {22.6, 30, "FIT_R30"},    {157.5, 150, "FIT_R150"},
        {179.9, 165, "FIT_R165"}, {1e-9, 15, "FIT_R15"},    {37.5, 30, "FIT_R30"},
    };
    for (const Case& c : cases) {
        const auto bend = bendClass(c.degrees);
        ASSERT_TRUE(bend) << c.degrees;
        EXPECT_EQ(bend->degrees, c.expected) << c.degrees;
        EXPECT_EQ(bend->blockName, c.name) << c.degrees;
    }
    // Zero and a straight run take no bend. An angle of 1e-10 already counts as zero, while 1e-9
    // in the table above is still a bend.
    for (double none : {0.0, 1e-10, -5.0, 180.0, 200.0})
        EXPECT_FALSE(bendClass(none)) << none;
}

TEST(FittingRules, TeeBranchClasses)
{
    struct Case {
        double degrees;
        int expected; // 0: no tee
        const char* name;
    };
    // The upper bound belongs to the lower class: 52.5 is still a 45 tee, 75 a 60 tee and 97.5 a
    // square one. The 45 class reaches down almost to zero, but above 97.5 there is no class, so a
    // caller must measure the branch from the run leg it leans towards.
    const Case cases[] = {
        {1e-10, 0, ""},        {0.5, 45, "FIT_T45"},  {45.0, 45, "FIT_T45"}, {52.5, 45, "FIT_T45"},
        {52.6, 60, "FIT_T60"}, {60.0, 60, "FIT_T60"}, {75.0, 60, "FIT_T60"}, {75.1, 90, "FIT_T"},
        {90.0, 90, "FIT_T"},   {97.5, 90, "FIT_T"},   {97.6, 0, ""},         {120.0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto tee = teeClass(c.degrees);
        if (c.expected == 0) {
            EXPECT_FALSE(tee) << c.degrees;
            continue;
        }
        ASSERT_TRUE(tee) << c.degrees;
        EXPECT_EQ(tee->degrees, c.expected) << c.degrees;
        EXPECT_EQ(tee->blockName, c.name) << c.degrees;
    }
}

TEST(FittingRules, CrossClasses)
{
    struct Case {
        double degrees;
        CrossKind expected;
    };
    // Each class spans 7.5 degrees either side of 45, 90 or 135, with the lower bound left out and
    // the upper one included: 37.5 is None but 52.5 is DoubleBranch. Unlike tees, crossings have
    // gaps between the classes, such as 52.6 to 82.5.
    const Case cases[] = {
        {30.0, CrossKind::None},          {37.5, CrossKind::None},
        {37.6, CrossKind::DoubleBranch},  {45.0, CrossKind::DoubleBranch},
        {52.5, CrossKind::DoubleBranch},  {52.6, CrossKind::None},
        {82.5, CrossKind::None},          {82.6, CrossKind::CrossTee},
        {90.0, CrossKind::CrossTee},      {97.5, CrossKind::CrossTee},
        {97.6, CrossKind::None},          {127.5, CrossKind::None},
        {135.0, CrossKind::DoubleBranch}, {142.5, CrossKind::DoubleBranch},
        {142.6, CrossKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crossKind(c.degrees), c.expected) << c.degrees;
}

TEST(FittingRules, StraightOrFoldedBendAnglesAreDegenerate)
{
    // Angles are in radians here, and the tolerance lies between 0.0009 and 0.0011 around every
    // tested multiple of pi, negative and beyond a full turn included.
    for (double a : {0.0, 0.0009, kPi, kPi - 0.0009, kPi + 0.0009, -kPi, 2 * kPi + 0.0005})
        EXPECT_TRUE(isBendAngleDegenerate(a)) << a;
    for (double a : {0.0011, kPi / 2, kPi - 0.0011, kPi + 0.0011, 3 * kPi / 2})
        EXPECT_FALSE(isBendAngleDegenerate(a)) << a;
}

TEST(FittingRules, LegLengthOfShortLines)
{
    const double unit = 1.0;
    const double scale = 20.0;
    struct Case {
        double shortest;
        LegCheck check;
        double length;
    };
    // The full leg needs 2 (L + u) = 42. Below that the leg is (shortest - 2 u) / 2, which leaves
    // one unit of pipe at each end of the line: 41 gives 19.5. Under half the scale the result
    // carries a warning, and under four units it is an error with length 0.
    const Case cases[] = {
        {100.0, LegCheck::Ok, 20.0},   // room for two legs and a unit
        {42.0, LegCheck::Ok, 20.0},    // exactly 2 (L + u)
        {41.0, LegCheck::Ok, 19.5},    // reduced but at least half the scale
        {22.0, LegCheck::Ok, 10.0},    // exactly half the scale: no warning
        {6.0, LegCheck::Warning, 2.0}, // (6 - 2) / 2
        {4.0, LegCheck::Warning, 1.0}, // the shortest line that still takes a fitting
        {3.0, LegCheck::Error, 0.0},   // shorter than four units
    };
    for (const Case& c : cases) {
        const LegLength leg = legLength(c.shortest, scale, unit);
        EXPECT_EQ(leg.check, c.check) << c.shortest;
        EXPECT_DOUBLE_EQ(leg.length, c.length) << c.shortest;
    }
}

TEST(FittingRules, ClosenessLimitFollowsTheSnapTolerance)
{
    // The limit is one hundredth of the snap tolerance, but never below 1e-10: 1e-9 would give
    // 1e-11 and is raised to the floor, so a zero tolerance still leaves a usable limit.
    EXPECT_DOUBLE_EQ(closenessLimit(2.0), 0.02);
    EXPECT_DOUBLE_EQ(closenessLimit(0.0), 1e-10);
    EXPECT_DOUBLE_EQ(closenessLimit(1e-9), 1e-10);
}

TEST(FittingRules, PointOnSegmentWithinTheLimit)
{
    const Segment segment{{0, 0, 0}, {10, 0, 0}};
    EXPECT_TRUE(pointOnSegment({5, 0.01, 0}, segment, 0.02));
    EXPECT_FALSE(pointOnSegment({5, 0.03, 0}, segment, 0.02));
    // The limit also applies past the ends, so a point 0.01 beyond the end counts as on the
    // segment.
    EXPECT_TRUE(pointOnSegment({10.01, 0, 0}, segment, 0.02));
    EXPECT_FALSE(pointOnSegment({10.03, 0, 0}, segment, 0.02));
    // A segment shorter than the limit takes only points on it within the default tolerance.
    const Segment tiny{{0, 0, 0}, {0.01, 0, 0}};
    EXPECT_TRUE(pointOnSegment({0.005, 0, 0}, tiny, 0.02));
    // The point is only 0.001 off, well within 0.02, and is still refused. Otherwise a segment of
    // length 0.01 would take in everything around it.
    EXPECT_FALSE(pointOnSegment({0.005, 0.001, 0}, tiny, 0.02));
}

TEST(FittingRules, LongerSpanTakesTheFarthestPairAndKeepsTies)
{
    EXPECT_EQ(longerSpan({{0, 0, 0}, {10, 0, 0}}, {{12, 0, 0}, {4, 0, 0}}),
              (Segment{{0, 0, 0}, {12, 0, 0}}));
    // The farthest of the four ends are 10 and -3, a span of 13. The result starts with the end
    // that came from the first segment, so it runs against the first segment's direction.
    EXPECT_EQ(longerSpan({{0, 0, 0}, {10, 0, 0}}, {{-3, 0, 0}, {5, 0, 0}}),
              (Segment{{10, 0, 0}, {-3, 0, 0}}));
    // Equal length: the first line stays as it is.
    EXPECT_EQ(longerSpan({{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {0, 0, 0}}),
              (Segment{{0, 0, 0}, {10, 0, 0}}));
    // The second contains the first: the second's span wins.
    EXPECT_EQ(longerSpan({{2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}),
              (Segment{{0, 0, 0}, {10, 0, 0}}));
}

TEST(FittingRules, OverlapMerges)
{
    const double d = 0.02;
    struct Case {
        const char* what;
        Segment first;
        Segment second;
        bool erase;
        Segment result;
    };
    // The second segment is erased when at least one of its ends lies on the first within the
    // limit; the first then becomes the longer span. In "second contains first" the ends 0 and 10
    // both lie off 2 to 3, so nothing merges. That pair merges only when offered the other way
    // round, which is the "inside" case.
    const Case cases[] = {
        {"identical",
         {{0, 0, 0}, {10, 0, 0}},
         {{0, 0, 0}, {10, 0, 0}},
         true,
         {{0, 0, 0}, {10, 0, 0}}},
        {"reversed duplicate",
         {{0, 0, 0}, {10, 0, 0}},
         {{10, 0, 0}, {0, 0, 0}},
         true,
         {{0, 0, 0}, {10, 0, 0}}},
        {"inside", {{0, 0, 0}, {10, 0, 0}}, {{2, 0, 0}, {7, 0, 0}}, true, {{0, 0, 0}, {10, 0, 0}}},
        {"end to end",
         {{0, 0, 0}, {10, 0, 0}},
         {{10, 0, 0}, {15, 0, 0}},
         true,
         {{0, 0, 0}, {15, 0, 0}}},
        {"end to end within the limit",
         {{0, 0, 0}, {10, 0, 0}},
         {{10.01, 0, 0}, {15, 0, 0}},
         true,
         {{0, 0, 0}, {15, 0, 0}}},
        {"before the start",
         {{0, 0, 0}, {10, 0, 0}},
         {{-5, 0, 0}, {0, 0, 0}},
         true,
         {{10, 0, 0}, {-5, 0, 0}}},
        {"partial overlap",
         {{0, 0, 0}, {10, 0, 0}},
         {{6, 0, 0}, {14, 0, 0}},
         true,
         {{0, 0, 0}, {14, 0, 0}}},
        {"gap",
         {{0, 0, 0}, {10, 0, 0}},
         {{10.5, 0, 0}, {15, 0, 0}},
         false,
         {{0, 0, 0}, {10, 0, 0}}},
        {"second contains first",
         {{2, 0, 0}, {3, 0, 0}},
         {{0, 0, 0}, {10, 0, 0}},
         false,
         {{2, 0, 0}, {3, 0, 0}}},
    };
    for (const Case& c : cases) {
        const OverlapResult merged = mergeOverlap(c.first, c.second, d);
        EXPECT_EQ(merged.eraseSecond, c.erase) << c.what;
        EXPECT_EQ(merged.first, c.result) << c.what;
        // The flag must follow the geometry and not the erasure: for "identical" and "inside" the
        // second segment goes while the first needs no rewrite.
        EXPECT_EQ(merged.firstChanged, !(c.result == c.first)) << c.what;
    }
}

TEST(FittingRules, OneStraightLine)
{
    // Only the common straight line matters, so the gap of 2 between the segments is no obstacle.
    // Closeness is a separate question, answered by mergeOverlap.
    EXPECT_TRUE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{12, 0, 0}, {20, 0, 0}}));
    EXPECT_TRUE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {12, 0, 0}}));
    // The far end is off by 0.0005 over a length of 10, which still passes; 0.01 in the next check
    // does not. Both lie below the 0.02 used for gaps, so direction is judged more strictly than
    // distance.
    EXPECT_TRUE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0.0005, 0}}));
    EXPECT_FALSE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0.01, 0}}));
    EXPECT_FALSE(onOneStraightLine({{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 5, 0}}));
}

TEST(FittingRules, ProblemPointsAreListedOnce)
{
    std::vector<Point3d> points;
    EXPECT_TRUE(addProblemPoint(points, {1, 2, 0}));
    EXPECT_FALSE(addProblemPoint(points, {1, 2, 0}));
    // Points 0.001 apart are two different problems. Only a repeat of the same place is refused,
    // and the return value tells whether the point was added.
    EXPECT_TRUE(addProblemPoint(points, {1, 2.001, 0}));
    EXPECT_EQ(points.size(), 2u);
}

TEST(FittingRules, MixedMediaJoins)
{
    struct Case {
        const char* a;
        const char* b;
        const char* waterA;
        const char* waterB;
        bool join;
    };
    // Pairs with the medium given as the third argument are refused in both orders. Where both
    // sides have a water name, "TWW" and "TWZ" join, but "TWK" joins neither "TWW" nor "SW". With
    // a water name on one side only, as in "WK" and "H", the join is allowed.
    const Case cases[] = {
        {"G", "H", "", "", false},        {"H", "G", "", "", false},
        {"H", "K", "", "", true},         {"WW", "WZ", "TWW", "TWZ", true},
        {"WZ", "WW", "TWZ", "TWW", true}, {"WK", "WW", "TWK", "TWW", false},
        {"SW", "WK", "SW", "TWK", false}, {"WK", "H", "TWK", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixedMediaJoin(c.a, c.b, "G", c.waterA, c.waterB), c.join) << c.a << c.b;
}

TEST(FittingRules, MediaOfTheirOwnCircuitsNeverMeet)
{
    struct Case {
        FittingRules::LayerMedium a;
        FittingRules::LayerMedium b;
        bool meet;
    };
    // An equal second string is not enough: "VL" and "RL" both carry "H" and stay apart. An empty
    // medium or "$OHNE$" meets the others tested here, so a layer without a medium does not block
    // a fitting.
    const Case cases[] = {
        {{"VL", "H"}, {"VL", "H"}, true},    {{"VL", "H"}, {"RL", "H"}, false},
        {{"VLK", "K"}, {"RLK", "K"}, false}, {{"TWK", "S"}, {"VL", "H"}, false},
        {{"TWW", "S"}, {"TWZ", "S"}, true},  {{"SW", "S"}, {"SWL", "S"}, true},
        {{"", ""}, {"RL", "H"}, true},       {{"$OHNE$", "H"}, {"VL", "H"}, true},
        {{"ZUL", "L"}, {"ABL", "L"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.medium + " / " + c.b.medium);
        EXPECT_EQ(FittingRules::mediaMayMeet(c.a, c.b), c.meet);
        // The answer must not depend on which line is looked at first, so each pair is asked in
        // both orders.
        EXPECT_EQ(FittingRules::mediaMayMeet(c.b, c.a), c.meet);
    }
}

namespace {

// Unit direction in the XY plane, counter-clockwise from +X, so a negative angle turns clockwise.
// Multiplied by a leg length it gives the offset of a joint.
host::geom::Vector3d planar(double degrees)
{
    const double a = degrees * kPi / 180.0;
    return {std::cos(a), std::sin(a), 0.0};
}

void expectPoint(const Point3d& actual, const Point3d& expected, const char* what)
{
    // An exact comparison would fail on rounding alone: the cosine of 90 degrees computed from kPi
    // is about 6e-17, not 0.
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

void expectVector(const host::geom::Vector3d& actual, const host::geom::Vector3d& expected,
                  const char* what)
{
    expectPoint({actual.x, actual.y, actual.z}, {expected.x, expected.y, expected.z}, what);
}

} // namespace

TEST(FittingRules, BendLegsReAimedToTheSnappedAngle)
{
    const Point3d corner{100, 50, 0};
    const double leg = 20.0;
    struct Case {
        const char* what;
        double secondLeg; // direction of leg 2 in degrees, leg 1 along +X
        const char* block;
        double aimed; // leg 2's new direction in degrees
        double zSign;
    };
    const Case cases[] = {
        {"right angle", 90.0, "FIT_R90", 90.0, 1.0},
        {"134.2 counter-clockwise", 134.2, "FIT_R135", 135.0, 1.0},
        {"142.6 clockwise", -142.6, "FIT_R150", -150.0, -1.0},
        {"narrow", 10.0, "FIT_R15", 15.0, 1.0},
    };
    for (const Case& c : cases) {
        // The angle is passed without its sign and only selects the block. The side to which the
        // bend turns has to come from the two directions.
        const auto bend =
            placeBend(corner, planar(0.0), planar(c.secondLeg), leg, std::fabs(c.secondLeg));
        ASSERT_TRUE(bend) << c.what;
        EXPECT_EQ(bend->blockName, c.block) << c.what;
        ASSERT_EQ(bend->joints.size(), 2u) << c.what;
        expectPoint(bend->joints[0], {120, 50, 0}, c.what);
        // Leg 1 keeps its direction, and leg 2 is turned to fit the block: drawn at 134.2 degrees,
        // its joint lies at 135. The pipe on leg 2 must therefore be moved to this joint, not
        // merely shortened.
        expectPoint(bend->joints[1], corner + planar(c.aimed) * leg, c.what);
        expectVector(bend->xAxis, {1, 0, 0}, c.what);
        // For a clockwise bend Z points down. With X along leg 1 this puts Y = Z x X on the side
        // of leg 2, so one block serves both turning directions.
        expectVector(bend->zAxis, {0, 0, c.zSign}, c.what);
        expectVector(bend->yAxis, {0, c.zSign, 0}, c.what);
    }
    EXPECT_FALSE(placeBend(corner, planar(0.0), planar(180.0), leg, 180.0));
    // The angle of 15 has a block, so the refusal comes from the directions: two equal legs define
    // no side to turn to.
    EXPECT_FALSE(placeBend(corner, planar(0.0), planar(0.0), leg, 15.0));
}

TEST(FittingRules, TeeBranchReAimedAndBlockTurnedAwayFromTheBranch)
{
    const Point3d junction{0, 0, 0};
    const double leg = 10.0;
    // Run from +X to -X, branch leaning 62 degrees from +X: a 60-degree tee whose block X axis
    // is the run leg the branch leans away from.
    const auto t60 = placeTee(junction, planar(0.0), planar(180.0), planar(62.0), leg, 62.0);
    ASSERT_TRUE(t60);
    EXPECT_EQ(t60->blockName, "FIT_T60");
    ASSERT_EQ(t60->joints.size(), 3u);
    expectPoint(t60->joints[0], {10, 0, 0}, "run 1");
    expectPoint(t60->joints[1], {-10, 0, 0}, "run 2");
    // The branch is turned from 62 to 60 degrees, while both run joints stay exactly on the run.
    expectPoint(t60->joints[2], junction + planar(60.0) * leg, "branch");
    // The branch leans towards +X, so X is the run leg at 180 degrees. Y has to stay on the
    // branch's side, and Z = X x Y then points down.
    expectVector(t60->xAxis, {-1, 0, 0}, "x");
    expectVector(t60->zAxis, {0, 0, -1}, "z");
    expectVector(t60->yAxis, {0, 1, 0}, "y");

    // A square branch below the run.
    const auto t90 = placeTee(junction, planar(0.0), planar(180.0), planar(-88.0), leg, 88.0);
    ASSERT_TRUE(t90);
    EXPECT_EQ(t90->blockName, "FIT_T");
    expectPoint(t90->joints[2], {0, -10, 0}, "square branch");

    // A square tee leans to neither side: however the plan is turned and whichever run leg comes
    // first, it stands with its Z axis up and its Y axis along the branch, never mirrored.
    for (double turn : {0.0, -30.0, 30.0, 90.0, 123.4, 210.0})
        for (double side : {90.0, -90.0})
            for (bool swapped : {false, true}) {
                // Both the order of the run legs and the side of the branch vary. With Z up and Y
                // along the branch, X is fixed as Y x Z: at turn 0 it is +X for a branch above the
                // run and -X for one below. The block is thus turned by half a circle instead of
                // being mirrored.
                const host::geom::Vector3d a = planar(turn), b = planar(turn + 180.0);
                const auto tee = placeTee(junction, swapped ? b : a, swapped ? a : b,
                                          planar(turn + side), leg, 90.0);
                ASSERT_TRUE(tee);
                const std::string what = std::to_string(turn) + " " + std::to_string(side);
                expectVector(tee->zAxis, {0, 0, 1}, what.c_str());
                expectVector(tee->yAxis, planar(turn + side), what.c_str());
            }

    // 120 degrees is beyond the last tee class, which ends at 97.5. The placement does not measure
    // the angle from the other run leg by itself.
    EXPECT_FALSE(placeTee(junction, planar(0.0), planar(180.0), planar(120.0), leg, 120.0));
}

namespace {

// The tests from here on read the block files of the source tree, so a changed block that no
// longer fits the placement rules fails here.
const std::filesystem::path kFittings =
    std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Fittings";

// The far ends of the legs (lines from the block's origin) of a shipped fitting block.
std::vector<Point3d> blockLegEnds(const std::string& name)
{
    std::vector<Point3d> ends;
    auto db = host::dxf::readBlockFile(kFittings / (name + ".dxf"));
    EXPECT_TRUE(db.ok()) << name;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded
    // above and an empty list returned; the callers then stop at their size checks.
    if (!db.ok())
        return ends;
    host::db::ObjectPtr<host::db::BlockTableRecord> model((*db)->modelSpaceId());
    for (host::db::ObjectId id : model->entityIds()) {
        host::db::ObjectPtr<host::db::Line> line(id);
        // Opening an entity as a Line gives null for other kinds, which skips the attribute
        // definitions these blocks also hold.
        if (!line)
            continue;
        // Only the far end is returned, which describes the leg fully just because every leg
        // starts at the origin.
        EXPECT_TRUE(line->startPoint().isEqualTo({0, 0, 0})) << name;
        ends.push_back(line->endPoint());
    }
    return ends;
}

// Block leg ends carried to the drawing by the placement's axes and leg length, matched
// against the placement's joints in any order.
void expectLegsMeetJoints(const std::string& name, const Placement& placement, const Point3d& at,
                          double leg)
{
    std::vector<Point3d> ends = blockLegEnds(name);
    // The equal count comes first, since the loop below looks only from the joints to the legs and
    // would not notice a surplus leg in the block.
    ASSERT_EQ(ends.size(), placement.joints.size()) << name;
    for (const Point3d& joint : placement.joints) {
        const auto hit = std::find_if(ends.begin(), ends.end(), [&](const Point3d& end) {
            // The blocks are drawn with legs of length 1, so the leg length is the scale: with leg
            // 12 the end (1, 0, 0) lands 12 along the X axis of the placement.
            const Point3d placed = at + placement.xAxis * (end.x * leg) +
                                   placement.yAxis * (end.y * leg) +
                                   placement.zAxis * (end.z * leg);
            return placed.distanceTo(joint) < 1e-9;
        });
        EXPECT_NE(hit, ends.end()) << name;
        // A matched end is taken out so that two joints cannot share one leg. Without the guard,
        // erase would be called with end(), which is undefined.
        if (hit != ends.end())
            ends.erase(hit);
    }
}

} // namespace

TEST(FittingRules, ShippedBendAndTeeBlocksMeetTheirLegs)
{
    const Point3d at{50, -20, 0};
    const double leg = 12.0;
    // An offset of 4 degrees is less than half a step of 15, so n + 4 snaps back to n: 19 gives
    // 15, and 169 is held at 165. This covers every bend block and makes the placement re-aim leg
    // 2 each time.
    for (int n = 15; n <= 165; n += 15) {
        // Leg 2 clockwise of leg 1, the snapped angle reached from 4 degrees off.
        const auto bend = placeBend(at, planar(30.0), planar(30.0 - n - 4.0), leg, n + 4.0);
        ASSERT_TRUE(bend) << n;
        expectLegsMeetJoints(bend->blockName, *bend, at, leg);
    }
    for (double branch : {45.0, 60.0, 90.0}) {
        for (double side : {1.0, -1.0}) {
            // The extra 3 degrees keep each branch in its class, 48 in 45, 63 in 60 and 93 in 90.
            // The side puts the branch left or right of the run, so both orientations of the axes
            // are checked against the block.
            const auto tee = placeTee(at, planar(10.0), planar(190.0),
                                      planar(10.0 + side * (branch + 3.0)), leg, branch + 3.0);
            ASSERT_TRUE(tee) << branch;
            expectLegsMeetJoints(tee->blockName, *tee, at, leg);
        }
    }
}

TEST(FittingRules, ShippedFourWayBlocksHaveTheirLegs)
{
    struct Case {
        const char* name;
        std::vector<double> legs; // directions in degrees
    };
    // These blocks are checked as drawn, without a placement. The two branches of "FIT_DA45" both
    // lean towards 180 degrees, and "FIT_R90K" shows a single leg in the plan.
    const Case cases[] = {
        {"FIT_KT", {0, 90, 180, 270}},
        {"FIT_DA45", {0, 180, 135, 225}},
        {"FIT_R90K", {0}},
    };
    for (const Case& c : cases) {
        std::vector<Point3d> ends = blockLegEnds(c.name);
        // Equal counts together with a hit for each listed direction leave no room for an extra
        // leg.
        ASSERT_EQ(ends.size(), c.legs.size()) << c.name;
        for (double degrees : c.legs) {
            const auto v = planar(degrees);
            EXPECT_TRUE(std::any_of(ends.begin(), ends.end(),
                                    [&](const Point3d& end) {
                                        return end.distanceTo({v.x, v.y, v.z}) < 1e-9;
                                    }))
                << c.name << " " << degrees;
        }
    }
}

// A pipe that the placement shortens to a leg meets the fitting there: every leg end of every
// shipped fitting carries a hidden generic connection point, else the pipe reads as open.
TEST(FittingRules, ShippedFittingLegsCarryConnectionPoints)
{
    std::vector<std::string> names = {"FIT_T",  "FIT_T60",  "FIT_T45",
                                      "FIT_KT", "FIT_DA45", "FIT_R90K"};
    for (int n = 15; n <= 165; n += 15)
        names.push_back("FIT_R" + std::to_string(n));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<Point3d> ends = blockLegEnds(name);
        // The file is read again because blockLegEnds returns only line ends. The database has to
        // stay alive while its entities are opened below.
        auto db = host::dxf::readBlockFile(kFittings / (name + ".dxf"));
        ASSERT_TRUE(db.ok());
        std::vector<Point3d> points;
        host::db::ObjectPtr<host::db::BlockTableRecord> model((*db)->modelSpaceId());
        for (host::db::ObjectId id : model->entityIds())
            if (host::db::ObjectPtr<host::db::AttributeDefinition> point(id); point) {
                EXPECT_EQ(point->tag().substr(0, 1), "P");
                EXPECT_TRUE(point->isInvisible()) << point->tag();
                points.push_back(point->position());
            }
        // With as many points as legs and a point at each leg end, a stray point elsewhere in the
        // block would also fail the test.
        ASSERT_EQ(points.size(), ends.size());
        for (const Point3d& end : ends)
            EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                                    [&](const Point3d& p) { return p.distanceTo(end) < 1e-9; }))
                << end.x << "," << end.y;
    }
}
