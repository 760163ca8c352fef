// Chain drawing: the dispatch of every chain to its drawer, the riser drawer and the vertical
// chain drawer with the operations they share, and the passes after all chains: the fittings
// on the drawn pipes and the report of open pipe ends.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgSymbolXData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ReportMark.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnectedObjects.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "platform/basekit/CLogger.h"
#include "platform/basekit/ReportException.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/mfc/CException.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

using host::db::ObjectId;
using host::geom::Extents3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

const char* const kChainSource = "SchemeGenerator\\SgDrawing";

using ConnList = std::vector<std::unique_ptr<SG::tAttrConn>>;

// The connection of the list nearest to the point: of the medium (or generic when allowed),
// free ones only when asked.
SG::tAttrConn* nearestConn(ConnList& list, int medium, bool allowGeneric, const Point3d& point,
                           bool freeOnly)
{
    // Stays null when no connection passes the filters, so callers have to test the result.
    SG::tAttrConn* best = nullptr;
    double bestDistance = DBL_MAX;
    for (auto& conn : list) {
        if (freeOnly && conn->used)
            continue;
        if (!matchPipeType(conn->data.medium, medium, allowGeneric))
            continue;
        const double d = conn->data.position.distanceTo(point);
        // The strict comparison lets the earlier connection in the list win when two are equally
        // far away.
        if (d < bestDistance) {
            bestDistance = d;
            best = conn.get();
        }
    }
    return best;
}

// The pipe between two points through a level: up or down from a to the level, along it to b's
// x and on to b; with a jog the run turns at jogX to the height jogY first. The lines go onto the
// layer; the result is the piece along the level, or the only line when a and b lie on it.
ObjectId connectPointsAtLevel(const Point3d& a, const Point3d& b, double level,
                              const ObjectId& layer, double jogX, double jogY,
                              std::vector<ObjectId>* drawn = nullptr)
{
    // Without a jog there are four points. For a = (0,10), b = (50,30) and level 20 the run is
    // (0,10), (0,20), (50,20), (50,30), so the main piece is the middle one, 50 long.
    std::vector<Point3d> points{a, Point3d(a.x, level, a.z)};
    // Zero in both values stands for no jog; one value other than zero is enough to take the
    // longer route. With a jog, only the part from a.x to jogX lies on the level, and the part on
    // to b.x runs at jogY.
    if (jogX != 0.0 || jogY != 0.0) {
        points.emplace_back(jogX, level, a.z);
        points.emplace_back(jogX, jogY, a.z);
        points.emplace_back(b.x, jogY, b.z);
    } else {
        points.emplace_back(b.x, level, b.z);
    }
    points.push_back(b);
    ObjectId main;
    double longest = -1;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const ObjectId line = addLineOnLayer(points[i - 1], points[i], layer);
        // A piece that gives no entity is left out of both the drawn list and the choice of the
        // main piece; if no piece gives one, the result is a null id.
        if (line.isNull())
            continue;
        if (drawn)
            drawn->push_back(line);
        // A piece counts as lying along the level when both its ends do. The 1e12 added to its
        // length ranks it above a vertical piece: 50 along the level beats 3000 of rise. Among
        // several level pieces the longest wins.
        const bool alongLevel =
            std::abs(points[i - 1].y - level) < 1e-9 && std::abs(points[i].y - level) < 1e-9;
        const double length = points[i - 1].distanceTo(points[i]);
        if ((alongLevel ? length + 1e12 : length) > longest) {
            longest = alongLevel ? length + 1e12 : length;
            main = line;
        }
    }
    return main;
}

// The extents of the manifold block drawn for the medium; false when it has none.
bool manifoldBox(const SG::tSymbol& manifold, int medium, Extents3d& box)
{
    // The cast gives null both for a symbol without draw data and for draw data of another kind,
    // and either case ends in false.
    auto* armature = dynamic_cast<SgDraw::tArmature*>(manifold.drawState.drawData.get());
    const SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(medium) : nullptr;
    return record && getBlockReferenceExtents(record->blockId, box);
}

} // namespace

// Needs at least two connections in the record, the inlet first and the outlet second;
// drawRiserChain checks the count before it calls. The connections are moved to the far ends of
// their stubs, so that pipes drawn later start there, and currentLevel returns the height at which
// the meter is entered.
void CSgDrawing::drawGasMeterStubs(SG::tSymbol& meter, SgDraw::tArmature::tMedium& record,
                                   double& currentLevel)
{
    SG::tAttrConn& inlet = *record.connections[0];
    SG::tAttrConn& outlet = *record.connections[1];
    const SG::tSymbolPos& pos = meter.drawState.pos;
    const SG::tStrangSide& side = document->getStrang(pos.storey, pos.strand).sides[pos.side];
    // The data is read as tGasMeterData only when its length matches that type; otherwise the form
    // test is skipped and the count of meters on the side decides alone.
    const SG::tGasMeterData* data =
        meter.getDataLength() == sizeof(SG::tGasMeterData) ? meter.getGasMeterData() : nullptr;
    if (side.countOfType(meter.getType()) > 1 || (data && data->form == 1)) {
        // The inlet rises to the next 200u step at least 75u above it.
        const Point3d from = inlet.data.position;
        const double step = 200 * unit;
        // With u = 1 and an inlet at y = 130, (130 + 75) / 200 = 1.025 rounds up to 2 and the stub
        // ends at 400. At y = 125 the quotient is exactly 1 and the end is 200; the 1e-9 keeps
        // rounding noise from lifting such a case one step higher.
        const Point3d to(from.x, std::ceil((from.y + 75 * unit) / step - 1e-9) * step, from.z);
        const ObjectId stub = addLineOnLayer(from, to, currentPipeLayer);
        if (!stub.isNull()) {
            connectionPipes[&inlet] = stub;
            if (meter.Section1.Length > 0)
                writeTinyComponentValue(currentMedium, stub);
        }
        // Position and first point move together, so that code reading either one sees the same
        // end of the stub.
        inlet.data.position = inlet.points[0] = to;
    }
    // Read after the move above, so a raised inlet passes on its raised height.
    currentLevel = inlet.data.position.y;
    const Point3d from = outlet.data.position;
    // The outlet's stub leads away from the inlet. With both at the same x it goes left.
    const double toward = from.x > inlet.data.position.x ? 1.0 : -1.0;
    const Point3d to = from + Vector3d(toward * 100 * unit, 0, 0);
    const ObjectId stub = addLineOnLayer(from, to, currentPipeLayer);
    if (!stub.isNull())
        connectionPipes[&outlet] = stub;
    outlet.data.position = outlet.points[0] = to;
    // Marks the outlet as the point from which the chain goes on; pointAt in drawRiserChain reads
    // it when the chain leaves the meter.
    record.current = &outlet;
}

