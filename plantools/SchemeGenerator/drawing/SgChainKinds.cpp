// The chains beyond one side or one storey strand: consumers across the strands of their
// supplier, a symbol's own group, armatures on the riser with the consumers they feed, the side
// strands between storeys, and the sections a drawn stretch of a chain carries.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "platform/cadkitdb/DbUtils.h"

#include <algorithm>
#include <cmath>

namespace {

bool holdsType(const SG::tStrangSide& side, std::initializer_list<int> types)
{
    for (const SG::tSymbol& s : side.symbols)
        if (s.isOneOfTypes(types))
            return true;
    return false;
}

bool holdsActiveType(const SG::tSymbolChain& chain, int type)
{
    return chain.getSymbolOfType(type, 1) != nullptr;
}

// Inactive entries count here too, so the answer is about what the chain contains; holdsActive
// below asks about the active state.
bool holdsAnyOf(const SG::tSymbolChain& chain, std::initializer_list<int> types)
{
    for (const SG::tSymbolEntity& e : chain.entities)
        if (e.symbol && e.symbol->isOneOfTypes(types))
            return true;
    return false;
}

// Matches by address, not by type: a second symbol of the same type does not count, nor does an
// inactive entry.
bool holdsActive(const SG::tSymbolChain& chain, const SG::tSymbol* symbol)
{
    for (const SG::tSymbolEntity& e : chain.entities)
        if (e.symbol == symbol && e.isActive())
            return true;
    return false;
}

// The armature lane record of a symbol when it has one; never makes one.
SgDraw::tArmature::tMedium* findArmatureMedium(SG::tSymbol& symbol, int medium)
{
    // The cast gives null both for a symbol without draw data and for one whose draw data is of
    // another kind, so callers must test the result.
    auto* armature = dynamic_cast<SgDraw::tArmature*>(symbol.drawState.drawData.get());
    return armature ? armature->findMedium(medium) : nullptr;
}

// Grid order of two entries; a strand link stands for its strand.
int entityOrder(const SG::tSymbolEntity& a, const SG::tSymbolEntity& b)
{
    auto posOf = [](const SG::tSymbolEntity& e) {
        if (e.symbol)
            return e.symbol->drawState.pos;
        // A strand link knows only its storey and strand; the other two coordinates are filled
        // with -1.
        const SG::tStrangPos cell = e.getPos();
        return SG::tSymbolPos(cell.storey, cell.strand, -1, -1);
    };
    if (a.symbol && b.symbol)
        return SG::tSymbolPos::compareOrder(posOf(a), posOf(b));
    if (a.symbol)
        return SG::tSymbolPos::compareToStrang(posOf(a), posOf(b));
    // compareToStrang takes the strand as its second argument, so when the symbol is b the
    // arguments are swapped and the sign is turned back. A negative result thus means "a before b"
    // in every branch.
    if (b.symbol)
        return -SG::tSymbolPos::compareToStrang(posOf(b), posOf(a));
    const SG::tStrangPos pa = a.getPos();
    const SG::tStrangPos pb = b.getPos();
    // The storey decides before the strand: storey 1, strand 3 comes before storey 2, strand 0 and
    // gives -1.
    if (pa.storey != pb.storey)
        return pa.storey < pb.storey ? -1 : 1;
    return pa.strand == pb.strand ? 0 : (pa.strand < pb.strand ? -1 : 1);
}

// Copies the first part's section, adds the later ones.
struct SectionSum {
    SG::tSection& result;
    bool first = true;
    void take(const SG::tSection* part)
    {
        // A missing part leaves the result alone but still ends the "first" state. Parts A, B give
        // A + B, replacing what the caller passed in; parts null, B give the caller's section + B.
        // The section handed in must therefore hold a usable value.
        if (!part) {
            first = false;
            return;
        }
        if (first)
            result = *part;
        else
            result.accumulate(*part);
        first = false;
    }
};

} // namespace

