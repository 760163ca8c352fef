// The heating main manifold: sockets for runs of equal strands and for the generator and the
// hot water tank, their flow and return lanes and the armatures on them.
#include "plantools/SchemeGenerator/drawing/CSgManifoldHeating.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CDllModule.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Groups the drawn strands into sockets, gives each socket two lanes and draws a lane when the
// first chain reaches it. The order is buildSockets, then layout, then connectChain for each chain
// part, which finds the socket, pulls the chain's pipe over the lane and has armatures and header
// drawn. Lane index 0 stands for medium 1 and index 1 for medium 2. A lane's `current` and the id
// of its pipe tell later calls that it is drawn, and lane 1 reads the mixer valve that lane 0 has
// stored, so lane 0 has to be drawn first.
constexpr int kLaneMedium[2] = {1, 2};

// The first symbol of the type in the drawing's symbols; null when there is none.
SG::tSymbol* firstOfType(CSgDrawing& drawing, int type)
{
    for (SG::tSymbol* symbol : drawing.getSymbols(false))
        if (symbol->isType(type))
            return symbol;
    return nullptr;
}

bool isBefore(const SG::tSymbol& a, const SG::tSymbol& b)
{
    const SG::tSymbolPos& p = a.drawState.pos;
    const SG::tSymbolPos& q = b.drawState.pos;
    if (p.storey != q.storey)
        return p.storey < q.storey;
    // Within one storey the symbols' own order decides. Equal positions give false, which
    // buildSockets treats as "not before".
    return SG::tSymbolPos::compareOrder(p, q) < 0;
}

} // namespace

bool CSgManifoldSocketHeating::isDrawn() const
{
    // A generator or tank socket counts as drawn without looking at the chains; a strand socket
    // needs an active chain entry on one of its strands.
    if (symbol)
        return true;
    if (!range.isValid())
        return false;
    const SG::tRange strands = range;
    // The medium is filled in by layout, so the answer for a strand socket holds only after that.
    return CSgManifoldBase::chainsReach(*drawing, lanes[0].chain.medium,
                                        [strands](const SG::tSymbolEntity& e) {
                                            return e.strang && strands.contains(e.getPos().strand);
                                        });
}

ObjectId CSgManifoldSocketHeating::insertArmature(SG::tSymbol& manifold, const Point3d& point,
                                                  double rotation, const CString& blockName,
                                                  double factor)
{
    // The lane comes from `currentLane`, which drawArmatures sets before its first insertion.
    tLane& lane = lanes[static_cast<std::size_t>(currentLane)];
    return CSgManifoldBase::insertSocketArmature(*drawing, manifold, lane.armatures,
                                                 lane.chain.medium, lane.lanePipe, lane.current,
                                                 point, rotation, blockName, factor, section);
}