// Returns the x at which the pipe to the meter has to end; the caller puts it in place of the end
// it had worked out. Without a drawn block or a usable connection the old x comes back unchanged.
// It also changes the drawing: medium 1 loses its block here and medium 2 gets a short line.
double CSgDrawing::placeHeatMeter(SG::tSymbolChain& chain, SG::tSymbol& meter, const Point3d& start,
                                  const Point3d& end)
{
    auto* armature = dynamic_cast<SgDraw::tArmature*>(meter.drawState.drawData.get());
    SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(chain.medium) : nullptr;
    if (!record || record->blockId.isNull())
        return end.x;
    const double toward = end.x < start.x ? -1.0 : 1.0;
    ConnTypes::AttrArray generic;
    CConnEngine::getInstance()->getConnections(record->blockId, 0x400, true, generic);
    // The probe lies 500u beyond the pipe's end in the running direction, which favours the
    // connection on the far side of the meter.
    const int nearest =
        CConnEngine::findNearestConnection(generic, end + Vector3d(toward * 500 * unit, 0, 0));
    if (nearest < 0)
        return end.x;
    const Point3d at = generic[static_cast<std::size_t>(nearest)].position;
    // Flow and return leave the meter as far apart as their lanes, at least 100u.
    const double returnOffset = getLaneOffset(2);
    // With u = 1 and a return offset of 80, reach is 120. The flow, at offset 0, then ends 120
    // from the connection and the return 40, which keeps their lane distance of 80. With an offset
    // of 50 the reach is 100 and the two stand at 100 and 50.
    const double reach = returnOffset < 60 * unit ? 100 * unit : 40 * unit + returnOffset;
    double x = (reach - getLaneOffset(chain.medium)) * toward + at.x;
    SG::tSymbol* valve = chain.getSymbolOfType(38, 1);
    // Slots give the order along the chain. A valve with a lower slot than the meter sits on this
    // stretch, and the lines below make it 100u longer for that.
    const bool valveFirst = valve && valve->slot < meter.slot;
    if (valveFirst)
        x += 100 * unit * toward;
    if (chain.medium == 1) {
        // The flow runs through where the meter would stand: only the return shows it.
        if (host::db::ObjectPtr<host::db::Entity> block(record->blockId,
                                                        host::db::OpenMode::ForWrite);
            block)
            block->erase();
        // The erased block must not be reached through the record any more; with a null id a
        // further call for this medium returns at the first check.
        record->blockId = ObjectId();
        return x;
    }
    if (chain.medium == 2) {
        const Point3d to(x, at.y, at.z);
        const ObjectId line = addLineOnLayer(at, to, currentPipeLayer);
        if (!line.isNull() && valveFirst) {
            // The valve goes to the middle of the short line at 0.4 of its normal size and is then
            // set into that line.
            const ObjectId block =
                insertArmatureBlock(*valve, CString(), at + (to - at) / 2, 0.0, 0.4, chain.medium);
            ObjectId piece;
            if (!block.isNull())
                insertBlockIntoPipe(block, line, piece);
        }
    }
    return end.x;
}

// Draws a second pipe beside one just drawn: along at 100u above level from the riser, then down
// to the height of end, 100u short of it. For a riser at x = 0, level 300 and end (1000,300) with
// u = 1 that is (0,400) to (900,400) and on to (900,300).
void CSgDrawing::drawCirculationReturn(int strand, int storey, int count, double level,
                                       const Point3d& end, const SG::tSection& section)
{
    // More than one puts the pipe into medium 32, with that medium's riser x, layer and lane;
    // otherwise it stays in the medium of the chain being drawn.
    const int m = count > 1 ? 32 : currentMedium;
    const ObjectId layer = count > 1 ? getPipeLayer(32, storey, false) : currentPipeLayer;
    const double x = getRiserX(strand, m);
    const double y = level + 100 * unit;
    const double toward = end.x >= x ? 1.0 : -1.0;
    const Point3d corner(end.x - toward * 100 * unit, y, end.z);
    const ObjectId along = addLineOnLayer(Point3d(x, y, end.z), corner, layer);
    if (!along.isNull()) {
        writeComponentValue(m, section.Length, along);
        recordSection(m, section, along, false);
        // The height enters the riser's lane only when the horizontal piece exists, so the lane
        // gets no position without a pipe.
        document->getStrangData(strand).getLane(m).addPosition(y);
    }
    const ObjectId down = addLineOnLayer(corner, Point3d(corner.x, end.y, end.z), layer);
    if (!down.isNull() && section.Length > 0)
        writeTinyComponentValue(m, down);
    // This depends on the chain's medium and not on m: the 100u between the pipe and its return
    // are handed to lane 16 even when the return itself was drawn in medium 32.
    if (currentMedium == 16)
        document->getStrangData(strand).getLane(16).cutGap(level, y);
}

// Gives the distance of a medium's pipe from the first lane. The order comes from the drawing's
// own media list or, if that is empty, from the trade. With a sanitary distance of 80u, the
// default list 8, 16, 32 gives 0, 80u and 160u.
double CSgDrawing::getLaneOffset(int medium) const
{
    std::vector<int> list = media;
    if (list.empty()) {
        switch (document->getTrade()) {
        case CSgFiler::kSanitary:
            list = {8, 16, 32};
            break;
        case CSgFiler::kHeating:
            list = {1, 2};
            break;
        case CSgFiler::kGas:
            list = {8192};
            break;
        default:
            list = {128};
            break;
        }
    }
    // Tested before medium 2, so a list that begins with 2 puts that medium at 0 and not at the
    // heating distance.
    if (medium == list[0])
        return 0;
    // This does not ask whether medium 2 is in the list, so its offset can be had for any list
    // that doesn't start with it.
    if (medium == 2)
        return document->settings.HorTraceDist * unit;
    if (list.size() > 1 && medium == list[1])
        return document->settings.sanitaryLayoutDist * unit;
    if (list.size() > 2 && medium == list[2])
        return 2.0 * document->settings.sanitaryLayoutDist * unit;
    // With three lanes an unlisted medium shares the first lane. With a list of any other length
    // it ends in the exception below, so callers must pass a medium that the list covers.
    if (list.size() == 3)
        return 0;
    AfxThrowInvalidArgException();
}

void CSgDrawing::drawAllChains()
{
    for (tChainList& list : chainLists)
        drawChainList(list);
    // The extra chains come after the regular lists, by which time the symbols and connections of
    // those lists have been dealt with.
    drawChainList(extraChains);
}

void CSgDrawing::drawChainList(tChainList& list)
{
    // A chain may add to the list it is in (branches); the index keeps up with that.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // An exception of this type ends the current list, and its remaining chains stay undrawn.
        // It does not reach drawAllChains, which goes on with the next list.
        try {
            DrawSymbolChain(*list[i]);
        } catch (CSimpleException* e) {
            ReportException(e, kChainSource);
            return;
        }
    }
}

// Sets the medium, layer and loop flag that the drawing methods share, then picks one drawer. A
// nested call for a sub-chain overwrites these values and does not restore them, so a caller has
// to finish its own pipes before it draws a sub-chain.
void CSgDrawing::DrawSymbolChain(SG::tSymbolChain& chain)
{
    currentMedium = effectiveMedium = chain.medium;
    // The layer below is taken from the storey of the first entity, so an empty chain can't be
    // drawn.
    if (chain.entities.GetSize() == 0)
        AfxThrowInvalidArgException();
    currentPipeLayer = getPipeLayer(chain.medium, chain.entities[0].getPos().storey, false);
    defaultLoopFlag = 0;
    if (document->getTrade() == CSgFiler::kSanitary) {
        if (chain.medium == 32)
            for (const SG::tSymbolEntity& e : chain.entities)
                if (e.symbol && e.symbol->isOneOfTypes({15, 21, 45, 2, 3, 1}))
                    effectiveMedium = 16;
        if (document->settings.LoopConnection && chain.name != "Temperaturoptimiert" &&
            matchPipeType(chain.medium, 127, false))
            defaultLoopFlag = 1;
    }
    // The order of the tests matters: a riser chain is drawn as a riser even if it has a manifold
    // or one of the special names. A chain that matches no branch is left undrawn without an
    // error.
    if (chain.riser) {
        drawRiserChain(chain);
    } else if (chain.manifold || chain.name == "Gartenventile_Hausanschluss") {
        drawDeviceChain(chain);
    } else if (chain.name == "Nebenstrang") {
        drawBranchStrand(chain);
    } else if (chain.drawingMode == 0) {
        prepareChainConnections(chain, defaultLoopFlag);
        drawDistributionLine(chain);
    } else if (chain.drawingMode == 1) {
        // The loop flag is fixed at 1 here, whatever the settings gave above.
        prepareChainConnections(chain, 1);
        drawVerticalChain(chain);
    }
}

