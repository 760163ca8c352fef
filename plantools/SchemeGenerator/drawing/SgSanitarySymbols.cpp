// The drinking-water symbols' blocks and records: the water heater and decentral heater
// components, water meters, house connections, and the component, section and link records of
// drinking-water pipes.
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgBlockNames.h"
#include "plantools/SchemeGenerator/SgTradeXData.h"
#include "plantools/SchemeGenerator/drawing/CSgHouseConnection.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/namedvalues/CQxRnTrinkw.h"

#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

bool sideHoldsBlock(const SG::tStrangSide& side, const char* name)
{
    for (int i = 0; i < side.symbols.GetSize(); ++i)
        if (side.symbols[i].BlockName == name)
            return true;
    return false;
}

// The drawing's mirrored-text setting for the time a heater block is inserted; the user's
// setting comes back afterwards.
class MirroredTextScope {
public:
    // The old value has to be read before it is overwritten. Without a working database neither
    // the constructor nor the destructor does anything.
    explicit MirroredTextScope(bool mirror) : m_db(host::db::workingDatabase())
    {
        if (!m_db)
            return;
        m_saved = m_db->mirrtext();
        m_db->setMirrtext(mirror);
    }
    ~MirroredTextScope()
    {
        if (m_db)
            m_db->setMirrtext(m_saved);
    }
    // A copy would write the saved setting back a second time, possibly over a newer one.
    MirroredTextScope(const MirroredTextScope&) = delete;
    MirroredTextScope& operator=(const MirroredTextScope&) = delete;

private:
    // Kept from construction, so the setting goes back to the same database even if another has
    // become the working one meanwhile.
    host::db::Database* m_db;
    bool m_saved = false;
};

} // namespace

// True when one of the drawn strands within the heater's medium 16 range has 32 as its highest
// pipe type. Strands in the range that are not being drawn are ignored.
bool CSgDrawingSanitary::servesCirculation(const SG::tSymbol& heater)
{
    const auto [first, last] = getStrandRange(heater.drawState.pos.strand, 16);
    for (int strand : drawnStrands)
        if (strand >= first && strand <= last && document->strangData(strand).MaxPipeType == 32)
            return true;
    return false;
}

// Chooses the component by block name, circulation and Swiss variants, then works out the height
// it may take up. An empty name means there is no component for this heater, and nothing is drawn.
bool CSgDrawingSanitary::drawWaterHeaterBlock(SG::tSymbol& symbol, int flag)
{
    const CString name = waterHeaterComponentName(symbol.BlockName, servesCirculation(symbol),
                                                  document->useSwissVariants());
    if (name.IsEmpty())
        return false;
    const SG::tSymbolPos& pos = symbol.drawState.pos;
    host::geom::Scale3d scale =
        getSymbolScale(getSymbolProps(symbol).UseSymbolFactor, pos.side == 1 ? 1 : 0);
    // Zero tells insertHeaterComponent not to fit the height, which is what a heater without a
    // valid position gets.
    double freeHeight = 0;
    if (pos.isValid()) {
        const SG::tStorey& storey = document->getStorey(pos.storey);
        // With unit 1, a top level of 2800 and an Abhangdecke of 300 the limit is 2450. A layout
        // distance of 100 and an insertion height of 500 then leave 2450 - 200 - 500 = 1750.
        const double limit =
            storey.runtime[kTopLevel] - (storey.Abhangdecke == 300 ? 350 : 300) * unit;
        freeHeight = limit - 2 * document->settings.sanitaryLayoutDist * unit -
                     symbol.drawState.insertionPoint.y;
    }
    return insertHeaterComponent(symbol, name, scale, freeHeight, 150 * unit, flag);
}

// Uses the symbol's own block name and passes no free height, so this heater keeps its normal
// scale whatever the room.
bool CSgDrawingSanitary::drawDecentralHeaterBlock(SG::tSymbol& symbol, int flag)
{
    const host::geom::Scale3d scale = getSymbolScale(getSymbolProps(symbol).UseSymbolFactor, 0);
    return insertHeaterComponent(symbol, symbol.BlockName, scale, 0, 0, flag);
}

