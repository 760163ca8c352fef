// The drinking-water scheme: suppliers, the chains of cold water, warm water and circulation in
// their order, the risers with vents and the connections between warm and circulation risers.
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/CSgHouseConnection.h"
#include "plantools/SchemeGenerator/drawing/CSgManifoldSanitary.h"
#include "plantools/SchemeGenerator/drawing/CSgMultiWaterCounter.h"
#include "plantools/SchemeGenerator/drawing/CSgPipeRunManifold.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/namedvalues/CQxRnTrinkw.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <tuple>

using host::db::ObjectId;
using host::geom::Point3d;
using plantools::app::translate;

namespace {

// The most consumers one single-connection distribution or floor manifold feeds.
constexpr int kMaxSanitaryConsumers = 16;

// The message of a failed check, translated.
bool failSanitary(CString& message, const char* text)
{
    // The return value is fixed at false, so a check can store its text and refuse in a single
    // return statement.
    message = translate(text);
    return false;
}

// The excluded types a heater's consumer chain leaves to chains of their own.
constexpr std::initializer_list<int> kHeaterExcluded = {SG::eWaterMeter, SG::eFreeFlowValve,
                                                        SG::eValve, SG::eConnType};

// A riser with a real extent: both ends moved from the values of a reset lane.
bool hasRealExtent(const SG::tStrangLane& lane)
{
    // The two conditions come first because an unused lane has no segments, and front and back on
    // an empty run would be undefined.
    if (lane.medium == 0 || lane.run.empty())
        return false;
    // The comparisons are exact on purpose: an untouched lane still holds the very constants it
    // was reset to. Only the first segment's start and the last segment's end are looked at, so
    // the segments between them do not influence the answer.
    return lane.run.front().m_start.y != DBL_MAX && lane.run.back().m_end.y != -DBL_MAX &&
           lane.run.back().m_end.y != DBL_MIN;
}

} // namespace

// The store hands out a void pointer, so it is first cast to the base class CQxRnModuleExports and
// only then narrowed by dynamic_cast. That is correct only if the pointer was stored as that base.
// The result is null both when nothing is stored and when the stored module is of another class,
// and callers have to handle both alike.
CQxRnTrinkw* CSgDrawingSanitary::getCalcModule()
{
    void* pointer = NamedValueStore::instance().getPointer("QXRNTRINKW_PTR");
    return pointer ? dynamic_cast<CQxRnTrinkw*>(static_cast<CQxRnModuleExports*>(pointer))
                   : nullptr;
}

// The lists hold plain pointers into the document, so clearing them destroys no symbol.
// createdSymbols is different: it owns the pipe-run ends made by buildGardenValveChains, and
// clearing it destroys them. No pointer to such a symbol may be used after this call.
void CSgDrawingSanitary::reset()
{
    resetDrawing();
    heaters.clear();
    houseConnections.clear();
    mainManifolds.clear();
    multiWaterCounters.clear();
    gardenValves.clear();
    basementManifolds.clear();
    loopSides.clear();
    circulationLinks.clear();
    createdSymbols.clear();
}

// Brings the circulation colour in line with the calculation module, in two places: the layer and
// the medium's own record. Without a module both keep their colour and the preparation still
// succeeds. Failed colour writes do not make it fail either.
bool CSgDrawingSanitary::prepare()
{
    if (!prepareDrawing())
        return false;
    CQxRnTrinkw* module = getCalcModule();
    if (!module)
        return true;
    // Whichever index is chosen is compared with the present value before each write, so a layer
    // or record that already has the colour is not written again.
    const int colour = module->circulationColourQuestion() ? 190 : 40;
    const ObjectId layerId = FrameworkHelpers::GetLayerId("S", "ZEICHNEN", "TWZ", false);
    if (host::db::ObjectPtr<host::db::LayerTableRecord> layer(layerId,
                                                              host::db::OpenMode::ForWrite);
        layer && layer->colorIndex() != colour)
        (void)layer->setColorIndex(colour);
    const tvxMedienManager& manager = tvxMedienManager::instance();
    // The lookup returns a record by value. Changing the colour here alters only this copy, and
    // updateRec is needed to put it back into the manager.
    if (std::optional<tvxMediumRecord> record = manager.getAtDictkuerzel("TWZ");
        record && record->colour != colour) {
        record->colour = colour;
        (void)manager.updateRec(*record);
    }
    return true;
}

// Besides checking the scheme this walk fills heaters, houseConnections, mainManifolds and the
// other lists that chain building and drawing work from. It only appends, so the lists must be
// empty at entry, as reset leaves them. The first failure ends the walk and leaves the lists
// partly filled, so a scheme that was refused must not be drawn from them.
bool CSgDrawingSanitary::validate(CString& message, SG::tSymbolPos& position)
{
    if (!checkLastOption(message, position))
        return false;
    const bool swiss = document->useSwissVariants();
    // Floor distributions are checked against the basement's pipe-run manifolds and the first
    // main manifold wherever these stand in the walk.
    std::set<int> basementStrands;
    const SG::tSymbol* firstMainManifold = nullptr;
    for (const SG::tSymbol* symbol : getSymbols(false)) {
        const SG::tSymbolPos& at = symbol->drawState.pos;
        // Only the placement that the second walk accepts is collected here: storey 0 and slot 0,
        // directly beside the riser. A wrongly placed manifold is reported by its own case below.
        if (symbol->isType(SG::ePipeRunManifold) && at.storey == 0 && at.slot == 0)
            basementStrands.insert(at.strand);
        if (symbol->isType(SG::eMainManifold) && !firstMainManifold)
            firstMainManifold = symbol;
    }

    std::vector<SG::tSymbol*> decentral;
    for (SG::tSymbol* symbol : getSymbols(false)) {
        const SG::tSymbolPos& at = symbol->drawState.pos;
        // The position reported is usually that of the symbol being checked. The main manifold is
        // the exception: there the single connection on its side is at fault, and failedAt is
        // moved to it.
        SG::tSymbol* failedAt = symbol;
        bool ok = true;
        switch (symbol->getType()) {
        case SG::eWaterHeater:
            ok = checkDuplicateOnStrand(heaters, *symbol, message);
            if (ok)
                heaters.push_back(symbol);
            break;
        case SG::eHouseConnection:
            ok = checkDuplicateOnStrand(houseConnections, *symbol, message);
            if (ok)
                houseConnections.push_back(symbol);
            break;
        case SG::eMainManifold:
            ok = checkDuplicateOnStrand(mainManifolds, *symbol, message);
            // Main manifolds and multi water counters exclude each other. The kind met first in
            // the walk is listed, and later symbols of the other kind are passed over without a
            // message. The duplicate check still runs for every main manifold.
            if (!ok || !multiWaterCounters.empty())
                break;
            mainManifolds.push_back(symbol);
            if (SG::tSymbol* single = findBasementConnType(at)) {
                message = basementSingleConnectionText();
                failedAt = single;
                ok = false;
            }
            break;
        case SG::eMultiWaterCounter:
            if (mainManifolds.empty())
                multiWaterCounters.push_back(symbol);
            break;
        case SG::eOutletValve5LU:
            // Storeys 0 and 1 are accepted, and a valve on storey 2 is the first to be refused.
            if (at.storey > 1) {
                ok = failSanitary(message,
                                  "Ein Gartenventil wird in diesem Geschoss nicht unterstützt.");
                break;
            }
            gardenValves.push_back(symbol);
            // The list is sorted again after each insertion, by storey, then strand, side and
            // slot. A valve on storey 0 of strand 2 therefore comes before one on storey 1 of
            // strand 0. buildGardenValveChains relies on this when it takes the front valve to
            // choose supplier and riser.
            std::stable_sort(gardenValves.begin(), gardenValves.end(),
                             [](const SG::tSymbol* a, const SG::tSymbol* b) {
                                 const SG::tSymbolPos& p = a->drawState.pos;
                                 const SG::tSymbolPos& q = b->drawState.pos;
                                 return std::tie(p.storey, p.strand, p.side, p.slot) <
                                        std::tie(q.storey, q.strand, q.side, q.slot);
                             });
            break;
        case SG::ePipeRunManifold:
            ok = checkDuplicateOnStrand(basementManifolds, *symbol, message);
            if (!ok)
                break;
            if (at.storey == 0 && at.slot == 0) {
                basementManifolds.push_back(symbol);
            } else {
                message.Format(translate("Platzieren Sie das Symbol '%s' direkt neben dem Strang "
                                         "im Keller."),
                               translate("Verteiler unter Kellerdecke").GetString());
                ok = false;
            }
            break;
        case SG::eFlowHeater:
        case SG::eFreshWaterStation:
        case SG::eFlatStation:
            // A heater of its own beside the central one has no text of its own: the caller
            // shows its general refusal.
            if (document->getStrangSide(at).hasSymbol(SG::eWaterHeater))
                ok = false;
            else
                decentral.push_back(symbol);
            break;
        case SG::eConnType:
        case SG::eManifold:
            ok =
                checkFloorDistribution(*symbol, basementStrands, firstMainManifold, swiss, message);
            break;
        default:
            break;
        }
        if (!ok) {
            position = failedAt->drawState.pos;
            return false;
        }
    }

    // This loop has to stand before the lone decentral heater joins heaters below. getSupplierList
    // offers that list for warm water, so the heater would otherwise count as a central supplier,
    // although decentral heating is just what the message asks for.
    for (const SG::tSymbol* counter : multiWaterCounters)
        if (const SG::tSymbol* supplier = findSupplierOfStrand(counter->drawState.pos.strand, 16)) {
            position = supplier->drawState.pos;
            return failSanitary(message,
                                "Ein Mehrfachzähler wird nur in Kombination mit der dezentralen "
                                "Warmwasserbereitung zugelassen.");
        }
    // A strand whose MaxPipeType is 8 carries cold water alone, so a heater on it would have no
    // warm riser to feed. Only the heaters of type eWaterHeater are in the list at this point; a
    // decentral one is not held to this rule.
    for (const SG::tSymbol* heater : heaters)
        if (document->getStrangData(heater->drawState.pos.strand).MaxPipeType == 8) {
            position = heater->drawState.pos;
            return failSanitary(message,
                                "Warmwasserbereiter erfordert Kalt- und warmwasserleitungen.");
        }
    // A single decentral heater takes over the part of the central one and is then treated as
    // listed in buildHeaterChains. With two or more the list stays empty, and each of them gets
    // chains from its own side only.
    if (heaters.empty() && decentral.size() == 1)
        heaters.push_back(decentral.front());
    // The search for unsupplied consumers runs only when no heater is listed. It therefore matters
    // for schemes with no heater and for those with several decentral ones, where a cell without
    // one of its own may still ask for warm water.
    if (heaters.empty())
        if (const SG::tSymbol* consumer = findWarmConsumerWithoutHeater()) {
            position = consumer->drawState.pos;
            return failSanitary(message,
                                "Warmwasserleitung erfordert einen Warmwasserbereiter oder einen "
                                "Durchlauferhitzer.");
        }
    // One strand with a cold riser is enough to require a house connection. The position names
    // only that strand; storey, side and slot stay -1 because no symbol can be pointed at.
    if (houseConnections.empty())
        for (int strand = 0; strand < document->getStrangCount(); ++strand)
            if (document->getStrangData(strand).MaxPipeType >= 8) {
                position = SG::tSymbolPos(-1, strand, -1, -1);
                return failSanitary(message, "Es fehlt ein Hausanschluss.");
            }
    return true;
}

