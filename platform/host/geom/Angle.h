// Angle normalisations in constant time. Angles come from drawings and from the command line, so
// a value like 1e20 or nan must not choose how long a loop runs: every function here reduces with
// std::fmod and gives 0 for a value that is not finite.
#pragma once

#include <cmath>
#include <numbers>

namespace host::geom {

inline constexpr double kAngleTwoPi = 2.0 * std::numbers::pi;

// `angle` reduced into [0, period); 0 when `angle` or `period` is not finite.
inline double wrapPositive(double angle, double period)
{
    if (!std::isfinite(angle) || !std::isfinite(period) || period <= 0.0)
        return 0.0;
    double r = std::fmod(angle, period);
    if (r < 0.0)
        r += period;
    // A tiny negative remainder plus the period rounds up to the period itself.
    if (r >= period)
        r = 0.0;
    return r;
}

// `angle` reduced into (-period/2, period/2]; 0 when not finite.
inline double wrapSigned(double angle, double period)
{
    double r = wrapPositive(angle, period);
    if (r > period / 2.0)
        r -= period;
    return r;
}

// Radians in [0, 2π).
inline double normalizeRadians(double angle)
{
    return wrapPositive(angle, kAngleTwoPi);
}

// Radians in (-π, π].
inline double normalizeRadiansSigned(double angle)
{
    return wrapSigned(angle, kAngleTwoPi);
}

// Degrees in [0, 360).
inline double normalizeDegrees(double angle)
{
    return wrapPositive(angle, 360.0);
}

// The counterclockwise sweep from `start` to `end` in (0, 2π]: an arc whose ends meet is a full
// turn, as the loop `while (sweep <= 0) sweep += 2π` gave. 2π when either end is not finite.
inline double ccwSweep(double start, double end)
{
    if (!std::isfinite(start) || !std::isfinite(end))
        return kAngleTwoPi;
    const double s = normalizeRadians(end - start);
    return s <= 0.0 ? kAngleTwoPi : s;
}

} // namespace host::geom
