// An axis-aligned box that starts empty and grows by points.
#pragma once

#include "platform/host/geom/Point3d.h"

namespace host::geom {

class Matrix3d;

class Extents3d {
public:
    Extents3d() = default; // empty
    Extents3d(const Point3d& min, const Point3d& max);

    bool isEmpty() const { return m_empty; }
    const Point3d& minPoint() const { return m_min; }
    const Point3d& maxPoint() const { return m_max; }
    void addPoint(const Point3d& p);
    void addExt(const Extents3d& other);
    // Grows the box so that it also holds minPoint + v and maxPoint + v.
    void expandBy(const Vector3d& v);
    // The box of the transformed corners.
    void transformBy(const Matrix3d& m);
    bool contains(const Point3d& p, const Tol& tol = Tol::global()) const;
    bool operator==(const Extents3d&) const = default;

private:
    Point3d m_min;
    Point3d m_max;
    bool m_empty = true;
};

} // namespace host::geom