void CSgManifoldSocketHeating::drawArmatures(SG::tSymbol& manifold, int laneIndex)
{
    tLane& lane = lanes[static_cast<std::size_t>(laneIndex)];
    // Nothing is drawn and the pipe's id stays null, so connectChain will try this lane again with
    // the next chain.
    if (lane.lanePipe.m_start.isEqualTo(lane.lanePipe.m_end))
        return;
    CSgFiler* document = drawing->getDocument();
    // The options of the socket's first strand; a hot water tank brings its own valve and pump.
    SG::tStrangData options;
    options.initHeatingStrangOptions();
    if (range.isValid())
        options = document->getStrangData(range.min);
    // Only these two options come from the tank. Its socket has no strand range, so the others
    // keep their initial values.
    if (symbol && symbol->isType(SG::eHotWaterTank)) {
        const std::int32_t* tank = symbol->getHotWaterTankData();
        options.ControlValveType = tank[0];
        options.PumpMedium = tank[1];
    }
    currentLane = laneIndex;
    const double u = drawing->unit;
    const double upright = std::numbers::pi / 2;
    Point3d q = lane.lanePipe.m_start;
    // Both lanes get the same base height: layout starts lane 1 100u higher, so 300u above the
    // start of lane 0 and 200u above that of lane 1 are level.
    const double b = q.y + 200 * u + (1 - laneIndex) * 100 * u;
    q.y = b;
    const double e = 250 * u;
    // Set only through the lambda, so the first H_701 does not count, and the closing one is added
    // only when something stands between them.
    bool inserted = false;
    auto insert = [&](const CString& name, double rotation) {
        inserted = true;
        return insertArmature(manifold, q, rotation, name, 1.0);
    };

    // Types 0 and 1 have this block at the base; type 2 has its first block one step higher
    // instead.
    if (options.ControlValveType < 2)
        insertArmature(manifold, q, upright, "H_701", 1.0);
    if (laneIndex == 0) {
        q.y += e;
        if (options.ControlValveType == 1) {
            const CString folder = schemeDataFolder(DllModule::eStdData) + "Hydraulics/";
            if (getBlockDefId("H_MIXERVALVE_Armatur").isNull())
                BlockDefLoad(folder + "H_MIXERVALVE_Armatur.dwg", "H_MIXERVALVE_Armatur");
            if (getBlockDefId("H_MIXER_Motor").isNull())
                BlockDefLoad(folder + "H_MIXER_Motor.dwg", "H_MIXER_Motor");
            lane.mixerValve = insert("H_MIXERVALVE_Armatur", 0.0);
            insert("H_MIXER_Motor", 0.0);
            // The two temperatures are stored in kelvin, so 55 becomes 328.15.
            const double temperatures[3] = {options.VLTemp + 273.15, options.RLTemp + 273.15, 0.3};
            std::uint8_t payload[sizeof(temperatures) + sizeof(std::int32_t)];
            const std::int32_t code = 40;
            // Copied piece by piece so that no padding gets in: three doubles and a 32-bit integer
            // make 28 bytes, in this fixed order.
            std::memcpy(payload, temperatures, sizeof(temperatures));
            std::memcpy(payload + sizeof(temperatures), &code, sizeof(code));
            if (!lane.mixerValve.isNull())
                writeStandardXData(lane.mixerValve, ObjectId(), payload,
                                   static_cast<int>(sizeof(payload)));
        } else if (options.ControlValveType == 2) {
            insert("H_701", upright);
        }
        // The height advances whether or not a block is inserted, so the places stay fixed in lane
        // 0: valve at b + 250u, pump at b + 550u, H_731 at b + 800u and the closing H_701 at b +
        // 1050u.
        q.y += 300 * u;
        if (options.PumpMedium == 1)
            insert("H_PUMP2", upright);
        q.y += e;
        if (options.PumpMedium == 1)
            insert("H_731", upright);
    } else {
        if (options.ControlValveType == 1) {
            q.y += e;
            if (getBlockDefId("FIT_T").isNull())
                BlockDefLoad(drawing->fittingsFolder + "FIT_T.dwg", "FIT_T");
            const ObjectId tee = insert("FIT_T", upright);
            ConnTypes::tAttrData mixer;
            ConnTypes::tAttrData branch;
            CConnEngine* engine = CConnEngine::getInstance();
            const ObjectId valve = lanes[0].mixerValve;
            // The ids are tested first, so the engine is asked only about real blocks. The valve
            // is null when lane 0 has not been drawn yet, and then no line joins the lanes.
            if (!tee.isNull() && !valve.isNull() &&
                engine->findConnectionByTag(valve, "P3", mixer) &&
                engine->findConnectionByTag(tee, "P2", branch)) {
                addLineOnLayer(mixer.position, branch.position, drawing->currentPipeLayer);
                // The tee is part of the pipe run now, so it goes where the pipes are.
                if (host::db::ObjectPtr<host::db::Entity> fitting(tee,
                                                                  host::db::OpenMode::ForWrite);
                    fitting)
                    fitting->setLayer(drawing->currentPipeLayer);
            }
        } else if (options.ControlValveType == 2) {
            q.y += e;
            const ObjectId regulating = insert("H_STRV", upright);
            if (!regulating.isNull() && !lanes[0].mixerValve.isNull())
                drawing->connectEntities(regulating, lanes[0].mixerValve, nullptr, false);
        } else if (options.PumpMedium != 2) {
            // Makes up for the step that the pump case below adds itself: without a control valve,
            // both ways come to b + 550u before the filter.
            q.y += e;
        }
        if (options.PumpMedium == 2) {
            q.y += e;
            insert("H_731", upright);
            q.y += 300 * u;
            // Turned the opposite way to the pump in lane 0, because the return runs down towards
            // the header.
            insert("H_PUMP2", -upright);
        } else {
            q.y += 300 * u;
        }
        if (options.Filter != 0) {
            q.y += e;
            insert("H_SF", upright);
        }
        // Lifts a short row so that its closing H_701 is level with the one in lane 0: with no
        // valve, pump or filter, b + 550u becomes b + 800u and the block sits at b + 1050u. A
        // longer row keeps its own height.
        q.y = std::max(q.y, b + 800 * u);
    }
    if (inserted) {
        q.y += e;
        insertArmature(manifold, q, upright, "H_701", 1.0);
    }
    const Point3d from = lane.current ? lane.current->data.position : lane.lanePipe.m_start;
    // Only the piece above the last outlet is drawn, but `m_start` stays at the foot of the lane,
    // where drawHeaderPipe needs it. The stored id marks the lane as drawn.
    lane.lanePipe.m_id = addLineOnLayer(from, lane.lanePipe.m_end, drawing->currentPipeLayer);
    if (lane.current)
        lane.current->used = 1;
}

