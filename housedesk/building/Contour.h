// CContour: a contour area loaded into memory for the room capture and the wall generator: its
// type, ids and extents, a copy of its outline, and the edge segments the algorithms split,
// match against wall faces, clip and project. Loading never changes the drawing's area.
#pragma once

#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace housedesk::building {

struct tKonturSegment {
    host::geom::LineSeg3d edge;
    // The line the edge came from; equal to the edge after loading, projected by
    // CContour::projectSegments.
    host::geom::LineSeg3d partner;
    // Still waiting to be matched.
    bool flag = true;
    int key = -1;
    // Free for the room analysis (the true length of an arc-shaped wall face).
    double value = 0.0;
};

struct tKonturInfo {
    host::db::ObjectId areaId;
    CString storeyKey;
    host::geom::Point3d extMin;
    host::geom::Point3d extMax;
    tvxFlaecheMitPunkten outline;
};

class CContour {
public:
    // Type -1, nothing loaded.
    CContour() { m_segments.reserve(4); }
    // Keeps the id and reads the area's type (-1 when it cannot be opened); loads nothing else.
    explicit CContour(host::db::ObjectId area);

    // Loads the area's outline and segments; false when it cannot be opened or its outline has
    // fewer than three points (the area stays in the drawing as it is).
    bool load(host::db::ObjectId area);

    int type() const { return m_type; }
    // The type in memory only; the area keeps its own.
    void setType(int type) { m_type = type; }
    host::db::ObjectId areaId() const { return m_areaId; }
    // A copy made in memory belongs to no area of the drawing.
    void clearAreaId() { m_areaId = host::db::ObjectId(); }
    const CString& storeyKey() const { return m_storeyKey; }
    const host::geom::Point3d& extMin() const { return m_extMin; }
    const host::geom::Point3d& extMax() const { return m_extMax; }
    const tvxFlaecheMitPunkten& outline() const { return m_outline; }
    std::vector<int>& neighbours() { return m_neighbours; }
    const std::vector<tKonturSegment>& segments() const { return m_segments; }
    std::vector<tKonturSegment>& segments() { return m_segments; }

    double getArea() const;
    // The area less its holes (a column, a shaft); 0 when the area cannot be opened.
    double getNetArea() const;
    host::db::ObjectId getLabelId() const;
    bool setLabelId(host::db::ObjectId label);

    int findSegmentByKey(int key) const;
    // The longest segment still flagged (the first on equal length); -1 if none.
    int longestFlaggedSegment() const;
    void removeSegment(int index);
    // The edge becomes p–q; the partner follows only while it equals the edge.
    void setSegment(int index, const host::geom::Point3d& p, const host::geom::Point3d& q);
    void setSegmentFlags(int index, bool flag, int key);
    void setSegmentAndFlags(int index, const host::geom::Point3d& p, const host::geom::Point3d& q,
                            bool flag, int key);
    // Splits segment `index` at `point`; the cut-off piece (after, or before with `before`) is
    // open again (flag true, key -1).
    void splitSegment(int index, const host::geom::Point3d& point, bool before);
    // Matches segment `index` against `line`: the matched stretch gets flag false and the key,
    // ends more than `distance` apart are cut off as open pieces.
    void matchSegment(int index, host::geom::LineSeg3d line, double distance, int key,
                      const host::geom::Tol& tol);
    // Moves outline, segments and extents by `offset` (in memory only).
    void moveBy(const host::geom::Vector3d& offset);
    void setStoreyKey(const CString& key) { m_storeyKey = key; }
    // Projects every partner line onto the plane along Z.
    void projectSegments(const host::geom::Plane& plane);
    // Splits segments where they leave the clip area `b` and projects onto `a`'s plane those
    // that lie in it or on one of its edges.
    void clipSegments(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b,
                      const host::geom::Tol& tol);

private:
    int m_type = -1;
    host::db::ObjectId m_areaId;
    CString m_storeyKey;
    host::geom::Point3d m_extMin;
    host::geom::Point3d m_extMax;
    std::vector<int> m_neighbours;
    std::vector<tKonturSegment> m_segments;
    tvxFlaecheMitPunkten m_outline;
};

// False when the area cannot be opened.
bool readContourArea(tKonturInfo& info, host::db::ObjectId area);

// The areas of the list that lie inside another area of the list (smaller, centre inside),
// appended once each to `inner`; the length of `inner`.
int findInnerContours(const std::vector<host::db::ObjectId>& areas,
                      std::vector<host::db::ObjectId>& inner);

} // namespace housedesk::building
