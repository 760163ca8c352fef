// The wall connection list: connections to walls above or below are dropped, a second query
// starts afresh, and indices outside the connections give nothing.
#include "housedesk/building/WallConnectionList.h"

#include "tests/housedesk/RoomCaptureFixture.h"

#include <gtest/gtest.h>

namespace housedesk::rooms::test {
namespace {

using building::CWallConnectionList;

class WallConnectionListTest : public HousedeskRoomCapture {
protected:
    WallConnectionListTest() : HousedeskRoomCapture("housedesk_wall_connection_list") {}
};

TEST_F(WallConnectionListTest, OnlyWallsOverlappingInHeightCount)
{
    // An L on the ground floor; above its corner, a wall standing exactly on the first one's
    // top (2600), and one whose range reaches into it.
    const ObjectId a = wall({0, 0, 0}, {4000, 0, 0}, 240);
    const ObjectId b = wall({4000, 0, 0}, {4000, 3000, 0}, 240);
    const ObjectId above = wall({4000, 0, 2600}, {4000, -3000, 2600}, 240);
    const ObjectId reaching = wall({4000, 0, 2500}, {7000, 0, 2500}, 240);
    CWallConnectionList list;
    ASSERT_EQ(list.query(a), 2);
    std::vector<ObjectId> others{list.connectedWall(0), list.connectedWall(1)};
    EXPECT_NE(std::find(others.begin(), others.end(), b), others.end());
    EXPECT_NE(std::find(others.begin(), others.end(), reaching), others.end());
    EXPECT_EQ(std::find(others.begin(), others.end(), above), others.end());
    const int atB = list.connectedWall(0) == b ? 0 : 1;
    EXPECT_EQ(list.referingType(atB), 3);
    EXPECT_EQ(list.referedType(atB), 1);
    EXPECT_EQ(list.findReferingType(3), 0);
    EXPECT_EQ(list.findReferingType(2), -1);

    // A second query drops the first's results: above the L only the reaching wall counts.
    ASSERT_EQ(list.query(above), 1);
    EXPECT_EQ(list.connectedWall(0), reaching);
    // Indices outside the connections give nothing.
    EXPECT_TRUE(list.connectedWall(1).isNull());
    EXPECT_EQ(list.referingType(-1), 0);
    EXPECT_EQ(list.referedType(5), 0);
    EXPECT_EQ(list.query(ObjectId()), 0);
}

} // namespace
} // namespace housedesk::rooms::test
