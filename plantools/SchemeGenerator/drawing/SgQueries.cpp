// The small queries the chain building and the chain drawers share: suppliers and strands,
// local chains, the common chain check, sections and connection points of chain entries.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/mfc/CException.h"

#include <algorithm>
#include <cfloat>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// 11 and 21 (flow heater and fresh-water station) count as one kind of symbol.
bool sameKind(int a, int b)
{
    auto norm = [](int t) { return t == 21 ? 11 : t; };
    return norm(a) == norm(b);
}

} // namespace

// Suppliers are tried in list order and the first whose strand range holds the strand wins, both
// ends included. With a range of 2 to 4, strand 4 still belongs to it. The range is worked out
// from the supplier's own strand for the same medium. The result is null when no range matches.
SG::tSymbol* CSgDrawing::findSupplierOfStrand(int strand, int medium)
{
    for (SG::tSymbol* supplier : getSupplierList(medium)) {
        const auto range = getStrandRange(supplier->drawState.pos.strand, medium);
        if (range.first <= strand && strand <= range.second)
            return supplier;
    }
    return nullptr;
}

// Switches on the first strand entry found for the strand in the medium's chains and stops there,
// so a second chain with the same strand stays as it was. False means nothing was changed.
bool CSgDrawing::activateStrandEntry(int strand, int medium)
{
    for (auto& chain : getChainList(medium))
        for (SG::tSymbolEntity& e : chain->entities)
            if (e.kind == SG::tSymbolEntity::kStrang && e.strang &&
                e.strang->getPos().strand == strand) {
                e.setActive(true);
                return true;
            }
    return false;
}

// Carries an active strand entry over to the chain list of its medium. The entry switched on is
// looked up by strand number, so it may sit in another chain than the one passed in, which is
// itself const here.
bool CSgDrawing::activateStrandEntryOfChain(const SG::tSymbolChain& chain)
{
    const int i = chain.findStrangEntity(-1, 0);
    if (i < 0 || !chain.entities[i].isActive())
        return false;
    return activateStrandEntry(chain.entities[i].strang->getPos().strand, chain.medium);
}

// Matches by symbol address and by the exact medium, whereas findChainWithSymbol takes a mask. The
// list keeps ownership of the chain returned.
SG::tSymbolChain* CSgDrawing::findChainByStart(const SG::tSymbol* symbol, const tChainList& list,
                                               int medium)
{
    for (const auto& chain : list)
        if (chain->medium == medium && chain->origin == symbol)
            return chain.get();
    return nullptr;
}

// Resumable search: index says where to start and is left on the chain found, so a caller must
// raise it by one before asking for the next. A negative index starts at 0. The medium is tested
// as a mask, so 48 accepts chains of medium 16 as well as 32, and entries that are not active do
// not count as a hit.
SG::tSymbolChain* CSgDrawing::findChainWithSymbol(const tChainList& list, int& index,
                                                  const SG::tSymbol* symbol, int mediumBits)
{
    for (index = std::max(index, 0); index < static_cast<int>(list.size()); ++index) {
        SG::tSymbolChain& chain = *list[static_cast<std::size_t>(index)];
        if ((chain.medium & mediumBits) == 0)
            continue;
        for (const SG::tSymbolEntity& e : chain.entities)
            if (e.symbol == symbol && e.isActive())
                return &chain;
    }
    return nullptr;
}

// Only media 8 and 16 have a loop mode of their own; others give 0 whatever the default is. A
// stored -1 hands back defaultFlag unchanged, 1 gives 1, and another value such as 2 gives 0.
int CSgDrawing::getLoopFlag(const SG::tSymbol& symbol, int medium, int defaultFlag) const
{
    int flag = 0;
    if (medium == 8)
        flag = symbol.LoopMode[0];
    else if (medium == 16)
        flag = symbol.LoopMode[1];
    else
        return 0;
    return flag == -1 ? defaultFlag : (flag == 1 ? 1 : 0);
}

