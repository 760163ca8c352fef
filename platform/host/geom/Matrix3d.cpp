// Construction, inversion and classification of affine transformations.
#include "platform/host/geom/Matrix3d.h"

#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Plane.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace host::geom {

const Matrix3d Matrix3d::kIdentity;

Matrix3d::Matrix3d()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_m[r][c] = r == c ? 1.0 : 0.0;
}

Matrix3d Matrix3d::translation(const Vector3d& v)
{
    Matrix3d m;
    m(0, 3) = v.x;
    m(1, 3) = v.y;
    m(2, 3) = v.z;
    return m;
}

Matrix3d Matrix3d::rotation(double angle, const Vector3d& axis, const Point3d& center)
{
    Vector3d xs = Vector3d::kXAxis.rotatedBy(angle, axis);
    Vector3d ys = Vector3d::kYAxis.rotatedBy(angle, axis);
    Vector3d zs = Vector3d::kZAxis.rotatedBy(angle, axis);
    // Rotate about the origin, then shift so that the centre stays fixed.
    Matrix3d m = alignCoordSys(Point3d::kOrigin, xs, ys, zs);
    Point3d moved = center;
    moved.transformBy(m);
    return translation(center - moved) * m;
}

Matrix3d Matrix3d::scaling(double factor, const Point3d& center)
{
    return scaling(Scale3d{factor, factor, factor}, center);
}

Matrix3d Matrix3d::scaling(const Scale3d& f, const Point3d& center)
{
    Matrix3d m;
    m(0, 0) = f.sx;
    m(1, 1) = f.sy;
    m(2, 2) = f.sz;
    m(0, 3) = center.x * (1.0 - f.sx);
    m(1, 3) = center.y * (1.0 - f.sy);
    m(2, 3) = center.z * (1.0 - f.sz);
    return m;
}

Matrix3d Matrix3d::mirroring(const Plane& plane)
{
    // Householder reflection I - 2 n n^T about the plane through its origin.
    Vector3d n = plane.normal();
    Matrix3d m;
    double nv[3] = {n.x, n.y, n.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = (r == c ? 1.0 : 0.0) - 2.0 * nv[r] * nv[c];
    double d = 2.0 * n.dotProduct(plane.pointOnPlane().asVector());
    m(0, 3) = d * n.x;
    m(1, 3) = d * n.y;
    m(2, 3) = d * n.z;
    return m;
}

Matrix3d Matrix3d::mirroring(const Point3d& center)
{
    return scaling(-1.0, center);
}

Matrix3d Matrix3d::mirroring(const Line3d& line)
{
    // A half turn about the line.
    return rotation(M_PI, line.direction(), line.pointOnLine());
}

Matrix3d Matrix3d::alignCoordSys(const Point3d& origin, const Vector3d& xAxis,
                                 const Vector3d& yAxis, const Vector3d& zAxis)
{
    Matrix3d m;
    const Vector3d* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int c = 0; c < 3; ++c) {
        m(0, c) = axes[c]->x;
        m(1, c) = axes[c]->y;
        m(2, c) = axes[c]->z;
    }
    m(0, 3) = origin.x;
    m(1, 3) = origin.y;
    m(2, 3) = origin.z;
    return m;
}

Matrix3d Matrix3d::planeToWorld(const Vector3d& normal)
{
    Vector3d z = normal.normal();
    Vector3d x = z.perpVector();
    Vector3d y = z.crossProduct(x).normal();
    return alignCoordSys(Point3d::kOrigin, x, y, z);
}

Matrix3d Matrix3d::worldToPlane(const Vector3d& normal)
{
    // The axes are orthonormal, so the inverse is the transpose.
    return planeToWorld(normal).transpose();
}

Matrix3d& Matrix3d::setToAlignCoordSys(const Point3d& fromOrigin, const Vector3d& fromXAxis,
                                       const Vector3d& fromYAxis, const Vector3d& fromZAxis,
                                       const Point3d& toOrigin, const Vector3d& toXAxis,
                                       const Vector3d& toYAxis, const Vector3d& toZAxis)
{
    Matrix3d from = alignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
    Matrix3d to = alignCoordSys(toOrigin, toXAxis, toYAxis, toZAxis);
    std::optional<Matrix3d> fromInverse = from.inverse();
    *this = fromInverse ? to * *fromInverse : Matrix3d();
    return *this;
}

void Matrix3d::getCoordSystem(Point3d& origin, Vector3d& xAxis, Vector3d& yAxis,
                              Vector3d& zAxis) const
{
    origin = {m_m[0][3], m_m[1][3], m_m[2][3]};
    xAxis = {m_m[0][0], m_m[1][0], m_m[2][0]};
    yAxis = {m_m[0][1], m_m[1][1], m_m[2][1]};
    zAxis = {m_m[0][2], m_m[1][2], m_m[2][2]};
}

std::optional<Matrix3d> Matrix3d::inverse() const
{
    // Gauss-Jordan with partial pivoting on [M | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? m_m[r][c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-300)
            return std::nullopt;
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        double p = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    Matrix3d inv;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inv(r, c) = a[r][c + 4];
    return inv;
}

Matrix3d& Matrix3d::invert()
{
    if (std::optional<Matrix3d> inv = inverse())
        *this = *inv;
    return *this;
}

Matrix3d Matrix3d::transpose() const
{
    Matrix3d t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t(r, c) = m_m[c][r];
    return t;
}

double Matrix3d::det() const
{
    const auto& m = m_m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

double Matrix3d::scale() const
{
    Point3d o;
    Vector3d x, y, z;
    getCoordSystem(o, x, y, z);
    return std::max({x.length(), y.length(), z.length()});
}

bool Matrix3d::isSingular(const Tol& tol) const
{
    return std::fabs(det()) <= tol.equalPoint();
}

bool Matrix3d::isEqualTo(const Matrix3d& other, const Tol& tol) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(m_m[r][c] - other.m_m[r][c]) > tol.equalVector())
                return false;
    return true;
}

bool Matrix3d::isScaledOrtho(const Tol& tol) const
{
    Point3d o;
    Vector3d x, y, z;
    getCoordSystem(o, x, y, z);
    if (x.isZeroLength(tol) || y.isZeroLength(tol) || z.isZeroLength(tol))
        return false;
    return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) &&
           z.isPerpendicularTo(x, tol);
}

bool Matrix3d::isUniScaledOrtho(const Tol& tol) const
{
    if (!isScaledOrtho(tol))
        return false;
    Point3d o;
    Vector3d x, y, z;
    getCoordSystem(o, x, y, z);
    // Compare lengths relative to their size, so a drawing in millimetres behaves like one in
    // metres.
    double lx = x.length();
    double limit = tol.equalVector() * std::max(1.0, lx);
    return std::fabs(y.length() - lx) <= limit && std::fabs(z.length() - lx) <= limit;
}

Matrix3d Matrix3d::operator*(const Matrix3d& b) const
{
    Matrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += m_m[i][k] * b.m_m[k][j];
            r.m_m[i][j] = s;
        }
    return r;
}

bool Matrix3d::operator==(const Matrix3d& other) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m_m[r][c] != other.m_m[r][c])
                return false;
    return true;
}

} // namespace host::geom
