// Spaces kept as their first ring's outline, and the geometry of their rings.
#include "platform/archlink/AecDbSpace.h"

#include "platform/host/db/LwPolyline.h"
#include "platform/host/geom/Ocs.h"

#include <algorithm>
#include <cmath>

using host::db::Database;
using host::db::LwPolyline;
using host::db::LwVertex;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a. With o (0, 0), a (1, 0) and b (0, 1) it is 1.
double ringCross(const Point2d& o, const Point2d& a, const Point2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double ringSegmentDistance(const Point2d& p, const Point2d& a, const Point2d& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // The foot of p on the line as a fraction of a-b. A segment without length takes 0, which
    // avoids the division and measures to a.
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    // A foot beyond either end is pulled back to that end, so the distance is to the segment and
    // not to its endless line.
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(Point2d(a.x + t * dx, a.y + t * dy));
}

// Whether the open segments a-b and c-d cross at one point inside both (touching and overlapping
// do not count).
bool ringProperlyCross(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d,
                       double tol)
{
    const double d1 = ringCross(c, d, a);
    const double d2 = ringCross(c, d, b);
    const double d3 = ringCross(a, b, c);
    const double d4 = ringCross(a, b, d);
    // A cross product is the point's distance from the line times the segment's length, so the
    // tolerance is scaled by that length. A point 0.5 away from a segment of length 4 gives 2.
    const double s1 = tol * c.distanceTo(d);
    const double s2 = tol * a.distanceTo(b);
    // Each segment's ends must lie on opposite sides of the other, both by more than the
    // tolerance. An end resting on the other segment therefore gives no crossing.
    return ((d1 > s1 && d2 < -s1) || (d1 < -s1 && d2 > s1)) &&
           ((d3 > s2 && d4 < -s2) || (d3 < -s2 && d4 > s2));
}

} // namespace

// ---- rings

AecGeRing::AecGeRing(std::vector<Point2d> vertices) : AecGeCompCurve2d(std::move(vertices))
{
    // The size test keeps a lone vertex, which would otherwise equal itself and be dropped.
    if (m_vertices.size() > 1 && m_vertices.front().isEqualTo(m_vertices.back()))
        m_vertices.pop_back();
}