// Looks from the most specific to the most general: the entry's own section, then the symbol's,
// then that of the strand data. The pointer is borrowed from whichever object supplied it, and
// null means the entry has none of the three.
const SG::tSection* CSgDrawing::entitySection(const SG::tSymbolEntity& entity) const
{
    if (entity.section)
        return entity.section.get();
    if (entity.symbol)
        return &entity.symbol->Section0;
    if (entity.strang && entity.strang->strangData)
        return &entity.strang->strangData->Section;
    return nullptr;
}

// Armatures and manifolds keep one list per medium in their draw data. Other symbols, and those
// whose draw data is not an armature record, share a single list for all media, so callers must
// still compare the medium of each point, as getElementPoint does.
std::vector<std::unique_ptr<SG::tAttrConn>>& CSgDrawing::getConnectionList(SG::tSymbol& symbol,
                                                                           int medium)
{
    if (symbol.hasBlockClass(SG::kClassArmature) ||
        symbol.isOneOfTypes({SG::eManifold, SG::ePipeRunManifold}))
        if (SgDraw::tArmature* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol))
            return armature->getMedium(medium, true)->connections;
    // Created on first use, so even a mere query leaves an empty list behind and the reference
    // returned is valid.
    if (!symbol.drawState.attrConns)
        symbol.drawState.attrConns =
            std::make_unique<std::vector<std::unique_ptr<SG::tAttrConn>>>();
    return *symbol.drawState.attrConns;
}

// Throws for a strand outside the document instead of returning a default, so callers must pass a
// real strand number.
double CSgDrawing::getRiserX(int strand, int medium) const
{
    if (strand < 0 || strand >= document->getStrangCount())
        AfxThrowInvalidArgException();
    const SG::tStrangData& data = document->getStrangData(strand);
    const SG::tStrangLane& lane = data.lanes[SG::getMediumLane(medium)];
    // A run already laid decides the position, so later drawing lines up with it. DBL_MAX marks a
    // start point that has not been set yet.
    if (!lane.run.empty() && lane.run.front().m_start.x != DBL_MAX)
        return lane.run.front().m_start.x;
    // The lanes share the room between the two axes evenly, the first on the left axis.
    int used = 0;
    for (const SG::tStrangLane& l : data.lanes)
        used += l.medium != 0 ? 1 : 0;
    // With axes at 0 and 300 and four lanes in use the step is 300 / 3 = 100, which puts lane 2 at
    // 200. A single lane in use gets step 0, which also avoids a division by zero.
    const double step = used > 1 ? (data.axisX[1] - data.axisX[0]) / (used - 1) : 0.0;
    return data.axisX[0] + step * SG::getMediumLane(medium);
}

// The height comes from the caller and just x is looked up: from the first connection whose pipe
// type matches, else from the symbol's insertion point, or from the riser for a strand entry. An
// entry with neither symbol nor strand leaves x as the caller set it.
void CSgDrawing::getElementPoint(Point3d& point, const SG::tSymbolEntity& entity, double y,
                                 int medium)
{
    point.y = y;
    if (entity.symbol) {
        SG::tAttrConn* conn = nullptr;
        for (auto& c : getConnectionList(*entity.symbol, medium))
            if (matchPipeType(c->data.medium, medium, false)) {
                conn = c.get();
                break;
            }
        point.x = conn ? conn->data.position.x : entity.symbol->drawState.insertionPoint.x;
    } else if (entity.strang) {
        point.x = getRiserX(entity.strang->getPos().strand, medium);
    }
}

// Appends to the list without clearing it and returns how many points were added, not the list's
// size. Callers can therefore collect several blocks into one list.
int CSgDrawing::getConnections(const ObjectId& block, int medium, int mode,
                               std::vector<std::unique_ptr<SG::tAttrConn>>& list)
{
    ConnTypes::AttrArray points;
    CConnEngine::getInstance()->getConnections(block, medium, mode == 1, points);
    for (const ConnTypes::tAttrData& point : points) {
        auto conn = std::make_unique<SG::tAttrConn>();
        conn->data = point;
        // Collected for one medium, an armature's generic points carry that medium from now on.
        if (mode == 1 && (point.medium & 0x400) != 0 && medium != 0)
            conn->data.medium = static_cast<ConnTypes::EPipeType>(medium);
        conn->points[0] = conn->points[1] = point.position;
        list.push_back(std::move(conn));
    }
    return static_cast<int>(points.size());
}

