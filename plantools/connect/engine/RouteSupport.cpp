// Small rules the rigid routes share.
#include "plantools/connect/engine/RouteSupport.h"

#include <cmath>
#include <numbers>

bool sameDirection(double first, double second)
{
    constexpr double kTurn = 2.0 * std::numbers::pi;
    const double difference = first - second;
    // For 6.25 and 0 the nearest whole turn is 1, leaving about 0.03, so they match.
    return std::abs(difference - std::round(difference / kTurn) * kTurn) <= 0.1;
}
