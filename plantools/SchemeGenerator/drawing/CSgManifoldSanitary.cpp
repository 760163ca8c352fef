// The drinking-water main manifold: strand groups, sockets along the header, their drain valves
// and the chains that leave them.
#include "plantools/SchemeGenerator/drawing/CSgManifoldSanitary.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"

#include <cfloat>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Equal points give no direction, so the result falls back to straight up, (0, 1, 0), instead of a
// division by zero.
Vector3d unitTowards(const Point3d& from, const Point3d& to)
{
    Vector3d d = to - from;
    const double length = d.length();
    return length > 0 ? d / length : Vector3d(0, 1, 0);
}

} // namespace

ObjectId CSgManifoldSocketSanitary::insertArmature(SG::tSymbol& manifold, const Point3d& point,
                                                   double rotation, const CString& blockName,
                                                   double factor)
{
    return CSgManifoldBase::insertSocketArmature(*drawing, manifold, armatures, laneChain.medium,
                                                 socketPipe, current, point, rotation, blockName,
                                                 factor, nullptr);
}

// Works from socketPipe alone, so connectChain must raise m_end above the header point first. The
// valve goes in before the pipe because the pipe starts at the connection that the valve leaves in
// `current`.
void CSgManifoldSocketSanitary::drawArmature(SG::tSymbol& manifold)
{
    const Point3d header = socketPipe.m_start;
    const Point3d top = socketPipe.m_end;
    // Right after layout both ends are the same point. Leaving here draws nothing, so a later
    // chain part can still draw the socket.
    if (header.isEqualTo(top))
        return;
    // The valve keeps a fixed distance from the header, whatever the socket's height: with a unit
    // of 1 and a header at y 0 it goes to y 200, given a quarter turn to stand along the pipe.
    insertArmature(manifold, header + unitTowards(header, top) * (200 * drawing->unit),
                   std::numbers::pi / 2, "S_VALVE_W_DRAIN", 1.0);
    const Point3d from = current ? current->data.position : header;
    socketPipe.m_id = addLineOnLayer(from, top, drawing->currentPipeLayer);
    // The outlet is taken from now on, and the map lets the line be found again from its
    // connection.
    if (current) {
        current->used = 1;
        drawing->connectionPipes[current] = socketPipe.m_id;
    }
    drawing->registerPipeSection(laneChain.medium, manifold.Section1, socketPipe.m_id,
                                 manifold.drawState.pos.storey);
}

// The first strand stands for its whole group; the others are not tested. It counts as reached by
// its own entry or by a pipe-run manifold placed at its strandIndex, which is why collectSockets
// fills that index in.
bool CSgManifoldSocketSanitary::isDrawn() const
{
    if (heater)
        return true;
    if (strands.empty())
        return false;
    const SG::tStrangData* first = strands.front();
    return CSgManifoldBase::chainsReach(
        *drawing, laneChain.medium, [first](const SG::tSymbolEntity& e) {
            return (e.strang && e.strang->strangData == first) ||
                   (e.symbol && e.symbol->isType(SG::ePipeRunManifold) &&
                    e.symbol->drawState.pos.strand == first->strandIndex);
        });
}