// The key holds the address of the side, so a side must stay where it is in memory while its ids
// are in use. The reference returned lets the caller store an id as well as read it; a nonzero
// which selects the second of the two.
ObjectId& CSgDrawing::getLaneId(const SG::tStrangSide& side, int medium, int which)
{
    return sidePipes[{&side, SG::getMediumLane(medium)}][which == 0 ? 0 : 1];
}

// The pointer must own its chain, so one still held by a chain list must not be passed. Clearing
// it tells callers further up, such as those of acceptChainCommon, that the chain is gone.
void CSgDrawing::deleteChain(SG::tSymbolChain*& chain)
{
    delete chain;
    chain = nullptr;
}

// Builds the chain of the symbol's whole storey and strand, then activates the symbol and the
// neighbours that belong to it in both directions and trims the rest. The result is null for a
// manifold, when no strand chain can be built, or when the symbol is not in that chain.
std::unique_ptr<SG::tSymbolChain> CSgDrawing::buildLocalChain(SG::tStrangSide& side,
                                                              SG::tSymbol& symbol, int grouped)
{
    if (symbol.isType(SG::eManifold))
        return nullptr;
    const SG::tSymbolPos& at = symbol.drawState.pos;
    auto chain = buildStrandChain(at.storey, at.strand, 0, nullptr);
    if (!chain)
        return nullptr;
    // Without an explicit request, grouping is switched on when the side holds more than one
    // symbol of this kind. A flat station counts as two, so a single one is enough, and so is a
    // type 11 next to a type 21.
    if (grouped == 0) {
        int count = 0;
        for (const SG::tSymbol& s : side.symbols)
            if (sameKind(s.getType(), symbol.getType()))
                count += s.isType(SG::eFlatStation) ? 2 : 1;
        if (count > 1)
            grouped = 1;
    }
    const int self = chain->indexOfSymbol(&symbol);
    if (self < 0)
        return nullptr;
    chain->entities[self].setActive(true);
    const bool swiss = document->useSwissVariants();
    // The walk goes towards the start of the chain first and then towards its end. Both walks
    // measure from the symbol itself, which is why previous is reset here.
    for (int step : {-1, 1}) {
        const SG::tSymbolPos* previous = &at;
        for (int i = self + step; i >= 0 && i < chain->entities.GetSize(); i += step) {
            SG::tSymbolEntity& e = chain->entities[i];
            // Strand entries and symbols without a block are passed over: they are not activated,
            // do not end the walk and do not count as the previous position.
            if (e.kind != SG::tSymbolEntity::kSymbol || !e.symbol || !e.symbol->hasBlockName())
                continue;
            const SG::tSymbolPos& pos = e.symbol->drawState.pos;
            // Another symbol of the same kind ends the walk in this direction, so two of them
            // never share one local chain.
            if (sameKind(e.symbol->getType(), symbol.getType()))
                break;
            // On the same side neighbouring slots are adjacent, across the sides equal slots are.
            // After slot 3 on side 0, slots 2 and 4 on side 0 and slot 3 on side 1 qualify.
            const bool adjacent = pos.side == previous->side
                                      ? std::abs(pos.slot - previous->slot) == 1
                                      : pos.slot == previous->slot;
            // When grouped is 1, any gap ends the walk. Otherwise a gap is tolerated on the
            // symbol's own side, and with the Swiss variants on the opposite side too.
            if (!adjacent && (pos.side != at.side || grouped == 1) && (grouped == 1 || !swiss))
                break;
            e.setActive(true);
            previous = &pos;
        }
    }
    auto drop = [&](std::initializer_list<int> types) {
        for (SG::tSymbolEntity& e : chain->entities)
            if (e.isActive() && e.symbol && e.symbol->isOneOfTypes(types))
                e.setActive(false);
    };
    // The exclusions come after the walk on purpose: a symbol dropped here has already served as a
    // stepping stone for the adjacency test, so those behind it stay active.
    switch (symbol.getType()) {
    case SG::eConnType:
        drop({13, 10, 25});
        break;
    case 12:
    case 38:
    case 16:
        drop({13, 10});
        break;
    case 34:
        drop({30, 50});
        break;
    case 51:
        drop({52});
        break;
    default:
        break;
    }
    trimChain(*chain, true);
    return chain;
}