double AecGeRing::area() const
{
    double twice = 0.0;
    // The shoelace sum, with the modulo joining the last vertex to the first. For (0, 0), (2, 0),
    // (2, 3), (0, 3) the terms are 0, 6, 6 and 0, so the area is 12 / 2 = 6.
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
        const Point2d& a = m_vertices[i];
        const Point2d& b = m_vertices[(i + 1) % m_vertices.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2.0;
}

double AecGeRing::perimeter() const
{
    if (m_vertices.size() < 2)
        return 0.0;
    double length = 0.0;
    // With just two vertices the closing edge runs back over the first, so the result is twice
    // their distance.
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
        length += m_vertices[i].distanceTo(m_vertices[(i + 1) % m_vertices.size()]);
    return length;
}

bool AecGeRing::contains(const Point2d& p, double tol) const
{
    const std::size_t n = m_vertices.size();
    if (n < 3)
        return false;
    // The boundary is settled first, because the crossing count below can fall either way for a
    // point lying on an edge.
    for (std::size_t i = 0; i < n; ++i)
        if (ringSegmentDistance(p, m_vertices[i], m_vertices[(i + 1) % n]) <= tol)
            return true;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point2d& a = m_vertices[i];
        const Point2d& b = m_vertices[j];
        // Counts the edges met by a ray towards positive x; an odd count means inside. The uneven
        // comparison of the two y values counts a shared vertex once and skips level edges, so the
        // division never meets zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool AecGeRing::isContainedBy(const AecGeRing& other, double tol) const
{
    const std::vector<Point2d>& o = other.m_vertices;
    const std::size_t n = m_vertices.size();
    if (n < 3 || o.size() < 3)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& a = m_vertices[i];
        const Point2d& b = m_vertices[(i + 1) % n];
        // Testing the ends alone would miss an edge that bridges the gap of a U-shaped ring, with
        // both ends in the arms and its middle outside.
        if (!other.contains(a, tol) ||
            !other.contains(Point2d((a.x + b.x) / 2, (a.y + b.y) / 2), tol))
            return false;
        // Vertices and middles can all lie inside while an edge still leaves the ring elsewhere,
        // which this catches. Edges that merely touch or overlap pass, so a ring may share a wall
        // with its container.
        for (std::size_t k = 0; k < o.size(); ++k)
            if (ringProperlyCross(a, b, o[k], o[(k + 1) % o.size()], tol))
                return false;
    }
    return true;
}

// ---- profiles

double AecGeProfile::area() const
{
    double net = 0.0;
    for (std::size_t i = 0; i < m_rings.size(); ++i) {
        // The depth is the number of other rings around this one, so the sign alternates inwards.
        // A 10 by 10 outline with a 4 by 4 hole holding a 2 by 2 island gives 100 - 16 + 4 = 88.
        int depth = 0;
        for (std::size_t j = 0; j < m_rings.size(); ++j)
            if (j != i && m_rings[i].isContainedBy(m_rings[j]))
                ++depth;
        net += (depth % 2 == 0 ? 1.0 : -1.0) * m_rings[i].area();
    }
    return net;
}

double AecGeProfile::perimeter() const
{
    double length = 0.0;
    for (const AecGeRing& ring : m_rings)
        length += ring.perimeter();
    return length;
}

// ---- spaces

bool AecDbSpace::setAxes(const Vector3d& x, const Vector3d& y)
{
    if (!std::isfinite(x.length()) || !std::isfinite(y.length()) || x.length() <= 1e-12 ||
        y.length() <= 1e-12)
        return false;
    const Vector3d ux = x.normal();
    const Vector3d z = ux.crossProduct(y.normal());
    // Both inputs have unit length, so this length is the sine of the angle between them; nearly
    // parallel axes are refused as well as parallel ones.
    if (z.length() <= 1e-9)
        return false;
    m_xAxis = ux;
    // x keeps its direction and y is rebuilt in the plane of the two: x (1, 0, 0) with y (1, 1, 0)
    // stores y as (0, 1, 0).
    m_yAxis = z.normal().crossProduct(ux).normal();
    return true;
}

Point3d AecDbSpace::toWorld(const Point2d& p) const
{
    // Both axes have unit length, so lengths and areas measured in the profile hold in the drawing
    // too.
    return m_location + m_xAxis * p.x + m_yAxis * p.y;
}

std::unique_ptr<host::db::Entity> AecDbSpace::makeEntity() const
{
    return std::make_unique<LwPolyline>();
}

bool AecDbSpace::putGeometry(host::db::Entity& entity) const
{
    auto* pline = host::db::cast<LwPolyline>(&entity);
    // Only the first ring is drawn, so only it needs three vertices.
    if (!pline || m_profile.rings().empty() || m_profile.rings().front().vertices().size() < 3)
        return false;
    const Vector3d n = zAxis().normal();
    std::vector<LwVertex> vertices;
    for (const Point2d& v : m_profile.rings().front().vertices()) {
        const Point3d o = host::geom::wcsToOcs(toWorld(v), n);
        vertices.push_back({Point2d(o.x, o.y)});
    }
    pline->setNormal(n);
    // The location lies in the plane of the profile, so its OCS z is that of every vertex.
    pline->setElevation(host::geom::wcsToOcs(m_location, n).z);
    pline->setVertices(std::move(vertices));
    pline->setClosed(true);
    return true;
}

void AecDbSpace::writeFields(ResultBuffer& out) const
{
    out.emplace_back(1000, m_name.str());
    out.emplace_back(1010, m_location);
    out.emplace_back(1010, Point3d(m_xAxis.x, m_xAxis.y, m_xAxis.z));
    out.emplace_back(1010, Point3d(m_yAxis.x, m_yAxis.y, m_yAxis.z));
    // Each count comes before its items, since the reader needs it to know where one ring ends and
    // the next begins. Vertices are kept in profile coordinates, not placed in the drawing.
    out.emplace_back(1071, m_profile.numRings());
    for (const AecGeRing& ring : m_profile.rings()) {
        out.emplace_back(1071, static_cast<int>(ring.vertices().size()));
        for (const Point2d& v : ring.vertices())
            out.emplace_back(1010, Point3d(v.x, v.y, 0.0));
    }
}

bool AecDbSpace::readFields(const host::db::Entity& entity, const ResultBuffer& in,
                            Database* /*db*/)
{
    // Only the entity's type is checked; name, placement and rings come from the data and not from
    // the outline's vertices.
    if (!host::db::cast<LwPolyline>(&entity))
        return false;
    archlink::kept::Cursor c(in);
    const std::string name = c.text();
    const Point3d location = c.point();
    const Point3d x = c.point();
    const Point3d y = c.point();
    const std::int64_t rings = c.integer(1071, 1, 100000);
    AecGeProfile profile;
    for (std::int64_t r = 0; r < rings && c.ok(); ++r) {
        // Each vertex takes one entry, so a count above the size of the whole buffer cannot be
        // genuine. The loops also stop at the first failed read.
        const std::int64_t count = c.integer(1071, 0, static_cast<std::int64_t>(in.size()));
        std::vector<Point2d> vertices;
        for (std::int64_t k = 0; k < count && c.ok(); ++k) {
            const Point3d v = c.point();
            vertices.emplace_back(v.x, v.y);
        }
        profile.addRing(AecGeRing(std::move(vertices)));
    }
    // setAxes changes the object it is called on, so the axes are tried on a scratch space. This
    // space keeps its own when they are refused, and otherwise gets them squared and at unit
    // length.
    AecDbSpace probe;
    if (!c.ok() || !probe.setAxes(Vector3d(x.x, x.y, x.z), Vector3d(y.x, y.y, y.z)))
        return false;
    m_name = CString(name);
    m_location = location;
    m_xAxis = probe.m_xAxis;
    m_yAxis = probe.m_yAxis;
    m_profile = std::move(profile);
    return true;
}
