// The horizontal drawers the chain dispatch hands its chains to: the connection points of a
// chain's symbols, the distribution line at the branch level of its first entry with each
// stretch between two entries, the side strands between storeys and the device chains.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/CSgManifoldSanitary.h"
#include "plantools/SchemeGenerator/drawing/CSgPipeRunManifold.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CLogger.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/mfc/CException.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Tells which pointer of an entry is meant: a link is handled through its strang cell, other
// entries through their symbol.
bool isLink(const SG::tSymbolEntity& e)
{
    return e.kind == SG::tSymbolEntity::kStrang;
}

// +1 for pipes routed below, -1 above, 0 otherwise.
int routingDirection(const std::int32_t* position)
{
    // The result is a factor for level shifts, so a position other than 0 or 1 gives 0 and leaves
    // the level where it is.
    return position[0] == 0 ? 1 : (position[0] == 1 ? -1 : 0);
}

// Whether one of a drawn symbol's entities is a line with an end at the point.
bool stationLineEndsAt(const SG::tSymbolDrawData& drawn, const host::geom::Point3d& point,
                       double tolerance)
{
    // Entities that are not lines, or can no longer be opened, yield an empty pointer and are
    // passed over.
    for (const host::db::ObjectId& id : drawn.ids)
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            if (line->start().distanceTo(point) <= tolerance ||
                line->end().distanceTo(point) <= tolerance)
                return true;
    return false;
}

} // namespace

// The connector box of a point connected through one: turned along the pipe for a looped
// connection, across it otherwise; its two ends are where consumer lines may leave.
void CSgDrawing::placeConnectorBox(SG::tSymbol& symbol, SG::tAttrConn& point, int medium,
                                   int loopFlag)
{
    // The three steps build on each other, the later one winning: a manifold starts at 0 whatever
    // the loop flag says, the mask bit 0x8000 can raise 0 to 1 for media 16 and 32, and a fresh
    // water station with a connection for medium 32 is put back to 0.
    int orientation = symbol.isType(SG::eManifold) ? 0 : getLoopFlag(symbol, medium, loopFlag);
    if (orientation == 0 && (medium == 16 || medium == 32) &&
        (symbol.drawState.mediumMask & 0x8000) != 0)
        orientation = 1;
    if (symbol.isType(SG::eFreshWaterStation) && medium == 16 &&
        document->getTrade() == CSgFiler::kSanitary && !symbol.drawState.entityId.isNull()) {
        ConnTypes::AttrArray circulation;
        if (CConnEngine::getInstance()->getConnections(symbol.drawState.entityId, 32, false,
                                                       circulation) > 0)
            orientation = 0;
    }
    // The record is attached before the box is requested. If no box results, the point still owns
    // a connector with a null entity, and prepareChainConnections does not try to place another.
    point.connector = std::make_unique<SgDraw::tTeePlacement>();
    SgDraw::tTeePlacement& record = *point.connector;
    record.orientation = orientation;
    CConnEngine* engine = CConnEngine::getInstance();
    ObjectId box;
    engine->getConnectorBox(box, point.data, orientation == 1 ? 0.0 : std::numbers::pi / 2,
                            currentPipeLayer);
    record.entity = box;
    if (box.isNull())
        return;
    ConnTypes::AttrArray ends;
    // The ends are filled only when the box reports exactly two connections. With another count
    // the record keeps its box but its ends stay as constructed.
    if (engine->getConnections(box, effectiveMedium, false, ends) != 2)
        return;
    for (std::size_t i = 0; i < 2; ++i) {
        record.ends[i].data = ends[i];
        record.ends[i].points[0] = record.ends[i].points[1] = ends[i].position;
    }
}

