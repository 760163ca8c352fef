// Tests of ARC through three points and BLOCK from selected objects.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "tests/support/NestedBlocksDrawing.h"

#include <cmath>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

class ArcAndBlockCommands : public HostFixture {};

TEST_F(ArcAndBlockCommands, ArcRunsThroughItsThreePoints)
{
    // Counter-clockwise (second point left of the chord) and clockwise: both give the quarter
    // circle about the origin from (10,0) to (0,10).
    EXPECT_EQ(run({"ARC", "10,0", "7.0710678118654755,7.0710678118654755", "0,10"}), 0);
    EXPECT_EQ(run({"CECOLOR", "1", "ARC", "0,10", "7.0710678118654755,7.0710678118654755", "10,0"}),
              0);
    const auto ids = modelSpace();
    ASSERT_EQ(ids.size(), 2u);
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Arc> arc(id);
        ASSERT_TRUE(arc);
        EXPECT_TRUE(arc->center().isEqualTo(Point3d(0, 0, 0), host::geom::Tol(1e-9, 1e-9)));
        EXPECT_NEAR(arc->radius(), 10.0, 1e-9);
        EXPECT_NEAR(arc->startAngle(), 0.0, 1e-9);
        EXPECT_NEAR(arc->endAngle(), M_PI / 2, 1e-9);
    }
    ObjectPtr<host::db::Arc> second(ids[1]);
    EXPECT_EQ(second->colorIndex(), 1);
    // Three points on one line make no arc.
    EXPECT_EQ(run({"ARC", "0,0", "1,1", "2,2"}), 1);
    EXPECT_EQ(modelSpace().size(), 2u);
}

TEST_F(ArcAndBlockCommands, BlockTakesTheObjectsIntoADefinition)
{
    const ObjectId a = add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    const ObjectId b = add(std::make_unique<host::db::Line>(Point3d(10, 0, 0), Point3d(10, 5, 0)));
    EXPECT_EQ(run({"BLOCK", "TEIL", "0,0", "W", "-1,-1", "11,6", "", "INSERT", "TEIL", "100,100",
                   "1", "1", "90"}),
              0);
    // The objects left the drawing; the reference shows them turned about its point.
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(b.isErased());
    const ObjectId block = db().findBlock("TEIL");
    ASSERT_FALSE(block.isNull());
    ObjectPtr<host::db::BlockTableRecord> def(block);
    ASSERT_EQ(def->entityIds().size(), 2u);
    def.close();
    ASSERT_EQ(modelSpace().size(), 1u);
    ObjectPtr<host::db::BlockReference> ref(modelSpace().front());
    ASSERT_TRUE(ref);
    EXPECT_TRUE(Point3d(10, 5, 0)
                    .transformedBy(ref->blockTransform())
                    .isEqualTo(Point3d(95, 110, 0), host::geom::Tol(1e-9, 1e-9)));
    ref.close();

    // An existing block is kept unless the user says to redefine it.
    add(std::make_unique<host::db::Line>(Point3d(0, 50, 0), Point3d(1, 50, 0)));
    EXPECT_EQ(run({"BLOCK", "TEIL", ""}), 0);
    def.open(block);
    EXPECT_EQ(def->entityIds().size(), 2u);
    def.close();
    EXPECT_EQ(run({"BLOCK", "TEIL", "Yes", "0,0", "0.5,50", ""}), 0);
    def.open(block);
    EXPECT_EQ(def->entityIds().size(), 1u);
    def.close();
    // A block in millimetres placed in a drawing in metres is scaled to a thousandth.
    def.open(block, host::db::OpenMode::ForWrite);
    def->setBlockInsertUnits(4);
    def.close();
    db().setInsunits(6);
    EXPECT_EQ(run({"INSERT", "TEIL", "0,0", "2", "1", "0"}), 0);
    ObjectPtr<host::db::BlockReference> metres(modelSpace().back());
    EXPECT_NEAR(metres->scaleFactors().sx, 0.002, 1e-12);
    EXPECT_NEAR(metres->scaleFactors().sy, 0.001, 1e-12);
    metres.close();
    db().setInsunits(4);

    // Without objects, or with a name no block may have, nothing is made.
    EXPECT_EQ(run({"BLOCK", "LEER", "0,0", ""}), 1);
    EXPECT_TRUE(db().findBlock("LEER").isNull());
    EXPECT_EQ(run({"BLOCK", "A<B"}), 1);
}

