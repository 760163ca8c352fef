// The house connection row: each armature is set at its distance from the outlet of the one
// before it and piped to it, in the direction away from the strand.
#include "plantools/SchemeGenerator/drawing/CSgHouseConnection.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnTrinkw.h"

#include <numbers>

#include <utility>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Builds the house connection as a row of armatures leading away from the strand, and the garden
// branch that may rise from it. prepare() must come first, as it fixes the drawing and the side;
// draw() then sets the fixed row or, for Swiss variants, a row chosen by the symbol's data. Both
// go through insertArmature(), which moves `current` on to the outlet of each block so that the
// next offset starts there. drawSwissRow() only lays out gardenBranch; drawGardenBranch() draws it
// later, up to its target.
CString pickBySide(int side, const CString& left, const CString& right)
{
    if (side == 0)
        return left;
    if (side == 1)
        return right;
    return {};
}

// Once prepared, further calls keep the first owner and side. With a reference, the order of the
// two positions replaces the symbol's own side, and an equal position gives side 1.
bool CSgHouseConnection::prepare(CSgDrawing* owner, SG::tSymbol& symbol,
                                 const SG::tSymbol* reference)
{
    if (isPrepared())
        return true;
    drawing = owner;
    side = symbol.drawState.pos.side;
    if (reference)
        side = SG::tSymbolPos::compareOrder(symbol.drawState.pos, reference->drawState.pos) >= 0
                   ? 1
                   : 0;
    return isPrepared();
}

// Side 0 runs towards negative x and any other side towards positive x. Offsets are multiplied by
// this vector, so they are given as positive distances.
Vector3d CSgHouseConnection::direction() const
{
    return Vector3d(side == 0 ? -1.0 : 1.0, 0, 0);
}

// Inserts the block, pipes its inlet to the previous outlet and makes its own outlet the new
// `current`. If the block offers no free inlet or outlet, `current` stays where it was and the
// next armature is measured from there.
ObjectId CSgHouseConnection::insertArmature(SG::tSymbol& symbol, const Point3d& point,
                                            double rotation, const CString& blockName,
                                            double factor)
{
    // The armature joins the list before its block is known, so a missing block leaves an entry
    // without media. draw() checks for this when it looks for the last block.
    armatures.push_back(std::make_unique<SgDraw::tArmature>());
    SgDraw::tArmature& armature = *armatures.back();
    const ObjectId block =
        drawing->insertArmatureBlock(symbol, blockName, point, rotation, factor, medium);
    if (block.isNull())
        return {};
    SgDraw::tArmature::tMedium& record = *armature.getMedium(medium, true);
    record.blockId = block;
    armature.ids.push_back(block);
    ids.push_back(block);
    drawing->getConnections(block, medium, 1, record.connections);

    // The first armature starts from the symbol's own connection, which draw() makes `current`,
    // and later ones from the outlet before them.
    const Point3d from = current ? current->data.position : point;
    SG::tAttrConn* inlet = nearestFreeConnection(record.connections, from);
    if (!inlet)
        return block;
    // A block whose inlet sits on the previous outlet needs no pipe between them.
    if (!inlet->data.position.isEqualTo(from)) {
        const ObjectId pipe = addLineOnLayer(from, inlet->data.position, drawing->currentPipeLayer);
        if (!pipe.isNull()) {
            ids.push_back(pipe);
            // Both ends are mapped to the same pipe, so it can be found from either connection.
            drawing->connectionPipes[inlet] = pipe;
            if (current)
                drawing->connectionPipes[current] = pipe;
        }
    }
    // The inlet has to be marked used before the outlet is looked up, otherwise that search for a
    // free connection could return the inlet again.
    inlet->used = 1;
    CConnEngine::getInstance()->setConnectionUsed(inlet->data, 1);
    // The search point lies 500 units past the inlet in the row's direction, which favours the
    // connection on the far side of the block.
    SG::tAttrConn* outlet = nearestFreeConnection(
        record.connections, inlet->data.position + direction() * (500 * drawing->unit));
    if (outlet) {
        outlet->points[0] = outlet->data.position;
        record.current = current = outlet;
    }
    return block;
}

