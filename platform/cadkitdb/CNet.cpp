// Point nets and bounded lines of the wall tools.
#include "platform/cadkitdb/CNet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using host::geom::Point3d;
using host::geom::Vector3d;

// Supplies the geometry and the linking for point nets. The line tests work on plain coordinates,
// with a line of zero length counting as parallel to everything. Links between points are kept on
// both sides, and dividing a line or melting points goes through link and unlink to hold that
// rule. The net owns its points through unique pointers, so raw pointers in lines, faces and
// neighbour lists stay valid while it grows, until it is cleared or destroyed.
bool tvxLine3d::isParallelTo(const tvxLine3d& other) const
{
    const Vector3d a = m_end - m_start;
    const Vector3d b = other.m_end - other.m_start;
    if (a.isZeroLength() || b.isZeroLength())
        return true;
    // The cross product of two unit vectors has the sine of their angle as its length, so the
    // limit does not depend on the line lengths, and opposite directions count as parallel too.
    return a.normal().crossProduct(b.normal()).length() <= 1e-10;
}

std::optional<Point3d> tvxLine3d::intersectWith(const tvxLine3d& other, double pointTol,
                                                double paramTol) const
{
    const Vector3d d1 = m_end - m_start;
    const Vector3d d2 = other.m_end - other.m_start;
    const double len1 = d1.length();
    const double len2 = d2.length();
    if (len1 <= 0.0 || len2 <= 0.0 || isParallelTo(other))
        return std::nullopt;
    // Closest points of the two carrier lines.
    const Vector3d r = m_start - other.m_start;
    const double a = d1.dotProduct(d1);
    const double b = d1.dotProduct(d2);
    const double c = d2.dotProduct(d2);
    const double d = d1.dotProduct(r);
    const double e = d2.dotProduct(r);
    const double denom = a * c - b * b;
    if (std::abs(denom) <= 0.0)
        return std::nullopt;
    // s and t are fractions along each line. For (0,0)-(10,0) and (5,-5)-(5,5): a = c = 100, b =
    // 0, d = -50, e = 50, so s = t = 0.5 and the crossing is (5,0).
    const double s = (b * e - c * d) / denom;
    const double t = (a * e - b * d) / denom;
    const Point3d p = m_start + d1 * s;
    const Point3d q = other.m_start + d2 * t;
    if (p.distanceTo(q) > pointTol)
        return std::nullopt;
    // The tolerance is a length, so it is divided by each line's length: 1 on a line of 100 admits
    // parameters from -0.01 to 1.01.
    const double slack1 = paramTol / len1;
    const double slack2 = paramTol / len2;
    if (s < -slack1 || s > 1.0 + slack1 || t < -slack2 || t > 1.0 + slack2)
        return std::nullopt;
    return p;
}

// For a line (0,0)-(10,0), the point (10,5) and the normal +Z, ccw is -pi/2 and the result pi/2, a
// left turn. Reversing the normal turns it into 3/2 pi.
double tvxLine3d::getAnschlussWinkel(const Point3d& point, const Vector3d& normal) const
{
    const Vector3d back = m_start - m_end;
    const Vector3d out = point - m_end;
    const Vector3d n = normal.normal();
    // Counter-clockwise angle from `back` to `out` about n, then taken clockwise.
    const double ccw = std::atan2(n.dotProduct(back.crossProduct(out)), back.dotProduct(out));
    double cw = -ccw;
    if (cw < 0.0)
        cw += 2.0 * std::numbers::pi;
    // A tiny negative angle plus 2 pi can round to exactly 2 pi, which has to become 0 to keep the
    // range half open.
    if (cw >= 2.0 * std::numbers::pi)
        cw -= 2.0 * std::numbers::pi;
    return cw;
}

// Points are compared by address, not by coordinates. Sorting and dropping repeats reduces each
// ring to its set of points.
bool CNetFace::isEqualTo(const CNetFace& other) const
{
    auto sorted = [](std::vector<CNetPoint*> points) {
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        return points;
    };
    return sorted(points) == sorted(other.points);
}

bool CNetPoint::hasArea(const CNetFace& face) const
{
    return std::any_of(faces.begin(), faces.end(),
                       [&](const CNetFace& own) { return own.isEqualTo(face); });
}

bool CNetPoint::isLinkedTo(const CNetPoint* other) const
{
    return std::find(neighbours.begin(), neighbours.end(), other) != neighbours.end();
}

void CNetPoint::link(CNetPoint* other)
{
    if (other == this || other == nullptr)
        return;
    if (!isLinkedTo(other))
        neighbours.push_back(other);
    // Each side is checked by itself, so a link present on one side only is completed.
    if (!other->isLinkedTo(this))
        other->neighbours.push_back(this);
}

void CNetPoint::unlink(CNetPoint* other)
{
    std::erase(neighbours, other);
    if (other != nullptr)
        std::erase(other->neighbours, this);
}

void CNetLine::divide(CNetPoint* at, CNetLine& rest)
{
    // Noted before `end` is overwritten, as both the relinking and `rest` need it. Ends that were
    // not linked get no links through the new point.
    CNetPoint* oldEnd = end;
    if (start->isLinkedTo(oldEnd)) {
        start->unlink(oldEnd);
        start->link(at);
        at->link(oldEnd);
    }
    end = at;
    rest = CNetLine(at, oldEnd);
}

CNetPoint* CNet::add(const Point3d& point, int vertex)
{
    m_points.push_back(std::make_unique<CNetPoint>(point, vertex));
    return m_points.back().get();
}

int CNet::indexOf(const CNetPoint* point) const
{
    for (int i = 0; i < size(); ++i)
        if (m_points[static_cast<std::size_t>(i)].get() == point)
            return i;
    return -1;
}

void CNet::melt(CNetPoint* kept, CNetPoint* gone)
{
    if (kept == gone)
        return;
    // A copy, because unlink removes entries from gone->neighbours while the loop runs.
    const std::vector<CNetPoint*> links = gone->neighbours;
    for (CNetPoint* other : links) {
        gone->unlink(other);
        // If `other` is `kept` itself, link ignores it, so a link between the two melted points
        // vanishes instead of becoming a loop. Shared neighbours are not doubled.
        kept->link(other);
    }
    // Faces and lines that refer to `gone` are not rewritten; this pointer leads from them to the
    // surviving point.
    gone->meltedInto = kept;
}
