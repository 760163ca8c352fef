// The manifold, bend and gas blocks of a scheme: the outlet blocks of manifolds and floor
// manifolds, the bends on risers, and the gas shut-off and meter blocks.
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgBlockNames.h"
#include "plantools/SchemeGenerator/SgSymbolXData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnectedObjects.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "plantools/equipment/FlatStationData.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CLogger.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/dxf/BlockFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Resets what the chain methods share before the first chain is drawn. tempOptimised carries the
// warm pipe, its corner and the tee point from the medium 16 chain to the medium 32 chain in
// drawManifoldChain, so values left over from an earlier drawing would put a tee into the wrong
// pipe. The result is false, and the engine keeps its settings, when no strand is drawn.
bool CSgDrawing::beginChainDrawing()
{
    tempOptimised = tTempOptimised();
    if (drawnStrands.empty())
        return false;
    CConnEngine::getInstance()->resetDefaults();
    return true;
}

// Walks the consumers outward from the manifold and counts those that need an outlet of their own.
// For the order A, B (looped), manifold, C (looped), D the walk left counts B and skips A, the
// walk right counts C and skips D, so the result is 2. The manifold is found by its address, so a
// copy of the symbol would take the other branch.
int CSgDrawing::countManifoldOutlets(const SG::tSymbolChain& chain, const SG::tSymbol& manifold,
                                     int medium) const
{
    const int loopDefault = document->settings.LoopConnection;
    auto looped = [&](const SG::tSymbol* s) {
        return s && getLoopFlag(*s, medium, loopDefault) != 0;
    };
    // Entities that are no symbols are dropped first, so that neighbours in this list are
    // neighbouring consumers even when something else stands between them in the chain.
    std::vector<const SG::tSymbol*> elements;
    for (const SG::tSymbolEntity& entity : chain.entities)
        if (entity.kind == SG::tSymbolEntity::kSymbol && entity.symbol)
            elements.push_back(entity.symbol);
    int count = 0;
    const auto self = std::find(elements.begin(), elements.end(), &manifold);
    if (self == elements.end()) {
        // A consumer that shares its place with a looped one hangs on that one's outlet.
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (i == 0 || !(elements[i]->drawState.pos == elements[i - 1]->drawState.pos &&
                            looped(elements[i - 1])))
                ++count;
        return count;
    }
    // Out from the manifold: a consumer after a looped one is fed through it.
    const std::ptrdiff_t at = self - elements.begin();
    for (int step : {-1, 1}) {
        // Starts empty on each side: the consumer next to the manifold has nothing before it and
        // is counted, and a loop on one side has no effect on the other.
        const SG::tSymbol* before = nullptr;
        for (std::ptrdiff_t i = at + step; i >= 0 && i < std::ssize(elements); i += step) {
            if (!before || !looped(before))
                ++count;
            before = elements[static_cast<std::size_t>(i)];
        }
    }
    return count;
}

// Picks the outlet block by connection type and medium, moves it off the manifold's insertion
// point and stores the new id in the armature's record for the medium. drawManifoldChain reads
// that id later to find the pipe level of tall distributions, so the block has to be inserted
// before the chain is drawn. A null id comes back when the block cannot be loaded or inserted.
ObjectId CSgDrawing::insertManifoldBlock(SG::tSymbol& manifold, int medium, double rotation,
                                         double drop)
{
    const int connType = getConnTypeIndex(manifold.BlockName);
    const SG::tSymbolPos& pos = manifold.drawState.pos;
    const int side = pos.side == 1 ? 1 : 0;
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(manifold);
    ObjectId block;
    const bool plastic = usesPlasticManifold(connType, medium);
    if (plastic) {
        block = getSymbolBlock("pex_starr", false);
    } else {
        int outlets = 0;
        // Types 2 and 4 take two outlets however many consumers hang on them. For the others the
        // medium's sub-chain is counted, and without a record or a sub-chain the name is built for
        // 0 outlets.
        if (connType == 2 || connType == 4) {
            outlets = 2;
        } else if (SgDraw::tArmature::tMedium* record =
                       armature ? armature->findMedium(medium) : nullptr;
                   record && record->subChain) {
            outlets = countManifoldOutlets(*record->subChain, manifold, medium);
        }
        const CString name = manifoldOutletBlockName(side, outlets);
        block = BlockDefLoad(fittingsFolder + name + ".dwg", name);
    }
    if (block.isNull()) {
        CLogger::Write("Scheme", "no manifold block for %s in medium %d",
                       manifold.BlockName.GetString(), medium);
        return {};
    }
    const CString layer = getSymbolLayer(medium, true, pos.storey);
    Point3d at = manifold.drawState.insertionPoint;
    // The shift by lane applies to an unrotated block; with any other rotation the block stays on
    // the insertion point and drop has no effect. On side 0 direction is -1, so the block moves
    // right by the lane offset and down by offset plus drop; on side 1 it moves left.
    if (rotation == 0.0) {
        const double direction = side == 0 ? -1.0 : 1.0;
        const double offset = getLaneOffset(medium);
        const int lane = SG::getMediumLane(medium);
        at.x -= direction * offset;
        at.y -= offset + drop;
        // Adds to the sideways shift above, in the same direction: on side 0 a non-plastic block
        // of lane 1 ends up offset + 30 units to the right of the insertion point.
        if (!plastic && lane == 1)
            at.x -= 30 * unit * direction;
        if (document->getTrade() == CSgFiler::kHeating && lane > 0)
            at.y -= 30 * unit;
        // isValid has to be tested before getStrang, which takes storey and strand as indexes.
        if (side == 0 && medium == 16 && pos.isValid()) {
            // Beside a circulation on both sides the warm outlet moves up over the cold one.
            const SG::tStrang& cell = document->getStrang(pos.storey, pos.strand);
            if (cell.sides[0].layoutValue != 0 && cell.sides[1].layoutValue != 0 &&
                !cell.sides[0].hasSymbol(SG::eWaterMeter))
                at.y += 100 * unit;
        }
    }
    const ObjectId id = TarvexInsert(block, at, rotation, unitScale, Vector3d::kZAxis, layer);
    if (id.isNull())
        return {};
    if (armature)
        armature->getMedium(medium, true)->blockId = id;
    writeXDataText(id, manifold.xData);
    return id;
}