// Looks for the single connection that would sit between riser and main manifold on the manifold's
// side, and only under the Swiss variants. With the manifold in slot 2, a single connection in
// slot 0 is returned and one in slot 3 is not. Only the first connection symbol of the side is
// examined.
SG::tSymbol* CSgDrawingSanitary::findBasementConnType(const SG::tSymbolPos& manifold)
{
    if (!document->useSwissVariants())
        return nullptr;
    SG::tSymbol* single = document->getStrangSide(manifold).findSymbol(SG::eConnType);
    // Slots count outwards from the riser: a lower slot of the manifold's side lies between
    // the strand and the manifold.
    if (single && getConnTypeIndex(single->BlockName) == 0 &&
        single->drawState.pos.slot < manifold.slot)
        return single;
    return nullptr;
}

// The symbol names are translated apart from the sentences and put in through placeholders. The
// translated sentences must therefore keep the same number of placeholders, in the same order:
// one, two and one.
CString CSgDrawingSanitary::basementSingleConnectionText()
{
    const CString single = translate("Verteiler - Einzelanbindung");
    const CString basement = translate("Verteiler unter Kellerdecke");
    CString unsupported;
    unsupported.Format(translate("Die Funktion '%s' im Keller für den Anschluss der Verbraucher "
                                 "in den oberen Geschossen wird nicht mehr unterstützt."),
                       single.GetString());
    CString replace;
    replace.Format(translate("Ersetzen Sie bitte im Keller das Symbol '%s' durch das Symbol "
                             "'%s'."),
                   single.GetString(), basement.GetString());
    CString place;
    place.Format(translate("Platzieren Sie das Symbol '%s' direkt neben dem Strang im Keller."),
                 basement.GetString());
    return unsupported + "\n\n" + replace + " " + place;
}

// Serves both the connection symbol and the floor manifold. The clash with a basement manifold is
// tested first and holds for every variant; the limits on count and consumers follow and hold only
// for floor manifolds and single connections.
bool CSgDrawingSanitary::checkFloorDistribution(const SG::tSymbol& symbol,
                                                const std::set<int>& basementStrands,
                                                const SG::tSymbol* firstMainManifold, bool swiss,
                                                CString& message)
{
    const SG::tSymbolPos& at = symbol.drawState.pos;
    // A connection symbol on the same side as the first main manifold is exempt from the clash
    // with a basement manifold. A floor manifold never is, because the exemption asks for the
    // connection type.
    const bool besideMainManifold = symbol.isType(SG::eConnType) && firstMainManifold &&
                                    firstMainManifold->drawState.pos.sameSide(at);
    if (basementStrands.count(at.strand) && !besideMainManifold)
        return failSanitary(message,
                            "Eine Etagen-Unterverteilung wird in Kombination mit einem Verteiler "
                            "unter Kellerdecke nicht unterstützt.");
    // Connection variants other than index 0 are done here. For them neither the limit of one
    // symbol per side nor the consumer limit applies.
    if (symbol.isType(SG::eConnType) && getConnTypeIndex(symbol.BlockName) != 0)
        return true;
    const SG::tStrangSide& side = document->getStrangSide(at);
    // Under the Swiss variants a side may hold one distributing symbol altogether: two of the same
    // type are refused, and so is one of each type.
    if (swiss && (side.countOfType(symbol.getType()) > 1 ||
                  (side.hasSymbol(SG::eConnType) && side.hasSymbol(SG::eManifold))))
        return failSanitary(message,
                            "Es wird nur ein Verteiler-Symbol pro Etagenseite unterstützt.");
    // Counts the trade symbols of the side apart from the distribution itself, compared by
    // address. Sixteen consumers pass and the seventeenth leads to the refusal.
    int consumers = 0;
    for (int i = 0; i < side.symbols.GetSize(); ++i)
        if (&side.symbols[i] != &symbol && document->isTradeSymbol(side.symbols[i]))
            ++consumers;
    if (consumers > kMaxSanitaryConsumers) {
        message.Format(translate("Es dürfen maximal %d Einrichtungsgegenstände an einem Verteiler "
                                 "angeschlossen werden."),
                       kMaxSanitaryConsumers);
        return false;
    }
    return true;
}

// Searches strand by strand and, within a strand, from storey 0 upwards, and returns the first
// consumer that needs warm water but has no heater in its cell. The order decides which symbol the
// user is pointed at. Null means that nothing is unsupplied.
const SG::tSymbol* CSgDrawingSanitary::findWarmConsumerWithoutHeater()
{
    for (int strand = 0; strand < document->getStrangCount(); ++strand) {
        // A strand needs a MaxPipeType of at least 16 to have warm water, so strands that carry
        // less are not searched.
        if (document->getStrangData(strand).MaxPipeType <= 15)
            continue;
        for (int storey = 0; storey < document->getStoreyCount(); ++storey) {
            SG::tStrang& cell = document->getStrang(storey, strand);
            // Both sides of the cell are examined for a heater before any consumer is judged,
            // because a heater on one side also covers the consumers on the other.
            bool ownHeater = false;
            for (const SG::tStrangSide& side : cell.sides)
                ownHeater = ownHeater || side.hasSymbol(SG::eFlowHeater) ||
                            side.hasSymbol(SG::eFreshWaterStation) ||
                            side.hasSymbol(SG::eFlatStation);
            if (ownHeater)
                continue;
            for (const SG::tStrangSide& side : cell.sides) {
                if (side.symbols.GetSize() == 0 || side.hasSymbol(SG::ePipeRunEnd))
                    continue;
                for (int i = 0; i < side.symbols.GetSize(); ++i) {
                    // Three conditions must hold together: the symbol's media mask includes warm
                    // water, the symbol takes it under its present settings, and it is not a plain
                    // drinking-water consumer. The mask alone would report symbols that are able
                    // to take warm water but do not use it.
                    const SG::tSymbol& symbol = side.symbols[i];
                    if ((getSymbolProps(symbol).mediaMask & 16) != 0 &&
                        takesWarmMedia(symbol, 16) && !symbol.isType(SG::ePotableWaterConsumer))
                        return &symbol;
                }
            }
        }
    }
    return nullptr;
}

// Decides whether a chain is kept and reshapes it on the way. A chain refused here is passed to
// deleteChain, so the caller must not use it after a false result. The warm branch leaves marks in
// loopSides that buildStrandReturnChains and planCirculationConnections read, so warm chains have
// to be accepted before those run.
bool CSgDrawingSanitary::acceptChain(SG::tSymbolChain*& chain)
{
    if (!acceptChainCommon(chain))
        return false;
    for (int type : {SG::eFreeFlowValve, SG::eValve, SG::eWaterMeter})
        if (!checkChainType(*chain, type)) {
            deleteChain(chain);
            return false;
        }
    SG::tSymbolChain& c = *chain;
    // A warm chain that ends on the strand without its own heater needs the riser's loop back
    // to the circulation riser.
    // So does none whose warm water ends at a supplier, a pipe-run end or a pipe-run manifold
    // under the basement ceiling: that manifold takes the circulation back itself.
    if (c.medium == 16 && c.findEntity(0, SG::tSymbolEntity::kStrang, 0, false) >= 0 &&
        c.findFirstOfTypes({SG::eWaterHeater, SG::ePipeRunEnd, SG::ePipeRunManifold}) < 0) {
        // The mark goes to the side of the chain's first active symbol. A chain in which nothing
        // is active leaves no mark.
        const int first = c.findActiveFrom(0, false);
        if (first >= 0)
            markLoopSide(*c.entities[first].symbol, 1);
    }
    if (c.medium == 32 && !acceptCirculationChain(c)) {
        deleteChain(chain);
        return false;
    }
    // A looped outlet may stand at either end of a cold chain, so both ends are tried, the far end
    // first. Loop chains carry their special name and are left out, as otherwise splitting would
    // call itself again through the acceptance check.
    if (c.medium == 8 && c.name != "LoopLastSymbol")
        for (bool last : {true, false})
            splitOffLoopedOutlet(c, last);
    return true;
}

// The key holds storey, strand and side but not the slot, so all symbols of a side share one entry
// and the last call wins. A 0 from one of the split methods thus cancels a 1 set earlier by a warm
// chain on the same side.
void CSgDrawingSanitary::markLoopSide(const SG::tSymbol& symbol, int value)
{
    const SG::tSymbolPos& at = symbol.drawState.pos;
    loopSides[{at.storey, at.strand, at.side}] = value;
}

