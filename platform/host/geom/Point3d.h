// A position in space.
#pragma once

#include "platform/host/geom/Point2d.h"
#include "platform/host/geom/Vector3d.h"

namespace host::geom {

// Holds a position in space and keeps it apart from a displacement: the difference of two points
// is a Vector3d, and a point moves by adding one. transformBy and rotateBy change the point
// itself, while transformedBy and orthoProject return a new one. isEqualTo allows for the
// tolerance, but == compares exactly.
class Matrix3d;
class Plane;

struct Point3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Point3d() = default;
    constexpr Point3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    double distanceTo(const Point3d& p) const { return (*this - p).length(); }
    bool isEqualTo(const Point3d& p, const Tol& tol = Tol::global()) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    Vector3d asVector() const { return {x, y, z}; }
    // Drops z, so (1, 2, 5) and (1, 2, 9) give the same Point2d.
    Point2d convert2d() const { return {x, y}; }
    Point3d& transformBy(const Matrix3d& m);
    Point3d transformedBy(const Matrix3d& m) const
    {
        Point3d p = *this;
        return p.transformBy(m);
    }
    // With the default center the axis runs through the origin; a zero axis turns nothing.
    Point3d& rotateBy(double angle, const Vector3d& axis, const Point3d& center = kOrigin);
    // Orthogonal projection onto the plane.
    Point3d orthoProject(const Plane& plane) const;

    Point3d operator+(const Vector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Point3d operator-(const Vector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3d operator-(const Point3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    Point3d& operator+=(const Vector3d& v) { return *this = *this + v; }
    Point3d& operator-=(const Vector3d& v) { return *this = *this - v; }
    bool operator==(const Point3d&) const = default;

    static const Point3d kOrigin;
};

inline constexpr Point3d Point3d::kOrigin{0.0, 0.0, 0.0};

// Scale factors along X, Y and Z, as a block reference carries them.
struct Scale3d {
    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
    // Exact, with no tolerance: 1.0 and 1.0 + 1e-12 differ.
    bool operator==(const Scale3d&) const = default;
};

} // namespace host::geom
