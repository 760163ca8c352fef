// A pre-wall changed as a whole: its fixings and accessories follow a change of depth.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"

#include <gtest/gtest.h>

using namespace bathsuite::walls;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class PreWallEditing : public WallTestDrawing {
protected:
    PreWallEditing() : WallTestDrawing("bathsuite_prewall_editing") {}

    // A part of the wall at the point.
    ObjectId partAt(CVorwand& wall, const char* trade, const char* component, Point3d at)
    {
        const ObjectId id = addPart(wall, trade, component);
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        EXPECT_TRUE(reference.ok());
        reference->setPosition(at);
        return id;
    }

    static Point3d positionOf(ObjectId id)
    {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        return reference.ok() ? reference->position() : Point3d(-1, -1, -1);
    }
};

TEST_F(PreWallEditing, PartsOfTheMovedHalfFollowTheDepth)
{
    // The test wall runs along X from (1000, 2000) with its front towards -Y; the depth grows
    // from 200 to 250, so the old middle lies 100 in front of the back line.
    const struct {
        const char* name;
        bool frontHalf;
        double fixingY;    // a fixing 150 in front of the back line
        double accessoryY; // an accessory 80 in front of it
    } rows[] = {
        {"front half moves forward", true, 2000 - 200, 2000 - 80},
        {"back half moves back", false, 2000 - 150, 2000 - 30},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        placeTestWall(wall);
        wall.depth = 250;
        wall.assignNewNumber();
        ASSERT_TRUE(wall.draw());
        const ObjectId fixing = partAt(wall, "S", "BEFEST", Point3d(1500, 1850, 300));
        const ObjectId accessory = partAt(wall, "S", "BTZUB", Point3d(1600, 1920, 400));
        // A part of another trade stays where it is.
        const ObjectId other = partAt(wall, "A", "VWÄNDE", Point3d(1700, 1850, 0));
        wall.moveAttachedParts(50, row.frontHalf);
        EXPECT_NEAR(positionOf(fixing).y, row.fixingY, 1e-9);
        EXPECT_NEAR(positionOf(fixing).x, 1500, 1e-9);
        EXPECT_NEAR(positionOf(fixing).z, 300, 1e-9);
        EXPECT_NEAR(positionOf(accessory).y, row.accessoryY, 1e-9);
        EXPECT_NEAR(positionOf(other).y, 1850, 1e-9);
    }
}

} // namespace
