// Placing position labels: in front of the profile, aside away from the centre, pushed outwards
// past earlier labels, and never endlessly.
#include "bathsuite/outputs/PositionLabels.h"

#include <gtest/gtest.h>

using namespace bathsuite::outputs;
using host::geom::Point3d;
using host::geom::Vector3d;

TEST(PositionLabels, ALabelStandsInFrontOfItsProfileAndAsideAwayFromTheCentre)
{
    // Looking along +Y at a wall centred on the origin: the view's horizontal axis is Z x -v,
    // world +X.
    const LabelPlacement placed = placeProfileLabels(
        Point3d(0, 0, 0), Vector3d(0, 1, 0), {Point3d(1000, 0, 500), Point3d(-1000, 0, 500)});
    ASSERT_EQ(placed.points.size(), 2u);
    EXPECT_TRUE(placed.points[0].isEqualTo(Point3d(1050, 500, 500)));
    EXPECT_TRUE(placed.points[1].isEqualTo(Point3d(-1050, 500, 500)));
    EXPECT_EQ(placed.stuck, 0);
    EXPECT_TRUE(labelCentreOf({Point3d(0, 0, 0), Point3d(800, 0, 0), Point3d(800, 0, 400)})
                    .isEqualTo(Point3d(600, 0, 200)));
}

TEST(PositionLabels, TheSecondLabelOfOneMiddleIsPushedOutwardsUntilItClearsTheFirst)
{
    const Point3d m(1000, 0, 500);
    const LabelPlacement placed = placeProfileLabels(Point3d(0, 0, 0), Vector3d(0, 1, 0), {m, m});
    ASSERT_EQ(placed.points.size(), 2u);
    // Twenty steps of 10 along the direction from the centre: 200 from the first label.
    const Vector3d outward = (m - Point3d(0, 0, 0)).normal();
    EXPECT_TRUE(placed.points[1].isEqualTo(placed.points[0] + outward * 200.0));
    EXPECT_EQ(placed.stuck, 0);
}

TEST(PositionLabels, ALabelThatNoStepCanClearStopsAtTheBound)
{
    // Both profiles in the wall's centre: there is no outward direction. And two straight
    // behind one another along the view: every step moves the label along the view only.
    const LabelPlacement atCentre = placeProfileLabels(Point3d(0, 0, 0), Vector3d(0, 1, 0),
                                                       {Point3d(0, 0, 0), Point3d(0, 0, 0)});
    EXPECT_EQ(atCentre.points.size(), 2u);
    EXPECT_EQ(atCentre.stuck, 1);
    const LabelPlacement behind = placeProfileLabels(Point3d(0, -500, 0), Vector3d(0, 1, 0),
                                                     {Point3d(0, 0, 0), Point3d(0, 0, 0)});
    EXPECT_EQ(behind.stuck, 1);
}
