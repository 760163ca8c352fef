// Symbol chains: ordered runs of symbols and strand references along one pipe of one medium.
#pragma once

#include "plantools/SchemeGenerator/SgStrang.h"

#include <cfloat>
#include <initializer_list>
#include <memory>

namespace SG {

// One element of a chain: a symbol (kind 1) or a strand cell (kind 2).
struct tSymbolEntity {
    enum { kEmpty = 0, kSymbol = 1, kStrang = 2 };

    std::int32_t kind = kEmpty;
    tSymbol* symbol = nullptr;
    tStrang* strang = nullptr;
    std::unique_ptr<tSection> section;
    std::int32_t skip = 0; // 0: active

    tSymbolEntity() = default;
    tSymbolEntity(const tSymbolEntity& other);
    tSymbolEntity& operator=(const tSymbolEntity& other);

    void setActive(bool on) { skip = on ? 0 : 1; }
    bool isActive() const { return skip == 0 && (symbol || strang); }
    // (storey, strand) of the symbol or strand cell; -1, -1 for an empty entity.
    tStrangPos getPos() const;
};

struct tSymbolChain {
    explicit tSymbolChain(int medium) : medium(medium) {}

    std::int32_t medium;
    std::int32_t kind = 0;
    CArrayEx<tSymbolEntity> entities;
    std::int32_t routing[2] = {-1, -1};
    std::int32_t finished = 0;
    std::int32_t subChain = 0;
    std::int32_t riser = 0;
    std::int32_t manifold = 0;
    std::int32_t drawingMode = 0; // 0 horizontal, 1 vertical
    CString name;
    std::int32_t branchDepth = 0;
    double sortLevel = DBL_MAX;
    tSymbol* origin = nullptr;

    void setRouting(int v) { setTriState(routing[0], routing[1], v); }
    void setName(const CString& text);

    tSymbolEntity& insertEntity(int entityKind, bool atEnd);
    tSymbolEntity& addSymbol(tSymbol* symbol, bool atEnd);
    tSymbolEntity& addStrang(tStrang* strang, bool atEnd);
    // Inserts the symbol before the first entity that lies to its right.
    tSymbolEntity& insertSymbolSorted(tSymbol* symbol);
    // Appends the source's entities to the target and deletes the source; either may be null.
    static tSymbolChain* appendChain(tSymbolChain* target, tSymbolChain*& source);

    int findEntity(int skipValue, int entityKind, int start, bool backwards) const;
    int findSymbolEntity(int type, bool notOfType, int start, int skipValue, bool backwards) const;
    int findFirstOfTypes(std::initializer_list<int> types) const;
    int indexOfSymbol(const tSymbol* symbol) const;
    int findStrangEntity(int strand, int start) const;
    tSymbol* getSymbolOfType(int type, int v) const;
    tSymbol* getFirstSymbolOfTypes(std::initializer_list<int> types) const;

    // Active symbol entities from `index` on (inclusive); -1 with `backwards` starts at the last.
    int findActiveFrom(int index, bool backwards) const;
    int nextActive(int index) const { return findActiveFrom(index + 1, false); }
    int prevActive(int index) const { return index <= 0 ? -1 : findActiveFrom(index - 1, true); }
    int stepActive(int index, bool backwards) const
    {
        return backwards ? prevActive(index) : nextActive(index);
    }

    void setSkipOfFirstStrang(int v);
    void setSymbolActive(const tSymbol* symbol, bool on);
    void setTypeActive(int type, int v);
    // +1 when the first two active symbols run left to right, -1 otherwise, 0 with fewer.
    int getDirection() const;
    // A chain that a side strand feeds: its strand link and its meters and valves stay out.
    void prepareSideStrandChain();

    bool isMedium(int m) const { return medium == m; }
    bool isKind(int k) const { return kind == k; }
    bool isIndexOutside(int i) const { return i < 0 || i > entities.GetSize() - 1; }

private:
    bool isActiveSymbol(int i) const
    {
        const tSymbolEntity& e = entities[i];
        return e.kind == tSymbolEntity::kSymbol && e.isActive();
    }
};

} // namespace SG