// Places one block for each of the strand's three lanes that holds a suitable medium, with the
// same shifts as insertManifoldBlock but without counting consumers: the standard block is the one
// for a single outlet. A lane whose block is missing or fails to insert is skipped and the others
// go on; the result is the number inserted.
int CSgDrawing::insertManifoldLaneBlocks(SG::tSymbol& symbol)
{
    const SG::tSymbolPos& pos = symbol.drawState.pos;
    // The strand indexes strangData below, so a symbol without a place in the scheme ends here.
    if (pos.strand < 0 || pos.strand >= document->getStrangCount())
        return 0;
    const int connType = getConnTypeIndex(symbol.BlockName);
    const int side = pos.side == 1 ? 1 : 0;
    const double direction = side == 0 ? -1.0 : 1.0;
    const CString standardName = manifoldOutletBlockName(side, 1);
    const ObjectId standard = BlockDefLoad(fittingsFolder + standardName + ".dwg", standardName);
    const ObjectId plastic = getSymbolBlock("pex_starr", false);
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol);
    if (!armature)
        return 0;
    int inserted = 0;
    const SG::tStrangData& data = document->strangData(pos.strand);
    for (int lane = 0; lane < 3; ++lane) {
        const int medium = data.lanes[lane].medium;
        // Lets through 1, 2 and the range 8 to 32. An empty lane with medium 0 is skipped, and so
        // are 4 and 64.
        if (medium != 1 && medium != 2 && !(medium >= 8 && medium <= 32))
            continue;
        const bool usePlastic = usesPlasticManifold(connType, medium);
        const ObjectId block = usePlastic ? plastic : standard;
        if (block.isNull())
            continue;
        const double offset = getLaneOffset(medium);
        Point3d at = symbol.drawState.insertionPoint;
        at.x -= direction * offset;
        at.y -= offset;
        // The lane here is the position in the strand's data, whereas insertManifoldBlock asks
        // getMediumLane for the lane of the medium. A change to one of the two shifts does not
        // carry over to the other.
        if (!usePlastic && lane == 1)
            at.x -= 30 * unit * direction;
        if (document->getTrade() == CSgFiler::kHeating && lane > 0)
            at.y -= 30 * unit;
        const ObjectId id = TarvexInsert(block, at, 0.0, unitScale, Vector3d::kZAxis,
                                         getSymbolLayer(medium, false, pos.storey));
        if (id.isNull())
            continue;
        armature->getMedium(medium, true)->blockId = id;
        ++inserted;
    }
    return inserted;
}

int CSgDrawing::drawConnTypeBlocks(SG::tSymbol& symbol)
{
    return insertManifoldLaneBlocks(symbol);
}

// Places the outlet block beside the first connection point of the medium's record. It does not
// store or register the new id; drawFloorManifoldChain, which calls it, does both. A null id means
// no record or sub-chain, no block name, no connection point, or a failed load or insertion.
ObjectId CSgDrawing::insertFloorManifoldBlock(SG::tSymbol& floorManifold, int medium)
{
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(floorManifold);
    SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(medium) : nullptr;
    if (!record || !record->subChain)
        return {};
    const int outlets = countManifoldOutlets(*record->subChain, floorManifold, medium);
    const CString name = floorManifoldBlockName(medium, outlets);
    // A missing name is logged when consumers are waiting for an outlet; with a count of 0 there
    // is nothing to feed and the method leaves quietly.
    if (name.IsEmpty()) {
        if (outlets > 0)
            CLogger::Write("Scheme", "a floor manifold has no outlet block for medium %d", medium);
        return {};
    }
    if (record->connections.empty())
        return {};
    // Medium 8 goes 100 units to the right of the point and the other media 100 units to the left,
    // so that two blocks starting from the same point stand 200 units apart. Both hang 100 units
    // below it.
    Point3d at = record->connections.front()->points[0];
    at.x += (medium == 8 ? 100 : -100) * unit;
    at.y -= 100 * unit;
    const ObjectId block = BlockDefLoad(fittingsFolder + name + ".dwg", name);
    if (block.isNull())
        return {};
    return TarvexInsert(block, at, 0.0, unitScale, Vector3d::kZAxis,
                        layerNameOf(floorManifold.drawState.layerId));
}

