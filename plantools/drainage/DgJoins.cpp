// Oblique joins of the drawn drainage pipes: a right-angle corner is cut by a chamfer and a pipe
// that ends on the side of another one is bent to join it at a slant, pointing downstream, so
// that the water is not turned by a full right angle where pipes meet.
#include "plantools/drainage/DgDrawer.h"

#include "platform/host/geom/LineSeg3d.h"

#include <algorithm>
#include <utility>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The corners a join accepts: 80 to 100 degrees between the two directions, each bound widened
// by 1e-10 radians so that exact 80 and 100 degree turns are joined.
constexpr double kJoinMinAngle = 1.3962634014954636;
constexpr double kJoinMaxAngle = 1.7453292520943295;
// A leg must leave this much of the line it is cut from.
constexpr double kJoinMinLengthFactor = 1.1;

bool joinAngleFits(const Vector3d& a, const Vector3d& b)
{
    if (a.isZeroLength() || b.isZeroLength())
        return false;
    const double angle = a.angleTo(b);
    return angle > kJoinMinAngle && angle < kJoinMaxAngle;
}

// At least 1.1 legs long; a leg of exactly 110 for 100 counts, whatever the rounding of 1.1.
bool longEnough(double length, double leg)
{
    return length >= kJoinMinLengthFactor * leg * (1 - 1e-12);
}

bool readDrawnSegment(const std::vector<ObjectId>& segments, std::size_t index, tLineSeg& out)
{
    return index < segments.size() && out.Read(segments[index]);
}

// The drawn line of the pipe at its end (1: the first line, 3: the last); null for other ends.
ObjectId endSegmentId(const DG::tPipeline& pipe, int end)
{
    if (!pipe.draw)
        return ObjectId();
    const auto& segments = static_cast<const DG::tPipeline::tDraw&>(*pipe.draw).drawnSegments;
    if (segments.empty())
        return ObjectId();
    if (end == DG::kConnStart)
        return segments.front();
    if (end == DG::kConnEnd)
        return segments.back();
    return ObjectId();
}

// A line turned round for the work of a join; its own direction is given back before it is
// written, so the pipe's chain keeps running from its start to its end.
struct TurnedLine {
    tLineSeg& line;
    bool turned = false;
    void turn()
    {
        line.Reverse();
        turned = !turned;
    }
    void restore()
    {
        if (turned)
            turn();
    }
};

} // namespace

namespace DG {

bool isDrawnEnd(const tPipeline& pipe, const Point3d& point)
{
    if (!pipe.draw)
        return false;
    const auto& segments = static_cast<const tPipeline::tDraw&>(*pipe.draw).drawnSegments;
    tLineSeg first;
    tLineSeg last;
    if (segments.empty() || !first.Read(segments.front()) || !last.Read(segments.back()))
        return false;
    return first.m_start.isEqualTo(point) || last.m_end.isEqualTo(point);
}

void addDrawnSegment(tPipeline& pipe, int end, ObjectId line)
{
    tLineSeg seg;
    if ((end != kConnStart && end != kConnEnd) || !seg.Read(line) ||
        seg.m_start.isEqualTo(seg.m_end))
        return;
    std::vector<ObjectId>& segments = pipe.getDraw()->drawnSegments;
    tLineSeg chain;
    if (segments.empty() || !chain.Read(end == kConnStart ? segments.front() : segments.back())) {
        segments.push_back(line);
        return;
    }
    // Before the chain the line runs into its start; after it, on from its end.
    const Point3d meet = end == kConnStart ? chain.m_start : chain.m_end;
    const Point3d& near = end == kConnStart ? seg.m_end : seg.m_start;
    const Point3d& far = end == kConnStart ? seg.m_start : seg.m_end;
    if (!near.isEqualTo(meet) && far.isEqualTo(meet)) {
        seg.Reverse();
        (void)seg.Write();
    }
    if (end == kConnStart)
        segments.insert(segments.begin(), line);
    else
        segments.push_back(line);
}

bool sharedEndPoint(const tLineSeg& first, const tLineSeg& second, Point3d& point)
{
    for (const Point3d& p : {first.m_start, first.m_end})
        if (p.isEqualTo(second.m_start) || p.isEqualTo(second.m_end)) {
            point = p;
            return true;
        }
    return false;
}

bool findTouchingSegment(const tLineSeg& line, const tPipeline& pipe, int& index,
                         Point3d& flowPoint)
{
    if (!pipe.draw)
        return false;
    const auto& d = static_cast<const tPipeline::tDraw&>(*pipe.draw);
    if (d.flowLink.end == 0)
        return false;
    for (const Point3d& p : {line.m_start, line.m_end})
        for (std::size_t k = 0; k < d.drawnSegments.size(); ++k) {
            tLineSeg seg;
            if (!seg.Read(d.drawnSegments[k]) || !seg.GetLineSeg3d().isOn(p))
                continue;
            index = static_cast<int>(k);
            flowPoint = d.flowLink.end == kConnEnd ? seg.m_end : seg.m_start;
            return true;
        }
    return false;
}

void setConnDrawnIds(tEntityConn& conn, ObjectId id, bool setFirst, bool setSecond)
{
    conn.setDrawnIds(id, setFirst, setSecond);
    if (!conn.other || !conn.self)
        return;
    if (tPipeline* pipe = asPipeline(conn.other)) {
        const int back = pipe->getDraw()->findConn(conn.end, conn.self);
        if (back >= 0)
            pipe->getDraw()->conns[std::size_t(back)].setDrawnIds(id, setFirst, setSecond);
    } else if (tSymbol* symbol = asSymbol(conn.other)) {
        symbol->getDraw()->conn.setDrawnIds(id, setFirst, setSecond);
    } else if (tTPeace* tPiece = asTPeace(conn.other)) {
        const int back = tPiece->getDraw()->findConn(conn.end, conn.self);
        if (back >= 0)
            tPiece->getDraw()->conns[std::size_t(back)].setDrawnIds(id, setFirst, setSecond);
    }
}

} // namespace DG

