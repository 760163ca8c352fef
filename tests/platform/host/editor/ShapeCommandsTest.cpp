// The shape commands on a drawing: traces mitred where they meet, polygons by centre and by edge,
// ellipses by their axes, splines through the typed points, points and attribute definitions.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/Ellipse.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/Spline.h"
#include "platform/host/editor/ShapeCommands.h"

#include <cmath>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

using ShapeCommands = HostFixture;

void expectNear(const Point3d& got, const Point3d& want)
{
    EXPECT_LT(got.distanceTo(want), 1e-6) << got.x << "," << got.y << "," << got.z;
}

TEST_F(ShapeCommands, TraceSegmentsMeetAtMitredCorners)
{
    EXPECT_EQ(run({"TRACE", "10", "0,0", "100,0", "100,100", ""}), 0);
    const auto traces = all<host::db::Trace>();
    ASSERT_EQ(traces.size(), 2u);
    ObjectPtr<host::db::Trace> first(traces[0]), second(traces[1]);
    // Left and right of the way, the corners where the two sides cross at (100, 0).
    expectNear(first->pointAt(0), {0, 5, 0});
    expectNear(first->pointAt(1), {0, -5, 0});
    expectNear(first->pointAt(2), {95, 5, 0});
    expectNear(first->pointAt(3), {105, -5, 0});
    expectNear(second->pointAt(0), {95, 5, 0});
    expectNear(second->pointAt(1), {105, -5, 0});
    expectNear(second->pointAt(2), {95, 100, 0});
    expectNear(second->pointAt(3), {105, 100, 0});
    EXPECT_EQ(ed().sysVars().getReal("TRACEWID"), 10.0);
}

TEST_F(ShapeCommands, PolygonsByCentreAndByEdge)
{
    const double c30 = std::cos(M_PI / 6);
    struct Case {
        std::vector<std::string> script;
        std::vector<Point3d> corners;
    } cases[] = {
        // A typed radius: the bottom edge level.
        {{"POLYGON", "4", "0,0", "I", "10"},
         {{-7.0710678, -7.0710678, 0},
          {7.0710678, -7.0710678, 0},
          {7.0710678, 7.0710678, 0},
          {-7.0710678, 7.0710678, 0}}},
        // A picked point on a circumscribed polygon: the middle of an edge.
        {{"POLYGON", "6", "0,0", "C", "0,10"},
         {{10 * std::tan(M_PI / 6), 10, 0},
          {-10 * std::tan(M_PI / 6), 10, 0},
          {-10 / c30, 0, 0},
          {-10 * std::tan(M_PI / 6), -10, 0},
          {10 * std::tan(M_PI / 6), -10, 0},
          {10 / c30, 0, 0}}},
        // On an edge, the polygon to its left; Enter takes the sides of the last polygon.
        {{"POLYGON", "3", "E", "0,0", "10,0"}, {{0, 0, 0}, {10, 0, 0}, {5, 10 * c30, 0}}},
    };
    for (const Case& c : cases) {
        const size_t before = all<host::db::LwPolyline>().size();
        EXPECT_EQ(run(c.script), 0) << c.script[1];
        const auto polylines = all<host::db::LwPolyline>();
        ASSERT_EQ(polylines.size(), before + 1);
        ObjectPtr<host::db::LwPolyline> p(polylines.back());
        EXPECT_TRUE(p->isClosed());
        ASSERT_EQ(p->numVerts(), c.corners.size());
        for (unsigned i = 0; i < p->numVerts(); ++i)
            expectNear(p->getPoint3dAt(i), c.corners[i]);
    }
    EXPECT_EQ(run({"POLYGON", "", "0,0", "", "5"}), 0);
    ObjectPtr<host::db::LwPolyline> last(all<host::db::LwPolyline>().back());
    EXPECT_EQ(last->numVerts(), 3u);
    // Two sides are no polygon: nothing is drawn.
    const size_t count = modelSpace().size();
    EXPECT_EQ(run({"POLYGON", "2"}), 1);
    EXPECT_TRUE(said("Requires an integer between 3 and 1024."));
    EXPECT_EQ(modelSpace().size(), count);
}