// Looks in the drawn strands for storeys marked DrawR90 and sets a bend, turned by 90 degrees,
// into each lane whose riser passes the bend level. The pipe is split around the bend, and the
// split is registered so that the pipe's group knows the new piece. Returns the number of bends
// inserted.
int CSgDrawing::insertRiserBends()
{
    const CString name = riserBendBlockName(document->getTrade());
    if (name.IsEmpty())
        return 0;
    const double size = 17.5 * unit;
    int inserted = 0;
    for (int strand : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(strand);
        // The topmost storey is left out, since the loop stops one short of storeyCount.
        for (int j = 0; j + 1 < storeyCount; ++j) {
            if (!document->getStrang(j, strand).DrawR90)
                continue;
            // The bend level lies 17.5 * 10 * 0.5 = 87.5 units below the top of the storey.
            const double e = document->getStorey(j).runtime[kTopLevel] - size * 10 * 0.5;
            for (SG::tStrangLane& lane : data.lanes) {
                if (lane.medium == 0 || lane.run.empty())
                    continue;
                const tLineSeg riser = lane.getRun();
                // A run may be drawn upwards or downwards, so its ends are sorted first. The test
                // then allows one unit beyond either end.
                const double low = std::min(riser.m_start.y, riser.m_end.y);
                const double high = std::max(riser.m_start.y, riser.m_end.y);
                if (!(e > low - unit && e < high + unit))
                    continue;
                Point3d at(riser.m_start.x, e, 0);
                // Chosen so that halfSymbolScale.sy times factor gives size. fitLabelToSegment
                // works on the position and this factor before the insertion scale is taken from
                // them.
                double factor = size / halfSymbolScale.sy;
                fitLabelToSegment(lane, at, 175 * unit, factor);
                const ObjectId block = getSymbolBlock(name, false);
                // The block name is the same for all lanes, so there is no point in trying the
                // next one; the bends already set still count.
                if (block.isNull())
                    return inserted;
                const double s = halfSymbolScale.sx * factor;
                const ObjectId id =
                    TarvexInsert(block, at, std::numbers::pi / 2, {s, s, s}, Vector3d::kZAxis,
                                 getSymbolLayer(lane.medium, true, j));
                if (id.isNull())
                    continue;
                ++inserted;
                addCreatedId(id);
                // A riser may consist of several pieces. The first one that belongs to an entity
                // group and spans the bend level is split, and the search stops there even if the
                // split fails, in which case the bend stays in the drawing and the pipe remains
                // whole.
                for (const tLineSeg& piece : lane.run) {
                    if (findEntityGroup(piece.m_id) < 0 ||
                        std::min(piece.m_start.y, piece.m_end.y) > e ||
                        std::max(piece.m_start.y, piece.m_end.y) < e)
                        continue;
                    ObjectId newPiece;
                    if (insertBlockIntoPipe(id, piece.m_id, newPiece) && !newPiece.isNull())
                        registerPipeSplit(piece.m_id, newPiece);
                    break;
                }
            }
        }
    }
    return inserted;
}

// Inserts the shut-off on the layer of medium 8192. With form 0 and sideFlag 0 the x scale turns
// negative, which mirrors the block without changing its size; the other combinations keep it as
// drawn. A null id is returned when the block is missing.
ObjectId CSgDrawing::insertGasShutoffBlock(const Point3d& at, double rotation, int form,
                                           int shutOff, int sideFlag)
{
    const ObjectId block = getSymbolBlock(gasShutoffBlockName(form, shutOff), false);
    if (block.isNull())
        return {};
    // As wide as the room an armature takes in a pipe (6.25 symbol units at half the symbol
    // scale), whatever units the library draws the block in: at full drawing size it would
    // reach far beyond the scheme.
    const double k = scaleToWidth(block, 6.25 * halfSymbolScale.sx, halfSymbolScale.sx);
    // One factor serves all three axes, so the block keeps its proportions.
    host::geom::Scale3d scale{k, k, k};
    if (form == 0 && sideFlag == 0)
        scale.sx = -scale.sx;
    return TarvexInsert(block, at, rotation, scale, Vector3d::kZAxis,
                        getSymbolLayer(8192, true, 0));
}

// The definition's name is the file name without its last four characters, so gasMeterFileName
// must return a name with a dot and a three-letter extension. The same name is used for the lookup
// and for loading, which is how a second meter of the same kind finds the definition loaded for
// the first.
ObjectId loadGasMeterBlock(const SG::tGasMeterData& data, bool vertical)
{
    const CString file = gasMeterFileName(data, vertical);
    const CString name = file.Left(file.GetLength() - 4);
    // A meter block the drawing already holds is used as it is.
    if (const ObjectId known = getBlockDefId(name); !known.isNull())
        return known;
    return BlockDefLoad(schemeDataFolder(DllModule::eStdData) + "GasMeter/" + file, name);
}

namespace {

using ConnList = std::vector<std::unique_ptr<SG::tAttrConn>>;

// The connection of the list nearest to the point, of the medium or generic; free ones only
// when asked. Null when none matches.
SG::tAttrConn* nearestOf(ConnList& list, int medium, const Point3d& point, bool freeOnly,
                         bool allowGeneric = true)
{
    // The result points into the list, which keeps ownership. The entries are held by unique_ptr,
    // so the pointer survives growth of the vector but not removal of the entry. At equal
    // distances the earlier entry wins, because the comparison is strict.
    SG::tAttrConn* best = nullptr;
    double bestDistance = DBL_MAX;
    for (auto& entry : list) {
        SG::tAttrConn& conn = *entry;
        if ((freeOnly && conn.used) || !matchPipeType(conn.data.medium, medium, allowGeneric))
            continue;
        const double d = conn.data.position.distanceTo(point);
        if (d < bestDistance) {
            bestDistance = d;
            best = &conn;
        }
    }
    return best;
}

// Does no checks: the index must lie in the chain and its entity must hold a symbol.
const Point3d& insertionOf(const SG::tSymbolChain& chain, int index)
{
    return chain.entities[index].symbol->drawState.insertionPoint;
}

} // namespace

