// Tests of the edge search along a ray and of the settings keeper of the pipe-run command.
#include "plantools/pipes2d/EdgeSearch.h"
#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/host/editor/AcEd.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using host::db::ObjectId;
using host::geom::Point3d;
using plantools::pipes2d::findEdgeAlongRay;

namespace {

class EdgeSearch : public PipeTestHost {
protected:
    EdgeSearch() : PipeTestHost("pipes2d_edges") {}
};

TEST_F(EdgeSearch, FindsTheFirstLineBeyondTheStartsOwn)
{
    // The start lies on an edge of its own pipe; an arc and then a skewed line lie ahead.
    ADS_LINECLASS own({0, -50, 0}, {0, 50, 0});
    own.Make();
    ADS_ARCCLASS arc;
    arc.m_center = {40, 0, 0};
    arc.m_radius = 10;
    arc.m_startAngle = 2;
    arc.m_endAngle = 4.5;
    arc.Make();
    ADS_LINECLASS edge({100, -50, 0}, {110, 50, 0});
    const ObjectId edgeId = edge.Make();
    ObjectId found;
    Point3d hit;
    ASSERT_EQ(findEdgeAlongRay({0, 0, 0}, 0.0, 500, found, hit), host::editor::RTNORM);
    EXPECT_EQ(found, edgeId);
    // Where the ray meets the skewed line: x = 100 + 10 * 50 / 100.
    EXPECT_NEAR(hit.x, 105.0, 1e-9);
    EXPECT_NEAR(hit.y, 0.0, 1e-9);
    // Not far enough, the other way, or no distance at all: nothing.
    EXPECT_EQ(findEdgeAlongRay({0, 0, 0}, 0.0, 60, found, hit), host::editor::RTERROR);
    EXPECT_EQ(findEdgeAlongRay({0, 0, 0}, 3.14159265358979, 500, found, hit),
              host::editor::RTERROR);
    EXPECT_EQ(findEdgeAlongRay({0, 0, 0}, 0.0, 0, found, hit), host::editor::RTERROR);
}

// The pick box comes from the view, which a drawing file may set to a ten-thousandth of a
// millimetre and ZOOMMSTAB to less; the reach comes from a point typed anywhere. The search
// steps no finer than the drawing's size allows and goes no further than its objects, so it
// answers at once: the edge where there is one, none beyond the drawing.
TEST_F(EdgeSearch, ATinyViewOrAFarReachFindsTheEdgeOrNoneAtOnce)
{
    ADS_LINECLASS own({0, -50, 0}, {0, 50, 0});
    own.Make();
    ADS_LINECLASS edge({100, -50, 0}, {110, 50, 0});
    const ObjectId edgeId = edge.Make();
    auto& vars = host::editor::editor().sysVars();
    for (const double view : {297.0, 0.0001, 297.0 * 1e-7}) {
        SCOPED_TRACE(view);
        vars.setInternal("VIEWSIZE", view);
        for (const double reach : {500.0, 1e7, 1e300}) {
            SCOPED_TRACE(reach);
            ObjectId found;
            Point3d hit;
            ASSERT_EQ(findEdgeAlongRay({0, 0, 0}, 0.0, reach, found, hit), host::editor::RTNORM);
            EXPECT_EQ(found, edgeId);
            EXPECT_NEAR(hit.x, 105.0, 1e-9);
            EXPECT_EQ(findEdgeAlongRay({0, 0, 0}, 3.14159265358979, reach, found, hit),
                      host::editor::RTERROR);
            // From so far outside the drawing that no step reaches it, away and towards it.
            for (const double angle : {3.14159265358979, 0.0})
                EXPECT_EQ(findEdgeAlongRay({-1e300, 0, 0}, angle, reach, found, hit),
                          host::editor::RTERROR);
        }
    }
}

TEST_F(EdgeSearch, SettingsKeeperWritesTheValueBack)
{
    define("ROHR_MODUS", 3, 3);
    {
        SettingsIntKeeper keeper("ROHR_MODUS");
        EXPECT_EQ(keeper.get(), 3);
        keeper.set(7);
    }
    EXPECT_EQ(m_store->getInt("ROHR_MODUS"), 7);
}

} // namespace
