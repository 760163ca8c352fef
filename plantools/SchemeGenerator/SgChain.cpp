// Symbol chains and their elements.
#include "plantools/SchemeGenerator/SgChain.h"

#include <algorithm>

namespace SG {

// Keeps an ordered run of symbols and strand cells, and extends, searches and joins it. Elements
// are switched off through their skip flag instead of being removed, so switching moves no index.
// Index searches give -1 and symbol searches null when nothing matches. An element merely points
// to its symbol or strand cell but owns its section, so a copied element gets its own section and
// shares the rest.
tSymbolEntity::tSymbolEntity(const tSymbolEntity& other)
{
    *this = other;
}

tSymbolEntity& tSymbolEntity::operator=(const tSymbolEntity& other)
{
    if (this != &other) {
        kind = other.kind;
        symbol = other.symbol;
        strang = other.strang;
        section = other.section ? std::make_unique<tSection>(*other.section) : nullptr;
        skip = other.skip;
    }
    return *this;
}

tStrangPos tSymbolEntity::getPos() const
{
    if (kind == kSymbol && symbol)
        return {symbol->drawState.pos.storey, symbol->drawState.pos.strand};
    if (kind == kStrang && strang)
        return strang->getPos();
    return {};
}

void tSymbolChain::setName(const CString& text)
{
    // An empty text leaves the name given earlier in place.
    if (!text.IsEmpty())
        name = text;
}

tSymbolEntity& tSymbolChain::insertEntity(int entityKind, bool atEnd)
{
    const int at = atEnd ? entities.GetSize() : 0;
    tSymbolEntity entity;
    entity.kind = entityKind;
    entities.InsertAt(at, entity);
    // The reference points into the array, so callers should finish with it before the next
    // insertion.
    return entities[at];
}

tSymbolEntity& tSymbolChain::addSymbol(tSymbol* symbol, bool atEnd)
{
    tSymbolEntity& entity = insertEntity(tSymbolEntity::kSymbol, atEnd);
    entity.symbol = symbol;
    return entity;
}

tSymbolEntity& tSymbolChain::addStrang(tStrang* strang, bool atEnd)
{
    tSymbolEntity& entity = insertEntity(tSymbolEntity::kStrang, atEnd);
    entity.strang = strang;
    return entity;
}

tSymbolEntity& tSymbolChain::insertSymbolSorted(tSymbol* symbol)
{
    const tSymbolPos& pos = symbol->drawState.pos;
    int at = entities.GetSize();
    for (int i = 0; i < entities.GetSize(); ++i) {
        const tSymbolEntity& e = entities[i];
        bool right = false;
        if (e.kind == tSymbolEntity::kSymbol && e.symbol)
            right = tSymbolPos::compareOrder(pos, e.symbol->drawState.pos) < 0;
        else if (e.kind == tSymbolEntity::kStrang && e.strang) {
            const tStrangPos cell = e.strang->getPos();
            right =
                tSymbolPos::compareToStrang(pos, tSymbolPos(cell.storey, cell.strand, -1, -1)) < 0;
        }
        // Only an entry strictly further on stops the search, so a symbol equal in order goes
        // behind its equals; with no such entry it goes to the end.
        if (right) {
            at = i;
            break;
        }
    }
    tSymbolEntity entity;
    entity.kind = tSymbolEntity::kSymbol;
    entity.symbol = symbol;
    entities.InsertAt(at, entity);
    return entities[at];
}

tSymbolChain* tSymbolChain::appendChain(tSymbolChain* target, tSymbolChain*& source)
{
    // The source pointer is not cleared here, so afterwards it and the result name the same chain.
    if (!target)
        return source;
    if (!source)
        return target;
    // Only the entities are carried over; the source's name, routing and other fields are lost
    // with it.
    for (const tSymbolEntity& e : source->entities)
        target->entities.Add(e);
    delete source;
    source = nullptr;
    return target;
}

int tSymbolChain::findEntity(int skipValue, int entityKind, int start, bool backwards) const
{
    const int n = entities.GetSize();
    // Only a backward search reads -1 as the last entry; a forward one from -1 fails the loop test
    // at once and returns -1.
    if (start == -1 && backwards)
        start = n - 1;
    for (int i = start; i >= 0 && i < n; i += backwards ? -1 : 1) {
        const tSymbolEntity& e = entities[i];
        if ((entityKind == 0 || e.kind == entityKind) && e.skip == skipValue)
            return i;
    }
    return -1;
}

int tSymbolChain::findSymbolEntity(int type, bool notOfType, int start, int skipValue,
                                   bool backwards) const
{
    const int n = entities.GetSize();
    if (start == -1 && backwards)
        start = n - 1;
    for (int i = start; i >= 0 && i < n; i += backwards ? -1 : 1) {
        const tSymbolEntity& e = entities[i];
        if (!e.symbol || (skipValue != -1 && e.skip != skipValue))
            continue;
        // The flag inverts the test: with type 12 and notOfType set, a symbol of type 16 gives
        // false != true and matches.
        if ((e.symbol->type == type) != notOfType)
            return i;
    }
    return -1;
}

int tSymbolChain::findFirstOfTypes(std::initializer_list<int> types) const
{
    // The order of the types is a priority: for {12, 16} and active symbols of types 16, 12 the
    // result is index 1, not 0.
    for (int type : types)
        for (int i = 0; i < entities.GetSize(); ++i)
            if (entities[i].isActive() && entities[i].symbol && entities[i].symbol->type == type)
                return i;
    return -1;
}

int tSymbolChain::indexOfSymbol(const tSymbol* symbol) const
{
    for (int i = 0; i < entities.GetSize(); ++i)
        if (entities[i].symbol == symbol)
            return i;
    return -1;
}

int tSymbolChain::findStrangEntity(int strand, int start) const
{
    // A negative start means the front of the chain, and skipped strand cells count as well.
    for (int i = std::max(start, 0); i < entities.GetSize(); ++i) {
        const tSymbolEntity& e = entities[i];
        if (e.kind == tSymbolEntity::kStrang && e.strang &&
            (strand < 0 || e.strang->getPos().strand == strand))
            return i;
    }
    return -1;
}

// A negative v accepts either state, 1 asks for an entry with skip 0 and 0 for one with skip 1.
tSymbol* tSymbolChain::getSymbolOfType(int type, int v) const
{
    for (const tSymbolEntity& e : entities)
        if (e.symbol && e.symbol->type == type && (v < 0 || e.skip == (v ? 0 : 1)))
            return e.symbol;
    return nullptr;
}

tSymbol* tSymbolChain::getFirstSymbolOfTypes(std::initializer_list<int> types) const
{
    for (int type : types)
        if (tSymbol* symbol = getSymbolOfType(type, 1))
            return symbol;
    return nullptr;
}

int tSymbolChain::findActiveFrom(int index, bool backwards) const
{
    const int n = entities.GetSize();
    if (index == -1 && backwards)
        index = n - 1;
    for (int i = index; i >= 0 && i < n; i += backwards ? -1 : 1)
        if (isActiveSymbol(i))
            return i;
    return -1;
}

void tSymbolChain::setSkipOfFirstStrang(int v)
{
    // The value v is the skip state looked for, and it gets flipped: 0 switches off the first
    // active strand cell, 1 switches the first skipped one back on.
    for (tSymbolEntity& e : entities)
        if (e.kind == tSymbolEntity::kStrang && e.skip == v) {
            e.skip = v ? 0 : 1;
            return;
        }
}

void tSymbolChain::setSymbolActive(const tSymbol* symbol, bool on)
{
    for (tSymbolEntity& e : entities)
        if (e.symbol == symbol)
            e.setActive(on);
}

void tSymbolChain::setTypeActive(int type, int v)
{
    for (tSymbolEntity& e : entities)
        if (e.symbol && e.symbol->type == type && e.skip == v)
            e.skip = v ? 0 : 1;
}

int tSymbolChain::getDirection() const
{
    const int first = findActiveFrom(0, false);
    const int second = first < 0 ? -1 : nextActive(first);
    if (second < 0)
        return 0;
    // Two symbols that compare as equal also give -1.
    return tSymbolPos::compareOrder(entities[first].symbol->drawState.pos,
                                    entities[second].symbol->drawState.pos) < 0
               ? 1
               : -1;
}

void tSymbolChain::prepareSideStrandChain()
{
    // Only the first active strand cell is switched off; further ones stay active.
    setSkipOfFirstStrang(0);
    for (tSymbolEntity& e : entities)
        if (e.isActive() && e.symbol && e.symbol->isOneOfTypes({12, 16, 38}))
            e.setActive(false);
}

} // namespace SG