// Takes the outlet at one end of a cold chain and, when it is looped, gives the stretch between it
// and its neighbour to a new chain. A chain that has no active symbol, ends in another kind of
// symbol or has only one active entity is left untouched.
void CSgDrawingSanitary::splitOffLoopedOutlet(SG::tSymbolChain& chain, bool last)
{
    const int at = chain.findActiveFrom(last ? -1 : 0, last);
    if (at < 0)
        return;
    SG::tSymbol& outlet = *chain.entities[at].symbol;
    const CString& name = outlet.BlockName;
    // The search begins at the second character, so a block name has to have something before _461
    // to match. The two outlet valve names are compared whole.
    const bool isOutlet = name.str().find("_461", 1) != std::string::npos ||
                          name == "S_Auslaufventil_2LU" || name == "S_Auslaufventil_Sicherung_2LU";
    if (!isOutlet || getLoopFlag(outlet, 8, document->settings.LoopConnection) != 1)
        return;
    // The neighbour is sought inwards: backwards from the last symbol, forwards from the first.
    const int next = last ? chain.prevActive(at) : chain.nextActive(at);
    if (next < 0)
        return;
    // The outlet is looped: its cold water runs from the consumer before it through the outlet
    // and on, drawn as a chain of its own.
    auto loop = std::make_unique<SG::tSymbolChain>(8);
    // Named before its check, which must not split it again.
    loop->setName("LoopLastSymbol");
    loop->addSymbol(&outlet, true);
    loop->addSymbol(chain.entities[next].symbol, true);
    loop->branchDepth = 1;
    loop->drawingMode = chain.drawingMode;
    SG::tSymbolEntity& neighbour = chain.entities[next];
    // Only when the loop chain has been accepted does the neighbour go inactive in the original
    // chain, because the loop then covers it. If the loop is refused, the original chain and the
    // outlet's mask stay as they were.
    if (addExtraChain(loop, "LoopLastSymbol", true)) {
        outlet.drawState.mediumMask |= 0x7000;
        neighbour.setActive(false);
    }
}

// Chooses how a circulation chain is cut by the symbols it contains. The order of the two lists
// decides, not the order along the chain: a pipe-run end anywhere takes precedence over a control
// valve. A chain with none of these types is kept only if it reaches a water heater; otherwise
// acceptChain deletes it.
bool CSgDrawingSanitary::acceptCirculationChain(SG::tSymbolChain& chain)
{
    for (int type : {SG::eFreshWaterStation, SG::eFlatStation, SG::ePipeRunStart, SG::ePipeRunEnd})
        if (const int at = chain.findSymbolEntity(type, false, 0, 0, false); at >= 0)
            return splitLoopAt(chain, *chain.entities[at].symbol);
    for (int type : {SG::eControlValve, SG::eConnType})
        if (const int at = chain.findSymbolEntity(type, false, 0, 0, false); at >= 0)
            return splitLoopAtValve(chain, *chain.entities[at].symbol);
    return chain.findSymbolEntity(SG::eWaterHeater, false, 0, 0, false) >= 0;
}

// Cuts a circulation chain down to the stretch between the valve and the last active symbol. A
// false result means the chain cannot serve as a loop, and acceptChain then drops it.
bool CSgDrawingSanitary::splitLoopAtValve(SG::tSymbolChain& chain, SG::tSymbol& valve)
{
    // A valve that already has a branch for this medium needs no cutting, because the branch
    // carries the loop. The chain is accepted unchanged.
    if (valve.drawState.drawData) {
        if (auto* armature = dynamic_cast<SgDraw::tArmature*>(valve.drawState.drawData.get()))
            if (const SgDraw::tArmature::tMedium* record = armature->findMedium(chain.medium);
                record && record->subChain)
                return true;
    }
    if (chain.findSymbolEntity(SG::eWaterMeter, false, 0, -1, false) >= 0)
        return false;
    // The search goes by type, and the passed symbol need not be in the chain:
    // addControlValveChain passes the tee from which a branch starts. If its type is not found,
    // the connection symbol marks the beginning instead.
    int a = chain.findSymbolEntity(valve.getType(), false, 0, 0, false);
    if (a < 0)
        a = chain.findSymbolEntity(SG::eConnType, false, 0, 0, false);
    const int b = chain.findActiveFrom(-1, true);
    if (a < 0 || b < 0 || a >= b)
        return false;
    // The last symbol stays active as the far end of the loop. With the valve at index 1 and the
    // end at index 4, the consumers at 2 and 3 are switched off. Entities that are not of the
    // sanitary class stay active, since the pipe still passes through them.
    chain.entities[b].symbol->drawState.mediumMask |= 0x8000;
    for (int i = a + 1; i < b; ++i) {
        SG::tSymbolEntity& e = chain.entities[i];
        if (e.kind == SG::tSymbolEntity::kSymbol && e.isActive() &&
            e.symbol->hasBlockClass(SG::kClassSanitary))
            e.setActive(false);
    }
    // The loop back is made in this chain, so the side must no longer ask for a connection between
    // the warm and circulation risers.
    markLoopSide(valve, 0);
    return true;
}

// Keeps the first and last active symbols of a circulation chain together with the given one, and
// switches off what lies between. The side's mark is cleared before any check, so it is gone even
// when the method returns false because fewer than two active symbols are left.
bool CSgDrawingSanitary::splitLoopAt(SG::tSymbolChain& chain, SG::tSymbol& symbol)
{
    markLoopSide(symbol, 0);
    const int a = chain.findActiveFrom(0, false);
    if (a < 0)
        return false;
    if (chain.entities[a].symbol != &symbol)
        chain.entities[a].symbol->drawState.mediumMask |= 0x8000;
    const int b = chain.findActiveFrom(-1, true);
    if (a >= b)
        return false;
    SG::tSymbol& end = *chain.entities[b].symbol;
    end.drawState.mediumMask |= 0x8000;
    // When the chain ends in a tee, the loop goes on in its left and right branches, and each is
    // cut in the same way. Their results are not used: a branch too short to be cut does not
    // refuse the whole chain.
    if (end.isType(SG::eTPeace) && chain.subChain == 0)
        if (auto* tee = SgDraw::getDrawData<SgDraw::tTPeace>(end))
            if (SgDraw::tTPeace::tMedium* record = tee->getMedium(chain.medium))
                for (auto* branch : {record->left.get(), record->right.get()})
                    if (branch)
                        splitLoopAt(*branch, symbol);
    // The entity to keep is found by type, so it is the first of that type in the chain. In a
    // branch without such a symbol the index is -1, which matches no entity, and then only
    // pipe-run starts stay active between the ends.
    const int own = chain.findSymbolEntity(symbol.getType(), false, 0, 0, false);
    for (int i = a + 1; i < b; ++i) {
        SG::tSymbolEntity& e = chain.entities[i];
        if (i != own && e.kind == SG::tSymbolEntity::kSymbol && e.isActive() &&
            !e.symbol->isType(SG::ePipeRunStart))
            e.setActive(false);
    }
    return true;
}

// Answers in layers: fixed rules by type come first, then the calculation module's values for a
// drawn consumer, then a general yes for cold water, and last the media mask of the symbol's
// properties. A rule placed in the switch therefore overrides whatever the module or the mask
// says.
bool CSgDrawingSanitary::connectsToMedium(const SG::tSymbol& symbol, int medium)
{
    switch (symbol.getType()) {
    case SG::eTPeace:
        return medium != 128;
    case SG::ePipeRunStart:
    case SG::ePipeRunEnd:
    case SG::eWaterMeter:
    case SG::eFreeFlowValve:
    case SG::eValve:
        return medium == 8 || medium == 16;
    case SG::eConnType:
    case SG::ePipeRunManifold:
        return medium == 8 || medium == 16 || medium == 32;
    case SG::eControlValve:
        return medium == 32;
    case SG::eFlatStation:
        // Only the question about circulation is settled here. For cold and warm water a flat
        // station goes on to the general rules below.
        if (medium == 32)
            return hasCirculationConnection(symbol);
        break;
    default:
        break;
    }
    // A drawn consumer the calculation knows takes the media it has values for.
    const ObjectId entity = symbol.drawState.entityId;
    if ((medium == 8 || medium == 16) && symbol.hasBlockClass(SG::kClassSanitary) &&
        symbol.hasBlockName() && !entity.isNull()) {
        if (CQxRnTrinkw* module = getCalcModule()) {
            float cold = 0;
            float warm = 0;
            // If the module does not know the entity, the general rules decide. With a cold value
            // of 0.15 and a warm value of 0, the consumer connects to medium 8 and not to medium
            // 16, even if its mask allows both.
            if (module->getEntityMedia(entity.handle().toString().c_str(), cold, warm))
                return medium == 8 ? cold > 0 : warm > 0;
        }
    }
    if (medium == 8)
        return true;
    return matchPipeType(getSymbolProps(symbol).mediaMask, medium, false);
}

// For a flat station the name of the drawn block counts before the properties. The answer can
// therefore change once the station has been drawn; until then only the media mask speaks for it.
bool CSgDrawingSanitary::hasCirculationConnection(const SG::tSymbol& symbol)
{
    if (symbol.isType(SG::eFlatStation)) {
        host::db::ObjectPtr<host::db::BlockReference> drawn(symbol.drawState.entityId);
        if (drawn && drawn->blockName().find("_TEZ_", 1) != std::string::npos)
            return true;
    }
    return matchPipeType(getSymbolProps(symbol).mediaMask, 32, false);
}

// Warm water and circulation share one supplier list because the loop returns to the heater that
// feeds the warm chain. The references lead to the member lists, which validate fills, so a later
// reset empties what a caller still holds.
const std::vector<SG::tSymbol*>& CSgDrawingSanitary::getSupplierList(int medium)
{
    if (medium == 8)
        return houseConnections;
    if (medium == 16 || medium == 32)
        return heaters;
    return CSgDrawing::getSupplierList(medium);
}

// The sockets are built on the first question, since only they know which strands they serve. The
// first manifold that serves the strand is returned; null means that its cold water comes by
// another way.
SG::tSymbol* CSgDrawingSanitary::findMainManifold(int strand)
{
    for (SG::tSymbol* manifold : mainManifolds) {
        auto* data = SgDraw::getDrawData<CSgManifoldSanitary>(*manifold);
        if (data && !data->hasSockets())
            data->buildSockets(this, *manifold);
        if (data && data->servesStrand(strand))
            return manifold;
    }
    return nullptr;
}

// Works like findMainManifold but prepares the counter instead of building sockets. A counter is
// returned only if it has its drawing data, so callers such as connectMultiWaterCounters may use
// that data directly.
SG::tSymbol* CSgDrawingSanitary::findMultiWaterCounter(int strand)
{
    for (SG::tSymbol* counter : multiWaterCounters) {
        auto* data = SgDraw::getDrawData<CSgMultiWaterCounter>(*counter);
        if (data && !data->isPrepared())
            data->prepare(this, *counter, false);
        if (data && data->serves(strand))
            return counter;
    }
    return nullptr;
}