// Joins two entities of the chain and returns the main piece of the pipe. An index outside the
// chain throws, while an inactive entity, a missing symbol or a missing free connection gives a
// null id, which callers use to try another pair.
ObjectId CSgDrawing::connectChainEntitiesWith(SG::tSymbolChain& chain, int a, int b, double level,
                                              double jogX, double jogY)
{
    if (chain.isIndexOutside(a) || chain.isIndexOutside(b))
        AfxThrowInvalidArgException();
    SG::tSymbolEntity& ea = chain.entities[a];
    SG::tSymbolEntity& eb = chain.entities[b];
    if (!ea.isActive() || !eb.isActive() || !ea.symbol || !eb.symbol)
        return {};
    ConnList& la = getConnectionList(*ea.symbol, chain.medium);
    ConnList& lb = getConnectionList(*eb.symbol, chain.medium);
    const Point3d pa = ea.symbol->drawState.insertionPoint;
    const Point3d pb = eb.symbol->drawState.insertionPoint;
    // Each side picks its free connection nearest to the other symbol's insertion point, so that
    // the pipe leaves both symbols on the sides facing each other. Generic connections count only
    // for two-point symbols.
    SG::tAttrConn* ca = nearestConn(
        la, effectiveMedium, isTwoPointSymbol(*ea.symbol, static_cast<int>(la.size())), pb, true);
    SG::tAttrConn* cb = nearestConn(
        lb, effectiveMedium, isTwoPointSymbol(*eb.symbol, static_cast<int>(lb.size())), pa, true);
    if (!ca || !cb)
        return {};
    // Afterwards this holds the pieces of this one pipe, vertical ones included. drawVerticalChain
    // needs them to take its trunk apart, so they must be read before another pair is joined.
    lastConnectionLines.clear();
    const ObjectId pipe = connectPointsAtLevel(ca->data.position, cb->data.position, level,
                                               currentPipeLayer, jogX, jogY, &lastConnectionLines);
    if (pipe.isNull())
        return {};
    // The use is noted in the symbol's list, in the engine and in the map of pipes. Code that
    // releases a connection has to undo all three, as drawVerticalChain does.
    ca->used = cb->used = 1;
    CConnEngine::getInstance()->setConnectionUsed(ca->data, 1);
    CConnEngine::getInstance()->setConnectionUsed(cb->data, 1);
    connectionPipes[ca] = connectionPipes[cb] = pipe;
    return pipe;
}

// With u = 1, a floor at 3000 and lane offset 80, the pipe lies at 2895 when the storey has a
// Bodenaufbau and at 3045, 150 higher, when it has none. A storey outside the document throws.
double CSgDrawing::getPipeLevel(int storey, int medium) const
{
    if (storey < 0 || storey >= document->getStoreyCount())
        AfxThrowInvalidArgException();
    const SG::tStorey& row = document->getStorey(storey);
    const double floor = row.runtime[kFloorLevel];
    const double offset = 25 * unit + getLaneOffset(medium);
    return row.Bodenaufbau != 0 ? floor - offset : floor + 150 * unit - offset;
}

// Adds up the sections between the two entities and records the sum for the pipe. It writes no
// value next to the pipe; callers that want one do that themselves.
void CSgDrawing::registerStretch(const SG::tSymbolChain& chain, int from, int to,
                                 const ObjectId& pipe, const SG::tSymbol* symbol)
{
    SG::tSection section;
    mergeSections(chain, from, to, section, symbol);
    recordSection(chain.medium, section, pipe, false);
}

