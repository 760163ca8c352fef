// Wall finding: parallel contour edges that face each other at a wall's thickness paired into
// wall records with their axis, width and top line.
#include "housedesk/rooms/WallGenerator.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/host/geom/Line3d.h"

#include <algorithm>
#include <cmath>

namespace housedesk::rooms {

using building::CContour;
using building::tKonturSegment;
using host::geom::Line3d;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Tol;
using host::geom::Vector3d;

namespace {

Point3d wallFindMid(const Point3d& a, const Point3d& b)
{
    return a + (b - a) * 0.5;
}

bool wallFindIsLevel(const LineSeg3d& line, const Tol& tol)
{
    const Vector3d d = line.endPoint() - line.startPoint();
    return d.isZeroLength() || d.isPerpendicularTo(Vector3d(0, 0, 1), tol);
}

// The common part of `part` (on `line`'s infinite line) and `line`, in `part`'s direction;
// false when they share no stretch longer than the tolerance.
bool wallFindCommonPart(const LineSeg3d& line, LineSeg3d& part, const Tol& tol)
{
    const double length = line.length();
    if (length <= tol.equalPoint())
        return false;
    const Line3d l = line.line();
    const double l0 = l.paramOf(line.startPoint());
    const double l1 = l.paramOf(line.endPoint());
    const double p0 = l.paramOf(part.startPoint());
    const double p1 = l.paramOf(part.endPoint());
    const double lo = std::max(std::min(l0, l1), std::min(p0, p1));
    const double hi = std::min(std::max(l0, l1), std::max(p0, p1));
    if (hi - lo <= tol.equalPoint())
        return false;
    const bool forward = p1 >= p0;
    part = forward ? LineSeg3d(l.evalPoint(lo), l.evalPoint(hi))
                   : LineSeg3d(l.evalPoint(hi), l.evalPoint(lo));
    return true;
}

// Whether the wall that edges `g` of contour `a` and `p` of contour `b` would make lies inside
// one of the two contours: the contours overlap there (a shaft drawn into a room), and what lies
// between the two edges is that room, not a wall.
bool wallFindInsideEither(const CContour& a, const CContour& b, const LineSeg3d& g,
                          const LineSeg3d& p, const Tol& tol)
{
    const Line3d gl = g.line();
    LineSeg3d part(gl.closestPointTo(p.startPoint()), gl.closestPointTo(p.endPoint()));
    if (!wallFindCommonPart(g, part, tol))
        return false;
    const Point3d onG = part.midPoint();
    const Point3d middle = wallFindMid(onG, p.line().closestPointTo(onG));
    return a.outline().isPointInside(middle, false, false, true) ||
           b.outline().isPointInside(middle, false, false, true);
}

} // namespace

double segmentDistance(const LineSeg3d& a, const LineSeg3d& b)
{
    Point3d onA;
    Point3d onB;
    a.closestPointsTo(b, onA, onB);
    return onA.distanceTo(onB);
}

LineSeg3d liftOntoPartner(const tKonturSegment& segment, const LineSeg3d& part)
{
    const LineSeg3d& partner = segment.partner;
    if (segment.edge.startPoint().isEqualTo(partner.startPoint()) &&
        segment.edge.endPoint().isEqualTo(partner.endPoint()))
        return part;
    // The vertical through each end of the part meets the partner's line above it.
    const Vector3d d = partner.endPoint() - partner.startPoint();
    const double plan = d.x * d.x + d.y * d.y;
    if (plan <= 0.0)
        return part;
    auto above = [&](const Point3d& p) {
        const double t =
            ((p.x - partner.startPoint().x) * d.x + (p.y - partner.startPoint().y) * d.y) / plan;
        return partner.startPoint() + d * t;
    };
    return LineSeg3d(above(part.startPoint()), above(part.endPoint()));
}

LineSeg3d perpendicularThroughMid(const LineSeg3d& line, double w)
{
    const Point3d m = line.midPoint();
    Vector3d d = line.endPoint() - line.startPoint();
    d.z = 0.0;
    if (d.isZeroLength())
        return LineSeg3d(m, m);
    d = d.normal();
    const Vector3d v(-d.y, d.x, 0.0);
    return LineSeg3d(m - v * (w / 2.0), m + v * (w / 2.0));
}

double roundedWallWidth(double startCap, double endCap, double unit)
{
    return std::floor((startCap + endCap) / 2.0 / unit + 0.5) * unit;
}

LineSeg3d computeWallTopLine(const tKonturSegment& g, const LineSeg3d& c, const tKonturSegment& q,
                             const LineSeg3d& b, const Tol& tol, int typeC, int typeQ)
{
    const LineSeg3d d = liftOntoPartner(g, c);
    const LineSeg3d f = liftOntoPartner(q, b);
    Point3d s = wallFindMid(d.startPoint(), f.startPoint());
    Point3d e = wallFindMid(d.endPoint(), f.endPoint());
    const bool hg = wallFindIsLevel(g.partner, tol);
    const bool hq = wallFindIsLevel(q.partner, tol);
    // The higher of the two, the partner's on a tie; the lower in the same way.
    auto higher = [](double fromD, double fromF) { return fromD > fromF ? fromD : fromF; };
    auto lower = [](double fromD, double fromF) { return fromD < fromF ? fromD : fromF; };
    double zs = higher(d.startPoint().z, f.startPoint().z);
    double ze = higher(d.endPoint().z, f.endPoint().z);
    if (hg && hq) {
        const double v = d.startPoint().z - c.startPoint().z;
        const double w = f.startPoint().z - b.startPoint().z;
        if (std::min(v, w) > 0.0 && std::abs(v - w) > 1e-10 &&
            std::max(v, w) - std::min(v, w) < 1.5 * segmentDistance(c, b)) {
            zs = lower(d.startPoint().z, f.startPoint().z);
            ze = lower(d.endPoint().z, f.endPoint().z);
        }
    } else if (!hg && hq) {
        if (typeQ != 0) {
            zs = ze = f.startPoint().z;
        } else {
            zs = d.startPoint().z;
            ze = d.endPoint().z;
        }
    } else if (hg && !hq) {
        if (typeC != 0) {
            zs = ze = d.startPoint().z;
        } else {
            zs = f.startPoint().z;
            ze = f.endPoint().z;
        }
    }
    s.z = zs;
    e.z = ze;
    return LineSeg3d(s, e);
}

void CWallGenerator::FindWalls()
{
    const double u = m_unit;
    const double W = m_maxWallWidth * u;
    setDetailRange(static_cast<int>(m_contours.size()) + 1);

    // Neighbours: contours within W of each other. A sweep along X keeps the pairs looked at to
    // those whose extents come within W, so that a large plan costs what its rooms near each
    // other cost. A wall stands between the rooms of one storey: where the storeys lie side by
    // side and a planner draws them over one another, every storey's contours lie in the same
    // plan at 0, and an edge of the room upstairs must not pair with one of the room below.
    const std::size_t n = m_contours.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return m_contours[a].extMin().x < m_contours[b].extMin().x;
    });
    auto close = [&](const CContour& a, const CContour& b) {
        for (const tKonturSegment& k : a.segments())
            for (const tKonturSegment& r : b.segments())
                if (k.edge.distanceTo(r.edge.startPoint()) < W ||
                    r.edge.distanceTo(k.edge.startPoint()) < W)
                    return true;
        return false;
    };
    for (CContour& c : m_contours)
        c.neighbours().clear();
    for (std::size_t oi = 0; oi < n; ++oi) {
        const std::size_t i = order[oi];
        const CContour& a = m_contours[i];
        for (std::size_t oj = oi + 1; oj < n; ++oj) {
            const std::size_t j = order[oj];
            const CContour& b = m_contours[j];
            if (b.extMin().x > a.extMax().x + W)
                break;
            if (b.extMin().y > a.extMax().y + W || a.extMin().y > b.extMax().y + W)
                continue;
            if (a.type() == 0 && b.type() == 0)
                continue;
            if (!a.storeyKey().IsEmpty() && !b.storeyKey().IsEmpty() &&
                a.storeyKey().CompareNoCase(b.storeyKey()) != 0)
                continue;
            const std::size_t lo = std::min(i, j);
            const std::size_t hi = std::max(i, j);
            if (m_contours[lo].segments().empty() || !close(m_contours[lo], m_contours[hi]))
                continue;
            m_contours[lo].neighbours().push_back(static_cast<int>(hi));
            m_contours[hi].neighbours().push_back(static_cast<int>(lo));
        }
    }
    std::size_t segmentCount = 0;
    for (CContour& c : m_contours) {
        std::sort(c.neighbours().begin(), c.neighbours().end());
        segmentCount += c.segments().size();
    }
    detailStep();
    m_walls.reserve(segmentCount);

    for (std::size_t c = 0; c < n; ++c) {
        if (!pairEdges(static_cast<int>(c)))
            return;
        absorbShortOpenEdges(m_contours[c]);
        detailStep();
    }
}