// Returns 1 when the symbol has been dealt with and 0 when nothing is to be drawn for it. Main
// manifolds, multi water counters and pipe-run manifolds are only made ready here, because their
// extent depends on the chains that arrive later.
int CSgDrawingSanitary::drawSymbol(SG::tSymbol& symbol, int flag)
{
    const bool measure = flag == kMeasureFlag;
    switch (symbol.getType()) {
    case SG::eWaterHeater:
        drawWaterHeaterBlock(symbol, flag);
        return 1;
    case SG::eHouseConnection:
        drawHouseConnection(symbol, flag);
        return 1;
    case SG::eMainManifold:
        // The header and its sockets are drawn with the chains that reach them.
        if (auto* data = SgDraw::getDrawData<CSgManifoldSanitary>(symbol)) {
            data->buildSockets(this, symbol);
            data->layout(symbol);
        }
        return 1;
    case SG::eMultiWaterCounter:
        // The meters are drawn with the chains to their strands; a measure lays them out at once.
        if (auto* data = SgDraw::getDrawData<CSgMultiWaterCounter>(symbol)) {
            // Outside a measure the layout is left to connectMultiWaterCounters, which calls it
            // after all sockets have been added.
            data->prepare(this, symbol, measure);
            if (measure)
                data->layout(symbol);
            return 1;
        }
        return 0;
    case SG::eManifold:
        insertSymbolBlock(symbol, 0.0, "S_45", false);
        return 1;
    case SG::eOutletValve5LU:
        // A garden valve belongs at the house connection's level or the storey above it.
        if (!houseConnections.empty() &&
            symbol.drawState.pos.storey > houseConnections.front()->drawState.pos.storey + 1)
            return 0;
        return drawPlainSymbol(symbol, flag);
    case SG::eFreshWaterStation:
        // If the station's own block cannot be drawn, the symbol is drawn like any plain one
        // instead of being left out.
        if (drawFreshWaterStationBlock(symbol))
            return 1;
        return drawPlainSymbol(symbol, flag);
    case SG::ePipeRunManifold:
        // The bars are drawn with the chains passing under it; they need the drawing.
        if (auto* data = SgDraw::getDrawData<CSgPipeRunManifold>(symbol))
            data->setDrawing(this, symbol);
        return 1;
    case SG::eDecentralTE:
        drawDecentralHeaterBlock(symbol, flag);
        return 1;
    case SG::eFlatStation:
        drawFlatStationBlock(symbol, flag);
        return 1;
    default:
        return drawPlainSymbol(symbol, flag);
    }
}

bool CSgDrawingSanitary::drawTradeConnection(SG::tSymbolChain& chain, SG::tSymbol& manifold,
                                             SG::tSymbolEntity& part, tLineSeg& line, int edge)
{
    auto* data = SgDraw::getDrawData<CSgManifoldSanitary>(manifold);
    return data && data->connectChain(chain, manifold, part, line, edge);
}

// The house connection is the one device with a part of its own here, the branch to the garden
// valves; every other kind goes to the base class. A connection without its drawing data yields 0.
int CSgDrawingSanitary::drawDevicePart(EDeviceKind kind, SG::tSymbolChain& chain,
                                       SG::tSymbol& start, SG::tSymbolEntity& second)
{
    if (kind != EDeviceKind::kHouseConnection)
        return CSgDrawing::drawDevicePart(kind, chain, start, second);
    auto* data = SgDraw::getDrawData<CSgHouseConnection>(start);
    return data ? data->drawGardenBranch(chain, start, second) : 0;
}

// Goes from the top storey down to the first one with a symbol on either side of the strand. The
// strand index is checked on each storey because a storey may hold fewer strands. An empty strand
// gives 0, the same answer as one occupied only in storey 0.
int CSgDrawingSanitary::topOccupiedStorey(int strand) const
{
    for (int i = document->getStoreyCount() - 1; i >= 0; --i) {
        const SG::tStorey& storey = document->storey(i);
        if (strand < storey.strands.GetSize() &&
            (storey.strands[strand].sides[0].symbols.GetSize() > 0 ||
             storey.strands[strand].sides[1].symbols.GetSize() > 0))
            return i;
    }
    return 0;
}

// The order of the steps matters. The risers need their x before chains are built to them; the
// planned circulation links lengthen the risers, so they come before drawRisers; the vents move a
// segment that must already be drawn; the connecting lines and jogs then start from finished
// risers.
int CSgDrawingSanitary::drawScheme()
{
    if (!beginChainDrawing())
        return 0;
    // Connector boxes of the water points carry the scheme's installation type.
    CConnEngine::getInstance()->setInstallationType(document->settings.Einbauart.GetString());
    // Each lane's riser stands beside the strand's first axis by its packed offset.
    for (int strand : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(strand);
        for (SG::tStrangLane& lane : data.lanes) {
            if (lane.medium == 0 || lane.run.empty())
                continue;
            const double x = data.axisX[0] + getRiserLaneOffset(strand, lane.medium);
            // Only the first segment gets its place here, with both ends on the same x so that it
            // stands upright. The circulation links later read their x from this segment too.
            lane.run.front().m_start.x = lane.run.front().m_end.x = x;
        }
    }
    buildChains();
    drawAllChains();
    planCirculationConnections();
    drawRisers();
    drawVents();
    drawCirculationConnections();
    drawRiserJogs();
    for (int medium : {8, 16, 32})
        drawStrandValves(getChainList(medium));
    drawStrangLabels();
    return 1;
}

// Draws each lane segment by segment from bottom to top. The ids stored in the segments are needed
// afterwards, as drawVents leaves out a riser whose last segment has none.
void CSgDrawingSanitary::drawRisers()
{
    for (int strand : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(strand);
        for (SG::tStrangLane& lane : data.lanes) {
            if (!hasRealExtent(lane))
                continue;
            // With a multi water counter each flat gets its own cold line from its meter, so there
            // is no common cold riser to draw.
            if (lane.medium == 8 && findMultiWaterCounter(strand))
                continue;
            ObjectId previous;
            for (tLineSeg& segment : lane.run) {
                segment.m_end.x = segment.m_start.x;
                segment.m_id = addLineOnLayer(segment.m_start, segment.m_end, lane.layerId);
                if (segment.m_id.isNull())
                    continue;
                addCreatedId(segment.m_id);
                // The first line drawn opens the riser's group, and each following one is
                // registered as a split of the line before it. If a segment cannot be drawn,
                // previous keeps its value and the next segment joins the last one that exists.
                if (previous.isNull())
                    registerEntityGroup(segment.m_id);
                else
                    registerPipeSplit(previous, segment.m_id);
                // The extents reach 20 units below the start of the segment, while its upper end
                // is taken without a margin.
                schemeExtents.widenY(segment.m_start.y - 20 * unit);
                schemeExtents.widenY(segment.m_end.y);
                recordSectionDims(lane.medium, document->settings.StrangMaterial, segment.m_id);
                previous = segment.m_id;
            }
        }
    }
}

// Only the cold and warm risers get a vent, and only on strands that name a vent block. Lanes
// without a real extent or without a drawn last segment are passed over.
void CSgDrawingSanitary::drawVents()
{
    for (int strand : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(strand);
        if (data.VentBlockName.IsEmpty())
            continue;
        for (int medium : {8, 16}) {
            SG::tStrangLane& lane = data.getLane(medium);
            if (lane.medium != medium || !hasRealExtent(lane) || lane.run.back().m_id.isNull())
                continue;
            const SG::tStorey& top = document->storey(topOccupiedStorey(strand));
            tLineSeg& last = lane.run.back();
            // The riser ends two thirds up the topmost occupied storey. With a base level of 600,
            // a height of 300 and a unit of 1 the end lies at 800. planCirculationConnections
            // works with the same formula before the vents are drawn, so both places have to
            // change together.
            last.m_end.y = top.runtime[kBaseLevel] + 2.0 / 3.0 * top.Height * unit;
            // The moved end is written to the drawing before the vent block is looked up. A
            // missing block therefore leaves the riser lengthened but without a vent.
            last.Write();
            const ObjectId block = getSymbolBlock(data.VentBlockName, false);
            if (block.isNull())
                continue;
            TarvexInsert(block, last.m_end, 0.0, halfSymbolScale, host::geom::Vector3d::kZAxis,
                         getSymbolLayer(medium, false, 0));
        }
    }
}

// Decides for each strand where the warm and circulation risers are joined: near the top, near the
// bottom, at both ends or not at all. Only strands with both risers, a warm supplier and at least
// one side marked 1 in loopSides are considered. The levels are only noted here, and the lines
// follow in drawCirculationConnections.
void CSgDrawingSanitary::planCirculationConnections()
{
    circulationLinks.clear();
    const double layoutDistance = document->settings.sanitaryLayoutDist * unit;
    for (int strand : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(strand);
        SG::tStrangLane& warm = data.getLane(16);
        SG::tStrangLane& circulation = data.getLane(32);
        if (warm.medium != 16 || circulation.medium != 32 || !hasRealExtent(warm) ||
            !hasRealExtent(circulation))
            continue;
        SG::tSymbol* supplier = findSupplierOfStrand(strand, 16);
        if (!supplier)
            continue;
        // The value -1 stands for no marked side. The supplier's storey then widens the range:
        // marked sides on storeys 1 and 3 with a supplier on storey 0 give a lowest of 0 and a
        // highest of 3.
        int lowest = -1;
        int highest = -1;
        for (const auto& [side, value] : loopSides)
            if (std::get<1>(side) == strand && value == 1) {
                const int storey = std::get<0>(side);
                lowest = lowest < 0 ? storey : std::min(lowest, storey);
                highest = std::max(highest, storey);
            }
        if (lowest < 0)
            continue;
        const int supplierStorey = supplier->drawState.pos.storey;
        lowest = std::min(lowest, supplierStorey);
        highest = std::max(highest, supplierStorey);

        // This is a copy of the riser's run. The vent height set below changes only the
        // calculation; the riser itself is lengthened later in drawVents.
        tLineSeg warmRun = warm.getRun();
        const tLineSeg loopRun = circulation.getRun();
        // The vent lifts the warm riser's end to its height in the top storey.
        if (!data.VentBlockName.IsEmpty()) {
            const SG::tStorey& top = document->storey(topOccupiedStorey(strand));
            warmRun.m_end.y = top.runtime[kBaseLevel] + 2.0 / 3.0 * top.Height * unit;
        }
        const double length = warmRun.m_end.y - warmRun.m_start.y;
        // The distance of a link from the riser's end is fixed for long risers and a share of the
        // length for short ones. A riser of 400 units gives 150, and one of 300 units gives 225.
        // It is measured down from the upper end for the top link and up from the lower end for
        // the bottom one.
        const double offset = length > 350 * unit ? 150 * unit : 0.75 * length;
        const double startGap = loopRun.m_start.y - warmRun.m_start.y;
        // Both risers reach the level now, so that they are drawn to it; the line between
        // them is drawn with the risers.
        auto connect = [&](double y, int storey) {
            warm.addPosition(y);
            circulation.addPosition(y);
            circulationLinks.push_back({strand, y, storey});
        };
        // A supplier that stands on the highest storey of the range needs no link at the top.
        if (supplierStorey != highest)
            connect(warmRun.m_end.y - offset, highest);
        // The bottom link is wanted when the supplier is at the top, or when the circulation riser
        // starts clearly above the warm one. With a layout distance of 50 units, a supplier in the
        // basement and a marked side above it, a gap of 120 adds the bottom link and a gap of 80
        // does not.
        bool lower = supplierStorey == highest || startGap > 2 * layoutDistance;
        // For a supplier above storey 0 the limit is widened by one unit. With the same distance
        // of 50 and a unit of 1, a gap of 100.5 still counts as too small, although it passes the
        // comparison above. This also withdraws the link of a supplier on the highest storey.
        if (supplierStorey > 0 && (std::abs(startGap) < 2 * layoutDistance ||
                                   std::abs(std::abs(startGap) - 2 * layoutDistance) <= unit))
            lower = false;
        if (document->useSwissVariants() && supplierStorey == lowest)
            lower = false;
        if (lower)
            connect(warmRun.m_start.y + offset, lowest);
    }
}

