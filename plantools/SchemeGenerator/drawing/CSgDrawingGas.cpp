// The gas scheme: the entry checks, the gas chains and risers, the main shut-off devices and the
// gas extended data.
#include "plantools/SchemeGenerator/drawing/CSgDrawingGas.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgTradeXData.h"
#include "plantools/SchemeGenerator/drawing/CSgGasMeter.h"
#include "plantools/SchemeGenerator/drawing/CSgMultiGasMeter.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CLogger.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

namespace {

// Medium key under which this trade builds its chains and looks up riser lanes, layers and
// armature connections. A chain and the lane it runs on must be asked for with the same value, or
// they will not find each other.
constexpr int kGas = 8192;

// Index of the first symbol of the type in the side's slot order; -1 without one.
int firstIndexOf(const SG::tStrangSide& side, int type)
{
    // The scan runs upward from slot 0, so with two symbols of the type the lower slot wins.
    for (int i = 0; i < side.symbols.GetSize(); ++i)
        if (side.symbols[i].isType(type))
            return i;
    return -1;
}

} // namespace

// validate appends to both lists and sets outsideSymbol while it is null, so results of an earlier
// check stay in place until this has run. The lists hold plain pointers; clearing them deletes no
// symbol.
void CSgDrawingGas::reset()
{
    resetDrawing();
    mainShutoffs.clear();
    multiGasMeters.clear();
    outsideSymbol = nullptr;
}

// The medium is ignored because this scheme has one. The reference is to the live member that
// validate fills, so it is empty before a check.
const std::vector<SG::tSymbol*>& CSgDrawingGas::getSupplierList(int /*medium*/)
{
    return mainShutoffs;
}

// Asks the meters in the order validate listed them and returns the first whose draw data serves
// the strand. Null is the normal answer for a strand with its own supply, and callers use it to
// choose between the two ways of building.
SG::tSymbol* CSgDrawingGas::findMultiGasMeter(int strand)
{
    for (SG::tSymbol* meter : multiGasMeters) {
        CSgMultiGasMeter* data = getMultiGasMeterDrawData(*meter);
        if (!data)
            continue;
        // serves() answers from the prepared assembly, so an unprepared meter is prepared first.
        // The false is the measure argument that drawSymbol also passes: this is not a measuring
        // pass.
        if (!data->isPrepared())
            data->prepare(this, *meter, false);
        if (data->serves(strand))
            return meter;
    }
    return nullptr;
}

CString CSgDrawingGas::checkEntryOrder(const SG::tStrangSide& side) const
{
    // A side with a tank is left to checkTankOrder, which validate runs for the tank symbol
    // itself.
    if (side.hasSymbol(SG::eLpgTank))
        return {};
    // Presence is tested before the slots are compared: a missing symbol has index -1, which would
    // enter the differences below as if it were a slot.
    if (!side.hasSymbol(SG::eGasHouseEntry) || !side.hasSymbol(SG::eGasMeter))
        return translate("HAE oder Gaszähler wurde nicht angegeben.");
    // The three slots must be direct neighbours but need not start at 0. Outside 2, meter 3,
    // shut-off 4 passes; outside 0, meter 2, shut-off 3 fails because 2 - 0 is greater than 1.
    const int outside = firstIndexOf(side, SG::eOutsideBuilding);
    const int meter = firstIndexOf(side, SG::eGasMeter);
    const int shutoff = firstIndexOf(side, SG::eGasHouseEntry);
    // Gas comes in from outside, through the meter, to the main shut-off device, place by place.
    if (shutoff < meter || meter < outside || meter - outside > 1 || shutoff - meter > 1)
        return translate("Diese Symbolreihenfolge kann nicht gezeichnet werden.");
    if (side.hasSymbol(SG::eMultiGasMeter))
        return translate("Ein Multi-Gaszähler wird in dieser Kombination nicht unterstüzt.");
    return {};
}

// The tank has to fill the last slot, after the shut-off. On a side with three symbols, shut-off 1
// and tank 2 pass, while a tank in slot 1 fails because the last slot is 2.
CString CSgDrawingGas::checkTankOrder(const SG::tStrangSide& side) const
{
    if (!side.hasSymbol(SG::eGasHouseEntry))
        return translate("Es fehlt eine Hauptabsperreinrichtung (HAE).");
    const int tank = firstIndexOf(side, SG::eLpgTank);
    if (tank != side.symbols.GetSize() - 1 || tank < firstIndexOf(side, SG::eGasHouseEntry) ||
        side.countOfType(SG::eLpgTank) > 1)
        return translate("Diese Symbolreihenfolge kann nicht gezeichnet werden.");
    return {};
}