// Fills the draw state of each active symbol with the connection points the chain may use. It has
// to run before the line drawers, which look up their points there.
void CSgDrawing::prepareChainConnections(SG::tSymbolChain& chain, int loopFlag)
{
    const int flags = chain.medium == 128 ? 1 : 0;
    for (SG::tSymbolEntity& e : chain.entities) {
        if (!e.isActive() || !e.symbol)
            continue;
        SG::tSymbol& symbol = *e.symbol;
        // The points are read only while the list is empty, so a second pass over the same
        // armature does not add them twice. An armature whose block is not inserted yet gets none
        // here; drawLineSegment reads them after inserting it.
        if (symbol.hasBlockClass(SG::kClassArmature)) {
            // Armatures keep their points in their lane record, read from their own block.
            auto* armature = dynamic_cast<SgDraw::tArmature*>(symbol.drawState.drawData.get());
            auto* record = armature ? armature->findMedium(chain.medium) : nullptr;
            auto& list = getConnectionList(symbol, chain.medium);
            if (record && !record->blockId.isNull() && list.empty())
                getConnections(record->blockId, effectiveMedium, 0, list);
            continue;
        }
        std::vector<std::unique_ptr<SG::tAttrConn>> found;
        getElementConnections(e, chain.medium, flags, found);
        int seen = 0;
        for (auto& k : found) {
            const int medium = static_cast<int>(k->data.medium);
            const bool generic = (medium & 0x400) != 0;
            // A point reached through a box is dropped when it shares a medium bit with one
            // already taken: after a point for 16, a box point for 16 or 24 is dropped, one for 8
            // is kept. Points without a box are always let through, as are generic ones (bit
            // 0x400) in a chain of medium 128.
            if ((medium & seen) != 0 && k->data.viaBox && !(chain.medium == 128 && generic))
                continue;
            if (symbol.isType(SG::eFlatStation) && symbol.drawState.drawData) {
                // With exactly three points found, the two tagged ones belong to other chains than
                // this one, unless it is the FHManifoldAtWoSt chain. Leaving the loop here keeps
                // their bits out of seen, so they do not block later points.
                if (found.size() == 3 && chain.name != "FHManifoldAtWoSt") {
                    const std::string tag = k->data.GetTag();
                    if (tag == "HSW_FM" || tag == "HRW_FM")
                        continue;
                }
                // A heating or water point that the station's own drawing already joins
                // with a line is no connection for the chain.
                if ((medium & 0x30003) != 0 &&
                    stationLineEndsAt(*symbol.drawState.drawData, k->data.position, unit))
                    continue;
            }
            // Both end points start at the connection itself. Only points that passed the tests
            // above reach this line, so seen holds just the media actually added.
            SG::tAttrConn* added = symbol.drawState.addAttrData(k->data);
            added->points[0] = added->points[1] = k->data.position;
            seen |= medium;
            if (!k->data.viaBox)
                continue;
            // Medium 128 gets a circle at the point in place of a connector box.
            if (chain.medium == 128)
                addCircleOnLayer(k->data.position, CConnEngine::getInstance()->fittingScale(),
                                 currentPipeLayer);
            else if (!added->connector)
                placeConnectorBox(symbol, *added, chain.medium, loopFlag);
        }
    }
}