// Builds one strand chain for each strand in the range of the supplier and joins them into a
// single chain, then trims it. Returns null when the symbol does not connect to the medium, when
// no strand yields a part, or when a sanitary chain ends up without an active symbol of the
// supplier's own type.
std::unique_ptr<SG::tSymbolChain>
CSgDrawing::buildConsumerChain(SG::tSymbol& symbol, int medium, std::initializer_list<int> excluded)
{
    if (!connectsToMedium(symbol, medium))
        return nullptr;
    const bool heater = symbol.isOneOfTypes({11, 21, 45});
    // A medium already flagged on the symbol stops only types 11, 21 and 45; other symbols go on
    // and build their chain.
    if (symbol.drawState.hasMedium(medium) && heater)
        return nullptr;
    const SG::tSymbolPos& at = symbol.drawState.pos;
    // Without drawn strands there is no range to ask for, so the chain is limited to the strand of
    // the symbol itself.
    const auto range = drawnStrands.empty() ? std::pair<int, int>(at.strand, at.strand)
                                            : getStrandRange(at.strand, medium);

    // The setting is a default with two overrides. The heater rule comes last and wins: types 11,
    // 21 and 45 above storey 0 get 1 whatever the document says, while on storey 0 they follow the
    // setting.
    int separate = document->settings.ConnectToSupplyChain;
    if (symbol.isType(SG::eS98))
        separate = 0;
    if (heater && at.storey > 0)
        separate = 1;

    // Stays null unless separate is 0. For a heater it is the strand chain of its own cell, built
    // with medium 0; for other symbols it is a chain holding just the symbol. It must outlive the
    // loop below, which passes it on as a bare pointer.
    std::unique_ptr<SG::tSymbolChain> filter;
    if (separate == 0) {
        if (heater) {
            filter = buildStrandChain(at.storey, at.strand, 0, nullptr);
        } else {
            filter = std::make_unique<SG::tSymbolChain>(medium);
            filter->addSymbol(&symbol, true);
        }
    }

    const bool sanitary = document->getTrade() == CSgFiler::kSanitary;
    SG::tSymbolChain* result = nullptr;
    for (int i = range.first; i <= range.second; ++i) {
        if (i < 0 || i >= document->getStrangCount())
            AfxThrowInvalidArgException();
        // In the sanitary trade a strand that does not use this lane is still visited, but with
        // medium 0. The supplier's own strand is exempt. Example: medium 8, own strand 2, range 1
        // to 3, lane in use only on strand 3: the calls get 0, 8 and 8.
        const bool carries =
            !sanitary || document->getStrangData(i).isLaneInUse(medium) || i == at.strand;
        auto part = buildStrandChain(at.storey, i, carries ? medium : 0, filter.get(), excluded);
        if (!part)
            continue;
        // Parts requested with medium 0 must still carry the real medium of the chain they are
        // joined to.
        part->medium = medium;
        SG::tSymbolChain* source = part.release();
        result = SG::tSymbolChain::appendChain(result, source);
    }
    std::unique_ptr<SG::tSymbolChain> chain(result);
    if (!chain)
        return nullptr;

    // One inactive water heater without the flag for medium 8 is enough to switch on and flag all
    // water heaters of the chain, which is why the search and the change are two separate passes.
    if (symbol.isType(SG::eHouseConnection) && separate == 0 && medium == 8) {
        bool waiting = false;
        for (const SG::tSymbolEntity& e : chain->entities)
            if (e.symbol && e.symbol->isType(SG::eWaterHeater) && !e.isActive() &&
                !e.symbol->drawState.hasMedium(8))
                waiting = true;
        if (waiting)
            for (SG::tSymbolEntity& e : chain->entities)
                if (e.symbol && e.symbol->isType(SG::eWaterHeater)) {
                    e.setActive(true);
                    e.symbol->drawState.setMedium(8, true);
                }
    }

    // Drops inactive entries that lie between two strand links; those before the first link and
    // after the last one stay. Example: link, inactive a, active b, link, inactive c. The walk
    // meets the link at 3, then the one at 0, keeps b, removes a and leaves c.
    if (separate == 0) {
        auto& entities = chain->entities;
        int later = -1;
        for (int i = entities.GetUpperBound(); i >= 0; --i) {
            if (entities[i].kind != SG::tSymbolEntity::kStrang)
                continue;
            // Both loops run downwards, so RemoveAt shifts only entries that were already looked
            // at, and i remains a valid index for the next round.
            if (later >= 0)
                for (int k = later - 1; k > i; --k)
                    if (!entities[k].isActive())
                        entities.RemoveAt(k);
            later = i;
        }
    }

    if (sanitary && !holdsActiveType(*chain, symbol.getType()))
        return nullptr;
    chain->origin = &symbol;
    return chain;
}

