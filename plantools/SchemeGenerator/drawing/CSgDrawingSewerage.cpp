// The waste-water scheme: its sewer connections, chains, stacks with vents, and records.
#include "plantools/SchemeGenerator/drawing/CSgDrawingSewerage.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgTradeXData.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"

#include <algorithm>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Draws the waste-water scheme on top of the shared trade drawing. validate() collects the sewer
// connection symbols in sewerConnections, which buildChains() and getSupplierList() read
// afterwards, so reset() has to empty that list before the scheme is validated again. drawScheme()
// places the risers, builds and draws the chains, then draws the riser of each drawn strand and
// extends waste-water stacks with a roof vent. Symbols take their own path through drawSymbol(),
// and the remaining methods attach extended data to pipes, sections and linked entities.
constexpr int kWasteWater = 128;
constexpr int kVentilation = 4096;

} // namespace

// The list holds plain pointers, so clearing it leaves the symbols themselves alone. If entries
// stayed, the next validate() would check symbols against their own old entries and append them a
// second time.
void CSgDrawingSewerage::reset()
{
    resetDrawing();
    sewerConnections.clear();
}

// Returns the member itself for whatever medium is asked, so the result is empty until validate()
// has filled it and follows later changes.
const std::vector<SG::tSymbol*>& CSgDrawingSewerage::getSupplierList(int /*medium*/)
{
    return sewerConnections;
}

bool CSgDrawingSewerage::validate(CString& message, SG::tSymbolPos& position)
{
    if (!checkLastOption(message, position))
        return false;
    for (SG::tSymbol* symbol : getSymbols(false)) {
        if (!symbol->isType(SG::eS98))
            continue;
        // A symbol is compared only with those accepted before it, and joins the list afterwards
        // so that it never meets itself. Of two clashing connections, the later one gives the
        // reported position.
        if (!checkDuplicateOnStrand(sewerConnections, *symbol, message)) {
            position = symbol->drawState.pos;
            return false;
        }
        sewerConnections.push_back(symbol);
    }
    if (sewerConnections.empty()) {
        message = plantools::app::translate("Es fehlt ein Kanalanschluss.");
        position = SG::tSymbolPos(0, 0, 0, 0);
        return false;
    }
    if (sewerConnections.size() == 1 && !drawnStrands.empty()) {
        // A single connection stands beside the outermost strands of the basement.
        const SG::tSymbolPos& pos = sewerConnections.front()->drawState.pos;
        // With strands 2, 3 and 5 drawn, a lone connection passes only in storey 0, on side 0 of
        // strand 2 or on side 1 of strand 5. Two or more connections skip this test.
        const bool outer =
            pos.storey == 0 && ((pos.side == 0 && pos.strand == drawnStrands.front()) ||
                                (pos.side == 1 && pos.strand == drawnStrands.back()));
        if (!outer) {
            position = pos;
            return false;
        }
    }
    return true;
}

void CSgDrawingSewerage::buildChains()
{
    const CString noName;
    for (SG::tSymbol* connection : sewerConnections) {
        auto chain = buildConsumerChain(*connection, kWasteWater);
        // The chain sorts by the height of its connection, so the insertion point must be settled
        // before the chains are built.
        if (chain)
            chain->sortLevel = connection->drawState.insertionPoint.y;
        finishChain(chain, noName);
    }
    addStrandSideChains({});
    for (auto& chain : extraChains)
        activateStrandEntryOfChain(*chain);
}

// Applies the common test first, then keeps a chain that holds a sewer connection or has no strand
// entry. Otherwise the first strand entry decides by its storey. When the basement rule rejects a
// chain, it is deleted here, so the caller must not go on using it.
bool CSgDrawingSewerage::acceptChain(SG::tSymbolChain*& chain)
{
    if (!acceptChainCommon(chain))
        return false;
    if (chain->findSymbolEntity(SG::eS98, false, 0, 0, false) >= 0)
        return true;
    const SG::tSymbolEntity* link = nullptr;
    for (const SG::tSymbolEntity& entity : chain->entities)
        if (!link && entity.kind == SG::tSymbolEntity::kStrang)
            link = &entity;
    if (!link)
        return true;
    // With the connection under the basement ceiling, basement stacks drain through it alone.
    if (link->getPos().storey == 0 && document->settings.SewerConnPos == 1) {
        deleteChain(chain);
        return false;
    }
    return true;
}