// Draws one segment for each pair of neighbouring active entries. Storey, branch position and lane
// offset come from the first active entry and hold for the whole chain, while y and line carry the
// level and the last end point from one segment to the next.
void CSgDrawing::drawDistributionLine(SG::tSymbolChain& chain)
{
    int i = -1;
    for (int k = 0; k < chain.entities.GetSize() && i < 0; ++k)
        if (chain.entities[k].isActive())
            i = k;
    if (i < 0)
        return;
    const int m = chain.medium;
    const SG::tStrangPos first = chain.entities[i].getPos();
    const int s0 = first.storey;
    const std::int32_t* r = getBranchPosition(chain, chain.entities[i]);
    const int dir = routingDirection(r);
    const double o = getLaneOffset(m);
    // The lane offset keeps pipes of different media at the same branch position apart. The
    // corrections that follow are applied on top of this level, in this order.
    double y = getBranchLevelAt(s0, first.strand, r[0], r[1], m) - o;
    Point3d p;
    getElementPoint(p, chain.entities[i], y, m);

    // A sub-chain that would land on a level already taken in the strand's lane moves 35 units in
    // its routing direction. The comparison is exact, so only an identical level counts as taken.
    if (chain.subChain && first.strand >= 0) {
        const auto& levels = document->getStrangData(first.strand).getLane(m).positions;
        if (std::find(levels.begin(), levels.end(), y) != levels.end())
            y += 35 * unit * dir;
    }
    // A branch continues at the second point of its tee, whatever level was computed before.
    // Otherwise it is moved off its parent line: FHManifoldAtWoSt by a trace distance per depth,
    // so depth 2 with a distance of 50 gives 100 units.
    if (chain.branchDepth > 0) {
        SG::tSymbol* tee = chain.entities[i].symbol;
        if (tee && tee->isType(SG::eTPeace)) {
            SG::tAttrConn* conn = tee->drawState.getAttrConn(m, true);
            p = conn->points[1];
            y = p.y;
        } else if (chain.name == "LoopLastSymbol") {
            y += 40 * unit * dir;
        } else if (chain.name == "FHManifoldAtWoSt") {
            y += dir * chain.branchDepth * document->settings.HorTraceDist * unit;
        }
    }
    if (chain.finished && !document->useSwissVariants() && r[0] == 1)
        y -= 325 * unit;
    // A level already fixed for the chain replaces everything computed above. It is set by
    // takeSocketLevel and by the finished ground storey case in the loop below.
    if (chain.sortLevel != DBL_MAX)
        y = chain.sortLevel;
    // A sewerage chain with a sewer connection takes its stubs from it.
    int sewerAt = -1;
    if (m == 128)
        for (int k = 0; k < chain.entities.GetSize() && sewerAt < 0; ++k)
            if (chain.entities[k].isActive() && chain.entities[k].symbol &&
                chain.entities[k].symbol->isType(SG::eS98))
                sewerAt = k;
    // A segment of no length: the loop takes the start of each segment from the end of the one
    // before, and this gives the first one its x.
    tLineSeg line(p, p);
    for (int j = i + 1; j < chain.entities.GetSize(); ++j) {
        if (!chain.entities[j].isActive())
            continue;
        SG::tSymbolEntity& a = chain.entities[i];
        SG::tSymbolEntity& b = chain.entities[j];
        if (m == 16 && isLink(a) && b.symbol && b.symbol->isType(SG::eManifold) &&
            b.symbol->drawState.pos.side == 0 && a.strang->sides[0].layoutValue != 0 &&
            a.strang->sides[1].layoutValue != 0 && !a.strang->sides[0].hasSymbol(SG::eWaterMeter))
            y += 70 * unit; // room for the circulation line under the left floor manifold
        // The start takes over the x where the last segment ended. The id must be cleared, because
        // drawLineSegment adds a new line only while it is null.
        line.m_start = Point3d(line.m_end.x, y, line.m_end.z);
        line.m_end.y = y;
        line.m_id = ObjectId();
        // A failed segment ends the whole chain. What was drawn up to here remains.
        if (!drawLineSegment(chain, i, j, r, line, o))
            return;
        // Read back after drawing, since drawLineSegment may have moved the line to the level of a
        // socket or symbol. The riser must be joined at this height and not at y.
        const double segmentY = line.m_start.y;
        SG::tSection merged;
        if (isLink(a) && isLink(b))
            mergeLinkSections(chain, i, j, merged);
        else
            mergeSections(chain, i, j, merged, nullptr);
        registerPipeSection(m, merged, line.m_id, s0);
        if (isLink(a) || isLink(b)) {
            // Finds the side of the strand that the line touches. A line ending at a link comes in
            // on side 0, one starting at a link leaves on side 1, unless its target symbol belongs
            // to the same strand and names its own side.
            SG::tStrang* cell = isLink(b) ? b.strang : a.strang;
            int side = 1;
            if (isLink(b))
                side = 0;
            else if (b.symbol && b.symbol->drawState.pos.strand == a.strang->getPos().strand)
                side = b.symbol->drawState.pos.side;
            getLaneId(cell->sides[side], m, chain.finished ? 1 : 0) = line.m_id;
            // A line between two links touches both strands: side 0 of b was noted above, side 1
            // of a follows here.
            if (isLink(a) && isLink(b))
                getLaneId(a.strang->sides[1], m, chain.finished ? 1 : 0) = line.m_id;
            // Sewer pipes join the riser through a slanted stub, so drawSewerStub reports the
            // riser levels itself. The other media meet the riser at the height of the segment.
            if (m == 128) {
                SG::tSymbol* sewer = sewerAt >= 0 ? chain.entities[sewerAt].symbol : nullptr;
                drawSewerStub(chain, i, j, sewer, cell->sides[side], line, y);
            } else {
                if (isLink(a))
                    addRiserLevel(a.strang, m, segmentY);
                if (isLink(b))
                    addRiserLevel(b.strang, m, segmentY);
            }
            if (isLink(a) && b.symbol && b.symbol->isType(SG::eManifold) && m == 16)
                drawManifoldCirculation(*a.strang, *b.symbol, s0, segmentY, line.m_end.x, merged);
            addCreatedId(line.m_id);
            // A finished chain on storey 0 keeps the height at which this segment ended. Storing
            // it in sortLevel also gives a later drawing of the chain the same level.
            if (chain.finished && s0 == 0) {
                y = line.m_end.y;
                chain.sortLevel = y;
            }
        } else if (chain.finished && s0 == 0 && a.symbol && b.symbol &&
                   (b.symbol->isType(SG::ePipeRunManifold) ||
                    a.symbol->isType(SG::ePipeRunManifold))) {
            y = line.m_end.y;
            chain.sortLevel = y;
        }
        schemeExtents.widenY(segmentY);
        // Advances only after a drawn segment. Inactive entries never become i, so the next
        // segment spans them.
        i = j;
    }
}

