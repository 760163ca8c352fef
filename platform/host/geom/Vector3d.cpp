// Vector comparisons, the arbitrary-axis rule and rotations.
#include "platform/host/geom/Vector3d.h"

#include "platform/host/geom/Length.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host::geom {

double Vector3d::length() const
{
    return lengthOf(x, y, z);
}

Vector3d Vector3d::normal() const
{
    // A vector made unit length misses 1 by a rounding or two; divided again by its length it
    // would move in its last digits. It stays as it is, so that a normal made unit length once
    // (read from a file, saved, read again) is the same vector every time.
    const double len = length();
    if (std::abs(len - 1.0) <= 4.0 * std::numeric_limits<double>::epsilon())
        return *this;
    return len > 0.0 ? *this / len : *this;
}

bool Vector3d::isZeroLength(const Tol& tol) const
{
    return length() <= tol.equalVector();
}

bool Vector3d::isUnitLength(const Tol& tol) const
{
    return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool Vector3d::isEqualTo(const Vector3d& v, const Tol& tol) const
{
    return (*this - v).length() <= tol.equalVector();
}

bool Vector3d::isParallelTo(const Vector3d& v, const Tol& tol) const
{
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    // The sine of the angle between the unit vectors.
    return normal().crossProduct(v.normal()).length() <= tol.equalVector();
}

bool Vector3d::isCodirectionalTo(const Vector3d& v, const Tol& tol) const
{
    return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool Vector3d::isPerpendicularTo(const Vector3d& v, const Tol& tol) const
{
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    return std::fabs(normal().dotProduct(v.normal())) <= tol.equalVector();
}

Vector3d Vector3d::perpVector() const
{
    // Arbitrary-axis rule: near the world Z axis take Y x N, else Z x N.
    constexpr double kLimit = 1.0 / 64.0;
    Vector3d n = normal();
    if (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit)
        return kYAxis.crossProduct(n).normal();
    return kZAxis.crossProduct(n).normal();
}

double Vector3d::angleTo(const Vector3d& v) const
{
    double lens = length() * v.length();
    if (lens == 0.0)
        return 0.0;
    // atan2 of |a x b| and a.b stays accurate near 0 and pi, where acos does not.
    return std::atan2(crossProduct(v).length(), dotProduct(v));
}

double Vector3d::angleTo(const Vector3d& v, const Vector3d& reference) const
{
    double a = angleTo(v);
    if (crossProduct(v).dotProduct(reference) < 0.0)
        a = 2.0 * M_PI - a;
    if (a >= 2.0 * M_PI)
        a -= 2.0 * M_PI;
    return a;
}

Vector3d& Vector3d::rotateBy(double angle, const Vector3d& axis)
{
    // Rodrigues: v cos a + (k x v) sin a + k (k.v)(1 - cos a).
    Vector3d k = axis.normal();
    if (k.lengthSqrd() == 0.0)
        return *this;
    double c = std::cos(angle);
    double s = std::sin(angle);
    *this = *this * c + k.crossProduct(*this) * s + k * (k.dotProduct(*this) * (1.0 - c));
    return *this;
}

Vector3d& Vector3d::transformBy(const Matrix3d& m)
{
    *this = {m(0, 0) * x + m(0, 1) * y + m(0, 2) * z, m(1, 0) * x + m(1, 1) * y + m(1, 2) * z,
             m(2, 0) * x + m(2, 1) * y + m(2, 2) * z};
    return *this;
}

} // namespace host::geom