// Returns the number of pipe runs drawn, or 0 when the chain can't be drawn this way. The first
// symbol of type eConnType decides the level and the pattern: pipes from neighbour to neighbour,
// or a trunk with branches.
int CSgDrawing::drawVerticalChain(SG::tSymbolChain& chain)
{
    int key = -1;
    for (int i = 0; i < chain.entities.GetSize() && key < 0; ++i)
        if (chain.entities[i].symbol && chain.entities[i].symbol->isType(SG::eConnType))
            key = i;
    const bool loop = chain.name == "LoopLastSymbol";
    if (key < 0 && !loop)
        return 0;
    if (key < 0)
        key = 0;
    SG::tSymbol* keySymbol = chain.entities[key].symbol;
    const int storey = chain.entities[key].getPos().storey;
    double level = getPipeLevel(storey, chain.medium);
    // A loop of two entities needs no connection type: one pipe joins them and the result is
    // known.
    if (loop && chain.entities.GetSize() == 2) {
        const ObjectId pipe = connectChainEntities(chain, 0, 1, level);
        if (!pipe.isNull())
            registerStretch(chain, 0, 1, pipe, nullptr);
        return pipe.isNull() ? 0 : 1;
    }
    if (!keySymbol)
        return 0;
    // For a symbol higher than 1500 the level no longer comes from the storey. It is set 150u
    // below the object connected to its block, provided that object is found.
    if (const SG::tSymbolProps* own = keySymbol->findOwnProps(); own && own->Height > 1500) {
        auto* armature = dynamic_cast<SgDraw::tArmature*>(keySymbol->drawState.drawData.get());
        const SgDraw::tArmature::tMedium* record =
            armature ? armature->findMedium(chain.medium) : nullptr;
        Point3d at;
        if (record && getConnectedObjectPosition(record->blockId, at))
            level = at.y - 150 * unit;
    }
    // Type 0 is drawn like type 1, but for medium 16 alone; in other media nothing is drawn.
    int k = getConnTypeIndex(keySymbol->BlockName);
    if (k == 0) {
        if (chain.medium != 16)
            return 0;
        k = 1;
    }
    int drawn = 0;
    if (k == 1 || k == 2 || k == 4) {
        for (int g = chain.findActiveFrom(0, false); g >= 0; g = chain.nextActive(g)) {
            // Each active entity is joined to the nearest later one that accepts a pipe. When a
            // pair fails, the next one further on is tried; after a success the outer loop moves
            // on, so an entity starts at most one pipe.
            for (int m = chain.nextActive(g); m >= 0; m = chain.nextActive(m)) {
                // When the later entity has the smaller slot, its pipe is raised by 33u, which
                // keeps it apart from pipes lying on the plain level.
                const bool lower = chain.entities[m].symbol->slot < chain.entities[g].symbol->slot;
                const ObjectId pipe =
                    connectChainEntities(chain, g, m, level + (lower ? 33 * unit : 0.0));
                if (pipe.isNull())
                    continue;
                registerStretch(chain, g, m, pipe, nullptr);
                ++drawn;
                break;
            }
        }
        return drawn;
    }
    if (k != 3)
        return 0;
    // The trunk runs between the outermost pair that connects; the symbols between take
    // branches off it.
    int first = -1;
    int last = -1;
    ObjectId trunk;
    // Starts with the widest pair and narrows from the end. With active entities 0 to 3 the tries
    // are 0-3, 0-2, 0-1, then 1-3 and so on, up to the first pair that connects.
    for (int g = chain.findActiveFrom(0, false); g >= 0 && trunk.isNull(); g = chain.nextActive(g))
        for (int l = chain.findActiveFrom(-1, true); l > g && trunk.isNull();
             l = chain.prevActive(l)) {
            trunk = connectChainEntities(chain, g, l, level);
            if (!trunk.isNull()) {
                first = g;
                last = l;
            }
        }
    if (trunk.isNull())
        return 0;
    registerStretch(chain, first, last, trunk, nullptr);
    // In medium 32 the plain trunk is the finished pipe; no branches are taken off it.
    if (chain.medium == 32)
        return 1;
    // The trunk only shows where the tees go: the ends are connected anew through them. The
    // connection engine finds a pipe's point at a consumer's x on a polyline.
    std::vector<ObjectId> trunkLines = lastConnectionLines;
    const ObjectId drawnTrunk = trunk;
    // If the trunk can't be read or the polyline can't be added, trunk stays the drawn line and
    // the branches are connected to that.
    if (tLineSeg along; along.Read(trunk)) {
        auto polyline = std::make_unique<host::db::LwPolyline>();
        polyline->addVertexAt(0, {along.m_start.x, along.m_start.y});
        polyline->addVertexAt(1, {along.m_end.x, along.m_end.y});
        polyline->setLayer(currentPipeLayer);
        if (host::db::Database* db = host::db::workingDatabase())
            if (auto added = db->appendToModelSpace(std::move(polyline)); added.ok()) {
                trunk = *added;
                trunkLines.push_back(trunk);
            }
    }
    CConnEngine* engine = CConnEngine::getInstance();
    SG::tSymbol& start = *chain.entities[first].symbol;
    SG::tSymbol& end = *chain.entities[last].symbol;
    // Both ends must be free again, or the engine could not connect them to the first and last
    // tee. An entry is released only if it points to the first trunk, so other pipes at these
    // symbols keep their connections.
    for (SG::tSymbol* s : {&start, &end}) {
        // The trunk runs from the connections in pieces: the piece that ends at one frees it.
        for (const ObjectId& line : lastConnectionLines)
            engine->freeConnectionAtPipe(s->drawState.entityId, line);
        for (auto& conn : getConnectionList(*s, chain.medium))
            if (auto at = connectionPipes.find(conn.get());
                at != connectionPipes.end() && at->second == drawnTrunk) {
                conn->used = 0;
                connectionPipes.erase(at);
            }
    }
    // Holds the object from which the next link starts: the first symbol to begin with, then the
    // latest tee.
    ObjectId previous = start.drawState.entityId;
    int previousIndex = first;
    // The lambda reads previousIndex by reference, so it has to run before the index is moved on.
    // The first link also carries the start symbol's section and the last one the end symbol's;
    // with no branch at all, a single link carries both.
    auto registerLink = [&](const ObjectId& pipe, int to, SG::tSymbol& symbol) {
        SG::tSection section;
        mergeSections(chain, previousIndex, to, section, nullptr);
        if (previousIndex == first)
            section.accumulate(start.Section1);
        if (&symbol == &end)
            section.accumulate(end.Section1);
        writeComponentValue(chain.medium, section.Length, pipe);
        recordSection(chain.medium, section, pipe, false);
    };
    for (int t = chain.nextActive(first); t >= 0 && t < last; t = chain.nextActive(t)) {
        SG::tSymbol& symbol = *chain.entities[t].symbol;
        ConnList& list = getConnectionList(symbol, chain.medium);
        SG::tAttrConn* conn =
            nearestConn(list, effectiveMedium, false, symbol.drawState.insertionPoint, false);
        // A symbol without a matching connection, or whose nearest one is taken, gets no branch,
        // and the next link passes it by.
        if (!conn || conn->used)
            continue;
        // The tee is the last thing the engine made, when it made one for this branch.
        const std::size_t madeBefore = engine->takeCreatedIds(false).size();
        ObjectId branch;
        engine->connectConnectionToPipe(branch, conn->data, trunk, conn->data.position,
                                        currentPipeLayer);
        const std::vector<ObjectId>& created = engine->takeCreatedIds(false);
        // The number of created ids taken before the call shows whether this call added one.
        // Without a new id there is no tee, so previous stays where it was and the next link
        // starts from the same place.
        if (branch.isNull() || created.size() <= madeBefore)
            continue;
        const ObjectId tee = created.back();
        ObjectId link;
        engine->connectObjects(link, previous, tee, effectiveMedium, level, currentPipeLayer);
        if (!link.isNull())
            registerLink(link, t, symbol);
        writeComponentValue(chain.medium, symbol.Section1.Length, branch);
        recordSection(chain.medium, symbol.Section1, branch, false);
        // The connection takes over the ends of the branch as it was really drawn.
        if (tLineSeg line; line.Read(branch)) {
            conn->points[0] = line.m_start;
            conn->points[1] = line.m_end;
        }
        conn->used = 1;
        connectionPipes[conn] = branch;
        previous = tee;
        previousIndex = t;
        ++drawn;
    }
    ObjectId closing;
    // Closes the run from the last tee to the end symbol; if no tee was made, this one link spans
    // the whole trunk.
    engine->connectObjects(closing, previous, end.drawState.entityId, effectiveMedium, level,
                           currentPipeLayer);
    if (!closing.isNull())
        registerLink(closing, last, end);
    // Erased last, because the branches above are connected to the trunk. The end symbols' map
    // entries for it are already gone, so they don't refer to an erased line.
    for (const ObjectId& line : trunkLines)
        if (host::db::ObjectPtr<host::db::Entity> entity(line, host::db::OpenMode::ForWrite);
            entity)
            entity->erase();
    // The 1 stands for the trunk run itself, the rest for the branches.
    return drawn + 1;
}

// Inserts a symbol's block for one medium and notes it in the symbol's armature data. An empty
// blockName means the symbol's own block. If the block is missing or can't be inserted, the result
// is null and the armature data is not touched.
ObjectId CSgDrawing::insertArmatureBlock(SG::tSymbol& symbol, const CString& blockName,
                                         const Point3d& at, double rotation, double factor,
                                         int medium)
{
    const SG::tSymbolProps props = getSymbolProps(symbol);
    const CString name = blockName.IsEmpty() ? symbol.BlockName : blockName;
    const ObjectId block = getSymbolBlock(name, props.Explode != 0);
    if (block.isNull())
        return {};
    CString layer;
    if (host::db::ObjectPtr<host::db::SymbolTableRecord> record(symbol.drawState.layerId); record)
        layer = record->name().c_str();
    // Sized like the symbol's own block, so that the library's blocks fit either use.
    const host::geom::Scale3d base = getSymbolScale(props.UseSymbolFactor, 0);
    // The factor applies to all three axes on top of the symbol scale: a base of 2.5 with factor
    // 0.4 gives 1.0.
    const host::geom::Scale3d scale{base.sx * factor, base.sy * factor, base.sz * factor};
    const ObjectId id = TarvexInsert(block, at, rotation, scale, Vector3d::kZAxis, layer);
    if (id.isNull())
        return {};
    if (auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol)) {
        armature->getMedium(medium, true)->blockId = id;
        armature->ids.push_back(id);
    }
    return id;
}

