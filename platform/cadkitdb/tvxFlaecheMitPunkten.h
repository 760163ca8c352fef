// tvxFlaecheMitPunkten: a plane area given by an outline and holes (point loops), with its area,
// centre, point tests, cleaning and boolean operations with other areas; tvxFlaechenUtil: the
// booleans of two areas and the tolerance the area operations use.
//
// An area lies level at the height of its first outline point; every loop is kept open (its last
// point is not a copy of its first) and in the order it was given. Operations that make new loops
// (booleans, unite, substract) give outlines counter-clockwise and holes clockwise.
#pragma once

#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/host/geom/Point3d.h"

#include <vector>

class tvxFlaecheMitPunkten {
public:
    using Loop = std::vector<host::geom::Point3d>;

    tvxFlaecheMitPunkten() = default;
    explicit tvxFlaecheMitPunkten(const Loop& kontur) { setKontur(kontur); }

    // Replaces the outline and drops every hole. A closing point equal to the first is dropped.
    void setKontur(const Loop& kontur);
    void addLoch(const Loop& loch);
    bool hasLoecher() const { return m_loops.size() > 1; }
    // 1 + the number of holes; 0 for an area without outline.
    int numLoops() const { return static_cast<int>(m_loops.size()); }
    const std::vector<Loop>& loops() const { return m_loops; }

    // The points of loop `loop` (0 the outline, -1 the outline too); with `closed` the first
    // point again at the end. Empty for a loop that does not exist.
    void getKonturPoints(Loop& points, bool closed, int loop = -1) const;
    // Point `index` of loop `loop`; the origin for indices out of range.
    host::geom::Point3d getKonturPoint(int loop, int index) const;

    // With `net` the outline's area less the holes', else the outline's alone.
    double getArea(bool net) const;
    // The centre of gravity of the area (with `net` of the area less its holes); the first
    // outline point for an area without surface.
    host::geom::Point3d getCenterPoint(bool net) const;
    // A point that surely lies inside the area (for labels of L- and U-shaped rooms, whose centre
    // of gravity may lie outside); false for an area without surface.
    bool getPointInFlaeche(host::geom::Point3d& point) const;

    // Whether `p` lies in the area. `edgeCounts`: a point within the tolerance of an edge counts
    // as inside (else as outside). `ignoreHoles`: only the outline is asked. `planOnly`: the test
    // is made in plan; else `p` must also lie within the tolerance of the area's height.
    bool isPointInside(const host::geom::Point3d& p, bool edgeCounts, bool ignoreHoles,
                       bool planOnly) const;
    // At least three outline points spanning more than the tolerance squared, no loop crossing
    // itself or another, every hole inside the outline.
    bool isValid() const;

    // Drops points that repeat their predecessor or lie on the straight line through their
    // neighbours (within `tol`); true when a point went.
    bool cleanObsoleteKonturPoints(double tol);
    // As cleanObsoleteKonturPoints, and drops spikes (an edge that runs back along the one before)
    // and loops left with fewer than three points; true when anything went.
    bool cleanObsoleteKonturKanten(double tol);

    // The edge of the outline nearest to `p`: its first point's index; -1 without edges.
    int getClosestKonturSegTo(const host::geom::Point3d& p, double* distance = nullptr) const;

    // The level plane at the area's height.
    host::geom::Plane getPlane() const;
    double elevation() const;
    host::geom::Extents3d extents() const;
    void transformBy(const host::geom::Matrix3d& m);

    // Unites `other` into this area when the two overlap or touch (within the tolerance) and the
    // union is one piece; with `keepHoles` false the union's holes are dropped. False, and this
    // area unchanged, otherwise.
    bool unite(const tvxFlaecheMitPunkten& other, bool keepHoles);
    // Takes `other` away from this area. When the rest falls apart, the piece that holds
    // `refPoint` stays (the largest when none holds it). False, and this area unchanged, when
    // nothing is left.
    bool substract(const tvxFlaecheMitPunkten& other, const host::geom::Point3d& refPoint);
    // Whether the two areas overlap or come closer than `tol` in plan.
    bool isAdjacentTo(const tvxFlaecheMitPunkten& other, double tol) const;

private:
    std::vector<Loop> m_loops;
};

class tvxFlaechenUtil {
public:
    enum EOper { kUnion = 0, kIntersection = 1, kDifference = 2 };

    // The pieces of A op B (difference: A less B) at A's height, cleaned of obsolete points;
    // returns their number. An operand that is not valid gives no pieces.
    static int booleanOper(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b, int oper,
                           std::vector<tvxFlaecheMitPunkten>& out);

    // The length below which two points count as one and a point lies on an edge (drawing
    // units); 0.001 until set.
    static double getTol();
    static void setTol(double tol);
};

// Sets the area tolerance for a scope and puts the previous one back on every path.
class tvxFlaechenTolScope {
public:
    explicit tvxFlaechenTolScope(double tol) : m_previous(tvxFlaechenUtil::getTol())
    {
        tvxFlaechenUtil::setTol(tol);
    }
    ~tvxFlaechenTolScope() { tvxFlaechenUtil::setTol(m_previous); }
    tvxFlaechenTolScope(const tvxFlaechenTolScope&) = delete;
    tvxFlaechenTolScope& operator=(const tvxFlaechenTolScope&) = delete;

private:
    double m_previous;
};
