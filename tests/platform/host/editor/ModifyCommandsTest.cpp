// The modify commands on a drawing: scaling, trimming at edges (arcs cut where they really
// cross), joining into one line or one polyline, the draw order, purging what nothing uses, and
// MULTIPLE repeating a command pasted with it on one line.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/Purge.h"
#include "platform/host/db/SortentsTable.h"
#include "tests/support/NestedBlocksDrawing.h"

#include <cmath>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class ModifyCommands : public HostFixture {
protected:
    ObjectId line(Point3d a, Point3d b, const std::string& layer = "0")
    {
        return add(std::make_unique<host::db::Line>(a, b), layer);
    }
    // The lines of the drawing as (start, end) pairs, in drawing order.
    std::vector<std::pair<Point3d, Point3d>> lines()
    {
        std::vector<std::pair<Point3d, Point3d>> out;
        for (ObjectId id : all<host::db::Line>()) {
            ObjectPtr<host::db::Line> l(id);
            out.emplace_back(l->start(), l->end());
        }
        return out;
    }
};

void expectPointAt(const Point3d& got, const Point3d& want)
{
    EXPECT_LT(got.distanceTo(want), 1e-6) << got.x << "," << got.y << "," << got.z;
}

TEST_F(ModifyCommands, ScaleByFactorAndByReference)
{
    ObjectId id = line({10, 0, 0}, {20, 0, 0});
    EXPECT_EQ(run({"SCALE", "15,0", "", "0,0", "2"}), 0);
    ObjectPtr<host::db::Line> l(id);
    expectPointAt(l->start(), {20, 0, 0});
    expectPointAt(l->end(), {40, 0, 0});
    l.close();
    // From a length of 20 to 5: a quarter.
    EXPECT_EQ(run({"SCALE", "30,0", "", "20,0", "R", "20", "5"}), 0);
    l = ObjectPtr<host::db::Line>(id);
    expectPointAt(l->start(), {20, 0, 0});
    expectPointAt(l->end(), {25, 0, 0});
}

TEST_F(ModifyCommands, TrimCutsBetweenTheNearestCrossings)
{
    line({0, 0, 0}, {100, 0, 0});
    line({30, -10, 0}, {30, 10, 0});
    line({70, -10, 0}, {70, 10, 0});
    // Every object an edge (Enter); the middle of the long line goes.
    EXPECT_EQ(run({"TRIM", "", "50,0", ""}), 0);
    auto got = lines();
    ASSERT_EQ(got.size(), 4u);
    expectPointAt(got[2].first, {0, 0, 0});
    expectPointAt(got[2].second, {30, 0, 0});
    expectPointAt(got[3].first, {70, 0, 0});
    expectPointAt(got[3].second, {100, 0, 0});
    // An edge that only touches the picked piece's end does not cut it.
    EXPECT_EQ(run({"TRIM", "", "10,0", ""}), 0);
    EXPECT_TRUE(said("Object does not intersect an edge."));
    EXPECT_EQ(lines().size(), 4u);
}

TEST_F(ModifyCommands, TrimCutsArcsAndCirclesWhereTheyCross)
{
    // An edge through (5, ±8.66): the arc crosses it at 60 degrees exactly.
    line({5, -20, 0}, {5, 20, 0});
    add(std::make_unique<host::db::Arc>(Point3d(0, 0, 0), Vector3d::kZAxis, 10.0, 0.0, M_PI));
    line({30, 50, 0}, {70, 50, 0});
    add(std::make_unique<host::db::Circle>(Point3d(50, 50, 0), Vector3d::kZAxis, 10.0));
    const double s30 = std::sin(M_PI / 6) * 10, c30 = std::cos(M_PI / 6) * 10;
    // The first edge alone: the circle, which it does not cross, stays whole.
    EXPECT_EQ(
        run({"TRIM", "5,0", "", std::to_string(c30) + "," + std::to_string(s30), "50,60", ""}), 0);
    EXPECT_TRUE(said("A circle needs two crossings with the edges to be trimmed."));
    ObjectPtr<host::db::Arc> arc(all<host::db::Arc>().front());
    EXPECT_NEAR(arc->startAngle(), M_PI / 3, 1e-9);
    EXPECT_NEAR(arc->endAngle(), M_PI, 1e-9);
    arc.close();
    // The circle with its own edge: the half above goes, the half below stays as an arc.
    EXPECT_EQ(run({"TRIM", "50,50", "", "50,60", ""}), 0);
    EXPECT_TRUE(all<host::db::Circle>().empty());
    auto arcs = all<host::db::Arc>();
    ASSERT_EQ(arcs.size(), 2u);
    ObjectPtr<host::db::Arc> lower(arcs.back());
    expectPointAt(*lower->getPointAtParam(lower->startParam()), {40, 50, 0});
    expectPointAt(*lower->getPointAtParam((lower->startParam() + lower->endParam()) / 2),
                  {50, 40, 0});
}

