// Spaces (rooms as the architecture objects see them): a name, a placement (location and axes)
// and a base profile of rings in the space's own plane; rings inside other rings are holes.
//
// A space is kept as a closed LWPOLYLINE of its first ring placed in the drawing (any DXF reader
// shows that outline) carrying extended data of `kAecSpaceApp` with the name, the placement and
// every ring.
#pragma once

#include "platform/archlink/AecDbEntity.h"
#include "platform/host/geom/Point2d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <vector>

inline constexpr const char* kAecSpaceApp = "TVX_AECSPACE";

// A chain of straight segments through its vertices.
class AecGeCompCurve2d {
public:
    AecGeCompCurve2d() = default;
    explicit AecGeCompCurve2d(std::vector<host::geom::Point2d> vertices)
        : m_vertices(std::move(vertices))
    {
    }
    void getVertices(std::vector<host::geom::Point2d>& vertices) const { vertices = m_vertices; }
    const std::vector<host::geom::Point2d>& vertices() const { return m_vertices; }
    bool operator==(const AecGeCompCurve2d&) const = default;

protected:
    std::vector<host::geom::Point2d> m_vertices;
};

// A closed chain: its last vertex joins its first (a closing vertex equal to the first is
// dropped).
class AecGeRing : public AecGeCompCurve2d {
public:
    AecGeRing() = default;
    explicit AecGeRing(std::vector<host::geom::Point2d> vertices);

    // The enclosed area (positive whatever the turning sense) and the length of the boundary.
    double area() const;
    double perimeter() const;
    // Whether the point lies inside or on the boundary.
    bool contains(const host::geom::Point2d& p, double tol = 1e-9) const;
    // Whether this ring lies within `other`: every vertex and every edge's middle inside or on
    // its boundary, and no edge crossing one of its edges. A ring lies within itself; a ring
    // with fewer than three vertices lies within none and contains none.
    bool isContainedBy(const AecGeRing& other, double tol = 1e-9) const;
};

// The rings of a space; an outline's holes are the rings inside it.
class AecGeProfile {
public:
    const std::vector<AecGeRing>& rings() const { return m_rings; }
    void addRing(const AecGeRing& ring) { m_rings.push_back(ring); }
    int numRings() const { return static_cast<int>(m_rings.size()); }
    // Net area: a ring inside an odd number of other rings is a hole and counts less.
    double area() const;
    // The boundary length of all rings together.
    double perimeter() const;
    bool operator==(const AecGeProfile&) const = default;

private:
    std::vector<AecGeRing> m_rings;
};

class AecDbSpace : public AecDbEntity {
public:
    static constexpr const char* kClassName = "AecDbSpace";

    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }

    const host::geom::Point3d& location() const { return m_location; }
    void setLocation(const host::geom::Point3d& p) { m_location = p; }
    const host::geom::Vector3d& xAxis() const { return m_xAxis; }
    const host::geom::Vector3d& yAxis() const { return m_yAxis; }
    host::geom::Vector3d zAxis() const { return m_xAxis.crossProduct(m_yAxis); }
    // Sets the placement's axes: `y` is made square to `x`; false (nothing changed) when they
    // are parallel or either has no length.
    bool setAxes(const host::geom::Vector3d& x, const host::geom::Vector3d& y);

    const AecGeProfile& baseProfile() const { return m_profile; }
    void setBaseProfile(const AecGeProfile& profile) { m_profile = profile; }
    // A profile point (x, y) placed in the drawing.
    host::geom::Point3d toWorld(const host::geom::Point2d& p) const;

protected:
    const char* appName() const override { return kAecSpaceApp; }
    const char* kindText() const override { return "AEC_SPACE"; }
    std::unique_ptr<host::db::Entity> makeEntity() const override;
    bool putGeometry(host::db::Entity& entity) const override;
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(const host::db::Entity& entity, const host::db::ResultBuffer& in,
                    host::db::Database* db) override;

private:
    CString m_name;
    host::geom::Point3d m_location;
    host::geom::Vector3d m_xAxis = host::geom::Vector3d(1.0, 0.0, 0.0);
    host::geom::Vector3d m_yAxis = host::geom::Vector3d(0.0, 1.0, 0.0);
    AecGeProfile m_profile;
};
