// The multi gas meter: one meter per flat, side by side, each exploded into its parts with its
// riser up to its own level, and the pipes from there to the flats.
#include "plantools/SchemeGenerator/drawing/CSgMultiGasMeter.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgSymbolXData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "platform/basekit/CDllModule.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"

#include <algorithm>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Sets the m_id that connectStrand registers afterwards. A riser without height gets no line.
void CSgMultiGasMeterSocket::drawRiserPipe(SG::tSymbol& /*meter*/)
{
    if (riserPipe.m_start.isEqualTo(riserPipe.m_end))
        return;
    riserPipe.m_id = addLineOnLayer(riserPipe.m_start, riserPipe.m_end, drawing->currentPipeLayer);
}

// Fills the riserPipe and connectionBlock of the sockets, which connectStrand and connectShutOff
// read, so it has to run before either of them.
bool CSgMultiGasMeter::draw(SG::tSymbol& symbol, int /*flag*/)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    state.extents = host::geom::Extents3d();
    if (!hasSockets())
        return false;
    // The meters are placed in list order, and connectShutOff takes the first and last socket as
    // the ends of the row, so the order must be settled before the first insert.
    sortSockets();
    SG::tGasMeterData data;
    // The stored bytes are read as this struct only when their length matches its size exactly;
    // otherwise the defaults stand.
    if (symbol.getDataLength() == static_cast<int>(sizeof(SG::tGasMeterData)))
        data = *symbol.getGasMeterData();
    const ObjectId block = loadGasMeterBlock(data, true);
    if (block.isNull())
        return false;

    CString layer;
    if (host::db::ObjectPtr<host::db::SymbolTableRecord> record(state.layerId); record)
        layer = record->name().c_str();
    const double u = drawing->unit;
    const int n = static_cast<int>(sockets.size());
    // Running offset that sets the meters edge to edge: widths of 300 and 250 put the first three
    // at 0, 300 and 550.
    double x = 0;
    for (int i = 0; i < n; ++i) {
        CSgMultiGasMeterSocket& socket = *sockets[static_cast<std::size_t>(i)];
        const ObjectId insert =
            TarvexInsert(block, state.insertionPoint + Vector3d(x, 0, 0), 0.0,
                         drawing->getSymbolScale(0, 0), Vector3d::kZAxis, layer);
        // Measured while the insert still exists, since it is exploded and deleted further down.
        host::geom::Extents3d box;
        if (getBlockReferenceExtents(insert, box)) {
            state.extents.addPoint(box.minPoint());
            state.extents.addPoint(box.maxPoint());
            x += box.maxPoint().x - box.minPoint().x;
        }
        SgDraw::tArmature parts;
        ObjectId body;
        if (CSgDrawing::explodeGasMeterBlock(insert, parts, body) == 0)
            return false;
        const SgDraw::tArmature::tMedium* gas = parts.findMedium(medium);
        // The connection at index 1 is taken as the outlet, so at least two are needed. The height
        // depends on the number of meters, not on the place in the row: with four, each riser
        // starts out at 500 + 280 = 780u.
        if (gas && gas->connections.size() > 1) {
            const Point3d outlet = gas->connections[1]->data.position;
            socket.riserPipe = tLineSeg(outlet, outlet + Vector3d(0, (500 + 70.0 * n) * u, 0));
        }
        ids.insert(ids.end(), parts.ids.begin(), parts.ids.end());
        moveEntitiesFromLayerZero(parts.ids, state.layerId);
        // The exploded parts now stand in for the insert, which would otherwise lie over them.
        ElementLoeschen(insert);
        writeXDataText(body, symbol.xData);
        // connectShutOff reads its points from this block, so a meter without it could not be
        // connected and ends the drawing.
        socket.connectionBlock = findBlockRefByName(parts.ids, "G_VB", 1);
        if (socket.connectionBlock.isNull())
            return false;
        // Exploding copies the nested connection block without the attributes its points are
        // read from; it takes them again from its definition, as an insert does.
        AttributeEinfuegen(socket.connectionBlock);
    }
    return true;
}

