// Point operations of plantools: distance, translation and rotation within a coordinate plane.
#include "plantools/app/PointOps.h"

#include <cmath>
#include <numbers>

namespace plantools::app {

// Measures, shifts and turns points, singly or in arrays; the array forms apply the single-point
// step to each element in turn. Apart from the copying form, changes are made in place. Arrays are
// plain pointers with a count, so the caller must provide that many elements; a count of zero or
// less does nothing.
double pointDistance(const host::geom::Point3d& a, const host::geom::Point3d& b)
{
    return a.distanceTo(b);
}

void translatePoint(host::geom::Point3d& point, const host::geom::Vector3d& vector)
{
    point += vector;
}

void translatePoints(host::geom::Point3d* points, int count, const host::geom::Vector3d& vector)
{
    for (int i = 0; i < count; ++i)
        translatePoint(points[i], vector);
}

void copyTranslatedPoints(const host::geom::Point3d* source, int count,
                          const host::geom::Vector3d& vector, host::geom::Point3d* target)
{
    for (int i = 0; i < count; ++i) {
        target[i] = source[i];
        translatePoint(target[i], vector);
    }
}

void rotatePointInPlane(host::geom::Point3d& point, const host::geom::Point3d& centre,
                        double angleDeg, int plane)
{
    // u and v point at the two coordinates that turn, so one formula serves all planes and the
    // third coordinate is never touched.
    double* u = nullptr;
    double* v = nullptr;
    double cu = 0.0, cv = 0.0;
    switch (plane) {
    case 2:
        u = &point.x;
        v = &point.y;
        cu = centre.x;
        cv = centre.y;
        break;
    case 1:
        u = &point.x;
        v = &point.z;
        cu = centre.x;
        cv = centre.z;
        break;
    case 0:
        u = &point.z;
        v = &point.y;
        cu = centre.z;
        cv = centre.y;
        break;
    default:
        return;
    }
    if (angleDeg < 0.0)
        angleDeg += 360.0;
    const double a = angleDeg * std::numbers::pi / 180.0;
    // Both offsets are taken before anything is written back, since each new coordinate needs both
    // old ones. With plane 2, centre (1, 1), point (3, 1) and 90 degrees, du is 2 and dv is 0,
    // giving about (1, 3).
    const double du = *u - cu, dv = *v - cv;
    double nu = cu + du * std::cos(a) - dv * std::sin(a);
    double nv = cv + dv * std::cos(a) + du * std::sin(a);
    // -0.0 compares equal to 0 and becomes +0, so printed coordinates carry no stray sign.
    if (nu == 0.0)
        nu = 0.0;
    if (nv == 0.0)
        nv = 0.0;
    *u = nu;
    *v = nv;
}

void rotatePoints(host::geom::Point3d* points, int count, const host::geom::Point3d& centre,
                  double angleDeg, int plane)
{
    for (int i = 0; i < count; ++i)
        rotatePointInPlane(points[i], centre, angleDeg, plane);
}

} // namespace plantools::app
