// What a command leaves that holds a number which is no finite number is taken back with the
// whole command: the drawing stays as it was, a message names the object, and the command
// counts as failed. Typed values whose use overflows are answered at the prompt or by the
// command before anything changes; huge results that are finite are drawn.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/editor/CommandStack.h"
#include "tests/platform/host/editor/HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using host::db::BlockTableRecord;
using host::db::Circle;
using host::db::Line;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class NonFiniteCommandsTest : public HostFixture {
protected:
    std::vector<ObjectId> modelSpace()
    {
        ObjectPtr<BlockTableRecord> space(db().modelSpaceId());
        std::vector<ObjectId> live;
        for (ObjectId id : space->entityIds())
            if (!id.isErased())
                live.push_back(id);
        return live;
    }
};

} // namespace

// A command of a module that draws a line, then changes a circle to a radius that is no finite
// number: neither stays, the message names the circle.
TEST_F(NonFiniteCommandsTest, ACommandLeavingOneIsTakenBackWhole)
{
    const ObjectId before = add(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    const ObjectId circle = add(std::make_unique<Circle>(Point3d(5, 5, 0), Vector3d::kZAxis, 1.0));
    ed().commandStack().addCommand("T", "OVERFLOW", "", 0, [&] {
        (void)db().appendToModelSpace(std::make_unique<Line>(Point3d(0, 10, 0), Point3d(1, 10, 0)));
        ObjectPtr<Circle> c(circle, host::db::OpenMode::ForWrite);
        c->setRadius(c->radius() * 1e300 * 1e300);
    });
    EXPECT_EQ(run({"OVERFLOW"}), 1);
    EXPECT_TRUE(said("OVERFLOW refused: the CIRCLE " + circle.handle().toString() +
                     " would hold a number beyond a double's range (group 40); the drawing is "
                     "unchanged."));
    EXPECT_EQ(modelSpace(), (std::vector<ObjectId>{before, circle}));
    EXPECT_EQ(ObjectPtr<Circle>(circle)->radius(), 1.0);
}

// Prompts answer what a typed value cannot be used for: an angle of any size, two points
// further apart than a double holds.
TEST_F(NonFiniteCommandsTest, PromptsAnswerValuesAtTheLimits)
{
    std::vector<double> angles;
    std::vector<int> statuses;
    ed().commandStack().addCommand("T", "ASKANGLE", "", 0, [&] {
        auto angle = ed().getAngle("Angle: ");
        statuses.push_back(static_cast<int>(angle.status));
        angles.push_back(angle.value);
    });
    ed().commandStack().addCommand("T", "ASKDIST", "", 0, [&] {
        auto dist = ed().getDist("Distance: ");
        statuses.push_back(static_cast<int>(dist.status));
    });
    // 1e308 = 360 k + 296 and -1e308 = -(360 k + 296), as the integers the doubles are; 725
    // is two turns and 5 degrees.
    EXPECT_EQ(run({"ASKANGLE", "1e308", "ASKANGLE", "-1e308", "ASKANGLE", "725", "ASKANGLE", "90"}),
              0);
    ASSERT_EQ(angles.size(), 4u);
    EXPECT_NEAR(angles[0], 296.0 * M_PI / 180.0, 1e-15);
    EXPECT_NEAR(angles[1], -296.0 * M_PI / 180.0, 1e-15);
    EXPECT_NEAR(angles[2], 5.0 * M_PI / 180.0, 1e-15);
    EXPECT_EQ(angles[3], M_PI / 2);
    statuses.clear();
    EXPECT_EQ(run({"ASKDIST", "-1e308,0", "1e308,0"}), 1);
    EXPECT_TRUE(said("The two points lie further apart than a number holds."));
    EXPECT_EQ(statuses, std::vector<int>{static_cast<int>(host::editor::PromptStatus::Cancel)});
}
