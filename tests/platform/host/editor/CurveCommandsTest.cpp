// Tests of OFFSET, MEASURE and FILLET's polyline mode.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/CurveCommands.h"

#include <cmath>
#include <numbers>
#include <vector>

using host::db::LwVertex;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point2d;

namespace {

class CurveCommands : public HostFixture {};

std::vector<LwVertex> path(std::initializer_list<Point2d> points)
{
    std::vector<LwVertex> v;
    for (const Point2d& p : points)
        v.push_back(LwVertex{p, 0.0});
    return v;
}

void expectVertices(const std::vector<LwVertex>& got, const std::vector<LwVertex>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].point.x, want[i].point.x, 1e-9) << i;
        EXPECT_NEAR(got[i].point.y, want[i].point.y, 1e-9) << i;
        EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-12) << i;
    }
}

TEST(CurveGeometry, CornersAreRoundedWhereTheSegmentsLeaveRoomForTheRadius)
{
    const double quarter = std::tan(std::numbers::pi / 8); // the bulge of 90 degrees
    int rounded = 0;
    // A right turn (clockwise arc) and a left turn.
    expectVertices(host::editor::filletVertices(
                       path({{0, 0}, {1000, 0}, {1000, -1000}, {2000, -1000}}), 200, rounded),
                   {{{0, 0}, 0},
                    {{800, 0}, -quarter},
                    {{1000, -200}, 0},
                    {{1000, -800}, quarter},
                    {{1200, -1000}, 0},
                    {{2000, -1000}, 0}});
    EXPECT_EQ(rounded, 2);
    // A segment shorter than the tangent length keeps its corner; a straight pass needs none.
    expectVertices(
        host::editor::filletVertices(path({{0, 0}, {100, 0}, {100, 1000}}), 200, rounded),
        path({{0, 0}, {100, 0}, {100, 1000}}));
    EXPECT_EQ(rounded, 0);
    expectVertices(host::editor::filletVertices(path({{0, 0}, {500, 0}, {1000, 0}}), 200, rounded),
                   path({{0, 0}, {500, 0}, {1000, 0}}));
}

TEST(CurveGeometry, OffsetsFollowTheSegmentsAndTheirArcs)
{
    const double quarter = std::tan(std::numbers::pi / 8);
    int rounded = 0;
    const auto rounded90 =
        host::editor::filletVertices(path({{0, 0}, {1000, 0}, {1000, -1000}}), 200, rounded);
    // Left of a right turn: the arc grows to 300; right of it: it shrinks to 100.
    expectVertices(host::editor::offsetVertices(rounded90, 100),
                   {{{0, 100}, 0}, {{800, 100}, -quarter}, {{1100, -200}, 0}, {{1100, -1000}, 0}});
    expectVertices(host::editor::offsetVertices(rounded90, -100),
                   {{{0, -100}, 0}, {{800, -100}, -quarter}, {{900, -200}, 0}, {{900, -1000}, 0}});
    // A sharp corner: the copies of its segments meet where their lines cross.
    expectVertices(host::editor::offsetVertices(path({{0, 0}, {1000, 0}, {1000, 1000}}), 100),
                   path({{0, 100}, {900, 100}, {900, 1000}}));
    // An arc that shrinks to nothing becomes a straight join.
    const auto tight = host::editor::offsetVertices(rounded90, -200);
    ASSERT_EQ(tight.size(), 4u);
    EXPECT_EQ(tight[1].bulge, 0.0);
}

TEST_F(CurveCommands, FilletOffsetAndMeasureWorkOnAPolylineAsAScriptGivesThem)
{
    auto pl = std::make_unique<host::db::LwPolyline>();
    pl->setVertices(path({{0, 0}, {1000, 0}, {1000, -1000}}));
    const ObjectId id = add(std::move(pl));
    EXPECT_EQ(run({"FILLETRAD", "200", "FILLET", "P", "500,0"}), 0);
    {
        ObjectPtr<host::db::LwPolyline> p(id);
        EXPECT_EQ(p->numVerts(), 4u);
    }
    EXPECT_EQ(run({"OFFSET", "100", "500,0", "0,50", ""}), 0);
    ASSERT_EQ(modelSpace().size(), 2u);
    {
        ObjectPtr<host::db::LwPolyline> copy(modelSpace()[1]);
        ASSERT_TRUE(copy);
        EXPECT_NEAR(copy->getPoint2dAt(0).y, 100, 1e-9);
    }
    // Points every 500 along 800 + 100 pi + 800 = 1914.2: three of them.
    EXPECT_EQ(run({"MEASURE", "500,0", "500"}), 0);
    int points = 0;
    for (ObjectId e : modelSpace())
        points += ObjectPtr<host::db::PointEnt>(e) ? 1 : 0;
    EXPECT_EQ(points, 3);
    // Blocks turned with the curve: the one at 1500 lies on the leg down.
    EXPECT_EQ(run({"LINE", "0,-3000", "0,-2990", "", "BLOCK", "M", "0,-3000", "L", ""}), 0);
    EXPECT_EQ(run({"MEASURE", "200,0", "Block", "M", "Yes", "500"}), 0);
    std::vector<std::pair<host::geom::Point3d, double>> refs;
    for (ObjectId e : modelSpace())
        if (ObjectPtr<host::db::BlockReference> r(e); r)
            refs.emplace_back(r->position(), r->rotation());
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_NEAR(refs[0].first.x, 500, 1e-6);
    EXPECT_NEAR(refs[0].second, 0, 1e-6);
    const double down = 1500 - (800 + 100 * std::numbers::pi);
    EXPECT_NEAR(refs[2].first.x, 1000, 1e-6);
    EXPECT_NEAR(refs[2].first.y, -200 - down, 1e-6);
    EXPECT_NEAR(refs[2].second, -std::numbers::pi / 2, 1e-6);
    // An unknown block is refused.
    EXPECT_EQ(run({"MEASURE", "200,0", "Block", "NONE"}), 1);
}

} // namespace
