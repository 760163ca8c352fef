// The multi water counter: its meter places (one per flat strand and storey), the header they
// stand on, their meters and the pipes from each meter to the strand it supplies.
#include "plantools/SchemeGenerator/drawing/CSgMultiWaterCounter.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgSymbolXData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"

#include <algorithm>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The use is kept twice, in the draw record's own flag and in the connection engine's data, and
// both are set together so that they agree.
void markConnected(SG::tAttrConn& conn)
{
    conn.used = 1;
    CConnEngine::getInstance()->setConnectionUsed(conn.data, 1);
}

} // namespace

// Calls can follow one another: each moves current on to the new outlet, so the next armature is
// piped from there. Null comes back when the block could not be inserted; a block without a free
// connection is still returned, but stays unpiped and leaves current as it was.
ObjectId CSgMultiWaterCounterSocket::insertArmature(SG::tSymbol& counter, const Point3d& point,
                                                    double rotation, const CString& blockName,
                                                    double factor)
{
    const ObjectId block =
        drawing->insertArmatureBlock(counter, blockName, point, rotation, factor, 8);
    if (block.isNull())
        return {};
    SgDraw::tArmature::tMedium& record = *armature.getMedium(8, true);
    record.blockId = block;
    armature.ids.push_back(block);
    drawing->getConnections(block, 8, 1, record.connections);

    const Point3d header = socketPipe.m_start;
    const Point3d top = socketPipe.m_end;
    // The inlet is chosen by geometry, as the free connection closest to the header, and not by
    // its tag.
    SG::tAttrConn* inlet = nearestFreeConnection(record.connections, header);
    if (!inlet)
        return block;
    const Point3d from = current ? current->data.position : header;
    const ObjectId in = addLineOnLayer(from, inlet->data.position, drawing->currentPipeLayer);
    markConnected(*inlet);
    // The key is the address of the connection record itself, so a pipe is found again through
    // that same object, as connectHouseConnection does for the house pipe.
    drawing->connectionPipes[inlet] = in;

    Vector3d up = top - header;
    // With header and top at one point the vector stays zero, which avoids a division by zero; the
    // search below then starts at the inlet itself.
    if (up.length() > 0)
        up = up / up.length();
    // The inlet has to be marked used before this search for a free connection. The search point
    // lies 500u further along the riser, which favours the connection on the far side of the
    // block.
    SG::tAttrConn* outlet = nearestFreeConnection(
        record.connections, inlet->data.position + up * (500 * drawing->unit));
    if (outlet) {
        outlet->points[1] = top;
        record.current = current = outlet;
    }
    return block;
}

void CSgMultiWaterCounterSocket::drawMeter(SG::tSymbol& counter)
{
    const Point3d header = socketPipe.m_start;
    const Point3d top = socketPipe.m_end;
    // Without this exit the division by the length below would divide by zero.
    if (header.isEqualTo(top))
        return;
    Vector3d up = top - header;
    up = up / up.length();
    const ObjectId meter = insertArmature(counter, header + up * (200 * drawing->unit),
                                          std::numbers::pi / 2, "S_WWZ", 1.0);
    if (!meter.isNull())
        writeXDataText(meter, counter.xData);
    // current is still null when the meter block is missing or gave no outlet; one line then
    // covers the riser from header to top. In both cases m_id holds the line that reaches the top.
    if (current) {
        socketPipe.m_id = addLineOnLayer(current->data.position, top, drawing->currentPipeLayer);
        markConnected(*current);
        drawing->connectionPipes[current] = socketPipe.m_id;
    } else {
        socketPipe.m_id = addLineOnLayer(header, top, drawing->currentPipeLayer);
    }
}

