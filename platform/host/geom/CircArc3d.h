// A circular arc in space: centre, normal, reference direction and angles counter-clockwise about
// the normal from the reference direction; a full circle runs from 0 to 2pi.
#pragma once

#include "platform/host/geom/Plane.h"

#include <optional>

namespace host::geom {

class CircArc3d {
public:
    CircArc3d() = default;
    // A full circle; the reference direction follows the arbitrary-axis rule.
    CircArc3d(const Point3d& center, const Vector3d& normal, double radius);
    CircArc3d(const Point3d& center, const Vector3d& normal, const Vector3d& refVec, double radius,
              double startAngle, double endAngle);
    // Through three points; nothing when they are collinear or coincide.
    static std::optional<CircArc3d> fromThreePoints(const Point3d& start, const Point3d& mid,
                                                    const Point3d& end,
                                                    const Tol& tol = Tol::global());

    const Point3d& center() const { return m_center; }
    const Vector3d& normal() const { return m_normal; }
    const Vector3d& refVec() const { return m_refVec; }
    double radius() const { return m_radius; }
    double startAng() const { return m_startAngle; }
    double endAng() const { return m_endAngle; }
    bool isClosed(const Tol& tol = Tol::global()) const;
    double sweep() const { return m_endAngle - m_startAngle; }
    double length() const { return m_radius * sweep(); }
    Plane plane() const { return Plane(m_center, m_normal); }

    Point3d evalPoint(double angle) const;
    Point3d startPoint() const { return evalPoint(m_startAngle); }
    Point3d endPoint() const { return evalPoint(m_endAngle); }
    // Angle of the point's projection, in [startAng, startAng + 2pi).
    double paramOf(const Point3d& p) const;
    bool isOn(const Point3d& p, const Tol& tol = Tol::global()) const;
    Point3d closestPointTo(const Point3d& p) const;

private:
    Point3d m_center;
    Vector3d m_normal = Vector3d::kZAxis;
    Vector3d m_refVec = Vector3d::kXAxis;
    double m_radius = 1.0;
    double m_startAngle = 0.0;
    double m_endAngle = 2.0 * M_PI;
};

} // namespace host::geom
