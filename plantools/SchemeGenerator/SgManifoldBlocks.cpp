// The manifold, bend and gas blocks of a scheme: the outlet blocks of manifolds and floor
// manifolds, the bends on risers, and the gas shut-off and meter blocks.
#include "plantools/SchemeGenerator/SgDrawing.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgBlockNames.h"
#include "plantools/SchemeGenerator/SgDrawData.h"
#include "plantools/SchemeGenerator/SgSymbolXData.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLogger.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/XData.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// With no strands drawn there is nothing to connect, so the engine is left untouched. Otherwise
// the reset goes to the one shared engine instance, and settings made on it before this call must
// be made again afterwards.
bool CSgDrawing::beginChainDrawing()
{
    if (drawnStrands.empty())
        return false;
    CConnEngine::getInstance()->resetDefaults();
    return true;
}

// Counts the outlets a manifold needs for one medium by looking at its neighbours in the chain. A
// looped consumer passes the medium on, so the next one needs no outlet of its own. For a chain A,
// manifold, B, C with B looped, A and B count and C hangs on B, which gives 2.
int CSgDrawing::countManifoldOutlets(const SG::tSymbolChain& chain, const SG::tSymbol& manifold,
                                     int medium) const
{
    const int loopDefault = document->settings.LoopConnection;
    auto looped = [&](const SG::tSymbol* s) {
        return s && getLoopFlag(*s, medium, loopDefault) != 0;
    };
    std::vector<const SG::tSymbol*> elements;
    for (const SG::tSymbolEntity& entity : chain.entities)
        if (entity.kind == SG::tSymbolEntity::kSymbol && entity.symbol)
            elements.push_back(entity.symbol);
    int count = 0;
    // The search compares addresses, so the manifold passed in must be the very object the chain
    // points to. A copy of it would end up in the branch for chains without the manifold.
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
    // The two directions are counted separately: `before` starts empty for each, so the nearest
    // neighbour on either side counts whatever its loop flag. The manifold's own loop flag is not
    // consulted.
    for (int step : {-1, 1}) {
        const SG::tSymbol* before = nullptr;
        for (std::ptrdiff_t i = at + step; i >= 0 && i < std::ssize(elements); i += step) {
            if (!before || !looped(before))
                ++count;
            before = elements[static_cast<std::size_t>(i)];
        }
    }
    return count;
}