// Works in four steps: place the blocks, draw the pipes between neighbours, add a stub after the
// last inline armature, then draw the sub-chains. False means that no entity is active, an
// armature has no connections or the riser's lane is empty; blocks placed up to then stay in the
// drawing.
bool CSgDrawing::drawRiserChain(SG::tSymbolChain& chain)
{
    const int firstActive = chain.findEntity(0, 0, 0, false);
    if (firstActive < 0)
        return false;
    const int medium = chain.medium;
    const double o = getLaneOffset(medium);
    int routing = chain.routing[0];
    // A chain without its own routing takes that of its strand, where 2 is treated as 0. A 2 set
    // on the chain itself is kept and gives direction 0, which means no stub at the water meter.
    if (routing == -1) {
        const SG::tStrangPos at = chain.entities[0].getPos();
        routing = document->getStrang(at.storey, at.strand).PipesPos[0];
        if (routing == 2)
            routing = 0;
    }
    const int dir = routing == 0 ? 1 : (routing == 1 ? -1 : 0);
    const bool heating = document->getTrade() == CSgFiler::kHeating;
    SG::tSymbol* manifold = chain.getSymbolOfType(SG::eConnType, 1);
    SG::tSymbol* meter = chain.getSymbolOfType(SG::eWaterMeter, 1);
    // The Swiss meter stands beside its manifold and is piped at its own connections.
    const bool swiss =
        document->useSwissVariants() && manifold && meter && meter->BlockName != "S_WWZ";
    const bool gasEntry = chain.getSymbolOfType(52, 1) != nullptr;

    // Manifolds, meters and armatures with a sub-chain come first, each before the earlier.
    std::vector<int> order;
    std::vector<int> rest;
    for (int i = 0; i < chain.entities.GetSize(); ++i) {
        const SG::tSymbolEntity& e = chain.entities[i];
        if (!e.isActive() || !e.symbol)
            continue;
        SG::tSymbol& s = *e.symbol;
        bool front = s.isOneOfTypes({14, 12, 34});
        if (!front && s.hasBlockClass(SG::kClassArmature) &&
            !(s.hasBlockClass(SG::kClassInline) && manifold)) {
            auto* armature = dynamic_cast<SgDraw::tArmature*>(s.drawState.drawData.get());
            const SgDraw::tArmature::tMedium* record =
                armature ? armature->findMedium(medium) : nullptr;
            front = record && record->subChain;
        }
        (front ? order : rest).push_back(i);
    }
    // With entities 0 and 2 in front and 1 in the rest, the order becomes 2, 0, 1. The later block
    // goes first because an earlier one may be placed by it: the Swiss meter and the valves read
    // the box of the manifold that follows them, and that box exists only once the manifold is
    // drawn.
    std::reverse(order.begin(), order.end());
    order.insert(order.end(), rest.begin(), rest.end());

    // DBL_MAX means that no meter has set a level yet; the code below tests for it before using
    // the value.
    double currentLevel = DBL_MAX;
    for (int i : order) {
        SG::tSymbol& v = *chain.entities[i].symbol;
        if (v.hasBlockClass(SG::kClassArmature)) {
            SgDraw::tArmature* armature = SgDraw::getDrawData<SgDraw::tArmature>(v);
            if (!armature)
                AfxThrowInvalidArgException();
            SgDraw::tArmature::tMedium* record = armature->getMedium(medium, true);
            // A block already there for this medium is kept, so a symbol met again is not inserted
            // twice.
            if (record->blockId.isNull()) {
                Point3d at = v.drawState.insertionPoint;
                at.y -= o;
                const int next = chain.nextActive(i);
                SG::tSymbol* following = next >= 0 ? chain.entities[next].symbol : nullptr;
                if (swiss && v.isType(SG::eWaterMeter)) {
                    if (currentLevel != DBL_MAX)
                        at.y = currentLevel;
                    Extents3d box;
                    // The meter is moved to 135u outside the manifold's box on the side where it
                    // already stands. If its x is within the box, it stays.
                    if (following == manifold && manifoldBox(*manifold, medium, box)) {
                        if (box.minPoint().x > at.x)
                            at.x = box.minPoint().x - 135 * unit;
                        else if (box.maxPoint().x < at.x)
                            at.x = box.maxPoint().x + 135 * unit;
                    }
                    if (medium == 16)
                        at.x += (v.drawState.pos.side == 0 ? -1 : 1) * 200 * unit;
                }
                if (v.isType(SG::eConnType) && swiss && medium == 16)
                    at.y += 160 * unit;
                double factor = 1.0;
                if (v.isOneOfTypes({16, 15}) || (heating && v.isType(38)))
                    factor = 0.4;
                // Left empty for other symbols, which makes insertArmatureBlock use the symbol's
                // own block.
                CString name;
                if (v.isType(SG::eControlValve))
                    name = document->settings.StoreyCircValveType == 0 ? "S_CONTROLVALVE_THST"
                                                                       : "S_CONTROLVALVE_STAT";
                if (v.isOneOfTypes({16, 38, 15}) && following) {
                    // A valve right before the meter or manifold stands close beside it.
                    Extents3d box;
                    // The valve stays on its side of the next symbol. With u = 1 and a meter at x
                    // = 1000, a valve on the left goes to 860, or to 790 in the Swiss layout.
                    const bool left = at.x < following->drawState.insertionPoint.x;
                    if (following == meter) {
                        const double gap = (swiss ? 210 : 140) * unit;
                        at.x = following->drawState.insertionPoint.x + (left ? -gap : gap);
                    } else if (following == manifold && manifoldBox(*manifold, medium, box)) {
                        at.x = left ? box.minPoint().x - 120 * unit : box.maxPoint().x + 120 * unit;
                    }
                }
                const double turn =
                    v.isType(SG::eWaterMeter) && !isWaterMeterMeasuredUpright(v.BlockName)
                        ? std::numbers::pi / 2
                        : 0.0;
                ObjectId id;
                if (v.isType(SG::eConnType)) {
                    // A distribution is drawn as its manifold bar; on a Swiss warm chain the
                    // bar sits 160u higher.
                    id = insertManifoldBlock(v, medium, 0.0,
                                             swiss && medium == 16 ? -160 * unit : 0.0);
                    // insertArmatureBlock adds its id to this list itself, so only the manifold
                    // needs it done here.
                    if (!id.isNull())
                        armature->ids.push_back(id);
                } else {
                    id = insertArmatureBlock(v, name, at, turn, factor, medium);
                }
                if (document->getTrade() == CSgFiler::kGas)
                    v.drawState.entityId = id;
            }
            // Read only while the list is empty: the stubs below move these positions, and a fresh
            // reading would put them back on the block.
            if (record->connections.empty())
                getConnections(record->blockId, medium, 1, record->connections);
            if (record->connections.empty())
                return false;
            if (v.isType(51) && record->connections.size() > 1 && !gasEntry)
                drawGasMeterStubs(v, *record, currentLevel);
            if (v.isType(SG::eWaterMeter) && dir != 0 && !swiss) {
                // The probe 500u above or below the meter selects the connection on the side where
                // the pipe leaves.
                const Point3d probe = v.drawState.insertionPoint + Vector3d(0, dir * 500 * unit, 0);
                SG::tAttrConn* conn = nearestConn(record->connections, medium, true, probe, false);
                if (conn) {
                    Point3d from = conn->data.position;
                    // Circulation leaves the meter where its hot water does.
                    if (medium == 32) {
                        auto* a = dynamic_cast<SgDraw::tArmature*>(v.drawState.drawData.get());
                        // This works when the meter already has its medium 16 connections; without
                        // them the circulation keeps the height of its own connection.
                        SgDraw::tArmature::tMedium* hot = a ? a->findMedium(16) : nullptr;
                        if (SG::tAttrConn* h =
                                hot ? nearestConn(hot->connections, 16, true, probe, false)
                                    : nullptr)
                            from.y = h->data.position.y;
                    }
                    const double step = 50 * unit;
                    // With u = 1, lane offset 80 and direction up, a connection at 1040 gives 1040
                    // + 120 = 1160, rounded up to 1200. Downwards it gives 920, rounded down to
                    // 900. Rounding away from the meter keeps the stub from getting shorter than
                    // planned, and the 1e-9 holds exact multiples of 50 in place.
                    double to = (200 * unit - o) * dir + from.y;
                    to = dir > 0 ? std::ceil(to / step - 1e-9) * step
                                 : std::floor(to / step + 1e-9) * step;
                    const ObjectId stub =
                        addLineOnLayer(from, Point3d(from.x, to, from.z), currentPipeLayer);
                    if (!stub.isNull()) {
                        connectionPipes[conn] = stub;
                        if (v.Section1.Length > 0)
                            writeTinyComponentValue(medium, stub);
                    }
                    // From here the chain starts at the stub's end. currentLevel passes the height
                    // to the symbols still to come and to pointAt, and current tells
                    // connectArmatureToRiser which connection to use.
                    conn->data.position.y = to;
                    conn->points[0] = conn->data.position;
                    currentLevel = to;
                    record->current = conn;
                }
            }
            // The calculation reads the symbol's record from its armature block.
            writeXDataText(record->blockId, v.xData);
        }
        if (v.hasBlockClass(SG::kClassHeaterConn)) {
            if (auto* conn = dynamic_cast<SgDraw::tHeaterConn*>(v.drawState.drawData.get())) {
                const int slot = getConnMediumIndex(medium);
                tLineSeg line;
                // Needs a level from a meter handled earlier in the order. The end of the line
                // that matches the stored point is moved to that level, and the stored point
                // follows, since pointAt returns it as the pipe's end.
                if (slot >= 0 && currentLevel != DBL_MAX &&
                    line.Read(conn->lines[static_cast<std::size_t>(slot)])) {
                    Point3d& end =
                        line.m_start.isEqualTo(conn->points[slot]) ? line.m_start : line.m_end;
                    end.y = currentLevel;
                    conn->points[static_cast<std::size_t>(slot)] = end;
                    line.Write();
                }
            }
        }
        if (v.isOneOfTypes({11, 21, 45}))
            prepareChainConnections(chain, 0);
    }

    // The pipes between neighbours on the riser.
    const SG::tStrangPos cellPos = chain.entities[firstActive].getPos();
    if (cellPos.strand < 0 || cellPos.strand >= document->getStrangCount())
        AfxThrowInvalidArgException();
    if (document->getStrangData(cellPos.strand).getLane(medium).run.empty())
        return false;
    // Gives the point where a pipe meets the entity. used returns the connection behind that
    // point, or null if there is none to mark as taken. leaving matters for a gas meter, which is
    // entered at its inlet and left from its outlet.
    auto pointAt = [&](int index, const Point3d& towards, SG::tAttrConn*& used, bool leaving) {
        used = nullptr;
        SG::tSymbolEntity& e = chain.entities[index];
        // An entity without a symbol is the riser itself: its own x at the height of the other
        // end, so the pipe to it runs level.
        if (!e.symbol)
            return Point3d(getRiserX(e.strang->getPos().strand, medium), towards.y, 0);
        SG::tSymbol& s = *e.symbol;
        if (s.isType(51) && !gasEntry && currentLevel != DBL_MAX)
            if (auto* a = dynamic_cast<SgDraw::tArmature*>(s.drawState.drawData.get()))
                if (auto* r = a->findMedium(medium); r && r->connections.size() > 1) {
                    // The meter row is entered at its inlet and left from its outlet's stub.
                    if (!leaving)
                        return Point3d(r->connections[0]->data.position.x, currentLevel, 0);
                    if (r->current)
                        return r->current->data.position;
                }
        if (((s.isType(SG::eWaterMeter) && !swiss) || (s.isType(51) && !gasEntry)) &&
            currentLevel != DBL_MAX) {
            // At the meter's stub; for a meter drawn across the riser that is its own x.
            double x = s.drawState.insertionPoint.x;
            if (auto* a = dynamic_cast<SgDraw::tArmature*>(s.drawState.drawData.get()))
                if (auto* r = a->findMedium(medium); r && r->current && !s.isType(51)) {
                    used = r->current;
                    x = used->data.position.x;
                }
            return Point3d(x, currentLevel, 0);
        }
        if (s.hasBlockClass(SG::kClassHeaterConn))
            if (auto* conn = dynamic_cast<SgDraw::tHeaterConn*>(s.drawState.drawData.get())) {
                const int slot = getConnMediumIndex(medium);
                if (slot >= 0)
                    return conn->points[static_cast<std::size_t>(slot)];
            }
        // The general case: the nearest free connection, generic ones included. When none is left,
        // the pipe goes to the insertion point and no connection is marked.
        used = nearestConn(getConnectionList(s, medium), medium, true, towards, true);
        return used ? used->data.position : s.drawState.insertionPoint;
    };
    Point3d lastEnd;
    Point3d lastStart;
    bool anyPipe = false;
    SG::tSymbol* lastInline = nullptr;
    for (int w = firstActive; w >= 0;) {
        int n = -1;
        for (int k = w + 1; k < chain.entities.GetSize() && n < 0; ++k)
            if (chain.entities[k].isActive())
                n = k;
        if (n < 0)
            break;
        SG::tSymbolEntity& ew = chain.entities[w];
        SG::tSymbolEntity& en = chain.entities[n];
        // A rough start, needed because the two ends depend on each other. The end is looked up
        // towards this guess first, and the start is then looked up towards the real end.
        const Point3d wGuess =
            ew.symbol ? ew.symbol->drawState.insertionPoint
                      : Point3d(getRiserX(ew.strang->getPos().strand, medium),
                                en.symbol ? en.symbol->drawState.insertionPoint.y : 0.0, 0);
        SG::tAttrConn* endConn = nullptr;
        SG::tAttrConn* startConn = nullptr;
        Point3d end = pointAt(n, wGuess, endConn, false);
        Point3d start = pointAt(w, end, startConn, true);
        if (en.symbol && en.symbol->isType(34))
            end.x = placeHeatMeter(chain, *en.symbol, start, end);
        // When both x and y differ, the pipe gets a vertical leg first. From (0,100) to (500,300)
        // it goes up to (0,300) and then across. An x difference of up to 10u is bridged by one
        // straight line.
        if (std::abs(start.x - end.x) > 10 * unit && std::abs(start.y - end.y) > 1e-9) {
            double x = start.x;
            // A water meter draws the leg from its own connection and may change x to match it; if
            // it draws nothing, x stays at the start.
            if (ew.symbol && ew.symbol->isType(SG::eWaterMeter))
                connectArmatureToRiser(*ew.symbol, end, x);
            else
                addLineOnLayer(start, Point3d(start.x, end.y, start.z), currentPipeLayer);
            start = Point3d(x, end.y, start.z);
        }
        const ObjectId pipe = addLineOnLayer(start, end, currentPipeLayer);
        // Without a pipe nothing is recorded and both connections stay free for a later one.
        if (!pipe.isNull()) {
            anyPipe = true;
            lastStart = start;
            lastEnd = end;
            setEntityValue(pipe, en.getPos().storey);
            for (SG::tAttrConn* conn : {startConn, endConn})
                if (conn) {
                    conn->used = 1;
                    CConnEngine::getInstance()->setConnectionUsed(conn->data, 1);
                    connectionPipes[conn] = pipe;
                }
            registerStretch(chain, w, n, pipe, nullptr);
            // A pipe that starts at the riser is also noted as the lane's pipe for this side and
            // as a level on the riser. For medium 16 with a layout value other than zero the
            // return pipe is added beside it.
            if (ew.kind == SG::tSymbolEntity::kStrang && en.symbol) {
                const SG::tStrangSide& side = ew.strang->sides[en.symbol->drawState.pos.side];
                getLaneId(side, medium, chain.finished ? 1 : 0) = pipe;
                addRiserLevel(ew.strang, medium, start.y);
                addCreatedId(pipe);
                if (medium == 16 && side.layoutValue != 0) {
                    SG::tSection merged;
                    mergeSections(chain, w, n, merged, nullptr);
                    drawCirculationReturn(ew.strang->getPos().strand, en.getPos().storey,
                                          side.layoutValue, start.y, end, merged);
                }
            }
        }
        if (en.symbol && en.symbol->hasBlockClass(SG::kClassInline))
            lastInline = en.symbol;
        w = n;
    }

    // The last inline armature gets a stub on beyond the riser pipe.
    if (lastInline && !chain.manifold && anyPipe && lastStart.distanceTo(lastEnd) > 1e-9) {
        const Vector3d along = (lastEnd - lastStart).normal();
        auto* armature = dynamic_cast<SgDraw::tArmature*>(lastInline->drawState.drawData.get());
        SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(medium) : nullptr;
        SG::tAttrConn* conn = record ? nearestConn(record->connections, medium, true,
                                                   lastEnd + along * (100 * unit), true)
                                     : nullptr;
        if (conn) {
            const Point3d from = conn->data.position;
            // The stub is shorter in the outer lanes: with u = 1 it is 200 long at offset 0 and
            // 120 at offset 80.
            const ObjectId stub =
                addLineOnLayer(from, from + along * (200 * unit - o), currentPipeLayer);
            if (!stub.isNull()) {
                conn->used = 1;
                connectionPipes[conn] = stub;
                // The armature's own chain goes on from the stub's end, not from its inlet.
                conn->data.position = from + along * (200 * unit - o);
                record->current = conn;
            }
        }
    }

    // The sub-chains come last for two reasons: they start from the connections moved above, and
    // drawing them may overwrite the medium and layer that this chain's own pipes used.
    for (int i : order) {
        SG::tSymbol& v = *chain.entities[i].symbol;
        auto* armature = dynamic_cast<SgDraw::tArmature*>(v.drawState.drawData.get());
        SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(medium) : nullptr;
        if (!record || !record->subChain)
            continue;
        if (chain.manifold && !v.isType(SG::eConnType)) {
            prepareChainConnections(*record->subChain, 1);
            drawManifoldChain(*record->subChain, i);
        } else {
            DrawArmatureSubChain(v, medium);
        }
    }
    return true;
}