TEST_F(ShapeCommands, EllipseKeepsTheLongerAxisAsMajor)
{
    struct Case {
        std::vector<std::string> script;
        Point3d center;
        Point3d major; // as a vector from the centre
        double ratio;
    } cases[] = {
        {{"ELLIPSE", "0,0", "100,0", "20"}, {50, 0, 0}, {50, 0, 0}, 0.4},
        // The other axis longer: it becomes the major one, turned a quarter to the left.
        {{"ELLIPSE", "C", "0,0", "0,10", "30"}, {0, 0, 0}, {-30, 0, 0}, 1.0 / 3},
        {{"ELLIPSE", "0,0", "0,40", "R", "60"}, {0, 20, 0}, {0, 20, 0}, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.script), 0);
        ObjectPtr<host::db::Ellipse> e(all<host::db::Ellipse>().back());
        expectNear(e->center(), c.center);
        expectNear(Point3d::kOrigin + e->majorAxis(), c.major);
        EXPECT_NEAR(e->radiusRatio(), c.ratio, 1e-9);
    }
}

TEST_F(ShapeCommands, SplinePassesThroughEveryTypedPoint)
{
    EXPECT_EQ(run({"SPLINE", "0,0", "10,10", "25,0", "30,10", "40,0", ""}), 0);
    ObjectPtr<host::db::Spline> s(all<host::db::Spline>().front());
    EXPECT_EQ(s->degree(), 3);
    ASSERT_EQ(s->numControlPoints(), 5);
    ASSERT_EQ(s->fitPoints().size(), 5u);
    // Clamped: the curve starts and ends at the first and last point.
    expectNear(s->controlPoints().front(), {0, 0, 0});
    expectNear(s->controlPoints().back(), {40, 0, 0});
    for (const Point3d& p : s->fitPoints())
        EXPECT_LT(s->getClosestPointTo(p).distanceTo(p), 1e-6);
    // Its inner control points lie off the points: a curve, not the polyline through them.
    EXPECT_GT(s->controlPoints()[1].distanceTo({10, 10, 0}), 1.0);

    // Two points give a straight of degree 1; three a parabola through them.
    auto line = host::editor::fitSplineThrough({{0, 0, 0}, {10, 0, 0}});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->degree, 1);
    auto arc = host::editor::fitSplineThrough({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->degree, 2);
    EXPECT_FALSE(host::editor::fitSplineThrough({{1, 1, 0}, {1, 1, 0}}));

    // A single point is no spline.
    const size_t count = modelSpace().size();
    EXPECT_EQ(run({"SPLINE", "0,0", ""}), 1);
    EXPECT_EQ(modelSpace().size(), count);
}

TEST_F(ShapeCommands, PointAndAttributeDefinition)
{
    EXPECT_EQ(run({"POINT", "3,4"}), 0);
    ObjectPtr<host::db::PointEnt> point(all<host::db::PointEnt>().front());
    expectNear(point->position(), {3, 4, 0});

    EXPECT_EQ(run({"ATTDEF", "I", "", "posnr", "Positionsnummer", "1", "10,20", "5", "90"}), 0);
    EXPECT_TRUE(said("Current attribute modes: Invisible=Y Constant=N"));
    ObjectPtr<host::db::AttributeDefinition> def(all<host::db::AttributeDefinition>().front());
    EXPECT_EQ(def->tag(), "POSNR");
    EXPECT_EQ(def->prompt(), "Positionsnummer");
    EXPECT_EQ(def->textString(), "1");
    EXPECT_TRUE(def->isInvisible());
    EXPECT_FALSE(def->isConstant());
    expectNear(def->position(), {10, 20, 0});
    EXPECT_DOUBLE_EQ(def->height(), 5);
    EXPECT_NEAR(def->rotation(), M_PI / 2, 1e-12);
}

} // namespace
