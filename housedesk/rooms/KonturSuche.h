// CKonturSuche: the room contour around a picked point, found from the architecture walls that
// enclose it: a graph of wall pieces joined at their ends, a walk round the point that always
// takes the sharpest turn towards it, and the walked pieces moved to the walls' inner faces.
#pragma once

#include "housedesk/rooms/RoomAnalysis.h"

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/CircArc3d.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace housedesk::rooms {

// One end of a segment: end 0 is its start, 1 its end.
struct tKsLink {
    int segment = -1;
    int end = 0;
    bool operator==(const tKsLink&) const = default;
};

struct tKsSegment {
    int element = -1; // index into the wall elements; -1 for a piece that was dissolved
    host::geom::LineSeg3d line;
    std::vector<tKsLink> links[2];
};

// One connection of a host wall as the wall-connection query reports it.
struct tKsJunction {
    host::db::ObjectId other;
    int typeHere = 0; // 0 none, 1 start, 2 middle, 3 end
    int typeThere = 0;
    host::geom::Point3d point;
    // A wall running over the corner into the body of the wall it meets: the junction is at its
    // end, which moves back to the junction point.
    bool overhang = false;
};

class CKonturSuche {
public:
    // Works on `elements` (not owned; they must outlive the search).
    explicit CKonturSuche(const std::vector<tKantenPaar>& elements);

    // The contour along the inner wall faces of the closed ring of walls round `point`, and the
    // object id of the wall at which the walk started; false when no closed ring encloses it.
    bool find(const host::geom::Point3d& point, std::vector<host::geom::Point3d>& points,
              host::db::ObjectId& wallId);

    void buildGraph();
    std::vector<tKsJunction> junctionsOf(int segment) const;
    // An arced wall's piece becomes a chain of chords along the wall's centre arc, each
    // deviating at most 20 drawing units from it; the piece itself becomes the first chord.
    void approximateCurvedWall(int segment);
    void linkNearestEnd(int segment, int end);
    void moveLinks(const tKsLink& from, const tKsLink& to);
    int lastStraightPiece(int segment) const;
    // The walk round the point from the start pair; true when it came back to it. The walk
    // keeps its own stack, and stops (aborted) when it goes round in a circle or exceeds a step
    // budget that grows with the graph.
    bool traceLoop(int segment, int end);
    void buildPolygon(const std::vector<tKsLink>& path,
                      std::vector<host::geom::Point3d>& points) const;

    const std::vector<tKsSegment>& segments() const { return m_segments; }
    const std::vector<tKsLink>& path() const { return m_path; }
    bool aborted() const { return m_abort; }
    double drawingUnit() const { return m_unit; }
    void setDrawingUnit(double unit) { m_unit = unit; }
    // The walls given are those of one storey, standing at any height within it (on its floor,
    // on a slab): an open end joins the nearest wall whatever its height. Otherwise only walls
    // standing within 10 drawing units of its height.
    void setOneStorey(bool on) { m_oneStorey = on; }

private:
    // One new piece per middle junction of `segment` along it; per middle junction (in the
    // sorted order) the piece before it and the piece after it.
    std::vector<std::pair<int, int>> splitAtJunctions(int segment,
                                                      const std::vector<tKsJunction>& junctions);
    void link(const tKsLink& a, const tKsLink& b);
    host::geom::Point3d endPoint(const tKsLink& at) const;
    int segmentOfWall(host::db::ObjectId id) const;
    // Half the width of the segment's wall element.
    double halfWidthOf(int segment) const;
    // The centre arc of the wall element when it is an arced wall, where the element lies.
    const host::geom::CircArc3d* centreArcOf(int element) const;

    const std::vector<tKantenPaar>& m_elements;
    std::vector<tKsSegment> m_segments;
    std::unordered_map<host::db::ObjectId, int> m_wallMap;
    std::vector<std::optional<host::geom::CircArc3d>> m_arcs; // per wall element
    double m_unit = 1.0;
    bool m_oneStorey = false;

    tKsLink m_start;
    bool m_side = false;
    bool m_abort = false;
    std::vector<tKsLink> m_path;
};

} // namespace housedesk::rooms