// Trims the chain and decides whether it is worth drawing. A chain refused for its manifold is
// deleted and the caller's pointer set to null, while one that is empty after trimming is refused
// but left alive, so after false the caller must look at the pointer.
bool CSgDrawing::acceptChainCommon(SG::tSymbolChain*& chain)
{
    if (!chain)
        return false;
    trimChain(*chain, false);
    if (chain->entities.GetSize() == 0)
        return false;
    // A pair containing a multi water counter or multi gas meter is accepted at once and marked,
    // without passing the manifold test below.
    if (chain->entities.GetSize() == 2 && (chain->getSymbolOfType(SG::eMultiWaterCounter, -1) ||
                                           chain->getSymbolOfType(SG::eMultiGasMeter, -1))) {
        chain->manifold = 1;
        return true;
    }
    // The first connection-type symbol of the armature class settles the matter; the break at the
    // end keeps later ones from being looked at. A chain without such a symbol is accepted.
    for (int i = 0; i < chain->entities.GetSize(); ++i) {
        SG::tSymbol* manifold = chain->entities[i].symbol;
        if (!manifold || !manifold->isType(SG::eConnType) ||
            !manifold->hasBlockClass(SG::kClassArmature))
            continue;
        bool accepted = false;
        auto* armature = dynamic_cast<SgDraw::tArmature*>(manifold->drawState.drawData.get());
        const SgDraw::tArmature::tMedium* record =
            armature ? armature->findMedium(chain->medium) : nullptr;
        // With a sub-chain, the manifold must feed at least one symbol of another type there.
        // Without one, an active symbol must stand directly before or after it in this chain.
        if (record && record->subChain) {
            for (const SG::tSymbolEntity& e : record->subChain->entities)
                if (e.symbol && !e.symbol->isType(SG::eConnType))
                    accepted = true;
        } else {
            // The index test comes first because a manifold at either end of the chain asks for
            // position -1 or one past the last.
            auto activeSymbol = [&](int k) {
                return !chain->isIndexOutside(k) && chain->entities[k].isActive() &&
                       chain->entities[k].kind == SG::tSymbolEntity::kSymbol;
            };
            accepted = activeSymbol(i - 1) || activeSymbol(i + 1);
        }
        if (!accepted) {
            deleteChain(chain);
            return false;
        }
        break;
    }
    return true;
}

// Asks whether the first active symbol of the type has anything to serve. A chain without such a
// symbol, or where it is no armature, passes. Unlike acceptChainCommon this requires active
// entries in the sub-chain and, failing a sub-chain, accepts an active symbol anywhere in the
// chain, not just next to it.
bool CSgDrawing::checkChainType(SG::tSymbolChain& chain, int type)
{
    int at = -1;
    for (int i = 0; i < chain.entities.GetSize() && at < 0; ++i)
        if (chain.entities[i].isActive() && chain.entities[i].symbol &&
            chain.entities[i].symbol->isType(type))
            at = i;
    if (at < 0)
        return true;
    SG::tSymbol& symbol = *chain.entities[at].symbol;
    if (!symbol.hasBlockClass(SG::kClassArmature))
        return true;
    SgDraw::tArmature* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol);
    SgDraw::tArmature::tMedium* record =
        armature ? armature->getMedium(chain.medium, true) : nullptr;
    if (record && record->subChain) {
        for (const SG::tSymbolEntity& e : record->subChain->entities)
            if (e.isActive() && e.symbol && !e.symbol->isType(type))
                return true;
        return false;
    }
    for (int i = 0; i < chain.entities.GetSize(); ++i)
        if (i != at && chain.entities[i].isActive() &&
            chain.entities[i].kind == SG::tSymbolEntity::kSymbol)
            return true;
    return false;
}