// INSERT places and turns the block in the user's system: rotation 0 runs along the user X
// axis, a typed angle and an angle shown by a second point count from it, and a tilted system
// takes the block into its plane. In world coordinates the typed angle stays as typed.
TEST_F(ArcAndBlockCommands, InsertPlacesAndTurnsTheBlockInTheUserSystem)
{
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    ASSERT_EQ(run({"BLOCK", "TEIL", "0,0", "W", "-1,-1", "11,1", ""}), 0);
    struct Case {
        const char* name;
        std::vector<std::string> ucs;
        const char* rotation;
        Point3d at, tip; // the insertion point and the block's point 10,0 in the drawing
        double angle;
    };
    const double r3 = std::sqrt(3.0);
    const Case cases[] = {
        {"turned, typed",
         {"UCS", "Z", "90"},
         "30",
         {-200, 100, 0},
         {-200 - 5, 100 + 5 * r3, 0},
         2 * M_PI / 3},
        {"turned, by a point", {"UCS", "Z", "90"}, "100,300", {-200, 100, 0}, {-210, 100, 0}, M_PI},
        {"moved, typed", {"UCS", "1000,500"}, "90", {1100, 700, 0}, {1100, 710, 0}, M_PI / 2},
        {"tilted", {"UCS", "X", "90"}, "90", {100, 0, 200}, {100, 0, 210}, M_PI / 2},
        {"world, typed", {}, "300", {100, 200, 0}, {105, 200 - 5 * r3, 0}, 5 * M_PI / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = {"UCS", "World"};
        lines.insert(lines.end(), c.ucs.begin(), c.ucs.end());
        for (const char* answer : {"INSERT", "TEIL", "100,200", "1", "1", c.rotation})
            lines.push_back(answer);
        ASSERT_EQ(run(lines), 0);
        ObjectPtr<host::db::BlockReference> ref(modelSpace().back());
        ASSERT_TRUE(ref);
        const host::geom::Tol tol(1e-9, 1e-9);
        EXPECT_TRUE(ref->position().isEqualTo(c.at, tol))
            << ref->position().x << "," << ref->position().y << "," << ref->position().z;
        EXPECT_TRUE(Point3d(10, 0, 0).transformedBy(ref->blockTransform()).isEqualTo(c.tip, tol));
        EXPECT_NEAR(std::remainder(ref->rotation() - c.angle, 2 * M_PI), 0.0, 1e-9);
    }
    // In world coordinates the angle is kept as the user typed it, not reduced to another turn.
    ObjectPtr<host::db::BlockReference> world(modelSpace().back());
    EXPECT_DOUBLE_EQ(world->rotation(), 300.0 * M_PI / 180.0);
}

// BLOCK under a moved and turned user system defines the block in that system: the objects drawn
// there come back where they were when the block is placed at its base point with rotation 0,
// and the definition holds them as the user drew them, from the base point along the user X axis.
TEST_F(ArcAndBlockCommands, BlockDefinesTheBlockInTheUserSystem)
{
    ASSERT_EQ(
        run({"UCS",    "1000,500", "UCS",     "Z",       "90", "LINE",    "200,300", "210,300",
             "",       "BLOCK",    "TEIL",    "200,300", "W",  "190,290", "220,310", "",
             "INSERT", "TEIL",     "200,300", "1",       "1",  "0"}),
        0);
    const host::geom::Tol tol(1e-9, 1e-9);
    ObjectPtr<host::db::BlockTableRecord> def(db().findBlock("TEIL"));
    ASSERT_TRUE(def);
    ASSERT_EQ(def->entityIds().size(), 1u);
    ObjectPtr<host::db::Line> inside(def->entityIds().front());
    ASSERT_TRUE(inside);
    EXPECT_TRUE((inside->start() - def->origin()).isEqualTo(host::geom::Vector3d(0, 0, 0), tol));
    EXPECT_TRUE((inside->end() - def->origin()).isEqualTo(host::geom::Vector3d(10, 0, 0), tol));
    const Point3d end = inside->end();
    inside.close();
    def.close();
    // The user's 200,300 is the world's 700,700; the user X axis runs along the world's Y.
    ASSERT_EQ(modelSpace().size(), 1u);
    ObjectPtr<host::db::BlockReference> ref(modelSpace().front());
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->position().isEqualTo(Point3d(700, 700, 0), tol));
    EXPECT_TRUE(end.transformedBy(ref->blockTransform()).isEqualTo(Point3d(700, 710, 0), tol));
}

// BLOCK never makes a block insert itself: redefining B0 from objects that hold a reference to
// B0, or to B1 which inserts B0, is refused before anything changes; from a circle it is
// redefined, and what references it stays of finite expansion.
TEST_F(ArcAndBlockCommands, BlockRefusesToMakeABlockInsertItself)
{
    const ObjectId b0 = tvxtest::addNestedBlock(db(), "B0");
    ASSERT_TRUE(tvxtest::appendTo(
        b0, std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0))));
    const ObjectId b1 = tvxtest::addNestedBlock(db(), "B1");
    ASSERT_TRUE(tvxtest::appendTo(b1, std::make_unique<host::db::BlockReference>(Point3d(), b0)));
    const ObjectId direct = add(std::make_unique<host::db::BlockReference>(Point3d(100, 0, 0), b0));
    const ObjectId through =
        add(std::make_unique<host::db::BlockReference>(Point3d(200, 0, 0), b1));
    const ObjectId circle = add(
        std::make_unique<host::db::Circle>(Point3d(300, 0, 0), host::geom::Vector3d::kZAxis, 5));
    const struct {
        const char* pick;
        const char* said;
    } refused[] = {
        {"105,0", "Block \"B0\" not redefined: a reference to it among the objects would make "
                  "it insert itself."},
        {"205,0", "Block \"B0\" not redefined: \"B1\" among the objects inserts it, and it "
                  "would insert itself."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.pick);
        EXPECT_EQ(run({"BLOCK", "B0", "Yes", "0,0", c.pick, ""}), 1);
        EXPECT_TRUE(said(c.said));
        ObjectPtr<host::db::BlockTableRecord> kept(b0);
        ASSERT_EQ(kept->entityIds().size(), 1u);
        EXPECT_TRUE(ObjectPtr<host::db::Line>(kept->entityIds().front()));
        kept.close();
        EXPECT_FALSE(direct.isErased());
        EXPECT_FALSE(through.isErased());
    }
    EXPECT_EQ(run({"BLOCK", "B0", "Yes", "0,0", "305,0", ""}), 0);
    EXPECT_TRUE(circle.isErased());
    ObjectPtr<host::db::BlockTableRecord> redefined(b0);
    ASSERT_EQ(redefined->entityIds().size(), 1u);
    EXPECT_TRUE(ObjectPtr<host::db::Circle>(redefined->entityIds().front()));
    redefined.close();
    EXPECT_EQ(host::db::expandedObjects(*ObjectPtr<host::db::BlockReference>(through)), 2u);
}

} // namespace