bool CSgManifoldHeating::buildSockets(CSgDrawing* owner, SG::tSymbol& manifold)
{
    drawing = owner;
    if (hasSockets())
        return true;
    CSgFiler* document = drawing->getDocument();
    ranges.clear();
    const SG::tStrangData* previous = nullptr;
    for (int strand : drawing->getDrawnStrands()) {
        const SG::tStrangData& data = document->getStrangData(strand);
        // Only direct neighbours are compared: temperatures 70/55, 70/55, 55/45, 70/55 give three
        // ranges, not two. A strand with SingleMixed set always stands alone.
        const bool joins = previous && previous->SingleMixed == 0 && data.SingleMixed == 0 &&
                           previous->VLTemp == data.VLTemp && previous->RLTemp == data.RLTemp;
        if (!joins)
            ranges.emplace_back();
        ranges.back().extend(strand);
        previous = &data;
    }
    for (const SG::tRange& range : ranges) {
        auto socket = std::make_unique<CSgManifoldSocketHeating>();
        socket->range = range;
        // Points into the manifold symbol, which therefore has to outlive the sockets.
        socket->section = &manifold.Section1;
        sockets.push_back(std::move(socket));
    }
    for (SG::tSymbol* attached : {drawing->findSupplierOfStrand(manifold.drawState.pos.strand, 1),
                                  firstOfType(*drawing, SG::eHotWaterTank)}) {
        if (!attached)
            continue;
        auto socket = std::make_unique<CSgManifoldSocketHeating>();
        socket->symbol = attached;
        socket->section = &attached->Section1;
        // Symbols after the manifold go to the end of the row, the others to the front. When both
        // belong in front, the tank comes first, as it is inserted last.
        if (isBefore(manifold, *attached))
            sockets.push_back(std::move(socket));
        else
            sockets.insert(sockets.begin(), std::move(socket));
    }
    // Numbered only now, because an insertion at the front shifts every socket behind it.
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        sockets[i]->index = static_cast<int>(i);
        sockets[i]->drawing = drawing;
    }
    return true;
}

