// Tests of ARC through three points and BLOCK from selected objects.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"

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

} // namespace