// Draws the pipes of one medium around a distribution, by connection type. Type 0 gives the
// consumers pipes of their own, types 1, 2 and 4 link neighbour to neighbour, and type 3 draws a
// trunk and taps the consumers in between onto it. In an optimised strand the medium 16 chain has
// to come before the medium 32 chain, because the circulation's tee goes into the warm pipe that
// the first one leaves in tempOptimised; without that pipe a plain connection is drawn.
void CSgDrawing::drawManifoldChain(SG::tSymbolChain& chain, int index)
{
    const int m = chain.medium;
    int a = -1;
    for (int i = 0; i < chain.entities.GetSize() && a < 0; ++i) {
        const SG::tSymbolEntity& e = chain.entities[i];
        // With index -1 the distribution must be active; any other index accepts an inactive one
        // as well. The first match is taken.
        if (e.symbol && e.symbol->isType(SG::eConnType) && (index != -1 || e.isActive()))
            a = i;
    }
    if (a < 0)
        return;
    // A given index stands for the distribution only when it is the distribution's place.
    if (index >= 0 && !chain.isIndexOutside(index) && chain.entities[index].symbol &&
        chain.entities[index].symbol->isType(SG::eConnType))
        a = index;
    SG::tSymbol& distribution = *chain.entities[a].symbol;
    const SG::tSymbolPos& pos = distribution.drawState.pos;
    if (!pos.isValid())
        return;
    const SG::tStorey& storey = document->getStorey(pos.storey);
    double g = getPipeLevel(pos.storey, m);
    // For a distribution higher than 1500 the storey's usual pipe level is replaced by one 250
    // units below its outlet block. That needs the block id stored when the block was inserted;
    // without it the usual level stays.
    if (const SG::tSymbolProps* own = distribution.findOwnProps(); own && own->Height > 1500) {
        auto* armature = dynamic_cast<SgDraw::tArmature*>(distribution.drawState.drawData.get());
        const SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(m) : nullptr;
        Point3d at;
        if (record && getConnectedObjectPosition(record->blockId, at))
            g = at.y - 250 * unit;
    }
    // A sort level set on the chain takes precedence over both levels above; DBL_MAX marks it as
    // not set.
    double h = chain.sortLevel != DBL_MAX ? chain.sortLevel : g;
    const double topLevel = storey.runtime[kTopLevel] - 150 * unit;
    const double q = 33 * unit;
    const bool optimised = document->getStrang(pos.storey, pos.strand).PipesPos[0] == 2;
    int c = getConnTypeIndex(distribution.BlockName);
    // In an optimised strand media 16 and 32 are drawn as a trunk for all of the types 1 to 4.
    // Type 2 with medium 16 becomes 3 and is joined below, while medium 8 in the same strand stays
    // type 2.
    if (optimised && (m == 16 || m == 32) && c >= 1 && c <= 4)
        c = 3;
    const bool joined = optimised && (m == 16 || m == 32) && (c == 0 || c == 3);
    tTempOptimised& state = tempOptimised;

    // The warm pipe turns at the corner and leaves a tee point 150u short of its end; the
    // circulation ends at a tee set into that pipe.
    auto connect = [&](int from, int to, double level, int sideDirection) {
        ObjectId pipe;
        if (joined && m == 16) {
            pipe = connectChainEntitiesWith(chain, from, to, level, state.cornerX, state.cornerY);
            if (!pipe.isNull()) {
                // The corner moves one pipe spacing against the side direction, so that the next
                // warm pipe does not turn on the same spot.
                state.cornerX -= sideDirection * q;
                state.warmPipe = pipe;
                // The connection may consist of several lines, and the tee belongs into the
                // horizontal one at corner height. If none lies there, the id returned for the
                // pipe is kept.
                for (const ObjectId& id : lastConnectionLines)
                    if (tLineSeg line; line.Read(id) &&
                                       std::abs(line.m_start.y - state.cornerY) < 1e-9 &&
                                       std::abs(line.m_end.y - state.cornerY) < 1e-9)
                        state.warmPipe = id;
                if (tLineSeg warm; warm.Read(state.warmPipe)) {
                    const double endX = warm.m_end.x;
                    // The tee point sits 150 units back from the far end towards the corner: with
                    // the corner at x = 0 and unit 1, an end at 1000 gives 850 and an end at -1000
                    // gives -850.
                    state.teePoint =
                        Point3d(endX > state.cornerX ? endX - 150 * unit : endX + 150 * unit,
                                state.cornerY, 0);
                }
            }
        } else if (joined && m == 32 && !state.warmPipe.isNull()) {
            const ObjectId teeBlock = BlockDefLoad(fittingsFolder + "FIT_TF.dwg", "FIT_TF");
            const double s = 20 * unit;
            const ObjectId tee =
                teeBlock.isNull()
                    ? ObjectId()
                    : TarvexInsert(teeBlock, state.teePoint, 0.0, {s, s, s}, Vector3d::kZAxis,
                                   layerNameOf(getPipeLayer(16, pos.storey, true)));
            ObjectId piece;
            if (!tee.isNull() && insertBlockIntoPipe(tee, state.warmPipe, piece)) {
                registerPipeSplit(state.warmPipe, piece);
                recordSection(16, chain.entities[to].symbol->Section1, piece, false);
            }
            ConnTypes::tAttrData p2;
            // The free connection of the target symbol that lies nearest to the start of the pipe.
            // It is handed the data of the tee's P2 point below, before the pipe is drawn, so that
            // the pipe meets the tee.
            SG::tAttrConn* end = nearestOf(getConnectionList(*chain.entities[to].symbol, m),
                                           effectiveMedium, insertionOf(chain, from), true);
            if (!tee.isNull() && end &&
                CConnEngine::getInstance()->findConnectionByTag(tee, "P2", p2)) {
                end->data = p2;
                end->points[0] = p2.position;
                pipe =
                    connectChainEntitiesWith(chain, from, to, level, state.cornerX, state.cornerY);
            }
        }
        if (pipe.isNull())
            pipe = connectChainEntities(chain, from, to, level);
        return pipe;
    };
    auto sideOf = [&](int i) {
        return SG::getSideDirection(chain.entities[i].symbol->drawState.pos.side);
    };
    const int loopDefault = document->settings.LoopConnection;

    if (c == 0) {
        // The first pass goes forwards from the distribution, the second backwards. An optimised
        // strand gets the forward pass alone.
        for (int pass = 0; pass < 2 && !(pass == 1 && optimised); ++pass) {
            const bool backwards = pass == 1;
            double t = h;
            int source = a;
            bool first = true;
            for (int e = chain.stepActive(a, backwards); e >= 0;
                 e = chain.stepActive(e, backwards)) {
                // Set once per pass, for the first consumer: the warm pipes turn halfway between
                // the distribution and that consumer, 150 units below the top of the storey.
                if (joined && m == 16 && first) {
                    state.cornerY = topLevel;
                    state.cornerX = (insertionOf(chain, source).x + insertionOf(chain, e).x) / 2;
                }
                first = false;
                const ObjectId pipe = connect(source, e, t, sideOf(e));
                if (!pipe.isNull())
                    registerChainSection(chain, a, e, pipe, 0);
                // The consumer after a looped one starts from it and runs at the same level. After
                // one that is not looped the start returns to the distribution and the level drops
                // by 33 units, if a pipe was drawn: from 1000 with unit 1 the pipes lie at 1000,
                // 967 and 934. The section is still counted from the distribution, whichever
                // symbol the pipe starts at.
                if (getLoopFlag(*chain.entities[e].symbol, m, loopDefault) != 0) {
                    source = e;
                    continue;
                }
                source = a;
                if (!pipe.isNull())
                    t -= q;
                if (joined)
                    state.cornerY += q;
            }
        }
        return;
    }
    if (c == 1 || c == 2 || c == 4) {
        // Links each active entity to the next one that accepts a connection; a neighbour that
        // cannot be connected is passed over. When the later one has the lower slot, the pipe runs
        // one spacing higher.
        for (int o = chain.findActiveFrom(0, false); o >= 0; o = chain.nextActive(o))
            for (int k = chain.nextActive(o); k >= 0; k = chain.nextActive(k)) {
                const bool lower = chain.entities[k].symbol->slot < chain.entities[o].symbol->slot;
                const ObjectId pipe = connectChainEntities(chain, o, k, lower ? h + q : h);
                if (!pipe.isNull()) {
                    registerChainSection(chain, o, k, pipe, c);
                    break;
                }
            }
        if (m == 32) {
            // Medium 32 also gets a pipe from the distribution to the farthest consumer behind it,
            // trying nearer ones until one connects.
            for (int k = chain.findActiveFrom(-1, true); k > a; k = chain.prevActive(k))
                if (const ObjectId pipe = connectChainEntities(chain, a, k, h); !pipe.isNull()) {
                    registerChainSection(chain, a, k, pipe, c);
                    break;
                }
            return;
        }
        if ((c == 2 && m == 8) || (c == 4 && (m == 8 || m == 16))) {
            // Closes the chain with a pipe from the distribution to its far end, one spacing below
            // the others and on the layer of medium 4. The layer is a member that the connection
            // code reads, so it has to be set before the pipe is drawn, and it keeps this value on
            // return.
            currentPipeLayer = getPipeLayer(4, pos.storey, true);
            // Says which end is the far one. With the distribution last in A, B, distribution, the
            // walk starts at A and goes forwards; otherwise it starts at the last entity and goes
            // backwards. It gives up on reaching the distribution.
            const bool atEnd = a == chain.entities.GetSize() - 1;
            for (int k = chain.findActiveFrom(atEnd ? 0 : -1, !atEnd); k >= 0 && k != a;
                 k = chain.stepActive(k, !atEnd))
                if (const ObjectId pipe = connectChainEntities(chain, a, k, h - q);
                    !pipe.isNull()) {
                    registerChainSection(chain, a, k, pipe, c);
                    break;
                }
        }
        return;
    }
    if (c != 3)
        return;

    // The trunk runs between the outermost pair that connects.
    int o = -1;
    int t = -1;
    ObjectId trunk;
    // For A, B, C, D the order of attempts is A-D, A-C, A-B, then B-D, so the first entity is kept
    // as long as anything connects to it.
    for (int g2 = chain.findActiveFrom(0, false); g2 >= 0 && trunk.isNull();
         g2 = chain.nextActive(g2))
        for (int l = chain.findActiveFrom(-1, true); l > g2 && trunk.isNull();
             l = chain.prevActive(l)) {
            if (joined && m == 16) {
                // Set anew for each attempt, because a failed or finished one moves the corner.
                // The turn lies 200 units from the starting entity, towards the other end.
                state.cornerY = topLevel;
                state.cornerX =
                    insertionOf(chain, g2).x +
                    (insertionOf(chain, l).x > insertionOf(chain, g2).x ? 200 * unit : -200 * unit);
            }
            trunk = connect(g2, l, h, sideOf(g2));
            if (joined && m == 16)
                state.cornerY += q;
            if (!trunk.isNull()) {
                o = g2;
                t = l;
            }
        }
    if (trunk.isNull())
        return;
    registerChainSection(chain, o, t, trunk, 3);
    if (m == 32)
        return;
    const bool warmOptimised = joined && m == 16;
    // The joined warm trunk was drawn at the corner height and not at h, so the taps must aim at
    // that height too.
    if (warmOptimised)
        h = topLevel;
    CConnEngine* engine = CConnEngine::getInstance();
    // Both ends let go of the trunk, in the engine and in connectionPipes. This has to happen
    // before the loop below, since the entries are matched by the trunk's id and the loop moves
    // that id on to later pieces.
    for (int end : {o, t}) {
        SG::tSymbol& s = *chain.entities[end].symbol;
        engine->freeConnectionAtPipe(s.drawState.entityId, trunk);
        for (auto& conn : getConnectionList(s, m))
            if (auto at = connectionPipes.find(conn.get());
                at != connectionPipes.end() && at->second == trunk) {
                conn->used = 0;
                connectionPipes.erase(at);
            }
    }
    // Goes from the start of the trunk to its end and ties each active symbol in between to the
    // piece that is left. After a split trunk stands for the piece towards the end, so the next
    // tap splits the remainder.
    int previous = o;
    for (int e = chain.nextActive(o); e >= 0 && e < t; e = chain.nextActive(e)) {
        SG::tSymbol& symbol = *chain.entities[e].symbol;
        ConnList& list = getConnectionList(symbol, m);
        // Points already in use are considered as well. A generic point counts for two-point
        // symbols alone; the others need one of the right medium.
        SG::tAttrConn* conn =
            nearestOf(list, effectiveMedium, symbol.drawState.insertionPoint, false,
                      isTwoPointSymbol(symbol, static_cast<int>(list.size())));
        if (!conn)
            continue;
        // Looks for a free point in the direction of the trunk, straight above or below the symbol
        // at trunk height. Without one the tap leaves from the nearest point itself.
        SG::tAttrConn* connector = SG::tSymbolDrawState::findNextFreeConn(
            *conn, Point3d(symbol.drawState.insertionPoint.x, h, 0), 1);
        SG::tAttrConn& tap = connector ? *connector : *conn;
        // The engine's list of created ids grows from call to call, so its length before the
        // connection shows whether this one added anything. The last id added is then set into the
        // trunk.
        const std::size_t madeBefore = engine->takeCreatedIds(false).size();
        ObjectId stub;
        engine->connectConnectionToPipe(stub, tap.data, trunk, tap.data.position, currentPipeLayer);
        const std::vector<ObjectId>& created = engine->takeCreatedIds(false);
        if (stub.isNull())
            continue;
        ObjectId before = trunk;
        ObjectId after;
        if (created.size() > madeBefore && insertBlockIntoPipe(created.back(), trunk, after)) {
            registerPipeSplit(trunk, after);
            // The piece that keeps the trunk's start lies towards the start of the trunk.
            tLineSeg kept;
            const Point3d towards = insertionOf(chain, previous);
            // With the previous symbol at x = 0 and a tap at 400, a trunk drawn from 0 to 1000
            // keeps 0 to 400 and nothing is swapped. Drawn from 1000 to 0 it keeps 1000 to 400,
            // whose end is the nearer one, so the ids change places and before again means the
            // side of the previous symbol.
            if (kept.Read(trunk) &&
                kept.m_end.distanceTo(towards) < kept.m_start.distanceTo(towards))
                std::swap(before, after);
        }
        SG::tSection first;
        mergeSections(chain, previous, e, first, nullptr);
        // The trunk's own end symbol is no consumer in this loop, so its section is added to the
        // first piece here, and that of the far end to the second piece below.
        if (previous == o)
            first.accumulate(chain.entities[o].symbol->Section1);
        SG::tSection second;
        mergeSections(chain, e, t, second, nullptr);
        if (first.Length == 0)
            writePipeComponentValue(m, before);
        registerPipeSection(m, first, before, -1);
        registerPipeSection(m, symbol.Section1, stub, -1);
        if (warmOptimised) {
            // The remainder towards the end is where the circulation's tee will go, so its id
            // replaces the one stored when the trunk was drawn, which by now may name a different
            // piece.
            state.warmPipe = after;
        } else {
            second.accumulate(chain.entities[t].symbol->Section1);
            registerPipeSection(m, second, after, -1);
        }
        if (tLineSeg line; line.Read(stub)) {
            // The symbol's nearest point is marked as used and tied to the stub, even when the tap
            // left from another point found by findNextFreeConn.
            conn->points[0] = line.m_start;
            conn->points[1] = line.m_end;
        }
        conn->used = 1;
        connectionPipes[conn] = stub;
        if (!after.isNull())
            trunk = after;
        previous = e;
    }
}

