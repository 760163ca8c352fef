// The multi water counter: its meter places (one per flat strand and storey), the header they
// stand on, their meters and the pipes from each meter to the strand it supplies.
#include "plantools/SchemeGenerator/CSgMultiWaterCounter.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDrawing.h"
#include "plantools/SchemeGenerator/SgSymbolXData.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/EntityOps.h"

#include <algorithm>
#include <cfloat>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The flag is set on the record in memory and, through the engine, for the connection data, so
// that later searches on either side see the connection as taken.
void markConnected(SG::tAttrConn& conn)
{
    conn.used = 1;
    CConnEngine::getInstance()->setConnectionUsed(conn.data, 1);
}

} // namespace

// The order fixes each socket's place on the header and its height. Strand 0 storey 2 comes before
// strand 0 storey 1, and both come before strand 1 storey 3. Equal positions compare false both
// ways, as the sort requires.
bool compareMeterSockets(const CSgMultiWaterCounterSocket& a, const CSgMultiWaterCounterSocket& b)
{
    if (a.position.strand != b.position.strand)
        return a.position.strand < b.position.strand;
    return a.position.storey > b.position.storey;
}

// Works like the house connection's method, but on the socket's single armature. When the block
// fails or has no free inlet, current is left alone and drawMeter() falls back on it or on the
// header point.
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
    SG::tAttrConn* inlet = nearestFreeConnection(record.connections, header);
    if (!inlet)
        return block;
    const Point3d from = current ? current->data.position : header;
    const ObjectId in = addLineOnLayer(from, inlet->data.position, drawing->currentPipeLayer);
    // Taken before the outlet search below, which would otherwise still see the inlet as free.
    markConnected(*inlet);
    drawing->connectionPipes[inlet] = in;

    // A pipe without height leaves a zero vector here instead of dividing by zero; the outlet
    // search then starts at the inlet itself.
    Vector3d up = top - header;
    if (up.length() > 0)
        up = up / up.length();
    SG::tAttrConn* outlet = nearestFreeConnection(
        record.connections, inlet->data.position + up * (500 * drawing->unit));
    // The outlet carries the riser top as its far point, and drawMeter() continues the pipe from
    // it.
    if (outlet) {
        outlet->points[1] = top;
        record.current = current = outlet;
    }
    return block;
}

// Runs after connectStrand() has lowered the riser top, since both the direction and the last pipe
// are taken from socketPipe.
void CSgMultiWaterCounterSocket::drawMeter(SG::tSymbol& counter)
{
    const Point3d header = socketPipe.m_start;
    const Point3d top = socketPipe.m_end;
    // Must come before the division by the length below.
    if (header.isEqualTo(top))
        return;
    Vector3d up = top - header;
    up = up / up.length();
    // The quarter turn lays the block along the upright pipe that layout() sets up.
    const ObjectId meter = insertArmature(counter, header + up * (200 * drawing->unit),
                                          std::numbers::pi / 2, "S_WWZ", 1.0);
    if (!meter.isNull())
        writeXDataText(meter, counter.xData);
    // Without a current connection one line runs from the header to the top. Either way m_id ends
    // up as the upper line, which connectStrand() registers under the counter's Section1.
    if (current) {
        socketPipe.m_id = addLineOnLayer(current->data.position, top, drawing->currentPipeLayer);
        markConnected(*current);
        drawing->connectionPipes[current] = socketPipe.m_id;
    } else {
        socketPipe.m_id = addLineOnLayer(header, top, drawing->currentPipeLayer);
    }
}