// A cutting edge that is a block reference is followed into its lines once for the whole TRIM:
// six levels whose leaves are 800,000 upright lines at every x ending in 0 ... 7 (911,111 objects,
// most of the command's share) cut the line across them at two picks, each between the lines
// nearest it, the picks walking into the block only near where they pick. Two such references
// are more than the share: the pick is refused before either is followed, the line stays whole,
// and the command ends.
TEST_F(ModifyCommands, TrimFollowsAReferenceEdgeOncePerCommandWithinTheBound)
{
    const auto upright = [](int k) {
        return std::make_unique<host::db::Line>(Point3d(k, 0, 0), Point3d(k, 1, 0));
    };
    const ObjectId block = tvxtest::addSixLevels(db(), "S", upright);
    add(std::make_unique<host::db::BlockReference>(Point3d(), block));
    line({-5, 0.5, 0}, {1000005, 0.5, 0});
    EXPECT_EQ(run({"TRIM", "", "0.5,0.5", "7.5,0.5", ""}), 0);
    auto got = lines();
    ASSERT_EQ(got.size(), 3u);
    expectPointAt(got[0].first, {-5, 0.5, 0});
    expectPointAt(got[0].second, {0, 0.5, 0});
    expectPointAt(got[1].first, {1, 0.5, 0});
    expectPointAt(got[1].second, {7, 0.5, 0});
    expectPointAt(got[2].first, {10, 0.5, 0});
    expectPointAt(got[2].second, {1000005, 0.5, 0});

    // The same block again, a quarter lower: the line's last piece crosses both.
    add(std::make_unique<host::db::BlockReference>(Point3d(0, -0.25, 0), block));
    EXPECT_EQ(run({"TRIM", "", "20.5,0.5", "30.5,0.5"}), 1);
    EXPECT_TRUE(said("Not trimmed: the cutting edges' block references expand to more than "
                     "1000000 objects."));
    EXPECT_EQ(lines().size(), 3u);
    expectPointAt(lines()[2].first, {10, 0.5, 0});
}

TEST_F(ModifyCommands, JoinMakesOneLineOrOnePolyline)
{
    ObjectId first = line({0, 0, 0}, {10, 0, 0});
    line({15, 0, 0}, {30, 0, 0});
    EXPECT_EQ(run({"JOIN", "5,0", "20,0", ""}), 0);
    ASSERT_EQ(all<host::db::Line>().size(), 1u);
    ObjectPtr<host::db::Line> joinedLine(first);
    expectPointAt(joinedLine->start(), {0, 0, 0});
    expectPointAt(joinedLine->end(), {30, 0, 0});
    joinedLine.close();

    // A line, an arc and two lines end to end (one of them drawn backwards) close a loop; the
    // circle joins nothing.
    line({100, 0, 0}, {110, 0, 0});
    add(std::make_unique<host::db::Arc>(Point3d(110, 5, 0), Vector3d::kZAxis, 5.0, -M_PI / 2,
                                        M_PI / 2));
    line({100, 10, 0}, {110, 10, 0});
    line({100, 10, 0}, {100, 0, 0});
    add(std::make_unique<host::db::Circle>(Point3d(200, 0, 0), Vector3d::kZAxis, 5.0));
    EXPECT_EQ(run({"JOIN", "105,0", "", "115,5", "105,10", "100,5", "205,0", ""}), 0);
    EXPECT_TRUE(said("4 objects joined into 1 polyline"));
    EXPECT_TRUE(said("1 object(s) could not be joined."));
    const auto polylines = all<host::db::LwPolyline>();
    ASSERT_EQ(polylines.size(), 1u);
    ObjectPtr<host::db::LwPolyline> p(polylines.front());
    EXPECT_TRUE(p->isClosed());
    ASSERT_EQ(p->numVerts(), 4u);
    const Point3d want[] = {{100, 0, 0}, {110, 0, 0}, {110, 10, 0}, {100, 10, 0}};
    for (unsigned i = 0; i < 4; ++i)
        expectPointAt(p->getPoint3dAt(i), want[i]);
    EXPECT_NEAR(p->getBulgeAt(1), 1.0, 1e-9); // a half circle to the left
    EXPECT_EQ(all<host::db::Line>().size(), 1u);
    EXPECT_EQ(all<host::db::Circle>().size(), 1u);
}

TEST_F(ModifyCommands, DrawOrderFrontAndUnder)
{
    ObjectId a = line({0, 0, 0}, {10, 0, 0});
    ObjectId b = line({0, 10, 0}, {10, 10, 0});
    ObjectId c = line({0, 20, 0}, {10, 20, 0});
    const auto order = [&] {
        ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        return host::db::entitiesInDrawOrder(*space);
    };
    EXPECT_EQ(run({"DRAWORDER", "5,0", "", "F"}), 0);
    EXPECT_EQ(order(), (std::vector<ObjectId>{b, c, a}));
    EXPECT_EQ(run({"DRAWORDER", "5,20", "", "U", "5,10", ""}), 0);
    EXPECT_EQ(order(), (std::vector<ObjectId>{c, b, a}));
    // Enter: to the back.
    EXPECT_EQ(run({"DRAWORDER", "5,0", "", ""}), 0);
    EXPECT_EQ(order(), (std::vector<ObjectId>{a, c, b}));
}

