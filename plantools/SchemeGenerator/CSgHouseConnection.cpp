// The house connection row: each armature is set at its distance from the outlet of the one
// before it and piped to it, in the direction away from the strand.
#include "plantools/SchemeGenerator/CSgHouseConnection.h"

#include "plantools/SchemeGenerator/CSgDrawingSanitary.h"
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDrawing.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/EntityOps.h"

#include <utility>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// A side other than 0 or 1 gives an empty name, whereas direction() treats any side except 0 as
// rightward.
CString pickBySide(int side, const CString& left, const CString& right)
{
    if (side == 0)
        return left;
    if (side == 1)
        return right;
    return {};
}

// Once isPrepared() holds, a further call changes neither the drawing nor the side, so the
// reference passed in the first successful call decides which way the row grows.
bool CSgHouseConnection::prepare(CSgDrawing* owner, SG::tSymbol& symbol,
                                 const SG::tSymbol* reference)
{
    if (isPrepared())
        return true;
    drawing = owner;
    side = symbol.drawState.pos.side;
    // With a reference the symbol's own side is overridden: a symbol that sorts before it gets
    // side 0 and grows to the left, while one that sorts after it or equal to it gets side 1.
    if (reference)
        side = SG::tSymbolPos::compareOrder(symbol.drawState.pos, reference->drawState.pos) >= 0
                   ? 1
                   : 0;
    return isPrepared();
}

Vector3d CSgHouseConnection::direction() const
{
    return Vector3d(side == 0 ? -1.0 : 1.0, 0, 0);
}

// Places one block and extends the chain held in current: the pipe runs from the old outlet to the
// new inlet, then the new outlet becomes current. The returned id is null when the block could not
// be inserted; a block without a free inlet is still returned, but current stays where it was.
ObjectId CSgHouseConnection::insertArmature(SG::tSymbol& symbol, const Point3d& point,
                                            double rotation, const CString& blockName,
                                            double factor)
{
    // The entry is added before the block exists, so a failed insertion leaves an armature without
    // a medium record at the end; draw() checks for that. Holding it by pointer keeps its address
    // fixed while the list grows.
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

    const Point3d from = current ? current->data.position : point;
    SG::tAttrConn* inlet = nearestFreeConnection(record.connections, from);
    if (!inlet)
        return block;
    // A block whose inlet sits on the previous outlet needs no pipe between them.
    if (!inlet->data.position.isEqualTo(from)) {
        // The pipe is filed under both of its ends. For the first armature that includes the
        // symbol's own connection, which is how CSgMultiWaterCounter::connectHouseConnection()
        // finds this pipe.
        const ObjectId pipe = addLineOnLayer(from, inlet->data.position, drawing->currentPipeLayer);
        if (!pipe.isNull()) {
            ids.push_back(pipe);
            drawing->connectionPipes[inlet] = pipe;
            if (current)
                drawing->connectionPipes[current] = pipe;
        }
    }
    // The inlet has to be taken before the next search, or the search for a free outlet could
    // return it again.
    inlet->used = 1;
    CConnEngine::getInstance()->setConnectionUsed(inlet->data, 1);
    // The search point lies 500 units beyond the inlet, so the connection furthest along the row
    // wins. With unit 1, side 1 and the inlet at x 1000 it is x 1500: a connection at 1100 is 400
    // away and beats one at 1020, which is 480 away.
    SG::tAttrConn* outlet = nearestFreeConnection(
        record.connections, inlet->data.position + direction() * (500 * drawing->unit));
    if (outlet) {
        outlet->points[0] = outlet->data.position;
        record.current = current = outlet;
    }
    return block;
}

bool CSgHouseConnection::draw(SG::tSymbol& symbol, bool /*noCalculation*/)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    state.extents = host::geom::Extents3d();
    ids.clear();
    if (!isPrepared())
        return false;
    drawing->currentPipeLayer = drawing->getPipeLayer(medium, state.pos.storey, true);
    const Point3d origin = state.insertionPoint;
    // The symbol's own connection starts the chain at the insertion point, so the first offset is
    // measured from there.
    current = state.getAttrConn(medium, true);
    current->data.position = current->points[0] = origin;

    const CString& name = symbol.BlockName;
    const double u = drawing->unit;
    const Vector3d d = direction();
    ObjectId meter;
    if (drawing->getDocument()->useSwissVariants()) {
        drawSwissRow(symbol, origin);
    } else {
        // Offsets are distances from the previous outlet, not from the origin. With unit 1 and
        // side 1, the valve goes to x 200; if its outlet lies at 250, the filter follows at 506.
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
        // The position is read anew on each pass because insertArmature() moves current.
        for (const auto& [block, offset] : row)
            insertArmature(symbol, current->data.position + d * (offset * u), 0.0, block, 1.0);
    }
    // The last armature stands for the whole symbol as its entity; if its insertion failed, the id
    // stays null.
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
    // The box is stored relative to the insertion point: with the origin at x 1000, a right edge
    // at 1775 becomes 775.
    translateExtents(state.extents, Point3d() - origin);
    return true;
}

