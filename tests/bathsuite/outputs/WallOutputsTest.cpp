// Mounting plans: the viewport properties, the room around a wall's body and the fit of a
// viewport's view to it.
#include "bathsuite/outputs/WallOutputs.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

using bathsuite::outputs::fitViewportToExtents;
using bathsuite::outputs::grownExtents;
using bathsuite::outputs::parseViewportProps;
using bathsuite::outputs::setupWallViewports;
using bathsuite::outputs::standardViewScale;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Extents3d;
using host::geom::Point3d;
using host::geom::Vector3d;

TEST(ViewportProps, NameTheViewAndSwitchLabelsAndDimensions)
{
    const double r3 = 1.0 / std::sqrt(3.0);
    const struct {
        const char* value;
        Vector3d direction;
        bool positions;
        bool dimensions;
    } cases[] = {
        {"SO|1|1|", {r3, -r3, r3}, true, true},
        {"XY|0|0|", {0, -1, 0}, false, false}, // unknown names look from the front
        {"TOP|1|0|", {0, 0, 1}, true, false},
        {"NW|0|1|", {-r3, r3, r3}, false, true},
        {"LEFT|2|-1|", {-1, 0, 0}, true, false}, // a number above 0 switches on
        {"BACK", {0, 1, 0}, false, false},       // missing fields are off
    };
    for (const auto& c : cases) {
        Vector3d direction(9, 9, 9);
        bool positions = false;
        bool dimensions = true;
        EXPECT_TRUE(parseViewportProps(c.value, direction, positions, dimensions)) << c.value;
        EXPECT_TRUE(direction.isEqualTo(c.direction)) << c.value;
        EXPECT_EQ(positions, c.positions) << c.value;
        EXPECT_EQ(dimensions, c.dimensions) << c.value;
    }
    // Without a value: both switches off, the direction the caller had.
    Vector3d kept(0.6, 0.8, 0);
    bool positions = true;
    bool dimensions = true;
    EXPECT_FALSE(parseViewportProps("", kept, positions, dimensions));
    EXPECT_TRUE(kept.isEqualTo(Vector3d(0.6, 0.8, 0)));
    EXPECT_FALSE(positions);
    EXPECT_FALSE(dimensions);
}

TEST(MountingPlan, BodyExtentsGrowByATenthOnBothSides)
{
    const Extents3d grown = grownExtents(Extents3d(Point3d(0, 0, 0), Point3d(1000, 100, 2000)));
    EXPECT_TRUE(grown.maxPoint().isEqualTo(Point3d(1100, 110, 2200)));
    EXPECT_TRUE(grown.minPoint().isEqualTo(Point3d(-110, -11, -220)));
}

TEST(MountingPlan, AViewportFitsTheExtentsByTheirHeightOrTheirWidth)
{
    host::db::Viewport vp;
    vp.setWidth(200);
    vp.setHeight(100);
    // From the front the extents are 1000 wide (x) and 2000 high (z): taller than the viewport,
    // so their height fills it, centred on their middle.
    ASSERT_TRUE(vp.setViewDirection(Vector3d(0, -1, 0)));
    fitViewportToExtents(vp, Extents3d(Point3d(0, 0, 0), Point3d(1000, 100, 2000)));
    EXPECT_NEAR(vp.viewHeight(), 2000, 1e-9);
    EXPECT_NEAR(vp.viewCenter().x, 500, 1e-9);
    EXPECT_NEAR(vp.viewCenter().y, 1000, 1e-9);
    // From above they are 1000 by 100: wider than the viewport, so the width decides:
    // 100 * (1000 / 100) / (200 / 100) = 500.
    ASSERT_TRUE(vp.setViewDirection(Vector3d(0, 0, 1)));
    fitViewportToExtents(vp, Extents3d(Point3d(0, 0, 0), Point3d(1000, 100, 2000)));
    EXPECT_NEAR(vp.viewHeight(), 500, 1e-9);
    EXPECT_NEAR(vp.viewCenter().x, 500, 1e-9);
    EXPECT_NEAR(vp.viewCenter().y, 50, 1e-9);
}

TEST(MountingPlan, ALayoutWithOnlyItsPaperViewportIsLeftAsItWas)
{
    host::db::Database db;
    auto sheet = host::db::createLayout(db, "Installationswand 1");
    ASSERT_TRUE(sheet);
    ObjectId body;
    {
        ObjectPtr<host::db::BlockTableRecord> model(db.modelSpaceId(),
                                                    host::db::OpenMode::ForWrite);
        auto added = model->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1000, 0, 2000)));
        ASSERT_TRUE(added);
        body = *added;
    }
    const std::vector<ObjectId> viewports = host::db::layoutViewports(*sheet);
    ASSERT_EQ(viewports.size(), 1u);
    auto state = [&] {
        ObjectPtr<host::db::Viewport> paper(viewports.front());
        std::ostringstream out;
        out << paper->viewDirection().x << "," << paper->viewDirection().y << ","
            << paper->viewDirection().z << "|" << paper->viewCenter().x << ","
            << paper->viewCenter().y << "|" << paper->viewHeight() << "|" << paper->isOn() << "|"
            << paper->frozenLayers().size();
        return out.str();
    };
    const std::string before = state();
    // Prepared, with nothing to prepare: the paper viewport keeps its view.
    EXPECT_TRUE(setupWallViewports(*sheet, Vector3d(0, -1, 0), body, 1));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(host::db::layoutViewports(*sheet), viewports);
}

TEST(WallOutputs, ViewsTakeTheUsualScaleThatLetsThemFit)
{
    // Model units a view needs per sheet unit, and the scale it is printed at.
    const std::pair<double, double> cases[] = {
        {0.3, 0.5},   {1.0, 1.0},   {1.2, 2.0},    {4.0, 5.0},     {9.9, 10.0},
        {10.0, 10.0}, {11.0, 15.0}, {16.0, 20.0},  {18.4, 20.0},   {21.0, 25.0},
        {26.0, 50.0}, {60.0, 75.0}, {80.0, 100.0}, {120.0, 150.0}, {20.0 * (1 + 1e-12), 20.0}};
    for (const auto& [needed, scale] : cases)
        EXPECT_DOUBLE_EQ(standardViewScale(needed), scale) << needed;
    EXPECT_DOUBLE_EQ(standardViewScale(0.0), 1.0);
}