// Besides checking, this fills mainShutoffs, multiGasMeters and outsideSymbol, on which the chain
// building relies. It stops at the first failing symbol, so after a false the lists hold just what
// came before it.
bool CSgDrawingGas::validate(CString& message, SG::tSymbolPos& position)
{
    if (!checkLastOption(message, position))
        return false;
    for (SG::tSymbol* symbol : getSymbols(false)) {
        bool ok = true;
        switch (symbol->getType()) {
        case SG::eGasHouseEntry:
            // The symbol joins the list after the check, so that it is not compared with itself.
            ok = checkDuplicateOnStrand(mainShutoffs, *symbol, message);
            if (ok)
                mainShutoffs.push_back(symbol);
            break;
        case SG::eMultiGasMeter:
            ok = checkDuplicateOnStrand(multiGasMeters, *symbol, message);
            if (ok)
                multiGasMeters.push_back(symbol);
            break;
        case SG::eOutsideBuilding:
            // Once one outside symbol has passed, later ones are not checked and do not replace
            // it.
            if (!outsideSymbol) {
                const CString text =
                    checkEntryOrder(document->getStrangSide(symbol->drawState.pos));
                // An empty text means the order is right. The comma expression in the else branch
                // stores the message and yields false in one step.
                if (text.IsEmpty())
                    outsideSymbol = symbol;
                else
                    ok = (message = text, false);
            }
            break;
        case SG::eLpgTank: {
            // This runs for each tank symbol, whether or not the scheme has an outside-building
            // symbol.
            const CString text = checkTankOrder(document->getStrangSide(symbol->drawState.pos));
            if (!text.IsEmpty())
                ok = (message = text, false);
            break;
        }
        default:
            break;
        }
        if (!ok) {
            position = symbol->drawState.pos;
            return false;
        }
    }
    // This has to wait for the end of the loop, because the shut-offs are gathered there. No
    // symbol is to blame, so the position is not set here.
    if (mainShutoffs.empty()) {
        message = translate("Es fehlt eine Hauptabsperreinrichtung (HAE).");
        return false;
    }
    return true;
}

// Shut-offs behind a multi gas meter come first, then the chains of the single sides, then the
// consumer chains of the remaining shut-offs. The multi gas meters are connected near the end
// because that step reads the chains built before it.
void CSgDrawingGas::buildChains()
{
    const CString noName;
    for (SG::tSymbol* shutoff : mainShutoffs) {
        SG::tSymbol* meter = findMultiGasMeter(shutoff->drawState.pos.strand);
        if (!meter)
            continue;
        auto chain = std::make_unique<SG::tSymbolChain>(kGas);
        chain->addSymbol(meter, true);
        chain->addSymbol(shutoff, true);
        addExtraChain(chain, "Mehrfacher Gaszähler", true);
        // A tank on the shut-off's side gets its own chain. buildSideChain may return nothing, so
        // the result is tested before it is added.
        if (SG::tStrangSide& side = document->getStrangSide(shutoff->drawState.pos);
            side.hasSymbol(SG::eLpgTank)) {
            auto tank = buildSideChain(side, kGas, false, false, false, true, nullptr);
            if (tank)
                addExtraChain(tank, "Flüssiggasbehälter", true);
        }
        shutoff->drawState.setMedium(kGas, true);
        meter->drawState.setMedium(kGas, true);
    }
    for (int strand : drawnStrands) {
        std::vector<SG::tStrangSide*> sides;
        collectStrandSides(strand, sides);
        for (SG::tStrangSide* side : sides) {
            if (side->symbols.GetSize() == 0)
                continue;
            if (side->hasSymbol(SG::eGasHouseEntry)) {
                auto chain = buildSideChain(*side, kGas, true, false, false, true, nullptr);
                if (chain)
                    addExtraChain(chain, noName, true);
            }
            if (SG::tSymbol* meter = side->findSymbol(SG::eGasMeter)) {
                auto chain = buildTypeChains(*side, kGas, *meter);
                addExtraChain(chain, noName, true);
            }
            // One riser chain is built per side, from the first type found in this order: flow
            // monitor, pressure regulator, valve. A side with a valve and a regulator therefore
            // starts its riser chain at the regulator, whichever slot it has.
            SG::tSymbol* armature = nullptr;
            for (int type : {SG::eGasFlowMonitor, SG::eGasPressureRegulator, SG::eValve})
                if (!armature)
                    armature = side->findSymbol(type);
            if (armature) {
                auto chain = buildRiserChain(*side, kGas, *armature, nullptr);
                addExtraChain(chain, noName, true);
            }
        }
    }
    // The same test as in the first loop splits the shut-offs: those behind a multi gas meter were
    // joined to it there, the others feed their consumers directly.
    for (SG::tSymbol* shutoff : mainShutoffs) {
        if (findMultiGasMeter(shutoff->drawState.pos.strand))
            continue;
        auto chain = buildConsumerChain(*shutoff, kGas);
        finishChain(chain, noName);
    }
    addStrandSideChains({});
    buildSideStrands();
    // This walks extraChains looking for strand links to feed, so a chain added after this call
    // would get no socket in the meter row.
    if (!multiGasMeters.empty())
        connectMultiGasMeters();
    // Runs last so that the feed chains added by connectMultiGasMeters are covered too.
    for (auto& chain : extraChains)
        activateStrandEntryOfChain(*chain);
}

