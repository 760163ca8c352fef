// Where a row of sprinkler heads goes along its auxiliary line, the area a room contour records
// and the sensitive part of the assistants' image windows.
#include "plantools/equipment/SprinklerAssistent.h"
#include "plantools/equipment/SprinklerRoomContour.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"

#include <gtest/gtest.h>

namespace {

using host::geom::Point3d;

std::vector<double> rowXs(const Point3d& start, const Point3d& end, int count, bool distances,
                          int a, int b, double unit, SprinklerRowError expected)
{
    std::vector<Point3d> heads;
    EXPECT_EQ(sprinklerRowPoints(start, end, count, distances, a, b, unit, heads), expected);
    std::vector<double> xs;
    for (const Point3d& p : heads) {
        EXPECT_DOUBLE_EQ(p.y, start.y);
        xs.push_back(p.x);
    }
    return xs;
}

TEST(SprinklerRow, HeadsAlongTheLine)
{
    using E = SprinklerRowError;
    const Point3d s(0, 0, 0);
    // Four heads on 10 m centred in four equal parts.
    EXPECT_EQ(rowXs(s, {10000, 0, 0}, 4, false, 0, 0, 1.0, E::None),
              (std::vector<double>{1250, 3750, 6250, 8750}));
    // Three with 500 mm from each end on 6000 mm.
    EXPECT_EQ(rowXs(s, {6000, 0, 0}, 3, true, 500, 500, 1.0, E::None),
              (std::vector<double>{500, 3000, 5500}));
    // In a centimetre drawing the distances count in drawing units of 10 mm.
    EXPECT_EQ(rowXs(s, {600, 0, 0}, 2, true, 500, 500, 0.1, E::None),
              (std::vector<double>{50, 550}));
    // Distances filling the line exactly with one head: the head at the start distance.
    EXPECT_EQ(rowXs(s, {1000, 0, 0}, 1, true, 400, 600, 1.0, E::None), (std::vector<double>{400}));
    EXPECT_TRUE(rowXs(s, {1000, 0, 0}, 2, true, 600, 600, 1.0, E::DistancesTooLong).empty());
    EXPECT_TRUE(rowXs(s, s, 2, false, 0, 0, 1.0, E::SamePoints).empty());
    EXPECT_TRUE(rowXs(s, {1000, 0, 0}, 0, false, 0, 0, 1.0, E::NoCount).empty());
    // A sloping line: the heads lie on it.
    std::vector<Point3d> heads;
    ASSERT_EQ(sprinklerRowPoints(s, {3000, 4000, 0}, 2, false, 0, 0, 1.0, heads), E::None);
    EXPECT_LT(heads[0].distanceTo({750, 1000, 0}), 1e-9);
    EXPECT_LT(heads[1].distanceTo({2250, 3000, 0}), 1e-9);
}

TEST(SprinklerRoomContour, AreaInSquareMetres)
{
    const std::vector<Point3d> room = {{0, 0, 0}, {5000, 0, 0}, {5000, 4000, 0}, {0, 4000, 0}};
    EXPECT_DOUBLE_EQ(sprinklerContourArea(room, 1.0), 20.0);
    const std::vector<Point3d> cm = {{0, 0, 0}, {0, 400, 0}, {500, 400, 0}, {500, 0, 0}};
    EXPECT_DOUBLE_EQ(sprinklerContourArea(cm, 0.1), 20.0);
    EXPECT_DOUBLE_EQ(sprinklerContourArea({{0, 0, 0}, {6000, 0, 0}, {6000, 3000, 0}}, 1.0), 9.0);
}

TEST(AssistantImages, HotAreaIsTheCentralPart)
{
    const CRect area = linkHotArea(CRect(300, 110, 760, 430));
    // 460 wide: 460 - 368 = 92 off each side; 320 high: 320 - 256 = 64.
    EXPECT_EQ(area.left, 392);
    EXPECT_EQ(area.right, 668);
    EXPECT_EQ(area.top, 174);
    EXPECT_EQ(area.bottom, 366);
}

} // namespace

namespace {

TEST(SprinklerRoomContour, BlockNamesNeverMeetAnExistingBlock)
{
    host::db::Database database;
    host::db::setWorkingDatabase(&database);
    EXPECT_EQ(uniqueContourBlockName(41), "RoomContour_41");
    // Two contours within one tick: the second name moves on past the first.
    auto* record = new host::db::BlockTableRecord("RoomContour_41");
    ASSERT_FALSE(BlockDefEinfuegen(record).isNull());
    EXPECT_EQ(uniqueContourBlockName(41), "RoomContour_42");
    host::db::setWorkingDatabase(nullptr);
}

} // namespace