bool CDgDrawer::isTaken(const Point3d& point) const
{
    return std::find(usedPoints.begin(), usedPoints.end(), point) != usedPoints.end();
}

bool CDgDrawer::takePoint(const Point3d& point)
{
    if (isTaken(point))
        return false;
    usedPoints.push_back(point);
    return true;
}

void CDgDrawer::joinOwnSegments(DG::tPipeline& pipe)
{
    const std::vector<ObjectId>& segments = pipe.getDraw()->drawnSegments;
    for (std::size_t k = 1; k < segments.size(); ++k) {
        tLineSeg first;
        tLineSeg second;
        if (readDrawnSegment(segments, k - 1, first) && readDrawnSegment(segments, k, second))
            (void)connectCorner(first, second, offset);
    }
}

void CDgDrawer::connectPipelineEnds(DG::tPipeline& pipe)
{
    DG::tPipeline::tDraw* d = pipe.getDraw();
    for (std::size_t k = 0; k < d->conns.size(); ++k) {
        DG::tEntityConn& c = d->conns[k];
        if (!c.drawnIds[1].isNull() || !c.other)
            continue;
        if (DG::tTPeace* t = DG::asTPeace(c.other)) {
            drawTPeace(*t);
            continue;
        }
        DG::tPipeline* partner = DG::asPipeline(c.other);
        if (!partner || (c.end != DG::kConnStart && c.end != DG::kConnEnd))
            continue;
        tLineSeg seg;
        if (!seg.Read(endSegmentId(pipe, c.end)))
            continue;
        int index = -1;
        Point3d flow;
        if (!DG::findTouchingSegment(seg, *partner, index, flow))
            continue;
        tLineSeg touched;
        if (!readDrawnSegment(partner->getDraw()->drawnSegments, std::size_t(index), touched))
            continue;
        Point3d shared;
        const ObjectId id = DG::sharedEndPoint(seg, touched, shared) && DG::isDrawnEnd(pipe, shared)
                                ? connectCorner(seg, touched, offset)
                                : connectToLine(seg, touched, flow, offset);
        if (!id.isNull())
            DG::setConnDrawnIds(c, id, false, true);
    }
}