// The symbol's local chain, built with medium 0, serves as the filter. chainSpansStrand then
// decides whether the result covers both sides of the strand cell or only the given side.
std::unique_ptr<SG::tSymbolChain> CSgDrawing::buildSymbolChain(SG::tStrangSide& side, int medium,
                                                               SG::tSymbol& symbol,
                                                               std::initializer_list<int> excluded)
{
    auto filter = buildLocalChain(side, symbol, 0);
    if (chainSpansStrand(symbol, medium)) {
        const SG::tSymbolPos& at = symbol.drawState.pos;
        return buildStrandChain(at.storey, at.strand, medium, filter.get(), excluded);
    }
    return buildSideChain(side, medium, true, false, false, false, filter.get(), excluded);
}

// Tells whether the symbol's chain may reach over to the opposite side of its strand cell. An
// empty opposite side, or one that holds the same type, ends the question at once; after that the
// pairs that must stay apart depend on the medium.
bool CSgDrawing::chainSpansStrand(const SG::tSymbol& symbol, int medium)
{
    const SG::tSymbolPos& at = symbol.drawState.pos;
    // Sides are numbered 0 and 1, so 1 - side is the opposite one.
    const SG::tStrangSide& other = document->getStrang(at.storey, at.strand).sides[1 - at.side];
    const int type = symbol.getType();
    if (other.symbols.GetSize() == 0 || other.hasSymbol(type))
        return false;
    auto is = [&](std::initializer_list<int> types) { return symbol.isOneOfTypes(types); };
    auto holds = [&](std::initializer_list<int> types) { return holdsType(other, types); };
    bool remembered = false;
    bool lastStepOnly = false;
    switch (medium) {
    case 8:
    case 16:
        // The lists are written from the view of the asking symbol and are not mirrored
        // throughout: type 19 facing 16 is stopped here, while 16 facing 19 does not match this
        // test.
        if ((is({16, 38}) && holds({16, 38, 14, 12})) || (type == 12 && holds({16, 38, 14})) ||
            (type == 14 && holds({16, 38, 12, 19, 13, 1})) ||
            (type == 19 && holds({16, 38, 12, 14, 13})))
            return false;
        // Noted here and used after the switch, where these types are held back by a pipe run end
        // on the opposite side. Medium 32 has a shorter list, without 12, 16 and 38.
        remembered = is({11, 21, 45, 12, 16, 38, 14});
        break;
    case 32:
        if (type == 15)
            return false;
        remembered = is({11, 21, 45, 14});
        break;
    case 1:
    case 2:
        if ((type == 38 && holds({38})) || (type == 34 && holds({38, 14})) ||
            (type == 14 && holds({38, 34, 1})))
            return false;
        // Skips the run end and heater tests after the switch, so only the connection type check
        // at the end still applies.
        lastStepOnly = true;
        break;
    case 8192:
        if (is({54, 55}) && holds({54, 55}))
            return false;
        lastStepOnly = true;
        break;
    default:
        lastStepOnly = true;
        break;
    }
    if (!lastStepOnly) {
        if (remembered && holds({SG::ePipeRunEnd}))
            return false;
        if (is({11, 21, 45}) && holds({11, 21, 45}))
            return false;
    }
    // A connection type may span only if its block name maps to index 0; other types pass.
    return !(type == SG::eConnType && getConnTypeIndex(symbol.BlockName) != 0);
}

// Hands the chain to the armature's lane record, which owns it from then on and leaves the
// caller's pointer empty. A null chain changes nothing, so a sub-chain already in the record is
// kept.
void CSgDrawing::setSubChain(SgDraw::tArmature::tMedium& record,
                             std::unique_ptr<SG::tSymbolChain>& chain)
{
    if (!chain)
        return;
    chain->subChain = 1;
    record.subChain = std::move(chain);
}

