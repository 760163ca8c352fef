// Connecting two walls: an L brought to its corner, a filler wall between parallel walls, the
// cleanup radius at an end, and walls at different heights refused.
#include "housedesk/rooms/WallConnect.h"

#include "tests/housedesk/RoomCaptureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace housedesk::rooms::test {
namespace {

// Draws walls with the helpers of the capture fixture, connects them, and then reads the drawing
// again to see what changed. Ends, fillers and overrides are checked on walls opened after the
// call.
class WallConnectTest : public HousedeskRoomCapture {
protected:
    WallConnectTest() : HousedeskRoomCapture("housedesk_wall_connect") {}

    // Walks the model space and keeps the entities that open as a wall; others are passed over.
    // Fillers made by a connection are therefore included.
    static std::vector<AecDbWall> standing()
    {
        std::vector<AecDbWall> out;
        ObjectPtr<host::db::BlockTableRecord> space(host::db::workingDatabase()->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (AecDbWall w; w.open(id))
                out.push_back(w);
        return out;
    }
};

// The axes y = 0 and x = 4000 cross at (4000, 0). Each wall stops 100 short of that point, and
// only the end nearest to it moves.
TEST_F(WallConnectTest, AnLStoppingShortOfItsCornerIsBroughtToIt)
{
    const ObjectId a = wall({0, 0, 0}, {3900, 0, 0}, 240);
    const ObjectId b = wall({4000, 100, 0}, {4000, 3000, 0}, 240);
    CString message;
    EXPECT_TRUE(connectTwoWalls(a, b, message));
    EXPECT_TRUE(message.IsEmpty());
    AecDbWall wa;
    AecDbWall wb;
    ASSERT_TRUE(wa.open(a));
    ASSERT_TRUE(wb.open(b));
    EXPECT_TRUE(wa.endPoint().isEqualTo({4000, 0, 0}));
    EXPECT_TRUE(wb.startPoint().isEqualTo({4000, 0, 0}));
    // The same wall twice connects nothing.
    EXPECT_FALSE(connectTwoWalls(a, a, message));
}

TEST_F(WallConnectTest, ParallelWallsApartGetAFillerOfTheirGapOrTheirMeanWidth)
{
    // Ends facing each other across a gap of 300: the filler is min(0.75 x 300, (wA + wB) / 4).
    const struct {
        // Each row lets the other term decide: for 240 it is min(225, 120) = 120, for 500 it is
        // min(225, 250) = 225.
        double width;
        double filler;
    } cases[] = {{240, 120}, {500, 225}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // standing() counts every wall in the drawing, so the walls of the previous case must go
        // first.
        clearDrawing();
        const ObjectId a = wall({0, 0, 0}, {2000, 0, 0}, c.width);
        const ObjectId b = wall({2000, 300, 0}, {4000, 300, 0}, c.width);
        CString message;
        EXPECT_TRUE(connectTwoWalls(a, b, message));
        const std::vector<AecDbWall> walls = standing();
        ASSERT_EQ(walls.size(), 3u);
        // connectTwoWalls() does not return the filler, so it is found as the wall that is neither
        // of the two given.
        const auto filler = std::find_if(walls.begin(), walls.end(), [&](const AecDbWall& w) {
            return w.id() != a && w.id() != b;
        });
        ASSERT_NE(filler, walls.end());
        EXPECT_NEAR(filler->width(), c.filler, 1e-9);
        EXPECT_NEAR(filler->length(), 300, 1e-9);
    }
    // 100 apart or less: no filler.
    clearDrawing();
    const ObjectId a = wall({0, 0, 0}, {2000, 0, 0}, 240);
    // The gap of 80 still counts as connected: the result is true although no wall is added.
    const ObjectId b = wall({2000, 80, 0}, {4000, 80, 0}, 240);
    CString message;
    EXPECT_TRUE(connectTwoWalls(a, b, message));
    EXPECT_EQ(standing().size(), 2u);
}

// The gap is measured from A's end to B's start: 100 along and 50 across give 111.803, and a
// radius of about 112.92 stays within the limit of 200. In the second case 300 and 50 give 304.1,
// so the call returns false.
TEST_F(WallConnectTest, TheCleanupRadiusIsTheGapTimes101WithinTheLimit)
{
    const struct {
        Point3d startB;
        double radius; // 0: refused
    } cases[] = {
        // 111.803 from A's end to B's start: 1.01 times that.
        {{2100, 50, 0}, 1.01 * 111.80339887498948},
        // 304 from B's start: beyond 200; the lines' distance 300 too.
        {{2300, 50, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startB.x);
        clearDrawing();
        const ObjectId a = wall({0, 0, 0}, {2000, 0, 0}, 240);
        const ObjectId b = wall(c.startB, {c.startB.x, 2000, 0}, 240);
        EXPECT_EQ(addCleanupOverride(a, b, 200), c.radius > 0);
        AecDbWall wa;
        ASSERT_TRUE(wa.open(a));
        if (c.radius > 0) {
            // Must hold before index 0 is read. The override sits on A, at its end, since that is
            // the end facing B.
            ASSERT_EQ(wa.wallStyleOverrideCount(), 1);
            AecWallCleanupRadiusOverride override;
            ASSERT_TRUE(wa.getWallStyleOverrideAt(0, override));
            EXPECT_EQ(override.jointLocation(), AecWallCleanupRadiusOverride::kEnd);
            EXPECT_NEAR(override.cleanupRadius(), c.radius, 1e-9);
        } else {
            // A refusal must leave A without an override, not merely return false.
            EXPECT_EQ(wa.wallStyleOverrideCount(), 0);
        }
    }
}

// In plan this is an L like the one that gets connected above, with its corner at (3000, 0). B
// lies 1000 higher, so the axes never meet in space. The call then returns false and fills the
// message, whose exact German text is compared here.
TEST_F(WallConnectTest, WallsAtDifferentHeightsThatNeitherMeetNorRunParallelAreRefused)
{
    const ObjectId a = wall({0, 0, 0}, {2000, 0, 0}, 240);
    const ObjectId b = wall({3000, 500, 1000}, {3000, 3000, 1000}, 240);
    CString message;
    EXPECT_FALSE(connectTwoWalls(a, b, message));
    EXPECT_EQ(message, CString("Wände befinden sich auf unterschiedlichen Höhen."));
}

} // namespace
} // namespace housedesk::rooms::test
