// Line geometry: transformation, extents and the curve operations.
#include "platform/host/db/Line.h"

#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/geom/LineSeg3d.h"

namespace host::db {

// Carries out the geometry of a line on its two end points, with parameters measured as distance
// from the start. Transforming moves the end points, so the valid parameter range changes with the
// length. Splitting builds on the parameter lookup to find where each piece ends.
tvx::Status Line::subTransformBy(const geom::Matrix3d& m)
{
    assertWriteEnabled();
    m_start.transformBy(m);
    m_end.transformBy(m);
    m_normal = internal::transformNormal(m, m_normal);
    return tvx::success();
}

tvx::Result<geom::Extents3d> Line::getGeomExtents() const
{
    return geom::Extents3d(m_start, m_end);
}

tvx::Result<geom::Point3d> Line::getPointAtParam(double param) const
{
    double len = endParam();
    if (param < -geom::Tol::global().equalPoint() || param > len + geom::Tol::global().equalPoint())
        return dbError(ErrorStatus::InvalidInput, "parameter outside the line");
    // Avoids dividing zero by zero below. On a line of length 10, parameter 2.5 gives the point a
    // quarter of the way along.
    if (len == 0.0)
        return m_start;
    return m_start + (m_end - m_start) * (param / len);
}

tvx::Result<double> Line::getParamAtPoint(const geom::Point3d& point) const
{
    // Measured against the segment, not the infinite line, so a point beyond an end is refused
    // even when in line with it.
    geom::LineSeg3d seg(m_start, m_end);
    if (seg.distanceTo(point) > internal::onCurveTolerance(point))
        return dbError(ErrorStatus::InvalidInput, "point is not on the line");
    return m_start.distanceTo(seg.closestPointTo(point));
}

geom::Point3d Line::getClosestPointTo(const geom::Point3d& point, bool extend) const
{
    // Coinciding ends give no direction for the infinite line.
    if (m_start.isEqualTo(m_end))
        return m_start;
    if (extend)
        return geom::Line3d(m_start, m_end).closestPointTo(point);
    return geom::LineSeg3d(m_start, m_end).closestPointTo(point);
}

tvx::Result<EntityList> Line::getSplitCurves(const std::vector<double>& params) const
{
    EntityList out;
    geom::Point3d from = m_start;
    std::vector<double> inner = innerParams(params, startParam(), endParam());
    // The end closes the last piece: inner parameters 4 and 7 on a length of 10 give 0-4, 4-7 and
    // 7-10.
    inner.push_back(endParam());
    for (double p : inner) {
        geom::Point3d to = *getPointAtParam(p);
        auto piece = std::unique_ptr<Line>(static_cast<Line*>(clone().release()));
        piece->m_start = from;
        piece->m_end = to;
        out.push_back(std::move(piece));
        from = to;
    }
    return out;
}

} // namespace host::db