// Replaces the square corner between sewer line and riser by a slanted stub. The drawn line is
// shortened and written again, and the riser level is reported at the stub's far end, where the
// riser has to stop.
void CSgDrawing::drawSewerStub(SG::tSymbolChain& chain, int ia, int ib, SG::tSymbol* sewer,
                               const SG::tStrangSide& side, tLineSeg& line, double y)
{
    SG::tSymbolEntity& a = chain.entities[ia];
    SG::tSymbolEntity& b = chain.entities[ib];
    const double step = 100 * unit;
    const double segmentY = line.m_start.y;
    if (sewer) {
        // The sign that turns the stub towards the side on which the sewer connection lies.
        const double g = SG::getSideDirection(sewer->drawState.pos.side);
        int firstSewer = -1;
        for (int k = 0; k < chain.entities.GetSize() && firstSewer < 0; ++k)
            if (chain.entities[k].symbol && chain.entities[k].symbol->isType(SG::eS98))
                firstSewer = k;
        // With unit 1, g = 1 and the riser at (500, 0), the stub runs from (600, 0) to (500, 100).
        // The line then starts at x 600 and the riser is joined at level 100.
        if (isLink(a) && ia < firstSewer) {
            Point3d q;
            getElementPoint(q, a, y, chain.medium);
            const Point3d from(q.x + g * step, q.y, q.z);
            chainIds.push_back(
                addLineOnLayer(from, Point3d(q.x, q.y + step, q.z), currentPipeLayer));
            // The next entry is a riser too, so the end of the line is held back by the same
            // distance. That riser's own stub is drawn when it becomes the start of a segment.
            if (isLink(b)) {
                Point3d e;
                getElementPoint(e, b, y, chain.medium);
                line.m_end = Point3d(e.x + g * step, e.y, e.z);
            }
            line.m_start.x = from.x;
            line.Write();
            addRiserLevel(a.strang, chain.medium, q.y + step);
        } else if (isLink(b)) {
            // The same stub at the other end of the line, for a riser reached from the sewer
            // connection.
            const Point3d from(line.m_end.x + g * step, line.m_end.y, line.m_end.z);
            const Point3d top(line.m_end.x, line.m_end.y + step, line.m_end.z);
            chainIds.push_back(addLineOnLayer(from, top, currentPipeLayer));
            line.m_end.x = from.x;
            line.Write();
            addRiserLevel(b.strang, chain.medium, top.y);
        }
        return;
    }
    if (!isLink(a))
        return;
    // Settings 0 and 1 always give a stub, 2 only where the side holds an eS77. With other values
    // the riser is joined square at the height of the pipe.
    const int branch = document->settings.SewerBranch;
    bool stub = branch == 0 || branch == 1;
    if (branch == 2)
        stub = side.hasSymbol(SG::eS77);
    if (!stub) {
        addRiserLevel(a.strang, chain.medium, segmentY);
        return;
    }
    // A stub on the right side reaches further when the branch has no double tee.
    double k = 1;
    if (side.side == 1 && branch != 1) {
        if (branch == 0 || a.strang->sides[0].hasSymbol(SG::eS77))
            k = 2;
    }
    // Taken before the start is moved, as the stub is measured from the riser. A segment of no
    // length has no direction and falls back to the x axis, which avoids a division by zero. With
    // k = 2 and unit 1 the stub begins 200 along the pipe and ends 200 below it.
    const double length = line.m_start.distanceTo(line.m_end);
    const Vector3d along = length > 0 ? (line.m_end - line.m_start) / length : Vector3d(1, 0, 0);
    const Point3d from = line.m_start + along * (k * step);
    const Point3d low(line.m_start.x, line.m_start.y - k * step, line.m_start.z);
    const ObjectId id = addLineOnLayer(from, low, currentPipeLayer);
    if (branch == 1)
        addCreatedId(id);
    line.m_start.x = from.x;
    line.Write();
    addRiserLevel(a.strang, chain.medium, low.y);
}

// Adds the line that runs 70 units above the manifold's supply, from the riser to the same end x.
// drawDistributionLine calls it once the supply segment is drawn, since it needs that segment's
// final height and end.
void CSgDrawing::drawManifoldCirculation(SG::tStrang& cell, const SG::tSymbol& manifold, int storey,
                                         double y, double endX, const SG::tSection& section)
{
    const int count = cell.sides[manifold.drawState.pos.side].layoutValue;
    if (count < 1)
        return;
    // The layout value of the manifold's side picks the lane: 1 stays in lane 16 on the current
    // layer, a higher value uses lane 32 with its own layer.
    const int lane = count == 1 ? 16 : 32;
    const ObjectId layer = count == 1 ? currentPipeLayer : getPipeLayer(32, storey, false);
    // The riser's run supplies the x at which the line starts, so the riser must have been laid
    // out before its distribution lines.
    SG::tStrangLane& riser = document->getStrangData(cell.getPos().strand).getLane(lane);
    if (riser.run.empty())
        AfxThrowInvalidArgException();
    const double level = y + 70 * unit;
    const ObjectId id = addLineOnLayer(Point3d(riser.run.front().m_start.x, level, 0),
                                       Point3d(endX, level, 0), layer);
    registerPipeSection(lane, section, id, storey);
    addRiserLevel(&cell, lane, level);
    // In lane 16 both lines meet the same riser, so its stretch between the two levels is cut out.
    // Lane 32 has a riser of its own and needs no gap.
    if (lane == 16)
        document->getStrangData(cell.getPos().strand).getLane(16).cutGap(y, level);
}