// Produces two chains: the riser, which is returned, and the chain the consumer feeds, which is
// stored in the consumer's armature record for this medium. Null means that one of the two could
// not be built or was refused.
std::unique_ptr<SG::tSymbolChain> CSgDrawing::buildRiserChain(SG::tStrangSide& side, int medium,
                                                              SG::tSymbol& symbol,
                                                              SG::tSymbol* drawnSymbol)
{
    auto riser = buildSideChain(side, medium, true, false, false, true, nullptr);
    if (!riser)
        return nullptr;
    const int last = riser->findActiveFrom(-1, true);
    if (last < 0)
        return nullptr;
    SG::tSymbol* consumer = &symbol;
    // An armature at the end of the riser takes over as consumer from the symbol passed in;
    // origin, fed chain and sub-chain then all belong to that armature.
    if (riser->entities[last].symbol->hasBlockClass(SG::kClassArmature))
        consumer = riser->entities[last].symbol;
    // On medium 32 a connection type needs an active control valve on the riser, unless the caller
    // supplies a drawn symbol.
    if (medium == 32 && consumer->isType(SG::eConnType) &&
        !holdsActiveType(*riser, SG::eControlValve) && !drawnSymbol)
        return nullptr;
    riser->origin = consumer;
    if (drawnSymbol)
        drawnSymbol->drawState.setMedium(medium, true);

    auto fed = buildSymbolChain(side, medium, *consumer);
    if (!fed) {
        // A manifold may stand without a fed chain: it gets a minimal one made of its strand link
        // and itself, so there is still a sub-chain to store. For other consumers the riser is
        // given up.
        if (!consumer->isType(SG::eManifold))
            return nullptr;
        fed = std::make_unique<SG::tSymbolChain>(medium);
        fed->addStrang(side.owner, true);
        fed->addSymbol(consumer, true);
    }
    // The consumer must be active in its own fed chain, whatever state the builder left it in.
    fed->setSymbolActive(consumer, true);
    fed->setSkipOfFirstStrang(0);
    if (consumer->isType(SG::eConnType)) {
        for (SG::tSymbolEntity& e : fed->entities)
            if (e.isActive() && e.symbol && e.symbol->isType(SG::eTPeace))
                e.setActive(false);
        fed->drawingMode = 1;
    }
    // acceptChain works on a raw pointer, so ownership is released for the call. A refused chain
    // is deleted here, an accepted one goes back into a unique_ptr.
    SG::tSymbolChain* raw = fed.release();
    if (!acceptChain(raw)) {
        delete raw;
        return nullptr;
    }
    std::unique_ptr<SG::tSymbolChain> accepted(raw);
    SgDraw::tArmature* armature = SgDraw::getDrawData<SgDraw::tArmature>(*consumer);
    if (!armature)
        AfxThrowInvalidArgException();
    // The armature draws its sub-chain itself: a tee on it opens its branches there.
    addBranchChains(*accepted);
    setSubChain(*armature->getMedium(medium, true), accepted);
    if (!consumer->hasBlockClass(SG::kClassArmature))
        riser->riser = 0;
    return riser;
}

// With a single symbol of the type on the side this is just buildRiserChain. With several, they
// share one riser and each active one gets its own fed chain; those that fail are switched off on
// the riser, and null is returned when none of the type remains active.
std::unique_ptr<SG::tSymbolChain> CSgDrawing::buildTypeChains(SG::tStrangSide& side, int medium,
                                                              SG::tSymbol& symbol)
{
    const int type = symbol.getType();
    if (side.countOfType(type) == 1)
        return buildRiserChain(side, medium, symbol, nullptr);
    auto riser = buildSideChain(side, medium, true, false, false, true, nullptr);
    if (!riser)
        return nullptr;
    const bool inlineClass = symbol.hasBlockClass(SG::kClassInline);
    for (int i = 0; i < riser->entities.GetSize(); ++i) {
        SG::tSymbolEntity& entry = riser->entities[i];
        if (!entry.isActive() || !entry.symbol || !entry.symbol->isType(type))
            continue;
        int at = i;
        // For an inline symbol the consumer is the next active water meter behind it. Example:
        // inline symbol at 2, meter at 4: at becomes 4, and the fed chain as well as a later
        // switch-off concern entry 4. Without a meter, at stays on the symbol itself.
        if (inlineClass)
            for (int k = riser->nextActive(i); k >= 0; k = riser->nextActive(k))
                if (riser->entities[k].symbol->isType(SG::eWaterMeter)) {
                    at = k;
                    break;
                }
        // Gives up the whole riser, not just this entry.
        if (type == SG::eConnType && medium == 32 && !holdsActiveType(*riser, SG::eControlValve))
            return nullptr;
        SG::tSymbol& r = *riser->entities[at].symbol;
        auto fed = buildSymbolChain(side, medium, r);
        if (!fed) {
            riser->entities[at].setActive(false);
            continue;
        }
        fed->setSymbolActive(&r, true);
        fed->setSkipOfFirstStrang(0);
        SG::tSymbolChain* raw = fed.release();
        if (acceptChain(raw)) {
            std::unique_ptr<SG::tSymbolChain> accepted(raw);
            addBranchChains(*accepted);
            if (SgDraw::tArmature* armature = SgDraw::getDrawData<SgDraw::tArmature>(r))
                setSubChain(*armature->getMedium(medium, true), accepted);
            continue;
        }
        // A refused consumer must leave nothing behind: its entity id is reset, the elements of
        // its armature are deleted and the lane record for this medium is cleared. The ids go to
        // ElementeLoeschen before the list is emptied, since they are needed to find the elements.
        delete raw;
        riser->entities[at].setActive(false);
        r.drawState.entityId = host::db::ObjectId();
        if (auto* armature = dynamic_cast<SgDraw::tArmature*>(r.drawState.drawData.get())) {
            ElementeLoeschen(armature->ids);
            armature->ids.clear();
            if (SgDraw::tArmature::tMedium* record = armature->findMedium(medium))
                record->clear();
        }
        // An inline symbol directly ahead of the refused consumer goes with it. With the consumer
        // at 4 only entry 3 is looked at; one further up stays active.
        if (at > 0 && riser->entities[at - 1].symbol &&
            riser->entities[at - 1].symbol->hasBlockClass(SG::kClassInline))
            riser->entities[at - 1].setActive(false);
    }
    if (!holdsActiveType(*riser, type))
        return nullptr;
    return riser;
}