// Draws only when the symbol is set to be exploded; otherwise it returns false before a block is
// fetched. The reference is inserted at normal scale and its parts are handed to the symbol's
// connection data.
bool CSgDrawingSanitary::drawFreshWaterStationBlock(SG::tSymbol& symbol)
{
    const SG::tSymbolProps props = getSymbolProps(symbol);
    if (props.Explode == 0)
        return false;
    SG::tSymbolDrawState& state = symbol.drawState;
    const ObjectId block = getSymbolBlock(symbol.BlockName, true);
    if (block.isNull())
        return false;
    const ObjectId reference =
        TarvexInsert(block, state.insertionPoint, 0.0, getSymbolScale(props.UseSymbolFactor, 0),
                     Vector3d::kZAxis, layerNameOf(state.layerId));
    if (reference.isNull())
        return false;
    explodeIntoConnection(symbol, reference);
    return true;
}

// Shared by both heater kinds: fetches the block, fits its scale, inserts it, stores its extents
// and turns it into connection data. False means that the block, its extents or the reference
// could not be had.
bool CSgDrawingSanitary::insertHeaterComponent(SG::tSymbol& symbol, const CString& name,
                                               host::geom::Scale3d scale, double freeHeight,
                                               double margin, int flag)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    const ObjectId block = getSymbolBlock(name, getSymbolProps(symbol).Explode != 0);
    host::geom::Extents3d nested;
    if (block.isNull() || !getNestedBlockExtents(name, nested))
        return false;
    // A first value from the block definition, which remains if the inserted reference cannot be
    // measured below.
    state.extents = nested;
    // A heater taller than the room under the ceiling is scaled down to fit.
    const double needed = nested.maxPoint().y * scale.sy + margin;
    // A block 2000 high at scale 1 with a margin of 150 needs 2150. With 1720 free the factor is
    // 0.8, and applying it to all three axes keeps the proportions and any mirroring.
    if (freeHeight > 0 && freeHeight < needed) {
        const double f = freeHeight / needed;
        scale = {scale.sx * f, scale.sy * f, scale.sz * f};
    }
    ObjectId reference;
    {
        // The inner block ends the scope right after the insertion, so the explode step already
        // runs under the user's setting.
        const MirroredTextScope mirrored(state.pos.side == 1);
        reference = TarvexInsert(block, state.insertionPoint, 0.0, scale, Vector3d::kZAxis,
                                 layerNameOf(symbol.drawState.layerId));
    }
    if (reference.isNull())
        return false;
    host::geom::Extents3d box;
    if (getBlockReferenceExtents(reference, box)) {
        // Stored relative to the insertion point, as moveSymbol expects when it adds the two.
        translateExtents(box, Point3d() - state.insertionPoint);
        state.extents = box;
    }
    SgDraw::tHeaterConn* connection = explodeIntoConnection(symbol, reference);
    // A measuring pass leaves the symbol's lines unrecorded and unmarked.
    if (flag != kMeasureFlag) {
        recordSymbolLines(symbol);
        markSymbolLines(symbol, connection);
    }
    return true;
}

bool CSgDrawingSanitary::drawHouseConnection(SG::tSymbol& symbol, int flag)
{
    auto* data = SgDraw::getDrawData<CSgHouseConnection>(symbol);
    if (!data)
        return false;
    // The row runs away from the assembly the connection feeds.
    const int strand = symbol.drawState.pos.strand;
    // The main manifold is preferred and the multi water counter is the fallback. Both may be
    // missing, in which case prepare receives null. It must run before draw, which gets no
    // reference of its own.
    SG::tSymbol* reference = findMainManifold(strand);
    if (!reference)
        reference = findMultiWaterCounter(strand);
    data->prepare(this, symbol, reference);
    const bool drawn = data->draw(symbol, flag == kMeasureFlag);
    if (flag != kMeasureFlag)
        recordSymbolLines(symbol);
    return drawn;
}