bool CSgManifoldHeating::layout(SG::tSymbol& manifold)
{
    SG::tSymbolDrawState& state = manifold.drawState;
    state.extents = host::geom::Extents3d();
    if (!hasSockets())
        return false;
    const double u = drawing->unit;
    const double height = std::abs(drawing->getDocument()->storey(state.pos.storey).Height);
    // Lanes are shortened in a storey lower than 2400. With height 2000, three ranges and u = 1, k
    // is 2000 / 2700, about 0.74, and the 1625 part of a lane becomes about 1204.
    const double k =
        height < 2400 ? height / (static_cast<double>(ranges.size()) * 100 * u + 2400) : 1.0;
    const SG::tSymbol* buffer = firstOfType(*drawing, SG::eBufferTank);
    for (int i = 0; i < 2; ++i) {
        const int medium = kLaneMedium[i];
        Point3d p = state.insertionPoint;
        state.extents.addPoint(p);
        if (manifold.slot > 0)
            p.x += 500 * u;
        if (i == 1)
            p += Vector3d(200 * u, 100 * u, 0);
        // The layer stays set after the loop, on that of medium 2. Nothing is drawn here, and
        // connectChain does not set a layer, so its caller has to.
        drawing->currentPipeLayer = drawing->getPipeLayer(medium, state.pos.storey, true);
        const double o = drawing->getLaneOffset(medium);
        double g = 0;
        for (const auto& socket : sockets) {
            CSgManifoldSocketHeating::tLane& lane = socket->lanes[static_cast<std::size_t>(i)];
            lane.chain.medium = medium;
            double l = 0;
            if (socket->symbol &&
                socket->symbol->isOneOfTypes({SG::eHeatGenerator, SG::eGasHeater}))
                l = 1450 * u * k;
            else if (socket->symbol && socket->symbol->isType(SG::eHotWaterTank))
                l = 1550 * u * k;
            // Strand sockets rise by 100u each so that their tops lie at different heights: 1625,
            // 1725 and 1825 for u = 1 and k = 1. Generator and tank have fixed lengths and use up
            // no step.
            if (l == 0) {
                l = g * u + 1625 * u * k;
                g += 100;
            }
            Point3d bottom = p;
            // The 100u taken off lane 1 cancels its raised start, so the tops of both lanes differ
            // only by their lane offsets.
            Point3d top(p.x, p.y + l - o - (i == 1 ? 100 * u : 0), p.z);
            // With a buffer tank, the generator's return moves out to the side where the tank
            // stands. `p` itself is not moved, so the sockets after it keep their places.
            if (i == 1 && buffer && socket->symbol && socket->symbol->isType(SG::eHeatGenerator)) {
                const double x = isBefore(*buffer, manifold) ? p.x - 1200 * u : p.x + 1100 * u;
                bottom.x = top.x = x;
            }
            lane.lanePipe = tLineSeg(bottom, top);
            state.extents.addPoint(p);
            p.x += 500 * u;
            state.extents.addPoint(p);
        }
    }
    return true;
}

bool CSgManifoldHeating::hasSocketForStrand(int strand) const
{
    return std::any_of(sockets.begin(), sockets.end(),
                       [&](const auto& socket) { return socket->range.contains(strand); });
}

CSgManifoldSocketHeating* CSgManifoldHeating::findSocket(int strand, const SG::tSymbol* symbol)
{
    // A strand of -1 or a null symbol switches off its half of the test. Without the null check, a
    // search by strand would match any socket that has no symbol.
    for (const auto& socket : sockets)
        if ((strand >= 0 && socket->range.contains(strand)) || (symbol && socket->symbol == symbol))
            return socket.get();
    return nullptr;
}

CSgManifoldSocketHeating* CSgManifoldHeating::findDrawnSocket(int index, int step)
{
    // A start outside the row gives null at once, so callers may pass index - 1 or index + 1
    // unchecked. The step must not be 0.
    for (int i = index; i >= 0 && i < static_cast<int>(sockets.size()); i += step)
        if (sockets[static_cast<std::size_t>(i)]->isDrawn())
            return sockets[static_cast<std::size_t>(i)].get();
    return nullptr;
}