// Inserts behind the last chain whose medium is not greater, so chains of equal medium keep their
// order of arrival. Adding 8 to 1, 8, 16 puts it at index 2. The vector does not own the chains.
void CSgDrawing::insertByMedium(std::vector<SG::tSymbolChain*>& sorted, SG::tSymbolChain* chain)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i]->medium <= chain->medium)
            at = i + 1;
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), chain);
}

// Takes each chain and, one level down, the sub-chains of its active armatures for the same
// medium. Sub-chains inside those sub-chains are not followed.
void CSgDrawing::collectChainsByMedium(std::vector<SG::tSymbolChain*>& sorted,
                                       const tChainList& chains)
{
    for (const auto& chain : chains) {
        insertByMedium(sorted, chain.get());
        for (SG::tSymbolEntity& e : chain->entities) {
            if (!e.isActive() || !e.symbol || !e.symbol->hasBlockClass(SG::kClassArmature))
                continue;
            if (SgDraw::tArmature::tMedium* record = findArmatureMedium(*e.symbol, chain->medium))
                if (record->subChain)
                    insertByMedium(sorted, record->subChain.get());
        }
    }
}

// Pairs each pipe run start with a free run end on the same strand and side of another storey. For
// each chain that holds the start, it finds the chain of the same medium that holds the end, cuts
// the end's local group out into a chain of its own and adds a short chain from start to end. The
// chains must be built beforehand, as the work list is gathered from them.
void CSgDrawing::buildSideStrands()
{
    if (pipeRunStarts.empty())
        return;
    std::vector<SG::tSymbolChain*> work;
    collectChainsByMedium(work, extraChains);
    for (const tChainList& list : chainLists)
        collectChainsByMedium(work, list);

    auto deactivateEverywhere = [&](const SG::tSymbol* symbol) {
        for (SG::tSymbolChain* chain : work)
            chain->setSymbolActive(symbol, false);
    };
    auto addChecked = [&](std::unique_ptr<SG::tSymbolChain>& chain, const CString& name) {
        // The raw pointer is taken before the call because addExtraChain may empty the unique_ptr.
        // Only accepted chains enter the work list.
        SG::tSymbolChain* raw = chain.get();
        if (!addExtraChain(chain, name, true))
            return false;
        insertByMedium(work, raw);
        return true;
    };
    // A run end serves one start: a second start on the same strand and side has to find another
    // end.
    std::vector<const SG::tSymbol*> taken;
    for (SG::tSymbol* q : pipeRunStarts) {
        const SG::tSymbolPos& qp = q->drawState.pos;
        SG::tSymbol* p = nullptr;
        // Search order is downwards from the next lower storey, then upwards. A start on storey 2
        // of 5 looks at 1, 0, 3, 4; its own storey is left out and the first free end wins.
        std::vector<int> storeys;
        for (int i = qp.storey - 1; i >= 0; --i)
            storeys.push_back(i);
        for (int i = qp.storey + 1; i < document->getStoreyCount(); ++i)
            storeys.push_back(i);
        for (int i : storeys) {
            SG::tStrangSide& side = document->getStrang(i, qp.strand).sides[qp.side];
            for (SG::tSymbol& candidate : side.symbols)
                if (candidate.isType(SG::ePipeRunEnd) &&
                    std::find(taken.begin(), taken.end(), &candidate) == taken.end()) {
                    p = &candidate;
                    break;
                }
            if (p)
                break;
        }
        if (!p) {
            deactivateEverywhere(q);
            continue;
        }
        taken.push_back(p);
        const SG::tSymbolPos& pp = p->drawState.pos;
        SG::tStrangSide& pSide = document->getStrang(pp.storey, pp.strand).sides[pp.side];
        SG::tStrangSide& qSide = document->getStrang(qp.storey, qp.strand).sides[qp.side];

        // The loop body inserts into work, which would invalidate iterators over it. The copy also
        // keeps chains added on the way from being taken as s for this start, though the search
        // for g does see them.
        const std::vector<SG::tSymbolChain*> snapshot = work;
        for (SG::tSymbolChain* s : snapshot) {
            if (!holdsActive(*s, q))
                continue;
            SG::tSymbolChain* g = nullptr;
            for (SG::tSymbolChain* c : work)
                if (c->medium == s->medium && holdsActive(*c, p)) {
                    g = c;
                    break;
                }
            if (!g)
                continue;
            // On media 16 and 32 heaters at both ends mean no link: start and end are switched
            // off. If only the end's chain has one, the first strand of the start's chain is no
            // longer skipped.
            if (s->medium == 16 || s->medium == 32) {
                const bool t = holdsAnyOf(*s, {11, 21, 45});
                const bool h = holdsAnyOf(*g, {11, 21, 45});
                if (!t && h)
                    s->setSkipOfFirstStrang(0);
                if (t && h) {
                    s->setSymbolActive(q, false);
                    g->setSymbolActive(p, false);
                    continue;
                }
            }
            const int gap = pSide.firstSlotGap();
            // A free slot matters only below the run end: gap 1 with slot 3 counts, gap 3 with
            // slot 3 does not, and a negative gap means there is none.
            const bool hasGap = gap >= 0 && gap < p->slot;
            auto local = buildLocalChain(pSide, *p, hasGap ? 1 : 0);
            const bool hadLocal = local != nullptr;
            if (local) {
                bool useful = false;
                for (SG::tSymbolEntity& e : local->entities) {
                    // The state must be read before the symbol is switched off in g. Activity
                    // moves over to the local chain, so the symbol is not active in both.
                    const bool active = e.symbol && holdsActive(*g, e.symbol);
                    e.setActive(active);
                    if (e.symbol)
                        g->setSymbolActive(e.symbol, false);
                    // Types 2 and 3 alone do not justify a chain; without another active symbol
                    // both ends of the run are switched off.
                    if (active && !e.symbol->isOneOfTypes({2, 3}))
                        useful = true;
                }
                if (!useful) {
                    s->setSymbolActive(q, false);
                    g->setSymbolActive(p, false);
                    continue;
                }
                local->medium = g->medium;
                local->sortLevel = g->sortLevel;
                local->branchDepth = g->branchDepth;
                // From here on g means the local chain, so the heater search, the preparation and
                // the shift below no longer touch the chain it was cut from.
                g = local.get();

                const SG::tSymbol* sHeater = s->getFirstSymbolOfTypes({11, 21, 45});
                const SG::tSymbol* gHeater = g->getFirstSymbolOfTypes({11, 21, 45});
                // The fallback scans take inactive entries as well, and the last match wins.
                if (!sHeater)
                    for (const SG::tSymbolEntity& e : s->entities)
                        if (e.symbol && e.symbol->isOneOfTypes({11, 21, 45}))
                            sHeater = e.symbol;
                if (!gHeater)
                    for (const SG::tSymbolEntity& e : g->entities)
                        if (e.symbol && e.symbol->isOneOfTypes({11, 21, 45}))
                            gHeater = e.symbol;
                const CString heaterName = "Wassererwärmer über Nebenstrang";
                // Tests the bit of medium 32 in the heater's media mask: 48 has it, 24 does not.
                auto circulates = [&](const SG::tSymbol* heater) {
                    return (getSymbolProps(*heater).mediaMask & 32) != 0;
                };
                // The heater sits on the start's chain and the end's group has none: media 16 and,
                // if the heater's mask has it, 32 are led over the side strand too. Leaving the
                // loop at 32 is enough, as it is the last value.
                if (s->medium == 8 && sHeater && !gHeater) {
                    for (int m : {16, 32}) {
                        if (m == 32 && !circulates(sHeater))
                            break;
                        auto hot = buildSideChain(qSide, m, false, false, false, false, nullptr);
                        if (hot) {
                            hot->prepareSideStrandChain();
                            addChecked(hot, heaterName);
                        }
                    }
                }
                // The reverse case, with the heater in the end's group. It is not tied to medium 8
                // as the branch above is.
                if (gHeater && !sHeater) {
                    auto hot = buildSideChain(qSide, 16, false, false, false, false, s);
                    if (hot) {
                        hot->prepareSideStrandChain();
                        bool onlyStarts = true;
                        for (const SG::tSymbolEntity& e : hot->entities)
                            if (e.isActive() && e.symbol && e.symbol->getType() != q->getType())
                                onlyStarts = false;
                        // Nothing but run starts is active, so there is nothing to supply: the run
                        // end is switched off in the first chain of medium 16 and the first of
                        // medium 32 that hold it.
                        if (onlyStarts) {
                            for (int m : {16, 32})
                                for (SG::tSymbolChain* c : work)
                                    if (c->medium == m && holdsActive(*c, p)) {
                                        c->setSymbolActive(p, false);
                                        break;
                                    }
                        } else if (addChecked(hot, heaterName) && circulates(gHeater)) {
                            // The chain for medium 32 follows only once the one for 16 was
                            // accepted and the heater has that medium.
                            auto loop = buildSideChain(qSide, 32, false, false, false, false, s);
                            if (loop) {
                                loop->prepareSideStrandChain();
                                addChecked(loop, heaterName);
                            }
                        }
                    }
                }
            }
            g->prepareSideStrandChain();
            // If the local chain is refused, g must not be used any more, hence the continue. If
            // it is accepted, g is still used below through the raw pointer.
            if (hadLocal && !addChecked(local, CString())) {
                s->setSymbolActive(q, false);
                continue;
            }
            auto strand = std::make_unique<SG::tSymbolChain>(s->medium);
            strand->addSymbol(q, true);
            strand->addSymbol(p, true);
            addExtraChain(strand, "Nebenstrang", true);

            const int lane = SG::getMediumLane(s->medium);
            // Distance that brings the end under the start's x: start at 120 and end at 100 give
            // 20, and the symbols of g move by +20.
            const double dx = q->drawState.insertionPoint.x - p->drawState.insertionPoint.x;
            const SG::tStrangSide& opposite =
                document->getStrang(pp.storey, pp.strand).sides[1 - pp.side];
            // The shift is limited to lane 0, with a single run end on its side, no gap below it
            // and an empty opposite side, so no neighbour in that cell is left out of line. Tiny
            // differences up to 1e-10 are ignored.
            if (lane == 0 && pSide.countOfType(p->getType()) == 1 && !hasGap &&
                opposite.symbols.GetSize() == 0 && std::abs(dx) > 1e-10)
                for (SG::tSymbolEntity& e : g->entities)
                    if (e.symbol)
                        moveSymbol(*e.symbol, host::geom::Vector3d(dx, 0, 0));
        }
    }
}