// Returns false when not prepared or, outside the Swiss variants, for a block name without a row.
// The extents are collected in drawing coordinates and shifted to the insertion point at the end.
bool CSgHouseConnection::draw(SG::tSymbol& symbol, bool noCalculation)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    state.extents = host::geom::Extents3d();
    ids.clear();
    if (!isPrepared())
        return false;
    drawing->currentPipeLayer = drawing->getPipeLayer(medium, state.pos.storey, true);
    const Point3d origin = state.insertionPoint;
    // The walk starts on the symbol's own connection, set to the insertion point, so the first
    // offset is measured from there.
    current = state.getAttrConn(medium, true);
    current->data.position = current->points[0] = origin;

    const CString& name = symbol.BlockName;
    const double u = drawing->unit;
    const Vector3d d = direction();
    ObjectId meter;
    if (drawing->getDocument()->useSwissVariants()) {
        drawSwissRow(symbol, origin, noCalculation);
    } else {
        std::vector<std::pair<CString, double>> row;
        if (name == "HouseConnection")
            row = {{"S_VALVE", 200},
                   {"S_FILTER", 256},
                   {"S_NONRETURN_VALVE_COMB", 178},
                   {pickBySide(side, "S_HWZ_L", "S_HWZ_R"), 150}};
        else if (name == "EN806_HouseConnection")
            row = {{"EN806_6_3_1", 200},
                   {"EN806_6_7_10", 287},
                   {"EN806_6_6_5", 200},
                   {pickBySide(side, "EN806_HWZ", "EN806_HWZ_R"), 150}};
        else
            return false;
        // Offsets run from the previous outlet, not from the origin. On side 0 with unit 1 and the
        // origin at x 1000, S_VALVE goes to x 800 and S_FILTER 256 to the left of the valve's
        // outlet.
        for (const auto& [block, offset] : row)
            insertArmature(symbol, current->data.position + d * (offset * u), 0.0, block, 1.0);
    }
    // The meter closes the row, so the last armature's block stands for the whole symbol as its
    // entity. If that block is missing, the entity id stays null.
    if (!armatures.empty() && !armatures.back()->media.empty())
        if (const SgDraw::tArmature::tMedium* last = armatures.back()->findMedium(medium))
            meter = last->blockId;

    state.entityId = meter;
    state.extents.addPoint(origin);
    host::geom::Extents3d box;
    if (getBlockReferenceExtents(meter, box)) {
        state.extents.addPoint(box.minPoint());
        state.extents.addPoint(box.maxPoint());
    }
    translateExtents(state.extents, Point3d() - origin);
    return true;
}