void CSgDrawingGas::connectMultiGasMeters()
{
    // Each storey of a strand that a multi gas meter serves gets one meter of the row, fed
    // from the row; a flat behind its own main shut-off keeps its own.
    std::set<std::pair<int, int>> handled;
    // The new chains are held back until the walk is over, since adding to extraChains inside the
    // loop could invalidate its iterators.
    std::vector<std::unique_ptr<SG::tSymbolChain>> added;
    for (const auto& chain : extraChains) {
        // A chain without a strand entity has nothing to feed. One that contains a main shut-off
        // is skipped because it has its own supply.
        const int first = chain->findEntity(0, SG::tSymbolEntity::kStrang, 0, false);
        if (first < 0 || chain->getSymbolOfType(SG::eGasHouseEntry, -1))
            continue;
        SG::tSymbolEntity& link = chain->entities[first];
        if (!link.strang)
            continue;
        const SG::tStrangPos at = link.getPos();
        // Several chains can touch the same flat, but the first one claims the feed. Two chains at
        // storey 2, strand 1 give one feed chain and one socket.
        if (handled.count({at.storey, at.strand}))
            continue;
        SG::tSymbol* meter = findMultiGasMeter(at.strand);
        if (!meter)
            continue;
        auto feed = std::make_unique<SG::tSymbolChain>(chain->medium);
        feed->addSymbol(meter, true);
        feed->addStrang(link.strang, true);
        added.push_back(std::move(feed));
        // No null test is needed, because findMultiGasMeter skips meters without draw data.
        getMultiGasMeterDrawData(*meter)->addSocket(at);
        handled.insert({at.storey, at.strand});
    }
    for (auto& chain : added)
        addExtraChain(chain, CString(), true);
    // The rows are drawn after the sockets have been collected, so that each row is drawn with its
    // full set. drawSymbol leaves this to us outside a measuring pass.
    for (SG::tSymbol* meter : multiGasMeters)
        if (CSgMultiGasMeter* data = getMultiGasMeterDrawData(*meter))
            data->draw(*meter, 0);
}

// The risers are put on their axes before the chains are built, and the chains are drawn before
// the risers, jogs, valves and labels. Returns 0 when beginChainDrawing refuses, before anything
// here has been placed.
int CSgDrawingGas::drawScheme()
{
    if (!beginChainDrawing())
        return 0;
    placeRisersOnAxes({kGas});
    buildChains();
    drawAllChains();
    for (int strand : drawnStrands) {
        SG::tStrangLane& lane = document->getStrangData(strand).getLane(kGas);
        if (!hasRealRiser(lane))
            continue;
        // A strand on a multi gas meter gets no trade riser. Its run still widens the scheme
        // extents, from 20 units below its start to its end: with unit 1 and a run from 0 to 2800,
        // the extents reach from -20 to 2800.
        if (findMultiGasMeter(strand)) {
            schemeExtents.widenY(lane.run.front().m_start.y - 20 * unit);
            schemeExtents.widenY(lane.run.back().m_end.y);
            continue;
        }
        drawTradeRiser(lane);
    }
    drawRiserJogs();
    drawStrandValves(getChainList(kGas));
    insertRiserBends();
    drawStrangLabels();
    return 1;
}