// A part with a symbol does not fall through to the strand branch: a type other than 52 is
// refused. A strand is looked up by its position.
bool CSgMultiGasMeter::connectChain(SG::tSymbolChain& chain, SG::tSymbol& meter,
                                    SG::tSymbolEntity& part)
{
    if (!hasSockets())
        return false;
    if (part.symbol)
        return part.symbol->isType(52) && connectShutOff(meter, *part.symbol);
    if (!part.strang)
        return false;
    return connectStrand(chain, meter, part.getPos());
}

// Takes the end meter on the shut-off's side, picks its free point nearest to the shut-off, and
// joins it to the shut-off's free point nearest to that one.
bool CSgMultiGasMeter::connectShutOff(SG::tSymbol& meter, SG::tSymbol& shutOff)
{
    const bool before =
        SG::tSymbolPos::compareOrder(shutOff.drawState.pos, meter.drawState.pos) < 0;
    CSgMultiGasMeterSocket& socket = before ? *sockets.front() : *sockets.back();
    // These connections live only as long as this call. The pipe is therefore recorded under `to`,
    // which the shut-off's own record holds, and not under `from`, whose pointer would dangle as a
    // key.
    std::vector<std::unique_ptr<SG::tAttrConn>> generic;
    drawing->getConnections(socket.connectionBlock, 0x400, 1, generic);
    const SG::tAttrConn* from = nearestFreeConnection(generic, shutOff.drawState.insertionPoint);
    if (!from)
        return false;
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(shutOff);
    if (!armature)
        return false;
    SgDraw::tArmature::tMedium& record = *armature->getMedium(medium, true);
    // Read from the block only while the list is empty, so that points already loaded keep their
    // used marks and stay valid as keys in connectionPipes.
    if (record.connections.empty() && !record.blockId.isNull())
        drawing->getConnections(record.blockId, medium, 1, record.connections);
    SG::tAttrConn* to = nearestFreeConnection(record.connections, from->data.position);
    if (!to)
        return false;
    const ObjectId pipe =
        addLineOnLayer(from->data.position, to->data.position, drawing->currentPipeLayer);
    to->used = 1;
    CConnEngine::getInstance()->setConnectionUsed(to->data, 1);
    drawing->connectionPipes[to] = pipe;
    // The pipe is booked under the section and storey of the shut-off, not those of the meter.
    drawing->registerPipeSection(medium, shutOff.Section0, pipe, shutOff.drawState.pos.storey);
    return true;
}

bool CSgMultiGasMeter::connectStrand(SG::tSymbolChain& chain, SG::tSymbol& meter,
                                     const SG::tStrangPos& at)
{
    CSgMultiGasMeterSocket* socket = findSocket(at, nullptr);
    if (!socket)
        return false;
    const int m = chain.medium;
    const int earlier = countEarlierOfStrand(*socket);
    Point3d end;
    const ObjectId across = drawAcross(*drawing, socket->riserPipe, socket->index, earlier,
                                       drawing->getDocument()->getStrangData(at.strand).axisX[0], m,
                                       meter, at.strand, end);
    // Has to come before registerPipeSection below, which passes on the riser's m_id set here.
    socket->drawRiserPipe(meter);
    const SG::tStrang& cell = drawing->getDocument()->getStrang(at.storey, at.strand);
    // `end` comes from drawAcross, so the rise to the branches begins where the pipe across
    // stopped.
    riseToBranches(*drawing, at, m, end, drawing->getBranchLevel(at.storey, at.strand, cell, m));
    // The riser goes under the meter's Section1, while the pipe across takes its dimensions from
    // Section0.
    drawing->registerPipeSection(m, meter.Section1, socket->riserPipe.m_id,
                                 meter.drawState.pos.storey);
    drawing->recordSectionDims(m, meter.Section0, across);
    return true;
}
