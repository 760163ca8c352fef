// Tests of connection tag reading, route sizes, the connector box angle and the node dot.
#include "plantools/connect/engine/RouteGeometry.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using host::geom::Point3d;

namespace {

constexpr double kPi = std::numbers::pi;

ConnectionSettingsSnapshot settingsInUnit(double unit)
{
    ConnectionSettingsSnapshot s;
    s.drawingUnit = unit;
    s.fitScaleRead = 20.0;
    s.fitScale = 20.0 * unit;
    s.scale = 50.0;
    s.nodeDiameter = 0.8;
    s.chamferFactor = 1.5;
    s.jump = 30;
    s.back = -4;
    s.tolerance = 10.0;
    return s;
}

} // namespace

TEST(RouteTag, BoxFactorNodeAndChamfer)
{
    struct Case {
        const char* tag;
        double boxFactor;
        bool node;
        bool chamfer;
    };
    const std::vector<Case> cases = {
        {"VLA1.00K", 1.0, true, false},  {"RLA2.50k", 2.5, true, false},
        {"VLA0.75F", 0.75, false, true}, {"VLA1.25f", 1.25, false, true},
        {"VL_____K", 1.0, true, false},  {"VLA2.50", 1.0, false, false},
        {"VLA3.00X", 3.0, false, false}, {"VL", 1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const tRouteTag tag = readRouteTag(c.tag);
        EXPECT_DOUBLE_EQ(tag.boxFactor, c.boxFactor);
        EXPECT_EQ(tag.node, c.node);
        EXPECT_EQ(tag.chamfer, c.chamfer);
    }
}

TEST(RouteTag, SizesOfOneRoute)
{
    struct Case {
        const char* tag;
        int viaBox;
        double unit;
        tRouteQuantities expected;
    };
    // box = factor x 20 x unit; chamfer = 8 x 1.5 x unit; node = 50 x 0.8 x unit;
    // jump 30, back -4, tolerance 10 and fitting length 3 x 20, each times the unit.
    const std::vector<Case> cases = {
        {"VLA1.00K", 1, 1.0, {20.0, 0.0, 40.0, 30.0, -4.0, 10.0, 60.0}},
        {"VLA2.50K", 1, 10.0, {500.0, 0.0, 400.0, 300.0, -40.0, 100.0, 600.0}},
        {"VL_____K", 0, 1.0, {0.0, 0.0, 40.0, 30.0, -4.0, 10.0, 60.0}},
        {"VLA1.00F", 1, 0.001, {0.02, 0.012, 0.0, 0.03, -0.004, 0.01, 0.06}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const tRouteQuantities q =
            computeRouteQuantities(settingsInUnit(c.unit), c.tag, c.viaBox, 8);
        EXPECT_NEAR(q.boxSize, c.expected.boxSize, 1e-12);
        EXPECT_NEAR(q.chamferLength, c.expected.chamferLength, 1e-12);
        EXPECT_NEAR(q.nodeDiameter, c.expected.nodeDiameter, 1e-12);
        EXPECT_NEAR(q.jumpHeight, c.expected.jumpHeight, 1e-12);
        EXPECT_NEAR(q.backOffset, c.expected.backOffset, 1e-12);
        EXPECT_NEAR(q.toleranceLength, c.expected.toleranceLength, 1e-12);
        EXPECT_NEAR(q.fittingLength, c.expected.fittingLength, 1e-12);
    }
}

TEST(ConnectorBoxAngle, BackSideOrTowardsThePoint)
{
    struct Case {
        const char* name;
        Point3d point;
        int back;
        int directionMode;
        int result;
        double angle;
    };
    const double route = 0.3;
    const std::vector<Case> cases = {
        {"back to one side", {0, 100, 0}, 2, 0, 1, route + kPi / 2},
        {"back to the other side", {0, 100, 0}, -2, 0, 1, route - kPi / 2},
        {"no back: towards the point", {-100, 0, 0}, 0, 0, 1, kPi},
        {"vertical first: towards the point", {0, -100, 50}, 2, 1, 1, -kPi / 2},
        {"point within the tolerance", {6, 7, 0}, 2, 0, 0, 0.0},
        {"point straight below", {0, 0, -500}, 0, 1, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double angle = 0.0;
        EXPECT_EQ(
            getConnectorBoxAngle({0, 0, 0}, c.point, route, c.back, c.directionMode, 10.0, angle),
            c.result);
        EXPECT_NEAR(angle, c.angle, 1e-12);
    }
}

TEST(NodeDot, FilledDiscOfTwiceTheWidth)
{
    const std::unique_ptr<host::db::LwPolyline> dot = createNodeDot({10, 20, 3}, 4.0);
    ASSERT_EQ(dot->numVerts(), 2u);
    EXPECT_TRUE(dot->isClosed());
    EXPECT_EQ(dot->getPoint2dAt(0).x, 8.0);
    EXPECT_EQ(dot->getPoint2dAt(1).x, 12.0);
    EXPECT_EQ(dot->getPoint2dAt(0).y, 20.0);
    EXPECT_EQ(dot->getBulgeAt(0), 1.0);
    EXPECT_EQ(dot->getBulgeAt(1), 1.0);
    EXPECT_EQ(dot->constantWidth(), 4.0);
    EXPECT_EQ(dot->elevation(), 3.0);
}
