// The objects linked to another by a handle in their extended data are found as the drawing
// changes: appended, relinked, erased and brought back by undo.
#include "platform/host/db/LinkIndex.h"
#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

using namespace host::db;
using host::geom::Point3d;

namespace {

class LinkIndexTest : public ::testing::Test {
protected:
    LinkIndexTest()
    {
        setWorkingDatabase(&db);
        db.registerApp("TARVEX");
        db.clearUndo();
    }
    ~LinkIndexTest() override { setWorkingDatabase(nullptr); }

    ObjectId addLine(double x)
    {
        tvx::Result<ObjectId> id =
            db.appendToModelSpace(std::make_unique<Line>(Point3d(x, 0, 0), Point3d(x, 10, 0)));
        EXPECT_TRUE(id.ok());
        return *id;
    }
    void link(ObjectId from, ObjectId to)
    {
        ObjectPtr<Line>(from, OpenMode::ForWrite)
            ->setXData({TypedValue(1001, "TARVEX"), TypedValue(1005, to.handle())});
    }

    Database db;
};

} // namespace

TEST_F(LinkIndexTest, FollowsLinksThroughChangesErasureAndUndo)
{
    const ObjectId wall = addLine(0);
    const ObjectId other = addLine(1);
    const ObjectId early = addLine(2);
    link(early, wall);
    // Built at the first question from what the drawing holds.
    EXPECT_EQ(objectsLinkingTo(db, wall.handle()), std::vector<ObjectId>{early});

    // Kept up to date afterwards: a new link, a link moved to another object.
    const ObjectId late = addLine(3);
    link(late, wall);
    EXPECT_EQ(objectsLinkingTo(db, wall.handle()), (std::vector<ObjectId>{early, late}));
    link(early, other);
    EXPECT_EQ(objectsLinkingTo(db, wall.handle()), std::vector<ObjectId>{late});
    EXPECT_EQ(objectsLinkingTo(db, other.handle()), std::vector<ObjectId>{early});

    // Erased objects are not found; undo brings the erased one and the old link back.
    db.beginUndoGroup();
    ObjectPtr<Line>(late, OpenMode::ForWrite)->erase();
    db.endUndoGroup();
    EXPECT_TRUE(objectsLinkingTo(db, wall.handle()).empty());
    db.beginUndoGroup();
    link(early, wall);
    db.endUndoGroup();
    ASSERT_TRUE(db.undoLast());
    EXPECT_EQ(objectsLinkingTo(db, other.handle()), std::vector<ObjectId>{early});
    ASSERT_TRUE(db.undoLast());
    EXPECT_EQ(objectsLinkingTo(db, wall.handle()), std::vector<ObjectId>{late});
    EXPECT_TRUE(objectsLinkingTo(db, Handle()).empty());
}