bool CSgMultiWaterCounter::prepare(CSgDrawing* owner, SG::tSymbol& symbol, bool build)
{
    // Sockets once found are kept, and with them the served range. A call without build leaves no
    // sockets, so a later call with build still searches the scheme.
    if (hasSockets())
        return true;
    drawing = owner;
    const std::pair<int, int> range = drawing->getStrandRange(symbol.drawState.pos.strand, medium);
    served.reset();
    served.extend(range.first);
    served.extend(range.second);
    if (!build)
        return true;

    CSgFiler* document = drawing->getDocument();
    const int strands = static_cast<int>(drawing->getDrawnStrands().size());
    // The index addresses the document's strands, so it is limited by their count as well as by
    // the number of drawn strands.
    for (int i = 0; i < strands && i < document->getStrangCount(); ++i)
        for (int storey = 0; storey < document->getStoreyCount(); ++storey) {
            SG::tStrang& cell = document->getStrang(storey, i);
            // One side with symbols and no water meter of its own is enough, even if the other
            // side has a meter; the break keeps the cell to one attempt.
            for (const SG::tStrangSide& side : cell.sides)
                if (side.symbols.GetSize() > 0 && !side.hasSymbol(SG::eWaterMeter)) {
                    addSocket({storey, i});
                    break;
                }
        }
    // With no flat to meter, the counter gets a single socket at the position of the medium's
    // first supplier.
    if (sockets.empty()) {
        const std::vector<SG::tSymbol*>& suppliers = drawing->getSupplierList(medium);
        if (!suppliers.empty()) {
            const SG::tSymbolPos& at = suppliers.front()->drawState.pos;
            addSocket({at.storey, at.strand});
        }
    }
    return hasSockets();
}

void CSgMultiWaterCounter::addSocket(const SG::tStrangPos& position)
{
    for (const auto& socket : sockets)
        if (socket->position.equals(position.storey, position.strand))
            return;
    // Sockets are held by pointer, so sorting moves the pointers and the addresses handed out by
    // findSocket() stay valid.
    auto socket = std::make_unique<CSgMultiWaterCounterSocket>();
    socket->position = position;
    socket->drawing = drawing;
    sockets.push_back(std::move(socket));
}