TEST_F(ModifyCommands, PurgeTakesWhatNothingUsesRoundAfterRound)
{
    ensureLayer("LEER");
    ensureLayer("NUR_BLOCK");
    line({0, 0, 0}, {1, 0, 0}, "VOLL");
    auto part = std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0));
    part->setDatabaseDefaults(db());
    ASSERT_TRUE(part->setLayer("NUR_BLOCK"));
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(std::move(part));
    defineBlock("UNBENUTZT", std::move(parts));

    // Only the layers beginning with L: the block keeps its layer.
    EXPECT_EQ(run({"PURGE", "LA", "l*"}), 0);
    EXPECT_TRUE(db().findLayer("LEER").isNull());
    EXPECT_FALSE(db().findLayer("NUR_BLOCK").isNull());
    // Everything: the block goes, then the layer only it used.
    EXPECT_EQ(run({"PURGE", "", ""}), 0);
    EXPECT_TRUE(said("1 block(s) deleted."));
    EXPECT_TRUE(db().findBlock("UNBENUTZT").isNull());
    EXPECT_TRUE(db().findLayer("NUR_BLOCK").isNull());
    EXPECT_FALSE(db().findLayer("VOLL").isNull());
    EXPECT_FALSE(db().findLayer("0").isNull());
    EXPECT_EQ(run({"PURGE", "B", "*"}), 0);
    EXPECT_TRUE(said("No unreferenced blocks found."));
}

// A chain of blocks, each inserting the next, the first inserted by nothing: every block goes,
// one a round, the last taking the layer only it used with it; the rounds come from one count of
// the drawing's uses (a chain of thousands of blocks once took a walk over the drawing a round).
TEST_F(ModifyCommands, PurgeTakesAChainOfBlocksRoundAfterRound)
{
    ensureLayer("KETTE");
    constexpr int kChain = 5;
    std::vector<ObjectId> chain(kChain);
    for (int i = kChain - 1; i >= 0; --i) {
        std::vector<std::unique_ptr<host::db::Entity>> parts;
        if (i + 1 < kChain) {
            parts.push_back(std::make_unique<host::db::BlockReference>(Point3d(), chain[i + 1]));
        } else {
            auto last = std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0));
            last->setDatabaseDefaults(db());
            ASSERT_TRUE(last->setLayer("KETTE"));
            parts.push_back(std::move(last));
        }
        chain[i] = defineBlock("K" + std::to_string(i), std::move(parts));
    }
    // A block a reference in the drawing inserts stays, with what it inserts.
    const ObjectId kept = defineBlock("BLEIBT", {});
    add(std::make_unique<host::db::BlockReference>(Point3d(), kept));

    std::vector<ObjectId> candidates = chain;
    candidates.push_back(kept);
    candidates.push_back(db().findLayer("KETTE"));
    const auto rounds = host::db::purgeRounds(db(), candidates);
    ASSERT_EQ(rounds.size(), static_cast<size_t>(kChain + 1));
    for (int i = 0; i < kChain; ++i)
        EXPECT_EQ(rounds[i], std::vector<ObjectId>{chain[i]}) << "round " << i;
    EXPECT_EQ(rounds.back(), std::vector<ObjectId>{db().findLayer("KETTE")});
    EXPECT_EQ(host::db::purgeableIds(db(), candidates), std::vector<ObjectId>{chain[0]});

    EXPECT_EQ(run({"PURGE", "", ""}), 0);
    EXPECT_TRUE(said("5 block(s) deleted."));
    EXPECT_TRUE(said("Deleting block \"K4\"."));
    for (int i = 0; i < kChain; ++i)
        EXPECT_TRUE(db().findBlock("K" + std::to_string(i)).isNull()) << i;
    EXPECT_TRUE(db().findLayer("KETTE").isNull());
    EXPECT_FALSE(db().findBlock("BLEIBT").isNull());
}

TEST_F(ModifyCommands, MultipleRepeatsTheCommandPastedWithIt)
{
    // One line as a palette pastes it: the space ends the command name as Enter would.
    EXPECT_EQ(run({"._MULTIPLE ._CIRCLE", "0,0", "1", "5,0", "2", "#esc"}), 0);
    EXPECT_EQ(all<host::db::Circle>().size(), 2u);
    // The run ends with the script, quietly.
    EXPECT_EQ(run({"MULTIPLE", "LINE", "0,0", "1,0", "", "0,5", "1,5", ""}), 0);
    EXPECT_EQ(all<host::db::Line>().size(), 2u);
    EXPECT_EQ(run({"MULTIPLE", "NICHTDA"}), 1);
    EXPECT_TRUE(said("Unknown command \"NICHTDA\"."));
}

} // namespace
