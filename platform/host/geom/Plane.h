// An infinite plane: a point on it and a unit normal.
#pragma once

#include "platform/host/geom/Point3d.h"

#include <optional>

namespace host::geom {

class Line3d;

class Plane {
public:
    Plane() = default; // the world XY plane
    Plane(const Point3d& origin, const Vector3d& normal);
    // Through three points; the normal follows (p2 - p1) x (p3 - p1).
    Plane(const Point3d& p1, const Point3d& p2, const Point3d& p3);

    // Three collinear points span no plane.
    static std::optional<Plane> fromPoints(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                                           const Tol& tol = Tol::global());

    const Point3d& pointOnPlane() const { return m_origin; }
    const Vector3d& normal() const { return m_normal; }
    double signedDistanceTo(const Point3d& p) const { return (p - m_origin).dotProduct(m_normal); }
    double distanceTo(const Point3d& p) const;
    Point3d closestPointTo(const Point3d& p) const { return p - m_normal * signedDistanceTo(p); }
    // Projection along a direction; nothing when the direction lies in the plane.
    std::optional<Point3d> projectAlong(const Point3d& p, const Vector3d& direction,
                                        const Tol& tol = Tol::global()) const;
    std::optional<Point3d> intersectWith(const Line3d& line, const Tol& tol = Tol::global()) const;
    bool isOn(const Point3d& p, const Tol& tol = Tol::global()) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    bool isParallelTo(const Plane& other, const Tol& tol = Tol::global()) const
    {
        return m_normal.isParallelTo(other.m_normal, tol);
    }

private:
    Point3d m_origin;
    Vector3d m_normal = Vector3d::kZAxis;
};

} // namespace host::geom