// One pass sizes the group list, a second fills it, and slots that no strand used are removed at
// the end. With outlet numbers 0, 0 and none, the list grows to 2 slots, the third strand's place
// 2 stretches it to 3, and the empty slot 1 is dropped, which leaves two groups.
void CSgManifoldSanitary::collectSockets(CSgDrawing* owner, SG::tSymbol& manifold, bool refresh)
{
    drawing = owner;
    strandGroups.clear();
    if (refresh) {
        drawing->getSymbols(true);
        drawing->collectDrawnStrands();
    }
    CSgFiler* document = drawing->getDocument();
    // Both ends of the range are inclusive. With no strands in the document and none drawn, last
    // is -1 and neither loop runs.
    int first = 0;
    int last = document->getStrangCount() - 1;
    if (!drawing->getDrawnStrands().empty()) {
        const std::pair<int, int> range =
            drawing->getStrandRange(manifold.drawState.pos.strand, medium);
        first = range.first;
        last = range.second;
    }
    for (int i = first; i <= last; ++i) {
        const int n = document->getStrangData(i).OutletNr;
        if (n >= 0) {
            if (static_cast<int>(strandGroups.size()) <= n)
                strandGroups.resize(static_cast<std::size_t>(n) + 1);
        } else {
            strandGroups.emplace_back();
        }
    }
    for (int i = first; i <= last; ++i) {
        SG::tStrangData& data = document->getStrangData(i);
        // The place counts from the start of the range, not of the document: strand 7 in a range
        // that starts at 5 takes group 2.
        const int group = data.OutletNr >= 0 ? data.OutletNr : i - first;
        // A strand whose place lies beyond the numbered groups gets one of its own rather than
        // being left off the manifold.
        if (group >= static_cast<int>(strandGroups.size()))
            strandGroups.resize(static_cast<std::size_t>(group) + 1);
        // The groups hold pointers into the document's strand data and do not own it. findSocket
        // compares these addresses, so a strand has to be looked up by the same object.
        strandGroups[static_cast<std::size_t>(group)].push_back(&data);
        if (data.strandIndex == -1)
            data.strandIndex = i;
    }
    // Runs backwards so that an erase shifts only groups already checked. The test comes before
    // the decrement, which ends the loop at zero before the unsigned counter is used wrapped.
    for (std::size_t i = strandGroups.size(); i-- > 0;)
        if (strandGroups[i].empty())
            strandGroups.erase(strandGroups.begin() + static_cast<std::ptrdiff_t>(i));
}

// Sockets once built are kept as they are: another call returns at once and does not pick up
// strands that were added or regrouped since.
bool CSgManifoldSanitary::buildSockets(CSgDrawing* owner, SG::tSymbol& manifold)
{
    if (hasSockets())
        return true;
    collectSockets(owner, manifold, false);
    // A call passes either a heater or a strand group, not both, so findSocket can tell the two
    // kinds of socket apart.
    auto add = [&](SG::tSymbol* heater, const std::vector<const SG::tStrangData*>* strands) {
        auto socket = std::make_unique<CSgManifoldSocketSanitary>();
        socket->drawing = drawing;
        socket->heater = heater;
        // A heater's socket feeds the heater's cold inlet, so its valve and pipe are cold water
        // like every other socket: without a medium the valve has no record to go into.
        socket->laneChain.medium = medium;
        if (strands)
            socket->strands = *strands;
        sockets.push_back(std::move(socket));
    };
    SG::tSymbol* heater = drawing->findSupplierOfStrand(manifold.drawState.pos.strand, 16);
    if (heater && !heater->isType(SG::eWaterHeater))
        heater = nullptr;
    // A heater ordered ahead of the manifold gets the first socket on the header, and one with an
    // equal or later place gets the last.
    const bool heaterFirst =
        heater && SG::tSymbolPos::compareOrder(heater->drawState.pos, manifold.drawState.pos) < 0;
    if (heaterFirst)
        add(heater, nullptr);
    for (const auto& group : strandGroups)
        add(nullptr, &group);
    if (heater && !heaterFirst)
        add(heater, nullptr);
    // Numbered only when the list is complete, because a heater in front shifts the groups by one.
    // The index must equal the place in the list: findDrawnSocket steps from it and the chain
    // levels are spaced by it.
    for (std::size_t i = 0; i < sockets.size(); ++i)
        sockets[i]->index = static_cast<int>(i);
    return hasSockets();
}

// Needs the sockets from buildSockets. Each gets a pipe without length at its header point;
// connectChain raises the top later, when the level of the leaving chain is known.
bool CSgManifoldSanitary::layout(SG::tSymbol& manifold)
{
    SG::tSymbolDrawState& state = manifold.drawState;
    state.extents = host::geom::Extents3d();
    if (!hasSockets())
        return false;
    // The layer is kept in the drawing, where drawArmature, drawHeaderPipe and connectChain read
    // it, so it has to be set before they run.
    drawing->currentPipeLayer = drawing->getPipeLayer(medium, state.pos.storey, true);
    for (std::size_t j = 0; j < sockets.size(); ++j) {
        // The third socket, j = 2, lies 1000u to the right of the insertion point.
        const Point3d at = state.insertionPoint + Vector3d(500 * drawing->unit * j, 0, 0);
        sockets[j]->socketPipe = tLineSeg(at, at);
        state.extents.addPoint(at);
    }
    return true;
}