// Position 0 lies 600 units below the basement's base level, position 1 hangs below its top level.
// Without storeys, or for another setting, the result is 0.
double CSgDrawingSewerage::sewerLevel() const
{
    if (storeyCount == 0)
        return 0;
    const SG::tStorey& basement = document->getStorey(0);
    switch (document->settings.SewerConnPos) {
    case 0:
        return basement.runtime[kBaseLevel] - 600 * unit;
    case 1: {
        // With a top level of 2500, unit 1 and Abhangdecke 300, the limit is 2150. A lane offset
        // of 40 lowers the result to 2110, while a negative offset counts as 0 and cannot raise it
        // above the limit.
        const double limit =
            basement.runtime[kTopLevel] - (basement.Abhangdecke == 300 ? 350 : 300) * unit;
        return limit - std::max(0.0, getLaneOffset(kWasteWater));
    }
    default:
        return 0;
    }
}

int CSgDrawingSewerage::drawScheme()
{
    if (!beginChainDrawing())
        return 0;
    placeRisersOnAxes({media.empty() ? kWasteWater : media.front()});
    // Chains are built once the risers have their axes, and the strand risers follow after all
    // chains are drawn.
    buildChains();
    drawAllChains();
    for (int strand : drawnStrands) {
        SG::tStrangLane& lane = document->getStrangData(strand).lanes[0];
        if (drawTradeRiser(lane).isNull())
            continue;
        // Only a waste-water lane gets a vent, which starts at the end of the last segment of its
        // run. A strand whose riser was not drawn has been skipped before this.
        if (lane.medium == kWasteWater)
            drawVent(lane.run.back());
    }
    drawStrangLabels();
    return 1;
}

void CSgDrawingSewerage::drawVent(const tLineSeg& stack)
{
    const ObjectId block = getSymbolBlock("S_RBL", false);
    if (block.isNull() || storeyCount == 0)
        return;
    // The vent pipe ends 500 units above the top level of the highest storey, straight above the
    // stack because only y changes.
    const double top = document->getStorey(storeyCount - 1).runtime[kTopLevel] + 500 * unit;
    const Point3d from = stack.m_end;
    const Point3d to(from.x, top, from.z);
    const ObjectId line = addLineOnLayer(from, to, getPipeLayer(kVentilation, 0, false));
    if (!line.isNull())
        addCreatedId(line);
    // The end point counts towards the scheme's extents even if the vent block cannot be inserted
    // afterwards.
    schemeExtents.extents.addPoint(to);
    const ObjectId vent = TarvexInsert(block, to, 0.0, halfSymbolScale, Vector3d::kZAxis,
                                       getSymbolLayer(kWasteWater, false, 0));
    if (vent.isNull())
        return;
    addCreatedId(vent);
    host::geom::Extents3d box;
    if (getBlockReferenceExtents(vent, box))
        schemeExtents.extents.addExt(box);
}