void CSgDrawing::moveSymbol(SG::tSymbol& symbol, const host::geom::Vector3d& by)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    // Moved even if nothing has been drawn yet, so a later drawing starts from the new place.
    state.insertionPoint = state.insertionPoint + by;
    const host::geom::Matrix3d shift = host::geom::Matrix3d::translation(by);
    auto move = [&shift](const ObjectId& id) {
        host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
        return entity && entity->transformBy(shift).ok();
    };
    if (!state.entityId.isNull() && move(state.entityId)) {
        // The extents reach beyond the symbol's edge on the side it moved to.
        const bool left = by.x < 0;
        // The stored extents are relative to the insertion point, which already holds its new
        // value here, so their corner has to be added to it.
        Point3d edge =
            state.insertionPoint +
            ((left ? state.extents.minPoint() : state.extents.maxPoint()) - Point3d::kOrigin);
        // With unit 1 and scale 1, a move to the right puts the edge 506.25 beyond the right
        // corner. A purely vertical move counts as a move to the right.
        edge.x += (left ? -1 : 1) * (500 * unit + 6.25 * symbolScale.sx);
        schemeExtents.extents.addPoint(edge);
        layoutExtents.addPoint(edge);
    }
    if (state.drawData)
        for (const ObjectId& id : state.drawData->ids)
            if (id != state.entityId)
                move(id);
    // A consumer's stored connection ends move with it; unset ones stay at the origin.
    if (auto* heater = dynamic_cast<SgDraw::tHeaterConn*>(state.drawData.get()))
        for (Point3d& point : heater->points)
            if (point != Point3d())
                point = point + by;
}

// Appends the entry's connection points for one medium and returns how many were added. The stored
// points of a consumer come first, and the drawn block is asked only when they give nothing.
// Strand entries have no symbol and yield 0.
int CSgDrawing::getElementConnections(SG::tSymbolEntity& entity, int medium, int flags,
                                      std::vector<std::unique_ptr<SG::tAttrConn>>& list)
{
    if (!entity.symbol)
        return 0;
    SG::tSymbol& symbol = *entity.symbol;
    // A consumer drawn with its connection lines brings its own points.
    if (auto* heater = dynamic_cast<SgDraw::tHeaterConn*>(symbol.drawState.drawData.get())) {
        // A negative slot means the medium has none here. The converted index is used only behind
        // the slot >= 0 test, so that test must stay first in the condition.
        const int slot = getConnMediumIndex(medium);
        const auto at = static_cast<std::size_t>(slot);
        // A slot counts with its line or, without one, with a point of its own (a gas point
        // taken from a tag has no line).
        if (slot >= 0 && (!heater->lines[at].isNull() || heater->points[at] != Point3d())) {
            auto conn = std::make_unique<SG::tAttrConn>();
            conn->data.medium = static_cast<ConnTypes::EPipeType>(medium);
            conn->data.position = heater->points[at];
            conn->points[0] = conn->points[1] = conn->data.position;
            list.push_back(std::move(conn));
            return 1;
        }
    }
    const ObjectId block = symbol.drawState.entityId;
    int count = block.isNull() ? 0 : getConnections(block, medium, flags, list);
    // A sanitary symbol without a circulation point takes the warm one for it.
    if (count == 0 && medium == 32 && symbol.hasBlockClass(SG::kClassSanitary) && !block.isNull())
        count = getConnections(block, 16, flags, list);
    return count;
}