// The result 1 means the symbol was dealt with, even if its block was not found and nothing was
// inserted. Outside-building and eGLA symbols return 0 since they have no drawing of their own.
int CSgDrawingGas::drawSymbol(SG::tSymbol& symbol, int flag)
{
    const SG::tSymbolProps props = getSymbolProps(symbol);
    SG::tSymbolDrawState& state = symbol.drawState;
    switch (symbol.getType()) {
    case SG::eGasHeater: {
        const bool explode = props.Explode != 0;
        const ObjectId block = getSymbolBlock(symbol.BlockName, explode);
        if (block.isNull())
            return 1;
        const ObjectId reference =
            TarvexInsert(block, state.insertionPoint, 0.0, getSymbolScale(props.UseSymbolFactor, 0),
                         Vector3d::kZAxis, layerNameOf(symbol.drawState.layerId));
        state.entityId = reference;
        host::geom::Extents3d box;
        if (getBlockReferenceExtents(reference, box)) {
            // The extents are stored relative to the insertion point, so they stay valid when the
            // symbol is moved. With insertion at (1000, 500), a lower corner at (900, 500) is kept
            // as (-100, 0).
            translateExtents(box, Point3d() - state.insertionPoint);
            state.extents = box;
        }
        // Exploding comes after measuring, as the extents are read from the whole reference.
        if (explode)
            explodeIntoConnection(symbol, reference);
        return 1;
    }
    case SG::eGasMeter:
        if (CSgGasMeter* meter = getGasMeterDrawData(symbol)) {
            meter->setDrawing(this, symbol);
            // A false here is logged and the symbol still counts as handled, so one incomplete
            // meter does not stop the scheme.
            if (!meter->draw(symbol, outsideSymbol))
                CLogger::Write("Scheme", "gas meter %s at storey %d, strand %d drawn incompletely",
                               symbol.BlockName.GetString(), state.pos.storey, state.pos.strand);
        }
        return 1;
    case SG::eGasHouseEntry:
        return drawShutoffDevice(symbol);
    case SG::eMultiGasMeter:
        if (CSgMultiGasMeter* meter = getMultiGasMeterDrawData(symbol)) {
            // Outside a measuring pass the meter is just prepared, because its sockets are not
            // known yet; connectMultiGasMeters draws the row. A measuring pass draws it at once.
            const bool measure = flag == kMeasureFlag;
            meter->prepare(this, symbol, measure);
            if (measure)
                meter->draw(symbol, flag);
        }
        return 1;
    case SG::eOutsideBuilding:
    case SG::eGLA:
        return 0;
    case SG::eLpgTank:
        if (insertSymbolBlock(symbol, 0.0, CString(), true))
            if (auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol))
                armature->getMedium(kGas, true)->blockId = state.entityId;
        return 1;
    default:
        return drawPlainSymbol(symbol, flag);
    }
}