int CSgDrawingSewerage::drawSymbol(SG::tSymbol& symbol, int flag)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    switch (symbol.getType()) {
    case SG::eS98:
        return drawSewerConnection(symbol);
    case SG::eS28: {
        const ObjectId block = getSymbolBlock(symbol.BlockName, false);
        if (block.isNull())
            return 1;
        const int medium = media.empty() ? kWasteWater : media.front();
        Point3d at = state.insertionPoint;
        if (state.pos.isValid()) {
            // The branch of the storey as if routed below.
            const double floor =
                getBranchLevelAt(state.pos.storey, state.pos.strand, 0, 0, medium) -
                getLaneOffset(medium);
            // The symbol stays at least 120 units above the floor line and is only ever lifted.
            // With a branch level of 1000, a lane offset of 50 and unit 1, the floor is 950, so a
            // point at y 900 moves to 1070 and one at 1200 stays.
            at.y = std::max(at.y, 120 * unit + floor);
        }
        host::geom::Scale3d scale = halfSymbolScale;
        scale = {scale.sx / 2, scale.sy / 2, scale.sz / 2};
        host::db::ObjectPtr<host::db::SymbolTableRecord> layer(state.layerId);
        state.entityId = TarvexInsert(block, at, 0.0, scale, Vector3d::kZAxis,
                                      layer ? CString(layer->name().c_str()) : CString());
        return 1;
    }
    default:
        return drawPlainSymbol(symbol, flag);
    }
}

// Draws only a connection on the outward side of the first or last strand that getStrandRange()
// gives for the medium. For other places it returns 1 with nothing inserted.
int CSgDrawingSewerage::drawSewerConnection(SG::tSymbol& symbol)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    const int medium = media.empty() ? kWasteWater : media.front();
    const auto [first, last] = getStrandRange(state.pos.strand, medium);
    const bool left = state.pos.side == 0 && state.pos.strand == first;
    const bool right = state.pos.side == 1 && state.pos.strand == last;
    if (!left && !right)
        return 1;
    // Only at the outermost drawn strands does x move, to 200 units outside the layout. Elsewhere
    // the connection keeps the x it already has.
    if (!drawnStrands.empty() && left && state.pos.strand == drawnStrands.front())
        state.insertionPoint.x = layoutExtents.minPoint().x - 200 * unit;
    else if (!drawnStrands.empty() && right && state.pos.strand == drawnStrands.back())
        state.insertionPoint.x = layoutExtents.maxPoint().x + 200 * unit;
    state.insertionPoint.y = sewerLevel();
    const ObjectId block = getSymbolBlock(symbol.BlockName, false);
    if (block.isNull())
        return 1;
    const SG::tSymbolProps props = getSymbolProps(symbol);
    state.entityId = TarvexInsert(
        block, state.insertionPoint, 0.0, getSymbolScale(props.UseSymbolFactor, right ? 1 : 0),
        Vector3d::kZAxis, getSymbolLayer(medium, false, state.pos.storey));
    host::geom::Extents3d box;
    if (getBlockReferenceExtents(state.entityId, box)) {
        state.extents = box;
        // The symbol's own extents are stored before this margin of 15 units is added, so only the
        // scheme's extents grow, on the connection's outer side.
        const double d = 15 * unit * (state.pos.side == 0 ? -1 : 1);
        box.expandBy(Vector3d(d, d, 0));
        schemeExtents.extents.addExt(box);
    }
    return 1;
}

bool CSgDrawingSewerage::writeComponentValue(int /*medium*/, double length, const ObjectId& pipe)
{
    // A length of zero or less writes nothing and returns false.
    return length > 0 && SgXData::writeRecord(pipe, SgXData::sewerageComponent(length));
}

void CSgDrawingSewerage::writeSectionXData(int medium, const SG::tSection& section)
{
    SgXData::writeSectionRecords(SgXData::sectionRecords(CSgFiler::kSewerage, medium, section),
                                 section);
}

bool CSgDrawingSewerage::linkComponent(const ObjectId& entity, const ObjectId& target)
{
    if (!host::db::ObjectPtr<host::db::Entity>(entity))
        return false;
    SgXData::ResultBuffer record = SgXData::readRecord(entity, "TVX_AW_BT");
    if (record.empty())
        return SgXData::writeRecord(entity, SgXData::sewerageLink(target.handle()));
    // An existing record keeps its other groups, and only the first handle group (1005) is pointed
    // at the new target.
    for (host::db::TypedValue& group : record)
        if (group.code() == 1005) {
            group = host::db::TypedValue(1005, target.handle());
            break;
        }
    return SgXData::writeRecord(entity, record);
}