// Adds up the strand sections between two entries, link by link; the indices may come in either
// order. Entries that are not strand links contribute nothing.
void CSgDrawing::mergeLinkSections(const SG::tSymbolChain& chain, int from, int to,
                                   SG::tSection& section) const
{
    if (from > to)
        std::swap(from, to);
    if (chain.isIndexOutside(from) || chain.isIndexOutside(to))
        AfxThrowInvalidArgException();
    const int order = entityOrder(chain.entities[from], chain.entities[to]);
    SectionSum sum{section};
    for (int i = from; i < to; ++i) {
        // The grid order of the two ends picks which entry of a link counts. For 2 to 5, ascending
        // order looks at entries 2, 3, 4 and descending order at 3, 4, 5. Equal ends select none.
        const SG::tSymbolEntity* part = nullptr;
        if (order < 0)
            part = &chain.entities[i];
        else if (order > 0)
            part = &chain.entities[i + 1];
        if (part && part->kind == SG::tSymbolEntity::kStrang)
            sum.take(entitySection(*part));
        else
            sum.take(nullptr);
    }
}

// Like mergeLinkSections, but the section of a link may also come from a symbol, depending on its
// side and type. An optional symbol can turn the direction in which the links are read.
void CSgDrawing::mergeSections(const SG::tSymbolChain& chain, int from, int to,
                               SG::tSection& section, const SG::tSymbol* symbol) const
{
    if (from > to)
        std::swap(from, to);
    if (chain.isIndexOutside(from) || chain.isIndexOutside(to))
        AfxThrowInvalidArgException();
    int d = entityOrder(chain.entities[from], chain.entities[to]);
    if (symbol) {
        const int side = symbol->drawState.pos.side;
        const int mode = symbol->ConnMode;
        // Mode 4 fixes the direction by side: on side 0 d ends up positive, on side 1 negative.
        // Mode 5 on side 0 and mode 3 on side 1 reverse whatever d was. A d of 0 stays 0, and then
        // no link yields a section.
        if ((mode == 4 && side == 0 && d < 0) || (mode == 4 && side == 1 && d > 0) ||
            (mode == 5 && side == 0) || (mode == 3 && side == 1))
            d = -d;
    }
    const bool garden = chain.name == "Gartenventilverteiler";
    SectionSum sum{section};
    const int count = chain.entities.GetSize();
    for (int i = from; i < to; ++i) {
        const SG::tSymbolEntity& ei = chain.entities[i];
        const SG::tSymbolEntity& ej = chain.entities[i + 1];
        const SG::tSymbol* a = ei.symbol;
        const SG::tSymbol* b = ej.symbol;
        auto onSide = [](const SG::tSymbol* s, int side) {
            return s && s->drawState.pos.side == side;
        };
        auto ownOfEither = [&]() -> const SG::tSection* {
            return ei.section ? ei.section.get() : ej.section.get();
        };
        // Last resort: the earlier entry counts only if the next one lies on a lower strand.
        // Strand 4 followed by 2 gives a section, 2 followed by 4 gives none.
        auto byStrand = [&]() -> const SG::tSection* {
            return ej.getPos().strand < ei.getPos().strand ? entitySection(ei) : nullptr;
        };
        const SG::tSection* part = nullptr;
        if (d < 0 && garden) {
            // A valve's section held by the entry goes first, the later entry before the earlier
            // one; the valve's own Section0 counts only with a positive length. With d above 0 the
            // garden manifold takes the general branch below.
            if (b && b->isType(SG::eOutletValve5LU) && ej.section)
                part = ej.section.get();
            else if (a && a->isType(SG::eOutletValve5LU) && ei.section)
                part = ei.section.get();
            else if (b && b->isType(SG::eOutletValve5LU) && b->Section0.Length > 0)
                part = &b->Section0;
            else
                part = entitySection(ei);
        } else if (d < 0) {
            // The first match wins, so the side of a symbol outranks a strand link. A pipe run
            // manifold followed by a strand link takes the section from the data of its own
            // strand.
            if (onSide(a, 0))
                part = entitySection(ei);
            else if (onSide(b, 1))
                part = entitySection(ej);
            else if (ei.kind == SG::tSymbolEntity::kStrang)
                part = entitySection(ei);
            else if (a && a->isType(SG::ePipeRunManifold) && ej.kind == SG::tSymbolEntity::kStrang)
                part = &document->getStrangData(a->drawState.pos.strand).Section;
            else if (count == 2)
                part = ownOfEither();
            else
                part = byStrand();
        } else if (d > 0) {
            // Mirrors the branch above with the two entries swapped, but without the manifold
            // case; the two fallbacks at the end are the same.
            if (onSide(b, 0))
                part = entitySection(ej);
            else if (onSide(a, 1))
                part = entitySection(ei);
            else if (ej.kind == SG::tSymbolEntity::kStrang)
                part = entitySection(ej);
            else if (count == 2)
                part = ownOfEither();
            else
                part = byStrand();
        }
        // Called for links without a section as well, because a missing first part changes how the
        // later ones are added.
        sum.take(part);
    }
}
