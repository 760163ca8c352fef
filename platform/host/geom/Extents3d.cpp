// Growing and transforming bounding boxes.
#include "platform/host/geom/Extents3d.h"

#include "platform/host/geom/Matrix3d.h"

#include <algorithm>

namespace host::geom {

Extents3d::Extents3d(const Point3d& min, const Point3d& max)
{
    addPoint(min);
    addPoint(max);
}

void Extents3d::addPoint(const Point3d& p)
{
    if (m_empty) {
        m_min = m_max = p;
        m_empty = false;
        return;
    }
    m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z)};
    m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z)};
}

void Extents3d::addExt(const Extents3d& other)
{
    if (other.m_empty)
        return;
    addPoint(other.m_min);
    addPoint(other.m_max);
}

void Extents3d::expandBy(const Vector3d& v)
{
    if (m_empty)
        return;
    Point3d a = m_min + v;
    Point3d b = m_max + v;
    addPoint(a);
    addPoint(b);
}

void Extents3d::transformBy(const Matrix3d& m)
{
    if (m_empty)
        return;
    Extents3d out;
    for (int i = 0; i < 8; ++i) {
        Point3d c((i & 1) ? m_max.x : m_min.x, (i & 2) ? m_max.y : m_min.y,
                  (i & 4) ? m_max.z : m_min.z);
        out.addPoint(c.transformedBy(m));
    }
    *this = out;
}

bool Extents3d::contains(const Point3d& p, const Tol& tol) const
{
    double t = tol.equalPoint();
    return !m_empty && p.x >= m_min.x - t && p.y >= m_min.y - t && p.z >= m_min.z - t &&
           p.x <= m_max.x + t && p.y <= m_max.y + t && p.z <= m_max.z + t;
}

} // namespace host::geom