// Settles the height in steps, later ones overriding earlier ones: the given insertion point, the
// entry height on the outside symbol's side, then the meter on the same side. Then the block is
// inserted and, if asked for, exploded into the armature.
int CSgDrawingGas::drawShutoffDevice(SG::tSymbol& symbol)
{
    const SG::tSymbolProps props = getSymbolProps(symbol);
    SG::tSymbolDrawState& state = symbol.drawState;
    const CString layer = getSymbolLayer(kGas, props.UseMedium != 0, state.pos.storey);
    if (host::db::Database* db = host::db::workingDatabase())
        state.layerId = db->findLayer(layer.str());
    SG::tStrangSide* side = state.pos.isValid() ? &document->getStrangSide(state.pos) : nullptr;
    if (outsideSymbol && side && outsideSymbol->drawState.pos.sameSide(state.pos) &&
        !side->hasSymbol(SG::eLpgTank)) {
        // The extra text counts as a number just when it begins with one: "-1" marks the storey as
        // raised, while plain words read as 0 and do not.
        const SG::tStorey& storey = document->getStorey(state.pos.storey);
        // A storey marked as lying above ground takes the entry under its ceiling.
        const bool raised =
            storey.Height < 0 || std::strtod(storey.extraText.GetString(), nullptr) < 0;
        state.insertionPoint.y = raised ? storey.runtime[kTopLevel] + 1200 * unit
                                        : storey.runtime[kBaseLevel] + 1000 * unit;
    }
    // The meter sets the height so that the pipe between the two runs level. This needs the
    // meter's insertion point to be settled before the shut-off is drawn.
    if (SG::tSymbol* meter = side ? side->findSymbol(SG::eGasMeter) : nullptr) {
        state.insertionPoint.y = meter->drawState.insertionPoint.y;
        auto* armature = dynamic_cast<SgDraw::tArmature*>(meter->drawState.drawData.get());
        if (SgDraw::tArmature::tMedium* gas = armature ? armature->findMedium(kGas) : nullptr) {
            // The gas connection nearest to a point 100 units above the meter gives the height.
            // With unit 1 and connections 20 and 150 above the meter, the distances are 80 and 50,
            // so the second wins. On a tie the earlier one stays.
            const Point3d above = meter->drawState.insertionPoint + Vector3d(0, 100 * unit, 0);
            const SG::tAttrConn* nearest = nullptr;
            for (const auto& c : gas->connections)
                if (!nearest ||
                    c->points[0].distanceTo(above) < nearest->points[0].distanceTo(above))
                    nearest = c.get();
            if (nearest)
                state.insertionPoint.y = nearest->points[0].y;
        }
    }
    const bool explode = props.Explode != 0;
    const ObjectId block = getSymbolBlock(symbol.BlockName, explode);
    if (block.isNull())
        return 1;
    const bool right = state.pos.side == 1;
    const host::geom::Scale3d scale = getSymbolScale(props.UseSymbolFactor, right ? 1 : 0);
    const ObjectId reference =
        TarvexInsert(block, state.insertionPoint, 0.0, scale, Vector3d::kZAxis, layer);
    auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(symbol);
    SgDraw::tArmature::tMedium* gas = armature ? armature->getMedium(kGas, true) : nullptr;
    host::geom::Extents3d box;
    if (getBlockReferenceExtents(reference, box)) {
        translateExtents(box, Point3d() - state.insertionPoint);
        state.extents = box;
    }
    if (!explode || !armature) {
        state.entityId = reference;
        if (gas)
            gas->blockId = reference;
    } else {
        // On success the parts replace the reference: they take the symbol's layer, the reference
        // is deleted, and entityId moves to the shut-off block for the steps below. On failure the
        // reference stays as the symbol's entity.
        ObjectId shutOff;
        if (explodeGasSymbol(reference, *armature, shutOff)) {
            moveFromLayerZero(armature->ids, state.layerId);
            ElementLoeschen(reference);
            state.entityId = shutOff;
        } else {
            state.entityId = reference;
        }
    }
    if (right)
        if (host::db::ObjectPtr<host::db::BlockReference> ref(state.entityId,
                                                              host::db::OpenMode::ForWrite);
            ref) {
            // The shut-off reads the same way on both sides.
            host::geom::Scale3d upright = ref->scaleFactors();
            // Just the x factor loses its sign, so -1 becomes 1. After an explosion this touches
            // the shut-off block alone; the other parts stay as they were placed.
            upright.sx = std::abs(upright.sx);
            (void)ref->setScaleFactors(upright);
        }
    return 1;
}

// The pointer comes by reference because a rejected chain is deleted here. After a false the
// caller must not use the chain again.
bool CSgDrawingGas::acceptChain(SG::tSymbolChain*& chain)
{
    if (!acceptChainCommon(chain))
        return false;
    for (int type : {SG::eGasFlowMonitor, SG::eGasPressureRegulator, SG::eGasMeter})
        if (!checkChainType(*chain, type)) {
            deleteChain(chain);
            return false;
        }
    return true;
}

// A length of zero or less writes nothing and returns false.
bool CSgDrawingGas::writeComponentValue(int /*medium*/, double length, const ObjectId& pipe)
{
    return length > 0 && SgXData::writeRecord(pipe, SgXData::gasComponent(length));
}

void CSgDrawingGas::writeSectionXData(int medium, const SG::tSection& section)
{
    SgXData::writeSectionRecords(SgXData::sectionRecords(CSgFiler::kGas, medium, section), section);
}

bool CSgDrawingGas::linkComponent(const ObjectId& entity, const ObjectId& target)
{
    // Opening the entity first turns a null or stale id into a plain false before its extended
    // data is read.
    if (!host::db::ObjectPtr<host::db::Entity>(entity))
        return false;
    SgXData::ResultBuffer record = SgXData::readRecord(entity, "TVX_GAS_BT");
    if (record.empty())
        return SgXData::writeRecord(entity, SgXData::gasLink(target.handle()));
    // An existing record is changed in place and written back whole, so that an entity keeps one
    // record instead of gaining a second.
    SgXData::relinkGasRecord(record, target.handle());
    return SgXData::writeRecord(entity, record);
}