bool CSgManifoldSanitary::servesStrand(int strand) const
{
    for (const auto& socket : sockets)
        for (const SG::tStrangData* data : socket->strands)
            if (data->strandIndex == strand)
                return true;
    return false;
}

// A null key is skipped. Without that check a null heater would match the first strand socket,
// whose heater is null as well.
CSgManifoldSocketSanitary* CSgManifoldSanitary::findSocket(const SG::tStrangData* strand,
                                                           const SG::tSymbol* heater)
{
    for (const auto& socket : sockets) {
        if (heater && socket->heater == heater)
            return socket.get();
        if (strand && std::find(socket->strands.begin(), socket->strands.end(), strand) !=
                          socket->strands.end())
            return socket.get();
    }
    return nullptr;
}

// An index outside the list gives null at once, so callers may pass index - 1 for the first socket
// too. The step must not be 0, or the loop would stay on an undrawn socket.
CSgManifoldSocketSanitary* CSgManifoldSanitary::findDrawnSocket(int index, int step)
{
    for (int i = index; i >= 0 && i < static_cast<int>(sockets.size()); i += step)
        if (sockets[static_cast<std::size_t>(i)]->isDrawn())
            return sockets[static_cast<std::size_t>(i)].get();
    return nullptr;
}

// A symbol takes precedence over a strand, and only a pipe-run manifold stands for a strand,
// through its position. Null tells the callers that no strand socket can serve the part.
const SG::tStrangData* CSgManifoldSanitary::strandOfPart(SG::tSymbolEntity& part)
{
    CSgFiler* document = drawing->getDocument();
    if (part.symbol)
        return part.symbol->isType(SG::ePipeRunManifold)
                   ? &document->getStrangData(part.symbol->drawState.pos.strand)
                   : nullptr;
    return part.strang ? part.strang->strangData : nullptr;
}

bool CSgManifoldSanitary::setChainLevel(SG::tSymbolChain& chain, SG::tSymbolEntity& part,
                                        double level)
{
    const SG::tStrangData* strand = strandOfPart(part);
    CSgManifoldSocketSanitary* socket = strand ? findSocket(strand, nullptr) : nullptr;
    if (!socket)
        return false;
    // DBL_MAX marks a level not set yet. With a unit of 1, level 1000 and socket index 2 it
    // becomes 1000 - (170 + 170) = 660. A level already set is kept, and connectChain then leaves
    // out its own drop of the same size, so it is not applied twice.
    if (chain.sortLevel == DBL_MAX)
        chain.sortLevel = level - (170 + 85.0 * socket->index) * drawing->unit;
    return true;
}

void CSgManifoldSanitary::drawHeaderPipe(const Point3d& from,
                                         const CSgManifoldSocketSanitary& socket)
{
    const ObjectId pipe =
        addLineOnLayer(from, socket.socketPipe.m_start, drawing->currentPipeLayer);
    drawing->writeTinyComponentValue(medium, pipe);
}