// Draws the lines that the plan noted, each horizontal at its level from the warm to the
// circulation riser and on the circulation layer. The runs cannot be empty here, because links are
// planned only for lanes with a real extent. Each line carries its storey as its value.
void CSgDrawingSanitary::drawCirculationConnections()
{
    for (const tCirculationLink& link : circulationLinks) {
        SG::tStrangData& data = document->getStrangData(link.strand);
        const SG::tStrangLane& warm = data.getLane(16);
        const SG::tStrangLane& circulation = data.getLane(32);
        const ObjectId line = addLineOnLayer(
            Point3d(warm.run.front().m_start.x, link.level, 0),
            Point3d(circulation.run.front().m_start.x, link.level, 0), circulation.layerId);
        setEntityValue(line, link.storey);
    }
}

// Works from the supply side inwards and back again: manifolds and counters first, then the groups
// on the storeys, the mains of house connections and heaters, and last whatever is still open.
// Later steps read the chains and media marks of the earlier ones, so the blocks cannot be
// exchanged freely.
void CSgDrawingSanitary::buildChains()
{
    const CString noName;
    // House connections: their assemblies with main manifolds and multi water counters are
    // drawn by those classes; without them the connection feeds its cold chain below.
    std::vector<SG::tSymbol*> fedByAssembly;
    for (SG::tSymbol* house : houseConnections) {
        const int strand = house->drawState.pos.strand;
        // The main manifold is asked first, so a counter is considered only for a house connection
        // whose strand no manifold serves.
        if (SG::tSymbol* manifold = findMainManifold(strand)) {
            buildMainManifoldChains(*manifold, *house);
            fedByAssembly.push_back(house);
        } else if (SG::tSymbol* counter = findMultiWaterCounter(strand)) {
            auto chain = std::make_unique<SG::tSymbolChain>(8);
            chain->addSymbol(counter, true);
            chain->addSymbol(house, true);
            counter->drawState.setMedium(8, true);
            house->drawState.setMedium(8, true);
            addExtraChain(chain, noName, true);
            fedByAssembly.push_back(house);
        }
    }
    if (!gardenValves.empty() && document->useSwissVariants())
        buildGardenValveChains();

    buildStrandSideChains();

    for (SG::tSymbol* house : houseConnections) {
        if (std::find(fedByAssembly.begin(), fedByAssembly.end(), house) != fedByAssembly.end())
            continue;
        auto chain = buildConsumerChain(*house, 8, kHeaterExcluded);
        finishChain(chain, noName);
    }
    for (SG::tSymbol* heater : heaters)
        for (int medium : {16, 32}) {
            auto chain = buildConsumerChain(*heater, medium, kHeaterExcluded);
            SG::tSymbolChain* warm = medium == 16 ? chain.get() : nullptr;
            finishChain(chain, "Wassererwärmer");
            if (warm) {
                hangSetApartChains(*warm, setApart);
                setApart.clear();
            }
        }
    // Chains that no heater took over are dropped here. Without this, chains of one run would
    // still be waiting when the next one is built.
    setApart.clear();
    // The mains of the house connection and the heaters pass the manifolds under the basement
    // ceiling where these have consumers to feed; the mains are in their lists only now.
    passBasementManifolds();

    // The sides again: every medium a side still has open symbols of goes to its strand.
    for (int strand : drawnStrands)
        buildStrandReturnChains(strand);
    buildSideStrands();
    // The counters look for strand entries in the chains already made, so they have to come after
    // the last of the ordinary cold chains.
    if (!multiWaterCounters.empty())
        connectMultiWaterCounters();
    for (auto& chain : extraChains)
        activateStrandEntryOfChain(*chain);
}

// Builds one chain for each occupied socket, then the feed from the house connection, and finally
// the cold water of the water heater. A manifold without its drawing data gets none of these.
void CSgDrawingSanitary::buildMainManifoldChains(SG::tSymbol& manifold, SG::tSymbol& house)
{
    auto* data = SgDraw::getDrawData<CSgManifoldSanitary>(manifold);
    if (!data)
        return;
    const SG::tSymbolPos& at = manifold.drawState.pos;
    // A strand lies right of the manifold when its axis comes after the manifold's place.
    auto rightOfManifold = [&](int strand) {
        // Side 0 lies left of the riser. A manifold there has its own strand to the right, while a
        // manifold on side 1 has it to the left.
        return strand > at.strand || (strand == at.strand && at.side == 0);
    };
    auto withSection = [](SG::tSymbolEntity& e, const SG::tSection& section) {
        e.section = std::make_unique<SG::tSection>(section);
    };
    // The manifold is placed among its strands in their order from left to right. For strands 0, 1
    // and 2 and a manifold on side 1 of strand 1 the chain reads 0, 1, manifold, 2; on side 0 it
    // reads 0, manifold, 1, 2.
    for (const auto& socket : data->sockets) {
        if (socket->strands.empty())
            continue;
        auto chain = std::make_unique<SG::tSymbolChain>(8);
        chain->setRouting(1);
        bool placed = false;
        for (const SG::tStrangData* strandData : socket->strands) {
            const int strand = strandData->strandIndex;
            if (strand < 0 || strand >= document->getStrangCount())
                continue;
            if (!placed && rightOfManifold(strand)) {
                withSection(chain->addSymbol(&manifold, true), strandData->ManifoldSection);
                placed = true;
            }
            // The strands start inactive and so do the basement manifolds beside them.
            // passBasementManifolds switches on those manifolds that turn out to have consumers to
            // feed.
            chain->addStrang(&document->getStrang(at.storey, strand), true).setActive(false);
            for (SG::tSymbol* basement : basementManifolds)
                if (basement->drawState.pos.strand == strand) {
                    chain->insertSymbolSorted(basement).setActive(false);
                    basement->drawState.setMedium(8, true);
                }
        }
        // All strands of the socket lie left of the manifold, which therefore goes to the end. The
        // pipe from the last strand and the manifold's entry both take the first strand's section.
        // The size check covers a socket whose strands were all out of range.
        if (!placed) {
            const SG::tSection& first = socket->strands.front()->ManifoldSection;
            if (chain->entities.GetSize() > 0)
                withSection(chain->entities[chain->entities.GetSize() - 1], first);
            withSection(chain->addSymbol(&manifold, true), first);
        }
        manifold.drawState.setMedium(8, true);
        finishChain(chain, "Kellerverteiler");
    }

    auto feed = std::make_unique<SG::tSymbolChain>(8);
    feed->addSymbol(&manifold, true);
    feed->addSymbol(&house, true);
    manifold.drawState.setMedium(8, true);
    house.drawState.setMedium(8, true);
    addExtraChain(feed, CString(), true);

    SG::tSymbol* heater = findSupplierOfStrand(at.strand, 16);
    if (!heater || !heater->isType(SG::eWaterHeater))
        return;
    // The heater gets a chain straight from the manifold unless the setting asks for the supply
    // chain. The Swiss variants use the direct chain whatever the setting says.
    if (document->settings.ConnectToSupplyChain == 0 || document->useSwissVariants()) {
        auto toHeater = std::make_unique<SG::tSymbolChain>(8);
        toHeater->setRouting(1);
        toHeater->addSymbol(&manifold, true);
        toHeater->addSymbol(heater, true);
        manifold.drawState.setMedium(8, true);
        heater->drawState.setMedium(8, true);
        addExtraChain(toHeater, CString(), true);
        return;
    }
    // The heater takes its cold water from its own strand's supply chain: the meter and valve
    // there get their chains, and the heater's cold chain runs through them.
    const SG::tSymbolPos& hp = heater->drawState.pos;
    SG::tStrang& cell = document->getStrang(hp.storey, hp.strand);
    // For each of the two types only the first side that holds one is used. The break leaves the
    // loop over the sides, and the search for the next type still takes place.
    for (int type : {SG::eWaterMeter, SG::eValve})
        for (SG::tStrangSide& side : cell.sides)
            if (SG::tSymbol* armature = side.findSymbol(type)) {
                for (int medium : {8, 16}) {
                    auto chain = buildTypeChains(side, medium, *armature);
                    addExtraChain(chain, CString(), true);
                }
                break;
            }
    // The manifold was marked as supplied with cold water above. The mark is taken off again so
    // that it counts as open while the heater's consumers are collected.
    manifold.drawState.mediumMask &= ~8;
    auto cold = buildConsumerChain(*heater, 8, kHeaterExcluded);
    if (!cold)
        return;
    cold->setRouting(1);
    // Garden valves that were gathered along with the heater's consumers are switched off, as they
    // do not belong to the heater's cold line.
    cold->setTypeActive(SG::eOutletValve5LU, 0);
    addExtraChain(cold, CString(), true);
}