CSgManifoldSocketHeating*
CSgManifoldHeating::findNeighbourSocket(const CSgManifoldSocketHeating& socket)
{
    const int last = static_cast<int>(sockets.size()) - 1;
    if (socket.index == 0)
        return findDrawnSocket(1, 1);
    if (socket.index == last)
        return findDrawnSocket(last - 1, -1);
    // Only the two ends of the row have a neighbour in this sense; a socket in between gets null,
    // and so does a single socket.
    return nullptr;
}

void CSgManifoldHeating::drawHeaderPipe(CSgManifoldSocketHeating& socket, int laneIndex, int medium,
                                        const SG::tSection* dims)
{
    CSgManifoldSocketHeating::tLane& lane = socket.lanes[static_cast<std::size_t>(laneIndex)];
    // Sockets that are not drawn are skipped, so the piece may span several places. It uses the
    // positions from layout, so the neighbour's lane need not have been drawn yet.
    const CSgManifoldSocketHeating* before = findDrawnSocket(socket.index - 1, -1);
    if (!before)
        return;
    const auto& previous = before->lanes[static_cast<std::size_t>(laneIndex)];
    lane.headerPipe = tLineSeg(previous.lanePipe.m_start, lane.lanePipe.m_start);
    lane.headerPipe.m_id =
        addLineOnLayer(lane.headerPipe.m_start, lane.headerPipe.m_end, drawing->currentPipeLayer);
    drawing->writeTinyComponentValue(medium, lane.headerPipe.m_id);
    if (dims)
        drawing->recordSectionDims(medium, *dims, lane.headerPipe.m_id);
}

bool CSgManifoldHeating::connectChain(SG::tSymbolChain& chain, SG::tSymbol& manifold,
                                      SG::tSymbolEntity& part, tLineSeg& pipe, int edge)
{
    if (!part.symbol && !part.strang)
        return false;
    // A symbol takes precedence over the strand the part may also have.
    CSgManifoldSocketHeating* socket =
        part.symbol ? findSocket(-1, part.symbol) : findSocket(part.getPos().strand, nullptr);
    if (!socket)
        return false;
    const int laneIndex = chain.medium == 2 ? 1 : 0;
    CSgManifoldSocketHeating::tLane& lane = socket->lanes[static_cast<std::size_t>(laneIndex)];
    if (part.symbol) {
        SG::tSymbol& attached = *part.symbol;
        // The attached symbol needs a point of the lane's medium to be fed at all.
        if (!attached.drawState.findNearestAttrConn(chain.medium, true, pipe.GetEdgePoint(1 - edge),
                                                    -1))
            return false;
    }
    Point3d end = pipe.GetEdgePoint(edge);
    // Only x is pulled over to the lane. This comes before the check below, so further chains of a
    // lane already drawn are aligned too.
    end.x = lane.lanePipe.m_start.x;
    pipe.SetEdgePoint(edge, end);
    // Armatures and header are drawn once per lane; later chains only join.
    if (lane.current || !lane.lanePipe.m_id.isNull())
        return true;
    if (!part.symbol) {
        socket->drawArmatures(manifold, laneIndex);
        drawHeaderPipe(*socket, laneIndex, chain.medium, &manifold.Section1);
        return true;
    }
    // The pipe from the lane top to the generator or tank is the chain's own: the chain drawer
    // connects the symbol's end as it connects any consumer, so only the lane and the header
    // belong to the socket. A tank's lane carries its valves and pump; a generator's is bare.
    if (part.symbol->isType(SG::eHotWaterTank)) {
        socket->drawArmatures(manifold, laneIndex);
    } else {
        lane.lanePipe.m_id =
            addLineOnLayer(lane.lanePipe.m_start, lane.lanePipe.m_end, drawing->currentPipeLayer);
        drawing->recordSectionDims(chain.medium, part.symbol->Section1, lane.lanePipe.m_id);
    }
    // No section is passed for a generator or tank, so its header piece is drawn without recorded
    // dimensions.
    drawHeaderPipe(*socket, laneIndex, chain.medium, nullptr);
    return true;
}
