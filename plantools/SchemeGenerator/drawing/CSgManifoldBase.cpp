// What the multi-meters share: their flats, the order of their places and the pipes from a
// place to its flat.
#include "plantools/SchemeGenerator/drawing/CSgManifoldBase.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"

#include <algorithm>
#include <cfloat>

using host::db::ObjectId;
using host::geom::Point3d;

// Static helpers that keep no state of their own and work on the drawing and symbols passed in.
// One group collects the strands and storey cells a meter feeds and puts them in order. For each
// place a pipe is then taken across, and the end point it gives out is where riser and branches
// are attached. Apart from these, insertSocketArmature strings blocks along a pipe, one call per
// block, and hands the last outlet on in `current`, which all calls for one row must share.
SG::tRange CSgManifoldBase::servedStrands(CSgDrawing& drawing, const SG::tSymbol& symbol,
                                          int medium)
{
    const std::pair<int, int> range = drawing.getStrandRange(symbol.drawState.pos.strand, medium);
    SG::tRange served;
    served.extend(range.first);
    served.extend(range.second);
    return served;
}

std::vector<SG::tStrangPos> CSgManifoldBase::findMeterPlaces(CSgDrawing& drawing, int medium,
                                                             int excludedType)
{
    std::vector<SG::tStrangPos> places;
    CSgFiler* document = drawing.getDocument();
    const int strands = static_cast<int>(drawing.getDrawnStrands().size());
    for (int i = 0; i < strands && i < document->getStrangCount(); ++i)
        for (int storey = 0; storey < document->getStoreyCount(); ++storey) {
            SG::tStrang& cell = document->getStrang(storey, i);
            // One qualifying side is enough, and the break lists the cell once even when several
            // sides qualify. A symbol of the excluded type rules out only its own side.
            for (const SG::tStrangSide& side : cell.sides)
                if (side.symbols.GetSize() > 0 && !side.hasSymbol(excludedType)) {
                    places.push_back({storey, i});
                    break;
                }
        }
    // With no supplier for the medium either, the list stays empty, and prepareMeter then returns
    // false.
    if (places.empty()) {
        const std::vector<SG::tSymbol*>& suppliers = drawing.getSupplierList(medium);
        if (!suppliers.empty())
            places.push_back(
                {suppliers.front()->drawState.pos.storey, suppliers.front()->drawState.pos.strand});
    }
    return places;
}

bool CSgManifoldBase::comparePlaces(const SG::tStrangPos& a, const SG::tStrangPos& b)
{
    if (a.strand != b.strand)
        return a.strand < b.strand;
    // Equal places give false both ways, as std::stable_sort needs. Strand 2 storey 3 comes before
    // strand 2 storey 0, and both before strand 3.
    return a.storey > b.storey;
}

ObjectId CSgManifoldBase::drawAcross(CSgDrawing& drawing, tLineSeg& placePipe, int index,
                                     int earlier, double x, int medium, const SG::tSymbol& symbol,
                                     int strand, Point3d& end)
{
    const double u = drawing.unit;
    // This changes the caller's pipe, so a second call for the same place would lower it again.
    // Index 2 lowers the top by 140u.
    placePipe.m_end.y -= index * 70 * u;
    const Point3d top = placePipe.m_end;
    // The extra way goes on in the direction of travel: with u = 1, one earlier place and the top
    // at x = 1000, a target of 400 ends at 330 and a target of 2000 at 2070.
    const double toward = x >= top.x ? 1.0 : -1.0;
    end = Point3d(x + toward * earlier * 70 * u, top.y, top.z);
    const ObjectId across = addLineOnLayer(top, end, drawing.currentPipeLayer);
    drawing.registerPipeSection(medium,
                                drawing.getDocument()->getStrangData(strand).ManifoldSection,
                                across, symbol.drawState.pos.storey);
    return across;
}