// Settles the start of the segment from entry a, then its end from entry b, and adds the line
// last, when both are final. Returns false as soon as one side cannot be joined; pieces drawn for
// the other side by then are not taken back.
bool CSgDrawing::drawLineSegment(SG::tSymbolChain& chain, int ia, int ib,
                                 const std::int32_t* /*position*/, tLineSeg& s, double o)
{
    const int m = chain.medium;
    SG::tSymbolEntity& a = chain.entities[ia];
    SG::tSymbolEntity& b = chain.entities[ib];
    Point3d end;
    getElementPoint(end, b, s.m_start.y, m);
    s.m_end = Point3d(end.x, s.m_start.y, s.m_start.z);
    // Evaluated at each call, so a connection made later sees the ends as already corrected.
    auto middle = [&] { return s.m_start + (s.m_end - s.m_start) * 0.5; };
    const bool temperatureOptimised = chain.name == "Temperaturoptimiert";
    bool atManifold = false;
    // A line that a main manifold feeds runs at the level of the manifold's socket.
    auto takeSocketLevel = [&] {
        if (SG::tSymbol* manifold = chain.getFirstSymbolOfTypes({SG::eMainManifold})) {
            auto* data = dynamic_cast<CSgManifoldSanitary*>(manifold->drawState.drawData.get());
            if (data && data->setChainLevel(chain, a, s.m_start.y))
                s.m_start.y = s.m_end.y = chain.sortLevel;
        }
    };
    // Done before either side is connected, because the connections are made at the height of the
    // line.
    if (isLink(a) && isLink(b) && m == 8)
        takeSocketLevel();
    bool finishedAtOnce = false;
    // A drinking-water consumer that feeds a main manifold (the heater's cold inlet) is joined
    // once the manifold has set the level of its socket, so its line ends on the pipe.
    const bool toMainManifold = document->getTrade() == CSgFiler::kSanitary && b.symbol &&
                                b.symbol->isType(SG::eMainManifold) &&
                                !b.symbol->hasBlockClass(SG::kClassArmature);
    bool startAfterEnd = false;

    // The block class is tested before the type, since a symbol of type eMainManifold can also be
    // an armature and then has to be treated as one.
    if (SG::tSymbol* A = a.symbol) {
        const Point3d at = A->drawState.insertionPoint;
        if (A->hasBlockClass(SG::kClassArmature)) {
            if (temperatureOptimised) {
                if (drawArmatureOnLine(*A, m, s, 0).isNull())
                    return false;
            } else {
                // An armature is first tried against its riser. Failing that, the line leaves from
                // the point an earlier step stored as current, or else from the free point nearest
                // to the line's end. Marking it used keeps it from being picked again.
                double x = s.m_start.x;
                if (connectArmatureToRiser(*A, s.m_start, x)) {
                    s.m_start.x = x;
                } else {
                    if (!A->isOneOfTypes({SG::eFreeFlowValve, SG::eValve, SG::eWaterMeter}))
                        return false;
                    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(*A);
                    auto* record = armature ? armature->getMedium(m, true) : nullptr;
                    if (!record)
                        return false;
                    SG::tAttrConn* conn = record->current;
                    if (!conn)
                        for (auto& c : record->connections)
                            if (!c->used && matchPipeType(c->data.medium, m, true) &&
                                (!conn || c->data.position.distanceTo(s.m_end) <
                                              conn->data.position.distanceTo(s.m_end)))
                                conn = c.get();
                    if (!conn)
                        return false;
                    s.m_start.x = conn->data.position.x;
                    conn->used = 1;
                }
            }
        } else if (A->isType(SG::eMainManifold)) {
            if (!drawTradeConnection(chain, *A, b, s, 0))
                return false;
            // The house connection's own pipe now reaches the manifold.
            finishedAtOnce = b.symbol && b.symbol->isType(SG::eHouseConnection);
            atManifold = !finishedAtOnce;
        } else if (auto* runs = A->isType(SG::ePipeRunManifold)
                                    ? dynamic_cast<CSgPipeRunManifold*>(A->drawState.drawData.get())
                                    : nullptr) {
            // The level is settled first so that the manifold is connected at the final height of
            // the line.
            takeSocketLevel();
            runs->connectChain(chain, a, s, 0);
        } else if (A->isType(SG::eTPeace)) {
            if (!drawTeeBranches(*A, m, s, 0))
                return false;
        } else if (A->isType(SG::ePipeRunEnd) && chain.name == "Gartenventilverteiler") {
            s.m_start.x = at.x;
        } else if (A->isOneOfTypes({SG::ePipeRunStart, SG::ePipeRunEnd})) {
            // The point is moved to where this line meets the side strand, shifted by the lane
            // offset. drawBranchStrand later reads exactly this position to draw the strand
            // between the storeys.
            SG::tAttrConn* conn = A->drawState.getAttrConn(m, true);
            conn->data.position = Point3d(at.x + o, s.m_start.y, 0);
            s.m_start.x = at.x + o;
        } else if (A->isType(SG::eS98)) {
            // Here the symbol dictates the height: the whole line moves to its insertion point.
            s.m_start.x = at.x;
            s.m_start.y = s.m_end.y = at.y;
        } else if (A->isType(SG::eGLA)) {
            // The symbol is placed for the level of the line. Only if it ends up at another height
            // does it need a connecting pipe.
            if (!insertChainEndSymbol(*A, chain, s.m_start.y))
                return false;
            if (A->drawState.insertionPoint.y != s.m_start.y &&
                !connectConsumer(*A, middle(), s.m_start.x, 0))
                return false;
        } else if (toMainManifold) {
            startAfterEnd = true;
        } else if (!connectConsumer(*A, middle(), s.m_start.x, 0)) {
            return false;
        }
    }

    // When the house connection has already drawn its pipe to the manifold, the end counts as
    // joined and the block for b is skipped.
    SG::tSymbol* B = finishedAtOnce ? nullptr : b.symbol;
    if (B) {
        const Point3d at = B->drawState.insertionPoint;
        if (!B->hasBlockClass(SG::kClassArmature)) {
            if (B->isType(SG::eMainManifold)) {
                if (!drawTradeConnection(chain, *B, a, s, 1))
                    return false;
                atManifold = true;
            } else if (auto* runs =
                           B->isType(SG::ePipeRunManifold)
                               ? dynamic_cast<CSgPipeRunManifold*>(B->drawState.drawData.get())
                               : nullptr) {
                // Only a line coming from a riser may still change its height here. A symbol at
                // the start has already been joined at the present one.
                if (isLink(a))
                    takeSocketLevel();
                runs->connectChain(chain, b, s, 1);
            } else if (B->isType(SG::eTPeace)) {
                if (!drawTeeBranches(*B, m, s, 1))
                    return false;
            } else if (B->isType(SG::ePipeRunEnd) && chain.name == "Gartenventilverteiler") {
                s.m_end.x = at.x;
            } else if (B->isOneOfTypes({SG::ePipeRunStart, SG::ePipeRunEnd})) {
                SG::tAttrConn* conn = B->drawState.getAttrConn(m, true);
                conn->data.position = Point3d(at.x + o, s.m_end.y, 0);
                s.m_end.x = at.x + o;
            } else if (B->isType(SG::eS98)) {
                s.m_end.x = at.x;
                s.m_start.y = s.m_end.y = at.y;
            } else if (B->isType(SG::eGLA)) {
                if (!insertChainEndSymbol(*B, chain, s.m_end.y))
                    return false;
                if (B->drawState.insertionPoint.y != s.m_end.y &&
                    !connectConsumer(*B, middle(), s.m_end.x, 0))
                    return false;
            } else if (m == 32 && temperatureOptimised) {
                // The line stops 120 units short of the consumer and turns into a vertical piece:
                // from x 0 to 1000 at unit 1 it ends at 880. The piece goes up when the first
                // medium is 16, otherwise down.
                if (!connectConsumer(*B, middle(), s.m_end.x, 1))
                    return false;
                const double length = s.m_start.distanceTo(s.m_end);
                if (length > 0)
                    s.m_end = s.m_end - (s.m_end - s.m_start) * (120 * unit / length);
                const double v = !media.empty() && media[0] == 16 ? 1.0 : -1.0;
                addLineOnLayer(s.m_end,
                               Point3d(s.m_end.x,
                                       s.m_end.y + v * document->settings.sanitaryLayoutDist * unit,
                                       0),
                               currentPipeLayer);
            } else {
                // For an eSBV the connecting pipe goes on the layer of medium 4096. The usual
                // layer is restored before the result is tested, so a failure does not leave the
                // wrong one set for later pipes.
                const bool toilet = B->isType(SG::eSBV);
                if (toilet)
                    currentPipeLayer = getPipeLayer(4096, B->drawState.pos.storey, false);
                const bool connected = connectConsumer(*B, middle(), s.m_end.x, 0);
                if (toilet)
                    currentPipeLayer = getPipeLayer(currentMedium, B->drawState.pos.storey, false);
                if (!connected)
                    return false;
                // The manifold's own armatures follow only after it has been connected.
                if (B->isType(SG::eManifold))
                    DrawArmatureSubChain(*B, m);
            }
        } else if (temperatureOptimised) {
            if (drawArmatureOnLine(*B, m, s, 1).isNull())
                return false;
        } else if (chain.name == "Wassererwärmer") {
            if (!drawHeaterArmatureEnd(chain, *B, s))
                return false;
        } else {
            double x = s.m_end.x;
            if (!connectArmatureToRiser(*B, s.m_end, x)) {
                auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(*B);
                SgDraw::tArmature::tMedium* e = armature ? armature->getMedium(m, true) : nullptr;
                if (!e)
                    return false;
                if (B->isOneOfTypes({SG::eFreeFlowValve, SG::eValve})) {
                    // A valve that already has a block but found no riser cannot be placed a
                    // second time, so the segment fails.
                    if (!e->blockId.isNull())
                        return false;
                    const bool small =
                        B->isType(SG::eFreeFlowValve) || document->getTrade() == CSgFiler::kHeating;
                    if (insertArmatureBlock(*B, CString(), Point3d(at.x, s.m_end.y, 0), 0.0,
                                            small ? 0.4 : 1.0, m)
                            .isNull())
                        return false;
                } else if (B->isType(SG::eWaterMeter) &&
                           document->getTrade() == CSgFiler::kSanitary) {
                    // The x is settled beside the valve first and the y on the line next, because
                    // the block is inserted at this insertion point.
                    placeMeterBesideValve(chain, ib, *B, m);
                    B->drawState.insertionPoint.y = s.m_start.y;
                    if (insertWaterMeterBlock(*B, m, 0).isNull())
                        return false;
                } else {
                    return false;
                }
                // The block exists only now, so its points are read here. The free point nearest
                // to the line's start is taken, which leaves the one on the far side for the
                // segment that continues from this armature.
                getConnections(e->blockId, m, 1, e->connections);
                SG::tAttrConn* conn = nullptr;
                for (auto& c : e->connections)
                    if (!c->used && matchPipeType(c->data.medium, m, true) &&
                        (!conn || c->data.position.distanceTo(s.m_start) <
                                      conn->data.position.distanceTo(s.m_start)))
                        conn = c.get();
                if (!conn)
                    return false;
                s.m_end.x = conn->data.position.x;
                conn->used = 1;
            }
        }
    }

    // The postponed start: by now the manifold has given the line its height, and the consumer is
    // joined to that.
    if (startAfterEnd && !connectConsumer(*a.symbol, middle(), s.m_start.x, 0))
        return false;

    // A line that one of the connecting steps has already entered is kept, so that no second one
    // is drawn over it.
    if (s.m_id.isNull()) {
        s.m_id = addLineOnLayer(s.m_start, s.m_end, currentPipeLayer);
        if (s.m_id.isNull())
            return false;
    }
    // The manifold's own armatures sit where the pipe meets it.
    if (atManifold)
        noFittings.push_back(s.m_id);
    if (isLink(a) || isLink(b))
        setEntityValue(s.m_id, a.getPos().storey);
    return true;
}