// Each optional part moves the row on by its own offset, while `c` carries the extra gap that an
// SVGW_EH block leaves for the next part and drops to 0 once used. Data of an unexpected length is
// ignored in favour of the defaults.
void CSgHouseConnection::drawSwissRow(SG::tSymbol& symbol, const Point3d& origin,
                                      bool noCalculation)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    const CString& n = symbol.BlockName;
    const double u = drawing->unit;
    const double k = 25 * u;
    const Vector3d d = direction();
    SG::tHouseConnData data;
    if (symbol.getDataLength() == static_cast<int>(sizeof(SG::tHouseConnData)))
        data = *symbol.getHouseConnData();

    // Without a calculation module, handOver() does nothing and the row is drawn all the same.
    CQxRnTrinkw* calculation = noCalculation ? nullptr : CSgDrawingSanitary::getCalcModule();
    ObjectId last;
    auto insert = [&](const CString& block, double offset) {
        last = insertArmature(symbol, current->data.position + d * offset, 0.0, block, 1.0);
        host::geom::Extents3d box;
        if (getBlockReferenceExtents(last, box)) {
            state.extents.addPoint(box.minPoint());
            state.extents.addPoint(box.maxPoint());
        }
        return !last.isNull();
    };
    // The calculation gets the values of the armature just inserted.
    auto handOver = [&](std::vector<float> values) {
        if (calculation && !last.isNull())
            calculation->setArmatureValues(last.handle().toString().c_str(), values);
    };
    const float reducerValues[] = {static_cast<float>(data.getReducerPressureDrop()),
                                   static_cast<float>(data.getReducerSetting())};
    bool inserted = false;
    double c = 0;
    if (data.last != 0) {
        // With unit 1, k is 25 and this offset is 100 + 366.67 = 466.67. The part after it then
        // starts with c = 200.
        inserted = insert("SVGW_EH", 100 * u + 14.66665 * k) || inserted;
        c = 200;
    }
    // Full length allowed for the filter and reducer blocks, of which half goes into the offset.
    // For HouseConnection with unit 1, b is 250, so after an SVGW_EH block the next one sits at
    // 100 + 200 + 125 = 425.
    const double b = n == "HouseConnection" ? 10 * k : (n == "EN806_HouseConnection" ? 8 * k : 0);
    // Forgets the SVGW_EH block, so that handOver() cannot give it the reducer values when no
    // reducer block is inserted for this name.
    last = ObjectId();
    if (data.filterReducerUnit == 0) {
        if (n == "HouseConnection")
            inserted = insert("SIA410_FILTER_DRV", (100 + c) * u + b / 2) || inserted;
        else if (n == "EN806_HouseConnection")
            inserted = insert("EN806_FILTER_DRV", (200 + c) * u + b / 2) || inserted;
        handOver({reducerValues[0], reducerValues[1]});
        c = 0;
    } else if (data.filterReducerUnit == 1) {
        if (data.reducer != 0) {
            last = ObjectId();
            if (n == "HouseConnection")
                inserted = insert("SIA410_DRV", (100 + c) * u + b / 2) || inserted;
            else if (n == "EN806_HouseConnection")
                inserted = insert("EN806_6_3_12", (200 + c) * u + b / 2) || inserted;
            handOver({reducerValues[0], reducerValues[1]});
            c = 0;
        }
        if (data.filter != 0) {
            inserted = insert("EN806_6_7_10", (c + 100) * u + 7.5 * k) || inserted;
            c = 0;
        }
    }
    auto* sanitary = dynamic_cast<CSgDrawingSanitary*>(drawing);
    if (sanitary && !sanitary->gardenValves.empty()) {
        // The gap is 150 units after an inserted part or when there are no main manifolds,
        // otherwise 0. With c at 200 and an inserted part, the branch starts 350 units on; with
        // both at 0 it starts right at `current` and needs no pipe.
        const double C = inserted || sanitary->mainManifolds.empty() ? 150 : 0;
        const Point3d start = current->data.position + d * ((C + c) * u);
        gardenBranch = std::make_unique<tLineSeg>(start, start + Vector3d(0, 400 * u, 0));
        if (C + c > 0) {
            const ObjectId pipe =
                addLineOnLayer(current->data.position, start, drawing->currentPipeLayer);
            if (!pipe.isNull())
                ids.push_back(pipe);
            // Moves the connection itself to the branch point, so the booster or meter is measured
            // and piped from there.
            current->data.position = current->points[0] = start;
        }
        c = 0;
    }
    if (data.booster != 0) {
        insert("SVGW_DEA", (c + 150) * u + 16.01175 * k);
        handOver({static_cast<float>(data.getBoosterLift())});
        c = 0;
    }
    CString meter;
    if (n == "HouseConnection")
        meter = pickBySide(side, "SIA410_HWZ_L", "SIA410_HWZ_R");
    else if (n == "EN806_HouseConnection")
        meter = pickBySide(side, "EN806_HWZ", "EN806_HWZ_R");
    insert(meter, (c + 150) * u);
    // If nothing was inserted before the garden branch, its start was written into the symbol's
    // own connection. This puts that connection back to the insertion point, where the strand
    // joins it.
    current = state.getAttrConn(medium, true);
    current->data.position = current->points[0] = origin;
    handOver({static_cast<float>(data.mode), static_cast<float>(data.minPressure),
              static_cast<float>(data.pipeLoss), static_cast<float>(data.meterLoss)});
}

// Needs gardenBranch to exist with its final end point, as the line is drawn from it at once.
// `upperPiece` receives the pipe above the drain and is left as passed in if the drain or the
// branch line could not be created.
void CSgHouseConnection::drawBranchWithDrain(SG::tSymbol& symbol, ObjectId& upperPiece)
{
    tLineSeg& branch = *gardenBranch;
    branch.m_id = addLineOnLayer(branch.m_start, branch.m_end, drawing->currentPipeLayer);
    if (!branch.m_id.isNull())
        ids.push_back(branch.m_id);
    const Point3d at = branch.m_start + Vector3d(0, 200 * drawing->unit, 0);
    const ObjectId drain = drawing->insertArmatureBlock(symbol, "S_VALVE_W_DRAIN", at,
                                                        std::numbers::pi / 2, 1.0, medium);
    if (drain.isNull())
        return;
    ids.push_back(drain);
    if (branch.m_id.isNull())
        return;
    // On success the branch is split at the drain and the new piece joins the entity list with the
    // others.
    if (drawing->insertBlockIntoPipe(drain, branch.m_id, upperPiece)) {
        ids.push_back(upperPiece);
        return;
    }
    // A drain reaching down to the branch's start leaves no piece below it: the branch itself
    // starts at the drain's upper point.
    ConnTypes::AttrArray points;
    CConnEngine::getInstance()->getConnections(drain, 0xFFFF, true, points);
    const int low = CConnEngine::findNearestConnection(points, branch.m_start);
    const int high = CConnEngine::findNearestConnection(points, branch.m_end);
    if (low < 0 || high < 0 || low == high ||
        !points[static_cast<std::size_t>(low)].position.isEqualTo(branch.m_start))
        return;
    // If the drain's lower point is at y 0 and its upper one at 400, a branch from 0 to 900 is
    // shortened to run from 400 to 900. No new pipe arises, so the branch's own id is returned as
    // the upper piece.
    branch.m_start = points[static_cast<std::size_t>(high)].position;
    if (branch.Write())
        upperPiece = branch.m_id;
}

