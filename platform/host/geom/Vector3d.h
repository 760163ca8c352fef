// A direction in space with the comparisons and rotations the drawing code relies on.
#pragma once

#include "platform/host/geom/Tol.h"

namespace host::geom {

class Matrix3d;

struct Vector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vector3d() = default;
    constexpr Vector3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    double length() const;
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const Vector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3d crossProduct(const Vector3d& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    // The unit vector; a zero vector stays zero.
    Vector3d normal() const;
    Vector3d& normalize() { return *this = normal(); }

    bool isZeroLength(const Tol& tol = Tol::global()) const;
    bool isUnitLength(const Tol& tol = Tol::global()) const;
    bool isEqualTo(const Vector3d& v, const Tol& tol = Tol::global()) const;
    // Parallel in either sense; zero vectors are parallel to nothing.
    bool isParallelTo(const Vector3d& v, const Tol& tol = Tol::global()) const;
    bool isCodirectionalTo(const Vector3d& v, const Tol& tol = Tol::global()) const;
    bool isPerpendicularTo(const Vector3d& v, const Tol& tol = Tol::global()) const;

    // A vector perpendicular to this one, chosen by the arbitrary-axis rule so that the
    // same input always yields the same axis (the X axis of an entity coordinate system).
    Vector3d perpVector() const;
    // Angle in [0, pi].
    double angleTo(const Vector3d& v) const;
    // Angle in [0, 2pi) measured counter-clockwise about reference.
    double angleTo(const Vector3d& v, const Vector3d& reference) const;
    // Right-handed rotation about axis (which need not be unit length).
    Vector3d& rotateBy(double angle, const Vector3d& axis);
    Vector3d rotatedBy(double angle, const Vector3d& axis) const
    {
        Vector3d v = *this;
        return v.rotateBy(angle, axis);
    }
    // Linear part only: translations do not move directions.
    Vector3d& transformBy(const Matrix3d& m);
    Vector3d transformedBy(const Matrix3d& m) const
    {
        Vector3d v = *this;
        return v.transformBy(m);
    }

    Vector3d operator+(const Vector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3d operator-(const Vector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3d operator-() const { return {-x, -y, -z}; }
    Vector3d operator*(double f) const { return {x * f, y * f, z * f}; }
    Vector3d operator/(double f) const { return {x / f, y / f, z / f}; }
    Vector3d& operator+=(const Vector3d& v) { return *this = *this + v; }
    Vector3d& operator-=(const Vector3d& v) { return *this = *this - v; }
    Vector3d& operator*=(double f) { return *this = *this * f; }
    bool operator==(const Vector3d&) const = default;

    static const Vector3d kXAxis;
    static const Vector3d kYAxis;
    static const Vector3d kZAxis;
    static const Vector3d kIdentity;
};

inline Vector3d operator*(double f, const Vector3d& v)
{
    return v * f;
}

inline constexpr Vector3d Vector3d::kXAxis{1.0, 0.0, 0.0};
inline constexpr Vector3d Vector3d::kYAxis{0.0, 1.0, 0.0};
inline constexpr Vector3d Vector3d::kZAxis{0.0, 0.0, 1.0};
inline constexpr Vector3d Vector3d::kIdentity{0.0, 0.0, 0.0};

} // namespace host::geom