// Leads the garden valves' cold water from the supplier in one of two ways: through a floor
// distribution that stands between supplier and main manifold, or else through a pipe-run end
// created for this purpose. Without a cold supplier for the first valve's strand nothing is built.
void CSgDrawingSanitary::buildGardenValveChains()
{
    SG::tSymbol* first = gardenValves.front();
    SG::tSymbol* supplier = findSupplierOfStrand(first->drawState.pos.strand, 8);
    if (!supplier)
        return;
    const SG::tSymbolPos& sp = supplier->drawState.pos;
    const double u = unit;
    const SG::tStorey& storey = document->getStorey(sp.storey);
    const double top = storey.runtime[kTopLevel];

    if (SG::tSymbol* manifold = findMainManifold(sp.strand)) {
        // The first floor distribution between the supplier and the manifold takes the valves.
        const SG::tSymbolPos& mp = manifold->drawState.pos;
        SG::tStrangSide& side = document->getStrang(sp.storey, sp.strand).sides[sp.side];
        SG::tSymbol* distribution = nullptr;
        for (int i = 0; i < side.symbols.GetSize() && !distribution; ++i) {
            SG::tSymbol& c = side.symbols[i];
            if (!c.isType(SG::eConnType))
                continue;
            // The two comparisons have the same sign only when the distribution lies between
            // supplier and manifold. This works whichever of the two comes first in the order.
            const int a = SG::tSymbolPos::compareOrder(sp, c.drawState.pos);
            const int b = SG::tSymbolPos::compareOrder(c.drawState.pos, mp);
            if ((a < 0 && b < 0) || (a > 0 && b > 0))
                distribution = &c;
        }
        if (distribution) {
            auto chain = std::make_unique<SG::tSymbolChain>(8);
            chain->addSymbol(distribution, true);
            distribution->drawState.setMedium(8, true);
            distribution->drawState.setMedium(16, true);
            for (SG::tSymbol* valve : gardenValves) {
                chain->addSymbol(valve, true);
                valve->drawState.setMedium(8, true);
            }
            chain->setRouting(1);
            // The line rises with the number of valves: two valves give 2 * 33 + 7, so it runs 73
            // units above the top of the storey.
            chain->sortLevel = top + (static_cast<double>(gardenValves.size()) * 33 + 7) * u;
            if (getSymbolProps(*distribution).Height == 0)
                distribution->drawState.insertionPoint.y = top - 210 * u;
            // The valve chain becomes the distribution's cold branch and is not added on its own.
            // Only the feed from supplier to distribution goes into the chain lists.
            if (auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(*distribution))
                setSubChain(*armature->getMedium(8, true), chain);
            auto feed = std::make_unique<SG::tSymbolChain>(8);
            feed->addSymbol(supplier, true);
            feed->addSymbol(distribution, true);
            addExtraChain(feed, "Gartenventile_Hausanschluss", true);
            return;
        }
    }

    // Otherwise a pipe-run end in the storey above the supplier opens a line of its own.
    auto end = std::make_unique<SG::tSymbol>();
    end->setBlockName("PipeRunEnd");
    end->type = SG::ePipeRunEnd;
    end->drawState.pos = {sp.storey + 1, first->drawState.pos.strand, 1, -1};
    // The reference stays good after the move, because only the owning pointer changes hands and
    // the symbol keeps its address. createdSymbols must keep it alive until reset, since the
    // chains merely point to it.
    SG::tSymbol& pipeRunEnd = *end;
    createdSymbols.push_back(std::move(end));
    auto chain = std::make_unique<SG::tSymbolChain>(8);
    chain->addSymbol(&pipeRunEnd, true);
    for (SG::tSymbol* valve : gardenValves) {
        chain->insertSymbolSorted(valve);
        valve->drawState.setMedium(8, true);
    }
    const int count = chain->entities.GetSize();
    // Looks only at the two ends of the sorted line. A valve there with no length in its first
    // section but one in its second gets a section of a tenth of a metre for this chain, and the
    // symbol's own data stay unchanged.
    for (int i : {0, count - 1}) {
        SG::tSymbolEntity& e = chain->entities[i];
        if (e.symbol && e.symbol->isType(SG::eOutletValve5LU) && e.symbol->Section0.Length <= 0 &&
            e.symbol->Section1.Length > 0) {
            e.section = std::make_unique<SG::tSection>();
            e.section->Length = 0.1 * metreFactor;
        }
    }
    const double reach = 2.5 * document->settings.sanitaryLayoutDist * u;
    // The line runs below the supplier's branch by two and a half layout distances. With a
    // distance of 50 and a unit of 1 that is 125.
    chain->sortLevel =
        getSymbolBranchLevel(supplier->drawState, document->getStrang(sp.storey, sp.strand), 8) -
        reach;
    SG::tStrangLane& riser = document->getStrangData(first->drawState.pos.strand).getLane(8);
    Point3d& point = pipeRunEnd.drawState.insertionPoint;
    point = Point3d(reach + (riser.run.empty() ? 0.0 : riser.run.front().m_start.x),
                    chain->sortLevel, 0);
    // The pipe-run end is first placed beside the cold riser and then moved next to its neighbour
    // in the chain: 500 units to the right of the valve before it or, when it comes first, 500
    // units to the left of the valve after it. The valves therefore need their insertion points
    // already.
    const int at = chain->indexOfSymbol(&pipeRunEnd);
    if (at > 0 && chain->entities[at - 1].symbol)
        point.x = chain->entities[at - 1].symbol->drawState.insertionPoint.x + 500 * u;
    else if (at == 0 && count > 1 && chain->entities[1].symbol)
        point.x = chain->entities[1].symbol->drawState.insertionPoint.x - 500 * u;
    addExtraChain(chain, "Gartenventilverteiler", true);
    auto feed = std::make_unique<SG::tSymbolChain>(8);
    feed->addSymbol(supplier, true);
    feed->addSymbol(&pipeRunEnd, true);
    addExtraChain(feed, "Gartenventile_Hausanschluss", true);
}

void CSgDrawingSanitary::connectMultiWaterCounters()
{
    // Every flat (storey of a strand) that takes cold water from a strand gets its own meter.
    std::vector<std::unique_ptr<SG::tSymbolChain>> added;
    // A storey and strand may turn up in several cold chains. Remembering the pair keeps a flat
    // from getting a second meter.
    std::vector<std::pair<int, int>> seen;
    for (const auto& chain : extraChains) {
        if (!chain || chain->medium != 8)
            continue;
        // The first strand entity of a chain tells which riser and storey it hangs on. Chains
        // without one do not draw from a riser and need no meter.
        SG::tStrang* link = nullptr;
        for (SG::tSymbolEntity& e : chain->entities)
            if (!link && e.kind == SG::tSymbolEntity::kStrang)
                link = e.strang;
        if (!link)
            continue;
        const SG::tStrangPos at = link->getPos();
        if (std::find(seen.begin(), seen.end(), std::make_pair(at.storey, at.strand)) != seen.end())
            continue;
        SG::tSymbol* counter = findMultiWaterCounter(at.strand);
        if (!counter)
            continue;
        seen.emplace_back(at.storey, at.strand);
        SgDraw::getDrawData<CSgMultiWaterCounter>(*counter)->addSocket(at);
        auto feed = std::make_unique<SG::tSymbolChain>(chain->medium);
        feed->addSymbol(counter, true);
        feed->addStrang(link, true);
        added.push_back(std::move(feed));
    }
    // The feeds are collected first and added only now, so that the list of chains does not grow
    // while the loop above walks through it.
    for (auto& feed : added)
        addExtraChain(feed, CString(), true);
    // The layout comes last because it depends on how many sockets each counter has received.
    for (SG::tSymbol* counter : multiWaterCounters)
        SgDraw::getDrawData<CSgMultiWaterCounter>(*counter)->layout(*counter);
}

// The second pass over a strand's sides: it gathers what the first pass left open in each medium
// and leads it to the riser. Circulation has stricter rules than the other media, and at the end
// the circulation riser itself is connected if something needs it.
void CSgDrawingSanitary::buildStrandReturnChains(int strand)
{
    std::vector<SG::tStrangSide*> sides;
    collectStrandSides(strand, sides);
    const SG::tStrangData& data = document->strangData(strand);
    // Circulation branches of control valves that start a pipe run; a side whose pipe run ends
    // opposite such a start gets its circulation side chain.
    std::vector<const SG::tSymbolChain*> pipeRunLoops;
    for (SG::tStrangSide* side : sides) {
        if (side->symbols.GetSize() == 0)
            continue;
        const SG::tStrang* cell = side->owner;
        const bool optimised = cell && cell->PipesPos[0] == 2;
        for (const SG::tStrangLane& lane : data.lanes) {
            if (lane.medium == 0)
                continue;
            // Unless the cell is laid out for temperature, circulation gets a side chain only
            // where a pipe run ends and a loop with a pipe-run start on the same side number is
            // waiting. All other sides are finished once their control valve has been handled.
            if (lane.medium == 32 && !optimised) {
                if (SG::tSymbol* valve = side->findSymbol(SG::eControlValve))
                    addControlValveChain(*side, *valve, pipeRunLoops);
                const SG::tSymbol* end = side->findSymbol(SG::ePipeRunEnd);
                if (!end)
                    continue;
                auto match = std::find_if(
                    pipeRunLoops.begin(), pipeRunLoops.end(), [&](const SG::tSymbolChain* loop) {
                        const int at =
                            loop->findSymbolEntity(SG::ePipeRunStart, false, 0, 0, false);
                        return at >= 0 && loop->entities[at].symbol->drawState.pos.side ==
                                              end->drawState.pos.side;
                    });
                if (match == pipeRunLoops.end())
                    continue;
                // Each loop is used up by one pipe-run end, so a second end needs a second loop.
                pipeRunLoops.erase(match);
            }
            auto chain = buildSideChain(*side, lane.medium, true, false, false, false, nullptr);
            if (!chain)
                continue;
            if (optimised) {
                chain->setRouting(lane.medium == 8 ? 0 : 1);
                chain->setName("Temperaturoptimiert");
            }
            // On storey 0 this overrides the routing 0 that a temperature-optimised cold chain
            // received just above, provided the strand also has warm water.
            if (document->settings.ConnectToSupplyChain != 0 && lane.medium == 8 && cell &&
                cell->getPos().storey == 0 && data.MaxPipeType >= 16)
                chain->setRouting(1);
            addExtraChain(chain, CString(), true);
        }
    }
    if (!data.isLaneInUse(32))
        return;
    // The circulation riser of a strand whose warm chains end on it is fed from the heater;
    // else the outermost strand's basement manifold carries the loop back when it has warm
    // branches.
    for (const auto& [at, value] : loopSides)
        if (std::get<1>(at) == strand && value == 1) {
            activateStrandEntry(strand, 32);
            return;
        }
    if (basementManifolds.empty() || houseConnections.empty() || drawnStrands.empty())
        return;
    const int house = houseConnections.front()->drawState.pos.strand;
    // The outermost strand is the one farthest from the house connection. With strands 0 to 3
    // drawn and the connection on strand 0 that is strand 3; with the connection on strand 3 it is
    // strand 0. A connection in between leaves none.
    const bool outermost = (house == 0 && strand == drawnStrands.back()) ||
                           (house == drawnStrands.back() && strand == drawnStrands.front());
    SG::tSymbol* manifold =
        outermost ? document->getStrang(0, strand).findSymbolOfType(SG::ePipeRunManifold) : nullptr;
    tChainList& loops = getChainList(32);
    if (!manifold || loops.empty())
        return;
    auto* armature = dynamic_cast<SgDraw::tArmature*>(manifold->drawState.drawData.get());
    const SgDraw::tArmature::tMedium* warm = armature ? armature->findMedium(16) : nullptr;
    // The first circulation chain passes through the manifold only when its warm branch has
    // entries. An empty branch has no warm water to bring back.
    if (warm && warm->subChain && warm->subChain->entities.GetSize() > 0)
        loops.front()->setSymbolActive(manifold, true);
}

