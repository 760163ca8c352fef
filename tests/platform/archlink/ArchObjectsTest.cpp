// Architecture objects: wall geometry, floor and roof lines, connections, anchored openings,
// rings of spaces and property sets, with hand-computed geometry.
#include "platform/archlink/AecDbCurtainWall.h"
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbSpace.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/archlink/AecPropertySet.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TypedValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::LineSeg3d;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

// Absolute tolerance in drawing units. At coordinates of a few thousand a double is exact to about
// 1e-12, so this lets rounding through but catches a real geometric difference.
constexpr double kEps = 1e-9;

// Compares each coordinate on its own with non-fatal checks, so a single failure still shows all
// three deviations. The text names the table row or the point at fault, since the line reported
// lies in this helper.
void expectPoint(const Point3d& actual, const Point3d& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// Builds a wall in memory only. Width and height are set as well as the line because append
// refuses a wall lacking them. The checks are EXPECT and not ASSERT, as a fatal assertion cannot
// be used in a function that returns a value.
AecDbWall makeWall(const Point3d& start, const Point3d& end, double width = 200.0,
                   double height = 2500.0)
{
    AecDbWall wall;
    EXPECT_TRUE(wall.set(start, end, Vector3d(0, 0, 1)));
    EXPECT_TRUE(wall.setInstanceWidth(width));
    EXPECT_TRUE(wall.setBaseHeight(height));
    return wall;
}

// Stores a wall with the default width of 200, so its faces lie 100 either side of the base line.
// A failed append comes back as a null id that is not reported here; callers that depend on it
// have to check.
ObjectId appendWall(Database& db, const Point3d& start, const Point3d& end)
{
    AecDbWall wall = makeWall(start, end);
    return wall.append(&db);
}

// What the connection query of a wall finds: the other wall, the place on this one and on it.
using ArchConnections = std::vector<
    std::tuple<ObjectId, WallConnectionQuery::ConnectionType, WallConnectionQuery::ConnectionType>>;

// Opens the wall from the database by its id, so the query sees only what was written. Changes to
// an AecDbWall object count here after its write() and not before. The order of the result is that
// of the query, and comparisons with an expected list depend on it.
ArchConnections archConnectionsOf(ObjectId id)
{
    AecDbWall wall;
    EXPECT_TRUE(wall.open(id));
    const WallConnectionQuery q(wall);
    ArchConnections found;
    for (int i = 0; i < q.count(); ++i)
        found.emplace_back(q.referedId(i), q.referingType(i), q.referedType(i));
    return found;
}

// The base line stays put while the justification moves the body. With the base line on the left
// face the centre lies 150 to the right: -150 * (-0.8, 0.6) = (120, -90). Right justification
// gives the opposite offset, (-120, 90).
TEST(ArchWalls, CentreLineFollowsTheJustification)
{
    // A 5 m wall along (0.6, 0.8), 300 wide: its left is (-0.8, 0.6), half its width 150.
    struct Row {
        const char* name;
        int justification;
        Point3d centreStart;
    } rows[] = {
        {"base line on the left face", AecDbWall::kLeft, {120, -90, 0}},
        {"base line in the middle", AecDbWall::kCenter, {0, 0, 0}},
        {"base line on the right face", AecDbWall::kRight, {-120, 90, 0}},
        {"base line where the style puts it", AecDbWall::kBaseline, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        AecDbWall wall = makeWall({0, 0, 0}, {3000, 4000, 0}, 300.0);
        ASSERT_TRUE(wall.setJustificationType(row.justification));
        EXPECT_NEAR(wall.length(), 5000.0, kEps);
        expectPoint(wall.centerCurve().startPoint(), row.centreStart, row.name);
        // The whole line is shifted sideways and not turned or stretched, so the end has the same
        // offset as the start.
        expectPoint(wall.centerCurve().endPoint(), row.centreStart + Vector3d(3000, 4000, 0),
                    row.name);
        expectPoint(wall.cleanupLine().startPoint(), row.centreStart, row.name);
        // Until this switch is set, the cleanup line is the centre line. Afterwards it is the base
        // line, which starts at the origin whatever the justification.
        wall.setUseJustificationLineForCleanups(true);
        expectPoint(wall.cleanupLine().startPoint(), Point3d(0, 0, 0), row.name);
    }
}

// Every refused setter must leave the earlier value in place, so the calls are made first and the
// whole state is compared afterwards.
TEST(ArchWalls, BadInputIsRefusedAndChangesNothing)
{
    AecDbWall wall = makeWall({0, 0, 100}, {4000, 0, 300}, 240.0, 2600.0);
    // A wall stands on the level of its start.
    expectPoint(wall.endPoint(), {4000, 0, 100}, "end on the start's level");
    // The points are good here; the refusal comes from the normal, which lies in the plan instead
    // of pointing up.
    EXPECT_FALSE(wall.set(Point3d(0, 0, 0), Point3d(1000, 0, 0), Vector3d(0, 1, 0)));
    // The two points differ only in height. Since a wall is flat at its start's level, its length
    // in plan would be zero.
    EXPECT_FALSE(wall.set(Point3d(5, 5, 0), Point3d(5, 5, 900), Vector3d(0, 0, 1)));
    EXPECT_FALSE(wall.setInstanceWidth(0.0));
    // NaN needs a test of its own: it compares false with everything, so a plain check for "not
    // above zero" written as width <= 0 would let it through.
    EXPECT_FALSE(wall.setInstanceWidth(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(wall.setBaseHeight(-1.0));
    EXPECT_FALSE(wall.setJustificationType(4));
    EXPECT_FALSE(wall.setCleanupRadius(-5.0));
    // An override belongs to the start or the end of a wall. Location 2 is neither, and it is the
    // wall that turns it down when the override is added.
    AecWallCleanupRadiusOverride atMiddle;
    atMiddle.setJointLocation(2);
    EXPECT_FALSE(wall.addWallStyleOverride(atMiddle));
    expectPoint(wall.startPoint(), {0, 0, 100}, "start kept");
    // Exact comparison is right here: the values are handed back as they were set, without
    // arithmetic in between.
    EXPECT_EQ(wall.width(), 240.0);
    EXPECT_EQ(wall.baseHeight(), 2600.0);
    EXPECT_EQ(wall.justificationType(), AecDbWall::kBaseline);
    EXPECT_EQ(wall.cleanupRadius(), 0.0);
    EXPECT_EQ(wall.wallStyleOverrideCount(), 0);

    // A wall without width or height has no outline to keep.
    Database db;
    AecDbWall flat;
    // The line itself is accepted without width or height; the refusal comes only at append, which
    // returns a null id.
    ASSERT_TRUE(flat.set(Point3d(0, 0, 0), Point3d(1000, 0, 0), Vector3d(0, 0, 1)));
    EXPECT_TRUE(flat.append(&db).isNull());
}

// The wall is created directly as a host object, without going through AecDbWall. Opening it has
// to derive justification, width and height from the host object, and the first write adds what
// the host object did not carry, such as the roof line.
TEST(ArchWalls, AWallMadeElsewhereOpensWithDefaultsAndTakesTheseData)
{
    Database db;
    ObjectId bare;
    {
        // The inner scope lets go of model space, opened for writing, before appendWall adds the
        // next wall to the same database.
        ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
        auto id = space->appendEntity(
            std::make_unique<host::db::ArchWall>(Point3d(0, 0, 0), Point3d(0, 3000, 0), 175.0,
                                                 2750.0, host::db::ArchWall::Justify::Right));
        ASSERT_TRUE(id);
        bare = *id;
    }
    const ObjectId joined = appendWall(db, {0, 3000, 0}, {2000, 3000, 0});
    AecDbWall wall;
    ASSERT_TRUE(wall.open(bare));
    EXPECT_EQ(wall.justificationType(), AecDbWall::kRight);
    EXPECT_EQ(wall.width(), 175.0);
    EXPECT_EQ(wall.baseHeight(), 2750.0);
    EXPECT_FALSE(wall.hasRoofLine());
    // Its centre line runs 87.5 to the left of +Y; the other wall starts on its right face, at
    // its end: on its body, so joined whichever line it cleans up along.
    expectPoint(wall.centerCurve().startPoint(), {-87.5, 0, 0}, "centre of a right-justified wall");
    EXPECT_EQ(WallConnectionQuery(wall).count(), 1);
    // From here the wall cleans up along its base line, whose end (0, 3000) is exactly the start
    // of the other wall. The single connection must survive this change and the round trip through
    // the database.
    wall.setUseJustificationLineForCleanups(true);
    ASSERT_TRUE(wall.setRoofLine(AecWallCutLine(0)));
    ASSERT_TRUE(wall.write());
    // A second object reads the wall anew, so the checks below cover the stored data and not what
    // the first object still holds in memory.
    AecDbWall again;
    ASSERT_TRUE(again.open(bare));
    EXPECT_TRUE(again.hasRoofLine());
    const WallConnectionQuery q(again);
    // Fatal, because the entry at index 0 is read right after it.
    ASSERT_EQ(q.count(), 1);
    EXPECT_EQ(q.referedId(0), joined);
    EXPECT_EQ(q.referingType(0), WallConnectionQuery::END);
}

// The radius at an end is that of its override if there is one, otherwise the wall's own. With 5
// on the wall and 150 on the end, the end gives 150 and the start still gives 5.
TEST(ArchWalls, CleanupOverridesOnePerEnd)
{
    AecDbWall wall = makeWall({0, 0, 0}, {4000, 0, 0});
    ASSERT_TRUE(wall.setCleanupRadius(5.0));
    AecWallCleanupRadiusOverride o;
    o.setJointLocation(AecWallCleanupRadiusOverride::kEnd);
    o.setCleanupRadius(120.0);
    ASSERT_TRUE(wall.addWallStyleOverride(o));
    o.setCleanupRadius(150.0);
    // Adding a second override for the same end replaces the first, so the count stays at 1 and
    // 150 takes the place of 120.
    ASSERT_TRUE(wall.addWallStyleOverride(o));
    EXPECT_EQ(wall.wallStyleOverrideCount(), 1);
    EXPECT_EQ(wall.cleanupRadiusAt(AecWallCleanupRadiusOverride::kEnd), 150.0);
    EXPECT_EQ(wall.cleanupRadiusAt(AecWallCleanupRadiusOverride::kStart), 5.0);
    // Only index 0 exists, so 1 is refused and nothing is removed. The next call removes the
    // override, and the end falls back to the wall's 5.
    EXPECT_FALSE(wall.removeWallStyleOverrideAt(1));
    EXPECT_TRUE(wall.removeWallStyleOverrideAt(0));
    EXPECT_EQ(wall.cleanupRadiusAt(AecWallCleanupRadiusOverride::kEnd), 5.0);
}

// An anchor is turned into a distance from the wall's start and a height above the wall's bottom.
// The wall stands at 500 on purpose: heights given from the drawing's zero must have that level
// taken off, while the other bases must not be affected by it.
TEST(ArchWalls, CutLineAnchorsGiveTheirPlaceAlongTheWallAndTheirHeight)
{
    // 4 m long, standing at 500, 2600 high.
    const AecDbWall wall = makeWall({1000, 0, 500}, {5000, 0, 500}, 240.0, 2600.0);
    using A = AecWallCutLineAnchor;
    struct Row {
        const char* name;
        A anchor;
        // 1 evaluates the anchor as part of a floor line, 2 as part of a roof line. This matters
        // only for heights from the line's own level, which is 0 for the floor line and the wall's
        // 2600 for the roof line.
        int calculation;
        // Offsets from the end count back towards the start: 500 gives 4000 - 500 = 3500, and -100
        // gives 4100, past the end, without being clamped. From the middle they count forward:
        // 2000 + 250 = 2250.
        double position;
        // Measured from the wall's bottom. A roof anchor at -300 from its level gives 2600 - 300 =
        // 2300; a drawing level of 3100 gives 3100 - 500 = 2600, and a level of 0 gives -500,
        // below the wall.
        double height;
    } rows[] = {
        {"roof line on its own level", A(0, A::kFromStart, 0, A::kFromLineLevel), 2, 0, 2600},
        {"floor line on its own level", A(0, A::kFromStart, 0, A::kFromLineLevel), 1, 0, 0},
        {"from the end, below the top", A(500, A::kFromEnd, -300, A::kFromLineLevel), 2, 3500,
         2300},
        {"from the middle, above the bottom", A(250, A::kFromMiddle, 1200, A::kFromWallBottom), 2,
         2250, 1200},
        {"above the bottom is the same for a floor line",
         A(250, A::kFromMiddle, 1200, A::kFromWallBottom), 1, 2250, 1200},
        {"floor line lifted", A(-100, A::kFromEnd, 150, A::kFromLineLevel), 1, 4100, 150},
        {"at a drawing level", A(0, A::kFromStart, 3100, A::kFromZero), 2, 0, 2600},
        {"drawing level below the wall", A(0, A::kFromStart, 0, A::kFromZero), 1, 0, -500},
    };
    for (const Row& row : rows) {
        AecWallCutLine line(0);
        ASSERT_TRUE(line.setAnchorAt(0, row.anchor));
        // Starts at -1, a value no row expects, so a result that was not filled in shows up as a
        // failure.
        double position = -1.0;
        double height = -1.0;
        ASSERT_TRUE(line.calculateAnchorPositionAt(0, row.calculation, wall, position, height))
            << row.name;
        EXPECT_NEAR(position, row.position, kEps) << row.name;
        EXPECT_NEAR(height, row.height, kEps) << row.name;
    }

    // A new line runs from end to end on its own level.
    AecWallCutLine roof(0);
    ASSERT_EQ(roof.numAnchors(), 2);
    double position = 0.0;
    double height = 0.0;
    // The second anchor of a new line is the one at the wall's end: 4000 along, and at 2600 as it
    // is evaluated as a roof line.
    ASSERT_TRUE(roof.calculateAnchorPositionAt(1, 2, wall, position, height));
    EXPECT_NEAR(position, 4000.0, kEps);
    EXPECT_NEAR(height, 2600.0, kEps);
    // Two anchors have the indexes 0 and 1, so 2 is out of range. The call after it uses a good
    // index but a calculation that is neither floor nor roof.
    EXPECT_FALSE(roof.calculateAnchorPositionAt(2, 2, wall, position, height));
    EXPECT_FALSE(roof.calculateAnchorPositionAt(0, 3, wall, position, height));
}

// Edits the two anchors of a new roof line, puts a third between them, then checks that the line
// cannot be cut down to fewer than two.
TEST(ArchWalls, RoofProfileThroughInsertedAnchorsAndNeverBelowTwo)
{
    // A roof from 1200 at the start up to 3200 at the end, with a kink of 2400 at 2 m.
    const AecDbWall wall = makeWall({0, 0, 0}, {6000, 0, 0}, 240.0, 2600.0);
    AecWallCutLine roof(0);
    AecWallCutLineAnchor a;
    // An anchor is edited as a copy: fetch it, change it, put it back with setAnchorAt. Setting
    // the height and its base leaves the place along the wall alone, which is why the two ends
    // still come out at 0 and 6000 below.
    ASSERT_TRUE(roof.getAnchorAt(0, a));
    ASSERT_TRUE(a.set(1200.0, AecWallCutLineAnchor::kFromWallBottom));
    ASSERT_TRUE(roof.setAnchorAt(0, a));
    ASSERT_TRUE(roof.getAnchorAt(1, a));
    ASSERT_TRUE(a.set(3200.0, AecWallCutLineAnchor::kFromWallBottom));
    ASSERT_TRUE(roof.setAnchorAt(1, a));
    // Inserting at index 1 moves the old end anchor to index 2, so the anchors stay in their order
    // along the wall: 0, 2000, 6000.
    ASSERT_TRUE(roof.insertAnchorAt(
        1, AecWallCutLineAnchor(2000.0, AecWallCutLineAnchor::kFromStart, 2400.0,
                                AecWallCutLineAnchor::kFromWallBottom)));
    // Index 5 lies beyond the three anchors and would leave a gap, so it is refused. The next two
    // calls show that an anchor takes neither an infinite height nor an unknown height base.
    EXPECT_FALSE(roof.insertAnchorAt(5, a));
    EXPECT_FALSE(a.set(std::numeric_limits<double>::infinity(), 2));
    EXPECT_FALSE(a.set(100.0, 3));

    const std::tuple<double, double> expected[] = {{0, 1200}, {2000, 2400}, {6000, 3200}};
    ASSERT_EQ(roof.numAnchors(), 3);
    for (int i = 0; i < 3; ++i) {
        double position = 0.0;
        double height = 0.0;
        ASSERT_TRUE(roof.calculateAnchorPositionAt(i, 2, wall, position, height));
        EXPECT_NEAR(position, std::get<0>(expected[i]), kEps) << i;
        EXPECT_NEAR(height, std::get<1>(expected[i]), kEps) << i;
    }
    // Taking out the kink leaves the two end anchors. A further removal is refused because a line
    // needs both, and the count stays at 2.
    EXPECT_TRUE(roof.removeAnchorAt(1));
    EXPECT_FALSE(roof.removeAnchorAt(0));
    EXPECT_EQ(roof.numAnchors(), 2);
}

// Each connection is described from both sides: the wall asked about names its own place first,
// then the place on the other wall. The same joint therefore shows up with the two places swapped
// when the other wall is queried.
TEST(ArchWalls, ConnectionsAtEndsMiddlesAndWithinTheCleanupRadius)
{
    Database db;
    const ObjectId a = appendWall(db, {0, 0, 0}, {4000, 0, 0});
    const ObjectId b = appendWall(db, {4000, 0, 0}, {4000, 3000, 0});
    const ObjectId c = appendWall(db, {2000, 0, 0}, {2000, -2000, 0});
    // One storey up, straight over A's start: the plan alone counts.
    const ObjectId above = appendWall(db, {0, 0, 3000}, {0, -3000, 3000});
    // Walls that do not clean up with A: another cleanup group, cleanup switched off.
    AecDbWall grouped = makeWall({0, 0, 0}, {0, 3000, 0});
    // The dictionary's id serves here only as a group id that the other walls do not have; nothing
    // else about the dictionary is used.
    grouped.setCleanupGroupDefId(db.namedObjectsDictionaryId());
    ASSERT_FALSE(grouped.append(&db).isNull());
    AecDbWall apart = makeWall({0, 0, 0}, {-3000, 0, 0});
    apart.setDontCleanup(true);
    ASSERT_FALSE(apart.append(&db).isNull());
    // 200 short of B's end, its face 100 short.
    const ObjectId d = appendWall(db, {4000, 3200, 0}, {6000, 3200, 0});

    using Q = WallConnectionQuery;
    using Found = ArchConnections;
    const auto query = archConnectionsOf;
    // The walls come in the order they were added. The grouped and the switched-off wall both
    // start exactly at A's start and are still left out, so it is their settings that decide and
    // not their geometry.
    EXPECT_EQ(query(a),
              (Found{{b, Q::END, Q::START}, {c, Q::MID, Q::START}, {above, Q::START, Q::START}}));
    EXPECT_EQ(query(c), (Found{{a, Q::START, Q::MID}}));
    // D is not listed yet: without a cleanup radius its start does not reach across the gap to B's
    // end.
    EXPECT_EQ(query(b), (Found{{a, Q::START, Q::END}}));

    // D's start reaches B's end once its cleanup radius there spans the gap.
    for (const auto& [radius, connected] : {std::pair{199.0, false}, std::pair{201.0, true}}) {
        AecDbWall wall;
        ASSERT_TRUE(wall.open(d));
        AecWallCleanupRadiusOverride o;
        o.setJointLocation(AecWallCleanupRadiusOverride::kStart);
        o.setCleanupRadius(radius);
        ASSERT_TRUE(wall.addWallStyleOverride(o));
        // Needed before the queries, which open the walls from the database and would otherwise
        // still see the old radius.
        ASSERT_TRUE(wall.write());
        EXPECT_EQ(query(d), connected ? (Found{{b, Q::START, Q::END}}) : Found{}) << radius;
        // The radius is set on D alone, yet B reports the joint as well, with the places swapped.
        EXPECT_EQ(query(b), connected ? (Found{{a, Q::START, Q::END}, {d, Q::END, Q::START}})
                                      : (Found{{a, Q::START, Q::END}}))
            << radius;
    }
    // A wall that was neither set nor opened has no connections, and asking for an entry that does
    // not exist gives NONE.
    EXPECT_EQ(Q(AecDbWall()).count(), 0);
    EXPECT_EQ(Q(AecDbWall()).referingType(0), Q::NONE);
}

// Compares the drawn face and end lines of three walls after cleanup. In each wall the face on the
// left of its direction comes first, and the expected lists rely on that order.
TEST(ArchWalls, TheOutlineIsCleanedUpAtTheJointsAsTheHostShowsIt)
{
    // A wall 240 wide along x, a wall turning north at its end (a corner), a partition of 115
    // standing on its middle.
    Database db;
    const ObjectId a = appendWall(db, {0, 0, 0}, {4000, 0, 0});
    const ObjectId b = appendWall(db, {4000, 0, 0}, {4000, 3000, 0});
    AecDbWall partition = makeWall({2000, 0, 0}, {2000, 3000, 0}, 115);
    const ObjectId c = partition.append(&db);
    // Both walls were stored 200 wide, so they are widened and written back before the outlines
    // are worked out.
    for (const ObjectId id : {a, b}) {
        AecDbWall w;
        ASSERT_TRUE(w.open(id));
        ASSERT_TRUE(w.setInstanceWidth(240));
        ASSERT_TRUE(w.write());
    }
    // cleanedOutline is given all the walls, itself included, and finds its neighbours among them.
    // All three are opened after the widths were written, so none of them holds stale data.
    std::vector<AecDbWall> walls(3);
    ASSERT_TRUE(walls[0].open(a));
    ASSERT_TRUE(walls[1].open(b));
    ASSERT_TRUE(walls[2].open(c));
    // Each line as "x,y-x,y" to a thousandth.
    using Lines = std::vector<std::string>;
    const auto lines = [](const std::vector<LineSeg3d>& segments) {
        Lines out;
        for (const LineSeg3d& s : segments) {
            char text[128];
            // Rounding to three decimals makes the lines comparable as text. The sign is printed
            // too: a tiny negative value would become -0.000 and not match 0.000.
            std::snprintf(text, sizeof text, "%.3f,%.3f-%.3f,%.3f", s.startPoint().x,
                          s.startPoint().y, s.endPoint().x, s.endPoint().y);
            out.emplace_back(text);
        }
        return out;
    };
    // The inner face ends on the corner wall's inner face and is broken by the partition, the
    // outer face goes round the corner; only the free end keeps its end line.
    const AecDbWall::CleanedOutline outlineA = walls[0].cleanedOutline(walls);
    // The partition is 115 wide, so it opens the inner face from 2000 - 57.5 = 1942.5 to 2057.5.
    // The corner wall's faces lie at 4000 - 120 = 3880 and 4120, where the inner and the outer
    // face end.
    EXPECT_EQ(lines(outlineA.faces),
              (Lines{"0.000,120.000-1942.500,120.000", "2057.500,120.000-3880.000,120.000",
                     "0.000,-120.000-4120.000,-120.000"}));
    EXPECT_EQ(lines(outlineA.ends), (Lines{"0.000,120.000-0.000,-120.000"}));
    const AecDbWall::CleanedOutline outlineB = walls[1].cleanedOutline(walls);
    // The same corner seen from the wall going north: its inner face begins at y 120 and its outer
    // face at y -120, so both meet the ends of the first wall's faces.
    EXPECT_EQ(lines(outlineB.faces),
              (Lines{"3880.000,120.000-3880.000,3000.000", "4120.000,-120.000-4120.000,3000.000"}));
    EXPECT_EQ(lines(outlineB.ends), (Lines{"3880.000,3000.000-4120.000,3000.000"}));
    // The partition stands on the wall's face.
    const AecDbWall::CleanedOutline outlineC = walls[2].cleanedOutline(walls);
    // The partition's base line starts at y 0, on the axis of the wall, but its faces begin at y
    // 120, on the wall's face. With that side open, only the far end has an end line.
    EXPECT_EQ(lines(outlineC.faces),
              (Lines{"1942.500,120.000-1942.500,3000.000", "2057.500,120.000-2057.500,3000.000"}));
    EXPECT_EQ(lines(outlineC.ends), (Lines{"1942.500,3000.000-2057.500,3000.000"}));
}

// A joint does not need the lines to touch: it is enough that an end of one wall lies on or within
// the body of the other, and the body depends on width and justification.
TEST(ArchWalls, AnEndOnOrWithinTheOtherWallsBodyIsConnected)
{
    using Q = WallConnectionQuery;
    using Found = ArchConnections;
    Database db;
    const auto wall = [&db](const Point3d& start, const Point3d& end, double width,
                            int justification) {
        AecDbWall made = makeWall(start, end, width);
        EXPECT_TRUE(made.setJustificationType(justification));
        return made.append(&db);
    };
    // A wall 300 wide about its axis; a partition stopping at its face; a wall starting inside
    // it at its start; one stopping 250 short of its axis.
    const ObjectId a = wall({0, 0, 0}, {6000, 0, 0}, 300, AecDbWall::kCenter);
    const ObjectId partition = wall({3000, 150, 0}, {3000, 3000, 0}, 115, AecDbWall::kCenter);
    const ObjectId corner = wall({0, 100, 0}, {0, 3000, 0}, 300, AecDbWall::kCenter);
    (void)wall({5000, 400, 0}, {5000, 3000, 0}, 115, AecDbWall::kCenter);
    // A wall whose base line is its left face (its body lies to the right, below it): a wall
    // stopping at its lower face meets it, one stopping 10 above its base line does not.
    const ObjectId left = wall({0, -1000, 0}, {6000, -1000, 0}, 300, AecDbWall::kLeft);
    const ObjectId below = wall({3000, -2000, 0}, {3000, -1300, 0}, 115, AecDbWall::kCenter);
    (void)wall({4000, -2000, 0}, {4000, -990, 0}, 115, AecDbWall::kCenter);

    const auto query = archConnectionsOf;
    // The body of A reaches from y -150 to 150. A start at 150 lies on its face and one at 100
    // inside it, so both connect; the wall starting at y 400 is 250 beyond the face and does not.
    EXPECT_EQ(query(a), (Found{{partition, Q::MID, Q::START}, {corner, Q::START, Q::START}}));
    EXPECT_EQ(query(partition), (Found{{a, Q::START, Q::MID}}));
    EXPECT_EQ(query(corner), (Found{{a, Q::START, Q::START}}));
    // The body runs from y -1300 to -1000. An end at -1300 touches its lower face. The wall ending
    // at -990 crosses the body, but neither of its ends lies in it, so it is not a joint.
    EXPECT_EQ(query(left), (Found{{below, Q::MID, Q::END}}));
    EXPECT_EQ(query(below), (Found{{left, Q::END, Q::MID}}));
}

// An anchored opening takes its direction from the wall, so the location and width alone give its
// second end. The width of 1010 leads along +Y to 2000 + 1010 = 3010, and flipped along the wall
// to 990.
TEST(ArchOpenings, EndPointsFollowTheAnchorAndItsFlips)
{
    Database db;
    // Along +Y: its left is -X.
    const ObjectId wallId = appendWall(db, {1000, 1000, 0}, {1000, 5000, 0});
    AecDbWall wall;
    ASSERT_TRUE(wall.open(wallId));
    struct Row {
        const char* name;
        bool anchored;
        bool flipX;
        bool flipY;
        // The second end point, level with the location at 900. The free door has no direction set
        // and runs along +X, to 1000 + 1010 = 2010.
        Point3d second;
    } rows[] = {
        {"along the wall", true, false, false, {1000, 3010, 900}},
        {"flipped along the wall runs back", true, true, false, {1000, 990, 900}},
        {"flipped across stays in place", true, false, true, {1000, 3010, 900}},
        {"both flips", true, true, true, {1000, 990, 900}},
        {"standing free along its own direction", false, false, false, {2010, 2000, 900}},
    };
    for (const Row& row : rows) {
        AecDbDoor door;
        door.setLocation(Point3d(1000, 2000, 900));
        ASSERT_TRUE(door.setWidth(1010.0));
        ASSERT_TRUE(door.setHeight(2135.0));
        if (row.anchored) {
            // The anchor refers to the stored wall by id, so the door gets its direction from the
            // database and not from the wall object opened above.
            AecDbAnchorOpeningBaseToWall anchor(wallId);
            anchor.setFlipX(row.flipX);
            anchor.setFlipY(row.flipY);
            door.setAnchor(anchor);
        }
        Point3d first;
        Point3d second;
        ASSERT_TRUE(door.getEndPoints(first, second)) << row.name;
        expectPoint(first, {1000, 2000, 900}, row.name);
        expectPoint(second, row.second, row.name);
        const auto corners = door.corners();
        ASSERT_EQ(corners.size(), 4u);
        // The third corner lies straight above the second end point, by the door's height of 2135.
        expectPoint(corners[2], row.second + Vector3d(0, 0, 2135), row.name);
    }

    // An anchor's place on the wall, and back.
    const auto at = AecDbAnchorOpeningBaseToWall::positionOnWall(wall, Point3d(1100, 2000, 900));
    EXPECT_NEAR(at.along, 1000.0, kEps);
    EXPECT_NEAR(at.height, 900.0, kEps);
    // Positive offsets lie to the wall's left. This wall runs along +Y with its left at -X, so a
    // point 100 towards +X gives -100.
    EXPECT_NEAR(at.offset, -100.0, kEps);
    expectPoint(AecDbAnchorOpeningBaseToWall::locationOnWall(wall, at), {1100, 2000, 900},
                "location back from its place");

    // A wall that is gone leaves the opening its own direction.
    AecDbWindow window;
    window.setLocation(Point3d(0, 0, 0));
    ASSERT_TRUE(window.setWidth(500.0));
    // Only the part in plan counts, brought to unit length: (0, -2, 7) becomes (0, -1, 0), and the
    // width of 500 leads to (0, -500, 0).
    ASSERT_TRUE(window.setDirection(Vector3d(0, -2, 7)));
    window.setAnchor(AecDbAnchorOpeningBaseToWall(ObjectId()));
    Point3d first;
    Point3d second;
    // The window has no height, which shows that the end points need only a width.
    ASSERT_TRUE(window.getEndPoints(first, second));
    expectPoint(second, {0, -500, 0}, "no wall to follow");
    // A vertical direction leaves nothing in plan to follow, so it is refused. An opening with
    // nothing set has no end points either.
    EXPECT_FALSE(window.setDirection(Vector3d(0, 0, 1)));
    EXPECT_FALSE(AecDbOpening().getEndPoints(first, second));
}

// The rough size is the hole in the wall. It is either stored as such or found by adding the
// style's frame on both sides of the unit.
TEST(ArchOpenings, RoughSizeAndProfileWithAndWithoutTheFrame)
{
    Database db;
    AecDbOpeningStyle style(AecDbOpeningStyle::kWindow);
    style.setName("Fenster 1-flg");
    style.setAlternateName("Fenster");
    style.setFrameWidth(50.0);
    const ObjectId styleId = style.save(&db);
    ASSERT_FALSE(styleId.isNull());
    // A door style of the same name is another style.
    EXPECT_TRUE(AecDbOpeningStyle::find(&db, AecDbOpeningStyle::kDoor, "Fenster 1-flg").isNull());
    // A style is opened as the kind it was saved as, so the id of a window style does not open as
    // a door style.
    EXPECT_FALSE(AecDbOpeningStyle(AecDbOpeningStyle::kDoor).open(styleId));

    struct Row {
        const char* name;
        bool rough;
        double width;
        double height;
        double area;
        double perimeter;
    } rows[] = {
        {"rough dimensions as set", true, 1000, 1200, 1200000, 4400},
        {"the unit's dimensions and the frame around it", false, 1100, 1300, 1430000, 4800},
    };
    for (const Row& row : rows) {
        AecDbWindow window;
        window.setStyleId(styleId);
        window.setStoringRoughDimensions(row.rough);
        ASSERT_TRUE(window.setWidth(1000.0));
        ASSERT_TRUE(window.setHeight(1200.0));
        EXPECT_NEAR(window.roughWidth(), row.width, kEps) << row.name;
        EXPECT_NEAR(window.roughHeight(), row.height, kEps) << row.name;
        EXPECT_NEAR(window.shapeHeight(), row.height, kEps) << row.name;
        const AecOpeningProfile profile = window.flatProfile();
        EXPECT_TRUE(profile.isRectangle) << row.name;
        EXPECT_NEAR(profile.area, row.area, kEps) << row.name;
        EXPECT_NEAR(profile.perimeter, row.perimeter, kEps) << row.name;
    }
    // A plain opening has no frame, whatever it stores.
    AecDbOpening opening;
    ASSERT_TRUE(opening.setWidth(800.0));
    ASSERT_TRUE(opening.setHeight(800.0));
    EXPECT_NEAR(opening.flatProfile().area, 640000.0, kEps);
    EXPECT_FALSE(opening.setWidth(-1.0));
    // Without a width and a height there is no rectangle to report.
    EXPECT_FALSE(AecDbWindow().flatProfile().isRectangle);
}

// First checks which classes accept a stored door, then spoils its kept data one field at a time
// to see that open refuses it instead of filling in something plausible.
TEST(ArchOpenings, EachClassOpensOnlyItsOwnAndDamagedOnesNotAtAll)
{
    Database db;
    AecDbDoor door;
    door.setLocation(Point3d(0, 0, 0));
    ASSERT_TRUE(door.setWidth(900.0));
    ASSERT_TRUE(door.setHeight(2000.0));
    const ObjectId doorId = door.append(&db);
    ASSERT_FALSE(doorId.isNull());
    EXPECT_TRUE(AecDbDoor().open(doorId));
    // The base class opens any kind of opening, and then reports the class that was stored:
    // className below gives the door's name and not its own.
    EXPECT_TRUE(AecDbOpeningBase().open(doorId));
    EXPECT_FALSE(AecDbWindow().open(doorId));
    EXPECT_FALSE(AecDbOpening().open(doorId));
    EXPECT_FALSE(AecDbWall().open(doorId));
    EXPECT_EQ(AecDbOpeningBase::kindOf(doorId), AecDbOpeningBase::kDoor);
    AecDbOpeningBase any;
    ASSERT_TRUE(any.open(doorId));
    EXPECT_STREQ(any.className(), "AecDbDoor");

    // The kept data with one field spoiled at a time.
    using host::db::TypedValue;
    // The order of the fields is the format: application name, kind text, class, width, height and
    // three flags, the last saying whether an anchor follows. The group codes tell the types: 1000
    // is text, 1040 a real number, 1070 a short integer.
    const host::db::ResultBuffer sound{TypedValue(1001, kAecOpeningApp),
                                       TypedValue(1000, "AEC_OPENING"),
                                       TypedValue(1070, 3),
                                       TypedValue(1040, 900.0),
                                       TypedValue(1040, 2000.0),
                                       TypedValue(1070, 1),
                                       TypedValue(1070, 0),
                                       TypedValue(1070, 0)};
    struct Row {
        const char* name;
        // Index into the buffer above. A change in its layout shifts these numbers, and the rows
        // would then spoil a different field from the one they name.
        std::size_t field;
        TypedValue value;
        bool opens;
    } rows[] = {
        {"sound", 2, TypedValue(1070, 3), true},
        {"another kind text", 1, TypedValue(1000, "AEC_WALL"), false},
        {"unknown class", 2, TypedValue(1070, 7), false},
        {"no width", 3, TypedValue(1040, 0.0), false},
        {"height not a number", 4, TypedValue(1040, std::numeric_limits<double>::quiet_NaN()),
         false},
        {"a text where a number belongs", 3, TypedValue(1000, "900"), false},
        {"anchor flag says there is one more", 7, TypedValue(1070, 1), false},
    };
    for (const Row& row : rows) {
        // A fresh copy for each row, so the damage of one row does not carry over into the next.
        host::db::ResultBuffer data = sound;
        data[row.field] = row.value;
        {
            // The door is kept on a lightweight polyline, whose extended data are overwritten
            // here. The inner scope lets go of the polyline before the opening is read again.
            ObjectPtr<host::db::LwPolyline> pline(doorId, OpenMode::ForWrite);
            ASSERT_TRUE(pline);
            pline->setAllXDataUnchecked(data);
        }
        AecDbOpeningBase opening;
        EXPECT_EQ(opening.open(doorId), row.opens) << row.name;
    }
}

// A ring may share the boundary and still count as contained, even when it is the same ring.
// Vertices alone do not decide it, as the row with the notch shows.
TEST(ArchSpaces, RingContainmentWithTouchingCrossingAndNotchedRings)
{
    const AecGeRing outer({{0, 0}, {10, 0}, {10, 8}, {0, 8}});
    const AecGeRing hole({{2, 2}, {4, 2}, {4, 4}, {2, 4}});
    // An L made from the outer rectangle by leaving out its upper right part, from x 4 to 10 and y
    // 4 to 8.
    const AecGeRing ell({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}});
    struct Row {
        const char* name;
        AecGeRing inner;
        const AecGeRing* by;
        bool contained;
    } rows[] = {
        {"hole well inside", hole, &outer, true},
        {"touching the boundary from inside", AecGeRing({{0, 0}, {3, 0}, {3, 3}, {0, 3}}), &outer,
         true},
        {"the ring itself", outer, &outer, true},
        {"crossing the boundary", AecGeRing({{8, 2}, {12, 2}, {12, 4}, {8, 4}}), &outer, false},
        {"the outline is not inside its hole", outer, &hole, false},
        {"corners inside the L, an edge across its notch", AecGeRing({{2, 7}, {2, 2}, {9, 2}}),
         &ell, false},
        {"inside the L's arm", AecGeRing({{1, 5}, {3, 5}, {3, 7}, {1, 7}}), &ell, true},
        {"in the notch", AecGeRing({{6, 6}, {8, 6}, {8, 7}}), &ell, false},
        {"too few vertices", AecGeRing({{1, 1}, {2, 2}}), &outer, false},
        {"closing vertex given twice", AecGeRing({{1, 1}, {2, 1}, {2, 2}, {1, 1}}), &outer, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.inner.isContainedBy(*row.by), row.contained) << row.name;

    std::vector<Point2d> vertices;
    // Row 9 is the one with the repeated closing vertex, so new rows have to go after it or this
    // index must change. Four points were given and three are kept.
    rows[9].inner.getVertices(vertices);
    EXPECT_EQ(vertices.size(), 3u);
}

// Each ring adds or takes away its area by how deeply it is nested, not by the way it turns: 80 -
// 16 = 64 with the hole, and 64 + 1 = 65 with the island. The perimeter adds up all the rings,
// holes included.
TEST(ArchSpaces, ProfileAreaCountsHolesAndIslandsInHoles)
{
    AecGeProfile profile;
    profile.addRing(AecGeRing({{0, 0}, {10, 0}, {10, 8}, {0, 8}}));
    EXPECT_NEAR(profile.area(), 80.0, kEps);
    // A hole turning the other way counts the same.
    profile.addRing(AecGeRing({{2, 2}, {2, 6}, {6, 6}, {6, 2}}));
    EXPECT_NEAR(profile.area(), 64.0, kEps);
    // An island in the hole counts again.
    profile.addRing(AecGeRing({{3, 3}, {4, 3}, {4, 4}, {3, 4}}));
    EXPECT_NEAR(profile.area(), 65.0, kEps);
    EXPECT_NEAR(profile.perimeter(), 36.0 + 16.0 + 4.0, kEps);
}

TEST(ArchSpaces, PlacementPutsTheProfileIntoTheDrawing)
{
    AecDbSpace space;
    space.setLocation(Point3d(100, 200, 300));
    // Turned by 90 degrees: the profile's x runs along the drawing's y.
    ASSERT_TRUE(space.setAxes(Vector3d(0, 1, 0), Vector3d(-1, 0.2, 0)));
    // The given y axis is not quite at right angles to x and is straightened to (-1, 0, 0). The
    // point (10, 5) then goes to (100 - 5, 200 + 10). With the slant of 0.2 kept, y would not come
    // out at 210.
    expectPoint(space.toWorld(Point2d(10, 5)), {95, 210, 300}, "turned placement");
    EXPECT_NEAR(space.zAxis().z, 1.0, kEps);
    // Parallel axes do not span a plane, so they are refused, and the next check shows that the
    // earlier x axis is still there.
    EXPECT_FALSE(space.setAxes(Vector3d(1, 0, 0), Vector3d(2, 0, 0)));
    EXPECT_NEAR(space.xAxis().y, 1.0, kEps);
}

// Follows property sets through their whole use: define the properties, attach a set to a wall,
// fill it in, write it, and read it back with a new object.
TEST(ArchPropertySets, TypedValuesTheirTextAndWrongTypesRefused)
{
    Database db;
    AecDbPropertySetDef def;
    def.setName("RaumDaten");
    const int nr = def.addProperty("RoomNr", AecVariant::kBStr);
    const int temperature = def.addProperty("Temperatur", AecVariant::kR8);
    const int persons = def.addProperty("Personen", AecVariant::kI4);
    const int code = def.addProperty("Kennung", AecVariant::kUI4);
    // Names that differ only in upper and lower case count as the same, so this is a duplicate.
    // The unsupported type and the empty name after it are refused in the same way, with -1
    // instead of an id.
    EXPECT_EQ(def.addProperty("roomnr", AecVariant::kBStr), -1);
    EXPECT_EQ(def.addProperty("Datum", 7), -1);
    EXPECT_EQ(def.addProperty("", AecVariant::kI4), -1);
    const ObjectId defId = def.save(&db);
    ASSERT_FALSE(defId.isNull());

    AecDictPropertySetDef dict;
    ASSERT_TRUE(archlink::InitAecDict(dict, &db));
    EXPECT_EQ(dict.getAt("RaumDaten"), defId);
    EXPECT_TRUE(dict.getAt("Andere").isNull());

    const ObjectId wall = appendWall(db, {0, 0, 0}, {1000, 0, 0});
    EXPECT_TRUE(AecDbPropertySet::getPropertySet(wall, defId).isNull());
    const ObjectId setId = AecDbPropertySet::addPropertySet(wall, defId);
    ASSERT_FALSE(setId.isNull());
    EXPECT_EQ(AecDbPropertySet::getPropertySet(wall, defId), setId);
    // Adding is repeatable: a wall has one set per definition, and a second call returns the one
    // already there.
    EXPECT_EQ(AecDbPropertySet::addPropertySet(wall, defId), setId);

    AecDbPropertySet set;
    ASSERT_TRUE(set.open(setId));
    // The lookup ignores case just as the definition does, and an unknown name gives -1.
    EXPECT_EQ(set.propertyNameToId("roomnr"), nr);
    EXPECT_EQ(set.propertyNameToId("Fläche"), -1);
    struct Row {
        int id;
        AecVariant value;
        // The plain numbers are the variant types the properties were defined with: 8 is kBStr, 5
        // kR8, 3 kI4 and 19 kUI4.
        int type;
        const char* text;
    } rows[] = {
        {nr, AecVariant::fromString("1.04"), 8, "1.04"},
        {temperature, AecVariant::fromDouble(21.5), 5, "21.5"},
        {persons, AecVariant::fromInt(-3), 3, "-3"},
        {code, AecVariant::fromUInt(4000000000u), 19, "4000000000"},
    };
    for (const Row& row : rows) {
        AecVariant empty;
        ASSERT_TRUE(set.getAt(row.id, empty));
        // A new set already has a value for each property: the empty one of that property's type.
        EXPECT_EQ(empty, AecVariant::ofType(row.type)) << row.text;
        EXPECT_FALSE(
            set.setAt(row.id, row.type == 8 ? AecVariant::fromInt(1) : AecVariant::fromString("1")))
            << row.text;
        ASSERT_TRUE(set.setAt(row.id, row.value)) << row.text;
    }
    // The type is right here, but a value that is not a number is refused as well. The next call
    // fails because no property has the id 99.
    EXPECT_FALSE(set.setAt(temperature, AecVariant::fromDouble(std::nan(""))));
    EXPECT_FALSE(set.setAt(99, AecVariant::fromInt(1)));
    ASSERT_TRUE(set.write());

    AecDbPropertySet again;
    ASSERT_TRUE(again.open(setId));
    for (const Row& row : rows) {
        AecVariant value;
        ASSERT_TRUE(again.getAt(row.id, value));
        EXPECT_EQ(value.vt(), row.type);
        EXPECT_EQ(value, row.value) << row.text;
        CString text;
        ASSERT_TRUE(again.getAsString(row.id, text));
        EXPECT_STREQ(text, row.text);
    }
    CString text;
    // Ids come from addProperty and 0 is not one of them, so a counter running from 0 cannot stand
    // in for them.
    EXPECT_FALSE(again.getAsString(0, text));
    EXPECT_FALSE(AecDbPropertySet().open(defId));
}

// A stored set keeps only what it was written with. A property added to the definition later has
// to show up in the old set without that set being rewritten.
TEST(ArchPropertySets, DefinitionGrownLaterOffersItsNewPropertyEmpty)
{
    Database db;
    AecDbPropertySetDef def;
    def.setName("Raum");
    const int name = def.addProperty("Name", AecVariant::kBStr);
    const ObjectId defId = def.save(&db);
    const ObjectId wall = appendWall(db, {0, 0, 0}, {1000, 0, 0});
    AecDbPropertySet set;
    ASSERT_TRUE(set.open(AecDbPropertySet::addPropertySet(wall, defId)));
    ASSERT_TRUE(set.setAt(name, AecVariant::fromString("Bad")));
    ASSERT_TRUE(set.write());

    const int area = def.addProperty("Fläche", AecVariant::kR8);
    // Saving the changed definition keeps its id. The set refers to the definition by that id, so
    // a new one would cut it off from the new property.
    ASSERT_EQ(def.save(&db), defId);
    AecDbPropertySet again;
    ASSERT_TRUE(again.open(set.id()));
    AecVariant value;
    ASSERT_TRUE(again.getAt(name, value));
    EXPECT_STREQ(value.bstrVal(), "Bad");
    ASSERT_TRUE(again.getAt(area, value));
    // Nothing was stored for this property, so the set gives the empty value of its type, a double
    // of 0.0, while the older text is still found under its old id.
    EXPECT_EQ(value, AecVariant::fromDouble(0.0));
}

} // namespace