// The chain's own routing comes first, where -1 in the first value means unset, then the setting
// of the cell the entry stands in. An entry outside the grid, or a cell whose first value is 2,
// gives 0, 0. The result points to two values owned elsewhere and must not outlive the chain or
// the document.
const std::int32_t* CSgDrawing::getBranchPosition(const SG::tSymbolChain& chain,
                                                  const SG::tSymbolEntity& entity)
{
    static const std::int32_t kDefault[2] = {0, 0};
    if (chain.routing[0] != -1)
        return chain.routing;
    const SG::tStrangPos at = entity.getPos();
    if (at.storey < 0 || at.strand < 0)
        return kDefault;
    const SG::tStrang& cell = document->getStrang(at.storey, at.strand);
    return cell.PipesPos[0] == 2 ? kDefault : cell.PipesPos;
}

SgDraw::tHeaterConn* CSgDrawing::getHeaterConnData(SG::tSymbol& symbol)
{
    return SgDraw::getDrawData<SgDraw::tHeaterConn>(symbol);
}

// Finds the storeys of a segment's start and end, first through what is drawn at those points and
// otherwise by height. The height search expects storeys ordered from bottom to top and a segment
// running upwards.
void CSgDrawing::findSegmentStoreys(const CArrayEx<SG::tStorey>& storeys, const tLineSeg& segment,
                                    std::pair<int, int>& result)
{
    CConnEngine* engine = CConnEngine::getInstance();
    // The storey a block at the point was drawn for, or that of a pipe leaving one of its other
    // connections (the block then keeps it too).
    auto drawnStorey = [&](const Point3d& at, int& storey) {
        ObjectId attribute;
        ObjectId block;
        if (!engine->findAttributeAtPoint(at, attribute, block))
            return false;
        if (lookupEntityIndex(entityValue, block, storey))
            return true;
        ConnTypes::AttrArray points;
        // A block with a single connection has no other end from which a pipe could be followed.
        if (engine->getConnections(block, ConnTypes::kAnyMedium, true, points) <= 1)
            return false;
        for (const ConnTypes::tAttrData& point : points) {
            ObjectId pipe;
            if (point.position.isEqualTo(at) || !engine->findPipeEndAtPoint(point.position, pipe))
                continue;
            if (lookupEntityIndex(entityValue, pipe, storey)) {
                entityValue[block] = storey;
                return true;
            }
        }
        return false;
    };
    const int count = storeys.GetSize();
    if (!drawnStorey(segment.m_start, result.first)) {
        // Searches upwards for the start and downwards for the end, so a point exactly on a floor
        // line goes to the storey the segment lies in. With storeys 0 to 3000 and 3000 to 6000, a
        // segment from 3000 to 6000 gets storey 1 for both ends. Points beyond the building fall
        // to the last or first storey.
        int i = 0;
        while (i < count - 1 && storeys[i].runtime[kTopLevel] <= segment.m_start.y)
            ++i;
        result.first = i;
    }
    if (!drawnStorey(segment.m_end, result.second)) {
        int i = count - 1;
        while (i > 0 && storeys[i].runtime[kBaseLevel] >= segment.m_end.y)
            --i;
        result.second = i;
    }
}

// Leaves index untouched when the id is unknown, so a caller's earlier value survives a miss.
bool lookupEntityIndex(const std::map<ObjectId, int>& map, const ObjectId& id, int& index)
{
    auto found = map.find(id);
    if (found == map.end())
        return false;
    index = found->second;
    return true;
}

// Appends the run's readable lines, turned so that none points downwards, and returns the lower
// height of the last one. An unreadable entity is skipped. The result is also 0 when nothing could
// be read, so callers that care must look at the list.
double readRunSegmentsUpward(const tPipeRun& run, std::vector<tLineSeg>& lines)
{
    double lastStart = 0.0;
    for (const ObjectId& id : run.ids) {
        tLineSeg line;
        if (!line.Read(id))
            continue;
        if (line.m_start.y > line.m_end.y)
            line.Reverse();
        lastStart = line.m_start.y;
        lines.push_back(line);
    }
    return lastStart;
}
