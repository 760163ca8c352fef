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
    if (!std::isfinite(angle) || !std::isfinite(period) || period <= 0.0)
        return 0.0;
    const double half = period / 2.0;
    if (angle > -half && angle <= half)
        return angle;
    double r = std::fmod(angle, period);
    if (r > half)
        r -= period;
    else if (r <= -half)
        r += period;
    return r;
}

// `angle` moved by whole periods into [from, from + period). One step is taken the way a loop
// would, so an angle at most a period off keeps its exact value; anything further is reduced with
// fmod. An angle that is not finite gives `from`; a bound that is not finite leaves the angle
// as it is (no loop runs on it either way).
inline double liftInto(double angle, double from, double period)
{
    if (!std::isfinite(from) || !std::isfinite(period) || period <= 0.0)
        return angle;
    if (!std::isfinite(angle))
        return from;
    if (angle < from) {
        angle += period;
        if (angle < from)
            angle = from + wrapPositive(angle - from, period);
    } else if (angle >= from + period) {
        angle -= period;
        if (angle >= from + period)
            angle = from + wrapPositive(angle - from, period);
    }
    return angle;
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
