// Tolerances, extended-data codes and small plan helpers that many wall sources use: one
// definition here, so that the sources can share a compiler run.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <cmath>
#include <numbers>

namespace bathsuite::walls {

inline constexpr double kEps = 1e-10;
inline constexpr double kPi = std::numbers::pi;

// A wall's body layer keeps this share of its colour (alpha 51 of 255): the frame inside shows
// through the other 80 %.
inline constexpr double kBodyLayerAlphaPercent = 0.2;

// Group codes of extended data.
inline constexpr int kCodeText = 1000;
inline constexpr int kCodeReal = 1040;
inline constexpr int kCodeShort = 1070;
inline constexpr int kCodeLong = 1071;

// The "nearest" object snap.
inline constexpr int kSnapNearest = 512;

// Up, out of the plan.
inline const host::geom::Vector3d kUp(0.0, 0.0, 1.0);

// The direction of a vector in plan, from the X axis.
inline double planAngle(const host::geom::Vector3d& v)
{
    return std::atan2(v.y, v.x);
}

// The point dropped onto the plan (Z = 0).
inline host::geom::Point3d flat(host::geom::Point3d p)
{
    p.z = 0.0;
    return p;
}

} // namespace bathsuite::walls
