// The measures and axes the pre-wall frame steps share: the rail section and the construction
// axes.
#pragma once

#include "platform/host/geom/Vector3d.h"

#include <cmath>

namespace bathsuite::construction::frame {

// Geometric comparisons.
inline constexpr double kEps = 1e-10;
// The rail section, and the distance of a profile's axis from its reference face.
inline constexpr double kRail = 40.0;
inline constexpr double kHalfRail = 20.0;

inline constexpr host::geom::Vector3d kX = host::geom::Vector3d::kXAxis;
inline constexpr host::geom::Vector3d kY = host::geom::Vector3d::kYAxis;
inline constexpr host::geom::Vector3d kZ = host::geom::Vector3d::kZAxis;

inline bool isZero(double v)
{
    return std::fabs(v) <= kEps;
}

} // namespace bathsuite::construction::frame
