// Keeping a rigid route off the lines of other media: a route that would run along one (the
// flow of a radiator on its return, where both leave the radiator towards a main across it) is
// moved aside, with a jog where it starts.
#pragma once

#include "plantools/connect/engine/RouteGeometry.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Vector3d.h"

#include <vector>

// Whether the leg runs along the line closer than the clearance: the two are parallel within a
// degree, their centre lines lie nearer than the clearance less the tolerance, and they share
// more than the tolerance of their length.
bool runsAlong(const host::geom::LineSeg3d& leg, const host::geom::LineSeg3d& line,
               double clearance, double tolerance);

// What a route to a horizontal pipe must keep away from and how far it may go aside.
struct tRouteClearance {
    // Lines of other media near the route.
    std::vector<host::geom::LineSeg3d> others;
    // Pipes nearer than this run along each other (the medium's dimension).
    double clearance = 0.0;
    // How far the route goes aside, in whole steps (a fitting length: room for the bends of
    // the jog).
    double step = 0.0;
    // The side to try first (away from the component's reference point, into the room).
    host::geom::Vector3d away;
    double tolerance = 0.0;
};

// The plan unchanged when none of its legs runs along one of the other lines. Otherwise the
// route moved aside, at right angles in plan to the leg that runs along (else along the pipe),
// by one step and then two, the preferred side first: a jog at the start's height, the rest of
// the route beside the former one and a meeting point on the pipe's line beside the former one.
// The first such route of which no leg runs along another line; the plan unchanged when there is
// none.
tRoutePlan keepRouteApart(const tRoutePlan& plan, const host::geom::LineSeg3d& pipe,
                          const tRouteClearance& clearance);
