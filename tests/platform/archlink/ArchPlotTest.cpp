// Walls as the host's plot draws them: the faces cut where anchored openings pass through, the
// cuts closed across the wall.
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/PlotPicture.h"
#include "tests/platform/host/editor/PlotStrokes.h"

#include <gtest/gtest.h>

namespace {

using host::db::Database;
using host::db::ObjectId;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

ObjectId appendPlotWall(Database& db, const Point3d& start, const Point3d& end)
{
    AecDbWall wall;
    EXPECT_TRUE(wall.set(start, end, Vector3d(0, 0, 1)));
    EXPECT_TRUE(wall.setInstanceWidth(200.0));
    EXPECT_TRUE(wall.setBaseHeight(2500.0));
    return wall.append(&db);
}

template <typename Opening>
void appendPlotOpening(Database& db, ObjectId wall, const Point3d& at, double width, bool flipX)
{
    Opening opening;
    opening.setLocation(at);
    ASSERT_TRUE(opening.setWidth(width));
    ASSERT_TRUE(opening.setHeight(1000.0));
    if (!wall.isNull()) {
        AecDbAnchorOpeningBaseToWall anchor(wall);
        anchor.setFlipX(flipX);
        opening.setAnchor(anchor);
    }
    ASSERT_FALSE(opening.append(&db).isNull());
}

TEST(ArchPlot, AWallIsCutWhereItsOpeningsPassThrough)
{
    Database db;
    // A wall 5 m along x, 200 thick on its centre line; a door 1000..2010, a window placed from
    // its far end back (flipped) over 3000..4200, and a window standing free across the wall,
    // which cuts nothing.
    const ObjectId wall = appendPlotWall(db, Point3d(0, 0, 0), Point3d(5000, 0, 0));
    appendPlotOpening<AecDbDoor>(db, wall, Point3d(1000, 0, 0), 1010, false);
    appendPlotOpening<AecDbWindow>(db, wall, Point3d(4200, 0, 900), 1200, true);
    appendPlotOpening<AecDbWindow>(db, ObjectId(), Point3d(2500, 0, 900), 300, false);
    // A wall without openings keeps its whole outline.
    appendPlotWall(db, Point3d(0, 3000, 0), Point3d(5000, 3000, 0));

    host::editor::PlotPicture picture;
    host::editor::collectPlotPicture(db, db.modelSpaceId(), {}, picture);
    for (const double face : {100.0, -100.0}) {
        SCOPED_TRACE(face);
        EXPECT_TRUE(plottest::strokeRuns(picture, Point2d(0, face), Point2d(1000, face)));
        EXPECT_TRUE(plottest::strokeRuns(picture, Point2d(2010, face), Point2d(3000, face)));
        EXPECT_TRUE(plottest::strokeRuns(picture, Point2d(4200, face), Point2d(5000, face)));
        EXPECT_FALSE(plottest::strokeRuns(picture, Point2d(0, face), Point2d(5000, face)));
        EXPECT_TRUE(
            plottest::strokeRuns(picture, Point2d(0, 3000 + face), Point2d(5000, 3000 + face)));
    }
    // Closed across at the ends and at either side of each opening.
    for (const double at : {0.0, 1000.0, 2010.0, 3000.0, 4200.0, 5000.0})
        EXPECT_TRUE(plottest::strokeRuns(picture, Point2d(at, 100), Point2d(at, -100))) << at;
    EXPECT_FALSE(plottest::strokeRuns(picture, Point2d(2500, 100), Point2d(2500, -100)));
    EXPECT_TRUE(picture.notPrinted.empty());
}

} // namespace