void CDgDrawer::drawTPeace(DG::tTPeace& tPiece)
{
    DG::tTPeace::tDraw* td = tPiece.getDraw();
    if (tPiece.outflowIndex < 0 || std::size_t(tPiece.outflowIndex) >= td->conns.size())
        return;
    const std::size_t outflowIndex = std::size_t(tPiece.outflowIndex);
    if (!td->conns[outflowIndex].drawnIds[1].isNull())
        return;
    DG::tPipeline* down = DG::asPipeline(td->conns[outflowIndex].other);
    if (!down)
        return;
    const int downEnd = td->conns[outflowIndex].otherEnd;
    const ObjectId s0Id = endSegmentId(*down, downEnd);
    // A straight T-piece lets every side branch join the downstream pipe at a slant; a crossing
    // chamfers the first branch into the downstream pipe and joins the others further down.
    const bool oblique = !tPiece.crossing || tPiece.manyBranches;
    // The later branches of a crossing join the downstream pipe as it ran into the T-piece: the
    // chamfer of the first one cut its end back from where they end.
    tLineSeg s0Before;
    if (!s0Before.Read(s0Id))
        return;
    for (std::size_t b = 0; b < td->conns.size(); ++b) {
        DG::tEntityConn& branch = td->conns[b];
        DG::tPipeline* pipe = DG::asPipeline(branch.other);
        if (b == outflowIndex || !pipe || !branch.drawnIds[1].isNull())
            continue;
        tLineSeg s0;
        tLineSeg seg;
        if (!s0.Read(s0Id) || !seg.Read(endSegmentId(*pipe, branch.otherEnd)))
            continue;
        // The end of the downstream line away from the T-piece.
        const Point3d far = downEnd == DG::kConnStart ? s0.m_end : s0.m_start;
        ObjectId id;
        if (oblique) {
            if ((s0.m_end - s0.m_start).isParallelTo(seg.m_end - seg.m_start))
                continue;
            id = connectToLine(seg, s0, far, offset);
        } else if (td->conns[outflowIndex].drawnIds[1].isNull()) {
            id = connectCorner(s0, seg, offset);
        } else {
            tLineSeg before = s0Before;
            id = connectToLine(seg, before, far, 2 * offset);
        }
        DG::setConnDrawnIds(branch, id, false, true);
        if (!id.isNull())
            DG::setConnDrawnIds(td->conns[outflowIndex], id, false, true);
    }
}

ObjectId CDgDrawer::connectCorner(tLineSeg& first, tLineSeg& second, double leg)
{
    // Worked on as a line into the corner and a line out of it.
    TurnedLine a{first};
    TurnedLine b{second};
    TurnedLine* in = &a;
    TurnedLine* out = &b;
    if (first.m_end.isEqualTo(second.m_start)) {
    } else if (first.m_end.isEqualTo(second.m_end)) {
        b.turn();
    } else if (first.m_start.isEqualTo(second.m_end)) {
        std::swap(in, out);
    } else if (first.m_start.isEqualTo(second.m_start)) {
        b.turn();
        std::swap(in, out);
    } else {
        return ObjectId();
    }
    tLineSeg& s1 = in->line;
    tLineSeg& s2 = out->line;
    const Vector3d d1 = s1.m_end - s1.m_start;
    const Vector3d d2 = s2.m_end - s2.m_start;
    const auto giveBack = [&] {
        a.restore();
        b.restore();
    };
    if (!longEnough(d1.length(), leg) || !longEnough(d2.length(), leg) || !joinAngleFits(d1, d2)) {
        giveBack();
        return ObjectId();
    }
    const Point3d corner = s1.m_end;
    const Point3d p1 = corner - d1.normal() * leg;
    const Point3d p2 = corner + d2.normal() * leg;
    if (isTaken(p1)) {
        // The other corner's join holds that point: this one joins further back.
        const Point3d flow = s1.m_start;
        giveBack();
        return connectToLine(out->line, in->line, flow, 2 * leg);
    }
    if (isTaken(p2)) {
        const Point3d flow = s2.m_end;
        giveBack();
        return connectToLine(in->line, out->line, flow, 2 * leg);
    }
    takePoint(p1);
    takePoint(p2);
    s1.m_end = p1;
    s2.m_start = p2;
    giveBack();
    (void)first.Write();
    (void)second.Write();
    return drawLine(p1, p2);
}

ObjectId CDgDrawer::connectToLine(tLineSeg& segment, tLineSeg& line, const Point3d& flowPoint,
                                  double leg)
{
    const host::geom::LineSeg3d onto = line.GetLineSeg3d();
    TurnedLine seg{segment};
    if (!onto.isOn(segment.m_end)) {
        if (!onto.isOn(segment.m_start))
            return ObjectId();
        seg.turn();
    }
    const Vector3d along = segment.m_end - segment.m_start;
    const Vector3d lineDir = line.m_end - line.m_start;
    if (!longEnough(along.length(), leg) || !joinAngleFits(along, lineDir)) {
        seg.restore();
        return ObjectId();
    }
    const double towards = (flowPoint - segment.m_end).dotProduct(lineDir);
    if (towards == 0.0) {
        seg.restore();
        return ObjectId();
    }
    const Point3d junction = segment.m_end + lineDir.normal() * (towards > 0 ? leg : -leg);
    // A junction past the end of the line would leave the join hanging in the air.
    if (!onto.isOn(junction)) {
        seg.restore();
        return ObjectId();
    }
    if (isTaken(junction)) {
        seg.restore();
        return connectToLine(segment, line, flowPoint, 2 * leg);
    }
    takePoint(junction);
    segment.m_end = segment.m_end - along.normal() * leg;
    const Point3d from = segment.m_end;
    seg.restore();
    (void)segment.Write();
    return drawLine(from, junction);
}
