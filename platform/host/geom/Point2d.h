// A position in the plane.
#pragma once

#include "platform/host/geom/Vector2d.h"

namespace host::geom {

// Keeps a position apart from a displacement: subtracting two points gives a Vector2d, and adding
// a vector to a point gives a point. isEqualTo accepts a distance up to the tolerance, while ==
// compares the coordinates exactly.
struct Point2d {
    double x = 0.0;
    double y = 0.0;

    constexpr Point2d() = default;
    constexpr Point2d(double ax, double ay) : x(ax), y(ay) {}

    double distanceTo(const Point2d& p) const { return std::hypot(x - p.x, y - p.y); }
    bool isEqualTo(const Point2d& p, const Tol& tol = Tol::global()) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    Vector2d asVector() const { return {x, y}; }

    Point2d operator+(const Vector2d& v) const { return {x + v.x, y + v.y}; }
    Point2d operator-(const Vector2d& v) const { return {x - v.x, y - v.y}; }
    Vector2d operator-(const Point2d& p) const { return {x - p.x, y - p.y}; }
    bool operator==(const Point2d&) const = default;

    static const Point2d kOrigin;
};

// Defined after the struct because a constexpr object needs its type complete.
inline constexpr Point2d Point2d::kOrigin{0.0, 0.0};

} // namespace host::geom