// Works in a fixed order: the outlet block and its feed, then meter and valve, then the consumers.
// The height of the feed decides where the meter goes, and the block's points must be in the
// record before pipes look for them.
void CSgDrawing::drawFloorManifoldChain(SG::tSymbolChain& chain)
{
    const int m = chain.medium;
    SG::tSymbol* found = chain.getSymbolOfType(SG::eManifold, -1);
    if (!found)
        return;
    SG::tSymbol& floor = *found;
    const int at = chain.indexOfSymbol(&floor);
    const int storey = floor.drawState.pos.storey;
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(floor);
    if (!armature || at < 0 || storey < 0 || storey >= document->getStoreyCount())
        return;
    SgDraw::tArmature::tMedium& record = *armature->getMedium(m, true);
    // The floor manifold's own points come first in its record, the block's after them.
    const std::size_t own = record.connections.size();
    const Point3d& centre = floor.drawState.insertionPoint;
    double feedY = DBL_MAX;
    if (const ObjectId block = insertFloorManifoldBlock(floor, m); !block.isNull()) {
        record.blockId = block;
        addCreatedId(block);
        getConnections(block, m, 1, record.connections);
        SG::tAttrConn* inlet = nullptr;
        double best = DBL_MAX;
        for (std::size_t i = own; i < record.connections.size(); ++i) {
            // Of the block's points, the one nearest to the manifold's insertion point serves as
            // the inlet.
            SG::tAttrConn& conn = *record.connections[i];
            const double d = conn.data.position.distanceTo(centre);
            if (d < best) {
                best = d;
                inlet = &conn;
            }
        }
        // The manifold's own point for the medium nearest to the block's inlet.
        SG::tAttrConn* target = nullptr;
        double nearest = DBL_MAX;
        for (std::size_t i = 0; inlet && i < own; ++i) {
            SG::tAttrConn& conn = *record.connections[i];
            if (const double d = conn.data.position.distanceTo(inlet->data.position);
                d < nearest && matchPipeType(conn.data.medium, m, true)) {
                nearest = d;
                target = &conn;
            }
        }
        if (inlet && target) {
            // The feed is horizontal: it leaves the inlet and stops below or above the manifold's
            // point, at that point's x. Its height is kept in feedY, where DBL_MAX stands for no
            // feed.
            const Point3d from = inlet->data.position;
            const ObjectId feed = addLineOnLayer(
                from, Point3d(target->data.position.x, from.y, from.z), currentPipeLayer);
            if (!feed.isNull()) {
                inlet->used = 1;
                connectionPipes[inlet] = feed;
                recordSectionDims(m, floor.Section1, feed);
                feedY = from.y;
            }
        }
    }

    // Water meter and valve in the manifold's supply, as its block name asks.
    SG::tAttrConn* supply = nullptr;
    double nearest = DBL_MAX;
    for (std::size_t i = 0; i < own; ++i)
        if (const double d = record.connections[i]->data.position.distanceTo(centre);
            d < nearest && matchPipeType(record.connections[i]->data.medium, m, true)) {
            nearest = d;
            supply = record.connections[i].get();
        }
    const CString tail = floor.BlockName.Mid(1);
    // The order of the tests matters, since a name with Manifold_WZ_K_W also contains
    // Manifold_WZ_K. Tested the other way round, such a manifold would get no meter for medium 16.
    const bool meter = tail.Find("Manifold_WZ_K_W") >= 0 ? m == 8 || m == 16
                       : tail.Find("Manifold_WZ_K") >= 0 ? m == 8
                       : tail.Find("Manifold_WZ_W") >= 0 ? m == 16
                                                         : false;
    if (supply && meter) {
        const bool small = floor.BlockName.Find("W3_") == 0;
        ObjectId pipe;
        if (auto found = connectionPipes.find(supply); found != connectionPipes.end())
            pipe = found->second;
        tLineSeg line;
        const bool hasPipe = line.Read(pipe);
        // Starts from the feed's height, or 100 units below the supply point if there is none.
        // With unit 1, a supply at 1000, no feed and the larger symbols, the meter lies at 1000 -
        // 100 - 100 = 800 and the valve at 650; for the small ones it is 750 and 600.
        Point3d point(hasPipe ? line.m_start.x : supply->data.position.x,
                      feedY != DBL_MAX ? feedY : supply->data.position.y - 100 * unit, 0);
        point.y -= (small ? 150 : 100) * unit;
        const double k = halfSymbolScale.sx * (small ? 0.25 : 0.5);
        const CString layer = getSymbolLayer(m, true, storey);
        // Inserts a symbol and, where the supply has a readable pipe, sets it into that pipe and
        // registers the split. Without a pipe the symbol stands alone.
        auto place = [&](const CString& name, const Point3d& where, double rotation) {
            const ObjectId block = getSymbolBlock(name, false);
            const ObjectId id = block.isNull() ? ObjectId()
                                               : TarvexInsert(block, where, rotation, {k, k, k},
                                                              Vector3d::kZAxis, layer);
            if (id.isNull())
                return;
            addCreatedId(id);
            if (ObjectId piece; hasPipe && insertBlockIntoPipe(id, pipe, piece))
                registerPipeSplit(pipe, piece);
        };
        place(small ? "EN806_6_10_8" : "S_Wasserzaehler_CHE", point, 0.0);
        place("S_VALVE", point - Vector3d(0, 150 * unit, 0), std::numbers::pi / 2);
    }

    // The consumers on both sides, from the last looped one (or the manifold) each.
    const int loopDefault = document->settings.LoopConnection;
    for (bool backwards : {false, true}) {
        // Reset for each side. With unit 1 and a base level of 0, medium 8 starts at 90 + 99 = 189
        // and goes down to 156 and 123; medium 16 starts higher by the sanitary layout distance. A
        // looped consumer or a failed pipe leaves the level as it is.
        double level = 90 * unit + document->getStorey(storey).runtime[kBaseLevel] +
                       (m == 16 ? document->settings.sanitaryLayoutDist * unit : 0.0) +
                       3 * 33 * unit;
        int source = at;
        for (int e = chain.stepActive(at, backwards); e >= 0; e = chain.stepActive(e, backwards)) {
            const ObjectId pipe = connectChainEntities(chain, source, e, level);
            const bool looped = getLoopFlag(*chain.entities[e].symbol, m, loopDefault) != 0;
            if (!pipe.isNull()) {
                registerChainSection(chain, source, e, pipe, 0);
                if (!looped)
                    level -= 33 * unit;
            }
            if (looped)
                source = e;
        }
    }
}

