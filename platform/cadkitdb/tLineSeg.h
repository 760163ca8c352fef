// tLineSeg: a line's two end points, read from and written back to a line entity.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

class tLineSeg {
public:
    tLineSeg() = default;
    tLineSeg(const host::geom::Point3d& start, const host::geom::Point3d& end)
        : m_start(start), m_end(end)
    {
    }

    // Takes the end points of a line entity and remembers it; false for anything else.
    bool Read(host::db::ObjectId id);
    // Writes the end points back to the line read; false when there is none or it is gone.
    bool Write() const;
    // Appends a new line from the points to the working database's model space, on the layer
    // when it is given, and remembers it; null on failure.
    host::db::ObjectId Draw(const CString& layer = CString());

    // 0 for the start, 1 for the end, whichever is nearer to the point (the start on a tie).
    int GetNearestEdge(const host::geom::Point3d& point) const;
    const host::geom::Point3d& GetEdgePoint(int edge) const { return edge == 0 ? m_start : m_end; }
    void SetEdgePoint(int edge, const host::geom::Point3d& point)
    {
        (edge == 0 ? m_start : m_end) = point;
    }
    void Reverse() { std::swap(m_start, m_end); }

    host::geom::Line3d GetLine3d() const { return host::geom::Line3d(m_start, m_end); }
    host::geom::LineSeg3d GetLineSeg3d() const { return host::geom::LineSeg3d(m_start, m_end); }

    host::geom::Point3d m_start;
    host::geom::Point3d m_end;
    host::db::ObjectId m_id;
};