// Places a meter for one medium and returns its reference, or a null id if the block is missing or
// cannot be inserted. Rotation, size and position are worked out on copies, so the meter's stored
// insertion point stays as it was.
ObjectId CSgDrawing::insertWaterMeterBlock(SG::tSymbol& meter, int medium, int turned)
{
    const CString& name = meter.BlockName;
    const ObjectId block = getSymbolBlock(name, false);
    if (block.isNull())
        return {};
    const SG::tSymbolPos& pos = meter.drawState.pos;
    host::geom::Scale3d scale = getSymbolScale(getSymbolProps(meter).UseSymbolFactor, 0);
    double rotation = 0;
    // These blocks are measured upright, so the rule is reversed: they get the quarter turn when
    // not turned, the others when turned.
    if (isWaterMeterMeasuredUpright(name)) {
        rotation = turned ? 0.0 : std::numbers::pi / 2;
        // The strand is tested first because a meter without a position has no strand data to ask
        // for.
        if (name == "EN806_6_10_8" ||
            (pos.strand >= 0 && document->strangData(pos.strand).MaxPipeType > 15))
            scale = {scale.sx / 2, scale.sy / 2, scale.sz / 2};
    } else {
        rotation = turned ? std::numbers::pi / 2 : 0.0;
    }
    Point3d at = meter.drawState.insertionPoint;
    if (pos.isValid()) {
        const SG::tStrang& cell = document->getStrang(pos.storey, pos.strand);
        const SG::tStrangSide& opposite = cell.sides[pos.side == 0 ? 1 : 0];
        // The shifts from here on are independent and add up. A turned S_WWZ opposite an
        // EN806_6_10_8, in a cell whose PipesPos starts with 1, rises by 47.5 + 100 = 147.5 units.
        if (medium == 16 && turned)
            at.x += 200 * unit * SG::getSideDirection(pos.side);
        if (name == "S_WWZ" && sideHoldsBlock(opposite, "EN806_6_10_8"))
            at.y += 47.5 * unit;
        if (turned && cell.PipesPos[0] == 1)
            at.y += 100 * unit;
        // Beside a right-hand meter the left warm one stands clear of the circulation line.
        if (medium == 16 && pos.side == 0 && cell.sides[0].layoutValue != 0 &&
            cell.sides[1].layoutValue != 0 && cell.sides[1].hasSymbol(meter.getType()))
            at.y += 100 * unit;
    }
    const ObjectId id = TarvexInsert(block, at, rotation, scale, Vector3d::kZAxis,
                                     getSymbolLayer(medium, true, pos.storey));
    if (id.isNull())
        return {};
    // The id is filed twice: under its medium for lookups, and in the general list that moveSymbol
    // walks, without which the meter would stay behind when its symbol moves.
    if (auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(meter)) {
        armature->getMedium(medium, true)->blockId = id;
        armature->ids.push_back(id);
    }
    return id;
}

// A length of zero or less is refused before anything is written to the pipe.
bool CSgDrawingSanitary::writeComponentValue(int /*medium*/, double length, const ObjectId& pipe)
{
    return length > 0 && SgXData::writeRecord(pipe, SgXData::sanitaryComponent(length));
}

void CSgDrawingSanitary::writeSectionXData(int medium, const SG::tSection& section)
{
    SgXData::writeSectionRecords(SgXData::sectionRecords(CSgFiler::kSanitary, medium, section),
                                 section);
}

// Ties an entity to its target by handle. An entity that cannot be opened is refused, and one
// without a TVX_TW_BT record gets a new link record.
bool CSgDrawingSanitary::linkComponent(const ObjectId& entity, const ObjectId& target)
{
    if (!host::db::ObjectPtr<host::db::Entity>(entity))
        return false;
    SgXData::ResultBuffer record = SgXData::readRecord(entity, "TVX_TW_BT");
    if (record.empty())
        return SgXData::writeRecord(entity, SgXData::sanitaryLink(target.handle()));
    // With a record already present, the calculation module makes the link if there is one. The
    // temporary strings live until the call returns, so the pointers must not be kept beyond it.
    if (CQxRnTrinkw* module = getCalcModule())
        return module->linkObjects(entity.handle().toString().c_str(),
                                   target.handle().toString().c_str());
    return SgXData::writeRecord(entity, record);
}
