// A direction in the plane.
#pragma once

#include "platform/host/geom/Tol.h"

#include <cmath>

namespace host::geom {

// Does the arithmetic of plane directions, with operators that return new vectors and leave their
// operands alone. The tolerance tests compare a length with equalVector, which callers can change
// for the whole process through Tol::global(), whereas == is exact.
struct Vector2d {
    double x = 0.0;
    double y = 0.0;

    constexpr Vector2d() = default;
    constexpr Vector2d(double ax, double ay) : x(ax), y(ay) {}

    double length() const { return std::hypot(x, y); }
    double dotProduct(const Vector2d& v) const { return x * v.x + y * v.y; }
    // z component of the 3D cross product: positive when v lies counter-clockwise of this.
    double crossProduct(const Vector2d& v) const { return x * v.y - y * v.x; }
    double angle() const
    {
        double a = std::atan2(y, x);
        // atan2 reports the lower half-plane as negative, so a full turn is added: (0, -1) gives
        // -pi/2 and returns 3pi/2.
        return a < 0.0 ? a + 2.0 * M_PI : a;
    }
    Vector2d normal() const
    {
        double len = length();
        // A zero vector comes back unchanged, which avoids 0/0; (3, 4) has length 5 and becomes
        // (0.6, 0.8).
        return len > 0.0 ? Vector2d(x / len, y / len) : *this;
    }
    // A quarter turn counter-clockwise that keeps the length: (1, 0) becomes (0, 1).
    Vector2d perpVector() const { return {-y, x}; }
    bool isZeroLength(const Tol& tol = Tol::global()) const
    {
        return length() <= tol.equalVector();
    }
    bool isEqualTo(const Vector2d& v, const Tol& tol = Tol::global()) const
    {
        return std::hypot(x - v.x, y - v.y) <= tol.equalVector();
    }

    Vector2d operator+(const Vector2d& v) const { return {x + v.x, y + v.y}; }
    Vector2d operator-(const Vector2d& v) const { return {x - v.x, y - v.y}; }
    Vector2d operator-() const { return {-x, -y}; }
    Vector2d operator*(double f) const { return {x * f, y * f}; }
    Vector2d operator/(double f) const { return {x / f, y / f}; }
    bool operator==(const Vector2d&) const = default;
};

} // namespace host::geom