bool CSgMultiWaterCounter::layout(SG::tSymbol& counter)
{
    SG::tSymbolDrawState& state = counter.drawState;
    state.extents = host::geom::Extents3d();
    if (!hasSockets())
        return false;
    // Sorting has to precede the loop, because index, x position and height all follow from the
    // order.
    std::stable_sort(sockets.begin(), sockets.end(),
                     [](const auto& a, const auto& b) { return compareMeterSockets(*a, *b); });
    drawing->currentPipeLayer = drawing->getPipeLayer(medium, state.pos.storey, true);
    const double u = drawing->unit;
    const int n = static_cast<int>(sockets.size());
    Point3d p = state.insertionPoint;
    for (int i = 0; i < n; ++i) {
        CSgMultiWaterCounterSocket& socket = *sockets[static_cast<std::size_t>(i)];
        socket.index = i;
        // The height leaves room for the later lowering by 70u per index. With three sockets all
        // start at 710u, and connectStrand() brings them to 710u, 640u and 570u, so their
        // horizontal pipes lie at different levels.
        socket.socketPipe = tLineSeg(p, Point3d(p.x, p.y + (500 + 70.0 * n) * u, p.z));
        state.extents.addPoint(p);
        // The last socket has no header piece after it, so n sockets get n - 1 pieces of 200u.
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

CSgMultiWaterCounterSocket* CSgMultiWaterCounter::findSocket(const SG::tStrangPos& position,
                                                             const SG::tSymbol* symbol)
{
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        CSgMultiWaterCounterSocket& socket = *sockets[i];
        socket.index = static_cast<int>(i);
        // The null test matters: sockets start with a null symbol, so a null argument would
        // otherwise match the first of them.
        if (socket.position.equals(position.storey, position.strand) ||
            (symbol && socket.symbol == symbol))
            return &socket;
    }
    return nullptr;
}

bool CSgMultiWaterCounter::connectChain(SG::tSymbolChain& chain, SG::tSymbol& counter,
                                        SG::tSymbolEntity& part)
{
    if (!hasSockets())
        return false;
    // A part with a symbol is handled here alone: anything but a house connection is refused, even
    // if the part also has a strand.
    if (part.symbol)
        return part.symbol->isType(SG::eHouseConnection) &&
               connectHouseConnection(counter, *part.symbol);
    if (!part.strang)
        return false;
    return connectStrand(chain, counter, part);
}

bool CSgMultiWaterCounter::connectHouseConnection(SG::tSymbol& counter, SG::tSymbol& house)
{
    const bool before =
        SG::tSymbolPos::compareOrder(house.drawState.pos, counter.drawState.pos) < 0;
    // A house connection sorted before the counter joins at the first socket from the left, any
    // other at the last socket from the right.
    CSgMultiWaterCounterSocket& socket = before ? *sockets.front() : *sockets.back();
    const double u = drawing->unit;
    const Point3d header = socket.socketPipe.m_start;
    const Point3d stubEnd = header + Vector3d((before ? -150 : 150) * u, 0, 0);
    // Without the house connection's pipe the stub would stay an open end.
    SG::tAttrConn* conn = house.drawState.getAttrConn(medium, true);
    // The lookup goes by the address of the connection, under which the house connection's draw
    // filed its first pipe.
    auto found = drawing->connectionPipes.find(conn);
    tLineSeg line;
    if (found == drawing->connectionPipes.end() || !line.Read(found->second))
        return false;
    addLineOnLayer(header, stubEnd, drawing->currentPipeLayer);
    // The pipe end nearer the header is shifted sideways to the stub, and an upright line closes
    // the gap. With unit 1, a header at (1000, 0) and the house on the left, the stub ends at
    // (850, 0); a pipe end at (700, -300) moves to (850, -300) and is joined upward from there.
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
    CSgFiler* document = drawing->getDocument();
    SG::tStrangData& data = document->getStrangData(at.strand);
    const int m = chain.medium;
    const double u = drawing->unit;

    // Each further flat of the strand starts lower and reaches further along.
    socket->socketPipe.m_end.y -= socket->index * 70 * u;
    // The end was lowered in place just above, so this method may run once per socket after each
    // layout(), which sets the full height again.
    const Point3d top = socket->socketPipe.m_end;
    // Counts the sockets of the same strand standing before this one, so that each flat gets a
    // riser line of its own.
    int earlier = 0;
    for (int i = 0; i < socket->index; ++i)
        if (sockets[static_cast<std::size_t>(i)]->position.strand == at.strand)
            ++earlier;
    double x = data.axisX[0] + drawing->getRiserLaneOffset(at.strand, m);
    // The shift continues in the direction from the socket to the strand. With unit 1, the top at
    // x 400, the lane at 1000 and two earlier flats, the pipe ends at 1140; with the lane at 100
    // it ends at -40.
    const double toward = x >= top.x ? 1.0 : -1.0;
    x += toward * earlier * 70 * u;
    const Point3d end(x, top.y, top.z);
    const ObjectId across = addLineOnLayer(top, end, drawing->currentPipeLayer);
    drawing->registerPipeSection(m, data.ManifoldSection, across, counter.drawState.pos.storey);

    // Comes after the lowering and before the registration of Section1 below, which needs the line
    // id set in here.
    socket->drawMeter(counter);

    // The branches of the flat leave from this pipe instead of the strand's riser.
    SG::tStrang& cell = document->getStrang(at.storey, at.strand);
    double level = -DBL_MAX;
    // On each side the first readable branch, lane 1 before lane 0, has its nearer end moved to
    // the new riser; the highest y among these branches becomes the riser's far end.
    for (SG::tStrangSide& side : cell.sides)
        for (int which : {1, 0}) {
            tLineSeg branch;
            if (!branch.Read(drawing->getLaneId(side, m, which)))
                continue;
            const int edge = branch.GetNearestEdge(end);
            Point3d moved = branch.GetEdgePoint(edge);
            moved.x = end.x;
            branch.SetEdgePoint(edge, moved);
            branch.Write();
            level = std::max({level, branch.m_start.y, branch.m_end.y});
            break;
        }
    // The start value is still there when no branch could be read, and the level is then computed
    // from the storey instead.
    if (level == -DBL_MAX)
        level = drawing->getBranchLevel(at.storey, at.strand, cell, m) - drawing->getLaneOffset(m);

    // The strand's first run piece is replaced by the new riser. Its id is cleared, so the run
    // holds the geometry without a link to the line just drawn.
    SG::tStrangLane& lane = data.getLane(m);
    if (!lane.run.empty()) {
        tLineSeg& riser = lane.run.front();
        riser = tLineSeg(end, Point3d(end.x, level, end.z));
        addLineOnLayer(riser.m_start, riser.m_end, drawing->currentPipeLayer);
        riser.m_id = ObjectId();
    }
    drawing->registerPipeSection(m, counter.Section1, socket->socketPipe.m_id,
                                 counter.drawState.pos.storey);
    drawing->recordSectionDims(m, counter.Section0, across);
    return true;
}
