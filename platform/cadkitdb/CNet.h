// Point nets of the wall tools: points with their mesh vertex, neighbours and faces, the lines
// between them, and a net that owns its points; and tvxLine3d, a bounded 3D line with the
// crossing test and connection angle the nets are divided and walked with.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <memory>
#include <optional>
#include <vector>

class tvxLine3d {
public:
    tvxLine3d() = default;
    tvxLine3d(const host::geom::Point3d& start, const host::geom::Point3d& end)
        : m_start(start), m_end(end)
    {
    }

    const host::geom::Point3d& startPoint() const { return m_start; }
    const host::geom::Point3d& endPoint() const { return m_end; }
    double length() const { return m_start.distanceTo(m_end); }
    bool isParallelTo(const tvxLine3d& other) const;

    // The crossing of the two bounded lines: the point of this line nearest to the other when
    // the lines pass within pointTol of each other, at parameters (0..1, widened by paramTol
    // millimetres at both ends) of both; none for parallel lines.
    std::optional<host::geom::Point3d> intersectWith(const tvxLine3d& other, double pointTol,
                                                     double paramTol) const;

    // The angle at this line's end from the line back towards its start, turned clockwise about
    // the normal to the point, in [0, 2 pi): a left turn gives less than pi, straight on pi.
    double getAnschlussWinkel(const host::geom::Point3d& point,
                              const host::geom::Vector3d& normal) const;

private:
    host::geom::Point3d m_start;
    host::geom::Point3d m_end;
};

class CNetPoint;

// A closed ring of points.
class CNetFace {
public:
    std::vector<CNetPoint*> points;
    // Equal when both rings hold the same points, whatever the start and sense.
    bool isEqualTo(const CNetFace& other) const;
};

class CNetPoint {
public:
    explicit CNetPoint(const host::geom::Point3d& at, int vertexNumber = -1)
        : point(at), vertex(vertexNumber)
    {
    }
    CNetPoint& operator=(const host::geom::Point3d& at)
    {
        point = at;
        return *this;
    }

    bool hasArea(const CNetFace& face) const;
    bool isLinkedTo(const CNetPoint* other) const;
    // Both ways; a link that exists is not doubled.
    void link(CNetPoint* other);
    void unlink(CNetPoint* other);

    host::geom::Point3d point;
    // The mesh vertex, -1 while the point has none.
    int vertex = -1;
    std::vector<CNetPoint*> neighbours;
    std::vector<CNetFace> faces;
    // Set when the point was melted into another one; such a point has no links any more.
    CNetPoint* meltedInto = nullptr;
};

class CNetLine {
public:
    CNetLine() = default;
    CNetLine(CNetPoint* from, CNetPoint* to) : start(from), end(to) {}

    tvxLine3d line() const { return {start->point, end->point}; }
    // Splits the line at the point: this line ends there and `rest` runs on to the old end; a
    // link between the old ends becomes two links through the point.
    void divide(CNetPoint* at, CNetLine& rest);

    CNetPoint* start = nullptr;
    CNetPoint* end = nullptr;
};

// A net owns its points; their order is kept (a melted point stays in its place, unlinked).
class CNet {
public:
    int size() const { return static_cast<int>(m_points.size()); }
    CNetPoint* at(int index) const { return m_points.at(index).get(); }
    CNetPoint* add(const host::geom::Point3d& point, int vertex = -1);
    int indexOf(const CNetPoint* point) const;
    void clear() { m_points.clear(); }
    // Merges `gone` into `kept`: its links move to `kept`, and it is left unlinked.
    void melt(CNetPoint* kept, CNetPoint* gone);

private:
    std::vector<std::unique_ptr<CNetPoint>> m_points;
};