void CSgHouseConnection::drawSwissRow(SG::tSymbol& symbol, const Point3d& origin)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    const CString& n = symbol.BlockName;
    const double u = drawing->unit;
    const double k = 25 * u;
    const Vector3d d = direction();
    SG::tHouseConnData data;
    // A payload of any other size is ignored and the defaults of tHouseConnData apply.
    if (symbol.getDataLength() == static_cast<int>(sizeof(SG::tHouseConnData)))
        data = *symbol.getHouseConnData();

    // Here the offset is already scaled by the unit, unlike the table in draw(), and each block's
    // own box widens the extents.
    auto insert = [&](const CString& block, double offset) {
        const ObjectId id =
            insertArmature(symbol, current->data.position + d * offset, 0.0, block, 1.0);
        host::geom::Extents3d box;
        if (getBlockReferenceExtents(id, box)) {
            state.extents.addPoint(box.minPoint());
            state.extents.addPoint(box.maxPoint());
        }
        return !id.isNull();
    };
    bool inserted = false;
    // Extra distance owed to the next armature after SVGW_EH; whichever step uses it sets it back
    // to 0. With unit 1 and HouseConnection, SIA410_FILTER_DRV then sits at 300 + 125 = 425
    // instead of 225.
    double c = 0;
    if (data.last != 0) {
        // The call stands left of the || so that it runs even when inserted is already true.
        inserted = insert("SVGW_EH", 100 * u + 14.66665 * k) || inserted;
        c = 200;
    }
    const double b = n == "HouseConnection" ? 10 * k : (n == "EN806_HouseConnection" ? 8 * k : 0);
    if (data.filterReducerUnit == 0) {
        if (n == "HouseConnection")
            inserted = insert("SIA410_FILTER_DRV", (100 + c) * u + b / 2) || inserted;
        else if (n == "EN806_HouseConnection")
            inserted = insert("EN806_FILTER_DRV", (200 + c) * u + b / 2) || inserted;
        c = 0;
    } else if (data.filterReducerUnit == 1) {
        if (data.reducer != 0) {
            if (n == "HouseConnection")
                inserted = insert("SIA410_DRV", (100 + c) * u + b / 2) || inserted;
            else if (n == "EN806_HouseConnection")
                inserted = insert("EN806_6_3_12", (200 + c) * u + b / 2) || inserted;
            c = 0;
        }
        if (data.filter != 0) {
            inserted = insert("EN806_6_7_10", (c + 100) * u + 7.5 * k) || inserted;
            c = 0;
        }
    }
    auto* sanitary = dynamic_cast<CSgDrawingSanitary*>(drawing);
    if (sanitary && !sanitary->gardenValves.empty()) {
        // The 150 applies when something was inserted or there is no main manifold. Otherwise,
        // with c at 0, the branch starts right at the current connection and needs no pipe.
        const double C = inserted || sanitary->mainManifolds.empty() ? 150 : 0;
        const Point3d start = current->data.position + d * ((C + c) * u);
        gardenBranch = std::make_unique<tLineSeg>(start, start + Vector3d(0, 400 * u, 0));
        if (C + c > 0) {
            const ObjectId pipe =
                addLineOnLayer(current->data.position, start, drawing->currentPipeLayer);
            if (!pipe.isNull())
                ids.push_back(pipe);
            // The connection itself is moved to the branch point so that the next pipe starts
            // there. This may be the symbol's own connection, which is why the end of this method
            // sets it back to the origin.
            current->data.position = current->points[0] = start;
        }
        c = 0;
    }
    if (data.booster != 0) {
        insert("SVGW_DEA", (c + 150) * u + 16.01175 * k);
        c = 0;
    }
    CString meter;
    if (n == "HouseConnection")
        meter = pickBySide(side, "SIA410_HWZ_L", "SIA410_HWZ_R");
    else if (n == "EN806_HouseConnection")
        meter = pickBySide(side, "EN806_HWZ", "EN806_HWZ_R");
    insert(meter, (c + 150) * u);
    current = state.getAttrConn(medium, true);
    current->data.position = current->points[0] = origin;
}
