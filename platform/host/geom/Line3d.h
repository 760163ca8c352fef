// An infinite line: a point on it and a unit direction; parameters are distances along it.
#pragma once

#include "platform/host/geom/Point3d.h"

#include <optional>

namespace host::geom {

class Line3d {
public:
    Line3d() = default; // the world X axis
    Line3d(const Point3d& point, const Vector3d& direction);
    Line3d(const Point3d& p1, const Point3d& p2) : Line3d(p1, p2 - p1) {}

    const Point3d& pointOnLine() const { return m_point; }
    const Vector3d& direction() const { return m_direction; }
    double paramOf(const Point3d& p) const { return (p - m_point).dotProduct(m_direction); }
    Point3d evalPoint(double param) const { return m_point + m_direction * param; }
    Point3d closestPointTo(const Point3d& p) const { return evalPoint(paramOf(p)); }
    double distanceTo(const Point3d& p) const { return p.distanceTo(closestPointTo(p)); }
    bool isOn(const Point3d& p, const Tol& tol = Tol::global()) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    bool isParallelTo(const Line3d& other, const Tol& tol = Tol::global()) const
    {
        return m_direction.isParallelTo(other.m_direction, tol);
    }
    bool isColinearTo(const Line3d& other, const Tol& tol = Tol::global()) const
    {
        return isParallelTo(other, tol) && isOn(other.m_point, tol);
    }
    // The points of this line and other closest to each other (params along each line);
    // nothing for parallel lines.
    struct ClosestPair {
        double paramThis = 0.0;
        double paramOther = 0.0;
    };
    std::optional<ClosestPair> closestParams(const Line3d& other,
                                             const Tol& tol = Tol::global()) const;
    // The common point of two lines that meet; nothing for parallel or skew lines.
    std::optional<Point3d> intersectWith(const Line3d& other, const Tol& tol = Tol::global()) const;

private:
    Point3d m_point;
    Vector3d m_direction = Vector3d::kXAxis;
};

} // namespace host::geom