// Moves the meter only if the nearest active entry before it is a valve of the same type as the
// chain's first valve. In all other cases its position stays as it was.
void CSgDrawing::placeMeterBesideValve(const SG::tSymbolChain& chain, int ib, SG::tSymbol& meter,
                                       int medium)
{
    const int v = chain.findFirstOfTypes({SG::eFreeFlowValve, SG::eValve});
    if (v < 0 || !chain.entities[v].isActive())
        return;
    const int type = chain.entities[v].symbol->getType();
    // Inactive entries are not drawn and so cannot be the neighbour.
    int before = ib - 1;
    while (before >= 0 && !chain.entities[before].isActive())
        --before;
    SG::tSymbol* t = before >= 0 ? chain.entities[before].symbol : nullptr;
    if (!t || !t->isType(type))
        return;
    auto* armature = dynamic_cast<SgDraw::tArmature*>(t->drawState.drawData.get());
    const SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(medium) : nullptr;
    host::geom::Extents3d box;
    if (!record || !getBlockReferenceExtents(record->blockId, box))
        return;
    // The meter keeps 200u clear of the valve on its own side of it.
    double& x = meter.drawState.insertionPoint.x;
    // With unit 1 and a valve box from 100 to 160, a meter left of the valve goes to -100, one on
    // the right or at the same x to 360.
    x = x < t->drawState.insertionPoint.x ? box.minPoint().x - 200 * unit
                                          : box.maxPoint().x + 200 * unit;
}