// Gives the consumers pipes that start at the manifold, or at the consumer before when that one is
// looped. The levels are staggered within one storey, strand and side, and the sections take in
// the riser below the consumer.
void CSgDrawing::drawPipeRunManifoldChain(SG::tSymbolChain& chain, SG::tSymbol& manifold)
{
    const int m = chain.medium;
    int r = chain.indexOfSymbol(&manifold);
    if (r < 0) {
        // The consumers were gathered into the chain without the manifold that feeds them: its
        // bar is where each of their pipes starts.
        chain.addSymbol(&manifold, false);
        // The rest of the method relies on the added manifold standing at index 0, as the start of
        // the pipes and as the entity to skip.
        r = 0;
    }
    const SG::tSymbolPos& home = manifold.drawState.pos;
    const int loopDefault = document->settings.LoopConnection;
    // An invalid place, so that the first consumer counts as a new side and gets a fresh level.
    SG::tSymbolPos previous(-1, -1, -1, -1);
    int source = r;
    SG::tSection riserSum;
    int strandInHand = -1;
    double level = 0;
    for (int e = chain.findActiveFrom(0, false); e >= 0; e = chain.nextActive(e)) {
        if (e == r || !chain.entities[e].symbol)
            continue;
        SG::tSymbol& symbol = *chain.entities[e].symbol;
        const SG::tSymbolPos& pos = symbol.drawState.pos;
        if (!pos.isValid())
            continue;
        const bool sameSide = previous.isValid() && previous.storey == pos.storey &&
                              previous.strand == pos.strand && previous.side == pos.side;
        if (!sameSide) {
            const int pair = pos.storey == home.storey ? 1 : 0;
            // On the manifold's own storey pair is 1 and the pipe lies 175 units higher than the
            // branch level less the lane offset; on other storeys that addition falls away.
            level = getBranchLevelAt(pos.storey, pos.strand, pair, pair, m) - getLaneOffset(m) +
                    (pair == 1 ? 175 * unit : 0.0);
            // A change of place ends a loop: the first consumer on a new side is fed from the
            // manifold even if the one before was looped.
            source = r;
        } else if (source == r) {
            // Pipes from the manifold to the same side step down by 33 units each; one that
            // continues from a looped consumer stays at its level.
            level -= 33 * unit;
        }
        if (pos.strand != strandInHand) {
            riserSum = SG::tSection();
            strandInHand = pos.strand;
        }
        // Adds the strand's section in the storey below when the consumers move to another storey
        // above the manifold. With the manifold in storey 0 and consumers in storeys 1 and 2, the
        // first carries the section of storey 0, the second those of 0 and 1. The last test keeps
        // the index from going below zero.
        if (pos.storey != previous.storey && pos.storey > home.storey && pos.storey > 0)
            riserSum.accumulate(document->getStrang(pos.storey - 1, pos.strand).Section);
        if (const ObjectId pipe = connectChainEntities(chain, source, e, level); !pipe.isNull()) {
            SG::tSection section = symbol.Section0;
            section.accumulate(symbol.Section1);
            section.accumulate(riserSum);
            registerPipeSection(m, section, pipe, -1);
            previous = pos;
        }
        source = getLoopFlag(symbol, m, loopDefault) != 0 ? e : r;
    }
}

