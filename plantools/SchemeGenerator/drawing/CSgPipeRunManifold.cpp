// The pipe-run manifold: its bar per medium on the passing chain, and the circulation's joint
// beside the warm-water bar.
#include "plantools/SchemeGenerator/drawing/CSgPipeRunManifold.h"

#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <cfloat>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// The connection of the list nearest to the point, used ones or free ones. The bar's points are
// of any medium in its file and were taken for the record's medium.
SG::tAttrConn* nearestPoint(std::vector<std::unique_ptr<SG::tAttrConn>>& list, const Point3d& point,
                            bool used)
{
    SG::tAttrConn* best = nullptr;
    double bestDistance = DBL_MAX;
    for (auto& conn : list) {
        // Skips each connection whose state differs from the one asked for; with used set, the
        // free ones are passed over. If none is left the result is null.
        if ((conn->used != 0) != used)
            continue;
        if (const double d = conn->data.position.distanceTo(point); d < bestDistance) {
            bestDistance = d;
            best = conn.get();
        }
    }
    return best;
}

} // namespace

// connectChain returns false until a drawing has been set here.
int CSgPipeRunManifold::setDrawing(CSgDrawingSanitary* sanitary, SG::tSymbol& /*symbol*/)
{
    drawing = sanitary;
    return 1;
}

bool CSgPipeRunManifold::connectChain(SG::tSymbolChain& chain, SG::tSymbolEntity& part,
                                      tLineSeg& line, int edge)
{
    if (!drawing || !part.symbol)
        return false;
    CSgDrawing& d = *drawing;
    SG::tSymbol& manifold = *part.symbol;
    const int m = chain.medium;
    const double u = d.unit;
    // A reference into the caller's line, so each change of end moves the chain's pipe itself;
    // other is a copy of the opposite end.
    Point3d& end = edge == 0 ? line.m_start : line.m_end;
    const Point3d other = edge == 0 ? line.m_end : line.m_start;

    if (m == 32) {
        // The circulation joins the warm water's connection 200u before it.
        tMedium* warm = findMedium(16);
        // A used point is wanted because its pipe can be looked up in connectionPipes. The warm
        // water must therefore be connected before the circulation; otherwise the circulation goes
        // on below with a bar of its own.
        SG::tAttrConn* conn = warm ? nearestPoint(warm->connections, other, true) : nullptr;
        auto pipe = conn ? d.connectionPipes.find(conn) : d.connectionPipes.end();
        tLineSeg joined;
        if (conn && pipe != d.connectionPipes.end() && joined.Read(pipe->second)) {
            const double x = conn->data.position.x;
            // The joint lies on the side the circulation comes from: with the connection at x =
            // 1000u, a pipe from 3000u ends at 1200u and one from 400u at 800u.
            end.x = x + (other.x >= x ? 200 : -200) * u;
            const Point3d corner(end.x, joined.m_start.y, end.z);
            addLineOnLayer(end, corner, d.currentPipeLayer);
            ObjectId layer;
            // The second half of the split warm-water pipe takes the layer of the first, not the
            // current pipe layer.
            if (host::db::ObjectPtr<host::db::Entity> entity(joined.m_id); entity)
                layer = entity->layerId();
            const ObjectId across = addLineOnLayer(corner, joined.m_end, layer);
            d.writeTinyComponentValue(m, across);
            // The old line is cut back to the corner after the new one has taken its former end.
            // The connection is then entered with the new half.
            joined.m_end = corner;
            joined.Write();
            if (!across.isNull())
                pipe->second = across;
            return true;
        }
    }

    tMedium* record = findMedium(m);
    if (!record || !record->subChain)
        return false;
    // A bar already recorded for the medium is not drawn again, and the pipe's end stays where it
    // is.
    if (!record->blockId.isNull())
        return true;
    // A reference to the symbol's own insertion point, so the shift lasts: a pipe end at y = 2400u
    // puts the bar at 2500u, and the warm-water bar moves 30u to the left as well.
    Point3d& at = manifold.drawState.insertionPoint;
    at.y = end.y + 100 * u;
    if (m == 16)
        at.x -= 30 * u;
    const ObjectId block = d.insertManifoldBlock(manifold, m, std::numbers::pi, 0.0);
    if (block.isNull())
        return false;
    d.getConnections(block, m, 1, record->connections);

    CConnEngine* engine = CConnEngine::getInstance();
    ConnTypes::tAttrData p1;
    ConnTypes::tAttrData p2;
    SG::tAttrConn* conn = nearestPoint(record->connections, other, false);
    if (conn && engine->findConnectionByTag(block, "P1", p1) &&
        engine->findConnectionByTag(block, "P2", p2)) {
        const host::geom::Vector3d along = p2.position - p1.position;
        // The pipe ends 100u beyond the bar on the side of the chosen connection. With P1 at x = 0
        // and P2 at 400u, P1 gives -100u and P2 gives 500u.
        const double sign = conn->data.attributeId == p1.attributeId ? -1.0 : 1.0;
        if (along.length() > 0)
            end.x = conn->data.position.x + sign * 100 * u * along.normal().x;
        // The warm-water line needs its id before it goes into connectionPipes, since the
        // circulation branch above reads the line back through that entry.
        if (m == 16) {
            if (line.m_id.isNull())
                line.m_id = addLineOnLayer(line.m_start, line.m_end, d.currentPipeLayer);
            else
                line.Write();
        }
        conn->used = 1;
        d.connectionPipes[conn] = line.m_id;
        const Point3d bend(end.x, conn->data.position.y, end.z);
        d.writeTinyComponentValue(m, addLineOnLayer(conn->data.position, bend, d.currentPipeLayer));
        d.writeTinyComponentValue(m, addLineOnLayer(bend, end, d.currentPipeLayer));
    }
    // The consumers are drawn even when no free connection or no P1 and P2 were found on the bar.
    d.prepareChainConnections(*record->subChain, 0);
    d.drawPipeRunManifoldChain(*record->subChain, manifold);
    return true;
}