// Hangs the armature below the pipe, joins it back up through a short stub and a vertical piece,
// and ends the segment where that piece meets the pipe.
bool CSgDrawing::drawHeaterArmatureEnd(SG::tSymbolChain& chain, SG::tSymbol& armature, tLineSeg& s)
{
    const int m = chain.medium;
    auto* data = SgDraw::getDrawData<SgDraw::tArmature>(armature);
    SgDraw::tArmature::tMedium* e = data ? data->getMedium(m, true) : nullptr;
    if (!e)
        return false;
    // The heater's armatures hang 310u below its pipe.
    SG::tSymbolDrawState& state = armature.drawState;
    state.insertionPoint.y = s.m_start.y - 310 * unit;
    if (armature.isOneOfTypes({SG::eFreeFlowValve, SG::eValve})) {
        insertArmatureBlock(armature, CString(), state.insertionPoint, 0.0, 1.0, m);
    } else if (armature.isType(SG::eWaterMeter) && document->getTrade() == CSgFiler::kSanitary) {
        // Turned as the riser drawer turns its meters.
        const double turn =
            isWaterMeterMeasuredUpright(armature.BlockName) ? 0.0 : std::numbers::pi / 2;
        insertArmatureBlock(armature, CString(), state.insertionPoint, turn, 1.0, m);
    }
    if (!e->blockId.isNull() && e->connections.empty())
        getConnections(e->blockId, m, 1, e->connections);

    // Finds the chain's first link in the armature's own strand. The chain must contain one and
    // its riser must already have a run, since the stub is turned towards that riser; otherwise an
    // exception is thrown.
    const SG::tSymbolEntity* link = nullptr;
    for (const SG::tSymbolEntity& entity : chain.entities)
        if (!link && isLink(entity) && entity.strang &&
            entity.strang->getPos().strand == state.pos.strand)
            link = &entity;
    if (!link)
        AfxThrowInvalidArgException();
    const SG::tStrangLane& lane = document->getStrangData(state.pos.strand).getLane(m);
    if (lane.run.empty())
        AfxThrowInvalidArgException();
    const double riserX = lane.run.front().m_start.x;

    // Picks the free point nearest to where the riser crosses the level of the pipe, which is the
    // one on the riser's side.
    SG::tAttrConn* k = nullptr;
    for (auto& c : e->connections)
        if (c->used == 0 && matchPipeType(c->data.medium, m, true) &&
            (!k || c->data.position.distanceTo(Point3d(riserX, s.m_start.y, 0)) <
                       k->data.position.distanceTo(Point3d(riserX, s.m_start.y, 0))))
            k = c.get();
    // Without a free point the armature stays unconnected and the segment keeps its end. This does
    // not count as a failure.
    if (!k)
        return true;
    const Point3d from = k->data.position;
    // A riser straight above the point counts as lying to the right, so the stub always has a
    // direction.
    const double toward = riserX >= from.x ? 1.0 : -1.0;
    const Point3d corner(from.x + toward * 100 * unit, from.y, from.z);
    const ObjectId stub = addLineOnLayer(from, corner, currentPipeLayer);
    connectionPipes[k] = stub;
    k->used = 1;
    const Point3d down(corner.x, s.m_start.y, corner.z);
    writeTinyComponentValue(m, addLineOnLayer(corner, down, currentPipeLayer));
    if (e->subChain) {
        // The sub-chain leaves on the side the pipe runs towards. The target lies 1000 units ahead
        // in that direction, so the point nearest to it is the foremost one.
        const double length = s.m_start.distanceTo(s.m_end);
        const Vector3d along = length > 0 ? (s.m_end - s.m_start) / length : Vector3d(1, 0, 0);
        const Point3d beyond = from + along * (1000 * unit);
        SG::tAttrConn* next = nullptr;
        for (auto& c : e->connections)
            if (!next ||
                c->data.position.distanceTo(beyond) < next->data.position.distanceTo(beyond))
                next = c.get();
        // The sub-chain starts from current and at the armature's own height, so both are set
        // before it is drawn. Afterwards current is pointed back to the riser side.
        e->current = next;
        e->subChain->sortLevel = state.insertionPoint.y;
        DrawArmatureSubChain(armature, m);
    }
    // The heater's pipe meets the armature where the drop reaches it.
    k->used = 0;
    // The point is freed again and moved up to the pipe. A following segment that starts at this
    // armature takes current and so leaves from there.
    k->data.position = down;
    e->current = k;
    s.m_end.x = down.x;
    return true;
}

