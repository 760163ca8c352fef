// Point transformation and projection.
#include "platform/host/geom/Point3d.h"

#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Plane.h"

namespace host::geom {

// Moves a point in place by matrix or rotation, and leaves projection to the plane.
Point3d& Point3d::transformBy(const Matrix3d& m)
{
    // The results go to locals first because each row reads the old x, y and z.
    double nx = m(0, 0) * x + m(0, 1) * y + m(0, 2) * z + m(0, 3);
    double ny = m(1, 0) * x + m(1, 1) * y + m(1, 2) * z + m(1, 3);
    double nz = m(2, 0) * x + m(2, 1) * y + m(2, 2) * z + m(2, 3);
    double w = m(3, 0) * x + m(3, 1) * y + m(3, 2) * z + m(3, 3);
    // Division is skipped for a w of 0; with w = 2, (4, 6, 8) becomes (2, 3, 4).
    if (w != 1.0 && w != 0.0) {
        nx /= w;
        ny /= w;
        nz /= w;
    }
    *this = {nx, ny, nz};
    return *this;
}

Point3d& Point3d::rotateBy(double angle, const Vector3d& axis, const Point3d& center)
{
    *this = center + (*this - center).rotatedBy(angle, axis);
    return *this;
}

Point3d Point3d::orthoProject(const Plane& plane) const
{
    return plane.closestPointTo(*this);
}

} // namespace host::geom