// Chooses the drawer by the type of the symbol that owns the sub-chain; without a record or
// sub-chain nothing happens. In the general case it goes back to DrawSymbolChain, so armatures
// with sub-chains of their own can be nested.
void CSgDrawing::DrawArmatureSubChain(SG::tSymbol& symbol, int medium)
{
    auto* armature = dynamic_cast<SgDraw::tArmature*>(symbol.drawState.drawData.get());
    SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(medium) : nullptr;
    if (!record || !record->subChain)
        return;
    SG::tSymbolChain& sub = *record->subChain;
    if (symbol.isType(SG::eConnType)) {
        prepareChainConnections(sub, getConnTypeIndex(symbol.BlockName) != 3 ? 1 : 0);
        drawManifoldChain(sub, -1);
        return;
    }
    if (symbol.isType(SG::eManifold)) {
        prepareChainConnections(sub, 1);
        drawFloorManifoldChain(sub);
        return;
    }
    DrawSymbolChain(sub);
}

// Draws the vertical leg from the meter to the height of point. It looks in the medium of the
// chain being drawn, so it must run while that chain is current. startX changes only when a new
// leg is drawn; true with startX unchanged means that a vertical pipe was already there.
bool CSgDrawing::connectArmatureToRiser(SG::tSymbol& waterMeter, const Point3d& point,
                                        double& startX)
{
    auto* armature = dynamic_cast<SgDraw::tArmature*>(waterMeter.drawState.drawData.get());
    SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(currentMedium) : nullptr;
    if (!record)
        return false;
    // The connection chosen when the stub was drawn comes first. Failing that, the nearest one is
    // taken even if it is in use.
    SG::tAttrConn* conn = record->current;
    if (!conn)
        conn = nearestConn(record->connections, currentMedium, true, point, false);
    if (!conn)
        return false;
    auto found = connectionPipes.find(conn);
    if (found != connectionPipes.end()) {
        tLineSeg line;
        if (line.Read(found->second) &&
            std::abs(line.m_start.x - line.m_end.x) <= tolerance.equalPoint())
            return true;
    }
    const Point3d from = conn->data.position;
    const ObjectId pipe = addLineOnLayer(from, Point3d(from.x, point.y, from.z), currentPipeLayer);
    if (pipe.isNull())
        return false;
    startX = from.x;
    conn->used = 1;
    CConnEngine::getInstance()->setConnectionUsed(conn->data, 1);
    connectionPipes[conn] = pipe;
    recordSection(currentMedium, waterMeter.Section1, pipe, false);
    return true;
}

