// A bounded line from a start to an end point; parameter 0 at the start, 1 at the end.
#pragma once

#include "platform/host/geom/Line3d.h"

namespace host::geom {

class LineSeg3d {
public:
    LineSeg3d() = default;
    LineSeg3d(const Point3d& start, const Point3d& end) : m_start(start), m_end(end) {}

    const Point3d& startPoint() const { return m_start; }
    const Point3d& endPoint() const { return m_end; }
    void set(const Point3d& start, const Point3d& end)
    {
        m_start = start;
        m_end = end;
    }
    Vector3d direction() const { return (m_end - m_start).normal(); }
    double length() const { return m_start.distanceTo(m_end); }
    Point3d midPoint() const { return m_start + (m_end - m_start) * 0.5; }
    Point3d evalPoint(double param) const { return m_start + (m_end - m_start) * param; }
    Line3d line() const { return Line3d(m_start, m_end); }

    // Parameter of the foot of the perpendicular from p on the carrier line (may lie outside [0,
    // 1]).
    double paramOf(const Point3d& p) const;
    Point3d closestPointTo(const Point3d& p) const;
    // The closest points of the two segments: `onThis` on this one, `onOther` on the other
    // (for parallel segments, the one nearest this segment's start).
    void closestPointsTo(const LineSeg3d& other, Point3d& onThis, Point3d& onOther) const;
    double distanceTo(const Point3d& p) const { return p.distanceTo(closestPointTo(p)); }
    bool isOn(const Point3d& p, const Tol& tol = Tol::global()) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    // The common point of two segments (ends included); nothing when they do not meet or overlap.
    std::optional<Point3d> intersectWith(const LineSeg3d& other,
                                         const Tol& tol = Tol::global()) const;
    // Where the segment meets an infinite line.
    std::optional<Point3d> intersectWith(const Line3d& other, const Tol& tol = Tol::global()) const;

private:
    Point3d m_start;
    Point3d m_end = Point3d(1.0, 0.0, 0.0);
};

} // namespace host::geom