bool CWallGenerator::pairEdges(int c)
{
    const double u = m_unit;
    const double W = m_maxWallWidth * u;
    CContour& C = m_contours[static_cast<std::size_t>(c)];
    // Each pass takes one flagged edge off or matches part of it; the pieces cut off are
    // shorter, so the loop ends. The bound only keeps a degenerate plan from running on.
    for (std::size_t steps = 0; steps < 64 * (C.segments().size() + 8); ++steps) {
        const int g = C.longestFlaggedSegment();
        if (g < 0)
            return true;
        if (cancelled())
            return false;
        const tKonturSegment G = C.segments()[static_cast<std::size_t>(g)];

        int partnerContour = -1;
        int partnerSegment = -1;
        double best = W;
        auto consider = [&](int contourIndex, bool fourSided) {
            const CContour& N = m_contours[static_cast<std::size_t>(contourIndex)];
            for (std::size_t p = 0; p < N.segments().size(); ++p) {
                const tKonturSegment& P = N.segments()[p];
                if (!P.flag || (contourIndex == c && static_cast<int>(p) == g))
                    continue;
                if (!G.edge.line().isParallelTo(P.edge.line(), m_tol))
                    continue;
                const double D = segmentDistance(G.edge, P.edge);
                if (!(D > 10.0 * u && D < W && D < best))
                    continue;
                if (!segmentsOverlap(G.edge, P.edge, m_tol.equalPoint()))
                    continue;
                // Two rooms (or a room and a shaft) that overlap face each other inside one of
                // them: no wall, and both edges stay free to pair with the wall they stand at.
                if (contourIndex != c && C.type() != 0 && N.type() != 0 &&
                    wallFindInsideEither(C, N, G.edge, P.edge, m_tol))
                    continue;
                if (fourSided) {
                    const LineSeg3d& opposite =
                        C.segments()[static_cast<std::size_t>((g + 2) % 4)].edge;
                    if (segmentDistance(P.edge, opposite) < D)
                        continue;
                }
                best = D;
                partnerContour = contourIndex;
                partnerSegment = static_cast<int>(p);
            }
        };
        const bool fourSided = C.segments().size() == 4;
        for (int neighbour : C.neighbours())
            consider(neighbour, fourSided);
        if (partnerContour < 0 && C.segments().size() >= 8)
            consider(c, false);
        if (partnerContour < 0) {
            C.setSegmentFlags(g, false, -1);
            continue;
        }

        CContour& Q = m_contours[static_cast<std::size_t>(partnerContour)];
        int q = partnerSegment;
        const tKonturSegment P = Q.segments()[static_cast<std::size_t>(q)];
        const Line3d gl = G.edge.line();
        const Line3d ql = P.edge.line();
        LineSeg3d cPart(gl.closestPointTo(P.edge.startPoint()),
                        gl.closestPointTo(P.edge.endPoint()));
        LineSeg3d bPart(ql.closestPointTo(G.edge.startPoint()),
                        ql.closestPointTo(G.edge.endPoint()));
        if (!wallFindCommonPart(G.edge, cPart, m_tol)) {
            Q.setSegmentFlags(q, false, -1);
            continue;
        }
        if (!wallFindCommonPart(P.edge, bPart, m_tol)) {
            C.setSegmentFlags(g, false, -1);
            continue;
        }
        const Vector3d cd = cPart.endPoint() - cPart.startPoint();
        const Vector3d bd = bPart.endPoint() - bPart.startPoint();
        if (cd.dotProduct(bd) < 0.0)
            bPart = LineSeg3d(bPart.endPoint(), bPart.startPoint());

        const LineSeg3d startCap(cPart.startPoint(), bPart.startPoint());
        const LineSeg3d endCap(cPart.endPoint(), bPart.endPoint());
        tKantenPaar wall;
        wall.kind = -1;
        wall.axis = LineSeg3d(startCap.midPoint(), endCap.midPoint());
        wall.topLine = computeWallTopLine(G, cPart, P, bPart, m_tol, C.type(), Q.type());
        wall.width = roundedWallWidth(startCap.length(), endCap.length(), u);
        wall.firstContour = c;
        wall.partnerContour = partnerContour;

        const Point3d middle = wall.axis.midPoint();
        bool candidate = true;
        if (partnerContour == c) {
            const bool inside = C.outline().isPointInside(middle, true, false, true);
            candidate = C.type() == 0 ? inside : !inside;
        } else if (C.type() != 0 && Q.type() != 0 && wall.width > 800.0 * u) {
            candidate = !C.outline().isPointInside(middle, true, false, true) &&
                        !Q.outline().isPointInside(middle, true, false, true);
        }
        const double axisLength = wall.axis.length();
        if (candidate && axisLength < wall.width) {
            if (C.type() != 0 && Q.type() != 0 && wall.width > 3.0 * axisLength) {
                candidate = false;
            } else {
                // A corner piece: no wall where one was found already.
                const LineSeg3d cross = perpendicularThroughMid(wall.axis, wall.width);
                for (int neighbour : C.neighbours()) {
                    for (const tKonturSegment& s :
                         m_contours[static_cast<std::size_t>(neighbour)].segments()) {
                        if (s.key < 0 || s.key >= static_cast<int>(m_walls.size()))
                            continue;
                        const tKantenPaar& other = m_walls[static_cast<std::size_t>(s.key)];
                        if (wall.axis.intersectWith(other.axis) ||
                            cross.intersectWith(perpendicularThroughMid(other.axis, other.width)))
                            candidate = false;
                    }
                    if (!candidate)
                        break;
                }
            }
        }
        int result = -1;
        if (candidate) {
            wall.exterior = (C.type() == 0 || Q.type() == 0) ? 1 : 0;
            m_walls.push_back(wall);
            result = static_cast<int>(m_walls.size()) - 1;
        }
        const std::size_t before = C.segments().size();
        C.matchSegment(g, cPart, 51.0 * u, result, m_tol);
        // Pieces cut from g on the same contour move the partner edge along.
        if (partnerContour == c && q > g)
            q += static_cast<int>(C.segments().size() - before);
        Q.matchSegment(q, bPart, 51.0 * u, result, m_tol);
    }
    return true;
}

void CWallGenerator::absorbShortOpenEdges(CContour& contour)
{
    const double W = m_maxWallWidth * m_unit;
    std::vector<tKonturSegment>& segs = contour.segments();
    for (std::size_t s = 0; s < segs.size() && segs.size() > 1;) {
        const tKonturSegment seg = segs[s];
        if (seg.key != -1 || seg.edge.length() >= W) {
            ++s;
            continue;
        }
        const std::size_t count = segs.size();
        const std::size_t next = (s + 1) % count;
        const std::size_t previous = (s + count - 1) % count;
        if (segs[next].key >= 0 && segs[next].edge.line().isParallelTo(seg.edge.line(), m_tol)) {
            contour.setSegment(static_cast<int>(next), seg.edge.startPoint(),
                               segs[next].edge.endPoint());
        } else if (segs[previous].key >= 0 &&
                   segs[previous].edge.line().isParallelTo(seg.edge.line(), m_tol)) {
            contour.setSegment(static_cast<int>(previous), segs[previous].edge.startPoint(),
                               seg.edge.endPoint());
        } else {
            ++s;
            continue;
        }
        contour.removeSegment(static_cast<int>(s));
    }
}

} // namespace housedesk::rooms