// The valve's own record is read only after buildRiserChain, which may hang the consumers behind
// the valve there as a branch. The pointer kept in pipeRunLoops leads to that branch, which the
// valve's data own, so it stays usable after the riser chain has been handed over.
void CSgDrawingSanitary::addControlValveChain(SG::tStrangSide& side, SG::tSymbol& valve,
                                              std::vector<const SG::tSymbolChain*>& pipeRunLoops)
{
    auto chain = buildRiserChain(side, 32, valve, nullptr);
    auto* armature = dynamic_cast<SgDraw::tArmature*>(valve.drawState.drawData.get());
    SgDraw::tArmature::tMedium* record = armature ? armature->findMedium(32) : nullptr;
    if (record && record->subChain) {
        // A tee behind the valve splits each of its branches into a loop of its own.
        if (SG::tSymbol* tee = record->subChain->getFirstSymbolOfTypes({SG::eTPeace}))
            if (auto* tees = dynamic_cast<SgDraw::tTPeace*>(tee->drawState.drawData.get()))
                if (SgDraw::tTPeace::tMedium* branches = tees->getMedium(32))
                    for (auto* branch : {branches->left.get(), branches->right.get()})
                        if (branch)
                            splitLoopAtValve(*branch, *tee);
        if (record->subChain->findSymbolEntity(SG::ePipeRunStart, false, 0, 0, false) >= 0)
            pipeRunLoops.push_back(record->subChain.get());
    }
    addExtraChain(chain, CString(), true);
}

// Distinguishes three cases by the heater on the side: one between riser and distribution is drawn
// in the riser's place, one farther out supplies the distribution from its own chain, and without
// one the riser feeds the distribution directly.
void CSgDrawingSanitary::buildDistributionChain(SG::tStrangSide& side, SG::tSymbol& distribution,
                                                int medium)
{
    SG::tSymbol* heater = side.findSymbol(SG::eFlowHeater);
    if (!heater)
        heater = side.findSymbol(SG::eFreshWaterStation);
    if (!heater)
        heater = side.findSymbol(SG::eFlatStation);
    // Slots count outwards, so a heater in slot 0 lies inside a distribution in slot 1.
    bool inside = heater && heater->drawState.pos.slot < distribution.drawState.pos.slot;
    // A heater without a circulation point cannot pass the loop on. It is marked as done, and by
    // clearing inside the code reaches the next branch, which marks the distribution as done too.
    // No circulation chain is then built.
    if (heater && medium == 32 && !hasCirculationConnection(*heater)) {
        heater->drawState.setMedium(32, true);
        inside = false;
    }
    std::unique_ptr<SG::tSymbolChain> chain;
    if (inside) {
        // The heater between riser and distribution feeds it on the riser's place.
        chain = buildRiserChain(side, medium, distribution, heater);
    } else if (heater && medium != 8) {
        // buildHeaterChains makes the warm chain from the heater to this distribution, so a chain
        // from the riser would supply it twice. Cold water is not affected and still comes from
        // the riser.
        distribution.drawState.setMedium(medium, true);
        return;
    } else {
        chain = buildTypeChains(side, medium, distribution);
    }
    if (!chain)
        return;
    for (SG::tSymbolEntity& e : chain->entities)
        if (e.symbol && e.symbol->isType(SG::eDecentralTE)) {
            // A decentral heater component on the distribution heats the water on its storey.
            chain->setName("Wassererwärmer dezentral");
            e.setActive(true);
            e.symbol->drawState.setMedium(medium, true);
            // The water is heated on the storey itself, so the warm chain does not come through
            // the valve and meter at the riser.
            if (medium == 16) {
                chain->setSkipOfFirstStrang(0);
                chain->setTypeActive(SG::eValve, 0);
                chain->setTypeActive(SG::eWaterMeter, 0);
            }
            break;
        }
    chain->setRouting(0);
    if (inside) {
        chain->setSymbolActive(heater, true);
        if (medium != 8)
            chain->setSkipOfFirstStrang(0);
    }
    addExtraChain(chain, CString(), true);
}

// A heater listed by validate collects its consumers across the scheme and is completed by
// finishChain. Any other heater supplies only its own side. The warm chain is made first, because
// the circulation part below looks it up.
void CSgDrawingSanitary::buildHeaterChains(SG::tStrangSide& side, SG::tSymbol& heater)
{
    const bool listed = std::find(heaters.begin(), heaters.end(), &heater) != heaters.end();
    const SG::tStrang* cell = side.owner;
    const bool optimised = cell && cell->PipesPos[0] == 2;
    auto build = [&](int medium) {
        return listed ? buildConsumerChain(heater, medium, kHeaterExcluded)
                      : buildSymbolChain(side, medium, heater, kHeaterExcluded);
    };
    auto chain = build(16);
    if (chain) {
        chain->setSkipOfFirstStrang(0);
        // A tee directly behind the heater is switched off. The index is -1 when the chain holds
        // only the heater, which skips the test.
        const int second = chain->entities.GetSize() > 1 ? 1 : -1;
        if (second > 0 && chain->entities[second].isActive() && chain->entities[second].symbol &&
            chain->entities[second].symbol->isType(SG::eTPeace))
            chain->setTypeActive(SG::eTPeace, 0);
        const SG::tSymbol* distribution = nullptr;
        for (const SG::tSymbolEntity& e : chain->entities)
            if (!distribution && e.symbol && e.symbol->isType(SG::eConnType))
                distribution = e.symbol;
        const SG::tSymbolPos& at = heater.drawState.pos;
        if (distribution && distribution->drawState.pos.sameSide(at)) {
            // The heater feeds its floor distribution: drawn upright beside the riser.
            chain->drawingMode = 1;
            addExtraChain(chain, CString(), true);
        } else {
            if (!distribution && optimised) {
                chain->setRouting(1);
                chain->setName("Temperaturoptimiert");
            }
            if (listed)
                finishChain(chain, CString());
            else
                addExtraChain(chain, CString(), true);
        }
    }
    // A heater without a circulation point is done with circulation.
    ConnTypes::AttrArray points;
    const bool circulates = !heater.drawState.entityId.isNull() &&
                            CConnEngine::getInstance()->getConnections(heater.drawState.entityId,
                                                                       32, false, points) > 0;
    // The heater is marked as done with circulation, so that later passes do not try to lead a
    // loop to a connection that is not there.
    if (!circulates || !carries(side, 32)) {
        heater.drawState.setMedium(32, true);
        return;
    }
    if (!listed) {
        auto loop = buildSymbolChain(side, 32, heater, kHeaterExcluded);
        if (loop) {
            loop->setSkipOfFirstStrang(0);
            if (optimised) {
                loop->setRouting(1);
                loop->setName("Temperaturoptimiert");
            }
            addExtraChain(loop, CString(), true);
        }
        return;
    }
    // A listed heater needs this short loop from strand to heater only if its warm chain contains
    // a control valve. The chain is found by its starting heater and must therefore already be in
    // the warm list.
    const SG::tSymbolChain* warm = findChainByStart(&heater, getChainList(16), 16);
    if (warm && warm->findSymbolEntity(SG::eControlValve, false, 1, 0, false) >= 0 && cell) {
        auto loop = std::make_unique<SG::tSymbolChain>(32);
        loop->addStrang(const_cast<SG::tStrang*>(cell), true);
        loop->addSymbol(&heater, true);
        heater.drawState.setMedium(32, true);
        addExtraChain(loop, CString(), false);
    }
}

bool CSgDrawingSanitary::carries(const SG::tStrangSide& side, int medium) const
{
    const SG::tStrang* cell = side.owner;
    return cell && cell->strangData && cell->strangData->isLaneInUse(medium);
}

// The side must belong to a cell, as its owner is used without a check. Both callers test this
// beforehand.
SG::tStrangSide& CSgDrawingSanitary::partnerOf(SG::tStrangSide& side)
{
    return side.owner->sides[side.side == 0 ? 1 : 0];
}

