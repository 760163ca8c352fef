// The length of a vector given by its components, safe from overflow of the squares.
#pragma once

#include <cmath>

namespace host::geom {

// The square root of the sum of squares where that sum is a normal number, so that every length
// of an ordinary drawing is the very number it always was; beyond (a component above about
// 1.3e154, whose square overflows, or below 1e-154, whose square loses its digits) the scaled
// form hypot takes, which is finite for every length a double can hold.
inline double lengthOf(double x, double y, double z = 0.0)
{
    const double sum = x * x + y * y + z * z;
    if (std::isnormal(sum))
        return std::sqrt(sum);
    return std::hypot(x, y, z);
}

} // namespace host::geom
