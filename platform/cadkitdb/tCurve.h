// tCurve: a curve's two end points, read from a line or lightweight polyline and written back.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

class tCurve {
public:
    // Takes the end points of any curve and remembers it; false for anything else.
    bool Read(host::db::ObjectId id);
    // Moves the curve's ends to the points: a line's end points, an open lightweight
    // polyline's first and last vertex. False for other curves, closed polylines and a curve
    // that is gone.
    bool Write() const;

    int GetNearestEdge(const host::geom::Point3d& point) const;
    const host::geom::Point3d& GetEdgePoint(int edge) const { return edge == 0 ? m_start : m_end; }
    void SetEdgePoint(int edge, const host::geom::Point3d& point)
    {
        (edge == 0 ? m_start : m_end) = point;
    }

    host::geom::Point3d m_start;
    host::geom::Point3d m_end;
    host::db::ObjectId m_id;
};