// Stores in the side how many circulation places its symbol needs. Nothing is stored if the symbol
// is not looped or the strand has no circulation. A storey in the middle gets 1 and storey 0 gets
// 0; the topmost occupied storey is handled first and may get 2, even when it is storey 0.
void CSgDrawingSanitary::countCirculation(SG::tStrangSide& side, const SG::tSymbol& symbol,
                                          bool floorManifold)
{
    if (getLoopFlag(symbol, 16, 0) != 1 || !carries(side, 32) || !side.owner)
        return;
    SG::tStrangSide& partner = partnerOf(side);
    const int strand = symbol.drawState.pos.strand;
    const int storey = symbol.drawState.pos.storey;
    const int top = topOccupiedStorey(strand);
    // A floor manifold also counts a partner's floor distribution as a meter.
    auto holdsMeter = [&](const SG::tStrangSide& s) {
        return s.hasSymbol(SG::eWaterMeter) || (floorManifold && s.hasSymbol(SG::eConnType));
    };
    int count = 1;
    // On the top storey one of the two sides takes the extra place. If both hold a meter, the left
    // gets 2 and the right 1. A lone meter brings 2 to its own side. Without meters the left gets
    // 2, and the right gets it only if the left has no looped symbol of the same type.
    if (storey == top) {
        const bool own = holdsMeter(side);
        const bool other = holdsMeter(partner);
        const bool left = side.side == 0;
        if (own && other) {
            count += left ? 1 : 0;
        } else if (own) {
            ++count;
        } else if (!other) {
            const SG::tSymbol* twin = partner.findSymbol(symbol.getType());
            if (!twin || left || getLoopFlag(*twin, 16, 0) != 1)
                ++count;
        }
    } else if (storey == 0) {
        count = 0;
    }
    side.layoutValue = count;
}

// The counterpart of countCirculation for water meters. On the top storey the extra place goes to
// the left of two meters or to a single one on either side. Storey 0 is not treated differently
// here. It runs after the distributions and replaces the value they stored for the side.
void CSgDrawingSanitary::countMeterCirculation(SG::tStrangSide& side, const SG::tSymbol& meter)
{
    if (getLoopFlag(meter, 16, 0) != 1 || !carries(side, 32) || !side.owner)
        return;
    const bool twin = partnerOf(side).hasSymbol(SG::eWaterMeter);
    int count = 1;
    if (meter.drawState.pos.storey == topOccupiedStorey(meter.drawState.pos.strand) &&
        ((side.side == 0 && twin) || !twin))
        ++count;
    side.layoutValue = count;
}

// The set-apart chains themselves do not survive this: what remains is the warm branches, which
// move into the records of the armatures. The caller discards the emptied chains afterwards.
void CSgDrawingSanitary::hangSetApartChains(SG::tSymbolChain& heaterChain,
                                            std::vector<std::unique_ptr<SG::tSymbolChain>>& chains)
{
    for (auto& chain : chains) {
        if (chain->entities.GetSize() > 0)
            chain->entities.RemoveAt(0);
        trimChain(*chain, 0);
        // From the last entity back, each armature without a warm branch of its own takes the
        // branch of the armature met before it.
        SgDraw::tArmature::tMedium* previous = nullptr;
        for (int i = chain->entities.GetSize() - 1; i >= 0; --i) {
            SG::tSymbol* symbol = chain->entities[i].symbol;
            if (!symbol || !symbol->hasBlockClass(SG::kClassArmature))
                continue;
            auto* armature = SgDraw::getDrawData<SgDraw::tArmature>(*symbol);
            SgDraw::tArmature::tMedium* record = armature ? armature->getMedium(16, true) : nullptr;
            if (!record)
                continue;
            if (!record->subChain) {
                // The armature farthest out has no branch, so there is nothing to pass towards the
                // heater and the chain is finished.
                if (!previous)
                    break;
                // The branch is moved, not copied, so one armature holds it at a time. In a chain
                // of A, B and C where only C has one, B takes it from C and then A from B, and it
                // ends at the one nearest the heater.
                record->subChain = std::move(previous->subChain);
                if (record->subChain)
                    for (SG::tSymbolEntity& e : record->subChain->entities)
                        if (e.symbol == symbol)
                            e.skip = 0;
            }
            previous = record;
            if (i == 0)
                for (SG::tSymbolEntity& e : heaterChain.entities)
                    if (e.symbol == symbol)
                        e.skip = 0;
        }
    }
}

// The first pass over the strands: every symbol that supplies a group on its storey gets its
// chain. Within a side, distributions come before floor manifolds, heaters, meters and valves, and
// each step marks media that the following ones respect.
void CSgDrawingSanitary::buildStrandSideChains()
{
    for (int strand : drawnStrands) {
        std::vector<SG::tStrangSide*> sides;
        collectStrandSides(strand, sides);
        const SG::tStrangData& data = document->strangData(strand);
        auto carries = [&](int medium) { return data.isLaneInUse(medium); };
        // A pipe-run manifold under the basement ceiling feeds the strand's consumers itself.
        SG::tSymbol* basement =
            document->getStrang(0, strand).findSymbolOfType(SG::ePipeRunManifold);
        auto* runs = basement ? SgDraw::getDrawData<CSgPipeRunManifold>(*basement) : nullptr;
        for (SG::tStrangSide* side : sides) {
            if (side->symbols.GetSize() == 0)
                continue;
            // With a basement manifold the side's plain consumers hang on its branches instead of
            // the riser. Armatures, heaters and distributions are excluded because the steps below
            // give them chains of their own. A second side is appended to the branch that the
            // first one opened.
            if (runs)
                for (int medium : {8, 16}) {
                    auto chain = buildSideChain(
                        *side, medium, false, false, false, false, nullptr,
                        {SG::eTPeace, SG::ePipeRunStart, SG::ePipeRunEnd, SG::eHouseConnection,
                         SG::eMainManifold, SG::eWaterHeater, SG::ePipeRunManifold, SG::eWaterMeter,
                         SG::eFreeFlowValve, SG::eValve, SG::eConnType});
                    if (!chain)
                        continue;
                    SgDraw::tArmature::tMedium& record = *runs->getMedium(medium, true);
                    if (record.subChain) {
                        // Ownership leaves the unique pointer here, so chain is empty from this
                        // point and must not be used again.
                        SG::tSymbolChain* more = chain.release();
                        SG::tSymbolChain::appendChain(record.subChain.get(), more);
                    } else {
                        setSubChain(record, chain);
                    }
                }
            // Distributions, floor manifolds and meters feed their groups from the riser.
            if (SG::tSymbol* distribution = side->findSymbol(SG::eConnType)) {
                for (int medium : {8, 16, 32})
                    if (carries(medium))
                        buildDistributionChain(*side, *distribution, medium);
                if (carries(16))
                    countCirculation(*side, *distribution, false);
            }
            if (SG::tSymbol* manifold = side->findSymbol(SG::eManifold)) {
                for (int medium : {8, 16})
                    if (carries(medium)) {
                        auto chain = buildRiserChain(*side, medium, *manifold, nullptr);
                        if (chain) {
                            chain->setRouting(0);
                            addExtraChain(chain, CString(), true);
                        }
                    }
                if (carries(16))
                    countCirculation(*side, *manifold, true);
            }
            // Several heaters of one type may stand on a side, so the search goes on from the last
            // one found. The test for warm water passes over those already supplied by another
            // chain.
            for (int type : {11, 21, 45, 25})
                for (SG::tSymbol* heater = side->findSymbol(type); heater;
                     heater = side->findSymbol(type, heater))
                    if (!heater->drawState.hasMedium(16) && carries(16))
                        buildHeaterChains(*side, *heater);
            if (SG::tSymbol* meter = side->findSymbol(SG::eWaterMeter)) {
                const SG::tStrang* cell = side->owner;
                // When one of these types stands in the same cell, the warm water is made there
                // and does not come through the meter. Only the cold chain is then built.
                const bool heated = cell && (const_cast<SG::tStrang*>(cell)->findSymbolOfType(11) ||
                                             const_cast<SG::tStrang*>(cell)->findSymbolOfType(21));
                // In the basement of a Swiss scheme the meter gets no cold chain here, and its
                // warm chain is set aside. The heaters' chains do not exist yet, and buildChains
                // hangs it on the first one that has warm water.
                const bool swissBasement =
                    document->useSwissVariants() && meter->drawState.pos.storey == 0;
                for (int medium : {8, 16}) {
                    if (!carries(medium) || (medium == 16 && heated))
                        continue;
                    if (swissBasement && medium == 8)
                        continue;
                    auto chain = buildTypeChains(*side, medium, *meter);
                    if (swissBasement) {
                        // Hung under the heater's own warm chain later.
                        if (chain)
                            setApart.push_back(std::move(chain));
                    } else {
                        addExtraChain(chain, CString(), true);
                    }
                    if (medium == 16)
                        countMeterCirculation(*side, *meter);
                }
                // A control valve nearer the strand returns the meter's circulation.
                const SG::tSymbol* control = side->findSymbol(SG::eControlValve);
                // A lower slot means that the valve stands between the riser and the meter, so the
                // meter's circulation can return through it.
                if (control && control->drawState.pos.slot < meter->drawState.pos.slot &&
                    carries(32)) {
                    auto loop = buildSideChain(*side, 32, true, false, false, true, nullptr);
                    if (loop) {
                        loop->setSymbolActive(meter, true);
                        addExtraChain(loop, CString(), false);
                    }
                }
            }
            // Only the first valve of the side is used, and none when a tee is present. Basement
            // valves of Swiss schemes are left out.
            if (!side->hasSymbol(SG::eTPeace))
                if (SG::tSymbol* valve = side->findFirstOfTypes({SG::eFreeFlowValve, SG::eValve}))
                    for (int medium : {8, 16}) {
                        if (!carries(medium) ||
                            (document->useSwissVariants() && valve->drawState.pos.storey == 0))
                            continue;
                        auto chain = buildRiserChain(*side, medium, *valve, nullptr);
                        addExtraChain(chain, CString(), true);
                    }
        }
    }
}

// The mains were built with the basement manifolds inactive. Here they are switched on for each
// medium in which buildStrandSideChains has given them a branch, so this must come after that
// pass. Manifolds without a branch stay inactive and the main goes past them.
void CSgDrawingSanitary::passBasementManifolds()
{
    for (SG::tSymbol* basement : basementManifolds) {
        auto* runs = dynamic_cast<CSgPipeRunManifold*>(basement->drawState.drawData.get());
        if (!runs)
            continue;
        for (int medium : {8, 16}) {
            const SgDraw::tArmature::tMedium* record = runs->findMedium(medium);
            if (!record || !record->subChain)
                continue;
            for (auto& chain : getChainList(medium))
                if (chain)
                    chain->setSymbolActive(basement, true);
            // Fed by the main, the manifold needs no branch of its own from the riser.
            basement->drawState.setMedium(medium, true);
        }
    }
}