// Loads the station's 2D file, inserts it and, if its data ask for it and flag is 0, breaks it up
// into parts on the trade layers. False is returned when the station has no readable data, or its
// block cannot be loaded or inserted; entityId is untouched then.
bool CSgDrawing::drawFlatStationBlock(SG::tSymbol& station, int flag)
{
    const CString& text = station.getWaterHeaterText();
    if (text.IsEmpty())
        return false;
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
    if (!tree)
        return false;
    // Whole leaf values: a path holds the field separator after its drive letter.
    auto leaf = [&](const char* name) {
        const basekit::CLeaf* found = tree->GetLeaf(name);
        return found ? found->GetValue() : CString();
    };
    CString path = leaf("BlockFile2D");
    // The stored path is used as it stands if the file is found there; the catalogue is asked only
    // after that fails.
    const bool exists = !path.IsEmpty() && host::dxf::findBlockFile(path.str(), {}).has_value();
    if (!exists && !leaf("CatId").IsEmpty()) {
        // A station file from a catalogue lies in a folder beside the catalogue's own; the
        // catalogue may have moved since the station was chosen.
        if (const tvxCatalogInfo* catalog =
                tvxCatalogManager::instance().findCatalogInfo(leaf("CatId"))) {
            // Keeps the last folder and the file name: C:\old\Stations\A.dwg becomes
            // Stations/A.dwg, which is resolved against the catalogue's present root. A path with
            // fewer than two separators has no such folder and stays unchanged.
            CString unified = path;
            unified.Replace('\\', '/');
            const int file = unified.ReverseFind('/');
            const int folder = file > 0 ? unified.Left(file).ReverseFind('/') : -1;
            if (folder >= 0)
                path = catalogkit::resolveCatalogPath(catalog->getStrRootPath(),
                                                      unified.Mid(folder + 1));
        }
    }
    bool mirror = false;
    const SG::tSymbolPos& pos = station.drawState.pos;
    // May choose another file for the side, so the block name has to be taken from the path after
    // this call. The mirror flag goes into the insertion scale.
    path = flatStationFileForSide(path, pos.side, mirror);
    CString name = path;
    name.Replace('\\', '/');
    name = name.Mid(name.ReverseFind('/') + 1);
    // Cuts at the last dot, so A.1.dwg gives A.1. A dot in first place is left alone, as cutting
    // there would give an empty name.
    if (const int dot = name.ReverseFind('.'); dot > 0)
        name = name.Left(dot);
    const ObjectId block = path.IsEmpty() ? ObjectId() : BlockDefLoad(path, name);
    if (block.isNull()) {
        CLogger::Write("Scheme", "no flat station block %s", path.GetString());
        return false;
    }
    const SG::tSymbolProps props = getSymbolProps(station);
    SG::tSymbolDrawState& state = station.drawState;
    ObjectId reference = TarvexInsert(block, state.insertionPoint, 0.0,
                                      getSymbolScale(props.UseSymbolFactor, mirror ? 1 : 0),
                                      Vector3d::kZAxis, layerNameOf(state.layerId));
    if (reference.isNull())
        return false;
    if (flag == 0 && tree->GetIntLeafValue(nullptr, "Explode") != 0) {
        // The ids of the parts are kept in the symbol's draw data, which may not exist yet.
        if (!state.drawData)
            state.drawData = std::make_unique<SG::tSymbolDrawData>();
        std::vector<ObjectId>& parts = state.drawData->ids;
        if (explodeBlockWithoutAttDefs(reference, parts)) {
            std::vector<ObjectId> leftovers;
            moveEntitiesToTradeLayers(parts, state.layerId, leftovers);
            // Parts that found no trade layer are erased from the drawing.
            for (const ObjectId& id : leftovers)
                ElementLoeschen(id);
            ObjectId station2d;
            ObjectId floorHeating;
            for (const ObjectId& id : parts)
                if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
                    if (host::db::ObjectPtr<host::db::BlockTableRecord> def(
                            ref->blockTableRecord());
                        def) {
                        const CString named(def->name().c_str());
                        // The first block reference whose definition name contains HS_TE stands
                        // for the station, and the first with FBH for the floor heating. One that
                        // matches both goes to the station while that is still open.
                        if (station2d.isNull() && named.Find("HS_TE") >= 0)
                            station2d = id;
                        else if (floorHeating.isNull() && named.Find("FBH") >= 0)
                            floorHeating = id;
                    }
            if (!station2d.isNull()) {
                // The part takes the place of the whole insertion, which is erased; from here on
                // reference names the part.
                ElementLoeschen(reference);
                reference = station2d;
                if (!floorHeating.isNull()) {
                    FlatStation::passFlatStationFbhData(*tree, floorHeating);
                    tvxLayerUtil::setLayername(floorHeating, FrameworkHelpers::GetLayerNameFor(
                                                                 "H", "SYMBOLE", "$OHNE$", true));
                }
            }
        }
    }
    // Comes after the break-up on purpose: the data and entityId must go to the reference that
    // remains, since the first insertion may be erased by now.
    FlatStation::storeFlatStationData(*tree, reference);
    state.entityId = reference;
    addCreatedId(reference);
    return true;
}
