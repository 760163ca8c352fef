// A 4x4 affine transformation acting on column vectors (p' = M p).
#pragma once

#include "platform/host/geom/Point3d.h"

#include <optional>

namespace host::geom {

class Plane;
class Line3d;

class Matrix3d {
public:
    Matrix3d(); // identity

    double operator()(int row, int col) const { return m_m[row][col]; }
    double& operator()(int row, int col) { return m_m[row][col]; }

    static Matrix3d translation(const Vector3d& v);
    static Matrix3d rotation(double angle, const Vector3d& axis,
                             const Point3d& center = Point3d::kOrigin);
    static Matrix3d scaling(double factor, const Point3d& center = Point3d::kOrigin);
    static Matrix3d scaling(const Scale3d& factors, const Point3d& center = Point3d::kOrigin);
    static Matrix3d mirroring(const Plane& plane);
    static Matrix3d mirroring(const Point3d& center);
    static Matrix3d mirroring(const Line3d& line);
    // Maps the coordinate system (origin, x, y, z) onto the world: p' = origin + px x + py y + pz
    // z.
    static Matrix3d alignCoordSys(const Point3d& origin, const Vector3d& xAxis,
                                  const Vector3d& yAxis, const Vector3d& zAxis);
    // From an entity's plane (normal, arbitrary-axis X) to the world, and back.
    static Matrix3d planeToWorld(const Vector3d& normal);
    static Matrix3d worldToPlane(const Vector3d& normal);

    Matrix3d& setToIdentity() { return *this = Matrix3d(); }
    Matrix3d& setToTranslation(const Vector3d& v) { return *this = translation(v); }
    Matrix3d& setToRotation(double angle, const Vector3d& axis,
                            const Point3d& center = Point3d::kOrigin)
    {
        return *this = rotation(angle, axis, center);
    }
    Matrix3d& setToScaling(double factor, const Point3d& center = Point3d::kOrigin)
    {
        return *this = scaling(factor, center);
    }
    Matrix3d& setToMirroring(const Plane& plane) { return *this = mirroring(plane); }
    Matrix3d& setCoordSystem(const Point3d& origin, const Vector3d& xAxis, const Vector3d& yAxis,
                             const Vector3d& zAxis)
    {
        return *this = alignCoordSys(origin, xAxis, yAxis, zAxis);
    }
    // Takes a point given in the "from" system to the same coordinates in the "to" system.
    Matrix3d& setToAlignCoordSys(const Point3d& fromOrigin, const Vector3d& fromXAxis,
                                 const Vector3d& fromYAxis, const Vector3d& fromZAxis,
                                 const Point3d& toOrigin, const Vector3d& toXAxis,
                                 const Vector3d& toYAxis, const Vector3d& toZAxis);
    void getCoordSystem(Point3d& origin, Vector3d& xAxis, Vector3d& yAxis, Vector3d& zAxis) const;

    // Nothing when the matrix is singular.
    std::optional<Matrix3d> inverse() const;
    Matrix3d& invert(); // leaves a singular matrix unchanged
    Matrix3d transpose() const;
    double det() const; // of the linear 3x3 part
    Vector3d translationPart() const { return {m_m[0][3], m_m[1][3], m_m[2][3]}; }
    // The largest column length of the linear part.
    double scale() const;
    bool isSingular(const Tol& tol = Tol::global()) const;
    bool isEqualTo(const Matrix3d& other, const Tol& tol = Tol::global()) const;
    // Axes mutually perpendicular (and of equal length), so circles stay circles.
    bool isScaledOrtho(const Tol& tol = Tol::global()) const;
    bool isUniScaledOrtho(const Tol& tol = Tol::global()) const;

    Matrix3d operator*(const Matrix3d& b) const;
    Matrix3d& preMultBy(const Matrix3d& left) { return *this = left * *this; }
    Matrix3d& postMultBy(const Matrix3d& right) { return *this = *this * right; }
    bool operator==(const Matrix3d& other) const;

    static const Matrix3d kIdentity;

private:
    double m_m[4][4];
};

} // namespace host::geom