// Chooses the block by connection type, medium and outlet count, shifts it from the manifold's
// insertion point into the medium's lane and records the reference in the armature data. A null
// result means that no block was found or the insert failed; the recorded blockId is then
// unchanged.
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
        // These two connection types have a fixed pair of outlets. For the others the medium's
        // sub-chain is counted, and the count stays 0 when the armature, its medium record or the
        // sub-chain is missing.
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
    // Only an unrotated block is shifted. With any other rotation it lands exactly on the
    // insertion point, and `drop` has no effect.
    if (rotation == 0.0) {
        const double direction = side == 0 ? -1.0 : 1.0;
        const double offset = getLaneOffset(medium);
        const int lane = SG::getMediumLane(medium);
        // Side 0 has direction -1, so subtracting moves the block towards positive x, and side 1
        // moves the other way. With an offset of 50, side 0 goes 50 right and side 1 goes 50 left,
        // while both go down by 50 plus the drop.
        at.x -= direction * offset;
        at.y -= offset + drop;
        if (!plastic && lane == 1)
            at.x -= 30 * unit * direction;
        // This adds to the sideways step above: in a heating scheme a standard block in lane 1
        // moves 30 units both sideways and down, while one in lane 2 only moves down.
        if (document->getTrade() == CSgFiler::kHeating && lane > 0)
            at.y -= 30 * unit;
        // The position is tested first because the strand cell is looked up with it. A water meter
        // on side 0 cancels the upward move; one on side 1 does not.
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

// Puts one block into each lane of the symbol's strand that carries a suitable medium and returns
// how many were inserted. Unlike insertManifoldBlock it uses the single-outlet standard block for
// all lanes, without counting a chain, and applies neither a drop nor a rotation.
int CSgDrawing::insertManifoldLaneBlocks(SG::tSymbol& symbol)
{
    const SG::tSymbolPos& pos = symbol.drawState.pos;
    if (pos.strand < 0 || pos.strand >= document->getStrangCount())
        return 0;
    const int connType = getConnTypeIndex(symbol.BlockName);
    const int side = pos.side == 1 ? 1 : 0;
    const double direction = side == 0 ? -1.0 : 1.0;
    const CString standardName = manifoldOutletBlockName(side, 1);
    const ObjectId standard = BlockDefLoad(fittingsFolder + standardName + ".dwg", standardName);
    const ObjectId plastic = getSymbolBlock("pex_starr", false);
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol);
    // The references are recorded in the armature data, so without it nothing is inserted.
    if (!armature)
        return 0;
    int inserted = 0;
    const SG::tStrangData& data = document->strangData(pos.strand);
    for (int lane = 0; lane < 3; ++lane) {
        const int medium = data.lanes[lane].medium;
        // Media 1, 2 and 8 to 32 pass. An empty lane has medium 0 and is skipped here, as are 4
        // and anything above 32.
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
        // Here the lane is the array index, while insertManifoldBlock asks getMediumLane. Both
        // give the same shift as long as the lanes are filled through getLane.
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

// Needs a medium record with both a sub-chain and a connection, since the chain gives the outlet
// count and the connection gives the place. The reference is only returned, not stored in the
// record.
ObjectId CSgDrawing::insertFloorManifoldBlock(SG::tSymbol& floorManifold, int medium)
{
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(floorManifold);
    SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(medium) : nullptr;
    if (!record || !record->subChain)
        return {};
    const int outlets = countManifoldOutlets(*record->subChain, floorManifold, medium);
    const CString name = floorManifoldBlockName(medium, outlets);
    // No name with no outlets is the normal case of nothing to draw, so only a name missing for a
    // positive count is logged.
    if (name.IsEmpty()) {
        if (outlets > 0)
            CLogger::Write("Scheme", "a floor manifold has no outlet block for medium %d", medium);
        return {};
    }
    if (record->connections.empty())
        return {};
    Point3d at = record->connections.front()->points[0];
    // Starting from (500, 800) with a unit of 1, medium 8 goes to (600, 700) and every other
    // medium to (400, 700).
    at.x += (medium == 8 ? 100 : -100) * unit;
    at.y -= 100 * unit;
    const ObjectId block = BlockDefLoad(fittingsFolder + name + ".dwg", name);
    if (block.isNull())
        return {};
    return TarvexInsert(block, at, 0.0, unitScale, Vector3d::kZAxis,
                        layerNameOf(floorManifold.drawState.layerId));
}

// Sets a bend into each riser lane that passes the bend level of a storey marked with DrawR90, and
// splits the pipe there. It works on drawnStrands and the lanes' runs, so the risers must have
// been drawn before.
int CSgDrawing::insertRiserBends()
{
    const CString name = riserBendBlockName(document->getTrade());
    if (name.IsEmpty())
        return 0;
    const double size = 17.5 * unit;
    int inserted = 0;
    for (int strand : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(strand);
        // The last storey is left out, so a scheme of one storey gets no bends.
        for (int j = 0; j + 1 < storeyCount; ++j) {
            if (!document->getStrang(j, strand).DrawR90)
                continue;
            // The level lies five block sizes, 87.5 units, below the storey's top level: with a
            // unit of 1 and a top level of 2800 it is 2712.5.
            const double e = document->getStorey(j).runtime[kTopLevel] - size * 10 * 0.5;
            for (SG::tStrangLane& lane : data.lanes) {
                if (lane.medium == 0 || lane.run.empty())
                    continue;
                const tLineSeg riser = lane.getRun();
                const double low = std::min(riser.m_start.y, riser.m_end.y);
                const double high = std::max(riser.m_start.y, riser.m_end.y);
                // The level may miss either end of the riser by just under one unit and still
                // count as on it.
                if (!(e > low - unit && e < high + unit))
                    continue;
                Point3d at(riser.m_start.x, e, 0);
                double factor = size / halfSymbolScale.sy;
                fitLabelToSegment(lane, at, 175 * unit, factor);
                const ObjectId block = getSymbolBlock(name, false);
                // The block name is the same for every lane, so a missing block ends the whole
                // run, and the bends already inserted stay counted.
                if (block.isNull())
                    return inserted;
                // The factor was divided by the half scale's y part, so with equal x and y parts
                // and an unchanged factor, s is simply `size`.
                const double s = halfSymbolScale.sx * factor;
                const ObjectId id =
                    TarvexInsert(block, at, std::numbers::pi / 2, {s, s, s}, Vector3d::kZAxis,
                                 getSymbolLayer(lane.medium, true, j));
                if (id.isNull())
                    continue;
                ++inserted;
                addCreatedId(id);
                // getRun ignores gaps, so the segment that really holds the level is searched
                // here. Segments that belong to no entity group are passed over, and the search
                // ends at the first match even if the split fails. If none matches, the bend stays
                // in the drawing without a split.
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
    host::geom::Scale3d scale{k, k, k};
    // A negative x scale mirrors the block along its own x axis, before the rotation turns it.
    if (form == 0 && sideFlag == 0)
        scale.sx = -scale.sx;
    return TarvexInsert(block, at, rotation, scale, Vector3d::kZAxis,
                        getSymbolLayer(8192, true, 0));
}

ObjectId loadGasMeterBlock(const SG::tGasMeterData& data, bool vertical)
{
    const CString file = gasMeterFileName(data, vertical);
    // Cuts off the four characters of the extension, so "abc.dwg" gives "abc". The file name must
    // therefore end in a dot and three letters.
    const CString name = file.Left(file.GetLength() - 4);
    // A meter block the drawing already holds is used as it is.
    if (const ObjectId known = getBlockDefId(name); !known.isNull())
        return known;
    return BlockDefLoad(schemeDataFolder(DllModule::eStdData) + "GasMeter/" + file, name);
}
