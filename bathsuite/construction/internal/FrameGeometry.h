// The measures and axes the pre-wall frame steps share: the rail section and the construction
// axes.
#pragma once

#include "platform/host/geom/Vector3d.h"

#include <algorithm>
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

// An angle this close to a right angle counts as one where a corner's rails meet.
inline constexpr double kRightAngleSlack = 0.01;
// What a connector at a profile's end, or a cross profile's beside its vertical, adds.
inline constexpr double kConnectorReach = 65.0;

inline bool isZero(double v)
{
    return std::fabs(v) <= kEps;
}

// A count of profiles over a span, from a quotient of the wall's measures as stored: one that is
// no number counts none, one beyond an int's range as far as an int reaches.
inline int countOf(double quotient)
{
    if (std::isnan(quotient))
        return 0;
    return static_cast<int>(std::clamp(quotient, -2.0e9, 2.0e9));
}

} // namespace bathsuite::construction::frame