// Has to run before connectChain, because both connect methods read the socketPipe points set
// here. The riser itself is not drawn yet, drawMeter does that.
bool CSgMultiWaterCounter::layout(SG::tSymbol& counter)
{
    SG::tSymbolDrawState& state = counter.drawState;
    state.extents = host::geom::Extents3d();
    if (!hasSockets())
        return false;
    sortSockets();
    drawing->currentPipeLayer = drawing->getPipeLayer(medium, state.pos.storey, true);
    const double u = drawing->unit;
    const int n = static_cast<int>(sockets.size());
    Point3d p = state.insertionPoint;
    for (int i = 0; i < n; ++i) {
        CSgMultiWaterCounterSocket& socket = *sockets[static_cast<std::size_t>(i)];
        // Every riser of the row has the same height, which grows with the number of meters: with
        // 4 sockets it is 500 + 70 * 4 = 780u.
        socket.socketPipe = tLineSeg(p, Point3d(p.x, p.y + (500 + 70.0 * n) * u, p.z));
        state.extents.addPoint(p);
        // The header has one piece fewer than there are sockets, so 4 sockets give 3 pieces and a
        // header 600u long.
        if (i + 1 == n)
            break;
        const Point3d next = p + Vector3d(200 * u, 0, 0);
        const ObjectId header = addLineOnLayer(p, next, drawing->currentPipeLayer);
        if (!header.isNull())
            ids.push_back(header);
        p = next;
    }
    state.extents.addPoint(p);
    return true;
}

bool CSgMultiWaterCounter::connectChain(SG::tSymbolChain& chain, SG::tSymbol& counter,
                                        SG::tSymbolEntity& part)
{
    if (!hasSockets())
        return false;
    // A part with a symbol is settled here: if that is no house connection the result is false,
    // and the strand is not tried.
    if (part.symbol)
        return part.symbol->isType(SG::eHouseConnection) &&
               connectHouseConnection(counter, *part.symbol);
    if (!part.strang)
        return false;
    return connectStrand(chain, counter, part);
}

bool CSgMultiWaterCounter::connectHouseConnection(SG::tSymbol& counter, SG::tSymbol& house)
{
    // A house connection placed before the counter joins the first socket from the left, one
    // placed after it or at an equal position joins the last socket from the right.
    const bool before =
        SG::tSymbolPos::compareOrder(house.drawState.pos, counter.drawState.pos) < 0;
    CSgMultiWaterCounterSocket& socket = before ? *sockets.front() : *sockets.back();
    const double u = drawing->unit;
    const Point3d header = socket.socketPipe.m_start;
    const Point3d stubEnd = header + Vector3d((before ? -150 : 150) * u, 0, 0);
    // Without the house connection's pipe the stub would stay an open end.
    SG::tAttrConn* conn = house.drawState.getAttrConn(medium, true);
    auto found = drawing->connectionPipes.find(conn);
    tLineSeg line;
    if (found == drawing->connectionPipes.end() || !line.Read(found->second))
        return false;
    addLineOnLayer(header, stubEnd, drawing->currentPipeLayer);
    // The nearer end of the house pipe moves in x alone and keeps its height, so a vertical piece
    // can close the gap. With the first header point at (0, 0) and the pipe ending at (-900u,
    // 300u), the end moves to (-150u, 300u) and the last line runs down to the stub at (-150u, 0).
    const int edge = line.GetNearestEdge(header);
    Point3d end = line.GetEdgePoint(edge);
    end.x = stubEnd.x;
    line.SetEdgePoint(edge, end);
    line.Write();
    addLineOnLayer(end, stubEnd, drawing->currentPipeLayer);
    return true;
}

bool CSgMultiWaterCounter::connectStrand(SG::tSymbolChain& chain, SG::tSymbol& counter,
                                         SG::tSymbolEntity& part)
{
    const SG::tStrangPos at = part.getPos();
    CSgMultiWaterCounterSocket* socket = findSocket(at, nullptr);
    if (!socket)
        return false;
    const int m = chain.medium;
    const int earlier = countEarlierOfStrand(*socket);
    const SG::tStrangData& data = drawing->getDocument()->getStrangData(at.strand);
    Point3d end;
    const ObjectId across = drawAcross(*drawing, socket->socketPipe, socket->index, earlier,
                                       data.axisX[0] + drawing->getRiserLaneOffset(at.strand, m), m,
                                       counter, at.strand, end);
    // Has to come before registerPipeSection, which takes the socketPipe.m_id that drawMeter sets.
    socket->drawMeter(counter);
    const SG::tStrang& cell = drawing->getDocument()->getStrang(at.storey, at.strand);
    riseToBranches(*drawing, at, m, end,
                   drawing->getBranchLevel(at.storey, at.strand, cell, m) -
                       drawing->getLaneOffset(m));
    drawing->registerPipeSection(m, counter.Section1, socket->socketPipe.m_id,
                                 counter.drawState.pos.storey);
    drawing->recordSectionDims(m, counter.Section0, across);
    return true;
}