// Accepts only a chain of exactly two entries that starts with a symbol, and passes it on by type
// and trade. The result 0 means that no assembly was drawn.
int CSgDrawing::drawDeviceChain(SG::tSymbolChain& chain)
{
    if (chain.entities.GetSize() != 2 || !chain.entities[0].symbol)
        return 0;
    SG::tSymbol& start = *chain.entities[0].symbol;
    SG::tSymbolEntity& second = chain.entities[1];
    const int trade = document->getTrade();
    const bool sanitary = trade == CSgFiler::kSanitary;
    // Each assembly belongs to the trades whose drawings know it.
    if (start.isType(SG::eMainManifold)) {
        if (sanitary || trade == CSgFiler::kHeating)
            return drawDevicePart(EDeviceKind::kMainManifold, chain, start, second);
    } else if (start.isType(SG::eMultiWaterCounter)) {
        if (sanitary)
            return drawDevicePart(EDeviceKind::kMultiWaterCounter, chain, start, second);
    } else if (start.isType(SG::eHouseConnection)) {
        if (sanitary)
            return drawDevicePart(EDeviceKind::kHouseConnection, chain, start, second);
    } else if (start.isType(SG::eMultiGasMeter)) {
        if (trade == CSgFiler::kGas)
            return drawDevicePart(EDeviceKind::kMultiGasMeter, chain, start, second);
    }
    return 0;
}

// Joins the first active start and end of a side strand. Their positions are written by
// drawLineSegment when the lines on the two storeys are drawn, so those must come first.
void CSgDrawing::drawBranchStrand(SG::tSymbolChain& chain)
{
    SG::tSymbol* start = nullptr;
    SG::tSymbol* end = nullptr;
    for (SG::tSymbolEntity& e : chain.entities) {
        if (!e.isActive() || !e.symbol)
            continue;
        if (!start && e.symbol->isType(SG::ePipeRunStart))
            start = e.symbol;
        if (!end && e.symbol->isType(SG::ePipeRunEnd))
            end = e.symbol;
    }
    if (!start || !end)
        return;
    SG::tAttrConn* s = start->drawState.getAttrConn(chain.medium, true);
    SG::tAttrConn* e = end->drawState.getAttrConn(chain.medium, true);
    const Point3d from = s->data.position;
    const Point3d to = e->data.position;
    // A point still at the origin has not been reached by a distribution line yet, so there is
    // nothing to join.
    if (from == Point3d() || to == Point3d())
        return;
    // Ends up to 40 units apart in x are joined by one straight line, slightly slanted if need be.
    // That line then stands for both points and is registered with both sections.
    if (std::abs(from.x - to.x) <= 40 * unit) {
        const ObjectId line = addLineOnLayer(from, to, currentPipeLayer);
        connectionPipes[s] = connectionPipes[e] = line;
        registerPipeSection(chain.medium, start->Section1, line, -1);
        registerPipeSection(chain.medium, end->Section1, line, -1);
        return;
    }
    // Two thirds of the way up the side strand crosses over.
    const double level = from.y + 2.0 / 3.0 * (to.y - from.y);
    // With ends at y 0 and 300 the crossing lies at 200. Only the two vertical pieces are
    // registered, each with the section of the symbol it touches.
    addLineOnLayer(Point3d(from.x, level, 0), Point3d(to.x, level, 0), currentPipeLayer);
    const ObjectId up = addLineOnLayer(from, Point3d(from.x, level, 0), currentPipeLayer);
    const ObjectId down = addLineOnLayer(Point3d(to.x, level, 0), to, currentPipeLayer);
    connectionPipes[s] = up;
    connectionPipes[e] = down;
    registerPipeSection(chain.medium, start->Section1, up, -1);
    registerPipeSection(chain.medium, end->Section1, down, -1);
}