// Returns 0 if no branch was laid out, if it has no length, or if the target is neither a pipe run
// end nor a manifold. Each target type sets the branch's end height before the branch is drawn.
int CSgHouseConnection::drawGardenBranch(SG::tSymbolChain& /*chain*/, SG::tSymbol& symbol,
                                         SG::tSymbolEntity& part)
{
    SG::tSymbol* t = part.symbol;
    if (!isPrepared() || !t || !gardenBranch ||
        gardenBranch->m_start.isEqualTo(gardenBranch->m_end))
        return 0;
    const double u = drawing->unit;
    tLineSeg& branch = *gardenBranch;
    const Point3d target = t->drawState.insertionPoint;
    ObjectId piece;
    std::vector<ObjectId> connecting;
    auto pipe = [&](const Point3d& from, const Point3d& to) {
        const ObjectId id = addLineOnLayer(from, to, drawing->currentPipeLayer);
        if (!id.isNull()) {
            ids.push_back(id);
            connecting.push_back(id);
        }
    };
    if (t->isType(SG::ePipeRunEnd)) {
        // The branch stops 115 units below the target, runs across and rises to it. For a target
        // at (1000, 900) with unit 1, the corner is at (1000, 785).
        branch.m_end.y = target.y - 115 * u;
        drawBranchWithDrain(symbol, piece);
        const Point3d corner(target.x, branch.m_end.y, branch.m_end.z);
        pipe(branch.m_end, corner);
        pipe(corner, target);
    } else if (t->isType(SG::eConnType)) {
        const ObjectId block = drawing->insertManifoldBlock(*t, medium, std::numbers::pi, 0.0);
        auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(*t);
        SgDraw::tArmature::tMedium* record = armature ? armature->getMedium(medium, true) : nullptr;
        host::db::ObjectPtr<host::db::BlockReference> reference(block);
        if (!record || !reference)
            return 0;
        // The probe sits at the branch's x and the manifold's height, so the nearest unused
        // generic connection is the one facing the branch.
        const Point3d probe(branch.m_start.x, reference->position().y, 0);
        reference.close();
        record->blockId = block;
        drawing->getConnections(block, medium, 1, record->connections);
        // Read for the cold water the branch carries, the block's generic points carry that
        // medium now: their tags still name them generic.
        CConnEngine* engine = CConnEngine::getInstance();
        auto generic = [engine](const SG::tAttrConn& c) {
            return (c.data.medium & 0x400) != 0 ||
                   (engine->getMediumTypeOfLayer(c.data.GetTag()) & 0x400) != 0;
        };
        SG::tAttrConn* conn = nullptr;
        for (auto& c : record->connections)
            if (!c->used && generic(*c) &&
                (!conn ||
                 c->data.position.distanceTo(probe) < conn->data.position.distanceTo(probe)))
                conn = c.get();
        if (!conn)
            return 0;
        // Ending the branch at the connection's height makes the pipe to it horizontal.
        branch.m_end.y = conn->data.position.y;
        drawBranchWithDrain(symbol, piece);
        pipe(branch.m_end, Point3d(conn->data.position.x, branch.m_end.y, 0));
        conn->used = 1;
    } else {
        return 0;
    }
    SG::tHouseConnData data;
    if (symbol.getDataLength() == static_cast<int>(sizeof(SG::tHouseConnData)))
        data = *symbol.getHouseConnData();
    // The 5LU pipe's distance to the basement ceiling is the length of the piece above the
    // drain; the other pipes of the branch then count as short.
    if (data.ceilingDistance > 0 && !piece.isNull() &&
        drawing->writeComponentValue(medium, data.ceilingDistance, piece)) {
        // Where the drain sits on the branch's start, the upper piece is the branch itself. It
        // must keep the ceiling distance just written, so it is not marked as short.
        if (branch.m_id != piece)
            drawing->writeTinyComponentValue(medium, branch.m_id);
        for (const ObjectId& id : connecting)
            drawing->writeTinyComponentValue(medium, id);
    }
    // The manifold's own sub-chain comes last, when the connection taken by the branch is already
    // marked used.
    if (t->isType(SG::eConnType))
        drawing->DrawArmatureSubChain(*t, medium);
    return 1;
}
