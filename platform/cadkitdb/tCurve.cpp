// tCurve: end points of lines and lightweight polylines.
#include "platform/cadkitdb/tCurve.h"

#include "platform/host/db/Curve.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Matrix3d.h"

namespace db = host::db;

bool tCurve::Read(db::ObjectId id)
{
    db::ObjectPtr<db::Curve> curve(id);
    if (!curve)
        return false;
    auto start = curve->getPointAtParam(curve->startParam());
    auto end = curve->getPointAtParam(curve->endParam());
    if (!start || !end)
        return false;
    // Members are assigned only once both ends are known, so a failed read keeps the previous
    // curve and id.
    m_start = *start;
    m_end = *end;
    m_id = id;
    return true;
}

bool tCurve::Write() const
{
    if (db::ObjectPtr<db::Line> line(m_id, db::OpenMode::ForWrite); line) {
        line->setStartPoint(m_start);
        line->setEndPoint(m_end);
        return true;
    }
    db::ObjectPtr<db::LwPolyline> pline(m_id, db::OpenMode::ForWrite);
    // A closed polyline has no free ends to move, and with fewer than two vertices the first and
    // last would not be distinct.
    if (!pline || pline->isClosed() || pline->numVerts() < 2)
        return false;
    // Vertices are kept in the polyline's own plane.
    host::geom::Matrix3d toPlane = host::geom::Matrix3d::worldToPlane(pline->normal());
    // After the transformation convert2d drops z, so a point off the plane loses its height over
    // it.
    host::geom::Point3d a = m_start.transformedBy(toPlane), b = m_end.transformedBy(toPlane);
    return pline->setPointAt(0, a.convert2d()).ok() &&
           pline->setPointAt(pline->numVerts() - 1, b.convert2d()).ok();
}

int tCurve::GetNearestEdge(const host::geom::Point3d& point) const
{
    // 0 stands for the start and 1 for the end; at equal distance the strict comparison picks the
    // start.
    return point.distanceTo(m_end) < point.distanceTo(m_start) ? 1 : 0;
}
