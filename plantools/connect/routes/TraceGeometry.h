// The geometry rules of a route's parallel lines: slope, corners and chamfers, and the search
// that picks up an existing bundle.
#pragma once

#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"

#include <optional>
#include <vector>

namespace plantools::connect::Trasse {

// An existing bundle is searched only among lines at least this long, and a start point nearer
// than kPickUpNear to a line's end continues the bundle (in drawing units).
inline constexpr double kPickUpShortest = 155.563485;
inline constexpr double kPickUpNear = 100.0;
inline constexpr double kPickUpMinWidth = 250.0;

// The slope angle S in degrees for a fall of `percent` (S = atan(percent / -100)); nothing
// outside -100..100.
std::optional<double> slopeAngleOfPercent(double percent);
// The percentage shown as the default of the next slope prompt.
double slopePercentOfAngle(double degrees);

// The turn at c of a path a -> c -> b in radians: 0 straight on, pi straight back.
double turnAngle(const host::geom::Point3d& a, const host::geom::Point3d& c,
                 const host::geom::Point3d& b);

// Whether a corner of turn t is cut by the chamfer c: only right angles (within 0.1 rad) and
// sharper turns, and only when c is shorter than both legs.
bool chamferAtCorner(double t, double c, double currentLength, double previousLength);

// Joins the previous and the current line of one route line at their crossing (the previous
// line's end when they do not cross) and cuts the corner back by the chamfer where
// chamferAtCorner allows. False, with both lines left alone, when the path turns straight back
// or the corner is no point.
bool joinAtCorner(host::geom::LineSeg3d& previous, host::geom::LineSeg3d& current, double chamfer,
                  const host::geom::Tol& tol);

// How far from a picked line the lines of its bundle are searched: at least 250 units, and a
// little more than the widest step between neighbouring lines of the definition.
double pickUpSearchWidth(double unit, const std::vector<double>& offsets);

} // namespace plantools::connect::Trasse