// Sets an armature onto a line and moves one end of that line to the armature's connection: the
// start when end is 1, otherwise the end. Only the tLineSeg passed in changes here; writing it
// back to the drawing is up to the caller.
ObjectId CSgDrawing::drawArmatureOnLine(SG::tSymbol& symbol, int medium, tLineSeg& line, int end)
{
    SgDraw::tArmature* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol);
    if (!armature)
        return {};
    SgDraw::tArmature::tMedium* record = armature->getMedium(medium, true);
    if (record->blockId.isNull()) {
        const Point3d p = symbol.drawState.insertionPoint;
        const Vector3d d = line.m_end - line.m_start;
        const double len2 = d.dotProduct(d);
        // Finds the foot of the insertion point on the line. For a line from (0,0) to (100,0) and
        // a point (30,20), t = 3000 / 10000 = 0.3 and the block goes to (30,0). A point at x = 150
        // is held at the end by the clamp, and a line without length uses its start.
        double t = len2 > 0 ? (p - line.m_start).dotProduct(d) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        symbol.drawState.insertionPoint = line.m_start + d * t;
        const bool small = symbol.isOneOfTypes({16, 15}) ||
                           (document->getTrade() == CSgFiler::kHeating && symbol.isType(38));
        insertArmatureBlock(symbol, CString(), symbol.drawState.insertionPoint, 0.0,
                            small ? 0.4 : 1.0, medium);
        getConnections(record->blockId, medium, 1, record->connections);
    }
    const Point3d from = end == 1 ? line.m_end : line.m_start;
    const Point3d to = end == 1 ? line.m_start : line.m_end;
    // A line without length has no direction, so its ends are left alone.
    if (from.distanceTo(to) > 0) {
        const Vector3d along = (to - from).normal();
        if (SG::tAttrConn* conn =
                nearestConn(record->connections, medium, true, to + along * (100 * unit), false))
            (end == 1 ? line.m_start : line.m_end) = conn->data.position;
    }
    return record->blockId;
}

// Draws a symbol that has no block yet; one already drawn counts as success.
bool CSgDrawing::insertChainEndSymbol(SG::tSymbol& symbol, const SG::tSymbolChain& chain,
                                      double level)
{
    if (!symbol.drawState.entityId.isNull())
        return true;
    const int count = chain.entities.GetSize();
    const int run = chain.getDirection();
    double rotation = std::numbers::pi / 2;
    // The last symbol of a chain with a direction is put on the pipe level and turned along the
    // run: 0 to the right, a half turn to the left. In the other cases it stands upright, 500u
    // above its place.
    if (count > 1 && chain.entities[count - 1].symbol == &symbol &&
        chain.entities[0].symbol != &symbol && run != 0) {
        symbol.drawState.insertionPoint.y = level;
        rotation = run > 0 ? 0.0 : std::numbers::pi;
    } else {
        symbol.drawState.insertionPoint.y += 500 * unit;
    }
    if (!insertSymbolBlock(symbol, rotation, CString(), false))
        return false;
    ConnList& own = getConnectionList(symbol, currentMedium);
    // The connections are read from the inserted block, so this has to follow the insertion.
    getConnections(symbol.drawState.entityId, currentMedium, 1, own);
    writeSymbolXData(symbol);
    return true;
}

