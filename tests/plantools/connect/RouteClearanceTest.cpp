// Tests of a rigid route kept off the lines of other media: which legs run along a line, and the
// route moved aside with its jog and its meeting point on the pipe.
#include "plantools/connect/engine/RouteClearance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

void expectRoute(const tRoutePlan& plan, const std::vector<Point3d>& points)
{
    ASSERT_EQ(plan.points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_LT(plan.points[i].distanceTo(points[i]), 1e-9)
            << "point " << i << ": " << plan.points[i].x << "," << plan.points[i].y << ","
            << plan.points[i].z;
    EXPECT_LT(plan.meeting.distanceTo(points.back()), 1e-9);
}

// A route from the start down to the pipe's height and along to the meeting point, to keep 20
// away from the lines (tolerance 0.1), going aside by steps of 60.
struct Kept {
    tRoutePlan plan;
    tRouteClearance c;
    Kept(const std::vector<Point3d>& route, const std::vector<LineSeg3d>& others,
         const Vector3d& away)
    {
        plan.points = route;
        plan.meeting = route.back();
        c.others = others;
        c.clearance = 20.0;
        c.step = 60.0;
        c.tolerance = 0.1;
        c.away = away;
    }
};

} // namespace

TEST(RouteClearance, ALegRunsAlongALineCloserThanTheClearance)
{
    // A leg from (0,0,0) to (1000,0,0); clearance 20, tolerance 0.1.
    const LineSeg3d leg({0, 0, 0}, {1000, 0, 0});
    struct Case {
        const char* what;
        LineSeg3d line;
        bool along;
    };
    const Case cases[] = {
        {"on the leg's line, overlapping", {{500, 0, 0}, {1500, 0, 0}}, true},
        {"on the leg's line, reversed", {{1500, 0, 0}, {200, 0, 0}}, true},
        {"beside it, 19.8 away", {{0, 19.8, 0}, {300, 19.8, 0}}, true},
        {"beside it, just the clearance away", {{0, 20, 0}, {300, 20, 0}}, false},
        {"above it, 30 away", {{0, 0, 30}, {300, 0, 30}}, false},
        {"on its line, only touching its end", {{1000, 0, 0}, {2000, 0, 0}}, false},
        {"on its line, beyond its end", {{1200, 0, 0}, {2000, 0, 0}}, false},
        {"across it", {{500, -100, 0}, {500, 100, 0}}, false},
        {"two degrees off", {{0, 0, 0}, {1000, 34.92, 0}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runsAlong(leg, c.line, 20.0, 0.1), c.along) << c.what;
}

TEST(RouteClearance, ARouteAlongAnotherMediumGoesAsideByAStep)
{
    // A radiator turned 90 degrees at a west wall: its return route runs from (80,4020) along
    // -y to the return main at y 2600; the flow route planned from (80,4090,760) down to the
    // main's height 150 and along the same line to the flow main at y 2500 (the pipe, along x).
    const LineSeg3d pipe({300, 2500, 150}, {9700, 2500, 150});
    // The radiator's reference point lies at (30,3500): the room side is +x.
    Kept kept(
        {{80, 4090, 760}, {80, 4090, 150}, {80, 2500, 150}},
        {LineSeg3d({80, 4020, 150}, {80, 2600, 150}), LineSeg3d({80, 4020, 240}, {80, 4020, 150})},
        Vector3d(50, 590, 0));
    const tRoutePlan& plan = kept.plan;
    tRouteClearance& c = kept.c;

    // A jog of one step (60) into the room at the start's height, down and along beside the
    // return route, to the flow main 60 farther along it.
    expectRoute(keepRouteApart(plan, pipe, c),
                {{80, 4090, 760}, {140, 4090, 760}, {140, 4090, 150}, {140, 2500, 150}});

    // With a line of another medium on the room side too, the other side; with both sides taken
    // at one step, two steps.
    c.others.push_back(LineSeg3d({140, 4500, 150}, {140, 2000, 150}));
    expectRoute(keepRouteApart(plan, pipe, c),
                {{80, 4090, 760}, {20, 4090, 760}, {20, 4090, 150}, {20, 2500, 150}});
    c.others.push_back(LineSeg3d({20, 4500, 150}, {20, 2000, 150}));
    expectRoute(keepRouteApart(plan, pipe, c),
                {{80, 4090, 760}, {200, 4090, 760}, {200, 4090, 150}, {200, 2500, 150}});

    // A route whose legs keep the clearance is drawn as planned; so is one that finds no free
    // way within two steps on either side.
    tRouteClearance clear = c;
    clear.others = {LineSeg3d({150, 4020, 150}, {150, 2600, 150})};
    expectRoute(keepRouteApart(plan, pipe, clear), plan.points);
    for (const double x : {200.0, -40.0})
        c.others.push_back(LineSeg3d({x, 4500, 150}, {x, 2000, 150}));
    expectRoute(keepRouteApart(plan, pipe, c), plan.points);
}

TEST(RouteClearance, ARouteAcrossTheMainsMeetsItsPipeBesideTheFormerPoint)
{
    // The flow route of a radiator at a south wall (points at y 80) along +x to a flow main
    // that runs along y at x 11500, across the return main at x 11480 and along the return
    // route from 8680: it goes aside along the main, its meeting point 60 farther along it.
    const LineSeg3d pipe({11500, 2500, 3000}, {11500, 0, 3000});
    const Kept kept({{8610, 80, 3760}, {8610, 80, 3000}, {11500, 80, 3000}},
                    {LineSeg3d({8680, 80, 3000}, {11480, 80, 3000}),
                     LineSeg3d({11480, 2500, 3000}, {11480, 0, 3000})},
                    Vector3d(-610, 50, 0));
    expectRoute(keepRouteApart(kept.plan, pipe, kept.c),
                {{8610, 80, 3760}, {8610, 140, 3760}, {8610, 140, 3000}, {11500, 140, 3000}});
}
