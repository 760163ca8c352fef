// Symbol chains written out for test expectations.
#pragma once

#include "plantools/SchemeGenerator/SgChain.h"

#include <string>

// The chain as its block names ('-' before an inactive one) and "|" for a strand link ('!'
// when inactive), separated by blanks.
inline std::string describe(const SG::tSymbolChain& chain)
{
    std::string out;
    for (const SG::tSymbolEntity& e : chain.entities) {
        if (!out.empty())
            out += ' ';
        if (e.kind == SG::tSymbolEntity::kStrang)
            out += e.isActive() ? "|" : "!";
        else
            out += (e.isActive() ? "" : "-") + e.symbol->BlockName.str();
    }
    return out;
}