// A house connection is piped to the header itself, a heater or sanitary symbol finds its socket
// by symbol, and a strand or its pipe-run manifold by strand. The last two draw their socket on
// first use; later parts only move their pipe's end onto it.
bool CSgManifoldSanitary::connectChain(SG::tSymbolChain& chain, SG::tSymbol& manifold,
                                       SG::tSymbolEntity& part, tLineSeg& pipe, int edge)
{
    if (!hasSockets())
        return false;
    const double u = drawing->unit;
    Point3d end = pipe.GetEdgePoint(edge);
    auto moveEnd = [&](const Point3d& to) {
        // The pipe stays level: both ends take the new height.
        pipe.SetEdgePoint(edge, to);
        Point3d other = pipe.GetEdgePoint(1 - edge);
        other.y = to.y;
        pipe.SetEdgePoint(1 - edge, other);
    };
    auto previousHeader = [&](const CSgManifoldSocketSanitary& socket, const Point3d& fallback) {
        const CSgManifoldSocketSanitary* before = findDrawnSocket(socket.index - 1, -1);
        return before ? before->socketPipe.m_start : fallback;
    };

    if (part.symbol && part.symbol->isType(SG::eHouseConnection)) {
        SG::tSymbol& house = *part.symbol;
        const bool before =
            SG::tSymbolPos::compareOrder(house.drawState.pos, manifold.drawState.pos) < 0;
        // The search runs inwards from the house's side of the manifold, so the pipe meets the
        // outermost drawn socket there.
        CSgManifoldSocketSanitary* socket =
            before ? findDrawnSocket(0, 1)
                   : findDrawnSocket(static_cast<int>(sockets.size()) - 1, -1);
        if (!socket)
            return false;
        const Point3d header = socket->socketPipe.m_start;
        SG::tAttrConn* conn = house.drawState.findNearestAttrConn(medium, true, header, 1);
        if (!conn)
            return false;
        // A pipe already on the connection is reused: its end nearer to the header moves there,
        // and no second line is drawn.
        auto found = drawing->connectionPipes.find(conn);
        tLineSeg line;
        if (found != drawing->connectionPipes.end() && line.Read(found->second)) {
            line.SetEdgePoint(line.GetNearestEdge(header), header);
            if (!line.Write())
                return false;
        } else {
            // The row's first armature sits on the connection's point: no pipe reaches it yet.
            line = tLineSeg(conn->data.position, header);
            line.m_id = addLineOnLayer(line.m_start, line.m_end, drawing->currentPipeLayer);
            if (line.m_id.isNull())
                return false;
            // With this entry the next call finds the line and moves it.
            drawing->connectionPipes[conn] = line.m_id;
        }
        conn->used = 1;
        // The caller gets back the line that is in the drawing, in place of the one it passed in.
        pipe = line;
        return true;
    }
    if (part.symbol &&
        (part.symbol->isType(SG::eWaterHeater) || part.symbol->hasBlockClass(SG::kClassSanitary))) {
        CSgManifoldSocketSanitary* socket = findSocket(nullptr, part.symbol);
        if (!socket)
            return false;
        moveEnd(Point3d(socket->socketPipe.m_start.x, end.y - 85 * u, end.z));
        // A line or an inserted valve means that an earlier part has drawn the socket.
        if (!socket->socketPipe.m_id.isNull() || socket->current)
            return true;
        // Only y changes, which keeps the socket upright. It must come before drawArmature, which
        // draws nothing for a socket without height.
        socket->socketPipe.m_end.y = pipe.GetEdgePoint(edge).y;
        socket->drawArmature(manifold);
        // With no drawn socket before it a heater's socket gets no header piece, while a strand's
        // then starts from the manifold's insertion point.
        if (const CSgManifoldSocketSanitary* before = findDrawnSocket(socket->index - 1, -1))
            drawHeaderPipe(before->socketPipe.m_start, *socket);
        return true;
    }
    const SG::tStrangData* strand = strandOfPart(part);
    if (part.symbol && !part.symbol->isType(SG::ePipeRunManifold))
        return false;
    CSgManifoldSocketSanitary* socket = strand ? findSocket(strand, nullptr) : nullptr;
    if (!socket)
        return false;
    end.x = socket->socketPipe.m_start.x;
    // Socket 1 lowers the end by 170 + 85 = 255u and socket 2 by 340u, so chains of neighbouring
    // sockets leave 85u apart.
    if (chain.sortLevel == DBL_MAX)
        end.y -= (170 + 85.0 * socket->index) * u;
    moveEnd(end);
    if (!socket->socketPipe.m_id.isNull())
        return true;
    socket->socketPipe.m_end.y = end.y;
    socket->drawArmature(manifold);
    // If socket 0 is not drawn, the piece for socket 1 starts at the insertion point and bridges
    // the 500u between them.
    drawHeaderPipe(previousHeader(*socket, manifold.drawState.insertionPoint), *socket);
    return true;
}