void CSgManifoldBase::riseToBranches(CSgDrawing& drawing, const SG::tStrangPos& at, int medium,
                                     const Point3d& end, double fallback)
{
    CSgFiler* document = drawing.getDocument();
    SG::tStrang& cell = document->getStrang(at.storey, at.strand);
    // Marks "no branch found"; 0 would not do, as it could be a real height.
    double level = -DBL_MAX;
    // Lane 1 is tried before lane 0, and the first one that can be read ends the search, so at
    // most one branch per side is moved.
    for (SG::tStrangSide& side : cell.sides)
        for (int which : {1, 0}) {
            tLineSeg branch;
            if (!branch.Read(drawing.getLaneId(side, medium, which)))
                continue;
            const int edge = branch.GetNearestEdge(end);
            Point3d moved = branch.GetEdgePoint(edge);
            // Only x changes, so the branch end keeps its height.
            moved.x = end.x;
            branch.SetEdgePoint(edge, moved);
            branch.Write();
            level = std::max({level, branch.m_start.y, branch.m_end.y});
            break;
        }
    if (level == -DBL_MAX)
        level = fallback;
    SG::tStrangLane& lane = document->getStrangData(at.strand).getLane(medium);
    // The branches have already been moved at this point, even when there is no riser to follow
    // them.
    if (lane.run.empty())
        return;
    // A reference, so the assignment replaces the segment stored in the strand's lane.
    tLineSeg& riser = lane.run.front();
    riser = tLineSeg(end, Point3d(end.x, level, end.z));
    addLineOnLayer(riser.m_start, riser.m_end, drawing.currentPipeLayer);
    riser.m_id = ObjectId();
}

bool CSgManifoldBase::chainsReach(CSgDrawing& drawing, int medium,
                                  const std::function<bool(const SG::tSymbolEntity&)>& match)
{
    // The medium is checked here as well because the further chains are not fetched by medium.
    auto reaches = [&](const SG::tSymbolChain& chain) {
        if (chain.medium != medium)
            return false;
        for (const SG::tSymbolEntity& e : chain.entities)
            if (e.isActive() && match(e))
                return true;
        return false;
    };
    for (const auto& chain : drawing.getChainList(medium))
        if (chain && reaches(*chain))
            return true;
    for (const auto& chain : drawing.getExtraChains())
        if (chain && reaches(*chain))
            return true;
    return false;
}

ObjectId CSgManifoldBase::insertSocketArmature(CSgDrawing& drawing, SG::tSymbol& manifold,
                                               std::vector<std::unique_ptr<SG::tSymbol>>& armatures,
                                               int medium, const tLineSeg& pipe,
                                               SG::tAttrConn*& current, const Point3d& point,
                                               double rotation, const CString& blockName,
                                               double factor, const SG::tSection* section)
{
    auto record = std::make_unique<SG::tSymbol>();
    record->setBlockName(blockName);
    record->drawState.insertionPoint = point;
    record->drawState.layerId = manifold.drawState.layerId;
    SG::tSymbol& armature = *record;
    // The record joins the row before its block is inserted, so a missing block leaves a record
    // without connections and `current` as it was. The reference stays valid because the vector
    // owns the record by pointer.
    armatures.push_back(std::move(record));
    const ObjectId block =
        drawing.insertArmatureBlock(armature, blockName, point, rotation, factor, medium);
    if (block.isNull())
        return {};
    armature.drawState.entityId = block;
    std::vector<std::unique_ptr<SG::tAttrConn>> points;
    drawing.getConnections(block, medium, 1, points);
    // The record takes over the connections, so `current` may point into them after this call for
    // as long as the record lives.
    armature.drawState.attrConns =
        std::make_unique<std::vector<std::unique_ptr<SG::tAttrConn>>>(std::move(points));
    auto& list = *armature.drawState.attrConns;

    const Point3d bottom = pipe.m_start;
    SG::tAttrConn* inlet = nearestFreeConnection(list, bottom);
    if (!inlet)
        return block;
    const Point3d from = current ? current->data.position : bottom;
    // A block whose inlet sits on the point before needs no pipe to it.
    if (!from.isEqualTo(inlet->data.position)) {
        const ObjectId line = addLineOnLayer(from, inlet->data.position, drawing.currentPipeLayer);
        drawing.connectionPipes[inlet] = line;
        if (section)
            drawing.recordSection(medium, *section, line, false);
    }
    // Marked before the outlet is searched, so that the inlet is no longer free and cannot be
    // found again as its own outlet.
    inlet->used = 1;
    CConnEngine::getInstance()->setConnectionUsed(inlet->data, 1);
    host::geom::Vector3d up = pipe.m_end - bottom;
    up = up.length() > 0 ? up / up.length() : host::geom::Vector3d(0, 1, 0);
    // The search point lies 500u beyond the inlet along the pipe, so a connection on the far side
    // of the block is preferred to one beside the inlet.
    SG::tAttrConn* outlet =
        nearestFreeConnection(list, inlet->data.position + up * (500 * drawing.unit));
    if (outlet) {
        outlet->points[0] = outlet->data.position;
        outlet->points[1] = pipe.m_end;
        current = outlet;
    }
    return block;
}