std::vector<ObjectId> CSgDrawing::getReportLayers()
{
    std::vector<int> list;
    switch (document->getTrade()) {
    case CSgFiler::kSanitary:
        list = {8, 16, 32, 128, 4096};
        break;
    case CSgFiler::kHeating:
        list = {1, 2};
        break;
    case CSgFiler::kGas:
        list = {8192};
        break;
    default:
        list = {128, 4096};
        break;
    }
    std::vector<ObjectId> layers;
    for (int m : list) {
        const ObjectId layer = getPipeLayer(m, 0, false);
        // Several media may share a layer, so each layer is listed once.
        if (!layer.isNull() && std::find(layers.begin(), layers.end(), layer) == layers.end())
            layers.push_back(layer);
    }
    return layers;
}

// Returns the number of marks set. Zero can also mean that there is no working database or no mark
// block, and not just that no end is open.
int CSgDrawing::reportOpenPipeEnds()
{
    // The point index is built anew: the fittings pass cut pipes after it was last built.
    CConnEngine* engine = CConnEngine::getInstance();
    engine->indexDrawingPoints();
    std::vector<Point3d> ends;
    engine->findOpenPipeEnds(getReportLayers(), ends);
    if (ends.empty())
        return 0;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return 0;
    if (tvxLayerUtil::getLayerId("Report", 256, db).isNull())
        tvxLayerUtil::addLayer("Report", CString(), -3, 7, 0, 0, db);
    std::string folder = getModuleFolder().GetString();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '/';
    ObjectId block = getBlockDefId("Error", db);
    // A block already defined in the drawing is used first; the file in the module folder is
    // loaded only when there is none.
    if (block.isNull())
        block = BlockDefLoad(CString((folder + "Error.dwg").c_str()), "Error");
    if (block.isNull()) {
        CLogger::Write("Scheme", "%d open pipe ends, but no error block",
                       static_cast<int>(ends.size()));
        return 0;
    }
    reportBoxes.clear();
    int count = 0;
    const double s = 100 * unit;
    for (const Point3d& at : ends) {
        const ObjectId mark = TarvexInsert(block, at, 0.0, {s, s, s}, Vector3d::kZAxis, "Report");
        if (mark.isNull())
            continue;
        // Counted before the box is read, so a mark without extents still counts but takes no part
        // in the comparison with later ones.
        ++count;
        Extents3d box;
        if (!getBlockReferenceExtents(mark, box))
            continue;
        for (const Extents3d& earlier : reportBoxes) {
            // The first earlier mark that passes this test decides the change, and then the loop
            // ends, so a mark is adjusted at most once.
            if (!extentsFitSideBySide(box, earlier))
                continue;
            host::db::ObjectPtr<host::db::BlockReference> ref(mark, host::db::OpenMode::ForWrite);
            if (!ref)
                break;
            const Point3d earlierCentre =
                earlier.minPoint() + (earlier.maxPoint() - earlier.minPoint()) / 2;
            const Point3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) / 2;
            host::geom::Scale3d scale = ref->scaleFactors();
            // Marks one above the other are told apart by flipping the new one upside down, marks
            // side by side by mirroring it. For centres (100,50) and (100,80) the x values agree
            // and sy changes sign. With no shared axis the new mark is halved in size.
            if (std::abs(centre.x - earlierCentre.x) <= 1e-10)
                scale.sy = -scale.sy;
            else if (std::abs(centre.y - earlierCentre.y) <= 1e-10)
                scale.sx = -scale.sx;
            else
                scale = {scale.sx * 0.5, scale.sy * 0.5, scale.sz * 0.5};
            ref->setScaleFactors(scale);
            break;
        }
        // Read again, because the flip or the smaller size changes the box that later marks are
        // compared with.
        if (getBlockReferenceExtents(mark, box))
            reportBoxes.push_back(box);
    }
    return count;
}

namespace {

// The drawing whose fittings pass runs; the context's callbacks carry no user data.
const CSgDrawing* g_fitting = nullptr;

int allowsFittings(ObjectId* pipe)
{
    // Without a running pass or a pipe to check, the answer is 1, which allows fittings. Pipes
    // listed in noFittings get 0.
    if (!g_fitting || !pipe)
        return 1;
    const auto& refused = g_fitting->noFittings;
    return std::find(refused.begin(), refused.end(), *pipe) == refused.end() ? 1 : 0;
}

} // namespace

// Runs the fittings over the pipe layers of the trade: first over the created ids if the settings
// ask for it, then over the selection. The inner block ends the context's life before the riser
// sections are assigned.
void CSgDrawing::insertSchemeFittings()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    {
        CFittingsContext context(host::db::workingDatabase(), store);
        g_fitting = this;
        context.m_splitFilter = &allowsFittings;
        auto add = [&](int m) { context.addLayers(getPipeLayersOfMedium(m)); };
        const int trade = document->getTrade();
        const bool idsPass = trade == CSgFiler::kSewerage ? document->settings.SewerBranch > 0
                                                          : document->settings.StrangConnMode == 2;
        auto ids = [&] { context.insertFittingsForIds(createdIds); };
        auto selection = [&] { context.insertFittingsForSelection(); };
        switch (trade) {
        case CSgFiler::kHeating:
            if (idsPass) {
                add(1), ids(), context.clearLayers(), add(2), ids();
            }
            add(1), selection(), context.clearLayers(), add(2), selection();
            break;
        case CSgFiler::kSanitary:
            if (idsPass) {
                add(8), ids(), add(16), ids();
            }
            // This case doesn't clear the layers, so they add up: the last selection covers 8, 16
            // and 32 together.
            add(8), selection(), add(16), add(32), selection();
            break;
        case CSgFiler::kGas:
            if (idsPass) {
                add(8192), ids();
            }
            context.clearLayers(), add(8192), selection();
            break;
        default:
            if (idsPass) {
                add(128), add(4096), ids();
            }
            add(128), add(4096), selection();
            break;
        }
        // This is also the default for a missing entry, so the markers are refreshed unless the
        // settings hold a 0.
        int state = 2147483647;
        if (store)
            state = store->getInt("FITSTATE", 2, 2147483647);
        if (state != 0)
            context.refreshFittingMarkers(true);
        // After this, allowsFittings no longer looks at this drawing's list.
        g_fitting = nullptr;
    }
    assignRiserSections();
}

// Lists the layer of storey 0 first, then those of the other storeys if the drawing keeps a layer
// per storey. Storeys that give the same layer add it once.
std::vector<ObjectId> CSgDrawing::getPipeLayersOfMedium(int medium)
{
    std::vector<ObjectId> layers;
    const ObjectId own = getPipeLayer(medium, 0, false);
    if (!own.isNull())
        layers.push_back(own);
    if (perStoreyLayers)
        for (int i = 0; i < storeyCount; ++i) {
            const ObjectId layer = getPipeLayer(medium, i, false);
            if (!layer.isNull() && std::find(layers.begin(), layers.end(), layer) == layers.end())
                layers.push_back(layer);
        }
    return layers;
}
